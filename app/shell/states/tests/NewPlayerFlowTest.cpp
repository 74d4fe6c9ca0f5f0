// The new-player step and its web request, and the tips: their two-second delay, the last of
// two requests winning, a tip without a dialog, and the once-only inventory tip.

#include "app/kernel/FrontEndText.h"
#include "app/shell/states/NewPlayerFlow.h"
#include "app/shell/states/NewPlayerSteps.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "client/account/TarnAccountCatalogs.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Every text of the tip table reads as its id in hex.
bool Texts(uint32_t table, uint32_t id, std::u16string& text)
{
    // A lookup in another table fails, so a tip read from the wrong table could not produce the
    // expected titles.
    if (table != 0x22307350)
        return false;
    char buffer[16];
    // A 32-bit id prints as exactly eight digits with %08x, which is why the copy below can take a
    // fixed eight characters.
    std::snprintf(buffer, sizeof buffer, "%08x", id);
    text.assign(buffer, buffer + 8);
    return true;
}

// Runs the flow on a manual clock. The member order matters: mScope refers to mClock, and both
// exist before the flow is created, so the flow sees test time from its start and is destroyed
// before the clock goes.
class NewPlayerFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetFrontEndTextSource(&Texts);
        // The free functions take no flow argument and find the flow through this UI pointer; with
        // it set to null, ShowNewPlayerTip does nothing, as a test below checks.
        mFakes.mUI.mpNewPlayerFlow = mFlow.get();
    }
    void TearDown() override { SetFrontEndTextSource(nullptr); }
    void Frame(uint64_t ms)
    {
        // Time moves before the update, so a frame of 2001 ms is judged at its end.
        mClock.AdvanceMilliseconds(ms);
        UpdateNewPlayerFlow(mFlow.get());
    }
    Strings Cues() const
    {
        Strings cues;
        // The log is shared by the fakes, so cue lines are picked out by their prefix.
        for (const std::string& line : mFakes.mLog.Lines())
            if (line.rfind("client.cue", 0) == 0)
                cues.push_back(line);
        return cues;
    }

    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    cFakeNeighbours mFakes;
    std::unique_ptr<cNewPlayerFlow> mFlow = CreateNewPlayerFlow();
};

} // namespace

TEST_F(NewPlayerFlowTest, TheFlowIsCompleteFrom6000On)
{
    mFakes.mClient.mCatalogs.mAccount.mNewPlayerProgress = 5999;
    EXPECT_FALSE(IsNewPlayerFlowComplete());
    mFakes.mClient.mCatalogs.mAccount.mNewPlayerProgress = 6000;
    EXPECT_TRUE(IsNewPlayerFlowComplete());
}

TEST_F(NewPlayerFlowTest, SettingTheStepSendsItLeavingOutZero)
{
    SetNewPlayerStep(6500);
    SetNewPlayerStep(0);
    EXPECT_EQ(GetNewPlayerStep(), 0);
    // A step of 0 still sends a request, but without the new_player_progress parameter; both calls
    // therefore appear in the list.
    EXPECT_EQ(mFakes.mWeb.mRequests,
              (Strings{"api.account.setNewPlayerStats new_player_progress=6500", "api.account.setNewPlayerStats"}));
}

TEST_F(NewPlayerFlowTest, WithoutThePlatformOnlyTheCatalogsTakeTheStep)
{
    gNeighbourServices.mOnlinePlatform = nullptr;
    SetNewPlayerStep(2000);
    EXPECT_EQ(GetNewPlayerStep(), 2000);
    EXPECT_TRUE(mFakes.mWeb.mRequests.empty());
}

TEST_F(NewPlayerFlowTest, ATipShowsTwoSecondsAfterItsRequest)
{
    ShowNewPlayerTip(0);
    // The comparison is strict: at 2000 ms the tip still waits, at 2001 ms it shows.
    Frame(2000); // due only once the deadline is past
    EXPECT_TRUE(mFakes.mUI.mDialogs.empty());
    Frame(1);
    ASSERT_EQ(mFakes.mUI.mDialogs.size(), 1u);
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mTitle, u"0b21c4fa");
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mText, u"0b21c4fb");
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mButtonSet, 0);
    EXPECT_TRUE(mFakes.mUI.mDialogs[0].mInformational);
    EXPECT_EQ(Cues(), (Strings{"client.cue 6682c502 0 0"}));
    // With the first dialog marked closed, an open dialog cannot be the reason why no second one
    // appears.
    mFakes.mUI.mDialogOpen = false;
    Frame(5000); // shown once
    EXPECT_EQ(mFakes.mUI.mDialogs.size(), 1u);
}

