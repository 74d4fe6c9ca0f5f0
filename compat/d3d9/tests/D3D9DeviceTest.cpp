/*
 * Runs an in-process Direct3D 9 implementation through its public interfaces and checks results,
 * reference counts and refused calls. Tests built on the fixture get a 64 x 32 device, drive it
 * with ordinary D3D9 calls, then look behind the interface through the device mirror, the call
 * log, the fault list and the leak report. Behaviour such as memory limits, device loss or failing
 * calls is scripted through a config that is shared by the whole process, so it has to be set
 * before the call it is meant to affect and reset between tests. Pixel checks read surfaces back
 * through locks and go by the returned pitch.
 */
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace compat::d3d9;

namespace {

// Owns the interface and the device for one test. A test that releases the device itself must set
// mDevice to null, or TearDown releases it a second time.
class D3D9DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before anything is created: several tests leave their settings behind, such as a
        // small video memory or scripted losses, and these must not shape the next test's device.
        ResetConfig();
        mD3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(mD3D, nullptr);
        mParams = {};
        mParams.BackBufferWidth = 64;
        mParams.BackBufferHeight = 32;
        mParams.BackBufferFormat = D3DFMT_X8R8G8B8;
        mParams.BackBufferCount = 1;
        mParams.Windowed = 1;
        // The automatic depth surface is the one the clear test asks for, and it takes up half of
        // the implicit memory in the video memory test.
        mParams.EnableAutoDepthStencil = 1;
        mParams.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &mParams,
                                     &mDevice),
                  D3D_OK);
    }
    void TearDown() override
    {
        // Null when a test has already let the device go, or when its creation failed.
        if (mDevice)
            mDevice->Release();
        mD3D->Release();
    }

    IDirect3D9* mD3D = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
    // Kept after creation because the reset tests hand the same parameters back, one of them with
    // a new width.
    D3DPRESENT_PARAMETERS mParams{};
};

// The call log of a running program stays bounded: past its limit the oldest half goes, and
// the newest calls, in order, are always kept.
TEST_F(D3D9DeviceTest, TheCallLogKeepsItsNewestCallsWithinItsLimit)
{
    // One row per situation: a log that overflows several times, one that stops a single call
    // short of its limit, and one that is switched off.
    struct
    {
        size_t mLimit;
        uint32_t mCalls;
        // Upper bound for the size of the log at every moment, not just at the end.
        size_t mMostKept;
    } const kCases[] = {
        {1000, 5000, 1000},
        {1000, 999, 999},
        {0, 100, 0},
    };
    for (const auto& c : kCases)
    {
        // Sets the config field directly instead of calling SetCallLogLimit, so the trimming under
        // test is the one that happens while calls are being recorded.
        GetConfig().callLogLimit = c.mLimit;
        ClearCallLog();
        size_t most = 0;
        for (uint32_t i = 1; i <= c.mCalls; ++i)
        {
            // The low byte of the call number travels as the argument, so each log entry tells
            // which call it was: call 300 carries 300 - 256 = 44.
            ASSERT_EQ(mDevice->SetRenderState(D3DRS_ALPHAREF, i & 0xFF), D3D_OK);
            // Measured after each call, since the log shrinks in steps and a size taken only at
            // the end could miss a moment above the limit.
            most = std::max(most, CallLog().size());
        }
        EXPECT_LE(most, c.mMostKept) << c.mLimit;
        const std::vector<Call> kept = CallsNamed("SetRenderState");
        // The log may be empty only where the limit is 0; for the other rows an empty log would
        // make the loop below pass without checking anything.
        ASSERT_EQ(kept.size() > 0, c.mLimit > 0) << c.mLimit;
        if (kept.empty())
            continue;
        // Dropping the oldest half must leave at least the other half: 500 entries for a limit of
        // 1000, whether 5000 or 999 calls were made.
        EXPECT_GE(kept.size(), std::min<size_t>(c.mCalls, c.mLimit / 2)) << c.mLimit;
        for (size_t k = 0; k < kept.size(); ++k)
        {
            // Counts back from the last call. If 600 of 5000 calls are left, entry 0 must be call
            // 5000 - 599 = 4401 and entry 599 call 5000, so a gap or a swapped pair shows up as a
            // wrong byte.
            const uint32_t call = c.mCalls - uint32_t(kept.size() - 1 - k);
            ASSERT_EQ(kept[k].args[1], call & 0xFF) << c.mLimit << " " << k;
        }
    }
}

// Lowering the limit keeps the newest calls at once; the program's limit of 0 drops the log
// and records no further call.
TEST_F(D3D9DeviceTest, SettingTheCallLogLimitKeepsTheNewestCallsOrNone)
{
    ClearCallLog();
    for (uint32_t i = 1; i <= 500; ++i)
        ASSERT_EQ(mDevice->SetRenderState(D3DRS_ALPHAREF, i & 0xFF), D3D_OK);
    // Unlike a write to the config field, this has to trim at once: the sizes are checked with no
    // further device call in between.
    SetCallLogLimit(100);
    const std::vector<Call> kept = CallsNamed("SetRenderState");
    ASSERT_EQ(CallLog().size(), 100u);
    ASSERT_EQ(kept.size(), 100u);
    // The newest 100 of 500 calls are 401 to 500, whose low bytes are 145 and 244.
    EXPECT_EQ(kept.front().args[1], 401u & 0xFF);
    EXPECT_EQ(kept.back().args[1], 500u & 0xFF);

    SetCallLogLimit(0);
    EXPECT_TRUE(CallLog().empty());
    // These calls still have to succeed; a limit of 0 turns off the recording, not the device.
    for (uint32_t i = 1; i <= 500; ++i)
        ASSERT_EQ(mDevice->SetRenderState(D3DRS_ALPHAREF, i & 0xFF), D3D_OK);
    EXPECT_TRUE(CallLog().empty());
    // Gives the log room for 262144 calls again, so that the limit of 0 does not outlast the
    // check.
    GetConfig().callLogLimit = size_t(1) << 18;
}

// The frame a Present hands on goes through the gamma ramp; the back buffer keeps its pixels.
TEST_F(D3D9DeviceTest, ThePresentedFrameGoesThroughTheGammaRamp)
{
    // Static, because the hook is a lambda without captures and can reach only variables of static
    // storage or its user pointer.
    static uint32_t presented = 0;
    // Keeps the first four bytes of the frame, which is its top left pixel. The clear below fills
    // the whole target, so one pixel is enough.
    SetPresentHook(
        [](const PresentedFrame& frame, void*) { std::memcpy(&presented, frame.bytes, 4); }, nullptr);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(presented, 0xFF102030u) << "the identity ramp";
    // Red inverted, green as it is, blue halved: 0x10 -> 0xEF, 0x20, 0x30 -> 0x18.
    D3DGAMMARAMP ramp = IdentityGammaRamp();
    // Ramp entries have 16 bits. Multiplying by 257 repeats an 8-bit value in both bytes, so 255
    // becomes 0xFFFF, and red 0x10 gives 239 * 257 = 0xEFEF, whose high byte is the 0xEF expected
    // below.
    for (uint32_t i = 0; i < 256; ++i) {
        ramp.red[i] = uint16_t((255 - i) * 257);
        ramp.blue[i] = uint16_t((i / 2) * 257);
    }
    mDevice->SetGammaRamp(0, 0, &ramp);
    ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(presented, 0xFFEF2018u);
    // There is no new Clear before the third Present. Had the second one written its ramped
    // colours into the back buffer, the identity ramp would now show 0xFFEF2018.
    const D3DGAMMARAMP identity = IdentityGammaRamp();
    mDevice->SetGammaRamp(0, 0, &identity);
    ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(presented, 0xFF102030u) << "the back buffer kept its pixels";
    // Takes the hook out again so that a Present in a later test does not run this lambda.
    SetPresentHook(nullptr, nullptr);
}

