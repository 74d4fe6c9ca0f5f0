/*
 * Checks how ranges of use-counted handles and of joint records take and give up uses. The owner
 * stub lists the objects handed back to it, so the tests can tell a mere decrement from the
 * release of the last use.
 */
#include "editor/parts/bake/UseCountedRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RecordingOwner final : Zo::IUseCountOwner
{
    // Records the object without destroying it, since the handles are members of Handles and are
    // inspected afterwards.
    void ReleaseObject(Zo::cUseCounted* object) override { mReturned.push_back(object); }
    std::vector<Zo::cUseCounted*> mReturned;
};

struct Handles
{
    RecordingOwner owner;
    Zo::cUseCounted shared, last;
    Handles()
    {
        shared.mUseCount = 3;
        last.mUseCount = 1;
        shared.mpOwner = last.mpOwner = &owner;
    }
};

TEST(UseCountedRanges, ReleasingTakesAUseAndTheLastGoesBackToItsOwner)
{
    Handles h;
    // The null in the middle must be skipped when releasing and copied as null.
    Zo::cUseCounted* range[3] = {&h.shared, nullptr, &h.last};
    ReleaseOwnedUseRange(range, range + 3);
    EXPECT_EQ(h.shared.mUseCount, 2);
    EXPECT_EQ(h.owner.mReturned, (std::vector<Zo::cUseCounted*>{&h.last}));

    Zo::cUseCounted* copy[3] = {};
    EXPECT_EQ(CopyOwnedUseRange(range, range + 3, copy), copy + 3);
    EXPECT_EQ(copy[0], &h.shared);
    EXPECT_EQ(copy[1], nullptr);
    EXPECT_EQ(h.shared.mUseCount, 3);
    // The last use went to the owner with the count left at 1, not 0, so this copy brings it to 2.
    EXPECT_EQ(h.last.mUseCount, 2);
}

struct JointRecord
{
    Zo::cUseCounted* mpHandle;
    uint32_t mPairs[kJointRecordPairs][2];
    uint32_t mBone;
    float mWeight;
};

TEST(JointRecords, ClearingKeepsTheHandleAndCopiesTakeAUse)
{
    Handles h;
    JointRecord record{};
    record.mpHandle = &h.shared;
    record.mPairs[0][0] = 7;
    record.mPairs[31][1] = 9;
    record.mBone = 4;
    record.mWeight = 0.5f;

    JointRecord copy = CopyJointRecord(record);
    EXPECT_EQ(h.shared.mUseCount, 4);
    EXPECT_EQ(copy.mPairs[31][1], 9u);
    EXPECT_EQ(copy.mWeight, 0.5f);

    // Clearing zeroes the pairs, bone and weight but neither drops the handle nor its use.
    ClearJointRecord(record);
    EXPECT_EQ(record.mpHandle, &h.shared);
    EXPECT_EQ(record.mPairs[0][0], 0u);
    EXPECT_EQ(record.mPairs[31][1], 0u);
    EXPECT_EQ(record.mBone, 0u);
    EXPECT_EQ(record.mWeight, 0.0f);

    // Plain struct copies take no use, so shared stays at 4 until CopyJointRecordRange raises it
    // to 5 and last from 1 to 2.
    JointRecord pair[2] = {copy, copy};
    pair[1].mpHandle = &h.last;
    JointRecord copies[2];
    EXPECT_EQ(CopyJointRecordRange(pair, pair + 2, copies), copies + 2);
    EXPECT_EQ(h.shared.mUseCount, 5);
    EXPECT_EQ(h.last.mUseCount, 2);
    ReleaseJointRecordRange(copies, copies + 2);
    // The copies' release took last back to 1, so this one sends it to the owner, once.
    ReleaseJointRecordRange(pair + 1, pair + 2);
    // Unlike ReleaseOwnedUseRange, which left its pointers in place, the record version nulls the
    // handle.
    EXPECT_EQ(copies[0].mpHandle, nullptr);
    EXPECT_EQ(h.shared.mUseCount, 4);
    EXPECT_EQ(h.owner.mReturned, (std::vector<Zo::cUseCounted*>{&h.last}));
}

} // namespace
