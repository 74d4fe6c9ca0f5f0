// The game's editor mode under the real mode manager: input offered to the game's screens
// first, the budget's over-budget answer, the sub-modes, the activity code and what an edit
// registers and removes.

#include "editor/mode/game/tests/support/GameEditorModeFixture.h"

#include "editor/mode/game/GamePaletteBudget.h"
#include "editor/mode/game/PaintEffectCommand.h"
#include "editor/parts/ModelValidation.h"
#include "editor/tools/PartBudget.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/script/modes/ICameraInput.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/tests/support/RecordingPreviewWorld.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "client/game/EditorSetup.h"
#include "gameplay/SimClock.h"
#include "simulator/assets/Asset.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

namespace {

using namespace gameeditortest;

// A test that puts screen hooks in place and stops early still leaves the next one the default
// screen: the hooks go back once the mode manager has let go of the screen they made.
struct AppModeEditorTest : GameEditorFixture
{
    void TearDown() override
    {
        GameEditorFixture::TearDown();
        cAppModeEditor::SetScreenHooks({});
    }
};

TEST_F(AppModeEditorTest, RegisteredAsEditorsWithTheGamesCreatureType)
{
    // The cast converts the fixture's pointer to the same base type the manager returns, so the
    // comparison is between like pointers.
    EXPECT_EQ(manager->GetModeById(kGameEditorModeId), static_cast<IAppMode*>(mode));
    EXPECT_EQ(mode->GetModelTypeId(), 0xF86BD1D6u);
    // Ten counters make 9 the highest index. The tests below set the allowance in counter 8 and
    // the spent amount in counter 9.
    ASSERT_NE(mode->GetBudget(), nullptr);
    EXPECT_EQ(mode->GetBudget()->GetCounterCount(), 10u);
    // The palettes ask a budget that tests the part budget's ownership rule first.
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    EXPECT_NE(dynamic_cast<cGamePaletteBudget*>(mode->GetPaletteBudget()), nullptr);
}

TEST_F(AppModeEditorTest, EscapeTogglesTheMenuUnlessFlag40IsSet)
{
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    // Key 27 is Escape. The mode answers it itself, and since the common mode is what records held
    // keys, IsKeyHeld stays false.
    EXPECT_TRUE(mode->OnKeyDown(27, 0));
    EXPECT_FALSE(mode->IsKeyHeld(27)); // never reached the common mode
    EXPECT_EQ(std::count(mode->mLog.begin(), mode->mLog.end(), "menu"), 1);

    mode->mLog.clear();
    // With the 0x40 bit in the modifiers, Escape is treated like any other key and goes on to the
    // common mode, which marks it held.
    mode->OnKeyDown(27, 0x40);
    EXPECT_TRUE(mode->IsKeyHeld(27));
    EXPECT_EQ(std::count(mode->mLog.begin(), mode->mLog.end(), "menu"), 0);
}

TEST_F(AppModeEditorTest, AKeyTheFlashUIConsumesGoesNoFurther)
{
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    mode->mFlash.mbConsumes = true;
    EXPECT_TRUE(mode->OnKeyDown('A', 0));
    // The log gives the order in which listeners are asked: web, then flash, then triggers. Flash
    // took the key, so the triggers were never asked. The number is 1 for a key press here and 3
    // for the mouse press further down.
    EXPECT_EQ(mode->mLog, (std::vector<std::string>{"web 1", "flash 1"}));
    EXPECT_FALSE(mode->IsKeyHeld('A'));
    // The trigger sets' answer does not stop a key.
    mode->mLog.clear();
    mode->mFlash.mbConsumes = false;
    mode->mTriggers.mbConsumes = true;
    mode->OnKeyDown('B', 0);
    EXPECT_EQ(mode->mLog, (std::vector<std::string>{"web 1", "flash 1", "triggers 1"}));
    EXPECT_TRUE(mode->IsKeyHeld('B'));
}

TEST_F(AppModeEditorTest, AMouseButtonAlwaysReachesTheCommonMode)
{
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    // All three listeners claim the press, yet each one is still asked and the common mode still
    // gets button 1001. Consuming stops keys but not mouse buttons.
    mode->mWeb.mbConsumes = mode->mFlash.mbConsumes = mode->mTriggers.mbConsumes = true;
    mode->OnMouseDown(1001, 10, 20, 0);
    EXPECT_EQ(mode->mLog, (std::vector<std::string>{"web 3", "flash 3", "triggers 3"}));
    EXPECT_EQ(mode->mLastMouseEvent, 1001);
    EXPECT_EQ(mode->mIdleRestarts, 1);
    EXPECT_EQ(mode->mAwayEnds, 1);
}

TEST_F(AppModeEditorTest, MissingListenersAreSkipped)
{
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    // With the listeners switched off nothing is logged, and the key must still arrive at the
    // common mode.
    mode->mbListeners = false;
    mode->OnKeyDown('C', 0);
    EXPECT_TRUE(mode->IsKeyHeld('C'));
    EXPECT_TRUE(mode->mLog.empty());
}

TEST_F(AppModeEditorTest, TwoMovesToOnePlaceRestartTheIdleStopwatchOnce)
{
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    mode->OnMouseMove(5, 6, 0);
    // The second move has the same coordinates, so it is not taken as activity and the stopwatch
    // is left running. The move to 5,7 changes one coordinate, which is enough to restart it.
    mode->OnMouseMove(5, 6, 0);
    EXPECT_EQ(mode->mIdleRestarts, 1);
    mode->OnMouseMove(5, 7, 0);
    EXPECT_EQ(mode->mIdleRestarts, 2);
    // The away period ends on every move, after the listeners.
    EXPECT_EQ(mode->mAwayEnds, 3);
}

TEST_F(AppModeEditorTest, OverBudgetTurnsOnlyTheGoodAnswersIntoFive)
{
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    cPartBudget* budget = mode->GetBudget();
    // Marking the model modified makes it unsaved, which is what leads to answers 0 and 2 below.
    mode->mbModified = 1;

    // Answer 0: unsaved, with validation off.
    AppPropertyList().SetBool(ValidationProperty::kAppValidationOff, true);
    // Spending exactly the allowance is still within budget: 10 of 10 keeps answer 0, and 11 of 10
    // turns it into 5.
    budget->SetCount(8, 10);
    budget->SetCount(9, 10);
    EXPECT_EQ(mode->CheckModel(), 0);
    budget->SetCount(9, 11);
    EXPECT_EQ(mode->CheckModel(), 5);
    // The switch lives in the application's property list, not in the mode. It goes back off so
    // that the second half is validated again.
    AppPropertyList().SetBool(ValidationProperty::kAppValidationOff, false);

    // Answer 2: unsaved and not valid; it stays 2 over budget.
    const uint32_t all[4] = {~0u, ~0u, ~0u, ~0u};
    std::copy(std::begin(all), std::end(all), mode->GetCreatureInfo()->mMasks);
    // The same full mask goes into the creature's masks and into the model's validity, which makes
    // the model not valid. The counters still read 11 of 10, so an answer of 2 shows that being
    // over budget does not hide a validity problem.
    mode->SetValidity(all);
    EXPECT_EQ(mode->CheckModel(), 2);
}

TEST_F(AppModeEditorTest, FourSubModesWithTheFlairBuildMode)
{
    EXPECT_EQ(mode->GetSubModeCount(), 4);
    struct Case
    {
        int32_t subMode;
        bool build;
        bool paint;
    };
    // Sub-modes 0 and 3 both build, 1 paints and 2 does neither, so code that asks for build mode
    // must not compare with 0 alone.
    for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, false}, Case{3, true, false}})
    {
        EXPECT_EQ(mode->IsBuildMode(c.subMode), c.build) << c.subMode;
        EXPECT_EQ(mode->IsPaintMode(c.subMode), c.paint) << c.subMode;
    }
}

