// The sample level in a client simulator with the hub: the client object manager gives every
// placed object its graphics from its level marker, the object pass collects them from the
// game world's tree, and destroying the simulator removes them again.

#include "graphics/objects/hub/tests/ObjectGraphicsTestSupport.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "gameplay/GameplayTuning.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "graphics/renderers/models/Animation.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/renderers/models/OccluderManager.h"
#include "graphics/renderers/resources/GameModelAsset.h"
#include "graphics/renderers/resources/GameModelReader.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "graphics/objects/hub/GameAnimationWorld.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/creatures/AnimatedCreature.h"
#include "animation/runtime/creatures/CreatureAnimWorld.h"
#include "animation/runtime/manager/CreatureAnimManager.h"
#include "animation/runtime/players/CreatureAnimPlayer.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "graphics/core/system/ShaderData.h"
#include "gameplay/SimClock.h"
#include "gameplay/rules/ClientObjectManager.h"
#include "gameplay/rules/GameWorld.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/tests/support/TestNeighbours.h"
#include "testing/paths/TestPaths.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

using namespace HubTest;
using namespace ObjectGraphics;

namespace {

class LevelGraphicsTest : public HubFixture
{
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        Load();
        Gameplay::ResetGameplayTuning();
        Gameplay::ResetWallTime();
        Gameplay::AdvanceWallTime();
        const std::filesystem::path from = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/AssetData";
        ASSERT_TRUE(std::filesystem::exists(from / "Binary/catalog_131.bin"));
        std::filesystem::copy(from, mRoot.Path() + "AssetData",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        OV::testing::StartCatalog(mRoot, true, true);
        MakeHub();
        mHub->SetAttachmentObjects(&mObjects);
        mManager = new Gameplay::cOrvelTarnClientObjectManager(nullptr, mHub);
        mNeighbours.mGameWorld.mObjects = mManager;
        cSimulatorNeighbours neighbours = mNeighbours.Neighbours();
        neighbours.mGameWorld = &mGameWorld;
        mSim = cGameSimulator::Create(mManager, 0, true, neighbours);
        cGameSimulator::SetCurrent(mSim);
    }
    void TearDown() override
    {
        if (mSim)
            cGameSimulator::Destroy(mSim);
        cGameSimulator::SetCurrent(nullptr);
        DestroyHub();
        OV::AssetCatalog::Shutdown();
        HubFixture::TearDown();
    }
    // The view reaches everything: every marker waiting for it is placed.
    void ViewAll()
    {
        Gameplay::SphereTreePlane planes[6];
        for (int i = 0; i < 6; ++i)
        {
            planes[i] = {{0, 0, 0}, -1000.0f};
            planes[i].mNormal[i / 2] = (i & 1) ? 1.0f : -1.0f;
        }
        const float centre[3] = {0, 0, 0};
        mGameWorld.UpdateActivation(planes, centre, 1000.0f);
    }
    cGameObject* ObjectOfMarker(uint32_t id)
    {
        auto* manager = static_cast<Gameplay::cObjectManager*>(mManager);
        return manager->FindObject(manager->FindObjectByMarkerId(id));
    }
    // The kinds of the object's attachments, in list order.
    std::vector<int32_t> Kinds(cGameObject* object)
    {
        std::vector<int32_t> kinds;
        cGameObjectGraphics* record = object ? mHub->GraphicsOf(*object) : nullptr;
        for (uint32_t i = 0; record && i < record->mAttachments.Size(); ++i)
            kinds.push_back(mHub->GetAttachment(record->mAttachments[i])->mKind);
        return kinds;
    }

