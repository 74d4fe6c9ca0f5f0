/*
 * Tests the effects manager from outside: the particle density it steers each frame, and the
 * collections, worlds, surfaces, decal managers, view providers and maps it holds. Descriptions
 * are put into the fixture's collection first, Load hands that collection to the manager, and
 * Frame then drives an update. Many tests watch reference counts or pointers, because removing a
 * collection or shutting down a world must let go of what was made from it. The image tests add a
 * small registry that counts the images it has given out.
 */
#include "support/EffectsWorldFixture.h"

#include "effects/IMapInfo.h"
#include "effects/resources/MapDescription.h"
#include "effects/world/Surfaces.h"

#include "app/kernel/assets/AssetPreloadSet.h"

#include <algorithm>

#include <cstring>

using namespace PlexaTest;

namespace
{


class ManagerTest : public EffectsFixture
{
protected:
    // An effect whose one component counts particles into counter 4 every update.
    void AddParticleEffect(cRecordingDescription* description, uint32_t particles)
    {
        // The count is set on the shared description, and the effect's name is built from its id:
        // id 1 becomes "particles1", the name the tests pass to Play.
        description->mParticlesPerUpdate = particles;
        EffectRecord record;
        record.mComponents = {Entry(description->mId)};
        AddEffect(("particles" + std::to_string(description->mId)).c_str(), record);
    }
};

// Budget 1000: 2000 counted takes a density of 1.0 to 0.9 + 0.1 x 0.5 = 0.95; 500 counted
// takes 0.5 to min(1.0, 0.5 x (0.1 x 2 + 0.9)) = 0.55.
TEST_F(ManagerTest, DensityFollowsTheBudget)
{
    AddParticleEffect(mDescriptions[1], 2000);
    AddParticleEffect(mDescriptions[2], 500);
    Load();
    mManager->GetSettings()->mQuality.mParticleBudget = 1000;
    cVisualEffect* many = Play("particles1");
    Frame(); // components made; counted from now on
    EXPECT_EQ(mManager->GetDensitySampleCount(), 2000u);
    EXPECT_FLOAT_EQ(mManager->GetSettings()->mQuality.mDensity, 0.95f);
    // Stopped hard and followed by a frame of its own, so that none of the 2000 particles reach
    // the count taken for the second effect.
    many->Stop(1);
    many->Release();
    Frame();
    cVisualEffect* few = Play("particles2");
    Frame();
    // Set only after the frame that made the component, since that frame adjusts the density as
    // well. The next frame then starts from exactly 0.5.
    mManager->GetSettings()->mQuality.mDensity = 0.5f;
    Frame();
    EXPECT_EQ(mManager->GetDensitySampleCount(), 500u);
    EXPECT_FLOAT_EQ(mManager->GetSettings()->mQuality.mDensity, 0.55f);
    // No budget: the density goes back to the maximum (it is not multiplied by the gain).
    mManager->GetSettings()->mQuality.mParticleBudget = 0;
    mManager->GetSettings()->mQuality.mDensity = 0.5f;
    Frame();
    EXPECT_EQ(mManager->GetSettings()->mQuality.mDensity, 1.0f);
    few->Release();
}

TEST_F(ManagerTest, ManualWorldsAndOverriddenQualityStayOutOfTheCount)
{
    AddParticleEffect(mDescriptions[1], 100);
    Load();
    cEffectsWorld* manual = mManager->CreateWorld(5, "manual");
    cEffectsWorld* own = mManager->CreateWorld(6, "own quality");
    // A world that overrides the quality does not follow the shared density, so its particles are
    // left out of the sum.
    own->SetOverrideMask(cEffectsWorld::kOverrideQuality);
    cVisualEffect* effects[3];
    cEffectsWorld* worlds[3] = {&World(), manual, own};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(worlds[i]->CreateEffect(NameId("particles1"), 0, &effects[i]));
        effects[i]->Start(0);
    }
    // Each of the three worlds holds an effect of 100 particles. Counting them all would give 300;
    // leaving out the manual world and the one with its own quality gives 100.
    manual->SetState(WorldState::kManual);
    Frame();
    Frame();
    EXPECT_EQ(mManager->GetDensitySampleCount(), 100u) << "the default world only";
    ASSERT_EQ(ComponentsOf(1).size(), 2u) << "the manual world made none";
    EXPECT_EQ(effects[1]->mLodLevel, 0);
    // A manual world is skipped by the manager's frame, so its effect is still at level 0. This
    // direct update runs its first level pass and makes the third component.
    manual->Update(0.1f, 0.1f, mManager->GetStats()); // its owner updates it
    EXPECT_EQ(ComponentsOf(1).size(), 3u);
    for (cVisualEffect* e : effects)
        e->Release();
}

