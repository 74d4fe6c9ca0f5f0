// Attachments from markers, keys, effect lists and loot; effect events and the bounded effect
// lists.

#include "graphics/objects/hub/tests/ObjectGraphicsTestSupport.h"

#include "graphics/objects/hub/AttachmentCulling.h"
#include "graphics/objects/hub/LootModelMessageHandler.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/FakeGameClient.h"
#include "audio/game/ISoundSystem.h"
#include "client/audio/SoundCommands.h"
#include "client/creatures/CreatureController.h"
#include "client/feedback/ClientFeedback.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/InteractableRecords.h"
#include "data/descriptors/tables/LevelGraphics.h"
#include "data/descriptors/tables/LevelLights.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "simulator/assets/Asset.h"
#include "data/descriptors/TypeRegistry.h"
#include "graphics/renderers/models/Animation.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/renderers/models/tests/AnimationTestSupport.h"
#include "simulator/assets/AssetCatalog.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/time/ProgramRand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>

using namespace HubTest;
using namespace ObjectGraphics;

namespace {

// Builds markers, nouns, effect lists and server events by hand, passes them to the hub and checks
// the attachments, effects and sounds that result. Id hashes a name without regard to case, giving
// the keys that the records and the expected log lines share. MarkerTest holds the common world: a
// scene, recording attachment objects that log what they are asked to make, and lists that keep
// records in place while assets point at them. EventTest plays events through that hub, and
// BoundedListTest works on effect lists of its own. Many tests make an object, empty its graphics
// record with Bare, build or play something, then read the attachments through Get.
uint32_t Id(const char* name)
{
    return Zo::StdC::FNV1HashString8NoCase(name);
}

class MarkerTest : public HubFixture
{
protected:
    // GoogleTest calls this once per suite, and the suites derived from this fixture inherit it,
    // so InitTypeDescriptors has to bear several calls in one run.
    static void SetUpTestSuite() { OV::InitTypeDescriptors(); }
    void SetUp() override
    {
        // The catalog opens before the base fixture and closes after it in TearDown, so it is
        // there for the whole life of whatever the base sets up.
        OV::AssetCatalog::Init({});
        HubFixture::SetUp();
        // The lambda is called on the spot by the parentheses after its body, so AddEffect
        // receives the finished record and not a function.
        AddEffect("spark", [] {
            Plexa::EffectRecord record;
            record.mComponents = {PlexaTest::Entry(3)};
            return record;
        }());
        AddEffect("broken_effect", [] {
            Plexa::EffectRecord record;
            record.mComponents = {PlexaTest::Entry(4)};
            return record;
        }());
        Load();
        MakeHub();
        mHub->SetScene(&mScene);
        mHub->SetAttachmentObjects(&mObjects);
        mHub->SetFrameNumber(100);
        mHub->Activate(0); // the effects world runs its effects' components
    }
    void TearDown() override
    {
        // The hub goes first, then the assets lose their data pointers, and the catalog shuts down
        // last. The records belong to the fixture or were locals of the test body, so the catalog
        // must not be left pointing at them.
        DestroyHub();
        for (OV::cAsset* asset : mAssets)
            asset->mData = nullptr;
        HubFixture::TearDown();
        OV::AssetCatalog::Shutdown();
    }
    // Registers a record that the test owns under a catalog name. kAssetDataNone says that the
    // catalog does not own the data, and mAssets remembers the asset so that TearDown can clear
    // its pointer. The record has to live as long as the test uses the asset.
    OV::cAsset* Asset(const char* name, void* record)
    {
        OV::cAsset* asset = OV::AssetCatalog::CreateAsset(name);
        EXPECT_NE(asset, nullptr) << name;
        asset->mData = record;
        asset->mDataOwner = OV::kAssetDataNone;
        mAssets.push_back(asset);
        return asset;
    }
    // A record without attachments.
    cGameObjectGraphics& Bare(cGameObject& object)
    {
        // Creating graphics gives even an object without a noun a look, the cylinder, so the
        // attachments have to be removed to get an empty record with a valid handle.
        cGameObjectGraphics* record = mHub->CreateObjectGraphics(object);
        // This loop ends only because these arguments take the attachment out of the list at once.
        // One that was left to fade would stay at the back and be found again.
        while (!record->mAttachments.Empty())
            mHub->DestroyAttachment(record->mAttachments.Back(), true, false);
        return *record;
    }
    cGraphicsAttachments& Get(uint32_t handle)
    {
        cGraphicsAttachments* a = mHub->GetAttachment(handle);
        EXPECT_NE(a, nullptr);
        return *a;
    }
    // An effect-list asset of one entry, the entry's hardpoint at its index.
    OV::cEffectEventData& EffectList(const char* name, const char* effect, OV::cAsset*& out)
    {
        // The caller gets the entry back by reference so that it can add hardpoints or shake
        // values after the asset exists.
        auto* entry = ArenaNew<OV::cEffectEventData>();
        entry->mNameKey.mInstance = Id(effect);
        // A std::list leaves its elements in place as it grows, so assets from earlier calls keep
        // valid pointers. The new definition stays at the back until the next call, which is how
        // the sound tests find it to add their audio.
        mDefinitions.emplace_back();
        mDefinitions.back().mEffects.Set(entry);
        mDefinitions.back().mEffectsCount = 1;
        out = Asset(name, &mDefinitions.back());
        return *entry;
    }
    // In the event tests an entry whose object hardpoint is attached joins the object's
    // attachments, while an entry without a hardpoint plays as a free effect. The body cap matters
    // for kAttachBodyPart, where it says which parts match.
    OV::cHardpointInfo* Hardpoint(int32_t type, int32_t bodyCap, bool attached)
    {
        auto* hardpoint = ArenaNew<OV::cHardpointInfo>();
        hardpoint->mType = type;
        hardpoint->mBodyCap = bodyCap;
        hardpoint->mAttached = attached;
        return hardpoint;
    }
    cFakeCreature& NewCreature() { return mCreatures.emplace_back(mAnimations); }
    // Makes a creature attachment by hand, without going through a noun. The controller stores a
    // bare pointer, so the reference to the creature is taken explicitly just before.
    cGraphicsAttachments& Creature(cGameObjectGraphics& record, cFakeCreature& creature)
    {
        cGraphicsAttachments* a = mHub->NewAttachment(record.mHandle);
        auto* controller = new cCreatureController();
        creature.AddRef();
        controller->mCreature = &creature;
        a->mKind = kKindCreature;
        a->mObject = controller;
        return *a;
    }
    // The started instances of the named effect in the hub's effects world.
    std::vector<Plexa::cVisualEffect*> Playing(const char* name)
    {
        struct cFind
        {
            uint32_t mId;
            std::vector<Plexa::cVisualEffect*> mFound;
        } find{Id(name), {}};
        // The callback captures nothing; the id goes in and the matches come out through the user
        // pointer, which is the local struct above.
        mHub->GetEffectsWorld()->ForEachEffect(
            [](Plexa::cVisualEffect* effect, void* user) {
                auto* f = static_cast<cFind*>(user);
                // An effect can be in the world without playing, so the name alone is not enough
                // for a match.
                if (effect->mNameId == f->mId && effect->IsActive())
                    f->mFound.push_back(effect);
            },
            &find, -1);
        return find.mFound;
    }