    cRecordingObjects mObjects;
    OV::testing::ScratchRoot mRoot;
    Gameplay::cGameWorld mGameWorld;
    SimTest::cTestNeighbours mNeighbours;
    Gameplay::IObjectManager* mManager = nullptr;
    cGameSimulator* mSim = nullptr;
};

TEST_F(LevelGraphicsTest, ALevelWithoutARenderingConfigTakesTheDefaultOne)
{
    OV::cAsset* level = OV::AssetCatalog::BindAssetName("Test.Level");
    ASSERT_NE(level, nullptr);
    const uint32_t other[3] = {1, 2, 3};
    mHub->SetToonControl(other);
    mHub->PreloadLevelGraphics(level);
    EXPECT_EQ(mHub->GetToonControl()[0], 0x809744DAu); // "DefaultRenderingConfig"
    EXPECT_EQ(mHub->GetToonControl()[2], 0u);
}

TEST_F(LevelGraphicsTest, PlacedObjectsGetTheirLookFromTheirMarkers)
{
    OV::cAsset* level = OV::AssetCatalog::BindAssetName("Test.Level");
    ASSERT_NE(level, nullptr);
    mSim->LoadLevel(level, 1);
    // At load the client places the graphics control (1) and the team spawn (2); the noun
    // carries no model or effect, so each shows the cylinder.
    EXPECT_EQ(Kinds(ObjectOfMarker(1)), (std::vector<int32_t>{kKindModel}));
    EXPECT_EQ(Kinds(ObjectOfMarker(2)), (std::vector<int32_t>{kKindModel}));
    ViewAll();
    // The scene markers: the pond's water, the two decals, the meadow's cylinder, the two
    // lamps' lights, and the shrine's group of its two pillars (game models of the model
    // renderer), the screen between them (an occluder) and the level's solid parts (a game
    // model too).
    EXPECT_EQ(Kinds(ObjectOfMarker(6)), (std::vector<int32_t>{kKindWater}));
    EXPECT_EQ(Kinds(ObjectOfMarker(7)), (std::vector<int32_t>{kKindDecal}));
    EXPECT_EQ(Kinds(ObjectOfMarker(8)), (std::vector<int32_t>{kKindDecal}));
    EXPECT_EQ(Kinds(ObjectOfMarker(9)), (std::vector<int32_t>{kKindModel}));
    EXPECT_EQ(Kinds(ObjectOfMarker(12)), (std::vector<int32_t>{kKindLight}));
    EXPECT_EQ(Kinds(ObjectOfMarker(18)), (std::vector<int32_t>{kKindLight}));
    EXPECT_EQ(std::count(mObjects.mLog.begin(), mObjects.mLog.end(), "make light 1 LampPost"), 1);
    EXPECT_EQ(std::count(mObjects.mLog.begin(), mObjects.mLog.end(), "make light 1 GardenLamp"), 1);
    EXPECT_EQ(Kinds(ObjectOfMarker(13)),
              (std::vector<int32_t>{kKindGroup, kKindRendererModel, kKindRendererModel, kKindOccluder,
                                    kKindRendererModel}));
    for (const char* model : {"SampleBox", "SampleWaver", "SampleLevel"})
        EXPECT_EQ(std::count(mObjects.mLog.begin(), mObjects.mLog.end(),
                             "make renderer " + std::to_string(Zo::StdC::FNV1HashString8NoCase(model))),
                  1)
            << model;
    EXPECT_EQ(std::count(mObjects.mLog.begin(), mObjects.mLog.end(), "make occluder"), 1);
    cGameObject* lamp = ObjectOfMarker(12);
    ASSERT_NE(lamp, nullptr);
    cGraphicsAttachments& light = *mHub->GetAttachment(mHub->GraphicsOf(*lamp)->mAttachments[0]);
    EXPECT_EQ(light.mWindBlown, 1);
    EXPECT_EQ(light.mWindFlex, 2.0f);
    EXPECT_EQ(light.mWindPivotRot[2], 30.0f);
    cGameObject* garden = ObjectOfMarker(18);
    ASSERT_NE(garden, nullptr);
    cGraphicsAttachments& gardenLight = *mHub->GetAttachment(mHub->GraphicsOf(*garden)->mAttachments[0]);
    EXPECT_EQ(gardenLight.mWindBlown, 0) << "the garden lamp stands still";
    cGameObject* shrine = ObjectOfMarker(13);
    cGameObjectGraphics& record = *mHub->GraphicsOf(*shrine);
    cGraphicsAttachments& pillar = *mHub->GetAttachment(record.mAttachments[2]);
    EXPECT_EQ(pillar.mParent, record.mAttachments[0]);
    EXPECT_EQ(pillar.mLocal.mPosition[0], 1.0f);
    EXPECT_EQ(pillar.mLocal.mScale, 0.5f);

    // One frame: every object with graphics is listed once (new records join through the
    // refresh walk when the tree does not give them).
    const uint32_t records = mHub->GetObjectGraphicsPool().GetUsedCount();
    mHub->Update(false);
    EXPECT_EQ(mHub->GetDrawnCount(), records);
    std::vector<uint32_t> drawn;
    for (uint32_t i = 0; i < mHub->GetDrawnCount(); ++i)
        drawn.push_back(mHub->GetDrawnHandle(i));
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(std::unique(drawn.begin(), drawn.end()), drawn.end());
    // The decals and the water were placed by the pass; the light took its matrix and target.
    EXPECT_EQ(std::count(mObjects.mLog.begin(), mObjects.mLog.end(), "make decal"), 2);
    EXPECT_EQ(std::count(mObjects.mLog.begin(), mObjects.mLog.end(), "make water"), 1);
    cTestObject& lampLight = cRecordingObjects::Of(light.mObject);
    EXPECT_EQ(lampLight.mPosition[0], 2.0f);
    EXPECT_EQ(lampLight.mPosition[1], -6.0f);
    const cTestObject& gardenLamp = cRecordingObjects::Of(gardenLight.mObject);
    EXPECT_EQ(gardenLamp.mPosition[0], -4.0f);
    EXPECT_EQ(gardenLamp.mPosition[1], 2.0f);
    EXPECT_EQ(gardenLamp.mPosition[2], 1.5f);

    // The simulator's end destroys every object and with it every record and attachment.
    cGameSimulator::Destroy(mSim);
    mSim = nullptr;
    EXPECT_EQ(mHub->GetObjectGraphicsPool().GetUsedCount(), 0u);
    EXPECT_EQ(mHub->GetAttachmentPool().GetUsedCount(), 0u);
}

} // namespace

