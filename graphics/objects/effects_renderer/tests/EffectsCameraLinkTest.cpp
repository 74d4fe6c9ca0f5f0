/*
 * Checks how the renderer drives a camera and what it reports back in the view record. Lens,
 * transform and mode calls go to a controllable camera when SetViewer was given one; without it
 * the lens changes the viewer itself. The pointer tests follow state from SetPointer into the next
 * FillViewData, which uses it up. The last test compares the record's matrix rows and position
 * with the viewer's.
 */
#include "graphics/objects/effects_renderer/tests/EffectsRendererFixture.h"

namespace {

using namespace Plexa;
using namespace EffectsTest;

TEST_F(EffectsRendererTest, ALensWithoutAControllableCameraSetsTheViewer)
{
    mViewer.SetNearClip(2.0f);
    mViewer.SetFarClip(500.0f);
    mRenderer->SetCameraLens(0.125f, 0.0f, 0.0f, 0);
    // The angle is a fraction of a full turn: 0.125 * 360 = 45 degrees. The two zeros leave the
    // clip distances of 2 and 500 as they were.
    EXPECT_NEAR(mViewer.GetFieldOfView(), 45.0f, 1e-4f);
    EXPECT_EQ(mViewer.GetNearClip(), 2.0f);
    EXPECT_EQ(mViewer.GetFarClip(), 500.0f);
    EXPECT_EQ(mRenderer->GetCameraValue(5), -1);
}

TEST_F(EffectsRendererTest, PushedModesPopInAnyOrderBackToTheSavedMode)
{
    FakeCamera camera;
    mRenderer->SetViewer(&mViewer, &camera);
    const int32_t a = mRenderer->PushCameraMode(0xA);
    const int32_t b = mRenderer->PushCameraMode(0xB);
    // A push without a mode is refused and adds no entry, which the stack size of 3 below
    // confirms.
    EXPECT_EQ(mRenderer->PushCameraMode(kNoResource), -1);
    mRenderer->PopCameraMode(a);
    // Popping the lower entry sends nothing to the camera, since the mode on top is still 0xB.
    EXPECT_EQ(camera.mMode, 0xBu);
    mRenderer->PopCameraMode(17); // outside the stack: ignored
    mRenderer->PopCameraMode(-3);
    // Three entries: the saved mode and the two pushed ones. The popped one keeps its place until
    // the entry above it goes too, so handle b stays valid.
    EXPECT_EQ(mRenderer->GetModeStack().size(), 3u);
    mRenderer->PopCameraMode(b);
    EXPECT_EQ(camera.mLog, (std::vector<std::string>{"set 10", "set 11", "restore 100"}));
    EXPECT_TRUE(mRenderer->GetModeStack().empty());
    // The camera is a local of this test, so the renderer must let go of it before it is
    // destroyed.
    mRenderer->SetViewer(&mViewer, nullptr);
}

TEST_F(EffectsRendererTest, AControllableCameraGetsThePropertiesOfItsFlags)
{
    FakeCamera camera;
    mRenderer->SetViewer(&mViewer, &camera);
    Transform transform;
    // Bits 0x01 and 0x10 pick the first id. Bits 0x08 and 0x02 then append one each, in that
    // order, and 0x10 changes those as well: 0x08 alone appends 0x0101D4C7, but 0x1A appends
    // 0x0101D445 and 0x0101D51F.
    const struct
    {
        uint32_t flags;
        std::vector<uint32_t> ids;
    } cases[] = {
        {0x00, {0x0101B534}},
        {0x01, {0x0101B541}},
        {0x11, {0x0101B542}},
        {0x10, {0x0101B537}},
        {0x08, {0x0101B534, 0x0101D4C7}},
        {0x1A, {0x0101B537, 0x0101D445, 0x0101D51F}},
        {0x02, {0x0101B534, 0x0101D576}},
    };
    for (const auto& test : cases) {
        camera.mProperties.clear();
        mRenderer->SetCameraTransform(transform, test.flags);
        EXPECT_EQ(camera.mProperties, test.ids) << test.flags;
    }
    camera.mProperties.clear();
    mRenderer->SetCameraLens(0.1f, 1.0f, 0.0f, 0x10);
    EXPECT_EQ(camera.mProperties, (std::vector<uint32_t>{0x0109D352, 0x0109D372}));
    mRenderer->SetViewer(&mViewer, nullptr);
}

TEST_F(EffectsRendererTest, ThePointerGivesARayAndTheChangedButtons)
{
    EffectsViewCamera record;
    mRenderer->SetPointer(400, 300, true, false, false);
    mRenderer->FillViewData(record);
    EXPECT_EQ(record.mPointerValid, 1u);
    EXPECT_EQ(record.mChangedButtons, 1u);
    const float* d = record.mPointerDirection;
    EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.0f, 1e-4f);
    // The same button is still held, so no bit differs from the state of the previous fill.
    mRenderer->SetPointer(400, 300, true, false, false);
    mRenderer->FillViewData(record);
    EXPECT_EQ(record.mChangedButtons, 0u);
    // No SetPointer came in between: a pointer position serves a single fill.
    mRenderer->FillViewData(record);
    EXPECT_EQ(record.mPointerValid, 0u);
}

TEST_F(EffectsRendererTest, AnEmptyViewportAnswersThePointerInvalid)
{
    // A viewport of zero width and height gives no range to map the pointer into, yet the
    // direction must not become infinite or NaN.
    mViewer.SetViewportXYWH(0, 0, 0, 0);
    EffectsViewCamera record;
    mRenderer->SetPointer(10, 10, false, true, false);
    mRenderer->FillViewData(record);
    EXPECT_EQ(record.mPointerValid, 0u);
    for (float value : record.mPointerDirection)
        EXPECT_TRUE(std::isfinite(value));
}

} // namespace

namespace {

using namespace Plexa;
using namespace EffectsTest;

TEST_F(EffectsRendererTest, ViewDataTakesTheCameraRowsAndThePositionOverride)
{
    Matrix4 camera; // identity axes, eye at (1, 2, 3)
    camera.m[12] = 1.0f;
    camera.m[13] = 2.0f;
    camera.m[14] = 3.0f;
    mViewer.SetCameraMatrix(camera);
    EffectsViewCamera record;
    mRenderer->FillViewData(record);
    EXPECT_EQ(std::vector<float>(record.mCameraRows[1], record.mCameraRows[1] + 3), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(std::vector<float>(record.mCameraRows[3], record.mCameraRows[3] + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::vector<float>(record.mCameraPosition, record.mCameraPosition + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::memcmp(record.mViewProjection, mViewer.GetViewProjection().m, sizeof record.mViewProjection), 0);
    const float elsewhere[3] = {7, 8, 9};
    mRenderer->SetPositionOverride(elsewhere);
    mRenderer->SetUsePositionOverride(true);
    mRenderer->FillViewData(record);
    EXPECT_EQ(std::vector<float>(record.mCameraPosition, record.mCameraPosition + 3), (std::vector<float>{7, 8, 9}));
    // The override replaces the separate position; the eye in row 3 of the camera matrix stays at
    // (1, 2, 3).
    EXPECT_EQ(record.mCameraRows[3][0], 1.0f);
}

} // namespace
