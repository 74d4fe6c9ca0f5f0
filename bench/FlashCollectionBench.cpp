// The collection room's frame and its picking.
//  - One room Update with 100 creatures, 7 carousel points and 19 widget movies (3 slot icons,
//    5 placards and menus on the carousel, 3 of each on the deck) placed from the tuning,
//    against the same placements made directly on the kit layer.
//  - PickCreature over 127 creatures on the mouse segment, against a plain loop of the same
//    local-space ray-box tests.
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/FrontEndText.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "compat/flashkit/MovieStore.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/StartupNames.h"
#include "graphics/world/GeometryHelpers.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/tests/support/TestAssets.h"
#include "simulator/core/tests/support/TestNeighbours.h"
#include "simulator/core/tests/support/TestObjectManager.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/collection/CollectionRoomUI.h"
#include "ui/flash/collection/RoomMaths.h"
#include "ui/flash/collection/tests/support/RecordingRoomWorld.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "ui/flash/tests/support/ScreenFakes.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Collection;

// Builds a complete collection room on test doubles and keeps it alive for one benchmark. It
// replaces several program-wide pointers, saves what they held and restores them in its
// destructor, so one bench has to be gone before the next is built.
class cRoomBench
{
public:
    explicit cRoomBench(uint32_t creatures)
    {
        // The tuning file has to be on disk before the catalog starts, and JoinPending then waits
        // for the tuning to be loaded, so the room does not start without its scales and speed.
        mRoot.WriteXml("SpaceshipTuning.SpaceshipTuning.xml",
                       "<SpaceshipTuning><conga_line_move_speed>4</conga_line_move_speed>"
                       "<small_placard_scale_base>1</small_placard_scale_base>"
                       "<squad_controls_scale>1</squad_controls_scale></SpaceshipTuning>");
        OV::testing::StartCatalog(mRoot, true);
        OV::gPlanetScreenTuningRef.JoinPending();
        // Each movie the room can open is registered under its file name alone, before the UI is
        // initialised on the kit.
        for (const char* file : {"Collection_SquadControls.swf", "Collection_Controls.swf", "Collection_Agent.swf",
                                 cPlacardMovie::kMovieFile, cContextMenuMovie::kMovieFile, cEmptySlotMovie::kMovieFile}) {
            FlashKit::cMovieFixture movie;
            movie.mFile = file;
            mKit.RegisterMovie(movie);
        }
        mUI.Init(mKit);
        mManager.mpUI = &mUI;
        // Saves the whole services struct and then changes one field of it; the destructor writes
        // the saved struct back.
        mSaved = gFlashScreenServices;
        gFlashScreenServices.mGameUI = &mManager;
        mSavedGame = gNeighbourServices.mGameClient;
        gNeighbourServices.mGameClient = &mFakes.mClient;
        mServer.Init();
        // The call returns the server that was set before, which is kept for the destructor.
        mPrevious = Zo::Messaging::SetMessageServer(&mServer);
        mOwner = new SimTest::cTestObjectManager();
        // The object manager is put into the neighbours before the simulator is created from them,
        // so that both refer to the same objects.
        mSimNeighbours.mGameWorld.mObjects = mOwner;
        mSim = cGameSimulator::Create(mOwner, 0, true, mSimNeighbours.Neighbours());
        cGameSimulator::SetCurrent(mSim);
        // These nouns have to exist before the calls to Point below, which look them up by name.
        for (const char* name : {"SpawnPoint_DeckCharacter.Noun", "SpawnPoint_CollectionCharacter.Noun",
                                 "SpawnPoint_SquadControls.Noun", "prefab_collectionPod.Noun"})
            Noun(name);
        // Seven carousel points stand at x = 0, 10 and so on to 60, and the three deck points at
        // 100, 101 and 102. The last argument is the order recorded for each point.
        for (int32_t i = 0; i < 7; ++i)
            Point("SpawnPoint_CollectionCharacter.Noun", float(i) * 10.0f, i);
        for (int32_t i = 0; i < 3; ++i)
            Point("SpawnPoint_DeckCharacter.Noun", 100.0f + float(i), i);
        Point("SpawnPoint_SquadControls.Noun", 50, 0);
        cTarnAccountCatalogs& catalogs = mFakes.mClient.mCatalogs;
        // Keys start at 1. Those divisible by 3 are not owned, so 100 creatures give 67 owned and
        // 33 not, and the types cycle through 0 to 4. With a count of 0 the hero list stays empty.
        for (uint32_t key = 1; key <= creatures; ++key) {
            AccountCreature& entry = catalogs.FindCachedEntry(key);
            entry.mCreatureId = 1000 + key;
            entry.mOwned = key % 3 != 0;
            entry.mCreatureType = int32_t(key % 5);
            entry.mpNoun = Noun("Creature" + std::to_string(key) + ".Noun");
            catalogs.mHeroList.push_back(key);
        }
        // One unlocked squad with creature 1 in its first place. The squad, the creature's entry
        // and the account's default all have to carry the same deck id, 11, to refer to each
        // other.
        AccountDeck& squad = catalogs.mPveSquads.emplace_back();
        squad.mDeckId = 11;
        squad.mLocked = 0;
        squad.mCreatures[0] = 1;
        catalogs.FindCachedEntry(1).mPveDeckId = 11;
        catalogs.mAccount.mDefaultDeckPveId = 11;
        // Created last, when the services, simulator, spawn points and account data it may look at
        // are all in place.
        mScreen = CreateCollectionRoomUI(mWorld);
    }
    // The screen goes first, while the simulator and the replaced services still exist. The nouns
    // are freed after the simulator whose objects point at them, and the catalog is shut down
    // last.
    ~cRoomBench()
    {
        DestroyCollectionRoomUI(mScreen);
        cGameSimulator::Destroy(mSim);
        cGameSimulator::SetCurrent(nullptr);
        for (const auto& [noun, name] : mWorld.mNames)
            SimTest::FreeTestAsset(noun);
        Zo::Messaging::SetMessageServer(mPrevious);
        gNeighbourServices.mGameClient = mSavedGame;
        gFlashScreenServices = mSaved;
        OV::AssetCatalog::Shutdown();
    }
    // Creates a noun and enters it in mNames, which serves both the lookup by name in Point and
    // the list the destructor frees. The nouns share one record, so a change to mNounRecord would
    // show in all of them.
    OV::cAsset* Noun(const std::string& name)
    {
        OV::cAsset* noun = SimTest::NewTestAsset(name.c_str(), &mNounRecord);
        mWorld.mNames[noun] = name;
        return noun;
    }
    // The noun must already have been made under this name. The order is stored in the world by
    // the object's handle and not in the object itself.
    uint32_t Point(const char* name, float x, int32_t order)
    {
        cGameObject* object = mOwner->Create(x, 0, 0);
        object->mNoun = mWorld.FindNoun(name);
        mWorld.mOrders[object->mHandle] = order;
        return object->mHandle;
    }