TEST_F(AppModeEditorTest, TheBuildStageIsOnInBothBuildSubModes)
{
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    // Drops anything logged while entering, so the list holds just the four switches below.
    mode->mStages.clear();
    // Build sub-modes alternate with the others in this order, so the expected stage state flips
    // at each step: on for 3, off for 1, on for 0, off for 2.
    for (int32_t subMode : {3, 1, 0, 2})
        mode->SetSubMode(subMode, true);
    EXPECT_EQ(mode->mStages, (std::vector<bool>{true, false, true, false}));
}

TEST_F(AppModeEditorTest, EnteringTwiceReportsTheEditingActivityOnce)
{
    mode->mActivityCode = 5000;
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    // The first entry moves the activity from 5000 to 6000 and reports it. Coming back from the
    // other mode adds no second report.
    EXPECT_EQ(mode->mReportedCodes, (std::vector<int32_t>{6000}));
}

TEST_F(AppModeEditorTest, EnterRegistersTheElevenMessagesAndPaintEffectAndExitRemovesThem)
{
    server.mAdded.clear();
    EXPECT_EQ(cAppModeEditor::Editing(), nullptr);
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    // The count must be exactly 1, so a message registered twice fails just as a missing one does.
    for (uint32_t id : cAppModeEditor::kGameMessageIds)
        EXPECT_EQ(std::count(server.mAdded.begin(), server.mAdded.end(), id), 1) << std::hex << id;
    EXPECT_NE(cheats->FindCommand("paintEffect"), nullptr);
    EXPECT_EQ(cAppModeEditor::Editing(), mode);

    // Cleared right before leaving, so the counts below belong to this exit alone.
    server.mRemoved.clear();
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    for (uint32_t id : cAppModeEditor::kGameMessageIds)
        EXPECT_EQ(std::count(server.mRemoved.begin(), server.mRemoved.end(), id), 1) << std::hex << id;
    EXPECT_EQ(cheats->FindCommand("paintEffect"), nullptr);
    // The lookup above shows that the command is gone, and this count shows that it was removed
    // once and not repeatedly.
    EXPECT_EQ(std::count(cheats->mRemoved.begin(), cheats->mRemoved.end(), "paintEffect"), 1);
    EXPECT_EQ(cAppModeEditor::Editing(), nullptr);
}