    cTestScene mScene;
    cRecordingObjects mObjects;
    cFakeAnimManager mAnimations;
    // Lists and not vectors for creatures, nouns and definitions: tests keep references to
    // elements and assets keep pointers to them while more are added, and a growing vector would
    // move them.
    std::list<cFakeCreature> mCreatures;
    std::vector<OV::cAsset*> mAssets;
    std::list<OV::Noun> mNouns;
    std::list<OV::ServerEventDef> mDefinitions;
};

// A marker's own position and scale count only when it is a child. The same marker, at (5, 6, 7)
// with scale 2, is built once as top level, giving position 0 and scale 1, and once as a child,
// giving 5, 7 and 2.
TEST_F(MarkerTest, ATopLevelMarkerSitsAtTheObjectWhateverItsPos)
{
    cGameObject& object = mScene.Add(1, 2, 3);
    cGameObjectGraphics& record = Bare(object);
    OV::cTarnMarker marker{};
    marker.mPos = {5, 6, 7};
    marker.mScale = 2.0f;
    const uint32_t top = mHub->BuildMarkerAttachment(record.mHandle, marker, 0, &object, false, 0);
    ASSERT_NE(top, 0u);
    EXPECT_EQ(Get(top).mLocal.mPosition[0], 0.0f);
    EXPECT_EQ(Get(top).mLocal.mScale, 1.0f);
    EXPECT_EQ(Get(top).mKind, kKindModel);
    EXPECT_EQ(mObjects.mLog.back(), "make model " + std::to_string(Id("cylinder")) + " " + std::to_string(Id("builtins")))
        << "a noun without model and effect key shows the cylinder";
    // The true and the 1 make this build a child one level down; the first build passed false and
    // 0.
    const uint32_t child = mHub->BuildMarkerAttachment(record.mHandle, marker, 0, &object, true, 1);
    EXPECT_EQ(Get(child).mLocal.mPosition[0], 5.0f);
    EXPECT_EQ(Get(child).mLocal.mPosition[2], 7.0f);
    EXPECT_EQ(Get(child).mLocal.mScale, 2.0f);
}

TEST_F(MarkerTest, DecalDataWithAPointLightMakesADecalOnly)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cGameObjectGraphics& record = Bare(object);
    // Bare has already made and destroyed the object's default look, so the log is emptied before
    // a comparison that expects exactly one line.
    mObjects.mLog.clear();
    OV::cTarnMarker marker{};
    auto* decal = ArenaNew<OV::cDecalData>();
    decal->mSize = {1.5f, 2.5f, 3.5f};
    marker.mDecalData.Set(decal);
    // The light data is set as well, so the single line "make decal" shows that the decal takes
    // precedence and no light is made beside it.
    marker.mPointLightData.Set(ArenaNew<OV::cPointLightData>());
    const uint32_t handle = mHub->BuildMarkerAttachment(record.mHandle, marker, 0, &object, false, 0);
    EXPECT_EQ(Get(handle).mKind, kKindDecal);
    EXPECT_EQ(mObjects.mLog, (std::vector<std::string>{"make decal"}));
    float size;
    // The bytes are copied into a float because reading them through a cast pointer of another
    // type would be undefined. Index 1 is the second size component, 2.5.
    std::memcpy(&size, &Get(handle).mDecal[1], sizeof size);
    EXPECT_EQ(size, 2.5f);
    // The light alone makes a light with the marker's wind.
    OV::cTarnMarker lit{};
    auto* light = ArenaNew<OV::cPointLightData>();
    light->mWind_blown = true;
    light->mWind_flex = 0.5f;
    lit.mPointLightData.Set(light);
    const uint32_t lamp = mHub->BuildMarkerAttachment(record.mHandle, lit, 0, &object, false, 0);
    EXPECT_EQ(Get(lamp).mKind, kKindLight);
    EXPECT_EQ(Get(lamp).mWindBlown, 1);
    EXPECT_EQ(Get(lamp).mWindFlex, 0.5f);
    EXPECT_EQ(mObjects.mLog.back(), "make light 1 ");
}

TEST_F(MarkerTest, AnUnknownModelKeyGivesTheBuiltInSphere)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    OV::Noun& noun = mNouns.emplace_back();
    // Zeroed as a whole, so that references and keys the test does not set count as absent. The
    // cast to void* keeps compilers from warning about memset on a class type.
    std::memset(static_cast<void*>(&noun), 0, sizeof noun);
    noun.mModelKeyKey = {0x1234, 0, 0x99};
    object.mNoun = Asset("Thing.Noun", &noun);
    // The recording objects now answer that this model does not exist. The hub has to notice and
    // ask again for the built-in sphere, which is why the test looks at the last log line.
    mObjects.mMissingModels = {0x1234};
    cGameObjectGraphics& record = *mHub->CreateObjectGraphics(object);
    ASSERT_EQ(record.mAttachments.Size(), 1u);
    EXPECT_EQ(Get(record.mAttachments[0]).mKind, kKindModel);
    EXPECT_EQ(mObjects.mLog.back(), "make model " + std::to_string(Id("sphere")) + " " + std::to_string(Id("builtins")));
    // A "null" key makes nothing and the attachment goes.
    OV::Noun& empty = mNouns.emplace_back();
    std::memset(static_cast<void*>(&empty), 0, sizeof empty);
    empty.mModelKeyKey = {Id("null"), 0, 0};
    OV::cTarnMarker marker{};
    marker.mNounDef.SetOffset(OV::AssetCatalog::SlotOf(Asset("Null.Noun", &empty)));
    EXPECT_EQ(mHub->BuildMarkerAttachment(record.mHandle, marker, 0, &object, false, 0), 0u);
    // Still one: the attachment begun for the null key was removed again and not left empty in the
    // record.
    EXPECT_EQ(record.mAttachments.Size(), 1u);
}

TEST_F(MarkerTest, ANounWithChildMarkersBuildsAGroupAndStopsBeyondSixteenLevels)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cGameObjectGraphics& record = Bare(object);
    auto* children = ArenaNew<OV::cTarnMarker>(2);
    children[0].mPos = {1, 0, 0};
    children[0].mScale = 1.0f;
    children[1].mPos = {0, 2, 0};
    children[1].mScale = 1.0f;
    OV::Markerset set{};
    set.mMarkers.Set(children);
    set.mMarkersCount = 2;
    OV::Noun& noun = mNouns.emplace_back();
    std::memset(static_cast<void*>(&noun), 0, sizeof noun);
    // The prefab is reached through the catalog slot of a marker set, so showing this noun means
    // building the markers of that set under one group.
    noun.mPrefab.SetOffset(OV::AssetCatalog::SlotOf(Asset("Set.Markerset", &set)));
    OV::cTarnMarker marker{};
    marker.mNounDef.SetOffset(OV::AssetCatalog::SlotOf(Asset("Grouped.Noun", &noun)));
    const uint32_t group = mHub->BuildMarkerAttachment(record.mHandle, marker, 0, &object, false, 0);
    // The group comes first, then one attachment for each of the two children. The children name
    // the group as their parent but keep the record as their owner.
    ASSERT_EQ(record.mAttachments.Size(), 3u);
    EXPECT_EQ(Get(group).mKind, kKindGroup);
    for (uint32_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ(Get(record.mAttachments[i]).mParent, group);
        EXPECT_EQ(Get(record.mAttachments[i]).mOwner, record.mHandle);
    }
    // Children keep their own positions, here the 2 of (0, 2, 0), relative to the group.
    EXPECT_EQ(Get(record.mAttachments[2]).mLocal.mPosition[1], 2.0f);
    // A noun that lists itself: 17 groups (depths 0 to 16), then one line.
    auto* self = ArenaNew<OV::cTarnMarker>();
    OV::Markerset loop{};
    loop.mMarkers.Set(self);
    loop.mMarkersCount = 1;
    OV::Noun& looped = mNouns.emplace_back();
    std::memset(static_cast<void*>(&looped), 0, sizeof looped);
    looped.mPrefab.SetOffset(OV::AssetCatalog::SlotOf(Asset("Loop.Markerset", &loop)));
    // Closes the loop: this marker shows the noun whose prefab contains this marker. It can be set
    // only now, because the slot exists once the noun's asset has been made.
    self->mNounDef.SetOffset(OV::AssetCatalog::SlotOf(Asset("Looped.Noun", &looped)));
    cGameObjectGraphics& other = Bare(mScene.Add(0, 0, 0));
    AppLogCapture(true);
    // The log may hold earlier lines, so its length is taken first and only what this one build
    // adds is compared.
    const size_t lines = AppLogLines().size();
    // Reaching the depth limit does not fail the whole build: the outermost group is still
    // answered as a nonzero handle, and only the innermost marker is left out.
    EXPECT_NE(mHub->BuildMarkerAttachment(other.mHandle, *self, 0, &object, false, 0), 0u);
    const std::vector<std::string> logged(AppLogLines().begin() + long(lines), AppLogLines().end());
    AppLogCapture(false);
    EXPECT_EQ(other.mAttachments.Size(), 17u);
    EXPECT_EQ(logged.size(), 1u);
}

// Name ids of the states below (FNV-1, lower case), worked out apart from the program.
constexpr uint32_t kClosedId = 0xB38ADFE1; // "closed"
constexpr uint32_t kOpenId = 0xB71D2CB1;   // "open"
constexpr uint32_t kBrokenId = 0x0DC84B92; // "broken"
constexpr uint32_t kRubbleId = 0x11161837; // "rubble"
constexpr uint32_t kAjarId = 0xC7CB0111;   // "ajar", named by no state

