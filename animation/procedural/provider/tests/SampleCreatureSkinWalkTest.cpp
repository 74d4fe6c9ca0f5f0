// The sample creature as the program builds it (its editor model read from the default data,
// its skin built from its parts, its preview model made with its paint material), walking in a
// real animation world with the real provider and the shipped gaits, its built skin posed by
// the world's bone palette and drawn through the Vulkan back end with the data's materials.
#include "animation/procedural/gait/GaitLibrary.h"
#include "animation/procedural/provider/tests/support/TestProvider.h"
#include "animation/runtime/tests/support/WorldFixtures.h"
#include "animation/runtime/maths/AnimMaths.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "bake/IBlockDataManager.h"
#include "bake/model/BuiltCreatureModels.h"
#include "bake/skin/SkinBuild.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "editor/model/EditorCallbackTable.h"
#include "editor/model/EditorSingletons.h"
#include "editor/mode/game/GameEditorCallbacks.h"
#include "editor/model/EditorSkinPart.h"
#include "editor/model/ModelTypeConfiguration.h"
#include "editor/model/files/EditorModelDataFactory.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/bake/BakedTextureRequest.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "editor/parts/tests/support/SampleCreatureBlocks.h"
#include "graphics/core/materials/ArenaContainerSource.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/MipChain.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/world/PngSaving.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/CreatureModelFactory.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "graphics/world/tests/FlatColourDraw.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ProceduralAnim;

// The block lists and boxes of the sample's parts, and the skin of a part list built by the
// skinner's polygoniser at the cell size asked for, as the program's block data manager does.
class cSkinBuildingBlocks final : public IBlockDataManager
{
public:
    explicit cSkinBuildingBlocks(FakeBlockData& blocks) : mBlocks(blocks), mPrevious(GetBlockDataManager())
    {
        SetBlockDataManager(this);
    }
    ~cSkinBuildingBlocks() { SetBlockDataManager(mPrevious); }
    cSkinBuildingBlocks(const cSkinBuildingBlocks&) = delete;
    cSkinBuildingBlocks& operator=(const cSkinBuildingBlocks&) = delete;

    bool HasQueuedWork() override { return false; }
    void CancelRequestGroup(uint32_t) override {}
    uint32_t GetLastBakeId() override { return 0; }
    float GetPartCost(const cPropertyList* properties) override { return mBlocks.GetPartCost(properties); }
    cPropertyList* FindPartList(uint32_t instanceId, uint32_t groupId) override
    {
        return mBlocks.FindPartList(instanceId, groupId);
    }
    bool GetPartBounds(uint32_t instanceId, uint32_t groupId, const float* weights, int32_t weightCount,
                       float box[6]) override
    {
        return mBlocks.GetPartBounds(instanceId, groupId, weights, weightCount, box);
    }
    bool BuildSkinPart(cOVEditorSkinPart* skin, float cellSize) override
    {
        if (!skin)
            return false;
        Skinner::cCreatureSkin& creature = skin->CreatureSkin();
        return Skinner::BuildSkinMesh(mBuilder, creature, cellSize) && creature.mSkinMesh &&
               creature.mSkinMesh->TriangleCount() > 0;
    }

private:
    FakeBlockData& mBlocks;
    IBlockDataManager* mPrevious;
    Skinner::cSkinBuilder mBuilder{1.0f};
};

constexpr uint32_t kWidth = 640, kHeight = 480;
constexpr uint32_t kClear = 0xFF203040u;
// The paint material the program draws the built creature with ("TarnCreature").
constexpr uint32_t kTarnCreature = 0xD480ECFFu;

class SampleCreatureSkinWalkTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        ASSERT_TRUE(ProceduralAnimTest::PutShippedGaits(mDatabase));
        ASSERT_TRUE(mProvider.LoadPartCapabilities());
        SetProceduralAnimServices(&mProvider);

        // The editor's sample creature as the data folder holds it: its XML record under its
        // key, read by the model data factory; its blocks' lists and boxes; the animal
        // creature's configuration.
        const std::string data = QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/";
        mSource = {Zo::StdC::FNV1HashString8NoCase("SampleCreature"), ModelKind::kCreature,
                   Zo::StdC::FNV1HashString8NoCase("Editor")};
        ASSERT_NE(CreateResourceCache(&mResources), nullptr);
        mDatabase.PutText(mSource, ReadSampleDataText(data + "Editor/SampleCreature.crt"));
        mDataFactory = new cEditorModelDataFactory(&mResources);
        mDataFactory->AddRef();
        ASSERT_TRUE(mDataFactory->Initialize());
        ASSERT_TRUE(mResources.RegisterFactory(true, mDataFactory, 0));
        SetModelDataFactory(mDataFactory);
        InstallModelTypeIdMapping();
        // The game's material set-up of bakes: a creature draws with its paint effect's material.
        mPreviousCallbacks = *GetEditorCallbackTable();
        InstallGameEditorCallbacks();
        LoadSampleCreatureBlocks(data, mBlocks);
        cPropertyList* configuration = LoadAnimalCreatureConfiguration(data);
        mProperties->SetPropertyList(configuration, kAnimalCreatureConfigurationInstance,
                                     kAnimalCreatureConfigurationGroup);
        configuration->Release();

        // The graphics: a graphics system on a device of the Vulkan back end with the built
        // default data's material set, a model world and a camera.
        compat::d3d9::ResetConfig();
        compat::d3d9::SetRenderer(compat::d3d9::eRenderer::kVulkan);
        mPreviousModels = RegisterGraphicsManagerCreator(eGraphicsManager::kModelWorld, nullptr);
        RegisterModelWorldManager();
        mMaterials = new DatabasePackedFile();
        mMaterials->AddRef();
        mMaterials->Init();
        const std::string materials = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/Materials.package";
        mMaterials->SetPath(ConvertToString16FromString8(materials).c_str());
        ASSERT_TRUE(mMaterials->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false)) << materials;
        mContainers.mPackage = mMaterials;
        cGraphicsSystem::Settings settings;
        settings.messageServer = &mServer;
        settings.containers = &mContainers;
        mSystem = new cGraphicsSystem(settings);
        mSystem->AddRef();
        ASSERT_TRUE(mSystem->CreateRenderer(kWidth, kHeight, false));
        ASSERT_TRUE(mSystem->Initialize());
        SetGraphicsSystem(mSystem);
        ASSERT_STREQ(compat::d3d9::RendererOf(tz::graphics::Driver().device), "vulkan");
        mSystem->GetMaterialManager()->mPackage = mMaterials;
        ASSERT_TRUE(mSystem->GetMaterialManager()->Load());
        const Materials::cMaterial* paint = mSystem->GetMaterialManager()->GetMaterial(kTarnCreature);
        ASSERT_TRUE(paint && paint->mStates[0]);
        RegisterEngineShaderData();

        mManager = new cModelWorldManager;
        mManager->AddRef();
        mModels = mManager->CreateWorld(1, "walk", false);
        mModels->SetEnabled(true);
        ASSERT_TRUE(StartTestViewer(mViewer, kWidth, kHeight));
        mViewers[0] = &mViewer;
        cDirectPropertyList& app = AppPropertyList();
        app.SetBool(5, true);
        app.SetInt32(11, 1);
        app.SetFloat(39, 1.0f);
        app.SetFloat(56, 0.5f);
    }
    void TearDown() override
    {
        if (mCreatureModel)
            mCreatureModel->Release();
        mCreatureModel = nullptr;
        WorldTest::TearDown();
        SetProceduralAnimServices(nullptr);
        mBuilt.Clear();
        if (mManager)
        {
            mManager->Shutdown();
            mManager->Release();
        }
        mViewer.Shutdown();
        cDirectPropertyList& app = AppPropertyList();
        for (uint32_t id : {5u, 11u, 39u, 56u})
            app.SetInt32(id, 0);
        if (mSystem)
        {
            mSystem->GetMaterialManager()->mPackage = nullptr;
            SetGraphicsSystem(nullptr);
            mSystem->Shutdown();
            mSystem->Release();
        }
        RegisterGraphicsManagerCreator(eGraphicsManager::kModelWorld, mPreviousModels);
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
        compat::d3d9::ResetConfig();
        if (mMaterials)
        {
            mMaterials->Close();
            mMaterials->Release();
        }
        ShutdownResourceCache(&mResources);
        if (mPreviousCallbacks)
            *GetEditorCallbackTable() = *mPreviousCallbacks;
        if (mDataFactory)
        {
            SetModelDataFactory(nullptr);
            mResources.RegisterFactory(false, mDataFactory, 0);
            mDataFactory->Release();
        }
    }

    // One frame of the drawn model: the scene cleared, the model world drawn, the back buffer
    // read back as RGB words, top row first.
    std::vector<uint32_t> Draw()
    {
        IDirect3DDevice9* device = tz::graphics::Driver().device;
        if (!device || device->BeginScene() != D3D_OK)
            return {};
        const bool cleared = device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0) == D3D_OK;
        if (cleared)
            mModels->Render(0, mViewers, nullptr);
        if (device->EndScene() != D3D_OK || !cleared)
            return {};
        std::vector<uint32_t> pixels = ReadBackBufferPixels(device, kWidth, kHeight);
        for (uint32_t& pixel : pixels)
            pixel &= 0xFFFFFFu;
        return pixels;
    }

    cProceduralAnimProvider mProvider{ProceduralAnimTest::CapabilitySource()};
    Zo::ResourceKey mSource;
    cEditorModelDataFactory* mDataFactory = nullptr;
    std::optional<cEditorCallbackTable> mPreviousCallbacks;
    FakeBlockData mBlocks;
    cSkinBuildingBlocks mSkinBlocks{mBlocks};
    cBuiltCreatureModels mBuilt;
    ICreatureModel* mCreatureModel = nullptr;
    cGraphicsSystem* mSystem = nullptr;
    GraphicsManagerCreator mPreviousModels = nullptr;
    DatabasePackedFile* mMaterials = nullptr;
    Materials::cArenaContainerSource mContainers;
    cModelWorldManager* mManager = nullptr;
    cModelWorld* mModels = nullptr;
    cViewer mViewer;
    IViewer* mViewers[4] = {};
};