namespace {

TEST_F(LevelGraphicsTest, TheSampleLevelsAtmosphereReachesTheShaders)
{
    OV::cAsset* level = OV::AssetCatalog::BindAssetName("Test.Level");
    ASSERT_NE(level, nullptr);
    mSim->LoadLevel(level, 1);
    // The global control of Test.Markerset: bloom 2, wind (1, 0) at 0.5, the "clouds" cloud
    // texture, fog density 0.25 in strips of 2, far clip 300, four water layers.
    const float camera[3] = {0, 0, 10};
    mHub->UpdateAtmosphereAt(camera);
    const auto* fog = static_cast<const uint8_t*>(GetShaderData(680));
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog[0] & 0x02, 0x02);
    float density;
    std::memcpy(&density, fog + 28, sizeof density);
    EXPECT_EQ(density, 0.25f);
    const auto* bloom = static_cast<const float*>(GetShaderData(697));
    ASSERT_NE(bloom, nullptr);
    EXPECT_FLOAT_EQ(bloom[0], 0.09f / 16.0f);
    EXPECT_FLOAT_EQ(bloom[1], 0.3481f / 16.0f);
    const auto* wind = static_cast<const float*>(GetShaderData(677));
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(wind[0], 0.5f);
    EXPECT_EQ(wind[1], 0.0f);
    EXPECT_EQ(wind[2], 0.5f);
    auto* lights = static_cast<cRecordingLights*>(mHub->GetLightRenderer());
    EXPECT_EQ(lights->mCloudTexture, "clouds");
    auto* water = static_cast<cRecordingWater*>(mHub->GetWaterRenderer());
    EXPECT_EQ(water->mBrush[0], "round_brush");
    EXPECT_EQ(water->mBrush[2], "");
    EXPECT_NEAR(water->mParams[1].mAngle, 0.7853982f, 1e-6f);
    for (uint32_t id : {676u, 677u, 678u, 680u, 681u, 689u, 697u, 707u, 713u})
        SetShaderData(id, nullptr, true);
}

