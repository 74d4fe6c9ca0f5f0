/*
 * Checks how the size and direction handles of a part pick their models, place them, and animate.
 * A fixture builds one turned, scaled part in a fake world and installs a property manager that
 * serves hand-filled tuning lists, keyed by the instance ids in the tuning record. Each test then
 * attaches a handle to the part and compares layer masks, transforms and recorded animation tracks
 * with worked numbers. The lists must be filled before a handle attaches.
 */
#include "editor/model/handles/EditorDirectionHandle.h"
#include "editor/model/handles/EditorSizeHandle.h"

#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorTuning.h"
#include "editor/model/tests/support/RecordingUIAnimator.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Tuning lists by instance id; the tuning record names them for the handle kinds.
class TuningLists final : public IPropertyManager
{
public:
    // The previous manager and tuning are read in the initialiser list, before the body replaces
    // them, so the destructor can put them back and the global state does not leak into other
    // tests.
    TuningLists() : mPrevious(GetPropertyManager()), mPreviousTuning(GetEditorTuning())
    {
        SetPropertyManager(this);
        mTuning.mHandleModelKey2 = {0x51u, 0, 0x77u};
        mTuning.mHandleModelKey3 = {0xD1u, 0, 0x77u};
        SetEditorTuning(&mTuning);
    }
    ~TuningLists()
    {
        SetPropertyManager(mPrevious);
        SetEditorTuning(mPreviousTuning);
        for (auto& entry : mLists)
            entry.second->Release();
    }
    uint32_t GetPropertyType(uint32_t) override { return 0; }
    // Succeeds only for group 0x77 and an instance already filled through List; otherwise the
    // caller's pointer is left unchanged. The added reference belongs to the caller, apart from
    // the one the map holds.
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        const auto found = mLists.find(instance);
        if (group != 0x77u || found == mLists.end())
            return false;
        list = found->second;
        list->AddRef();
        return true;
    }
    cPropertyList* List(uint32_t instance)
    {
        // A reference to the map slot, so the list created below is stored in the map. Later calls
        // with the same instance return that same list and add properties to it.
        cPropertyList*& list = mLists[instance];
        if (!list)
        {
            list = new cPropertyList;
            list->AddRef();
        }
        return list;
    }
    void Key(uint32_t instance, uint32_t id, uint32_t value)
    {
        ZoVariant key;
        key.SetKey(ZoVariant::Key{{value, 0, 0}});
        List(instance)->SetProperty(id, key);
    }

    cEditorTuning mTuning;

private:
    IPropertyManager* mPrevious;
    cEditorTuning* mPreviousTuning;
    std::map<uint32_t, cPropertyList*> mLists;
};

// Holds one reference for the length of a test body. As a local it is released before the
// fixture's tree, world and tuning are destroyed.
template <class Handle>
struct HandleRef
{
    HandleRef() : mHandle(new Handle) { mHandle->AddRef(); }
    ~HandleRef() { mHandle->Release(); }
    Handle* operator->() const { return mHandle; }
    Handle* mHandle;
};