// Each case shows the same door on a new object. A nonzero id picks the state of that name, or the
// noun's own model if no state has it. Id 0 takes the placing marker's default, then the noun's
// default, then the noun's own model.
TEST_F(MarkerTest, TheShownStateIsTheNounsStateNamedByTheIdOrElseTheDefaults)
{
    // A door noun with four named states; its own model 0xA0, the states' 0xA1 to 0xA3 and a
    // prefab of one plain marker for "rubble".
    auto* single = ArenaNew<OV::cTarnMarker>();
    single->mScale = 1.0f;
    OV::Markerset rubble{};
    rubble.mMarkers.Set(single);
    rubble.mMarkersCount = 1;
    const uint32_t rubbleSlot = OV::AssetCatalog::SlotOf(Asset("Rubble.Markerset", &rubble));
    auto* entries = ArenaNew<OV::cGameObjectGfxStateData>(4);
    const uint32_t names[4] = {kClosedId, kOpenId, kBrokenId, kRubbleId};
    // The first three states get models of their own; the fourth is left without one because its
    // prefab is what it shows.
    for (uint32_t i = 0; i < 3; ++i)
        entries[i].mModelKey = {0xA1 + i, 0, 0x99};
    for (uint32_t i = 0; i < 4; ++i)
        entries[i].mNameKey.mInstance = names[i];
    entries[3].mPrefab.SetOffset(rubbleSlot);
    auto* states = ArenaNew<OV::cGameObjectGfxStates>();
    states->mState.Set(entries);
    states->mStateCount = 4;
    auto* nounDefault = ArenaNew<OV::GameObjectGfxStateTuning>();
    nounDefault->mNameKey.mInstance = kClosedId;
    auto* markerDefault = ArenaNew<OV::GameObjectGfxStateTuning>();
    markerDefault->mNameKey.mInstance = kOpenId;
    OV::Noun& noun = mNouns.emplace_back();
    std::memset(static_cast<void*>(&noun), 0, sizeof noun);
    noun.mModelKeyKey = {0xA0, 0, 0x99};
    noun.mGfxStates.Set(states);
    const uint32_t nounSlot = OV::AssetCatalog::SlotOf(Asset("Door.Noun", &noun));

    struct cCase
    {
        const char* mWhat;
        uint32_t mState;
        bool mMarkerDefault;
        bool mNounDefault;
        uint32_t mModel; // 0: the rubble group
    };
    // The third case tells ids from list positions: position 1 is "open" and would show 0xA2, but
    // as an id 1 names no state, so the noun's own 0xA0 is expected.
    const cCase cases[] = {
        {"a named state at its place in the list", kBrokenId, true, true, 0xA3},
        {"the first named state", kClosedId, true, true, 0xA1},
        {"a state id is not an index", 1, false, false, 0xA0},
        {"an unknown id shows the noun's own model", kAjarId, true, true, 0xA0},
        {"id 0: the placing marker's default", 0, true, true, 0xA2},
        {"id 0 without one: the noun's default", 0, false, true, 0xA1},
        {"id 0 without defaults: the noun's own model", 0, false, false, 0xA0},
        {"a state with a prefab shows its markers", kRubbleId, false, false, 0},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // The noun is shared by all the cases, so its default is set or cleared each time. One
        // left from the case before would answer for id 0.
        noun.mComponentData.mDefaultGfxState.Set(c.mNounDefault ? nounDefault : nullptr);
        OV::cTarnMarker marker{};
        marker.mNounDef.SetOffset(nounSlot);
        marker.mComponentData.mDefaultGfxState.Set(c.mMarkerDefault ? markerDefault : nullptr);
        cGameObject& object = mScene.Add(0, 0, 0);
        cGameObjectGraphics& record = Bare(object);
        // Emptied after Bare and before the build, so that the log holds nothing but the model
        // this case asks for.
        mObjects.mLog.clear();
        const uint32_t handle = mHub->BuildMarkerAttachment(record.mHandle, marker, c.mState, &object, false, 0);
        ASSERT_NE(handle, 0u);
        if (c.mModel == 0)
        {
            // A state with a prefab has no single model to compare, so the case is settled by the
            // kind and the number of attachments.
            EXPECT_EQ(Get(handle).mKind, kKindGroup);
            EXPECT_EQ(record.mAttachments.Size(), 2u) << "the group and its one marker";
            continue;
        }
        EXPECT_EQ(Get(handle).mKind, kKindModel);
        // 153 is 0x99, the last value of the model key, written in decimal.
        EXPECT_EQ(mObjects.mLog, (std::vector<std::string>{"make model " + std::to_string(c.mModel) + " 153"}));
    }
}

// The clock is made of functions that capture nothing, so the time a test sets has to live outside
// the test body.
uint64_t gSimulationMs = 0;
// Only the third function is given, and it answers whatever a test last stored in gSimulationMs.
// Time therefore stands still between the steps and the expected start times are exact.
const cGameGraphicsClock kMsClock = {nullptr, nullptr, [] { return gSimulationMs; }};

// Follows one clip through its timing: time in the clip is (now - start) x rate, wrapped by the
// clip's length. The default state brings its own start offset and rate from the tuning; a state
// set on the object plays from the object's start time at rate 1.
TEST_F(MarkerTest, ARendererModelPlaysItsShownStatesAnimationFromTheStatesStart)
{
    constexpr uint32_t kSwingClip = 0x5151;
    constexpr uint32_t kRendererModelType = 0x72047DE2;
    auto* entry = ArenaNew<OV::cGameObjectGfxStateData>();
    entry->mNameKey.mInstance = kOpenId;
    entry->mAnimationKey.mInstance = kSwingClip;
    entry->mAnimationLoops = true;
    auto* states = ArenaNew<OV::cGameObjectGfxStates>();
    states->mState.Set(entry);
    states->mStateCount = 1;
    auto* tuning = ArenaNew<OV::GameObjectGfxStateTuning>();
    tuning->mNameKey.mInstance = kOpenId;
    tuning->mAnimationStartTime = 0.5f;
    tuning->mAnimationRate = 2.0f;
    OV::Noun& noun = mNouns.emplace_back();
    std::memset(static_cast<void*>(&noun), 0, sizeof noun);
    // The key's second value is what makes this a renderer model; the same kind of key with 0
    // there gives an ordinary model in the tests above.
    noun.mModelKeyKey = {0xB0, kRendererModelType, 0x99};
    noun.mGfxStates.Set(states);
    noun.mComponentData.mDefaultGfxState.Set(tuning);
    cGameObject& object = mScene.Add(0, 0, 0);
    object.mNoun = Asset("Gate.Noun", &noun);
    // State 0 with start 0 means nothing has been shown yet, so creating the graphics picks the
    // noun's default and writes the start time into the object.
    object.mGraphicsState = 0;
    object.mGraphicsStateStartTimeMs = 0;
    cGameGraphics::SetClock(&kMsClock);
    gSimulationMs = 10000;
    cGameObjectGraphics& record = *mHub->CreateObjectGraphics(object);
    ASSERT_EQ(record.mAttachments.Size(), 1u);
    cGraphicsAttachments& a = Get(record.mAttachments[0]);
    ASSERT_EQ(a.mKind, kKindRendererModel);
    // Showing the default: 0.5 s into the animation at rate 2 is 250 ms before now.
    EXPECT_EQ(object.mGraphicsStateStartTimeMs, 9750u);
    gSimulationMs = 10100;
    mHub->CreateObjectGraphics(object);
    // Setting the start a second time would give 10100 - 250 = 9850.
    EXPECT_EQ(object.mGraphicsStateStartTimeMs, 9750u) << "only the first showing sets the start";
    cTestObject& model = cRecordingObjects::Of(Get(record.mAttachments[0]).mObject);
    // The fake answers as a loaded model that holds the swing clip, 1.2 s long. The last step
    // changes its clip id to turn it into a model without that clip.
    model.mLoaded = true;
    model.mClipId = kSwingClip;
    model.mClipLength = 1.2f;
    model.mHasSphere = true;
    record.mLastCollectedFrame = mHub->GetFrameNumber(); // collected this frame: it updates
    // 850 ms at rate 2 is 1.7 s, wrapped by 1.2 to 0.5; the start moves up to 250 ms before now.
    gSimulationMs = 10600;
    mHub->UpdateAttachment(Get(record.mAttachments[0]), 0.033f);
    EXPECT_NEAR(model.mClipTime, 0.5f, 1e-5f);
    // 10600 - 250. With the finished cycle taken out of the start, the same sum gives 250 ms x 2 =
    // 0.5 s again without wrapping.
    EXPECT_EQ(object.mGraphicsStateStartTimeMs, 10350u);
    // The object's own state plays at rate 1: 600 ms is 0.6 s, within the first cycle.
    object.mGraphicsState = kOpenId;
    // The time now counts from here: 10600 - 10000 = 600 ms. The default's rate of 2 must not
    // apply any more, or the clip would be at 1.2 s.
    object.mGraphicsStateStartTimeMs = 10000;
    mHub->UpdateAttachment(Get(record.mAttachments[0]), 0.033f);
    EXPECT_NEAR(model.mClipTime, 0.6f, 1e-5f);
    // The clip has not wrapped, so the start the object was given stays as it is.
    EXPECT_EQ(object.mGraphicsStateStartTimeMs, 10000u);
    // A state without that clip in the model leaves the model's own animation.
    model.mClipTime = -1.0f;
    model.mClipId = 0x6262;
    mHub->UpdateAttachment(Get(record.mAttachments[0]), 0.033f);
    // No update produces -1, so finding it unchanged shows that the clip time was not written at
    // all.
    EXPECT_EQ(model.mClipTime, -1.0f);
    // The clock is set on the class and not on this hub, so it is taken off before other tests
    // run.
    cGameGraphics::SetClock(nullptr);
}

