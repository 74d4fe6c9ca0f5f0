// Objective progress texts: the nine tokens, the time form, whose slot an update is shown for,
// and slots outside the four.

#include "app/shell/states/ObjectiveTracker.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "simulator/globaldata/TarnGlobalData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr uint32_t kProgressText = 0x501;
constexpr uint32_t kErrorText = 0x502;
// Stored as the first value, this one word shows which way a token reads it: as an integer it
// prints 1065353216, as a float 1.0.
constexpr uint32_t kOneAsFloat = 1065353216; // the bits of 1.0f

// Texts by string id; the token names hash to the tracker's token ids (worked out apart).
bool Texts(uint32_t table, uint32_t stringId, std::u16string& text)
{
    if (table != cObjectiveTracker::kTextTable)
        return false;
    // The digit in a token selects the stored value, counted from 1, and the word before it
    // selects the form. ~int1~ and ~float1~ thus read the same first word, ~time2~ the second and
    // ~int3~ the third.
    if (stringId == kProgressText)
        text = u"~int1~ ~float1~ ~time2~ ~int3~";
    else if (stringId == kErrorText)
        text = u"missing ~int1~";
    else
        return false;
    return true;
}

// Gives the tracker one required objective with both texts. Tests store values with Store, trigger
// the tracker, then read the alerts and cues that the fakes recorded.
class ObjectiveTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cObjectiveTracker::SetTextSource(&Texts);
        // The definition lives in the global data and not in the fixture, so the fields the tests
        // rely on are set again before each test.
        mDefinition = OV::TarnGlobalData::GetOrCreateObjective(mId);
        ASSERT_NE(mDefinition, nullptr);
        mDefinition->mProgressText = kProgressText;
        mDefinition->mErrorText = kErrorText;
        // ShowRequiredObjectiveErrors is about required objectives, so the flag has to be set for
        // the error text to appear.
        mDefinition->mRequiredObjective = true;
    }
    void TearDown() override { cObjectiveTracker::SetTextSource(nullptr); }
    // The default state 1 is a state other than kStateDone, so an objective stored without a state
    // counts as not done.
    void Store(uint32_t slot, uint32_t v0, uint32_t v1, uint32_t v2, int32_t state = 1)
    {
        const uint32_t values[3] = {v0, v1, v2};
        ASSERT_TRUE(mTracker.StoreUpdate(mId, slot, state, values));
    }

    cFakeNeighbours mFakes;
    cObjectiveTracker mTracker;
    uint32_t mId = 0x7E57AB1E;
    OV::objective* mDefinition = nullptr;
};

} // namespace

TEST(ObjectiveTime, MinutesAndSeconds)
{
    // 125 seconds are 2 * 60 + 5. Minutes are not carried into hours, so 3600 seconds read as
    // 60:00.
    EXPECT_EQ(cObjectiveTracker::FormatTime(125), u"02:05");
    EXPECT_EQ(cObjectiveTracker::FormatTime(59), u"00:59");
    EXPECT_EQ(cObjectiveTracker::FormatTime(0), u"00:00");
    EXPECT_EQ(cObjectiveTracker::FormatTime(3600), u"60:00");
    EXPECT_EQ(cObjectiveTracker::FormatTime(-125).substr(0, 3), u"00:");
}

TEST_F(ObjectiveTrackerTest, OneWordAsIntegerAndAsFloat)
{
    // The three words become four pieces of text: 1065353216 and 1.0 from the first, 02:05 from
    // 125, and 42 from the third.
    Store(0, kOneAsFloat, 125, 42);
    mTracker.OnObjectiveUpdate(mId, 0, 0);
    ASSERT_EQ(mFakes.mUI.mAlerts.size(), 1u);
    EXPECT_EQ(mFakes.mUI.mAlerts[0].first, u"1065353216 1.0 02:05 42");
    EXPECT_EQ(mFakes.mUI.mAlerts[0].second, 0);
}

