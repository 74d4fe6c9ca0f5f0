/*
 * Drives a viewer against a headless device and checks what it leaves in the renderer's global
 * state. A viewer takes targets, viewport, window and camera settings; BeginUpdate then reconciles
 * them, makes its camera current and publishes matrices and a pass record, and EndUpdate withdraws
 * the camera and the record. The results are read back from Driver() and from the shader data
 * slots, which all tests share. The back buffer is therefore attached before each test and
 * detached after it, once the viewer has been shut down.
 */
#include "GraphicsWorldFixture.h"
#include "HeadlessDevice.h"

#include "compat/d3d9/d3d9.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <vector>

namespace {

using tz::graphics::Driver;
using tz::graphics::Raster;

// The pending flags are packed 32 to a word: id 513 is bit 1 of word 16, and id 552 is bit 8 of
// word 17.
bool Pending(uint32_t id) { return (Driver().shaderDataPending[id >> 5] >> (id & 31)) & 1; }
// Call it right before the step under test, so that a bit found set afterwards comes from that
// step.
void ClearPending() { std::fill(std::begin(Driver().shaderDataPending), std::end(Driver().shaderDataPending), 0u); }

class ViewerTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        AttachBackBuffer({mD3D, mDevice});
    }
    // A render-target texture larger than the back buffer, for viewports that need room.
    Raster* BigTarget(uint32_t width, uint32_t height)
    {
        // Call this at most once in a test: mTarget holds one raster, and TearDown destroys just
        // that one.
        mTarget = CreateRaster(width, height, 1, tz::graphics::kRasterRenderTexture, D3DFMT_A8R8G8B8);
        return mTarget;
    }
    // The viewer goes first, while the back buffer and mTarget it may point at still exist. In
    // tests that don't use BigTarget, mTarget is still null here.
    void TearDown() override
    {
        mViewer.Shutdown();
        DetachBackBuffer();
        DestroyRaster(mTarget);
        GraphicsWorldFixture::TearDown();
    }

    cViewer mViewer;
    Raster* mTarget = nullptr;
};

TEST_F(ViewerTest, PerspectiveInitializeFollowsTheBackBufferAspect)
{
    // The size must be in place before Initialize, which derives the view window and the viewport
    // from it.
    Driver().backBuffer.width = 1280;
    Driver().backBuffer.height = 720;
    ASSERT_TRUE(mViewer.Initialize(false));
    float w = 0, h = 0;
    mViewer.GetViewWindow(&w, &h);
    EXPECT_NEAR(h, 0.3492156f, 1e-6f); // tan(19.25 degrees)
    EXPECT_NEAR(w, 0.6208278f, 1e-6f); // 16/9 of it
    // The field of view is the full vertical angle, twice the 19.25 degrees behind the window
    // height.
    EXPECT_NEAR(mViewer.GetFieldOfView(), 38.5f, 1e-4f);
    EXPECT_EQ(mViewer.GetProjectionType(), tz::graphics::kProjectionPerspective);
    EXPECT_EQ(mViewer.GetColorTarget(), &Driver().backBuffer);
    EXPECT_EQ(mViewer.GetDepthTarget(), &Driver().depthBuffer);
    int32_t rect[4];
    mViewer.GetViewportRect(rect);
    EXPECT_EQ(rect[2], 1280);
    EXPECT_EQ(rect[3], 720);
    ASSERT_NE(mViewer.GetPassRecord(), nullptr);
    EXPECT_EQ(mViewer.GetPassRecord()->flags, 255);
    EXPECT_EQ(mViewer.GetPassRecord()->pass, 0xFFFFFFFFu);

    // A second Initialize is refused and must change nothing. The far clip of 50 would be lost if
    // defaults were applied again, and the projection would change if the argument true were
    // honoured.
    mViewer.SetFarClip(50.0f);
    EXPECT_FALSE(mViewer.Initialize(true));
    EXPECT_EQ(mViewer.GetProjectionType(), tz::graphics::kProjectionPerspective);
    EXPECT_EQ(mViewer.GetFarClip(), 50.0f);
}

