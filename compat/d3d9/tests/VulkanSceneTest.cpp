// Small scenes drawn through the Vulkan back end and read back, each against an expectation
// worked out apart from the code: by hand, or by the Python scripts in tests/data over the
// same vertices.
#include "testing/paths/TestPaths.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/d3dx9.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using compat::d3d9::eRenderer;

// The lines a script of tests/data prints for its arguments.
std::vector<std::string> Script(const std::string& script, const std::string& arguments)
{
    // CTest names the data folder; a run by hand finds it through the build's paths file.
    const char* data = std::getenv("QM_TEST_DATA");
    const std::string folder = data ? std::string(data) : QmTest::TestPath("QM_SOURCE_DIR") + "/compat/d3d9/tests/data";
    const std::string command = "/usr/bin/python3 " + folder + "/" + script +
                                " " + arguments;
    std::vector<std::string> lines;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, p)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(line);
    }
    pclose(p);
    return lines;
}

struct Vertex
{
    float x, y, z, w;
    uint32_t colour;
    float u, v;
};

const D3DVERTEXELEMENT9 kElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
};

const char kPassVertex[] = R"(
struct Out { float4 p : POSITION; float4 c : COLOR0; float2 uv : TEXCOORD0; };
Out main(float4 p : POSITION, float4 c : COLOR0, float2 uv : TEXCOORD0)
{
    Out o;
    o.p = p;
    o.c = c;
    o.uv = uv;
    return o;
}
)";

const char kColourPixel[] = "float4 main(float4 c : COLOR0) : COLOR0 { return c; }";
const char kTexturePixel[] = R"(
sampler2D Diffuse : register(s0);
float4 main(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(Diffuse, uv); }
)";

class VulkanScene : public ::testing::Test
{
protected:
    static constexpr uint32_t kSize = 16;

    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        compat::d3d9::GetConfig().renderer = eRenderer::kVulkan;
        mD3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(mD3D, nullptr);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = pp.BackBufferHeight = kSize;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = 1;
        pp.EnableAutoDepthStencil = 1;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &mDevice),
                  D3D_OK)
            << compat::d3d9::RendererLine();
        ASSERT_STREQ(compat::d3d9::RendererOf(mDevice), "vulkan");
        ASSERT_EQ(mDevice->CreateVertexDeclaration(kElements, &mDeclaration), D3D_OK);
        mDevice->SetVertexDeclaration(mDeclaration);
        mDevice->SetRenderState(D3DRS_CULLMODE, 1);
        mDevice->SetRenderState(D3DRS_ZENABLE, 0);
    }

    void TearDown() override
    {
        for (IUnknown9* o : mHeld)
            o->Release();
        if (mDeclaration)
            mDeclaration->Release();
        if (mDevice) {
            EXPECT_EQ(mDevice->Release(), 0u);
        }
        if (mD3D)
            mD3D->Release();
        EXPECT_TRUE(compat::d3d9::LeakReport().empty());
        compat::d3d9::ResetConfig();
    }

    // Compiled code for profile, or empty with the compiler's messages as a failure.
    std::vector<uint32_t> Compile(const char* text, const char* profile)
    {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr = D3DXCompileShader(text, uint32_t(std::strlen(text)), nullptr, nullptr, "main", profile, 0,
                                             &code, &errors, nullptr);
        EXPECT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        std::vector<uint32_t> words;
        if (code) {
            words.resize(code->GetBufferSize() / 4);
            std::memcpy(words.data(), code->GetBufferPointer(), words.size() * 4);
            code->Release();
        }
        if (errors)
            errors->Release();
        return words;
    }

    void UseShaders(const char* vertex, const char* pixel)
    {
        IDirect3DVertexShader9* vs = nullptr;
        IDirect3DPixelShader9* ps = nullptr;
        const std::vector<uint32_t> vsCode = Compile(vertex, "vs_3_0"), psCode = Compile(pixel, "ps_3_0");
        ASSERT_EQ(mDevice->CreateVertexShader(vsCode.data(), &vs), D3D_OK);
        ASSERT_EQ(mDevice->CreatePixelShader(psCode.data(), &ps), D3D_OK);
        mDevice->SetVertexShader(vs);
        mDevice->SetPixelShader(ps);
        mHeld.push_back(vs);
        mHeld.push_back(ps);
    }

    // A vertex at screen position (x, y) of the render target (pixel centres on whole numbers).
    static Vertex At(float x, float y, uint32_t colour, float u = 0, float v = 0, float z = 0.5f,
                     uint32_t size = kSize)
    {
        return {2.0f * x / float(size) - 1.0f, 1.0f - 2.0f * y / float(size), z, 1.0f, colour, u, v};
    }

    // A 2 x 2 A8R8G8B8 texture of the texels (row by row), kept until the test ends.
    IDirect3DTexture9* Texture2x2(const uint32_t texels[4])
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(mDevice->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        if (!texture)
            return nullptr;
        mHeld.push_back(texture);
        D3DLOCKED_RECT locked{};
        if (Failed(texture->LockRect(0, &locked, nullptr, 0)))
            return texture;
        for (int y = 0; y < 2; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels + 2 * y, 8);
        texture->UnlockRect(0);
        return texture;
    }

    // A second device of a width x height A8R8G8B8 back buffer whose ring holds 64 KB, the
    // least it takes; the caller releases it.
    IDirect3DDevice9* SmallRingDevice(uint32_t width, uint32_t height)
    {
        compat::d3d9::GetConfig().ringBytes = 64u << 10;
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = width;
        pp.BackBufferHeight = height;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.Windowed = 1;
        IDirect3DDevice9* device = nullptr;
        EXPECT_EQ(mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), D3D_OK);
        return device;
    }

    // The level of a kSize x kSize A8R8G8B8 render-target texture, both kept until the test ends.
    IDirect3DSurface9* TargetLevel()
    {
        IDirect3DTexture9* target = nullptr;
        EXPECT_EQ(mDevice->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                         &target, nullptr),
                  D3D_OK);
        if (!target)
            return nullptr;
        mHeld.push_back(target);
        IDirect3DSurface9* level = nullptr;
        if (Failed(target->GetSurfaceLevel(0, &level)))
            return nullptr;
        mHeld.push_back(level);
        return level;
    }

    // A vertex buffer holding bytes, kept until the test ends.
    IDirect3DVertexBuffer9* Vertices(const void* data, size_t bytes)
    {
        IDirect3DVertexBuffer9* vb = nullptr;
        EXPECT_EQ(mDevice->CreateVertexBuffer(uint32_t(bytes), 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
        void* p = nullptr;
        if (!vb || Failed(vb->Lock(0, 0, &p, 0)))
            return vb;
        std::memcpy(p, data, bytes);
        vb->Unlock();
        mHeld.push_back(vb);
        return vb;
    }

    void Draw(D3DPRIMITIVETYPE type, const std::vector<Vertex>& vertices, uint32_t primitives)
    {
        IDirect3DVertexBuffer9* vb = nullptr;
        const uint32_t bytes = uint32_t(vertices.size() * sizeof(Vertex));
        ASSERT_EQ(mDevice->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
        void* p = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, vertices.data(), bytes);
        vb->Unlock();
        mDevice->SetStreamSource(0, vb, 0, sizeof(Vertex));
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        EXPECT_EQ(mDevice->DrawPrimitive(type, 0, primitives), D3D_OK);
        ASSERT_EQ(mDevice->EndScene(), D3D_OK);
        mDevice->SetStreamSource(0, nullptr, 0, 0);
        vb->Release();
    }

    // The pixels of a render target surface as A8R8G8B8 words, row by row.
    std::vector<uint32_t> Pixels(IDirect3DSurface9* surface)
    {
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        D3DLOCKED_RECT locked{};
        std::vector<uint32_t> out;
        if (Failed(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            return out;
        for (uint32_t y = 0; y < desc.Height; ++y)
            for (uint32_t x = 0; x < desc.Width; ++x) {
                uint32_t p;
                std::memcpy(&p, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                out.push_back(p);
            }
        surface->UnlockRect();
        return out;
    }

    std::vector<uint32_t> BackBuffer()
    {
        IDirect3DSurface9* back = nullptr;
        EXPECT_EQ(mDevice->GetRenderTarget(0, &back), D3D_OK);
        std::vector<uint32_t> out = Pixels(back);
        back->Release();
        return out;
    }

    IDirect3D9* mD3D = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
    IDirect3DVertexDeclaration9* mDeclaration = nullptr;
    std::vector<IUnknown9*> mHeld;
};

// Channels of a within tolerance of b (in 1/255 steps).
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int s = 0; s < 32; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance)
            return false;
    return true;
}

std::string Hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

TEST_F(VulkanScene, ClearFillsTheViewportExactly)
{
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699u, 1.0f, 0), D3D_OK);
    const D3DVIEWPORT9 inner{4, 2, 8, 6, 0.0f, 1.0f};
    mDevice->SetViewport(&inner);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80FF0001u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const std::vector<uint32_t> pixels = BackBuffer();
    ASSERT_EQ(pixels.size(), kSize * kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool inside = x >= 4 && x < 12 && y >= 2 && y < 8;
            EXPECT_EQ(pixels[y * kSize + x], inside ? 0x80FF0001u : 0xFF336699u) << x << "," << y;
        }
}

TEST_F(VulkanScene, ATriangleCoversThePixelsTheTopLeftRuleGives)
{
    UseShaders(kPassVertex, kColourPixel);
    // Edges through pixel centres, one of them slanted across half-pixel positions.
    const float triangles[][6] = {{2, 2, 13, 2, 2, 11}, {3.5f, 1, 14, 9.5f, 6, 14}, {8, 8, 8, 0, 15, 8}};
    for (const auto& t : triangles) {
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        Draw(D3DPT_TRIANGLELIST,
             {At(t[0], t[1], 0xFF20C040u), At(t[2], t[3], 0xFF20C040u), At(t[4], t[5], 0xFF20C040u)}, 1);
        const std::vector<uint32_t> pixels = BackBuffer();
        char arguments[128];
        std::snprintf(arguments, sizeof arguments, "%u %u %g %g %g %g %g %g", kSize, kSize, t[0], t[1], t[2], t[3],
                      t[4], t[5]);
        const std::vector<std::string> expected = Script("coverage.py", arguments);
        ASSERT_EQ(expected.size(), kSize);
        for (uint32_t y = 0; y < kSize; ++y) {
            std::string row;
            for (uint32_t x = 0; x < kSize; ++x)
                row += pixels[y * kSize + x] == 0xFF20C040u ? '#' : pixels[y * kSize + x] == 0xFF000000u ? '.' : '?';
            EXPECT_EQ(row, expected[y]) << "row " << y << " of " << arguments;
        }
    }
}

// The words of a script's output lines, all lines joined.
std::vector<uint32_t> Words(const std::vector<std::string>& lines)
{
    std::vector<uint32_t> out;
    for (const std::string& line : lines) {
        size_t at = 0;
        while (at < line.size()) {
            size_t end = line.find(' ', at);
            if (end == std::string::npos)
                end = line.size();
            if (end > at)
                out.push_back(uint32_t(std::stoul(line.substr(at, end - at), nullptr, 16)));
            at = end + 1;
        }
    }
    return out;
}

TEST_F(VulkanScene, ATexturedQuadReadsExactTexelsPointSampledAndBlendsThemLinearly)
{
    UseShaders(kPassVertex, kTexturePixel);
    const uint32_t texels[16] = {0xFF000000u, 0xFFFFFFFFu, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80808080u,
                                 0xFF123456u, 0x00FFFFFFu, 0xFF204060u, 0xFF604020u, 0xFFA0A0A0u, 0xFF0A0B0Cu,
                                 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu, 0x40404040u};
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    mHeld.push_back(texture);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels + y * 4, 16);
    texture->UnlockRect(0);
    mDevice->SetTexture(0, texture);
    for (uint32_t s = D3DSAMP_ADDRESSU; s <= D3DSAMP_ADDRESSV; ++s)
        mDevice->SetSamplerState(0, D3DSAMPLERSTATETYPE(s), 3); // clamp
    std::string texelText;
    for (uint32_t t : texels)
        texelText += " " + Hex(t);
    // The quad's corners half a pixel off the pixel centres: texels land on whole pixels.
    const std::vector<Vertex> quad = {At(-0.5f, -0.5f, 0, 0, 0), At(7.5f, -0.5f, 0, 1, 0), At(-0.5f, 7.5f, 0, 0, 1),
                                      At(7.5f, 7.5f, 0, 1, 1)};
    for (const char* mode : {"point", "linear"}) {
        const uint32_t filter = std::string(mode) == "point" ? D3DTEXF_POINT : D3DTEXF_LINEAR;
        mDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        mDevice->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        Draw(D3DPT_TRIANGLESTRIP, quad, 2);
        const std::vector<uint32_t> pixels = BackBuffer();
        const std::vector<uint32_t> expected = Words(Script("bilinear.py", std::string(mode) + " 4 4 8 8" + texelText));
        ASSERT_EQ(expected.size(), 64u);
        const int tolerance = filter == D3DTEXF_POINT ? 0 : 1;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const uint32_t want = x < 8 && y < 8 ? expected[y * 8 + x] : 0xFF000000u;
                EXPECT_TRUE(Near(pixels[y * kSize + x], want, tolerance))
                    << mode << " " << x << "," << y << ": " << Hex(pixels[y * kSize + x]) << " for " << Hex(want);
            }
    }
}

// A quad covering the pixels [x0, x1) x [y0, y1) in one colour at depth z.
std::vector<Vertex> Quad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.5f)
{
    auto at = [&](float x, float y, float u, float v) {
        return Vertex{2.0f * x / 16.0f - 1.0f, 1.0f - 2.0f * y / 16.0f, z, 1.0f, colour, u, v};
    };
    return {at(x0 - 0.5f, y0 - 0.5f, 0, 0), at(x1 - 0.5f, y0 - 0.5f, 1, 0), at(x0 - 0.5f, y1 - 0.5f, 0, 1),
            at(x1 - 0.5f, y1 - 0.5f, 1, 1)};
}