TEST_F(AppModeEditorTest, AFailedCommonEnterRegistersNothing)
{
    mode->mbFailEnter = true;
    // This is the code from which a successful entry reports 6000, so an empty report list below
    // shows that the failure came first.
    mode->mActivityCode = 5000;
    server.mAdded.clear();
    // Enter is called directly, without the manager, so that its failed answer can be checked.
    EXPECT_FALSE(mode->Enter());
    EXPECT_EQ(cAppModeEditor::Editing(), nullptr);
    EXPECT_TRUE(server.mAdded.empty());
    EXPECT_EQ(cheats->FindCommand("paintEffect"), nullptr);
    EXPECT_TRUE(mode->mReportedCodes.empty());
}

TEST_F(AppModeEditorTest, AnEmptyCreaturesInformationBelongsToThePlayersInventory)
{
    // The inventory is set before entering, because the information for an empty creature is made
    // during the entry and takes its inventory then.
    mode->mpPlayerInventory = inventory;
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    ASSERT_NE(mode->GetGameCreatureInfo(), nullptr);
    EXPECT_EQ(mode->GetLootInventory(), inventory);
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
}

TEST_F(AppModeEditorTest, LeavingAnEmptyCreatureSendsTheCreationRecord)
{
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    ASSERT_NE(mode->GetGameCreatureInfo(), nullptr);
    int32_t saved = 0;
    struct Counter : Zo::Messaging::IHandler
    {
        bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC*) override
        {
            ++*mpCount;
            return false;
        }
        int32_t* mpCount = nullptr;
    } counter;
    counter.mpCount = &saved;
    // The handler is added after the mode was entered, so only records sent while leaving are
    // counted.
    server.AddHandler(&counter, kMsgEditorCreationSaved);
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    // The handler is a local object, so it has to be removed before the function returns or the
    // server would keep a dangling pointer.
    server.RemoveHandler(&counter, kMsgEditorCreationSaved, Zo::Messaging::kPriorityAny);
    EXPECT_EQ(saved, 1);
}

// The hooks capture nothing, so they count through globals. Only the address of gScreen matters:
// it stands for the screen, and its value is never read.
int gScreensMade = 0;
int gScreensReleased = 0;
int gScreen = 7;

TEST_F(AppModeEditorTest, TheGameScreenComesFromTheScreenHooksForOneEdit)
{
    cAppModeEditor::cScreenHooks hooks;
    hooks.mCreate = [](cAppModeEditor&) -> void* {
        ++gScreensMade;
        return &gScreen;
    };
    hooks.mRelease = [](void* screen) {
        EXPECT_EQ(screen, &gScreen);
        ++gScreensReleased;
    };
    cAppModeEditor::SetScreenHooks(hooks);
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    EXPECT_EQ(mode->GetGameScreen(), &gScreen);
    EXPECT_EQ(gScreensMade, 1);
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    // Leaving hands the screen to the release hook and also clears the mode's pointer, so a
    // released screen cannot be reached through the mode.
    EXPECT_EQ(mode->GetGameScreen(), nullptr);
    EXPECT_EQ(gScreensReleased, 1);
}

std::vector<std::string> gScreenStates;