// What an attachment shows is worked out once and kept, which saves a marker lookup per frame. The
// kept answer must go when the object's state changes, or the model would go on playing the old
// clip.
TEST_F(MarkerTest, TheShownStateIsKeptFromFrameToFrameAndAStateChangeIsPickedUp)
{
    constexpr uint32_t kRendererModelType = 0x72047DE2;
    constexpr uint32_t kSwingClip = 0x5151, kShutClip = 0x6262;
    auto* entries = ArenaNew<OV::cGameObjectGfxStateData>(2);
    entries[0].mNameKey.mInstance = kOpenId;
    entries[0].mAnimationKey.mInstance = kSwingClip;
    entries[1].mNameKey.mInstance = kClosedId;
    entries[1].mAnimationKey.mInstance = kShutClip;
    auto* states = ArenaNew<OV::cGameObjectGfxStates>();
    states->mState.Set(entries);
    states->mStateCount = 2;
    OV::Noun& noun = mNouns.emplace_back();
    std::memset(static_cast<void*>(&noun), 0, sizeof noun);
    noun.mModelKeyKey = {0xB0, kRendererModelType, 0x99};
    noun.mGfxStates.Set(states);
    cGameObject& object = mScene.Add(0, 0, 0);
    object.mNoun = Asset("Door.Noun", &noun);
    object.mGraphicsState = kOpenId;
    object.mGraphicsStateStartTimeMs = 10000;
    cGameGraphics::SetClock(&kMsClock);
    // Fetches the object's one model and marks it loaded and collected this frame, so that an
    // update acts on it. The written return type matters: without it the lambda would return a
    // copy and the settings would never reach the real object.
    const auto model = [&]() -> cTestObject& {
        cGameObjectGraphics& record = *mHub->GraphicsOf(object);
        EXPECT_EQ(record.mAttachments.Size(), 1u);
        cTestObject& shown = cRecordingObjects::Of(Get(record.mAttachments[0]).mObject);
        shown.mLoaded = true;
        shown.mHasSphere = true;
        record.mLastCollectedFrame = mHub->GetFrameNumber();
        return shown;
    };
    // Looks the attachment up again on each call, because the state change in the middle of the
    // test replaces it.
    const auto update = [&](uint64_t ms) {
        gSimulationMs = ms;
        mHub->UpdateAttachment(Get(mHub->GraphicsOf(object)->mAttachments[0]), 0.033f);
    };
    gSimulationMs = 10000;
    ASSERT_NE(mHub->CreateObjectGraphics(object), nullptr);
    cTestObject& open = model();
    open.mClipId = kSwingClip;
    open.mClipLength = 10.0f;
    // Three frames at rate 1 from the state's start: 0.6, 0.7 and 0.8 s, the placing marker
    // looked up by none of them.
    const uint32_t lookups = mScene.mMarkerLookups;
    update(10600);
    EXPECT_NEAR(open.mClipTime, 0.6f, 1e-5f);
    update(10700);
    update(10800);
    EXPECT_NEAR(open.mClipTime, 0.8f, 1e-5f);
    EXPECT_EQ(mScene.mMarkerLookups, lookups);
    // The state changes: the look is rebuilt and its model plays the new state's clip from the
    // new start, 500 ms in.
    mHub->OnNetworkObjectState(object, kClosedId, 11000);
    // Fetched anew, as the rebuilt look has a model of its own; the clip id and length set on the
    // first one do not apply to it.
    cTestObject& shut = model();
    shut.mClipId = kShutClip;
    shut.mClipLength = 10.0f;
    update(11500);
    EXPECT_NEAR(shut.mClipTime, 0.5f, 1e-5f);
    // A model holding only the old state's clip shows nothing of it now.
    shut.mClipId = kSwingClip;
    shut.mClipTime = -1.0f;
    update(11600);
    // Both states exist on the noun, so an answer kept from "open" would have found the swing clip
    // and overwritten the -1.
    EXPECT_EQ(shut.mClipTime, -1.0f);
    cGameGraphics::SetClock(nullptr);
}

// Checks how a clip id is turned into a clip of the animation, its length in seconds and its time.
TEST_F(MarkerTest, TheShippedObjectsShowARendererModelsClipByIdAtTheTime)
{
    // Two clips of 45 and 60 frames at 30 a second; the second has id 9.
    AnimModelDesc desc;
    desc.nodes = {AnimNode(-1)};
    desc.clips = {{"walk", 7, 45, {}}, {"swing", 9, 60, {}}};
    cGameModelAsset* asset = MakeAnimatedAsset(desc);
    // The model only points at the animation, so the test holds a reference of its own for as long
    // as the model is in use.
    auto* animation = new Animation(asset);
    animation->AddRef();
    cModel model{};
    model.mAnimation = animation;
    // These are the objects the hub uses outside the tests, not the recording ones of the fixture,
    // so the real lookup by id is run.
    std::unique_ptr<IAttachmentObjects> shipped(MakeHubAttachmentObjects(*mHub));
    float length = 0.0f;
    EXPECT_TRUE(shipped->GetRendererModelClip(&model, 9, length));
    // 60 frames / 30 = 2 s. Picking the first clip by mistake would give 45 / 30 = 1.5.
    EXPECT_EQ(length, 2.0f);
    EXPECT_FALSE(shipped->GetRendererModelClip(&model, 8, length));
    shipped->SetRendererModelClipTime(&model, 9, 0.75f);
    // mClip is the position in the clip list, not the id: id 9 is the second clip, so 1.
    EXPECT_EQ(animation->mClip, 1);
    EXPECT_EQ(animation->mTime, 0.75f);
    shipped->SetRendererModelClipTime(&model, 8, 0.25f);
    EXPECT_EQ(animation->mClip, 1) << "an unknown clip changes nothing";
    EXPECT_EQ(animation->mTime, 0.75f);
    // The model lets go before the animation is released, so it never points at freed memory. The
    // asset goes last, since the animation was made from it.
    model.mAnimation = nullptr;
    animation->Release();
    asset->Release();
}

TEST_F(MarkerTest, AFullLightPoolDestroysTheAttachmentAndAnswersZero)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cGameObjectGraphics& record = Bare(object);
    OV::cTarnMarker marker{};
    auto* parallel = ArenaNew<OV::cParallelLightData>();
    // An arbitrary value to recognise: finding it in the attachment's light record shows that the
    // record was filled from the marker's data.
    parallel->mRadius = 7.0f;
    marker.mParallelLightData.Set(parallel);
    const uint32_t first = mHub->BuildMarkerAttachment(record.mHandle, marker, 0, &object, false, 0);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(static_cast<cLightRecord*>(Get(first).mObject)->mData.mRadius, 7.0f);
    // Uses up the rest of the pool, whatever its size, by allocating until the answer is null.
    // These records belong to no attachment.
    while (mHub->AllocLightRecord())
    {
    }
    // The attachment exists before its light record is asked for, so a refusal has to undo it. The
    // handle is 0 and the count below stays at 1.
    EXPECT_EQ(mHub->BuildMarkerAttachment(record.mHandle, marker, 0, &object, false, 0), 0u);
    EXPECT_EQ(record.mAttachments.Size(), 1u);
    mHub->DestroyAttachment(first, true, false);
    // The pool was full, and destroying the one attachment gives back exactly its own record.
    EXPECT_EQ(mHub->GetLightRecordsInUse(), cGameGraphics::kLightRecords - 1);
}

