// Binary asset images: trailing data in walk order, fix-ups into the arena, refusals of short
// or malformed images, asset names, and golden images of the program's own types.

#include "simulator/assets/AssetBinary.h"

#include "data/descriptors/RecordArena.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/tables/CatalogRecords.h"
#include "data/descriptors/tables/NavigationTuning.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetDataFile.h"
#include "simulator/assets/RecordBlockRegistry.h"
#include "simulator/assets/RecordStorage.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "simulator/assets/tests/TestFields.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV {
namespace {

using testing::Hex;
using testing::Id;
using testing::MakeField;

// Checks that records become flat binary images and come back intact, and that damaged images load
// as null. The first fixture registers small made-up types and starts AssetCatalog on their
// registry, since records and images are made by type id. RoundTrip builds an image from a live
// record and loads it; tests compare the bytes, then follow the loaded record's 32-bit slots
// through the global cRecordArena. A slot in an image holds an offset from the image's start; once
// loaded it holds an arena value, or a catalog slot for an asset reference. The second fixture
// repeats this with the program's own types.
uint32_t Word(const void* at)
{
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}
// The slot holds a 32-bit arena value, not a pointer, so it must go through Resolve before it can
// be read as text. This fits loaded records; in a raw image the same slot is still an offset.
const char* Text(const void* slotAt) { return static_cast<const char*>(cRecordArena::Global().Resolve(Word(slotAt))); }
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The registry, fields and type descriptors are members, so they outlive the catalog, which gets a
// pointer to the registry in SetUp and is shut down in TearDown.
class AssetBinaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mTwoTexts[0] = MakeField("char*", "a", 0);
        mTwoTexts[1] = MakeField("char*", "b", 4);
        mTypes.Register(mTwoTextsType, "cTwoTexts", Id("cTwoTexts"), mTwoTexts, 2, 8, &kSharedTypeHooks);
        mFloats = MakeField("array", "values", 0, 4, "float", 4, 4);
        mTypes.Register(mFloatsType, "cFloats", Id("cFloats"), &mFloats, 1, 8, &kSharedTypeHooks);
        // The element type is char*, so an element is itself a 4-byte slot with trailing text.
        // That gives two levels of trailing data: the slots first, then their texts.
        mTexts = MakeField("array", "list", 0, 4, "char*", 4, 4);
        mTypes.Register(mTextsType, "cTexts", Id("cTexts"), &mTexts, 1, 8, &kSharedTypeHooks);
        mSub[0] = MakeField("int", "x", 0);
        mSub[1] = MakeField("char*", "name", 4);
        mTypes.Register(mSubType, "cSub", Id("cSub"), mSub, 2, 8, &kSharedTypeHooks);
        // The sub-record has a text of its own and is followed by another text field, so the image
        // shows whether the walk finishes the sub-record before it goes on.
        mHolder[0] = MakeField("nullable", "sub", 0, 4, "cSub", 8);
        mHolder[1] = MakeField("char*", "after", 4);
        mTypes.Register(mHolderType, "cHolder", Id("cHolder"), mHolder, 2, 8, &kSharedTypeHooks);
        mRef = MakeField("asset", "ref", 0, 4, "Noun");
        mTypes.Register(mRefType, "cRef", Id("cRef"), &mRef, 1, 4, &kSharedTypeHooks);
        mTypes.Register(mNounType, "Noun", Id("Noun"), nullptr, 0, 4, &kSharedTypeHooks);
        // The type is its own sub-record, so an image of it can nest as deep as its bytes reach.
        // Register gets the address of mSelf here; the field's contents are filled in below,
        // before Init runs.
        mTypes.Register(mSelfType, "cSelf", Id("cSelf"), &mSelf, 1, 4, &kSharedTypeHooks);
        mMixed[0] = MakeField("char*", "name", 0);
        mMixed[1] = MakeField("array", "values", 4, 4, "float", 4, 4);
        mTypes.Register(mMixedType, "cMixed", Id("cMixed"), mMixed, 2, 12, &kSharedTypeHooks);
        mSelf = MakeField("nullable", "next", 0, 4, "cSelf", 4);
        mTypes.Init();
        // Empties the list of references left by static objects of the program. Otherwise the
        // catalog's Init would try to bind them against this registry, which lacks their types.
        TakePendingAssetRefs();
        AssetCatalog::Options options;
        options.mTypes = &mTypes;
        AssetCatalog::Init(options);
    }
    void TearDown() override { AssetCatalog::Shutdown(); }

    // The image of the record, loaded back; the loaded record is freed at the end.
    void* RoundTrip(void* record, uint32_t type, std::vector<uint8_t>& image)
    {
        // An EXPECT does not stop the test, so a failed build still goes on to the load. Callers
        // therefore check the returned pointer before they read through it.
        EXPECT_TRUE(BuildAssetImage(record, type, image));
        void* loaded = LoadAssetImage(image.data(), image.size(), type);
        mLoaded.push_back({loaded, image.size(), type});
        return loaded;
    }
    // GoogleTest runs TearDown before this destructor, so loaded records stay readable through the
    // whole test body and are freed after the catalog's shutdown. Size and type are kept beside
    // the pointer because FreeAssetImage wants the values the image was loaded with.
    ~AssetBinaryTest() override
    {
        for (auto& l : mLoaded)
            FreeAssetImage(l.record, l.size, l.type);
    }

    cTypeRegistry mTypes;
    FieldDescriptor mTwoTexts[2], mFloats, mTexts, mSub[2], mHolder[2], mRef, mSelf, mMixed[2];
    TypeDescriptor mTwoTextsType, mFloatsType, mTextsType, mSubType, mHolderType, mRefType, mNounType, mSelfType,
        mMixedType;
    struct Loaded
    {
        void* record;
        size_t size;
        uint32_t type;
    };
    std::vector<Loaded> mLoaded;
};

