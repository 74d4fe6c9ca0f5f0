// The part animation resources: gathered from a part mesh's deformation streams, saved into the
// part information folder in their stored form, and taken from there instead of being built
// again. The expected stored bytes were worked out by hand with Python's struct module
// (little-endian: version, stream count; per stream usage, usage index, type, domain, element
// count, element size, then the data).
#include "bake/stages/animations/PartAnimations.h"
#include "bake/stages/animations/PartAnimationsFactory.h"
#include "bake/stages/animations/PartAnimationsResource.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "app/kernel/AppDirectories.h"
#include "app/kernel/CachedObject.h"
#include "app/kernel/ResourceCache.h"
#include "app/kernel/render/MeshData.h"
#include "app/resources/AppDatabases.h"
#include "app/resources/AsyncSave.h"
#include "app/resources/IDatabase.h"
#include "app/resources/RecordBytes.h"
#include "app/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace BakeStagesPath;
using Resource::ReadRecordBytes;
using Resource::WriteRecordBytes;

constexpr uint32_t kPartGroup = 0x40607700u;  // kind letter '`' in bits 16-23
constexpr uint32_t kSavedGroup = 0x41607700u; // the same with level 1
constexpr uint32_t kOtherGroup = 0x40626200u; // not a part group
constexpr uint32_t kInstance = 0x00005A11u;

// 0x70001 (2 x float3), 0x7000C held back (1 x float3, usage index 1, domain 6), 0xFF0001
// (2 x int32, domain 3); the position and texture-coordinate streams are left out.
const std::vector<uint8_t> kThreeStreams = {
    0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x0c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3f, 0x00, 0x00,
    0x80, 0xbf, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3e, 0x00, 0x00, 0x00, 0x41, 0x0c,
    0x00, 0x07, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x0c, 0x00, 0x00, 0x00, 0x01, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0xfe, 0xff, 0xff, 0xff};
// Version 1, no streams.
const std::vector<uint8_t> kEmpty = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// One stream 0xFF0000, usage index 2, type 1, domain 9, one float 3.5.
const std::vector<uint8_t> kSavedBefore = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x00,
                                           0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00,
                                           0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x40};

// Copies the caller's bytes, so local arrays will do as the source. A failed allocation returns
// from this helper only: the mesh then lacks the stream and the caller carries on.
void AddStream(cMeshData& mesh, int32_t usage, int32_t usageIndex, int32_t type, int32_t domain, const void* data,
               uint32_t count, uint16_t size)
{
    RefSlot32 slot;
    slot.mUsage = usage;
    slot.mUsageIndex = usageIndex;
    slot.mType = type;
    slot.mDomain = domain;
    ASSERT_TRUE(slot.mData.Allocate(count, size));
    std::memcpy(slot.mData.mData, data, size_t(count) * size);
    mesh.mStreams.push_back(slot);
}

// Neither usage is one the resource gathers, so this mesh gives an empty stream list. The caller
// releases the mesh.
cMeshData* MeshWithoutAnimations()
{
    cMeshData* mesh = cMeshData::Create();
    const float positions[] = {1, 2, 3, 4, 5, 6};
    const float uvs[] = {0, 0, 1, 1};
    AddStream(*mesh, kUsagePosition, 0, kTypeVector3, kDomainPosition, positions, 2, 12);
    AddStream(*mesh, kUsageTexCoord, 0, kTypeVector2, kDomainPosition, uvs, 2, 8);
    return mesh;
}

// The gathered usages stand at indices 1, 3 and 4, with left-out streams at 0 and 2. A test
// reaches the held-back stream as mStreams[3] and the expected bytes follow this order, so moving
// a stream breaks both.
cMeshData* MeshWithAnimations()
{
    cMeshData* mesh = cMeshData::Create();
    const float positions[] = {1, 2, 3, 4, 5, 6};
    const float deltas[] = {0.5f, -1, 2, 0, 0.25f, 8};
    const float uvs[] = {0, 0, 1, 1};
    const float held[] = {9, 9, 9};
    const int32_t ids[] = {7, -2};
    AddStream(*mesh, kUsagePosition, 0, kTypeVector3, kDomainPosition, positions, 2, 12);
    AddStream(*mesh, 0x70001, 0, kTypeVector3, kDomainPosition, deltas, 2, 12);
    AddStream(*mesh, kUsageTexCoord, 0, kTypeVector2, kDomainPosition, uvs, 2, 8);
    AddStream(*mesh, 0x7000C, 1, kTypeVector3, kDomainTarget, held, 1, 12);
    AddStream(*mesh, 0xFF0001, 0, kTypeInt32, kDomainMisc, ids, 2, 4);
    return mesh;
}