TEST_F(MarkerTest, WithoutLootPropertiesTheLootEntryHoldsItsDefaults)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    OV::Noun& noun = mNouns.emplace_back();
    std::memset(static_cast<void*>(&noun), 0, sizeof noun);
    // With an effect key and no model key the object's look is an effect, and that is what carries
    // the loot entry.
    noun.mModelEffectKey = {Id("spark"), Id("effect"), 0};
    object.mNoun = Asset("Loot.Noun", &noun);
    OV::cLootData loot{};
    static int sItem = 0;
    loot.mLootItem_rigblockAsset.SetOffset(OV::AssetCatalog::SlotOf(Asset("Blade.LootRigblock", &sItem)));
    object.mLootData = &loot;
    cGameObjectGraphics& record = *mHub->CreateObjectGraphics(object);
    ASSERT_EQ(record.mAttachments.Size(), 1u);
    cGraphicsAttachments& a = Get(record.mAttachments[0]);
    ASSERT_EQ(a.mKind, kKindEffect);
    ASSERT_NE(a.mLoot, nullptr);
    auto* effect = static_cast<Plexa::cVisualEffect*>(a.mObject);
    // The effect holds the same loot object as the attachment, as object parameter 1. The cast
    // makes both sides pointers to the base class, whose address can differ from that of the whole
    // object.
    EXPECT_EQ(effect->GetObjectParam(1), static_cast<Zo::COM::IRefCount*>(a.mLoot));
    EXPECT_EQ(a.mLoot->mOwnerEffect, effect);
    // Without loot properties the factors, scale and size, are 1 and the offsets, tilt, pivot and
    // flags, are 0, so the item is shown unchanged.
    const LootEffectEntry& entry = a.mLoot->mEntry;
    EXPECT_EQ(entry.mScale, 1.0f);
    EXPECT_EQ(entry.mTilt, 0.0f);
    EXPECT_EQ(entry.mPivot[0], 0.0f);
    EXPECT_EQ(entry.mPivot[2], 0.0f);
    EXPECT_EQ(entry.mSize, 1.0f);
    EXPECT_EQ(entry.mFlags, 0u);
    // The graphics are destroyed and the object's pointer is cleared while loot, a local, still
    // exists.
    mHub->DestroyObjectGraphics(object);
    object.mLootData = nullptr;
}

TEST_F(MarkerTest, ATargetOfModeFourWithoutAMatchingPartStaysTheObjects)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cGameObject& target = mScene.Add(5, 0, 0);
    cGameObjectGraphics& record = Bare(object);
    cGameObjectGraphics& targetRecord = Bare(target);
    cFakeCreature& creature = NewCreature();
    // One part with cap 3, then two with cap 4, at positions 1 and 2.
    creature.mParts = {{3, {0, 0, 0}, 0.0f}, {4, {0, 0, 0}, 0.0f}, {4, {0, 0, 0}, 0.0f}};
    Creature(targetRecord, creature);
    OV::cAsset* list = nullptr;
    OV::cEffectEventData& entry = EffectList("hit.ServerEventDef", "spark", list);
    // No part has cap 9. The effect is still made and still aims at the target object; its part is
    // -1, meaning none.
    entry.mSecondaryObjectHardpoint.Set(Hardpoint(kAttachBodyPart, 9, false));
    cGraphicsAttachments* none = mHub->NewEffectEntryAttachment(record, -1, 2, entry, &target);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->mTargetPart, -1);
    EXPECT_EQ(none->mSecondary, target.mHandle);
    EXPECT_EQ(none->mKind, kKindEffect);
    // With matches, one of them at random.
    entry.mSecondaryObjectHardpoint.Get()->mBodyCap = 4;
    // A fixed seed makes the pick repeatable, but the check accepts both matching parts and so
    // does not depend on how the random numbers fall.
    Zo::StdC::SeedProgramRand(1);
    cGraphicsAttachments* one = mHub->NewEffectEntryAttachment(record, -1, 2, entry, &target);
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->mTargetPart == 1 || one->mTargetPart == 2);
}

// A "handle" object's creature is posed when its graphics are made: its first animation control
// at 15 % of its range, 2 + 0.15 x (6 - 2) = 2.6 for a control from 2 to 6. Objects of other
// nouns, and a handle whose creature has no control, are left as they are.
TEST_F(MarkerTest, AHandlesCreatureIsPosedAtFifteenPercentOfItsFirstControl)
{
    OV::Noun& handle = mNouns.emplace_back();
    std::memset(static_cast<void*>(&handle), 0, sizeof handle);
    handle.mNounType = OV::kNounType_Handle;
    OV::Noun& other = mNouns.emplace_back();
    std::memset(static_cast<void*>(&other), 0, sizeof other);
    other.mNounType = OV::kNounType_Creature;
    OV::cAsset* handleAsset = Asset("Lever.Noun", &handle);
    OV::cAsset* otherAsset = Asset("Beast.Noun", &other);

    cGameObject& object = mScene.Add(0, 0, 0);
    object.mNoun = handleAsset;
    cGameObjectGraphics& record = Bare(object);
    cFakeCreature& creature = NewCreature();
    // Two controls, so that posing the wrong one would show: 15 % of the second range would set
    // 11.5.
    creature.mControlRanges = {{2.0f, 6.0f}, {10.0f, 20.0f}};
    Creature(record, creature);
    EXPECT_TRUE(PoseHandleCreature(*mHub, record, object));
    ASSERT_EQ(creature.mControlsSet.size(), 1u);
    EXPECT_EQ(creature.mControlsSet[0].first, 0);
    EXPECT_FLOAT_EQ(creature.mControlsSet[0].second, 2.6f);

    object.mNoun = otherAsset;
    // Creature and controls are the same as before; only the noun's type differs. The unchanged
    // count of one shows that nothing was set.
    EXPECT_FALSE(PoseHandleCreature(*mHub, record, object));
    EXPECT_EQ(creature.mControlsSet.size(), 1u);

    object.mNoun = handleAsset;
    creature.mControlRanges.clear();
    EXPECT_FALSE(PoseHandleCreature(*mHub, record, object));
    EXPECT_EQ(creature.mControlsSet.size(), 1u);
    cGameObject& alone = mScene.Add(1, 0, 0);
    alone.mNoun = handleAsset;
    // The noun is a handle but the record has no creature attached at all, which must answer false
    // like a creature without controls.
    EXPECT_FALSE(PoseHandleCreature(*mHub, Bare(alone), alone));
}

// The tag marks the attachments that one list made. Attaching a list under a tag already in use
// retires the earlier group, so an effect can be renewed without two of them staying on.
TEST_F(MarkerTest, AnEffectListReplacesItsGroupAndAttachesByHardpoint)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cGameObjectGraphics& record = Bare(object);
    OV::cAsset* list = nullptr;
    OV::cEffectEventData& entry = EffectList("glow.ServerEventDef", "spark", list);
    entry.mObjectHardpoint.Set(Hardpoint(kAttachTop, 0, true));
    mHub->AttachEffectList(object, 4, list);
    ASSERT_EQ(record.mAttachments.Size(), 1u);
    cGraphicsAttachments& a = Get(record.mAttachments[0]);
    EXPECT_EQ(a.mGroupTag, 4);
    EXPECT_EQ(a.mAttachPoint.mMode, kAttachTop);
    EXPECT_EQ(a.mNoScale, 1) << "the entry does not scale with the object";
    // Again: the old one fades out (dying), the new one joins.
    mHub->AttachEffectList(object, 4, list);
    ASSERT_EQ(record.mAttachments.Size(), 2u);
    EXPECT_EQ(Get(record.mAttachments[0]).mDying, 1u);
    // With true the whole group goes at once, the fading attachment as well as the new one, and
    // nothing is left to wait for.
    mHub->ShowAttachmentGroup(record, 4, true);
    EXPECT_TRUE(record.mAttachments.Empty());
}

TEST_F(MarkerTest, AllSixteenEffectSlotsAreAttachedWithTheirTags)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    OV::cAsset* list = nullptr;
    EffectList("slot.ServerEventDef", "spark", list);
    // The slots all name one list, so only the tags can show which slot an attachment came from.
    for (cEffectSlot& slot : object.mEffectSlots)
        slot.mEffectAsset = OV::AssetCatalog::SlotOf(list);
    cGameObjectGraphics& record = *mHub->CreateObjectGraphics(object);
    // The cylinder of the look, then one effect per slot tagged slot + 1.
    ASSERT_EQ(record.mAttachments.Size(), 17u);
    std::vector<int> tags;
    // Starts at 1 to step over the cylinder, which belongs to the look and not to a slot.
    for (uint32_t i = 1; i < record.mAttachments.Size(); ++i)
        tags.push_back(Get(record.mAttachments[i]).mGroupTag);
    std::vector<int> expected;
    for (int tag = 1; tag <= 16; ++tag)
        expected.push_back(tag);
    EXPECT_EQ(tags, expected);
}