// Covers the size of the mip chain, the row pitch with and without block compression, and the rule
// that a level can be locked only once at a time.
TEST_F(D3D9DeviceTest, TextureLevelsHaveRealMemoryWithThePaddedPitch)
{
    // Extra bytes per row. Code that assumes width times pixel size instead of the returned pitch
    // gets its rows wrong under this setting.
    GetConfig().pitchPadding = 16;
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(256, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    // A level count of 0 asks for the full chain. The longer side decides: 256 halves eight times
    // to reach 1, which makes nine levels, with the shorter side staying at 1 once it gets there.
    EXPECT_EQ(t->GetLevelCount(), 9u);
    D3DLOCKED_RECT r;
    ASSERT_EQ(t->LockRect(1, &r, nullptr, D3DLOCK_DISCARD), D3D_OK);
    // Level 1 is 128 x 32, so a row has 512 bytes of pixels and 16 of padding, 528 in all.
    EXPECT_EQ(r.Pitch, 128 * 4 + 16);
    // Writes 528 * 32 = 16896 bytes, the padding of the last row included, so the memory behind
    // the lock has to cover full pitches for all rows.
    std::memset(r.pBits, 0xAB, size_t(r.Pitch) * 32); // the whole level is writable
    EXPECT_EQ(t->LockRect(1, &r, nullptr, 0), D3DERR_INVALIDCALL) << "a level locks once";
    EXPECT_EQ(t->UnlockRect(1), D3D_OK);
    const auto locks = CallsNamed("Texture.LockRect");
    // Two entries, because the refused second lock is logged as well. The flags are the third
    // argument of each entry.
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_EQ(locks[0].args[2], D3DLOCK_DISCARD);
    t->Release();

    IDirect3DTexture9* dxt = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(8, 8, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &dxt, nullptr), D3D_OK);
    ASSERT_EQ(dxt->LockRect(0, &r, nullptr, 0), D3D_OK);
    // DXT1 stores a 4 x 4 block in 8 bytes, so the pitch counts a row of blocks: 8 pixels are 2
    // blocks, 16 bytes, and the padding makes it 32.
    EXPECT_EQ(r.Pitch, 2 * 8 + 16); // two blocks across
    dxt->UnlockRect(0);
    dxt->Release();
}

// A Clear without rectangles is bounded by the viewport, not by the size of the target. The pixels
// are checked through a system memory copy.
TEST_F(D3D9DeviceTest, ClearFillsTheViewportOfTheColourTargetForReadBack)
{
    // Columns 8 to 23 and rows 4 to 11, since x + width and y + height are exclusive.
    const D3DVIEWPORT9 vp{8, 4, 16, 8, 0.0f, 1.0f};
    ASSERT_EQ(mDevice->SetViewport(&vp), D3D_OK);
    // The stencil value 7 is passed without the stencil flag, so it must have no effect.
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 0.5f, 7), D3D_OK);
    // Adds a reference that the test has to give back; the reset test shows that one left over
    // blocks a Reset.
    IDirect3DSurface9* rt = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(0, &rt), D3D_OK);
    IDirect3DSurface9* copy = nullptr;
    // Has the size and format of the back buffer, as GetRenderTargetData copies without scaling or
    // converting.
    ASSERT_EQ(mDevice->CreateOffscreenPlainSurface(64, 32, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    ASSERT_EQ(mDevice->GetRenderTargetData(rt, copy), D3D_OK);
    D3DLOCKED_RECT r;
    ASSERT_EQ(copy->LockRect(&r, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Reads one 32-bit pixel through the locked pointer, so it may be used only until the
    // UnlockRect below. The pitch counts bytes, hence the byte pointer.
    auto pixel = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, static_cast<uint8_t*>(r.pBits) + y * r.Pitch + x * 4, 4);
        return v;
    };
    // The first and last pixel inside the viewport; the two after them lie one column to the left
    // and one row below it and keep the zero they started with.
    EXPECT_EQ(pixel(8, 4), 0xFF102030u);
    EXPECT_EQ(pixel(23, 11), 0xFF102030u);
    EXPECT_EQ(pixel(7, 4), 0u);
    EXPECT_EQ(pixel(8, 12), 0u);
    copy->UnlockRect();
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(mDevice->GetDepthStencilSurface(&depth), D3D_OK);
    float z = 0;
    // Starts at a value that is neither 0 nor 7, so the 0 expected below must have been written by
    // LastDepthClear.
    uint32_t stencil = 99;
    ASSERT_TRUE(LastDepthClear(depth, &z, &stencil));
    EXPECT_EQ(z, 0.5f);
    EXPECT_EQ(stencil, 0u) << "stencil was not asked for";
    depth->Release();
    copy->Release();
    rt->Release();
}

// Each Clear changes a pixel only in the channels the mask lets through, so the final value is
// pieced together from several clears. The left half goes 0x11223344, 0xAA223344, 0xAAEE33FF; the
// right half stops at 0xAA223344.
TEST_F(D3D9DeviceTest, ClearWritesOnlyTheChannelsOfTheColourWriteMask)
{
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderTarget(0, level), D3D_OK);
    // Made before the mask is touched, so it writes all four channels and gives each of them a
    // value that can be told apart later.
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x11223344, 1.0f, 0), D3D_OK);
    // Alpha only, then red and blue only, then nothing at all.
    ASSERT_EQ(mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALPHA), D3D_OK);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xAABBCCDD, 1.0f, 0), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_BLUE),
              D3D_OK);
    // The corners are left, top, right, bottom with the right and bottom exclusive: columns 0 to 3
    // over the full height.
    const D3DRECT half{0, 0, 4, 8};
    // Alpha and green are zero in this colour, so if the mask let either through, 0xAA or 0x33
    // would turn into 00.
    ASSERT_EQ(mDevice->Clear(1, &half, D3DCLEAR_TARGET, 0x00EE00FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0), D3D_OK);
    // With an empty mask the call still succeeds and leaves the target as it is.
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x01010101, 1.0f, 0), D3D_OK);
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(mDevice->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    ASSERT_EQ(mDevice->GetRenderTargetData(level, copy), D3D_OK);
    D3DLOCKED_RECT r;
    ASSERT_EQ(copy->LockRect(&r, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto pixel = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, static_cast<uint8_t*>(r.pBits) + y * r.Pitch + x * 4, 4);
        return v;
    };
    EXPECT_EQ(pixel(0, 0), 0xAAEE33FFu); // alpha from the second clear, red and blue from the third
    EXPECT_EQ(pixel(3, 7), 0xAAEE33FFu);
    // Column 4 is the first one outside the rectangle, so an inclusive right edge would fail here.
    EXPECT_EQ(pixel(4, 0), 0xAA223344u); // beside the rectangle: alpha only
    EXPECT_EQ(pixel(7, 7), 0xAA223344u);
    copy->UnlockRect();
    copy->Release();
    level->Release();
    t->Release();
}

// The clear colour has 8 bits per channel and must be widened to the target's format. As unsigned
// 16 bits, 128 becomes 0x8080; as a float it is 128 / 255, about 0.502, which is 0x3804 in half
// precision and 0x3F008081 in single.
TEST_F(D3D9DeviceTest, ClearExpandsTheColourToWideFormats)
{
    // 0xFFFF0080: alpha 255, red 255, green 0, blue 128; channels stored red first.
    struct Case
    {
        D3DFORMAT format;
        // The bytes of one pixel in memory order, low byte first. Their number also serves as the
        // pixel size when the copy is read.
        std::vector<uint8_t> pixel;
    };
    const Case cases[] = {
        {D3DFMT_A16B16G16R16, {0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0xFF, 0xFF}},
        {D3DFMT_A16B16G16R16F, {0x00, 0x3C, 0x00, 0x00, 0x04, 0x38, 0x00, 0x3C}},
        {D3DFMT_G32R32F, {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00}},
        {D3DFMT_A32B32G32R32F,
         {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x81, 0x80, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3F}},
        {D3DFMT_R32F, {0x00, 0x00, 0x80, 0x3F}},
    };
    // Held over the loop so that the device can be given its own target back at the end.
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(0, &backBuffer), D3D_OK);
    for (const Case& c : cases) {
        IDirect3DTexture9* target = nullptr;
        ASSERT_EQ(mDevice->CreateTexture(4, 2, 1, D3DUSAGE_RENDERTARGET, c.format, D3DPOOL_DEFAULT, &target, nullptr),
                  D3D_OK);
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
        ASSERT_EQ(mDevice->SetRenderTarget(0, surface), D3D_OK);
        ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0080, 1.0f, 0), D3D_OK);
        IDirect3DSurface9* copy = nullptr;
        ASSERT_EQ(mDevice->CreateOffscreenPlainSurface(4, 2, c.format, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
        ASSERT_EQ(mDevice->GetRenderTargetData(surface, copy), D3D_OK);
        D3DLOCKED_RECT r;
        ASSERT_EQ(copy->LockRect(&r, nullptr, D3DLOCK_READONLY), D3D_OK);
        // The last pixel of the 4 x 2 surface: one pitch down and three pixels across. It is right
        // only if the clear used the proper pixel size over the whole area.
        const auto* last = static_cast<const uint8_t*>(r.pBits) + r.Pitch + 3 * c.pixel.size();
        EXPECT_EQ(std::vector<uint8_t>(last, last + c.pixel.size()), c.pixel) << "format " << c.format;
        copy->UnlockRect();
        copy->Release();
        surface->Release();
        target->Release();
    }
    ASSERT_EQ(mDevice->SetRenderTarget(0, backBuffer), D3D_OK);
    backBuffer->Release();
}

