// The hint manager: loading, the per-frame state machine on the UI clock, the choice of the
// hint on screen, triggering, taking away and switching hints off, and "killallhints".

#include "editor/ui/HintManager.h"

#include "app/script/config/ConfigManager.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/Command.h"
#include "editor/ui/HintRecord.h"
#include "editor/ui/IHintConditionEvaluator.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "editor/ui/tests/FakeWindows.h"
#include "testing/scope/tOnScopeEnd.h"

#include <map>
#include <set>

using namespace EditorUITest;

namespace {

// Options by id; a missing option reads 1 (on).
class FakeConfig : public ConfigManager
{
public:
    int32_t GetOption(uint32_t id) override
    {
        // Uses find instead of the index operator, so that reading an option doesn't add an entry
        // to the map that tests inspect.
        const auto it = mOptions.find(id);
        return it == mOptions.end() ? 1 : it->second;
    }
    void SetOption(uint32_t id, int32_t index) override { mOptions[id] = index; }
    std::map<uint32_t, int32_t> mOptions;
};

// Answers from a set of met ids and logs each question in order, so a test can see which evaluator
// was asked and where a list of conditions stopped.
class SetEvaluator : public IHintConditionEvaluator
{
public:
    bool IsConditionMet(uint32_t id) override
    {
        mAsked.push_back(id);
        return mMet.count(id) != 0;
    }
    std::set<uint32_t> mMet;
    std::vector<uint32_t> mAsked;
};

Zo::ResourceKey Id(uint32_t instance) { return {instance, 0, 0}; }

// Installs its own property, config and cheat managers as the global ones around each test. The
// hint manager is created but not initialised, so that a test can add hint lists before it calls
// Start.
class HintManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPreviousProperties = GetPropertyManager();
        SetPropertyManager(&mProperties);
        mConfig = new FakeConfig; // created with one reference
        SetConfigManager(mConfig);
        mCheats = new CheatManager;
        mCheats->Init();
        SetCheatManager(mCheats);
        (*mServer).AddHandler(&mHandler, HintManager::kMsgHintsKilled);
        // The reference taken here is given back by TearDown, or by the tests that swap in a new
        // manager.
        mManager = new HintManager;
        mManager->AddRef();
    }
    void TearDown() override
    {
        // Comes first, while the cheat manager is still installed, because shutting down takes the
        // "killallhints" command out of it. It also runs for managers that were never initialised
        // or are already shut down, so Shutdown has to tolerate both.
        mManager->Shutdown();
        mManager->Release();
        SetCheatManager(nullptr);
        mCheats->Shutdown();
        mCheats->Release();
        SetConfigManager(nullptr);
        mConfig->Release();
        SetPropertyManager(mPreviousProperties);
    }
    // A hint list of the hint group; the kind is set when given.
    cPropertyList* AddHint(uint32_t id, uint32_t kind = 0)
    {
        cPropertyList* list = mProperties.Make(id, kHintGroup);
        // A kind of 0 leaves the property out, and the hint then loads as kHintKindTriggered.
        if (kind)
            SetKey(list, kHintPropertyKind, Id(kind));
        return list;
    }
    // Sets no delay, so the hint waits on the very long default until ActivateHint is called,
    // unless the test adds a delay of its own. The kind 0x1234 is neither normal nor triggered.
    cPropertyList* AddReady(uint32_t id, int32_t priority, uint32_t kind = 0x1234)
    {
        cPropertyList* list = AddHint(id, kind);
        SetInt32(list, kHintPropertyPriority, priority);
        return list;
    }
    // Loads the hint lists that exist at this moment, so tests add theirs first.
    void Start() { mManager->Init(&mLayouts); }
    // Moves the UI clock to t seconds and runs a frame.
    void At(float t)
    {
        mLayouts.mTime = t;
        mManager->Update();
    }
    // The id must belong to a loaded hint, since the result of FindHint is used unchecked.
    int32_t State(uint32_t id) { return mManager->FindHint(id)->mState; }
    // Returns 0 when no hint is on screen, so tests give their hints ids other than 0.
    uint32_t Current() { return mManager->GetCurrentHint() ? mManager->GetCurrentHint()->mHintId : 0; }

    IPropertyManager* mPreviousProperties = nullptr;
    ListingPropertyManager mProperties;
    FakeConfig* mConfig = nullptr;
    CheatManager* mCheats = nullptr;
    ServerInPlace mServer;
    RecordingHandler mHandler;
    FakeLayouts mLayouts;
    HintManager* mManager = nullptr;
};

