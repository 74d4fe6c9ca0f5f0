// The UI quad renderer, its materials and shader constants, and the layer manager's passes,
// over a recording device.

#include "ui/windows/render/UILayerManager.h"
#include "ui/windows/render/UILayeredObject.h"
#include "ui/windows/render/UILayerModelWorld.h"
#include "ui/windows/render/UIModelView.h"
#include "ui/windows/render/UIMaterial.h"
#include "ui/windows/render/UIMaterialWinProcs.h"
#include "ui/windows/render/UIQuadRenderer.h"
#include "ui/windows/render/UIShaderConstants.h"
#include "ui/windows/testing/UIRenderFakes.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/tests/support/ConsoleTestSupport.h"
#include "graphics/world/IViewer.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <vector>

using namespace OV::UI;
using OV::UI::Testing::cRecordingUIDevice;

namespace {

// Declarations of the material lists the tests ask for, by instance.
std::vector<UIMaterialParameter> gDeclared;
// Parse takes no fake as an argument, so the id it asked about is kept here for a test to read
// afterwards.
uint32_t gAskedInstance = 0;
// Replaces the caller's list with gDeclared and answers false when that is empty, so a test that
// declares nothing gets a material without parameters. The id is recorded but does not select the
// answer: every instance gets the same declarations.
bool FakeParameters(uint32_t instance, std::vector<UIMaterialParameter>& out)
{
    gAskedInstance = instance;
    out = gDeclared;
    return !gDeclared.empty();
}

// Base of the renderer tests and, further down, of the layer manager tests. The renderer, the
// parameter source and the current layer are process-wide, so SetUp installs them and TearDown
// puts them back for the next test.
class UIRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUIParameterSource(&FakeParameters);
        // gDeclared outlives a test, so declarations left by the previous one are dropped here.
        gDeclared.clear();
        ASSERT_TRUE(CreateUIRenderer(mDevice));
        mpMaterial = NewUIMaterial();
        // A new material starts without a reference, so this one belongs to the fixture and is
        // given back in TearDown.
        mpMaterial->AddRef();
        // A material is drawn only while its own layer is current, and -1 means that no pass is
        // running. With layer 0 current, the quad tests can call Begin, Submit and End without a
        // layer manager.
        SetCurrentUILayer(0);
    }
    void TearDown() override
    {
        SetCurrentUILayer(-1);
        // The material goes before the renderer it was drawn with, and the parameter source is
        // taken away last.
        mpMaterial->Release();
        DestroyUIRenderer();
        SetUIParameterSource(nullptr);
    }

    // One quad item of four vertices (untextured unless a texture image is given).
    UIDrawItem Quad(Zo::AxlWin::Image* texture = nullptr, uint32_t flags = 0)
    {
        // The item only points at mQuad and at the caller's image, so both must outlive the
        // submit. All items share the same four corners, and tests tell them apart by colour,
        // transform or texture.
        UIDrawItem item;
        item.mKind = Zo::AxlWin::kPrimQuads;
        item.mCount = 4;
        item.mFlags = flags;
        item.mpVertices = mQuad;
        item.mpTexture = texture;
        return item;
    }
    UISubmitContext Context(uint32_t color, float tx = 0.0f)
    {
        // Each call adds a transform of its own and keeps it for the whole test, since the context
        // holds only a pointer. Growing a deque at its end leaves the earlier elements in place,
        // whereas a vector could move them and break contexts already handed out.
        mTransforms.emplace_back();
        const float t[3] = {tx, 0.0f, 0.0f};
        mTransforms.back().Translate(t);
        UISubmitContext context;
        context.mpTransform = &mTransforms.back();
        context.mColor = color;
        // Left, top, right, bottom. The 10 by 10 quad lies well inside, so clipping plays no part
        // unless a test sets its own rectangle.
        context.mClip = {0.0f, 0.0f, 100.0f, 50.0f};
        return context;
    }

    cRecordingUIDevice mDevice;
    UIMaterial* mpMaterial = nullptr;
    // Position, colour and texture coordinates of the corners, going round the square in order.
    // White vertices leave the colour of the submit context as the only tint.
    Zo::AxlWin::Vertex2D mQuad[4] = {{0, 0, 0xFFFFFFFFu, 0, 0}, {10, 0, 0xFFFFFFFFu, 1, 0},
                                     {10, 10, 0xFFFFFFFFu, 1, 1}, {0, 10, 0xFFFFFFFFu, 0, 1}};
    std::deque<Zo::AxlWin::WinTransform> mTransforms; // stable addresses
};

TEST_F(UIRendererTest, AnEmptyMaterialTextIsTheDefaultMaterial)
{
    // A declaration is on offer, so the empty list below comes from the default material itself
    // and not from a source with nothing to say.
    gDeclared = {{0x9F366B26u, 0, 0, kUIParamFloat4}};
    mpMaterial->Parse(u"");
    EXPECT_EQ(mpMaterial->GetName(), u"ui_material_default");
    EXPECT_EQ(mpMaterial->GetMaterialId(), 0u);
    EXPECT_TRUE(mpMaterial->GetParameters().empty());

    // Written in mixed case on purpose: the next test expects the same id for the all lower-case
    // spelling.
    mpMaterial->Parse(u"UI_WindowGlow");
    EXPECT_EQ(mpMaterial->GetMaterialId(), 0xC3D64705u) << "FNV-1 of the lower-case name";
}