TEST_F(AppModeEditorTest, FlairSettingsAndTheResetMessageReachTheScreensUIStates)
{
    cAppModeEditor::cScreenHooks hooks;
    hooks.mCreate = [](cAppModeEditor&) -> void* { return &gScreen; };
    hooks.mRelease = [](void*) {};
    // Both hooks write to one list, so the final comparison covers the order of the calls as well
    // as their arguments.
    hooks.mResetUIState = [](void*, uint32_t state) { gScreenStates.push_back("reset " + std::to_string(state)); };
    hooks.mSetUIState = [](void*, uint32_t id, bool on, bool both) {
        gScreenStates.push_back("set " + std::to_string(id) + (on ? " on" : " off") + (both ? " both" : ""));
    };
    cAppModeEditor::SetScreenHooks(hooks);
    gScreenStates.clear();
    // Without the screen nothing is asked.
    mode->HandleMessage(0x09115020u, nullptr);
    EXPECT_TRUE(gScreenStates.empty());

    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    mode->HandleMessage(0x09115020u, nullptr);
    auto* settings = new cEditSettingsRecord;
    settings->AddRef();
    // One settings record is changed and applied three times, yet the expected list holds a single
    // set line. View kinds that don't call for the flair state must leave the screen's states
    // alone.
    for (int32_t kind : {0, 3, 1})
    {
        settings->mViewKind = kind;
        mode->ApplyEditSettings(settings);
    }
    settings->Release();
    EXPECT_EQ(gScreenStates, (std::vector<std::string>{"reset 259", "set " + std::to_string(0x0AA07250u) + " on both"}));
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
}

uint64_t gClockAtScreenFrame = 0;

TEST_F(AppModeEditorTest, EachFrameAdvancesTheGameClockOnceBeforeTheScreensFrame)
{
    cAppModeEditor::cScreenHooks hooks;
    hooks.mCreate = [](cAppModeEditor&) -> void* { return &gScreen; };
    hooks.mRelease = [](void*) {};
    // The hook samples the frame counter at the moment it is called. Reading frames + 1 there
    // proves that the clock moved before the screen's frame, and the same value after Update
    // proves that it moved only once.
    hooks.mFrame = [](void*, cAppModeEditor&, uint32_t) { gClockAtScreenFrame = Gameplay::GetGlobalFrameCount(); };
    cAppModeEditor::SetScreenHooks(hooks);
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    const uint64_t frames = Gameplay::GetGlobalFrameCount();
    mode->Update(0.0f, 0.016f);
    EXPECT_EQ(gClockAtScreenFrame, frames + 1);
    EXPECT_EQ(Gameplay::GetGlobalFrameCount(), frames + 1);
    // Without a screen the game clock still goes on.
    cAppModeEditor::SetScreenHooks({});
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    mode->Update(0.0f, 0.016f);
    // The total is two after two updates, so leaving and entering the mode did not advance the
    // clock.
    EXPECT_EQ(Gameplay::GetGlobalFrameCount(), frames + 2);
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
}

TEST_F(AppModeEditorTest, TheFrameEndsWithTheIdleCheckWhileTheModeIsActive)
{
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    // An answer of 1 does not switch the check off, since the next frame asks again.
    mode->mIdleTimeoutAnswer = 1;
    mode->Update(0.0f, 0.016f);
    EXPECT_EQ(mode->mIdleChecks, 1);
    mode->Update(0.0f, 0.016f);
    EXPECT_EQ(mode->mIdleChecks, 2);
    // A mode that is no longer active checks nothing.
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    // Update is called directly on the mode after the manager has left it, so the mode itself has
    // to notice that it is inactive.
    mode->Update(0.0f, 0.016f);
    EXPECT_EQ(mode->mIdleChecks, 2);
}

TEST_F(AppModeEditorTest, TheIdleCheckIsTheGameClientsGuardedCheck)
{
    // Without a game client there is nothing to leave.
    IGameClient* const previous = gNeighbourServices.mGameClient;
    gNeighbourServices.mGameClient = nullptr;
    EXPECT_EQ(mode->ClientIdleCheck(), 0);
    gNeighbourServices.mGameClient = previous;
    {
        // The fakes take the place of the neighbour services for this inner scope. ClientIdleCheck
        // passes on the client's answer and asks it once per call, hence two checks for the two
        // answers.
        cFakeNeighbours fakes;
        fakes.mClient.mIdleAnswer = 1;
        EXPECT_EQ(mode->ClientIdleCheck(), 1);
        fakes.mClient.mIdleAnswer = 0;
        EXPECT_EQ(mode->ClientIdleCheck(), 0);
        EXPECT_EQ(fakes.mClient.mIdleChecks, 2);
    }
}