TEST_F(VulkanScene, EachBlendModeGivesWhatTheBlendEquationSays)
{
    UseShaders(kPassVertex, kColourPixel);
    const uint32_t source = 0x60C08040u, destination = 0x80402010u, factor = 0x3399CC66u;
    struct Case
    {
        uint32_t src, dest, op;
    };
    std::vector<Case> cases;
    for (uint32_t src = 1; src <= 15; ++src)
        if (src != 13 && src != 12)
            cases.push_back({src, 6, 1});
    for (uint32_t dest = 1; dest <= 15; ++dest)
        if (dest != 12 && dest != 13 && dest != 11)
            cases.push_back({5, dest, 1});
    for (uint32_t op = 1; op <= 5; ++op)
        cases.push_back({2, 2, op});
    cases.push_back({12, 1, 1}); // both source alpha
    mDevice->SetRenderState(D3DRS_BLENDFACTOR, factor);
    for (const Case& c : cases) {
        mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, destination, 1.0f, 0);
        mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        mDevice->SetRenderState(D3DRS_SRCBLEND, c.src);
        mDevice->SetRenderState(D3DRS_DESTBLEND, c.dest);
        mDevice->SetRenderState(D3DRS_BLENDOP, c.op);
        Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 16, 16, source), 2);
        char arguments[96];
        std::snprintf(arguments, sizeof arguments, "%08X %08X %u %u %u %08X", source, destination, c.src, c.dest, c.op,
                      factor);
        const std::vector<uint32_t> expected = Words(Script("blend.py", arguments));
        ASSERT_EQ(expected.size(), 1u);
        const std::vector<uint32_t> pixels = BackBuffer();
        EXPECT_TRUE(Near(pixels[5 * kSize + 7], expected[0], 1))
            << arguments << ": " << Hex(pixels[5 * kSize + 7]) << " for " << Hex(expected[0]);
    }
}

TEST_F(VulkanScene, TheAlphaTestKeepsThePixelsItsFunctionPasses)
{
    UseShaders(kPassVertex, kColourPixel);
    // Four columns of alpha 0x20, 0x60, 0xA0 and 0xE0 against the reference 0x80 (and 0xA0
    // for equality).
    const uint32_t alphas[4] = {0x20, 0x60, 0xA0, 0xE0};
    struct Case
    {
        uint32_t func, reference;
        bool kept[4];
    };
    const Case cases[] = {
        {1, 0x80, {false, false, false, false}}, {2, 0x80, {true, true, false, false}},
        {3, 0xA0, {false, false, true, false}},  {4, 0xA0, {true, true, true, false}},
        {5, 0x80, {false, false, true, true}},   {6, 0xA0, {true, true, false, true}},
        {7, 0xA0, {false, false, true, true}},   {8, 0x80, {true, true, true, true}},
    };
    mDevice->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    for (const Case& c : cases) {
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        mDevice->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        mDevice->SetRenderState(D3DRS_ALPHAREF, c.reference);
        for (uint32_t i = 0; i < 4; ++i)
            Draw(D3DPT_TRIANGLESTRIP, Quad(float(4 * i), 0, float(4 * i + 4), 16, alphas[i] << 24 | 0x00FFFFFFu), 2);
        const std::vector<uint32_t> pixels = BackBuffer();
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(pixels[8 * kSize + 4 * i + 1], c.kept[i] ? (alphas[i] << 24 | 0x00FFFFFFu) : 0xFF000000u)
                << "function " << c.func << " column " << i;
    }
}

TEST_F(VulkanScene, DepthAndStencilTestsKeepWhatTheirFunctionsPass)
{
    UseShaders(kPassVertex, kColourPixel);
    mDevice->SetRenderState(D3DRS_ZENABLE, 1);
    // Depth: the buffer holds 0.5; quads at 0.3 and 0.7 under each function.
    struct DepthCase
    {
        uint32_t func;
        bool nearKept, farKept;
    };
    const DepthCase depthCases[] = {{1, false, false}, {2, true, false}, {3, false, false}, {4, true, false},
                                    {5, false, true},  {6, true, true},   {7, false, true},  {8, true, true}};
    for (const DepthCase& c : depthCases) {
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 0.5f, 0);
        mDevice->SetRenderState(D3DRS_ZFUNC, c.func);
        mDevice->SetRenderState(D3DRS_ZWRITEENABLE, 0);
        Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 8, 16, 0xFFFF0000u, 0.3f), 2);
        Draw(D3DPT_TRIANGLESTRIP, Quad(8, 0, 16, 16, 0xFF00FF00u, 0.7f), 2);
        const std::vector<uint32_t> pixels = BackBuffer();
        EXPECT_EQ(pixels[4 * kSize + 2], c.nearKept ? 0xFFFF0000u : 0xFF000000u) << "function " << c.func;
        EXPECT_EQ(pixels[4 * kSize + 12], c.farKept ? 0xFF00FF00u : 0xFF000000u) << "function " << c.func;
    }
    // Depth writes: a near quad written first hides a farther one drawn after it.
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    mDevice->SetRenderState(D3DRS_ZFUNC, 4);
    mDevice->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 8, 8, 0xFF0000FFu, 0.2f), 2);
    Draw(D3DPT_TRIANGLESTRIP, Quad(4, 4, 12, 12, 0xFFFFFF00u, 0.6f), 2);
    std::vector<uint32_t> pixels = BackBuffer();
    EXPECT_EQ(pixels[5 * kSize + 5], 0xFF0000FFu);
    EXPECT_EQ(pixels[10 * kSize + 10], 0xFFFFFF00u);

    // Stencil: the left half gets 5, then only pixels holding 5 take green.
    mDevice->SetRenderState(D3DRS_ZENABLE, 0);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    mDevice->SetRenderState(D3DRS_STENCILENABLE, 1);
    mDevice->SetRenderState(D3DRS_STENCILFUNC, 8);
    mDevice->SetRenderState(D3DRS_STENCILPASS, 3); // replace
    mDevice->SetRenderState(D3DRS_STENCILREF, 5);
    mDevice->SetRenderState(D3DRS_STENCILMASK, 0xFF);
    mDevice->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFF);
    Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 8, 16, 0xFFFF0000u), 2);
    mDevice->SetRenderState(D3DRS_STENCILFUNC, 3); // equal
    mDevice->SetRenderState(D3DRS_STENCILPASS, 1); // keep
    Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 16, 16, 0xFF00FF00u), 2);
    pixels = BackBuffer();
    EXPECT_EQ(pixels[3 * kSize + 3], 0xFF00FF00u);
    EXPECT_EQ(pixels[3 * kSize + 12], 0xFF000000u);
    // Not equal to 5: only the right half.
    mDevice->SetRenderState(D3DRS_STENCILFUNC, 6);
    Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 16, 16, 0xFF0000FFu), 2);
    pixels = BackBuffer();
    EXPECT_EQ(pixels[3 * kSize + 3], 0xFF00FF00u);
    EXPECT_EQ(pixels[3 * kSize + 12], 0xFF0000FFu);
    mDevice->SetRenderState(D3DRS_STENCILENABLE, 0);
}

TEST_F(VulkanScene, ADxt1TextureShowsWhatLibsquishDecodes)
{
    UseShaders(kPassVertex, kTexturePixel);
    // Four blocks: opaque red to blue, four-colour green to white, three-colour mode with its
    // transparent index, and one of a single colour.
    const uint8_t blocks[4][8] = {
        {0x00, 0xF8, 0x1F, 0x00, 0x1B, 0x6C, 0xB1, 0xE4},
        {0xFF, 0xFF, 0xE0, 0x07, 0xE4, 0xE4, 0x1B, 0x1B},
        {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0x00, 0x55, 0xAA},
        {0x10, 0x84, 0x10, 0x84, 0x00, 0x00, 0x00, 0x00},
    };
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    mHeld.push_back(texture);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int row = 0; row < 2; ++row)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch, blocks[row * 2], 16);
    texture->UnlockRect(0);
    mDevice->SetTexture(0, texture);
    Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 8, 8, 0), 2);
    const std::vector<uint32_t> pixels = BackBuffer();
    for (int b = 0; b < 4; ++b) {
        uint8_t rgba[64];
        squish::Decompress(rgba, blocks[b], squish::kDxt1);
        for (int i = 0; i < 16; ++i) {
            const int x = (b % 2) * 4 + i % 4, y = (b / 2) * 4 + i / 4;
            const uint32_t want = uint32_t(rgba[4 * i + 3]) << 24 | uint32_t(rgba[4 * i]) << 16 |
                                  uint32_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
            // The transparent texel of the three-colour mode is black either way.
            EXPECT_TRUE(Near(pixels[y * kSize + x], want, 1))
                << "block " << b << " texel " << i << ": " << Hex(pixels[y * kSize + x]) << " for " << Hex(want);
        }
    }
}

TEST_F(VulkanScene, InstancedDrawsPlaceEachInstanceByItsOwnData)
{
    const char vertex[] = R"(
struct Out { float4 p : POSITION; float4 c : COLOR0; };
Out main(float4 p : POSITION, float4 offset : TEXCOORD1, float4 c : COLOR0)
{
    Out o;
    o.p = p + offset;
    o.c = c;
    return o;
}
)";
    UseShaders(vertex, kColourPixel);
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
        {1, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 1},
        {1, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(mDevice->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    mHeld.push_back(declaration);
    mDevice->SetVertexDeclaration(declaration);
    // One 2x2-pixel square at the top left corner; each instance moves it by whole pixels.
    const float corner[4][4] = {{-0.5f, -0.5f, 0, 0}, {1.5f, -0.5f, 0, 0}, {-0.5f, 1.5f, 0, 0}, {1.5f, 1.5f, 0, 0}};
    float geometry[4][4];
    for (int i = 0; i < 4; ++i) {
        geometry[i][0] = 2.0f * corner[i][0] / 16.0f - 1.0f;
        geometry[i][1] = 1.0f - 2.0f * corner[i][1] / 16.0f;
        geometry[i][2] = 0.5f;
        geometry[i][3] = 1.0f;
    }
    struct Instance
    {
        float offset[4];
        uint32_t colour;
    };
    const int places[3][2] = {{2, 2}, {9, 4}, {4, 11}};
    const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    Instance instances[3];
    for (int i = 0; i < 3; ++i)
        instances[i] = {{2.0f * float(places[i][0]) / 16.0f, -2.0f * float(places[i][1]) / 16.0f, 0, 0}, colours[i]};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    IDirect3DVertexBuffer9* vb = Vertices(geometry, sizeof geometry);
    IDirect3DVertexBuffer9* ivb = Vertices(instances, sizeof instances);
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(mDevice->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    mHeld.push_back(ib);
    void* p = nullptr;
    ib->Lock(0, 0, &p, 0);
    std::memcpy(p, indices, sizeof indices);
    ib->Unlock();
    mDevice->SetStreamSource(0, vb, 0, 16);
    mDevice->SetStreamSource(1, ivb, 0, sizeof(Instance));
    mDevice->SetIndices(ib);
    ASSERT_EQ(mDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 3), D3D_OK);
    ASSERT_EQ(mDevice->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1), D3D_OK);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    mDevice->BeginScene();
    ASSERT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    mDevice->EndScene();
    mDevice->SetStreamSourceFreq(0, 1);
    mDevice->SetStreamSourceFreq(1, 1);
    const std::vector<uint32_t> pixels = BackBuffer();
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            uint32_t want = 0xFF000000u;
            for (int i = 0; i < 3; ++i)
                if (int(x) >= places[i][0] && int(x) < places[i][0] + 2 && int(y) >= places[i][1] &&
                    int(y) < places[i][1] + 2)
                    want = colours[i];
            EXPECT_EQ(pixels[y * kSize + x], want) << x << "," << y;
        }
    mDevice->SetStreamSource(1, nullptr, 0, 0);
    mDevice->SetStreamSource(0, nullptr, 0, 0);
    mDevice->SetIndices(nullptr);
}

TEST_F(VulkanScene, TwoRenderTargetsTakeTheirOwnColours)
{
    const char pixel[] = R"(
struct Out { float4 a : COLOR0; float4 b : COLOR1; };
Out main(float4 c : COLOR0) { Out o; o.a = c; o.b = c.bgra * 0.5; return o; }
)";
    UseShaders(kPassVertex, pixel);
    IDirect3DSurface9* second = TargetLevel();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(mDevice->SetRenderTarget(1, second), D3D_OK);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
    Draw(D3DPT_TRIANGLESTRIP, Quad(4, 4, 12, 12, 0xFFC08040u), 2);
    mDevice->SetRenderTarget(1, nullptr);
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(mDevice->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    mHeld.push_back(copy);
    ASSERT_EQ(mDevice->GetRenderTargetData(second, copy), D3D_OK);
    const std::vector<uint32_t> first = BackBuffer(), other = Pixels(copy);
    // Colour 1 is colour 0 with red and blue swapped, halved: 0xC08040 gives 0x204060 (alpha 0x80).
    EXPECT_EQ(first[8 * kSize + 8], 0xFFC08040u);
    EXPECT_EQ(first[1 * kSize + 1], 0xFF102030u);
    EXPECT_TRUE(Near(other[8 * kSize + 8], 0x80204060u, 1)) << Hex(other[8 * kSize + 8]);
    EXPECT_EQ(other[1 * kSize + 1], 0xFF102030u);
}