TEST_F(AssetBinaryTest, TextsAddTheirBytesAndANullTextNothing)
{
    void* record = CreateDefaultRecord(Id("cTwoTexts"));
    SetTextField(record, "ab", mTwoTexts[0]);
    std::vector<uint8_t> image;
    auto* loaded = static_cast<uint8_t*>(RoundTrip(record, Id("cTwoTexts"), image));
    // Slot a holds the text's offset in the image (8), slot b stays 0; then a, b, 0.
    EXPECT_EQ(Hex(Bytes(image)), "08 00 00 00 00 00 00 00 61 62 00");
    // Trailing data is what follows the 8-byte record: "ab" and its zero make 3, and the null text
    // adds 0, so the image has 8 + 3 = 11 bytes.
    EXPECT_EQ(GetTrailingDataSize(record, Id("cTwoTexts")), 3u);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(Text(loaded), "ab");
    EXPECT_EQ(Text(loaded), reinterpret_cast<const char*>(loaded) + 8) << "the text lies in the loaded block";
    EXPECT_EQ(Word(loaded + 4), 0u);
    FreeRecord(record);
}

// An array field takes 8 bytes in the record, a slot and a count, and its elements follow as
// trailing data. Three floats give 8 + 3 * 4 = 20 bytes with the slot at 8; -0.5 is the last word,
// 00 00 00 BF.
TEST_F(AssetBinaryTest, ArraysOfFloatsAndOfTexts)
{
    void* floats = CreateDefaultRecord(Id("cFloats"));
    auto* values = static_cast<float*>(AllocateArrayStorage(floats, mFloats, 3));
    values[0] = 1.0f, values[1] = 2.0f, values[2] = -0.5f;
    std::vector<uint8_t> image;
    auto* loaded = static_cast<uint8_t*>(RoundTrip(floats, Id("cFloats"), image));
    EXPECT_EQ(Hex(Bytes(image)), "08 00 00 00 03 00 00 00 00 00 80 3F 00 00 00 40 00 00 00 BF");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(static_cast<const float*>(cRecordArena::Global().Resolve(Word(loaded)))[2], -0.5f);
    FreeRecord(floats);

    void* empty = CreateDefaultRecord(Id("cFloats"));
    loaded = static_cast<uint8_t*>(RoundTrip(empty, Id("cFloats"), image));
    // An empty array has slot 0 and count 0 and adds no trailing bytes. The vector held 20 bytes
    // from the floats before, so this also shows that building replaces its contents instead of
    // appending.
    EXPECT_EQ(image.size(), 8u);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Word(loaded), 0u);
    FreeRecord(empty);

    void* texts = CreateDefaultRecord(Id("cTexts"));
    auto* list = static_cast<uint8_t*>(AllocateArrayStorage(texts, mTexts, 3));
    SetTextField(list, "one", mTexts);
    // Elements are 4-byte slots, so list + 8 is the third one. The second is left as the
    // allocation made it and must come out as null. The array's own descriptor stands in as the
    // field descriptor for its elements.
    SetTextField(list + 8, "three", mTexts);
    loaded = static_cast<uint8_t*>(RoundTrip(texts, Id("cTexts"), image));
    // Elements at 8: slots 20, 0, 25; then "one" 0, a single 0, "three" 0.
    EXPECT_EQ(Hex(Bytes(image)), "08 00 00 00 03 00 00 00 14 00 00 00 00 00 00 00 19 00 00 00 "
                                 "6F 6E 65 00 00 74 68 72 65 65 00");
    ASSERT_NE(loaded, nullptr);
    const uint8_t* elements = static_cast<const uint8_t*>(cRecordArena::Global().Resolve(Word(loaded)));
    EXPECT_STREQ(Text(elements), "one");
    // A null element keeps slot 0 although the image spends one zero byte on it. A null text
    // field, as in the first test, costs no byte; a loader that mixed up the two would read
    // "three" from the wrong place.
    EXPECT_EQ(Word(elements + 4), 0u);
    EXPECT_STREQ(Text(elements + 8), "three");
    FreeRecord(texts);
}

