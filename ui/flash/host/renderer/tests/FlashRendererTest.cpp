/*
 * Drives the renderer against a Direct3D device that logs calls and mirrors its state, then checks
 * what reached it. The fixture installs RecordDraw as the device's draw hook, which copies
 * buffers, constants and programs at the moment of each draw, because later draws overwrite them.
 * A test binds a renderer, brackets its drawing with Begin and EndDisplay, and compares the call
 * log, the mirror or the copies in mDraws. Transform repeats the vertex programs' arithmetic on
 * those copies, so batched and unbatched draws can be compared by position. Device configuration
 * has to be set before the device is made, and the renderer has to go before its device.
 */
#include "ui/flash/host/renderer/FlashRendererD3D9.h"

#include "compat/flashkit/DisplayWalk.h"

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3dx9/D3DX9Control.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/materials/tests/GlslangCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace FlashKit;
using namespace FlashRenderer;
namespace d3d = compat::d3d9;

namespace {

// Powers of two keep the clip arithmetic exact: one pixel is 2 / 64 = 0.03125 wide and 2 / 32 =
// 0.0625 high in clip space.
constexpr uint32_t kW = 64, kH = 32;

// One accepted draw as the device held it: the stream-0 vertices and stream-1 batch bytes,
// the declaration, the pixel program and c0 onwards.
struct cDraw
{
    // This pointer and the next are copied without taking a reference, so they serve to tell
    // objects apart, not to be called later.
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    uint32_t stride = 0;
    // Stays 0 for a DrawPrimitive call, so a loop over the quads of such a draw does nothing.
    uint32_t vertexCount = 0; // of an indexed draw
    // Begins at the draw's first vertex but runs on to the end of the device buffer, so its size
    // does not tell how many vertices were drawn.
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> batch;
    std::vector<uint16_t> indices;
    // Covers c0 to c255, enough for the whole batch table, whose last register is c254.
    float constants[256][4] = {};
};

// Copies the whole buffer. With no buffer or a failed lock, out is left as it was, which for a new
// cDraw means empty.
void ReadBuffer(IDirect3DVertexBuffer9* buffer, std::vector<uint8_t>& out)
{
    if (!buffer)
        return;
    D3DVERTEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    void* data = nullptr;
    if (Failed(buffer->Lock(0, 0, &data, D3DLOCK_READONLY)))
        return;
    // The locked pointer is good only until Unlock, so the bytes are copied out first.
    out.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + desc.Size);
    buffer->Unlock();
}

// Runs inside the device's draw call and finds the arguments in the newest log entry, so it
// depends on the call being logged before the hook runs.
void RecordDraw(IDirect3DDevice9* device, void* user)
{
    auto& draws = *static_cast<std::vector<cDraw>*>(user);
    const d3d::DeviceMirror& m = d3d::Mirror(device);
    // The reference holds until the next emplace_back may move the vector; each run of the hook
    // fills just this one element.
    cDraw& d = draws.emplace_back();
    d.declaration = m.declaration;
    d.pixel = m.pixelShader;
    d.stride = m.streams[0].stride;
    // The draw's own data: from its first vertex (the base vertex of an indexed draw, the start
    // vertex of another) and its first index on.
    const d3d::Call& call = d3d::CallLog().back();
    // Argument places follow the Direct3D signatures, counted from 0. DrawIndexedPrimitive has the
    // base vertex at 1, the vertex count at 3, the start index at 4 and the triangle count at 5;
    // DrawPrimitive has its start vertex at 1 as well, so one read serves both.
    const bool indexed = call.name == "DrawIndexedPrimitive";
    if (indexed)
        d.vertexCount = uint32_t(call.args[3]);
    const size_t firstVertex = size_t(call.args[1]);
    const size_t firstIndex = indexed ? size_t(call.args[4]) : 0;
    ReadBuffer(m.streams[0].buffer, d.vertices);
    ReadBuffer(m.streams[1].buffer, d.batch);
    // Drops what lies before the draw, so vertex 0 of the copy is the draw's vertex 0. The min
    // keeps the erase inside the vector when the buffer could not be read.
    d.vertices.erase(d.vertices.begin(), d.vertices.begin() + std::min(d.vertices.size(), firstVertex * d.stride));
    // The batch stream has 4 bytes a vertex and is offset by the same base vertex as stream 0.
    d.batch.erase(d.batch.begin(), d.batch.begin() + std::min(d.batch.size(), firstVertex * 4));
    if (m.indices)
    {
        void* data = nullptr;
        D3DINDEXBUFFER_DESC desc{};
        m.indices->GetDesc(&desc);
        if (!Failed(m.indices->Lock(0, 0, &data, D3DLOCK_READONLY)))
        {
            // Reads the list as 16-bit indices, hence the byte size divided by 2 below.
            const auto* all = static_cast<uint16_t*>(data);
            d.indices.assign(all + std::min<size_t>(firstIndex, desc.Size / 2), all + desc.Size / 2);
            m.indices->Unlock();
        }
    }
    // Copied at once because the next draw may load other constants into the same registers.
    std::memcpy(d.constants, m.vertexConstants, sizeof d.constants);
}

// The camera source is a plain function pointer with no user argument, so its answers live in
// globals. They outlast a test, and a test that depends on their values sets them itself.
Matrix4 gView, gProjection;
bool gHaveCamera = true;
// Lets a test count how often the renderer asks for the camera.
int gCameraCalls = 0;
// Fills both matrices even when it returns false, so a renderer that ignored the result would show
// up through changed matrices.
bool TestCamera(Matrix4& view, Matrix4& projection)
{
    ++gCameraCalls;
    view = gView;
    projection = gProjection;
    return gHaveCamera;
}

class FlashRendererTest : public ::testing::Test
{
protected:
    // The configuration is global, so it is reset before the hook is installed and before the
    // device is made from it. If the assertion fails the test body is skipped but TearDown still
    // runs, which is why that one checks for null.
    void SetUp() override
    {
        d3d::ResetConfig();
        compat::d3dx9::Reset();
        d3d::GetConfig().drawHook = RecordDraw;
        d3d::GetConfig().drawUser = &mDraws;
        mDevice = MakeDevice();
        ASSERT_NE(mDevice, nullptr);
    }
    // Releases in the reverse order of creation: the renderer holds objects of the device. The
    // last reset also removes the hook's pointer to mDraws, which dies with the fixture.
    void TearDown() override
    {
        mRenderer.reset();
        if (mDevice)
            mDevice->Release();
        if (mD3D)
            mD3D->Release();
        d3d::ResetConfig();
    }
    // Overwrites mD3D, so a caller replacing a device releases the old pair first. Returns null
    // when the device cannot be made.
    IDirect3DDevice9* MakeDevice(bool depth = true)
    {
        mD3D = Direct3DCreate9(D3D_SDK_VERSION);
        mPresent.BackBufferWidth = kW;
        mPresent.BackBufferHeight = kH;
        // Four bytes a pixel; the tests that read pixels back step through a row on that basis.
        mPresent.BackBufferFormat = D3DFMT_A8R8G8B8;
        mPresent.BackBufferCount = 1;
        mPresent.SwapEffect = D3DSWAPEFFECT_DISCARD;
        mPresent.Windowed = 1;
        mPresent.EnableAutoDepthStencil = depth;
        // The format's 8 stencil bits hold the mask levels.
        mPresent.AutoDepthStencilFormat = D3DFMT_D24S8;
        IDirect3DDevice9* device = nullptr;
        mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &mPresent, &device);
        return device;
    }
    // A new device of the configuration as it is now.
    void Remake()
    {
        // The renderer goes first because it refers to the device released on the next line.
        mRenderer.reset();
        mDevice->Release();
        mD3D->Release();
        mDevice = MakeDevice();
    }
    // Passes flags 0, so bit 0 is clear and the renderer brackets the scene itself. Returns
    // whether the bind succeeded; a test must not draw on the strength of the renderer merely
    // existing.
    bool Bind()
    {
        mRenderer = std::make_unique<cFlashRendererD3D9>(TestCamera);
        return mRenderer->SetDependentVideoMode(mDevice, &mPresent, 0, nullptr);
    }
    // The default background has alpha 0, so no Clear is issued. The true in the target says that
    // it has a stencil.
    void Begin(uint32_t background = 0)
    {
        mRenderer->BeginDisplay(background, cDisplayTarget{kW, kH, true}, cRenderRect{0, 0, float(kW), float(kH)});
    }
    // Numbers count from 1 while the array counts from 0: {3, 5, 6, 7} sets s[2], s[4], s[5] and
    // s[6], which is also the renderer's starting set. A switch that is not listed is turned off,
    // and numbers must lie between 1 and 7.
    void SetSwitches(std::initializer_list<int> on)
    {
        uint8_t s[7] = {};
        for (int n : on)
            s[n - 1] = 1;
        mRenderer->SetDrawSwitches(s);
    }
    // Reads the state the device holds now, so it must be called before a later step changes it.
    uint32_t State(D3DRENDERSTATETYPE state) const { return d3d::Mirror(mDevice).renderStates[state]; }
    // A unit quad at (x, y) as two triangles of the kit's data.
    void Quad(int16_t x, int16_t y)
    {
        // Corners go top left, top right, bottom left, bottom right, so an odd vertex number means
        // the right edge. The batching test relies on this through v % 2.
        mQuad[0] = {x, y};
        mQuad[1] = {int16_t(x + 1), y};
        mQuad[2] = {x, int16_t(y + 1)};
        mQuad[3] = {int16_t(x + 1), int16_t(y + 1)};
        // The vertices are kept in a member because the renderer is given a pointer to them; the
        // switch test also draws its line strip from the same four points.
        mRenderer->SetVertexData(mQuad, 4, eVertexFormat::kXY16i);
        mRenderer->SetIndexData(kQuadIndices, 6, eIndexFormat::k16);
        mRenderer->DrawIndexedTriList(0, 0, 4, 0, 2);
    }
    size_t Calls(const char* name) const { return d3d::CountCalls(name); }

    // The same order as one quad of the renderer's static index list.
    static constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
    IDirect3D9* mD3D = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
    // Handed both to CreateDevice and to the renderer's bind, so the two see the same parameters.
    D3DPRESENT_PARAMETERS mPresent{};
    std::unique_ptr<cFlashRendererD3D9> mRenderer;
    std::vector<cDraw> mDraws;
    cVertexXY16i mQuad[4] = {};
};

