/*
 * Drives an axis handle through attach, bounds, state, update and flash against a fake world, and
 * compares what it writes with numbers worked out by hand. The fixture installs a stand-alone
 * tuning list, builds one part in a part tree, attaches it to the world and creates the handle. A
 * test then attaches the handle with a record naming the part and an axis, and feeds it a box or
 * changes the part. Results are read back from the handle's fields, its model's transform, the
 * world's list of channel writes and the animator's list of tracks. Attaching already writes to
 * the channel, so tests that count later writes or tracks clear the lists first.
 */
#include "editor/model/handles/EditorAxisHandle.h"

#include "editor/model/EditorModel.h"
#include "editor/model/tests/support/RecordingUIAnimator.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Answers one tuning list (model A's key 0xA7) for any key.
class AnyList final : public IPropertyManager
{
public:
    // The current manager is saved before this object replaces it, so that the destructor can put
    // it back for whatever runs after the test.
    AnyList() : mPrevious(GetPropertyManager())
    {
        mList = new cPropertyList;
        mList->AddRef();
        ZoVariant key;
        key.SetKey(ZoVariant::Key{{0xA7u, 0, 0}});
        mList->SetProperty(cEditorPartHandle::kPropModelKeyA, key);
        SetPropertyManager(this);
    }
    ~AnyList()
    {
        // The old manager goes back before the list is released, so no lookup can reach this
        // object while its list is going away.
        SetPropertyManager(mPrevious);
        mList->Release();
    }
    uint32_t GetPropertyType(uint32_t) override { return 0; }
    bool GetPropertyList(uint32_t, uint32_t, cPropertyList*& list) override
    {
        // The caller gets a reference of its own. The one taken in the constructor stays with this
        // object until its destructor.
        list = mList;
        list->AddRef();
        return true;
    }
    cPropertyList* mList;

private:
    IPropertyManager* mPrevious;
};

class AxisHandleTest : public ::testing::Test
{
protected:
    AxisHandleTest()
    {
        mPart = mTree.Make();
        mWorld.Attach(*mPart);
        // Width 4 gives the half width 2 used in the length test. The channel range 0 to 2 set
        // below gives the starting value 0 + 2 / 10 = 0.2.
        mTree.mModel->SetBoundsWidth(4.0f);
        mWorld.mChannelCount = 1;
        mWorld.mChannelLow = 0.0f;
        mWorld.mChannelHigh = 2.0f;
        mHandle = new cEditorAxisHandle;
        mHandle->AddRef();
    }
    ~AxisHandleTest() override { mHandle->Release(); }

    cEditorAxisHandle::AttachRecord Record(uint32_t axis) const
    {
        cEditorAxisHandle::AttachRecord record;
        record.mpPart = mPart;
        record.mAxisId = axis;
        return record;
    }

    // Declared first, so the tuning list is in place before the other members are built and goes
    // away after them. The handle is released in the destructor's body, while the world, the tree
    // and the animator still exist.
    AnyList mProperties;
    RecordingUIAnimator mAnimator;
    FakeEditorModelWorld mWorld;
    PartTestTree mTree;
    cEditorRigblock* mPart = nullptr;
    cEditorAxisHandle* mHandle = nullptr;
};

TEST_F(AxisHandleTest, AttachNeedsAModelWithOneChannel)
{
    // Two channels make Attach leave the handle without part or model. The same handle is then
    // attached again with one channel, which shows that a refused attach does not block a later
    // one.
    mWorld.mChannelCount = 2;
    mHandle->Attach(Record(cEditorAxisHandle::kAxisY));
    EXPECT_EQ(mHandle->mbActive, 0);
    EXPECT_EQ(mHandle->GetModelA(), nullptr);
    EXPECT_EQ(mHandle->GetPart(), nullptr);

    mWorld.mChannelCount = 1;
    mHandle->Attach(Record(cEditorAxisHandle::kAxisZ));
    EXPECT_EQ(mHandle->mbActive, 1);
    EditorInstance* model = mHandle->GetModelA();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->mTransform.mScale, 0.5f);
    EXPECT_FLOAT_EQ(model->mColor[2], 1.2f);
    EXPECT_EQ(model->mLayerMask,
              mWorld.TagMask(cEditorAxisHandle::kLayerAxis) | mWorld.TagMask(cEditorAxisHandle::kLayerOverlay));
    // The channel starts a tenth into its range.
    ASSERT_EQ(mWorld.mChannelWrites.size(), 1u);
    EXPECT_FLOAT_EQ(mWorld.mChannelWrites[0].mValue, 0.2f);
    // The z axis handle's up vector is Y.
    float up[3];
    mHandle->GetUp(false, up);
    EXPECT_EQ(up[1], 1.0f);
}