TEST_F(SampleCreatureSkinWalkTest, TheBuiltPaintedSkinWalksDrawnThroughVulkan)
{
    // Built under the program's default creature key (group 0x40626200, instance 0x6E76B39A),
    // drawn with the paint material of its paint effect (0, "TarnCreature").
    const Zo::ResourceKey key{0x6E76B39Au, 0, 0x40626200u};
    mBuilt.AddCreature(key, mSource, "the sample creature");
    AppLogCapture(true);
    const BuiltCreatureSummary* summary = mBuilt.Build(key);
    const auto& lines = AppLogLines();
    const bool tarn = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("creature models: the sample creature painted in its first skin colour (0.55, 0.40, 0.25), "
                         "drawn with material 0xd480ecff") != std::string::npos;
    });
    AppLogCapture(false);
    ASSERT_NE(summary, nullptr);
    ASSERT_TRUE(summary->mBuilt) << summary->mWhy;
    EXPECT_TRUE(tarn);
    ASSERT_TRUE(mBuilt.LoadCreatureModelByKey(key, &mCreatureModel, 0));
    ASSERT_NE(mCreatureModel, nullptr);

    // The creature's model in the model world, made and posed by the animation world through
    // the game's creature model factory.
    mWorld->SetModelFactory(new cCreatureModelFactory(*mModels), true, 1, true, true);
    const float origin[3] = {0, 0, 0};
    const float identity[4] = {0, 0, 0, 1};
    cAnimatedCreature* creature = mWorld->CreateCreatureFromModel(mCreatureModel, 0, origin, identity, false);
    ASSERT_NE(creature, nullptr);
    mHeld.push_back(creature);
    mWorld->AssignLevel(creature, 2, true);
    EXPECT_NE(creature->PlayAnimation(0x10, nullptr), 0u);

    // Walking head first (-y) at one unit a second, steps of a thirtieth of a second.
    constexpr float kDt = 1.0f / 30;
    auto walk = [&](int steps) {
        for (int i = 0; i < steps; ++i)
        {
            creature->mPosition[1] -= kDt;
            mWorld->Update(kDt, nullptr);
        }
    };
    // The camera 2 to the creature's right (-x), level with the ground 0.4 up, looking along +x
    // (rows: right, forward, up), abreast of the body: its forward (-y) runs to the right of the
    // picture.
    auto follow = [&]() {
        Transform camera;
        Matrix3 rows;
        const float m[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
        std::copy(m, m + 9, rows.m);
        camera.SetRotation(rows);
        const float eye[3] = {-2.0f, creature->mInstance->position[1], 0.4f};
        camera.SetPosition(eye);
        mViewer.SetCameraTransform(camera);
    };
    const cCreatureInstance& body = *creature->mInstance;
    // The camera's picture of a place of the body's frame: column and row (240 pixels a unit of
    // the view plane, 90 degrees up the picture's 480 rows).
    auto project = [&](const float place[3], float& column, float& row) {
        float p[3];
        CreatureAnim::QuatRotate(p, body.orientation, place);
        const float depth = body.position[0] + p[0] + 2.0f;
        column = 320.0f - 240.0f * p[1] / depth;
        row = 240.0f - 240.0f * (body.position[2] + p[2] - 0.4f) / depth;
    };
    std::vector<int32_t> feet;
    for (size_t j = 0; j < body.joints.size(); ++j)
        if (body.joints[j].block->capabilities.flags & kCapFlagFoot)
            feet.push_back(int32_t(j));
    ASSERT_EQ(feet.size(), 2u);
    auto footHeights = [&]() {
        return std::array<float, 2>{body.joints[size_t(feet[0])].position[2], body.joints[size_t(feet[1])].position[2]};
    };
    walk(90);
    follow();
    const std::array<float, 2> firstFeet = footHeights();
    const std::vector<uint32_t> first = Draw();
    // The trunk's axis at its middle vertebra: the middle of the vertebrae's boxes, 0.6 up at
    // rest, 0.16 above their joints (0.44).
    ASSERT_EQ(body.joints[1].parent, &body.joints[0]);
    auto projectTrunk = [&](float* out) {
        const float* vertebra = body.joints[1].position;
        const float axis[3] = {vertebra[0], vertebra[1], vertebra[2] + 0.16f};
        project(axis, out[0], out[1]);
    };
    float trunk[2][2];
    projectTrunk(trunk[0]);
    // A sixth of a second on, a stride's foot lifted in one of the two frames.
    walk(5);
    follow();
    const std::array<float, 2> secondFeet = footHeights();
    const std::vector<uint32_t> second = Draw();
    projectTrunk(trunk[1]);
    ASSERT_EQ(first.size(), size_t(kWidth) * kHeight);
    ASSERT_EQ(second.size(), first.size());
    // Planted, a foot's joint stands 0.04 up (its box's middle, its sole on the ground).
    EXPECT_GT(std::max({firstFeet[0], firstFeet[1], secondFeet[0], secondFeet[1]}), 0.04f + 0.02f);

    auto at = [&](const std::vector<uint32_t>& pixels, float column, float row) {
        return pixels[size_t(std::lround(row)) * kWidth + size_t(std::lround(column))];
    };
    auto channel = [](uint32_t v, int c) { return int((v >> (16 - 8 * c)) & 0xFF); };

    // Away from the creature the picture is the clear colour: its corners and the ground's
    // level far ahead of and behind it.
    for (const std::vector<uint32_t>* frame : {&first, &second})
        for (const auto& [column, row] : {std::pair{2u, 2u}, std::pair{kWidth - 3, 2u}, std::pair{2u, kHeight - 3},
                                          std::pair{kWidth - 3, kHeight - 3}, std::pair{40u, 290u},
                                          std::pair{kWidth - 40, 290u}})
            EXPECT_EQ((*frame)[size_t(row) * kWidth + column], kClear & 0xFFFFFFu) << column << "," << row;

    // The trunk's side facing the camera, in its paint. The lit shader lights the texel by the
    // vertex's normal n: ambient (0.28, 0.30, 0.36) + sky (0.18, 0.20, 0.26) x (0.5 + 0.5 n.z) +
    // sun (0.85, 0.80, 0.68) x max(0, n . toSun), the sun travelling along (0.61, 0, -0.92) where
    // no level gives its own, toSun (-0.5526, 0, 0.8334); facing the camera (n = -x) that is (0.840, 0.842,
    // 0.866). The skin's normals there lie within 10 degrees of it (its trunk is round, the
    // spine rocks a little as it walks), which gives the bands below, worked out in Python.
    // Until the paint's maps are made (no paint system runs here) the texel is the paint's first
    // colour (0.55, 0.40, 0.25) with each channel encoded by the sRGB curve, (196, 170, 137):
    // facing the camera (164.6, 143.2, 118.6), within 10 degrees from (134.6, 118.3, 100.5) to
    // (190.4, 164.6, 134.4). Untextured the skin would be white under the same light (above 210
    // in every channel).
    struct Band
    {
        int mLow[3], mHigh[3];
    };
    auto expectTrunk = [&](const std::vector<uint32_t>& frame, const float* place, const Band& band) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const uint32_t v = at(frame, place[0] + float(dx), place[1] + float(dy));
                for (int c = 0; c < 3; ++c)
                {
                    EXPECT_GE(channel(v, c), band.mLow[c]) << dx << "," << dy << " channel " << c << ": " << std::hex << v;
                    EXPECT_LE(channel(v, c), band.mHigh[c]) << dx << "," << dy << " channel " << c << ": " << std::hex << v;
                }
            }
        return at(frame, place[0], place[1]);
    };
    const Band firstColour{{134, 118, 100}, {191, 165, 135}};
    const uint32_t trunkPixel[2] = {expectTrunk(first, trunk[0], firstColour), expectTrunk(second, trunk[1], firstColour)};
    // The trunk keeps its look between the frames (the camera follows it): within 8 levels.
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(channel(trunkPixel[0], c) - channel(trunkPixel[1], c)), 8) << c;

    // Pixels that differ between the frames (by more than 24 in a channel) in a box of the
    // picture given by places of the body's frame (across from front to back, up from low to
    // high).
    auto changed = [&](float front, float back, float bottom, float top) {
        const float a[3] = {0, front, top}, b[3] = {0, back, bottom};
        float c0, r0, c1, r1;
        project(a, c0, r0);
        project(b, c1, r1);
        size_t n = 0, all = 0;
        for (int32_t row = int32_t(std::lround(std::min(r0, r1))); row <= int32_t(std::lround(std::max(r0, r1))); ++row)
            for (int32_t column = int32_t(std::lround(std::min(c0, c1)));
                 column <= int32_t(std::lround(std::max(c0, c1))); ++column)
            {
                const uint32_t u = first[size_t(row) * kWidth + size_t(column)];
                const uint32_t v = second[size_t(row) * kWidth + size_t(column)];
                bool differs = false;
                for (int c = 0; c < 3; ++c)
                    differs = differs || std::abs(channel(u, c) - channel(v, c)) > 24;
                n += differs ? 1 : 0;
                ++all;
            }
        return std::pair{n, all};
    };
    // The legs (under the trunk's boxes, 0.35 up, to the ground, from 0.4 behind the root
    // vertebra to 0.6 ahead of it) move: hundreds of their pixels change. The trunk's middle
    // (0.5 to 0.7 up, from 0.1 behind to 0.4 ahead) hardly does.
    const auto [legs, legBox] = changed(-0.6f, 0.4f, 0.0f, 0.35f);
    const auto [torso, torsoBox] = changed(-0.4f, 0.1f, 0.5f, 0.7f);
    EXPECT_GT(legs, 200u) << legBox;
    EXPECT_LT(torso * 20, torsoBox) << torso;

    // The paint's end: its capture of the colour map, one colour stored as (140, 102, 64), made
    // into the texture the material draws (the creature's instance, the bake's colour group), as
    // the paint's capture job makes it. Drawn again in the same pose the trunk shows it: facing
    // the camera (117.6, 85.9, 55.4), within 10 degrees from (96.2, 71.0, 46.9) to (136.0, 98.8,
    // 62.8).
    uint32_t groups[3];
    BakedTextureGroups(key.mGroup, false, groups);
    OV::Graphics::cImageLevel* level = OV::Graphics::cImageLevel::Create(4, 4, OV::Graphics::kImageARGB);
    ASSERT_EQ(level->mPixels.size(), 64u);
    const uint32_t painted = 0xFF8C6640u;
    for (size_t i = 0; i < 16; ++i)
        std::memcpy(level->mPixels.data() + 4 * i, &painted, 4);
    OV::Graphics::cMipChain* chain = OV::Graphics::cMipChain::Create();
    chain->Add(level);
    level->Release();
    cTexture* map = OV::Graphics::CreateTextureFromChain(mSystem->GetTextureManager(), chain, key.mInstance, groups[0]);
    chain->Release();
    ASSERT_NE(map, nullptr);
    const std::vector<uint32_t> third = Draw();
    map->ReleaseUse();
    ASSERT_EQ(third.size(), first.size());
    expectTrunk(third, trunk[1], Band{{96, 71, 46}, {137, 99, 63}});

    // The three frames side by side, saved (in QM_SKIN_WALK_PICTURE when set, else in the
    // temporary folder only to see that it saves).
    std::vector<uint32_t> strip(size_t(kWidth) * 3 * kHeight);
    for (uint32_t f = 0; f < 3; ++f)
    {
        const std::vector<uint32_t>& frame = f == 0 ? first : f == 1 ? second : third;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                strip[size_t(y) * kWidth * 3 + f * kWidth + x] = frame[size_t(y) * kWidth + x] | 0xFF000000u;
    }
    const char* wanted = std::getenv("QM_SKIN_WALK_PICTURE");
    const Zo::Test::ScratchDirectory scratch; // removed, with the picture, at the end
    const std::string path = wanted ? std::string(wanted) : scratch / "qm_skin_walk.png";
    EXPECT_TRUE(SaveImageAsPng(path.c_str(), kWidth * 3, kHeight, strip.data(), 32, 0)) << path;
}

} // namespace
