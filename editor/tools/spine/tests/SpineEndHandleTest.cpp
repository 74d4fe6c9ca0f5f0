// The spine's end handles: where they stand, how they turn, when they show and the tag bits of
// their models.

#include "editor/tools/spine/tests/SpineTestFixture.h"

#include "editor/tools/spine/SpineEndHandle.h"
#include "editor/model/EditorSingletons.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"

namespace {

class SpineEndHandleTest : public SpineTest
{
protected:
    SpineEndHandleTest()
    {
        // The end handle's look: two models, both shown (the tuning's default key names it).
        auto* list = new cPropertyList;
        list->AddRef();
        list->SetResourceKey(Zo::ResourceKey{0, 0, 0});
        ZoVariant a, b;
        a.SetKey({0x111, 0, 0});
        b.SetKey({0x222, 0, 0});
        list->SetProperty(cEditorPartHandle::kPropModelKeyA, a);
        list->SetProperty(cEditorPartHandle::kPropModelKeyB, b);
        list->SetProperty(cEditorPartHandle::kPropShowModelB, ZoVariant(true));
        mManager.Add(list);
        list->Release();
    }
    cEditorRigblock* Part(float y)
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        part->SetModel(mModel);
        mModel->AddRigblock(part);
        part->Release();
        part->mpModelWorld = &mModelWorld;
        mModelWorld.AddRef();
        const float p[3] = {0, y, 1};
        part->SetPosition(p);
        return part;
    }
    FakeEditorModelWorld mModelWorld;
};

TEST_F(SpineEndHandleTest, WithoutPartOrModelsNothingHappens)
{
    auto* handle = new cSpineEndHandle;
    handle->AddRef();
    float p[3] = {9, 9, 9};
    handle->GetWorldPosition(p);
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[1], 0.0f);
    EXPECT_EQ(p[2], 0.0f);
    cEditorRigblock* part = Part(0.5f);
    handle->SetPart(part);
    EXPECT_EQ(handle->GetPart(), nullptr);
    handle->UpdatePlacement();
    handle->Release();
    mModel->ClearRigblocks();
}

TEST_F(SpineEndHandleTest, PlacementRotationShowAndTags)
{
    cEditorRigblock* head = Part(0.5f);
    cEditorRigblock* tail = Part(-0.5f);
    auto* a = new cSpineEndHandle;
    a->AddRef();
    auto* b = new cSpineEndHandle;
    b->AddRef();
    const float headOffset[3] = {0, -1, 0}, tailOffset[3] = {0, 1, 0};
    Matrix3 flip;
    flip[4] = -1;
    flip[8] = -1;
    a->AttachToPart(head, headOffset, Matrix3{});
    b->AttachToPart(tail, tailOffset, flip);
    ASSERT_NE(a->GetModelA(), nullptr);
    ASSERT_NE(a->GetModelB(), nullptr);
    EXPECT_EQ(a->GetKind(), cSpineEndHandle::kKindId);
    EXPECT_EQ(a->Cast(cSpineEndHandle::kKindId), a);
    EXPECT_EQ(a->Cast(cEditorPartHandle::kTypeId), a);
    EXPECT_EQ(a->Cast(0x12345678u), nullptr);

    // The part's box is centred on it: the handle stands one unit beyond, along -y.
    a->UpdatePlacement();
    EXPECT_NEAR(a->GetModelA()->mTransform.mPosition[1], -0.5f, 1e-5f);
    EXPECT_NEAR(a->GetModelB()->mTransform.mPosition[2], 1.0f, 1e-5f);
    // The tail's rotation is the head's turned half about x.
    b->UpdatePlacement();
    const Matrix3& ra = a->GetModelA()->mTransform.mRotation;
    const Matrix3& rb = b->GetModelA()->mTransform.mRotation;
    EXPECT_FLOAT_EQ(rb[0], ra[0]);
    EXPECT_FLOAT_EQ(rb[4], -ra[4]);
    EXPECT_FLOAT_EQ(rb[8], -ra[8]);

    // Shown already: a second show changes nothing, not even the placement.
    const uint16_t changes = a->GetModelA()->mTransform.mChangeCount;
    a->SetShown(true);
    EXPECT_EQ(a->GetModelA()->mTransform.mChangeCount, changes);
    a->SetShown(false);
    EXPECT_EQ(a->GetState(), cEditorPartHandle::kStateHidden);

    // Tags in the order asked: 0x31390734 bit 0 on model A, the other two bits 1 and 2 on B.
    EXPECT_EQ(a->GetModelA()->mLayerMask, 0x1u);
    EXPECT_EQ(a->GetModelB()->mLayerMask, 0x6u);
    a->Release();
    b->Release();
    mModel->ClearRigblocks();
}