// Runs a table of draws that differ in one condition each. A refused draw returns an error, leaves
// exactly one fault and does not reach the draw hook; a taken one does the reverse.
TEST_F(D3D9DeviceTest, DrawsTheRuntimeWouldRefuseFailAndAreReported)
{
    // Positions come from stream 0 and colours from stream 1, so both streams must be bound and
    // long enough. The element with stream 0xFF ends the list.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, 0, 0}, {1, 0, D3DDECLTYPE_D3DCOLOR, 0, 10, 0},
                                          {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(mDevice->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    IDirect3DVertexBuffer9* positions = nullptr; // 6 vertices of 12 bytes
    IDirect3DVertexBuffer9* colours = nullptr;   // 6 vertices of 4 bytes
    IDirect3DIndexBuffer9* indices = nullptr;    // 6 16-bit indices
    ASSERT_EQ(mDevice->CreateVertexBuffer(72, 0, 0, D3DPOOL_MANAGED, &positions, nullptr), D3D_OK);
    ASSERT_EQ(mDevice->CreateVertexBuffer(24, 0, 0, D3DPOOL_MANAGED, &colours, nullptr), D3D_OK);
    ASSERT_EQ(mDevice->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    ASSERT_EQ(mDevice->SetVertexDeclaration(declaration), D3D_OK);
    ASSERT_EQ(mDevice->SetStreamSource(0, positions, 0, 12), D3D_OK);
    ASSERT_EQ(mDevice->SetIndices(indices), D3D_OK);

    // Each row is self-contained: the loop sets stream 1 and the scene state anew, so rows can be
    // added or reordered.
    struct Case
    {
        const char* fault; // null: the draw is taken
        bool inScene;
        bool coloursBound;
        bool indexed;
        uint32_t first; // start vertex, or start index when indexed
        uint32_t count; // triangles
    };
    // The buffers hold 6 vertices and 6 indices. Starting at vertex 4, one triangle needs vertices
    // 4 to 6; three triangles from 0 need 9; two triangles from index 3 need indices 3 to 8. Each
    // of these runs past the end.
    const Case cases[] = {
        {nullptr, true, true, false, 0, 2},
        {nullptr, true, true, true, 0, 2},
        {"DrawPrimitive outside BeginScene", false, true, false, 0, 1},
        {"DrawIndexedPrimitive outside BeginScene", false, true, true, 0, 1},
        {"DrawPrimitive stream 1 unbound", true, false, false, 0, 1},
        {"DrawPrimitive past the end of stream 0", true, true, false, 4, 1},
        {"DrawPrimitive past the end of stream 0", true, true, false, 0, 3},
        {"DrawIndexedPrimitive past the end of the indices", true, true, true, 3, 2},
    };
    // The draw hook sees each draw taken, with the draw's streams still in the mirror.
    struct Seen
    {
        uint32_t draws = 0;
        IDirect3DVertexBuffer9* stream1 = nullptr;
    } seen;
    // The lambda captures nothing, so its state comes through the user pointer. It reads the
    // mirror during the draw, because the streams may be bound differently afterwards.
    GetConfig().drawHook = [](IDirect3DDevice9* device, void* user) {
        auto* s = static_cast<Seen*>(user);
        ++s->draws;
        s->stream1 = Mirror(device).streams[1].buffer;
    };
    GetConfig().drawUser = &seen;
    for (const Case& c : cases) {
        ClearFaults();
        // The counter runs on over all rows, so each row looks at the difference.
        const uint32_t drawsBefore = seen.draws;
        ASSERT_EQ(mDevice->SetStreamSource(1, c.coloursBound ? colours : nullptr, 0, 4), D3D_OK);
        if (c.inScene) {
            ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        }
        // The 6 is the number of vertices the indices may refer to; first counts indices here and
        // vertices in the plain draw.
        const HRESULT hr = c.indexed ? mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, c.first, c.count)
                                     : mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, c.first, c.count);
        if (c.inScene) {
            ASSERT_EQ(mDevice->EndScene(), D3D_OK);
        }
        const std::string what = c.fault ? c.fault : "taken";
        EXPECT_EQ(hr, c.fault ? D3DERR_INVALIDCALL : D3D_OK) << what;
        // Compares the whole list, so a second fault from the same draw fails the test too.
        EXPECT_EQ(Faults(), c.fault ? std::vector<std::string>{c.fault} : std::vector<std::string>{}) << what;
        EXPECT_EQ(seen.draws - drawsBefore, c.fault ? 0u : 1u) << what;
        if (!c.fault) {
            EXPECT_EQ(seen.stream1, colours);
        }
    }
    // Has to happen before the function returns, as the hook's user pointer refers to the local
    // seen.
    GetConfig().drawHook = nullptr;
    // Unbinds the buffers and the declaration before the test gives up its own references.
    mDevice->SetStreamSource(0, nullptr, 0, 0);
    mDevice->SetStreamSource(1, nullptr, 0, 0);
    mDevice->SetIndices(nullptr);
    mDevice->SetVertexDeclaration(nullptr);
    indices->Release();
    colours->Release();
    positions->Release();
    declaration->Release();
}

// With indexed instancing, stream 0 carries the instance count and stream 1 the number of
// instances that share one element. The length needed in stream 1 follows from both, not from the
// vertex count.
TEST_F(D3D9DeviceTest, InstancedIndexedDrawsReadOneInstanceElementPerInstance)
{
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, 0, 0}, {1, 0, D3DDECLTYPE_D3DCOLOR, 0, 10, 0},
                                          {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(mDevice->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    IDirect3DVertexBuffer9* positions = nullptr; // 3 vertices of 12 bytes
    IDirect3DVertexBuffer9* colours = nullptr;   // 6 instance colours of 4 bytes
    IDirect3DIndexBuffer9* indices = nullptr;    // 3 16-bit indices
    ASSERT_EQ(mDevice->CreateVertexBuffer(36, 0, 0, D3DPOOL_MANAGED, &positions, nullptr), D3D_OK);
    ASSERT_EQ(mDevice->CreateVertexBuffer(24, 0, 0, D3DPOOL_MANAGED, &colours, nullptr), D3D_OK);
    ASSERT_EQ(mDevice->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    ASSERT_EQ(mDevice->SetVertexDeclaration(declaration), D3D_OK);
    ASSERT_EQ(mDevice->SetStreamSource(0, positions, 0, 12), D3D_OK);
    ASSERT_EQ(mDevice->SetStreamSource(1, colours, 0, 4), D3D_OK);
    ASSERT_EQ(mDevice->SetIndices(indices), D3D_OK);
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);

    // The colour buffer has 24 / 4 = 6 elements. Six instances at divisor 1 and twelve at divisor
    // 2 both use exactly six; seven at divisor 1 need one more.
    struct Case
    {
        uint32_t instances;
        uint32_t divisor;
        const char* fault;
    } cases[] = {
        {6, 1, nullptr},                                       // six colours for six instances
        {12, 2, nullptr},                                      // one colour per two instances
        {7, 1, "DrawIndexedPrimitive past the end of stream 1"}, // a seventh colour is missing
    };
    for (const Case& c : cases) {
        ClearFaults();
        // The flag sits in the high bits and the count in the low ones of the same value, so the
        // two are joined by an or.
        ASSERT_EQ(mDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | c.instances), D3D_OK);
        ASSERT_EQ(mDevice->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | c.divisor), D3D_OK);
        const HRESULT hr = mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1);
        EXPECT_EQ(hr, c.fault ? D3DERR_INVALIDCALL : D3D_OK) << c.instances;
        EXPECT_EQ(Faults(), c.fault ? std::vector<std::string>{c.fault} : std::vector<std::string>{});
        if (!c.fault) {
            // Checked only for draws that were taken.
            EXPECT_EQ(Mirror(mDevice).lastDrawInstances, c.instances);
        }
    }
    uint32_t setting = 0;
    ASSERT_EQ(mDevice->GetStreamSourceFreq(1, &setting), D3D_OK);
    // The last row left divisor 1 here. Its draw was refused, but the frequency settings
    // themselves had been accepted.
    EXPECT_EQ(setting, D3DSTREAMSOURCE_INSTANCEDATA | 1u);

    ClearFaults();
    // Refused for the instancing alone: the scene is open, both streams are bound and three
    // vertices would fit.
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(Faults(), std::vector<std::string>{"DrawPrimitive with instanced streams"});

    // Refused settings leave the stream's setting as it was.
    struct Refused
    {
        uint32_t stream;
        uint32_t setting;
        const char* fault;
    } refused[] = {
        {0, D3DSTREAMSOURCE_INSTANCEDATA | 1, "SetStreamSourceFreq 0 with instance data on stream 0"},
        {1, D3DSTREAMSOURCE_INSTANCEDATA | D3DSTREAMSOURCE_INDEXEDDATA | 1,
         "SetStreamSourceFreq 1 with both indexed and instance data"},
        {0, D3DSTREAMSOURCE_INDEXEDDATA, "SetStreamSourceFreq 0 with a count of 0"},
    };
    for (const Refused& r : refused) {
        ClearFaults();
        EXPECT_EQ(mDevice->SetStreamSourceFreq(r.stream, r.setting), D3DERR_INVALIDCALL);
        EXPECT_EQ(Faults(), std::vector<std::string>{r.fault});
    }
    // Two of the refused calls were aimed at stream 0, yet it keeps the indexed data flag and the
    // count of 7 from the last row above.
    EXPECT_EQ(Mirror(mDevice).streams[0].frequency, D3DSTREAMSOURCE_INDEXEDDATA | 7u);

    // Back to plain data: a plain indexed draw reads three vertices from each stream.
    ASSERT_EQ(mDevice->SetStreamSourceFreq(0, 1), D3D_OK);
    // Both streams must go back to 1, or the next draw would still count as instanced. It then
    // needs three of the six colours and is taken as one instance.
    ASSERT_EQ(mDevice->SetStreamSourceFreq(1, 1), D3D_OK);
    ClearFaults();
    EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3D_OK);
    EXPECT_EQ(Mirror(mDevice).lastDrawInstances, 1u);
    ASSERT_EQ(mDevice->EndScene(), D3D_OK);

    mDevice->SetStreamSource(0, nullptr, 0, 0);
    mDevice->SetStreamSource(1, nullptr, 0, 0);
    mDevice->SetIndices(nullptr);
    mDevice->SetVertexDeclaration(nullptr);
    indices->Release();
    colours->Release();
    positions->Release();
    declaration->Release();
}