TEST_F(AppModeEditorTest, TheCreationRecordCarriesTheSpentAndRemainingBudgetAndTheCreature)
{
    auto* info = new cGameCreatureInfo;
    info->AddRef();
    info->mModelKey = Zo::ResourceKey{0x77, 0x2B978C46u, 0x40626000};
    OV::cAsset asset("Ok.Creature", 5, 0x77, 0);
    info->mpCreatureAsset = &asset;
    mode->SetCreatureInfo(info);
    // The mode works with the information from here on, so the test lets go of the reference it
    // took after creating it.
    info->Release();
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    mode->GetBudget()->SetCount(8, 100);
    // With an allowance of 100 and 30 spent, the record must show 30 as spent and 100 - 30 = 70 as
    // the budget.
    mode->GetBudget()->SetCount(9, 30);
    mode->mbModified = 1;

    mode->MakeCreatureRecord();
    auto* record = dynamic_cast<cGameCreationRecord*>(mode->GetCreationRecord());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mSpent, 30);
    EXPECT_EQ(record->mBudget, 70);
    EXPECT_EQ(record->mbUpload, 1);
    // The record of an edited model carries the creature's key as the last saved one. The record
    // made from the information, further down, carries the same key as its model key instead.
    EXPECT_EQ(record->mLastSavedKey.mInstance, 0x77u);
    EXPECT_EQ(record->mpCreatureAsset, &asset);

    mode->MakeCreatureRecordFromInfo();
    // The record is fetched again because the call above makes a new one, so the earlier pointer
    // must no longer be used.
    record = dynamic_cast<cGameCreationRecord*>(mode->GetCreationRecord());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mModelKey.mInstance, 0x77u);
    EXPECT_EQ(record->mbFromInformation, 1);
    EXPECT_EQ(record->mbUpload, 0);
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
}

TEST_F(AppModeEditorTest, AnEditWithoutAModelKeyStartsFromTheSharedModel)
{
    auto* shared = new cEditorModel;
    // The test holds its own reference to the shared model through both edits and drops it only
    // after the mode has been left and mpLoadable cleared.
    shared->AddRef();
    shared->SetName(u"Shared");
    mode->mpLoadable = shared;
    // Without a key the cache knows, nothing is loaded.
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    // A loadable model is ready, but without a shared key no load is even tried. The key lookup is
    // what decides.
    EXPECT_TRUE(mode->mLoadedKeys.empty());
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));

    mode->mbHasSharedKey = true;
    mode->mSharedKey = Zo::ResourceKey{0x51u, 0x2B978C46u, 0x40626000u};
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    ASSERT_EQ(mode->mLoadedKeys.size(), 1u);
    EXPECT_EQ(mode->mLoadedKeys[0], mode->mSharedKey);
    // The pointers are compared, not the names: the edit works on the loaded model itself and not
    // on a copy.
    EXPECT_EQ(mode->GetModel(), shared);
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    mode->mpLoadable = nullptr;
    shared->Release();
}

TEST_F(AppModeEditorTest, TheReloadMessageReplacesTheModelKeepingItsNamesWithoutTheLoot)
{
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    cEditorModel* old = mode->GetModel();
    ASSERT_NE(old, nullptr);
    old->SetName(u"Mine");
    old->SetDescription(u"Spiky");
    auto* lootPart = new cEditorRigblock;
    lootPart->SetLootItemId(10);
    old->AddRigblock(lootPart);
    // This reference keeps the part alive after the model lets go of it, so its model pointer can
    // still be read at the end.
    lootPart->AddRef();
    // The count is taken after the part was added, so the difference below covers the reload
    // alone.
    const size_t steps = mode->GetUndoCount();

    // No key the cache knows: the message changes nothing.
    mode->HandleMessage(0x0A456076u, nullptr);
    EXPECT_EQ(mode->GetModel(), old);

    auto* shared = new cEditorModel;
    shared->AddRef();
    mode->mpLoadable = shared;
    mode->mbHasSharedKey = true;
    mode->mSharedKey = Zo::ResourceKey{0x51u, 0x2B978C46u, 0x40626000u};
    mode->HandleMessage(0x0A456076u, nullptr);
    EXPECT_EQ(mode->GetModel(), shared);
    // The shared model was created without a name or description, so both texts must have been
    // carried over from the replaced model.
    EXPECT_EQ(std::u16string(shared->GetName()), u"Mine");
    EXPECT_EQ(std::u16string(shared->GetDescription()), u"Spiky");
    EXPECT_EQ(lootPart->GetModel(), nullptr); // the loot part left the old model first
    // The whole replacement counts as one undo step, including the removal of the loot part.
    EXPECT_EQ(mode->GetUndoCount(), steps + 1);
    lootPart->Release();
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    mode->mpLoadable = nullptr;
    shared->Release();
}

