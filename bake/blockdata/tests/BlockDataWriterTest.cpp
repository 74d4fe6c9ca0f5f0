// The block data writer over a real part world: parts whose meshes morph with their handles are
// sampled into records, and the export writes the records of the part library into the block
// data package and the loose folder. Every expected record comes from block_data_writer.py
// (beside this test), which quantises the boxes worked out by hand in float32.
#include "bake/blockdata/BlockDataManager.h"
#include "bake/blockdata/BlockDataRecord.h"
#include "bake/blockdata/BlockDataWriter.h"
#include "bake/blockdata/ModelWorldParts.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "app/kernel/AppDirectories.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/kernel/render/MeshData.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "app/resources/tests/PackageTestSupport.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/Parser.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/morph/MorphDraw.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace BlockData;

std::vector<uint8_t> FromHex(const char* hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        out.push_back(uint8_t(std::stoul(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

// The one-handle part sampled at -0.5, 0, 0.5 and 1: reference box (0, 0, 0)..(0, 1, 0), cell
// 4 x 0.06666667, samples 20 00 40, 04 00 00, 0a 00 04, 0f 00 08.
const char* const kOneHandle = "000000000000000000000000000000000000803f000000008988883e04000000000000002000400400000a00040f0008";
// The two-handle part (ranges 0..1): reference box (0, 0, 0)..(1, 1, 0), cell 3 x 0.06666667, the
// second handle's z offsets 0, 5, 10, 15 turning fastest, the first's x offsets 0, 2, 4, 5.
const char* const kTwoHandles =
    "0000000000000000000000000000803f0000803f00000000cecc4c3e04040000000000000000000000050000"
    "0a00000f02000002000502000a02000f04000004000504000a04000f05000005000505000a05000f";
// The part without handles: its box (-1, -2, -3)..(4, 5, 6), cell 0, no steps.
const char* const kNoHandles = "000080bf000000c0000040c0000080400000a0400000c040000000000000000000000000";

constexpr uint32_t kHeadGroup = 0x40616000u;
constexpr uint32_t kBodyGroup = 0x40626000u;
constexpr uint32_t kLegGroup = 0x40636000u;
constexpr uint32_t kFootGroup = 0x40646000u;
// Mesh instances of the loader.
constexpr uint32_t kGrowingMesh = 0x40; // one target: the second corner by (3, 0, 0), the third by (0, 0, 2)
constexpr uint32_t kRestMesh = 0x42;    // no targets
constexpr uint32_t kBareMesh = 0x44;    // no meshes at all
constexpr uint32_t kTwoTargetMesh = 0x46; // the second corner by (1, 0, 0), then the third by (0, 0, 3)

// A triangle of three corners with a position-delta stream per target (one vector each corner).
cMeshData* Triangle(const std::vector<float>& corners, const std::vector<std::vector<float>>& targets)
{
    cMeshData* mesh = cMeshData::Create();
    auto add = [&](int32_t usage, int32_t index, const std::vector<float>& values) {
        RefCountedArray a;
        EXPECT_TRUE(a.Allocate(int64_t(values.size() / 3), 12));
        std::memcpy(a.mData, values.data(), values.size() * 4);
        return mesh->AddOrReplaceStream(usage, index, kTypeVector3, kDomainPosition, a);
    };
    MeshPart part;
    part.mVertexCount = 3;
    part.mStreamRefs.push_back({uint16_t(add(kUsagePosition, 0, corners)), MeshStreamRef::kNoSlot});
    for (size_t t = 0; t < targets.size(); ++t)
        part.mStreamRefs.push_back(
            {uint16_t(add(kUsagePositionDelta, int32_t(t), targets[t])), MeshStreamRef::kNoSlot});
    EXPECT_TRUE(part.mIndices.Allocate(3, 2));
    const uint16_t indices[3] = {0, 1, 2};
    std::memcpy(part.mIndices.mData, indices, sizeof indices);
    mesh->mParts.push_back(part);
    mesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 0}};
    return mesh;
}

std::map<uint32_t, cMeshListDrawImpl*>& Drawables()
{
    static std::map<uint32_t, cMeshListDrawImpl*> drawables;
    return drawables;
}

bool LoadPartMesh(uint32_t instance, uint32_t, cModelInstance*& out, uint32_t)
{
    const auto found = Drawables().find(instance);
    if (found == Drawables().end() && instance != kBareMesh)
        return false;
    out = new cModelInstance;
    out->AddRef();
    if (found != Drawables().end())
        out->SetCustomDrawable(found->second, true);
    return true;
}

// The fake property manager listing the instances of a group as its lists were added.
class cListingProperties final : public KernelTest::FakePropertyManager
{
public:
    bool GetPropertyListIDs(uint32_t group, std::vector<uint32_t>& instances) override
    {
        for (const auto& [instance, listed] : mListed)
            if (listed == group)
                instances.push_back(instance);
        return true;
    }
    // A part description (instance, group) from property text.
    void Describe(uint32_t instance, uint32_t group, const std::string& text)
    {
        auto* list = new cPropertyList;
        list->SetResourceKey({instance, kPropertyListTypeId, group});
        LineScript::Parser* parser = LineScript::CreateParser();
        parser->AddRef();
        cPropertyTextReader(false, this).ReadText(text, *parser, *list);
        parser->Release();
        Add(list); // the manager holds the only reference
        List(instance, group);
    }
    // Listed in the group without a list behind it.
    void List(uint32_t instance, uint32_t group) { mListed.emplace_back(instance, group); }

private:
    std::vector<std::pair<uint32_t, uint32_t>> mListed;
};

std::string MeshKey(uint32_t group, uint32_t mesh)
{
    char text[64];
    std::snprintf(text, sizeof text, "prop key 0x00F9EFBB 0x%08x!0x%08x\n", group, mesh);
    return text;
}

class BlockDataWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cMeshData* growing = Triangle({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 0, 0, 3, 0, 0, 0, 0, 2}});
        cMeshData* rest = Triangle({-1, -2, -3, 4, 5, 6, 0, 0, 0}, {});
        cMeshData* two = Triangle({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 0, 0, 1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 3}});
        Drawables()[kGrowingMesh] = new cMeshListDrawImpl({growing});
        Drawables()[kRestMesh] = new cMeshListDrawImpl({rest});
        Drawables()[kTwoTargetMesh] = new cMeshListDrawImpl({two});
        growing->Release();
        rest->Release();
        two->Release();
        mPrevious = SetModelInstanceLoaders({&LoadPartMesh, nullptr});
        mModels = new cModelWorldManager;
        mModels->AddRef();
        mParts = std::make_unique<cModelWorldParts>(mModels->CreateWorld(0x79, "parts", false));

        mProperties.Describe(0x31, kHeadGroup,
                             MeshKey(kHeadGroup, kGrowingMesh) + "prop uint32s deformChannelIds 5\n"
                                                                 "prop floats deformChannelRanges -0.5 1\n");
        mProperties.Describe(0x32, kBodyGroup, MeshKey(kBodyGroup, kRestMesh));
        mProperties.Describe(0x33, kLegGroup, MeshKey(kLegGroup, kBareMesh));
        mProperties.List(0x34, kFootGroup); // listed, but no part can be made of it
        mProperties.Describe(0x35, kFootGroup,
                             MeshKey(kFootGroup, kTwoTargetMesh) + "prop uint32s deformChannelIds 7 8\n");
    }
    void TearDown() override
    {
        mParts.reset();
        mModels->Shutdown();
        mModels->Release();
        SetModelInstanceLoaders(mPrevious);
        for (auto& [instance, drawable] : Drawables())
            delete drawable;
        Drawables().clear();
    }

    // The record written for the part (instance, group); empty when the writer refused.
    std::vector<uint8_t> Write(uint32_t instance, uint32_t group, bool* written = nullptr)
    {
        void* part = mParts->LoadPartModel(instance, group, kExportCreationFlags);
        EXPECT_NE(part, nullptr);
        const std::vector<uint8_t> bytes = part ? BlockDataRecordBytes(*mParts, part) : std::vector<uint8_t>{};
        if (written)
            *written = !bytes.empty();
        if (part)
            mParts->ReleasePart(part);
        return bytes;
    }

    cListingProperties mProperties;
    cModelWorldManager* mModels = nullptr;
    ModelInstanceLoaders mPrevious;
    std::unique_ptr<cModelWorldParts> mParts;
};