TEST_F(UIRendererTest, ParametersPastSlot16AreNotDeclaredAndOptionsFillTheirSlots)
{
    // "tint" four floats at 12 (fits), "glow" four floats at 14 (would pass slot 15).
    gDeclared = {{0x9F366B26u, 12, 0, kUIParamColor4}, {0x27D238EEu, 14, 0, kUIParamFloat4}};
    // Each option takes as many numbers as its parameter is wide. "tint" covers slots 12 to 15, as
    // 12 + 4 = 16 just fits; "glow" would need slots 14 to 17 and is refused whole, not cut.
    mpMaterial->Parse(u"ui_windowglow -tint 0.5 0.25 1 0.75 -glow 9 9 9 9");
    // Only the name in front of the options is hashed, so the parameter source is asked for the
    // plain material.
    EXPECT_EQ(gAskedInstance, 0xC3D64705u);
    uint32_t slot = 0, width = 0, kind = 0;
    ASSERT_TRUE(mpMaterial->GetParameter(0x9F366B26u, slot, width, kind));
    EXPECT_EQ(slot, 12u);
    EXPECT_EQ(width, 4u);
    EXPECT_FALSE(mpMaterial->GetParameter(0x27D238EEu, slot, width, kind));
    // Slots 14 and 15 would read 9 here if the values of the refused -glow had been written after
    // those of -tint.
    const float expected[4] = {0.5f, 0.25f, 1.0f, 0.75f};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(mpMaterial->GetParameterValue(12 + i), expected[i]);
    // The slot just below the parameter stays at zero, which shows that the write began exactly at
    // 12.
    EXPECT_EQ(mpMaterial->GetParameterValue(11), 0.0f);
    EXPECT_EQ(mpMaterial->GetName(), u"ui_windowglow");
}

TEST_F(UIRendererTest, ParameterIndicesStayWithinSixteen)
{
    // Slot 15 is the last one. The write to 16 must vanish without touching its neighbour, and
    // reading 16 gives 0 instead of memory past the array.
    mpMaterial->SetParameterValue(2.0f, 15);
    mpMaterial->SetParameterValue(1.0f, 16);
    EXPECT_EQ(mpMaterial->GetParameterValue(16), 0.0f);
    EXPECT_EQ(mpMaterial->GetParameterValue(15), 2.0f);
    // Four values from slot 14: the two that fit are written, the rest is cut.
    const float values[4] = {7.0f, 8.0f, 9.0f, 10.0f};
    mpMaterial->SetParameterValues(values, 14, 4);
    EXPECT_EQ(mpMaterial->GetParameterValue(14), 7.0f);
    EXPECT_EQ(mpMaterial->GetParameterValue(15), 8.0f);
    // A start of 16 leaves 16 - 16 = 0 slots to fill, and there is no address to hand out for that
    // index.
    mpMaterial->SetParameterValues(values, 16, 1);
    EXPECT_EQ(mpMaterial->GetParameterPointer(16), nullptr);
}

// Uploads the constant sink saw: (vertex, first register, register count).
struct Upload
{
    bool mVertex;
    uint32_t mFirst;
    uint32_t mCount;
};
// The sink is a plain function without a context argument, so what it sees has to be collected at
// file level.
std::vector<Upload> gUploads;
void RecordUpload(bool vertex, uint32_t first, const float*, uint32_t count)
{
    gUploads.push_back({vertex, first, count});
}

TEST(UIShaderConstantsTest, TheUploadSendsSixRegistersASetAndCutsTheCountAtSixteen)
{
    SetUIConstantSink(&RecordUpload);
    // Only mCount varies between the cases; the contents of the sets do not matter because the
    // sink ignores the data pointer.
    UIConstantBlock block{};
    struct Case
    {
        uint32_t mCount;
        bool mVertex;
        uint32_t mRegisters; // 0: no upload
    };
    // Six registers a set: 2 sets give 12, for vertex and pixel constants alike. A count of 40 is
    // cut to 16 sets, so 16 x 6 = 96 registers go out and nothing is read past the block. No sets
    // means no call to the sink at all.
    for (const Case& c : {Case{0, true, 0}, Case{2, true, 12}, Case{2, false, 12}, Case{40, true, 96}}) {
        gUploads.clear();
        block.mCount = c.mCount;
        // The 8 is the first register. It must reach the sink unchanged, whatever the number of
        // sets.
        UploadUIConstantBlock(&block, 8, c.mVertex);
        if (c.mRegisters == 0) {
            EXPECT_TRUE(gUploads.empty()) << c.mCount;
            continue;
        }
        ASSERT_EQ(gUploads.size(), 1u) << c.mCount;
        EXPECT_EQ(gUploads[0].mVertex, c.mVertex);
        EXPECT_EQ(gUploads[0].mFirst, 8u);
        EXPECT_EQ(gUploads[0].mCount, c.mRegisters) << c.mCount;
    }
    gUploads.clear();
    UploadUIConstantBlock(nullptr, 8, true);
    EXPECT_TRUE(gUploads.empty());
    // The sink is process-wide, so it is removed before other tests upload constants.
    SetUIConstantSink(nullptr);
}

TEST_F(UIRendererTest, AMaterialOnLayer15IsNeverDrawn)
{
    // The material may hold 15 as its layer, yet the layer does not count as used.
    mpMaterial->SetLayer(15);
    EXPECT_FALSE(IsUILayerUsed(15));
    UIQuadRenderer* renderer = GetUIRenderer();
    const UIDrawItem item = Quad();
    // The layer is made current before each Begin, as a pass does it. Trying every layer below
    // kUILayerCount shows that no pass picks the material up.
    for (int32_t layer = 0; layer < kUILayerCount; ++layer) {
        SetCurrentUILayer(layer);
        renderer->Begin(mpMaterial);
        renderer->Submit(Context(0xFFFFFFFFu), &item, 1);
        renderer->End();
    }
    EXPECT_TRUE(mDevice.mDraws.empty());
    EXPECT_EQ(mpMaterial->GetLayer(), 15) << "the material keeps its layer";
}

TEST_F(UIRendererTest, The65thCommandOfOneSubmitFlushesTheFirst64)
{
    UIQuadRenderer* renderer = GetUIRenderer();
    // Each quad item becomes one command, so the 65th finds the queue of 64 full while the submit
    // is still running.
    const std::vector<UIDrawItem> items(65, Quad());
    renderer->Begin(mpMaterial);
    renderer->Submit(Context(0xFFFFFFFFu), items.data(), uint32_t(items.size()));
    ASSERT_EQ(mDevice.mDraws.size(), 1u) << "64 commands drawn at once";
    // 64 quads of 4 vertices are 256, and at two triangles each they make 128 primitives. The 65th
    // command stays queued until End draws it.
    EXPECT_EQ(mDevice.mDraws[0].mVertices.size(), 256u);
    EXPECT_EQ(mDevice.mDraws[0].mPrimitives, 128u);
    EXPECT_EQ(renderer->GetCommandCount(), 1u);
    renderer->End();
    ASSERT_EQ(mDevice.mDraws.size(), 2u);
    EXPECT_EQ(mDevice.mDraws[1].mVertices.size(), 4u);
    EXPECT_EQ(mDevice.mDraws[1].mFirst, 256u) << "the buffer is written on, not from 0";
    // The first lock may throw the old buffer contents away. The second must not, because it
    // appends behind the 256 vertices that the first draw has just been given.
    EXPECT_TRUE(mDevice.mLocks[0].mDiscard);
    EXPECT_FALSE(mDevice.mLocks[1].mDiscard);
}

