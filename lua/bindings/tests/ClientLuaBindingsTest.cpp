/*
 * Checks the Lua tables that client scripts call, by running small scripts and comparing what they
 * return and what they ask of the program around them. The fixture puts recording fakes into
 * process-wide pointers, registers the client tables over a few placeholders, and puts the old
 * pointers back afterwards. The fakes write to one shared log, so a test clears it, runs a call
 * and compares whole lines in order. Entries that wait, such as reticles and message boxes opened
 * from a thread, are started as Lua threads and moved on by ticking the simulator and scheduler.
 */
#include "lua/bindings/ClientBindings.h"
#include "lua/bindings/ClientLuaBindings.h"
#include "lua/bindings/UIManagerBindings.h"
#include "lua/bindings/tests/BindingFixture.h"

#include "app/kernel/tests/PropertyTestDatabase.h"
#include "app/kernel/NeighbourServices.h"
#include "lua/bindings/PopupTipRegistry.h"
#include "app/shell/states/tests/support/FakeFlashUI.h"
#include "app/shell/states/tests/support/FakeGameClient.h"
#include "app/shell/states/tests/support/FakeGraphics.h"
#include "app/shell/states/tests/support/FakeReplay.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/LevelCameras.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/SimClock.h"
#include "simulator/core/SimPlayer.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "testing/paths/TestPaths.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The resource type in the key of each script that Put stores. The same number also turns up below
// as a group, where it marks scripts the client must not run.
constexpr uint32_t kLuaType = 0x3681D755u;

// The client simulator's tables over the recording neighbours, published for each test; the
// simulator's own tables are stood in for by the entries a test enters first.
class ClientBindings : public BindingTest::Fixture
{
protected:
    // The order matters: the base creates the simulator and Lua state, the globals are saved
    // before they are overwritten, and the bindings are registered last, over the placeholder
    // tables.
    void SetUp() override
    {
        Fixture::SetUp();
        // As the program does at start-up: the record types are looked up by field name.
        OV::FinalizeTypeDescriptors();
        // A private manager over an in-memory database replaces the current one, so the scripts
        // found by RunClientScripts are those a test stored with Put.
        ASSERT_TRUE(mResources.Initialize());
        ASSERT_TRUE(mResources.RegisterDatabase(true, &mDatabase, 0));
        mPreviousResources = GetResourceManager();
        SetResourceManager(&mResources);
        // Copied whole before any field changes, so TearDown can restore every service with one
        // assignment, including those a test sets to null halfway through.
        mSaved = gNeighbourServices;
        mSavedTriggers = gCurrentTriggerSets;
        mClient.mpCamera = &mCamera;
        gNeighbourServices.mGameClient = &mClient;
        gNeighbourServices.mGameUI = &mUI;
        gNeighbourServices.mGameGraphics = &mGraphics;
        gNeighbourServices.mUILayouts = &mLayouts;
        gNeighbourServices.mSoundSystem = &mSound;
        gCurrentTriggerSets = &mTriggers;
        GetPopupTipRegistry().Clear();
        // The simulator's placeholders and one entry of its own player table.
        ASSERT_TRUE(Run("nClient = { DrawReticle_Circle = 1, DrawReticle_Cone = 2, DrawReticle_PointBlankCircle = 3 }\n"
                        "nPlayer = { FromSimulator = 4 }\n"));
        // Has to follow the placeholder script: the first test shows both that placeholder numbers
        // turn into functions and that the simulator's own entry survives.
        RegisterClientLuaBindings(mLua);
    }
    void TearDown() override
    {
        // Tests install a drawer that lives on their own stack and is already gone when this runs,
        // so the pointer is dropped before anything else.
        SetReticleDrawer(nullptr);
        // Boxes left open by a test are closed so that no record outlives it.
        for (size_t i = 0; i < mLayouts.mBoxes.size(); ++i)
            mLayouts.CloseMessageBox(i);
        GetPopupTipRegistry().Clear();
        gNeighbourServices = mSaved;
        gCurrentTriggerSets = mSavedTriggers;
        // The previous manager becomes current again before the private one loses its database and
        // shuts down, so the global does not point at a manager that is being taken apart.
        SetResourceManager(mPreviousResources);
        mResources.RegisterDatabase(false, &mDatabase, 0);
        mResources.Shutdown();
        // Class assets are kept apart from the base fixture's mAssets, which the base frees
        // itself; an asset in both lists would be freed twice.
        for (OV::cAsset* asset : mClassAssets)
            SimTest::FreeTestAsset(asset);
        Fixture::TearDown();
    }

    // A local player whose active creature (deck 0, the current deck) has the abilities named by slot 0..4 and
    // whose deck creatures 1 and 2 have the slot-4 abilities given.
    cSimPlayer* LocalPlayer(const std::vector<const char*>& activeSlots, const char* deck1Slot4 = "",
                            const char* deck2Slot4 = "")
    {
        cSimPlayer* player = mSim->AddPlayer(0, 0);
        // The hash ignores case, which is what lets a script say 'thick hide' for an ability
        // entered here as "Thick Hide".
        auto id = [](const char* name) { return Zo::StdC::FNV1HashString8NoCase(name); };
        // Each row is read at indices 0 to 4 below, so activeSlots must hold at least five names;
        // unused slots are passed as "".
        const std::vector<std::vector<const char*>> decks = {
            activeSlots, {"", "", "", "", deck1Slot4}, {"", "", "", "", deck2Slot4}};
        for (int32_t d = 0; d < 3; ++d)
        {
            // Each record is allocated on its own because its asset is made from its address;
            // growing a vector of plain records would move them.
            mClasses.emplace_back(std::make_unique<OV::PlayerClass>());
            OV::PlayerClass& record = *mClasses.back();
            record.mBasicAbilityKey.mInstance = id(decks[d][0]);
            record.mPassiveAbilityKey.mInstance = id(decks[d][1]);
            record.mSpecialAbility1Key.mInstance = id(decks[d][2]);
            record.mSpecialAbility2Key.mInstance = id(decks[d][3]);
            record.mSpecialAbility3Key.mInstance = id(decks[d][4]);
            mClassAssets.push_back(SimTest::NewTestAsset(("Class" + std::to_string(d) + ".PlayerClass").c_str(), &record));
            OV::cAsset* nounAsset = nullptr;
            OV::Noun& noun = NewNoun(("Creature" + std::to_string(d) + ".Noun").c_str(), &nounAsset);
            // The lookup runs from the character to its noun asset, and from the noun to the class
            // record with the ability keys. Both links are asset slots, so both assets must exist
            // before the character is used.
            noun.mPlayerClassData = OV::AssetSlot(SimTest::SlotOf(mClassAssets.back()));
            player->mCharacters[d].mStaticData_nounDef = OV::AssetSlot(SimTest::SlotOf(nounAsset));
        }
        player->mCurrentDeckIndex = 0;
        mClient.mpLocalPlayer = player;
        return player;
    }