// Effect events.

class EventTest : public MarkerTest
{
protected:
    OV::ServerEvent Event(const cGameObject* object)
    {
        // Everything is zero except the orientation, where w = 1 makes the rotation that turns
        // nothing. An object id of 0 stands for no object.
        OV::ServerEvent event{};
        event.mOrientation.w = 1.0f;
        event.mObjectId = object ? object->mHandle : 0;
        return event;
    }
};

TEST_F(EventTest, RemovalOfSlotZeroOrSeventeenDoesNothing)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cGameObjectGraphics& record = Bare(object);
    OV::cAsset* list = nullptr;
    EffectList("aura.ServerEventDef", "spark", list);
    for (uint8_t tag : {0, 3, 17})
    {
        mHub->AttachEffectList(object, tag, list);
        // Tag t belongs to slot t - 1, so 3 marks slot 2. Tags 0 and 17 have no slot and mark the
        // nearest ones, 0 and 15, to catch an index that is clamped or runs over. The 5 is only a
        // nonzero value to find again.
        object.mEffectSlots[tag == 17 ? 15 : (tag == 0 ? 0 : tag - 1)].mEffectAsset = 5;
    }
    ASSERT_EQ(record.mAttachments.Size(), 3u);
    OV::ServerEvent event = Event(&object);
    event.mBRemove = true;
    // A hard stop removes the attachment at once, so the count can be checked straight after the
    // event without waiting for a fade.
    event.mBHardStop = true;
    for (uint8_t index : {0, 17})
    {
        event.mObjectFxIndex = index;
        mHub->PlayServerEvent(event, 0);
        EXPECT_EQ(record.mAttachments.Size(), 3u) << int(index);
    }
    EXPECT_EQ(object.mEffectSlots[0].mEffectAsset, 5u);
    EXPECT_EQ(object.mEffectSlots[15].mEffectAsset, 5u);
    // An index within range shows that the same event does work: one attachment goes and its slot,
    // 2, is cleared.
    event.mObjectFxIndex = 3;
    mHub->PlayServerEvent(event, 0);
    EXPECT_EQ(record.mAttachments.Size(), 2u);
    EXPECT_EQ(object.mEffectSlots[2].mEffectAsset, 0u);
}

// The tags 17 to 19 follow the 1 to 16 of the object's own effect slots, so a status effect and a
// slot's effect never replace each other.
TEST_F(EventTest, StatusEffectsGoInTheHeadBodyAndFootSlotsOfTheModel)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cGameObjectGraphics& record = Bare(object);
    OV::cAsset* list = nullptr;
    EffectList("poisoned.ServerEventDef", "spark", list);
    const uint32_t effect = OV::AssetCatalog::SlotOf(list);
    // One entry (the spark) in each of the three slots, tagged with the slot.
    for (int32_t slot : {17, 18, 19})
        EXPECT_TRUE(mHub->SetModelStatusEffect(object.mHandle, slot, effect)) << slot;
    ASSERT_EQ(record.mAttachments.Size(), 3u);
    EXPECT_EQ(Get(record.mAttachments[0]).mGroupTag, 17);
    EXPECT_EQ(Get(record.mAttachments[2]).mGroupTag, 19);
    // The same effect again replaces the slot's: the old one fades out, the new one joins.
    EXPECT_TRUE(mHub->SetModelStatusEffect(object.mHandle, 18, effect));
    // Four and not three, because the one fading out stays in the list for now. Both it and the
    // new one carry tag 18.
    ASSERT_EQ(record.mAttachments.Size(), 4u);
    EXPECT_EQ(Get(record.mAttachments[1]).mDying, 1u);
    EXPECT_EQ(Get(record.mAttachments[3]).mGroupTag, 18);
    // 0 clears the foot slot only; slots outside 17 to 19 and missing objects take nothing.
    EXPECT_TRUE(mHub->SetModelStatusEffect(object.mHandle, 19, 0));
    EXPECT_EQ(Get(record.mAttachments[2]).mDying, 1u);
    EXPECT_EQ(Get(record.mAttachments[0]).mDying, 0u);
    const uint32_t before = record.mAttachments.Size();
    EXPECT_FALSE(mHub->SetModelStatusEffect(object.mHandle, 16, effect));
    EXPECT_FALSE(mHub->SetModelStatusEffect(object.mHandle, 20, effect));
    // The scene holds a single object, so a handle 1000 higher belongs to none.
    EXPECT_FALSE(mHub->SetModelStatusEffect(object.mHandle + 1000, 17, effect));
    EXPECT_EQ(record.mAttachments.Size(), before);
}

TEST_F(EventTest, AZeroFacingWithAnOrientationUsesItWithAnObject)
{
    cGameObject& object = mScene.Add(4, 5, 6);
    Bare(object);
    OV::cAsset* list = nullptr;
    EffectList("flash.ServerEventDef", "spark", list);
    OV::ServerEvent event = Event(&object);
    event.mAsset.SetOffset(OV::AssetCatalog::SlotOf(list));
    // A quarter turn about z.
    event.mOrientation = {0.0f, 0.0f, 0.70710678f, 0.70710678f};
    // The 1 marks the event as raised by animation. Such effects are kept in the recent list,
    // where the test can get at them; with 0 this one would not be there.
    mHub->PlayServerEvent(event, 1);
    ASSERT_EQ(mHub->GetRecentEffects().size(), 1u);
    Transform placement;
    mHub->GetRecentEffects()[0]->GetTargetTransform(placement);
    EXPECT_EQ(placement.mPosition[0], 4.0f) << "at the object";
    // The first three rotation values are where the x axis ends up, so after the quarter turn the
    // 1 stands in the second of them.
    EXPECT_NEAR(placement.mRotation[1], 1.0f, 1e-6f) << "x turns to y";
    // Both at rest: the object's own rotation (identity here).
    event.mOrientation = {0, 0, 0, 1};
    mHub->PlayServerEvent(event, 1);
    mHub->GetRecentEffects()[1]->GetTargetTransform(placement);
    EXPECT_NEAR(placement.mRotation[0], 1.0f, 1e-6f);
}

// The combat feedback's events (combat text and the like) carry no place: each shows on its
// object, and one whose object this client does not have shows nowhere (not at the origin).
TEST_F(EventTest, TheFeedbacksEventsShowOnTheirObjectAndNowhereWithoutOne)
{
    cGameObject& object = mScene.Add(4, 5, 6);
    Bare(object);
    OV::cAsset* list = nullptr;
    EffectList("combattext_damage.ServerEventDef", "spark", list);
    const Plexa::cEffectsWorld* world = mHub->GetEffectsWorld();
    ASSERT_NE(world, nullptr);
    cServerEventRecord record;
    record.mDefinition = list;
    record.mDefinitionName = "combattext_damage.ServerEventDef";
    record.mAmount = 90;
    // Pending effects are counted because a new effect waits there until a frame runs, and this
    // test runs none.
    const size_t before = world->GetPending().size();
    // Target 0 names no object and the other handle names one that is not in the scene. Both must
    // leave the pending count alone.
    for (uint32_t target : {0u, object.mHandle + 1000})
    {
        record.mTarget = target;
        mHub->PlayServerEvent(record);
        EXPECT_EQ(world->GetPending().size(), before) << target;
    }
    record.mTarget = object.mHandle;
    mHub->PlayServerEvent(record);
    EXPECT_EQ(world->GetPending().size(), before + 1);
}

TEST_F(EventTest, ADeathEventWhoseFlagIsSetPlaysNothing)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    Bare(object);
    OV::NonPlayerClass npc{};
    npc.mCreatureType = 2; // bio
    object.mNpcClass = Asset("Grunt.NonPlayerClass", &npc);
    OV::cAsset* list = nullptr;
    EffectList("common_death_regular_melee_effect_bio.ServerEventDef", "spark", list);
    // The creature type 2 set above leads to column 0 and damage kind 0 to row 0, as the death
    // table test below spells out.
    mHub->SetDeathEffect(0, 0, list);
    EXPECT_TRUE(mHub->OnCreatureAnimEvent(&object, 0, 0.0f, 0.0f));
    EXPECT_EQ(mHub->GetRecentEffects().size(), 1u);
    // The repeated event still answers true, although it adds no effect.
    EXPECT_TRUE(mHub->OnCreatureAnimEvent(&object, 0, 0.0f, 0.0f));
    EXPECT_EQ(mHub->GetRecentEffects().size(), 1u);
    // Rearmed, it plays again.
    static_cast<IGameGraphics*>(mHub)->RearmDeathEffect(object);
    mHub->OnCreatureAnimEvent(&object, 0, 0.0f, 0.0f);
    EXPECT_EQ(mHub->GetRecentEffects().size(), 2u);
    // The class record is a local of this test while the object belongs to the scene, so the link
    // is cut before the record ends.
    object.mNpcClass = nullptr;
}