// The clip position of a vertex under the rows of a draw (c8-c11 plain, the skin entry batched).
void Transform(const cDraw& draw, uint32_t vertex, bool batched, float out[4])
{
    // Takes the first 4 bytes of a vertex as two 16-bit integers, so it fits the integer formats
    // but not glyph vertices, whose positions are floats.
    int16_t xy[2];
    std::memcpy(xy, draw.vertices.data() + size_t(vertex) * draw.stride, 4);
    // Finds the first position row. Batched, a byte of 18 (entry 2) gives 12 + 18 + 5 = 35, so
    // rows c35 to c38; otherwise the rows start at c8.
    const uint32_t base = batched ? kSkinRegister + draw.batch[size_t(vertex) * 4] + 5 : 8;
    // z is 0 and w is 1 in the vertex programs, so the third column drops out and the fourth is
    // added whole.
    for (int r = 0; r < 4; ++r)
        out[r] = draw.constants[base + r][0] * xy[0] + draw.constants[base + r][1] * xy[1] +
                 draw.constants[base + r][3];
}

} // namespace

TEST_F(FlashRendererTest, BindCompilesEveryProgramAndReadsTheSizeRule)
{
    // The three capability sets give the three size rules: any size, any size under conditions,
    // and powers of two only.
    const struct
    {
        uint32_t textureCaps;
        uint32_t rule;
    } cases[] = {
        {0, 0},
        {D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL, 1},
        {D3DPTEXTURECAPS_POW2, 2},
    };
    for (const auto& c : cases)
    {
        // Capabilities belong to the configuration a device is made from, so they are set before
        // Remake.
        d3d::GetConfig().adapters[0].caps.TextureCaps = c.textureCaps;
        Remake();
        d3d::ClearCallLog();
        // Both logs are emptied in each pass, so the counts after the loop describe the last bind
        // alone.
        compat::d3dx9::ClearCompiles();
        ASSERT_TRUE(Bind());
        EXPECT_EQ(mRenderer->GetTextureSizeRule(), c.rule);
        uint32_t w = 0, h = 0;
        // Under rule 2 a width of 100 goes up to the next power of two, 128, while 64 is one
        // already and stays. Rules 0 and 1 leave both sizes alone.
        mRenderer->CheckTextureSize(100, 64, w, h);
        EXPECT_EQ(w, c.rule == 2 ? 128u : 100u);
        EXPECT_EQ(h, 64u);
    }
    EXPECT_EQ(Calls("CreateVertexDeclaration"), 8u);
    const auto& compiles = compat::d3dx9::Compiles();
    // 8 vertex programs and 19 pixel programs. The table's repeated texts are compiled again for
    // each slot, and the vertex programs come first.
    ASSERT_EQ(compiles.size(), 27u);
    for (size_t i = 0; i < compiles.size(); ++i)
    {
        EXPECT_EQ(compiles[i].function, "main");
        EXPECT_EQ(compiles[i].profile, i < 8 ? "vs_3_0" : "ps_3_0");
        EXPECT_EQ(compiles[i].flags, 1u);
        EXPECT_TRUE(compiles[i].succeeded) << i;
    }
    EXPECT_EQ(mRenderer->GetDeclarationCount(), 8u);
    EXPECT_EQ(mRenderer->GetVertexProgramCount(), 8u);
    EXPECT_EQ(mRenderer->GetPixelProgramCount(), 19u);
}

TEST_F(FlashRendererTest, AFailedBindReleasesWhatItMadeAndDrawsNothing)
{
    // The counts from before the bind are what a failed bind has to return to, for the device's
    // objects and for references to the device itself.
    const size_t before = d3d::LiveObjectCount(mDevice);
    const uint32_t deviceRefs = d3d::RefCount(mDevice);
    mRenderer = std::make_unique<cFlashRendererD3D9>(TestCamera);
    // The twelfth pixel program cannot be made.
    d3d::FailNth("CreatePixelShader", 12);
    // By the time of the failure eleven pixel programs exist, so the bind has a good deal to undo.
    EXPECT_FALSE(mRenderer->SetDependentVideoMode(mDevice, &mPresent, 0, nullptr));
    EXPECT_FALSE(mRenderer->IsBound());
    EXPECT_EQ(d3d::LiveObjectCount(mDevice), before);
    EXPECT_EQ(d3d::RefCount(mDevice), deviceRefs);
    EXPECT_EQ(mRenderer->GetDevice(), nullptr);
    d3d::ClearCallLog();
    // An opaque background would cause a Clear if the renderer were bound, so the zero count below
    // shows that an unbound renderer skips that step too.
    Begin(0xFF000000);
    Quad(0, 0);
    mRenderer->EndDisplay();
    EXPECT_EQ(Calls("DrawIndexedPrimitive"), 0u);
    EXPECT_EQ(Calls("Clear"), 0u);

    // The second failure comes at the first compile instead of in the middle of creating programs;
    // it must leave nothing behind either.
    compat::d3dx9::FailNextCompiles(1);
    EXPECT_FALSE(mRenderer->SetDependentVideoMode(mDevice, &mPresent, 0, nullptr));
    EXPECT_EQ(d3d::LiveObjectCount(mDevice), before);
}

TEST_F(FlashRendererTest, ReleasingDeviceResourcesFreesProgramsAndTargetsAndTheNextBindCompilesAgain)
{
    // Makes one resource of each kind, as the two behave differently on release: the target loses
    // its device texture, the plain texture keeps it.
    ASSERT_TRUE(Bind());
    cKitTexture* target = mRenderer->CreateRenderTarget(16, 16);
    cKitTexture* texture = mRenderer->CreateEmptyTexture();
    const uint8_t pixels[4 * 4] = {};
    ASSERT_TRUE(mRenderer->InitTexture(texture, 2, 2, pixels, 8, false));
    ASSERT_NE(target, nullptr);
    // Taken with everything alive, so the difference after the release counts exactly the objects
    // given up: 8 + 27 + 3 + 1 = 39. The static quad list is not among them.
    const size_t bound = d3d::LiveObjectCount(mDevice);
    mRenderer->ReleaseResources();
    EXPECT_FALSE(mRenderer->IsBound());
    EXPECT_EQ(target->GetDeviceTexture(), nullptr);
    EXPECT_NE(texture->GetDeviceTexture(), nullptr); // managed: it survives a reset
    // 8 declarations, 27 programs, the two dynamic vertex buffers, the dynamic index list and the target.
    EXPECT_EQ(bound - d3d::LiveObjectCount(mDevice), 8u + 27u + 3u + 1u);
    compat::d3dx9::ClearCompiles();
    // Bind takes only a size and goes back to the device given last, so no SetDependentVideoMode
    // is needed in between.
    mRenderer->Bind(kW, kH);
    EXPECT_TRUE(mRenderer->IsBound());
    EXPECT_EQ(compat::d3dx9::Compiles().size(), 27u);
    // The kit's objects stay listed through the release and the new bind; only ReleaseTexture
    // takes them off the lists.
    EXPECT_EQ(mRenderer->GetTextureCount(), 1u);
    EXPECT_EQ(mRenderer->GetRenderTargetCount(), 1u);
    mRenderer->ReleaseTexture(target);
    mRenderer->ReleaseTexture(texture);
    EXPECT_EQ(mRenderer->GetTextureCount() + mRenderer->GetRenderTargetCount(), 0u);
}