TEST_F(AxisHandleTest, RadiusFromTheBoxAcrossTheAxis)
{
    mHandle->Attach(Record(cEditorAxisHandle::kAxisY));
    struct Case
    {
        // Minimum x, y, z, then maximum x, y, z.
        float box[6];
        float radius;
    };
    // The y components are dropped: |(1, 0, 3)| = sqrt(10).
    const Case cases[] = {
        {{-1, -2, -3, 1, 2, 3}, std::sqrt(10.0f)},
        {{-101, 0, 0, 101, 1, 0}, 0.0f},
        {{1, 0, 0, -1, 0, 0}, 0.0f},
        {{0, -5, 0, 0, 5, 0}, 0.0f},
    };
    for (const Case& c : cases)
    {
        // The same handle takes the boxes in turn, so the zeros after the first case show that an
        // old radius is not kept. They come from an x extent of 101, from a minimum above its
        // maximum, and from a box that extends along the axis alone.
        mHandle->SetBounds(c.box);
        EXPECT_FLOAT_EQ(mHandle->mRadius, c.radius);
    }
}

TEST_F(AxisHandleTest, LengthDrivesTheChannelOnceShown)
{
    mHandle->Attach(Record(cEditorAxisHandle::kAxisY));
    // Attach has already written the starting value; dropping it lets the counts below start from
    // zero.
    mWorld.mChannelWrites.clear();
    const float box[6] = {-1, -2, -3, 1, 2, 3};
    mHandle->SetBounds(box);
    // Half the build width 2: (2 x 0.05 + sqrt(10)) x scale 1 x size 1.
    const float length = 0.1f + std::sqrt(10.0f);
    EXPECT_FLOAT_EQ(mHandle->HandleLength(), length);
    // In numbers: 3.26228 x 2 x 0.28542858 is about 1.8623, inside the channel's range of 0 to 2.
    EXPECT_NEAR(mHandle->mTargetValue, length * 2.0f * 0.28542858f, 1e-5f);
    // Hidden: nothing written yet.
    EXPECT_TRUE(mWorld.mChannelWrites.empty());
    // The target is already computed while the handle is hidden, but the applied value stays at
    // -1, which lies outside the channel's range.
    EXPECT_EQ(mHandle->mAppliedValue, -1.0f);

    // This call, not SetBounds, brings the pending value to the channel and refreshes the model.
    mHandle->SetState(0, false);
    ASSERT_EQ(mWorld.mChannelWrites.size(), 1u);
    EXPECT_NEAR(mWorld.mChannelWrites[0].mValue, mHandle->mTargetValue, 1e-6f);
    EXPECT_EQ(mWorld.mRefreshed.back(), mHandle->GetModelA());

    // A move of 2^-16 or less is not written.
    mHandle->mTargetValue = mHandle->mAppliedValue + 1.0f / 65536.0f;
    // Near 1.86 a float can hold steps of 2^-23, so the difference is exactly 2^-16 and the limit
    // itself is tested. The next step, 2^-14, is four times as large and is written.
    mHandle->UpdateChannel();
    EXPECT_EQ(mWorld.mChannelWrites.size(), 1u);
    mHandle->mTargetValue = mHandle->mAppliedValue + 1.0f / 16384.0f;
    mHandle->UpdateChannel();
    EXPECT_EQ(mWorld.mChannelWrites.size(), 2u);

    // A model value halves the divisor's default of 1: model value 4 gives s = 2.
    mPart->mModelValue = 4.0f;
    mHandle->RefreshTarget();
    EXPECT_NEAR(mHandle->mTargetValue, length * 2.0f / 2.0f * 0.28542858f, 1e-5f);
}