TEST_F(VulkanScene, StretchRectScalesWithBothFilters)
{
    const uint32_t texels[16] = {0xFF000000u, 0xFFFFFFFFu, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80808080u,
                                 0xFF123456u, 0x00FFFFFFu, 0xFF204060u, 0xFF604020u, 0xFFA0A0A0u, 0xFF0A0B0Cu,
                                 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu, 0x40404040u};
    IDirect3DSurface9* source = nullptr;
    ASSERT_EQ(mDevice->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &source, nullptr), D3D_OK);
    mHeld.push_back(source);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(source->LockRect(&locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels + y * 4, 16);
    source->UnlockRect();
    std::string texelText;
    for (uint32_t t : texels)
        texelText += " " + Hex(t);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(0, &back), D3D_OK);
    mHeld.push_back(back);
    for (const char* mode : {"corner", "linear"}) {
        // The back buffer was drawn into by the device; the copy lands on what the clear left.
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF777777u, 1.0f, 0);
        const RECT to{2, 3, 12, 9}; // 10 x 6: both directions scale by fractions
        const uint32_t filter = std::string(mode) == "corner" ? D3DTEXF_POINT : D3DTEXF_LINEAR;
        ASSERT_EQ(mDevice->StretchRect(source, nullptr, back, &to, filter), D3D_OK);
        const std::vector<uint32_t> expected =
            Words(Script("bilinear.py", std::string(mode) + " 4 4 10 6" + texelText));
        ASSERT_EQ(expected.size(), 60u);
        const std::vector<uint32_t> pixels = BackBuffer();
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const bool inside = x >= 2 && x < 12 && y >= 3 && y < 9;
                const uint32_t want = inside ? expected[(y - 3) * 10 + (x - 2)] : 0xFF777777u;
                EXPECT_TRUE(Near(pixels[y * kSize + x], want, inside && filter == D3DTEXF_LINEAR ? 1 : 0))
                    << mode << " " << x << "," << y << ": " << Hex(pixels[y * kSize + x]) << " for " << Hex(want);
            }
    }
    // A draw over the copied pixels keeps them where it does not cover.
    UseShaders(kPassVertex, kColourPixel);
    Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 2, 2, 0xFF00FF00u), 2);
    const std::vector<uint32_t> pixels = BackBuffer();
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    EXPECT_EQ(pixels[15 * kSize + 15], 0xFF777777u);
    EXPECT_NE(pixels[5 * kSize + 5], 0xFF777777u);
}

// A copy at the same size stays on the device: what a draw wrote into a target texture goes
// into the back buffer (bytes the CPU filled around it kept) with no batch finished to bring
// the pixels back first.
TEST_F(VulkanScene, AStretchRectAtTheSameSizeCopiesOnTheDevice)
{
    UseShaders(kPassVertex, kColourPixel);
    IDirect3DSurface9* level = TargetLevel();
    ASSERT_NE(level, nullptr);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(0, &back), D3D_OK);
    mHeld.push_back(back);
    ASSERT_EQ(mDevice->ColorFill(back, nullptr, 0xFF777777u), D3D_OK);
    mDevice->SetRenderTarget(0, level);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
    Draw(D3DPT_TRIANGLESTRIP, Quad(4, 4, 12, 12, 0xFFC08040u), 2);
    mDevice->SetRenderTarget(0, back);
    const uint64_t submits = compat::d3d9::VulkanSubmitCount(mDevice);
    const RECT from{2, 2, 14, 14}, to{0, 0, 12, 12};
    ASSERT_EQ(mDevice->StretchRect(level, &from, back, &to, D3DTEXF_LINEAR), D3D_OK);
    EXPECT_EQ(compat::d3d9::VulkanSubmitCount(mDevice), submits);
    const std::vector<uint32_t> pixels = BackBuffer();
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool copied = x < 12 && y < 12;
            const bool drawn = copied && x + 2 >= 4 && x + 2 < 12 && y + 2 >= 4 && y + 2 < 12;
            const uint32_t want = !copied ? 0xFF777777u : drawn ? 0xFFC08040u : 0xFF102030u;
            EXPECT_EQ(pixels[y * kSize + x], want) << x << "," << y << ": " << Hex(pixels[y * kSize + x]);
        }
}

// A point copy to half the size stays on the device too, each pixel the top left one of its
// 2 x 2: a target texture the device holds (copied into from a surface of distinct pixels)
// halved into the back buffer's corner.
TEST_F(VulkanScene, AStretchRectToHalfTheSizeTakesEachTopLeftPixelOnTheDevice)
{
    IDirect3DSurface9* plain = nullptr;
    ASSERT_EQ(mDevice->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plain, nullptr),
              D3D_OK);
    mHeld.push_back(plain);
    std::string texelText;
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(plain->LockRect(&locked, nullptr, 0), D3D_OK);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const uint32_t texel = 0xFF000000u | (x * 16) << 16 | (y * 16) << 8 | ((x + y) & 0xFF);
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &texel, 4);
            texelText += " " + Hex(texel);
        }
    plain->UnlockRect();
    IDirect3DSurface9* level = TargetLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(mDevice->StretchRect(plain, nullptr, level, nullptr, D3DTEXF_NONE), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(0, &back), D3D_OK);
    mHeld.push_back(back);
    ASSERT_EQ(mDevice->ColorFill(back, nullptr, 0xFF777777u), D3D_OK);
    const uint64_t submits = compat::d3d9::VulkanSubmitCount(mDevice);
    const RECT to{0, 0, kSize / 2, kSize / 2};
    ASSERT_EQ(mDevice->StretchRect(level, nullptr, back, &to, D3DTEXF_POINT), D3D_OK);
    EXPECT_EQ(compat::d3d9::VulkanSubmitCount(mDevice), submits);
    const std::vector<uint32_t> expected = Words(Script("bilinear.py", "corner 16 16 8 8" + texelText));
    ASSERT_EQ(expected.size(), 64u);
    const std::vector<uint32_t> pixels = BackBuffer();
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const uint32_t want = x < 8 && y < 8 ? expected[y * 8 + x] : 0xFF777777u;
            EXPECT_EQ(pixels[y * kSize + x], want) << x << "," << y << ": " << Hex(pixels[y * kSize + x]);
        }
}

TEST_F(VulkanScene, ConstantsReachTheShadersThroughTheirRegisters)
{
    const char vertex[] = R"(
float4x4 Move : register(c4);
struct Out { float4 p : POSITION; float4 c : COLOR0; };
Out main(float4 p : POSITION, float4 c : COLOR0) { Out o; o.p = mul(p, Move); o.c = c; return o; }
)";
    const char pixel[] = R"(
float4 Tint : register(c6);
bool Invert : register(b2);
int4 Steps : register(i1);
float4 main(float4 c : COLOR0) : COLOR0
{
    float4 r = Tint;
    if (Invert)
        r.rgb = 1 - r.rgb;
    r.b = Steps.y / 255.0;
    return r;
}
)";
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    ID3DXConstantTable* table = nullptr;
    ID3DXBuffer* code = nullptr;
    ASSERT_EQ(D3DXCompileShader(vertex, uint32_t(sizeof vertex - 1), nullptr, nullptr, "main", "vs_3_0", 0, &code,
                                nullptr, &table),
              S_OK);
    ASSERT_EQ(mDevice->CreateVertexShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &vs), D3D_OK);
    code->Release();
    const std::vector<uint32_t> psCode = Compile(pixel, "ps_3_0");
    ASSERT_EQ(mDevice->CreatePixelShader(psCode.data(), &ps), D3D_OK);
    mHeld.insert(mHeld.end(), {vs, ps});
    mDevice->SetVertexShader(vs);
    mDevice->SetPixelShader(ps);
    // A row-vector translation of 4 pixels right and 2 down, set through the constant table.
    D3DXMATRIX move{};
    for (int i = 0; i < 4; ++i)
        move.m[i][i] = 1.0f;
    move.m[3][0] = 2.0f * 4 / 16.0f;
    move.m[3][1] = -2.0f * 2 / 16.0f;
    ASSERT_EQ(table->SetMatrix(mDevice, table->GetConstantByName(nullptr, "Move"), &move), D3D_OK);
    table->Release();
    const float tint[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    mDevice->SetPixelShaderConstantF(6, tint, 1);
    const int32_t steps[4] = {0, 128, 0, 0};
    mDevice->SetPixelShaderConstantI(1, steps, 1);
    for (BOOL invert : {0, 1}) {
        mDevice->SetPixelShaderConstantB(2, &invert, 1);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 4, 4, 0xFFFFFFFFu), 2);
        const std::vector<uint32_t> pixels = BackBuffer();
        // Red and green 0.2 and 0.4 (or 0.8 and 0.6 inverted), blue 128 / 255.
        const uint32_t want = invert ? 0xFFCC9980u : 0xFF336680u;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const bool inside = x >= 4 && x < 8 && y >= 2 && y < 6;
                EXPECT_TRUE(Near(pixels[y * kSize + x], inside ? want : 0xFF000000u, 1))
                    << x << "," << y << ": " << Hex(pixels[y * kSize + x]);
            }
    }
}

TEST_F(VulkanScene, DrawsWithMissingOrUnusableStateAreRefused)
{
    const std::vector<Vertex> quad = Quad(0, 0, 4, 4, 0xFFFFFFFFu);
    // Fixed-function stages the device cannot make a shader of (an unknown operation).
    compat::d3d9::ClearFaults();
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, 99);
    mDevice->SetStreamSource(0, Vertices(quad.data(), quad.size() * sizeof(Vertex)), 0, sizeof(Vertex));
    mDevice->BeginScene();
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, 4);
    // A shader input the declaration lacks.
    const char vertex[] = "float4 main(float4 p : POSITION, float3 n : NORMAL) : POSITION { return p + n.x; }";
    UseShaders(vertex, kColourPixel);
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    // A texture of a format the device cannot hold, and one of another kind than the sampler.
    UseShaders(kPassVertex, kTexturePixel);
    IDirect3DTexture9* palette = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &palette, nullptr), D3D_OK);
    mHeld.push_back(palette);
    mDevice->SetTexture(0, palette);
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(mDevice->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    mHeld.push_back(cube);
    mDevice->SetTexture(0, cube);
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    mDevice->SetTexture(0, nullptr);
    // Without a texture the sampler reads opaque black, and the draw goes ahead.
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    mDevice->EndScene();
    mDevice->SetStreamSource(0, nullptr, 0, 0);
    const std::vector<std::string> expected = {
        "draw with fixed-function state the device cannot make shaders of",
        "draw without the vertex input NORMAL in its declaration",
        "draw with a texture of a format the device cannot hold",
        "draw with a texture of another kind than its sampler reads",
    };
    EXPECT_EQ(compat::d3d9::Faults(), expected);
    EXPECT_EQ(BackBuffer()[0], 0xFF000000u);
}

TEST_F(VulkanScene, FixedFunctionStagesDrawPreTransformedVerticesThroughGeneratedShaders)
{
    // Screen-space vertices (x, y, z, 1/w), a diffuse colour and texture coordinates.
    struct Transformed
    {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    };
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
        {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(mDevice->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    mHeld.push_back(declaration);
    mDevice->SetVertexDeclaration(declaration);
    // A 2 x 2 texture: each texel covers a 3 x 3 block of the 6 x 6 pixels at (5, 4).
    const uint32_t texels[4] = {0xFFFF8040u, 0x80FFFFFFu, 0xFF0000FFu, 0xFF808080u};
    IDirect3DTexture9* texture = Texture2x2(texels);
    ASSERT_NE(texture, nullptr);
    mDevice->SetTexture(0, texture);
    const uint32_t diffuse = 0xFF80FF40u;
    const Transformed quad[4] = {{4.5f, 3.5f, 0.5f, 1, diffuse, 0, 0}, {10.5f, 3.5f, 0.5f, 1, diffuse, 1, 0},
                                 {4.5f, 9.5f, 0.5f, 1, diffuse, 0, 1}, {10.5f, 9.5f, 0.5f, 1, diffuse, 1, 1}};
    mDevice->SetStreamSource(0, Vertices(quad, sizeof quad), 0, sizeof(Transformed));
    // Channel products of texel and diffuse colour, worked by hand: (a * b + 127) / 255.
    auto modulate = [](uint32_t a, uint32_t b) {
        uint32_t out = 0;
        for (int s = 0; s < 32; s += 8)
            out |= ((((a >> s) & 0xFF) * ((b >> s) & 0xFF) + 127) / 255) << s;
        return out;
    };
    struct Case
    {
        const char* what;
        uint32_t colourOp, colourArg1, colourArg2, alphaOp;
        uint32_t expected[4]; // per texel
    };
    const Case cases[] = {
        {"texture times diffuse", 4, 2, 0, 4,
         {modulate(texels[0], diffuse), modulate(texels[1], diffuse), modulate(texels[2], diffuse),
          modulate(texels[3], diffuse)}},
        {"the texture alone", 2, 2, 0, 2, {texels[0], texels[1], texels[2], texels[3]}},
        {"the texture factor", 2, 3, 0, 2, {0x11223344u, 0x11223344u, 0x11223344u, 0x11223344u}},
    };
    mDevice->SetRenderState(D3DRS_TEXTUREFACTOR, 0x11223344u);
    for (const Case& c : cases) {
        mDevice->SetTextureStageState(0, D3DTSS_COLOROP, c.colourOp);
        mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, c.colourArg1);
        mDevice->SetTextureStageState(0, D3DTSS_COLORARG2, c.colourArg2);
        mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
        mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.colourArg1);
        mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.colourArg2);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        mDevice->BeginScene();
        ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK) << c.what;
        mDevice->EndScene();
        const std::vector<uint32_t> pixels = BackBuffer();
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const bool inside = x >= 5 && x < 11 && y >= 4 && y < 10;
                const uint32_t want = inside ? c.expected[((y - 4) / 3) * 2 + (x - 5) / 3] : 0xFF000000u;
                EXPECT_TRUE(Near(pixels[y * kSize + x], want, 1))
                    << c.what << " " << x << "," << y << ": " << Hex(pixels[y * kSize + x]) << " for " << Hex(want);
            }
    }
    mDevice->SetStreamSource(0, nullptr, 0, 0);
}