    // A thread running the global function on the next scheduler pass.
    cLuaThread* StartThread(const char* function)
    {
        cLuaThread* thread = mLua.CreateThread(false);
        EXPECT_NE(thread, nullptr);
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_TRUE(thread->StartFunction(nullptr, function, 0, nullptr, 0));
        mLua.ScheduleThread(thread->GetHandle());
        return thread;
    }
    // A simulator without a clock counts as not paused.
    bool Paused() const { return mSim->GetClock() && mSim->GetClock()->IsPaused(); }

    void Put(uint32_t group, uint32_t instance, const std::string& text)
    {
        // The key is written as instance, type, group, while the parameters come group first;
        // swapping them would file the script under the wrong group.
        mDatabase.Put({instance, kLuaType, group}, KernelTest::TextBytes(text));
    }

    // Declared ahead of the fakes because members are built in declaration order and each fake is
    // constructed from this log. Sharing it also keeps the order of calls made to different
    // neighbours.
    cCallLog mLog;
    cFakeGameClient mClient{mLog};
    cFakeCameraController mCamera{mLog};
    cFakeGameUI mUI{mLog};
    cFakeGameGraphics mGraphics{mLog};
    cFakeUILayouts mLayouts{mLog};
    cFakeSoundSystem mSound{mLog};
    cFakeTriggerSets mTriggers{mLog};
    ResourceManager mResources;
    KernelTest::MemoryDatabase mDatabase;
    // Owns the class records that the assets in mClassAssets were made from; the assets are freed
    // in TearDown, before these records go.
    std::vector<std::unique_ptr<OV::PlayerClass>> mClasses;
    std::vector<OV::cAsset*> mClassAssets;

private:
    cNeighbourServices mSaved;
    ITriggerSets* mSavedTriggers = nullptr;
    ResourceManager* mPreviousResources = nullptr;
};

TEST_F(ClientBindings, EntriesJoinTheSimulatorsTablesAndReplaceItsPlaceholders)
{
    EXPECT_EQ(Eval("nPlayer.FromSimulator, type(nPlayer.CanUseAbility)"), "4,function");
    // SetUp entered DrawReticle_PointBlankCircle as the number 3, so the answer "function" shows
    // it was replaced and not kept.
    EXPECT_EQ(Eval("type(nClient.DrawReticle_PointBlankCircle), type(nClient.GetMyPlayerIndex)"), "function,function");
    for (const char* table : {"nAudio", "nUIManager", "nInputManager", "nCameraManager", "nPopupTip"})
        EXPECT_EQ(Eval(std::string("type(") + table + ")"), "table") << table;
    EXPECT_EQ(Eval("type(nGameObject.SetAnimationState), type(nModifier.AgentHasModifierMatchingGUID)"),
              "function,function");
    EXPECT_EQ(Eval("type(nCCameraComponent.GetTransitionRate), type(nCCameraComponent.SetDuration)"),
              "function,function");
}

// Each call posts one command; the expected lines name the command, then each parameter
// (id=value) in the order the command lists them.
TEST_F(ClientBindings, AudioCallsPostTheirSoundCommands)
{
    // A position is posted only when all three coordinates are given: (7, 1, 2) yields the same
    // line as (7). Stopping voice 0 posts nothing, and a left-out flag is posted as 0.
    const struct
    {
        const char* call;
        const char* line; // "" when nothing is posted
    } cases[] = {
        {"nAudio.StartSound(7)", "sound.command 03475365 03475381=00000007 03475385=00000001"},
        {"nAudio.StartSoundAtPosition(7)", "sound.command 03475365 03475381=00000007 03475385=00000001"},
        {"nAudio.StartSoundAtPosition(7, 1, 2)", "sound.command 03475365 03475381=00000007 03475385=00000001"},
        {"nAudio.StartSoundAtPosition(7, 1, 2, 3)",
         "sound.command 03475365 03475381=00000007 03475385=00000001 03475391=1.00 03475395=2.00 03475398=3.00"},
        {"nAudio.StopSound(0, true)", ""},
        {"nAudio.StopSound(5)", "sound.command 0347536b 03475385=00000005 034753a0=00000000"},
        {"nAudio.StopSound(5, true)", "sound.command 0347536b 03475385=00000005 034753a0=00000001"},
        {"nAudio.SetSoundGain(5, 0.5)", "sound.command 0347536f 03475385=00000005 034753a4=0.50"},
        {"nAudio.SetSoundPosition(5, 4, 5, 6)",
         "sound.command 03475373 03475385=00000005 03475391=4.00 03475395=5.00 03475398=6.00"},
        {"nAudio.SetSoundProperty(5, 9, 0.25, true)",
         "sound.command 03475376 03475385=00000005 034753a7=00000009 034753aa=0.25 034753ad=00000001"},
        {"nAudio.SetSoundProperty(5, 9, 0.25)",
         "sound.command 03475376 03475385=00000005 034753a7=00000009 034753aa=0.25 034753ad=00000000"},
        {"nAudio.SetGlobalProperty(9, 0.75)", "sound.command 03cdd1a9 034753a7=00000009 034753aa=0.75"},
    };
    for (const auto& c : cases)
    {
        mLog.Clear();
        // Restarts the numbering so that every start in the table gets voice 1, the value the
        // expected lines carry in 03475385.
        mSound.mNextVoice = 1;
        ASSERT_TRUE(Run(c.call)) << mLastError;
        // An empty expected line has to become an empty list; a list holding one empty string
        // would demand a logged line.
        EXPECT_EQ(mLog.Lines(), std::string(c.line).empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{c.line})
            << c.call;
    }
    // The voice comes back; one argument leaves the sound unpositioned.
    mSound.mVoices.clear();
    // The last case that started a sound ran several rounds ago and the counter was reset since,
    // so this start gets voice 1. Eval writes a light userdata as "h" and its handle, hence "h1".
    EXPECT_EQ(Eval("nAudio.StartSoundAtPosition(7)"), "h1");
    EXPECT_FALSE(mSound.mVoices[1].mPositional);

    // Without a sound system a start returns the null handle, and the other calls must finish
    // without a Lua error and without posting.
    gNeighbourServices.mSoundSystem = nullptr;
    mLog.Clear();
    EXPECT_EQ(Eval("nAudio.StartSound(7)"), "h0");
    ASSERT_TRUE(Run("nAudio.StopSound(5) nAudio.SetGlobalProperty(9, 1)"));
    EXPECT_TRUE(mLog.Lines().empty());
}

