/*
 * Runs the budget counter display against fake layouts, windows and a message server held by the
 * fixture. A changed count in the budget goes out as a message on that server; the display takes
 * it as the new target of the matching entry, and each Update then moves the shown number, caption
 * and colour towards it. Tests therefore follow one order: Init, change a count, run frames of a
 * chosen length, then read the entry and what the fake window recorded. Hover messages use the
 * same server and only affect the rollover lock.
 */
#include "editor/ui/EditorCounterDisplay.h"

#include "editor/ui/EditorBudget.h"
#include "editor/ui/PaletteItemHoverMessage.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "editor/ui/tests/FakeWindows.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace EditorUITest;

namespace {

constexpr Zo::ResourceKey kLayoutKey{0x1111, 0x0510A95Bu, 0x40464100u};
// Packed as alpha, red, green, blue from the top byte down, so a channel of 0.4 is 0.4 x 255 = 102
// = 0x66.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGreen = 0xFF66FF66u; // (0.4, 1, 0.4)
constexpr uint32_t kRed = 0xFFFF6666u;   // (1, 0.4, 0.4)

class EditorCounterDisplayTest : public ::testing::Test
{
protected:
    // Leaves the display without Init, since each test picks its own unit, caption and first
    // counter. The windows have to be in the layout by then, because counters are attached to them
    // by id. Resize(6) gives counters 0 to 5.
    void SetUp() override
    {
        mBudget = new cEditorBudget;
        mBudget->AddRef();
        mBudget->Resize(6);
        mDisplay = new cEditorCounterDisplay;
        mDisplay->AddRef();
        mText0 = mLayouts.mLayout.Add(0x100);
        mText1 = mLayouts.mLayout.Add(0x101);
        mLayouts.mLayout.Add(cEditorCounterDisplay::kTooltipWindow);
    }
    // Shutdown also runs here after a test has called it, so it has to bear a second call. The
    // budget is released last, after the display that listens to it.
    void TearDown() override
    {
        mDisplay->Shutdown();
        mDisplay->Release();
        mBudget->Release();
    }
    void Hover(IPaletteItemProcedure* procedure, uint32_t id)
    {
        // The reference taken here keeps the message alive while the handlers run; the Release
        // after the Send gives it back.
        auto* message = new cPaletteItemHoverMessage(procedure);
        message->AddRef();
        mServer->Send(id, message);
        message->Release();
    }
    // Frames of 16 ms until the shown value reaches the target; the count of frames.
    int FramesToArrive(uint32_t counter)
    {
        int frames = 0;
        // The limit of 10000 frames turns a value that never arrives into a failed count instead
        // of a hang. The counter must be on display, as the entry is used without a null check.
        while (mDisplay->FindEntry(counter)->mShown != mDisplay->FindEntry(counter)->mTarget && frames < 10000)
        {
            mDisplay->Update(16);
            ++frames;
        }
        return frames;
    }

    // As members these outlive TearDown, where Shutdown still gives back windows and the layout.
    ListingPropertyManager mManager;
    ServerInPlace mServer;
    FakeLayouts mLayouts;
    FakeWindow mParent;
    FakeWindow* mText0 = nullptr;
    FakeWindow* mText1 = nullptr;
    cEditorBudget* mBudget = nullptr;
    cEditorCounterDisplay* mDisplay = nullptr;
};

} // namespace

TEST_F(EditorCounterDisplayTest, InitLoadsTheLayoutAndShowsTheCounter)
{
    // Set before Init, so the display has to read the present count: shown and target both start
    // at 7 with no counting up.
    mBudget->SetCount(2, 7);
    ASSERT_TRUE(mDisplay->Init(&mLayouts, kLayoutKey, mBudget, 0, &mParent, u"Budget", 0x100, 2));
    ASSERT_EQ(mLayouts.mLayout.mLoads.size(), 1u);
    EXPECT_EQ(mLayouts.mLayout.mLoads[0], (std::vector<uint32_t>{0x1111, 0x0510A95Bu, 0x40464100u, 1, 0x05B598FAu}));
    EXPECT_EQ(mLayouts.mLayout.mParent, &mParent);
    EXPECT_EQ(mLayouts.mLayout.FindWindowByID(cEditorCounterDisplay::kTooltipWindow, true)->AddRef(), 2);
    EXPECT_EQ(mLayouts.mLayout.mWindows[cEditorCounterDisplay::kTooltipWindow]->mTooltip, u"Budget");
    const auto* entry = mDisplay->FindEntry(2);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mShown, 7);
    EXPECT_EQ(entry->mTarget, 7);
    EXPECT_EQ(mText0->mRefs, 2); // the display holds the window
    EXPECT_FALSE(mDisplay->AddCounter(0x101, 2)); // the counter is shown already
    EXPECT_FALSE(mDisplay->AddCounter(0x999, 3)); // no such window
    // Window 0x101 was named in the refused call for counter 2, and still accepts counter 3: a
    // refusal does not use up the window.
    EXPECT_TRUE(mDisplay->AddCounter(0x101, 3));
    mDisplay->Shutdown();
    EXPECT_EQ(mText0->mRefs, 1);
    EXPECT_EQ(mLayouts.mLayout.mUnloads, 1);
}

