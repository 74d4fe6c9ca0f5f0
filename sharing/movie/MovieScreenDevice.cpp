/*
 * Shows movie pictures by having them written into a texture of the texture manager and drawing
 * that texture as a blended quad with direct Direct3D 9 calls. MakeMovieTexture comes first;
 * LockTexture and UnlockTexture then bracket each write of pixels, and BeginDraw,
 * SetMaterialColour and DrawQuad put the picture on the back buffer. A table ties material ids to
 * pixel programs, and DrawQuad picks the program through the material it is given. Shaders, vertex
 * layout and vertex buffer are made at the first DrawQuad and again when the device pointer
 * changes. Texture, lock record and colour are state shared between these calls.
 */
#include "sharing/movie/MovieScreenDevice.h"

#include "app/kernel/AppServiceTables.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include "compat/d3dx9/d3dx9.h"

#include <algorithm>
#include <cstring>

// The interface declares this type without a body, so callers can hold a pointer but not look
// inside. The pointers lead into the screen's own mMaterials and end with the screen.
struct Movie::cMovieMaterial
{
    uint32_t mFilter;  // index into the pixel programs
};

namespace Movie {

namespace {

constexpr uint32_t kMovieTextureId = 0x4927FA7F;  // "movie"

// Filter materials by id, and the pixel program each draws with.
constexpr struct
{
    uint32_t mId;
    // Indexes kPixelPrograms and mpPixelPrograms, so it has to stay below 4. Two ids may share a
    // program, as the first two do.
    uint32_t mProgram;
} kMaterials[] = {
    {0x4FCC7432, 0},  // Generic2D
    {0xBDE3E060, 0},  // MovieStandard
    {0x7FC3B06A, 1},  // MovieBW
    {0x27B003AD, 2},  // MovieThresh2
    {0x27B003AB, 3},  // MovieThresh4
};

// Back-buffer pixels to clip space: c0 = (2 / width, -2 / height, -1, 1).
constexpr const char* kVertexProgram =
    "float4 placement : register(c0);\n"
    "struct Out { float4 position : POSITION; float2 uv : TEXCOORD0; };\n"
    "Out main(float3 position : POSITION, float2 uv : TEXCOORD0)\n"
    "{\n"
    "    Out o;\n"
    "    o.position = float4(position.x * placement.x + placement.z, position.y * placement.y + placement.w, 0.0, 1.0);\n"
    "    o.uv = uv;\n"
    "    return o;\n"
    "}\n";

// A text's place in this array is the number kMaterials refers to, so reordering the texts changes
// what a material draws. The grey weights add up to 1, which keeps white at 1. In the last program
// a grey of 0.6 becomes floor(2.4) = 2 and then 2 / 3; a grey of 1 would give 4 / 3, so min holds
// it at 3 / 3.
constexpr const char* kPixelPrograms[4] = {
    "sampler2D movie : register(s0);\n"
    "float4 colour : register(c0);\n"
    "float4 main(float2 uv : TEXCOORD0) : COLOR\n"
    "{\n"
    "    return tex2D(movie, uv) * colour;\n"
    "}\n",
    "sampler2D movie : register(s0);\n"
    "float4 colour : register(c0);\n"
    "float4 main(float2 uv : TEXCOORD0) : COLOR\n"
    "{\n"
    "    float4 c = tex2D(movie, uv);\n"
    "    float grey = dot(c.rgb, float3(0.299, 0.587, 0.114));\n"
    "    return float4(grey, grey, grey, c.a) * colour;\n"
    "}\n",
    "sampler2D movie : register(s0);\n"
    "float4 colour : register(c0);\n"
    "float4 main(float2 uv : TEXCOORD0) : COLOR\n"
    "{\n"
    "    float4 c = tex2D(movie, uv);\n"
    "    float grey = step(0.5, dot(c.rgb, float3(0.299, 0.587, 0.114)));\n"
    "    return float4(grey, grey, grey, c.a) * colour;\n"
    "}\n",
    "sampler2D movie : register(s0);\n"
    "float4 colour : register(c0);\n"
    "float4 main(float2 uv : TEXCOORD0) : COLOR\n"
    "{\n"
    "    float4 c = tex2D(movie, uv);\n"
    "    float grey = min(floor(dot(c.rgb, float3(0.299, 0.587, 0.114)) * 4.0), 3.0) / 3.0;\n"
    "    return float4(grey, grey, grey, c.a) * colour;\n"
    "}\n",
};

// Has to match MovieQuadVertex byte for byte: three floats of position from byte 0, two of texture
// coordinate from byte 12. The entry with stream 0xFF ends the list.
constexpr D3DVERTEXELEMENT9 kLayout[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
};

// Takes the pointer by reference and nulls it, so releasing the same member twice does nothing the
// second time and a half-built set can be released.
template <class T>
void SafeRelease(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// The entry point is main in each program text. The caller releases code, whatever the result.
bool Compile(const char* text, const char* profile, ID3DXBuffer*& code)
{
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCompileShader(text, uint32_t(std::strlen(text)), nullptr, nullptr, "main", profile, 1, &code,
                                         &errors, nullptr);
    // The compiler can hand back messages even when it succeeds, so the buffer is released before
    // the result is looked at. Its text is not kept.
    if (errors)
        errors->Release();
    return hr == D3D_OK && code;
}

cTextureManager* Textures()
{
    cGraphicsSystem* graphics = GetGraphicsSystem();
    return graphics ? graphics->GetTextureManager() : nullptr;
}

class cDeviceMovieScreen final : public IMovieScreen
{
public:
    cDeviceMovieScreen()
    {
        // mMaterials runs parallel to kMaterials, which lets FindMaterial use one index for both.
        for (size_t i = 0; i < std::size(kMaterials); ++i)
            mMaterials[i].mFilter = kMaterials[i].mProgram;
    }
    ~cDeviceMovieScreen() override
    {
        ReleaseDeviceObjects();
        TexturePtrAssign(mpTexture, nullptr);
    }

    // Reuses the manager's texture when its raster already has the wanted size. At another size,
    // say 640 x 480 when 1280 x 720 is asked for, the old one is dropped and a new one is made
    // under the same id.
    bool MakeMovieTexture(uint32_t width, uint32_t height) override
    {
        cTextureManager* textures = Textures();
        if (!textures || width == 0 || height == 0)
            return false;
        cTexture* texture = textures->GetTexture(kMovieTextureId, 0, 0);
        tz::graphics::Raster* raster = texture ? texture->GetRaster() : nullptr;
        if (!raster || raster->width != width || raster->height != height) {
            if (texture) {
                // The screen lets go of its own pointer before the manager drops the texture, so
                // mpTexture does not go on naming the old one.
                TexturePtrAssign(mpTexture, nullptr);
                textures->DropTexture(Zo::ResourceKey{kMovieTextureId, 0, 0});
            }
            // Usage 8, A8R8G8B8 (21), one level.
            texture = textures->CreateTexture(kMovieTextureId, 0, width, height, 1, 8, 21, 0);
        }
        if (!texture || !texture->GetRaster())
            return false;
        TexturePtrAssign(mpTexture, texture);
        return true;
    }
    uint32_t TextureWidth() override { return Raster() ? Raster()->width : 0; }
    uint32_t TextureHeight() override { return Raster() ? Raster()->height : 0; }
    // The lock record stays in a member because UnlockTexture has to pass the same one back, so
    // there is room for one lock at a time. pitch is written only on success.
    uint8_t* LockTexture(uint32_t& pitch) override
    {
        tz::graphics::Raster* raster = Raster();
        mLock = {};
        if (!raster || !raster->Lock(tz::graphics::kLockWrite, 0, &mLock) || !mLock.pixels)
            return nullptr;
        pitch = mLock.rowPitch;
        return mLock.pixels;
    }
    void UnlockTexture() override
    {
        // Without a raster in the record there is no lock to undo, and the call does nothing.
        if (tz::graphics::Raster* raster = Raster(); raster && mLock.raster)
            raster->Unlock(&mLock);
        mLock = {};
    }
    cMovieMaterial* FindMaterial(uint32_t id) override
    {
        for (size_t i = 0; i < std::size(kMaterials); ++i)
            if (kMaterials[i].mId == id)
                return &mMaterials[i];
        return nullptr;
    }
    // The material argument is ignored: the screen keeps one colour, and the last one set applies
    // to the next DrawQuad with whichever material.
    void SetMaterialColour(cMovieMaterial*, const float rgba[4]) override { std::copy(rgba, rgba + 4, mColour); }
    void PixelCentreOffsets(float& x, float& y) override
    {
        const Materials::cBufferDraw* draw = Materials::GetBufferDraw();
        x = draw ? draw->mPixelOffset[0] : 0.0f;
        y = draw ? draw->mPixelOffset[1] : 0.0f;
    }
    bool BeginDraw() override { return tz::graphics::Driver().device && tz::graphics::BindBackBuffer(); }
    // Nothing is left to close here, since DrawQuad hands the device states back itself.
    void EndDraw() override {}
    void Clear() override
    {
        IDirect3DDevice9* device = tz::graphics::Driver().device;
        if (!device || !tz::graphics::BindBackBuffer())
            return;
        // Direct3D refuses the whole clear when depth or stencil is asked for without such a
        // surface, so these flags depend on how the device was set up.
        const uint32_t stencil = tz::graphics::Driver().present.EnableAutoDepthStencil ? D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL : 0;
        device->Clear(0, nullptr, D3DCLEAR_TARGET | stencil, 0xFF000000u, 1.0f, 0);
    }
    void DrawQuad(const MovieQuadVertex vertices[4], cMovieMaterial* material) override
    {
        tz::graphics::DriverData& driver = tz::graphics::Driver();
        IDirect3DDevice9* device = driver.device;
        tz::graphics::Raster* raster = Raster();
        // MakeDeviceObjects comes last in the test, so nothing is compiled for a quad that could
        // not be drawn anyway.
        if (!device || !raster || !raster->Texture() || !material || !MakeDeviceObjects(device))
            return;
        void* data = nullptr;
        if (mpVertices->Lock(0, 4 * sizeof(MovieQuadVertex), &data, 0) != D3D_OK || !data)
            return;
        std::memcpy(data, vertices, 4 * sizeof(MovieQuadVertex));
        mpVertices->Unlock();
        const float w = float(driver.backBuffer.width), h = float(driver.backBuffer.height);
        // Scale and offset for the vertex program. In a back buffer 1280 wide, x = 0, 640 and 1280
        // become -1, 0 and 1; the negative y scale puts row 0 at the top, at +1.
        const float placement[4] = {2.0f / w, -2.0f / h, -1.0f, 1.0f};
        device->SetVertexDeclaration(mpDeclaration);
        device->SetVertexShader(mpVertexProgram);
        device->SetPixelShader(mpPixelPrograms[material->mFilter]);
        device->SetVertexShaderConstantF(0, placement, 1);
        device->SetPixelShaderConstantF(0, mColour, 1);
        device->SetTexture(0, raster->Texture());
        // With linear filtering, wrapping would blend texels of the opposite edge into the
        // picture's border, so both axes clamp.
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        // Earlier draws may have left other values, so the states that could hide or cut the quad
        // are set for each draw.
        device->SetRenderState(D3DRS_ZENABLE, 0);
        device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        device->SetRenderState(D3DRS_STENCILENABLE, 0);
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        // Source alpha is the program's output alpha: at 0.25 the result is a quarter of the
        // picture and three quarters of what the back buffer held.
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        device->SetStreamSource(0, mpVertices, 0, sizeof(MovieQuadVertex));
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        // The states were set behind the driver's back.
        tz::graphics::InvalidateDeviceShadow();
    }

private:
    tz::graphics::Raster* Raster() const { return mpTexture ? mpTexture->GetRaster() : nullptr; }

    bool MakeDeviceObjects(IDirect3DDevice9* device)
    {
        // The vertex buffer is made last, so its presence shows that the whole set was built for
        // this device.
        if (mpDevice == device && mpVertices)
            return true;
        ReleaseDeviceObjects();
        // Held without a reference of its own and used just to notice a change of device.
        mpDevice = device;
        ID3DXBuffer* code = nullptr;
        bool ok = device->CreateVertexDeclaration(kLayout, &mpDeclaration) == D3D_OK &&
                  Compile(kVertexProgram, "vs_3_0", code) &&
                  device->CreateVertexShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &mpVertexProgram) ==
                      D3D_OK;
        // Released on success and failure alike, and nulled so that the next Compile starts with
        // an empty pointer.
        SafeRelease(code);
        for (uint32_t i = 0; ok && i < 4; ++i) {
            ok = Compile(kPixelPrograms[i], "ps_3_0", code) &&
                 device->CreatePixelShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &mpPixelPrograms[i]) ==
                     D3D_OK;
            SafeRelease(code);
        }
        // A managed buffer: a default-pool one would stop every device reset (a window resized
        // while the screen lives) until it went.
        ok = ok && device->CreateVertexBuffer(4 * sizeof(MovieQuadVertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                              &mpVertices, nullptr) == D3D_OK;
        // A partial set is thrown away, so mpVertices stays null and the next DrawQuad tries again
        // from the start.
        if (!ok)
            ReleaseDeviceObjects();
        return ok;
    }
    void ReleaseDeviceObjects()
    {
        SafeRelease(mpVertices);
        for (auto*& program : mpPixelPrograms)
            SafeRelease(program);
        SafeRelease(mpVertexProgram);
        SafeRelease(mpDeclaration);
        mpDevice = nullptr;
    }

    cTexture* mpTexture = nullptr;
    tz::graphics::RasterLock mLock{};
    cMovieMaterial mMaterials[std::size(kMaterials)]{};
    // White at full alpha leaves the program's result unchanged until a colour is set.
    float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    IDirect3DDevice9* mpDevice = nullptr;
    IDirect3DVertexDeclaration9* mpDeclaration = nullptr;
    IDirect3DVertexShader9* mpVertexProgram = nullptr;
    IDirect3DPixelShader9* mpPixelPrograms[4] = {};
    IDirect3DVertexBuffer9* mpVertices = nullptr;
};

} // namespace

// Touches no device, so the screen can be made before there is one.
std::unique_ptr<IMovieScreen> MakeDeviceMovieScreen()
{
    return std::make_unique<cDeviceMovieScreen>();
}

} // namespace Movie