TEST_F(ClientBindings, CameraFollowsObjectsAndPassesItsValuesThrough)
{
    ASSERT_TRUE(Run("nCameraManager.SetFollowCameraOnObject(nil)\n"
                    "nCameraManager.SetFollowCameraOnObject(12, true)\n"
                    "nCameraManager.SetMode(2)\n"
                    "nCameraManager.SetTargetPosition(1, 2, 3)\n"
                    "nCameraManager.SetCameraDistance(12.5, true)\n"
                    "nCameraManager.SetCameraFOV(40)\n"));
    // Six calls give six lines, but not one each: following nil logs nothing, while following
    // object 12 logs both the follow and a switch to mode 4. The optional true shows up as "force"
    // and "now".
    EXPECT_EQ(mLog.Lines(), (std::vector<std::string>{"camera.followObject 12 force", "camera.mode 4", "camera.mode 2",
                                                      "camera.target 1 2 3", "camera.view 0 12.5 now",
                                                      "camera.view 3 40"}));
    // Distance and field of view come back as set above; the yaw was not set and reads 0.
    EXPECT_EQ(Eval("nCameraManager.GetCameraDistance(), nCameraManager.GetCameraFOV(), nCameraManager.GetCameraYaw()"),
              "12.5,40,0");

    // With no camera the setters do nothing and the getter falls back to 0, although a distance of
    // 12.5 was set before.
    mClient.mpCamera = nullptr;
    mLog.Clear();
    ASSERT_TRUE(Run("nCameraManager.SetFollowCameraOnObject(12) nCameraManager.SetCameraPitch(3)"));
    EXPECT_TRUE(mLog.Lines().empty());
    EXPECT_EQ(Eval("nCameraManager.GetCameraDistance()"), "0");
}

TEST_F(ClientBindings, PlayerEntriesWithoutALocalPlayerGiveTheirDefaults)
{
    EXPECT_EQ(Eval("nPlayer.IsOverdriveActive(), nPlayer.CanUseOverdrive(), nPlayer.CanUseAbility('Bite', 1), "
                   "nPlayer.CanDeployCreatureFromCurrentDeck(), nPlayer.IsCrystalSlotAvailable(), "
                   "nPlayer.IsAbilityIndexUnlocked(0)"),
              "false,false,false,false,false,false");
    // Health and mana default to 100, not 0, for the current value and the maximum alike, so a
    // script that divides one by the other sees a full creature and no division by zero.
    EXPECT_EQ(Eval("nPlayer.GetCurrentDeckIndex(), nPlayer.GetHealthOfCreatureAtDeckIndex(0), "
                   "nPlayer.GetMaxHealthOfCreatureAtDeckIndex(0), nPlayer.GetManaOfCreatureAtDeckIndex(1), "
                   "nPlayer.GetMaxManaOfCreatureAtDeckIndex(2)"),
              "0,100,100,100,100");
}

TEST_F(ClientBindings, DeckValuesComeFromTheLocalPlayerHealthTruncated)
{
    cSimPlayer* player = LocalPlayer({"", "", "", "", ""});
    // The current deck is 2 while creature 1 is queried, so the values can only come from the
    // index argument. Health 42.7 is cut to 42, but mana keeps its fraction at 12.5.
    player->mCurrentDeckIndex = 2;
    player->mCharacters[1].mHealthPoints = 42.7f;
    player->mCharacters[1].mMaxHealthPoints = 80.0f;
    player->mCharacters[1].mManaPoints = 12.5f;
    EXPECT_EQ(Eval("nPlayer.GetCurrentDeckIndex(), nPlayer.GetHealthOfCreatureAtDeckIndex(1), "
                   "nPlayer.GetMaxHealthOfCreatureAtDeckIndex(1), nPlayer.GetManaOfCreatureAtDeckIndex(1)"),
              "2,42,80,12.5");
}

// Only the player's own active abilities (slots 2-4) and the deck creatures' slot-4 abilities
// (slots 6-8) go to the admission check, with the rank of that slot and flag 1; the check must
// answer 1 or 3.
TEST_F(ClientBindings, CanUseAbilityChecksOnlyThePlayersOwnAbilities)
{
    cSimPlayer* player = LocalPlayer({"Bite", "Thick Hide", "Leap", "Roar", "Quake"}, "Heal", "Shield");
    // The rank is 10 plus the slot, so the rank in the log tells which slot was matched. Heal
    // belongs to deck creature 1 and is checked with 17, the rank the active creature holds for
    // slot 7.
    for (int32_t slot = 0; slot < 9; ++slot)
        player->mCharacters[0].mAbilityRanks[slot] = uint32_t(10 + slot);
    Create("target", 3, 4, 5);
    // Bite and Thick Hide sit in slots 0 and 1 and are refused without a check even though the
    // fake would answer 1. Quake is both the player's slot 4 and deck creature 0's slot-4 ability;
    // rank 14, not 16, shows that the player's own slot wins.
    const struct
    {
        const char* name;
        int32_t code;
        int32_t rank; // 0: not checked
        bool result;
    } cases[] = {
        {"Bite", 1, 0, false},   {"thick hide", 1, 0, false}, {"Leap", 1, 12, true},   {"roar", 3, 13, true},
        {"Quake", -9996, 14, false}, {"Heal", 1, 17, true},  {"SHIELD", 2, 18, false}, {"Unknown", 1, 0, false},
    };
    for (const auto& c : cases)
    {
        // The log is cleared per case, so a refusal without a check can be told from a check that
        // answered no: the first leaves it empty, the second leaves one line.
        mLog.Clear();
        mClient.mAbilityCheckCode = c.code;
        EXPECT_EQ(Eval(std::string("nPlayer.CanUseAbility('") + c.name + "', target)"), c.result ? "true" : "false")
            << c.name;
        char line[96];
        std::snprintf(line, sizeof line, "client.checkAbility %08x target 3 4 5 %d 1",
                      Zo::StdC::FNV1HashString8NoCase(c.name), c.rank);
        EXPECT_EQ(mLog.Lines(), c.rank ? std::vector<std::string>{line} : std::vector<std::string>{}) << c.name;
    }
    // No target: false without a check.
    mLog.Clear();
    // Leap passed above, so it is handle 999, which names no object, that makes this false.
    EXPECT_EQ(Eval("nPlayer.CanUseAbility('Leap', 999)"), "false");
    EXPECT_TRUE(mLog.Lines().empty());
}

