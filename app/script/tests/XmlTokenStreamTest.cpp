/*
 * Checks that token lists can be written to a compact binary layout, read back from it, and read
 * from XML text as well. Lists are compared byte by byte in a memory stream or as text made by
 * Describe. A cTokenIOContext holds the string numbering and the interned strings that the tokens
 * point to, so it has to outlive the list read with it. Writing and reading mostly use separate
 * contexts, which proves that a stream carries all it needs. The later tests feed damaged streams
 * and walk lists through the file reader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/script/xml/TokenIOContext.h"
#include "app/script/xml/TokenStream.h"
#include "app/script/xml/XmlTokenFileReader.h"

namespace {

using namespace Zo::Xml;
using Bytes = std::vector<uint8_t>;

// A memory stream holding bytes (the test owns one reference).
struct cStream
{
    Zo::IO::MemoryStream* mp;
    explicit cStream(const Bytes& bytes = {})
        : mp(new Zo::IO::MemoryStream(nullptr, 0, false))
    {
        mp->AddRef();
        // The stream starts with no bytes, and this option lets writes enlarge it.
        mp->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        if (!bytes.empty()) {
            mp->Write(bytes.data(), uint32_t(bytes.size()));
            // Writing leaves the position at the end, so it goes back to the first byte for the
            // reader under test.
            mp->SetPosition(0);
        }
    }
    explicit cStream(const std::string& text) : cStream(Bytes(text.begin(), text.end())) {}
    ~cStream() { mp->Release(); }
    Bytes Contents()
    {
        // Copies the whole stream from its start, wherever the position stands.
        const auto* data = static_cast<const uint8_t*>(mp->GetData());
        return Bytes(data, data + mp->GetSize());
    }
};

// A null pointer gets a visible mark, so it cannot be mistaken for an empty string in the expected
// texts.
std::u16string Str(const char16_t* text)
{
    return text ? std::u16string(text) : u"<null>";
}

// One line a token: kind depth name value [attributes | length | ids].
std::u16string Describe(const cXmlToken* list)
{
    std::u16string out;
    for (const cXmlToken* t = list; t; t = t->mpNext) {
        // Kind and depth become one character each by adding to '0', which gives a digit only for
        // 0 to 9.
        out += char16_t(u'0' + t->mnKind);
        out += u' ';
        out += char16_t(u'0' + t->mnDepth);
        out += u' ' + Str(t->mpName) + u' ' + Str(t->mpValue);
        // Attributes are stored as name and value in turn, so a count of 1 means two pointers.
        for (uint32_t i = 0; i < 2 * t->mnAttributeCount; ++i)
            out += u' ' + Str(t->mpAttributes[i]);
        if (t->mnKind == kTokenCharacterData)
            out += u" #" + std::u16string(1, char16_t(u'0' + t->mnTextLength));
        if (t->mnKind == kTokenDocumentType)
            out += u' ' + Str(t->mpSystemId) + u' ' + Str(t->mpPublicId);
        out += u'\n';
    }
    return out;
}

TEST(XmlTokenStreamTest, ListIsWrittenInTheStoredLayoutWithRepeatedStringsAsReferences)
{
    cTokenIOContext context;
    const char16_t* attributes[] = {u"x", u"a"};
    // Built back to front, because the start token needs the address of the token after it.
    cXmlToken end{nullptr, kTokenElementEnd, u"a", nullptr, 0, nullptr, 0, 0, nullptr, nullptr};
    cXmlToken start{&end, kTokenElementStart, u"a", nullptr, 0, attributes, 1, 0, nullptr, nullptr};
    cStream stream;
    ASSERT_TRUE(WriteTokenStream(stream.mp, &start, 0, context));
    // Numbers are big-endian. A new string is its length, its index, a width byte and its
    // characters; a null string is a zero length alone. A string seen before is its index with the
    // top bit set, so 0x80000001 stands for index 1, "a". Nothing marks the end of the list: it
    // ends with the stream.
    const Bytes expected = {
        0x00, 0x00, 0x54, 0x44, 0x00, 0x01,                                  // header
        0x01,                                                                // element start
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 'a',           // "a", index 1
        0x00, 0x00, 0x00, 0x00,                                              // no value
        0x00, 0x00, 0x00, 0x00,                                              // depth 0
        0x00, 0x00, 0x00, 0x01,                                              // one attribute
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 'x',           // "x", index 2
        0x80, 0x00, 0x00, 0x01,                                              // "a" again
        0x02, 0x80, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // end "a"
    };
    EXPECT_EQ(stream.Contents(), expected);

    cTokenIOContext reading;
    cStream in(expected);
    cXmlToken* list = nullptr;
    ASSERT_TRUE(ReadTokenStream(in.mp, list, 0, reading));
    EXPECT_EQ(Describe(list), u"1 0 a <null> x a\n2 0 a <null>\n");
    // One interned copy serves every occurrence.
    EXPECT_EQ(list->mpName, list->mpNext->mpName);
    EXPECT_EQ(list->mpName, list->mpAttributes[1]);
}

TEST(XmlTokenStreamTest, StringWithACharacterAbove255IsWide)
{
    cTokenIOContext context;
    cStream stream;
    // One character above 255 makes the whole string wide: the width byte is 1 and each character
    // takes two bytes. The length still counts characters, here 2. The characters are stored low
    // byte first, so U+0100 is 00 01, unlike the big-endian numbers before them.
    ASSERT_TRUE(WriteTokenString(stream.mp, u"\u0100b", context));
    const Bytes expected = {0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x01, 'b', 0x00};
    EXPECT_EQ(stream.Contents(), expected);
    cTokenIOContext reading;
    cStream in(expected);
    const char16_t* text = nullptr;
    ASSERT_TRUE(ReadTokenString(in.mp, text, reading));
    EXPECT_EQ(Str(text), u"\u0100b");
    EXPECT_EQ(reading.FindStringIndex(u"\u0100b"), 1);
}

TEST(XmlTokenStreamTest, ListSurvivesARoundTripThroughAStream)
{
    cTokenIOContext context;
    cStream xml(std::string("<!DOCTYPE r SYSTEM \"s.dtd\"><r a=\"1\" b=\"\xC4\x80\"><!--c--> <i/>t<?p d?></r>"));
    cXmlToken* list = nullptr;
    // The flag drops the single space between the comment and the i element; without it another
    // kind 4 token would stand there. The empty element still yields both a start and an end
    // token.
    ASSERT_TRUE(ReadTokenStream(xml.mp, list, kTokenReadSkipBlankText, context));
    const std::u16string expected = u"6 0 r <null> s.dtd <null>\n"
                                    u"1 0 r <null> a 1 b \u0100\n"
                                    u"3 1 <null> c\n"
                                    u"1 1 i <null>\n"
                                    u"2 1 i <null>\n"
                                    u"4 1 <null> t #1\n"
                                    u"5 1 p d\n"
                                    u"2 0 r <null>\n";
    EXPECT_EQ(Describe(list), expected);

    // A string still in the maps would be written as a bare reference, which the other context
    // could not resolve.
    context.ResetMaps();
    cStream binary;
    ASSERT_TRUE(WriteTokenStream(binary.mp, list, 0, context));
    binary.mp->SetPosition(0);
    cTokenIOContext other;
    cXmlToken* copy = nullptr;
    ASSERT_TRUE(ReadTokenStream(binary.mp, copy, 0, other));
    EXPECT_EQ(Describe(copy), expected);
}

TEST(XmlTokenStreamTest, XmlTextIsReadFromWhereReadingBeganAndKeepsBlankTextWithoutTheFlag)
{
    cTokenIOContext context;
    cStream xml(std::string("junk<r> </r>"));
    // Skips the four characters of "junk", which would not parse; reading starts at the current
    // position and does not rewind.
    ASSERT_TRUE(xml.mp->SetPosition(4));
    cXmlToken* list = nullptr;
    ASSERT_TRUE(ReadTokenStream(xml.mp, list, 0, context));
    EXPECT_EQ(Describe(list), u"1 0 r <null>\n4 1 <null>   #1\n2 0 r <null>\n");
}

TEST(XmlTokenStreamTest, MalformedXmlTextIsAnError)
{
    cTokenIOContext context;
    // The i element is still open when r is closed.
    cStream xml(std::string("<r><i></r>"));
    cXmlToken* list = nullptr;
    EXPECT_FALSE(ReadTokenStream(xml.mp, list, 0, context));
    EXPECT_EQ(list, nullptr);
}

TEST(XmlTokenStreamTest, BlankTextIsLeftOutOnlyWithTheFlag)
{
    cTokenIOContext context;
    cXmlToken kept{nullptr, kTokenCharacterData, nullptr, u" x ", 1, nullptr, 0, 3, nullptr, nullptr};
    // Blank takes in control characters such as \x01 as well as white space. The whole token is
    // dropped, whereas " x " in the next one keeps its outer spaces and its length of 3.
    cXmlToken blank{&kept, kTokenCharacterData, nullptr, u"\r\n\t \x01", 1, nullptr, 0, 5, nullptr, nullptr};
    for (const uint32_t flags : {0u, kTokenWriteSkipBlankText}) {
        cStream stream;
        ASSERT_TRUE(WriteTokenStream(stream.mp, &blank, flags, context));
        // Both passes write with the same context. Without the reset the second would write " x "
        // as a reference to an index that its new reading context has never seen.
        context.ResetMaps();
        stream.mp->SetPosition(0);
        cXmlToken* list = nullptr;
        cTokenIOContext reading;
        ASSERT_TRUE(ReadTokenStream(stream.mp, list, 0, reading));
        EXPECT_EQ(Describe(list), flags ? u"4 1 <null>  x  #3\n" : u"4 1 <null> \r\n\t \x01 #5\n4 1 <null>  x  #3\n");
    }
}

TEST(XmlTokenStreamTest, ContextNumbersStringsAndForgetsThemOnReset)
{
    cTokenIOContext context;
    // An index of 0 or less asks for the next free number. Taking 5 explicitly moves that number
    // on to 6, which is what -3 then receives.
    EXPECT_EQ(context.AddString(u"a", 0), 1);
    EXPECT_EQ(context.AddString(u"b", 5), 5);
    EXPECT_EQ(context.AddString(u"c", -3), 6);
    EXPECT_EQ(context.FindStringIndex(u"b"), 5);
    const char16_t* a = context.InternString(u"a");
    EXPECT_EQ(a, context.FindString(1));
    // Only the maps are emptied. The arena keeps the copy of "a", and the numbering carries on, so
    // "a" comes back as 7 and not 1.
    context.ResetMaps();
    EXPECT_EQ(context.FindStringIndex(u"a"), 0);
    EXPECT_EQ(Str(a), u"a"); // still valid
    EXPECT_EQ(context.AddString(u"a", 0), 7);
}

TEST(XmlTokenStreamTest, IndexRegisteredAgainNamesTheLaterString)
{
    // Comments "a" (index 1), "b" (index 1 again), "a" (index 2), then a reference to 1.
    const Bytes bytes = {0x00, 0x00, 0x54, 0x44, 0x00, 0x01,                                     //
                         0x03, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 'a', 0, 0, 0, 0,           //
                         0x03, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 'b', 0, 0, 0, 0,           //
                         0x03, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 'a', 0, 0, 0, 0,           //
                         0x03, 0, 0, 0, 0, 0x80, 0, 0, 1, 0, 0, 0, 0};
    cTokenIOContext context;
    cStream stream(bytes);
    cXmlToken* list = nullptr;
    // After "b" takes over index 1, the text "a" is still mapped to 1. Interning the third comment
    // must notice that 1 now names "b" and make a new copy; otherwise it would read "b". The
    // closing reference to 1 gives "b", the later owner.
    ASSERT_TRUE(ReadTokenStream(stream.mp, list, 0, context));
    EXPECT_EQ(Describe(list), u"3 0 <null> a\n3 0 <null> b\n3 0 <null> a\n3 0 <null> b\n");
}

TEST(XmlTokenStreamTest, LongStringGrowsTheArena)
{
    cTokenIOContext context;
    // All characters are above 255, so the string goes through the wide form, and its copy asks
    // the arena for 10,008 bytes in one piece.
    const std::u16string text(5000, u'\u0123');
    cStream stream;
    ASSERT_TRUE(WriteTokenString(stream.mp, text.c_str(), context));
    stream.mp->SetPosition(0);
    cTokenIOContext reading;
    const char16_t* read = nullptr;
    ASSERT_TRUE(ReadTokenString(stream.mp, read, reading));
    EXPECT_EQ(Str(read), text);
}

TEST(XmlTokenStreamTest, ListReferenceIsRefusedFromAStream)
{
    cTokenIOContext context;
    cXmlToken token{nullptr, kTokenElementEnd, u"a", nullptr, 0, nullptr, 0, 0, nullptr, nullptr};
    cStream stream;
    ASSERT_TRUE(WriteTokenStream(stream.mp, &token, kTokenWriteReference, context));
    // The header's 6 bytes and 8 more; written in full this token would take 25, so the stream
    // does not hold the token's data.
    EXPECT_EQ(stream.Contents().size(), 14u);
    stream.mp->SetPosition(0);
    // Starts out non-null, so the check below shows that a refused read clears the caller's
    // pointer.
    cXmlToken* list = &token;
    EXPECT_FALSE(ReadTokenStream(stream.mp, list, 0, context));
    EXPECT_EQ(list, nullptr);
}

// Hostile streams: each is refused without reading past the stream or allocating what it claims.
TEST(XmlTokenStreamTest, HostileStreamsAreRefused)
{
    // A valid header, so each refusal is caused by the token that follows it.
    const Bytes header = {0x00, 0x00, 0x54, 0x44, 0x00, 0x01};
    struct Case
    {
        const char* what;
        Bytes token;
    };
    // Each token is sound up to the field its text names. For example, the second claims 0x1000
    // characters and holds one, and the attribute count of 2 needs four strings of at least 4
    // bytes each where only 8 bytes are left.
    const Case cases[] = {
        {"string longer than the limit", {0x03, 0x00, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 'x'}},
        {"string longer than the stream", {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0, 0, 0, 1, 0, 'x'}},
        {"wide string longer than the stream", {0x03, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 1, 'x', 0, 'y'}},
        {"back-reference to an unknown index", {0x03, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x05, 0, 0, 0, 0}},
        {"attribute count beyond the limit",
         {0x01, 0, 0, 0, 1, 0, 0, 0, 1, 0, 'r', 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"attribute count beyond the stream",
         {0x01, 0, 0, 0, 1, 0, 0, 0, 1, 0, 'r', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"text length beyond its text", {0x04, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 'x', 0, 0, 0, 0, 0, 0, 0, 2}},
        {"string holding a zero character", {0x03, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 'x', 0, 0, 0, 0, 0}},
        {"token cut short", {0x05, 0, 0, 0, 1, 0, 0, 0, 1, 0, 'p', 0, 0}},
    };
    // Claims that the stream could back, but beyond the limits.
    Bytes manyAttributes = {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x10, 0x01}; // 4097
    // Each attribute is two null strings of 4 bytes, so all 4097 are really there and only the
    // limit on the count can refuse them.
    manyAttributes.resize(manyAttributes.size() + 8 * 4097, 0);
    Bytes longString = {0x03, 0, 0, 0, 0, 0x00, 0x10, 0x00, 0x01, 0, 0, 0, 1, 0}; // 1,048,577 characters
    // One byte for each of the 0x100001 characters and 4 for the depth, so the stream does not run
    // short and the length limit alone decides.
    longString.resize(longString.size() + 0x100001 + 4, 'x');
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({"4097 attributes present in the stream", manyAttributes});
    all.push_back({"a string of 2^20 + 1 characters present in the stream", longString});
    for (const Case& c : all) {
        Bytes bytes = header;
        bytes.insert(bytes.end(), c.token.begin(), c.token.end());
        // A new context for each case, so no index registered by an earlier one can satisfy a
        // back-reference.
        cTokenIOContext context;
        cStream stream(bytes);
        cXmlToken* list = nullptr;
        EXPECT_FALSE(ReadTokenStream(stream.mp, list, 0, context)) << c.what;
        EXPECT_EQ(list, nullptr) << c.what;
    }
}

TEST(XmlTokenStreamTest, KindByteOutsideOneToSixEndsTheList)
{
    // After the end token at depth 3 comes 0x07, which closes the list without an error. The 0x02
    // behind it would begin a token cut short, yet the read succeeds because it is not taken as
    // one.
    const Bytes bytes = {0x00, 0x00, 0x54, 0x44, 0x00, 0x01, 0x02, 0, 0, 0, 1, 0, 0, 0, 1, 0, 'a', 0, 0, 0, 0,
                         0, 0, 0, 3, 0x07, 0x02};
    cTokenIOContext context;
    cStream stream(bytes);
    cXmlToken* list = nullptr;
    ASSERT_TRUE(ReadTokenStream(stream.mp, list, 0, context));
    EXPECT_EQ(Describe(list), u"2 3 a <null>\n");
}

} // namespace

namespace {

TEST(XmlTokenFileReaderTest, WalksTheListOfXmlTextOrOfATokenStream)
{
    const std::string xml = "<r><i/></r>";
    cXmlTokenFileReader reader;
    ASSERT_TRUE(reader.OpenBuffer(xml.data(), uint32_t(xml.size())));
    // After opening, the reader stands before the first token, so NextToken has to be called
    // before GetToken.
    EXPECT_FALSE(reader.HasToken());
    std::u16string walked;
    while (reader.NextToken()) {
        EXPECT_TRUE(reader.HasToken());
        walked += char16_t(u'0' + reader.GetToken()->mnKind) + Str(reader.GetToken()->mpName);
    }
    EXPECT_EQ(walked, u"1r1i2i2r");
    EXPECT_FALSE(reader.HasToken());
    // Once past the last token the reader stays there; another call neither fails hard nor starts
    // again.
    EXPECT_FALSE(reader.NextToken());
    EXPECT_EQ(reader.Reserved1(), 0);
    EXPECT_EQ(reader.Reserved2(), 0);

    const Bytes binary = {0x00, 0x00, 0x54, 0x44, 0x00, 0x01, 0x02, 0, 0, 0, 1, 0, 0, 0, 1, 0, 'a', 0, 0, 0, 0, 0, 0, 0, 0};
    cStream stream(binary);
    // The same reader is opened again on binary data, and the new list replaces the walked one.
    ASSERT_TRUE(reader.OpenStream(stream.mp));
    ASSERT_TRUE(reader.NextToken());
    EXPECT_EQ(Str(reader.GetToken()->mpName), u"a");
    EXPECT_FALSE(reader.NextToken());

    const std::string bad = "<r>";
    // The r element is never closed; after the failed open there is nothing to walk.
    EXPECT_FALSE(reader.OpenBuffer(bad.data(), uint32_t(bad.size())));
    EXPECT_FALSE(reader.NextToken());
}

} // namespace