TEST_F(UIRendererTest, SubmitsDifferingOnlyInTheirTransformsShareOneDraw)
{
    UIQuadRenderer* renderer = GetUIRenderer();
    const UIDrawItem item = Quad();
    renderer->Begin(mpMaterial);
    // Each submit gets its own constant set, and every vertex names the set it needs. That is why
    // a change of transform does not have to end the batch.
    renderer->Submit(Context(0xFF0000FFu, 0.0f), &item, 1);
    renderer->Submit(Context(0xFF0000FFu, 5.0f), &item, 1);
    renderer->End();
    ASSERT_EQ(mDevice.mDraws.size(), 1u);
    const cRecordingUIDevice::Draw& draw = mDevice.mDraws[0];
    EXPECT_EQ(draw.mConstants.mCount, 2u);
    ASSERT_EQ(draw.mVertices.size(), 8u);
    EXPECT_EQ(draw.mVertices[0].mCommand, 0u) << "set 0 at register 0, untextured";
    // Bits 8 to 15 of mCommand carry the first register of the set, 1 x 6 here, and the low byte
    // tells whether the quad is textured.
    EXPECT_EQ(draw.mVertices[4].mCommand, 6u << 8) << "set 1 at register 6";
    // Element 12 of the matrix is the x translation, the tx given to Context.
    EXPECT_EQ(cRecordingUIDevice::SetOf(draw, draw.mVertices[4]).mTransform[12], 5.0f);
    EXPECT_EQ(cRecordingUIDevice::SetOf(draw, draw.mVertices[0]).mTransform[12], 0.0f);
    // Colour 0xFF0000FF: blue, opaque.
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // The packed colour runs alpha, red, green, blue, while the set stores floats with red first
    // and alpha last, so 0xFF0000FF becomes 0, 0, 1, 1.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(draw.mConstants.mSets[1].mColor[i], blue[i]);
}

TEST_F(UIRendererTest, ASubmitCutByAFlushDrawsItsLaterQuadsWithItsOwnSet)
{
    UIQuadRenderer* renderer = GetUIRenderer();
    const UIDrawItem one = Quad();
    // One red and 66 green quads make 67 commands. The first 64 are the red one and 63 green ones,
    // which leaves three green quads for the second draw.
    const std::vector<UIDrawItem> many(66, Quad());
    renderer->Begin(mpMaterial);
    renderer->Submit(Context(0xFFFF0000u, 0.0f), &one, 1);                              // red
    renderer->Submit(Context(0xFF00FF00u, 7.0f), many.data(), uint32_t(many.size())); // green, moved
    renderer->End();
    ASSERT_EQ(mDevice.mDraws.size(), 2u);
    const cRecordingUIDevice::Draw& later = mDevice.mDraws[1];
    ASSERT_EQ(later.mVertices.size(), 3u * 4u) << "the three commands after the 64th";
    for (const UIVertex& v : later.mVertices) {
        const UIConstantSet& set = cRecordingUIDevice::SetOf(later, v);
        // In the first draw green is set 1, at register 6. The flush starts a new constant block,
        // so the rest of the submit has to be numbered again within it; a register kept from the
        // old block could point past the sets uploaded with this draw.
        ASSERT_LT(((v.mCommand >> 8) & 0xFF) / kRegistersPerSet, later.mConstants.mCount);
        EXPECT_EQ(set.mColor[1], 1.0f) << "green";
        EXPECT_EQ(set.mColor[0], 0.0f);
        EXPECT_EQ(set.mTransform[12], 7.0f);
    }
}

TEST_F(UIRendererTest, ATextureChangeFlushesAndTexturedCommandsAreMarked)
{
    Zo::AxlWin::Image a, b;
    // A texture that only hands out a raster pointer. The reference counts are fixed numbers, so
    // releasing it deletes nothing and it can live on the stack.
    struct cRasterTexture final : Zo::AxlWin::ITexture
    {
        explicit cRasterTexture(void* raster) : mpRaster(raster) {}
        int32_t AddRef() override { return 2; }
        int32_t Release() override { return 1; }
        void* AsInterface(uint32_t) override { return nullptr; }
        bool Upload() override { return true; }
        void Unload() override {}
        void* GetRaster() override { return mpRaster; }
        void* mpRaster;
    };
    // The integers serve only as distinct addresses for the rasters; their values are not looked
    // at.
    int rasterA = 0, rasterB = 0;
    cRasterTexture ta(&rasterA), tb(&rasterB), none(nullptr);
    a.SetTexture(&ta);
    b.SetTexture(&tb);
    Zo::AxlWin::Image unloaded;
    unloaded.SetTexture(&none);
    // Traced: the two quads of a share a raster; the untextured quad joins them, since it needs no
    // texture change; the quad of the image without raster is dropped; the quad of b needs another
    // raster and flushes. That gives draws of 3 and 1 quads.
    const UIDrawItem items[] = {Quad(&a, 1), Quad(&a, 1), Quad(), Quad(&unloaded, 1), Quad(&b, 1)};
    UIQuadRenderer* renderer = GetUIRenderer();
    renderer->Begin(mpMaterial);
    renderer->Submit(Context(0xFFFFFFFFu), items, 5);
    renderer->End();
    ASSERT_EQ(mDevice.mDraws.size(), 2u);
    EXPECT_EQ(mDevice.mDraws[0].mState.mTextures[0], &rasterA);
    EXPECT_TRUE(mDevice.mDraws[0].mState.mLinearFilter);
    ASSERT_EQ(mDevice.mDraws[0].mVertices.size(), 12u) << "two textured quads and the untextured one";
    EXPECT_EQ(mDevice.mDraws[0].mVertices[0].mCommand & 0xFF, 255u);
    // Vertex 8 is the first one of the third quad, the untextured one. Its low byte of 0 lets it
    // share a draw with textured quads, which carry 255.
    EXPECT_EQ(mDevice.mDraws[0].mVertices[8].mCommand & 0xFF, 0u);
    EXPECT_EQ(mDevice.mDraws[1].mState.mTextures[0], &rasterB);
    EXPECT_EQ(mDevice.mDraws[1].mVertices.size(), 4u) << "the texture without raster draws nothing";
    // A material's own texture wins over the queued one.
    int own = 0;
    // The item submitted next still brings the raster of a, so the two really compete for slot 0.
    mpMaterial->SetTextureRaster(0, &own);
    renderer->Begin(mpMaterial);
    renderer->Submit(Context(0xFFFFFFFFu), items, 1);
    renderer->End();
    EXPECT_EQ(mDevice.mDraws.back().mState.mTextures[0], &own);
    // The textures were declared after a and b and are therefore destroyed before them, so the
    // images let go of them while they still exist.
    a.DropTexture();
    b.DropTexture();
    unloaded.DropTexture();
}