TEST_F(ClientBindings, AMessageBoxWithPauseAndCallbackPausesUntilClosedThenCallsOnItsThread)
{
    // The yield at the end keeps the thread alive while the box is open; a callback whose thread
    // has gone is not called. No thread is passed to MessageBox, so the callback belongs to the
    // thread that called it.
    ASSERT_TRUE(Run("nTest = {}\n"
                    "function nTest.OnClosed() closedInThread = coroutine.running() ~= nil end\n"
                    "function ShowBox() nUIManager.MessageBox(17, true, 'nTest', 'OnClosed') coroutine.yield() end\n"));
    StartThread("ShowBox");
    Tick(10);
    EXPECT_EQ(mLog.Index("messagebox.show 00000011 07298841"), 0);
    EXPECT_TRUE(Paused());
    EXPECT_EQ(Eval("closedInThread"), "nil");

    ASSERT_TRUE(mLayouts.CloseMessageBox(0));
    EXPECT_FALSE(Paused());
    // There is no tick between closing the box and this read, so the callback runs during the
    // close and not on a later scheduler pass.
    EXPECT_EQ(Eval("closedInThread"), "true");
    EXPECT_EQ(GetOpenMessageBoxRecordCount(), 0u);
}

// Each box keeps its own record: closing the box shown first runs its own callback, and the
// clock stays paused while a pausing box is still open.
TEST_F(ClientBindings, MessageBoxesKeepTheirOwnCallbacks)
{
    // This thread runs no function of its own. It only gives the boxes a live thread to call back
    // on, since the main state they are opened from does not count as one.
    cLuaThread* thread = mLua.CreateThread(false);
    ASSERT_NE(thread, nullptr);
    SetHandle("th", thread->GetHandle());
    ASSERT_TRUE(Run("order = ''\n"
                    "nTest = { A = function() order = order .. 'A' end, B = function() order = order .. 'B' end }\n"
                    "nUIManager.MessageBox(1, true, 'nTest', 'A', th)\n"
                    "nUIManager.MessageBox(2, true, 'nTest', 'B', th)\n"
                    "nUIManager.MessageBox(3, true)\n"
                    "nUIManager.MessageBox(4)\n"
                    "nUIManager.MessageBox()\n"));
    // Five calls give four lines, because MessageBox() without a message shows nothing. Box 3 has
    // a handler just to end its pause; box 4 neither pauses nor calls back and is shown with none.
    EXPECT_EQ(mLog.Lines(), (std::vector<std::string>{"messagebox.show 00000001 07298841",
                                                      "messagebox.show 00000002 07298841",
                                                      "messagebox.show 00000003 07298841",
                                                      "messagebox.show 00000004 07298841 nohandler"}));
    EXPECT_TRUE(Paused());
    // Boxes are indexed from 0 in the order shown, so index 0 is message 1. Messages 2 and 3 also
    // asked for a pause and are still open, which keeps the clock stopped.
    ASSERT_TRUE(mLayouts.CloseMessageBox(0));
    EXPECT_EQ(Eval("order"), "A");
    EXPECT_TRUE(Paused());
    // Index 2 is message 3, which pauses but has no callback: the order stays "A", and message 2
    // alone now holds the pause.
    ASSERT_TRUE(mLayouts.CloseMessageBox(2));
    EXPECT_EQ(Eval("order"), "A");
    EXPECT_TRUE(Paused());
    // The last pausing box closes here, so the clock runs again although message 4 is still on
    // screen.
    ASSERT_TRUE(mLayouts.CloseMessageBox(1));
    EXPECT_EQ(Eval("order"), "AB");
    EXPECT_FALSE(Paused());
    ASSERT_TRUE(mLayouts.CloseMessageBox(3));
    EXPECT_EQ(GetOpenMessageBoxRecordCount(), 0u);
}

TEST_F(ClientBindings, MessageBoxCallbacksNeedTextNamesALiveThreadAndAShownBox)
{
    cLuaThread* thread = mLua.CreateThread(false);
    ASSERT_NE(thread, nullptr);
    SetHandle("th", thread->GetHandle());
    ASSERT_TRUE(Run("calls = 0\n"
                    "nTest = { F = function() calls = calls + 1 end }\n"
                    "nUIManager.MessageBox(1, false, 'nTest', 5, th)\n"
                    "nUIManager.MessageBox(2, false, 'nTest', 'F', th)\n"
                    "nUIManager.MessageBox(3, false, 'nTest', 'F')\n"));
    // Destroyed while box 2 is still open, so that its record holds the handle of a dead thread
    // when the box closes.
    mLua.DestroyThread(thread->GetHandle());
    for (size_t i = 0; i < 3; ++i)
        ASSERT_TRUE(mLayouts.CloseMessageBox(i));
    // Not text; a thread that is gone; the main state, which is no thread.
    EXPECT_EQ(Eval("calls"), "0");

    // No box shown: no record kept, the clock left alone.
    mLayouts.mShowsBoxes = false;
    // The arguments ask for a pause and a callback, so a record or a stopped clock left behind
    // here would have no box whose closing could undo it.
    ASSERT_TRUE(Run("nUIManager.MessageBox(4, true, 'nTest', 'F')"));
    EXPECT_EQ(GetOpenMessageBoxRecordCount(), 0u);
    EXPECT_FALSE(Paused());
}

