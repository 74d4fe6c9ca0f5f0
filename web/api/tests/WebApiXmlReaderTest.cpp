/*
 * Feeds reply documents to cWebApiXmlReader and checks the node tree, the result of the writes and
 * the state the reader ends in. Many tests go through ParsedReply, which opens a reader, writes
 * the document, closes it and keeps the reader alive while the test looks at the tree. Tests that
 * need the calls one by one make the reader themselves and pair AddRef with Release. The order is
 * Open, writes, then Close; before Open both Write and Close fail.
 */
#include "web/api/WebApiReplyValues.h"
#include "web/api/WebApiXmlReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opens a reader and writes the document in chunks of the given size (0: one write).
struct ParsedReply
{
    // A new reader holds no reference, so the AddRef in the constructor is the one that the
    // destructor gives back. Nodes reached through Root() must not be used after the ParsedReply
    // is gone.
    cWebApiXmlReader* reader = new cWebApiXmlReader();
    bool written = true;
    bool closed = false;

    ParsedReply(const std::string& document, size_t chunk = 0)
    {
        reader->AddRef();
        EXPECT_TRUE(reader->Open());
        const size_t step = chunk == 0 ? document.size() : chunk;
        for (size_t at = 0; at < document.size(); at += step) {
            const size_t size = std::min(step, document.size() - at);
            // Write stands before && so that it runs even after an earlier chunk failed; one false
            // result then keeps written false to the end.
            written = reader->Write(document.data() + at, static_cast<uint32_t>(size)) && written;
        }
        closed = reader->Close();
    }
    ~ParsedReply() { reader->Release(); }
    cWebApiXmlNode& Root() { return reader->Root(); }
};

TEST(WebApiXmlReader, TrimsTextAtTheElementEnd)
{
    ParsedReply reply("<response><stat> ok \n</stat></response>");
    ASSERT_TRUE(reply.closed);
    EXPECT_EQ(reply.Root().GetChild("response").GetChild("stat").Text(), u"ok");
    EXPECT_TRUE(IsWebApiReplyOk(reply.Root()));
}

TEST(WebApiXmlReader, DoublyEscapedMarkupBecomesPlainText)
{
    // The XML parser turns &amp;lt; into &lt; and the reader decodes that once more into <, so the
    // text holds plain characters and no child element b appears.
    ParsedReply reply("<response><name>&amp;lt;b&amp;gt;</name></response>");
    EXPECT_EQ(reply.Root().GetChild("response").GetChild("name").Text(), u"<b>");
}

TEST(WebApiXmlReader, TextSplitAcrossWritesIsOneText)
{
    const std::string document = "<response><name>Grim\xC3\xA9 Hollow Warden</name></response>";
    // The two bytes of the accented letter sit at offsets 20 and 21. Chunks of 1, 3 and 7 bytes
    // all have a boundary at 21, so each size cuts the character in half.
    for (size_t chunk : {1, 3, 7}) {
        ParsedReply reply(document, chunk);
        EXPECT_TRUE(reply.written && reply.closed) << chunk;
        EXPECT_EQ(reply.Root().GetChild("response").GetChild("name").Text(), u"Grim\u00E9 Hollow Warden") << chunk;
        EXPECT_EQ(reply.reader->GetPosition(Zo::IO::kPositionTypeBegin), static_cast<int32_t>(document.size()));
    }
}

TEST(WebApiXmlReader, GetChildGivesTheFirstSiblingAndAppendsOneEmptyNodeForAMissingName)
{
    ParsedReply reply("<response><part>1</part><part>2</part></response>");
    cWebApiXmlNode& response = reply.Root().GetChild("response");
    EXPECT_EQ(response.GetChild("part").Text(), u"1");
    ASSERT_EQ(response.ChildCount(), 2u);
    // HasChild must come before the lookup below: it only asks, while GetChild adds the node it
    // does not find.
    EXPECT_FALSE(response.HasChild("missing"));
    cWebApiXmlNode& missing = response.GetChild("missing");
    EXPECT_TRUE(missing.Text().empty());
    EXPECT_EQ(&response.GetChild("missing"), &missing);
    EXPECT_EQ(response.ChildCount(), 3u);
    EXPECT_TRUE(response.HasChild("missing"));
}

TEST(WebApiXmlReader, NodeReferencesStayValidWhileLookupsAppendSiblings)
{
    ParsedReply reply("<response><stat>ok</stat></response>");
    cWebApiXmlNode& response = reply.Root().GetChild("response");
    cWebApiXmlNode& stat = response.GetChild("stat");
    for (int i = 0; i < 100; ++i) {
        response.GetChild("missing" + std::to_string(i));
    }
    // Under AddressSanitizer a moved sibling would make this a use after free.
    EXPECT_EQ(stat.Text(), u"ok");
    EXPECT_EQ(stat.Parent(), &response);
}