TEST_F(UIRendererTest, ScissorModeRestoresTheDevicesScissorStateAndRectangle)
{
    // The device starts with scissoring off and an odd rectangle, so a restore to a fixed default
    // would not pass for a restore to the earlier state.
    mDevice.mScissorEnabled = false;
    const int32_t saved[4] = {1, 2, 3, 4};
    std::memcpy(mDevice.mScissorRect, saved, sizeof saved);
    UIQuadRenderer* renderer = GetUIRenderer();
    renderer->SetScissorMode(true);
    const UIDrawItem item = Quad();
    UISubmitContext context = Context(0xFFFFFFFFu);
    // Fractions show how the clip becomes whole pixels: each edge is cut, not rounded, so 10.7
    // gives 10 and 30.9 gives 30.
    context.mClip = {10.7f, 20.2f, 30.9f, 40.5f};
    renderer->Begin(mpMaterial);
    EXPECT_TRUE(mDevice.mScissorEnabled);
    renderer->Submit(context, &item, 1);
    const int32_t clip[4] = {10, 20, 30, 40};
    EXPECT_EQ(std::vector<int32_t>(mDevice.mScissorRect, mDevice.mScissorRect + 4), std::vector<int32_t>(clip, clip + 4));
    renderer->End();
    // End puts back both the enable state and the rectangle, so drawing that follows the UI finds
    // the device as it was.
    EXPECT_FALSE(mDevice.mScissorEnabled);
    EXPECT_EQ(std::vector<int32_t>(mDevice.mScissorRect, mDevice.mScissorRect + 4),
              std::vector<int32_t>(saved, saved + 4));
    ASSERT_EQ(mDevice.mDraws.size(), 1u);
    // The rectangle now cuts in the device, so the constant set carries a clip wide enough to cut
    // nothing.
    EXPECT_EQ(mDevice.mDraws[0].mConstants.mSets[0].mClip[0], -10000.0f) << "the shader's clip is open";
    renderer->SetScissorMode(false);
}

TEST_F(UIRendererTest, LayerFunctionsGiveWindowsTheirOwnMaterials)
{
    Zo::AxlWin::Window* parent = Zo::AxlWin::Window::Create(nullptr);
    Zo::AxlWin::Window* child = Zo::AxlWin::Window::Create(nullptr);
    parent->AddRef();
    child->AddRef();
    ASSERT_TRUE(parent->AddChild(child));
    // The recursive form reaches the child as well, so the range over both windows is a single
    // layer.
    SetWindowLayer(parent, 3, true);
    int32_t low = 0, high = 0;
    GetWindowLayerRange(parent, true, low, high);
    EXPECT_EQ(low, 3);
    EXPECT_EQ(high, 3);
    SetWindowLayer(child, 5, false);
    // The target is the new lowest layer, not a distance. The lowest was 3, so both windows move
    // by 1 - 3 = -2: the parent to 1, the child from 5 to 3.
    ShiftWindowLayer(parent, 1, true);
    GetWindowLayerRange(parent, true, low, high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 3);
    EXPECT_NE(parent->GetRenderState(), child->GetRenderState());
    // Only the child is left on layer 3; the parent's material must have left that layer's count
    // when it moved to 1.
    EXPECT_EQ(GetUILayerMaterialCount(3), 1u);
    // Without a window the range comes back inverted, low above high. Such a range has no layers
    // in it, and taking minimum and maximum with a real one leaves the real one unchanged.
    GetWindowLayerRange(nullptr, true, low, high);
    EXPECT_EQ(low, 10000);
    EXPECT_EQ(high, -10000);
    child->Release();
    parent->Release();
}

// The layer manager's passes over a real window manager: the root and a window on layer 0 and
// one window on layer 3, each filling its area.
class UILayerManagerTest : public UIRendererTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because the passes draw through the renderer and device it sets up.
        UIRendererTest::SetUp();
        mManager.SetDrawContext(&mDraw);
        mManager.PostScreenSize(200.0f, 100.0f);
        mManager.ProcessMessages();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        mpLow->SetArea({10.0f, 10.0f, 60.0f, 40.0f});
        mpHigh->SetArea({100.0f, 50.0f, 150.0f, 90.0f});
        mpLow->SetFillColor(0xFF0000FFu);
        mpHigh->SetFillColor(0xFF00FF00u);
        ASSERT_TRUE(mpRoot->AddChild(mpLow));
        ASSERT_TRUE(mpRoot->AddChild(mpHigh));
        // mpLow and the root get no layer of their own and so belong to pass 0.
        SetWindowLayer(mpHigh, 3, false);
        mpLayers = new UILayerManager;
        mpLayers->AddRef();
        mpLayers->SetWindowManager(&mManager);
        // The base left layer 0 current. From here on the manager makes each layer current itself,
        // and a frame starts and ends with none.
        SetCurrentUILayer(-1);
    }
    void TearDown() override
    {
        // The layer manager points at mManager and is let go before that shuts down. The windows
        // follow with the test's own references, and the base destroys the renderer last.
        mpLayers->Release();
        mManager.Shutdown();
        for (Zo::AxlWin::Window* window : {mpLow, mpHigh, mpRoot})
            window->Release();
        UIRendererTest::TearDown();
    }
    void Frame()
    {
        // The windows are brought up to date before they are drawn. No viewers and no statistics
        // are passed to the render.
        mManager.Update();
        mpLayers->Render(0, kUIRenderLayerOrder, nullptr, nullptr);
    }
    static Zo::AxlWin::Window* Make()
    {
        // Returns a window that the test already holds one reference to, so each Make needs a
        // Release. It is static and does not touch the fixture, as the member initialisers below
        // call it during construction.
        Zo::AxlWin::Window* window = Zo::AxlWin::Window::Create(nullptr);
        window->AddRef();
        return window;
    }

    // Declared ahead of mDraw, whose initialiser takes its address; members are built in the order
    // of declaration.
    Zo::AxlWin::WindowManager mManager;
    Zo::AxlWin::DrawContext2D mDraw{&mManager};
    Zo::AxlWin::Window* mpRoot = Make();
    Zo::AxlWin::Window* mpLow = Make();
    Zo::AxlWin::Window* mpHigh = Make();
    UILayerManager* mpLayers = nullptr;
};