TEST_F(ClientBindings, BlinksSetTheirFlagsForUnlockedSlotsOnly)
{
    ASSERT_TRUE(Run("nUIManager.PlayAbilityBlink(1) nUIManager.PlayCreatureBlink(1) nUIManager.PlayManaBlink()"));
    cUIBlinkFlags& flags = mUI.mBlinks;
    // The flags are unsigned, so a sum of 0 means that both are 0. The mana blink has no slot to
    // check and is set even without a player.
    EXPECT_EQ(flags.mAbilityBlink[1] + flags.mCreatureBlink[1], 0); // no local player yet
    EXPECT_EQ(flags.mManaBlink, 1);

    cSimPlayer* player = LocalPlayer({"", "", "", "", ""});
    player->mLockedAbilityMin = 3; // slots 0..2 unlocked
    // Ability slot 2 is the last unlocked one and 3 is the first locked one; creature 3 lies past
    // the three decks, and -1 is below the range. The calls with a second argument, (1, 0) and (1,
    // 1), leave these arrays unchanged too.
    ASSERT_TRUE(Run("nUIManager.PlayHealthBlink() nUIManager.PlayOverdriveBlink()\n"
                    "nUIManager.PlayAbilityBlink(2) nUIManager.PlayAbilityBlink(3) nUIManager.PlayAbilityBlink(1, 0)\n"
                    "nUIManager.StopAbilityBlink(0) nUIManager.PlayAbilityBlink(-1)\n"
                    "nUIManager.PlayCreatureBlink(2) nUIManager.PlayCreatureBlink(3) nUIManager.PlayCreatureBlink(1, 1)\n"));
    const uint8_t ability[9] = {0, 0, 1, 0, 0, 0, 0, 0, 0};
    const uint8_t stop[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    const uint8_t creature[3] = {0, 0, 1};
    EXPECT_EQ(flags.mHealthBlink + flags.mOverdriveBlink, 2);
    EXPECT_EQ(std::vector<uint8_t>(flags.mAbilityBlink, flags.mAbilityBlink + 9), std::vector<uint8_t>(ability, ability + 9));
    EXPECT_EQ(std::vector<uint8_t>(flags.mAbilityBlinkStop, flags.mAbilityBlinkStop + 9),
              std::vector<uint8_t>(stop, stop + 9));
    EXPECT_EQ(std::vector<uint8_t>(flags.mCreatureBlink, flags.mCreatureBlink + 3),
              std::vector<uint8_t>(creature, creature + 3));

    mUI.mHasBlinkFlags = false;
    // Run returns true only when the script raised no error, so this checks that blinks are
    // quietly dropped when the interface has no flags to set.
    EXPECT_TRUE(Run("nUIManager.PlayHealthBlink() nUIManager.PlayAbilityBlink(2)"));
}

TEST_F(ClientBindings, PopupTipsRegisterOnceUnlessRedefinitionIsAllowed)
{
    // The two spellings differ only in case and share one key, so the second registration meets
    // the first entry and is ignored.
    ASSERT_TRUE(Run("nPopupTip.RegisterPopupTip('FirstSteps', { namespace = 'nTipA' })\n"
                    "nPopupTip.RegisterPopupTip('firststeps', { namespace = 'nTipB' })\n"));
    cPopupTipEntry* entry = GetPopupTipRegistry().Find(cPopupTipRegistry::KeyOf("FIRSTSTEPS"));
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->mTip.mNamespace, "nTipA");
    EXPECT_EQ(entry->mName, "FirstSteps");
    EXPECT_EQ(entry->mKey, 0x00af0a0au);

    // While this counter is nonzero a repeated registration is accepted. It is set back at once so
    // that later registrations are refused again.
    mLua.mRedefinitionCounter = 1;
    ASSERT_TRUE(Run("nPopupTip.RegisterPopupTip('firststeps', { namespace = 'nTipB' })"));
    mLua.mRedefinitionCounter = 0;
    // The entry pointer fetched before the second registration still sees the change: the entry is
    // rewritten in place, taking over the new spelling of the name as well.
    EXPECT_STREQ(entry->mTip.mNamespace, "nTipB");
    EXPECT_EQ(entry->mName, "firststeps");
}

TEST_F(ClientBindings, TextAlertsAndWhatTheFeedbackKnows)
{
    // The decimal escapes are UTF-8 bytes: 195 169 is é and 226 130 172 is the euro sign. The
    // number and nil are not shown, so a single alert is expected, converted to UTF-16.
    ASSERT_TRUE(Run("nPopupTip.DisplayText('caf\\195\\169 \\226\\130\\172') nPopupTip.DisplayText(12) "
                    "nPopupTip.DisplayText(nil)"));
    ASSERT_EQ(mUI.mAlerts.size(), 1u);
    EXPECT_EQ(mUI.mAlerts[0].first, u"caf\u00e9 \u20ac");
    EXPECT_EQ(mUI.mAlerts[0].second, 0);
    // A string no table holds shows the fallback text.
    ASSERT_TRUE(Run("nPopupTip.DisplayTextGUID(0x1234, 0x5678)"));
    ASSERT_EQ(mUI.mAlerts.size(), 2u);
    EXPECT_EQ(mUI.mAlerts[1].first, u"Unknown Text String");

    // The window is just under two seconds: at clock 5000 a resist at 3001 is 1999 ms old and
    // counts, one at 3000 is 2000 ms old and does not. Without feedback both answers are false
    // whatever else is set.
    const struct
    {
        bool feedback;
        bool learned;
        uint64_t lastResist;
        const char* expected; // learned, resisted, at clock 5000
    } cases[] = {
        {false, true, 4000, "false,false"}, {true, false, 0, "false,false"}, {true, true, 0, "true,false"},
        {true, false, 3001, "true,true"},   {true, false, 3000, "true,false"},
    };
    // Early in the match a player never resisted has not been resisted.
    mClient.mLastResistMs = 0;
    // This early, 0 taken as a real time would be less than 2000 ms ago and count as recent, so 0
    // has to mean that no resist has happened.
    EXPECT_LT(mSim->GetTimeMs64(), 2000u);
    EXPECT_EQ(Eval("nPopupTip.HasPlayerBeenResisted()"), "false");
    while (mSim->GetTimeMs64() < 5000)
        Tick(100);
    // Ticking may stop past 5000, so the loop moves each resist time by the same excess. At 5040,
    // for example, 3001 becomes 3041 and is still 1999 ms old. Zero is not moved, because it means
    // none.
    const uint64_t now = mSim->GetTimeMs64();
    for (const auto& c : cases)
    {
        mClient.mHasFeedback = c.feedback;
        mClient.mLearnedToAttack = c.learned;
        // The cases are written for the clock at 5000.
        mClient.mLastResistMs = c.lastResist == 0 ? 0 : c.lastResist + (now - 5000);
        EXPECT_EQ(Eval("nPopupTip.HasPlayerLearnedToAttack(), nPopupTip.HasPlayerBeenResisted()"), c.expected)
            << c.lastResist;
    }
}