TEST_F(HintManagerTest, ReadsTheListsAndKeepsDefaultsForWrongTypes)
{
    cPropertyList* full = AddHint(0x100, kHintKindNormal);
    SetKeys(full, kHintPropertyRequired, {Id(7), Id(8)});
    SetKeys(full, kHintPropertyDismiss, {Id(9)});
    full->SetProperty(kHintPropertyDelay, ZoVariant(2.5f));
    SetInt32(full, kHintPropertyPriority, 4);
    SetKey(full, kHintPropertyIcon, {0x55, 0x66, 0x77});
    SetKey(full, kHintPropertyTarget, Id(0xABC));
    SetBool(full, kHintPropertyShowWhenDisabled, true);
    SetUInt32(full, kHintPropertyTextColour, 0xFF00FF00);
    // Each property of this second list has the wrong type, so hint 0x200 must come out with the
    // same values as if none had been given.
    cPropertyList* wrong = AddHint(0x200);
    SetInt32(wrong, kHintPropertyDelay, 3);            // not a float
    SetUInt32(wrong, kHintPropertyKind, 0x4527C498);   // not a key
    wrong->SetProperty(kHintPropertyPriority, ZoVariant(1.0f));
    Start();

    ASSERT_EQ(mManager->GetHints().size(), 2u);
    const HintRecord* a = mManager->GetHints()[0];
    EXPECT_EQ(a->mHintId, 0x100u);
    EXPECT_EQ(a->mRequired, (std::vector<uint32_t>{7, 8}));
    EXPECT_EQ(a->mDismiss, (std::vector<uint32_t>{9}));
    EXPECT_TRUE(a->mExcluded.empty());
    EXPECT_FLOAT_EQ(a->mDelay, 2.5f);
    EXPECT_EQ(a->mPriority, 4);
    // The list gave 0x66 as the middle field: loading replaces it with a fixed value and keeps the
    // other two.
    EXPECT_EQ(a->mIconKey, (Zo::ResourceKey{0x55, 0x2F7D0004, 0x77}));
    EXPECT_EQ(a->mTargetWindowId, 0xABCu);
    EXPECT_TRUE(a->mbShowWhenDisabled);
    EXPECT_EQ(a->mTextColour, 0xFF00FF00u);
    EXPECT_FALSE(a->mbHasText);
    // The starting state follows the kind: this normal hint waits at once, while the triggered one
    // below stays inactive until it is activated.
    EXPECT_EQ(a->mState, kHintWaiting);
    const HintRecord* b = mManager->GetHints()[1];
    // In seconds this is over 300 years, so a hint without a valid delay never gets through
    // waiting by itself.
    EXPECT_FLOAT_EQ(b->mDelay, 1.0e10f);
    EXPECT_FLOAT_EQ(b->mConfirmTime, 1.0f);
    EXPECT_FLOAT_EQ(b->mDuration, 0.0f);
    EXPECT_EQ(b->mPriority, 0);
    EXPECT_EQ(b->mKind, kHintKindTriggered);
    EXPECT_EQ(b->mIconKey, (Zo::ResourceKey{}));
    EXPECT_EQ(b->mState, kHintInactive);
    // The layout "Hint" under the hint layer window, hidden.
    ASSERT_EQ(mLayouts.mLayout.mLoads.size(), 1u);
    EXPECT_EQ(mLayouts.mLayout.mLoads[0], (std::vector<uint32_t>{0xDAA5149A, 0x0510A95B, 0x40464100, 0, 0xCBDF6E1D}));
    EXPECT_FALSE(mLayouts.mLayout.mVisible);
}