class HandleKindsTest : public ::testing::Test
{
protected:
    HandleKindsTest()
    {
        mPart = mTree.Make();
        EditorInstance* instance = mWorld.Attach(*mPart);
        // Lowest corner, then highest corner, in part units: a unit cube whose top face is at y =
        // 0.5.
        const float box[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        for (int i = 0; i < 6; ++i)
            instance->mBox[i] = box[i];
        mPart->mPosition[0] = 1.0f;
        // A quarter turn about Z: part +Y points along model -X.
        mPart->mOrientation = Matrix3{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
        mPart->mScale = 2.0f;
        mTuning.Key(0x51u, cEditorPartHandle::kPropModelKeyA, 0xA1);
        mTuning.Key(0x51u, cEditorPartHandle::kPropModelKeyB, 0xB1);
        mTuning.List(0x51u)->SetProperty(cEditorPartHandle::kPropShowModelB, ZoVariant(true));
        mTuning.Key(0xD1u, cEditorPartHandle::kPropModelKeyA, 0xA2);
        mTuning.List(0xD1u)->SetProperty(cEditorPartHandle::kPropFlashTime, ZoVariant(0.75f));
    }

    // Declared first so it is destroyed last: the tuning stays installed while the tree and the
    // world are torn down.
    TuningLists mTuning;
    RecordingUIAnimator mAnimator;
    FakeEditorModelWorld mWorld;
    PartTestTree mTree;
    cEditorRigblock* mPart = nullptr;
};

TEST_F(HandleKindsTest, SizeHandleModelsJoinTheirLayersAndSitAtThePart)
{
    HandleRef<cEditorSizeHandle> handle;
    EXPECT_EQ(handle->GetTuningKey().mInstance, 0x51u);
    handle->Attach(mPart);
    ASSERT_NE(handle->GetModelA(), nullptr);
    ASSERT_NE(handle->GetModelB(), nullptr);
    EXPECT_EQ(handle->GetModelA()->mLayerMask, mWorld.TagMask(cEditorSizeHandle::kLayerHandles));
    EXPECT_EQ(handle->GetModelB()->mLayerMask,
              mWorld.TagMask(cEditorSizeHandle::kLayerHandles) | mWorld.TagMask(cEditorSizeHandle::kLayerOverlay));
    handle->Update();
    for (EditorInstance* model : {handle->GetModelA(), handle->GetModelB()})
    {
        EXPECT_EQ(model->mTransform.mPosition[0], 1.0f);
        // Element 1 is 1 in the part's quarter turn but 0 in an identity matrix, so this shows the
        // rotation was taken over too.
        EXPECT_EQ(model->mTransform.mRotation.m[1], 1.0f);
    }
    EXPECT_NE(handle->Cast(cEditorPartHandle::kSizeHandleTypeId), nullptr);
    EXPECT_NE(handle->Cast(cEditorPartHandle::kTypeId), nullptr);
    EXPECT_EQ(handle->Cast(cEditorPartHandle::kDirectionHandleTypeId), nullptr);
}

TEST_F(HandleKindsTest, DirectionHandleSitsBeyondTheBoxAlongTheTurnedDirection)
{
    HandleRef<cEditorDirectionHandle> handle;
    handle->Attach(mPart, 0, 2, 0, true);
    EXPECT_EQ(handle->mbActive, 1);
    ASSERT_NE(handle->GetModelA(), nullptr);
    // The direction (0, 2, 0) ends at y = 2 in part units, which is 2 - 0.5 = 1.5 past the top
    // face.
    EXPECT_EQ(handle->GetModelA()->mLayerMask, mWorld.TagMask(cEditorDirectionHandle::kLayerDirection));
    // The ray from (0, 100, 0) enters the box at y = 0.5: the tip lies 1.5 beyond it.
    EXPECT_NEAR(handle->mSurfaceDistance, 1.5f, 1e-4f);
    // (1.5 + 0.5) x scale 2 along part +Y, which is model -X, from x = 1.
    float anchor[3];
    handle->GetAnchorPoint(anchor);
    EXPECT_NEAR(anchor[0], -3.0f, 1e-4f);
    EXPECT_NEAR(anchor[1], 0.0f, 1e-4f);
    handle->Update();
    EXPECT_NEAR(handle->GetModelA()->mTransform.mPosition[0], -3.0f, 1e-4f);
    handle->SetScale(0.5f);
    // The value is used as given: the part's own scale of 2 is not multiplied in, which would give
    // 1.
    EXPECT_EQ(handle->GetModelA()->mTransform.mScale, 0.5f);

    // Flash: starts 0.4 short of the tip ((2 - 0.4) x 2 = 3.2 along model -X) and animates to it.
    handle->Flash();
    EXPECT_NEAR(handle->GetModelA()->mTransform.mPosition[0], 1.0f - 3.2f, 1e-4f);
    // Stops the test here on a wrong count, since the checks below index up to track 3.
    ASSERT_EQ(mAnimator.mTracks.size(), 4u);
    EXPECT_EQ(mAnimator.mTracks[0].mParameter, IEditorUIAnimator::kParamPositionX);
    EXPECT_NEAR(mAnimator.mTracks[0].mTo, -3.0f, 1e-4f);
    EXPECT_EQ(mAnimator.mTracks[0].mDuration, 0.75f);
    EXPECT_EQ(mAnimator.mTracks[0].mMode, 3);
    EXPECT_EQ(mAnimator.mTracks[3].mParameter, IEditorUIAnimator::kParamBrightness);
    EXPECT_EQ(mAnimator.mTracks[3].mMode, 1);
}

TEST_F(HandleKindsTest, DirectionHandleWithoutModelsOrDirectionIsInactive)
{
    HandleRef<cEditorDirectionHandle> handle;
    handle->Attach(mPart, 0, 2, 0, false);
    EXPECT_EQ(handle->mbActive, 0);
    EXPECT_EQ(handle->GetModelA(), nullptr);

    // The same handle is attached again, now with models wanted but a zero direction, which alone
    // is enough to keep it inactive.
    handle->Attach(mPart, 0, 0, 0, true);
    EXPECT_EQ(handle->mbActive, 0);
    EXPECT_EQ(handle->GetModelA(), nullptr);
    // Filled with 7 so that an untouched output would show. An inactive handle still writes an
    // anchor: the part's position (1, 0, 0), with no offset.
    float anchor[3] = {7, 7, 7};
    handle->GetAnchorPoint(anchor);
    EXPECT_EQ(anchor[0], 1.0f);
    EXPECT_EQ(anchor[1], 0.0f);
    EXPECT_EQ(anchor[2], 0.0f);
    handle->Flash();
    EXPECT_TRUE(mAnimator.mTracks.empty());
}

} // namespace