TEST_F(ClientBindings, InputTriggersAndWheelComeFromTheTriggerSets)
{
    // Trigger 6 is held but did not fire, which separates pressed from down. The wheel's -2.75
    // becomes -2: it is cut towards zero, not rounded down to -3.
    mTriggers.mFired = {5};
    mTriggers.mHeld = {5, 6};
    mTriggers.mWheelDelta = -2.75f;
    EXPECT_EQ(Eval("nInputManager.IsTriggerPressed(5), nInputManager.IsTriggerPressed(6), "
                   "nInputManager.IsTriggerDown(6), nInputManager.IsTriggerDown(7), nInputManager.GetMouseWheelDelta()"),
              "true,false,true,false,-2");
    gCurrentTriggerSets = nullptr;
    EXPECT_EQ(Eval("nInputManager.IsTriggerDown(6), nInputManager.GetMouseWheelDelta()"), "false,0");
}

TEST_F(ClientBindings, ClientEntriesReadTheLocalPlayerAgentSummariesAndWeaponDamage)
{
    EXPECT_EQ(Eval("nClient.GetMyPlayerObjectId(), nClient.GetMyPlayerIndex()"), "h0,0");
    cGameObject* me = Create("me", 0, 0, 0);
    mClient.mpLocalObject = me;
    mClient.mLocalIndex = 3;
    EXPECT_EQ(Eval("nClient.GetMyPlayerObjectId() == me, nClient.GetMyPlayerIndex()"), "true,3");

    // Modifier 0x77 is listed twice for this object, and the first entry's 4 is returned, not 9 or
    // the sum 13. Modifier 0x78 belongs to another handle and must not count for this one.
    mClient.mAgentModifiers = {{me->mHandle, 0x77, 4}, {me->mHandle, 0x77, 9}, {me->mHandle + 1, 0x78, 2}};
    EXPECT_EQ(Eval("nClient.GetStackCount(me, 0x77), nClient.GetStackCount(me, 0x78), nClient.GetStackCount(nil, 0x77)"),
              "4,0,0");
    EXPECT_EQ(Eval("nModifier.AgentHasModifierMatchingGUID(me, 0x77), nModifier.AgentHasModifierMatchingGUID(me, 0x78)"),
              "true,false");

    // The catalog by name, when neither the editor's creature nor the player's has attributes.
    mClient.mCatalogDamage[Zo::StdC::FNV1HashString8NoCase("gruntling")] = {3.5f, 7.0f};
    // The entry was stored under the hash of the lower-case name, so the lookup ignores case. The
    // damage comes back as one table, which unpack turns into minimum and maximum; an unknown or
    // missing name gives two zeros.
    EXPECT_EQ(Eval("unpack(nClient.GetWeaponDamage('Gruntling'))"), "3.5,7");
    EXPECT_EQ(Eval("unpack(nClient.GetWeaponDamage('Other'))"), "0,0");
    EXPECT_EQ(Eval("unpack(nClient.GetWeaponDamage())"), "0,0");
    cAttributeData own{};
    own.mCachedWeaponMinDamage = 10.0f;
    own.mCachedWeaponMaxDamage = 20.0f;
    me->mAttributeData = &own;
    // The player's own attributes now come before the catalog, although the name given still has
    // an entry there.
    EXPECT_EQ(Eval("unpack(nClient.GetWeaponDamage('Gruntling'))"), "10,20");
    // In the creature editor: its creature, and without its attributes the catalog.
    mClient.mEditorModeActive = true;
    // The player object still has its 10 and 20, but in the editor they are passed over: with no
    // displayed attributes the answer goes straight to the catalog.
    EXPECT_EQ(Eval("unpack(nClient.GetWeaponDamage('Gruntling'))"), "3.5,7");
    cAttributeData shown{};
    shown.mCachedWeaponMinDamage = 1.0f;
    shown.mCachedWeaponMaxDamage = 2.0f;
    mClient.mpDisplayedAttributes = &shown;
    EXPECT_EQ(Eval("unpack(nClient.GetWeaponDamage())"), "1,2");
    // The attributes live on this test's stack, so they are detached before TearDown destroys the
    // object that points to them.
    me->mAttributeData = nullptr;
}

TEST_F(ClientBindings, SetAnimationStatePlaysOnTheObjectsModels)
{
    cGameObject* a = Create("a", 0, 0, 0);
    Create("b", 0, 0, 0);
    // Only object a has models, so the three calls must leave one line; object b and nil are
    // skipped without an error.
    mGraphics.mObjectsWithModels = {a->mHandle};
    ASSERT_TRUE(Run("nGameObject.SetAnimationState(a, 'Celebrate') nGameObject.SetAnimationState(b, 'Celebrate') "
                    "nGameObject.SetAnimationState(nil, 'Celebrate')"));
    char line[64];
    std::snprintf(line, sizeof line, "graphics.animate %u %08x 1 1.00", a->mHandle,
                  Zo::StdC::FNV1HashString8NoCase("celebrate"));
    EXPECT_EQ(mLog.Lines(), std::vector<std::string>{line});
}

TEST_F(ClientBindings, CameraComponentAccessorsReadAndWriteTheObjectsRecord)
{
    cGameObject* object = Create("o", 0, 0, 0);
    OV::cCameraComponent record{};
    object->mCameraComponent = &record;
    ASSERT_TRUE(Run("nCCameraComponent.SetAzimuth(o, 90) nCCameraComponent.SetDuration(o, 2.5)"));
    EXPECT_EQ(record.mAzimuth, 90.0f);
    EXPECT_EQ(record.mDuration, 2.5f);
    // Written directly to the record and then read through Lua, the reverse of the two setters
    // above, so neither direction can pass by keeping a copy.
    record.mElevation = 30.0f;
    EXPECT_EQ(Eval("nCCameraComponent.GetElevation(o), nCCameraComponent.GetDuration(o)"), "30,2.5");
    // The record is a local variable and must be detached while it still exists, before the
    // simulator destroys the object.
    object->mCameraComponent = nullptr;
}