TEST_F(AppModeEditorTest, ResetBudgetTakesTheClientsAllowance)
{
    // The allowance is set before entering, and the reset copies it to counter 8 and clears what
    // was spent in counter 9.
    mode->mClientBudget = 250;
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    mode->GetBudget()->SetCount(9, 40);
    mode->ResetBudget();
    EXPECT_EQ(mode->GetBudget()->GetCount(8), 250);
    EXPECT_EQ(mode->GetBudget()->GetCount(9), 0);
}

TEST_F(AppModeEditorTest, ConfigSwitchesAreCopiedToTheApp)
{
    Config().SetProperty(cAppModeEditor::kCfgSwitchA, ZoVariant(true));
    Config().SetProperty(cAppModeEditor::kCfgEditorSwitch, ZoVariant(true));
    // Switch B is on in the application but is not set in the configuration. After entering it
    // must be off: the copy overwrites the application's value and doesn't only turn switches on.
    AppPropertyList().SetBool(cAppModeEditor::kAppSwitchB, true);
    // The application's properties outlive the test, so they are cleared on scope exit, which also
    // covers an early return from a failed ASSERT.
    const Zo::Test::tOnScopeEnd clearSwitches{[&] {
        AppPropertyList().SetBool(cAppModeEditor::kAppSwitchA, false);
        AppPropertyList().SetBool(cAppModeEditor::kAppSwitchB, false);
    }};
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    EXPECT_TRUE(AppPropertyList().GetBool(cAppModeEditor::kAppSwitchA));
    EXPECT_FALSE(AppPropertyList().GetBool(cAppModeEditor::kAppSwitchB));
    EXPECT_TRUE(mode->GetEditorSwitch());
}

TEST_F(AppModeEditorTest, LootChangedLetsTheModelMirror)
{
    Config().SetProperty(0x05134BDFu, ZoVariant(false)); // edits are not mirrored
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    EXPECT_FALSE(mode->CanMirror());
    // Changed loot overrides the configuration switch: mirroring was refused a moment ago and is
    // now allowed with nothing else changed.
    mode->SetLootChanged(true);
    EXPECT_TRUE(mode->CanMirror());
}

TEST_F(AppModeEditorTest, TheCreaturesAnimationPlaysOnThePreviewInstanceFromTheOverrideFirst)
{
    OV::cAsset creature{"Edited.Creature", 8, 0x8, 0};
    OV::cAsset stand_in{"StandIn.Creature", 9, 0x8, 0};
    OV::cAsset still{"Still.Creature", 10, 0x8, 0};
    cEditorCreatureData data;
    data.mAnimationId = 0x1015;
    mode->mCreatureDataOf[&creature] = data;
    // The same data object is reused with a new animation id, so every asset ends up with the id
    // that was current when it was stored.
    data.mAnimationId = 0x1006;
    mode->mCreatureDataOf[&stand_in] = data;
    data.mAnimationId = 0;
    mode->mCreatureDataOf[&still] = data;
    editormodetest::cRecordingPreviewWorld world;
    const uint32_t instance = world.AddInstance(nullptr, true, false, false);
    struct Case
    {
        OV::cAsset* asset;
        OV::cAsset* stand_in;
        bool instanced; // the preview world holds the edited model's instance
        std::vector<std::string> played;
    };
    const std::string onInstance = "play " + std::to_string(instance) + " ";
    // The second and third rows swap the two assets, so the override must win whichever asset it
    // is. The id is logged as eight hexadecimal digits, so 0x1015 becomes 00001015, and an
    // animation id of 0 plays nothing.
    const Case cases[] = {
        {&creature, nullptr, true, {onInstance + "00001015"}},
        {&creature, &stand_in, true, {onInstance + "00001006"}},
        {&stand_in, &creature, true, {onInstance + "00001015"}},
        {&still, nullptr, true, {}},
        {nullptr, nullptr, true, {}},
        {&creature, nullptr, false, {}},
    };
    int32_t row = 0;
    for (const Case& c : cases)
    {
        ++row;
        world.mLog.clear();
        mode->SetCreatureAsset(c.asset);
        mode->SetCreatureAssetOverride(c.stand_in);
        // One past the real instance is a number the preview world never gave out, which stands
        // for a model that has no instance there.
        mode->UsePreviewWorld(&world, c.instanced ? instance : instance + 1);
        mode->PlayCreatureAnimation();
        EXPECT_EQ(world.Lines({"play"}), c.played) << "case " << row;
    }
    // An override without creature data of its own plays nothing, not the creature's.
    OV::cAsset unknown{"Unknown.Creature", 11, 0x8, 0};
    world.mLog.clear();
    mode->SetCreatureAsset(&creature);
    mode->SetCreatureAssetOverride(&unknown);
    mode->PlayCreatureAnimation();
    EXPECT_TRUE(world.Lines({"play"}).empty());
    mode->SetCreatureAsset(nullptr);
    // The world is a local object and the mode belongs to the fixture, so the mode must let go of
    // it before the function returns.
    mode->UsePreviewWorld(nullptr, 0xFFFFFFFFu);
}