// The fixed-function vertex stage and the pixel stage's specular and fog, one state at a time.
// A model-space quad from (-0.25, -0.25) to (0.25, 0.25) at z = 0.5, facing the camera (normal
// (0, 0, -1); camera space looks along +z): through identity transforms it covers pixels 6-9 in
// x and y. The stage passes the diffuse colour on (select arg 1: diffuse), or the texture.
// Each expectation is worked out by hand in its comment.
TEST_F(VulkanScene, FixedFunctionTransformsLightingFogAndTextureCoordinatesGiveDirect3DsColours)
{
    struct Lit
    {
        float x, y, z, nx, ny, nz;
        uint32_t colour;
        float u, v;
    };
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        {0, 28, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(mDevice->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    mHeld.push_back(declaration);
    const uint32_t white = 0xFFFFFFFFu;
    const Lit quad[4] = {{-0.25f, 0.25f, 0.5f, 0, 0, -1, white, 0, 0}, {0.25f, 0.25f, 0.5f, 0, 0, -1, white, 1, 0},
                         {-0.25f, -0.25f, 0.5f, 0, 0, -1, white, 0, 1}, {0.25f, -0.25f, 0.5f, 0, 0, -1, white, 1, 1}};
    IDirect3DVertexBuffer9* vertices = Vertices(quad, sizeof quad);
    // A 2 x 2 texture: red, green / blue, white.
    const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    IDirect3DTexture9* texture = Texture2x2(texels);
    ASSERT_NE(texture, nullptr);

    auto identity = [] {
        D3DMATRIX m{};
        for (int i = 0; i < 4; ++i)
            m.m[i][i] = 1;
        return m;
    };
    auto setFloat = [this](D3DRENDERSTATETYPE state, float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        mDevice->SetRenderState(state, bits);
    };
    auto reset = [&] {
        const D3DMATRIX one = identity();
        for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE0})
            mDevice->SetTransform(t, &one);
        for (D3DRENDERSTATETYPE state : {D3DRS_LIGHTING, D3DRS_SPECULARENABLE, D3DRS_FOGENABLE, D3DRS_COLORVERTEX,
                                         D3DRS_AMBIENT})
            mDevice->SetRenderState(state, 0);
        mDevice->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
        mDevice->LightEnable(0, 0);
        const D3DMATERIAL9 none{};
        mDevice->SetMaterial(&none);
        mDevice->SetTexture(0, nullptr);
        mDevice->SetTextureStageState(0, D3DTSS_COLOROP, 2);
        mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, 0); // diffuse
        mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, 2);
        mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, 0);
        mDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        mDevice->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        mDevice->SetTextureStageState(1, D3DTSS_COLOROP, 1);
    };
    auto textured = [&] {
        mDevice->SetTexture(0, texture);
        mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, 2);
        mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, 2);
    };
    auto directional = [&](D3DCOLORVALUE diffuse, D3DCOLORVALUE specular) {
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = diffuse;
        light.Specular = specular;
        light.Direction = {0, 0, 1};
        mDevice->SetLight(0, &light);
        mDevice->LightEnable(0, 1);
        mDevice->SetRenderState(D3DRS_LIGHTING, 1);
    };
    auto point = [&](float range) {
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_POINT;
        light.Diffuse = {1, 1, 1, 1};
        light.Position = {0, 0, -1.5f};
        light.Range = range;
        light.Attenuation1 = 0.5f;
        mDevice->SetLight(0, &light);
        mDevice->LightEnable(0, 1);
        mDevice->SetRenderState(D3DRS_LIGHTING, 1);
        D3DMATERIAL9 material{};
        material.Diffuse = {1, 1, 1, 1};
        mDevice->SetMaterial(&material);
    };

    struct Case
    {
        const char* what;
        std::function<void()> set;
        int left, top, right, bottom; // the pixels the quad covers
        // The colour at pixel (x, y) of the covered block (x, y from its top left).
        std::function<uint32_t(int, int)> colour;
    };
    auto flat = [](uint32_t c) { return [c](int, int) { return c; }; };
    const std::vector<Case> cases = {
        // World moves the quad by +0.5 in x (clip 0.25 to 0.75: pixels 10-13); the projection
        // doubles y (clip -0.5 to 0.5: pixels 4-11).
        {"world and projection",
         [&] {
             D3DMATRIX world = identity(), projection = identity();
             world.m[3][0] = 0.5f;
             projection.m[1][1] = 2;
             mDevice->SetTransform(D3DTS_WORLD, &world);
             mDevice->SetTransform(D3DTS_PROJECTION, &projection);
         },
         10, 4, 14, 12, flat(white)},
        // The view moves the world by -0.25 in y: pixels 6-9 in x, 8-11 in y.
        {"view",
         [&] {
             D3DMATRIX view = identity();
             view.m[3][1] = -0.25f;
             mDevice->SetTransform(D3DTS_VIEW, &view);
         },
         6, 8, 10, 12, flat(white)},
        // Emissive + ambient material x global ambient + diffuse material x light x (N.L = 1):
        // r 0 + 0.5 x 64/255 + 0.8 x 1 = 0.9255 (236), g 0.1255 + 0.8 x 0.5 = 0.5255 (134),
        // b 0.1 + 0.1255 + 0.8 x 0.25 = 0.4255 (108.5); alpha the diffuse material's, 1.
        {"a directional light on the material",
         [&] {
             directional({1, 0.5f, 0.25f, 1}, {0, 0, 0, 0});
             D3DMATERIAL9 material{};
             material.Diffuse = {0.8f, 0.8f, 0.8f, 1};
             material.Ambient = {0.5f, 0.5f, 0.5f, 1};
             material.Emissive = {0, 0, 0.1f, 0};
             mDevice->SetMaterial(&material);
             mDevice->SetRenderState(D3DRS_AMBIENT, 0xFF404040u);
         },
         6, 6, 10, 10, flat(0xFFEC866Cu)},
        // With the vertex colour as the diffuse source: white vertices under a white light, N.L = 1.
        {"the vertex colour as the diffuse material",
         [&] {
             directional({1, 1, 1, 1}, {0, 0, 0, 0});
             mDevice->SetRenderState(D3DRS_COLORVERTEX, 1);
             mDevice->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
         },
         6, 6, 10, 10, flat(white)},
        // A point light at (0, 0, -1.5): every corner is d = sqrt(0.25^2 + 0.25^2 + 2^2) = 2.0310
        // away, N.L = 2 / d = 0.98473, attenuation 1 / (0.5 d) = 0.98473: 0.96969 (247.3).
        {"a point light with its attenuation", [&] { point(10); }, 6, 6, 10, 10, flat(0xFFF7F7F7u)},
        // Its range of 2 ends before the quad (2.031): black, the material's alpha.
        {"a point light out of range", [&] { point(2); }, 6, 6, 10, 10, flat(0xFF000000u)},
        // Specular with the local viewer: E = norm(-P) = (-+0.25, -+0.25, -0.5) / 0.61237,
        // L = (0, 0, -1), H = norm(E + L) = (-+0.40825, -+0.40825, -1.81650) / 1.90612,
        // N.H = 0.95299, power 1: 0.5 x 0.95299 = 0.47650 (121.5), added to a black diffuse.
        {"specular light",
         [&] {
             directional({0, 0, 0, 0}, {1, 1, 1, 1});
             D3DMATERIAL9 material{};
             material.Diffuse = {0, 0, 0, 1};
             material.Specular = {0.5f, 0.5f, 0.5f, 1};
             material.Power = 1;
             mDevice->SetMaterial(&material);
             mDevice->SetRenderState(D3DRS_SPECULARENABLE, 1);
         },
         6, 6, 10, 10, flat(0xFF7A7A7Au)},
        // Linear vertex fog from 0 to 1 at camera depth 0.5: f = 0.5, white to red halfway.
        {"linear fog",
         [&] {
             mDevice->SetRenderState(D3DRS_FOGENABLE, 1);
             mDevice->SetRenderState(D3DRS_FOGCOLOR, 0xFFFF0000u);
             mDevice->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
             setFloat(D3DRS_FOGSTART, 0);
             setFloat(D3DRS_FOGEND, 1);
         },
         6, 6, 10, 10, flat(0xFFFF8080u)},
        // Exponential fog of density 2 at depth 0.5: f = e^-1 = 0.36788 (93.8).
        {"exponential fog",
         [&] {
             mDevice->SetRenderState(D3DRS_FOGENABLE, 1);
             mDevice->SetRenderState(D3DRS_FOGCOLOR, 0xFFFF0000u);
             mDevice->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_EXP);
             setFloat(D3DRS_FOGDENSITY, 2);
         },
         6, 6, 10, 10, flat(0xFFFF5E5Eu)},
        // The texture as it lies: red, green / blue, white in 2 x 2 pixel quadrants.
        {"the texture", [&] { textured(); }, 6, 6, 10, 10,
         [&](int x, int y) { return texels[(y / 2) * 2 + x / 2]; }},
        // A texture transform halving u: u 0 to 0.5 reads the left column only.
        {"a texture transform",
         [&] {
             textured();
             D3DMATRIX t = identity();
             t.m[0][0] = 0.5f;
             mDevice->SetTransform(D3DTS_TEXTURE0, &t);
             mDevice->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
         },
         6, 6, 10, 10, [&](int, int y) { return texels[(y / 2) * 2]; }},
        // Two-component coordinates go in as (u, v, 1, 0): row 2 translates, here u by 0.5
        // after halving it: the right column only.
        {"a texture transform's translation",
         [&] {
             textured();
             D3DMATRIX t = identity();
             t.m[0][0] = 0.5f;
             t.m[2][0] = 0.5f;
             mDevice->SetTransform(D3DTS_TEXTURE0, &t);
             mDevice->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
         },
         6, 6, 10, 10, [&](int, int y) { return texels[(y / 2) * 2 + 1]; }},
        // Coordinates generated from the camera-space position, u = 2x + 0.5, v = 0.5 - 2y
        // (x, y from -0.25 to 0.25): the texture as it lies again.
        {"coordinates from the camera-space position",
         [&] {
             textured();
             D3DMATRIX t{};
             t.m[0][0] = 2;
             t.m[1][1] = -2;
             t.m[3][0] = 0.5f;
             t.m[3][1] = 0.5f;
             mDevice->SetTransform(D3DTS_TEXTURE0, &t);
             mDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
             mDevice->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
         },
         6, 6, 10, 10, [&](int x, int y) { return texels[(y / 2) * 2 + x / 2]; }},
    };
    for (const Case& c : cases) {
        mDevice->SetVertexDeclaration(declaration);
        mDevice->SetStreamSource(0, vertices, 0, sizeof(Lit));
        mDevice->SetVertexShader(nullptr);
        mDevice->SetPixelShader(nullptr);
        reset();
        c.set();
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        mDevice->BeginScene();
        ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK) << c.what;
        mDevice->EndScene();
        const std::vector<uint32_t> pixels = BackBuffer();
        int wrong = 0;
        for (int y = 0; y < int(kSize); ++y)
            for (int x = 0; x < int(kSize); ++x) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                const uint32_t want = inside ? c.colour(x - c.left, y - c.top) : 0xFF000000u;
                const uint32_t got = pixels[size_t(y) * kSize + x];
                if (!Near(got, want, 1) && ++wrong <= 3)
                    ADD_FAILURE() << c.what << " " << x << "," << y << ": " << Hex(got) << " for " << Hex(want);
            }
        EXPECT_EQ(wrong, 0) << c.what;
    }
    mDevice->SetStreamSource(0, nullptr, 0, 0);
    mDevice->SetTexture(0, nullptr);
}

TEST_F(VulkanScene, OcclusionQueriesCountThePixelsTheirDrawsPass)
{
    UseShaders(kPassVertex, kColourPixel);
    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(mDevice->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), D3D_OK);
    mHeld.push_back(query);
    EXPECT_EQ(query->GetType(), D3DQUERYTYPE_OCCLUSION);
    uint32_t samples = 99;
    EXPECT_EQ(query->GetData(&samples, 4, D3DGETDATA_FLUSH), D3DERR_INVALIDCALL); // never issued
    mDevice->SetRenderState(D3DRS_ZENABLE, 1);
    mDevice->SetRenderState(D3DRS_ZFUNC, 2); // less
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    // A 4 x 4 square, then a 6 x 2 one: 16 + 12 pixels.
    ASSERT_EQ(query->Issue(D3DISSUE_BEGIN), D3D_OK);
    Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 4, 4, 0xFFFF0000u, 0.5f), 2);
    Draw(D3DPT_TRIANGLESTRIP, Quad(8, 8, 14, 10, 0xFFFF0000u, 0.5f), 2);
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    // Outside the query: not counted.
    Draw(D3DPT_TRIANGLESTRIP, Quad(0, 12, 16, 16, 0xFFFF0000u, 0.5f), 2);
    ASSERT_EQ(query->GetData(&samples, 4, D3DGETDATA_FLUSH), S_OK);
    EXPECT_EQ(samples, 28u);
    // Behind what is drawn: a 6 x 6 square over the first one's 4 x 4 at depth 0.5 passes 20.
    ASSERT_EQ(query->Issue(D3DISSUE_BEGIN), D3D_OK);
    Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 6, 6, 0xFF00FF00u, 0.7f), 2);
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    ASSERT_EQ(query->GetData(&samples, 4, 0), S_OK);
    EXPECT_EQ(samples, 20u);
    // The recording back end has none.
    compat::d3d9::GetConfig().renderer = eRenderer::kRecord;
    IDirect3DDevice9* other = nullptr;
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = pp.BackBufferHeight = 4;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.Windowed = 1;
    ASSERT_EQ(mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &other), D3D_OK);
    EXPECT_EQ(other->CreateQuery(D3DQUERYTYPE_OCCLUSION, nullptr), D3DERR_NOTAVAILABLE);
    other->Release();
}