TEST_F(BlockDataWriterTest, APartWhoseBoxGrowsWithItsHandleGivesItsHeaderAndFourSamples)
{
    bool written = false;
    EXPECT_EQ(Write(0x31, kHeadGroup, &written), FromHex(kOneHandle));
    EXPECT_TRUE(written);
    EXPECT_EQ(mParts->GetPartCount(), 0u) << "the part was released";
}

TEST_F(BlockDataWriterTest, APartWithoutHandlesGivesItsRestBoxAndNoGeometryGivesNothing)
{
    bool written = false;
    EXPECT_EQ(Write(0x32, kBodyGroup, &written), FromHex(kNoHandles));
    EXPECT_TRUE(written);
    EXPECT_TRUE(Write(0x33, kLegGroup, &written).empty());
    EXPECT_FALSE(written);
}

TEST_F(BlockDataWriterTest, EveryDecodedBoxHoldsTheBoxSampledAtItsGridPoint)
{
    // By hand: the one-handle part at -0.5, 0, 0.5, 1; the two-handle part (ranges 0..1) at
    // (a, b) reaches x 1 + a and z 3b, the last handle turning fastest in the table.
    struct sCase
    {
        uint32_t instance, group;
        std::vector<float> values;
        sBox sampled;
    };
    std::vector<sCase> cases = {
        {0x31, kHeadGroup, {0.0f}, {{-0.5f, 0, -1}, {0, 1, 0}}},
        {0x31, kHeadGroup, {1.0f / 3.0f}, {{0, 0, 0}, {1, 1, 0}}},
        {0x31, kHeadGroup, {2.0f / 3.0f}, {{0, 0, 0}, {2.5f, 1, 1}}},
        {0x31, kHeadGroup, {1.0f}, {{0, 0, 0}, {4, 1, 2}}},
    };
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            cases.push_back({0x35, kFootGroup, {float(a) / 3.0f, float(b) / 3.0f},
                             {{0, 0, 0}, {1.0f + float(a) / 3.0f, 1, float(b)}}});
    const std::vector<uint8_t> one = Write(0x31, kHeadGroup);
    const std::vector<uint8_t> two = Write(0x35, kFootGroup);
    ASSERT_EQ(one.size(), 48u);
    EXPECT_EQ(two, FromHex(kTwoHandles));
    ASSERT_EQ(CheckRecord(two.data(), two.size()), eRecordFault::kNone);
    for (const sCase& c : cases)
    {
        const std::vector<uint8_t>& record = c.instance == 0x31 ? one : two;
        float cell = 0;
        std::memcpy(&cell, record.data() + 24, 4);
        const sBox box = EvaluateBlockBounds(record.data(), c.values.data(), int32_t(c.values.size()));
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_LE(box.mMin[axis], c.sampled.mMin[axis] + 1e-5f) << c.instance << " axis " << axis;
            EXPECT_GE(box.mMax[axis], c.sampled.mMax[axis] - 1e-5f) << c.instance << " axis " << axis;
            // Within one cell of it (the offsets are rounded up, never further).
            EXPECT_GE(box.mMin[axis], c.sampled.mMin[axis] - cell - 1e-5f) << c.instance << " axis " << axis;
            EXPECT_LE(box.mMax[axis], c.sampled.mMax[axis] + cell + 1e-5f) << c.instance << " axis " << axis;
        }
    }
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST_F(BlockDataWriterTest, TheExportWritesEachRecordIntoThePackageAndItsLooseFile)
{
    Zo::Test::ScratchDirectory scratch;
    const std::u16string folder = scratch.Wide() + u"/";
    // The head, the body and the two-handle foot; the bare leg and the unmade foot are skipped.
    EXPECT_EQ(ExportBlockData(*mParts, mProperties, folder, 0, 0), 3);
    EXPECT_EQ(mParts->GetPartCount(), 0u);
    const std::string head = scratch.ReadFile("BlockData/0x40616000!0x00000031.blockdata");
    EXPECT_EQ(Bytes(head), FromHex(kOneHandle));
    EXPECT_EQ(Bytes(scratch.ReadFile("BlockData/0x40626000!0x00000032.blockdata")), FromHex(kNoHandles));
    EXPECT_FALSE(scratch.Exists("BlockData/0x40636000!0x00000033.blockdata"));
    EXPECT_FALSE(scratch.Exists("BlockData/0x40646000!0x00000034.blockdata"));
    const std::string foot = scratch.ReadFile("BlockData/0x40646000!0x00000035.blockdata");
    EXPECT_EQ(foot.size(), 84u);

    DatabasePackedFile* package =
        PackageTest::OpenPackage(scratch.Wide("Editors_BlockData.package"), Zo::IO::kAccessFlagRead);
    ASSERT_NE(package, nullptr);
    std::vector<Zo::ResourceKey> keys;
    package->GetKeys(&keys, nullptr);
    EXPECT_EQ(keys.size(), 3u);
    EXPECT_EQ(PackageTest::ReadRecord(package, {0x31, kTypeId, kHeadGroup}), head);
    EXPECT_EQ(Bytes(PackageTest::ReadRecord(package, {0x32, kTypeId, kBodyGroup})), FromHex(kNoHandles));
    EXPECT_EQ(PackageTest::ReadRecord(package, {0x35, kTypeId, kFootGroup}), foot);
    package->Close();
    package->Release();
}