TEST_F(AppModeEditorTest, TheCreatureDataComesFromTheOverrideFirst)
{
    OV::cAsset creature{"Edited.Creature", 8, 0x8, 0};
    OV::cAsset stand_in{"StandIn.Creature", 9, 0x8, 0};
    OV::cAsset unknown{"Unknown.Creature", 11, 0x8, 0};
    cEditorCreatureData data;
    data.mAnimationId = 0x1015;
    mode->mCreatureDataOf[&creature] = data;
    data.mAnimationId = 0x1006;
    mode->mCreatureDataOf[&stand_in] = data;
    struct Case
    {
        OV::cAsset* asset;
        OV::cAsset* stand_in;
        bool read;
        uint32_t animation;
    };
    const Case cases[] = {
        {&creature, nullptr, true, 0x1015},   // the creature's own data
        {&creature, &stand_in, true, 0x1006}, // the stand-in's
        {nullptr, &stand_in, true, 0x1006},   // a stand-in alone is enough
        {&creature, &unknown, false, 0},      // a stand-in without data: none, not the creature's
        {nullptr, nullptr, false, 0},
    };
    int32_t row = 0;
    for (const Case& c : cases)
    {
        ++row;
        mode->SetCreatureAsset(c.asset);
        mode->SetCreatureAssetOverride(c.stand_in);
        // A new object for each row, so an animation id read in one row cannot make a later one
        // pass.
        cEditorCreatureData out;
        EXPECT_EQ(mode->ReadModesCreatureData(out), c.read) << "case " << row;
        // The animation is compared only after a successful read. The test makes no demand on the
        // output when the answer is false.
        if (c.read)
        {
            EXPECT_EQ(out.mAnimationId, c.animation) << "case " << row;
        }
    }
    // Both assets are locals of this test, so the mode's pointers to them are cleared before they
    // go out of scope.
    mode->SetCreatureAsset(nullptr);
    mode->SetCreatureAssetOverride(nullptr);
}

TEST_F(AppModeEditorTest, EnteringDropsTheCreatureAssetOverride)
{
    OV::cAsset stand_in{"StandIn.Creature", 9, 0x8, 0};
    // An override set before the edit starts is lost, so one meant for an edit has to be set after
    // the mode has been entered.
    mode->SetCreatureAssetOverride(&stand_in);
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    EXPECT_EQ(mode->GetCreatureAssetOverride(), nullptr);
}

TEST_F(AppModeEditorTest, OpeningATargetEditsItsCreature)
{
    auto* setup = new cEditorSetup;
    setup->AddRef();
    setup->mKind = 0x5A505F17;
    // The id needs more than 32 bits, so a truncation on its way into the creature's information
    // would show up below.
    setup->mContentId = 0x1234567890ull;
    setup->mHasMetadata = true;
    setup->mMetadata = Zo::ResourceKey{0, 0, 0};
    setup->mReturnModeId = kTrundleModeId;
    setup->SetLootInventory(inventory);
    // The editor service must be this mode, otherwise the call below would go to another object
    // and the later checks would say nothing about it.
    ASSERT_EQ(gNeighbourServices.mEditor, static_cast<IEditorServices*>(mode));
    gNeighbourServices.mEditor->OpenEditingTarget(setup);
    setup->Release();

    // Nothing here asks the manager for the mode. Opening the target is what enters it.
    EXPECT_EQ(manager->GetCurrentModeId(), kGameEditorModeId);
    const cGameCreatureInfo* info = mode->GetGameCreatureInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mCreatureId, 0x1234567890ull);
    EXPECT_EQ(uint32_t(info->mModelType), 0x5A505F17u);
    // The mode to return to, given in the setup, becomes the end mode of the creature's
    // information.
    EXPECT_EQ(info->GetEndMode(), kTrundleModeId);
    EXPECT_EQ(mode->GetLootInventory(), inventory);
}