TEST_F(LevelGraphicsTest, TheSampleLevelsLocalVolumeBlendsFogAndItsLightTakesTheGlobalSlot)
{
    OV::cAsset* level = OV::AssetCatalog::BindAssetName("Test.Level");
    ASSERT_NE(level, nullptr);
    mSim->LoadLevel(level, 1);
    // The local control at (20, 20, 0), radius 10, inner radius 0.5 of it, blends fog density
    // 0.5 over the global 0.25: 7 from its centre the weight is 3 / 5.001.
    float density;
    const float inside[3] = {27, 20, 0};
    mHub->UpdateAtmosphereAt(inside);
    const auto* fog = static_cast<const uint8_t*>(GetShaderData(680));
    ASSERT_NE(fog, nullptr);
    std::memcpy(&density, fog + 28, sizeof density);
    EXPECT_NEAR(density, 0.25f + 0.25f * (3.0f / 5.001f), 1e-6f);
    // At its centre the weight is whole: its fog colour.
    const float centre[3] = {20, 20, 0};
    mHub->UpdateAtmosphereAt(centre);
    fog = static_cast<const uint8_t*>(GetShaderData(680));
    float colour[3];
    std::memcpy(colour, fog + 16, sizeof colour);
    EXPECT_FLOAT_EQ(colour[0], 0.8f);
    EXPECT_FLOAT_EQ(colour[1], 0.3f);
    EXPECT_FLOAT_EQ(colour[2], 0.1f);
    std::memcpy(&density, fog + 28, sizeof density);
    EXPECT_FLOAT_EQ(density, 0.5f);
    // On its boundary the camera is outside: the global fog alone.
    const float boundary[3] = {30, 20, 0};
    mHub->UpdateAtmosphereAt(boundary);
    fog = static_cast<const uint8_t*>(GetShaderData(680));
    std::memcpy(&density, fog + 28, sizeof density);
    EXPECT_EQ(density, 0.25f);
    // The local parallel light (20, 20, 8), radius 10, inner radius 2, blends into global light
    // 0: from its own place the weight is whole and the light is switched on.
    EXPECT_EQ(mHub->GetLightRecordsInUse(), 1u);
    mHub->SetFrameNumber(mHub->GetFrameNumber() + 1);
    mHub->ObjectPass(0.0f); // the record takes its marker's place
    mHub->UpdateLightRecords();
    auto* lights = static_cast<cRecordingLights*>(mHub->GetLightRenderer());
    EXPECT_FALSE(lights->mLights[0].mEnabled);
    const float glow[3] = {20, 20, 8};
    mHub->BlendLightRecords(glow);
    EXPECT_TRUE(lights->mLights[0].mEnabled);
    for (uint32_t id : {676u, 677u, 678u, 680u, 681u, 689u, 697u, 707u, 712u, 713u})
        SetShaderData(id, nullptr, true);
}

} // namespace