TEST_F(EditorCounterDisplayTest, SmallChangesMoveOneAFrame)
{
    ASSERT_TRUE(mDisplay->Init(&mLayouts, kLayoutKey, mBudget, 0, &mParent, nullptr, 0x100, 0));
    mBudget->SetCount(0, 5);
    EXPECT_EQ(mDisplay->FindEntry(0)->mTarget, 5);
    // The rate is the size of the change, per second. At 16 ms that gives 5 x 0.016 = 0.08, too
    // little to move a whole number, so a frame moves by at least 1.
    EXPECT_EQ(mDisplay->FindEntry(0)->mRate, 5.0f);
    for (int32_t frame = 1; frame <= 5; ++frame)
    {
        mDisplay->Update(16);
        EXPECT_EQ(mDisplay->FindEntry(0)->mShown, frame);
    }
    EXPECT_EQ(mText0->mCaption, u"5");
    EXPECT_EQ(mText0->mTextColours.back(), kGreen);
}

TEST_F(EditorCounterDisplayTest, LargeChangesArriveWithinASecond)
{
    // The count is set before Init so that 1000 is shown from the start and the later 0 is one
    // large fall.
    mBudget->SetCount(0, 1000);
    ASSERT_TRUE(mDisplay->Init(&mLayouts, kLayoutKey, mBudget, 0, &mParent, nullptr, 0x100, 0));
    mBudget->SetCount(0, 0);
    // After 62 frames 8 are left, less than a step, so the last frame has to stop at 0 and not run
    // on to -8.
    EXPECT_EQ(FramesToArrive(0), 63); // steps of 16: 62 x 16 = 992, the 63rd reaches 0
    EXPECT_EQ(mText0->mTextColours.back(), kRed);
    EXPECT_EQ(mText0->mCaption, u"0");
    // Then the colour eases back to white: each frame closes 16 x 0.0015 of the distance.
    mDisplay->Update(16);
    // 0.4 + 0.6 x 0.024 = 0.4144, and x 255 that rounds to 106 = 0x6A, so the expected colour is
    // 0xFFFF6A6A. Red is at full already and stays there.
    const float g = 0.4f + (1.0f - 0.4f) * 0.024f;
    const uint32_t eased = 0xFFFF0000u | uint32_t(std::lround(g * 255)) << 8 | uint32_t(std::lround(g * 255));
    EXPECT_EQ(mText0->mTextColours.back(), eased);
    // 1000 x 0.0015 = 1.5 has to be cut to 1, or the colour would overshoot white. The many
    // further frames check that it stays there.
    for (int i = 0; i < 2000; ++i)
        mDisplay->Update(1000); // t = 1: white at once
    EXPECT_EQ(mText0->mTextColours.back(), kWhite);
}

TEST_F(EditorCounterDisplayTest, TheUnitFollowsTheNumber)
{
    mBudget->SetCount(1, 12);
    // The fourth argument is the unit's character; the 0 passed by other tests leaves the bare
    // number.
    ASSERT_TRUE(mDisplay->Init(&mLayouts, kLayoutKey, mBudget, u'%', &mParent, nullptr, 0x100, 1));
    mDisplay->Update(16);
    EXPECT_EQ(mText0->mCaption, u"12%");
}

TEST_F(EditorCounterDisplayTest, ALinkedCounterBelowBlinksUntilThePeriodEnds)
{
    ASSERT_TRUE(mDisplay->Init(&mLayouts, kLayoutKey, mBudget, 0, &mParent, nullptr, 0x100, 1));
    mBudget->SetLink(1, 2);
    mBudget->SetCount(1, 5); // linked counter 2 holds 0: below
    mDisplay->Update(16);
    EXPECT_TRUE(mDisplay->FindEntry(1)->mBlinking);
    // While blinking the text is red with alpha |400 - phase| / 400: 1 at the start.
    EXPECT_EQ(mText0->mTextColours.back(), 0xFFFF0000u);
    EXPECT_EQ(mDisplay->GetBlinkPhase(), 16);
    // The colour is drawn from the phase before the frame's time is added: (400 - 16) / 400 =
    // 0.96, an alpha byte of 245. Only then does the phase become 400.
    mDisplay->Update(384); // phase 16 at the colour: alpha 384 / 400
    EXPECT_EQ(mText0->mTextColours.back(), uint32_t(std::lround(384.0 / 400 * 255)) << 24 | 0xFF0000u);
    EXPECT_EQ(mDisplay->GetBlinkPhase(), 400);
    mBudget->SetCount(2, 5); // equal: the repeat stops; the period runs out
    // 400 + 300 = 700 is still inside the period of 800, so the blink goes on although its cause
    // is gone; the next 300 reach 1000 and end it.
    mDisplay->Update(300);
    EXPECT_TRUE(mDisplay->FindEntry(1)->mBlinking);
    mDisplay->Update(300); // passes 800
    EXPECT_FALSE(mDisplay->FindEntry(1)->mBlinking);
    EXPECT_EQ(mText0->mTextColours.back(), kWhite);
}

