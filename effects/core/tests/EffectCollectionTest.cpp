/*
 * Checks how an effect collection is read, written, searched and listed, with input from fixture
 * files, byte blocks built in the tests and collections filled in memory. SetUp puts small
 * callbacks into the global component and resource description tables, so Read and Write on a
 * collection come back into ReadValue and WriteValue here. ReadBytes and WriteBytes wrap those
 * calls in memory streams, which lets a test compare a round trip byte by byte. The last two tests
 * reach the same reading code from above, through the resource factory and then through the
 * resource manager with a package and a cache.
 */
#include "effects/core/EffectCollection.h"

#include "effects/ComponentRegistry.h"
#include "effects/core/CollectionResource.h"

#include "graphics/core/materials/tests/MemoryPackage.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace Plexa;

namespace
{

// Test component type 60: one big-endian u32 a description, versions 1 to 1, listing the value
// as a texture id. Type 61 reads the same but has no writer.
constexpr uint32_t kTestType = 60;
constexpr uint32_t kReadOnlyType = 61;

class cValue final : public cDescription
{
public:
    explicit cValue(uint32_t value) : mValue(value) {}
    uint32_t mValue;
};

// The returned description carries the one reference taken here, which passes to the caller. A new
// description starts with a count of zero, so without AddRef the caller would hold an object that
// nobody has counted.
cDescription* ReadValue(cStreamReader& in, uint32_t)
{
    const uint32_t value = in.U32();
    // A block that ends inside the value shows up only in Ok(). Testing it before the allocation
    // means that a failed read has nothing to free.
    if (!in.Ok())
        return nullptr;
    auto* d = new cValue(value);
    d->AddRef();
    return d;
}

bool WriteValue(const cDescription& d, cStreamWriter& out)
{
    out.U32(static_cast<const cValue&>(d).mValue);
    return out.Ok();
}

// Returns 1 whether or not the element was stored, so a caller can pass a null cursor to count and
// call again with room to fill. The cursor is a copy here, so moving on to the next free element
// is left to the caller.
uint32_t ListValue(cEffectCollection&, const cDescription* d, ResourceListElement* cursor, uint32_t room)
{
    if (cursor && room > 0)
        *cursor = {static_cast<const cValue*>(d)->mValue, kResourceTexture};
    return 1;
}

// Global because the hooks are plain function pointers and their arguments leave no place for a
// test context. Its contents outlive a test, so clear it before each pass that is to be checked.
std::vector<std::pair<uint32_t, uint32_t>> gHookCalls;

void RecordHook(cDescription* d, cEffectsManager*)
{
    gHookCalls.emplace_back(static_cast<cValue*>(d)->mValue, 0);
}

// A file that cannot be opened gives an empty vector instead of an error, which is why some tests
// assert the size first. Without QM_TEST_DATA the files are looked up in the working directory.
std::vector<uint8_t> Fixture(const char* name)
{
    const char* folder = std::getenv("QM_TEST_DATA");
    std::ifstream file(std::string(folder ? folder : ".") + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Holds one reference for the length of a scope. The collection is created by the member
// initialiser, which runs before the constructor body takes the reference.
struct CollectionPtr
{
    cEffectCollection* mCollection = new cEffectCollection;
    CollectionPtr() { mCollection->AddRef(); }
    ~CollectionPtr() { mCollection->Release(); }
    cEffectCollection* operator->() const { return mCollection; }
    cEffectCollection& operator*() const { return *mCollection; }
};

bool ReadBytes(cEffectCollection& collection, const std::vector<uint8_t>& bytes)
{
    // The stream works directly on the caller's bytes, so they must stay alive until Read returns.
    // The cast is there only because the stream takes a non-const pointer.
    Zo::IO::MemoryStream stream(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), true, false);
    return collection.Read(stream);
}

std::vector<uint8_t> WriteBytes(cEffectCollection& collection, bool* ok = nullptr)
{
    Zo::IO::MemoryStream stream;
    // The stream starts without a buffer of its own, so it has to be allowed to grow while Write
    // appends.
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    const bool written = collection.Write(stream);
    if (ok)
        *ok = written;
    const auto* data = static_cast<const uint8_t*>(stream.GetData());
    // A stream that received nothing may have no data pointer, and building a vector from a null
    // range with a size would be invalid.
    return data ? std::vector<uint8_t>(data, data + stream.GetSize()) : std::vector<uint8_t>();
}

class EffectCollection : public ::testing::Test
{
protected:
    // The tables are global, so these entries stay registered after a test. Running this again
    // before each test writes the same values and changes nothing.
    void SetUp() override
    {
        ComponentTypeRegistration& type = ComponentTypes()[kTestType];
        type.readDescription = &ReadValue;
        type.writeDescription = &WriteValue;
        type.listResources = &ListValue;
        type.minVersion = type.maxVersion = 1;
        // The writer of this type is left unset on purpose: WriteFailsForATypeWithoutAWriter
        // depends on it.
        ComponentTypes()[kReadOnlyType].readDescription = &ReadValue;
        ComponentTypes()[kReadOnlyType].minVersion = ComponentTypes()[kReadOnlyType].maxVersion = 1;
        for (uint32_t t : {29u, 30u}) {
            ResourceDescriptionTypeRegistration& r = ResourceDescriptionTypes()[t];
            r.readDescription = &ReadValue;
            r.writeDescription = &WriteValue;
            r.createHook = r.releaseHook = &RecordHook;
        }
    }
};

} // namespace

TEST_F(EffectCollection, MinimalStreamIsAnEmptyCollection)
{
    const std::vector<uint8_t> bytes = Fixture("minimal.collection");
    // 24 bytes is also the length of the two version bytes plus the 22-byte tail that the block
    // test below appends.
    ASSERT_EQ(bytes.size(), 24u);
    CollectionPtr c;
    ASSERT_TRUE(ReadBytes(*c, bytes));
    EXPECT_TRUE(c->Effects().empty());
    EXPECT_EQ(c->EffectNameCount(), 0u);
    EXPECT_TRUE(c->Imports().empty());
    EXPECT_EQ(WriteBytes(*c), bytes);
}

TEST_F(EffectCollection, BlockAboveTheMaximumVersionIsSkippedAndTheRestRead)
{
    CollectionPtr c;
    ASSERT_TRUE(ReadBytes(*c, Fixture("skipped_block.collection")));
    // Only the readable block counts: a block of a version above maxVersion is passed over without
    // failing the read, and indexes run over the descriptions that were kept.
    ASSERT_EQ(c->DescriptionCount(kTestType), 2u);
    EXPECT_EQ(static_cast<cValue*>(c->GetDescription(0, kTestType))->mValue, 7u);
    EXPECT_EQ(static_cast<cValue*>(c->GetDescription(1, kTestType))->mValue, 9u);
    ASSERT_EQ(c->Effects().size(), 2u);
    const EffectRecord& e = c->Effects()[0];
    EXPECT_EQ(e.mFlags, 0x5u);
    EXPECT_EQ(e.mMessageId, 0x1234u);
    EXPECT_EQ(e.mSizeClamp[1], 2.0f);
    EXPECT_EQ(e.mRange, 3.0f);
    EXPECT_EQ(e.mLodDistances, (std::vector<float>{10.0f, 20.0f}));
    EXPECT_EQ(e.mLodWeights, (Float3{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(e.mRandomSeed, 42u);
    ASSERT_EQ(e.mComponents.size(), 2u);
    const EffectComponentEntry& entry = e.mComponents[0];
    EXPECT_EQ(entry.mType, kTestType);
    EXPECT_EQ(entry.mFlags, 0x41u);
    EXPECT_EQ(entry.mPlacement.mPosition[2], 3.0f);
    EXPECT_EQ(entry.mPoints, (std::vector<Float3>{{1.0f, 0.5f, 0.25f}}));
    EXPECT_EQ(entry.mProbability, 32768);
    EXPECT_EQ(entry.mChoiceGroup, 2);
    // Mask and value work as a pair: 0x12 selects bits 1 and 4, and 0x2 asks for bit 1 set and bit
    // 4 clear. The parser test gets the same pair from "-flag 33 true -flag 4 false".
    EXPECT_EQ(entry.mAppFlagMask, 0x12u);
    EXPECT_EQ(entry.mAppFlagValue, 0x2u);
    // Index 1 is the description with the value 9 checked above, as the index counts within the
    // type of the entry.
    EXPECT_EQ(entry.mDescriptionIndex, 1);
    EXPECT_EQ(c->EffectIds().at(3), 0x1122334455667788u);
    std::string name = "x";
    EXPECT_TRUE(c->FindEffectName(name, ""));
    EXPECT_EQ(name, "");
    EXPECT_EQ(c->FindEffectIndex(""), 1);
    EXPECT_EQ(c->FindEffectIndex("hazard_blizzard"), 0);
    EXPECT_FALSE(c->FindEffectName(name, "nothing"));
    std::vector<EffectNameEntry> names;
    c->ListEffectNames(names, "hazard_*");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].mName, "hazard_blizzard");
}

TEST_F(EffectCollection, OurWriterWritesWhatTheReferenceWriterWrote)
{
    const std::vector<uint8_t> expected = Fixture("same_content.collection");
    ASSERT_FALSE(expected.empty());
    // The first source holds a block that the reader skips and the second does not. Both must give
    // the same bytes, so a skipped block leaves no trace in the output.
    for (const char* source : {"skipped_block.collection", "same_content.collection"}) {
        CollectionPtr c;
        ASSERT_TRUE(ReadBytes(*c, Fixture(source)));
        EXPECT_EQ(WriteBytes(*c), expected) << source;
    }
}

TEST_F(EffectCollection, WrongVersionAndEveryShortStreamFail)
{
    std::vector<uint8_t> bytes = Fixture("same_content.collection");
    ASSERT_GT(bytes.size(), 10u);
    // Cuts the stream at each length from 0 up to one byte short of the whole, so a missing end
    // check in the reading of any field makes one of these prefixes pass.
    for (size_t size = 0; size < bytes.size(); ++size) {
        CollectionPtr c;
        const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
        EXPECT_FALSE(ReadBytes(*c, prefix)) << size;
    }
    // The version is a big-endian pair of bytes at the front, so this turns 0 4 into 0 3 and
    // leaves the rest of the stream valid.
    bytes[1] = 3;
    CollectionPtr c;
    EXPECT_FALSE(ReadBytes(*c, bytes));
}

TEST_F(EffectCollection, CountsAndDescriptionsAreCheckedAgainstTheirBlock)
{
    // Puts the version 4 in front of a block and a fixed tail behind it. The tail opens with FF FF
    // FF FF, which ends the list of blocks, so a case differs from the others only in its block.
    auto stream = [](std::vector<uint8_t> block) {
        std::vector<uint8_t> bytes = {0, 4};
        bytes.insert(bytes.end(), block.begin(), block.end());
        const uint8_t rest[] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                                0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
        bytes.insert(bytes.end(), std::begin(rest), std::end(rest));
        return bytes;
    };
    struct Case
    {
        const char* mWhat;
        std::vector<uint8_t> mBlock;
        bool mReads;
    };
    // A block is type and version as two bytes each, a four-byte size, then that many bytes, which
    // open with a count. In the last case size 8 covers the count 1 and one u32 of value 9. With
    // size 7 the value has only three bytes left, so it must fail even though the stream goes on.
    // Type 62 has no reader, so its count of 0x7FFFFFFF is never acted on and the six bytes are
    // just stepped over.
    const Case cases[] = {
        {"a count above the block", {0, 60, 0, 1, 0, 0, 0, 4, 0x10, 0, 0, 0}, false},
        {"a description past its block", {0, 60, 0, 1, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 9}, false},
        {"a block size past the stream", {0, 60, 0, 1, 0, 0, 0x10, 0}, false},
        {"an unknown type skipped by size", {0, 62, 0, 1, 0, 0, 0, 6, 0x7F, 0xFF, 0xFF, 0xFF, 1, 2}, true},
        {"a whole block", {0, 60, 0, 1, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 9}, true},
    };
    for (const Case& k : cases) {
        CollectionPtr c;
        EXPECT_EQ(ReadBytes(*c, stream(k.mBlock)), k.mReads) << k.mWhat;
    }
    // The stream stops right after the count 0x7FFFFFFF, so there is not a single effect to read.
    // The reader must find this out without first allocating for the count.
    std::vector<uint8_t> huge = {0, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF};
    CollectionPtr c;
    EXPECT_FALSE(ReadBytes(*c, huge)); // an effect count far beyond the stream sizes nothing
    EXPECT_TRUE(c->Effects().empty());
}

TEST_F(EffectCollection, WriteFailsForATypeWithoutAWriter)
{
    CollectionPtr c;
    c->AddDescription(kTestType, new cValue(1));
    bool ok = false;
    WriteBytes(*c, &ok);
    EXPECT_TRUE(ok);
    // Everything else in the collection has just been written successfully, so the failure can
    // come only from this type.
    c->AddDescription(kReadOnlyType, new cValue(2));
    WriteBytes(*c, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(EffectCollection, ResourceDescriptionsRoundTripAndTheirHooksRunInOrder)
{
    CollectionPtr c;
    // Type 30 goes in before type 29, yet the hooks are expected to see 1, 2, 3: they run by
    // ascending type and, within a type, in the order of adding.
    c->AddResourceDescription(30, new cValue(3));
    c->AddResourceDescription(29, new cValue(1));
    c->AddResourceDescription(29, new cValue(2));
    const std::vector<uint8_t> bytes = WriteBytes(*c);
    CollectionPtr back;
    ASSERT_TRUE(ReadBytes(*back, bytes));
    EXPECT_EQ(WriteBytes(*back), bytes);
    gHookCalls.clear();
    // RecordHook ignores the manager, so null is enough here.
    back->RegisterResourceDescriptions(nullptr);
    EXPECT_EQ(gHookCalls, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 0}, {2, 0}, {3, 0}}));
    gHookCalls.clear();
    back->UnregisterResourceDescriptions(nullptr);
    // Only the number of release calls is fixed here, not their order.
    EXPECT_EQ(gHookCalls.size(), 3u);
}

TEST_F(EffectCollection, EffectResourcesHonourTheRoomAndListEachEffectOnce)
{
    CollectionPtr c;
    for (uint32_t v : {11u, 12u, 13u})
        c->AddDescription(kTestType, new cValue(v));
    EffectRecord record;
    for (int32_t i = 0; i < 3; ++i) {
        EffectComponentEntry entry;
        entry.mType = kTestType;
        entry.mDescriptionIndex = i;
        record.mComponents.push_back(entry);
    }
    EffectComponentEntry self;
    // Type 0 makes the entry point at another effect instead of a description. Index 0 is the
    // effect that is about to be added, so the listing must notice that it has been there already
    // or it would never end.
    self.mType = 0;
    self.mDescriptionIndex = 0; // the effect reaches itself
    record.mComponents.push_back(self);
    EffectComponentEntry import;
    import.mType = 0;
    import.mDescriptionIndex = 0x7F000000;
    record.mComponents.push_back(import);
    c->AddEffect(record);
    // Imports are numbered from 0x7F000000, so this one is the target of the last component above,
    // and the import added later becomes 0x7F000001.
    c->AddImport(kNoResource);

    ResourceListElement list[3];
    // With room for one element only a lower bound is checked, as the listing may stop once the
    // room is used up.
    EXPECT_GE(c->GetEffectResources(0, list, 1), 1u);
    EXPECT_EQ(list[0].mId, 11u);
    // A null list with no room asks for the full count: 11, 12 and 13 make three, while the self
    // reference and the import without an id add nothing.
    EXPECT_EQ(c->GetEffectResources(0, nullptr, 0), 3u);
    EXPECT_EQ(c->GetEffectResources(0x7F000000, list, 3), 0u); // an import without an id
    c->AddImport(0x77);
    EXPECT_EQ(c->GetEffectResources(0x7F000001, list, 3), 1u);
    EXPECT_EQ(list[0].mId, 0x77u);
    EXPECT_EQ(list[0].mKind, uint32_t(kResourceEffect));
    EXPECT_EQ(c->GetDescriptionResources(2, kTestType, list, 3), 1u);
    EXPECT_EQ(list[0].mId, 13u);
}

TEST_F(EffectCollection, FactoryTypesAndResources)
{
    IResourceFactory* factory = MakeCollectionResourceFactory();
    uint32_t types[2] = {};
    EXPECT_EQ(factory->GetTypeIds(types, 2), 1u);
    EXPECT_EQ(types[0], kCollectionType);
    // A real array with no room yields 0, whereas a null array asks how many types there are.
    EXPECT_EQ(factory->GetTypeIds(types, 0), 0u);
    EXPECT_EQ(factory->GetTypeIds(nullptr, 0), 1u);

    MaterialTest::cMemoryPackage package;
    const Zo::ResourceKey good{0x10, kCollectionType, kCollectionGroup};
    const Zo::ResourceKey old{0x11, kCollectionType, kCollectionGroup};
    package.mRecords[good] = Fixture("same_content.collection");
    std::vector<uint8_t> version3 = Fixture("minimal.collection");
    ASSERT_EQ(version3.size(), 24u);
    version3[1] = 3;
    package.mRecords[old] = version3;

    IDatabaseRecord* record = nullptr;
    ASSERT_TRUE(package.OpenRecord(good, &record, 1, 0, false, nullptr));
    IResourceObject* object = nullptr;
    // A type id other than the collection's must be refused with the output left null. The record
    // stays usable, as the next call reads it.
    EXPECT_FALSE(factory->CreateResource(record, &object, nullptr, 0x12345678));
    EXPECT_EQ(object, nullptr);
    ASSERT_TRUE(factory->CreateResource(record, &object, nullptr, kCollectionType));
    EXPECT_EQ(object->GetResourceKey(), good);
    EXPECT_EQ(static_cast<cCollectionResource*>(object)->Collection().Effects().size(), 2u);
    object->Release();
    record->Release();
    ASSERT_TRUE(package.OpenRecord(old, &record, 1, 0, false, nullptr));
    // The pointer still holds the object released above, so it is cleared to make the null check
    // after the failed call meaningful.
    object = nullptr;
    EXPECT_FALSE(factory->CreateResource(record, &object, nullptr, kCollectionType));
    EXPECT_EQ(object, nullptr);
    record->Release();
    factory->Release();
}

TEST_F(EffectCollection, GetEffectCollectionGoesThroughTheResourceManager)
{
    // The manager is a process-wide setting, so the one found here is put back before the local
    // one goes away.
    ResourceManager* previous = GetResourceManager();
    SetResourceManager(nullptr);
    EXPECT_EQ(GetEffectCollection(0x10), nullptr);

    // Package and cache outlive the manager, which releases them.
    MaterialTest::cMemoryPackage package;
    KeepingCache cache;
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    package.mRecords[{0x10, kCollectionType, kCollectionGroup}] = Fixture("same_content.collection");
    resources.RegisterDatabase(true, &package, 0);
    IResourceFactory* factory = MakeCollectionResourceFactory();
    resources.RegisterFactory(true, factory, 0);
    SetResourceManager(&resources);
    EXPECT_EQ(GetEffectCollection(0x10), nullptr); // no cache keeps it: nothing outlives the call

    resources.RegisterCache(true, &cache, 0);

    cEffectCollection* collection = GetEffectCollection(0x10);
    // The test takes no reference of its own. The pointer stays valid because the registered cache
    // keeps the object.
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->FindEffectIndex("hazard_blizzard"), 0);
    EXPECT_EQ(GetEffectCollection(0x10), collection); // the cached one
    EXPECT_EQ(GetEffectCollection(0x99), nullptr);

    // Taken down in reverse: first the global pointer to the local manager goes, then factory and
    // cache are unregistered while both still exist, and Shutdown runs before the locals are
    // destroyed.
    SetResourceManager(previous);
    resources.RegisterFactory(false, factory, 0);
    factory->Release();
    resources.RegisterCache(false, &cache, 0);
    resources.Shutdown();
}
