/*
 * Exercises the Tdf data model: declared classes are created from a catalogue, walked, encoded,
 * decoded and cloned, and the strings, blobs, unions, vectors, maps, enums and time values are
 * checked one by one. Whole objects are compared by encoding both and comparing the bytes. Memory
 * behaviour is observed by giving one memory group an allocator that counts or scans, and putting
 * the previous allocator back at the end. Objects made by the catalogue or by clone are released
 * with DestroyTdf.
 */
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/RawBuffer.h"
#include "Core/VardaSDK/include/VardaSDK/TdfCopier.h"
#include "Core/VardaSDK/include/VardaSDK/TdfWalker.h"
#include "TestTdfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Varda;
using namespace VardaTest;

namespace {

// Records the order of tags and checks that scalar members hold the visit's default.
class DefaultChecker final : public TdfWalker
{
public:
    using TdfWalker::visit;
    // Overriding some visit overloads hides the inherited rest, which is why the using line is
    // needed. The overrides compare the live value with the default handed in and ignore the
    // reference value.
    bool visit(Tdf&, Tdf&, uint32_t tag, uint16_t& value, uint16_t, uint16_t def) override { return note(tag, value == def); }
    bool visit(Tdf&, Tdf&, uint32_t tag, uint32_t& value, uint32_t, uint32_t def) override { return note(tag, value == def); }
    bool visit(Tdf&, Tdf&, uint32_t tag, int32_t& value, int32_t, int32_t def) override { return note(tag, value == def); }
    bool visit(Tdf&, Tdf&, uint32_t tag, int64_t& value, int64_t, int64_t def) override { return note(tag, value == def); }
    bool visit(Tdf&, Tdf&, uint32_t tag, uint64_t& value, uint64_t, uint64_t def) override { return note(tag, value == def); }
    bool visit(Tdf&, Tdf&, uint32_t tag, int32_t& value, int32_t, const TdfEnumMap&, int32_t def) override
    {
        return note(tag, value == def);
    }
    bool visit(Tdf&, Tdf&, uint32_t tag, TdfString& value, const TdfString&, const char* def, uint32_t) override
    {
        // The contents are compared, since a member and its table default may hold equal text at
        // different addresses.
        return note(tag, std::strcmp(value.c_str(), def) == 0);
    }
    // Stores the outcome and does not fail at once, so the test can decide per tag whether a
    // difference is expected.
    bool note(uint32_t tag, bool isDefault)
    {
        mScalarDefaults.emplace_back(tag, isDefault);
        return true;
    }
    std::vector<std::pair<uint32_t, bool>> mScalarDefaults;
};

std::vector<uint8_t> Encode(Tdf& tdf)
{
    RawBuffer buffer(size_t(64));
    Heat2Encoder encoder;
    // EXPECT is used because ASSERT works only in functions that return void. The bytes up to
    // tail() are copied out, so the result outlives the local buffer.
    EXPECT_TRUE(encoder.encode(buffer, tdf));
    return std::vector<uint8_t>(buffer.data(), buffer.tail());
}

TEST(TdfCatalog, EveryDeclaredClassHasAscendingTagsTableDefaultsAndRoundTrips)
{
    const auto& classes = TdfClassCatalog::all();
    // Without a lower bound an empty catalogue would let the loop below pass without checking a
    // class.
    ASSERT_GE(classes.size(), 14u);
    for (const TdfClassInfo* info : classes) {
        SCOPED_TRACE(info->mName);
        // Starts at 1 so that each tag has a predecessor. The strict comparison rules out
        // duplicate tags too.
        for (uint32_t i = 1; i < info->mMemberCount; ++i)
            EXPECT_LT(info->mMembers[i - 1].mTag, info->mMembers[i].mTag);
        // A tag uses the upper three bytes. On the wire a fourth byte follows them, as 0x06
        // follows 0x86 0x49 0x32 in the union test below.
        for (uint32_t i = 0; i < info->mMemberCount; ++i)
            EXPECT_EQ(info->mMembers[i].mTag & 0xFF, 0u);
        // Classes with id 0 are not looked up in the factory by id.
        if (info->mTdfId != 0) {
            EXPECT_STREQ(TdfFactory::findName(info->mTdfId), info->mName);
        }
        Tdf* object = info->mCreate(kMemoryGroupSdk);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->getClassName(), info->mName);
        // Fresh members hold the table's defaults.
        DefaultChecker checker;
        object->visit(checker, *object, *object);
        // Members whose new records deliberately hold another value than the codec's default.
        const auto constructedApart = [&](uint32_t tag) {
            return (std::string(info->mName) == "createTeamRequest" && tag == 0xB7487400u) ||
                   (std::string(info->mName) == "ListMemberInfoUpdate" && tag == 0xB35C3400u);
        };
        // The comparison works both ways: an ordinary member fails if it differs from its default,
        // and an excepted one fails if it starts to match it.
        for (const auto& [tag, isDefault] : checker.mScalarDefaults)
            EXPECT_EQ(isDefault, !constructedApart(tag)) << std::hex << tag;
        // A default object encodes and decodes to itself.
        const auto bytes = Encode(*object);
        Tdf* decoded = info->mCreate(kMemoryGroupSdk);
        Heat2Decoder decoder;
        EXPECT_EQ(decoder.decode(bytes.data(), bytes.size(), *decoded), 0u);
        EXPECT_EQ(Encode(*decoded), bytes);
        // And a clone encodes the same.
        Tdf* copy = object->clone(kMemoryGroupSdk);
        EXPECT_EQ(Encode(*copy), bytes);
        DestroyTdf(copy);
        DestroyTdf(decoded);
        DestroyTdf(object);
    }
}