// The walk is depth first. The record takes 0 to 7, the sub-record 8 to 15, its text "in" 16 to 18
// (slot 0x10), and only then comes "out" at 19 (slot 0x13), which makes 23 bytes.
TEST_F(AssetBinaryTest, ANullableSubRecordComesWithItsOwnTextsBeforeTheNextField)
{
    void* holder = CreateDefaultRecord(Id("cHolder"));
    auto* sub = static_cast<uint8_t*>(EnsureNullableRecord(holder, nullptr, mHolder[0]));
    // Writes the low byte of the int x; the other three are zero from the default record, so on a
    // little-endian machine x reads as 7.
    sub[0] = 7;
    SetTextField(sub + 4, "in", mSub[1]);
    SetTextField(static_cast<uint8_t*>(holder) + 4, "out", mHolder[1]);
    std::vector<uint8_t> image;
    auto* loaded = static_cast<uint8_t*>(RoundTrip(holder, Id("cHolder"), image));
    EXPECT_EQ(Hex(Bytes(image)), "08 00 00 00 13 00 00 00 07 00 00 00 10 00 00 00 69 6E 00 6F 75 74 00");
    ASSERT_NE(loaded, nullptr);
    const uint8_t* loadedSub = static_cast<const uint8_t*>(cRecordArena::Global().Resolve(Word(loaded)));
    EXPECT_EQ(Word(loadedSub), 7u);
    EXPECT_STREQ(Text(loadedSub + 4), "in");
    EXPECT_STREQ(Text(loaded + 4), "out");
    FreeRecord(holder);
}

