// The "renderHighlight" stage and the world arrows' quads: the highlighted object's screen
// rectangle through the first viewer, the shader block and the colour of its kind, and
// nothing without a record, a pipeline or an area. Expected rectangles are worked by hand
// for a view-projection that scales by 0.1.

#include "graphics/objects/hub/tests/ObjectGraphicsTestSupport.h"

#include "graphics/core/maths/Matrix.h"
#include "graphics/world/IViewer.h"

#include <gtest/gtest.h>

using namespace HubTest;

namespace {

// SetUp stores the test pipeline under this id, but storing does not select it: a test that wants
// the highlight stage to draw must still call SetPipeline with it.
constexpr uint32_t kPipelineId = 0xA6CA81CD;
constexpr uint32_t kRendererModelType = 0x72047DE2;

// A viewer whose view-projection scales every axis by 0.1 (w stays 1).
class cScaleViewer final : public IViewer
{
public:
    void Clear(uint32_t) override {}
    void SetNearClip(float) override {}
    void SetFarClip(float) override {}
    void SetFieldOfView(float) override {}
    void SetCameraTransform(const Transform&) override {}
    void GetCameraTransform(Transform&) override {}
    void SetClearColor(const float[4]) override {}
    void SetRenderPass(int32_t, int32_t) override {}
    void SetViewDistances(const float[4]) override {}
    // Counts every attempt, refused ones included, while mEnds counts only the closing calls. A
    // refused update that was closed anyway would therefore show up as mEnds above 0.
    bool BeginUpdate() override
    {
        ++mUpdates;
        return mCanDraw;
    }
    void EndUpdate() override { ++mEnds; }
    // Only the three diagonal scales are written, so the last row and column come from Matrix4's
    // own initial value. The point (2, 3, 0) lands on (0.2, 0.3), which is how the expected
    // rectangles below are found.
    bool GetViewProjection(Matrix4& out) override
    {
        out = Matrix4{};
        out.m[0] = out.m[5] = out.m[10] = 0.1f;
        return true;
    }
    bool GetSegmentUnderPoint(float, float, float[3], float[3]) override { return false; }
    bool SegmentIntersectsBox(const float[3], const float[3], const float[6], float&) override { return false; }
    bool mCanDraw = true;
    int32_t mUpdates = 0;
    int32_t mEnds = 0;
};

class HighlightTest : public HubFixture
{
protected:
    // The script renderer environment is global, so it is reset before it is given this test's
    // material manager. That manager is made in HubFixture::SetUp, which therefore has to run
    // first.
    void SetUp() override
    {
        HubFixture::SetUp();
        Materials::ScriptRendererEnvironment() = {};
        Materials::ScriptRendererEnvironment().mMaterials = mMaterials;
        MakeHub();
        mHub->SetScene(&mScene);
        mHub->SetAttachmentObjects(&mObjects);
        mHub->SetScreenDraw(&mDraw);
        AddStoredPipeline(*mMaterials, kPipelineId, {{"Highlight", false}, {"DrawArrow", false}});
    }
    // The hub goes first, while the environment still names a live material manager.
    // HubFixture::TearDown calls DestroyHub again, which then does nothing, and releases the
    // manager; clearing the environment last keeps that old pointer from reaching the next test.
    void TearDown() override
    {
        DestroyHub();
        HubFixture::TearDown();
        Materials::ScriptRendererEnvironment() = {};
    }
    // An object at (2, 3, 0) with a model of the box (-1, -1, -1)-(1, 1, 1), highlighted.
    cGameObjectGraphics& Highlighted(int32_t kind)
    {
        cGameObject& object = mScene.Add(2, 3, 0);
        cGameObjectGraphics* record = mHub->CreateObjectGraphics(object);
        cGraphicsAttachments* a = mHub->NewAttachment(record->mHandle);
        EXPECT_TRUE(mHub->AttachFromKey(*a, 11, 0, 0));
        // The kind is written straight to the record here, without SetOutlineMode, so kinds that
        // call would refuse could be tried as well.
        record->mHighlightKind = kind;
        mHub->SetHighlightTarget(record->mHandle);
        mHub->SetFrameNumber(mHub->GetFrameNumber() + 1);
        mHub->ObjectPass(0.0f);
        return *record;
    }
    // An object at a place with a model of the box (-1, -1, -1)-(1, 1, 1), not highlighted.
    cGameObject& Modelled(float x, float y)
    {
        cGameObject& object = mScene.Add(x, y, 0);
        cGameObjectGraphics* record = mHub->CreateObjectGraphics(object);
        cGraphicsAttachments* a = mHub->NewAttachment(record->mHandle);
        EXPECT_TRUE(mHub->AttachFromKey(*a, 11, 0, 0));
        mHub->SetFrameNumber(mHub->GetFrameNumber() + 1);
        mHub->ObjectPass(0.0f);
        return object;
    }
    void Render()
    {
        // Only the first slot holds a viewer; the other three are null, and the stage has to cope
        // with that.
        IViewer* viewers[4] = {&mViewer, nullptr, nullptr, nullptr};
        mHub->RenderHighlight(viewers);
    }