TEST_F(BlockDataWriterTest, AFilterExportsOnlyThePartsItsManifestNames)
{
    auto* manifest = new cPropertyList;
    manifest->SetResourceKey({0x77, kPropertyListTypeId, 0x40600000u});
    const Zo::ResourceKey named[2] = {{0x32, 0, kBodyGroup}, {0x31, 0, kBodyGroup}}; // the second in the wrong group
    cPropertyList::SetArrayKey(manifest, kManifestKeys, 2, named);
    mProperties.Add(manifest);
    const struct
    {
        uint32_t instance, group;
        int32_t built;
    } cases[] = {{0x77, 0x40600000u, 1}, {0x78, 0x40600000u, 0}}; // the second list is missing
    for (const auto& c : cases)
    {
        Zo::Test::ScratchDirectory scratch;
        EXPECT_EQ(ExportBlockData(*mParts, mProperties, scratch.Wide() + u"/", c.instance, c.group), c.built);
        EXPECT_EQ(scratch.Exists("BlockData/0x40626000!0x00000032.blockdata"), c.built == 1) << c.instance;
        EXPECT_FALSE(scratch.Exists("BlockData/0x40616000!0x00000031.blockdata")) << c.instance;
    }
}

TEST_F(BlockDataWriterTest, APackageThatCannotBeOpenedStillLeavesTheLooseFiles)
{
    Zo::Test::ScratchDirectory scratch;
    std::filesystem::create_directories(scratch / "Editors_BlockData.package"); // a folder in its way
    EXPECT_EQ(ExportBlockData(*mParts, mProperties, scratch.Wide() + u"/", 0, 0), 3);
    EXPECT_EQ(Bytes(scratch.ReadFile("BlockData/0x40616000!0x00000031.blockdata")), FromHex(kOneHandle));
    EXPECT_TRUE(std::filesystem::is_directory(scratch / "Editors_BlockData.package"));
}