TEST_F(ViewerTest, AspectLockFitsTheWindowToTheViewport)
{
    ASSERT_TRUE(mViewer.Initialize(false));
    // The 800 x 600 viewport below doesn't fit in the 640 x 480 back buffer.
    ASSERT_NE(BigTarget(1024, 1024), nullptr);
    mViewer.SetColorTarget(mTarget);
    // The viewport's aspect is 800 / 600 = 1.3333. A window of 1.0 x 1.0 is far from it and is
    // widened to 4/3, while 1.338 is off by less than 0.005 and is left as it is. The height stays
    // 1 in both cases.
    struct Case
    {
        float width;
        float expected;
    } cases[] = {{1.0f, 4.0f / 3.0f}, {1.338f, 1.338f}};
    for (const Case& c : cases) {
        mViewer.SetViewportXYWH(0, 0, 800, 600);
        mViewer.SetViewWindow(c.width, 1.0f);
        ASSERT_TRUE(mViewer.BeginUpdate());
        mViewer.EndUpdate();
        float w = 0, h = 0;
        mViewer.GetViewWindow(&w, &h);
        EXPECT_NEAR(w, c.expected, 1e-5f) << c.width;
        EXPECT_EQ(h, 1.0f);
    }
}

TEST_F(ViewerTest, AGrownColourTargetRescalesViewportAndWindow)
{
    ASSERT_TRUE(mViewer.Initialize(false));
    Raster& target = *BigTarget(1024, 512);
    target.width = 512; // as it was when it was set
    mViewer.SetColorTarget(&target);
    mViewer.SetViewportXYWH(0, 0, 512, 512);
    mViewer.SetViewWindow(1.0f, 1.0f);
    target.width = 1024;
    // BeginUpdate compares the target's size with the one recorded when it was set. The width went
    // from 512 to 1024, a factor of 2, so the viewport grows from 512 to 1024 and the window from
    // 1 to 2. The height factor is 1, which leaves 512 and 1.0 alone.
    ASSERT_TRUE(mViewer.BeginUpdate());
    mViewer.EndUpdate();
    int32_t rect[4];
    mViewer.GetViewportRect(rect);
    EXPECT_EQ(rect[2], 1024);
    EXPECT_EQ(rect[3], 512);
    float w = 0, h = 0;
    mViewer.GetViewWindow(&w, &h);
    EXPECT_FLOAT_EQ(w, 2.0f);
    EXPECT_FLOAT_EQ(h, 1.0f);
    uint32_t rw = 0, rh = 0;
    mViewer.GetRecordedSize(&rw, &rh);
    EXPECT_EQ(rw, 1024u);
}

TEST_F(ViewerTest, MissingOrEmptyColourTargetPublishesNothing)
{
    ASSERT_TRUE(mViewer.Initialize(false));
    Raster empty{};
    // One zero dimension is enough to make the target count as empty.
    empty.width = 0;
    empty.height = 256;
    for (Raster* target : {static_cast<Raster*>(nullptr), &empty}) {
        mViewer.SetColorTarget(target);
        // Cleared after the target is set, so that bit 552 could be set by BeginUpdate alone. The
        // failed call needs no EndUpdate, since no camera was made current.
        ClearPending();
        EXPECT_FALSE(mViewer.BeginUpdate());
        EXPECT_EQ(GetShaderData(513), nullptr);
        EXPECT_FALSE(Pending(552));
        EXPECT_EQ(tz::graphics::GetCurrentCamera(), nullptr);
    }
}