TEST_F(HintManagerTest, DefaultDelayNeverEndsWaitingButActivationShows)
{
    AddHint(0x1, 0x1234);
    Start();
    At(0.0f);
    At(1.0e6f);
    EXPECT_EQ(State(0x1), kHintWaiting);
    mManager->ActivateHint(0x1);
    // Activation alone puts nothing on screen; the next frame does. Near 1.0e6 a float moves in
    // steps of 0.0625, so the added 0.1 is stored as 0.125, and a much smaller step would be lost.
    At(1.0e6f + 0.1f);
    EXPECT_EQ(State(0x1), kHintFadingIn);
    EXPECT_EQ(Current(), 0x1u);
    EXPECT_TRUE(mLayouts.mLayout.mVisible);
}

TEST_F(HintManagerTest, ChoosesByKindThenPriorityThenLoadOrder)
{
    struct Case
    {
        // The hint at index i gets id i + 1, so mShown is a position counted from 1.
        std::vector<std::pair<int32_t, uint32_t>> mHints; // priority, kind
        uint32_t mShown;                                  // 0: none
    };
    // In order: the higher priority wins; on a tie the first loaded wins; kind 2 beats priority
    // 100 from either position; and a negative priority is never shown, even with no rival.
    const Case cases[] = {
        {{{5, 0x1234}, {7, 0x1234}}, 2},
        {{{7, 0x1234}, {7, 0x1234}}, 1},
        {{{100, 0x1234}, {0, 2}}, 2},
        {{{0, 2}, {100, 0x1234}}, 1},
        {{{-3, 0x1234}}, 0},
    };
    for (const Case& c : cases)
    {
        // Each case needs a manager of its own, because hints are read once in Init. The fixture's
        // manager stays uninitialised and takes no part.
        HintManager* manager = new HintManager;
        manager->AddRef();
        ListingPropertyManager properties;
        SetPropertyManager(&properties);
        for (uint32_t i = 0; i < c.mHints.size(); ++i)
        {
            cPropertyList* list = properties.Make(i + 1, kHintGroup);
            SetInt32(list, kHintPropertyPriority, c.mHints[i].first);
            SetKey(list, kHintPropertyKind, Id(c.mHints[i].second));
        }
        manager->Init(&mLayouts);
        for (uint32_t i = 0; i < c.mHints.size(); ++i)
            manager->ActivateHint(i + 1);
        mLayouts.mTime = 100.0f;
        manager->Update();
        const HintRecord* current = manager->GetCurrentHint();
        // The first priority differs in each row, so printing it is enough to tell which case
        // failed.
        EXPECT_EQ(current ? current->mHintId : 0u, c.mShown) << c.mHints[0].first;
        manager->Shutdown();
        manager->Release();
        // The local property manager ends with this round, so the global pointer must leave it
        // first.
        SetPropertyManager(&mProperties);
    }
}

TEST_F(HintManagerTest, KeepsTwentySecondsBetweenHintsExceptForTriggeredOnes)
{
    AddReady(0x1, 1);
    cPropertyList* later = AddReady(0x2, 2);
    // With a real delay and confirm time, hint 2 becomes ready by the clock alone, without
    // ActivateHint.
    later->SetProperty(kHintPropertyDelay, ZoVariant(3.0f));
    later->SetProperty(kHintPropertyConfirmTime, ZoVariant(1.0f));
    SetInt32(AddHint(0x3), kHintPropertyPriority, 9); // triggered
    Start();
    mManager->ActivateHint(0x1);
    At(30.0f); // hint 1 shown at 30; hint 2 starts confirming
    ASSERT_EQ(Current(), 0x1u);
    ASSERT_EQ(State(0x2), kHintConfirming);
    At(31.5f);
    ASSERT_EQ(State(0x2), kHintReady); // ready from 31.5, 1.5 s after the show
    At(35.0f);
    // Exactly 20 s after the show at 30, which is not yet enough: the gap has to be exceeded,
    // although hint 2 has the higher priority.
    At(50.0f);
    EXPECT_EQ(Current(), 0x1u);
    EXPECT_EQ(State(0x2), kHintReady);
    At(50.5f); // more than 20 s: hint 2 takes over, hint 1 goes back to ready
    EXPECT_EQ(Current(), 0x2u);
    EXPECT_EQ(State(0x1), kHintReady);
    EXPECT_EQ(State(0x2), kHintFadingIn);
    // A triggered hint activated 5 s later replaces the shown one at once.
    At(55.5f);
    // Takes effect at once: hint 2 drops to waiting before any frame runs. That differs from the
    // takeover by time above, where the replaced hint went back to ready.
    mManager->ActivateHint(0x3);
    EXPECT_EQ(State(0x2), kHintWaiting);
    At(55.6f);
    EXPECT_EQ(Current(), 0x3u);
    EXPECT_EQ(State(0x3), kHintFadingIn);
}