// Cameras that record the input handed to them as "kind button x,y state"; they take every
// event.
class cInputCameras final : public editormodetest::cStubCameras, public ICameraInput
{
public:
    bool OnCameraKeyDown(uint32_t key, uint32_t) override { return Log("key " + std::to_string(key)); }
    // Key releases are accepted but not logged, so a release never shows up in the expected lists.
    bool OnCameraKeyUp(uint32_t, uint32_t) override { return true; }
    bool OnCameraMouseDown(uint32_t button, float x, float y, uint32_t state) override
    {
        return Log("down " + std::to_string(button) + " " + Point(x, y) + " " + std::to_string(state));
    }
    bool OnCameraMouseUp(uint32_t button, float x, float y, uint32_t state) override
    {
        return Log("up " + std::to_string(button) + " " + Point(x, y) + " " + std::to_string(state));
    }
    bool OnCameraMouseMove(float x, float y, uint32_t state) override
    {
        return Log("move " + Point(x, y) + " " + std::to_string(state));
    }
    bool OnCameraMouseWheel(int32_t delta, float, float, uint32_t) override
    {
        return Log("wheel " + std::to_string(delta));
    }
    // Coordinates are cut to whole numbers, which keeps the expected lines short and is enough for
    // the whole positions used here.
    static std::string Point(float x, float y) { return std::to_string(int(x)) + "," + std::to_string(int(y)); }
    bool Log(const std::string& line)
    {
        mLog.push_back(line);
        // Answering true marks the event as taken. For a press, that is what makes the mode send
        // the following moves to the camera.
        return true;
    }
    std::vector<std::string> mLog;
};
// The factory lambda captures nothing and returns this object's address, so it has to be global.
// It outlives each test, which is why its log is cleared in SetUp.
cInputCameras gInputCameras;

struct EditorCameraInput : GameEditorFixture
{
    void SetUp() override
    {
        gInputCameras.mLog.clear();
        // The factory is in place before the base set-up runs, so a camera manager created there
        // is already the recording one.
        SetCameraManagerFactory([]() -> ICameraManager* { return &gInputCameras; });
        GameEditorFixture::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the base fixture is torn down while the factory is still set, and
        // only then is the factory removed.
        GameEditorFixture::TearDown();
        SetCameraManagerFactory(nullptr);
    }
};

TEST_F(EditorCameraInput, WhatTheEditorLeavesGoesToTheCameraAndAPressItTookKeepsItsMoves)
{
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    // A left press on empty space, a drag and the release: the camera orbits with them, the
    // held left button in the state word (8) until after its release.
    mode->OnMouseDown(1000, 100, 120, 0);
    mode->OnMouseMove(130, 120, 0);
    mode->OnMouseUp(1000, 130, 120, 0);
    // The wheel over no part zooms; a key the editor has no use for reaches the camera.
    mode->OnMouseWheel(-120, 130, 120, 0);
    mode->OnKeyDown(0x26, 0); // the up arrow
    // Every mouse call passes 0 as its modifiers, so the 8 was added by the mode. The key 0x26 is
    // logged in decimal as 38.
    EXPECT_EQ(gInputCameras.mLog, (std::vector<std::string>{"down 1000 100,120 8", "move 130,120 8",
                                                            "up 1000 130,120 8", "wheel -120", "key 38"}));
    // A move with no press the camera took stays the editor's.
    gInputCameras.mLog.clear();
    // The release above ended the camera's hold on the mouse, so this move has no press behind it
    // and must not be forwarded.
    mode->OnMouseMove(140, 120, 0);
    EXPECT_TRUE(gInputCameras.mLog.empty());
    // Outside the Editors mode nothing reaches the cameras through it.
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    // The wheel call goes straight to the mode after the manager has left it, so the mode has to
    // hold the event back itself.
    mode->OnMouseWheel(-120, 130, 120, 0);
    EXPECT_TRUE(gInputCameras.mLog.empty());
}

} // namespace
