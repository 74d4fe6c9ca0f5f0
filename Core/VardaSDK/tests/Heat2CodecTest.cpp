/*
 * Checks the Heat2 encoding byte by byte in both directions, and how the decoder treats unknown,
 * missing and malformed input. The macros define small message types with one or two members, and
 * the Encode and Decode helpers turn them into bytes and back, with 0 as the result for success.
 * The decoder runs in two modes: most tests use the default, while two construct it with true and
 * then have to call RelocateStrings while the decoder and the input bytes still exist.
 */
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/RawBuffer.h"
#include "Core/VardaSDK/include/VardaSDK/TdfWalker.h"
#include "TestTdfs.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

using namespace Varda;
using namespace VardaTest;

namespace {

using Bytes = std::vector<uint8_t>;

// The arguments are tag, type, member and default value, then one more. Only the upper three bytes
// of the tag are sent; the fourth byte on the wire is the field type.
#define VARDA_ONE_INT(M) M(0xD2990000, int32_t, mValue, 0, 0)
VARDA_TDF_CLASS(OneInt, "OneInt", 0, VARDA_ONE_INT);
VARDA_TDF_DEFINE(OneInt, VARDA_ONE_INT)
#define VARDA_ONE_I64(M) M(0xD2990000, int64_t, mValue, 0, 0)
VARDA_TDF_CLASS(OneI64, "OneI64", 0, VARDA_ONE_I64);
VARDA_TDF_DEFINE(OneI64, VARDA_ONE_I64)
#define VARDA_ONE_STRING(M) M(0xD2990000, TdfString, mText, 0, 0)
VARDA_TDF_CLASS(OneString, "OneString", 0, VARDA_ONE_STRING);
VARDA_TDF_DEFINE(OneString, VARDA_ONE_STRING)
#define VARDA_TWO(M) M(0x86000000, bool, mFlag, 1, 0) M(0x96000000, int32_t, mInt, 9, 0)
VARDA_TDF_CLASS(Two, "Two", 0, VARDA_TWO);
VARDA_TDF_DEFINE(Two, VARDA_TWO)
#define VARDA_LISTONLY(M) M(0x86000000, Int32List, mList, 0, 0)
VARDA_TDF_CLASS(ListOnly, "ListOnly", 0, VARDA_LISTONLY);
VARDA_TDF_DEFINE(ListOnly, VARDA_LISTONLY)
#define VARDA_NESTED(M) M(0x86000000, TestInner, mInner, 0, 0)
VARDA_TDF_CLASS(Nested, "Nested", 0, VARDA_NESTED);
VARDA_TDF_DEFINE(Nested, VARDA_NESTED)

Bytes Encode(Tdf& tdf)
{
    // Sixteen bytes are far too few for the larger messages in these tests, so encoding them also
    // relies on the buffer growing.
    RawBuffer buffer(size_t(16));
    Heat2Encoder encoder;
    EXPECT_TRUE(encoder.encode(buffer, tdf));
    return Bytes(buffer.data(), buffer.tail());
}

uint32_t Decode(const Bytes& bytes, Tdf& tdf)
{
    Heat2Decoder decoder;
    return decoder.decode(bytes.data(), bytes.size(), tdf);
}

TEST(Heat2Varint, EncodesAndDecodesTheEdgeValues)
{
    struct Case
    {
        int64_t value;
        Bytes bytes;
    };
    // The first byte holds a continue bit (0x80), a sign bit (0x40) and six value bits; each later
    // byte adds seven. So 300 = 44 + 4 * 64 becomes 0x80|44, 0x04. The value is stored as sign and
    // magnitude, which leaves "minus zero", 0x40, free to stand for INT64_MIN, whose magnitude has
    // no positive int64.
    const Case cases[] = {
        {0, {0x00}},
        {63, {0x3F}},
        {64, {0x80, 0x01}},
        {-1, {0x41}},
        {-64, {0xC0, 0x01}},
        {300, {0xAC, 0x04}},
        {INT64_MIN, {0x40}},
        {INT64_MAX, {0xBF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
    };
    for (const Case& c : cases) {
        uint8_t out[16];
        const size_t n = Heat2WriteVarint(out, c.value);
        EXPECT_EQ(Bytes(out, out + n), c.bytes) << c.value;
        // Decoded as an int64 member of a root struct: header then the varint.
        Bytes message = {0xD2, 0x99, 0x00, 0x00};
        message.insert(message.end(), c.bytes.begin(), c.bytes.end());
        OneI64 wide;
        ASSERT_EQ(Decode(message, wide), 0u);
        EXPECT_EQ(wide.mValue, c.value);
    }
}

TEST(Heat2Encoder, WritesIntAndStringFieldsByteExact)
{
    OneInt one;
    one.mValue = 5;
    EXPECT_EQ(Encode(one), (Bytes{0xD2, 0x99, 0x00, 0x00, 0x05}));
    OneString text;
    text.mText.set("abc");
    // The length counts the terminator: "abc" is sent as 4 and an empty string as 1 with a single
    // 0 byte.
    EXPECT_EQ(Encode(text), (Bytes{0xD2, 0x99, 0x00, 0x01, 0x04, 0x61, 0x62, 0x63, 0x00}));
    OneString empty;
    EXPECT_EQ(Encode(empty), (Bytes{0xD2, 0x99, 0x00, 0x01, 0x01, 0x00}));
}

TEST(Heat2Decoder, SkipsAnUnknownTagBetweenKnownOnes)
{
    // 0x86 bool = 1, unknown 0x8A string "x", 0x96 int32 = 3.
    const Bytes bytes = {0x86, 0x00, 0x00, 0x00, 0x01, 0x8A, 0x00, 0x00, 0x01, 0x02, 'x', 0x00, 0x96, 0x00, 0x00, 0x00, 0x03};
    Two two;
    // Set against its default, so a true afterwards can only come from the decoded byte.
    two.mFlag = false;
    ASSERT_EQ(Decode(bytes, two), 0u);
    EXPECT_TRUE(two.mFlag);
    EXPECT_EQ(two.mInt, 3);
}

TEST(Heat2Decoder, MissingBoolKeepsItsValueMissingIntTakesTheDefault)
{
    Two two;
    two.mFlag = false;
    two.mInt = 100;
    // An empty input is a valid message. A missing bool is left as it was, not set to its default
    // of true, so an object that is reused carries its old flag over while its ints are reset.
    ASSERT_EQ(Decode(Bytes{}, two), 0u);
    EXPECT_FALSE(two.mFlag);
    EXPECT_EQ(two.mInt, 9);
}

TEST(Heat2Decoder, ListOfTheWrongElementTypeIsSkippedAndLeftEmpty)
{
    ListOnly list;
    // The entry already in the list must go as well: a list of strings where ints are expected is
    // no error, but it leaves the list empty.
    list.mList.push_back(4);
    const Bytes bytes = {0x86, 0x00, 0x00, 0x04, 0x01, 0x02, 0x02, 'a', 0x00, 0x02, 'b', 0x00};
    ASSERT_EQ(Decode(bytes, list), 0u);
    EXPECT_EQ(list.mList.size(), 0u);
}

TEST(Heat2Decoder, UnknownFloatFieldCannotBeSkipped)
{
    Two two;
    // Field type 0x0A has no skip path, so the whole decode fails even though the field behind it
    // is well formed. This holds for an unknown tag only in this test; a known float member is
    // decoded in the round trip below.
    const Bytes bytes = {0x8A, 0x00, 0x00, 0x0A, 0x3F, 0x80, 0x00, 0x00, 0x96, 0x00, 0x00, 0x00, 0x03};
    EXPECT_EQ(Decode(bytes, two), 0x40010000u);
}

TEST(Heat2Decoder, RefusesMalformedCountsAndStrings)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    // A count must be non-negative and fit the bytes that are left. The varint 0x41 is -1, and the
    // last case announces three elements with two bytes remaining. The list has to be empty after
    // each failure.
    const Case cases[] = {
        // List header, element type 0, count 2^40 in 7 varint bytes: 12 bytes in all.
        {"huge list count", {0x86, 0x00, 0x00, 0x04, 0x00, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x04}},
        {"negative list count", {0x86, 0x00, 0x00, 0x04, 0x00, 0x41, 0x00}},
        {"count past the bytes", {0x86, 0x00, 0x00, 0x04, 0x00, 0x03, 0x01, 0x02}},
    };
    for (const Case& c : cases) {
        ListOnly list;
        EXPECT_EQ(Decode(c.bytes, list), 0x40010000u) << c.what;
        EXPECT_EQ(list.mList.size(), 0u) << c.what;
    }
    // Because the terminator is counted, 1 is the smallest valid length and 0 is refused. A
    // refused string must leave the member as readable empty text.
    const Case strings[] = {
        {"length 0", {0xD2, 0x99, 0x00, 0x01, 0x00}},
        {"last byte not 0", {0xD2, 0x99, 0x00, 0x01, 0x02, 'a', 'b'}},
        {"length past the input", {0xD2, 0x99, 0x00, 0x01, 0x09, 'a', 0x00}},
        {"negative length", {0xD2, 0x99, 0x00, 0x01, 0x41}},
    };
    for (const Case& c : strings) {
        OneString text;
        EXPECT_EQ(Decode(c.bytes, text), 0x40010000u) << c.what;
        EXPECT_STREQ(text.mText.c_str(), "") << c.what;
    }
}

TEST(Heat2Decoder, NestingBeyondDepth64FailsWithoutOverflow)
{
    // An unknown struct field nested 100 deep (skip path) and known nested structs.
    Bytes bytes;
    for (int i = 0; i < 100; ++i)
        bytes.insert(bytes.end(), {0x8A, 0x00, 0x00, 0x03});
    // One 0 byte closes each open struct, so the input is complete and the depth alone makes it
    // fail; the same shape ten deep is accepted.
    bytes.insert(bytes.end(), 100, 0x00);
    Two two;
    EXPECT_EQ(Decode(bytes, two), 0x40010000u);
    Bytes shallow;
    for (int i = 0; i < 10; ++i)
        shallow.insert(shallow.end(), {0x8A, 0x00, 0x00, 0x03});
    shallow.insert(shallow.end(), 10, 0x00);
    EXPECT_EQ(Decode(shallow, two), 0u);
}

TEST(Heat2Decoder, NestedVariableTdfsBeyondDepth64FailWithoutOverflow)
{
    // Each level: header 0x86 type 7, present, id 0x7E570002, the inner header with type 3;
    // the innermost is empty; then per level the struct's 0 and the variable TDF's 0.
    auto chain = [](int depth) {
        Bytes bytes;
        uint8_t id[10];
        // The id takes several varint bytes, so its length is measured once and reused for each
        // level.
        const size_t idLength = Heat2WriteVarint(id, TestChain::kTdfId);
        for (int i = 0; i < depth; ++i) {
            bytes.insert(bytes.end(), {0x86, 0x00, 0x00, 0x07, 0x01});
            bytes.insert(bytes.end(), id, id + idLength);
            bytes.insert(bytes.end(), {0x86, 0x00, 0x00, 0x03});
        }
        for (int i = 0; i < depth; ++i)
            bytes.insert(bytes.end(), {0x00, 0x00});
        return bytes;
    };
    TestChain shallow;
    EXPECT_EQ(Decode(chain(10), shallow), 0u);
    EXPECT_NE(shallow.mNext.get(), nullptr);
    TestChain deep;
    EXPECT_EQ(Decode(chain(100), deep), 0x40010000u);
    TestChain deeper;
    // At 16 bytes a level this is 1.6 MB of input; the depth limit must stop the recursion early,
    // long before the stack could run out.
    EXPECT_EQ(Decode(chain(100000), deeper), 0x40010000u);
}

TEST(Heat2Decoder, VariableTdfOfAnUnknownIdStaysEmptyAndIsSkipped)
{
    // mVariable of TestAll (tag 0xC2): present, id 0x99 (unknown), the struct with one field, 0, 0,
    // then mObjectId's neighbour mNat (0xCA) = 2.
    const Bytes bytes = {0xC2, 0x00, 0x00, 0x07, 0x01, 0x80 | 0x19, 0x02, 0xC2, 0x00, 0x00, 0x03,
                         0x86, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0xCA, 0x00, 0x00, 0x00, 0x02};
    TestAll all;
    ASSERT_EQ(Decode(bytes, all), 0u);
    EXPECT_EQ(all.mVariable.get(), nullptr);
    EXPECT_EQ(all.mNat, NAT_TYPE_STRICT_SEQUENTIAL);
}

TEST(Heat2Codec, EveryMemberKindRoundTripsThroughReferencedStrings)
{
    TestAll all;
    all.mFlag = true;
    all.mInt8 = -3;
    all.mUint8 = 200;
    all.mUint16 = 513;
    all.mInt32 = -70000;
    all.mInt64 = INT64_MIN;
    all.mFloat = 1.5f;
    all.mText.set("hello");
    all.mPassword.set("secret");
    const uint8_t blob[] = {1, 2, 3};
    all.mBlob.setCopy(blob, 3);
    all.mNumbers.push_back(5);
    all.mNumbers.push_back(-6);
    all.mTexts.push_back().set("a");
    // Two elements are made but only the second is filled, so an element with default values makes
    // the trip as well.
    all.mAddresses.initialise(2);
    all.mAddresses[1].mIp = 0x7F000001;
    // The key is static because the lambda returns a reference to it, which would dangle with a
    // plain local.
    all.mLatency.findOrInsert([] {
        static TdfString key;
        key.set("sjc");
        return std::cref(key);
    }()) = 42;
    // The member has to be made active before its address is fetched and written through.
    all.mUnion.switchActiveMember(3);
    all.mUnion.getIpAddress()->mPort = 9;
    all.mVariable.create(TestInner::kTdfId);
    // The cast is valid because the object was just created from TestInner's own id.
    static_cast<TestInner*>(all.mVariable.get())->mText.set("inner");
    all.mObjectId.mId = 12345;
    all.mObjectId.mType = {4, 1};
    all.mNat = NAT_TYPE_STRICT;
    all.mTime = TimeValue(93600000000);
    all.mInner.mValue = 11;

    const Bytes bytes = Encode(all);
    auto decoded = std::make_unique<TestAll>();
    {
        Heat2Decoder decoder(true);
        ASSERT_EQ(decoder.decode(bytes.data(), bytes.size(), *decoded), 0u);
        // In this mode the decoded strings refer to bytes outside the object until they are
        // relocated, so this must come before the decoder goes out of scope.
        ASSERT_TRUE(RelocateStrings(*decoded, decoder.getReferencedBytes()));
    }
    const Bytes again = Encode(*decoded);
    // Comparing the second encoding with the first covers every member that is sent, including
    // those without a check of their own below.
    EXPECT_EQ(again, bytes);
    EXPECT_STREQ(decoded->mText.c_str(), "hello");
    EXPECT_EQ(decoded->mUnion.getIpAddress()->mPort, 9);
    EXPECT_EQ(decoded->mAddresses[1].mIp, 0x7F000001u);
}

TEST(Heat2Decoder, MembersLeftOutKeepTheirTextWhenTheBlockIsReplaced)
{
    QosPingSiteInfo source;
    source.mSiteName.set("keep");
    QosPingSiteInfo site;
    site = source; // its strings now live in its string block
    // Only the address travels: the site name keeps its value, which must outlive the old block.
    const Bytes bytes = {0xC3, 0x38, 0x40, 0x01, 0x02, 'x', 0x00};
    Heat2Decoder decoder(true);
    ASSERT_EQ(decoder.decode(bytes.data(), bytes.size(), site), 0u);
    ASSERT_TRUE(RelocateStrings(site, decoder.getReferencedBytes()));
    EXPECT_STREQ(site.mAddress.c_str(), "x");
    EXPECT_STREQ(site.mSiteName.c_str(), "keep");
    // Offset 5 is where the 'x' lies in the input; the address must not point there any more after
    // relocation.
    EXPECT_NE(reinterpret_cast<const uint8_t*>(site.mAddress.c_str()), bytes.data() + 5);
}

TEST(Heat2Decoder, IntegersAreTruncatedToTheMemberWidth)
{
    Two two;
    const Bytes bytes = {0x96, 0x00, 0x00, 0x00, 0xBF, 0xFF, 0xFF, 0xFF, 0x7F}; // 2^34 - 1 -> -1
    // A value too wide for the member is not an error: the low 32 bits are kept, and here they are
    // all ones.
    ASSERT_EQ(Decode(bytes, two), 0u);
    EXPECT_EQ(two.mInt, -1);
}

} // namespace
