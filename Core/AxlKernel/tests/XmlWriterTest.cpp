/*
 * Drives an XML writer against in-memory, failing and discarding streams and compares the exact
 * bytes it produces. Several tests also hand the output to Expat, which shows that the text is
 * well-formed and that escaping, CDATA splitting and character references give back the original
 * characters. The helper class pairs a writer with its memory stream, so calls go in through the
 * arrow operator and the result is read through Text. Calls build one document in order, and a
 * refused call must leave both the output and the element depth as they were.
 */
#include "Core/AxlKernel/io/XmlWriter.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/io/NullStream.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Zo;
using Zo::XML::XmlWriter;

namespace {

// Holds a writer together with the stream it writes to. The stream pointer is not released here:
// the writer's reference keeps the stream alive, so mStream may be used as long as mWriter exists
// and keeps this stream.
class cXml
{
public:
    explicit cXml(bool indent = true, int32_t encoding = XmlWriter::kEncodingUTF8) : mWriter(indent, encoding)
    {
        mStream = new IO::MemoryStream(nullptr, 0, false);
        // The stream begins with no buffer and size zero, so it must be allowed to grow before
        // anything is written.
        mStream->SetOption(IO::MemoryStream::kOptionResizable, 1.0f);
        mWriter.SetOutputStream(mStream, indent);
    }
    std::string Text() const
    {
        // Built from pointer and size, because UTF-16 output contains zero bytes that would end a
        // C string early.
        return std::string(static_cast<const char*>(mStream->GetData()), mStream->GetSize());
    }
    XmlWriter* operator->() { return &mWriter; }

    XmlWriter mWriter;
    IO::MemoryStream* mStream;
};

// Accepts a set number of writes, then fails.
class cFailingStream final : public IO::IStream
{
public:
    explicit cFailingStream(int allowed) : mAllowed(allowed) {}
    int32_t AddRef() override { return ++mRefCount; }
    // Deletes the object when the count is 1 or less, so an instance must come from new and must
    // not be touched after the call that returns 0.
    int32_t Release() override
    {
        if (mRefCount > 1)
            return --mRefCount;
        delete this;
        return 0;
    }
    uint32_t GetType() override { return 0; }
    int32_t GetAccessFlags() override { return IO::kAccessFlagWrite; }
    int32_t GetState() override { return 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return 0; }
    bool SetSize(uint32_t) override { return false; }
    int32_t GetPosition(int32_t) override { return 0; }
    bool SetPosition(int32_t, int32_t) override { return false; }
    uint32_t GetAvailable() override { return 0; }
    uint32_t Read(void*, uint32_t) override { return IO::kSizeTypeError; }
    bool Flush() override { return true; }
    // The test happens before the decrement: with 2 allowed, two writes succeed and the third
    // fails, as do those after it.
    bool Write(const void*, uint32_t) override { return mAllowed-- > 0; }

private:
    int mAllowed;
    int32_t mRefCount = 0;
};

// What a real XML parser makes of a document: whether it is well-formed, its character data
// (CDATA included) and its attribute values, in UTF-8.
struct cParsed
{
    bool mWellFormed = false;
    std::string mError;
    std::string mText;
    std::vector<std::string> mAttributes; // name=value
};

// Runs Expat over the complete document and collects what the handlers receive in one cParsed,
// passed along as user data. On failure the parser's message is kept, so a failing expectation can
// print the cause.
cParsed ParseXml(const std::string& document)
{
    cParsed parsed;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &parsed);
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        // Expat may deliver one run of text in several calls and without a terminator, so each
        // piece is appended by its length. With no CDATA handler set, CDATA content arrives here
        // as well.
        static_cast<cParsed*>(data)->mText.append(text, size_t(length));
    });
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char*, const XML_Char** attributes) {
        // The array alternates names and values and ends with a null name, hence the step of two.
        for (int i = 0; attributes[i]; i += 2)
            static_cast<cParsed*>(data)->mAttributes.push_back(std::string(attributes[i]) + "=" + attributes[i + 1]);
    });
    // The last argument marks the final piece, so an element left open counts as an error instead
    // of a wait for more input.
    parsed.mWellFormed = XML_Parse(parser, document.data(), int(document.size()), 1) == XML_STATUS_OK;
    if (!parsed.mWellFormed)
        parsed.mError = XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    return parsed;
}

} // namespace

