/*
 * Checks an XML pull reader against literal node lists, against Expat's own error codes and
 * against the output of xmllint. Helpers turn a whole document into comparable strings, either a
 * list of nodes or rebuilt canonical XML, by opening a buffer and calling Next until it returns
 * false. GetError is read only after that point, where it tells a finished document from a broken
 * one. Other tests step a reader by hand to pin down what it shows on each node, and how long node
 * memory and the stream reference last.
 */
#include "Core/AxlKernel/io/ExpatTokenReader.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "testing/paths/TestPaths.h"

#include <expat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Zo::IO;

namespace {

std::string FixturePath(const std::string& name)
{
    return QmTest::TestPath("QM_SOURCE_DIR") + "/Core/AxlKernel/tests/data/xml/" + name;
}

// Binary mode keeps the bytes as they are on disk, so the reader, Expat and xmllint work on the
// same input. A fixture that cannot be opened records a failure and yields an empty string, and
// the calling test goes on.
std::string ReadFixture(const std::string& name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Open(ExpatTokenReader& reader, const std::string& bytes)
{
    return reader.OpenBuffer(bytes.data(), uint32_t(bytes.size()), u"test.xml");
}

// A null pointer becomes "(null)", which keeps a missing name apart from an empty one in
// comparisons.
std::string Name(const char16_t* text) { return text ? ConvertToString8(text) : "(null)"; }

// The nodes as "type:name" or "type:value".
std::vector<std::string> Nodes(const std::string& bytes, uint32_t options = 0, int32_t* error = nullptr)
{
    ExpatTokenReader reader;
    reader.SetOptions(options);
    EXPECT_TRUE(Open(reader, bytes));
    std::vector<std::string> out;
    while (reader.Next())
    {
        const int32_t type = reader.GetNodeType();
        // Text and comment nodes are told apart by their value, the others by their name. The
        // number is the raw node type, so a start tag named list gives "1:list" and the text one
        // gives "4:one".
        out.push_back(std::to_string(type) + ":" + Name(type == kTokenText || type == kTokenComment ? reader.GetValue() : reader.GetName()));
    }
    // Taken after the loop, because the code that matters is the one left by the Next call that
    // returned false.
    if (error)
        *error = reader.GetError();
    return out;
}

// The canonical form (W3C C14N with comments) of what the reader delivers, as xmllint writes it.
std::string Canonical(const std::string& bytes)
{
    ExpatTokenReader reader;
    // Without these options the reader leaves both kinds of node out, while the expected canonical
    // text contains them.
    reader.SetOptions(ExpatTokenReader::kKeepComments | ExpatTokenReader::kKeepProcessingInstructions);
    EXPECT_TRUE(Open(reader, bytes));
    std::string out;
    bool rootSeen = false;
    // Escaping depends on the place: a closing angle bracket is replaced only in text, quotes,
    // tabs and line feeds only in attribute values, and a carriage return in both. Going character
    // by character means an ampersand that was just written is not escaped again.
    auto escape = [](const std::string& text, bool attribute) {
        std::string e;
        for (char c : text)
        {
            if (c == '&') e += "&amp;";
            else if (c == '<') e += "&lt;";
            else if (c == '>' && !attribute) e += "&gt;";
            else if (c == '"' && attribute) e += "&quot;";
            else if (c == '\t' && attribute) e += "&#x9;";
            else if (c == '\n' && attribute) e += "&#xA;";
            else if (c == '\r') e += "&#xD;";
            else e += c;
        }
        return e;
    };
    while (reader.Next())
    {
        // Depth 0 alone does not mark a node outside the root, because the root's own start and
        // end tags have depth 0 too. Text is left out here and handled in its own case.
        const bool topLevel = reader.GetDepth() == 0 && reader.GetNodeType() != kTokenStartElement &&
                              reader.GetNodeType() != kTokenEndElement && reader.GetNodeType() != kTokenText;
        std::string node;
        switch (reader.GetNodeType())
        {
        case kTokenStartElement:
        {
            rootSeen = true;
            std::vector<std::pair<std::string, std::string>> attributes;
            for (int32_t i = 0; i < reader.GetAttributeCount(); ++i)
                attributes.emplace_back(Name(reader.GetAttributeName(i)), Name(reader.GetAttributeValue(i)));
            // The reader gives attributes in document order, but the canonical form has them
            // sorted by name.
            std::sort(attributes.begin(), attributes.end());
            node = "<" + Name(reader.GetName());
            for (const auto& [name, value] : attributes)
                node += " " + name + "=\"" + escape(value, true) + "\"";
            node += ">";
            break;
        }
        case kTokenEndElement: node = "</" + Name(reader.GetName()) + ">"; break;
        case kTokenText:
            // The continue goes on with the while loop, not just out of the switch, so neither the
            // text nor a line break is added.
            if (reader.GetDepth() == 0)
                continue; // outside the root
            node = escape(ConvertToString8(reader.GetValue(), reader.GetTextLength()), false);
            break;
        case kTokenComment: node = "<!--" + Name(reader.GetValue()) + "-->"; break;
        case kTokenProcessingInstruction:
            // The space is written only when there is data after the target; a target alone gets
            // none.
            node = "<?" + Name(reader.GetName()) + (reader.GetValue() && *reader.GetValue() ? " " + Name(reader.GetValue()) : "") + "?>";
            break;
        default: break;
        }
        // A node before the root is followed by a line break and one after the root is preceded by
        // it, so the result has no line break at its very end.
        if (topLevel)
            out += rootSeen ? "\n" + node : node + "\n";
        else
            out += node;
    }
    // A document that broke off early would otherwise show up only as a puzzling text difference.
    EXPECT_EQ(reader.GetError(), kTokenErrorEndOfInput);
    return out;
}

// Runs xmllint on a fixture and returns its standard output. The status is written only if the
// pipe could be opened, so callers preset it to the value that makes their own check fail.
std::string Xmllint(const std::string& arguments, const std::string& name, int* status)
{
    // The quotes let the path contain spaces. Error output is dropped because the malformed
    // fixtures are expected to produce it.
    const std::string command = "xmllint " + arguments + " '" + FixturePath(name) + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    *status = pclose(pipe);
    return out;
}

// Expat's own error code for the whole document, parsed at once.
int32_t ExpatError(const std::string& bytes)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    // The last argument marks the input as complete; without it a truncated document would count
    // as merely unfinished and report no error.
    const bool ok = XML_Parse(parser, bytes.data(), int(bytes.size()), 1) == XML_STATUS_OK;
    // The code must be fetched before the parser is freed.
    const int32_t code = ok ? 0 : int32_t(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    return code;
}

} // namespace

TEST(ExpatTokenReader, AnEmptyStreamOpensAndHasNoElements)
{
    ExpatTokenReader reader;
    ASSERT_TRUE(reader.OpenBuffer(nullptr, 0, nullptr));
    EXPECT_FALSE(reader.Next());
    // Expat's codes are reported shifted up by 2: "no elements" is 3 in Expat and 5 here. The
    // literal in the next check pins the number itself.
    EXPECT_EQ(reader.GetError(), XML_ERROR_NO_ELEMENTS + 2);
    EXPECT_EQ(reader.GetError(), 5);
    EXPECT_TRUE(reader.IsAtEnd());
    EXPECT_EQ(reader.GetNodeType(), kTokenNone);
    // The parse error is reported once. A further Next still returns false, but the error then
    // changes to the plain end of input, so callers must read it after the first failure.
    EXPECT_FALSE(reader.Next());
    EXPECT_EQ(reader.GetError(), kTokenErrorEndOfInput);
}

TEST(ExpatTokenReader, SixteenBitTextDoesNotOpen)
{
    ExpatTokenReader reader;
    const char zeros[4] = {0, 0, '<', 0};
    EXPECT_FALSE(reader.OpenBuffer(zeros, 4, nullptr));
    // After a refused open the reader can still be asked for nodes and simply has none.
    EXPECT_FALSE(reader.Next());
    ExpatTokenReader one;
    EXPECT_TRUE(one.OpenBuffer("<a/>", 4, u"a.xml"));
    EXPECT_EQ(std::u16string(one.GetStreamName()), u"a.xml");
}

TEST(ExpatTokenReader, Attributes)
{
    ExpatTokenReader reader;
    ASSERT_TRUE(Open(reader, "<e first=\"1\" Second=\"two\" third=\"&#x3B1;\"/>"));
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetNodeType(), kTokenStartElement);
    EXPECT_EQ(reader.GetAttributeCount(), 3);
    EXPECT_EQ(Name(reader.GetAttributeName(1)), "Second");
    EXPECT_EQ(std::u16string(reader.GetAttributeValue(2)), u"\u03B1");
    // An index past the last attribute or below zero gives null instead of reading outside the
    // list.
    EXPECT_EQ(reader.GetAttributeName(3), nullptr);
    EXPECT_EQ(reader.GetAttributeValue(-1), nullptr);
    EXPECT_EQ(std::u16string(reader.FindAttribute(u"Second")), u"two");
    // Lookup compares whole names with regard to case: neither "second" nor the shortened "Secon"
    // finds "Second".
    EXPECT_EQ(reader.FindAttribute(u"second"), nullptr);
    EXPECT_EQ(reader.FindAttribute(u"Secon"), nullptr);
    EXPECT_EQ(reader.FindAttribute(nullptr), nullptr);
    // An empty-element tag still yields a separate end node, and that node no longer carries the
    // attributes of its start.
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetNodeType(), kTokenEndElement);
    EXPECT_EQ(reader.GetAttributeCount(), 0);
    EXPECT_EQ(reader.GetAttributeName(0), nullptr);
}

