// Fuzz target of the collection room's movie callbacks: a sequence of calls, each naming one
// callback of the room controls, the squad controls, the placards, context menus and
// empty-slot icons (load completes included) with random arguments, between frames of the
// panels and widgets. No call may crash, misuse the kit or leave a reference or a callback
// behind when the movies unload.
#include "fuzz/FlashFuzzValues.h"

#include "app/kernel/FrontEndText.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "compat/flashkit/MovieStore.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/tests/support/TestAssets.h"
#include "simulator/core/tests/support/TestNeighbours.h"
#include "simulator/core/tests/support/TestObjectManager.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/collection/CarouselScroll.h"
#include "ui/flash/collection/CreatureWidgets.h"
#include "ui/flash/collection/RoomControlsMovie.h"
#include "ui/flash/collection/SquadControlsMovie.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/tests/support/ScreenFakes.h"

#include <cstdio>
#include <cstdlib>

namespace {

using namespace Collection;

// Counts the room's actions; a slot outside the deck is a fault.
class cCountingRoom final : public ICollectionRoomActions
{
public:
    void OnUnlockClicked(uint32_t) override { ++mCalls; }
    void OnSwapClicked(uint32_t) override { ++mCalls; }
    void OnEditClicked(uint32_t) override { ++mCalls; }
    void OnViewProfileClicked(uint32_t) override { ++mCalls; }
    // Slots run from 0 to 2, matching the three empty-slot icons the bench loads. Random movie
    // arguments reach this handler through the icons, so any other number here means one got
    // through unchecked.
    void OnSlotClicked(int32_t slot) override
    {
        if (slot < 0 || slot > 2)
            std::abort();
        ++mCalls;
    }
    int32_t mCalls = 0;
};

// The constructor sets up the fakes, the globals and the loaded movies; the destructor unloads the
// movies, checks what is left and then puts the globals back. One bench serves one input, so no
// state of the widgets carries over to the next.
class cCollectionBench
{
public:
    cCollectionBench()
    {
        for (const char* file : {cSquadControlsMovie::kMovieFile, cRoomControlsMovie::kMovieFile, cAgentMovie::kMovieFile,
                                 cPlacardMovie::kMovieFile, cContextMenuMovie::kMovieFile, cEmptySlotMovie::kMovieFile}) {
            // The placard test below compares pointers, not text. It works because file is copied
            // from the very constant it is compared with.
            FlashKit::cMovieFixture movie;
            movie.mFile = file;
            // Some loads complete only at the next frame.
            if (file == cPlacardMovie::kMovieFile)
                movie.mCompletion = FlashKit::eLoadCompletion::kNextAdvance;
            mKit.RegisterMovie(movie);
        }
        mUI.Init(mKit);
        mManager.mpUI = &mUI;
        // The old services and, below, the old game client are kept so that the destructor can
        // restore them; both globals point into this bench while it lives.
        mSaved = gFlashScreenServices;
        gFlashScreenServices = {&mManager, nullptr, &mExperience};
        mSavedGame = gNeighbourServices.mGameClient;
        gNeighbourServices.mGameClient = &mFakes.mClient;
        // Two squads, so that a squad selection has somewhere to go. The second holds a 0 between
        // its creatures, which the widgets must cope with.
        mFakes.mClient.SetSquads({{1, 2, 3}, {4, 0, 6}});
        cTarnAccountCatalogs& catalogs = mFakes.mClient.mCatalogs;
        catalogs.mAccount.mLevel = 3;
        catalogs.mAccount.mCreatureRewards = 1;
        mOwner = new SimTest::cTestObjectManager();
        mSimNeighbours.mGameWorld.mObjects = mOwner;
        mSim = cGameSimulator::Create(mOwner, 0, true, mSimNeighbours.Neighbours());
        cGameSimulator::SetCurrent(mSim);
        SetCurrentCollectionRoom(&mRoom);
        // The entries are numbers 1 to 3, the members of the first squad. Entries 1 and 3 are
        // owned and entry 2 is not, and the sort keys come out as 0, 2 and 4. All three assets
        // share the one mNoun.
        for (uint32_t i = 0; i < 3; ++i) {
            mNouns[i] = SimTest::NewTestAsset(("Fuzz" + std::to_string(i) + ".Noun").c_str(), &mNoun);
            AccountCreature& entry = catalogs.FindCachedEntry(1 + i);
            entry.mpNoun = mNouns[i];
            entry.mOwned = i != 1;
            entry.mSortKey = int32_t(i) * 2;
            cGameObject* object = mOwner->Create();
            object->mNoun = mNouns[i];
            // The handle is kept, not the pointer, since the widgets are given creatures by
            // handle.
            mCreatures[i] = object->mHandle;
        }
        const float anchor[3] = {1, 2, 3};
        // The movies load last, when the services, the simulator, the room and the creatures they
        // may ask for are all in place.
        mControls.Load();
        mAgent.Load();
        mSquads.Load(anchor);
        // Every widget gets its own number, counted up across the three kinds: the first icon,
        // menu and placard get 155, 156 and 157, the last ones 161, 162 and 163.
        int32_t number = 155;
        for (uint32_t i = 0; i < 3; ++i) {
            mIcons[i].Load(int32_t(i), number++, anchor);
            mMenus[i].Load(i, number++, anchor, mCreatures[i], i == 2, 1);
            mPlacards[i].Load(i, number++, anchor, mCreatures[i], i == 2, 1);
        }
    }
    ~cCollectionBench()
    {
        mControls.Unload();
        mAgent.Unload();
        mSquads.Unload();
        for (uint32_t i = 0; i < 3; ++i) {
            mIcons[i].Unload();
            mMenus[i].Unload();
            mPlacards[i].Unload();
        }
        // Checked after the unloads, so a misuse made while unloading is caught too.
        Check();
        // One reference is expected, not zero: mUI is a member, still alive in this body, and
        // holds the kit's container. Callbacks must all be gone, as each belongs to a movie now
        // unloaded.
        if (mKit.TotalReferences() != 1 || mUI.CallbackCount() != 0) {
            std::fprintf(stderr, "left behind: %d references, %zu callbacks\n", mKit.TotalReferences(),
                         mUI.CallbackCount());
            std::abort();
        }
        SetCurrentCollectionRoom(nullptr);
        cGameSimulator::Destroy(mSim);
        cGameSimulator::SetCurrent(nullptr);
        // The assets go after the simulator, because its objects point at them through mNoun.
        for (OV::cAsset* noun : mNouns)
            SimTest::FreeTestAsset(noun);
        gNeighbourServices.mGameClient = mSavedGame;
        gFlashScreenServices = mSaved;
    }
    // A copy would unload the movies and destroy the simulator a second time, and the globals
    // would still point at the first bench.
    cCollectionBench(const cCollectionBench&) = delete;
    cCollectionBench& operator=(const cCollectionBench&) = delete;

