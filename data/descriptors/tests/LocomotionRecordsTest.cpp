// The movement records: byte layouts of the two records that travel whole, descriptor order,
// replication classes and the mover tuning defaults.

#include "data/descriptors/tables/LocomotionRecords.h"

#include "data/descriptors/tables/DifficultyTuning.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace OV {
namespace {

// The wire layouts, byte for byte.
static_assert(sizeof(cLobParams) == 84);
// These checks run at compile time, so a member that moves stops the build before a test can run.
// mPlaneDir starts at 60 and not right behind the flag at 57 because its floats need 4-byte
// alignment.
static_assert(offsetof(cLobParams, mStartPosition) == 0 && offsetof(cLobParams, mTargetPosition) == 12);
static_assert(offsetof(cLobParams, mLobUpDir) == 24 && offsetof(cLobParams, mHorizontalSpeed) == 36);
static_assert(offsetof(cLobParams, mApexHeight) == 40 && offsetof(cLobParams, mFlightTime) == 44);
static_assert(offsetof(cLobParams, mBounceNum) == 48 && offsetof(cLobParams, mBounceRestitution) == 52);
static_assert(offsetof(cLobParams, mGroundCollisionOnly) == 56 && offsetof(cLobParams, mStopBounceOnCreatures) == 57);
static_assert(offsetof(cLobParams, mPlaneDir) == 60 && offsetof(cLobParams, mPlaneDirLinearParam) == 72);
static_assert(offsetof(cLobParams, mUpLinearParam) == 76 && offsetof(cLobParams, mUpQuadraticParam) == 80);
static_assert(sizeof(ProjectileParams) == 56);
// The direction is three floats: 20 + 12 = 32, where the flags begin.
static_assert(offsetof(ProjectileParams, mDirection) == 20 && offsetof(ProjectileParams, mProjectileFlags) == 32);
static_assert(offsetof(ProjectileParams, mHomingDelay) == 36 && offsetof(ProjectileParams, mTurnAcceleration) == 44);
static_assert(offsetof(ProjectileParams, mPiercing) == 48 && offsetof(ProjectileParams, mIgnoreCreatureCollide) == 50);
// The last member: 52 + 4 gives the size of 56.
static_assert(offsetof(ProjectileParams, mEccentricity) == 52);
static_assert(sizeof(LocomotionTuning) == 12);

// Fills the registry once before the first test. The tests then read the global descriptors
// directly and change nothing, so they can run in any order.
class LocomotionRecords : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InitTypeDescriptors(); }
};

// One expected descriptor row. Its place in the array is the expected mIndex, and mOffset is the
// byte offset in the record, which need not rise from row to row.
struct cFieldCase
{
    const char* mName;
    uint32_t mOffset;
    uint32_t mKind;
};

// The count is asserted because the loop indexes both arrays up to it. A failed ASSERT leaves only
// this helper, so the calling test still runs on with its later checks.
void ExpectFields(const TypeDescriptor& type, const cFieldCase* cases, uint32_t count)
{
    ASSERT_EQ(type.mFieldCount, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Adds the row's name to each failure in the loop, since the numeric comparisons alone
        // would not say which field is wrong.
        SCOPED_TRACE(cases[i].mName);
        EXPECT_STREQ(type.mFields[i].mName, cases[i].mName);
        EXPECT_EQ(type.mFields[i].mOffset, cases[i].mOffset);
        EXPECT_EQ(type.mFields[i].mKind, cases[i].mKind);
        EXPECT_EQ(type.mFields[i].mIndex, i);
    }
}

TEST_F(LocomotionRecords, LobParamsInDescriptorOrder)
{
    // The rows start with the members at 72 to 80 and jump back from there. mStartPosition,
    // mTargetPosition, mHorizontalSpeed, mApexHeight and mFlightTime have no row, though they
    // count in the 84 bytes.
    const cFieldCase cases[] = {
        {"planeDirLinearParam", 72, 3}, {"upLinearParam", 76, 3}, {"upQuadraticParam", 80, 3},
        {"lobUpDir", 24, 3},            {"planeDir", 60, 3},      {"bounceNum", 48, 3},
        {"bounceRestitution", 52, 3},   {"groundCollisionOnly", 56, 3}, {"stopBounceOnCreatures", 57, 3},
    };
    EXPECT_EQ(gcLobParamsType.mSize, 84u);
    ExpectFields(gcLobParamsType, cases, 9);
}

TEST_F(LocomotionRecords, ProjectileParamsPutEccentricityBeforeTheFlags)
{
    // Rows follow the descriptor: mEccentricity at 52 stands before the flags at 48 to 50 and is
    // the one field of kind 1. Sorting the rows by offset would break the name and index checks.
    const cFieldCase cases[] = {
        {"mSpeed", 0, 3},         {"mAcceleration", 4, 3},       {"mJinkInfo", 8, 3},
        {"mRange", 12, 3},        {"mSpinRate", 16, 3},          {"mDirection", 20, 3},
        {"mProjectileFlags", 32, 3}, {"mHomingDelay", 36, 3},    {"mTurnRate", 40, 3},
        {"mTurnAcceleration", 44, 3}, {"mEccentricity", 52, 1},  {"mPiercing", 48, 3},
        {"mIgnoreGroundCollide", 49, 3}, {"mIgnoreCreatureCollide", 50, 3},
    };
    EXPECT_EQ(gProjectileParamsType.mSize, 56u);
    ExpectFields(gProjectileParamsType, cases, 14);
}

TEST_F(LocomotionRecords, TuningDefaultsAndTheNounsReference)
{
    // 200, 50 and 1440 as float bits.
    const cFieldCase cases[] = {{"acceleration", 0, 2}, {"deceleration", 4, 2}, {"turnRate", 8, 2}};
    ExpectFields(gLocomotionTuningType, cases, 3);
    // 0x43480000 has the exponent 134 - 127 = 7 and the fraction 1.5625, and 1.5625 x 128 = 200.
    EXPECT_EQ(gLocomotionTuningType.mFields[0].mDefault.mBits, 0x43480000u);
    EXPECT_EQ(gLocomotionTuningType.mFields[1].mDefault.mBits, 0x42480000u);
    EXPECT_EQ(gLocomotionTuningType.mFields[2].mDefault.mBits, 0x44b40000u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_NE(gLocomotionTuningType.mFields[i].mEditInfo, nullptr) << i;

    // The noun's nullable reference now names the registered record.
    const FieldDescriptor* field = nullptr;
    // The search goes by name, so fields added to the noun do not disturb it. If the name is gone
    // the pointer stays null, and the assertion below stops before it is read.
    for (uint32_t i = 0; i < gNounType.mFieldCount; ++i)
        if (std::strcmp(gNounType.mFields[i].mName, "locomotionTuning") == 0)
            field = &gNounType.mFields[i];
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->mSubTypeName, "LocomotionTuning");
    // The reference describes its target by name, id and element size, and all three have to agree
    // with the registered record.
    EXPECT_EQ(field->mSubTypeId, gLocomotionTuningType.mTypeId);
    EXPECT_EQ(field->mSubElementSize, 12u);
}

} // namespace
} // namespace OV