// A query open around more draws than a batch has slots for counts them all: the batch whose
// slots are used up goes to the device, and the draws after it count in the next one. 1100
// draws of one pixel each, then one of a 4 x 4 square, pass 1100 + 16 samples.
TEST_F(VulkanScene, AnOcclusionQueryCountsMoreDrawsThanABatchHasSlotsFor)
{
    UseShaders(kPassVertex, kColourPixel);
    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(mDevice->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), D3D_OK);
    mHeld.push_back(query);
    mDevice->SetRenderState(D3DRS_ZENABLE, 0);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    std::vector<Vertex> quads = Quad(5, 7, 6, 8, 0xFF00FF00u);
    for (const Vertex& v : Quad(8, 8, 12, 12, 0xFFFF0000u))
        quads.push_back(v);
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(mDevice->CreateVertexBuffer(uint32_t(quads.size() * sizeof(Vertex)), 0, 0, D3DPOOL_MANAGED, &vb,
                                          nullptr),
              D3D_OK);
    mHeld.push_back(vb);
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, quads.data(), quads.size() * sizeof(Vertex));
    vb->Unlock();
    mDevice->SetStreamSource(0, vb, 0, sizeof(Vertex));
    ASSERT_EQ(query->Issue(D3DISSUE_BEGIN), D3D_OK);
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    for (int i = 0; i < 1100; ++i)
        ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3D_OK);
    ASSERT_EQ(mDevice->EndScene(), D3D_OK);
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    uint32_t samples = 0;
    ASSERT_EQ(query->GetData(&samples, 4, D3DGETDATA_FLUSH), S_OK);
    EXPECT_EQ(samples, 1116u);
    mDevice->SetStreamSource(0, nullptr, 0, 0);
    const std::vector<uint32_t> pixels = BackBuffer();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    EXPECT_EQ(pixels[7 * kSize + 5], 0xFF00FF00u) << Hex(pixels[7 * kSize + 5]);
    EXPECT_EQ(pixels[10 * kSize + 10], 0xFFFF0000u) << Hex(pixels[10 * kSize + 10]);
    EXPECT_EQ(pixels[0], 0xFF000000u) << Hex(pixels[0]);
}

TEST_F(VulkanScene, TexturesOfEachColourFormatReadAsDirect3DSaysTheirChannels)
{
    UseShaders(kPassVertex, kTexturePixel);
    struct Case
    {
        const char* name;
        D3DFORMAT format;
        uint64_t texel; // the texel's bytes, little-endian
        uint32_t bytes;
        uint32_t expected; // A8R8G8B8, worked by hand
    };
    const Case cases[] = {
        {"A8R8G8B8", D3DFMT_A8R8G8B8, 0x80112233u, 4, 0x80112233u},
        {"X8R8G8B8 ignores its top byte", D3DFMT_X8R8G8B8, 0x00112233u, 4, 0xFF112233u},
        {"A8B8G8R8", D3DFMT_A8B8G8R8, 0x80112233u, 4, 0x80332211u},
        {"R5G6B5: 31, 32 and 8 of 31, 63, 31", D3DFMT_R5G6B5, 0xFC08u, 2, 0xFFFF8242u},
        {"A1R5G5B5", D3DFMT_A1R5G5B5, 0x801Fu, 2, 0xFF0000FFu},
        {"A4R4G4B4: nibbles times 17", D3DFMT_A4R4G4B4, 0x7842u, 2, 0x77884422u},
        {"L8", D3DFMT_L8, 0x5Au, 1, 0xFF5A5A5Au},
        {"A8", D3DFMT_A8, 0x5Au, 1, 0x5A000000u},
        {"A8L8", D3DFMT_A8L8, 0x805Au, 2, 0x805A5A5Au},
        {"R16F 0.5", D3DFMT_R16F, 0x3800u, 2, 0xFF80FFFFu},
        {"A16B16G16R16F: r 1, g 0.5, b 0.25, a 1", D3DFMT_A16B16G16R16F, 0x3C0034003800'3C00ull, 8, 0xFFFF8040u},
        {"R32F 0.25", D3DFMT_R32F, 0x3E800000u, 4, 0xFF40FFFFu},
    };
    for (const Case& c : cases) {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(mDevice->CreateTexture(1, 1, 1, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK) << c.name;
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        std::memcpy(locked.pBits, &c.texel, c.bytes);
        texture->UnlockRect(0);
        mDevice->SetTexture(0, texture);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 4, 4, 0), 2);
        const uint32_t got = BackBuffer()[2 * kSize + 2];
        EXPECT_TRUE(Near(got, c.expected, 1)) << c.name << ": " << Hex(got) << " for " << Hex(c.expected);
        mDevice->SetTexture(0, nullptr);
        texture->Release();
    }
}

TEST_F(VulkanScene, AResetDeviceDrawsIntoItsNewBackBuffer)
{
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233u, 1.0f, 0), D3D_OK);
    mDevice->SetVertexDeclaration(nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 8;
    pp.BackBufferHeight = 4;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    ASSERT_EQ(mDevice->Reset(&pp), D3D_OK);
    mDevice->SetVertexDeclaration(mDeclaration);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF445566u, 1.0f, 0), D3D_OK);
    const std::vector<uint32_t> pixels = BackBuffer();
    ASSERT_EQ(pixels.size(), 32u);
    for (uint32_t p : pixels)
        EXPECT_EQ(p, 0xFF445566u);
}

TEST_F(VulkanScene, MipLevelsAndCubeFacesReachTheSamplers)
{
    // Levels of 8 x 8, 4 x 4 and 2 x 2 in their own colours: a quad of 2 x 2 pixels reads the
    // last with point mip filtering.
    UseShaders(kPassVertex, kTexturePixel);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(8, 8, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    mHeld.push_back(texture);
    const uint32_t levelColours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (uint32_t level = 0; level < 3; ++level) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        const uint32_t edge = 8 >> level;
        for (uint32_t y = 0; y < edge; ++y)
            for (uint32_t x = 0; x < edge; ++x)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &levelColours[level], 4);
        texture->UnlockRect(level);
    }
    mDevice->SetTexture(0, texture);
    mDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 2, 2, 0), 2);
    Draw(D3DPT_TRIANGLESTRIP, Quad(4, 0, 12, 8, 0), 2);
    std::vector<uint32_t> pixels = BackBuffer();
    EXPECT_EQ(pixels[0], levelColours[2]);
    EXPECT_EQ(pixels[4 * kSize + 8], levelColours[0]);
    // Without mip filtering the first level is read whatever the size.
    mDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 2, 2, 0), 2);
    EXPECT_EQ(BackBuffer()[0], levelColours[0]);
    mDevice->SetTexture(0, nullptr);

    // A cube map with a colour per face, read along each axis.
    const char pixel[] = R"(
samplerCUBE Sky : register(s0);
float4 Direction : register(c0);
float4 main() : COLOR0 { return texCUBE(Sky, Direction.xyz); }
)";
    UseShaders(kPassVertex, pixel);
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(mDevice->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    mHeld.push_back(cube);
    const uint32_t faceColours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
    for (uint32_t face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(face, 0, &locked, nullptr, 0), D3D_OK);
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 2; ++x)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &faceColours[face], 4);
        cube->UnlockRect(face, 0);
    }
    mDevice->SetTexture(0, cube);
    // Faces in Direct3D's order: +x, -x, +y, -y, +z, -z.
    const float directions[6][4] = {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0},
                                    {0, -1, 0, 0}, {0, 0, 1, 0},  {0, 0, -1, 0}};
    for (uint32_t face = 0; face < 6; ++face) {
        mDevice->SetPixelShaderConstantF(0, directions[face], 1);
        Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 2, 2, 0), 2);
        EXPECT_EQ(BackBuffer()[0], faceColours[face]) << "face " << face;
    }
}

TEST_F(VulkanScene, ADepthTextureDrawnIntoReadsBackItsDepths)
{
    UseShaders(kPassVertex, kColourPixel);
    for (D3DFORMAT format : {D3DFMT_INTZ, D3DFMT_DF24, D3DFMT_DF16}) {
        IDirect3DTexture9* depth = nullptr;
        ASSERT_EQ(mDevice->CreateTexture(kSize, kSize, 1, D3DUSAGE_DEPTHSTENCIL, format, D3DPOOL_DEFAULT, &depth,
                                         nullptr),
                  D3D_OK);
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(depth->GetSurfaceLevel(0, &surface), D3D_OK);
        IDirect3DSurface9* automatic = nullptr;
        ASSERT_EQ(mDevice->GetDepthStencilSurface(&automatic), D3D_OK);
        mDevice->SetDepthStencilSurface(surface);
        mDevice->SetRenderState(D3DRS_ZENABLE, 1);
        mDevice->SetRenderState(D3DRS_ZFUNC, 8);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 8, 16, 0xFFFFFFFFu, 0.25f), 2);
        mDevice->SetDepthStencilSurface(automatic);
        mDevice->SetRenderState(D3DRS_ZENABLE, 0);
        // Read as a texture: the depth in every channel, 0.25 on the left and 1 on the right.
        UseShaders(kPassVertex, kTexturePixel);
        mDevice->SetTexture(0, depth);
        Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 16, 16, 0), 2);
        const std::vector<uint32_t> pixels = BackBuffer();
        EXPECT_TRUE(Near(pixels[5 * kSize + 3], 0x40404040u, 1)) << format << ": " << Hex(pixels[5 * kSize + 3]);
        EXPECT_EQ(pixels[5 * kSize + 12], 0xFFFFFFFFu) << format;
        mDevice->SetTexture(0, nullptr);
        UseShaders(kPassVertex, kColourPixel);
        automatic->Release();
        surface->Release();
        depth->Release();
    }
}

// A depth texture read while it is still the depth target (the scene's depth under its light
// volumes): the draw reads the depths as they were when it was made, and a later read sees the
// depths drawn since. Depths drawn: 0.25 on the left half; read: 0.25 x 255 = 63.75 (0x40) on the
// left, the cleared 1 (0xFF) on the right. Then 0.75 on the right half: 191.25 (0xBF) there.
TEST_F(VulkanScene, TheDepthTargetReadAsATextureGivesItsDepthsSoFar)
{
    for (D3DFORMAT format : {D3DFMT_INTZ, D3DFMT_DF24, D3DFMT_DF16}) {
        IDirect3DTexture9* depth = nullptr;
        ASSERT_EQ(mDevice->CreateTexture(kSize, kSize, 1, D3DUSAGE_DEPTHSTENCIL, format, D3DPOOL_DEFAULT, &depth,
                                         nullptr),
                  D3D_OK);
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(depth->GetSurfaceLevel(0, &surface), D3D_OK);
        IDirect3DSurface9* automatic = nullptr;
        ASSERT_EQ(mDevice->GetDepthStencilSurface(&automatic), D3D_OK);
        mDevice->SetDepthStencilSurface(surface);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        auto drawDepth = [&](float x0, float x1, float z) {
            UseShaders(kPassVertex, kColourPixel);
            mDevice->SetRenderState(D3DRS_ZENABLE, 1);
            mDevice->SetRenderState(D3DRS_ZWRITEENABLE, 1);
            mDevice->SetRenderState(D3DRS_ZFUNC, 8);
            Draw(D3DPT_TRIANGLESTRIP, Quad(x0, 0, x1, 16, 0xFFFFFFFFu, z), 2);
        };
        // Read with the depth test off: the target stays bound, nothing writes it.
        auto read = [&] {
            UseShaders(kPassVertex, kTexturePixel);
            mDevice->SetRenderState(D3DRS_ZENABLE, 0);
            mDevice->SetRenderState(D3DRS_ZWRITEENABLE, 0);
            mDevice->SetTexture(0, depth);
            Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 16, 16, 0), 2);
            mDevice->SetTexture(0, nullptr);
            return BackBuffer();
        };
        drawDepth(0, 8, 0.25f);
        std::vector<uint32_t> pixels = read();
        EXPECT_TRUE(Near(pixels[5 * kSize + 3], 0x40404040u, 1)) << format << ": " << Hex(pixels[5 * kSize + 3]);
        EXPECT_EQ(pixels[5 * kSize + 12], 0xFFFFFFFFu) << format << ": " << Hex(pixels[5 * kSize + 12]);
        drawDepth(8, 16, 0.75f);
        pixels = read();
        EXPECT_TRUE(Near(pixels[5 * kSize + 3], 0x40404040u, 1)) << format << ": " << Hex(pixels[5 * kSize + 3]);
        EXPECT_TRUE(Near(pixels[5 * kSize + 12], 0xBFBFBFBFu, 1)) << format << ": " << Hex(pixels[5 * kSize + 12]);
        mDevice->SetDepthStencilSurface(automatic);
        mDevice->SetRenderState(D3DRS_ZWRITEENABLE, 1);
        UseShaders(kPassVertex, kColourPixel);
        automatic->Release();
        surface->Release();
        depth->Release();
    }
}

TEST_F(VulkanScene, SrgbIsReadAndWrittenOnlyWhereAsked)
{
    UseShaders(kPassVertex, kTexturePixel);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    mHeld.push_back(texture);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    const uint32_t texel = 0x80808080u;
    std::memcpy(locked.pBits, &texel, 4);
    texture->UnlockRect(0);
    mDevice->SetTexture(0, texture);
    // 0x80 read as sRGB is ((128/255 + 0.055) / 1.055)^2.4 = 0.2158 of full, 55 (0x37); linear
    // 0.502 written as sRGB is 1.055 * 0.502^(1/2.4) - 0.055 = 0.7372, 188 (0xBC). Alpha stays.
    struct Case
    {
        uint32_t read, write, expected;
    };
    const Case cases[] = {{0, 0, 0x80808080u}, {1, 0, 0x80373737u}, {0, 1, 0x80BCBCBCu}, {1, 1, 0x80808080u}};
    for (const Case& c : cases) {
        mDevice->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, c.read);
        mDevice->SetRenderState(D3DRS_SRGBWRITEENABLE, c.write);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 4, 4, 0), 2);
        const uint32_t got = BackBuffer()[kSize + 1];
        EXPECT_TRUE(Near(got, c.expected, 1)) << c.read << c.write << ": " << Hex(got);
    }
    mDevice->SetRenderState(D3DRS_SRGBWRITEENABLE, 0);
}

