/*
 * Draws UI quads and lines through the Direct3D 9 device that the graphics driver owns.
 * CreateResources must succeed before anything can be drawn; a batch is then written through Lock
 * and Unlock, fed by BindStream, set up by ApplyState and issued by DrawPrimitive or DrawIndexed.
 * The device pointer is fetched anew in each method, and a null one makes the call fail or do
 * nothing. Some calls go straight to the device and others through the driver's cache, so the code
 * keeps the driver's shadow values in step by hand. Reset messages drive the same create and
 * release methods that the owner uses.
 */
#include "ui/windows/render/UIDeviceD3D9.h"

#include "ui/windows/render/UIShaderConstants.h"

#include "compat/d3d9/d3d9.h"
#include "app/kernel/AppServiceTables.h"
#include "graphics/core/renderer/device/GraphicsDevice.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/system/ShaderHelpers.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/world/IViewer.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstring>

namespace OV::UI {

namespace {

// A constant set is six consecutive registers: colour, four matrix rows, clip rectangle. The
// second byte of cmd is a register offset, not a set number: with 12, the colour comes from
// sets[12], which is c20, the matrix from c21 to c24 and the rectangle from c25. The first byte
// marks a textured vertex when it is above 127. Positions are row vectors, so the fourth matrix
// row holds the translation.
constexpr const char* kVertexText =
    "float4 sets[96] : register(c8);\n"
    "struct VIn { float2 pos : POSITION; float4 color : COLOR0; float4 cmd : BLENDINDICES; float2 uv : TEXCOORD0; };\n"
    "struct VOut { float4 pos : POSITION; float4 color : COLOR0; float2 uv : TEXCOORD0; float4 clip : TEXCOORD1;\n"
    "              float4 rect : TEXCOORD2; float textured : TEXCOORD3; };\n"
    "VOut main(VIn i)\n"
    "{\n"
    "    VOut o;\n"
    "    int b = int(i.cmd.y + 0.5);\n"
    "    float4x4 m = float4x4(sets[b + 1], sets[b + 2], sets[b + 3], sets[b + 4]);\n"
    "    o.pos = mul(float4(i.pos, 0.0, 1.0), m);\n"
    "    o.color = i.color * sets[b];\n"
    "    o.uv = i.uv;\n"
    "    o.clip = o.pos;\n"
    "    o.rect = sets[b + 5];\n"
    "    o.textured = i.cmd.x > 127.0 ? 1.0 : 0.0;\n"
    "    return o;\n"
    "}\n";

// The clip test runs after the divide by w, so the rectangle is in normalized device coordinates,
// not pixels, with x and y as the minimum and z and w as the maximum. A pixel exactly on an edge
// is kept.
constexpr const char* kPixelText =
    "sampler2D image : register(s0);\n"
    "float4 main(float4 color : COLOR0, float2 uv : TEXCOORD0, float4 clip : TEXCOORD1, float4 rect : TEXCOORD2,\n"
    "            float textured : TEXCOORD3) : COLOR\n"
    "{\n"
    "    float2 p = clip.xy / clip.w;\n"
    "    if (p.x < rect.x || p.x > rect.z || p.y < rect.y || p.y > rect.w)\n"
    "        discard;\n"
    "    float4 c = color;\n"
    "    if (textured > 0.5)\n"
    "        c *= tex2D(image, uv);\n"
    "    return c;\n"
    "}\n";

// Nulling the pointer makes a repeated release harmless and lets the other methods use null as the
// sign that the resource is absent.
template <typename T>
void ReleaseObject(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

} // namespace

UIDeviceD3D9::~UIDeviceD3D9()
{
    // The message server holds the address of a handler inside this object, so the handler has to
    // be withdrawn before the object goes.
    ListenForResets(false);
    ReleaseResources();
}

bool UIDeviceD3D9::cResetHandler::HandleMessage(uint32_t id, Zo::Messaging::IMessageRC*)
{
    // Only a device that had its buffers is marked, so the message after the reset does not create
    // resources for one that never had them or had already given them up.
    if (id == kMsgDeviceBeforeReset && mOwner.mpVertices) {
        mOwner.ReleaseResources();
        mOwner.mReleasedForReset = true;
    } else if (id == kMsgDeviceAfterReset && mOwner.mReleasedForReset) {
        mOwner.mReleasedForReset = false;
        mOwner.CreateResources();
    }
    return false;
}

void UIDeviceD3D9::ListenForResets(bool on)
{
    // Makes repeated calls harmless. CreateResources asks for listening again after each reset,
    // and without this test the handler would be added a second time.
    if (on == (mpResetServer != nullptr))
        return;
    if (on) {
        // The chosen server is remembered, so removal goes to the one that took the handler even
        // if the application's manager has changed since. With no server the pointer stays null
        // and a later call tries again.
        mpResetServer = ::GetMessageManager() ? ::GetMessageManager() : Zo::Messaging::GetMessageServer();
        if (!mpResetServer)
            return;
        mpResetServer->AddHandler(&mResetHandler, kMsgDeviceBeforeReset);
        mpResetServer->AddHandler(&mResetHandler, kMsgDeviceAfterReset);
        return;
    }
    mpResetServer->RemoveHandler(&mResetHandler, kMsgDeviceBeforeReset, Zo::Messaging::kPriorityAny);
    mpResetServer->RemoveHandler(&mResetHandler, kMsgDeviceAfterReset, Zo::Messaging::kPriorityAny);
    mpResetServer = nullptr;
}

bool UIDeviceD3D9::CreateResources()
{
    IDirect3DDevice9* device = tz::graphics::D3DDevice();
    if (!device)
        return false;
    // The offsets 0, 8, 12 and 16 plus a final 8 bytes give the 24-byte stride, and must match
    // UIVertex. D3DCOLOR reaches the shader as four values from 0 to 1, while UBYTE4 keeps 0 to
    // 255, which the shader's test against 127 and its register offset depend on.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 8, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        {0, 12, D3DDECLTYPE_UBYTE4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0},
        {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    // Each step runs only if the ones before it succeeded, so a failure leaves the later pointers
    // null.
    bool ok = GraphicsCore::CompileVertexShader(kVertexText, uint32_t(std::strlen(kVertexText)), 0x0300, 0, nullptr,
                                                &mpVertexShader) &&
              GraphicsCore::CompilePixelShader(kPixelText, uint32_t(std::strlen(kPixelText)), 0x0300, 0, &mpPixelShader);
    ok = ok && device->CreateVertexDeclaration(elements, &mpDeclaration) == D3D_OK;
    // Dynamic usage is what permits the discard and no-overwrite locks made in Lock.
    ok = ok && device->CreateVertexBuffer(kUIVertexCapacity * sizeof(UIVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                          D3DPOOL_DEFAULT, &mpVertices, nullptr) == D3D_OK;
    ok = ok && device->CreateIndexBuffer(kUIQuadCapacity * 6 * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                         D3DPOOL_DEFAULT, &mpIndices, nullptr) == D3D_OK;
    void* indices = nullptr;
    ok = ok && mpIndices->Lock(0, 0, &indices, 0) == D3D_OK && indices;
    if (ok) {
        auto* out = static_cast<uint16_t*>(indices);
        for (uint32_t q = 0; q < kUIQuadCapacity; ++q) {
            // Each quad is two triangles that share the diagonal from its first to its third
            // vertex: quad 1 gets 4, 5, 6 and 4, 6, 7. Indices have 16 bits, so four times the
            // quad capacity may not exceed 65536.
            const uint16_t b = uint16_t(q * 4);
            const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
            std::memcpy(out + q * 6, quad, sizeof quad);
        }
        mpIndices->Unlock();
    }
    // A partial set is taken down again, so after a failure no resource is held.
    if (!ok)
        ReleaseResources();
    else
        ListenForResets(true);
    return ok;
}

void UIDeviceD3D9::ReleaseResources()
{
    // Nothing bound may keep pointing at what goes.
    if (mpVertices)
        tz::graphics::UnbindVertexBuffer(mpVertices);
    if (mpIndices)
        tz::graphics::UnbindIndices(mpIndices);
    if (IDirect3DDevice9* device = tz::graphics::D3DDevice()) {
        // The declaration is cleared without asking whether it is the bound one; the driver's
        // record of it is dropped because the device call went past the cache.
        if (mpDeclaration) {
            device->SetVertexDeclaration(nullptr);
            tz::graphics::ForgetVertexDeclaration();
        }
        // The shaders are unbound only if they are the current ones, which leaves another owner's
        // shader in place. Clearing the shadow as well keeps the driver from comparing against a
        // released pointer.
        if (mpVertexShader && tz::graphics::link::ShadowVertexShader() == mpVertexShader) {
            device->SetVertexShader(nullptr);
            tz::graphics::link::ShadowVertexShader() = nullptr;
        }
        if (mpPixelShader && tz::graphics::link::ShadowPixelShader() == mpPixelShader) {
            device->SetPixelShader(nullptr);
            tz::graphics::link::ShadowPixelShader() = nullptr;
        }
    }
    ReleaseObject(mpVertices);
    ReleaseObject(mpIndices);
    ReleaseObject(mpDeclaration);
    ReleaseObject(mpVertexShader);
    ReleaseObject(mpPixelShader);
}

bool UIDeviceD3D9::BeginViewer()
{
    mViewerBegun = mpViewer && mpViewer->BeginUpdate();
    // Having no viewer counts as success; only a viewer that refuses to begin gives false.
    return mViewerBegun || !mpViewer;
}

void UIDeviceD3D9::EndViewer()
{
    if (mpViewer)
        mpViewer->EndUpdate();
    mViewerBegun = false;
}

bool UIDeviceD3D9::BindStream()
{
    if (!mpVertices || !tz::graphics::D3DDevice())
        return false;
    if (tz::graphics::SetStreamSource(0, mpVertices, 0, sizeof(UIVertex)) < 0)
        return false;
    // The vertex declaration reads stream 0 alone, so streams left over from other drawing are
    // taken off.
    tz::graphics::UnbindStreams(1, 4);
    return true;
}

void UIDeviceD3D9::GetScissor(bool& enabled, int32_t rect[4])
{
    // The outputs are set first, so without a device, or when a query fails, the caller gets a
    // disabled test and an empty rectangle.
    enabled = false;
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    IDirect3DDevice9* device = tz::graphics::D3DDevice();
    if (!device)
        return;
    uint32_t value = 0;
    if (device->GetRenderState(D3DRS_SCISSORTESTENABLE, &value) == D3D_OK)
        enabled = value != 0;
    RECT r{};
    if (device->GetScissorRect(&r) == D3D_OK) {
        rect[0] = r.left, rect[1] = r.top, rect[2] = r.right, rect[3] = r.bottom;
    }
}

void UIDeviceD3D9::SetScissorEnabled(bool enabled)
{
    tz::graphics::SetRenderState(D3DRS_SCISSORTESTENABLE, enabled ? 1u : 0u);
    // The flush puts the change into effect now instead of at the driver's next draw.
    tz::graphics::FlushAllStates();
}

void UIDeviceD3D9::SetScissorRect(const int32_t rect[4])
{
    if (IDirect3DDevice9* device = tz::graphics::D3DDevice()) {
        const RECT r{rect[0], rect[1], rect[2], rect[3]};
        device->SetScissorRect(&r);
    }
}

void UIDeviceD3D9::ApplyState(const UIFlushState& state)
{
    IDirect3DDevice9* device = tz::graphics::D3DDevice();
    if (!device)
        return;
    using namespace tz::graphics;
    // A material of the material manager with a variant for the pass being drawn draws with
    // that variant's state and reads the UI material's 16 parameters as shader data 518;
    // otherwise the UI pass's own states.
    RenderStateBlock* variant = MaterialStateForPass(state.mpMaterialRecord, CurrentRenderPass());
    if (!variant) {
        SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        SetRenderState(D3DRS_SRCBLEND, state.mPremultiplied ? 2u : 5u); // one : source alpha
        SetRenderState(D3DRS_DESTBLEND, 6u);                            // inverse source alpha
        // Cull mode 1 is none, so quads mirrored by their transform still appear.
        SetRenderState(D3DRS_CULLMODE, 1u);
        SetRenderState(D3DRS_ZENABLE, 0u);
        SetRenderState(D3DRS_ZWRITEENABLE, 0u);
        SetRenderState(D3DRS_ZFUNC, 8u);
        SetRenderState(D3DRS_FOGENABLE, 0u);
        const bool textured = state.mTextures[0] || state.mTextures[1];
        const uint32_t filter = state.mLinearFilter ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        for (uint32_t stage = 0; stage < 2; ++stage) {
            SetSamplerState(stage, D3DSAMP_ADDRESSU, 3u); // clamp
            SetSamplerState(stage, D3DSAMP_ADDRESSV, 3u);
            SetSamplerState(stage, D3DSAMP_MAGFILTER, textured ? filter : D3DTEXF_LINEAR);
            SetSamplerState(stage, D3DSAMP_MINFILTER, textured ? filter : D3DTEXF_LINEAR);
            SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        }
        FlushAllStates();
    }
    // Both stages are set even when a texture is null, so the previous batch's texture does not
    // stay bound.
    for (uint32_t stage = 0; stage < 2; ++stage)
        tz::graphics::SetTexture(stage, static_cast<Raster*>(state.mTextures[stage]));
    device->SetVertexDeclaration(mpDeclaration);
    ForgetVertexDeclaration();
    device->SetVertexShader(mpVertexShader);
    device->SetPixelShader(mpPixelShader);
    // The shaders were set directly on the device, so the shadows must be told, or the driver
    // could skip a later change it believes unnecessary.
    link::ShadowVertexShader() = mpVertexShader;
    link::ShadowPixelShader() = mpPixelShader;
    // A variant's state goes over the UI pass's: its render states, and its shaders when it
    // brings a pipeline of its own.
    if (variant) {
        // Clearing first keeps values of an earlier material out when this one has no parameters.
        // The 16 floats fill four vectors and the other twelve stay zero.
        std::memset(mVariantParameters, 0, sizeof mVariantParameters);
        if (state.mParameters)
            std::memcpy(mVariantParameters, state.mParameters, 16 * sizeof(float));
        SetShaderData(kShaderDataIDCustomParams, mVariantParameters, true);
        variant->Apply();
        FlushAllStates();
    }
    tz::graphics::SetIndices(mpIndices);
    SetShaderData(kShaderDataUIConstants, state.mConstants, true);
    // The register passed here must equal the c8 in the vertex shader's text; changing one alone
    // would make the shader read the wrong sets.
    UploadUIConstantBlock(state.mConstants, kUIConstantRegister, true);
}

UIVertex* UIDeviceD3D9::Lock(uint32_t first, uint32_t count, bool discard)
{
    if (!mpVertices || first + count > kUIVertexCapacity)
        return nullptr;
    void* data = nullptr;
    // Discard gives up the buffer's old contents for fresh memory. No-overwrite is a promise that
    // the range is not used by draws still pending, so callers must move forward until they
    // discard. For first 10 and count 4 the lock starts at byte 240 and covers 96 bytes.
    if (mpVertices->Lock(first * sizeof(UIVertex), count * sizeof(UIVertex), &data,
                         discard ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE) != D3D_OK)
        return nullptr;
    return static_cast<UIVertex*>(data);
}

void UIDeviceD3D9::Unlock()
{
    if (mpVertices)
        mpVertices->Unlock();
}

bool UIDeviceD3D9::DrawPrimitive(uint32_t kind, uint32_t first, uint32_t primitives)
{
    IDirect3DDevice9* device = tz::graphics::D3DDevice();
    // Kind 0 draws lines and any other value triangles. The last argument counts primitives, not
    // vertices: two triangles consume six vertices.
    return device && device->DrawPrimitive(kind == 0 ? D3DPT_LINELIST : D3DPT_TRIANGLELIST, first, primitives) == D3D_OK;
}

bool UIDeviceD3D9::DrawIndexed(uint32_t baseVertex, uint32_t vertexCount, uint32_t firstIndex, uint32_t primitives)
{
    IDirect3DDevice9* device = tz::graphics::D3DDevice();
    // The base vertex is added to each index, so the static indices serve quads anywhere in the
    // vertex buffer: with base 100, indices 0, 1, 2 read vertices 100, 101, 102. The vertex count
    // is measured from the base and must reach the highest vertex used.
    return device && device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, int32_t(baseVertex), 0, vertexCount, firstIndex,
                                                  primitives) == D3D_OK;
}

} // namespace OV::UI