// The stores go straight through a pointer, so no call sees them happen. The test looks for the
// faults only after the locks have ended.
TEST_F(D3D9DeviceTest, WritesThroughReadOnlyLocksAreReported)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(mDevice->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    void* bytes = nullptr;
    D3DLOCKED_RECT r;

    // Reading through a read-only lock and writing through a writable one are fine.
    ASSERT_EQ(buffer->Lock(0, 0, &bytes, D3DLOCK_READONLY), D3D_OK);
    buffer->Unlock();
    ASSERT_EQ(buffer->Lock(0, 0, &bytes, 0), D3D_OK);
    static_cast<uint8_t*>(bytes)[3] = 7;
    buffer->Unlock();
    ASSERT_EQ(texture->LockRect(0, &r, nullptr, 0), D3D_OK);
    static_cast<uint8_t*>(r.pBits)[0] = 7;
    texture->UnlockRect(0);
    // Shows that permitted use leaves no fault, so the two faults expected at the end come from
    // the writes below.
    EXPECT_TRUE(Faults().empty());

    // Locks bytes 16 to 31 only, so a write has to be noticed in a partial lock as well.
    ASSERT_EQ(buffer->Lock(16, 16, &bytes, D3DLOCK_READONLY), D3D_OK);
    static_cast<uint8_t*>(bytes)[0] = 1;
    buffer->Unlock();
    ASSERT_EQ(texture->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
    static_cast<uint8_t*>(r.pBits)[5] = 1;
    texture->UnlockRect(0);
    // One fault for each lock, in the order of the unlocks. The text describes the resource by
    // size, format number and reference count, and changes to that description show up here.
    EXPECT_EQ(Faults(), (std::vector<std::string>{"write through a read-only lock of vertex buffer 64 bytes",
                                                  "write through a read-only lock of texture 4x4 fmt 21 refs 1"}));
    texture->Release();
    buffer->Release();
}

// Checks the budget as resources come and go: what is live counts against it, the device's own
// surfaces included, and a release gives the memory back.
TEST_F(D3D9DeviceTest, ResourcesBeyondTheVideoMemoryAreRefused)
{
    // Back buffer and depth surface take 64 * 32 * 4 = 8192 bytes each, so 20480 in total leaves
    // 4096 for the test. If the two were not counted, the refusals below would not happen.
    GetConfig().videoMemory = 4096 + 64 * 32 * 4 * 2; // the implicit surfaces and 4 KiB
    IDirect3DVertexBuffer9* a = nullptr;
    IDirect3DVertexBuffer9* b = nullptr;
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(mDevice->CreateVertexBuffer(3000, 0, 0, D3DPOOL_MANAGED, &a, nullptr), D3D_OK);
    // After the first 3000 bytes only 1096 are free. The 32 x 32 texture that follows needs 4096
    // and does not fit either.
    EXPECT_EQ(mDevice->CreateVertexBuffer(2000, 0, 0, D3DPOOL_MANAGED, &b, nullptr), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(mDevice->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    // The sum must not be taken in 32 bits: 16384 + 3000 + 0xFFFFFF00 would wrap round to 19128,
    // which looks as if it fitted into 20480.
    EXPECT_EQ(mDevice->CreateVertexBuffer(0xFFFFFF00u, 0, 0, D3DPOOL_MANAGED, &b, nullptr), D3DERR_OUTOFVIDEOMEMORY);
    a->Release();
    // Fits now because the 3000 bytes were given back: 2000 of the 4096 are used.
    ASSERT_EQ(mDevice->CreateVertexBuffer(2000, 0, 0, D3DPOOL_MANAGED, &b, nullptr), D3D_OK);
    b->Release();
}

// Takes away the obstacles to a Reset one after the other, so each refusal has a single known
// cause: first a live default pool buffer, then a held reference to the back buffer.
TEST_F(D3D9DeviceTest, ResetRefusesWhileDefaultPoolResourcesLiveAndKeepsManagedOnes)
{
    IDirect3DTexture9* managed = nullptr;
    IDirect3DVertexBuffer9* dynamic = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    ASSERT_EQ(mDevice->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &dynamic,
                                          nullptr),
              D3D_OK);
    D3DLOCKED_RECT r;
    ASSERT_EQ(managed->LockRect(0, &r, nullptr, 0), D3D_OK);
    static_cast<uint8_t*>(r.pBits)[0] = 42;
    managed->UnlockRect(0);
    ASSERT_EQ(mDevice->SetTexture(0, managed), D3D_OK);

    EXPECT_EQ(mDevice->Reset(&mParams), D3DERR_INVALIDCALL);
    // Taken while the dynamic buffer still lives, so that this reference is the only obstacle left
    // once the buffer is released.
    IDirect3DSurface9* rt = nullptr;
    mDevice->GetRenderTarget(0, &rt);
    dynamic->Release();
    EXPECT_EQ(mDevice->Reset(&mParams), D3DERR_INVALIDCALL) << "an outside reference to the back buffer";
    rt->Release();
    // A new width, so that the viewport check below can tell the new back buffer from the old one.
    mParams.BackBufferWidth = 128;
    ASSERT_EQ(mDevice->Reset(&mParams), D3D_OK);
    EXPECT_EQ(Mirror(mDevice).textures[0], nullptr) << "Reset unbinds";
    EXPECT_EQ(Mirror(mDevice).viewport.Width, 128u);
    // The texture was unbound by the Reset, but its memory and the byte written before must still
    // be there.
    ASSERT_EQ(managed->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<uint8_t*>(r.pBits)[0], 42);
    managed->UnlockRect(0);
    managed->Release();
}

// Walks through the whole cycle from loss to recovery with all counts scripted, in the order a
// render loop would see it.
TEST_F(D3D9DeviceTest, DeviceLossIsScripted)
{
    // The second Present reports the loss, the next two polls still answer lost, and the first
    // Reset after that fails once.
    GetConfig().presentLostOn = 2;
    GetConfig().lostPolls = 2;
    GetConfig().resetFailures = 1;
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // A Reset while the device is still lost fails without using up anything: one more lost poll
    // follows, and the scripted reset failure is still to come.
    EXPECT_EQ(mDevice->Reset(&mParams), D3DERR_DEVICELOST);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // The third poll. Both lost answers are spent, so the device may now be reset.
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(mDevice->Reset(&mParams), D3DERR_DEVICELOST) << "one scripted reset failure";
    EXPECT_EQ(mDevice->Reset(&mParams), D3D_OK);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3D_OK);
    // The scripted loss strikes once; presenting works again after the Reset.
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// Scripted failures count the calls of a given name, hit the chosen one and then step aside, so
// the same call made again succeeds.
TEST_F(D3D9DeviceTest, NthCreateOrLockFails)
{
    // The name Create covers CreateVertexBuffer. No result is given here, and the call then fails
    // with E_OUTOFMEMORY; the lock below names its own.
    FailNth("Create", 2);
    FailNth("VB.Lock", 1, D3DERR_INVALIDCALL);
    IDirect3DVertexBuffer9* a = nullptr;
    IDirect3DVertexBuffer9* b = nullptr;
    EXPECT_EQ(mDevice->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &a, nullptr), D3D_OK);
    EXPECT_EQ(mDevice->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &b, nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(mDevice->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &b, nullptr), D3D_OK);
    void* p = nullptr;
    EXPECT_EQ(a->Lock(0, 0, &p, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(a->Lock(0, 0, &p, 0), D3D_OK);
    // Offset 8 plus 16 bytes ends at 24 in a buffer of 16. It is refused by the range check, not
    // by the script, which is already used up.
    EXPECT_EQ(a->Lock(8, 16, &p, 0), D3DERR_INVALIDCALL) << "beyond the end";
    a->Unlock();
    a->Release();
    b->Release();
}

// The mirror holds the current state and the log the calls that led to it. Reading either adds
// nothing to the log, so its size stays at three below.
TEST_F(D3D9DeviceTest, MirrorAndCallLogFollowTheDevice)
{
    ClearCallLog();
    mDevice->SetRenderState(D3DRS_CULLMODE, 1);
    mDevice->SetSamplerState(3, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
    const float c[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Two registers of four floats from register 10 on, so the last float, 8, lands in register
    // 11, component 3.
    mDevice->SetVertexShaderConstantF(10, c, 2);
    EXPECT_EQ(Mirror(mDevice).renderStates[D3DRS_CULLMODE], 1u);
    EXPECT_EQ(Mirror(mDevice).samplerStates[3][D3DSAMP_MAGFILTER], D3DTEXF_ANISOTROPIC);
    EXPECT_EQ(Mirror(mDevice).vertexConstants[11][3], 8.0f);
    ASSERT_EQ(CallLog().size(), 3u);
    EXPECT_EQ(CallLog()[0].name, "SetRenderState");
    EXPECT_EQ(CallLog()[0].args, (std::vector<uint64_t>{D3DRS_CULLMODE, 1}));
    // Registers 255 and 256 are asked for, and 255 is the last one.
    EXPECT_EQ(mDevice->SetVertexShaderConstantF(255, c, 2), D3DERR_INVALIDCALL);
}

// The device keeps the ramp's 16-bit entries exactly as given and counts how often it was set.
TEST_F(D3D9DeviceTest, GammaRampIsKeptAndEvictionsAreCounted)
{
    D3DGAMMARAMP ramp{};
    mDevice->GetGammaRamp(0, &ramp);
    // A new device starts with the identity ramp, where entry i is i * 257: 65535 for 255 and
    // 32896 for 128.
    EXPECT_EQ(ramp.red[255], 0xFFFF);
    EXPECT_EQ(ramp.blue[128], 128 * 257);
    EXPECT_EQ(Mirror(mDevice).gammaRampSets, 0u);

    // Small values that fill only the low byte, so a ramp cut down to its high bytes would read
    // back as zeros.
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t(255 - i);
    mDevice->SetGammaRamp(0, 0, &ramp);
    mDevice->SetGammaRamp(1, 0, &ramp); // no such swap chain: ignored
    // One, not two: the call for swap chain 1 neither counts nor fails loudly.
    EXPECT_EQ(Mirror(mDevice).gammaRampSets, 1u);
    D3DGAMMARAMP back{};
    mDevice->GetGammaRamp(0, &back);
    EXPECT_EQ(back.green[0], 255);
    EXPECT_EQ(back.blue[200], 55);

    EXPECT_EQ(mDevice->EvictManagedResources(), D3D_OK);
    EXPECT_EQ(mDevice->EvictManagedResources(), D3D_OK);
    EXPECT_EQ(Mirror(mDevice).evictCount, 2u);
}

// SetLOD returns the level that was set before, so each return value checks the previous call, and
// GetLOD checks the current one.
TEST_F(D3D9DeviceTest, TextureLevelOfDetailIsClampedAndManagedOnly)
{
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(16, 16, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    EXPECT_EQ(managed->SetLOD(1), 0u);
    EXPECT_EQ(managed->GetLOD(), 1u);
    // Levels 0 to 2 exist, so 9 becomes 2, while the return value is still the 1 from before.
    EXPECT_EQ(managed->SetLOD(9), 1u);
    EXPECT_EQ(managed->GetLOD(), 2u) << "clamped to the last of three levels";
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                     nullptr),
              D3D_OK);
    EXPECT_EQ(target->SetLOD(2), 0u);
    EXPECT_EQ(target->GetLOD(), 0u);
    target->Release();
    managed->Release();
}

// The interface is created anew after the config has changed, so the test holds whether the set is
// read at creation or at each query.
TEST(D3D9Adapters, SurfaceFormatQueriesAnswerFromTheirOwnSet)
{
    ResetConfig();
    // Codes of this kind store their first letter in the lowest byte.
    const D3DFORMAT inst = D3DFORMAT(0x54534E49); // "INST"
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_SURFACE, inst),
              D3DERR_NOTAVAILABLE);
    d3d->Release();
    GetConfig().adapters[0].surfaceFormats.insert(inst);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_SURFACE, inst), D3D_OK);
    d3d->Release();
    // Removes the added format again, as this test has no fixture to do it.
    ResetConfig();
}