    // The hub is given the addresses of the scene, the objects and the draw recorder, so it must
    // be destroyed before these members are; TearDown sees to that.
    cTestScene mScene;
    cRecordingObjects mObjects;
    cRecordingScreenDraw mDraw;
    cScaleViewer mViewer;
};

TEST_F(HighlightTest, TheFrameCoversTheProjectedModels)
{
    cGameObjectGraphics& record = Highlighted(4);
    // A renderer model of the box (0, 0, 0)-(1, 1, 1) placed at (-5, -4, 0).
    cGraphicsAttachments* second = mHub->NewAttachment(record.mHandle);
    // No ObjectPass runs after this attachment, so the bounds and the transform set below are the
    // ones the stage reads.
    ASSERT_TRUE(mHub->AttachFromKey(*second, 12, kRendererModelType, 0));
    cTestObject& model = cRecordingObjects::Of(second->mObject);
    model.mHasSphere = true;
    std::copy_n(std::array<float, 6>{0, 0, 0, 1, 1, 1}.data(), 6, model.mBounds);
    const float at[3] = {-5, -4, 0};
    model.mTransform.SetPosition(at);
    mHub->SetPipeline(kPipelineId);
    Render();
    // Model: x 0.1..0.3, y 0.2..0.4; renderer model: x -0.5..-0.4, y -0.4..-0.3.
    ASSERT_EQ(mDraw.mDraws.size(), 1u);
    const auto& d = mDraw.mDraws[0];
    EXPECT_EQ(d.mMaterial, NameId("tarnHighlight"));
    // The rectangle is the union of both models: x runs from -0.5 to 0.3 and y from -0.4 to 0.4,
    // so the origin is the lower corner and both sides are 0.8.
    EXPECT_NEAR(d.mOrigin[0], -0.5f, 1e-6);
    EXPECT_NEAR(d.mOrigin[1], -0.4f, 1e-6);
    EXPECT_NEAR(d.mSize[0], 0.8f, 1e-6);
    EXPECT_NEAR(d.mSize[1], 0.8f, 1e-6);
    const float green[4] = {0.0f, 0.4f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.mColour[i], green[i]) << i;
    // The shader block while it drew: the centre, the kind over 255, 0; undone afterwards.
    EXPECT_NEAR(d.mParams[0], -0.1f, 1e-6);
    // The centre is the origin plus half the size: -0.5 + 0.4 = -0.1 across and -0.4 + 0.4 = 0 up.
    EXPECT_NEAR(d.mParams[1], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(d.mParams[2], 4.0f / 255.0f);
    EXPECT_EQ(d.mParams[3], 0.0f);
    EXPECT_EQ(GetShaderData(kShaderDataIDCustomParams), nullptr);
    // One end for the one drawn frame: the stage closes the update that the viewer let it begin.
    EXPECT_EQ(mViewer.mEnds, 1);
}

// Kind 0 does not suppress the quad: one draw is still made, with all four colour components 0 and
// the rectangle unchanged.
TEST_F(HighlightTest, KindZeroDrawsInTheTransparentColour)
{
    Highlighted(0);
    mHub->SetPipeline(kPipelineId);
    Render();
    ASSERT_EQ(mDraw.mDraws.size(), 1u);
    for (float c : mDraw.mDraws[0].mColour)
        EXPECT_EQ(c, 0.0f);
    EXPECT_NEAR(mDraw.mDraws[0].mOrigin[0], 0.1f, 1e-6);
    EXPECT_NEAR(mDraw.mDraws[0].mSize[1], 0.2f, 1e-6);
}

TEST_F(HighlightTest, NothingIsDrawnWithoutTargetRecordPipelineAreaOrViewer)
{
    enum eCase { kNoTarget, kGoneRecord, kNoPipeline, kNoArea, kNoModel, kViewerRefuses };
    // All cases share one fixture, so objects of earlier rounds stay in the scene. Each round
    // highlights a new object, which moves the target on, and then takes away the one thing its
    // case names.
    for (eCase c : {kNoTarget, kGoneRecord, kNoPipeline, kNoArea, kNoModel, kViewerRefuses})
    {
        cGameObjectGraphics& record = Highlighted(5);
        if (c != kNoPipeline)
            mHub->SetPipeline(kPipelineId);
        if (c == kNoTarget)
            mHub->SetHighlightTarget(0);
        if (c == kGoneRecord)
            mHub->DestroyObjectGraphics(*record.mOwner);
        if (c == kNoArea) // a flat box: the starting rectangle is never grown into an area
            for (auto& model : mObjects.mObjects)
                std::fill_n(model->mBounds, 6, 0.0f);
        if (c == kNoModel) // the rectangle stays inverted: it must not become the whole screen
        {
            const auto& list = record.mAttachments;
            // The handles are copied before the loop because destroying an attachment takes it out
            // of the record's list, which would otherwise change while it is being walked.
            const std::vector<uint32_t> handles(list.Data(), list.Data() + list.Size());
            for (uint32_t handle : handles)
                mHub->DestroyAttachment(handle, true, false);
            ASSERT_TRUE(record.mAttachments.Empty());
        }
        mViewer.mCanDraw = c != kViewerRefuses;
        Render();
        EXPECT_TRUE(mDraw.mDraws.empty()) << c;
        // The count of ends is not reset between rounds, so it has to stay 0 through the whole
        // loop, also for the empty rectangles where the viewer itself is willing.
        EXPECT_EQ(mViewer.mEnds, 0) << c;
        mDraw.mDraws.clear();
        // Without this the pipeline chosen in one round would still be selected in the next, and
        // kNoPipeline would test nothing.
        mHub->SetPipeline(0);
    }
}

TEST_F(HighlightTest, AnOutlineFramesItsObjectAndOnlyOneObjectIsFramed)
{
    cGameObject& first = Modelled(2, 3);
    cGameObject& second = Modelled(-4, 0);
    mHub->SetPipeline(kPipelineId);

    EXPECT_TRUE(mHub->SetOutlineMode(first.mHandle, 4));
    EXPECT_EQ(mHub->GetOutlineMode(first.mHandle), 4);
    // Two kinds of handle meet here: outline calls take the object's own handle, while the
    // highlight target is the handle of its graphics record.
    EXPECT_EQ(mHub->GetHighlightTarget(), first.mGraphicsHandle);
    Render();
    // The first object's box through the 0.1 scale: x 0.1..0.3, y 0.2..0.4, in the team-mate's green.
    ASSERT_EQ(mDraw.mDraws.size(), 1u);
    EXPECT_NEAR(mDraw.mDraws[0].mOrigin[0], 0.1f, 1e-6);
    EXPECT_NEAR(mDraw.mDraws[0].mOrigin[1], 0.2f, 1e-6);
    const float green[4] = {0.0f, 0.4f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mDraw.mDraws[0].mColour[i], green[i]) << i;
    EXPECT_FLOAT_EQ(mDraw.mDraws[0].mParams[2], 4.0f / 255.0f);

    // An enemy outline elsewhere takes the frame; the first object loses its outline.
    EXPECT_TRUE(mHub->SetOutlineMode(second.mHandle, 5));
    // There is a single target, so framing the second object also has to set the first one's mode
    // back to 0.
    EXPECT_EQ(mHub->GetOutlineMode(first.mHandle), 0);
    EXPECT_EQ(mHub->GetOutlineMode(second.mHandle), 5);
    mDraw.mDraws.clear();
    Render();
    ASSERT_EQ(mDraw.mDraws.size(), 1u);
    // The second box spans x -5 to -3, which the 0.1 scale turns into -0.5 to -0.3.
    EXPECT_NEAR(mDraw.mDraws[0].mOrigin[0], -0.5f, 1e-6);
    EXPECT_FLOAT_EQ(mDraw.mDraws[0].mParams[2], 5.0f / 255.0f);

    // Clearing an object that is not framed leaves the frame; clearing the framed one ends it.
    EXPECT_TRUE(mHub->SetOutlineMode(first.mHandle, 0));
    EXPECT_EQ(mHub->GetHighlightTarget(), second.mGraphicsHandle);
    EXPECT_TRUE(mHub->SetOutlineMode(second.mHandle, 0));
    EXPECT_EQ(mHub->GetOutlineMode(second.mHandle), 0);
    EXPECT_EQ(mHub->GetHighlightTarget(), 0u);
    mDraw.mDraws.clear();
    Render();
    EXPECT_TRUE(mDraw.mDraws.empty());
}

TEST_F(HighlightTest, AnOutlineOfAMissingObjectOrAnUnknownModeIsRefused)
{
    cGameObject& object = Modelled(2, 3);
    ASSERT_TRUE(mHub->SetOutlineMode(object.mHandle, 6));
    // The first three pair a live object with a bad mode, the last two a good mode with a handle
    // that has no object, so each refusal has one cause. After each the earlier outline, mode 6,
    // must be untouched.
    const struct
    {
        uint32_t mHandle;
        int32_t mMode;
    } cases[] = {{object.mHandle, 3}, {object.mHandle, 7}, {object.mHandle, -1}, {0, 4}, {0x00FF0099u, 5}};
    for (const auto& c : cases)
    {
        EXPECT_FALSE(mHub->SetOutlineMode(c.mHandle, c.mMode)) << c.mHandle << " " << c.mMode;
        EXPECT_EQ(mHub->GetOutlineMode(object.mHandle), 6);
        EXPECT_EQ(mHub->GetHighlightTarget(), object.mGraphicsHandle);
    }
    // Asking about a missing object gives 0, the same answer as for an object without an outline.
    EXPECT_EQ(mHub->GetOutlineMode(0x00FF0099u), 0);
}

TEST_F(HighlightTest, EachQueuedArrowDrawsItsQuadWithItsRecord)
{
    cArrowRecord arrow;
    arrow.mTexture = NameId("arrow_texture");
    const float placement[4] = {1, 2, 3, 4};
    std::copy(placement, placement + 4, arrow.mPlacement);
    arrow.mExtra[0] = 5;
    arrow.mExtra[1] = 6;
    mHub->QueueArrow(arrow);
    // The arrows need neither a selected pipeline nor a viewer: this test sets up neither and
    // still expects the draw.
    mHub->RenderArrows();
    ASSERT_EQ(mDraw.mDraws.size(), 1u);
    const auto& d = mDraw.mDraws[0];
    EXPECT_EQ(d.mMaterial, 0x7F3BB1C1u);
    EXPECT_EQ(d.mTexture, NameId("arrow_texture"));
    // The order in the shader block differs from the order of assignment: two values left at 0,
    // then the two extras, then the four placement values. Distinct numbers make a swap visible.
    const float record[8] = {0, 0, 5, 6, 1, 2, 3, 4};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(d.mParams[i], record[i]) << i;
    // Four corners of five floats each, x y z u v. The lower edge has v = 1 and the upper edge v =
    // 0, so the texture's v runs against y.
    const float quad[20] = {-0.5f, -0.5f, 0, 0, 1, 0.5f, -0.5f, 0, 1, 1, 0.5f, 0.5f, 0, 1, 0, -0.5f, 0.5f, 0, 0, 0};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(d.mVertices[i], quad[i]) << i;
    EXPECT_EQ(GetShaderData(kShaderDataIDCustomParams), nullptr);
    // The queue is empty: the next stage draws nothing.
    mHub->RenderArrows();
    EXPECT_EQ(mDraw.mDraws.size(), 1u);
}

} // namespace