TEST_F(ManagerTest, RemovingAndAddingACollectionReResolvesNamedEffectsAndDropsIndexedOnes)
{
    EffectRecord record;
    record.mFlags = 1u << 4;
    record.mComponents = {Entry(1)};
    AddEffect("named", record);
    Load();
    cVisualEffect* named = Play("named");
    cVisualEffect* indexed = World().CreateEffectByIndex(0, 0, nullptr);
    // The test takes a reference of its own here, which the Release at the end gives back.
    indexed->AddRef();
    indexed->Start(0);
    Frame();
    ASSERT_EQ(ComponentsOf(1).size(), 2u);
    ASSERT_TRUE(mManager->RemoveCollection(mCollection));
    EXPECT_FALSE(mManager->RemoveCollection(mCollection));
    // The description lives inside the collection, so an effect that kept the pointer or its
    // components could reach data the manager no longer holds.
    EXPECT_EQ(named->mDescription, nullptr);
    EXPECT_TRUE(ComponentsOf(1).empty());
    ASSERT_TRUE(mManager->AddCollection(mCollection));
    EXPECT_EQ(mManager->GetCollection(0), mCollection) << "the first free slot";
    // Found again by name, and it points at the same record because the same collection object
    // came back.
    EXPECT_EQ(named->mDescription, &mCollection->Effects()[0]);
    EXPECT_EQ(named->mEffectIndex, 0);
    EXPECT_EQ(indexed->mDescription, nullptr) << "made by index: nothing to re-resolve it by";
    EXPECT_EQ(indexed->mEffectIndex, -1);
    Frame(); // the named one's components come back at its next LOD pass
    EXPECT_EQ(ComponentsOf(1).size(), 1u);
    named->Release();
    indexed->Release();
}

TEST_F(ManagerTest, CollectionSlotsStopBelowTheExternalMarker)
{
    // Load is not called, so the fixture's own collection takes no slot and the loop fills all of
    // them, 0 to 126.
    std::vector<cEffectCollection*> made;
    for (int i = 0; i < cEffectsManager::kMaxCollections; ++i) {
        made.push_back(new cEffectCollection());
        made.back()->AddRef();
        ASSERT_TRUE(mManager->AddCollection(made.back())) << i;
    }
    // Adding a collection that is already held answers true even with the table full, because it
    // needs no new slot.
    EXPECT_TRUE(mManager->AddCollection(made[3])) << "already held";
    auto* extra = new cEffectCollection();
    extra->AddRef();
    EXPECT_FALSE(mManager->AddCollection(extra)) << "slot 0x7F is the external marker";
    // Frees slot 126, the last one below 0x7F, and the collection that was just refused takes it.
    ASSERT_TRUE(mManager->RemoveCollection(made[126]));
    EXPECT_TRUE(mManager->AddCollection(extra));
    EXPECT_EQ(mManager->GetCollection(126), extra);
    extra->Release();
    for (cEffectCollection* c : made)
        c->Release();
}

TEST_F(ManagerTest, AppFlagsStopAtThirtyTwo)
{
    // Only bits 0 to 31 exist. An index outside them is ignored when setting and reads as false,
    // as a shift by 32 or by a negative count would be undefined.
    mManager->SetAppFlag(32, true);
    mManager->SetAppFlag(-1, true);
    EXPECT_EQ(mManager->GetAppFlags(), 0u);
    EXPECT_FALSE(mManager->GetAppFlag(32));
    // Effect flags and app flags share one word, so a bit set through one is read through the
    // other.
    mManager->SetEffectFlag(31, true);
    EXPECT_TRUE(mManager->GetAppFlag(31));
    EXPECT_EQ(mManager->GetAppFlags(), 0x80000000u);
}

TEST_F(ManagerTest, StatisticsLineShowsTheDensityOnlyBelowOne)
{
    Frame();
    const std::string full = mManager->GetStatsText();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The measured time follows and varies, which is why the rest is looked for with find.
    EXPECT_EQ(full.rfind("sim ", 0), 0u);
    EXPECT_NE(full.find(" ms, live:0, run:0, cmpts:0, p_quad:0/0 p_model:0/0 p_meta:0, mdl:0 dcl:0 rib:0 snd:0"),
              std::string::npos)
        << full;
    EXPECT_EQ(full.find("density"), std::string::npos);
    mManager->GetSettings()->mQuality.mDensity = 0.5f;
    const std::string lowered = mManager->GetStatsText();
    const std::string tail = ", density: 0.500000";
    // Must hold before the subtraction below: with a shorter line the unsigned difference would
    // wrap and substr would throw.
    ASSERT_GE(lowered.size(), tail.size());
    EXPECT_EQ(lowered.substr(lowered.size() - tail.size()), tail);
}