TEST_F(VulkanScene, AVertexShaderReadsItsOwnSamplers)
{
    // Each vertex moves right by the red of the vertex texture's texel (in pixels / 255 * 16).
    const char vertex[] = R"(
sampler2D Offsets : register(s0);
struct Out { float4 p : POSITION; float4 c : COLOR0; };
Out main(float4 p : POSITION, float4 c : COLOR0)
{
    Out o;
    o.p = p + float4(tex2Dlod(Offsets, float4(0.5, 0.5, 0, 0)).r * 255 / 8, 0, 0, 0);
    o.c = c;
    return o;
}
)";
    UseShaders(vertex, kColourPixel);
    IDirect3DTexture9* offsets = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &offsets, nullptr), D3D_OK);
    mHeld.push_back(offsets);
    D3DLOCKED_RECT locked{};
    offsets->LockRect(0, &locked, nullptr, 0);
    const uint32_t texel = 0xFF060000u; // red 6: 6 / 8 of clip space, 6 pixels
    std::memcpy(locked.pBits, &texel, 4);
    offsets->UnlockRect(0);
    ASSERT_EQ(mDevice->SetTexture(D3DVERTEXTEXTURESAMPLER0, offsets), D3D_OK);
    mDevice->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    EXPECT_EQ(compat::d3d9::Mirror(mDevice).textures[16], offsets);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 2, 2, 0xFF00FF00u), 2);
    const std::vector<uint32_t> pixels = BackBuffer();
    EXPECT_EQ(pixels[0], 0xFF000000u);
    EXPECT_EQ(pixels[6], 0xFF00FF00u);
    EXPECT_EQ(pixels[kSize + 7], 0xFF00FF00u);
    EXPECT_EQ(pixels[8], 0xFF000000u);
    mDevice->SetTexture(D3DVERTEXTEXTURESAMPLER0, nullptr);
}

TEST_F(VulkanScene, InstanceDataCanServeSeveralInstances)
{
    const char vertex[] = R"(
struct Out { float4 p : POSITION; float4 c : COLOR0; };
Out main(float4 p : POSITION, float4 offset : TEXCOORD1, float4 c : COLOR0)
{
    Out o;
    o.p = p + offset;
    o.c = c;
    return o;
}
)";
    UseShaders(vertex, kColourPixel);
    // Stream 1: one offset an instance; stream 2: one colour every two instances.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
        {1, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 1},
        {2, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(mDevice->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    mHeld.push_back(declaration);
    mDevice->SetVertexDeclaration(declaration);
    // A 2 x 2-pixel square at the top left; instance i moves it 3 i pixels right.
    float geometry[4][4];
    const float corner[4][2] = {{-0.5f, -0.5f}, {1.5f, -0.5f}, {-0.5f, 1.5f}, {1.5f, 1.5f}};
    for (int i = 0; i < 4; ++i) {
        geometry[i][0] = 2.0f * corner[i][0] / 16.0f - 1.0f;
        geometry[i][1] = 1.0f - 2.0f * corner[i][1] / 16.0f;
        geometry[i][2] = 0.5f;
        geometry[i][3] = 1.0f;
    }
    float offsets[4][4] = {};
    for (int i = 0; i < 4; ++i)
        offsets[i][0] = 2.0f * float(3 * i) / 16.0f;
    const uint32_t colours[2] = {0xFFFF0000u, 0xFF0000FFu};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    mDevice->SetStreamSource(0, Vertices(geometry, sizeof geometry), 0, 16);
    mDevice->SetStreamSource(1, Vertices(offsets, sizeof offsets), 0, 16);
    mDevice->SetStreamSource(2, Vertices(colours, sizeof colours), 0, 4);
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(mDevice->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    mHeld.push_back(ib);
    void* p = nullptr;
    ib->Lock(0, 0, &p, 0);
    std::memcpy(p, indices, sizeof indices);
    ib->Unlock();
    mDevice->SetIndices(ib);
    mDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 4);
    mDevice->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1);
    mDevice->SetStreamSourceFreq(2, D3DSTREAMSOURCE_INSTANCEDATA | 2);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    mDevice->BeginScene();
    ASSERT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    mDevice->EndScene();
    for (uint32_t s = 0; s < 3; ++s) {
        mDevice->SetStreamSourceFreq(s, 1);
        mDevice->SetStreamSource(s, nullptr, 0, 0);
    }
    mDevice->SetIndices(nullptr);
    const std::vector<uint32_t> pixels = BackBuffer();
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(pixels[kSize + 3 * i], colours[i / 2]) << "instance " << i;
    EXPECT_EQ(pixels[kSize + 2], 0xFF000000u);
}

TEST_F(VulkanScene, DynamicBufferLocksKeepWhatEarlierDrawsRead)
{
    // One dynamic buffer refilled between draws of one frame: a discard gives each draw its own
    // bytes, a no-overwrite append leaves the earlier draws' bytes alone.
    UseShaders(kPassVertex, kColourPixel);
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(mDevice->CreateVertexBuffer(16 * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                          D3DPOOL_DEFAULT, &vb, nullptr),
              D3D_OK);
    mHeld.push_back(vb);
    mDevice->SetStreamSource(0, vb, 0, sizeof(Vertex));
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    mDevice->BeginScene();
    const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    for (uint32_t i = 0; i < 4; ++i) {
        // Squares 0 and 1 discard, 2 and 3 append after the first four vertices.
        const bool append = i >= 2;
        const uint32_t first = append ? 4 * (i - 1) : 0;
        const std::vector<Vertex> quad = Quad(float(4 * i), 0, float(4 * i + 2), 2, colours[i]);
        void* p = nullptr;
        ASSERT_EQ(vb->Lock(first * uint32_t(sizeof(Vertex)), 4 * sizeof(Vertex), &p,
                           append ? D3DLOCK_NOOVERWRITE : D3DLOCK_DISCARD),
                  D3D_OK);
        std::memcpy(p, quad.data(), 4 * sizeof(Vertex));
        vb->Unlock();
        EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, first, 2), D3D_OK);
    }
    mDevice->EndScene();
    mDevice->SetStreamSource(0, nullptr, 0, 0);
    const std::vector<uint32_t> pixels = BackBuffer();
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(pixels[kSize + 4 * i + 1], colours[i]) << "square " << i;
    EXPECT_EQ(pixels[kSize + 3], 0xFF000000u);
}

TEST_F(VulkanScene, AutomaticMipLevelsAverageTheFirstLevel)
{
    UseShaders(kPassVertex, kTexturePixel);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                     nullptr),
              D3D_OK);
    mHeld.push_back(texture);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    // The left half red, the right half blue: the 1 x 1 level is their average, 0x80 each
    // (127.5 rounded either way).
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            const uint32_t c = x < 2 ? 0xFFFF0000u : 0xFF0000FFu;
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &c, 4);
        }
    texture->UnlockRect(0);
    mDevice->SetTexture(0, texture);
    mDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 1, 1, 0), 2);   // one pixel: the last level
    Draw(D3DPT_TRIANGLESTRIP, Quad(4, 4, 8, 8, 0), 2);   // four: the first
    const std::vector<uint32_t> pixels = BackBuffer();
    EXPECT_TRUE(Near(pixels[0], 0xFF800080u, 1)) << Hex(pixels[0]);
    EXPECT_EQ(pixels[4 * kSize + 4], 0xFFFF0000u);
    EXPECT_EQ(pixels[4 * kSize + 7], 0xFF0000FFu);
}

TEST_F(VulkanScene, LevelsLargerThanTheRingGoUpAndComeBackWhole)
{
    // A second device with a ring of 64 KB: a 256 x 128 target (128 KB) is cleared, filled in
    // part by the CPU, drawn over and read back.
    IDirect3DDevice9* device = SmallRingDevice(256, 128);
    ASSERT_NE(device, nullptr);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0), D3D_OK);
    const RECT corner{250, 120, 256, 128};
    ASSERT_EQ(device->ColorFill(back, &corner, 0xFFFFFFFFu), D3D_OK);
    // The fill went up before the clear below the viewport of 8 rows is drawn.
    const D3DVIEWPORT9 top{0, 0, 256, 8, 0, 1};
    device->SetViewport(&top);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto at = [&](int x, int y) {
        uint32_t p;
        std::memcpy(&p, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        return p;
    };
    EXPECT_EQ(at(3, 2), 0xFF00FF00u);
    EXPECT_EQ(at(100, 60), 0xFF204060u);
    EXPECT_EQ(at(255, 127), 0xFFFFFFFFu);
    EXPECT_EQ(at(249, 127), 0xFF204060u);
    back->UnlockRect();
    back->Release();
    EXPECT_EQ(device->Release(), 0u);
}

// A draw's constant block stays whole when the ring fills after it is placed: the target's
// bytes going up when rendering opens on it finish the batch and start the ring again at
// zero. With a ring of 64 KB a dirty 80 x 64 texture (20 KB) goes up first, the block lands
// after it, and the 128 x 96 back buffer (48 KB) filled on the CPU with 0x3F800000 (1.0 in
// every float of its bytes) no longer fits, so it would be written over the block: the draw
// would tint by 1.0 instead of red. Either the block is placed for this draw, or it is the one
// the draw before (into a small target already on the device) read and is kept.
TEST_F(VulkanScene, AConstantBlockStaysWholeWhenTheRingFillsAsRenderingOpens)
{
    const char pixel[] = R"(
float4 Tint : register(c0);
sampler2D Diffuse : register(s0);
float4 main(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(Diffuse, uv) * Tint; }
)";
    const std::vector<uint32_t> vsCode = Compile(kPassVertex, "vs_3_0"), psCode = Compile(pixel, "ps_3_0");
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "the block of the draw before kept" : "the block placed for the draw");
        IDirect3DDevice9* device = SmallRingDevice(128, 96);
        ASSERT_NE(device, nullptr);
        IDirect3DVertexShader9* vs = nullptr;
        IDirect3DPixelShader9* ps = nullptr;
        IDirect3DVertexDeclaration9* declaration = nullptr;
        IDirect3DTexture9* texture = nullptr;
        IDirect3DTexture9* small = nullptr;
        IDirect3DSurface9* smallLevel = nullptr;
        IDirect3DSurface9* back = nullptr;
        IDirect3DVertexBuffer9* vb = nullptr;
        ASSERT_EQ(device->CreateVertexShader(vsCode.data(), &vs), D3D_OK);
        ASSERT_EQ(device->CreatePixelShader(psCode.data(), &ps), D3D_OK);
        ASSERT_EQ(device->CreateVertexDeclaration(kElements, &declaration), D3D_OK);
        ASSERT_EQ(device->CreateTexture(80, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                        &small, nullptr),
                  D3D_OK);
        ASSERT_EQ(small->GetSurfaceLevel(0, &smallLevel), D3D_OK);
        ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (uint32_t y = 0; y < 64; ++y)
            std::memset(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, 0xFF, 80 * 4);
        texture->UnlockRect(0);
        const std::vector<Vertex> quad = Quad(0, 0, kSize, kSize, 0);
        ASSERT_EQ(device->CreateVertexBuffer(uint32_t(quad.size() * sizeof(Vertex)), 0, 0, D3DPOOL_MANAGED, &vb,
                                             nullptr),
                  D3D_OK);
        void* p = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, quad.data(), quad.size() * sizeof(Vertex));
        vb->Unlock();
        device->SetVertexShader(vs);
        device->SetPixelShader(ps);
        device->SetVertexDeclaration(declaration);
        device->SetStreamSource(0, vb, 0, sizeof(Vertex));
        device->SetTexture(0, texture);
        device->SetRenderState(D3DRS_CULLMODE, 1);
        device->SetRenderState(D3DRS_ZENABLE, 0);
        const float red[4] = {1, 0, 0, 1};
        device->SetPixelShaderConstantF(0, red, 1);
        ASSERT_EQ(device->ColorFill(back, nullptr, 0x3F800000u), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        if (kept) {
            // The first draw, into the small target, takes the texture up and places the block.
            device->SetRenderTarget(0, smallLevel);
            ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
            EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
            device->SetRenderTarget(0, back);
        }
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        const std::vector<uint32_t> pixels = Pixels(back);
        ASSERT_EQ(pixels.size(), 128u * 96u);
        for (const size_t at : {size_t(0), size_t(48 * 128 + 64), size_t(88 * 128 + 120)})
            EXPECT_EQ(pixels[at], 0xFFFF0000u) << "pixel " << at << ": " << Hex(pixels[at]);
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetTexture(0, nullptr);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetVertexDeclaration(nullptr);
        for (IUnknown9* o : std::initializer_list<IUnknown9*>{vb, back, smallLevel, small, texture, declaration, ps, vs})
            o->Release();
        EXPECT_EQ(device->Release(), 0u);
    }
}