// A leak is what the caller still holds when the device goes; what only the device's bindings held
// is let go with it and not reported.
TEST_F(D3D9DeviceTest, ReleasingTheDeviceReportsLeaksAndLeavesThemUsable)
{
    IDirect3DIndexBuffer9* leaked = nullptr;
    ASSERT_EQ(mDevice->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &leaked, nullptr), D3D_OK);
    IDirect3DTexture9* bound = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bound, nullptr), D3D_OK);
    mDevice->SetTexture(0, bound);
    bound->Release(); // the binding keeps it alive until the device goes
    // Returns 0 although a buffer is still out, so resources do not keep the device alive through
    // its count.
    EXPECT_EQ(mDevice->Release(), 0u);
    // Keeps TearDown from releasing the device again.
    mDevice = nullptr;
    ASSERT_EQ(LeakReport().size(), 1u);
    EXPECT_EQ(LeakReport()[0], "index buffer 12 bytes");
    void* p = nullptr;
    // The buffer has outlived its device, and its memory must still be there for the Lock, the
    // Unlock and the final Release.
    EXPECT_EQ(leaked->Lock(0, 0, &p, 0), D3D_OK);
    leaked->Unlock();
    leaked->Release();
}

// Follows an event query from its creation to its release after the device, with the number of
// unanswered polls fixed by the config.
TEST_F(D3D9DeviceTest, EventQueryAnswersAfterTheScriptedPendingPolls)
{
    // The pending polls are a script of the recording back end, which has no occlusion queries.
    mDevice->Release();
    mDevice = nullptr;
    // Must be set before CreateDevice, which is why the fixture's device is released and another
    // one made from the same interface.
    GetConfig().renderer = eRenderer::kRecord;
    ASSERT_EQ(mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &mParams, &mDevice),
              D3D_OK);
    // A null output asks only whether the type is supported and creates no object; the leak report
    // at the end accordingly lists a single query.
    EXPECT_EQ(mDevice->CreateQuery(D3DQUERYTYPE_EVENT, nullptr), D3D_OK); // supported
    IDirect3DQuery9* other = nullptr;
    EXPECT_EQ(mDevice->CreateQuery(D3DQUERYTYPE(9), &other), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(other, nullptr);

    // The two polls that count are the valid ones after Issue. The calls refused for a missing
    // Issue or a short buffer use up none of them.
    GetConfig().queryPendingPolls = 2;
    IDirect3DQuery9* q = nullptr;
    ASSERT_EQ(mDevice->CreateQuery(D3DQUERYTYPE_EVENT, &q), D3D_OK);
    EXPECT_EQ(q->GetType(), D3DQUERYTYPE_EVENT);
    EXPECT_EQ(q->GetData(nullptr, 0, D3DGETDATA_FLUSH), D3DERR_INVALIDCALL) << "not issued";
    EXPECT_EQ(q->Issue(D3DISSUE_BEGIN), D3DERR_INVALIDCALL) << "an event has no beginning";
    ASSERT_EQ(q->Issue(D3DISSUE_END), D3D_OK);
    // Neither true nor false as the API writes them, so it shows whether GetData touched the
    // variable.
    BOOL reached = 7;
    EXPECT_EQ(q->GetData(&reached, 2, D3DGETDATA_FLUSH), D3DERR_INVALIDCALL) << "too small for the BOOL";
    // A poll without a buffer counts as the first of the two; the next one, with a buffer, is the
    // second.
    EXPECT_EQ(q->GetData(nullptr, 0, D3DGETDATA_FLUSH), S_FALSE);
    EXPECT_EQ(q->GetData(&reached, sizeof reached, D3DGETDATA_FLUSH), S_FALSE);
    EXPECT_EQ(reached, 7) << "untouched while pending";
    EXPECT_EQ(q->GetData(&reached, sizeof reached, D3DGETDATA_FLUSH), S_OK);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(q->GetData(nullptr, 0, 0), S_OK) << "stays reached";
    const auto polls = CallsNamed("Query.GetData");
    ASSERT_FALSE(polls.empty());
    // Pointer, size and flags of the last poll, all zero.
    EXPECT_EQ(polls.back().args, (std::vector<uint64_t>{0, 0, 0}));

    // Issuing again re-arms it; a lost device answers with the loss instead of spinning.
    ASSERT_EQ(q->Issue(D3DISSUE_END), D3D_OK);
    // Done right after the second Issue, so no pending poll has been spent when GetData is asked.
    LoseDevice(mDevice);
    EXPECT_EQ(q->GetData(nullptr, 0, D3DGETDATA_FLUSH), D3DERR_DEVICELOST);

    // Queries are counted objects: one still held when the device goes is reported.
    EXPECT_EQ(q->AddRef(), 2u);
    EXPECT_EQ(q->Release(), 1u);
    EXPECT_EQ(mDevice->Release(), 0u);
    mDevice = nullptr;
    ASSERT_EQ(LeakReport().size(), 1u);
    EXPECT_EQ(LeakReport()[0], "event query refs 1");
    // The query can still be released after its device has gone.
    EXPECT_EQ(q->Release(), 0u);
}