TEST_F(ViewerTest, KeyWordMinusOneClearsTheColourTarget)
{
    ASSERT_TRUE(mViewer.Initialize(false));
    mViewer.SetRenderTargetByKey(0xFFFFFFFFu, 7, true, 0);
    EXPECT_EQ(mViewer.GetColorTarget(), nullptr);
    // Starts at 1, so the zeros below show that the call really wrote both values.
    uint32_t w = 1, h = 1;
    mViewer.GetRecordedSize(&w, &h);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);
    // All ones in the second word clears a target too. Index 4 selects the depth target, where
    // index 0 above selected the colour target.
    mViewer.SetRenderTargetByKey(3, 0xFFFFFFFFu, false, 4);
    EXPECT_EQ(mViewer.GetDepthTarget(), nullptr);

    struct TargetTexture final : cTexture
    {
    } texture;
    Raster raster{};
    raster.width = 256;
    raster.height = 128;
    texture.mRaster = &raster;
    mViewer.SetRenderTargetTexture(&texture, true, 0);
    EXPECT_EQ(mViewer.GetColorTarget(), &raster);
    int32_t rect[4];
    // Setting the texture also resized the viewport to its raster, 256 x 128.
    mViewer.GetViewportRect(rect);
    EXPECT_EQ(rect[2], 256);
    EXPECT_EQ(rect[3], 128);
    // This also drops the viewer's pointer to raster, a local that is gone by the time TearDown
    // shuts the viewer down.
    mViewer.SetRenderTargetTexture(nullptr, true, 0);
    EXPECT_EQ(mViewer.GetColorTarget(), nullptr);
}

TEST_F(ViewerTest, PassRecordIsForcedOnlyWhenItChanges)
{
    ASSERT_TRUE(mViewer.Initialize(false));
    mViewer.SetRenderPass(2, 0x104); // only the low byte reaches the record
    ASSERT_TRUE(mViewer.BeginUpdate());
    EXPECT_EQ(GetShaderData(513), mViewer.GetPassRecord());
    EXPECT_EQ(mViewer.GetPassRecord()->pass, 2u);
    EXPECT_EQ(mViewer.GetPassRecord()->flags, 4);
    mViewer.EndUpdate();
    EXPECT_EQ(GetShaderData(513), nullptr);

    // The record now holds flag byte 4 against the viewer's 0x104: still a change.
    SetShaderData(513, mViewer.GetPassRecord());
    // Cleared after SetShaderData, so that bit 513 can be set by BeginUpdate alone.
    ClearPending();
    ASSERT_TRUE(mViewer.BeginUpdate());
    EXPECT_TRUE(Pending(513));
    mViewer.EndUpdate();

    // The viewer's flags are now 4 and equal the byte already in the record, so nothing differs
    // any more. Bits 552 and 553 are still expected, because they don't depend on the pass record.
    mViewer.SetRenderPass(2, 4);
    SetShaderData(513, mViewer.GetPassRecord());
    ClearPending();
    ASSERT_TRUE(mViewer.BeginUpdate());
    EXPECT_FALSE(Pending(513)) << "an equal record is published without force";
    EXPECT_TRUE(Pending(552));
    EXPECT_TRUE(Pending(553));
    mViewer.EndUpdate();
}

TEST_F(ViewerTest, ScreenCentreRayLooksForward)
{
    ASSERT_TRUE(mViewer.Initialize(false));
    float origin[3], direction[3];
    // The middle of the 640 x 480 viewport. World axes here are x to the right, y forward and z
    // up, so the ray runs along +y.
    ASSERT_TRUE(mViewer.ScreenPointToRay(320.0f, 240.0f, origin, direction));
    EXPECT_NEAR(direction[0], 0.0f, 1e-5f);
    EXPECT_NEAR(direction[1], 1.0f, 1e-5f);
    EXPECT_NEAR(direction[2], 0.0f, 1e-5f);
    EXPECT_EQ(origin[1], 0.0f);

    // The top-left pixel looks up and left: x = -w, z = +h at distance 1.
    float nearPoint[3], farPoint[3];
    ASSERT_TRUE(mViewer.ScreenPointToSegment(0.0f, 0.0f, nearPoint, farPoint));
    float w = 0, h = 0;
    mViewer.GetViewWindow(&w, &h);
    EXPECT_NEAR(nearPoint[1], 1.0f, 1e-4f);
    EXPECT_NEAR(nearPoint[0], -w, 1e-4f);
    EXPECT_NEAR(nearPoint[2], h, 1e-4f);
    // The segment ends on the far plane at 1000; the tolerance of 0.5 is wider than at the near
    // end but still only 0.05 percent of the distance.
    EXPECT_NEAR(farPoint[1], 1000.0f, 0.5f);

    // The cursor of the renderer's screen record at the top-left pixel.
    EXPECT_FALSE(mViewer.CursorToSegment(nearPoint, farPoint));
    // Width and height of the screen, then the cursor's x and y. Until such a record is set,
    // CursorToSegment returns false.
    const float screen[4] = {640.0f, 480.0f, 0.0f, 0.0f};
    SetShaderScreenRecord(screen);
    float cursorNear[3] = {}, cursorFar[3] = {};
    ASSERT_TRUE(mViewer.CursorToSegment(cursorNear, cursorFar));
    EXPECT_NEAR(cursorNear[0], -w, 1e-4f);
    EXPECT_NEAR(cursorNear[2], h, 1e-4f);
    ASSERT_TRUE(mViewer.CursorToRay(origin, direction));
    EXPECT_LT(direction[0], 0.0f);
    EXPECT_GT(direction[2], 0.0f);
    // Withdraws the record, which is global: the check above that there is no cursor relies on
    // starting without one.
    SetShaderScreenRecord(nullptr);
}