TEST(TdfRegistry, SameNameTwiceSucceedsAnotherNameKeepsTheFirst)
{
    // Registering the same id and name again is harmless, so repeated registration need not be
    // guarded. A different name for a taken id is refused and the first entry stays.
    EXPECT_TRUE(TdfFactory::registerTdf(TestInner::kTdfId, "TestInner", TestInner::classInfo().mCreate));
    EXPECT_FALSE(TdfFactory::registerTdf(TestInner::kTdfId, "Other", nullptr));
    EXPECT_STREQ(TdfFactory::findName(TestInner::kTdfId), "TestInner");
    EXPECT_EQ(TdfFactory::create(0x12345678, 1), nullptr);
}

TEST(TdfCopier, StringsGoIntoOneBlockAndNoBlockWithoutThem)
{
    TestInner source;
    source.mText.set("ab");
    TestInner destination(4);
    destination = source;
    ASSERT_TRUE(destination.hasStringBlock());
    // Two letters and the terminator make 3 bytes.
    EXPECT_EQ(destination.getStringBlockSize(), 3u);

    IpAddress plain(5);
    IpAddress other;
    other.mIp = 1;
    plain = other;
    EXPECT_FALSE(plain.hasStringBlock());
    // The memory group sits above the low eight bits: group 5 gives 0x500, and with the low bit
    // set the word is 0x501. Assigning from an object of another group must leave the group as it
    // was.
    EXPECT_EQ(plain.headerWord(), (uintptr_t(5) << 8) | 1);

    QosPingSiteInfo site;
    site.mAddress.set("ab");
    QosPingSiteInfo copy;
    copy = site;
    // Both strings share the block: "ab" with its terminator takes 3 bytes and the empty site name
    // 1 more, its terminator at offset 3.
    ASSERT_EQ(copy.getStringBlockSize(), 4u);
    const auto* block = reinterpret_cast<const uint8_t*>(copy.mAddress.c_str());
    EXPECT_EQ(std::vector<uint8_t>(block, block + 4), (std::vector<uint8_t>{'a', 'b', 0, 0}));
    EXPECT_EQ(copy.mSiteName.c_str(), reinterpret_cast<const char*>(block + 3));
}

class CountingAllocator final : public IVardaAllocator
{
public:
    void* Alloc(size_t size, const char*, uint32_t) override
    {
        ++mAllocations;
        return std::malloc(size);
    }
    void Free(void* block) override
    {
        ++mFrees;
        std::free(block);
    }
    int mAllocations = 0;
    int mFrees = 0;
};