namespace {

// The game models of the build's sample graphics package, read when first asked for and
// handed out at once.
class cSampleModels final : public ResourceManager
{
public:
    ~cSampleModels() override
    {
        for (auto& [instance, asset] : mAssets)
            if (asset)
                asset->Release();
        if (mPackage)
        {
            mPackage->Close();
            mPackage->Release();
        }
    }
    bool Open()
    {
        mPackage = new DatabasePackedFile();
        mPackage->AddRef();
        mPackage->Init();
        const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/SampleGraphics.package";
        mPackage->SetPath(ConvertToString16FromString8(path).c_str());
        return mPackage->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false);
    }
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void*, IDatabase*, IResourceFactory*,
                     const Zo::ResourceKey*) override
    {
        return Give(key, object);
    }
    bool GetResourceAsync(const Zo::ResourceKey& key, cAsyncRequest**, IResourceObject** object, void*, void*,
                          IDatabase*, IResourceFactory*, const Zo::ResourceKey*) override
    {
        return Give(key, object);
    }
    bool Give(const Zo::ResourceKey& key, IResourceObject** object)
    {
        if (key.mType != 0x72047DE2u)
            return false;
        cGameModelAsset*& asset = mAssets[key.mInstance]; // null while not in the package
        if (!asset)
        {
            IDatabaseRecord* record = nullptr;
            if (!mPackage->OpenRecord(key, &record, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true, nullptr) || !record)
                return false;
            auto* read = new cGameModelAsset;
            read->AddRef();
            const bool whole = GameModelReader::ReadGameModelBuffer(record->GetStream(), *read, key, {});
            record->Close();
            record->Release();
            if (!whole)
            {
                read->Release();
                return false;
            }
            asset = read;
        }
        asset->AddRef();
        *object = asset;
        return true;
    }
    cGameModelAsset* Asset(const char* name)
    {
        const auto found = mAssets.find(Zo::StdC::FNV1HashString8NoCase(name));
        return found == mAssets.end() ? nullptr : found->second;
    }
    DatabasePackedFile* mPackage = nullptr;
    std::map<uint32_t, cGameModelAsset*> mAssets;
};

float sClockSeconds = 0.0f;