TEST(ExpatTokenReader, ElementTextIsJoined)
{
    ExpatTokenReader reader;
    ASSERT_TRUE(Open(reader, ReadFixture("entities.xml")));
    while (reader.Next() && !(reader.GetNodeType() == kTokenStartElement && Name(reader.GetName()) == "line"))
    {
    }
    Zo::StackAllocator arena(nullptr, 256);
    int32_t count = -1;
    // The entities split the content into pieces, which come back as one string in the given
    // arena. The count is in 16-bit units without the terminator: 4 for the first word, 3 for the
    // ampersand and its spaces, 5 for the second word, 1 space and 6 for the bracketed word make
    // 19.
    const char16_t* text = reader.ReadElementText(&arena, &count);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"caf\u00E9 & cr\u00E8me <here>");
    EXPECT_EQ(count, 19);
    // Reading the text consumes the element up to its own end tag, so the next call to Next gives
    // what follows the element.
    EXPECT_EQ(reader.GetNodeType(), kTokenEndElement);
    EXPECT_EQ(Name(reader.GetName()), "line");
    while (reader.Next() && Name(reader.GetName()) != "wide")
    {
    }
    // A character beyond the 16-bit range is a surrogate pair: two units.
    EXPECT_EQ(std::u16string(reader.ReadElementText()), u"\u65E5\u672C\U0001F600");

    ExpatTokenReader empty;
    ASSERT_TRUE(Open(empty, "<a><b></b><c/>x</a>"));
    ASSERT_TRUE(empty.Next());
    ASSERT_TRUE(empty.Next());
    // An element without text gives null, not an empty string, and the count is set to 0. Callers
    // have to test the pointer.
    EXPECT_EQ(empty.ReadElementText(&arena, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(empty.GetNodeType(), kTokenEndElement);
    ASSERT_TRUE(empty.Next());
    EXPECT_EQ(empty.ReadElementText(), nullptr);
    // The reader now stands on an end tag, where there is no element to read, and the arena may be
    // null.
    EXPECT_EQ(empty.ReadElementText(nullptr, &count), nullptr);
}

TEST(ExpatTokenReader, ElementTextAcrossChunksStaysWhole)
{
    std::string text;
    // The running alphabet makes a lost, repeated or swapped piece visible in the comparison,
    // which a single repeated letter would not.
    for (int i = 0; i < 12000; ++i)
        text += char('a' + i % 26);
    const std::string document = "<r><t>" + text + "</t><u>after</u></r>";
    ExpatTokenReader reader;
    ASSERT_TRUE(Open(reader, document));
    ASSERT_TRUE(reader.Next());
    ASSERT_TRUE(reader.Next());
    const char16_t* read = reader.ReadElementText();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(ConvertToString8(read), text);
    EXPECT_EQ(Name(reader.GetName()), "t");
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(Name(reader.GetName()), "u");
    EXPECT_EQ(ConvertToString8(read), text); // kept past later nodes of the same batch
}

TEST(ExpatTokenReader, SkipElement)
{
    ExpatTokenReader reader;
    ASSERT_TRUE(Open(reader, "<r><a><b>x<c/></b>y</a><d>z</d></r>"));
    ASSERT_TRUE(reader.Next());
    ASSERT_TRUE(reader.Next()); // <a>
    // From a start tag the skip passes nested elements and the matching end tag and lands on the
    // node after it, here the start of d. A loop that calls Next right after a skip would
    // therefore miss that node.
    reader.SkipElement();
    EXPECT_EQ(reader.GetNodeType(), kTokenStartElement);
    EXPECT_EQ(Name(reader.GetName()), "d");
    ASSERT_TRUE(reader.Next()); // the text z
    EXPECT_EQ(reader.GetNodeType(), kTokenText);
    // On anything but a start tag the skip moves just one node: from the text z to the end of d,
    // then to the end of r, then to no node, where further calls change nothing.
    reader.SkipElement();
    EXPECT_EQ(reader.GetNodeType(), kTokenEndElement);
    EXPECT_EQ(Name(reader.GetName()), "d");
    reader.SkipElement();
    EXPECT_EQ(Name(reader.GetName()), "r");
    reader.SkipElement();
    EXPECT_EQ(reader.GetNodeType(), kTokenNone);
    reader.SkipElement();
    EXPECT_EQ(reader.GetNodeType(), kTokenNone);
}

TEST(ExpatTokenReader, OptionalNodes)
{
    const std::string prolog = ReadFixture("prolog.xml");
    const std::vector<std::string> plain = Nodes(prolog);
    // The first character is the node type, and a text that itself starts with a 3 is still listed
    // as "4:3...". Types 3, 5 and 6 stand for comments, processing instructions and the document
    // type.
    EXPECT_EQ(std::count_if(plain.begin(), plain.end(), [](const std::string& n) { return n[0] == '3' || n[0] == '5' || n[0] == '6'; }), 0);
    EXPECT_EQ(plain.front(), "1:sounds");
    // The option bits are written as numbers to pin their values: 1 gives comments, 2 processing
    // instructions and 8 the document type.
    const std::vector<std::string> comments = Nodes(prolog, 1);
    EXPECT_EQ(comments.front(), "3: the sound list ");
    EXPECT_EQ(std::count(comments.begin(), comments.end(), "3: inside "), 1);
    const std::vector<std::string> instructions = Nodes(prolog, 2);
    EXPECT_EQ(instructions.front(), "5:editor");
    EXPECT_EQ(std::count(instructions.begin(), instructions.end(), "5:hint"), 1);
    ExpatTokenReader reader;
    reader.SetOptions(8);
    ASSERT_TRUE(Open(reader, prolog));
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetNodeType(), kTokenDocumentType);
    EXPECT_EQ(Name(reader.GetName()), "sounds");
    EXPECT_EQ(Name(reader.GetSystemId()), "sounds.dtd");
    EXPECT_EQ(reader.GetPublicId(), nullptr);
    EXPECT_EQ(reader.GetDepth(), 0);
}