// Gives each test its own resource manager and a part information database in a scratch folder,
// both reached through global registrations that TearDown takes back.
class PartAnimationsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mManager.Initialize());
        mpPrevious = ResourceManager::Set(&mManager);
        // Has to come before the database is opened, since OpenFolderDatabase is given its place
        // through kAppDirUserData.
        SetAppDirectory(kAppDirUserData, (mScratch.Wide() + u"/").c_str());
        IDatabase* database = nullptr;
        ASSERT_TRUE(OpenFolderDatabase(kAppDirUserData, u"RigblockInfo", database, kPartInfoDatabaseGroup));
        RegisterAppDatabase(kPartInfoDatabaseGroup, database, nullptr);
        database->Release();
        Resource::InitSaveChain();
    }
    void TearDown() override
    {
        // Saves run in the background and write to the database, so they must finish before the
        // save chain, the database and the directory are taken away.
        EXPECT_TRUE(Resource::WaitForSaves());
        Resource::ShutdownSaveChain();
        ReleasePartAnimationsFactory();
        CloseAppDatabases();
        SetAppDirectory(kAppDirUserData, nullptr);
        // Restored before mManager shuts down, so the global does not point at a manager that has
        // been shut down.
        ResourceManager::Set(mpPrevious);
        mManager.Shutdown();
    }
    // Reads the record as it stands once pending saves are done; without the wait, a save just
    // started might not be in the database yet.
    std::vector<uint8_t> Stored(uint32_t group)
    {
        EXPECT_TRUE(Resource::WaitForSaves());
        std::vector<uint8_t> bytes;
        // A missing record becomes a two-byte marker. It equals none of the expected forms, the
        // shortest of which has 8 bytes, so the comparison fails and shows the marker.
        if (!ReadRecordBytes(GetAppDatabase(kPartInfoDatabaseGroup), {kInstance, kPartAnimationsType, group}, bytes))
            bytes.assign({0xDE, 0xAD});
        return bytes;
    }

    Zo::Test::ScratchDirectory mScratch;
    ResourceManager mManager;
    ResourceManager* mpPrevious = nullptr;
};

TEST_F(PartAnimationsTest, AMeshWithoutTheUsagesGetsAnEmptyResource)
{
    cMeshData* mesh = MeshWithoutAnimations();
    cPartAnimationsResource* resource = nullptr;
    // The key passed in has type 0. The resource takes the part animations type and, for a part
    // group, the lookup group: 0x40607700 becomes 0x41607700.
    EXPECT_EQ(GetPartAnimations(mesh, {kInstance, 0, kPartGroup}, resource), PartAnimationsSource::kBuilt);
    ASSERT_NE(resource, nullptr);
    EXPECT_TRUE(resource->GetStreams().empty());
    EXPECT_EQ(resource->GetResourceKey(), (Zo::ResourceKey{kInstance, kPartAnimationsType, kSavedGroup}));
    EXPECT_EQ(resource->GetMemoryCategory(), 9);
    EXPECT_STREQ(resource->GetAllocationTag(), "OV_RenderAsset/Animations");
    EXPECT_EQ(Stored(kSavedGroup), kEmpty);
    resource->Release();
    mesh->Release();
}

TEST_F(PartAnimationsTest, TheListedStreamsAreStoredInMeshOrderAndTheHeldBackDataReturns)
{
    cMeshData* mesh = MeshWithAnimations();
    // Compared again after the call. Equal pointers show that the block itself was put back, which
    // equal contents would not.
    const uint8_t* heldData = mesh->mStreams[3].mData.mData;
    cPartAnimationsResource* resource = nullptr;
    EXPECT_EQ(GetPartAnimations(mesh, {kInstance, 0, kPartGroup}, resource), PartAnimationsSource::kBuilt);
    ASSERT_NE(resource, nullptr);
    ASSERT_EQ(resource->GetStreams().size(), 3u);
    EXPECT_EQ(resource->GetStreams()[0].mUsage, 0x70001);
    EXPECT_EQ(resource->GetStreams()[1].mUsage, 0x7000C);
    // The held-back stream keeps its place and usage in the list but has no data, so code reading
    // the streams can meet a null pointer here.
    EXPECT_EQ(resource->GetStreams()[1].mData.mData, nullptr);
    EXPECT_EQ(resource->GetStreams()[2].mUsage, 0xFF0001);
    EXPECT_EQ(Stored(kSavedGroup), kThreeStreams);
    // The mesh has its held-back stream back, the same block.
    EXPECT_EQ(mesh->mStreams[3].mData.mData, heldData);
    EXPECT_EQ(mesh->mStreams[3].mData.mCount, 1u);
    resource->Release();
    mesh->Release();
}