TEST_F(ManagerTest, UpdateMsIsUpdateInSeconds)
{
    EffectRecord record;
    record.mComponents = {Entry(1)};
    AddEffect("timed", record);
    Load();
    cVisualEffect* effect = Play("timed");
    // The first frame makes the component, so the updates that follow have something to record
    // their time step.
    Frame();
    mManager->UpdateMs(16, 16);
    EXPECT_FLOAT_EQ(ComponentsOf(1)[0]->mLastDt, 0.016f);
    mManager->Update(0.016f, 0.016f);
    EXPECT_FLOAT_EQ(ComponentsOf(1)[0]->mLastDt, 0.016f);
    mManager->Update(5.0f, 5.0f);
    EXPECT_FLOAT_EQ(ComponentsOf(1)[0]->mLastDt, 0.4f) << "capped at the maximum step";
    effect->Release();
}

TEST_F(ManagerTest, DecalManagersByIndex)
{
    cRecordingDecalManager fallback, first, last;
    // Index -1 sets the fallback, and 0 to 11 are the numbered places.
    mManager->SetDecalManager(&fallback, -1);
    mManager->SetDecalManager(&first, 0);
    mManager->SetDecalManager(&last, 11);
    mManager->SetDecalManager(&first, 12); // ignored
    // One reference of its own and one for place 0. Had index 12 been stored, the count would be
    // 3.
    EXPECT_EQ(first.mRefs, 2);
    EXPECT_EQ(mManager->GetDecalManager(0), &first);
    EXPECT_EQ(mManager->GetDecalManager(11), &last);
    // Three ways to reach the fallback: an empty place, an index past the end and a negative one.
    EXPECT_EQ(mManager->GetDecalManager(5), &fallback);
    EXPECT_EQ(mManager->GetDecalManager(12), &fallback);
    EXPECT_EQ(mManager->GetDecalManager(-3), &fallback);
    Frame();
    EXPECT_EQ(fallback.mUpdates + first.mUpdates + last.mUpdates, 3);
    // Shut down while the three local managers still exist, so that the references are given back
    // before the objects go. Each count then returns to 1.
    mManager->Shutdown();
    EXPECT_EQ(fallback.mRefs + first.mRefs + last.mRefs, 3) << "released at shutdown";
}

TEST_F(ManagerTest, WorldsByKeyAndName)
{
    EXPECT_EQ(mManager->GetWorld(0), &World());
    cEffectsWorld* world = mManager->CreateWorld(0x20, "ui");
    // The text is read as a number in C notation, not matched against the world's name. 32, 0x20
    // and octal 040 (4 x 8) all give key 32, while "ui" is no number and finds nothing.
    EXPECT_EQ(mManager->GetWorldByName("32"), world);
    EXPECT_EQ(mManager->GetWorldByName("0x20"), world);
    EXPECT_EQ(mManager->GetWorldByName("040"), world);
    EXPECT_EQ(mManager->GetWorldByName("ui"), nullptr);
    EXPECT_EQ(mManager->GetWorldByName(nullptr), &World());
    std::vector<uint32_t> keys;
    mManager->GetWorldKeys(keys);
    // Sorted first, so the check does not depend on the order in which the keys are returned.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<uint32_t>{0, 0x20}));
    mManager->SetDefaultWorld(world);
    EXPECT_EQ(mManager->GetDefaultWorld(), world);
    // Null does not leave the manager without a default: it goes back to the world under key 0.
    mManager->SetDefaultWorld(nullptr);
    EXPECT_EQ(mManager->GetDefaultWorld(), mManager->GetWorld(0));
    EXPECT_TRUE(mManager->DestroyWorld(0x20));
    EXPECT_FALSE(mManager->DestroyWorld(0x20));
    EXPECT_EQ(mManager->FindEffectsWorld(0x20), nullptr);
}

