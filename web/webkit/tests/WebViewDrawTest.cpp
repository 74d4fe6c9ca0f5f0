/*
 * Draws web views on a test device and reads the resulting vertices back from the dynamic vertex
 * buffers. The device's call log tells whether and when a draw was issued, and LastQuad tells
 * where its corners went. Screen quads depend on an app property and on the UI's drawing hooks,
 * both of which outlast a view, so they are put back after use. World quads take their place from
 * the view's placement and offset frames.
 */
#include "web/webkit/WebView.h"

#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/world/IViewer.h"
#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/tests/GraphicsDeviceFixture.h"

#include <vector>

namespace {

// The vertices of the last draw of a format, as floats (colours read as their bits).
std::vector<float> LastQuad(uint32_t format)
{
    Materials::cBufferDraw* draw = Materials::GetBufferDraw();
    const uint32_t stride = Materials::BufferDrawFormatStride(format);
    // Counted in vertices, so the last quad of this format starts at end - 4.
    const uint32_t end = draw->DrawnPosition(format);
    void* data = nullptr;
    IDirect3DVertexBuffer9* buffer = draw->Buffer(format)->D3DBuffer();
    // With fewer than four vertices drawn, or no lock, the result is empty and the caller's
    // comparison fails instead of reading in front of the buffer.
    if (end < 4 || buffer->Lock(0, end * stride, &data, D3DLOCK_READONLY) != D3D_OK)
        return {};
    const float* first = reinterpret_cast<const float*>(static_cast<const uint8_t*>(data) + (end - 4) * stride);
    // Four vertices of stride bytes at four bytes a float: a stride of 36 gives 36 floats, nine
    // for each corner.
    std::vector<float> out(first, first + 4 * stride / 4);
    buffer->Unlock();
    return out;
}

// Counts the update calls made on it and can refuse to open an update.
struct CountingViewer final : IViewer
{
    void Clear(uint32_t) override {}
    void SetNearClip(float) override {}
    void SetFarClip(float) override {}
    void SetFieldOfView(float) override {}
    void SetCameraTransform(const Transform&) override {}
    void GetCameraTransform(Transform&) override {}
    void SetClearColor(const float*) override {}
    void SetRenderPass(int32_t, int32_t) override {}
    void SetViewDistances(const float*) override {}
    bool GetSegmentUnderPoint(float, float, float*, float*) override { return false; }
    bool SegmentIntersectsBox(const float*, const float*, const float*, float&) override { return false; }
    bool BeginUpdate() override
    {
        // Counted before the answer is given, so refused updates are included in begins.
        ++begins;
        return open;
    }
    void EndUpdate() override { ++ends; }
    bool open = true;
    int begins = 0, ends = 0;
};

// The dynamic buffers and the index range pool are set up before the buffer draw, and TearDown
// takes them down in the opposite order. The scene is open for the whole test body.
class WebViewDrawTest : public GraphicsDeviceFixture
{
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        ASSERT_TRUE(tz::graphics::InitDynamicVertexBuffers());
        ASSERT_TRUE(tz::graphics::InitDynamicIndexBuffers());
        ASSERT_TRUE(tz::graphics::InitIndexRangePool());
        ASSERT_NE(Materials::BufferDrawCreate(), nullptr);
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        // Drops the calls made during setup, so a test can expect an exact number of draws.
        compat::d3d9::ClearCallLog();
    }
    void TearDown() override
    {
        // The property list is shared by the whole process; left on, the switch would leak into
        // the next test.
        AppPropertyList().SetBool(kWebViewDraw2DProperty, false);
        mDevice->EndScene();
        Materials::BufferDrawDestroy();
        tz::graphics::DestroyIndexRangePool();
        tz::graphics::DestroyDynamicIndexBuffers();
        tz::graphics::DestroyDynamicVertexBuffers();
        GraphicsDeviceFixture::TearDown();
    }
};

TEST_F(WebViewDrawTest, AScreenQuadOnlyWhileTheAppSwitchIsSet)
{
    cWebView view(800, 600, false);
    view.SetPosition(10, 20);
    CountingViewer viewer;
    // Four slots with one viewer: the null entries have to be passed over.
    IViewer* viewers[4] = {&viewer, nullptr, nullptr, nullptr};
    view.Render(0, 0, viewers, nullptr);
    EXPECT_TRUE(compat::d3d9::CallsNamed("DrawIndexedPrimitive").empty()) << "switch off: nothing drawn";

    AppPropertyList().SetBool(kWebViewDraw2DProperty, true);
    viewer.open = false;
    view.Render(0, 0, viewers, nullptr);
    // The single end comes from the first Render, where the viewer was opened and ended although
    // the switch was off. The refused update added none.
    EXPECT_EQ(viewer.ends, 1) << "a viewer that will not update is not ended either";
    EXPECT_TRUE(compat::d3d9::CallsNamed("DrawIndexedPrimitive").empty()) << "nor drawn through";
    viewer.open = true;
    view.Render(0, 0, viewers, nullptr);
    // Three Render calls made three attempts to begin, and the two that succeeded were ended.
    EXPECT_EQ(viewer.begins, 3);
    EXPECT_EQ(viewer.ends, 2);
    ASSERT_EQ(compat::d3d9::CallsNamed("DrawIndexedPrimitive").size(), 1u);
    // x, y, z, u, v per corner: (10, 20), (10, 620), (810, 620), (810, 20).
    EXPECT_EQ(LastQuad(1), (std::vector<float>{10, 20, 0, 0, 0, 10, 620, 0, 0, 1, 810, 620, 0, 1, 1,
                                               810, 20, 0, 1, 0}));
}