TEST_F(FlashRendererTest, BeginDisplayLeavesTheStartingStatesAndClearsOnlyWithABackgroundAlpha)
{
    ASSERT_TRUE(Bind());
    // All seven switches are on, including wireframe, which the fill mode below reflects.
    uint8_t on[7] = {1, 1, 1, 1, 1, 1, 1};
    mRenderer->SetDrawSwitches(on);
    d3d::ClearCallLog();
    // The colour is not black but its alpha is 0, and the alpha alone decides whether to clear.
    Begin(0x00FF0000);
    // The reference follows the device, so the same m shows the new viewport after the second
    // BeginDisplay further down.
    const d3d::DeviceMirror& m = d3d::Mirror(mDevice);
    EXPECT_EQ(Calls("Clear"), 0u);
    for (uint32_t s = 0; s < 2; ++s)
    {
        EXPECT_EQ(m.samplerStates[s][D3DSAMP_ADDRESSU], D3DTADDRESS_CLAMP);
        EXPECT_EQ(m.samplerStates[s][D3DSAMP_ADDRESSV], D3DTADDRESS_CLAMP);
        EXPECT_EQ(m.samplerStates[s][D3DSAMP_MINFILTER], D3DTEXF_LINEAR);
        EXPECT_EQ(m.samplerStates[s][D3DSAMP_MAGFILTER], D3DTEXF_LINEAR);
        EXPECT_EQ(m.samplerStates[s][D3DSAMP_MIPFILTER], D3DTEXF_LINEAR);
        EXPECT_EQ(m.samplerStates[s][D3DSAMP_SRGBTEXTURE], 0u);
        EXPECT_EQ(m.textures[s], nullptr);
    }
    // These states must be set by BeginDisplay itself, since the game's own drawing may have left
    // others. The blend factors are those of mode 0: source alpha and its inverse.
    EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(State(D3DRS_SEPARATEALPHABLENDENABLE), 0u);
    EXPECT_EQ(State(D3DRS_FILLMODE), D3DFILL_WIREFRAME);
    EXPECT_EQ(State(D3DRS_CULLMODE), D3DCULL_NONE);
    EXPECT_EQ(State(D3DRS_ALPHATESTENABLE), 0u);
    EXPECT_EQ(State(D3DRS_SCISSORTESTENABLE), 0u);
    EXPECT_EQ(State(D3DRS_ZFUNC), D3DCMP_LESSEQUAL);
    EXPECT_EQ(State(D3DRS_ZWRITEENABLE), 0u);
    EXPECT_EQ(State(D3DRS_ZENABLE), 0u);
    EXPECT_EQ(State(D3DRS_COLORWRITEENABLE), 0xFu);
    EXPECT_EQ(State(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(State(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(m.streams[0].frequency, 1u);
    EXPECT_EQ(m.streams[1].frequency, 1u);
    // With batching on, c0 to c11 start each display as zeros.
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.vertexConstants[r][c], 0.0f);
    mRenderer->EndDisplay();

    SetSwitches({3, 5, 6, 7});
    // A view rectangle inside the target: only it is cleared.
    mRenderer->BeginDisplay(0x80102030, cDisplayTarget{kW, kH, true}, cRenderRect{8, 4, 40, 20});
    // Switch 4 is no longer in the list, so filling returns to solid.
    EXPECT_EQ(State(D3DRS_FILLMODE), D3DFILL_SOLID);
    // The rectangle holds left, top, right and bottom: 40 - 8 = 32 wide and 20 - 4 = 16 high.
    EXPECT_EQ(m.viewport.X, 8u);
    EXPECT_EQ(m.viewport.Y, 4u);
    EXPECT_EQ(m.viewport.Width, 32u);
    EXPECT_EQ(m.viewport.Height, 16u);
    const auto clears = d3d::CallsNamed("Clear");
    ASSERT_EQ(clears.size(), 1u);
    // Clear is given one rectangle (argument 0) and the flags (argument 2), so the target, depth
    // and stencil are cleared together within the view.
    EXPECT_EQ(clears[0].args[0], 1u);
    EXPECT_EQ(clears[0].args[2], uint64_t(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL));
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(0, &back), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Steps down by the surface's pitch and not by width x 4, because a row may be padded.
    auto pixel = [&](uint32_t x, uint32_t y) {
        uint32_t p = 0;
        std::memcpy(&p, static_cast<const uint8_t*>(locked.pBits) + y * uint32_t(locked.Pitch) + x * 4, 4);
        return p;
    };
    // Right and bottom are exclusive: (39, 19) is the last pixel cleared, while (40, 19) and (8,
    // 20) lie just outside, as (7, 4) does on the left.
    EXPECT_EQ(pixel(8, 4), 0x80102030u);
    EXPECT_EQ(pixel(39, 19), 0x80102030u);
    EXPECT_NE(pixel(7, 4), 0x80102030u);
    EXPECT_NE(pixel(40, 19), 0x80102030u);
    EXPECT_NE(pixel(8, 20), 0x80102030u);
    back->UnlockRect();
    back->Release();
    float depth = 0;
    // Starts at 7 so that a stencil value which was not filled in cannot pass for the expected 0.
    uint32_t stencil = 7;
    IDirect3DSurface9* ds = nullptr;
    mDevice->GetDepthStencilSurface(&ds);
    ASSERT_TRUE(d3d::LastDepthClear(ds, &depth, &stencil));
    ds->Release();
    EXPECT_EQ(depth, 1.0f);
    EXPECT_EQ(stencil, 0u);
    mRenderer->EndDisplay();
}

TEST_F(FlashRendererTest, EachBlendModeSetsItsRecord)
{
    ASSERT_TRUE(Bind());
    // mode: {operation, source, destination, alpha source, alpha destination}
    const struct
    {
        int32_t mode;
        // A 0 in the two alpha fields means that the record has no separate alpha factors. It
        // cannot be mistaken for a factor, since D3DBLEND_ZERO has the value 1.
        uint32_t op, src, dst, asrc, adst;
    } cases[] = {
        {3, D3DBLENDOP_ADD, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, 0, 0},
        {4, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0, 0},
        {5, D3DBLENDOP_MAX, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0, 0},
        {6, D3DBLENDOP_MIN, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0, 0},
        {7, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0, 0},
        {8, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLEND_ONE},
        {9, D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLEND_ONE},
        {10, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0, 0},
        {11, D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_ONE},
        {12, D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_ONE},
        {13, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0, 0},
        {14, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0, 0},
        {99, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0, 0},
    };
    // Runs the whole table on a device with separate alpha blending and on one without; in the
    // second case no alpha factor may be set at all.
    for (bool separate : {true, false})
    {
        d3d::GetConfig().adapters[0].caps.PrimitiveMiscCaps = separate ? D3DPMISCCAPS_SEPARATEALPHABLEND : 0;
        Remake();
        ASSERT_TRUE(Bind());
        for (const auto& c : cases)
        {
            Begin();
            // Cleared after Begin, so only the calls made by the push are looked at.
            d3d::ClearCallLog();
            // As an example, mode 3 multiplies: source x target + target x 0, so 0.8 over 0.5
            // leaves 0.4. Mode 99 is outside the table and gets the normal record.
            mRenderer->PushBlendMode(c.mode);
            EXPECT_EQ(State(D3DRS_BLENDOP), c.op) << c.mode;
            EXPECT_EQ(State(D3DRS_SRCBLEND), c.src) << c.mode;
            EXPECT_EQ(State(D3DRS_DESTBLEND), c.dst) << c.mode;
            bool alphaSet = false;
            // Looks in the call log because the mirror cannot tell a factor set now from one left
            // by an earlier case.
            for (const auto& call : d3d::CallsNamed("SetRenderState"))
                if (call.args[0] == D3DRS_SRCBLENDALPHA || call.args[0] == D3DRS_DESTBLENDALPHA)
                    alphaSet = true;
            EXPECT_EQ(alphaSet, separate && c.asrc != 0) << c.mode;
            if (separate && c.asrc)
            {
                EXPECT_EQ(State(D3DRS_SEPARATEALPHABLENDENABLE), 1u);
                EXPECT_EQ(State(D3DRS_SRCBLENDALPHA), c.asrc);
                EXPECT_EQ(State(D3DRS_DESTBLENDALPHA), c.adst);
            }
            mRenderer->EndDisplay();
        }
    }
}

TEST_F(FlashRendererTest, TheBlendStackKeepsSectionModesAndIgnoresAnUnbalancedPop)
{
    ASSERT_TRUE(Bind());
    Begin();
    // An unbalanced pop reads nothing below the stack: mode 0 stays.
    mRenderer->PopBlendMode();
    // GetBlendMode gives the effective mode, which is not always the one pushed last.
    EXPECT_EQ(mRenderer->GetBlendMode(), 0);
    EXPECT_EQ(mRenderer->GetBlendDepth(), 0u);
    // push: expected effective mode after it; then the pops back out.
    mRenderer->PushBlendMode(kBlendMultiply);
    EXPECT_EQ(mRenderer->GetBlendMode(), kBlendMultiply);
    // Normal and layer take on the mode around them: under multiply the effective mode stays
    // multiply, though each push still adds a level to the stack.
    mRenderer->PushBlendMode(kBlendNormal);
    EXPECT_EQ(mRenderer->GetBlendMode(), kBlendMultiply);
    mRenderer->PushBlendMode(kBlendLayer);
    EXPECT_EQ(mRenderer->GetBlendMode(), kBlendMultiply);
    // A mode of its own replaces the section's, and the device state follows at once.
    mRenderer->PushBlendMode(kBlendAdd);
    EXPECT_EQ(mRenderer->GetBlendMode(), kBlendAdd);
    EXPECT_EQ(State(D3DRS_DESTBLEND), D3DBLEND_ONE);
    // Four pushes against five pops: leaving add gives multiply, leaving layer and normal gives
    // multiply twice, leaving the outer multiply gives 0, and the fifth pop finds an empty stack
    // and keeps 0.
    const int32_t afterPops[] = {kBlendMultiply, kBlendMultiply, kBlendMultiply, 0, 0};
    for (int32_t expected : afterPops)
    {
        mRenderer->PopBlendMode();
        EXPECT_EQ(mRenderer->GetBlendMode(), expected);
    }
    // The device's factors have to return with the mode, or the next shape would still be added.
    EXPECT_EQ(State(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(State(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA);
    mRenderer->EndDisplay();
}

TEST(FlashRendererTables, PixelProgramChoice)
{
    // The order of eFill is not the order of the programs: plain Gouraud colour is 11 and the form
    // with factors is 10. Multiply and darken move a Gouraud fill four programs on (10 to 14, 11
    // to 15), a texture from 1 to 2, and leave a solid at 0.
    const struct
    {
        eFill fill;
        int32_t blend;
        uint32_t program;
    } cases[] = {
        {eFill::kSolid, 0, 0},
        {eFill::kSolid, kBlendMultiply, 0},
        {eFill::kTexture, 0, 1},
        {eFill::kTexture, kBlendMultiply, 2},
        {eFill::kTexture, kBlendDarken, 2},
        {eFill::kTexture, kBlendAdd, 1},
        {eFill::kGouraudColour, 0, 11},
        {eFill::kGouraudFactors, 0, 10},
        {eFill::kGouraudTexture, 0, 12},
        {eFill::kGouraudTwoTextures, 0, 13},
        {eFill::kGouraudFactors, kBlendMultiply, 14},
        {eFill::kGouraudColour, kBlendDarken, 15},
        {eFill::kGouraudTexture, kBlendMultiply, 16},
        {eFill::kGouraudTwoTextures, kBlendDarken, 17},
        {eFill::kGlyphs, 0, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PixelProgramFor(c.fill, c.blend), c.program) << int(c.fill) << " " << c.blend;
}

TEST(FlashRendererTables, TheQuadListAndTheLayouts)
{
    // 2,048 quads of 6 indices make 12,288.
    std::vector<uint16_t> indices(kQuadCount * 6);
    BuildQuadIndices(indices.data());
    EXPECT_EQ(indices.size(), 12288u);
    const uint16_t first[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(indices[i], first[i]);
    // The last quad is number 2,047. Its indices start at 2,047 x 6 = 12,282 and its vertices at
    // 2,047 x 4 = 8,188, so the list ends at 8,191, well within 16 bits.
    EXPECT_EQ(indices[12282], 8188);
    EXPECT_EQ(indices[12287], 8191);
    // Layout 7: position, colour at 4, factors at 8, the batch byte on stream 1.
    const D3DVERTEXELEMENT9* l = VertexLayout(7);
    // Positions are two 16-bit integers, 4 bytes, which is why the colour begins at offset 4 and
    // the factors at 8.
    EXPECT_EQ(l[0].Type, D3DDECLTYPE_SHORT2);
    EXPECT_EQ(l[1].Offset, 4);
    EXPECT_EQ(l[2].Offset, 8);
    EXPECT_EQ(l[2].Usage, D3DDECLUSAGE_COLOR);
    EXPECT_EQ(l[3].Stream, 1);
    EXPECT_EQ(l[3].Usage, D3DDECLUSAGE_BINORMAL);
    EXPECT_EQ(l[3].Type, D3DDECLTYPE_UBYTE4);
    // Stream 0xFF is Direct3D's end marker; without it the device would read on past the array.
    EXPECT_EQ(l[4].Stream, 0xFF);
    // Layout 1 has a position of two floats (8 bytes), two texture coordinates (8 more) and a
    // colour at 16. That makes the 20-byte vertex the glyph test steps by.
    EXPECT_EQ(VertexLayout(1)[1].Offset, 8);
    EXPECT_EQ(VertexLayout(1)[2].Offset, 16);
}

TEST(FlashRendererTables, GlslangAcceptsEveryProgram)
{
    // The validator is an outside tool, so a machine without it skips this check instead of
    // failing.
    if (!MaterialTest::HaveHlslValidator())
        GTEST_SKIP() << "glslangValidator (glslang-tools) is not installed";
    for (uint32_t i = 0; i < kVertexProgramCount + kPixelProgramCount; ++i)
    {
        // One counter runs over both tables: 0 to 7 are vertex programs, 8 to 26 pixel programs.
        const bool pixel = i >= kVertexProgramCount;
        const char* text = pixel ? kPixelPrograms[i - kVertexProgramCount] : kVertexPrograms[i];
        std::string messages;
        EXPECT_EQ(MaterialTest::ValidateHlsl(text, pixel, messages), 0) << i << "\n" << messages << text;
    }
}

TEST_F(FlashRendererTest, MaskModesSetTheStencilStatesAndLevels)
{
    ASSERT_TRUE(Bind());
    Begin();
    // Traces two nested masks. A new mask writes 1 everywhere it covers. Adding passes only where
    // the stencil equals 1 and raises it to 2, so the result is the overlap. Removing draws the
    // inner shape again, passes where the stencil is 2 and lowers it to 1. After each end, drawing
    // passes only where the stencil equals the current level.
    struct
    {
        int step; // 0 begin new, 1 begin add, 2 begin remove, 3 end, 4 disable
        uint32_t func, pass, ref;
        int32_t level;
        uint32_t colourWrites;
    } steps[] = {
        {0, D3DCMP_ALWAYS, D3DSTENCILOP_REPLACE, 1, 1, 0},
        {3, D3DCMP_EQUAL, D3DSTENCILOP_KEEP, 1, 1, 0xF},
        {1, D3DCMP_EQUAL, D3DSTENCILOP_INCR, 1, 2, 0},
        {3, D3DCMP_EQUAL, D3DSTENCILOP_KEEP, 2, 2, 0xF},
        {2, D3DCMP_EQUAL, D3DSTENCILOP_DECR, 2, 1, 0},
        {3, D3DCMP_EQUAL, D3DSTENCILOP_KEEP, 1, 1, 0xF},
    };
    for (const auto& s : steps)
    {
        d3d::ClearCallLog();
        // The step number is cast straight to the kit's mode, so steps 0, 1 and 2 have to keep the
        // order of eMaskMode.
        if (s.step < 3)
            mRenderer->BeginSubmitMask(eMaskMode(s.step));
        else
            mRenderer->EndSubmitMask();
        EXPECT_EQ(State(D3DRS_STENCILENABLE), 1u) << s.step;
        EXPECT_EQ(State(D3DRS_STENCILFUNC), s.func) << s.step;
        EXPECT_EQ(State(D3DRS_STENCILPASS), s.pass) << s.step;
        EXPECT_EQ(State(D3DRS_STENCILREF), s.ref) << s.step;
        EXPECT_EQ(State(D3DRS_STENCILMASK), 0xFFu);
        EXPECT_EQ(State(D3DRS_STENCILFAIL), D3DSTENCILOP_KEEP);
        EXPECT_EQ(State(D3DRS_STENCILZFAIL), D3DSTENCILOP_KEEP);
        // Colour writes are off while a mask shape is submitted, so the shape marks the stencil
        // without being seen, and come back on at the end.
        EXPECT_EQ(State(D3DRS_COLORWRITEENABLE), s.colourWrites) << s.step;
        EXPECT_EQ(mRenderer->GetStencilLevel(), s.level) << s.step;
        EXPECT_EQ(mRenderer->IsSubmittingMask(), s.step < 3);
        // Only a new mask clears; a nested one needs the values its parent wrote.
        EXPECT_EQ(Calls("Clear"), s.step == 0 ? 1u : 0u);
    }
    mRenderer->DisableMask();
    EXPECT_EQ(State(D3DRS_STENCILENABLE), 0u);
    EXPECT_EQ(mRenderer->GetStencilLevel(), 0);
    // An unbalanced removal at level 0 leaves the level at 0.
    mRenderer->BeginSubmitMask(eMaskMode::kDecrement);
    // A level below 0 would make the next comparison look for a value that no pixel holds.
    mRenderer->EndSubmitMask();
    EXPECT_EQ(mRenderer->GetStencilLevel(), 0);
    EXPECT_EQ(State(D3DRS_STENCILREF), 0u);
    mRenderer->EndDisplay();
}

TEST_F(FlashRendererTest, WithoutStencilOrWithMasksOffNothingIsMasked)
{
    ASSERT_TRUE(Bind());
    // The two passes each take away one condition: first the mask switch with a stencil present,
    // then the stencil with the switch on.
    for (bool switchOff : {true, false})
    {
        if (switchOff)
            SetSwitches({5, 6, 7});
        else
            SetSwitches({3, 5, 6, 7});
        mRenderer->BeginDisplay(0, cDisplayTarget{kW, kH, !switchOff ? false : true},
                                cRenderRect{0, 0, float(kW), float(kH)});
        // Cleared after BeginDisplay, since only what the mask calls themselves do is of interest.
        d3d::ClearCallLog();
        mRenderer->FillStyleColor(0xFFFFFFFF);
        mRenderer->BeginSubmitMask(eMaskMode::kNew);
        Quad(0, 0);
        mRenderer->EndSubmitMask();
        Quad(2, 2);
        mRenderer->DisableMask();
        mRenderer->EndDisplay();
        EXPECT_EQ(State(D3DRS_STENCILENABLE), 0u);
        bool stencilTouched = false;
        // Compares against the span from STENCILENABLE to STENCILWRITEMASK, which takes in the
        // stencil function, operations, reference and both masks.
        for (const auto& call : d3d::CallsNamed("SetRenderState"))
            stencilTouched |= call.args[0] >= D3DRS_STENCILENABLE && call.args[0] <= D3DRS_STENCILWRITEMASK;
        EXPECT_FALSE(stencilTouched) << switchOff;
        // With switch 3 off the mask shape is not drawn; without a stencil it is (unmasked).
        EXPECT_EQ(Calls("DrawIndexedPrimitive"), switchOff ? 1u : 2u) << switchOff;
    }
}

TEST_F(FlashRendererTest, BatchingCollectsTwentySevenShapesADraw)
{
    ASSERT_TRUE(Bind());
    SetSwitches({2, 3, 5, 6, 7});
    cKitTexture* texture = mRenderer->CreateEmptyTexture();
    const uint8_t pixels[16] = {};
    // The pitch of 8 is 2 pixels of 4 bytes.
    ASSERT_TRUE(mRenderer->InitTexture(texture, 2, 2, pixels, 8, false));
    Begin();
    d3d::ClearCallLog();
    mDraws.clear();
    cFillTexture fill;
    fill.texture = texture;
    mRenderer->FillStyleBitmap(fill);
    // 28 shapes are one more than a batch holds, so the last has to open a second draw.
    for (int i = 0; i < 28; ++i)
    {
        cRenderMatrix m;
        // The third column of the 2D matrix is the translation, here i pixels to the right. Each
        // quad has the same vertices, so only its batch entry can tell it from the others.
        m.m[0][2] = float(i);
        mRenderer->SetMatrix(m);
        Quad(0, 0);
    }
    mRenderer->EndDisplay();
    ASSERT_EQ(mDraws.size(), 2u);
    // Collects the sizes of the uploads that start at c12. A full batch sends 27 x 9 = 243
    // registers, and the second, with one shape, sends 9 instead of the whole table.
    std::vector<uint64_t> uploads;
    for (const auto& call : d3d::CallsNamed("SetVertexShaderConstantF"))
        if (call.args[0] == kSkinRegister)
            uploads.push_back(call.args[2]);
    EXPECT_EQ(uploads, (std::vector<uint64_t>{27 * 9, 1 * 9}));
    const auto draws = d3d::CallsNamed("DrawIndexedPrimitive");
    EXPECT_EQ(draws[0].args[3], 27u * 4); // vertices
    EXPECT_EQ(draws[0].args[5], 27u * 2); // triangles
    EXPECT_EQ(draws[1].args[5], 2u);
    // Each vertex's batch byte is its entry times 9, and the entry moves the quad by its index
    // (x = i pixels right: 2 / 64 in clip space).
    for (uint32_t v = 0; v < 27 * 4; ++v)
    {
        ASSERT_EQ(mDraws[0].batch[v * 4], uint8_t((v / 4) * 9)) << v;
        float clip[4];
        Transform(mDraws[0], v, true, clip);
        // For v = 5 the entry is 1 and the corner is a right one: the byte is 9, x is 1 + 1 = 2,
        // and clip x is 2 x 2 / 64 - 1 = -0.9375.
        const float x = float(v % 2) + float(v / 4);
        EXPECT_NEAR(clip[0], x * 2.0f / kW - 1.0f, 1e-5f) << v;
    }
    mRenderer->ReleaseTexture(texture);
}

TEST_F(FlashRendererTest, StateChangesFlushTheBatchAndBatchingOffDrawsTheSamePicture)
{
    ASSERT_TRUE(Bind());
    // One frame: three solid quads, a blend push, two more, a colour change of program (a
    // bitmap fill), a mask; per kind of break the batches end.
    auto frame = [&]() {
        Begin();
        mRenderer->FillStyleColor(0xFF336699);
        cColorTransform cx;
        // Halves red only, so a transform lost or applied twice shows in the constants compared
        // below.
        cx.mMultiply[0] = 0.5f;
        mRenderer->SetColorTransform(cx);
        for (int i = 0; i < 3; ++i)
            Quad(int16_t(i * 2), 0);
        mRenderer->PushBlendMode(kBlendAdd);
        Quad(0, 4);
        Quad(2, 4);
        mRenderer->PopBlendMode();
        cFillTexture fill;
        mRenderer->FillStyleBitmap(fill);
        Quad(4, 4);
        mRenderer->FillStyleColor(0xFF000000);
        mRenderer->BeginSubmitMask(eMaskMode::kNew);
        Quad(6, 6);
        mRenderer->EndSubmitMask();
        Quad(8, 8);
        mRenderer->EndDisplay();
    };
    SetSwitches({2, 3, 5, 6, 7});
    mDraws.clear();
    frame();
    // A copy, because mDraws is emptied before the second run.
    const std::vector<cDraw> batched = mDraws;
    // 3 solid | 2 under add | bitmap | mask shape | masked shape.
    ASSERT_EQ(batched.size(), 5u);
    SetSwitches({3, 5, 6, 7});
    mDraws.clear();
    frame();
    const std::vector<cDraw> plain = mDraws;
    // Without batching each of the 3 + 2 + 1 + 1 + 1 shapes is a draw of its own.
    ASSERT_EQ(plain.size(), 8u);
    // The same positions and colour transforms, shape by shape.
    size_t shape = 0;
    // Walks the batched draws quad by quad and pairs each quad with the next unbatched draw, which
    // works only while both runs keep the drawing order.
    for (const cDraw& b : batched)
        for (uint32_t q = 0; q < b.vertexCount / 4; ++q)
        {
            // One quad is 4 vertices of 4 batch bytes, so the first byte of quad q is at q x 16.
            ASSERT_EQ(b.batch[q * 16], q * 9);
            ASSERT_LT(shape, plain.size());
            const cDraw& p = plain[shape++];
            for (uint32_t v = 0; v < 4; ++v)
            {
                float a[4], c[4];
                Transform(b, q * 4 + v, true, a);
                Transform(p, v, false, c);
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(a[k], c[k], 1e-6f) << shape << " " << v;
            }
            const uint32_t entry = kSkinRegister + q * 9;
            for (int k = 0; k < 4; ++k)
            {
                // Registers 0 and 1 of an entry stand for c2 and c3 of an unbatched draw.
                EXPECT_EQ(b.constants[entry][k], p.constants[2][k]) << shape;
                EXPECT_EQ(b.constants[entry + 1][k], p.constants[3][k]) << shape;
            }
        }
    // Makes sure that no unbatched draw was left without a partner.
    EXPECT_EQ(shape, plain.size());
    // The solid colour 0x336699 with red halved is the add term.
    EXPECT_NEAR(plain[0].constants[3][0], 0.2f * 0.5f, 1e-6f);
    // 0x99 / 255 is 0.6, and blue is not halved; red is 0x33 / 255 = 0.2 before the halving.
    EXPECT_NEAR(plain[0].constants[3][2], 0.6f, 1e-6f);
}

// Each draw's data follows the last one's in the dynamic buffers, so the draws before it keep
// theirs; a draw that finds no room starts the buffers again. Eight glyph lists of 2,048 quads
// (8,192 vertices each, of two textures in turn so that each is a draw of its own): the first
// seven take vertices 0, 8,192, ... 49,152; the eighth would end past 65,535 and starts at 0.
TEST_F(FlashRendererTest, DrawsFollowEachOtherInTheBuffersAndStartThemAgainWhenFull)
{
    ASSERT_TRUE(Bind());
    SetSwitches({2, 3, 5, 6, 7});
    cKitTexture* textures[2] = {mRenderer->CreateEmptyTexture(), mRenderer->CreateEmptyTexture()};
    const uint8_t pixels[4] = {};
    // Alpha-only data has one byte a pixel, hence the pitch of 2 for a width of 2.
    for (cKitTexture* t : textures)
        ASSERT_TRUE(mRenderer->InitTexture(t, 2, 2, pixels, 2, true));
    Begin();
    d3d::ClearCallLog();
    mDraws.clear();
    std::vector<cBitmapDesc> glyphs(kQuadCount);
    for (uint32_t list = 0; list < 8; ++list)
    {
        // Puts the list's number into x, so a draw whose vertices were overwritten by a later list
        // would carry the wrong x.
        for (uint32_t q = 0; q < kQuadCount; ++q)
            glyphs[q] = cBitmapDesc{{float(list), float(q % 16), float(list) + 1, float(q % 16) + 1}, {0, 0, 1, 1}};
        mRenderer->DrawBitmaps(glyphs.data(), 0, kQuadCount, textures[list % 2], cRenderMatrix{});
    }
    mRenderer->EndDisplay();
    ASSERT_EQ(mDraws.size(), 8u);
    const auto draws = d3d::CallsNamed("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 8u);
    // The eighth list would start at 7 x 8,192 = 57,344 and end at 65,536, one vertex too many.
    const uint64_t bases[8] = {0, 8192, 16384, 24576, 32768, 40960, 49152, 0};
    for (uint32_t list = 0; list < 8; ++list)
    {
        EXPECT_EQ(draws[list].args[1], bases[list]) << list;
        EXPECT_EQ(draws[list].args[3], 8192u) << list;
        // The draw's first and last vertex (a quad's left and right corner) carry its own
        // list's x.
        for (const uint32_t v : {0u, 8191u})
        {
            float x = 0;
            ASSERT_GE(mDraws[list].vertices.size(), size_t(v + 1) * 20) << list;
            // Glyph positions are floats at the start of a 20-byte vertex, so Transform cannot be
            // used here.
            std::memcpy(&x, mDraws[list].vertices.data() + size_t(v) * 20, 4);
            EXPECT_EQ(x, float(list) + float(v % 2)) << list << " " << v;
            // A glyph list counts as one shape however many quads it has, so all its vertices name
            // entry 0.
            EXPECT_EQ(mDraws[list].batch[size_t(v) * 4], 0u) << list;
        }
    }
    for (cKitTexture* t : textures)
        mRenderer->ReleaseTexture(t);
}

// A texture re-made or released while a batch that draws it is still collecting: the batch is
// drawn with the texture it was collected with, which lives until the batch is drawn.
TEST_F(FlashRendererTest, ATextureRemadeOrReleasedWhileABatchWaitsKeepsTheBatchsTexture)
{
    ASSERT_TRUE(Bind());
    SetSwitches({2, 3, 5, 6, 7});
    // Covers both ways in which a kit texture can lose its device texture while a batch waits.
    for (const bool release : {false, true})
    {
        cKitTexture* texture = mRenderer->CreateEmptyTexture();
        const uint8_t red[16] = {0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF};
        ASSERT_TRUE(mRenderer->InitTexture(texture, 2, 2, red, 8, false));
        // The kit hands out an untyped pointer, which is first cast to the texture type and only
        // then to the base type that SetTexture takes.
        IDirect3DBaseTexture9* first = static_cast<IDirect3DTexture9*>(texture->GetDeviceTexture());
        ASSERT_NE(first, nullptr);
        Begin();
        d3d::ClearCallLog();
        mDraws.clear();
        cFillTexture fill;
        fill.texture = texture;
        mRenderer->FillStyleBitmap(fill);
        // With batching on, the quad is only staged; nothing is drawn until the batch is flushed,
        // here by EndDisplay.
        Quad(0, 0);
        EXPECT_TRUE(mDraws.empty()) << "the quad waits in the batch";
        if (release)
            mRenderer->ReleaseTexture(texture);
        else
            ASSERT_TRUE(mRenderer->InitTexture(texture, 4, 4, nullptr, 16, false));
        mRenderer->EndDisplay();
        ASSERT_EQ(mDraws.size(), 1u) << (release ? "released" : "remade");
        // Checks which texture was set for the draw, since a draw count alone would not reveal a
        // batch drawn with the new one.
        bool drawnWithFirst = false;
        for (const auto& call : d3d::CallsNamed("SetTexture"))
            drawnWithFirst = drawnWithFirst || call.args[1] == d3d::Arg(first);
        EXPECT_TRUE(drawnWithFirst);
        // In the other case the texture has already been released above, and it must not be given
        // back twice.
        if (!release)
            mRenderer->ReleaseTexture(texture);
    }
}

// A batch entry has room for one pair of texture generator rows, and this fill needs two.
TEST_F(FlashRendererTest, TwoTextureFillsDrawAlone)
{
    ASSERT_TRUE(Bind());
    SetSwitches({2, 3, 5, 6, 7});
    Begin();
    mDraws.clear();
    const cVertexXY16iCF32 vertices[4] = {{0, 0, 0xFFFFFFFF, 0xFF0000FF},
                                          {1, 0, 0xFFFFFFFF, 0xFF0000FF},
                                          {0, 1, 0xFFFFFFFF, 0xFF0000FF},
                                          {1, 1, 0xFFFFFFFF, 0xFF0000FF}};
    // Neither fill has a texture, so it is the kind of fill that keeps the shapes apart, not a
    // difference between textures.
    cFillTexture a, b;
    mRenderer->FillStyleGouraud(eGouraudFill::kTwoTextures, &a, &b);
    mRenderer->SetVertexData(vertices, 4, eVertexFormat::kXY16iCF32);
    mRenderer->SetIndexData(kQuadIndices, 6, eIndexFormat::k16);
    mRenderer->DrawIndexedTriList(0, 0, 4, 0, 2);
    mRenderer->DrawIndexedTriList(0, 0, 4, 0, 2);
    EXPECT_EQ(mDraws.size(), 2u); // drawn before the display ends, one each
    mRenderer->EndDisplay();
    EXPECT_EQ(mDraws.size(), 2u);
}

TEST_F(FlashRendererTest, SwitchesStopTheirKindOfDraw)
{
    ASSERT_TRUE(Bind());
    // The third member is the glyph's colour, opaque white.
    const cBitmapDesc glyph{{0, 0, 4, 4}, {0, 0, 1, 1}, 0xFFFFFFFF};
    // switch off: triangle draws, glyph draws, line draws expected.
    const struct
    {
        int off;
        size_t triangles, glyphs, lines;
    } cases[] = {{0, 1, 1, 1}, {5, 0, 1, 1}, {6, 1, 0, 1}, {7, 1, 1, 0}};
    // Each pass turns off one kind of draw and expects the other two to go on; 0 turns off none
    // and is the check that all three do draw.
    for (const auto& c : cases)
    {
        std::vector<int> on;
        for (int n : {3, 5, 6, 7})
            if (n != c.off)
                on.push_back(n);
        uint8_t s[7] = {};
        for (int n : on)
            s[n - 1] = 1;
        mRenderer->SetDrawSwitches(s);
        Begin();
        d3d::ClearCallLog();
        mRenderer->FillStyleColor(0xFFFFFFFF);
        Quad(0, 0);
        // Drawn without a texture; the glyph still counts as a draw.
        mRenderer->DrawBitmaps(&glyph, 0, 1, nullptr, cRenderMatrix{});
        mRenderer->LineStyleColor(0xFFFFFFFF);
        mRenderer->SetVertexData(mQuad, 4, eVertexFormat::kXY16i);
        // Three lines of a strip join four points, just what mQuad holds.
        mRenderer->DrawLineStrip(0, 3);
        mRenderer->EndDisplay();
        // Triangles and glyphs both arrive as indexed draws, so their counts are added; lines use
        // DrawPrimitive.
        EXPECT_EQ(Calls("DrawIndexedPrimitive"), c.triangles + c.glyphs) << c.off;
        EXPECT_EQ(Calls("DrawPrimitive"), c.lines) << c.off;
    }
}

TEST_F(FlashRendererTest, PerspectiveAndViewComeFromTheCamera)
{
    ASSERT_TRUE(Bind());
    // Each element gets a value of its own, so any exchanged row or column can be recognised.
    for (int i = 0; i < 16; ++i)
    {
        gView.m[i] = float(i + 1);
        gProjection.m[i] = float(100 + i);
    }
    float kit[16];
    // The -1 would remain in any element the renderer failed to write.
    for (float& f : kit)
        f = -1;
    // No display is under way here, so each of these calls takes the camera afresh.
    mRenderer->SetPerspective3D(kit);
    // Rows 2 and 3 (1 and 2 counted from 0) exchanged.
    const float projection[16] = {100, 101, 102, 103, 108, 109, 110, 111, 104, 105, 106, 107, 112, 113, 114, 115};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(kit[i], projection[i]) << i;
    EXPECT_TRUE(mRenderer->Is3DChanged());
    // For example, element 1 was 2, becomes 3 by the exchange and 0.15 after the scale, while
    // element 12 stays 13.
    mRenderer->SetView3D(kit);
    // Columns 2 and 3 exchanged in every row, then a scale of 0.05 on x, y and z before it:
    // its first three rows scaled, the translation row kept.
    const float view[16] = {1, 3, 2, 4, 5, 7, 6, 8, 9, 11, 10, 12, 13, 15, 14, 16};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(kit[i], i < 12 ? view[i] * 0.05f : view[i]) << i;
    // Without a camera the kit's matrices are left as they were.
    gHaveCamera = false;
    // Zeros serve as the mark this time: the camera still offers nonzero matrices but returns
    // false, so zeros afterwards prove that they were not used.
    float untouched[16] = {};
    mRenderer->SetPerspective3D(untouched);
    mRenderer->SetView3D(untouched);
    gHaveCamera = true;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(untouched[i], 0.0f) << i;
}

// The kit asks for both matrices of every movie placed in 3D: a display takes the camera once
// and hands the same matrices to every movie; the next display takes it again.
TEST_F(FlashRendererTest, ADisplayTakesTheCameraOnceForAllItsMovies)
{
    ASSERT_TRUE(Bind());
    gView = Matrix4();
    gProjection = Matrix4();
    gProjection.m[0] = 2;
    // Counts from 0 so that camera calls of earlier tests do not matter.
    gCameraCalls = 0;
    Begin();
    float first[16] = {}, second[16] = {}, view[16] = {};
    mRenderer->SetPerspective3D(first);
    mRenderer->SetView3D(view);
    // A camera that moves within the display is not asked again.
    gProjection.m[0] = 3;
    // Asks again within the same display, as a second movie would.
    mRenderer->SetPerspective3D(second);
    mRenderer->SetView3D(view);
    mRenderer->EndDisplay();
    // Four requests, one call. Element 0 is untouched by the exchange of rows, so it shows
    // directly which camera was used: 2 before the change, 3 in the next display.
    EXPECT_EQ(gCameraCalls, 1);
    EXPECT_EQ(first[0], 2.0f);
    EXPECT_EQ(second[0], 2.0f);
    Begin();
    mRenderer->SetPerspective3D(second);
    mRenderer->SetView3D(view);
    mRenderer->EndDisplay();
    EXPECT_EQ(gCameraCalls, 2);
    EXPECT_EQ(second[0], 3.0f);
    // A display without a camera leaves the kit's matrices as they were for all its movies.
    gHaveCamera = false;
    float untouched[16] = {};
    Begin();
    mRenderer->SetPerspective3D(untouched);
    mRenderer->SetView3D(untouched);
    mRenderer->EndDisplay();
    gHaveCamera = true;
    // The answer that there is no camera is remembered too: two more requests cost a single call.
    EXPECT_EQ(gCameraCalls, 3);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(untouched[i], 0.0f) << i;
    // Puts the projection back, since the globals live on after this test.
    gProjection = Matrix4();
}

// A clip the game places at a world point (its matrix: scale 0.05, the position times 20) is
// drawn where the camera sees that point. The camera at (10, 20, 30) looks along +z with
// w = z (its view a translation by -(10, 20, 30), its perspective x, y and z kept, w from z);
// the clip at (10, 20, 34) is 4 ahead of it: its origin at the middle of the view, w 4, and
// a point 1 Flash unit right of it 0.05 x 0.05 = 0.0025 world units right, 0.000625 of clip x
// at w 4.
TEST_F(FlashRendererTest, AClipPlacedAtAWorldPointIsDrawnWhereTheCameraSeesIt)
{
    gView = Matrix4();
    gView.m[12] = -10, gView.m[13] = -20, gView.m[14] = -30;
    gProjection = Matrix4();
    // With row vectors, element 11 carries z into w, and element 15 at 0 removes the constant 1.
    gProjection.m[11] = 1, gProjection.m[15] = 0;
    ASSERT_TRUE(Bind());
    Begin();
    float perspective[16], view[16];
    mRenderer->SetPerspective3D(perspective);
    mRenderer->SetView3D(view);
    // The last row is 20 x (10, 20, 34). The view's scale of 0.05 turns it back into the world
    // point, and the exchange of columns in the view cancels the exchange of rows in the
    // perspective when the two are multiplied.
    const float world[16] = {0.05f, 0, 0, 0, 0, 0.05f, 0, 0, 0, 0, 0.05f, 0, 200, 400, 680, 1};
    mRenderer->SetWorld3D(world);
    mDraws.clear();
    mRenderer->SetMatrix(cRenderMatrix{});
    mRenderer->FillStyleColor(0xFFFFFFFF);
    Quad(0, 0);
    // Null ends the 3D placement, so later drawing is flat again.
    mRenderer->SetWorld3D(nullptr);
    mRenderer->EndDisplay();
    ASSERT_FALSE(mDraws.empty());
    float origin[4], right[4];
    // Batching is off in the starting switches, so the rows are read from c8 on.
    Transform(mDraws[0], 0, false, origin);
    Transform(mDraws[0], 1, false, right);
    // w is the distance ahead of the camera, 34 - 30 = 4.
    EXPECT_NEAR(origin[3], 4.0f, 1e-4f);
    EXPECT_NEAR(origin[0] / origin[3], 0.0f, 1e-5f);
    EXPECT_NEAR(origin[1] / origin[3], 0.0f, 1e-5f);
    EXPECT_NEAR(right[0] / right[3], 0.000625f, 1e-6f);
    gView = Matrix4();
    gProjection = Matrix4();
}

TEST_F(FlashRendererTest, TexturesMadeOnAnotherThreadStayInTheLists)
{
    ASSERT_TRUE(Bind());
    // The loader thread makes and gives back kit textures while the main thread draws and
    // makes render targets.
    std::vector<cKitTexture*> kept;
    // Of 200 textures the odd-numbered ones are given back at once, so 100 remain. The vector kept
    // is touched by this thread alone until the join.
    std::thread loader([&] {
        for (int i = 0; i < 200; ++i)
        {
            cKitTexture* t = mRenderer->CreateEmptyTexture();
            if (i % 2)
                mRenderer->ReleaseTexture(t);
            else
                kept.push_back(t);
        }
    });
    std::vector<cKitTexture*> targets;
    // Drawing, making targets and reading the count all happen while the loader is changing the
    // texture list, so the lists' lock is used from both sides.
    for (int i = 0; i < 20; ++i)
    {
        Begin();
        mRenderer->FillStyleColor(0xFFFFFFFF);
        Quad(0, 0);
        mRenderer->EndDisplay();
        targets.push_back(mRenderer->CreateRenderTarget(4, 4));
        (void)mRenderer->GetTextureCount();
    }
    // The join comes before the counts and before kept is read, or the loader might still be
    // adding to them.
    loader.join();
    EXPECT_EQ(mRenderer->GetTextureCount(), 100u);
    EXPECT_EQ(mRenderer->GetRenderTargetCount(), 20u);
    for (cKitTexture* t : kept)
        mRenderer->ReleaseTexture(t);
    for (cKitTexture* t : targets)
        mRenderer->ReleaseTexture(t);
    EXPECT_EQ(mRenderer->GetTextureCount() + mRenderer->GetRenderTargetCount(), 0u);
}

TEST_F(FlashRendererTest, OneFrameOfTheSampleDisplayListTakesEveryPath)
{
    ASSERT_TRUE(Bind());
    const cDisplayList sample = SampleDisplayList();
    // The sample gives the same number of draws with and without batching, because batching can
    // only join neighbours that share a state.
    for (bool batching : {true, false})
    {
        if (batching)
            SetSwitches({2, 3, 5, 6, 7});
        else
            SetSwitches({3, 5, 6, 7});
        cDisplayWalk walk;
        // The statistics add up over displays, so they are zeroed before each run.
        mRenderer->ResetStats();
        d3d::ClearCallLog();
        mDraws.clear();
        walk.Draw(*mRenderer, {&sample}, cDisplayTarget{kW, kH, true});
        // Solid, textured, Gouraud, two-texture, glyphs, three mask shapes, the masked shape, the
        // multiply section's two and the clip in 3D: no two neighbours share a state.
        EXPECT_EQ(Calls("DrawIndexedPrimitive"), 12u) << batching;
        EXPECT_EQ(Calls("DrawPrimitive"), 1u) << batching;
        cRenderStats stats;
        mRenderer->GetRenderStats(stats, false);
        EXPECT_EQ(stats.masks, 3u);
        // The four lines go out in the single DrawPrimitive call counted above.
        EXPECT_EQ(stats.lines, 4u);
        // Masks and blend sections must be balanced when the list ends, or the next display would
        // start inside one.
        EXPECT_EQ(mRenderer->GetStencilLevel(), 0);
        EXPECT_EQ(mRenderer->GetBlendDepth(), 0u);
        std::vector<IDirect3DPixelShader9*> programs;
        // Collects each pixel program once, by its pointer.
        for (const cDraw& d : mDraws)
            if (std::find(programs.begin(), programs.end(), d.pixel) == programs.end())
                programs.push_back(d.pixel);
        // Programs 0, 1, 2, 3, 11 and 13.
        EXPECT_EQ(programs.size(), 6u);
        // Gives back the textures the walk made, which the final count of 0 depends on.
        walk.Release();
    }
    EXPECT_EQ(mRenderer->GetTextureCount(), 0u);
}

// A frame drawn through Vulkan: a green left half, and red over the right half masked to its
// top quarter (a new mask, then a nested level that the red shape must also pass).
TEST_F(FlashRendererTest, MaskedFillsReachThePixelsThroughVulkan)
{
    // Replaces the recording device from SetUp; no renderer exists yet, so nothing else refers to
    // it.
    mDevice->Release();
    mD3D->Release();
    d3d::GetConfig().renderer = d3d::eRenderer::kVulkan;
    mDevice = MakeDevice();
    // The setting matters only while the device is made and is put back at once.
    d3d::GetConfig().renderer = d3d::eRenderer::kRecord;
    ASSERT_NE(mDevice, nullptr) << d3d::RendererLine();
    // Device creation can succeed with another renderer when Vulkan is missing, so the name is
    // checked before the pixels are trusted.
    if (std::string(d3d::RendererOf(mDevice)) != "vulkan")
        GTEST_SKIP() << "no Vulkan device";
    ASSERT_TRUE(Bind());
    SetSwitches({2, 3, 5, 6, 7});
    mRenderer->BeginDisplay(0xFF000000, cDisplayTarget{kW, kH, true}, cRenderRect{0, 0, float(kW), float(kH)});
    // The vertices are a local array, good because the draw is made before the lambda returns and
    // the renderer has to take them by then.
    auto rect = [&](int16_t l, int16_t t, int16_t r, int16_t b) {
        const cVertexXY16i v[4] = {{l, t}, {r, t}, {l, b}, {r, b}};
        mRenderer->SetVertexData(v, 4, eVertexFormat::kXY16i);
        mRenderer->SetIndexData(kQuadIndices, 6, eIndexFormat::k16);
        mRenderer->DrawIndexedTriList(0, 0, 4, 0, 2);
    };
    mRenderer->FillStyleColor(0xFF00FF00);
    rect(0, 0, 32, 32);
    // Writes 1 into the stencil over the right half's upper 16 rows.
    mRenderer->BeginSubmitMask(eMaskMode::kNew);
    rect(32, 0, 64, 16);
    mRenderer->EndSubmitMask();
    // Covers x 32 to 47 over the full height, but only pixels already at 1 are raised to 2, which
    // leaves x 32 to 47 and y 0 to 15.
    mRenderer->BeginSubmitMask(eMaskMode::kIncrement);
    rect(32, 0, 48, 32);
    mRenderer->EndSubmitMask();
    mRenderer->FillStyleColor(0xFFFF0000);
    // Offers red to the whole right half; only the pixels at level 2 take it.
    rect(32, 0, 64, 32);
    mRenderer->DisableMask();
    mRenderer->EndDisplay();
    mDevice->Present(nullptr, nullptr, nullptr, nullptr);

    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(0, &back), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto pixel = [&](uint32_t x, uint32_t y) {
        uint32_t p = 0;
        std::memcpy(&p, static_cast<const uint8_t*>(locked.pBits) + y * uint32_t(locked.Pitch) + x * 4, 4);
        // Drops alpha, since only the colour is compared.
        return p & 0xFFFFFF;
    };
    // Pixel centres well inside each region: green left; red where both masks are (x 32-47,
    // y 0-15); black elsewhere on the right.
    const struct
    {
        // The black points each miss in their own way: (52, 4) is in the first mask only, (36, 24)
        // in the second shape but outside the first, and (60, 28) in neither.
        uint32_t x, y, rgb;
    } cases[] = {{4, 4, 0x00FF00}, {20, 28, 0x00FF00}, {36, 4, 0xFF0000}, {44, 12, 0xFF0000},
                 {52, 4, 0x000000}, {36, 24, 0x000000}, {60, 28, 0x000000}};
    for (const auto& c : cases)
        EXPECT_EQ(pixel(c.x, c.y), c.rgb) << c.x << "," << c.y << std::hex << " got " << pixel(c.x, c.y);
    back->UnlockRect();
    back->Release();
}