// Bytes going up or coming back through a ring that fills on the way move through the ring
// they were written to or are read from. With a ring of 64 KB, five dirty 64 x 64 textures
// (16 KB each) drawn into columns of one batch do not fit with their constant blocks: the one
// that fills it goes up in the next batch. Then two of them are filled again and drawn (32 KB
// and their blocks) and a 128 x 64 target (32 KB) cleared on the device is read back: it no
// longer fits either.
TEST_F(VulkanScene, LevelsGoUpAndComeBackWholeWhenTheRingFillsOnTheWay)
{
    const std::vector<uint32_t> vsCode = Compile(kPassVertex, "vs_3_0"), psCode = Compile(kTexturePixel, "ps_3_0");
    IDirect3DDevice9* device = SmallRingDevice(kSize, kSize);
    ASSERT_NE(device, nullptr);
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DTexture9* target = nullptr;
    IDirect3DSurface9* targetLevel = nullptr;
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->CreateVertexShader(vsCode.data(), &vs), D3D_OK);
    ASSERT_EQ(device->CreatePixelShader(psCode.data(), &ps), D3D_OK);
    ASSERT_EQ(device->CreateVertexDeclaration(kElements, &declaration), D3D_OK);
    ASSERT_EQ(device->CreateTexture(128, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                    nullptr),
              D3D_OK);
    ASSERT_EQ(target->GetSurfaceLevel(0, &targetLevel), D3D_OK);
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
    // The target goes to the device first, so that only its clear is left for the end.
    device->SetRenderTarget(0, targetLevel);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    device->SetRenderTarget(0, back);
    constexpr uint32_t kColumns = 5;
    IDirect3DTexture9* textures[kColumns] = {};
    auto fill = [](IDirect3DTexture9* texture, uint32_t colour) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &colour, 4);
        texture->UnlockRect(0);
    };
    uint32_t colours[kColumns] = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u, 0xFFD0E0F0u};
    for (uint32_t i = 0; i < kColumns; ++i) {
        ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[i], nullptr),
                  D3D_OK);
        fill(textures[i], colours[i]);
    }
    // Column i covers x 3i to 3i + 2 of the whole height.
    std::vector<Vertex> quads;
    for (uint32_t i = 0; i < kColumns; ++i)
        for (const Vertex& v : Quad(float(3 * i), 0, float(3 * i + 3), kSize, 0))
            quads.push_back(v);
    ASSERT_EQ(device->CreateVertexBuffer(uint32_t(quads.size() * sizeof(Vertex)), 0, 0, D3DPOOL_MANAGED, &vb,
                                         nullptr),
              D3D_OK);
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, quads.data(), quads.size() * sizeof(Vertex));
    vb->Unlock();
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->SetVertexDeclaration(declaration);
    device->SetStreamSource(0, vb, 0, sizeof(Vertex));
    device->SetRenderState(D3DRS_CULLMODE, 1);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    auto drawColumns = [&](std::initializer_list<uint32_t> which) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        for (const uint32_t i : which) {
            device->SetTexture(0, textures[i]);
            EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4 * i, 2), D3D_OK);
        }
        ASSERT_EQ(device->EndScene(), D3D_OK);
    };
    auto expectColumns = [&](std::initializer_list<uint32_t> which) {
        const std::vector<uint32_t> pixels = Pixels(back);
        ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
        for (const uint32_t i : which)
            for (const uint32_t y : {0u, 8u, 15u})
                EXPECT_EQ(pixels[y * kSize + 3 * i + 1], colours[i])
                    << "column " << i << " row " << y << ": " << Hex(pixels[y * kSize + 3 * i + 1]);
    };
    drawColumns({0, 1, 2, 3, 4});
    expectColumns({0, 1, 2, 3, 4});

    colours[0] = 0xFF0000FFu;
    colours[1] = 0xFF00FF00u;
    fill(textures[0], colours[0]);
    fill(textures[1], colours[1]);
    drawColumns({0, 1});
    device->SetRenderTarget(0, targetLevel);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF993366u, 1.0f, 0), D3D_OK);
    device->SetRenderTarget(0, back);
    const std::vector<uint32_t> read = Pixels(targetLevel);
    ASSERT_EQ(read.size(), 128u * 64u);
    for (const size_t at : {size_t(0), size_t(31 * 128 + 64), size_t(63 * 128 + 127)})
        EXPECT_EQ(read[at], 0xFF993366u) << "pixel " << at << ": " << Hex(read[at]);

    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetTexture(0, nullptr);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetVertexDeclaration(nullptr);
    for (IDirect3DTexture9* t : textures)
        t->Release();
    for (IUnknown9* o : std::initializer_list<IUnknown9*>{vb, back, targetLevel, target, declaration, ps, vs})
        o->Release();
    EXPECT_EQ(device->Release(), 0u);
}

} // namespace

// Draws recorded one after the other into one batch (no read-back between them) each see
// their own constants, texture, blend factor, stencil reference and viewport, whether those
// change from the draw before or stay: each draw fills a 4 x 4 cell of its own.
TEST_F(VulkanScene, DrawsInOneBatchEachSeeTheirOwnStateChangedOrKept)
{
    const char pixel[] = R"(
float4 Tint : register(c0);
sampler2D Diffuse : register(s0);
float4 main(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(Diffuse, uv) * Tint; }
)";
    UseShaders(kPassVertex, pixel);
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const uint32_t green[4] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
    IDirect3DTexture9* textures[2] = {Texture2x2(white), Texture2x2(green)};
    ASSERT_TRUE(textures[0] && textures[1]);
    std::vector<IDirect3DVertexBuffer9*> buffers;
    for (int cell = 0; cell < 16; ++cell) {
        const float x = float(cell % 4 * 4), y = float(cell / 4 * 4);
        const std::vector<Vertex> quad = cell == 10 ? Quad(0, 0, 16, 16, 0) : Quad(x, y, x + 4, y + 4, 0);
        buffers.push_back(Vertices(quad.data(), quad.size() * sizeof(Vertex)));
    }
    struct Step
    {
        int texture;
        float tint[4];
        uint32_t blendFactor; // 0: no blending; else source times this factor
        int stencilReference; // -1: no stencil test; else equal to it (the buffer holds 0)
        bool cellViewport;    // the viewport is the cell alone (the quad covers the whole target)
        uint32_t want;
    };
    const Step steps[] = {
        {0, {1, 0, 0, 1}, 0, -1, false, 0xFFFF0000u},
        {0, {1, 0, 0, 1}, 0, -1, false, 0xFFFF0000u},           // all kept
        {1, {1, 1, 1, 1}, 0, -1, false, 0xFF00FF00u},           // texture and constants changed
        {0, {1, 1, 1, 1}, 0, -1, false, 0xFFFFFFFFu},           // texture back, constants kept
        {0, {0, 0, 1, 1}, 0, -1, false, 0xFF0000FFu},           // constants changed
        {0, {1, 1, 1, 1}, 0x80808080u, -1, false, 0x80808080u}, // blending by the factor
        {0, {1, 1, 1, 1}, 0x40404040u, -1, false, 0x40404040u}, // the factor changed
        {0, {1, 1, 1, 1}, 0, 0, false, 0xFFFFFFFFu},            // stencil passes
        {0, {1, 1, 1, 1}, 0, 1, false, 0xFF000000u},            // the reference changed: it fails
        {0, {1, 1, 1, 1}, 0, 0, false, 0xFFFFFFFFu},            // and back: it passes
        {1, {1, 1, 1, 1}, 0, -1, true, 0xFF00FF00u},            // a viewport of the cell alone
        {0, {1, 0, 1, 1}, 0, -1, false, 0xFFFF00FFu},           // the whole viewport again
    };
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    mDevice->SetRenderState(D3DRS_SRCBLEND, 14);   // the blend factor
    mDevice->SetRenderState(D3DRS_DESTBLEND, 1);   // zero
    mDevice->SetRenderState(D3DRS_STENCILFUNC, 3); // equal
    const D3DVIEWPORT9 whole{0, 0, kSize, kSize, 0.0f, 1.0f};
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        mDevice->SetTexture(0, textures[s.texture]);
        mDevice->SetPixelShaderConstantF(0, s.tint, 1);
        mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, s.blendFactor != 0);
        if (s.blendFactor)
            mDevice->SetRenderState(D3DRS_BLENDFACTOR, s.blendFactor);
        mDevice->SetRenderState(D3DRS_STENCILENABLE, s.stencilReference >= 0);
        if (s.stencilReference >= 0)
            mDevice->SetRenderState(D3DRS_STENCILREF, uint32_t(s.stencilReference));
        const D3DVIEWPORT9 cell{uint32_t(i % 4 * 4), uint32_t(i / 4 * 4), 4, 4, 0.0f, 1.0f};
        mDevice->SetViewport(s.cellViewport ? &cell : &whole);
        mDevice->SetStreamSource(0, buffers[i], 0, sizeof(Vertex));
        EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    }
    ASSERT_EQ(mDevice->EndScene(), D3D_OK);
    mDevice->SetStreamSource(0, nullptr, 0, 0);
    const std::vector<uint32_t> pixels = BackBuffer();
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const size_t cell = y / 4 * 4 + x / 4;
            const uint32_t want = cell < std::size(steps) ? steps[cell].want : 0xFF000000u;
            EXPECT_TRUE(Near(pixels[y * kSize + x], want, 1))
                << "cell " << cell << " at " << x << "," << y << ": " << Hex(pixels[y * kSize + x]) << " for "
                << Hex(want);
        }
}

// A frame's work runs on the device after its Present while the next frame is made: what the
// next frame rewrites or releases of what that frame reads must not reach it. Each case: a
// long frame (many draws) whose last draw reads the object, a Present, then the object
// rewritten or released and a draw of the next frame; the first frame's target keeps red.
TEST_F(VulkanScene, WhatAFrameInFlightReadsStaysAsItWasWhenTheNextFrameChangesIt)
{
    UseShaders(kPassVertex, R"(
sampler2D Diffuse : register(s0);
float4 main(float4 c : COLOR0, float2 uv : TEXCOORD0) : COLOR0 { return c * tex2D(Diffuse, uv); }
)");
    mDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    mDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    IDirect3DTexture9* plain = Texture2x2(white);
    ASSERT_NE(plain, nullptr);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(0, &back), D3D_OK);
    mHeld.push_back(back);
    enum class eChange { kBufferRewritten, kTextureRewritten, kTextureReleased };
    for (const eChange change : {eChange::kBufferRewritten, eChange::kTextureRewritten, eChange::kTextureReleased}) {
        SCOPED_TRACE(int(change));
        IDirect3DSurface9* first = TargetLevel();
        IDirect3DSurface9* second = TargetLevel();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        const bool buffer = change == eChange::kBufferRewritten;
        // The object read: a buffer of a red quad under the white texture, or a red texture
        // under a white quad.
        const std::vector<Vertex> red = Quad(0, 0, 16, 16, buffer ? 0xFFFF0000u : 0xFFFFFFFFu);
        IDirect3DVertexBuffer9* vb = Vertices(red.data(), red.size() * sizeof(Vertex));
        ASSERT_NE(vb, nullptr);
        const uint32_t reds[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
        IDirect3DTexture9* texture = nullptr;
        if (buffer)
            texture = plain;
        else {
            ASSERT_EQ(mDevice->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
            for (int y = 0; y < 2; ++y)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, reds + 2 * y, 8);
            texture->UnlockRect(0);
        }
        mDevice->SetRenderTarget(0, first);
        mDevice->SetTexture(0, plain);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        for (int i = 0; i < 400; ++i)
            Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 16, 16, 0xFF000000u | uint32_t(i)), 2);
        mDevice->SetTexture(0, texture);
        mDevice->SetStreamSource(0, vb, 0, sizeof(Vertex));
        mDevice->BeginScene();
        EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        mDevice->EndScene();
        ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        // The next frame changes the object at once.
        const uint32_t blues[4] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
        if (change == eChange::kBufferRewritten) {
            const std::vector<Vertex> blue = Quad(0, 0, 16, 16, 0xFF0000FFu);
            void* p = nullptr;
            ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
            std::memcpy(p, blue.data(), blue.size() * sizeof(Vertex));
            vb->Unlock();
        } else if (change == eChange::kTextureRewritten) {
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
            for (int y = 0; y < 2; ++y)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, blues + 2 * y, 8);
            texture->UnlockRect(0);
        } else {
            mDevice->SetTexture(0, plain);
            texture->Release();
        }
        mDevice->SetRenderTarget(0, second);
        mDevice->BeginScene();
        EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        mDevice->EndScene();
        mDevice->SetStreamSource(0, nullptr, 0, 0);
        mDevice->SetTexture(0, nullptr);
        if (change == eChange::kTextureRewritten)
            texture->Release();
        const std::vector<uint32_t> was = Pixels(first), now = Pixels(second);
        ASSERT_EQ(was.size(), size_t(kSize * kSize));
        ASSERT_EQ(now.size(), size_t(kSize * kSize));
        const uint32_t next = change == eChange::kTextureReleased ? 0xFFFFFFFFu : 0xFF0000FFu;
        for (size_t i = 0; i < was.size(); ++i) {
            EXPECT_EQ(was[i], 0xFFFF0000u) << "the first frame's pixel " << i << ": " << Hex(was[i]);
            EXPECT_EQ(now[i], next) << "the next frame's pixel " << i << ": " << Hex(now[i]);
        }
        mDevice->SetRenderTarget(0, back);
    }
}

// Queries read while their frame runs on the device answer from that frame once it is done,
// without sending what was recorded after them: an occlusion count of a 4 x 4 square and an
// event, both ended before a Present and read after the next frame's first draw.
TEST_F(VulkanScene, QueriesReadWhileTheirFrameRunsAnswerFromItsEnd)
{
    UseShaders(kPassVertex, kColourPixel);
    IDirect3DQuery9* occlusion = nullptr;
    IDirect3DQuery9* event = nullptr;
    ASSERT_EQ(mDevice->CreateQuery(D3DQUERYTYPE_OCCLUSION, &occlusion), D3D_OK);
    mHeld.push_back(occlusion);
    ASSERT_EQ(mDevice->CreateQuery(D3DQUERYTYPE_EVENT, &event), D3D_OK);
    mHeld.push_back(event);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    for (int i = 0; i < 400; ++i)
        Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 16, 16, 0xFF000000u | uint32_t(i)), 2);
    ASSERT_EQ(occlusion->Issue(D3DISSUE_BEGIN), D3D_OK);
    Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 4, 4, 0xFFFF0000u), 2);
    ASSERT_EQ(occlusion->Issue(D3DISSUE_END), D3D_OK);
    ASSERT_EQ(event->Issue(D3DISSUE_END), D3D_OK);
    ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 8, 8, 0xFF00FF00u), 2);
    const uint64_t submits = compat::d3d9::VulkanSubmitCount(mDevice);
    uint32_t samples = 99, reached = 0;
    ASSERT_EQ(occlusion->GetData(&samples, 4, D3DGETDATA_FLUSH), S_OK);
    EXPECT_EQ(samples, 16u);
    ASSERT_EQ(event->GetData(&reached, 4, D3DGETDATA_FLUSH), S_OK);
    EXPECT_EQ(reached, 1u);
    EXPECT_EQ(compat::d3d9::VulkanSubmitCount(mDevice), submits) << "the next frame's draw was sent";
    // An event ended in the frame being made sends it and waits for it.
    ASSERT_EQ(event->Issue(D3DISSUE_END), D3D_OK);
    ASSERT_EQ(event->GetData(&reached, 4, D3DGETDATA_FLUSH), S_OK);
    EXPECT_EQ(compat::d3d9::VulkanSubmitCount(mDevice), submits + 1);
    EXPECT_EQ(BackBuffer()[0], 0xFF00FF00u);
}