TEST_F(HintManagerTest, ShowsFadesAndHidesByDuration)
{
    for (const uint32_t kind : {0x1234u, kHintKindTriggered})
    {
        // Drops the manager of SetUp or of the previous round. The new one takes its place in
        // mManager, so TearDown always has exactly one to release.
        mManager->Shutdown();
        mManager->Release();
        ListingPropertyManager properties;
        SetPropertyManager(&properties);
        // Declared after properties and so destroyed before it, which means the global pointer
        // never refers to a dead manager.
        const Zo::Test::tOnScopeEnd restoreProperties{[&] { SetPropertyManager(&mProperties); }};
        cPropertyList* list = properties.Make(0x9, kHintGroup);
        SetKey(list, kHintPropertyKind, Id(kind));
        list->SetProperty(kHintPropertyDuration, ZoVariant(4.0f));
        mManager = new HintManager;
        mManager->AddRef();
        Start();
        At(100.0f);
        mManager->ActivateHint(0x9);
        At(100.0f);
        ASSERT_EQ(State(0x9), kHintFadingIn);
        // Fading in lasts about 1 s from the show at 100: still running at 100.9, over by 101.1.
        At(100.9f);
        EXPECT_EQ(State(0x9), kHintFadingIn);
        At(101.1f);
        EXPECT_EQ(State(0x9), kHintShowing);
        // The 4 s duration counts from the end of the fade-in. At 104.9, 3.8 s have passed since
        // the hint was seen showing at 101.1; at 105.2 it is 4.1 s and the fade-out begins.
        // Counted from 100, it would have ended by 104.
        At(104.9f);
        EXPECT_EQ(State(0x9), kHintShowing);
        At(105.2f);
        EXPECT_EQ(State(0x9), kHintFadingOutExpired);
        // Fading out takes about 2 s from 105.2, and the hint stays current throughout: 107.0 is
        // 1.8 s in, 107.3 is 2.1 s.
        At(107.0f);
        EXPECT_EQ(Current(), 0x9u);
        At(107.3f);
        // After running out, a hint waits to be shown again unless it is triggered; those go
        // inactive until activated anew.
        EXPECT_EQ(State(0x9), kind == kHintKindTriggered ? kHintInactive : kHintWaiting);
        EXPECT_EQ(Current(), 0u);
        EXPECT_FALSE(mLayouts.mLayout.mVisible);
    }
}

TEST_F(HintManagerTest, DismissConditionsFadeOutAndOnlyNormalHintsRearm)
{
    for (const uint32_t kind : {0x1234u, kHintKindNormal})
    {
        mManager->Shutdown();
        mManager->Release();
        ListingPropertyManager properties;
        SetPropertyManager(&properties);
        const Zo::Test::tOnScopeEnd restoreProperties{[&] { SetPropertyManager(&mProperties); }};
        cPropertyList* list = properties.Make(0x9, kHintGroup);
        SetKey(list, kHintPropertyKind, Id(kind));
        SetKeys(list, kHintPropertyDismiss, {Id(0x77)});
        mManager = new HintManager;
        mManager->AddRef();
        Start();
        SetEvaluator evaluator;
        mManager->PushConditionEvaluator(&evaluator);
        // Guards run in reverse order, so the evaluator is popped while it is still alive and
        // before the property manager is restored. The manager must not keep a pointer to this
        // local.
        const Zo::Test::tOnScopeEnd popEvaluator{[&] { mManager->PopConditionEvaluator(); }};
        mManager->ActivateHint(0x9);
        At(50.0f);
        At(51.5f);
        ASSERT_EQ(State(0x9), kHintShowing);
        // Met only now, once the hint is showing; had it been met from the start, the test could
        // not tell dismissal from never being shown.
        evaluator.mMet.insert(0x77);
        At(52.0f);
        EXPECT_EQ(State(0x9), kHintFadingOutDismissed);
        At(53.9f);
        EXPECT_EQ(Current(), 0x9u);
        At(54.1f);
        // Stricter than running out: here the kind 0x1234 goes inactive too, although it returned
        // to waiting when its duration ended.
        EXPECT_EQ(State(0x9), kind == kHintKindNormal ? kHintWaiting : kHintInactive);
        EXPECT_EQ(Current(), 0u);
    }
}