TEST_F(UILayerManagerTest, EachWindowIsDrawnOnlyInThePassOfItsLayer)
{
    Frame();
    ASSERT_EQ(mDevice.mDraws.size(), 2u);
    // Layer 0: the low window's quad, blue; then layer 3: the high window's, green.
    EXPECT_EQ(mDevice.mDraws[0].mLayer, 0);
    EXPECT_EQ(mDevice.mDraws[1].mLayer, 3);
    // The root was given no fill colour, so pass 0 holds just the four vertices of mpLow.
    ASSERT_EQ(mDevice.mDraws[0].mVertices.size(), 4u);
    ASSERT_EQ(mDevice.mDraws[1].mVertices.size(), 4u);
    EXPECT_EQ(mDevice.mDraws[0].mVertices[0].mColor, 0xFF0000FFu);
    EXPECT_EQ(mDevice.mDraws[1].mVertices[0].mColor, 0xFF00FF00u);
    // Both the manager and the process-wide value are back at "no layer" once the passes are done.
    EXPECT_EQ(mpLayers->GetCurrentLayer(), -1);
    EXPECT_EQ(GetCurrentUILayer(), -1);
    // The statistics add up over the passes: one draw of 4 vertices in each of two layers.
    EXPECT_EQ(mpLayers->GetStatistics().mDraws, 2u);
    EXPECT_EQ(mpLayers->GetStatistics().mVertices, 8u);
}

TEST_F(UILayerManagerTest, TheManagerIsPublishedWhileItRuns)
{
    // SetUp only constructs the manager; Initialize publishes it and Shutdown takes it back.
    EXPECT_EQ(GetLayerManager(), nullptr);
    ASSERT_TRUE(mpLayers->Initialize(nullptr));
    EXPECT_EQ(GetLayerManager(), static_cast<LayerManager*>(mpLayers));
    EXPECT_EQ(GetLayerManager()->GetCurrentLayer(), -1);
    ASSERT_TRUE(mpLayers->Shutdown());
    EXPECT_EQ(GetLayerManager(), nullptr);
}

TEST_F(UILayerManagerTest, TheTitleScreenHideGoesOutOnceAtTheSecondRender)
{
    testsupport::ScopedMessageServer messages;
    messages.Listen(kMsgHideTitleScreen);
    messages.Listen(kMsgUILayerWorld);
    // Counts afresh at every call, because the recorder goes on collecting from frame to frame.
    const auto hidden = [&] {
        return std::count_if(messages.Recorder().mMessages.begin(), messages.Recorder().mMessages.end(),
                             [](const auto& m) { return m.mId == kMsgHideTitleScreen; });
    };
    Frame();
    EXPECT_EQ(hidden(), 0) << "the first render hides nothing";
    // Each used layer (0 and 3) is bracketed by the world notices: begin 1, then 0.
    std::vector<uintptr_t> flags;
    for (const auto& m : messages.Recorder().mMessages)
        if (m.mId == kMsgUILayerWorld)
            flags.push_back(m.mParams[0]);
    // Read before the second Frame, so only one frame's notices are in the list. Unused layers
    // send none, otherwise there would be more than two pairs.
    EXPECT_EQ(flags, (std::vector<uintptr_t>{1, 0, 1, 0}));
    Frame();
    EXPECT_EQ(hidden(), 1);
    Frame();
    Frame();
    EXPECT_EQ(hidden(), 1);
    // Four frames were rendered, yet the count stands at 2, so it is no running total. It must not
    // fall back either, or the hide message would go out again.
    EXPECT_EQ(mpLayers->GetFramesDrawn(), 2u);
}

} // namespace

namespace {

TEST_F(UILayerManagerTest, LayoutProceduresSetMaterialsAndLayersWhenTheirWindowIsAttached)
{
    // Four floats from slot 4, so "tint" fills slots 4 to 7 and its last value, 0.5, is read from
    // slot 7 below.
    gDeclared = {{0x9F366B26u, 4, 0, kUIParamColor4}};
    Zo::AxlWin::Window* panel = Make();
    Zo::AxlWin::Window* inner = Make();
    // The inner window joins the panel before the panel is attached, so the recursive procedures
    // find it when they run.
    ASSERT_TRUE(panel->AddChild(inner));
    // Made through the game's class factories, as a layout makes them.
    auto* material = static_cast<Zo::AxlWin::IWinProc*>(
        UIMaterialWinProcFactory()->CreateObject(kCID_UIMaterialWinProc, nullptr));
    auto* layer =
        static_cast<Zo::AxlWin::IWinProc*>(UILayerIdWinProcFactory()->CreateObject(kCID_UILayerIdWinProc, nullptr));
    ASSERT_NE(material, nullptr);
    ASSERT_NE(layer, nullptr);
    auto* materialProc = static_cast<cOVUIMaterialWinProc*>(material);
    materialProc->SetRecursive(true);
    materialProc->SetText(u"ui_windowglow -tint 1 0 0 0.5");
    auto* layerProc = static_cast<cOVUILayerIdWinProc*>(layer);
    // Not relative, recursive, layer 6: every window in the subtree is put on layer 6 outright.
    layerProc->GetFields() = {false, true, 6};
    panel->AddWinProc(material);
    panel->AddWinProc(layer);
    EXPECT_EQ(panel->GetRenderState(), nullptr) << "nothing before the window is attached";

    // Attaching the panel to the tree is what makes both procedures act, and on the inner window
    // too.
    ASSERT_TRUE(mpRoot->AddChild(panel));
    for (Zo::AxlWin::Window* w : {panel, inner}) {
        UIMaterial* m = AsUIMaterial(w->GetRenderState());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetName(), u"ui_windowglow");
        EXPECT_EQ(m->GetParameterValue(7), 0.5f);
        EXPECT_EQ(m->GetLayer(), 6);
    }
    EXPECT_NE(panel->GetRenderState(), inner->GetRenderState()) << "each window owns its material";