// A start tag stays open until content follows, which is why attributes can be added after
// BeginElement and why an element without content ends in "/>". Nested elements get a line break
// and two spaces per level, while the root follows the declaration directly and its end tag gets
// no break.
TEST(XmlWriterTest, DocumentWithIndentation)
{
    cXml x;
    EXPECT_TRUE(x->WriteXmlDeclaration());
    EXPECT_TRUE(x->BeginElement(u"root"));
    EXPECT_TRUE(x->AppendAttribute(u"a", u"x<y & 'q' \"z\" >"));
    EXPECT_TRUE(x->BeginElement(u"child"));
    EXPECT_TRUE(x->WriteCharData(u"1 < 2"));
    EXPECT_TRUE(x->EndElement(u"child"));
    EXPECT_TRUE(x->BeginElement(u"empty"));
    EXPECT_TRUE(x->AppendAttributeF(u"n", u"%d-%ls", 42, u"k"));
    EXPECT_TRUE(x->EndElement(u"empty"));
    EXPECT_TRUE(x->EndElement(u"root"));
    EXPECT_EQ(x.Text(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                        "<root a=\"x&lt;y &amp; &apos;q&apos; &quot;z&quot; &gt;\">"
                        "\r\n  <child>1 &lt; 2</child>"
                        "\r\n  <empty n=\"42-k\"/>"
                        "</root>");
    EXPECT_EQ(x->GetDepth(), 0);
    const cParsed parsed = ParseXml(x.Text());
    EXPECT_TRUE(parsed.mWellFormed) << parsed.mError;
    EXPECT_EQ(parsed.mAttributes, (std::vector<std::string>{"a=x<y & 'q' \"z\" >", "n=42-k"}));
}

TEST(XmlWriterTest, DeepIndentationInChunks)
{
    cXml x;
    // One level deep at 70 spaces per level has to give exactly 70 spaces after the line break.
    // The flat writer below gives neither break nor spaces.
    x->SetIndentSpaces(70);
    EXPECT_TRUE(x->BeginElement(u"a"));
    EXPECT_TRUE(x->BeginElement(u"b"));
    EXPECT_TRUE(x->EndElement(u"b"));
    EXPECT_TRUE(x->EndElement(u"a"));
    EXPECT_EQ(x.Text(), "<a>\r\n" + std::string(70, ' ') + "<b/></a>");

    cXml flat(false);
    EXPECT_TRUE(flat->BeginElement(u"a"));
    EXPECT_TRUE(flat->BeginElement(u"b"));
    EXPECT_TRUE(flat->EndElement(u"b"));
    EXPECT_TRUE(flat->EndElement(u"a"));
    EXPECT_EQ(flat.Text(), "<a><b/></a>");
}

TEST(XmlWriterTest, CommentsCdataAndText)
{
    cXml x;
    EXPECT_TRUE(x->BeginElement(u"r"));
    // Runs of hyphens shrink to one, since XML forbids "--" inside a comment: "a--b---c-" becomes
    // "a-b-c-". The space before the end marker keeps the last hyphen from touching it.
    EXPECT_TRUE(x->WriteComment(u"a--b---c-", true));
    // A CDATA section stays open across calls. The second WriteCDATA and the WriteText continue
    // it, so their "&" is written unescaped, and EndElement closes it before writing the end tag.
    EXPECT_TRUE(x->WriteCDATA(u"<raw>"));
    EXPECT_TRUE(x->WriteCDATA(u"&more"));
    EXPECT_TRUE(x->WriteText(u" & "));
    EXPECT_TRUE(x->WriteCDATA(u"x"));
    EXPECT_TRUE(x->EndElement(u"r"));
    EXPECT_EQ(x.Text(), "<r>\r\n  <!-- a-b-c- --><![CDATA[<raw>&more & x]]></r>");
}

TEST(XmlWriterTest, MisuseIsRefused)
{
    cXml x;
    EXPECT_TRUE(x->BeginElement(u"r"));
    EXPECT_TRUE(x->WriteCharData(u"t"));
    // The character data has already closed the start tag, so there is no place left for an
    // attribute. The text check below shows that neither refused call wrote anything.
    EXPECT_FALSE(x->AppendAttribute(u"late", u"v"));
    EXPECT_FALSE(x->EndProcessingInstruction());
    EXPECT_EQ(x.Text(), "<r>t");
    char16_t longFormat[300];
    for (int i = 0; i < 299; ++i)
        longFormat[i] = u'w';
    longFormat[299] = 0;
    EXPECT_TRUE(x->BeginElement(u"e"));
    // The formatted value would be 299 characters, more than this call accepts. It fails, yet the
    // element stays usable, as the next call shows.
    EXPECT_FALSE(x->AppendAttributeF(u"n", longFormat));
    EXPECT_TRUE(x->BeginProcessingInstruction(u"pi"));
    EXPECT_FALSE(x->EndElement(u"e"));

    // Without an output stream, both structured and raw writes report failure.
    XmlWriter detached;
    EXPECT_FALSE(detached.BeginElement(u"r"));
    EXPECT_FALSE(detached.Write(u"x", 1));
}

TEST(XmlWriterTest, OutputEncodings)
{
    cXml wide(true, XmlWriter::kEncodingUTF16);
    EXPECT_TRUE(wide->WriteXmlDeclaration());
    EXPECT_TRUE(wide->BeginElement(u"\u00e9t\u00e9"));
    EXPECT_TRUE(wide->EndElement(u"\u00e9t\u00e9"));
    const std::u16string expected = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><\u00e9t\u00e9/>";
    // Has to stop the test on a mismatch, because memcmp below reads that many bytes from both
    // buffers. Comparing with char16_t memory also fixes the output as host byte order without a
    // leading byte order mark.
    ASSERT_EQ(wide.Text().size(), expected.size() * 2);
    EXPECT_EQ(std::memcmp(wide.Text().data(), expected.data(), expected.size() * 2), 0);

    struct Case { int32_t encoding; std::string expected; };
    // The same U+00E9 takes two bytes in UTF-8, one in ISO-8859-1 and a reference in ASCII. The
    // unknown encoding number 77 falls back to UTF-8, in the declaration as well as in the text.
    const Case cases[] = {
        {XmlWriter::kEncodingUTF8, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\xC3\xA9"},
        {XmlWriter::kEncodingISO8859_1, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\xE9"},
        {XmlWriter::kEncodingASCII, "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>&#xE9;"}, // a reference for what ASCII lacks
        {77, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\xC3\xA9"},
    };
    for (const Case& c : cases) {
        cXml x(true, c.encoding);
        EXPECT_TRUE(x->WriteXmlDeclaration());
        x->WriteText(u"\u00e9");
        EXPECT_EQ(x.Text().substr(0, c.expected.size()), c.expected) << c.encoding;
    }
    // A long text goes out in pieces.
    cXml longText;
    // Each character takes two bytes in UTF-8, so 1000 characters must arrive as 2000 bytes; a
    // piece lost or written twice would change the size.
    std::u16string text(1000, u'\u00e9');
    EXPECT_TRUE(longText->WriteText(text.c_str()));
    EXPECT_EQ(longText.Text().size(), 2000u);
}

TEST(XmlWriterTest, FailedWritesAreReported)
{
    // Lets the stream fail at each of the first six writes in turn. Wherever the failure falls, in
    // the start tag or in the attribute, one of the two calls has to return false.
    for (int allowed = 0; allowed < 6; ++allowed) {
        XmlWriter writer;
        writer.SetOutputStream(new cFailingStream(allowed), true);
        const bool ok = writer.BeginElement(u"a") && writer.AppendAttribute(u"k", u"v<w");
        EXPECT_FALSE(ok) << allowed;
    }
    XmlWriter writer;
    auto* null = new IO::NullStream;
    // The test's own reference keeps the stream alive after the writer lets go. The count goes 1,
    // then 2 when the writer takes it, back to 1 when null replaces it, and the final Release
    // gives 0.
    null->AddRef();
    writer.SetOutputStream(null, true);
    writer.SetOutputStream(nullptr, true);
    EXPECT_EQ(null->Release(), 0);
}

TEST(XmlWriterTest, CdataIsSplitWhereItsTextHoldsTheEndMarker)
{
    cXml x(false);
    EXPECT_TRUE(x->BeginElement(u"r"));
    // The section is closed after the two brackets and a new one begins with ">", so neither
    // section contains the whole marker. The writer must also remember trailing brackets between
    // calls: "c]]" followed by ">d]" is split at the same point. In the last call the "]" left
    // from before and the three new ones make four brackets, all kept as text.
    EXPECT_TRUE(x->WriteCDATA(u"a]]>b"));
    EXPECT_TRUE(x->WriteCDATA(u"c]]"));  // the marker across two calls
    EXPECT_TRUE(x->WriteCDATA(u">d]"));
    EXPECT_TRUE(x->WriteCDATA(u"]]]>e")); // brackets before the marker stay text
    EXPECT_TRUE(x->EndElement(u"r"));
    EXPECT_EQ(x.Text(), "<r><![CDATA[a]]]]><![CDATA[>bc]]]]><![CDATA[>d]]]]]]><![CDATA[>e]]></r>");
    const cParsed parsed = ParseXml(x.Text());
    EXPECT_TRUE(parsed.mWellFormed) << parsed.mError;
    EXPECT_EQ(parsed.mText, "a]]>bc]]>d]]]]>e");
}

// Characters XML forbids are refused (false, nothing written); tab, line feed and carriage
// return, and characters beyond the Basic Multilingual Plane written as pairs, are allowed.
TEST(XmlWriterTest, CharactersXmlForbidsAreRefused)
{
    const std::u16string refused[] = {
        u"a\u0001b", u"\u001F", u"\u000B", u"\uFFFE", u"\uFFFF",
        std::u16string(1, char16_t(0xD800)),                   // a lone high surrogate
        std::u16string(1, char16_t(0xDC00)) + u"x",            // a lone low surrogate
        std::u16string{u'a', char16_t(0xD83D), u'b'},          // a high surrogate without its partner
    };
    for (const std::u16string& text : refused) {
        cXml x(false);
        ASSERT_TRUE(x->BeginElement(u"r"));
        // Taken while the start tag is still open, so the comparison also catches a refused call
        // that closed the tag before looking at its text.
        const std::string before = x.Text();
        EXPECT_FALSE(x->WriteCharData(text.c_str()));
        EXPECT_FALSE(x->AppendAttribute(u"k", text.c_str()));
        EXPECT_FALSE(x->WriteCDATA(text.c_str()));
        EXPECT_FALSE(x->WriteComment(text.c_str(), false));
        EXPECT_FALSE(x->WriteText(text.c_str()));
        EXPECT_FALSE(x->BeginElement((u"n" + text).c_str()));
        EXPECT_EQ(x.Text(), before);
        // These three bytes would be U+D800 encoded on its own, which is not valid UTF-8.
        EXPECT_EQ(x.Text().find("\xED\xA0\x80"), std::string::npos);
    }

    cXml x(false);
    EXPECT_TRUE(x->BeginElement(u"r"));
    EXPECT_TRUE(x->AppendAttribute(u"k", u"\U0001F600"));
    EXPECT_TRUE(x->WriteCharData(u"t\tl\nc\r\U0001F600"));
    EXPECT_TRUE(x->EndElement(u"r"));
    EXPECT_EQ(x.Text(), "<r k=\"\xF0\x9F\x98\x80\">t\tl\nc\r\xF0\x9F\x98\x80</r>");
    const cParsed parsed = ParseXml(x.Text());
    EXPECT_TRUE(parsed.mWellFormed) << parsed.mError;
    EXPECT_EQ(parsed.mText, "t\tl\nc\n\xF0\x9F\x98\x80"); // the parser reads CR as a line end
}

TEST(XmlWriterTest, EndElementWithoutAStartIsRefused)
{
    cXml x(false);
    EXPECT_FALSE(x->EndElement(u"r"));
    EXPECT_EQ(x.Text(), "");
    EXPECT_EQ(x->GetDepth(), 0);
    EXPECT_TRUE(x->BeginElement(u"r"));
    EXPECT_FALSE(x->BeginElement(u""));
    EXPECT_FALSE(x->BeginElement(nullptr));
    // An empty name is refused even though an element is open, and the element can still be ended
    // properly afterwards.
    EXPECT_FALSE(x->EndElement(u""));
    EXPECT_TRUE(x->EndElement(u"r"));
    EXPECT_FALSE(x->EndElement(u"r"));
    EXPECT_EQ(x->GetDepth(), 0);
    EXPECT_EQ(x.Text(), "<r/>");
    EXPECT_TRUE(ParseXml(x.Text()).mWellFormed);

    // An end element inside a processing instruction is refused and leaves the depth.
    cXml y(false);
    EXPECT_TRUE(y->BeginElement(u"r"));
    EXPECT_TRUE(y->BeginProcessingInstruction(u"pi"));
    EXPECT_FALSE(y->EndElement(u"r"));
    EXPECT_EQ(y->GetDepth(), 1);
    EXPECT_TRUE(y->EndProcessingInstruction());
    EXPECT_TRUE(y->EndElement(u"r"));
    EXPECT_EQ(y.Text(), "<r><?pi?></r>");
    EXPECT_TRUE(ParseXml(y.Text()).mWellFormed);
}

// With US-ASCII or ISO-8859-1 output, what the encoding lacks becomes a character reference
// (between two CDATA sections inside CDATA); names and comments cannot carry references and
// are refused. The parser reads back every character.
TEST(XmlWriterTest, CharactersTheEncodingLacksBecomeReferences)
{
    struct Case
    {
        int32_t encoding;
        const char* body;
    };
    // U+00E9 exists in ISO-8859-1 but not in ASCII, while U+20AC and U+1F600 are missing from
    // both. A surrogate pair becomes one reference, &#x1F600;, not two. References are not
    // recognised inside CDATA, so for ASCII the section closes after "x", the reference stands
    // outside, and a new section holds "y".
    const Case cases[] = {
        {XmlWriter::kEncodingASCII,
         "<r k=\"&#xE9;&#x20AC;\">a&#xE9;&#x20AC;&#x1F600;&amp;<![CDATA[x]]>&#xE9;<![CDATA[y]]></r>"},
        {XmlWriter::kEncodingISO8859_1,
         "<r k=\"\xE9&#x20AC;\">a\xE9&#x20AC;&#x1F600;&amp;<![CDATA[x\xE9y]]></r>"},
    };
    for (const Case& c : cases) {
        cXml x(false, c.encoding);
        // Needed for the parse below: without a declared encoding Expat reads the bytes as UTF-8,
        // and a lone E9 byte would be an error.
        EXPECT_TRUE(x->WriteXmlDeclaration());
        EXPECT_TRUE(x->BeginElement(u"r"));
        EXPECT_TRUE(x->AppendAttribute(u"k", u"\u00e9\u20ac"));
        EXPECT_TRUE(x->WriteCharData(u"a\u00e9\u20ac\U0001F600&"));
        EXPECT_TRUE(x->WriteCDATA(u"x\u00e9y"));
        EXPECT_FALSE(x->BeginElement(u"\u20ac"));
        EXPECT_FALSE(x->WriteComment(u"\u20ac", false));
        EXPECT_FALSE(x->BeginProcessingInstruction(u"p\u20ac"));
        EXPECT_TRUE(x->EndElement(u"r"));
        const std::string text = x.Text();
        // Skips the declaration, whose encoding name differs between the cases.
        const std::string body = text.substr(text.find("?>") + 2);
        EXPECT_EQ(body, c.body) << c.encoding;
        const cParsed parsed = ParseXml(text);
        EXPECT_TRUE(parsed.mWellFormed) << parsed.mError;
        // Both encodings have to give the same UTF-8 text, since Expat converts from the declared
        // encoding and resolves the references.
        EXPECT_EQ(parsed.mText, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80&x\xC3\xA9y");
        EXPECT_EQ(parsed.mAttributes, (std::vector<std::string>{"k=\xC3\xA9\xE2\x82\xAC"}));
    }
}