TEST_F(HintManagerTest, ConditionsAskTheTopEvaluatorAndFailWithoutOne)
{
    cPropertyList* needs = AddHint(0x1, 0x1234);
    needs->SetProperty(kHintPropertyDelay, ZoVariant(1.0f));
    SetKeys(needs, kHintPropertyRequired, {Id(0x10), Id(0x11)});
    cPropertyList* excludes = AddHint(0x2, 0x1234);
    excludes->SetProperty(kHintPropertyDelay, ZoVariant(1.0f));
    SetKeys(excludes, kHintPropertyExcluded, {Id(0x20)});
    Start();
    At(0.0f);
    At(1.5f); // delay over: without an evaluator the required list fails, the excluded one passes
    EXPECT_EQ(State(0x1), kHintWaiting);
    EXPECT_EQ(State(0x2), kHintConfirming);
    SetEvaluator below;
    below.mMet = {0x10, 0x11};
    SetEvaluator top;
    top.mMet = {0x11};
    mManager->PushConditionEvaluator(&below);
    // The delay starts over with the reset, so the next frames are each 1.5 s apart, enough to
    // pass the 1 s delay again.
    mManager->PushConditionEvaluator(&top); // resets: hint 2 waits again
    EXPECT_EQ(State(0x2), kHintWaiting);
    At(3.0f);
    EXPECT_EQ(State(0x1), kHintWaiting);
    EXPECT_TRUE(below.mAsked.empty());
    // Hint 1 asks for 0x10, gets false and never asks for 0x11, which this evaluator would have
    // met. Then hint 2 asks for its excluded 0x20.
    EXPECT_EQ(top.mAsked, (std::vector<uint32_t>{0x10, 0x20})); // stops at the first false
    mManager->PopConditionEvaluator();
    At(4.5f);
    EXPECT_EQ(State(0x1), kHintConfirming);
    mManager->PopConditionEvaluator();
    mManager->PopConditionEvaluator(); // empty stack: only the reset
    EXPECT_EQ(State(0x1), kHintWaiting);
}

TEST_F(HintManagerTest, OptionOffShowsOnlyMarkedHintsAndCodeOffStopsEverything)
{
    // Has the higher priority but lacks the mark, so with the option off hint 2 must be shown in
    // spite of its priority of 1.
    AddReady(0x1, 5);
    cPropertyList* marked = AddReady(0x2, 1);
    SetBool(marked, kHintPropertyShowWhenDisabled, true);
    cPropertyList* waiting = AddHint(0x3, 0x1234);
    waiting->SetProperty(kHintPropertyDelay, ZoVariant(1.0f));
    Start();
    mConfig->mOptions[HintManager::kOptionShowHints] = 0;
    mManager->ActivateHint(0x1);
    mManager->ActivateHint(0x2);
    At(30.0f);
    EXPECT_EQ(mManager->GetMode(), HintManager::kModeOptionOff);
    EXPECT_EQ(Current(), 0x2u);
    EXPECT_EQ(State(0x3), kHintConfirming); // still advancing
    // Takes the current hint off at once, without a fade or another frame.
    mManager->SetHintsEnabled(false, false);
    EXPECT_EQ(Current(), 0u);
    EXPECT_EQ(State(0x2), kHintWaiting);
    At(40.0f);
    // Confirming since 30 with the default confirm time of 1 s, hint 3 would be ready by 40 if its
    // state still advanced. With only the option off, it does advance.
    EXPECT_EQ(State(0x3), kHintConfirming);
    EXPECT_EQ(mManager->GetMode(), HintManager::kModeCodeOff);
    mManager->SetHintsEnabled(true, false);
    // An empty map makes every option read 1 again, which turns the hint option back on.
    mConfig->mOptions.clear();
    At(41.5f);
    EXPECT_EQ(mManager->GetMode(), HintManager::kModeEnabled);
    EXPECT_EQ(State(0x3), kHintReady);
}