    OV::testing::ScratchRoot mRoot;
    cRecordingRoomWorld mWorld;
    cFakeNeighbours mFakes;
    FlashKit::cMovieStore mKit;
    cFlashUI mUI;
    cRecordingGameUIManager mManager;
    cFlashScreenServices mSaved;
    IGameClient* mSavedGame = nullptr;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPrevious = nullptr;
    SimTest::cTestNeighbours mSimNeighbours;
    SimTest::cTestObjectManager* mOwner = nullptr;
    cGameSimulator* mSim = nullptr;
    OV::Noun mNounRecord{};
    cCollectionRoomUI* mScreen = nullptr;
};

void BM_CollectionRoomUpdate(benchmark::State& state)
{
    cRoomBench bench(100);
    // Four untimed updates let the room get past its first frames, so that the loop measures a
    // settled one.
    for (int32_t i = 0; i < 4; ++i)
        UpdateCollectionRoomUI(bench.mScreen);
    for (auto _ : state) {
        UpdateCollectionRoomUI(bench.mScreen);
        // Emptied in each iteration so the log of kit calls does not grow with the iteration
        // count. The cost is inside the timed part, and the direct placement benchmark pays it
        // too.
        bench.mKit.ClearLog();
    }
}
BENCHMARK(BM_CollectionRoomUpdate);