TEST_F(ObjectiveTrackerTest, SlotsOfTheUpdate)
{
    // The local player has index 1, and each slot holds a different first value, so the shown text
    // tells which slot was read.
    mFakes.mClient.mLocalIndex = 1;
    Store(0, 10, 0, 0);
    Store(1, 11, 0, 0);
    Store(2, 12, 0, 0);
    struct Case
    {
        uint32_t slot;
        const char16_t* shown; // null: nothing shown, no cue
    };
    // Slot 1 is the local player's own and shows 11. Slot 255 addresses everyone and shows slot
    // 0's value 10, although the local index is 1. Slot 2 is another player's and 7 is outside the
    // four, so both stay silent.
    const Case cases[] = {{1, u"11 0.0 00:00 0"}, {255, u"10 0.0 00:00 0"}, {2, nullptr}, {7, nullptr}};
    for (const Case& c : cases)
    {
        // Alerts and log lines are cleared per case; otherwise the counts of 1 and the empty
        // checks would include earlier cases.
        mFakes.mUI.mAlerts.clear();
        mFakes.mLog.Clear();
        mTracker.OnObjectiveUpdate(mId, c.slot, 0x99);
        if (c.shown)
        {
            ASSERT_EQ(mFakes.mUI.mAlerts.size(), 1u) << c.slot;
            EXPECT_EQ(mFakes.mUI.mAlerts[0].first, c.shown) << c.slot;
            EXPECT_EQ(mFakes.mLog.Count("client.cue 00000099 8000 0"), 1u) << c.slot;
        }
        else
        {
            EXPECT_TRUE(mFakes.mUI.mAlerts.empty()) << c.slot;
            EXPECT_TRUE(mFakes.mLog.Lines().empty()) << c.slot;
        }
    }
}

TEST_F(ObjectiveTrackerTest, LocalIndicesOutsideTheFourSlotsShowNothing)
{
    // Slot 255 fills all four slots, so there is a value to show in any valid slot. The empty
    // alerts below therefore come from the local index 9 and not from missing data.
    Store(255, 5, 0, 0);
    mFakes.mClient.mLocalIndex = 9;
    mTracker.OnObjectiveUpdate(mId, 9, 0);
    mTracker.ShowRequiredObjectiveErrors();
    EXPECT_TRUE(mFakes.mUI.mAlerts.empty());
    mFakes.mClient.mLocalIndex = 255; // read as slot 0
    mTracker.OnObjectiveUpdate(mId, 255, 0);
    EXPECT_EQ(mFakes.mUI.mAlerts.size(), 1u);
}

TEST_F(ObjectiveTrackerTest, StoredSlots)
{
    // One call with slot 255 has to write both the state and the values to every one of the four
    // slots.
    Store(255, 3, 4, 5, 2);
    for (uint32_t slot = 0; slot < 4; ++slot)
    {
        const cTrackedObjective* entry = mTracker.FindTrackedObjective(mId);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->mStates[slot], 2);
        EXPECT_EQ(entry->mValues[slot][2], 5u);
    }
    const uint32_t values[3] = {1, 2, 3};
    // Slot 4 is the first one past the end. Slot 200 is tried with an objective that is not
    // tracked yet: the refusal must come without adding an entry, which the lookup below confirms.
    EXPECT_FALSE(mTracker.StoreUpdate(mId, 4, 1, values));
    EXPECT_FALSE(mTracker.StoreUpdate(0x1234, 200, 1, values));
    EXPECT_EQ(mTracker.FindTrackedObjective(0x1234), nullptr);
    mTracker.ClearObjectives();
    EXPECT_EQ(mTracker.GetCount(), 0u);
}

TEST_F(ObjectiveTrackerTest, RequiredObjectivesNotDoneShowTheirError)
{
    // The error text goes through the same token replacement as the progress text, so ~int1~
    // becomes the stored 8.
    Store(0, 8, 0, 0, 1);
    mTracker.ShowRequiredObjectiveErrors();
    ASSERT_EQ(mFakes.mUI.mAlerts.size(), 1u);
    EXPECT_EQ(mFakes.mUI.mAlerts[0].first, u"missing 8");
    mFakes.mUI.mAlerts.clear();
    // Storing the same objective and slot again replaces its state, and the finished objective no
    // longer reports an error.
    Store(0, 8, 0, 0, cObjectiveTracker::kStateDone);
    mTracker.ShowRequiredObjectiveErrors();
    EXPECT_TRUE(mFakes.mUI.mAlerts.empty());
}

TEST_F(ObjectiveTrackerTest, AnUntrackedObjectiveStillPlaysItsCue)
{
    // An id without an entry has no text to show, yet its cue plays. This differs from an update
    // for another player's slot, which stays silent altogether.
    mTracker.OnObjectiveUpdate(0xABCD, 0, 0x42);
    EXPECT_TRUE(mFakes.mUI.mAlerts.empty());
    EXPECT_EQ(mFakes.mLog.Count("client.cue 00000042 8000 0"), 1u);
}