TEST_F(EditorCounterDisplayTest, RepeatingBlinksWrapAndTwoBlinkersMoveThePhaseTwice)
{
    ASSERT_TRUE(mDisplay->Init(&mLayouts, kLayoutKey, mBudget, 0, &mParent, nullptr, 0x100, 1));
    ASSERT_TRUE(mDisplay->AddCounter(0x101, 3));
    mBudget->SetLink(1, 0);
    mBudget->SetLink(3, 0);
    mBudget->SetCount(1, 5);
    mBudget->SetCount(3, 5);
    // One phase serves all blinking entries and each adds the frame's time to it, so 100 ms with
    // two of them gives 200.
    mDisplay->Update(100);
    EXPECT_EQ(mDisplay->GetBlinkPhase(), 200);
    mDisplay->Update(300); // 500, then 800: not past
    EXPECT_EQ(mDisplay->GetBlinkPhase(), 800);
    // Wrapping takes 800 off and keeps the remainder, and happens only past 800, not on it.
    mDisplay->Update(100); // 900 -> 100, then 200
    EXPECT_EQ(mDisplay->GetBlinkPhase(), 200);
    EXPECT_TRUE(mDisplay->FindEntry(1)->mBlinking);
    EXPECT_TRUE(mDisplay->FindEntry(3)->mBlinking);
}

TEST_F(EditorCounterDisplayTest, OtherSourcesAndUnknownCountersAreIgnored)
{
    ASSERT_TRUE(mDisplay->Init(&mLayouts, kLayoutKey, mBudget, 0, &mParent, nullptr, 0x100, 1));
    cEditorBudget* other = new cEditorBudget;
    other->AddRef();
    other->Resize(6);
    // The same counter index on the same server, so only a check of the message's source can keep
    // 50 out of the entry.
    other->SetCount(1, 50);
    EXPECT_EQ(mDisplay->FindEntry(1)->mTarget, 0);
    mBudget->SetCount(4, 9); // not shown
    EXPECT_EQ(mDisplay->FindEntry(4), nullptr);
    other->Release();
}

TEST_F(EditorCounterDisplayTest, HoveringASwatchThatLacksCurrencyLocksTheRollover)
{
    ASSERT_TRUE(mDisplay->Init(&mLayouts, kLayoutKey, mBudget, 0, &mParent, nullptr, 0x100, 1));
    // Starts at 1 so that counter 0 alone stays at 0 and cannot pay the price of 5 set below.
    for (uint32_t i = 1; i < 6; ++i)
        mBudget->SetCount(i, 10);
    cPropertyList* priced = mManager.Make(0x50, 0x60);
    SetInt32(priced, 0x02166464u, 5); // counter 0 holds 0: state 2
    Swatch swatch;
    swatch.mKey = {0x50, kListType, 0x60};
    NotASwatch plain;
    Hover(&plain, kMsgPaletteItemEntered);
    EXPECT_FALSE(mDisplay->IsRolloverLocked());
    Hover(&swatch, kMsgPaletteItemEntered);
    EXPECT_TRUE(mDisplay->IsRolloverLocked());
    Hover(&swatch, kMsgPaletteItemLeft);
    EXPECT_FALSE(mDisplay->IsRolloverLocked());
    swatch.mKey = {0x51, kListType, 0x60}; // no price: state 1
    Hover(&swatch, kMsgPaletteItemEntered);
    EXPECT_FALSE(mDisplay->IsRolloverLocked());
}

TEST_F(EditorCounterDisplayTest, ALayoutThatDoesNotLoadLeavesTheCounterOut)
{
    mLayouts.mLayout.mLoadable = false;
    EXPECT_FALSE(mDisplay->Init(&mLayouts, kLayoutKey, mBudget, 0, &mParent, nullptr, 0x100, 1));
    EXPECT_EQ(mDisplay->FindEntry(1), nullptr);
    mDisplay->Update(16); // nothing to do, nothing breaks
}

TEST_F(EditorCounterDisplayTest, ACounterNoticeGoesOnToTheNextListener)
{
    ASSERT_TRUE(mDisplay->Init(&mLayouts, kLayoutKey, mBudget, 0, &mParent, nullptr, 0x100, 1));
    RecordingHandler later; // a palette swatch refreshing on the notice
    mServer->AddHandler(&later, kMsgCounterChanged);
    mBudget->SetCount(1, 4);
    EXPECT_EQ(mDisplay->FindEntry(1)->mTarget, 4);
    ASSERT_EQ(later.mReceived.size(), 1u);
    EXPECT_EQ(later.mReceived[0].mCounter, 1u);
    // The handler is a local, so it has to leave the server before the test returns, or the server
    // would keep a pointer to a dead object.
    mServer->RemoveHandler(&later, kMsgCounterChanged, -9999);
}