// Vertex and pixel shaders have separate register files for integers and booleans, and each is
// checked through the mirror as well as through its getter.
TEST_F(D3D9DeviceTest, IntegerAndBooleanConstantsAreMirroredAndReadBack)
{
    ClearCallLog();
    // From register 14 on, the first four go to 14 and the others to 15, so -5 is the first
    // component of 15. The pixel call starts at the fifth value and puts the same -5 into register
    // 0.
    const int32_t ints[8] = {1, 2, 3, 4, -5, 6, 7, 8};
    // The 5 stands for any nonzero value. It reaches vertex register 15 and pixel register 3.
    const BOOL bools[3] = {1, 0, 5};
    ASSERT_EQ(mDevice->SetVertexShaderConstantI(14, ints, 2), D3D_OK);
    ASSERT_EQ(mDevice->SetPixelShaderConstantI(0, ints + 4, 1), D3D_OK);
    ASSERT_EQ(mDevice->SetVertexShaderConstantB(13, bools, 3), D3D_OK);
    ASSERT_EQ(mDevice->SetPixelShaderConstantB(2, bools + 1, 2), D3D_OK);
    EXPECT_EQ(Mirror(mDevice).vertexIntegers[15][0], -5);
    EXPECT_EQ(Mirror(mDevice).pixelIntegers[0][3], 8);
    EXPECT_EQ(Mirror(mDevice).vertexIntegers[0][0], 0) << "the pixel file is separate";
    EXPECT_EQ(Mirror(mDevice).vertexBooleans[15], 1) << "a nonzero BOOL is stored as 1";
    EXPECT_EQ(Mirror(mDevice).pixelBooleans[3], 1);
    int32_t back[8] = {};
    ASSERT_EQ(mDevice->GetVertexShaderConstantI(14, back, 2), D3D_OK);
    EXPECT_EQ(std::memcmp(back, ints, sizeof ints), 0);
    BOOL b[3] = {9, 9, 9};
    ASSERT_EQ(mDevice->GetVertexShaderConstantB(13, b, 3), D3D_OK);
    // Packs the three values into one number: 1, 0 and 1 give 101. The 5 has to come back as 1,
    // and a value left at 9 would show.
    EXPECT_EQ(b[0] + b[1] * 10 + b[2] * 100, 101);
    ASSERT_EQ(mDevice->GetPixelShaderConstantB(2, b, 2), D3D_OK);
    // The read before this one left 0 here, so the 1 must come from the pixel file.
    EXPECT_EQ(b[1], 1);
    ASSERT_EQ(mDevice->GetPixelShaderConstantI(0, back, 1), D3D_OK);
    EXPECT_EQ(back[0], -5);

    const auto sets = CallsNamed("SetVertexShaderConstantI");
    ASSERT_EQ(sets.size(), 1u);
    // A pointer is logged as a number, so the address is compared and not the integers behind it.
    EXPECT_EQ(sets[0].args, (std::vector<uint64_t>{14, Arg(ints), 2}));
    EXPECT_EQ(CountCalls("SetPixelShaderConstantB"), 1u);

    // Sixteen registers of each kind; nothing is written past them.
    EXPECT_EQ(mDevice->SetVertexShaderConstantI(15, ints, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->SetPixelShaderConstantB(16, bools, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->GetPixelShaderConstantI(16, back, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->SetVertexShaderConstantB(0, nullptr, 1), D3DERR_INVALIDCALL);
    // The refused call covered registers 15 and 16. Register 15 is in range but must not be
    // written either; it would hold 1 otherwise.
    EXPECT_EQ(Mirror(mDevice).vertexIntegers[15][0], -5);

    // A reset clears them.
    ASSERT_EQ(mDevice->Reset(&mParams), D3D_OK);
    EXPECT_EQ(Mirror(mDevice).vertexIntegers[15][0], 0);
    EXPECT_EQ(Mirror(mDevice).vertexBooleans[15], 0);
}

// Queries on an adapter answer from its config entry, so a test can add a second card with its own
// identity and gaps.
TEST(D3D9Adapters, AdaptersAreConfigurable)
{
    ResetConfig();
    AdapterConfig second = DefaultAdapter();
    second.identifier.VendorId = 0x1002;
    second.identifier.DeviceId = 0x4742;
    // Makes GetDeviceCaps fail for this adapter only, while its identifier can still be read.
    second.halCapsReadable = false;
    GetConfig().adapters.push_back(second);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->GetAdapterCount(), 2u);
    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3D_OK);
    EXPECT_EQ(id.VendorId, 0x1002u);
    D3DCAPS9 caps;
    EXPECT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_NOTAVAILABLE);
    // Adapter 1 has its own monitor handle, and an index past the last adapter gives null.
    EXPECT_EQ(d3d->GetAdapterMonitor(1), reinterpret_cast<void*>(uintptr_t(0x10002)));
    EXPECT_EQ(d3d->GetAdapterMonitor(2), nullptr);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), 6u);
    D3DDISPLAYMODE m;
    // Modes are counted from 0, so 5 is the last of the six.
    ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_R5G6B5, 5, &m), D3D_OK);
    EXPECT_EQ(m.Width, 1024u);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5), D3D_OK);
    // The same format passes without this usage flag, so the answer depends on the usage and not
    // on the format alone.
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE,
                                     D3DFMT_DXT5),
              D3DERR_NOTAVAILABLE);
    // The depth formats read as textures, as renderers probe for them; not as colour targets.
    for (D3DFORMAT f : {D3DFMT_INTZ, D3DFMT_DF16, D3DFMT_DF24, D3DFMT_RAWZ}) {
        EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, f),
                  D3D_OK)
            << f;
        EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, f), D3D_OK) << f;
        EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, f),
                  D3DERR_NOTAVAILABLE)
            << f;
    }
    d3d->Release();
    // From here on Direct3DCreate9 gives no interface at all, so the one in use is released first.
    GetConfig().available = false;
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    ResetConfig();
}

} // namespace