    // One frame of the panels and widgets, as the room runs them.
    void Frame(uint8_t choice)
    {
        // Completes the placards' pending loads. The first movie call of an input comes before the
        // first frame, so it runs while the placards are still loading.
        mKit.Advance();
        // Each of the low seven bits of choice switches one thing. For example 37 (1 + 4 + 32)
        // means at the start of the row, room controls shown and placards shown, with the rest
        // off.
        const bool atStart = (choice & 1) != 0, atEnd = (choice & 2) != 0;
        // The callbacks store these two from random arguments. They must already be in range here,
        // before the scroll uses the arrow request.
        if (mControls.mArrowRequest < 0 || mControls.mArrowRequest > 4 || mControls.mRequestedFilterKind < 0 ||
            mControls.mRequestedFilterKind > 6)
            std::abort();
        mScroll.Request(mControls.mArrowRequest, 7, 20, false);
        // Runs the whole scroll within one frame. A request that never comes back to kScrollNone
        // would show as a hang.
        while (mScroll.mMode != kScrollNone) {
            mScroll.BeginStep(7);
            mScroll.EndStep();
        }
        mControls.UpdateArrows(atStart, atEnd);
        mControls.SetShown((choice & 4) != 0);
        mAgent.SetShown((choice & 8) != 0);
        mSquads.Update((choice & 16) != 0, nullptr);
        // Whatever squad id a movie call asked for, the selected one must still name a deck, as
        // the widgets below are updated with it.
        if (!mFakes.mClient.mCatalogs.FindDeck(mSquads.mSelectedSquadId))
            std::abort();
        for (uint32_t i = 0; i < 3; ++i) {
            // The creatures rotate with choice, so widgets change creature between frames: with
            // choice 4, widget 0 shows creature 1, widget 1 creature 2 and widget 2 creature 0.
            mPlacards[i].Update(mCreatures[(i + choice) % 3], mSquads.mSelectedSquadId, nullptr);
            mPlacards[i].SetShown((choice & 32) != 0);
            mMenus[i].Update(mCreatures[(i + choice) % 3], mSquads.mSelectedSquadId, nullptr);
            mMenus[i].SetVisibility((choice & 64) != 0);
            mIcons[i].Update(mSquads.mSelectedSquadId, nullptr);
        }
    }
    void Check() const
    {
        for (const std::string& misuse : mKit.Misuses())
            std::fprintf(stderr, "misuse of the Flash kit: %s\n", misuse.c_str());
        if (!mKit.Misuses().empty())
            std::abort();
    }
    // Gives 31 names: 7 fixed ones and 8 for each of the three widget sets. The latter are built
    // from the movie names the widgets report, so the bench must be constructed first.
    std::vector<std::string> Callbacks() const
    {
        std::vector<std::string> names = {
            "CollectionRoomControls.OnFilterButtonClicked", "CollectionRoomControls.OnShowLockedClicked",
            "CollectionRoomControls.OnArrowButtonClicked",  "CollectionSquadControls.SelectSquad",
            "CollectionRoomControls.OnLoadComplete",        "CollectionSquadControls.OnLoadComplete",
            "CollectionRoomAgent.OnLoadComplete",
        };
        for (uint32_t i = 0; i < 3; ++i) {
            const std::string& menu = mMenus[i].MovieName();
            for (const char* option : {".OnUnlockClicked", ".OnSwapClicked", ".OnEditClicked", ".OnViewProfileClicked",
                                       ".OnLoadComplete"})
                names.push_back(menu + option);
            names.push_back(mIcons[i].MovieName() + ".OnSlotClicked");
            names.push_back(mIcons[i].MovieName() + ".OnLoadComplete");
            names.push_back(mPlacards[i].MovieName() + ".OnLoadComplete");
        }
        return names;
    }