TEST_F(AssetBinaryTest, AnElementBlockAfterAnOddTextIsReadAligned)
{
    // name "ab" at 12..14, the floats at 15: misaligned in the image.
    const std::string image("\x0c\0\0\0\x0f\0\0\0\x02\0\0\0ab\0\0\0\x80\x3f\0\0\0\x40", 23);
    // Taken before the load, because the registry is shared by the whole program and only the
    // difference means anything.
    const size_t blocks = GetRecordBlockRegistry().Count();
    auto* loaded = static_cast<uint8_t*>(LoadAssetImage(image.data(), image.size(), Id("cMixed")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(Text(loaded), "ab");
    const auto* values = static_cast<const float*>(cRecordArena::Global().Resolve(Word(loaded + 4)));
    ASSERT_NE(values, nullptr);
    // The floats start at byte 15 of the image, so used in place they would be misaligned. The
    // loader has to give them a block of their own, and the slot then resolves to that block.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values) % 8, 0u);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1], 2.0f);
    EXPECT_EQ(GetRecordBlockRegistry().Count(), blocks + 1) << "the moved block is registered";
    std::vector<uint8_t> back;
    ASSERT_TRUE(BuildAssetImage(loaded, Id("cMixed"), back));
    // Building packs the floats right behind the text again, at 15, so the separate block leaves
    // no trace in the bytes.
    EXPECT_EQ(Bytes(back), image);
    // Freed here and not through mLoaded, because the next line checks that the moved block goes
    // away together with the image.
    FreeAssetImage(loaded, image.size(), Id("cMixed"));
    EXPECT_EQ(GetRecordBlockRegistry().Count(), blocks) << "and freed with the image";
}

TEST_F(AssetBinaryTest, ShortOrMalformedImagesAreRefused)
{
    // The cases sit just past a limit. A text of "ab" needs 11 bytes and gets 10; a sub-record at
    // 8 needs 8 bytes and gets 3; a one-element text array with a null element lacks the zero byte
    // at 12. The count 0x40000000 times 4 is 2 to the power 32, which is 0 in 32 bits and would
    // seem to fit if the size were worked out that way.
    struct Case
    {
        const char* what;
        // Built with an explicit length, because the bytes contain zeros and a plain literal would
        // end at the first one.
        std::string bytes;
        uint32_t type;
    } cases[] = {
        {"one byte short of its trailing data", std::string("\x08\0\0\0\0\0\0\0ab", 10), Id("cTwoTexts")},
        {"shorter than the record", std::string("\0\0\0", 3), Id("cTwoTexts")},
        {"a text without its zero", std::string("\x08\0\0\0\0\0\0\0abc", 11), Id("cTwoTexts")},
        {"a count whose bytes pass the end", std::string("\x08\0\0\0\xff\xff\xff\x7f\0\0\0\0", 12), Id("cFloats")},
        {"a count that overflows 32 bits", std::string("\x08\0\0\0\0\0\0\x40\0\0\0\0", 12), Id("cFloats")},
        {"a missing null element byte", std::string("\x08\0\0\0\x01\0\0\0\0\0\0\0", 12), Id("cTexts")},
        {"a sub-record past the end", std::string("\x08\0\0\0\0\0\0\0\x07\0\0", 11), Id("cHolder")},
        {"an unknown type", std::string(8, '\0'), Id("cNothing")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadAssetImage(c.bytes.data(), c.bytes.size(), c.type), nullptr) << c.what;
    // A chain of nullable sub-records nested past the bound.
    std::string chain;
    // 200 slots that are not null and a last one that is make 201 nested records in 804 bytes. The
    // chain is properly ended, so it is not refused for being cut short.
    for (int i = 0; i < 200; ++i)
        chain += std::string("\x04\0\0\0", 4);
    chain += std::string(4, '\0');
    EXPECT_EQ(LoadAssetImage(chain.data(), chain.size(), Id("cSelf")), nullptr);
    // The exact length is accepted.
    const std::string exact("\x08\0\0\0\0\0\0\0ab\0", 11);
    void* loaded = LoadAssetImage(exact.data(), exact.size(), Id("cTwoTexts"));
    EXPECT_NE(loaded, nullptr);
    FreeAssetImage(loaded, exact.size(), Id("cTwoTexts"));
}

// In an image an asset reference is the asset's name as text. Loading looks the name up in the
// catalog, makes an entry if needed and puts the entry's slot into the record in place of the
// offset.
TEST_F(AssetBinaryTest, AnAssetNameTheCatalogDoesNotKnowMakesAnEntry)
{
    const std::string known("\x04\0\0\0Orb.Noun\0", 13);
    auto* loaded = static_cast<uint8_t*>(LoadAssetImage(known.data(), known.size(), Id("cRef")));
    ASSERT_NE(loaded, nullptr);
    cAsset* orb = AssetCatalog::FindAssetByName("Orb.Noun");
    ASSERT_NE(orb, nullptr);
    EXPECT_EQ(orb->mCreator, kAssetCreatorBinaryField);
    EXPECT_EQ(orb->mSource, kAssetSourceReferenced);
    EXPECT_EQ(orb->mLoadState, kAssetLoadWanted);
    EXPECT_EQ(AssetCatalog::AssetAt(Word(loaded)), orb);
    // Written back, the reference becomes the name again.
    std::vector<uint8_t> image;
    ASSERT_TRUE(BuildAssetImage(loaded, Id("cRef"), image));
    EXPECT_EQ(Bytes(image), known);
    FreeAssetImage(loaded, known.size(), Id("cRef"));

    const std::string unknown("\x04\0\0\0Orb.Nothing\0", 16);
    loaded = static_cast<uint8_t*>(LoadAssetImage(unknown.data(), unknown.size(), Id("cRef")));
    ASSERT_NE(loaded, nullptr);
    // "Nothing" is not a registered type, so no entry can be made. The reference becomes null, but
    // the load as a whole succeeds.
    EXPECT_EQ(Word(loaded), 0u);
    FreeAssetImage(loaded, unknown.size(), Id("cRef"));
}

// The question is whether loading must patch anything in a record of the type. Texts and
// sub-records bring slots to patch; a plain number does not, nor does Noun, which has no fields
// here.
TEST_F(AssetBinaryTest, FixUpNeeds)
{
    EXPECT_TRUE(TypeNeedsFixUp(Id("cTwoTexts")));
    EXPECT_TRUE(TypeNeedsFixUp(Id("cHolder")));
    EXPECT_FALSE(TypeNeedsFixUp(Id("Noun")));
    EXPECT_TRUE(TypeNeedsFixUp(Id("char*")));
    EXPECT_FALSE(TypeNeedsFixUp(Id("float")));
    EXPECT_FALSE(TypeNeedsFixUp(Id("array"))) << "an array element is complete in its block";
}

// The program's own types.
class AssetImageGoldenTest : public ::testing::Test
{
protected:
    // Runs before mRoot is destroyed, so the catalog shuts down while its scratch folder still
    // exists. The tests start the catalog themselves, which lets them write source files first.
    void TearDown() override { AssetCatalog::Shutdown(); }
    testing::ScratchRoot mRoot;
};

// The hash is stored in catalog rows and compared later to find images compiled under another
// layout. TestAsset's value shows up again in AOneEntryCatalog as the bytes 4B A5 C0 51.
TEST_F(AssetImageGoldenTest, LayoutHashes)
{
    testing::StartCatalog(mRoot);
    // Worked out by tools/layout_hash.py from the table files.
    EXPECT_EQ(FindTypeDescriptor(Id("TestAsset"))->mLayoutHash, 0x51c0a54bu);
    EXPECT_EQ(FindTypeDescriptor(Id("NavPowerTuning"))->mLayoutHash, 0x4f190d2au);
    EXPECT_EQ(FindTypeDescriptor(Id("MagicNumbers"))->mLayoutHash, 0x4c1aa03eu);
}

TEST_F(AssetImageGoldenTest, TestAssetAndNavigationTuning)
{
    testing::StartCatalog(mRoot);
    auto* asset = static_cast<TestAsset*>(CreateDefaultRecord(Id("TestAsset")));
    asset->mFoo = 3;
    asset->mBar = 6;
    std::vector<uint8_t> image;
    ASSERT_TRUE(BuildAssetImage(asset, Id("TestAsset"), image));
    EXPECT_EQ(Hex(Bytes(image)), "03 00 00 00 06 00 00 00");
    void* record = asset;
    FreeRecord(record);

    auto* tuning = static_cast<NavPowerTuning*>(CreateDefaultRecord(Id("NavPowerTuning")));
    // SetTextField needs the descriptor of the field it fills, so the name field is looked up once
    // in the element's type and used for both layers.
    const FieldDescriptor* name = FindTypeDescriptor(Id("NavMeshLayer"))->FindField(Id("name"));
    const struct
    {
        const char* name;
        float radius;
    } layers[] = {{"small", 0.5f}, {"large", 1.5f}};
    for (const auto& l : layers)
    {
        auto* layer = static_cast<NavMeshLayer*>(AppendArrayElement(&tuning->mNavMeshLayers, nullptr));
        ASSERT_NE(layer, nullptr);
        SetTextField(&layer->mName, l.name, *name);
        layer->mAgentRadius = l.radius;
    }
    ASSERT_TRUE(BuildAssetImage(tuning, Id("NavPowerTuning"), image));
    // The record takes 12 bytes: a float of 45, the slot 0x0C and the count 2. Two layers of 24
    // bytes follow, so the texts begin at 12 + 48 = 60 (0x3C), and "small" with its zero puts
    // "large" at 66 (0x42). The radius is the third word of a layer; the words after it are
    // defaults, equal in both.
    EXPECT_EQ(Hex(Bytes(image)),
              "00 00 34 42 0C 00 00 00 02 00 00 00 "
              "3C 00 00 00 9A 99 19 3E 00 00 00 3F 00 00 00 40 00 00 C0 3F 00 00 34 42 "
              "42 00 00 00 9A 99 19 3E 00 00 C0 3F 00 00 00 40 00 00 C0 3F 00 00 34 42 "
              "73 6D 61 6C 6C 00 6C 61 72 67 65 00");
    record = tuning;
    FreeRecord(record);
}

TEST_F(AssetImageGoldenTest, AOneEntryCatalog)
{
    mRoot.WriteXml("TestAsset.TestAsset.xml", "<TestAsset><foo>3</foo></TestAsset>");
    testing::StartCatalog(mRoot);
    cAsset* asset = AssetCatalog::FindOrCreateAsset("TestAsset.TestAsset", kAssetCreatorFolderScan, kAssetSourceFound,
                                                    kAssetLoadWanted);
    ASSERT_NE(asset, nullptr);
    AddAssetToDataFile(GetAssetDataFile("TestAsset.TestAsset"), asset);
    // The eight bytes of this value all differ, so a swapped or shortened field would show in the
    // image.
    asset->mCompileTime = 0x0102030405060708;
    asset->mVersion = 9;
    asset->mDataCrc = 0xAABBCCDD;
    // Entries only referenced elsewhere and without a source file are not listed.
    ASSERT_NE(AssetCatalog::BindAssetName("MagicNumbers.MagicNumbers"), nullptr);
    ASSERT_TRUE(AssetCatalog::SaveCatalogFile());
    // One row of 40 bytes follows the 8-byte head, so the asset name lies at 48 (0x30). It takes
    // 20 bytes with its zero, which puts the source file name at 68 (0x44) and the end at 88. The
    // reference to MagicNumbers leaves the count at 1.
    EXPECT_EQ(Hex(testing::ScratchRoot::Read(mRoot.Bin("catalog_131.bin"))),
              "08 00 00 00 01 00 00 00 "
              "30 00 00 00 00 00 00 00 08 07 06 05 04 03 02 01 09 00 00 00 4B A5 C0 51 DD CC BB AA "
              "44 00 00 00 00 00 00 00 00 00 00 00 " +
                  Hex("TestAsset.TestAsset") + " 00 " + Hex("TestAsset.TestAsset") + " 00");
}

} // namespace
} // namespace OV