TEST_F(BlockDataWriterTest, TheBakersDescribeSwitchExportsIntoThePlayerDataFolderThroughItsFilter)
{
    Zo::Test::ScratchDirectory scratch;
    Zo::Messaging::MessageServer server;
    SetMessageManager(&server);
    const Zo::Test::tOnScopeEnd restoreMessages{[&] { SetMessageManager(nullptr); }};
    CheatManager* cheats = new CheatManager;
    cheats->Init();
    CheatManager* previousCheats = GetCheatManager();
    SetCheatManager(cheats);
    const Zo::Test::tOnScopeEnd restoreCheats{[&] {
        SetCheatManager(previousCheats);
        cheats->Shutdown();
        cheats->Release();
    }};
    SetModelManager(mModels);
    const Zo::Test::tOnScopeEnd restoreModels{[&] { SetModelManager(nullptr); }};
    auto* manager = new cBlockDataManager;
    manager->AddRef();
    ASSERT_TRUE(manager->Initialize());
    ASSERT_NE(manager->GetPartWorld(), nullptr);

    auto* manifest = new cPropertyList;
    manifest->SetResourceKey({0x77, kPropertyListTypeId, 0x40600000u});
    const Zo::ResourceKey named = {0x31, 0, kHeadGroup};
    cPropertyList::SetArrayKey(manifest, kManifestKeys, 1, &named);
    mProperties.Add(manifest);
    const std::string head = "BlockData/0x40616000!0x00000031.blockdata";
    const std::string body = "BlockData/0x40626000!0x00000032.blockdata";
    // Without the player data folder, the user-data folder; with the filter, its parts.
    ClearAppDirectories();
    SetAppDirectory(kAppDirUserData, scratch.Wide("user").c_str());
    cheats->ExecuteLine("baker -describeBlocks -filter 0x40600000 0x77");
    EXPECT_EQ(Bytes(scratch.ReadFile("user/" + head)), FromHex(kOneHandle));
    EXPECT_FALSE(scratch.Exists("user/" + body));
    EXPECT_TRUE(scratch.Exists("user/Editors_BlockData.package"));
    // The filter's group and instance only count with its switch: every part.
    SetAppDirectory(kAppDirAux, scratch.Wide("player").c_str());
    cheats->ExecuteLine("baker -describeBlocks");
    EXPECT_TRUE(scratch.Exists("player/" + head));
    EXPECT_EQ(Bytes(scratch.ReadFile("player/" + body)), FromHex(kNoHandles));
    std::filesystem::remove(scratch / ("player/" + head));
    cheats->ExecuteLine("baker -filter 0x40600000 0x77");
    EXPECT_FALSE(scratch.Exists("player/" + head)) << "no export without its switch";
    ClearAppDirectories();

    manager->Shutdown();
    manager->Release();
}

} // namespace