// A world made under a key in use replaces the old one, which is shut down with its effects, so
// no effect outlives a collection removed later; the default world follows the key.
TEST_F(ManagerTest, AWorldMadeUnderAKeyInUseShutsTheOldOneDown)
{
    EffectRecord record;
    record.mComponents = {Entry(0)};
    AddEffect("spark", record);
    Load();
    cVisualEffect* effect = Play("spark");
    ASSERT_NE(effect, nullptr);
    cEffectsWorld* old = &World();
    // Keeps the old world alive after it is replaced, so its state can still be read. The test's
    // reference to the effect does the same for the effect.
    old->AddRef();
    cEffectsWorld* fresh = mManager->CreateWorld(0, "again");
    EXPECT_EQ(mManager->GetWorld(0), fresh);
    EXPECT_EQ(mManager->GetDefaultWorld(), fresh);
    EXPECT_EQ(old->GetState(), WorldState::kShutdown);
    EXPECT_FALSE(effect->IsRunning()) << "stopped with its world";
    EXPECT_TRUE(mManager->RemoveCollection(mCollection));
    effect->Release();
    old->Release();
}

TEST_F(ManagerTest, ViewProviderFillsTheMasterAndTheDefaultWorldKeepsIt)
{
    cRecordingViewProvider view;
    view.mReference[0] = 3.0f;
    mManager->SetViewProvider(&view);
    EXPECT_EQ(World().GetViewProvider(), &view);
    Frame();
    EXPECT_EQ(view.mFills, 1) << "the master only: the default world takes its view from it";
    EXPECT_EQ(World().GetSettings()->mView.mLodReference[0], 3.0f);
    // For this one update the world fills its own view instead of taking the master's, hence the
    // second fill. The override mask is changed only while the update runs.
    World().UpdateWithOwnView(0.1f, 0.1f, nullptr);
    EXPECT_EQ(view.mFills, 2);
    EXPECT_EQ(World().GetOverrideMask(), 0u) << "restored";
    // The provider is a local object, so the manager must release it before the test ends. The
    // pointer is then cleared so that nothing uses the manager after its last release.
    mManager->Shutdown();
    mManager->Release();
    mManager = nullptr;
    EXPECT_EQ(view.mRefs, 1);
}

TEST_F(ManagerTest, DependenciesComeFromTheCollectionThatKnowsTheEffect)
{
    EffectRecord record;
    record.mComponents = {Entry(1)};
    AddEffect("deps", record);
    // The group goes in the upper 32 bits and the instance in the lower, so this is instance
    // 0x1234 of group 9.
    mCollection->SetEffectId(0, uint64_t(9) << 32 | 0x1234u);
    ComponentTypes()[kRecordingType].listResources = [](cEffectCollection&, const cDescription*,
                                                        ResourceListElement* cursor, uint32_t room) -> uint32_t {
        // Writes only when there is a place to write to, but returns the count either way. A first
        // call with null and no room therefore tells how many items to allow for.
        if (cursor && room > 0)
            *cursor = {uint64_t(0x77) << 32 | 0x55, kResourceTexture};
        return 1;
    };
    Load();
    EXPECT_EQ(mManager->FindEffect(0x1234, 9), 0) << "by the id table";
    EXPECT_EQ(mManager->FindEffect(NameId("deps"), 0), 0) << "by the name";
    EXPECT_EQ(mManager->ListDependencies(0x1234, 9, nullptr, 0), 1);
    PreloadItem item;
    EXPECT_EQ(mManager->ListDependencies(0x1234, 9, &item, 1), 1);
    // The 64-bit id is split on the way out: 0x55 from the lower half becomes the instance, 0x77
    // from the upper half the group.
    EXPECT_EQ(item.mInstance, 0x55u);
    EXPECT_EQ(item.mGroup, 0x77u);
    // The group must match too: the same instance under group 8 belongs to no effect, so nothing
    // is listed.
    EXPECT_EQ(mManager->ListDependencies(0x1234, 8, &item, 1), 0);
}

// Init registers the four built-in surfaces under group 0 through the registry's first map.
TEST_F(ManagerTest, InitRegistersTheFourBuiltInSurfaces)
{
    for (uint32_t id : {0x8E88FAB0u, 0xCE9F4D94u, 0xAE88FAC6u, 0xEE8A4494u}) {
        ISurface* surface = mManager->FindSurface(id, 0);
        ASSERT_NE(surface, nullptr) << std::hex << id;
        EXPECT_EQ(mHost.GetObject1(IGraphicsHost::MapKey(id, 0)), surface);
        EXPECT_EQ(mManager->FindSurface(id, 1), nullptr);
    }
    EXPECT_EQ(mManager->FindSurface(0x8E88FAB0u, 0)->DataSize(), int32_t(sizeof(QuadSurfaceData)));
    EXPECT_EQ(mManager->FindSurface(0xEE8A4494u, 0)->AuxSize(), int32_t(sizeof(float)));
    // Registering null under a key removes the surface that was there.
    mManager->RegisterSurface(0x8E88FAB0u, 0, nullptr);
    EXPECT_EQ(mManager->FindSurface(0x8E88FAB0u, 0), nullptr);
}

} // namespace