TEST(TdfCopier, ACloneInGroup4AllocatesObjectAndBlockFromAllocator4)
{
    CountingAllocator allocator;
    IVardaAllocator* previous = SetGroupAllocator(4, &allocator);
    HostNameAddress source;
    source.mHostName.set("host");
    HostNameAddress* copy = source.clone(4);
    ASSERT_NE(copy, nullptr);
    // One allocation is for the object and one for the block with its string. The source lives
    // outside group 4 and is not counted.
    EXPECT_EQ(allocator.mAllocations, 2);
    EXPECT_STREQ(copy->mHostName.c_str(), "host");
    // The copy is destroyed while the counting allocator is still installed, so that both frees
    // reach it.
    DestroyTdf(copy);
    EXPECT_EQ(allocator.mFrees, 2);
    SetGroupAllocator(4, previous);
}

TEST(TdfString, AnOwnedBufferIsReusedOnlyForTextsNoLongerThanTheCurrentLength)
{
    TdfString text;
    text.set("abcde");
    const char* buffer = text.c_str();
    // Two letters fit within the current length of five, so the buffer stays.
    text.set("ab");
    EXPECT_EQ(text.c_str(), buffer);
    // The current length is now two, so three letters count as longer, although the first buffer
    // had room for five. Only the text and the ownership are checked here, not the address.
    text.set("abc");
    EXPECT_STREQ(text.c_str(), "abc");
    EXPECT_TRUE(text.flags() & TdfString::kOwnsBuffer);

    TdfString reference;
    reference.setReference("block");
    // Copying a string that refers to foreign text copies the pointer and not the text, so the
    // referenced text must outlive both.
    TdfString shared(reference, 1);
    EXPECT_EQ(shared.c_str(), reference.c_str());
    EXPECT_FALSE(shared.flags() & TdfString::kOwnsBuffer);
}

// Keeps the size of every block so that a freed block can be searched for a secret.
class ScanningAllocator final : public IVardaAllocator
{
public:
    explicit ScanningAllocator(const char* secret) : mSecret(secret) {}
    void* Alloc(size_t size, const char*, uint32_t) override
    {
        void* block = std::malloc(size);
        mSizes.push_back({block, size});
        return block;
    }
    void Free(void* block) override
    {
        // The entry of a freed block is set to null, because malloc may hand out the same address
        // again and a stale entry would then match with the wrong size.
        for (auto& [address, size] : mSizes)
            if (address == block && block) {
                // The scan must come before std::free, since the block may not be read afterwards.
                // memmem takes lengths and so does not stop at a zero byte, which would hide text
                // behind a terminator.
                mFreedWithSecret += memmem(block, size, mSecret, std::strlen(mSecret)) != nullptr;
                address = nullptr;
            }
        std::free(block);
    }
    const char* mSecret;
    std::vector<std::pair<void*, size_t>> mSizes;
    int mFreedWithSecret = 0;
};

TEST(TdfString, ReplacedTextsLeaveNothingBehind)
{
    static const char kSecret[] = "pass-word-99";
    ScanningAllocator allocator(kSecret);
    IVardaAllocator* previous = SetGroupAllocator(5, &allocator);
    {
        // A longer text takes a new buffer; the old one is overwritten before it is freed.
        TdfString grown(5);
        grown.set(kSecret);
        grown.set("a much longer text than the secret");
        EXPECT_EQ(allocator.mFreedWithSecret, 0);

        // A shorter text or none reuses the buffer; its tail is overwritten.
        TdfString shrunk(5);
        shrunk.set(kSecret);
        const char* buffer = shrunk.c_str();
        shrunk.set("ab");
        ASSERT_EQ(shrunk.c_str(), buffer);
        // Only a piece from the middle is searched for: writing "ab" destroys the beginning, so a
        // search for the whole text would find nothing even if the tail were left.
        EXPECT_EQ(memmem(buffer, sizeof kSecret, "word", 4), nullptr);
        // The array has 13 bytes with its terminator, so 11 zeros must follow the two letters.
        EXPECT_EQ(std::string(buffer, sizeof kSecret), std::string("ab") + std::string(sizeof kSecret - 2, 0));
        TdfString emptied(5);
        emptied.set(kSecret);
        const char* kept = emptied.c_str();
        emptied.set("");
        ASSERT_EQ(emptied.c_str(), kept);
        EXPECT_EQ(std::string(kept, sizeof kSecret), std::string(sizeof kSecret, 0));
    }
    // The strings have gone out of scope by now, so the frees from their destructors have passed
    // through the scanning allocator as well.
    EXPECT_EQ(allocator.mFreedWithSecret, 0);
    SetGroupAllocator(5, previous);
}