    // A relative layer procedure shifts the subtree's lowest layer to its own.
    auto* shift =
        static_cast<Zo::AxlWin::IWinProc*>(UILayerIdWinProcFactory()->CreateObject(kCID_UILayerIdWinProc, nullptr));
    static_cast<cOVUILayerIdWinProc*>(shift)->GetFields() = {true, true, 2};
    // Puts the windows on different layers, panel 6 and inner 9, so that a shift can be told from
    // setting one layer for all.
    SetWindowLayer(inner, 9, false);
    // The panel is already attached, so this procedure acts at once. The lowest layer goes from 6
    // to 2, a shift of -4, which takes the inner window from 9 to 5 and keeps the distance of 3.
    panel->AddWinProc(shift);
    int32_t low = 0, high = 0;
    GetWindowLayerRange(panel, true, low, high);
    EXPECT_EQ(low, 2);
    EXPECT_EQ(high, 5);
    mpRoot->RemoveChild(panel);
    inner->Release();
    panel->Release();
}

} // namespace

namespace {

// A viewer that records what layered objects ask of it.
class cRecordingObjectViewer final : public IViewer, public IUIObjectViewer
{
public:
    void Clear(uint32_t flags) override { mClears.push_back(flags); }
    void SetNearClip(float distance) override { mNear = distance; }
    void SetFarClip(float) override {}
    void SetFieldOfView(float degrees) override { mFieldOfView = degrees; }
    void SetCameraTransform(const Transform& transform) override
    {
        // Takes a copy, so the test can read the camera after the render that set it.
        mCamera.Copy(transform);
        ++mCameraSets;
    }
    void GetCameraTransform(Transform& out) override { out.Copy(mCamera); }
    void SetClearColor(const float[4]) override {}
    void SetRenderPass(int32_t, int32_t) override {}
    void SetViewDistances(const float[4]) override {}
    bool GetSegmentUnderPoint(float, float, float[3], float[3]) override { return false; }
    bool SegmentIntersectsBox(const float[3], const float[3], const float[6], float&) override { return false; }

    // One object plays both roles, so what goes through the IViewer and what goes through the
    // object viewer lands in the same record.
    IViewer* GetViewer() override { return this; }
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        mViewports.push_back({x, y, width, height});
    }
    void SetAspectRatio(float ratio) override { mAspect = ratio; }

    std::vector<uint32_t> mClears;
    std::vector<std::vector<int32_t>> mViewports;
    float mAspect = 0.0f, mNear = 0.0f, mFieldOfView = 0.0f;
    // Counts the calls, because setting the same camera again would not show in the transform.
    int32_t mCameraSets = 0;
    Transform mCamera;
};

// The UI model world: which models are drawn, and every render with the layer being drawn and
// the number of 2D draws made before it.
class cRecordingLayerWorld final : public IUILayerWorld
{
public:
    // Keeps a reference to the device, which the fixture can give since mDevice is a member of its
    // base and is built earlier.
    explicit cRecordingLayerWorld(cRecordingUIDevice& device) : mDevice(device) {}
    void SetModelsDrawn(const UIModelHandle* models, size_t count, bool drawn) override
    {
        for (size_t i = 0; i < count; ++i)
            mDrawn[models[i]] = drawn;
    }
    void TintModels(const UIModelHandle*, size_t, const float rgba[4]) override
    {
        std::copy(rgba, rgba + 4, mTint);
    }
    // Every set of models has the same box, a cube from -1 to 1, and an empty set has no bounds.
    // That keeps the framing numbers of the camera test easy to work out.
    bool GetModelBounds(const UIModelHandle*, size_t count, float box[6]) override
    {
        std::copy(mBox, mBox + 6, box);
        return count > 0;
    }
    // A reset model stays known but is no longer drawn, whereas a removed one is forgotten.
    void ResetModel(UIModelHandle model) override { mDrawn[model] = false; }
    void RemoveModel(UIModelHandle model) override { mDrawn.erase(model); }
    void Render(IViewer*, FrameStatistics*) override
    {
        // The list is copied at the time of the render, since the object switches its models off
        // again afterwards. The map keeps it in rising order of handles.
        std::vector<UIModelHandle> drawn;
        for (const auto& [model, on] : mDrawn)
            if (on)
                drawn.push_back(model);
        mRenders.push_back({GetCurrentUILayer(), mDevice.mDraws.size(), drawn});
    }

    struct Rendered
    {
        int32_t mLayer;
        size_t mDrawsBefore;
        std::vector<UIModelHandle> mModels;
    };
    cRecordingUIDevice& mDevice;
    std::map<UIModelHandle, bool> mDrawn;
    std::vector<Rendered> mRenders;
    float mTint[4] = {};
    float mBox[6] = {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
};

class UILayeredObjectTest : public UILayerManagerTest
{
protected:
    void SetUp() override
    {
        UILayerManagerTest::SetUp();
        mpLayers->SetWorld(&mWorld);
        mpTop->SetArea({0.0f, 0.0f, 20.0f, 20.0f});
        mpTop->SetFillColor(0xFFFF0000u);
        ASSERT_TRUE(mpRoot->AddChild(mpTop));
        // Layer 4 comes right after the object's layer 3, so its draw shows whether the models
        // went out before the next pass.
        SetWindowLayer(mpTop, 4, false);
        mpViewer = new cRecordingObjectViewer;
        mpObject = mpLayers->CreateLayeredObject(mpViewer);
        mpObject->BindToWindow(mpHigh, true);
        mpObject->AddModel(7);
        // The first flag lets the object set its viewport from the window, the second lets it
        // frame the camera on its models.
        mpObject->SetFraming(true, true);
    }
    void TearDown() override
    {
        // The extra window leaves the tree before the base shuts the window manager down. mWorld
        // is still alive at that time, as the fixture's members are destroyed only after TearDown.
        mpRoot->RemoveChild(mpTop);
        mpTop->Release();
        UILayerManagerTest::TearDown();
    }