TEST_F(EventTest, TheDeathTableMapsDamageKindsAndElements)
{
    OV::cAsset* table[7][5];
    // The assets share one dummy record, as the test compares asset pointers and never looks
    // inside. The names differ by row and column, giving 35 separate assets.
    static int sRecord = 0;
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 5; ++column)
        {
            const std::string name = "death" + std::to_string(row) + std::to_string(column) + ".ServerEventDef";
            table[row][column] = Asset(name.c_str(), &sRecord);
            mHub->SetDeathEffect(row, column, table[row][column]);
        }
    // Damage kind -> row; element -> column (0 cyber, 1 spacetime, 2 bio, 3 plasma, 4 necro).
    const int32_t rows[][2] = {{0, 0}, {1, 1}, {4, 2}, {5, 2}, {7, 3}, {8, 3}, {10, 4}, {11, 4}, {12, 5}, {13, 5}, {14, 6}, {15, 6}};
    // The columns are not in the order of the elements: element 2 (bio) comes first in the table
    // and element 1 (spacetime) last.
    const int32_t columns[][2] = {{0, 1}, {1, 4}, {2, 0}, {3, 3}, {4, 2}};
    // Runs all 60 pairs of the twelve mapped damage kinds and five elements, so one swapped row or
    // column cannot hide behind another.
    for (const auto& r : rows)
        for (const auto& c : columns)
            EXPECT_EQ(mHub->GetDeathEffect(r[0], c[0]), table[r[1]][c[1]]) << r[0] << " " << c[0];
    // Kinds in the gaps of the mapping, one past its end and a negative one have no row and must
    // answer null, not a neighbour's effect.
    for (int32_t kind : {2, 3, 6, 9, 16, -1})
        EXPECT_EQ(mHub->GetDeathEffect(kind, 0), nullptr) << kind;
    EXPECT_EQ(mHub->GetDeathEffect(0, 5), nullptr);
}

TEST_F(EventTest, WithFortyEightAnimationEffectsAliveTheNextStopsAndDropsTheOldest)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    Bare(object);
    OV::cAsset* list = nullptr;
    EffectList("burst.ServerEventDef", "spark", list);
    OV::ServerEvent event = Event(&object);
    event.mAsset.SetOffset(OV::AssetCatalog::SlotOf(list));
    for (int i = 0; i < 48; ++i)
        mHub->PlayServerEvent(event, 1);
    ASSERT_EQ(mHub->GetRecentEffects().size(), 48u);
    // This pointer is used again after the list has dropped the effect. That works because the
    // effect is only told to stop and goes on fading in the effects world.
    Plexa::cVisualEffect* oldest = mHub->GetRecentEffects()[0];
    Plexa::cVisualEffect* second = mHub->GetRecentEffects()[1];
    mHub->PlayServerEvent(event, 1);
    EXPECT_EQ(mHub->GetRecentEffects().size(), 48u);
    // The former second effect is now first, so the place was made at the old end and the order of
    // the rest is kept.
    EXPECT_EQ(mHub->GetRecentEffects()[0], second);
    EXPECT_EQ(std::find(mHub->GetRecentEffects().begin(), mHub->GetRecentEffects().end(), oldest),
              mHub->GetRecentEffects().end());
    EXPECT_NE(oldest->mFlags & Plexa::cVisualEffect::kFlagStopping, 0u) << "let fade";
    EXPECT_TRUE(oldest->IsActive());
    // Events not raised by animation are not kept.
    mHub->PlayServerEvent(event, 0);
    EXPECT_EQ(mHub->GetRecentEffects().size(), 48u);
}

TEST_F(EventTest, WithoutADefinitionTheSimpleEffectPlays)
{
    OV::ServerEvent event = Event(nullptr);
    event.mPosition = {1, 2, 3};
    // The event names no definition asset, so this effect id is what decides what plays.
    event.mSimplePlexaEffectID = Id("spark");
    mHub->PlayServerEvent(event, 0);
    Frame(); // the world takes up what started
    const std::vector<Plexa::cVisualEffect*> playing = Playing("spark");
    ASSERT_EQ(playing.size(), 1u);
    Transform placement;
    playing[0]->GetTargetTransform(placement);
    EXPECT_EQ(placement.mPosition[1], 2.0f) << "at the event's position without an object";
    // An event the clients leave alone plays nothing.
    event.mClientIgnoreFlags = 1;
    mHub->PlayServerEvent(event, 0);
    Frame();
    // The one still playing is from the first event; a second instance would have made it two.
    EXPECT_EQ(Playing("spark").size(), 1u);
}

TEST_F(EventTest, AFreeEffectTakesTheEntrysValueForItsOwnerAsParameter23)
{
    cCallLog calls;
    cFakeGameClient client{calls};
    IGameClient* previous = gNeighbourServices.mGameClient;
    // The services are global, so the client that was there is remembered and put back at the end,
    // before the local fake is destroyed.
    gNeighbourServices.mGameClient = &client;
    cGameObject& mine = mScene.Add(0, 0, 0);
    cGameObject& other = mScene.Add(5, 0, 0);
    Bare(mine);
    Bare(other);
    // Makes "mine" the local player's object, which is what separates the local player's values
    // from everyone's.
    client.mpLocalObject = &mine;
    OV::cAsset* list = nullptr;
    OV::cEffectEventData& entry = EffectList("shake.ServerEventDef", "spark", list);
    // Four different values, so the number found in parameter 23 tells which of the four fields
    // was read.
    entry.mScreenShakeScaleLocalPlayer = 1.0f;
    entry.mScreenShakeScaleEveryone = 2.0f;
    entry.mScreenShakeScaleLocalPlayerCritical = 3.0f;
    entry.mScreenShakeScaleEveryoneCritical = 4.0f;
    struct Case
    {
        cGameObject* owner;
        bool critical;
        // An effect without an owner counts as someone else's, so the last case expects everyone's
        // critical value, 4.
        float value;
    } cases[] = {{&mine, false, 1.0f}, {&other, false, 2.0f}, {&mine, true, 3.0f}, {&other, true, 4.0f},
                 {nullptr, true, 4.0f}};
    for (const Case& c : cases)
    {
        OV::ServerEvent event = Event(c.owner);
        event.mAsset.SetOffset(OV::AssetCatalog::SlotOf(list));
        event.mBCritical = c.critical;
        mHub->PlayServerEvent(event, 1);
        ASSERT_FALSE(mHub->GetRecentEffects().empty());
        int32_t count = 0;
        const float* value = mHub->GetRecentEffects().back()->GetFloatParam(23, count);
        ASSERT_NE(value, nullptr);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(*value, c.value) << (c.owner == &mine) << c.critical;
    }
    // Attached to the other object, the variant follows the attacker instead.
    entry.mObjectHardpoint.Set(Hardpoint(kAttachTop, 0, true));
    cGameObjectGraphics& target = *mHub->GraphicsOf(other);
    for (const Case& c : cases)
    {
        // The event now sits on the other object in each case. If the value still followed that
        // object, the first case would give 2; it has to give 1, because the attacker is the local
        // player.
        OV::ServerEvent event = Event(&other);
        event.mAsset.SetOffset(OV::AssetCatalog::SlotOf(list));
        event.mBCritical = c.critical;
        event.mAttackerId = c.owner ? c.owner->mHandle : 0;
        const uint32_t before = target.mAttachments.Size();
        mHub->PlayServerEvent(event, 0);
        ASSERT_EQ(target.mAttachments.Size(), before + 1);
        // The new attachment joins at the end, so the count taken before the event is its index.
        auto* effect = static_cast<Plexa::cVisualEffect*>(Get(target.mAttachments[before]).mObject);
        int32_t count = 0;
        const float* value = effect->GetFloatParam(23, count);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, c.value) << (c.owner == &mine) << c.critical;
    }
    gNeighbourServices.mGameClient = previous;
}