TEST(TdfBlob, ResizeToTheCapacityIsANoOpAndToZeroFails)
{
    TdfBlob blob;
    ASSERT_TRUE(blob.resize(8, false));
    const uint8_t* data = blob.data();
    // Asking for the present capacity succeeds and keeps the block, so pointers into it stay
    // valid.
    EXPECT_TRUE(blob.resize(8, true));
    EXPECT_EQ(blob.data(), data);
    EXPECT_FALSE(blob.resize(0, false));
}

TEST(TdfUnion, UnknownIndexReportsNoMemberAndSwitchingRemakesTheMember)
{
    AddressUnion address;
    address.switchActiveMember(2);
    ASSERT_NE(address.getIpPairAddress(), nullptr);
    address.switchActiveMember(3);
    EXPECT_EQ(address.getIpPairAddress(), nullptr);
    ASSERT_NE(address.getIpAddress(), nullptr);
    // The new member starts from its defaults; nothing of the previous member carries over.
    EXPECT_EQ(address.getIpAddress()->mIp, 0u);
    // An index without a member is not stored as given: it becomes 127, the value for no active
    // member.
    address.switchActiveMember(5);
    EXPECT_EQ(address.getActiveMemberIndex(), 127);
    EXPECT_EQ(address.getActiveMember(), nullptr);

    NetworkInfo info;
    const auto bytes = Encode(info);
    // The union with index 127 and nothing after it, then the struct of NetworkQosData.
    ASSERT_GE(bytes.size(), 5u);
    // The tag's three bytes and one type byte come first, then the index 127 as 0x7F.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5), (std::vector<uint8_t>{0x86, 0x49, 0x32, 0x06, 0x7F}));
    EXPECT_EQ(bytes[5], 0xBB);
}

TEST(TdfStructVector, PoolSlotsFillFirstThenSeparateElements)
{
    TdfStructVector<IpAddress> list(1);
    ASSERT_TRUE(list.reserve(5));
    for (int i = 0; i < 3; ++i)
        list.pull();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(&list[i], list.poolSlot(i));
    for (int i = 0; i < 3; ++i)
        list.pull();
    // Five slots were reserved and six elements pulled: indexes 0 to 4 lie in the pool, and index
    // 5 is held apart from it.
    EXPECT_EQ(&list[3], list.poolSlot(3));
    EXPECT_EQ(&list[4], list.poolSlot(4));
    EXPECT_FALSE(list.isPoolElement(&list[5]));

    // Counts above 65,535 keep their size (no 16-bit wrap).
    ASSERT_TRUE(list.initialise(70000));
    // Cut to 16 bits, 70000 would come out as 4464.
    EXPECT_EQ(list.size(), 70000u);
    EXPECT_EQ(list.poolMax(), 70000u);
    EXPECT_TRUE(list.isPoolElement(&list[69999]));
}

TEST(TdfCollections, StringMapFillsFromPairsAndUnionVectorsCopyDeeply)
{
    TdfPrimitiveMap<TdfString, TdfString, true> map(1);
    const char* const pairs[][2] = {{"b", "2"}, {"A", "1"}, {"B", "3"}};
    map.fillFromPairs(pairs, 3);
    // Keys are compared without regard to case, so "B" meets the entry of "b" and replaces its
    // value "2" with "3". The entries are kept in key order, which puts "A" first although it was
    // added second.
    ASSERT_EQ(map.size(), 2u);
    EXPECT_STREQ(map.keyAt(0).c_str(), "A");
    EXPECT_STREQ(map.valueAt(1).c_str(), "3");

    TdfStructVector<AddressUnion> unions(1);
    unions.initialise(2);
    unions[1].switchActiveMember(4);
    unions[1].getHostNameAddress()->mHostName.set("example.net");
    TdfStructVector<AddressUnion> copy(1);
    ASSERT_TRUE(unions.deepCopyTo(copy));
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0].getActiveMemberIndex(), 127);
    ASSERT_NE(copy[1].getHostNameAddress(), nullptr);
    EXPECT_STREQ(copy[1].getHostNameAddress()->mHostName.c_str(), "example.net");
    // Equal text at different addresses shows that the copy has its own string and does not share
    // the source's.
    EXPECT_NE(copy[1].getHostNameAddress()->mHostName.c_str(), unions[1].getHostNameAddress()->mHostName.c_str());
}