namespace {

// Creates a system memory surface and fills it row by row. The caller owns the returned reference;
// null means the creation failed. An empty list leaves the contents alone, otherwise it must hold
// w * h values. Only formats of 4 bytes per pixel fit.
IDirect3DSurface9* Surface(IDirect3DDevice9* device, uint32_t w, uint32_t h, D3DFORMAT format,
                           const std::vector<uint32_t>& pixels)
{
    IDirect3DSurface9* s = nullptr;
    if (device->CreateOffscreenPlainSurface(w, h, format, D3DPOOL_SYSTEMMEM, &s, nullptr) != D3D_OK)
        return nullptr;
    D3DLOCKED_RECT r;
    s->LockRect(&r, nullptr, 0);
    // The pixel list is packed without gaps while the surface has a pitch, so each row is copied
    // by itself.
    for (uint32_t y = 0; y < h && !pixels.empty(); ++y)
        std::memcpy(static_cast<uint8_t*>(r.pBits) + y * r.Pitch, &pixels[y * w], w * 4);
    s->UnlockRect();
    return s;
}

// The reverse of Surface: copies the rows into a packed list without padding, so that pixel (x, y)
// is at y * w + x. The surface must not be locked at the time.
std::vector<uint32_t> Pixels(IDirect3DSurface9* s, uint32_t w, uint32_t h)
{
    std::vector<uint32_t> out(w * h);
    D3DLOCKED_RECT r;
    s->LockRect(&r, nullptr, D3DLOCK_READONLY);
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(&out[y * w], static_cast<uint8_t*>(r.pBits) + y * r.Pitch, w * 4);
    s->UnlockRect();
    return out;
}

} // namespace

// Covers scaling, copying a part, and the calls that are refused: different formats, a rectangle
// beyond the surface or without area, and a copy onto itself with overlap.
TEST_F(D3D9DeviceTest, StretchRectCopiesRectanglesPointSampled)
{
    // 2 x 2 source; the whole of it onto a 4 x 4 destination doubles every pixel.
    IDirect3DSurface9* a = Surface(mDevice, 2, 2, D3DFMT_A8R8G8B8, {1, 2, 3, 4});
    IDirect3DSurface9* b = Surface(mDevice, 4, 4, D3DFMT_A8R8G8B8, {});
    ASSERT_TRUE(a && b);
    ASSERT_EQ(mDevice->StretchRect(a, nullptr, b, nullptr, 1), D3D_OK);
    EXPECT_EQ(Pixels(b, 4, 4), (std::vector<uint32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
    // One pixel into one corner, the rest kept.
    const RECT from{1, 1, 2, 2}, to{3, 0, 4, 1};
    // Source pixel (1, 1), which holds 4, goes to (3, 0). Its left neighbour must keep the 2 from
    // the first copy.
    ASSERT_EQ(mDevice->StretchRect(a, &from, b, &to, 0), D3D_OK);
    EXPECT_EQ(Pixels(b, 4, 4)[3], 4u);
    EXPECT_EQ(Pixels(b, 4, 4)[2], 2u);

    IDirect3DSurface9* other = Surface(mDevice, 2, 2, D3DFMT_X8R8G8B8, {});
    // The first is three columns wide on a surface of two; the second has equal left and right
    // edges and so no area.
    const RECT outside{0, 0, 3, 2}, empty{1, 1, 1, 2};
    EXPECT_EQ(mDevice->StretchRect(a, nullptr, other, nullptr, 0), D3DERR_INVALIDCALL); // formats differ
    EXPECT_EQ(mDevice->StretchRect(a, &outside, b, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->StretchRect(a, &empty, b, nullptr, 0), D3DERR_INVALIDCALL);
    // Columns 0 to 1 and 1 to 2 share column 1.
    const RECT left{0, 0, 2, 2}, overlapping{1, 0, 3, 2};
    EXPECT_EQ(mDevice->StretchRect(b, &left, b, &overlapping, 0), D3DERR_INVALIDCALL);
    // Two copies that worked and four that were refused; the log takes both.
    EXPECT_EQ(CountCalls("StretchRect"), 6u);
    a->Release();
    b->Release();
    other->Release();
}

// The rectangle starts out as the full back buffer, and a refused one leaves the last good one in
// place.
TEST_F(D3D9DeviceTest, ScissorRectangleIsKeptAndABackwardsOneRefused)
{
    RECT r{};
    ASSERT_EQ(mDevice->GetScissorRect(&r), D3D_OK);
    EXPECT_EQ(r.right, 64); // the back buffer after creation
    EXPECT_EQ(r.bottom, 32);
    const RECT set{4, 2, 20, 10};
    ASSERT_EQ(mDevice->SetScissorRect(&set), D3D_OK);
    // Its left edge, 20, lies beyond its right edge, 4.
    const RECT backwards{20, 2, 4, 10};
    EXPECT_EQ(mDevice->SetScissorRect(&backwards), D3DERR_INVALIDCALL);
    ASSERT_EQ(mDevice->GetScissorRect(&r), D3D_OK);
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 20);
    EXPECT_EQ(r.bottom, 10);
    EXPECT_EQ(compat::d3d9::Mirror(mDevice).scissor.right, 20);
}

TEST_F(D3D9DeviceTest, GetTextureGivesTheBoundTextureWithAReference)
{
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(8, 8, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_INTZ, D3DPOOL_DEFAULT, &t, nullptr), D3D_OK);
    // Starts out as a real pointer, so the null expected for an empty stage must have been written
    // by GetTexture.
    IDirect3DBaseTexture9* out = t;
    ASSERT_EQ(mDevice->GetTexture(13, &out), D3D_OK);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(mDevice->SetTexture(13, t), D3D_OK);
    ASSERT_EQ(mDevice->GetTexture(13, &out), D3D_OK);
    EXPECT_EQ(out, t);
    // The count goes from 1 to 2 and back. The binding to stage 13 does not appear in it, although
    // it does keep a texture alive.
    EXPECT_EQ(out->Release(), 1u); // GetTexture added one: back to the creator's
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(t->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Format, D3DFMT_INTZ);
    EXPECT_EQ(mDevice->GetTexture(99, &out), D3DERR_INVALIDCALL);
    ASSERT_EQ(mDevice->SetTexture(13, nullptr), D3D_OK);
    t->Release();
}

// The code is in the adapter's default surface set. Erasing it imitates a card without the
// feature, seen through an interface created afterwards.
TEST(D3D9Adapters, TheDepthBoundsCodeIsListedByDefaultAndCanBeTakenAway)
{
    ResetConfig();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_SURFACE, D3DFMT_NVDB), D3D_OK);
    d3d->Release();
    GetConfig().adapters[0].surfaceFormats.erase(D3DFMT_NVDB);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_SURFACE, D3DFMT_NVDB),
              D3DERR_NOTAVAILABLE);
    d3d->Release();
    ResetConfig();
}