TEST(ExpatTokenReader, DepthsOfNodes)
{
    ExpatTokenReader reader;
    reader.SetOptions(1);
    ASSERT_TRUE(Open(reader, "<r><a>t<!--c--></a></r>"));
    std::vector<int32_t> depths;
    while (reader.Next())
        depths.push_back(reader.GetDepth());
    // In order these are r, a, the text, the comment, the end of a and the end of r. An end tag
    // has the depth of its start tag, and content lies one deeper than the element around it.
    EXPECT_EQ(depths, (std::vector<int32_t>{0, 1, 2, 2, 1, 0}));
}

TEST(ExpatTokenReader, ATruncatedDocumentFailsAfterItsNodes)
{
    const std::string bytes = ReadFixture("truncated.xml");
    int32_t error = 0;
    const std::vector<std::string> nodes = Nodes(bytes, 0, &error);
    // Guards the next check: had Expat accepted the fixture, the code would be 0 and the shifted
    // comparison would mean nothing.
    EXPECT_GT(ExpatError(bytes), 0);
    EXPECT_EQ(error, ExpatError(bytes) + 2);
    ASSERT_GE(nodes.size(), 4u);
    EXPECT_EQ(nodes[0], "1:list");
    // Content ahead of the break is still delivered, so a caller may have acted on nodes before it
    // learns of the error.
    EXPECT_EQ(std::count(nodes.begin(), nodes.end(), "4:one"), 1);
    for (const char* name : {"mismatched.xml", "duplicate.xml"})
    {
        const std::string malformed = ReadFixture(name);
        Nodes(malformed, 0, &error);
        EXPECT_EQ(error, ExpatError(malformed) + 2) << name;
    }
}