// The placements the room's frame makes (19 widgets and the squad controls), straight on the
// kit's clips.
void BM_DirectWidgetPlacement(benchmark::State& state)
{
    cRoomBench bench(100);
    // Collects the clips of the room's own movies, so the loop below places the same objects the
    // room does but without its decisions: 19 widgets and the squad controls make 20 clips.
    std::vector<FlashValue> clips;
    for (const cPlacardMovie& placard : bench.mScreen->mPlacards)
        clips.push_back(placard.mValues.mClip);
    for (const cContextMenuMovie& menu : bench.mScreen->mContextMenus)
        clips.push_back(menu.mValues.mClip);
    for (const cPlacardMovie& placard : bench.mScreen->mDeckPlacards)
        clips.push_back(placard.mValues.mClip);
    for (const cContextMenuMovie& menu : bench.mScreen->mDeckContextMenus)
        clips.push_back(menu.mValues.mClip);
    for (const cEmptySlotMovie& icon : bench.mScreen->mEmptySlots)
        clips.push_back(icon.mValues.mClip);
    clips.push_back(bench.mScreen->mSquadControls.mValues.mClip);
    // Position, rotation and scale are constants, so working them out is not part of this
    // measurement.
    const float position[3] = {1, 2, 3}, rotation[3] = {0, 90, 0};
    for (auto _ : state) {
        for (const FlashValue& clip : clips)
            FlashSet3DTransform(clip, position, rotation, 1.0f);
        bench.mKit.ClearLog();
    }
    state.counters["clips"] = double(clips.size());
    clips.clear();
}
BENCHMARK(BM_DirectWidgetPlacement);

void BM_PickCreature(benchmark::State& state)
{
    // No account creatures are needed here; the pick works on the objects created below.
    cRoomBench bench(0);
    alignas(16) static uint8_t stand[64];
    std::vector<cGameObject*> creatures;
    for (int32_t i = 0; i < 127; ++i) {
        cGameObject* object = bench.mOwner->Create(float(i) * 3.0f, 0, 0);
        // Gives each object a non-null combatant pointer. They share one zeroed static block that
        // holds no real record, which is why the pointers are cleared again after the loop.
        object->mCombatantData = reinterpret_cast<OV::cCombatantData*>(stand);
        object->mScale = 2.0f;
        // Lists the object among those the world reports on the mouse segment, so all 127 are
        // candidates for the pick.
        bench.mWorld.mOnSegment.push_back(object->mHandle);
        creatures.push_back(object);
    }
    bench.mWorld.mMouseInside = true;
    // The segment runs along x at a height of 0.5, from before the first object at x = 0 to beyond
    // the last at 126 * 3 = 378.
    const float start[3] = {-10, 0.5f, 0}, end[3] = {400, 0.5f, 0};
    std::copy(start, start + 3, bench.mWorld.mStart);
    std::copy(end, end + 3, bench.mWorld.mEnd);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.mScreen->PickCreature(0, false));
    // Done before the bench goes out of scope, so that no object still points at the shared block
    // when the simulator is destroyed.
    for (cGameObject* object : creatures)
        object->mCombatantData = nullptr;
}
BENCHMARK(BM_PickCreature);

void BM_PlainRayBoxLoop(benchmark::State& state)
{
    struct cPlain
    {
        float mPosition[3];
        float mTurn[4];
        float mScale;
    };
    std::vector<cPlain> objects;
    // The same 127 places and scale as in the pick benchmark, with a turn of {0, 0, 0, 1}, the
    // quaternion for no rotation.
    for (int32_t i = 0; i < 127; ++i)
        objects.push_back({{float(i) * 3.0f, 0, 0}, {0, 0, 0, 1}, 2.0f});
    const float start[3] = {-10, 0.5f, 0}, end[3] = {400, 0.5f, 0};
    for (auto _ : state) {
        int32_t best = -1;
        float bestDistance = 0;
        for (size_t i = 0; i < objects.size(); ++i) {
            // The box is in the object's own space. The segment is carried into that space using
            // position, turn and scale, so one fixed box serves all objects.
            float box[6] = {-1, -1, -1, 1, 1, 1}, local0[3], local1[3], distance = 0;
            if (!SegmentToLocal(start, end, objects[i].mPosition, objects[i].mTurn, objects[i].mScale, local0, local1))
                continue;
            // The first hit is taken whatever its distance, and later ones only when strictly
            // nearer, so the earlier object wins a tie. The distances can be compared because all
            // objects have the same scale.
            if (SegmentIntersectsBox(local0, local1, box, &distance) && (best < 0 || distance < bestDistance)) {
                best = int32_t(i);
                bestDistance = distance;
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_PlainRayBoxLoop);

} // namespace

BENCHMARK_MAIN();