// Shows which source wins when both exist: the record holds one stream and the mesh would give
// three, so the stream count tells a found resource from a built one.
TEST_F(PartAnimationsTest, ASavedResourceOfAPartIsNotRebuilt)
{
    IDatabase* database = GetAppDatabase(kPartInfoDatabaseGroup);
    // Written under the lookup group, not the mesh's own group, because that is where a part's
    // resource is looked for.
    ASSERT_TRUE(WriteRecordBytes(database, {kInstance, kPartAnimationsType, kSavedGroup}, kSavedBefore.data(),
                                 uint32_t(kSavedBefore.size())));
    cMeshData* mesh = MeshWithAnimations();
    cPartAnimationsResource* resource = nullptr;
    EXPECT_EQ(GetPartAnimations(mesh, {kInstance, 0, kPartGroup}, resource), PartAnimationsSource::kFound);
    ASSERT_NE(resource, nullptr);
    ASSERT_EQ(resource->GetStreams().size(), 1u);
    const RefSlot32& stream = resource->GetStreams()[0];
    EXPECT_EQ(stream.mUsage, 0xFF0000);
    EXPECT_EQ(stream.mUsageIndex, 2);
    EXPECT_EQ(stream.mDomain, 9);
    ASSERT_EQ(stream.mData.mCount, 1u);
    float value = 0;
    std::memcpy(&value, stream.mData.mData, 4);
    EXPECT_EQ(value, 3.5f);
    EXPECT_EQ(resource->GetMemoryCategory(), 9);
    EXPECT_EQ(Stored(kSavedGroup), kSavedBefore);
    resource->Release();
    mesh->Release();
}

// For this group a saved record is not used and the result is not saved either: the source is
// kBuilt although a record exists, and that record keeps its bytes.
TEST_F(PartAnimationsTest, AnotherGroupIsBuiltUnderItsOwnKeyEvenWhenSaved)
{
    IDatabase* database = GetAppDatabase(kPartInfoDatabaseGroup);
    ASSERT_TRUE(WriteRecordBytes(database, {kInstance, kPartAnimationsType, kOtherGroup}, kSavedBefore.data(),
                                 uint32_t(kSavedBefore.size())));
    cMeshData* mesh = MeshWithAnimations();
    cPartAnimationsResource* resource = nullptr;
    EXPECT_EQ(GetPartAnimations(mesh, {kInstance, 0, kOtherGroup}, resource), PartAnimationsSource::kBuilt);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetResourceKey().mGroup, kOtherGroup);
    ASSERT_EQ(resource->GetStreams().size(), 3u);
    // The record under the mesh's own key (the part model's key too) is left as it was.
    EXPECT_EQ(Stored(kOtherGroup), kSavedBefore);
    resource->Release();
    mesh->Release();
}

// A cached object standing in for a part model.
class cStandInModel final : public cCachedObject
{
};