TEST_F(ManagerTest, MapsOfACollectionAreFoundByIdWhileItIsAdded)
{
    RegisterMapDescriptionType();
    auto* map = new MapDescription;
    map->mMapId = 0x4242;
    map->mMapType = MapDescription::kTestPattern;
    mCollection->AddResourceDescription(MapDescription::kResourceType, map);
    Load();
    IMapInfo* found = mManager->FindMap(0x4242);
    ASSERT_NE(found, nullptr);
    EXPECT_FALSE(found->Contains(-1.0f, 0.0f));
    EXPECT_EQ(mManager->FindMap(0x4343), nullptr);
    ASSERT_TRUE(mManager->RemoveCollection(mCollection));
    // Maps last only as long as their collection is added, so the pointer found earlier is not
    // used past this point.
    EXPECT_EQ(mManager->FindMap(0x4242), nullptr);

    auto* image = new MapDescription; // a registry without images: the zero image
    image->mMapId = 0x4343;
    image->mMapType = MapDescription::kImage8;
    // Put in while the collection is out of the manager; the map is made from it when the
    // collection is added again.
    mCollection->AddResourceDescription(MapDescription::kResourceType, image);
    ASSERT_TRUE(mManager->AddCollection(mCollection));
    IMapInfo* zero = mManager->FindMap(0x4343);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(mManager->CountMapsWithImages(), 0u);
    const float p[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(zero->SampleValue(p), 0.0f);
}

namespace
{

// A registry that holds one 8-bit image of 3 x 3 cells under (instance 7, group 3).
class cImageHost final : public IGraphicsHost
{
public:
    int32_t AddRef() override { return ++mRefs; }
    // Only counts: the host is a fixture member, so reaching zero must not delete it.
    int32_t Release() override { return --mRefs; }
    bool FindMapImage(int32_t kind, uint64_t id, int32_t& handle) override
    {
        // Set before the test, so a failed search leaves a handle that GetMapImage refuses.
        handle = -1;
        if (kind != 10 || id != (uint64_t(3) << 32 | 7))
            return false;
        handle = 4;
        ++mHeld;
        return true;
    }
    bool GetMapImage(int32_t handle, MapImage& out) override
    {
        // Pixels are given out only while the image is held, so a map that let go too early would
        // get none.
        if (handle != 4 || mHeld == 0)
            return false;
        out.mWidth = out.mHeight = 3;
        out.mPixels = mPixels;
        out.mSize = sizeof mPixels;
        return true;
    }
    void ReleaseMapImage(int32_t handle) override { mHeld -= handle == 4 ? 1 : 0; }

    int32_t mRefs = 1;
    int32_t mHeld = 0;
    // Three rows of three. Cell (1, 1) is at position 1 x 3 + 1 = 4, which holds 204.
    uint8_t mPixels[9] = {0, 50, 100, 150, 204, 250, 30, 60, 90};
};

class ManagerImageTest : public ManagerTest
{
protected:
    cImageHost mImages;
};

} // namespace

TEST_F(ManagerImageTest, ImageMapsSampleTheRegistrysImages)
{
    // Must come before Load: the maps are made when the collection is added, and they look for
    // their images then.
    mManager->SetResourceRegistry(&mImages);
    RegisterMapDescriptionType();
    auto* heights = new MapDescription;
    heights->mMapId = 0x4444;
    heights->mMapType = MapDescription::kImage8;
    heights->mImageId = uint64_t(3) << 32 | 7;
    mCollection->AddResourceDescription(MapDescription::kResourceType, heights);
    Load();
    IMapInfo* map = mManager->FindMap(0x4444);
    ASSERT_NE(map, nullptr);
    // The image is held from loading on, before BeginUse is called, and stays held until the
    // collection is removed.
    EXPECT_EQ(mImages.mHeld, 1);
    EXPECT_EQ(mManager->GetMapCount(), 1u);
    EXPECT_EQ(mManager->CountMapsWithImages(), 1u);
    map->BeginUse();
    // The centre of -1..1 is cell (1, 1): 204 / 255.
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(map->SampleValue(centre), 0.8f);
    map->EndUse();
    ASSERT_TRUE(mManager->RemoveCollection(mCollection));
    EXPECT_EQ(mImages.mHeld, 0); // the map let its image go
}