// Turns each drawing call into one line of text, the call's name and then its numbers, so a test
// can compare both the values and the order in which colour and shape were set.
class cRecordingDrawer final : public IReticleDrawer
{
public:
    void SetColour(float r, float g, float b, float a) override { Add("colour", {r, g, b, a}); }
    void DrawCircle(const float c[3], float radius, const float n[3]) override
    {
        Add("circle", {c[0], c[1], c[2], radius, n[0], n[1], n[2]});
    }
    void DrawCone(const float a[3], const float axis[3], const float up[3], float length, float width) override
    {
        Add("cone", {a[0], a[1], a[2], axis[0], axis[1], axis[2], up[0], up[1], up[2], length, width});
    }
    void Add(const char* what, std::initializer_list<float> values)
    {
        std::string line = what;
        for (float v : values)
        {
            char text[24];
            // %g prints six significant digits and drops trailing zeros, so 0.2f reads "0.2" and
            // 1.0f reads "1". This hides float rounding and keeps the expected lines short.
            std::snprintf(text, sizeof text, " %g", double(v));
            line += text;
        }
        mLines.push_back(line);
    }
    std::vector<std::string> mLines;
};

TEST_F(ClientBindings, PointBlankReticleDrawsAroundThePlayerUntilThereIsNoneToDrawFor)
{
    ASSERT_TRUE(Run("function Aim() nClient.DrawReticle_PointBlankCircle(0, 0, 2.5) aimed = true end"));
    cRecordingDrawer drawer;
    SetReticleDrawer(&drawer);
    LocalPlayer({"", "", "", "", ""});
    mClient.mpLocalObject = Create("me", 1, 2, 3);
    StartThread("Aim");
    Tick(10);
    Tick(10);
    // Two ticks give one drawing: the first pass starts the function, which then waits, and the
    // second draws. The circle is centred on the player's object at 1 2 3, with radius 2.5 from
    // the script.
    EXPECT_EQ(drawer.mLines, (std::vector<std::string>{"colour 0 0 1 0.2", "circle 1 2 3 2.5 0 0 1"}));
    EXPECT_EQ(Eval("aimed"), "nil");
    // The call is still waiting at this point; taking the object away is what ends it and lets the
    // script reach its next statement.
    mClient.mpLocalObject = nullptr;
    Tick(10);
    EXPECT_EQ(Eval("aimed"), "true");
}

TEST_F(ClientBindings, ClientScriptsRunGroupByGroupInTheirOrder)
{
    // The groups are stored out of order on purpose, so "abcde" can only come from the order in
    // which RunClientScripts visits them.
    Put(0xA35BED24u, 1, "order = order .. 'd'");
    Put(0x4CE5B137u, 1, "order = order .. 'e'");
    Put(0xD6A2B6E8u, 1, "order = order .. 'c'");
    Put(0x55769B00u, 1, "order = order .. 'a'");
    Put(0x4139C2EDu, 1, "order = order .. 'b'");
    Put(0x3681D755u, 1, "order = order .. 'x'"); // a simulator group
    ASSERT_TRUE(Run("order = ''"));
    RunClientScripts(mLua);
    EXPECT_EQ(Eval("order"), "abcde");
}