    // Members are destroyed from the last to the first, so the widgets go before mUI, and mUI
    // before the kit it was initialised with. Keep that order when adding members.
    cFakeNeighbours mFakes;
    FlashKit::cMovieStore mKit;
    cFlashUI mUI;
    cRecordingGameUIManager mManager;
    cExperienceTable mExperience;
    cFlashScreenServices mSaved;
    IGameClient* mSavedGame = nullptr;
    SimTest::cTestNeighbours mSimNeighbours;
    SimTest::cTestObjectManager* mOwner = nullptr;
    cGameSimulator* mSim = nullptr;
    OV::Noun mNoun{};
    OV::cAsset* mNouns[3] = {};
    uint32_t mCreatures[3] = {};
    cCountingRoom mRoom;
    cCarouselScroll mScroll;
    cRoomControlsMovie mControls;
    cAgentMovie mAgent;
    cSquadControlsMovie mSquads;
    cPlacardMovie mPlacards[3];
    cContextMenuMovie mMenus[3];
    cEmptySlotMovie mIcons[3];
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    // The leak check is in the bench's destructor, so it runs on return, after the last call.
    cCollectionBench bench;
    const std::vector<std::string> callbacks = bench.Callbacks();
    cFuzzBytes bytes(data, size);
    for (int32_t call = 0; call < 32 && !bytes.Empty(); ++call) {
        // The index wraps round the list: with its 31 names, byte 40 picks index 9, the first
        // menu's OnEditClicked.
        const std::string& name = callbacks[bytes.Byte() % callbacks.size()];
        std::vector<FlashKit::cLoggedValue> arguments;
        for (uint8_t n = bytes.Byte() % 4; n > 0; --n)
            arguments.push_back(FuzzValue(bytes, 2));
        bench.mKit.CallFromMovie(name.c_str(), arguments);
        bench.Frame(bytes.Byte());
        // Checked after each call and frame, so the target stops at the first call that causes a
        // misuse.
        bench.Check();
    }
    return 0;
}