TEST_F(NewPlayerFlowTest, OfTwoRequestsASecondApartOnlyTheSecondShowsTwoSecondsAfterIt)
{
    ShowNewPlayerTip(1);
    Frame(1000);
    // The second request replaces tip 1 and restarts the delay: asked at 1000 ms, it is due after
    // 3000 ms. Nothing shows at 2500 ms, when the first request would have been due, and tip 3
    // shows at 3001 ms.
    ShowNewPlayerTip(3);
    Frame(1500); // 2.5 s after the first request
    EXPECT_TRUE(mFakes.mUI.mDialogs.empty());
    Frame(501);
    ASSERT_EQ(mFakes.mUI.mDialogs.size(), 1u);
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mTitle, u"0b21d687");
    EXPECT_EQ(Cues(), (Strings{"client.cue 49caf275 0 0"}));
}

TEST_F(NewPlayerFlowTest, TipsWithoutTextOrCue)
{
    // Tip 8 has a cue and no dialog, tip 5 a dialog and no cue. That is why the cue count is still
    // 1 after the second tip.
    ShowNewPlayerTip(8);
    Frame(2001);
    EXPECT_TRUE(mFakes.mUI.mDialogs.empty());
    EXPECT_EQ(Cues(), (Strings{"client.cue 8f677f72 0 0"}));
    ShowNewPlayerTip(5);
    Frame(2001);
    ASSERT_EQ(mFakes.mUI.mDialogs.size(), 1u);
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mTitle, u"0b2199f4");
    EXPECT_EQ(Cues().size(), 1u);
}

TEST_F(NewPlayerFlowTest, IndicesOutsideTheTableShowNothing)
{
    // Index 9 lies just past tip 8, and -1 lies below the table. A tip that had started would also
    // have stopped running by this frame, so the empty dialog and cue lists checked afterwards
    // carry the proof.
    for (int32_t index : {9, -1})
    {
        ShowNewPlayerTip(index);
        Frame(2001);
        EXPECT_FALSE(mFlow->mRunning);
    }
    EXPECT_TRUE(mFakes.mUI.mDialogs.empty());
    EXPECT_TRUE(Cues().empty());
}

TEST_F(NewPlayerFlowTest, WithoutTheFlowObjectTipsDoNothing)
{
    mFakes.mUI.mpNewPlayerFlow = nullptr;
    ShowNewPlayerTip(0);
    // The update accepts a null flow as well, so a frame without the object needs no check by its
    // caller.
    UpdateNewPlayerFlow(nullptr);
    EXPECT_FALSE(mFlow->mRunning);
}

namespace {

UpgradeEntry UnlockOfType(int32_t type)
{
    UpgradeEntry entry;
    entry.mType = type;
    return entry;
}

} // namespace

TEST_F(NewPlayerFlowTest, TheInventoryTipIsShownOnceAtTheFirstInventoryUnlock)
{
    cTarnAccountCatalogs& catalogs = mFakes.mClient.mCatalogs;
    catalogs.mUnlocks = {UnlockOfType(3), UnlockOfType(3)};
    CheckInventoryTip(); // only entries that are not inventory items
    EXPECT_FALSE(mFlow->mRunning);
    // The entry of type 1 is what counts as an inventory item; the two of type 3 before it did not
    // start the tip.
    catalogs.mUnlocks.push_back(UnlockOfType(1));
    CheckInventoryTip();
    EXPECT_TRUE(mFlow->mRunning);
    EXPECT_EQ(mFlow->mTipIndex, 7);
    EXPECT_EQ(catalogs.mAccount.mNewPlayerInventory, 1);
    EXPECT_EQ(mFakes.mWeb.mRequests, (Strings{"api.account.setNewPlayerStats new_player_inventory=1"}));
    // Stopping the tip by hand makes a second start visible. The unlock is still in the list, but
    // the account now holds mNewPlayerInventory 1, and neither the tip nor the request is
    // repeated.
    mFlow->mRunning = false;
    CheckInventoryTip();
    EXPECT_FALSE(mFlow->mRunning);
    EXPECT_EQ(mFakes.mWeb.mRequests.size(), 1u);
}

TEST_F(NewPlayerFlowTest, OfflineNoInventoryTip)
{
    // The list holds a type 1 unlock that would start the tip online, so the offline state alone
    // holds it back.
    mFakes.mTransport.mOffline = true;
    mFakes.mClient.mCatalogs.mUnlocks = {UnlockOfType(1)};
    CheckInventoryTip();
    EXPECT_FALSE(mFlow->mRunning);
    EXPECT_TRUE(mFakes.mWeb.mRequests.empty());
}