// Clears of a whole target, of part of it, and mixed with draws in the same pass or in the
// passes before: each leaves exactly what a fill of its area at its place in the calls would.
class VulkanClears : public VulkanScene
{
protected:
    // A kSize x kSize depth surface of format made the depth target, kept until the test ends;
    // D24S8 stays the automatic one.
    void UseDepth(D3DFORMAT format)
    {
        if (format == D3DFMT_D24S8)
            return;
        IDirect3DSurface9* depth = nullptr;
        ASSERT_EQ(mDevice->CreateDepthStencilSurface(kSize, kSize, format, D3DMULTISAMPLE_NONE, 0, 0, &depth, nullptr),
                  D3D_OK);
        mHeld.push_back(depth);
        ASSERT_EQ(mDevice->SetDepthStencilSurface(depth), D3D_OK);
    }

    void DepthTest(bool write)
    {
        mDevice->SetRenderState(D3DRS_ZENABLE, 1);
        mDevice->SetRenderState(D3DRS_ZFUNC, 2); // less
        mDevice->SetRenderState(D3DRS_ZWRITEENABLE, write ? 1 : 0);
    }

    // Draws pass only where the stencil holds reference (replace: and write it there, always passing).
    void StencilTest(bool replace, uint32_t reference)
    {
        mDevice->SetRenderState(D3DRS_STENCILENABLE, 1);
        mDevice->SetRenderState(D3DRS_STENCILFUNC, replace ? 8 : 3); // always, equal
        mDevice->SetRenderState(D3DRS_STENCILPASS, replace ? 3 : 1); // replace, keep
        mDevice->SetRenderState(D3DRS_STENCILREF, reference);
        mDevice->SetRenderState(D3DRS_STENCILMASK, 0xFF);
        mDevice->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFF);
    }

    // Every pixel of pixels against want(x, y).
    static void Expect(const std::vector<uint32_t>& pixels, const std::function<uint32_t(uint32_t, uint32_t)>& want,
                       const std::string& what)
    {
        ASSERT_EQ(pixels.size(), kSize * kSize) << what;
        int wrong = 0;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x)
                if (pixels[y * kSize + x] != want(x, y) && ++wrong <= 4)
                    ADD_FAILURE() << what << " at " << x << "," << y << ": " << Hex(pixels[y * kSize + x]) << " for "
                                  << Hex(want(x, y));
        EXPECT_EQ(wrong, 0) << what;
    }
};

TEST_F(VulkanClears, AWholeClearThenDrawsGivesTheClearedValuesWhereTheDrawsFail)
{
    UseShaders(kPassVertex, kColourPixel);
    for (D3DFORMAT format : {D3DFMT_D24S8, D3DFMT_D16}) {
        UseDepth(format);
        const bool stencil = format == D3DFMT_D24S8;
        const uint32_t flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | (stencil ? D3DCLEAR_STENCIL : 0u);
        ASSERT_EQ(mDevice->Clear(0, nullptr, flags, 0xFF336699u, 0.5f, 7), D3D_OK);
        DepthTest(false);
        // Depth 0.5: the left quad at 0.3 passes, the right one at 0.7 does not.
        Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 8, 16, 0xFFFF0000u, 0.3f), 2);
        Draw(D3DPT_TRIANGLESTRIP, Quad(8, 0, 16, 16, 0xFF00FF00u, 0.7f), 2);
        if (stencil) {
            // Stencil 7: the bottom rows pass equal to 7, the top rows fail equal to 6.
            StencilTest(false, 7);
            Draw(D3DPT_TRIANGLESTRIP, Quad(0, 12, 16, 16, 0xFF0000FFu, 0.1f), 2);
            StencilTest(false, 6);
            Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 16, 4, 0xFFFFFF00u, 0.1f), 2);
            mDevice->SetRenderState(D3DRS_STENCILENABLE, 0);
        }
        Expect(
            BackBuffer(),
            [&](uint32_t x, uint32_t y) {
                if (stencil && y >= 12)
                    return 0xFF0000FFu;
                return x < 8 ? 0xFFFF0000u : 0xFF336699u;
            },
            stencil ? "D24S8" : "D16");
    }
}

TEST_F(VulkanClears, APassThatOnlyClearsLeavesItsClearsInEveryTarget)
{
    IDirect3DSurface9* other = TargetLevel();
    ASSERT_NE(other, nullptr);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(0, &back), D3D_OK);
    mHeld.push_back(back);
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(mDevice->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    mHeld.push_back(copy);
    // A clear of the target alone, then the targets change with nothing drawn.
    ASSERT_EQ(mDevice->SetRenderTarget(0, other), D3D_OK);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204080u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderTarget(0, back), D3D_OK);
    ASSERT_EQ(mDevice->GetRenderTargetData(other, copy), D3D_OK);
    Expect(Pixels(copy), [](uint32_t, uint32_t) { return 0xFF204080u; }, "the other target");
    // Two targets cleared together, the frame shown with nothing drawn.
    ASSERT_EQ(mDevice->SetRenderTarget(1, other), D3D_OK);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x80C0FF01u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderTarget(1, nullptr), D3D_OK);
    ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    Expect(BackBuffer(), [](uint32_t, uint32_t) { return 0x80C0FF01u; }, "the back buffer beside the other");
    ASSERT_EQ(mDevice->GetRenderTargetData(other, copy), D3D_OK);
    Expect(Pixels(copy), [](uint32_t, uint32_t) { return 0x80C0FF01u; }, "the other beside the back buffer");
    // The back buffer cleared alone and read back straight away.
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
    Expect(BackBuffer(), [](uint32_t, uint32_t) { return 0xFF00FF00u; }, "the back buffer read back");
}

TEST_F(VulkanClears, PartialClearsAfterAWholeOneFillOnlyTheirAreas)
{
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF101010u, 1.0f, 0), D3D_OK);
    const D3DRECT rect{2, 3, 6, 7};
    ASSERT_EQ(mDevice->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFC00000u, 1.0f, 0), D3D_OK);
    const D3DVIEWPORT9 full{0, 0, kSize, kSize, 0.0f, 1.0f}, corner{8, 8, 8, 8, 0.0f, 1.0f};
    mDevice->SetViewport(&corner);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00C000u, 1.0f, 0), D3D_OK);
    mDevice->SetViewport(&full);
    // Past the target's edges: x 12 to 16, y 0 to 2 are left.
    const D3DRECT outside{12, -4, 20, 2};
    ASSERT_EQ(mDevice->Clear(1, &outside, D3DCLEAR_TARGET, 0xFF0000C0u, 1.0f, 0), D3D_OK);
    Expect(
        BackBuffer(),
        [](uint32_t x, uint32_t y) {
            if (x >= 12 && y < 2)
                return 0xFF0000C0u;
            if (x >= 8 && y >= 8)
                return 0xFF00C000u;
            if (x >= 2 && x < 6 && y >= 3 && y < 7)
                return 0xFFC00000u;
            return 0xFF101010u;
        },
        "partial clears");
    // A rectangle larger than the target clears all of it, with the depth: a quad at 0.6
    // passes less-than 0.75.
    UseShaders(kPassVertex, kColourPixel);
    const D3DRECT larger{-2, -2, 40, 40};
    ASSERT_EQ(mDevice->Clear(1, &larger, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF404040u, 0.75f, 0), D3D_OK);
    DepthTest(false);
    Draw(D3DPT_TRIANGLESTRIP, Quad(4, 4, 12, 12, 0xFFFFFFFFu, 0.6f), 2);
    Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 16, 16, 0xFF000000u, 0.8f), 2);
    Expect(
        BackBuffer(),
        [](uint32_t x, uint32_t y) { return x >= 4 && x < 12 && y >= 4 && y < 12 ? 0xFFFFFFFFu : 0xFF404040u; },
        "a rectangle past every edge");
}

TEST_F(VulkanClears, AWholeClearAfterDrawsInThePassCoversThem)
{
    UseShaders(kPassVertex, kColourPixel);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF101010u, 1.0f, 0), D3D_OK);
    DepthTest(true);
    Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 8, 8, 0xFFFF0000u, 0.2f), 2);
    // The red quad's colour and depth go: the green one at 0.6 shows over all of its area.
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020u, 1.0f, 0), D3D_OK);
    Draw(D3DPT_TRIANGLESTRIP, Quad(4, 4, 12, 12, 0xFF00FF00u, 0.6f), 2);
    Expect(
        BackBuffer(),
        [](uint32_t x, uint32_t y) { return x >= 4 && x < 12 && y >= 4 && y < 12 ? 0xFF00FF00u : 0xFF202020u; },
        "a clear after a draw");
}

// Frame one leaves red on the left half at depth 0.2 (stencil 5 there), the clear colour and
// depth 1 (stencil 0) on the right; the next frames clear some of it and draw.
TEST_F(VulkanClears, AClearOfSomeAspectsKeepsTheOthersFromTheFrameBefore)
{
    UseShaders(kPassVertex, kColourPixel);
    for (D3DFORMAT format : {D3DFMT_D24S8, D3DFMT_D16}) {
        UseDepth(format);
        const bool stencil = format == D3DFMT_D24S8;
        const std::string name = stencil ? "D24S8" : "D16";
        const uint32_t flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | (stencil ? D3DCLEAR_STENCIL : 0u);
        auto frameOne = [&] {
            ASSERT_EQ(mDevice->Clear(0, nullptr, flags, 0xFF101010u, 1.0f, 0), D3D_OK);
            DepthTest(true);
            if (stencil)
                StencilTest(true, 5);
            Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 8, 16, 0xFFFF0000u, 0.2f), 2);
            mDevice->SetRenderState(D3DRS_STENCILENABLE, 0);
            ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        };

        // The depth alone cleared to 0.4: the colour stays; the green quad at 0.5 fails
        // everywhere, the yellow one at 0.3 passes where the red one's 0.2 was too.
        frameOne();
        ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0xFF999999u, 0.4f, 0), D3D_OK);
        DepthTest(false);
        Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 16, 16, 0xFF00FF00u, 0.5f), 2);
        Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 16, 8, 0xFFFFFF00u, 0.3f), 2);
        Expect(
            BackBuffer(),
            [](uint32_t x, uint32_t y) { return y < 8 ? 0xFFFFFF00u : x < 8 ? 0xFFFF0000u : 0xFF101010u; },
            name + ": depth cleared, colour kept");

        // The colour alone cleared: the depth stays, so the green quad at 0.5 shows on the
        // right only; the stencil stays, so the yellow quad passes equal to 5 on the left only.
        frameOne();
        ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 0.9f, 9), D3D_OK);
        DepthTest(false);
        Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 16, 16, 0xFF00FF00u, 0.5f), 2);
        if (stencil) {
            StencilTest(false, 5);
            Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 16, 4, 0xFFFFFF00u, 0.1f), 2);
            mDevice->SetRenderState(D3DRS_STENCILENABLE, 0);
        }
        Expect(
            BackBuffer(),
            [&](uint32_t x, uint32_t y) {
                if (x >= 8)
                    return 0xFF00FF00u;
                return stencil && y < 4 ? 0xFFFFFF00u : 0xFF0000FFu;
            },
            name + ": colour cleared, depth and stencil kept");

        if (!stencil)
            continue;
        // The stencil alone cleared to 9: colour and depth stay; the blue quad at 0.5 passes
        // equal to 9 on the right only (the depth test fails it on the left).
        frameOne();
        ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_STENCIL, 0xFF999999u, 0.9f, 9), D3D_OK);
        DepthTest(false);
        StencilTest(false, 9);
        Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 16, 16, 0xFF0000FFu, 0.5f), 2);
        mDevice->SetRenderState(D3DRS_STENCILENABLE, 0);
        Expect(BackBuffer(), [](uint32_t x, uint32_t) { return x < 8 ? 0xFFFF0000u : 0xFF0000FFu; },
               name + ": stencil cleared, colour and depth kept");
    }
}

// The depth target read as a texture just after a clear of all its depth: the copy the draw
// reads holds the cleared 0.75 (191.25 of 255, 0xBF) everywhere, over the 0.25 drawn before.
TEST_F(VulkanClears, TheDepthTargetReadJustAfterItsClearGivesTheClearedDepth)
{
    for (D3DFORMAT format : {D3DFMT_INTZ, D3DFMT_DF16}) {
        IDirect3DTexture9* depth = nullptr;
        ASSERT_EQ(mDevice->CreateTexture(kSize, kSize, 1, D3DUSAGE_DEPTHSTENCIL, format, D3DPOOL_DEFAULT, &depth,
                                         nullptr),
                  D3D_OK);
        mHeld.push_back(depth);
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(depth->GetSurfaceLevel(0, &surface), D3D_OK);
        mHeld.push_back(surface);
        IDirect3DSurface9* automatic = nullptr;
        ASSERT_EQ(mDevice->GetDepthStencilSurface(&automatic), D3D_OK);
        mHeld.push_back(automatic);
        mDevice->SetDepthStencilSurface(surface);
        UseShaders(kPassVertex, kColourPixel);
        ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
        DepthTest(true);
        mDevice->SetRenderState(D3DRS_ZFUNC, 8);
        Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 8, 16, 0xFFFFFFFFu, 0.25f), 2);
        ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.75f, 0), D3D_OK);
        UseShaders(kPassVertex, kTexturePixel);
        mDevice->SetRenderState(D3DRS_ZENABLE, 0);
        mDevice->SetRenderState(D3DRS_ZWRITEENABLE, 0);
        mDevice->SetTexture(0, depth);
        Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 16, 16, 0), 2);
        mDevice->SetTexture(0, nullptr);
        const std::vector<uint32_t> pixels = BackBuffer();
        for (const uint32_t at : {5 * kSize + 3, 5 * kSize + 12})
            EXPECT_TRUE(Near(pixels[at], 0xBFBFBFBFu, 1)) << format << ": " << Hex(pixels[at]);
        mDevice->SetDepthStencilSurface(automatic);
        mDevice->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    }
}