// A handle stands at its place as soon as it is attached, before the chain is ever dragged:
// the tail at y -0.5, its box centred on it, gets its handle one unit beyond along its turned
// y, at y 0.5, turned half about x.
TEST_F(SpineEndHandleTest, AttachingPlacesBothModels)
{
    cEditorRigblock* tail = Part(-0.5f);
    auto* b = new cSpineEndHandle;
    b->AddRef();
    const float offset[3] = {0, 1, 0};
    Matrix3 flip;
    flip[4] = -1;
    flip[8] = -1;
    b->AttachToPart(tail, offset, flip);
    ASSERT_NE(b->GetModelA(), nullptr);
    ASSERT_NE(b->GetModelB(), nullptr);
    for (EditorInstance* model : {b->GetModelA(), b->GetModelB()})
    {
        EXPECT_NEAR(model->mTransform.mPosition[0], 0.0f, 1e-5f);
        EXPECT_NEAR(model->mTransform.mPosition[1], 0.5f, 1e-5f);
        EXPECT_NEAR(model->mTransform.mPosition[2], 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(model->mTransform.mRotation[4], -1.0f);
        EXPECT_FLOAT_EQ(model->mTransform.mRotation[8], -1.0f);
    }
    b->Release();
    mModel->ClearRigblocks();
}

// No animator runs here, so nothing fades the handle: the hide itself takes both models out of
// the drawing, and the next show puts them back where the part now is.
TEST_F(SpineEndHandleTest, HideWithoutAnAnimatorStopsTheDrawing)
{
    ASSERT_EQ(GetEditorUIAnimator(), nullptr);
    cEditorRigblock* head = Part(0.5f);
    auto* a = new cSpineEndHandle;
    a->AddRef();
    const float offset[3] = {0, -1, 0};
    a->AttachToPart(head, offset, Matrix3{});
    ASSERT_NE(a->GetModelB(), nullptr);
    a->SetShown(false);
    for (EditorInstance* model : {a->GetModelA(), a->GetModelB()})
    {
        EXPECT_FALSE(model->mFlags & EditorInstance::kFlagVisible);
        EXPECT_EQ(model->mBrightness, 0.0f);
    }
    EXPECT_FALSE(a->IsShown());

    const float moved[3] = {0, 2, 1.5f};
    head->SetPosition(moved);
    a->SetShown(true);
    EXPECT_TRUE(a->IsShown());
    EXPECT_EQ(a->GetState(), cSpineEndHandle::kStateShown);
    EXPECT_EQ(a->GetModelA()->mBrightness, 1.0f);
    EXPECT_NEAR(a->GetModelA()->mTransform.mPosition[1], 1.0f, 1e-5f);
    EXPECT_NEAR(a->GetModelA()->mTransform.mPosition[2], 1.5f, 1e-5f);
    a->Release();
    mModel->ClearRigblocks();
}

// Each frame the chain is not dragged, the handles still stand at their end vertebrae: the
// whole creature moved by (0, 0.3, 0.2) and the head turned a quarter about x (its y axis now
// along +z). The head's handle, one unit along the head's -y, is then one unit below the head;
// the tail's stays one unit along +y beyond the tail, turned half about x.
TEST_F(SpineEndHandleTest, HandlesFollowTheEndsWhileTheChainIsNotDragged)
{
    auto* world = new cSpinePhysicsWorld;
    world->AddRef();
    mWorld = world;
    world->SetVertebraLoader([this](cEditorModel* model, float) {
        auto* part = new cEditorRigblock;
        part->SetModel(model);
        part->SetFlag(cEditorRigblock::kFlagBody, true);
        part->mScale = 0.1f;
        part->mMinSize = 0.05f;
        part->mMaxSize = 2.0f;
        part->mpModelWorld = &mModelWorld;
        mModelWorld.AddRef();
        return part;
    });
    world->InitFromModel(mModel, 0, 3);
    const std::vector<cEditorRigblock*> chain = Chain();
    ASSERT_EQ(chain.size(), 3u);
    cEditorRigblock* head = chain.front();
    cEditorRigblock* tail = chain.back();
    cSpineEndHandle* headHandle = world->GetEndHandle(head);
    cSpineEndHandle* tailHandle = world->GetEndHandle(tail);
    ASSERT_NE(headHandle, nullptr);
    ASSERT_NE(tailHandle, nullptr);
    ASSERT_NE(headHandle->GetModelB(), nullptr);

    float headAt[3], tailAt[3];
    for (cEditorRigblock* part : chain)
    {
        const float p[3] = {part->mPosition[0], part->mPosition[1] + 0.3f, part->mPosition[2] + 0.2f};
        part->SetPosition(p);
    }
    for (int i = 0; i < 3; ++i)
    {
        headAt[i] = head->mPosition[i];
        tailAt[i] = tail->mPosition[i];
    }
    Matrix3 quarter;
    quarter[4] = 0;
    quarter[5] = 1;
    quarter[7] = -1;
    quarter[8] = 0;
    head->SetTransform(quarter);
    world->Update(20, mModel);

    for (EditorInstance* model : {headHandle->GetModelA(), headHandle->GetModelB()})
    {
        EXPECT_NEAR(model->mTransform.mPosition[0], headAt[0], 1e-5f);
        EXPECT_NEAR(model->mTransform.mPosition[1], headAt[1], 1e-5f);
        EXPECT_NEAR(model->mTransform.mPosition[2], headAt[2] - 1.0f, 1e-5f);
        EXPECT_NEAR(model->mTransform.mRotation[5], 1.0f, 1e-6f);
        EXPECT_NEAR(model->mTransform.mRotation[7], -1.0f, 1e-6f);
    }
    for (EditorInstance* model : {tailHandle->GetModelA(), tailHandle->GetModelB()})
    {
        EXPECT_NEAR(model->mTransform.mPosition[1], tailAt[1] + 1.0f, 1e-5f);
        EXPECT_NEAR(model->mTransform.mPosition[2], tailAt[2], 1e-5f);
        EXPECT_FLOAT_EQ(model->mTransform.mRotation[4], -1.0f);
        EXPECT_FLOAT_EQ(model->mTransform.mRotation[8], -1.0f);
    }
    // The handles' models and the parts go back to the model world before it goes.
    world->Clear();
    mModel->ClearRigblocks();
}

TEST_F(SpineEndHandleTest, NoTagBitsOnceAllAreTaken)
{
    for (uint32_t id = 1; id <= 64; ++id)
        mModelWorld.GetTagBit(0x7000 + id);
    cEditorRigblock* head = Part(0);
    auto* a = new cSpineEndHandle;
    a->AddRef();
    const float offset[3] = {0, -1, 0};
    a->AttachToPart(head, offset, Matrix3{});
    ASSERT_NE(a->GetModelA(), nullptr);
    EXPECT_EQ(a->GetModelA()->mLayerMask, 0u);
    EXPECT_EQ(a->GetModelB()->mLayerMask, 0u);
    a->Release();
    mModel->ClearRigblocks();
}

} // namespace