TEST_F(AxisHandleTest, HandleDirectionPerAxis)
{
    struct Case
    {
        uint32_t axis;
        float degrees;
        float direction[3];
    };
    // Row 0 of the turn (minus row 1 for the x axis); a quarter about Z takes row 0 to +Y, a
    // quarter about X takes row 1 to +Z.
    const Case cases[] = {
        {cEditorAxisHandle::kAxisY, 0, {1, 0, 0}},
        {cEditorAxisHandle::kAxisX, 0, {0, -1, 0}},
        {cEditorAxisHandle::kAxisZ, 90, {0, 1, 0}},
        {cEditorAxisHandle::kAxisX, 90, {0, 0, -1}},
    };
    for (const Case& c : cases)
    {
        cEditorAxisHandle::AttachRecord record = Record(c.axis);
        record.mAngleDegrees = c.degrees;
        // A size other than 1 separates the two results: the direction keeps length 1 while the
        // anchor point lies at twice the direction.
        record.mSize = 2.0f;
        mHandle->Attach(record);
        float direction[3], anchor[3];
        mHandle->GetHandleDirection(false, direction);
        mHandle->GetAnchorPoint(anchor);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(direction[i], c.direction[i], 1e-6f);
            EXPECT_NEAR(anchor[i], 2.0f * c.direction[i], 1e-6f);
        }
    }
}

TEST_F(AxisHandleTest, FlashRunsTheChannelAndTheBrightness)
{
    mHandle->Attach(Record(cEditorAxisHandle::kAxisY));
    const float box[6] = {-1, -1, -1, 1, 1, 1};
    mHandle->SetBounds(box);
    // Tracks recorded while attaching and setting the bounds are dropped, so that indices 0 and 1
    // below belong to Flash.
    mAnimator.mTracks.clear();
    mHandle->Flash();
    ASSERT_EQ(mAnimator.mTracks.size(), 2u);
    EXPECT_EQ(mAnimator.mTracks[0].mParameter, 0);
    EXPECT_EQ(mAnimator.mTracks[0].mChannel, mHandle->mChannel);
    EXPECT_EQ(mAnimator.mTracks[0].mFrom, 0.0f);
    EXPECT_NEAR(mAnimator.mTracks[0].mTo, mHandle->ChannelTarget(), 1e-6f);
    EXPECT_EQ(mAnimator.mTracks[0].mMode, 3);
    EXPECT_EQ(mAnimator.mTracks[1].mParameter, IEditorUIAnimator::kParamBrightness);
}

TEST_F(AxisHandleTest, UpdatePlacesTheModelOnTheBoxAlongTheAxis)
{
    cEditorAxisHandle::AttachRecord record = Record(cEditorAxisHandle::kAxisZ);
    record.mAlignId = cEditorAxisHandle::kAlignBottom;
    record.mOffsetAlong = 0.5f;
    mHandle->Attach(record);
    // The part's own box is +-1; the model's x extent -0.2..0.2 at scale 0.5.
    mPart->mpModelInstance->mBox[0] = -1;
    mPart->mpModelInstance->mBox[1] = -1;
    mPart->mpModelInstance->mBox[2] = -1;
    mPart->mpModelInstance->mBox[3] = 1;
    mPart->mpModelInstance->mBox[4] = 1;
    mPart->mpModelInstance->mBox[5] = 1;
    EditorInstance* model = mHandle->GetModelA();
    // The model's x extent is what enters the placement along z: -0.2 x 0.5 = -0.1.
    model->mBox[0] = -0.2f;
    model->mBox[3] = 0.2f;
    mPart->mScale = 2.0f;
    mPart->mPosition[0] = 3.0f;
    // The boxes, scale and position were changed after Attach, so the expected place comes out
    // only if Update reads them afresh.
    mHandle->Update();
    // z: 0.5 x 2 + (box min -2 - extent min -0.1) = -0.9.
    EXPECT_NEAR(model->mTransform.mPosition[0], 3.0f, 1e-6f);
    EXPECT_NEAR(model->mTransform.mPosition[2], -0.9f, 1e-6f);
    // The z axis frame: (row 0, row 2, -row 1) of the identity.
    const float frame[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(model->mTransform.mRotation.m[i], frame[i], 1e-6f);
}

} // namespace