// Another group's key, with the resource type, is also the part model's own: building its
// resource drops a part animations resource cached there, never the model.
TEST_F(PartAnimationsTest, AnotherGroupsCachedModelStaysAndAStaleResourceGoes)
{
    CreateResourceCache(nullptr);
    // Its destructor shuts the cache down at the end of the body, also when an ASSERT returns
    // early, and thus before TearDown runs.
    struct CacheReset
    {
        ~CacheReset() { ShutdownResourceCache(nullptr); }
    } reset;
    const Zo::ResourceKey key{kInstance, kPartAnimationsType, kOtherGroup};
    auto* model = new cStandInModel; // the part model's cached arena (one reference)
    ASSERT_TRUE(RegisterWithKey(key, model));
    cMeshData* mesh = MeshWithAnimations();
    cPartAnimationsResource* resource = nullptr;
    EXPECT_EQ(GetPartAnimations(mesh, {kInstance, 0, kOtherGroup}, resource), PartAnimationsSource::kBuilt);
    ASSERT_NE(resource, nullptr);
    IResourceObject* cached = nullptr;
    ASSERT_TRUE(GetResourceCache()->FindResource(key, &cached));
    EXPECT_EQ(cached, model);
    cached->Release();
    // Frees the key for the second half, which registers a part animations resource under it.
    GetResourceCache()->Unregister(key, model);
    model->Release();

    // A resource of the part animations cached under that key is dropped.
    ASSERT_TRUE(RegisterWithKey(key, resource));
    cPartAnimationsResource* again = nullptr;
    EXPECT_EQ(GetPartAnimations(mesh, {kInstance, 0, kOtherGroup}, again), PartAnimationsSource::kBuilt);
    ASSERT_NE(again, nullptr);
    // The null second argument asks only whether the key is present. It must be absent: the old
    // resource is gone and the newly built one was not cached in its place.
    EXPECT_FALSE(GetResourceCache()->FindResource(key, nullptr));
    again->Release();
    // The cache has dropped its own hold on this object; the reference from the first
    // GetPartAnimations call is still the test's to release.
    resource->Release();
    mesh->Release();
}

TEST(PartAnimationsGroupsTest, PartGroupsAndTheirLookupGroup)
{
    // The rows fit one rule: 0x60 in bits 16-23 and zero in bits 24-28. 0xE0600100 passes, as 0xE0
    // has just its top three bits set, while 0x3F and 0x41 have lower bits set and fail.
    const struct
    {
        uint32_t mGroup;
        bool mbPart;
    } cases[] = {{0x40607700u, true},  {0x40600000u, true},  {0x3F607700u, false},
                 {0x41607700u, false}, {0x40626200u, false}, {0xE0600100u, true},
                 // A part library's group: '`' in bits 8-15 under the kind letter 'a'.
                 {0x40616000u, false}, {0x40006000u, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsPartGroup(c.mGroup), c.mbPart) << std::hex << c.mGroup;
    EXPECT_EQ(PartAnimationsLookupGroup(0x40607700u), 0x41607700u);
    // Bits 24-28 are replaced by 1 whatever they held, and the bits above are kept: the top byte
    // 0x5F becomes 0x40 + 1 = 0x41.
    EXPECT_EQ(PartAnimationsLookupGroup(0x5F607700u), 0x41607700u);
}

// A refused form leaves the resource as it was, so a caller still has the earlier contents after a
// failed Parse.
TEST(PartAnimationsFormTest, TheStoredFormReadsBackAndBadFormsAreRefused)
{
    auto* resource = new cPartAnimationsResource;
    resource->AddRef();
    std::string error;
    ASSERT_TRUE(resource->Parse(kThreeStreams, error)) << error;
    EXPECT_EQ(resource->Serialise(), kThreeStreams);

    auto with = [](std::vector<uint8_t> bytes, size_t at, uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    // The changed offsets follow from the layout: the stream count is at 4, the first stream's
    // element size at 8 + 5 * 4 = 28. Count 1 in kEmpty announces a stream with no bytes behind
    // it; count 0 in kSavedBefore leaves its 28 bytes of stream unread. Setting byte 30 to 1 adds
    // 0x10000 to the size 4, giving 0x10004, which does not fit 16 bits.
    const struct
    {
        const char* mpName;
        std::vector<uint8_t> mBytes;
    } bad[] = {
        {"short header", {0x01, 0x00, 0x00}},
        {"version 2", with(kEmpty, 0, 2)},
        {"more streams than bytes", with(kEmpty, 4, 1)},
        {"cut data", std::vector<uint8_t>(kSavedBefore.begin(), kSavedBefore.end() - 1)},
        {"bytes left over", with(std::vector<uint8_t>(kSavedBefore.begin(), kSavedBefore.end()), 4, 0)},
        {"element size 0 with data", with(kSavedBefore, 28, 0)},
        {"element size above 16 bits", with(kSavedBefore, 30, 1)},
    };
    for (const auto& c : bad)
    {
        // Cleared so that a message left from the row before cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(resource->Parse(c.mBytes, error)) << c.mpName;
        EXPECT_FALSE(error.empty()) << c.mpName;
        EXPECT_EQ(resource->Serialise(), kThreeStreams) << c.mpName << ": the resource changed";
    }
    resource->Release();
}

} // namespace