// The default data's client scripts: the sample client script and popup tip, packed as the
// build packs them (the folder name's id is the group).
TEST_F(ClientBindings, SampleClientScriptsRegisterTheirTipAndReactToTheHud)
{
    const std::filesystem::path root = std::filesystem::path(QmTest::TestPath("QM_SOURCE_DIR")) / "data/default/Scripts";
    for (const char* folder : {"luaclient", "popuptip"})
        for (const auto& entry : std::filesystem::directory_iterator(root / folder))
        {
            // Binary mode passes the file's bytes on unchanged, with no line-ending conversion on
            // platforms that do one.
            std::ifstream file(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << file.rdbuf();
            // The file name without its extension gives the instance and the folder name gives the
            // group, both hashed without regard to case.
            Put(Zo::StdC::FNV1HashString8NoCase(folder), Zo::StdC::FNV1HashString8NoCase(entry.path().stem().string().c_str()),
                text.str());
        }
    RunClientScripts(mLua);
    cPopupTipEntry* tip = GetPopupTipRegistry().Find(0x3ca195c3u);
    ASSERT_NE(tip, nullptr);
    EXPECT_STREQ(tip->mTip.mNamespace, "nLowHealthTip");
    EXPECT_EQ(Eval("type(nLowHealthTip[1]), type(nLowHealthTip[2]), type(nLowHealthTip[3])"), "function,function,function");

    // Below a quarter of its maximum the active creature's health bar blinks.
    // (The active creature is not deployed: its health reads 0.)
    cSimPlayer* player = LocalPlayer({"", "", "", "", ""});
    player->mCurrentDeckIndex = 1;
    EXPECT_EQ(Eval("nClientHud.CheckHealth()"), "false"); // no maximum: no creature
    EXPECT_EQ(mUI.mBlinks.mHealthBlink, 0);
    // The tip, run as the front end runs tips, waits for that moment and then speaks.
    GetPopupTipRegistry().StartAll(mLua, 0);
    // The maximum health is still 0 during these two updates, so the tip has to keep waiting and
    // no alert may appear.
    GetPopupTipRegistry().Update(mLua, 10, 0);
    GetPopupTipRegistry().Update(mLua, 20, 0);
    EXPECT_TRUE(mUI.mAlerts.empty());
    // The health reads 0, which is below a quarter of 200, that is 50. Only the maximum changes
    // here, so the earlier false came from the missing maximum.
    player->mCharacters[1].mMaxHealthPoints = 200.0f;
    EXPECT_EQ(Eval("nClientHud.CheckHealth()"), "true");
    EXPECT_EQ(mUI.mBlinks.mHealthBlink, 1);
    GetPopupTipRegistry().Update(mLua, 30, 0);
    ASSERT_EQ(mUI.mAlerts.size(), 1u);
    EXPECT_EQ(mUI.mAlerts[0].first, u"Your creature is badly hurt: swap to another one!");
}



// The circle follows the mouse ray onto the level within 30 units of the player's creature; the
// check's answer sets the colour (or ends the wait), and the circle is drawn on ground no
// steeper than the largest slope (45 degrees).
TEST_F(ClientBindings, CircleReticleFollowsTheMouseRayOntoTheLevel)
{
    ASSERT_TRUE(Run("function Aim() nClient.DrawReticle_Circle(0x55, 7, 2) aimed = true end"));
    cRecordingDrawer drawer;
    SetReticleDrawer(&drawer);
    LocalPlayer({"", "", "", "", ""});
    mClient.mpLocalObject = Create("me", 0, 0, 0);
    // Lets the physics double answer downward rays on the ground at z = 0; without it no ray would
    // hit and the circle would not be drawn.
    mPhysics.mStaticRays = true;
    StartThread("Aim");
    Tick(10);
    // Exactly 30 units away is already too far, while (-20, 22) is about 29.7 away and passes. A
    // normal with z 0.6 tilts about 53 degrees, so the colour is set but no circle follows; z 0.8
    // is about 37 degrees and is drawn. The answer -9996 turns the circle red without ending the
    // wait.
    const struct
    {
        float x, y;        // where the ray comes down
        float normal[3];   // the level's normal there
        int32_t code;      // the check's answer
        const char* check; // "" when no check runs
        std::vector<std::string> drawn;
    } steps[] = {
        {3, 4, {0, 0, 1}, 1, "3 4 0", {"colour 0 0 1 0.2", "circle 3 4 0 2 0 0 1"}},
        {3, 4, {0, 0, 1}, -9996, "3 4 0", {"colour 1 0 0 0.2", "circle 3 4 0 2 0 0 1"}},
        {30, 0, {0, 0, 1}, 1, "", {}},
        {-20, 22, {0, 0, 1}, 1, "-20 22 0", {"colour 0 0 1 0.2", "circle -20 22 0 2 0 0 1"}},
        {3, 4, {0, 0.8f, 0.6f}, 1, "3 4 0", {"colour 0 0 1 0.2"}},
        {3, 4, {0, 0.6f, 0.8f}, 1, "3 4 0", {"colour 0 0 1 0.2", "circle 3 4 0 2 0 0.6 0.8"}},
    };
    mClient.mHasMouseRay = true;
    for (const auto& step : steps)
    {
        mLog.Clear();
        drawer.mLines.clear();
        // The ray starts 50 units above the point and comes straight down, so it lands at the
        // step's own x and y.
        mClient.mRayOrigin[0] = step.x;
        mClient.mRayOrigin[1] = step.y;
        mClient.mRayOrigin[2] = 50.0f;
        std::copy(step.normal, step.normal + 3, mPhysics.mStaticNormal);
        mClient.mAbilityCheckCode = step.code;
        Tick(10);
        EXPECT_EQ(drawer.mLines, step.drawn) << step.x << " " << step.y;
        const std::string check = *step.check ? std::string("client.checkAbility 00000055 none ") + step.check + " 0 1" : "";
        EXPECT_EQ(mLog.Lines(), check.empty() ? std::vector<std::string>{} : std::vector<std::string>{check});
    }
    // Nothing hit, or no ray: it keeps waiting; an answer that is neither ends it.
    mClient.mRayOrigin[2] = -5.0f;
    // The physics double reports no hit for a ray that does not go down, so this tick covers the
    // miss and the next one covers having no ray at all.
    mClient.mRayDirection[2] = 1.0f;
    Tick(10);
    mClient.mHasMouseRay = false;
    Tick(10);
    EXPECT_EQ(Eval("aimed"), "nil");
    mClient.mHasMouseRay = true;
    mClient.mRayOrigin[2] = 50.0f;
    mClient.mRayDirection[2] = -1.0f;
    // The ray is valid again so that the check runs, and 4 is neither of the two answers that keep
    // the reticle up, so the wait ends.
    mClient.mAbilityCheckCode = 4;
    Tick(10);
    EXPECT_EQ(Eval("aimed"), "true");
}

// The cone points from the creature towards where the mouse ray meets the plane through the
// creature across its up direction.
TEST_F(ClientBindings, ConeReticlePointsWhereTheMouseRayMeetsTheCreaturesPlane)
{
    ASSERT_TRUE(Run("function Aim() nClient.DrawReticle_Cone(0x66, 1, 4, 1.5) aimed = true end"));
    cRecordingDrawer drawer;
    SetReticleDrawer(&drawer);
    LocalPlayer({"", "", "", "", ""});
    mClient.mpLocalObject = Create("me", 0, 0, 0);
    mClient.mHasMouseRay = true;
    StartThread("Aim");
    Tick(10);
    // In the first step the ray falls 0.8 per unit from height 10, which gives t = 10 / 0.8 = 12.5
    // and x = 0.6 * 12.5 = 7.5. The check gets that point, while the cone gets only the unit
    // direction 1 0 0, with length 4 and width 1.5 from the script. The other two rays do not meet
    // the plane ahead of the camera, so nothing is checked or drawn.
    const struct
    {
        float origin[3];
        float direction[3];
        std::vector<std::string> log;
        std::vector<std::string> drawn;
    } steps[] = {
        // t = 12.5: the point (7.5, 0, 0).
        {{0, 0, 10}, {0.6f, 0, -0.8f}, {"client.checkAbility 00000066 none 7.5 0 0 0 1"},
         {"colour 0 0 1 0.2", "cone 0 0 0 1 0 0 0 0 1 4 1.5"}},
        {{0, 0, 10}, {0, 0, 1}, {}, {}},     // behind the camera
        {{0, 0, 10}, {1, 0, 0}, {}, {}},     // along the plane
    };
    for (const auto& step : steps)
    {
        mLog.Clear();
        drawer.mLines.clear();
        std::copy(step.origin, step.origin + 3, mClient.mRayOrigin);
        std::copy(step.direction, step.direction + 3, mClient.mRayDirection);
        Tick(10);
        EXPECT_EQ(mLog.Lines(), step.log);
        EXPECT_EQ(drawer.mLines, step.drawn);
    }
    // Rays that miss the plane only skip a drawing; the call itself must still be waiting.
    EXPECT_EQ(Eval("aimed"), "nil");
    mClient.mAbilityCheckCode = -9995;
    // The last step left a ray along the plane, which would not reach the check. The first step's
    // direction is put back so that the answer -9995 is asked for and ends the wait.
    std::copy(steps[0].direction, steps[0].direction + 3, mClient.mRayDirection);
    Tick(10);
    EXPECT_EQ(Eval("aimed"), "true");
}

} // namespace