    cRecordingLayerWorld mWorld{mDevice};
    Zo::AxlWin::Window* mpTop = Make();
    cRecordingObjectViewer* mpViewer = nullptr; // owned by the object
    cOVUILayeredObject* mpObject = nullptr;
};

TEST_F(UILayeredObjectTest, AnObjectIsDrawnInItsWindowsLayerAfterItsWindowsBeforeTheNextLayers)
{
    Frame();
    ASSERT_EQ(mDevice.mDraws.size(), 3u) << "the windows of layers 0, 3 and 4";
    ASSERT_EQ(mWorld.mRenders.size(), 1u);
    EXPECT_EQ(mWorld.mRenders[0].mLayer, 3);
    EXPECT_EQ(mWorld.mRenders[0].mDrawsBefore, 2u) << "after layer 3's windows, before layer 4's";
    EXPECT_EQ(mWorld.mRenders[0].mModels, (std::vector<UIModelHandle>{7}));
    EXPECT_EQ(mDevice.mDraws[2].mLayer, 4);
    // The world is shared, so a model left switched on would also show in another object's render.
    EXPECT_FALSE(mWorld.mDrawn[7]) << "not drawable between the object's renders";
    // Colour is not cleared, so the windows drawn before stay visible behind the models.
    EXPECT_EQ(mpViewer->mClears, (std::vector<uint32_t>{6})) << "depth and stencil";
    // The high window sits at (100, 50)-(150, 90).
    EXPECT_EQ(mpViewer->mViewports, (std::vector<std::vector<int32_t>>{{100, 50, 50, 40}}));
    // The window's 50 by 40 pixels: 50 / 40 = 1.25.
    EXPECT_EQ(mpViewer->mAspect, 1.25f);
    // Tinted by the window's shade (opaque white).
    EXPECT_EQ(mWorld.mTint[0], 1.0f);
    EXPECT_EQ(mWorld.mTint[3], 1.0f);

    // A hidden window is skipped.
    mpHigh->SetFlags(Zo::AxlWin::kWinVisible, false);
    Frame();
    // The total is still the one render of the first frame.
    EXPECT_EQ(mWorld.mRenders.size(), 1u);
}

TEST_F(UILayeredObjectTest, AOnePixelMoveRecomputesTheViewportAndReframesTheCamera)
{
    Frame();
    ASSERT_EQ(mpViewer->mCameraSets, 1);
    // The bounds (-1..1)^3: centre 0, radius 1.8 x the diagonal (2 sqrt 3); the camera backs
    // off along its rotation's row 1 (0, 1, 0).
    EXPECT_NEAR(mpViewer->mCamera.mPosition[1], -1.8f * 2.0f * std::sqrt(3.0f), 1e-4f);
    EXPECT_EQ(mpViewer->mFieldOfView, 50.0f);
    EXPECT_EQ(mpViewer->mNear, 0.01f);
    Frame();
    EXPECT_EQ(mpViewer->mViewports.size(), 1u) << "unmoved: nothing recomputed";
    EXPECT_EQ(mpViewer->mCameraSets, 1);
    // Same size, one pixel to the right: a change of position alone is enough to compute
    // everything again.
    mpHigh->SetArea({101.0f, 50.0f, 151.0f, 90.0f});
    Frame();
    ASSERT_EQ(mpViewer->mViewports.size(), 2u);
    EXPECT_EQ(mpViewer->mViewports[1], (std::vector<int32_t>{101, 50, 50, 40}));
    EXPECT_EQ(mpViewer->mCameraSets, 2);
    // Viewport only: no framing.
    mpObject->SetFraming(true, false);
    mpHigh->SetArea({102.0f, 50.0f, 152.0f, 90.0f});
    Frame();
    // The viewport still follows the window, now for the third time, while the camera keeps its
    // count of 2.
    EXPECT_EQ(mpViewer->mViewports.size(), 3u);
    EXPECT_EQ(mpViewer->mCameraSets, 2);
}

TEST_F(UILayeredObjectTest, ARemovedObjectLivesUntilTheNextUIRenderStarts)
{
    mpObject->AddRef(); // the test's own hold, to watch the count
    EXPECT_TRUE(mpLayers->RemoveLayeredObject(mpObject));
    // The first call has already taken the object off the list, so a second one finds nothing and
    // does not queue it twice.
    EXPECT_FALSE(mpLayers->RemoveLayeredObject(mpObject));
    EXPECT_EQ(mpLayers->GetRemovedCount(), 1u);
    EXPECT_EQ(mpObject->GetWindow(), nullptr) << "detached at once";
    // Two holds were left, the test's and the removed list's; giving back the test's leaves 1.
    EXPECT_EQ(mpObject->Release(), 1) << "still held by the removed list";
    // Taken again so that the object survives the coming frame and its count can still be read.
    mpObject->AddRef();
    Frame();
    EXPECT_EQ(mpLayers->GetRemovedCount(), 0u);
    EXPECT_TRUE(mWorld.mRenders.empty());
    // The frame dropped the list's hold before drawing, as no model was rendered, so the test's
    // own is the last.
    EXPECT_EQ(mpObject->Release(), 0);
}

TEST_F(UILayeredObjectTest, AWindowThatGoesAwayTakesItsObjectOut)
{
    // Nobody calls RemoveLayeredObject here: taking the bound window out of the tree is enough to
    // move the object to the removed list.
    mpRoot->RemoveChild(mpHigh);
    EXPECT_TRUE(mpLayers->GetLayeredObjects().empty());
    EXPECT_EQ(mpLayers->GetRemovedCount(), 1u);
    ASSERT_TRUE(mpRoot->AddChild(mpHigh));
}

// A render layer that counts its renders and the UI layer each was made in.
class cCountingLayer final : public IRenderLayer
{
public:
    // Counts without deleting, so the layer can live on the stack and be asked for its count after
    // the view has gone.
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void Render(uint32_t first, uint32_t second, IViewer* const*, FrameStatistics*) override
    {
        mLayers.push_back(GetCurrentUILayer());
        mArguments = {first, second};
    }
    int32_t mCount = 1;
    std::vector<int32_t> mLayers;
    std::vector<uint32_t> mArguments;
};

TEST(UIModelViewTest, RendersInThePassOfLayer0Only)
{
    cCountingLayer layer;
    {
        // The view lives in an inner scope so that its destructor has run before the last count is
        // checked.
        UIModelView view(new cRecordingObjectViewer);
        view.AddRenderLayer(&layer, 16, 0x7F00);
        // Layer 0 comes last, after no pass at all and two other layers, so the single entry
        // recorded must be its own.
        for (int32_t current : {-1, 1, 14, 0}) {
            SetCurrentUILayer(current);
            view.Render();
        }
        SetCurrentUILayer(-1);
        EXPECT_EQ(layer.mLayers, (std::vector<int32_t>{0}));
        // Added as (order 16, flags 0x7F00): drawn as Render(flags, order).
        EXPECT_EQ(layer.mArguments, (std::vector<uint32_t>{0x7F00, 16}));
        // The layer starts at 1 for the test, and the view holds one more.
        EXPECT_EQ(layer.mCount, 2);
    }
    EXPECT_EQ(layer.mCount, 1) << "the view let its layer go";
}

} // namespace