TEST(ExpatTokenReader, NodesStayValidUntilTheNextRefill)
{
    const std::string bytes = ReadFixture("big.xml");
    ASSERT_GT(bytes.size(), 20000u);
    ExpatTokenReader reader;
    ASSERT_TRUE(Open(reader, bytes));
    std::vector<std::pair<const TokenNode*, std::u16string>> batch;
    int refills = 0;
    size_t items = 0;
    bool batchUsedUp = false;
    while (reader.Next())
    {
        const TokenNode* node = reader.GetCurrentNode();
        // The previous node was the last of its batch, so the Next call above fetched a new one.
        // The old pointers may be dead by now and are dropped before anything reads them.
        if (batchUsedUp)
        {
            ++refills;
            batch.clear();
        }
        // Each earlier node of the batch is compared with the copy made when it was current, which
        // shows that later Next calls leave it alone.
        for (const auto& [kept, text] : batch)
            ASSERT_EQ(std::u16string(kept->mName ? kept->mName : kept->mValue), text);
        batch.emplace_back(node, node->mName ? node->mName : node->mValue);
        items += node->mType == kTokenStartElement && Name(node->mName) == "item";
        // Nodes of a batch are linked, and a null link marks the last one.
        batchUsedUp = node->mNext == nullptr;
    }
    EXPECT_EQ(reader.GetError(), kTokenErrorEndOfInput);
    EXPECT_EQ(items, 160u);
    EXPECT_GE(refills, 2);
}