TEST_F(ViewerTest, TheViewProjectionFollowsTheCameraAndItsProjection)
{
    Matrix4 viewProjection;
    EXPECT_FALSE(mViewer.GetViewProjection(viewProjection)) << "no camera yet";
    Matrix4 noView, noProjection;
    EXPECT_FALSE(mViewer.GetViewAndProjection(noView, noProjection));

    // A square back buffer, 90 degrees (window 1 x 1), near 1, far 100, the eye at (5, 0, 0)
    // looking along +y: clip x = x - 5, y = z, z = (100 / 99) (y - 1), w = y.
    Driver().backBuffer.width = 400;
    Driver().backBuffer.height = 400;
    ASSERT_TRUE(mViewer.Initialize(false));
    // The half angle is 45 degrees, whose tangent is 1; with the square back buffer the window
    // becomes 1 x 1 and x and y aren't scaled.
    mViewer.SetFieldOfView(90.0f);
    mViewer.SetNearClip(1.0f);
    mViewer.SetFarClip(100.0f);
    Transform camera;
    const float eye[3] = {5.0f, 0.0f, 0.0f};
    camera.SetPosition(eye);
    mViewer.SetCameraTransform(camera);
    ASSERT_TRUE(mViewer.GetViewProjection(viewProjection));
    // Points are row vectors, so element 4 * row + column takes the input axis by row and the clip
    // axis by column: element 6 is y into clip z, and 9 is z into clip y. At y = 1, z is 0; at y =
    // 100, z is 100 and w is 100, which gives a depth of 1.
    float expected[16] = {};
    expected[0] = 1.0f;
    expected[6] = 100.0f / 99.0f;
    expected[7] = 1.0f;
    expected[9] = 1.0f;
    expected[12] = -5.0f;
    expected[14] = -100.0f / 99.0f;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(viewProjection.m[i], expected[i], 1e-5f) << i;
    // The view and the projection apart: the eye moved to the origin, and their product.
    Matrix4 view, projection, product;
    ASSERT_TRUE(mViewer.GetViewAndProjection(view, projection));
    EXPECT_NEAR(view.m[12], -5.0f, 1e-5f);
    // With row vectors the view is the left factor and the projection the right one.
    Matrix4::Multiply(product, view, projection);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.m[i], expected[i], 1e-5f) << i;
}

TEST_F(ViewerTest, CopyFromTakesTheExtraTargetsUnlessKept)
{
    cViewer other;
    ASSERT_TRUE(other.Initialize(false));
    ASSERT_TRUE(mViewer.Initialize(false));
    Raster extra[3]{};
    for (uint32_t i = 0; i < 3; ++i)
        other.SetRenderTargetRaster(&extra[i], false, i + 1);
    other.SetNearClip(2.0f);
    other.SetViewWindow(3.0f, 1.5f);
    other.SetDepthTarget(nullptr);

    // With both flags true the viewer keeps its own extra targets and depth target, yet still
    // takes other settings such as the near clip.
    mViewer.CopyFrom(other, true, true);
    EXPECT_EQ(mViewer.GetTarget(1), nullptr);
    EXPECT_EQ(mViewer.GetDepthTarget(), &Driver().depthBuffer);
    EXPECT_EQ(mViewer.GetNearClip(), 2.0f);

    // With both flags false the targets are taken over as well, and a null depth target is copied
    // like any other value.
    mViewer.CopyFrom(other, false, false);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(mViewer.GetTarget(i + 1), &extra[i]);
    EXPECT_EQ(mViewer.GetDepthTarget(), nullptr);
    float w = 0, h = 0;
    mViewer.GetViewWindow(&w, &h);
    EXPECT_EQ(w, 3.0f);
    EXPECT_EQ(h, 1.5f);
}