// The UI's mode calls, with the number of draws issued when each came.
std::vector<std::pair<int32_t, size_t>> gModeCalls;

TEST_F(WebViewDrawTest, TheScreenQuadIsDrawnInTheUIsModeAndOffset)
{
    // The list lives outside the test, so entries from an earlier run in the same process are
    // dropped.
    gModeCalls.clear();
    WebViewUIDrawing drawing;
    drawing.set2DMode = [](int32_t mode) {
        // Recording how many draws had been issued by then turns the list into an order of events:
        // 0 means before the quad, 1 after it.
        gModeCalls.emplace_back(mode, compat::d3d9::CallsNamed("DrawIndexedPrimitive").size());
        // Stands for the mode in force before the call. The view has to hand this 7 back once it
        // has drawn.
        return int32_t(7);
    };
    // Added to the quad's position: (10, 20) becomes (15, 16), and the far corner (810, 620)
    // becomes (815, 616).
    drawing.screenOffset = [](float& x, float& y) {
        x = 5.0f;
        y = -4.0f;
    };
    SetWebViewUIDrawing(drawing);
    AppPropertyList().SetBool(kWebViewDraw2DProperty, true);
    cWebView view(800, 600, false);
    view.DrawQuad(nullptr, 10, 20);
    // Removes the hooks before the checks, so a failed expectation cannot leave them set for later
    // tests.
    SetWebViewUIDrawing({});
    // Mode 3 before the one draw, then the mode it replaced (7) after it.
    EXPECT_EQ(gModeCalls, (std::vector<std::pair<int32_t, size_t>>{{3, 0}, {7, 1}}));
    EXPECT_EQ(LastQuad(1), (std::vector<float>{15, 16, 0, 0, 0, 15, 616, 0, 0, 1, 815, 616, 0, 1, 1,
                                               815, 16, 0, 1, 0}));
}

// Placement and offset add up to the frame's origin, here (10, 20, 30) + (1, 0, 0) = (11, 20, 30).
// From there the quad runs towards negative x and z: a width of 4 reaches x = 7 and a height of 2
// reaches z = 28.
TEST_F(WebViewDrawTest, AWorldQuadSpansTheFrameFromItsOriginToMinusWidthAndHeight)
{
    cWebView view(800, 600, false);
    view.Set3D(true);
    view.Set3DSize(4.0f, 2.0f);
    const float at[3] = {10, 20, 30};
    view.Placement().SetPosition(at);
    const float by[3] = {1, 0, 0};
    view.Offset().SetPosition(by);
    view.DrawQuad(nullptr, 0, 0);
    ASSERT_EQ(compat::d3d9::CallsNamed("DrawIndexedPrimitive").size(), 1u);
    const std::vector<float> v = LastQuad(4);
    // Four corners of nine floats. The loop below indexes by that layout, so an empty result must
    // stop the test here.
    ASSERT_EQ(v.size(), 36u);
    // Position, normal (the frame's y axis), colour bits, u, v: the frame sits at (11, 20, 30).
    const float expected[4][5] = {{11, 20, 28, 0, 1}, {7, 20, 28, 1, 1}, {7, 20, 30, 1, 0}, {11, 20, 30, 0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        const float* vertex = &v[size_t(i) * 9];
        EXPECT_EQ((std::vector<float>{vertex[0], vertex[1], vertex[2], vertex[7], vertex[8]}),
                  (std::vector<float>(expected[i], expected[i] + 5)))
            << i;
        EXPECT_EQ((std::vector<float>{vertex[3], vertex[4], vertex[5]}), (std::vector<float>{0, 1, 0})) << i;
        uint32_t colour = 0;
        // The colour is compared as bits, because 0xFFFFFFFF read as a float is a NaN and would
        // not equal itself.
        std::memcpy(&colour, &vertex[6], 4);
        EXPECT_EQ(colour, 0xFFFFFFFFu);
    }
}

} // namespace