// xmllint reads every fixture: the well-formed ones give the canonical form the reader's
// nodes make; it refuses the malformed ones, as the reader does. Expected difference: xmllint
// also reports a missing external DTD, which neither reads.
TEST(ExpatTokenReader, AgreesWithXmllint)
{
    for (const char* name : {"entities.xml", "cdata.xml", "prolog.xml", "big.xml"})
    {
        // Presetting -1 makes a pipe that did not open fail the check below; the loop over
        // malformed files presets 0 for the same reason.
        int status = -1;
        const std::string expected = Xmllint("--c14n", name, &status);
        ASSERT_EQ(status, 0) << name << ": xmllint (libxml2-utils) is needed";
        EXPECT_EQ(Canonical(ReadFixture(name)), expected) << name;
    }
    for (const char* name : {"truncated.xml", "mismatched.xml", "duplicate.xml"})
    {
        int status = 0;
        Xmllint("--noout", name, &status);
        EXPECT_NE(status, 0) << name;
        int32_t error = 0;
        Nodes(ReadFixture(name), 0, &error);
        // Codes above the read error come from the parser, so the refusal is due to the document
        // and not to a failed read.
        EXPECT_GT(error, kTokenErrorRead) << name;
    }
}

TEST(ExpatTokenReader, AStreamIsReferencedWhileOpen)
{
    auto* stream = new MemoryStream();
    stream->AddRef();
    const std::string bytes = "<a>b</a>";
    ASSERT_TRUE(stream->SetData(const_cast<char*>(bytes.data()), uint32_t(bytes.size()), false, true, nullptr));
    {
        ExpatTokenReader reader;
        ASSERT_TRUE(reader.OpenStream(stream, nullptr));
        // The count is 1 from this test, 1 from the open reader and 1 from this call. The extra
        // one is given back at once.
        EXPECT_EQ(stream->AddRef(), 3);
        stream->Release();
        EXPECT_FALSE(reader.OpenStream(stream, nullptr)); // opened once
        EXPECT_EQ(Nodes(bytes).size(), 3u);
    }
    // The reader's destructor has dropped its reference and the refused second open left none
    // behind, so this release is the last one.
    EXPECT_EQ(stream->Release(), 0);
}