namespace {

TEST_F(UILayerManagerTest, ModelViewScreenSlotsHoldTheirWindowsRectangles)
{
    UIModelView view(new cRecordingObjectViewer);
    mpHigh->SetArea({100.7f, 50.2f, 150.9f, 90.5f});
    std::vector<UIModelView::ScreenSlot*> slots;
    // One window may take several slots; all of them are filled with mpHigh to reach the limit.
    for (int i = 0; i < UIModelView::kScreenSlots; ++i)
        slots.push_back(view.AllocScreenSlot(mpHigh));
    EXPECT_EQ(view.AllocScreenSlot(mpHigh), nullptr) << "six at most";
    ASSERT_NE(slots[0], nullptr);
    // The edges are cut to whole pixels, so 100.7 gives 100 and 150.9 gives 150.
    EXPECT_EQ(std::vector<int32_t>(slots[0]->mRect, slots[0]->mRect + 4), (std::vector<int32_t>{100, 50, 150, 90}));
    view.FreeScreenSlot(slots[2]);
    EXPECT_EQ(view.AllocScreenSlot(mpLow), slots[2]) << "the freed slot serves again";
    // The slot that is handed out again carries the rectangle of its new window, not the one of
    // mpHigh.
    EXPECT_EQ(slots[2]->mRect[0], 10);
}

TEST(UIMaterialViewTest, NeighboursSetTheLayerTheMaterialAndTextures)
{
    UIMaterial* material = NewUIMaterial();
    material->AddRef();
    // The view is a second interface to the same material: what is set through it is read back
    // from the material. The final count of 0 shows that it leaves no reference behind.
    IUIMaterial* view = material->GetNeighbourView();
    view->AddRef();
    view->SetPass(2);
    EXPECT_EQ(material->GetLayer(), 2);
    // The name arrives as narrow text and is stored as UTF-16, with the id worked out in the same
    // way as in Parse.
    view->SetMaterial("ui_web_browser_opaque");
    EXPECT_EQ(material->GetName(), u"ui_web_browser_opaque");
    EXPECT_EQ(material->GetMaterialId(), 0x8E8D51C1u) << "FNV-1 of the lower-case name";
    view->SetTexture(1, nullptr);
    EXPECT_EQ(material->GetTextureRaster(1), nullptr);
    view->Release();
    EXPECT_EQ(material->Release(), 0);
}

TEST(UILayerModelWorldTest, TheWorldDrawsOnlyModelsWithTheUITagAndGoesWithItsOwner)
{
    auto* manager = new cModelWorldManager;
    manager->AddRef();
    ASSERT_TRUE(manager->Initialize());
    {
        // The inner scope ends the owner's life before the manager is asked again, which shows
        // that the world is taken out of the manager with it.
        std::unique_ptr<cUILayerModelWorld> world = cUILayerModelWorld::Create(manager);
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(manager->GetWorld(kUILayerModelWorldId), world->GetWorld());
        const int32_t bit = manager->FindTagBit(kUILayerTag);
        // The bit is used as a shift count below, so it must be a valid one before that.
        ASSERT_GE(bit, 0);
        uint64_t include = 0, exclude = 0;
        world->GetWorld()->GetPassTagMasks(&include, &exclude, 0);
        // One include bit and no exclude bits: pass 0 takes models that carry the UI tag, and the
        // tag alone decides.
        EXPECT_EQ(include, uint64_t(1) << bit);
        EXPECT_EQ(exclude, 0u);
        float box[6];
        EXPECT_FALSE(world->GetModelBounds(nullptr, 0, box)) << "no model counts";
    }
    EXPECT_EQ(manager->GetWorld(kUILayerModelWorldId), nullptr);
    manager->Shutdown();
    manager->Release();
}

// The UI shader needs pixel shaders: a device of version 0.0 (0xFFFF0000, as one without them
// reports) cannot run it, one of 2.0 can.
TEST(UIMaterialSupport, TheUIShaderNeedsAPixelShaderVersionAboveZero)
{
    const struct
    {
        uint32_t version;
        bool supported;
    } cases[] = {{0xFFFF0000u, false}, {0xFFFF0200u, true}, {0xFFFF0300u, true}};
    for (const auto& c : cases) {
        // The version sits in the low 16 bits, major number in the upper byte, under a prefix of
        // 0xFFFF. Comparing the whole value with zero would let 0xFFFF0000 through, so the prefix
        // has to be left out.
        tz::graphics::link::SetPixelShaderVersion(c.version);
        EXPECT_EQ(OV::UI::UIMaterial::IsSupported(), c.supported) << std::hex << c.version;
    }
    // The version is process-wide, so the value of the last case is not left behind for other
    // tests.
    tz::graphics::link::SetPixelShaderVersion(0);
}

} // namespace