TEST(TimeValue, ParsesUnitsAndRefusesBareNumbers)
{
    struct Case
    {
        const char* text;
        bool ok;
        int64_t micros;
    };
    // Day and hours add up: 26 hours are 93,600 seconds. In "1m:1m30s" the repeated minute counts
    // once, giving 90 seconds and not 150. 4294967296 is one more than 32 bits hold; 4294967295
    // days fit as a count but overflow 64-bit microseconds.
    const Case cases[] = {
        {"1d:2h", true, 93600000000},
        {"90s", true, 90000000},
        {"500ms", true, 500000},
        {"1m:1m30s", true, 90000000},
        {"10", false, 0},
        {"5x", false, 0},
        {"", false, 0},
        {"4294967296s", false, 0},
        {"4294967295d", false, 0},
    };
    for (const Case& c : cases) {
        TimeValue value(-1);
        EXPECT_EQ(TimeValue::parse(c.text, value), c.ok) << c.text;
        // A refused text must leave the caller's value untouched, here the -1 set beforehand.
        EXPECT_EQ(value.mMicroseconds, c.ok ? c.micros : -1) << c.text;
    }
}

TEST(CoreTypes, ProbeCountLocaleAndEnumNames)
{
    QosConfigInfo config;
    EXPECT_EQ(config.mNumLatencyProbes, 10);
    const auto bytes = Encode(config);
    // 0xB2EC0000 probe count 10, after the ping-site struct.
    const std::vector<uint8_t> field = {0xB2, 0xEC, 0x00, 0x00, 0x0A};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), field.begin(), field.end()), bytes.end());
    QosConfigInfo decoded;
    // A value other than the default is set first, to show that decoding resets members missing
    // from the input: zero bytes turn 3 back into 10.
    decoded.mNumLatencyProbes = 3;
    Heat2Decoder decoder;
    ASSERT_EQ(decoder.decode(nullptr, 0, decoded), 0u);
    EXPECT_EQ(decoded.mNumLatencyProbes, 10);

    UserIdentification user;
    user.mAccountLocale = MakeLocale('e', 'n', 'U', 'S');
    const auto userBytes = Encode(user);
    // After the tag and type bytes comes 0x93. The remaining bits, 0x195B955, are split from the
    // low end into 0x55, 0x72, 0x56 and 0x0C; all but the last carry the high bit, giving D5 F2 D6
    // 0C.
    const std::vector<uint8_t> locale = {0x86, 0xCB, 0xE3, 0x00, 0x93, 0xD5, 0xF2, 0xD6, 0x0C};
    // 0x656E5553: low 6 bits 0x13 with the continuation bit, then 7-bit groups of the rest.
    EXPECT_NE(std::search(userBytes.begin(), userBytes.end(), locale.begin(), locale.end()), userBytes.end());

    EXPECT_STREQ(TdfEnumMapOf(ClientType{}).findByValue(1), "CLIENT_TYPE_HTTP_USER");
    int32_t value = -1;
    // Two names share the value 1: lookup by value gives one of them, while lookup by name accepts
    // the other, even in lower case.
    ASSERT_TRUE(TdfEnumMapOf(ClientType{}).findByName("client_type_web_access_layer", value));
    EXPECT_EQ(value, 1);
    EXPECT_STREQ(TdfEnumMapOf(NatType{}).findByValue(9), "UNKNOWN");
}

TEST(ErrorCodes, NamesOfFrameworkAndSdkErrors)
{
    EXPECT_STREQ(GetCommonErrorName(0x80040000u), "SDK_ERR_RPC_TIMEOUT");
    EXPECT_STREQ(GetCommonErrorName(0x40010000u), "ERR_SYSTEM");
    EXPECT_STREQ(GetCommonErrorName(0x801A0000u), "SDK_ERR_KS_VERSION_MISMATCH");
    // A code without a name yields an empty string and not null.
    EXPECT_STREQ(GetCommonErrorName(0x00030004u), "");
}

} // namespace