TEST_F(HintManagerTest, TakingHintsAway)
{
    AddReady(0x1, 1);
    AddHint(0x2); // triggered
    AddReady(0x3, 1);
    Start();
    mManager->ActivateHint(0x2);
    At(1.0f);
    ASSERT_EQ(Current(), 0x2u);
    mManager->HideCurrentHint(false, true); // triggered: counts as dismissed
    EXPECT_EQ(State(0x2), kHintInactive);
    mManager->ActivateHint(0x1);
    mManager->ActivateHint(0x3);
    // The second argument decides where the hint ends up: false sends it back to waiting, so it
    // may come up again, and true makes it inactive.
    mManager->DeactivateHint(0x3, false);
    EXPECT_EQ(State(0x3), kHintWaiting);
    mManager->DeactivateHint(0x3, true);
    EXPECT_EQ(State(0x3), kHintInactive);
    // 29 s after hint 2 was shown, so the 20 s gap cannot hold hint 1 back.
    At(30.0f);
    ASSERT_EQ(Current(), 0x1u);
    mManager->DeactivateHint(0x1, false);
    EXPECT_EQ(State(0x1), kHintWaiting);
    EXPECT_EQ(Current(), 0u);
    // Nothing is asserted for the unknown id; the two calls only have to return without harm.
    mManager->DeactivateHint(0x999, true); // unknown id: nothing
    mManager->ActivateHint(0x999);
}

TEST_F(HintManagerTest, KillAllHintsSwitchesHintsOffForGood)
{
    AddReady(0x1, 1);
    Start();
    LineScript::Command* command = mCheats->FindCommand("killallhints");
    ASSERT_NE(command, nullptr);
    EXPECT_STREQ(command->GetDescription(LineScript::kHelpDescription), "Remove all hints from the game.");
    mManager->ActivateHint(0x1);
    At(30.0f);
    ASSERT_EQ(Current(), 0x1u);
    // The check for 0 below indexes the map, which would create a missing entry as 0 and pass by
    // itself. Starting from 1 proves that the command wrote the option.
    mConfig->mOptions[HintManager::kOptionCallouts] = 1;
    EXPECT_TRUE(mCheats->ExecuteLine("killallhints"));
    EXPECT_EQ(Current(), 0u);
    EXPECT_EQ(State(0x1), kHintWaiting);
    EXPECT_EQ(mManager->GetMode(), HintManager::kModeKilled);
    EXPECT_EQ(mConfig->mOptions[HintManager::kOptionCallouts], 0);
    ASSERT_EQ(mHandler.mReceived.size(), 1u);
    // Written as a number, while SetUp registers the handler by constant, so a change to the
    // constant's value fails here.
    EXPECT_EQ(mHandler.mReceived[0].mId, 0x0670ECCDu);
    // Killing is final for this manager: enabling hints from code doesn't bring it out of
    // kModeKilled.
    mManager->SetHintsEnabled(true, false);
    EXPECT_EQ(mManager->GetMode(), HintManager::kModeKilled);
    mManager->ActivateHint(0x1);
    At(60.0f);
    EXPECT_EQ(Current(), 0u);
    // Hints still advance after the kill, unlike with hints switched off by code; they just never
    // reach the screen.
    EXPECT_EQ(State(0x1), kHintReady);
    mManager->Shutdown();
    EXPECT_EQ(mCheats->FindCommand("killallhints"), nullptr);
}

TEST_F(HintManagerTest, CastsAnswerTheManagerAndItsProcedure)
{
    // The cast to IUIWinProc comes before the conversion to void*, because the checks compare raw
    // addresses and a base class may lie at an offset. Two different ids must return this same
    // pointer.
    void* procedure = static_cast<IUIWinProc*>(mManager->GetWindowProcedure());
    EXPECT_EQ(mManager->Cast(0x052433A2), mManager);
    EXPECT_EQ(mManager->Cast(0x2F009DD0), procedure);
    EXPECT_EQ(mManager->Cast(0xEE3F516E), procedure);
    EXPECT_EQ(mManager->Cast(0x12345678), nullptr);
}

} // namespace
