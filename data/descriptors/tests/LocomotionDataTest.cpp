// The replicated fields of the locomotion data record and its partial goal and lob time hooks.

#include "data/descriptors/level/LocomotionData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV {
namespace {

// Checks how the fields of gcLocomotionDataType are described and runs the hooks of two of them on
// records built on the stack. The fixture fills the type registry once for the suite and clears
// the two global callbacks after each test, because tests install their own. The send hook of the
// partial goal asks the tick-period query, and the receive hook of the lob start time uses the
// server-time converter. Both hooks get the whole record as their first argument, so they can
// reach members beside their own field.
class LocomotionData : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InitTypeDescriptors(); }
    void TearDown() override
    {
        SetLocomotionTickPeriodQuery(nullptr);
        SetServerTimeConverter(nullptr);
    }
};

TEST_F(LocomotionData, FieldsInReplicationOrder)
{
    // A row's place is the expected mIndex, so a new field has to go in at the same place here and
    // in the descriptor. mSize covers the whole field, element size times count.
    struct
    {
        const char* mName;
        uint32_t mSize;
        uint32_t mClass;
    } const cases[] = {
        {"lobStartTime", 8, 3},          {"lobPrevSpeedModifier", 4, 3}, {"lobParams", 84, 3},
        {"mProjectileParams", 56, 3},    {"mGoalFlags", 4, 3},           {"mPartialGoalPosition", 12, 4},
        {"mFacing", 12, 3},              {"mExternalLinearVelocity", 12, 4}, {"mExternalForce", 12, 3},
        {"mAllowedStopDistance", 4, 3},  {"mDesiredStopDistance", 4, 3}, {"mTargetObjectId", 4, 3},
        {"mTargetPosition", 12, 3},      {"mExpectedGeoCollision", 12, 3}, {"mInitialDirection", 12, 3},
        {"mOffset", 12, 7},              {"reflectedLastUpdate", 4, 3},
    };
    const TypeDescriptor& type = gcLocomotionDataType;
    ASSERT_EQ(type.mFieldCount, 17u);
    // The registry must hand back this very object, not an equal copy.
    EXPECT_EQ(FindTypeDescriptor(type.mTypeId), &type);
    for (uint32_t i = 0; i < 17; ++i)
    {
        SCOPED_TRACE(cases[i].mName);
        EXPECT_STREQ(type.mFields[i].mName, cases[i].mName);
        EXPECT_EQ(type.mFields[i].mElementSize * type.mFields[i].mCount, cases[i].mSize);
        EXPECT_EQ(type.mFields[i].mKind, cases[i].mClass);
        EXPECT_EQ(type.mFields[i].mIndex, i);
        // Only the lob time and the partial goal have hooks.
        EXPECT_EQ(type.mFields[i].mOnReceive != nullptr, i == 0 || i == 5);
        // The other fields leave their hook pointers null, so code that walks the fields has to
        // test them before a call.
        EXPECT_EQ(type.mFields[i].mShouldSend != nullptr, i == 5);
        EXPECT_TRUE(FieldMayBeReceived(type.mFields[i]));
    }
    // These offsets come from the struct itself, so the descriptor and the compiled layout cannot
    // drift apart at these fields.
    EXPECT_EQ(type.mFields[2].mOffset, offsetof(cLocomotionData, lobParams));
    EXPECT_EQ(type.mFields[3].mOffset, offsetof(cLocomotionData, mProjectileParams));
    EXPECT_EQ(type.mFields[8].mOffset, offsetof(cLocomotionData, mExternalForce));
}

// The query lambda below captures nothing, so each case passes its setting through this variable.
bool gClass4Due = false;

TEST_F(LocomotionData, PartialGoalIsSentByDistanceAndClass)
{
    // Answers true for class 4 alone, the mKind of mPartialGoalPosition, so a hook that asked with
    // another class would find nothing due.
    SetLocomotionTickPeriodQuery([](uint32_t c) { return c == 4 && gClass4Due; });
    const FieldDescriptor& field = gcLocomotionDataType.mFields[5];
    // A move of 1.5 is sent at once, one of 0.5 only when its class is due, and no move at all is
    // not sent even then. The distance that forces a send lies between 0.5 and 1.5.
    struct
    {
        float mMoved;
        bool mClassDue;
        bool mSent;
    } const cases[] = {
        {0.5f, false, false}, {0.5f, true, true}, {1.5f, false, true}, {1.5f, true, true}, {0.0f, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mMoved);
        SCOPED_TRACE(c.mClassDue);
        cLocomotionData l{};
        l.mLastSentPartialGoal = {1.0f, 2.0f, 3.0f};
        l.mPartialGoalPosition = {1.0f + c.mMoved, 2.0f, 3.0f};
        gClass4Due = c.mClassDue;
        // Asking changes the record, so a second call can answer differently: after a true result
        // the last sent goal equals the current one and the distance is 0.
        EXPECT_EQ(field.mShouldSend(&l, field, &l.mPartialGoalPosition), c.mSent);
        // What is sent becomes the last sent goal; what is not leaves it.
        EXPECT_EQ(l.mLastSentPartialGoal.x, c.mSent ? 1.0f + c.mMoved : 1.0f);
    }
}

TEST_F(LocomotionData, ReceivedPartialGoalIsAlsoTheGoalAndLobTimeConverts)
{
    cLocomotionData l{};
    const FieldDescriptor& goal = gcLocomotionDataType.mFields[5];
    const float v[3] = {4.0f, 5.0f, 6.0f};
    // The hook itself stores the incoming vector, and this one call fills both the partial goal
    // and the goal.
    EXPECT_TRUE(goal.mOnReceive(&l, goal, &l.mPartialGoalPosition, v));
    EXPECT_EQ(l.mPartialGoalPosition.y, 5.0f);
    EXPECT_EQ(l.mGoalPosition.x, 4.0f);
    EXPECT_EQ(l.mGoalPosition.z, 6.0f);

    SetServerTimeConverter([](int64_t t) { return t - 1000; });
    const FieldDescriptor& lob = gcLocomotionDataType.mFields[0];
    const int64_t server = 5000;
    // The converter takes off 1000, so a server time of 5000 is stored as 4000.
    EXPECT_TRUE(lob.mOnReceive(&l, lob, &l.lobStartTime, &server));
    EXPECT_EQ(l.lobStartTime, 4000u);
    // Zero is kept as zero instead of being converted, which would give -1000.
    const int64_t zero = 0;
    EXPECT_TRUE(lob.mOnReceive(&l, lob, &l.lobStartTime, &zero));
    EXPECT_EQ(l.lobStartTime, 0u);
}

} // namespace
} // namespace OV