TEST_F(LevelGraphicsTest, TheShrinesPillarsAreModelsOfTheModelRendererAndItsScreenAnOccluder)
{
    // The models' buffers need a device; everything holding them goes before it.
    HeadlessDevice device;
    ASSERT_TRUE(StartHeadlessDevice(device));
    auto resources = std::make_unique<cSampleModels>();
    ASSERT_TRUE(resources->Open());
    ResourceManager* previous = GetResourceManager();
    SetResourceManager(resources.get());
    const std::unique_ptr<void, std::function<void(void*)>> atEnd(this, [&](void*) {
        if (mSim)
            cGameSimulator::Destroy(mSim);
        mSim = nullptr;
        DestroyHub();
        cGameGraphics::SetClock(nullptr);
        SetResourceManager(previous);
        resources.reset();
        StopHeadlessDevice(device);
    });
    mHub->SetAttachmentObjects(nullptr); // the hub's own: the real renderers
    static const cGameGraphicsClock kClock{[] { return sClockSeconds; }, nullptr};
    sClockSeconds = 0.0f;
    cGameGraphics::SetClock(&kClock);

    OV::cAsset* level = OV::AssetCatalog::BindAssetName("Test.Level");
    ASSERT_NE(level, nullptr);
    mSim->LoadLevel(level, 1);
    ViewAll();
    mHub->Update(false);
    ModelRenderer* models = mHub->GetModelRenderer();
    OccluderManager* occluders = mHub->GetOccluderManager();
    ASSERT_NE(models, nullptr);
    ASSERT_NE(occluders, nullptr);
    EXPECT_EQ(models->GetModelCount(), 3);
    EXPECT_EQ(occluders->GetUsedCount(), 1u);

    // The shrine stands at (-2, 8, 0); its pillars at x -1 and +1 of it, half size; the screen
    // 0.5 behind its centre, 2 wide and 3 high (the tree radius the diagonal, sqrt 13).
    cGameObjectGraphics& record = *mHub->GraphicsOf(*ObjectOfMarker(13));
    ASSERT_EQ(record.mAttachments.Size(), 5u);
    // The left is the sample box, the right the sample waver with its animation of three nodes.
    const float xs[2] = {-3.0f, -1.0f};
    const char* names[2] = {"SampleBox", "SampleWaver"};
    for (uint32_t i = 0; i < 2; ++i) {
        auto* model = static_cast<cModel*>(mHub->GetAttachment(record.mAttachments[1 + i])->mObject);
        ASSERT_NE(model, nullptr);
        ASSERT_NE(resources->Asset(names[i]), nullptr) << names[i];
        EXPECT_EQ(models->GetModelResource(model), resources->Asset(names[i]));
        EXPECT_EQ(model->mAnimation != nullptr, i == 1);
        if (model->mAnimation) {
            EXPECT_EQ(model->mAnimation->GetNodeCount(), 3);
        }
        EXPECT_TRUE(models->IsModelVisible(model));
        const Transform& t = models->GetModelTransform(model);
        EXPECT_EQ(t.mPosition[0], xs[i]);
        EXPECT_EQ(t.mPosition[1], 8.0f);
        EXPECT_EQ(t.mPosition[2], 0.0f);
        EXPECT_EQ(t.mScale, 0.5f);
    }
    // A drop onto the left pillar meets its world box (the sample box -1..1 halved at
    // (-3, 8, 0)) at z 0.5: 9.5 of the 20 units down; beside it, nothing.
    IAttachmentObjects* objects = mHub->GetAttachmentObjects();
    void* left = mHub->GetAttachment(record.mAttachments[1])->mObject;
    float fraction = -1.0f;
    const float top[3] = {-3.0f, 8.0f, 10.0f}, bottom[3] = {-3.0f, 8.0f, -10.0f};
    ASSERT_TRUE(objects->PickRendererModel(left, top, bottom, fraction));
    EXPECT_FLOAT_EQ(fraction, 0.475f);
    const float besideTop[3] = {-2.25f, 8.0f, 10.0f}, besideBottom[3] = {-2.25f, 8.0f, -10.0f};
    EXPECT_FALSE(objects->PickRendererModel(left, besideTop, besideBottom, fraction));
    float sphere[4];
    ASSERT_TRUE(objects->GetRendererModelSphere(left, sphere));
    EXPECT_FLOAT_EQ(sphere[0], -3.0f);
    EXPECT_FLOAT_EQ(sphere[1], 8.0f);
    EXPECT_FLOAT_EQ(sphere[2], 0.0f);
    EXPECT_FLOAT_EQ(sphere[3], 0.5f * std::sqrt(3.0f)) << "half the diagonal of the halved box";

    // The level's solid parts stand where the level's collision has them: placed at (2, -8, 0)
    // of the shrine, at the level's origin, unscaled; their box is the floor's 40 x 40 up to
    // the wall's 3 m, so the sphere is centred at (0, 0, 1.5) with half the diagonal of
    // 40 x 40 x 3 as its radius (sqrt(20^2 + 20^2 + 1.5^2) = 28.324, worked out by hand).
    void* solid = mHub->GetAttachment(record.mAttachments[4])->mObject;
    auto* levelModel = static_cast<cModel*>(solid);
    ASSERT_NE(levelModel, nullptr);
    EXPECT_EQ(models->GetModelResource(levelModel), resources->Asset("SampleLevel"));
    const Transform& placed = models->GetModelTransform(levelModel);
    EXPECT_EQ(placed.mPosition[0], 0.0f);
    EXPECT_EQ(placed.mPosition[1], 0.0f);
    EXPECT_EQ(placed.mPosition[2], 0.0f);
    EXPECT_EQ(placed.mScale, 1.0f);
    ASSERT_TRUE(objects->GetRendererModelSphere(solid, sphere));
    EXPECT_FLOAT_EQ(sphere[0], 0.0f);
    EXPECT_FLOAT_EQ(sphere[1], 0.0f);
    EXPECT_FLOAT_EQ(sphere[2], 1.5f);
    EXPECT_NEAR(sphere[3], 28.3244f, 1e-3f);

    // The waver plays its clip on the hub's simulation clock: at 0 s it stands in its bind pose
    // (every palette entry the identity), half a second (frame 15 of 30) later its root is
    // halfway to (3, 0, 0).
    auto* waver = static_cast<cModel*>(mHub->GetAttachment(record.mAttachments[2])->mObject);
    ASSERT_NE(waver->mAnimation, nullptr);
    const Animation& wave = *waver->mAnimation;
    EXPECT_NE(wave.mFlags & Animation::kPlaying, 0u);
    ASSERT_NE(wave.GetPalette(), nullptr);
    for (int32_t n = 0; n < 3; ++n)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(wave.GetPalette()[n].rows[r].v[c], r == c ? 1.0f : 0.0f, 1e-6f) << n << r << c;
    sClockSeconds = 0.5f;
    mHub->Update(true);
    EXPECT_FLOAT_EQ(wave.mTime, 0.5f);
    const Animation::PaletteEntry& root = wave.GetPalette()[0];
    const float rows[3][4] = {{1, 0, 0, 1.5f}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(root.rows[r].v[c], rows[r][c], 1e-6f) << r << c;

    auto* screen = static_cast<Occluder*>(mHub->GetAttachment(record.mAttachments[3])->mObject);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mPosition[0], -2.0f);
    EXPECT_EQ(screen->mPosition[1], 8.5f);
    EXPECT_EQ(screen->mWidth, 2.0f);
    EXPECT_EQ(screen->mHeight, 3.0f);
    EXPECT_NE(screen->mFlags & OccluderManager::kFlagDrawn, 0u);

    // The simulator's end releases both models; the hub's next frame destroys them.
    cGameSimulator::Destroy(mSim);
    mSim = nullptr;
    EXPECT_EQ(occluders->GetUsedCount(), 0u);
    EXPECT_EQ(models->GetModelCount(), 3);
    EXPECT_NE(models->GetFirstReleasedModel(), nullptr);
    mHub->Update(false);
    EXPECT_EQ(models->GetModelCount(), 0);
    EXPECT_EQ(models->GetFirstReleasedModel(), nullptr);
}