TEST_F(ViewerTest, BeginUpdatePublishesTheMatricesAndClearFillsTheTarget)
{
    ASSERT_TRUE(mViewer.Initialize(false));
    Matrix4 camera; // identity axes, eye at (1, 2, 3)
    camera.m[12] = 1.0f;
    camera.m[13] = 2.0f;
    camera.m[14] = 3.0f;
    mViewer.SetCameraMatrix(camera);
    mViewer.SetClearColor(1.0f, 0.0f, 0.2f, 1.0f);
    ASSERT_TRUE(mViewer.BeginUpdate());
    // The clear has to run between BeginUpdate and EndUpdate, while this viewer's camera is
    // current.
    ASSERT_TRUE(mViewer.ClearTargets(IViewer::kClearColour));
    const tz::graphics::CameraData& core = Driver().camera;
    EXPECT_EQ(core.current, mViewer.GetCamera());
    // View: the inverse translation with y and z exchanged for the core.
    EXPECT_FLOAT_EQ(core.view.m[3][0], -1.0f);
    EXPECT_FLOAT_EQ(core.view.m[3][1], -3.0f);
    EXPECT_FLOAT_EQ(core.view.m[3][2], -2.0f);
    // These two ones are the exchange of axes: world y feeds view z, and world z feeds view y.
    EXPECT_FLOAT_EQ(core.view.m[1][2], 1.0f);
    EXPECT_FLOAT_EQ(core.view.m[2][1], 1.0f);
    // Projection: near 1, far 1000, 640 x 480.
    float w = 0, h = 0;
    mViewer.GetViewWindow(&w, &h);
    EXPECT_FLOAT_EQ(core.projection.m[0][0], 1.0f / w);
    EXPECT_FLOAT_EQ(core.projection.m[1][1], 1.0f / h);
    EXPECT_FLOAT_EQ(core.projection.m[2][2], 1000.0f / 999.0f);
    EXPECT_FLOAT_EQ(core.projection.m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(core.projection.m[3][2], -1000.0f / 999.0f);
    // One off-diagonal pair is compared, which would differ if the transpose had been left out.
    EXPECT_FLOAT_EQ(core.viewProjectionTransposed.m[2][3], core.viewProjection.m[3][2]);
    mViewer.EndUpdate();
    EXPECT_EQ(tz::graphics::GetCurrentCamera(), nullptr);

    std::vector<uint32_t> pixels(640 * 480);
    ASSERT_EQ(Driver().backBuffer.GetPixels(pixels.data(), 0), 1);
    // The mask removes alpha; red 255, green 0 and blue 51 (0x33) remain. The last pixel is
    // checked too, to show that the clear reached the end of the image.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0033u); // 0.2 x 255 = 51
    EXPECT_EQ(pixels.back() & 0xFFFFFF, 0xFF0033u);
}

TEST_F(ViewerTest, ShutdownWithdrawsThePublishedPassRecord)
{
    ASSERT_TRUE(mViewer.Initialize(false));
    // Left without EndUpdate on purpose: Shutdown itself must withdraw the record and the current
    // camera. A further Shutdown returns false and does no harm, which TearDown relies on.
    ASSERT_TRUE(mViewer.BeginUpdate());
    ASSERT_NE(GetShaderData(513), nullptr);
    EXPECT_TRUE(mViewer.Shutdown());
    EXPECT_EQ(GetShaderData(513), nullptr);
    EXPECT_EQ(tz::graphics::GetCurrentCamera(), nullptr);
    EXPECT_FALSE(mViewer.Shutdown());
}

} // namespace