TEST(WebApiXmlReader, StreamFaceBeforeAndAfterOpen)
{
    cWebApiXmlReader* reader = new cWebApiXmlReader();
    reader->AddRef();
    EXPECT_EQ(reader->GetType(), 0x0AB1ECA7u);
    EXPECT_EQ(reader->GetState(), -2);
    EXPECT_EQ(reader->GetAccessFlags(), 0);
    EXPECT_FALSE(reader->Write("<a/>", 4));
    EXPECT_FALSE(reader->Close());
    ASSERT_TRUE(reader->Open());
    EXPECT_EQ(reader->GetAccessFlags(), 2);
    EXPECT_EQ(reader->GetState(), 0);
    // An open reader takes writes only. Its position follows the bytes written, so after three
    // bytes a move to 3 is accepted and a move back to 2 is refused.
    EXPECT_EQ(reader->Read(nullptr, 1), Zo::IO::kSizeTypeError);
    EXPECT_TRUE(reader->Write("<a>", 3));
    EXPECT_TRUE(reader->SetPosition(3, Zo::IO::kPositionTypeBegin));
    EXPECT_FALSE(reader->SetPosition(2, Zo::IO::kPositionTypeBegin));
    EXPECT_EQ(reader->GetPosition(Zo::IO::kPositionTypeEnd), -1);
    // Reopening after close starts a fresh document on the same parser.
    EXPECT_FALSE(reader->Close());
    ASSERT_TRUE(reader->Open());
    EXPECT_TRUE(reader->Write("<b/>", 4));
    EXPECT_TRUE(reader->Close());
    // The unfinished a element of the first document must be gone, which leaves b as the only
    // child of the root.
    ASSERT_EQ(reader->Root().ChildCount(), 1u);
    EXPECT_EQ(reader->Root().ChildAt(0).Name(), u"b");
    EXPECT_EQ(reader->Release(), 0);
}

TEST(WebApiXmlReader, MalformedReplyKeepsWhatWasBuiltAndFails)
{
    ParsedReply reply("<response><stat>ok</stat><code>1</oops></response>");
    EXPECT_FALSE(reply.written);
    EXPECT_FALSE(reply.reader->IsOk());
    EXPECT_EQ(reply.Root().GetChild("response").GetChild("stat").Text(), u"ok");
}

TEST(WebApiXmlReader, DoctypeIsRefused)
{
    // The entity would expand to ok, so a reader that accepted the declaration could report this
    // reply as a success.
    ParsedReply reply("<!DOCTYPE response [<!ENTITY e \"ok\">]><response><stat>&e;</stat></response>");
    EXPECT_FALSE(reply.written);
    EXPECT_FALSE(reply.closed);
    EXPECT_FALSE(IsWebApiReplyOk(reply.Root()));
}

TEST(WebApiXmlReader, ReplyAboveSixteenMebibytesFails)
{
    cWebApiXmlReader* reader = new cWebApiXmlReader();
    reader->AddRef();
    ASSERT_TRUE(reader->Open());
    // These 15 bytes and 15 blocks of 1 MiB stay below 16 MiB; the sixteenth block brings the
    // total to 16 MiB and 15 bytes and is refused.
    ASSERT_TRUE(reader->Write("<response><pad>", 15));
    const std::string blanks(1024 * 1024, ' ');
    bool all = true;
    for (int i = 0; i < 15; ++i) {
        all = reader->Write(blanks.data(), static_cast<uint32_t>(blanks.size())) && all;
    }
    EXPECT_TRUE(all);
    EXPECT_FALSE(reader->Write(blanks.data(), static_cast<uint32_t>(blanks.size())));
    EXPECT_EQ(reader->GetState(), cWebApiXmlReader::kStateTooLarge);
    EXPECT_FALSE(reader->Write("</pad></response>", 17));
    EXPECT_FALSE(reader->Close());
    reader->Release();
}

TEST(WebApiXmlReader, RepliesOfMoreElementsThanTheNodeBudgetFail)
{
    // 262,144 elements (the document element and its empty children) fit; one more fails the
    // reply as too large.
    std::string fits = "<r>";
    // Counting starts at 1 because r is the first element. The text is only about 1 MiB long, so
    // the byte limit plays no part here.
    for (uint32_t i = 1; i < 256u * 1024u; ++i) {
        fits += "<a/>";
    }
    {
        ParsedReply reply(fits + "</r>");
        EXPECT_TRUE(reply.written);
        EXPECT_TRUE(reply.closed);
        EXPECT_TRUE(reply.reader->IsOk());
    }
    const auto stateAfterWrites = [](const std::string& document, size_t chunk) {
        cWebApiXmlReader* reader = new cWebApiXmlReader();
        reader->AddRef();
        EXPECT_TRUE(reader->Open());
        bool written = true;
        for (size_t at = 0; at < document.size(); at += chunk) {
            written = reader->Write(document.data() + at, static_cast<uint32_t>(std::min(chunk, document.size() - at))) && written;
        }
        EXPECT_FALSE(written);
        const int32_t state = reader->GetState();
        EXPECT_FALSE(reader->Close());
        EXPECT_FALSE(IsWebApiReplyOk(reader->Root()));
        reader->Release();
        return state;
    };
    EXPECT_EQ(stateAfterWrites(fits + "<a/></r>", 4096), cWebApiXmlReader::kStateTooLarge);
    // 16 MiB of empty elements, inside the byte limit.
    std::string flood = "<r>";
    // The loop ends at 16,777,215 bytes, one below 16 MiB, so the too large state can only come
    // from the number of elements.
    while (flood.size() + 4 < 16u * 1024u * 1024u) {
        flood += "<a/>";
    }
    EXPECT_EQ(stateAfterWrites(flood, 1024 * 1024), cWebApiXmlReader::kStateTooLarge);
}

TEST(WebApiXmlReader, DeepNestingFailsWithoutExhaustingTheStack)
{
    std::string document;
    // The document has 100,000 elements in 300,000 bytes, inside both other limits. Missing end
    // tags alone would show up only in Close, so a failed write points to the nesting.
    for (int i = 0; i < 100000; ++i) {
        document += "<a>";
    }
    ParsedReply reply(document);
    EXPECT_FALSE(reply.written);
}

} // namespace