// The hub reads the running simulator's clock, whose seconds are the frame's own step: frames
// of a steady 100 ms on the wall clock (through the clock seam) give each frame's animation
// 0.1 s, seen on a standing creature's settling clock (0.4 s at most).
class LevelCreatureClockTest : public LevelGraphicsTest
{
protected:
    void SetUp() override
    {
        mPrevious = Zo::Time::SetClockSource(&mClock);
        mAnimations = CreateCreatureAnimManager();
        mAnimations->AddRef();
        SetCreatureAnimManager(mAnimations);
        LevelGraphicsTest::SetUp();
    }
    void TearDown() override
    {
        LevelGraphicsTest::TearDown();
        SetCreatureAnimManager(nullptr);
        mAnimations->Release();
        Zo::Time::SetClockSource(mPrevious);
    }
    Zo::Time::cManualClock mClock;
    Zo::Time::IClockSource* mPrevious = nullptr;
    cCreatureAnimManager* mAnimations = nullptr;
};

TEST_F(LevelCreatureClockTest, TheCreaturesAnimationRunsOnTheSimulatorsFrameTime)
{
    ASSERT_NE(mHub->GetGameAnimationWorld(), nullptr);
    cCreatureAnimWorld* world = mHub->GetGameAnimationWorld()->GetWorld();
    ASSERT_NE(world, nullptr);
    const float origin[3] = {0, 0, 0};
    const float identity[4] = {0, 0, 0, 1};
    auto* creature = new cAnimatedCreature(origin, identity);
    creature->AddRef();
    auto* body = new cCreatureInstance();
    body->AddRef();
    creature->mInstance = body;
    creature->mWorld = world;
    creature->mPlayer = new cCreatureAnimPlayer();
    creature->mPlayer->Bind(body);
    world->GetCreatureList()->push_back(creature);
    creature->mPlayer->mStillTimer = 0;
    const float settled[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (float expected : settled)
    {
        mClock.AdvanceMilliseconds(100);
        Gameplay::AdvanceWallTime();
        mSim->UpdateClock();
        ASSERT_FLOAT_EQ(mSim->GetTimeSeconds(), 0.1f);
        mHub->Update(true);
        EXPECT_NEAR(creature->mPlayer->mStillTimer, expected, 1e-6f);
    }
    std::erase(*world->GetCreatureList(), creature);
    creature->Release();
}

} // namespace