// Sounds of the sound system as the definition's sounds start them.
class cRecordingSound final : public ISoundSystem
{
public:
    // Registers itself for as long as it lives, so a test needs only a local. The destructor
    // leaves no sound system in place, so no two of these may overlap.
    cRecordingSound() { gNeighbourServices.mSoundSystem = this; }
    ~cRecordingSound() { gNeighbourServices.mSoundSystem = nullptr; }
    void SelectListener(uint32_t) override {}
    void PostEvent(uint32_t, uint32_t, uint32_t, uint32_t, float) override {}
    void SetListenerPosition(const float*) override {}
    // Counts up before answering, so voices start at 1 and 0 is never handed out.
    uint32_t NewVoice() override { return ++mVoices; }
    void SendCommand(uint32_t eventId, const cSoundParameter* parameters, size_t count) override
    {
        // Other commands are ignored. The parameters are copied, since the array belongs to the
        // caller and may be gone once the call returns.
        if (eventId == Audio::EventIds::kStartSound)
            mStarts.emplace_back(parameters, parameters + count);
    }
    uint32_t mVoices = 0;
    std::vector<std::vector<cSoundParameter>> mStarts;
};

TEST_F(EventTest, TheDefinitionsSoundsStartAtTheEventsPlace)
{
    cRecordingSound sound;
    cGameObject& object = mScene.Add(1, 2, 3);
    Bare(object);
    OV::cAsset* list = nullptr;
    EffectList("chime.ServerEventDef", "spark", list);
    // The first sound is positional with an offset, the second is plain, so one event covers both
    // forms.
    auto* audio = ArenaNew<OV::cAudioEventData>(2);
    audio[0].mSound.SetOffset(OV::cRecordArena::Global().NewText("chime"));
    audio[0].mBIs3D = true;
    audio[0].mBHasLocalOffset = true;
    audio[0].mLocalOffset = {0, 0, 1};
    audio[1].mSound.SetOffset(OV::cRecordArena::Global().NewText("gong"));
    mDefinitions.back().mAudio.Set(audio);
    mDefinitions.back().mAudioCount = 2;
    OV::ServerEvent event = Event(&object);
    event.mAsset.SetOffset(OV::AssetCatalog::SlotOf(list));
    mHub->PlayServerEvent(event, 0);
    ASSERT_EQ(sound.mStarts.size(), 2u);
    EXPECT_EQ(sound.mStarts[0][0].mInt, Id("chime"));
    // A positional start has five parameters: the sound's id comes first and the place is in 2 to
    // 4. A plain sound sends just the first two.
    ASSERT_EQ(sound.mStarts[0].size(), 5u) << "positional";
    EXPECT_EQ(sound.mStarts[0][2].mFloat, 1.0f);
    // The object's z of 3 plus the offset's 1.
    EXPECT_EQ(sound.mStarts[0][4].mFloat, 4.0f) << "the object's place and the offset";
    EXPECT_EQ(sound.mStarts[1][0].mInt, Id("gong"));
    EXPECT_EQ(sound.mStarts[1].size(), 2u) << "not positional";
    // The offset turns with the event: half a turn about z takes (1, 0, 1) to (-1, 0, 1).
    sound.mStarts.clear();
    audio[0].mLocalOffset = {1, 0, 1};
    // With z = 1 and w = 0 this is the half turn about z.
    event.mOrientation = {0, 0, 1, 0};
    mHub->PlayServerEvent(event, 0);
    ASSERT_GE(sound.mStarts.size(), 1u);
    ASSERT_EQ(sound.mStarts[0].size(), 5u);
    // The turned offset (-1, 0, 1) added to the object's (1, 2, 3) gives (0, 2, 4). Without the
    // turn x would be 2.
    EXPECT_NEAR(sound.mStarts[0][2].mFloat, 0.0f, 1e-6f) << "x: 1 - 1";
    EXPECT_NEAR(sound.mStarts[0][3].mFloat, 2.0f, 1e-6f);
    EXPECT_NEAR(sound.mStarts[0][4].mFloat, 4.0f, 1e-6f);
}

TEST_F(EventTest, AVoiceOverSoundIsTheClientsVoiceLine)
{
    cRecordingSound sound;
    cClientFeedback* feedback = cClientFeedback::Get();
    ASSERT_NE(feedback, nullptr);
    cGameObject& object = mScene.Add(1, 2, 3);
    Bare(object);
    OV::cAsset* list = nullptr;
    EffectList("announce.ServerEventDef", "spark", list);
    auto* audio = ArenaNew<OV::cAudioEventData>(2);
    audio[0].mSound.SetOffset(OV::cRecordArena::Global().NewText("first_blood"));
    audio[0].mBIsVoiceOver = true;
    // Marked positional as well, yet its start below has only two parameters: being a voice line
    // takes precedence over having a place.
    audio[0].mBIs3D = true;
    audio[1].mSound.SetOffset(OV::cRecordArena::Global().NewText("second_blood"));
    audio[1].mBIsVoiceOver = true;
    mDefinitions.back().mAudio.Set(audio);
    mDefinitions.back().mAudioCount = 2;
    OV::ServerEvent event = Event(&object);
    event.mAsset.SetOffset(OV::AssetCatalog::SlotOf(list));
    mHub->PlayServerEvent(event, 0);
    // The first plays at once as a plain sound (the voice line's own); the second, which may
    // not wait, is dropped while the first plays.
    ASSERT_EQ(sound.mStarts.size(), 1u);
    EXPECT_EQ(sound.mStarts[0][0].mInt, Id("first_blood"));
    EXPECT_EQ(sound.mStarts[0].size(), 2u) << "not positional";
    EXPECT_NE(feedback->GetPlayingVoice(), 0u);
    // The second line was not put aside for later either, so nothing follows when the first one
    // ends.
    EXPECT_EQ(feedback->GetQueuedCount(), 0u);
    // The feedback is one shared instance that still has a voice playing, so it is destroyed to
    // give the next test a new start.
    cClientFeedback::Destroy();
}

// Fills a list of its own with real effects, some already stopped. mEffects remembers them in the
// order they were added, so a test can still say which one is left after the list has dropped
// others.
class BoundedListTest : public MarkerTest
{
protected:
    // Oldest first: live (true) or dead.
    void Fill(BoundedEffectList& list, std::initializer_list<bool> live)
    {
        for (bool alive : live)
        {
            Plexa::cVisualEffect* effect = Play("spark");
            // Stopped before it joins, so the list finds it dead from the first Prune on.
            if (!alive)
                effect->Stop(1);
            mEffects.push_back(effect);
            list.Add(effect);
            // The list now holds the effect, so the reference from Play is given back. The
            // pointers in mEffects keep nothing alive and serve for comparison.
            effect->Release();
        }
    }
    std::vector<Plexa::cVisualEffect*> mEffects;
};

TEST_F(BoundedListTest, AnAllDeadListLosesOnePerFrame)
{
    BoundedEffectList list(8);
    Fill(list, {false, false, false});
    // One call of Prune stands for one frame.
    list.Prune();
    EXPECT_EQ(list.Effects().size(), 2u);
    // The oldest went first, so the former second is now at the front.
    EXPECT_EQ(list.Effects()[0], mEffects[1]);
    list.Prune();
    list.Prune();
    EXPECT_TRUE(list.Effects().empty());
    // On an empty list a further call has to do nothing.
    list.Prune();
}

TEST_F(BoundedListTest, DeadDeadDeadLiveKeepsTheThirdDeadAndTheLiveOne)
{
    BoundedEffectList list(8);
    Fill(list, {false, false, false, true});
    list.Prune();
    // A single call drops two here, where the all-dead list of three lost one.
    EXPECT_EQ(list.Effects(), (std::vector<Plexa::cVisualEffect*>{mEffects[2], mEffects[3]}));
    list.Prune();
    EXPECT_EQ(list.Effects().size(), 2u) << "the dead one before the live one stays";
    list.Clear();
}

TEST_F(BoundedListTest, MakingRoomStopsAndDropsTheOldest)
{
    // The list is filled to its limit of two, so MakeRoom has to give up one to leave a place for
    // the next effect. Adding that effect is a separate step.
    BoundedEffectList list(2);
    Fill(list, {true, true});
    list.MakeRoom();
    ASSERT_EQ(list.Effects().size(), 1u);
    // The newer effect stays, although both were alive: age decides, not whether an effect has
    // ended.
    EXPECT_EQ(list.Effects()[0], mEffects[1]);
    list.Clear();
    EXPECT_TRUE(list.Effects().empty());
}

} // namespace
