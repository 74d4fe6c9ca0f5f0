#include "editor/model/placement/StretchAndScale.h"

#include "editor/model/EditorModel.h"
#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

namespace {

void Place(cEditorRigblock* part, float x, float y, float z)
{
    const float p[3] = {x, y, z};
    part->SetPosition(p);
}

void ExpectAt(const cEditorRigblock* part, float x, float y, float z)
{
    EXPECT_NEAR(part->mPosition[0], x, 1e-5f);
    EXPECT_NEAR(part->mPosition[1], y, 1e-5f);
    EXPECT_NEAR(part->mPosition[2], z, 1e-5f);
}

// A segment at the origin along +y: shortest length 1, longest 3, end offset 2, stretch 0.5,
// with an end-docked child at its end and a free child half-way.
class SegmentStretch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSegment = mTree.Make({cEditorRigblock::kFlagSegment});
        mWorld.Attach(*mSegment); // weights are set on parts with an instance
        mSegment->mOffsetAtZero[1] = 1;
        mSegment->mOffsetAtOne[1] = 3;
        mSegment->mOffset[1] = 2;
        mHandle = new cEditorDeformHandle;
        mHandle->AddRef(); // the part's reference
        mHandle->mWeight = 0.5f;
        mSegment->mDeformHandles.push_back(mHandle);
        mDocked = mTree.Make({cEditorRigblock::kFlagSnapped});
        mFree = mTree.Make();
        mSegment->AddChild(mDocked);
        mSegment->AddChild(mFree);
        Place(mDocked, 0, 2, 0);
        Place(mFree, 0.5f, 1, 0);
    }
    FakeEditorModelWorld mWorld;
    PartTestTree mTree;
    cEditorRigblock* mSegment = nullptr;
    cEditorDeformHandle* mHandle = nullptr;
    cEditorRigblock* mDocked = nullptr;
    cEditorRigblock* mFree = nullptr;
};

TEST_F(SegmentStretch, TheLengthSetsTheParameterWithinItsLimits)
{
    const struct
    {
        float length;
        bool ownSkin;
        float used;
        float weight;
    } cases[] = {
        {0.5f, false, 1, 0},  // below the shortest: parameter 0, the shortest length
        {5, false, 5, 1},     // above the longest: the length itself, the parameter capped
        {5, true, 5, 2},      // with bit 10 the parameter is not capped
        {2.5f, false, 2.5f, 0.75f},
    };
    for (const auto& c : cases)
    {
        mHandle->mWeight = 0.5f;
        mSegment->SetFlag(cEditorRigblock::kFlagOwnSkin, c.ownSkin);
        EXPECT_FLOAT_EQ(SetStretchFromLength(mSegment, c.length, false), c.used) << c.length;
        EXPECT_FLOAT_EQ(mHandle->mWeight, c.weight) << c.length;
        Place(mDocked, 0, 2, 0);
        Place(mFree, 0.5f, 1, 0);
    }
    EXPECT_EQ(SetStretchFromLength(nullptr, 1, false), -1.0f);
    mSegment->SetFlag(cEditorRigblock::kFlagSegment, false);
    EXPECT_EQ(SetStretchFromLength(mSegment, 1, false), -1.0f);
}

TEST_F(SegmentStretch, WithoutBit10OnlyTheDockedChildMoves)
{
    EXPECT_FLOAT_EQ(SetStretchFromLength(mSegment, 2.5f, false), 2.5f);
    ExpectAt(mDocked, 0, 2.5f, 0);
    ExpectAt(mFree, 0.5f, 1, 0);
}

TEST_F(SegmentStretch, AnUnchangedParameterMovesNothing)
{
    Place(mDocked, 0, 9, 0);
    EXPECT_FLOAT_EQ(SetStretchFromLength(mSegment, 2, true), 2);
    ExpectAt(mDocked, 0, 9, 0);
}

TEST_F(SegmentStretch, EqualShortestAndLongestLengthsGiveParameterZero)
{
    mSegment->mOffsetAtOne[1] = 1;
    EXPECT_EQ(SetStretchFromLength(mSegment, 2, false), 1.0f);
    EXPECT_EQ(mHandle->mWeight, 0.0f);
    ExpectAt(mDocked, 0, 1, 0);
}

TEST_F(SegmentStretch, WithBit10ChildrenKeepTheirShareOfTheAxis)
{
    mSegment->SetFlag(cEditorRigblock::kFlagOwnSkin, true);
    const float oldEnd[3] = {0, 2, 0}, newEnd[3] = {0, 4, 0};
    StretchChildren(mSegment, oldEnd, newEnd);
    ExpectAt(mDocked, 0, 4, 0);
    ExpectAt(mFree, 0.5f, 2, 0);
    // With the old end on the part's position the free child stays.
    const float none[3] = {0, 0, 0};
    StretchChildren(mSegment, none, oldEnd);
    ExpectAt(mDocked, 0, 2, 0);
    ExpectAt(mFree, 0.5f, 2, 0);
}

TEST(PartScale, ChildrenFollowTheScale)
{
    const struct
    {
        bool body;
        float scale;
        bool clamp;
        float stored;
        float child[3];
    } cases[] = {
        {true, 2, false, 2, {1, 1, 0.4f}},   // across doubled, along kept
        {false, 2, false, 2, {1, 2, 0.4f}},  // the whole offset doubled
        {false, 5, true, 3, {1.5f, 3, 0.6f}},  // clamped to the upper limit
        {false, 0.1f, true, 0.2f, {0.1f, 0.2f, 0.04f}},
    };
    for (const auto& c : cases)
    {
        PartTestTree tree;
        cEditorRigblock* part = tree.Make();
        if (c.body)
            part->SetFlag(cEditorRigblock::kFlagBody, true);
        cEditorRigblock* child = tree.Make();
        tree.mModel->AddRigblock(part);
        tree.mModel->AddRigblock(child);
        part->AddChild(child);
        Place(child, 0.5f, 1, 0.2f);
        SetScaleWithChildren(part, c.scale, c.clamp, false);
        EXPECT_FLOAT_EQ(part->mScale, c.stored);
        ExpectAt(child, c.child[0], c.child[1], c.child[2]);
        // The saved copies hold the places before the scale.
        EXPECT_EQ(child->mSavedPosition[1], 1.0f);
    }
}

} // namespace