// Some render and sampler states are also used to pass codes and raw float bits. They must be kept
// bit for bit, without a range check or a conversion.
TEST_F(D3D9DeviceTest, TheMirrorKeepsTheDepthBoundsStatesAndTheFetchCodes)
{
    // "NVDB" in state 180 with the bounds as float bits in 182 and 183; "GET4" and "GET1" in
    // sampler state 8.
    const uint32_t zmin = 0x3F000000, zmax = 0x3F400000;
    ASSERT_EQ(mDevice->SetRenderState(D3DRS_ADAPTIVETESS_X, D3DFMT_NVDB), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderState(D3DRS_ADAPTIVETESS_Z, zmin), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderState(D3DRS_ADAPTIVETESS_W, zmax), D3D_OK);
    uint32_t value = 0;
    mDevice->GetRenderState(D3DRS_ADAPTIVETESS_X, &value);
    // The letters N, V, D, B from the lowest byte up.
    EXPECT_EQ(value, 0x4244564Eu);
    mDevice->GetRenderState(D3DRS_ADAPTIVETESS_Z, &value);
    EXPECT_EQ(value, zmin);
    mDevice->GetRenderState(D3DRS_ADAPTIVETESS_W, &value);
    EXPECT_EQ(value, zmax);
    ASSERT_EQ(mDevice->SetSamplerState(13, D3DSAMP_MIPMAPLODBIAS, 0x34544547), D3D_OK);
    // This state normally holds a float, but the code has to stay as the number it was set to.
    EXPECT_EQ(Mirror(mDevice).samplerStates[13][D3DSAMP_MIPMAPLODBIAS], 0x34544547u);
    ASSERT_EQ(mDevice->SetSamplerState(13, D3DSAMP_MIPMAPLODBIAS, 0x31544547), D3D_OK);
    EXPECT_EQ(Mirror(mDevice).samplerStates[13][D3DSAMP_MIPMAPLODBIAS], 0x31544547u);
}

namespace {

// Uses the same setup and teardown as its base, but gives the state block tests a suite name of
// their own.
class D3D9StateBlockTest : public D3D9DeviceTest
{
};

// Sets a first group of states, records them, changes them all and checks that Apply brings them
// back. Then the same block is captured again to show that it replaces what it recorded.
TEST_F(D3D9StateBlockTest, ApplyGivesBackWhatTheBlockRecordedButTheRenderTargets)
{
    IDirect3DTexture9* first = nullptr;
    IDirect3DTexture9* second = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &first, nullptr), D3D_OK);
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &second, nullptr), D3D_OK);
    const D3DVIEWPORT9 scene{0, 0, 64, 32, 0.0f, 1.0f};
    const D3DVIEWPORT9 ui{8, 8, 16, 16, 0.0f, 1.0f};
    const float sceneConstant[4] = {1, 2, 3, 4};
    const float uiConstant[4] = {5, 6, 7, 8};
    mDevice->SetRenderState(D3DRS_ZENABLE, 1);
    mDevice->SetSamplerState(1, D3DSAMP_MAGFILTER, 2);
    mDevice->SetTexture(0, first);
    mDevice->SetViewport(&scene);
    mDevice->SetVertexShaderConstantF(3, sceneConstant, 1);

    IDirect3DStateBlock9* block = nullptr;
    // The block is filled at creation, without a separate Capture.
    ASSERT_EQ(mDevice->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
    ASSERT_NE(block, nullptr);

    // What the UI changes in between, a render target among them.
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(mDevice->CreateOffscreenPlainSurface(64, 32, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    mDevice->SetRenderState(D3DRS_ZENABLE, 0);
    mDevice->SetSamplerState(1, D3DSAMP_MAGFILTER, 1);
    mDevice->SetTexture(0, second);
    mDevice->SetViewport(&ui);
    mDevice->SetVertexShaderConstantF(3, uiConstant, 1);
    // Set after the block was made, so Apply would have to unbind it if render targets were
    // recorded.
    mDevice->SetRenderTarget(1, target);

    ASSERT_EQ(block->Apply(), D3D_OK);
    // A reference to the live mirror: the checks after the second Apply see the new values without
    // asking for it again.
    const DeviceMirror& m = Mirror(mDevice);
    EXPECT_EQ(m.renderStates[D3DRS_ZENABLE], 1u);
    EXPECT_EQ(m.samplerStates[1][D3DSAMP_MAGFILTER], 2u);
    EXPECT_EQ(m.textures[0], first);
    EXPECT_EQ(m.viewport.X, 0u);
    EXPECT_EQ(m.viewport.Width, 64u);
    EXPECT_EQ(m.vertexConstants[3][3], 4.0f);
    EXPECT_EQ(m.renderTargets[1], target) << "render targets are not part of the block";

    // Captured anew, the block gives back the later states.
    mDevice->SetRenderState(D3DRS_ZENABLE, 0);
    mDevice->SetTexture(0, second);
    ASSERT_EQ(block->Capture(), D3D_OK);
    // Moves away from the captured states, since an Apply over equal ones would prove nothing.
    mDevice->SetRenderState(D3DRS_ZENABLE, 1);
    mDevice->SetTexture(0, nullptr);
    ASSERT_EQ(block->Apply(), D3D_OK);
    EXPECT_EQ(m.renderStates[D3DRS_ZENABLE], 0u);
    EXPECT_EQ(m.textures[0], second);
    EXPECT_EQ(CountCalls("StateBlock.Capture"), 1u);
    EXPECT_EQ(CountCalls("StateBlock.Apply"), 2u);

    // Unbinds the target and the texture before the references are given up.
    mDevice->SetRenderTarget(1, nullptr);
    mDevice->SetTexture(0, nullptr);
    target->Release();
    first->Release();
    second->Release();
    block->Release();
}

// Follows a texture whose last holder is the state block: it lives on, can be bound again by
// Apply, and goes away with the block.
TEST_F(D3D9StateBlockTest, TheBlockHoldsItsObjectsAndMustGoBeforeAReset)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    mDevice->SetTexture(2, texture);
    IDirect3DStateBlock9* block = nullptr;
    ASSERT_EQ(mDevice->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
    // Taken while both the block and the texture are alive; the later counts are compared with it.
    const size_t live = LiveObjectCount(mDevice);
    mDevice->SetTexture(2, nullptr);
    texture->Release();
    EXPECT_EQ(LiveObjectCount(mDevice), live) << "the block still holds the texture";
    EXPECT_EQ(mDevice->Reset(&mParams), D3DERR_INVALIDCALL) << "a live state block";
    ASSERT_EQ(block->Apply(), D3D_OK);
    // The test gave up its own reference earlier, so the pointer is good only because the block,
    // and now the binding, still hold the texture.
    EXPECT_EQ(Mirror(mDevice).textures[2], texture);
    // Drops the binding made by Apply, so that releasing the block gives up the last hold on the
    // texture and the count can fall by two.
    mDevice->SetTexture(2, nullptr);
    block->Release();
    EXPECT_EQ(LiveObjectCount(mDevice), live - 2) << "the block and its texture are gone";
    EXPECT_EQ(mDevice->Reset(&mParams), D3D_OK);
}

TEST_F(D3D9StateBlockTest, OtherKindsAndScriptedFailuresAreRefused)
{
    // An invalid pointer that is never followed; it only shows that a refused creation sets the
    // output to null.
    IDirect3DStateBlock9* block = reinterpret_cast<IDirect3DStateBlock9*>(1);
    EXPECT_EQ(mDevice->CreateStateBlock(D3DSBT_PIXELSTATE, &block), D3DERR_INVALIDCALL);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(mDevice->CreateStateBlock(D3DSBT_ALL, nullptr), D3DERR_INVALIDCALL);
    FailNth("CreateStateBlock", 1);
    // The scripted failure hits this call only, and the creation right after it succeeds.
    EXPECT_EQ(mDevice->CreateStateBlock(D3DSBT_ALL, &block), E_OUTOFMEMORY);
    ASSERT_EQ(mDevice->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
    FailNth("StateBlock.Apply", 1);
    // Changed after the block was made, so the check below can tell whether the failed Apply
    // touched the state.
    mDevice->SetRenderState(D3DRS_ZENABLE, 0);
    EXPECT_EQ(block->Apply(), E_OUTOFMEMORY);
    EXPECT_EQ(Mirror(mDevice).renderStates[D3DRS_ZENABLE], 0u) << "a failed apply changes nothing";
    block->Release();
}

} // namespace
