/*
 * Implements a Direct3D 9 device that keeps its whole state in one mirror, mMirror, and either
 * draws through a Vulkan back end or just records what it is asked to do. Setters write the
 * mirror, draws check it and pass the device to the back end, and resources keep their bytes in
 * cLevel memory that must be synchronised before the CPU touches it. Created objects go through
 * Hand, which registers them in mLive, so that Reset and the destructor can find those still held.
 * Bindings take internal references, separate from the mRefs count that callers hold.
 */
#include "compat/d3d9/D3D9Device.h"

#include "compat/d3d9/ShaderRecord.h"
#include "compat/d3d9/VulkanRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace compat::d3d9 {

namespace {

// The presents after which the driver's threads are brought back to our processors.
constexpr uint32_t kDriverThreadPresents = 30;

// Counts the mip levels down to a single pixel by halving the largest side: 256 x 64 gives 9, and
// 5 gives 3 (5, 2, 1). A size of 0 gives 1, since the loop does not run.
uint32_t FullChain(uint32_t w, uint32_t h, uint32_t d = 1)
{
    uint32_t m = std::max({w, h, d}), n = 1;
    while (m > 1) {
        m >>= 1;
        ++n;
    }
    return n;
}

// Registers a new object with the device and hands it to the caller, who holds its one reference.
template <class I, class T>
HRESULT Hand(cDevice& device, T* object, I** out)
{
    // Track adds the object's mVideoBytes to the device's total, so that field must hold its final
    // value before Hand is called.
    device.Track(object);
    *out = object;
    return D3D_OK;
}

// A texture of any kind with the fields all kinds share; the levels are the caller's.
// The bytes cLevel::Make gives a level.
uint64_t LevelBytes(D3DFORMAT format, uint32_t w, uint32_t h, uint32_t d)
{
    const FormatShape s = ShapeOf(format);
    // The texture methods pass sides shifted down without clamping. Level 2 of an 8 x 2 texture
    // arrives as 2 x 0 and is counted as 2 x 1.
    w = w ? w : 1;
    h = h ? h : 1;
    d = d ? d : 1;
    // Block formats count whole 4 x 4 blocks, others round bits up to a byte. A 10 x 10 level with
    // 8-byte blocks has a pitch of 3 * 8 = 24 and 3 rows, so 72 bytes before the configured
    // padding.
    const uint64_t pitch = s.blockBytes ? ((w + 3) / 4) * uint64_t(s.blockBytes) : (uint64_t(w) * s.bits + 7) / 8;
    const uint64_t rows = s.blockBytes ? (h + 3) / 4 : h;
    return (pitch + GetConfig().pitchPadding) * rows * d;
}

// Sets the fields that all texture kinds share. The caller still has to size and make mLevels, and
// to set mVideoBytes before Hand. mDefaultPool is what later makes Reset refuse while the texture
// is held.
template <class T>
T* NewTexture(D3DFORMAT format, uint32_t usage, D3DPOOL pool)
{
    auto* t = new T;
    t->mFormat = format;
    t->mUsage = usage;
    t->mPool = pool;
    t->mDefaultPool = pool == D3DPOOL_DEFAULT;
    return t;
}

// A stand-alone surface with its own memory.
cSurface* NewSurface(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t usage, D3DPOOL pool,
                     uint32_t multiSample = 0, uint32_t quality = 0)
{
    auto* s = new cSurface;
    s->mOwn.Make(format, width, height, 1);
    // Must equal what the callers passed to Reserve, because Track later adds this number to the
    // total that Reserve compares with the limit.
    s->mVideoBytes = LevelBytes(format, width, height, 1);
    // mLevel points into the surface itself, so code that reads a surface through mLevel need not
    // know whether the memory is its own. Copying the object would leave the pointer aimed at the
    // old one.
    s->mLevel = &s->mOwn;
    s->mDesc = {format, D3DRTYPE_SURFACE, usage, pool, multiSample, quality, width, height};
    s->mDefaultPool = pool == D3DPOOL_DEFAULT;
    return s;
}

// Zero-filled storage for a new vertex or index buffer whose description is set.
template <class B, class I>
HRESULT HandBuffer(cDevice& device, B* buffer, I** out)
{
    // The budget is checked before the bytes are allocated. On failure the buffer is destroyed
    // directly, as it is not yet tracked and no caller has seen it.
    if (HRESULT hr = device.Reserve(buffer->mDesc.Size); Failed(hr)) {
        buffer->Destroy();
        return hr;
    }
    buffer->mBytes.assign(buffer->mDesc.Size, 0);
    // Set before Hand, which makes Track count it.
    buffer->mVideoBytes = buffer->mDesc.Size;
    buffer->mDefaultPool = buffer->mDesc.Pool == D3DPOOL_DEFAULT;
    return Hand(device, buffer, out);
}

// Hands out the surface bound to a slot with a new reference; D3DERR_NOTFOUND where none is.
HRESULT HandBound(IDirect3DSurface9* bound, IDirect3DSurface9** out)
{
    *out = bound;
    // The out pointer has been written by now, so a caller that gets D3DERR_NOTFOUND also finds
    // null there and not a stale pointer.
    if (!bound)
        return D3DERR_NOTFOUND;
    // This is the caller's own reference, to be released by the caller. The slot keeps its
    // separate internal hold.
    bound->AddRef();
    return D3D_OK;
}

// Shader byte code is taken when the high half of its version token names the kind
// (0xFFFE vertex, 0xFFFF pixel).
template <class TShader, class I>
HRESULT CreateShader(cDevice& device, const char* call, uint32_t kind, const uint32_t* function, I** shader)
{
    // A failure that comes back from Log becomes the result of the call, before the arguments are
    // checked or anything is created.
    if (HRESULT hr = Log(call, {Arg(function)}); Failed(hr))
        return hr;
    std::vector<uint32_t> tokens = CopyShaderTokens(function);
    if (!shader || tokens.empty())
        return D3DERR_INVALIDCALL;
    // A record names its stage in its profile; other code is only kept by the recording back
    // end (Vulkan cannot run it), and only bare tokens: code with comment blocks must be a
    // well-formed record.
    const bool record = LooksLikeShaderRecord(tokens.data());
    // The low half 0xFFFE in the second token is Direct3D's opcode for a comment block.
    const bool comments = tokens.size() > 1 && (tokens[1] & 0xFFFFu) == 0xFFFEu;
    // A token 0xFFFE0300 masks to 0xFFFE0000 and so passes as a vertex shader but fails as a pixel
    // shader. Code that is not a record gets through solely when there is no Vulkan back end and
    // no leading comment.
    if ((tokens[0] & 0xFFFF0000u) != kind || (!record && (device.mVulkan || comments)))
        return D3DERR_INVALIDCALL;
    auto* s = new TShader;
    s->mTokens = std::move(tokens);
    return Hand(device, s, shader);
}

// Copies `count` four-float constants into a register file from `start` on.
template <size_t N>
HRESULT SetConstants(const char* call, float (&registers)[N][4], uint32_t start, const float* data, uint32_t count)
{
    if (HRESULT hr = Log(call, {start, Arg(data), count}); Failed(hr))
        return hr;
    // The sum is made in 64 bits so that a huge start cannot wrap round into range: 0xFFFFFFFF + 2
    // stays above N. A range that ends exactly at N is accepted.
    if (!data || uint64_t(start) + count > N)
        return D3DERR_INVALIDCALL;
    // One register is four floats, 16 bytes, so a count of 4 copies 64 bytes. Nothing is written
    // unless the whole range fits.
    std::memcpy(registers[start], data, size_t(count) * sizeof registers[0]);
    return D3D_OK;
}

// Copies `count` four-int constants into an integer register file from `start` on.
template <size_t N>
HRESULT SetIntegers(const char* call, int32_t (&registers)[N][4], uint32_t start, const int32_t* data, uint32_t count)
{
    if (HRESULT hr = Log(call, {start, Arg(data), count}); Failed(hr))
        return hr;
    // The same 64-bit range test as for the float constants: a range that runs over the end is
    // refused whole, not cut short.
    if (!data || uint64_t(start) + count > N)
        return D3DERR_INVALIDCALL;
    std::memcpy(registers[start], data, size_t(count) * sizeof registers[0]);
    return D3D_OK;
}

// Reads registers back from the mirror without logging, under the same range rule as the setter.
// Registers that were not set since the last ResetMirror read as 0.
template <size_t N>
HRESULT GetIntegers(const int32_t (&registers)[N][4], uint32_t start, int32_t* data, uint32_t count)
{
    if (!data || uint64_t(start) + count > N)
        return D3DERR_INVALIDCALL;
    std::memcpy(data, registers[start], size_t(count) * sizeof registers[0]);
    return D3D_OK;
}

// Boolean registers hold one bit: any nonzero value is stored as 1.
template <size_t N>
HRESULT SetBooleans(const char* call, BOOL (&registers)[N], uint32_t start, const BOOL* data, uint32_t count)
{
    if (HRESULT hr = Log(call, {start, Arg(data), count}); Failed(hr))
        return hr;
    if (!data || uint64_t(start) + count > N)
        return D3DERR_INVALIDCALL;
    // Storing 0 or 1 means a caller who sets 5 reads back 1, and code that uses the registers can
    // compare them bit for bit.
    for (uint32_t i = 0; i < count; ++i)
        registers[start + i] = data[i] != 0 ? 1 : 0;
    return D3D_OK;
}

// The values copied out are those SetBooleans stored, already reduced to 0 or 1, so a plain memory
// copy is enough.
template <size_t N>
HRESULT GetBooleans(const BOOL (&registers)[N], uint32_t start, BOOL* data, uint32_t count)
{
    if (!data || uint64_t(start) + count > N)
        return D3DERR_INVALIDCALL;
    std::memcpy(data, registers + start, size_t(count) * sizeof registers[0]);
    return D3D_OK;
}

// BeginScene and EndScene: each is valid only in the state the other leaves.
HRESULT SwitchScene(const char* call, bool& inScene, bool enter)
{
    if (HRESULT hr = Log(call, {}); Failed(hr))
        return hr;
    // enter is the state asked for. BeginScene inside a scene compares true with true and is
    // refused, as is EndScene outside one, where both are false.
    if (inScene == enter)
        return D3DERR_INVALIDCALL;
    inScene = enter;
    return D3D_OK;
}

} // namespace

// Takes a reference on the parent object, which the destructor gives back, and puts the mirror
// into its default state. The back end and the implicit surfaces are left to ChooseRenderer and
// MakeImplicitSurfaces, which can report failure through their results.
cDevice::cDevice(cDirect3D* d3d, uint32_t adapter, D3DDEVTYPE type, void* window, uint32_t behaviour,
                 const D3DPRESENT_PARAMETERS& parameters)
    : mD3D(d3d), mAdapter(adapter), mType(type), mWindow(window), mBehaviour(behaviour), mPresent(parameters)
{
    mD3D->AddRef();
    ResetMirror();
}

// Registers an object without taking a reference: mLive is a list of what exists, not an owner.
// Tracking an object twice counts its bytes once, because the insertion reports whether the object
// was new.
void cDevice::Track(cObjectBase* object)
{
    object->mDevice = this;
    if (mLive.insert(object).second)
        mVideoBytes += object->mVideoBytes;
}

// Undoes Track and has the back end drop what it keeps for the object. The object's mVideoBytes
// must not have changed since Track, or the total drifts; the clamp keeps the unsigned total from
// wrapping below 0.
void cDevice::Forget(cObjectBase* object)
{
    if (mLive.erase(object))
        mVideoBytes -= std::min(mVideoBytes, object->mVideoBytes);
    if (mVulkan)
        mVulkan->Forget(object);
}

// Brings one level's pixels back from the back end into its cLevel memory. index counts through
// the owner's levels, for a cube face * levels + level. While recording there is no other copy, so
// nothing has to be done.
void cDevice::Download(cObjectBase* owner, size_t index)
{
    if (mVulkan)
        mVulkan->Download(owner, index);
}

// Call this before reading a surface's bytes, and before writing part of them. A surface that
// belongs to a texture is looked up under that texture and its level index, a stand-alone one
// under itself at index 0. Null is ignored.
void cDevice::SyncForCpu(cSurface* surface)
{
    if (mVulkan && surface)
        mVulkan->Download(surface->mContainer ? surface->mContainer : surface,
                          surface->mContainer ? surface->mLevelIndex : 0);
}

namespace {
// A function-local static is built on first use, so it is ready whatever order other static
// objects start in. There is one line for the process, and a later device overwrites it.
std::string& LastRendererLine()
{
    static std::string line;
    return line;
}
} // namespace

// Returns a reference to the shared string, so its text changes under the caller when another
// device chooses its renderer. Copy it to keep it.
const std::string& RendererLine() { return LastRendererLine(); }

// Picks the back end from the configuration and leaves mVulkan null for recording, the test the
// rest of the device uses to tell the two modes apart. False means that Vulkan was demanded and
// could not be had.
bool cDevice::ChooseRenderer()
{
    const eRenderer wanted = GetConfig().renderer;
    if (wanted == eRenderer::kRecord)
        return true;
    std::string name, why;
    mVulkan = cVulkanRenderer::Create(name, why);
    if (mVulkan)
        LastRendererLine() = "renderer: drawing through Vulkan on " + name;
    else
        LastRendererLine() = "renderer: no Vulkan device (" + why + "); recording only";
    // Without a Vulkan device, a setting of kVulkan fails here, while the remaining settings fall
    // back to recording and succeed.
    return mVulkan || wanted != eRenderer::kVulkan;
}

// Checks the budget but books nothing; Track does the counting. The first comparison keeps the
// subtraction from wrapping. With a limit of 100 and 70 in use, 30 more bytes fit (70 > 70 is
// false) and 40 do not (70 > 60).
HRESULT cDevice::Reserve(uint64_t bytes) const
{
    return bytes > GetConfig().videoMemory || mVideoBytes > GetConfig().videoMemory - bytes ? D3DERR_OUTOFVIDEOMEMORY
                                                                                            : D3D_OK;
}

// Makes the back buffer and, if asked for, the depth buffer from mPresent, then binds both and
// opens the viewport and scissor to their full size. It has to run after ResetMirror, which would
// otherwise clear those bindings and the viewport. False means a format that ShapeOf gives no
// bits.
bool cDevice::MakeImplicitSurfaces()
{
    const Config& config = GetConfig();
    (void)config;
    auto make = [this](uint32_t w, uint32_t h, D3DFORMAT f, uint32_t usage) {
        cSurface* s = NewSurface(f, w, h, usage, D3DPOOL_DEFAULT);
        s->mImplicit = true;
        // No caller holds the surface yet, so the outside count starts at 0 and goes up when
        // GetRenderTarget or GetDepthStencilSurface hands it out. Reset and the destructor read a
        // count above 0 as a reference the application kept.
        s->mRefs = 0;
        s->InternalAddRef(); // the device's own hold
        Track(s);
        return s;
    };
    // A side given as 0 becomes 1, so the surface is not empty.
    const uint32_t w = mPresent.BackBufferWidth ? mPresent.BackBufferWidth : 1;
    const uint32_t h = mPresent.BackBufferHeight ? mPresent.BackBufferHeight : 1;
    if (!ShapeOf(mPresent.BackBufferFormat).bits)
        return false;
    mBackBuffer = make(w, h, mPresent.BackBufferFormat, D3DUSAGE_RENDERTARGET);
    if (mPresent.EnableAutoDepthStencil) {
        if (!ShapeOf(mPresent.AutoDepthStencilFormat).bits)
            return false;
        mAutoDepth = make(w, h, mPresent.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL);
    }
    // With no automatic depth buffer mAutoDepth is null, and the second Bind simply leaves that
    // slot empty.
    Bind(mMirror.renderTargets[0], static_cast<IDirect3DSurface9*>(mBackBuffer));
    Bind(mMirror.depthStencil, static_cast<IDirect3DSurface9*>(mAutoDepth));
    mMirror.viewport = {0, 0, w, h, 0.0f, 1.0f};
    mMirror.scissor = {0, 0, int32_t(w), int32_t(h)};
    return true;
}

// The one way to change a counted slot: writing the pointer directly would leak or drop a
// reference. The hold is internal and does not show in mRefs, so a bound object that the
// application has released does not count as one it still holds.
template <class T>
void cDevice::Bind(T*& slot, T* value)
{
    if (slot == value)
        return;
    // The new object is taken before the old one is let go, so that releasing the old one cannot
    // destroy something the new one depends on.
    if (value)
        Base(value)->InternalAddRef();
    if (slot)
        Base(slot)->InternalRelease();
    slot = value;
}

// The common body of the setters that change a single slot and have nothing to check, such as the
// shaders, the declaration and the indices. Null empties the slot.
template <class T>
HRESULT cDevice::SetBinding(const char* call, T*& slot, T* value)
{
    if (HRESULT hr = Log(call, {Arg(value)}); Failed(hr))
        return hr;
    Bind(slot, value);
    return D3D_OK;
}

// Lets go of the mirror's holds, render target 0 included, which SetRenderTarget itself refuses to
// empty. Both Reset and the destructor need this before they release the implicit surfaces, which
// are normally bound.
void cDevice::UnbindAll()
{
    for (auto& t : mMirror.textures)
        Bind(t, static_cast<IDirect3DBaseTexture9*>(nullptr));
    for (auto& s : mMirror.streams) {
        Bind(s.buffer, static_cast<IDirect3DVertexBuffer9*>(nullptr));
        s.offset = s.stride = 0;
    }
    Bind(mMirror.indices, static_cast<IDirect3DIndexBuffer9*>(nullptr));
    Bind(mMirror.declaration, static_cast<IDirect3DVertexDeclaration9*>(nullptr));
    Bind(mMirror.vertexShader, static_cast<IDirect3DVertexShader9*>(nullptr));
    Bind(mMirror.pixelShader, static_cast<IDirect3DPixelShader9*>(nullptr));
    for (auto& r : mMirror.renderTargets)
        Bind(r, static_cast<IDirect3DSurface9*>(nullptr));
    Bind(mMirror.depthStencil, static_cast<IDirect3DSurface9*>(nullptr));
}

// Brings the mirror back to a new device's state. The defaults are built in a separate mirror and
// copied array by array, because assigning the whole structure would overwrite counted slots
// behind Bind's back. The viewport ends up empty, and the scissor is not touched:
// MakeImplicitSurfaces sets both.
void cDevice::ResetMirror()
{
    UnbindAll();
    DeviceMirror fresh;
    // The device's defaults for the states that start nonzero.
    fresh.renderStates[D3DRS_ZENABLE] = 1;
    // These numbers are Direct3D's enumeration values: fill 3 is solid, shade 2 is Gouraud, source
    // blend 2 is one, destination blend 1 is zero, cull 3 is counter-clockwise, and the
    // comparisons 4 and 8 are less-or-equal and always.
    fresh.renderStates[D3DRS_FILLMODE] = 3;
    fresh.renderStates[D3DRS_SHADEMODE] = 2;
    fresh.renderStates[D3DRS_ZWRITEENABLE] = 1;
    fresh.renderStates[D3DRS_SRCBLEND] = 2;
    fresh.renderStates[D3DRS_DESTBLEND] = 1;
    fresh.renderStates[D3DRS_CULLMODE] = 3;
    fresh.renderStates[D3DRS_ZFUNC] = 4;
    fresh.renderStates[D3DRS_ALPHAFUNC] = 8;
    // One bit per channel, so 15 lets red, green, blue and alpha through. Clear tests the same
    // four bits for target 0.
    fresh.renderStates[D3DRS_COLORWRITEENABLE] = 15;
    fresh.renderStates[D3DRS_COLORWRITEENABLE1] = 15;
    fresh.renderStates[D3DRS_COLORWRITEENABLE2] = 15;
    fresh.renderStates[D3DRS_COLORWRITEENABLE3] = 15;
    fresh.renderStates[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
    fresh.renderStates[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    fresh.renderStates[D3DRS_STENCILFAIL] = 1;
    fresh.renderStates[D3DRS_STENCILZFAIL] = 1;
    fresh.renderStates[D3DRS_STENCILPASS] = 1;
    fresh.renderStates[D3DRS_STENCILFUNC] = 8;
    fresh.renderStates[D3DRS_CCW_STENCILFAIL] = 1;
    fresh.renderStates[D3DRS_CCW_STENCILZFAIL] = 1;
    fresh.renderStates[D3DRS_CCW_STENCILPASS] = 1;
    fresh.renderStates[D3DRS_CCW_STENCILFUNC] = 8;
    fresh.renderStates[D3DRS_BLENDOP] = 1;
    fresh.renderStates[D3DRS_SRCBLENDALPHA] = 2;
    fresh.renderStates[D3DRS_DESTBLENDALPHA] = 1;
    fresh.renderStates[D3DRS_BLENDOPALPHA] = 1;
    fresh.renderStates[D3DRS_BLENDFACTOR] = 0xFFFFFFFFu;
    fresh.renderStates[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
    // The fixed-function lighting and fog defaults (lighting itself starts off here, as the
    // graphics driver sets it).
    fresh.renderStates[D3DRS_COLORVERTEX] = 1;
    fresh.renderStates[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    fresh.renderStates[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    fresh.renderStates[D3DRS_LOCALVIEWER] = 1;
    const float one = 1.0f;
    // Render states are 32-bit integers, and Direct3D passes float states as their bit pattern.
    // Copying the bytes stores 0x3F800000 for 1.0, where an assignment would store 1.
    std::memcpy(&fresh.renderStates[D3DRS_FOGEND], &one, 4);
    std::memcpy(&fresh.renderStates[D3DRS_FOGDENSITY], &one, 4);
    for (uint32_t s = 0; s < kMirrorStages; ++s) {
        // Among Direct3D's texture operations 4 is modulate, 2 takes the first argument and 1
        // disables, so at the start stage 0 alone does any work.
        fresh.stageStates[s][D3DTSS_COLOROP] = s == 0 ? 4 : 1;
        fresh.stageStates[s][D3DTSS_ALPHAOP] = s == 0 ? 2 : 1;
        fresh.stageStates[s][D3DTSS_TEXCOORDINDEX] = s;
        // Sampler states 1 to 3 are the U, V and W addressing modes, and their value 1 is wrap.
        for (uint32_t t : {1u, 2u, 3u})
            fresh.samplerStates[s][t] = 1;
        fresh.samplerStates[s][D3DSAMP_MAGFILTER] = 1;
        fresh.samplerStates[s][D3DSAMP_MINFILTER] = 1;
        fresh.samplerStates[s][D3DSAMP_MAXANISOTROPY] = 1;
    }
    // Copy everything but the (now empty) bindings.
    std::memcpy(mMirror.renderStates, fresh.renderStates, sizeof fresh.renderStates);
    std::memcpy(mMirror.stageStates, fresh.stageStates, sizeof fresh.stageStates);
    std::memcpy(mMirror.samplerStates, fresh.samplerStates, sizeof fresh.samplerStates);
    std::memset(mMirror.vertexConstants, 0, sizeof mMirror.vertexConstants);
    std::memset(mMirror.pixelConstants, 0, sizeof mMirror.pixelConstants);
    std::memset(mMirror.vertexIntegers, 0, sizeof mMirror.vertexIntegers);
    std::memset(mMirror.pixelIntegers, 0, sizeof mMirror.pixelIntegers);
    std::memset(mMirror.vertexBooleans, 0, sizeof mMirror.vertexBooleans);
    std::memset(mMirror.pixelBooleans, 0, sizeof mMirror.pixelBooleans);
    mMirror.viewport = {};
    // Every transform starts as the identity: cleared to zero first, then ones on the diagonal.
    for (D3DMATRIX& m : mMirror.transforms) {
        m = {};
        for (int i = 0; i < 4; ++i)
            m.m[i][i] = 1.0f;
    }
    mMirror.material = {};
    for (uint32_t i = 0; i < kFixedLights; ++i) {
        mMirror.lights[i] = {};
        // With lightSet false, GetLight and GetLightEnable refuse the index until SetLight or
        // LightEnable fills it.
        mMirror.lightSet[i] = mMirror.lightOn[i] = false;
    }
    // The highest palette number SetPaletteEntries accepts. No palette exists at this point, as
    // the next line empties the list.
    mMirror.currentPalette = 0xFFFF;
    mMirror.palettes.clear();
    // A scene that was open when Reset ran is closed by this, so drawing needs a new BeginScene.
    mMirror.inScene = false;
}

// Reports what the application still holds and cuts those objects loose. Bindings are dropped
// first, so that an object kept alive just by the device is not taken for a leak. Whatever is then
// left in mLive is described in the leak report and loses its device pointer; the destructor does
// not delete it, as its holder may still release it.
cDevice::~cDevice()
{
    UnbindAll();
    std::vector<std::string>& leaks = MutableLeakReport();
    // The device has a hold of its own on these two, so being alive is no leak for them; an
    // outside reference is. They leave mLive here so that the loop below does not report them
    // again.
    for (cSurface* implicit : {mBackBuffer, mAutoDepth}) {
        if (!implicit)
            continue;
        if (implicit->mRefs > 0)
            leaks.push_back(implicit->Describe());
        // Cleared before the release, so that the surface no longer refers to a device that is
        // being destroyed.
        implicit->mDevice = nullptr;
        mLive.erase(implicit);
        implicit->InternalRelease();
    }
    for (cObjectBase* o : mLive) {
        leaks.push_back(o->Describe());
        o->mDevice = nullptr;
    }
    mLive.clear();
    // Deleted after the unbinding and releasing above, since Forget still calls the back end while
    // objects go away.
    delete mVulkan;
    mD3D->Release();
}

// Returns the count left. At 0 already it returns 0, so the unsigned count does not wrap. After
// the delete nothing but the local copy r may be used.
uint32_t cDevice::Release()
{
    if (mRefs == 0)
        return 0;
    const uint32_t r = --mRefs;
    if (r == 0) {
        Log("Device.Release", {Arg(this)});
        delete this;
    }
    return r;
}

// Simulates a lost device. It loads two counters from the configuration: how many polls still
// answer lost, and how many Reset calls fail once polling is over.
void cDevice::Lose()
{
    mLost = true;
    mLostPolls = GetConfig().lostPolls;
    mResetFailures = GetConfig().resetFailures;
}

HRESULT cDevice::TestCooperativeLevel()
{
    if (HRESULT hr = Log("TestCooperativeLevel", {}); Failed(hr))
        return hr;
    if (!mLost)
        return D3D_OK;
    // With lostPolls at 2, the first two calls answer D3DERR_DEVICELOST and the third
    // D3DERR_DEVICENOTRESET, which tells the application that Reset may now be tried. mLost itself
    // is cleared by a successful Reset.
    if (mLostPolls > 0) {
        --mLostPolls;
        return D3DERR_DEVICELOST;
    }
    return D3DERR_DEVICENOTRESET;
}

HRESULT cDevice::EvictManagedResources()
{
    if (HRESULT hr = Log("EvictManagedResources", {}); Failed(hr))
        return hr;
    // Nothing is evicted; the mirror just counts the requests.
    ++mMirror.evictCount;
    return D3D_OK;
}

void cDevice::SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3DGAMMARAMP* ramp)
{
    // Log stands first in the condition, so the call is logged even when the arguments make it do
    // nothing. The method has no result through which it could report that.
    if (Failed(Log("SetGammaRamp", {swapChain, flags})) || swapChain != 0 || !ramp)
        return;
    mMirror.gammaRamp = *ramp;
    ++mMirror.gammaRampSets;
}

void cDevice::GetGammaRamp(uint32_t swapChain, D3DGAMMARAMP* ramp)
{
    if (Failed(Log("GetGammaRamp", {swapChain})) || swapChain != 0 || !ramp)
        return;
    *ramp = mMirror.gammaRamp;
}

HRESULT cDevice::GetDirect3D(IDirect3D9** d3d)
{
    if (HRESULT hr = Log("GetDirect3D", {}); Failed(hr))
        return hr;
    if (!d3d)
        return D3DERR_INVALIDCALL;
    // The caller receives a reference of its own and has to release it.
    mD3D->AddRef();
    *d3d = mD3D;
    return D3D_OK;
}

HRESULT cDevice::GetDeviceCaps(D3DCAPS9* caps)
{
    if (HRESULT hr = Log("GetDeviceCaps", {}); Failed(hr))
        return hr;
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = mD3D->mAdapters[mAdapter].caps;
    // The capabilities belong to the adapter and are shared by its devices, so the type and
    // ordinal of this device are written into the caller's copy.
    caps->DeviceType = mType;
    caps->AdapterOrdinal = mAdapter;
    return D3D_OK;
}

HRESULT cDevice::GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* mode)
{
    if (HRESULT hr = Log("GetDisplayMode", {swapChain}); Failed(hr))
        return hr;
    if (swapChain != 0 || !mode)
        return D3DERR_INVALIDCALL;
    *mode = mD3D->mAdapters[mAdapter].displayMode;
    return D3D_OK;
}

HRESULT cDevice::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* p)
{
    if (HRESULT hr = Log("GetCreationParameters", {}); Failed(hr))
        return hr;
    if (!p)
        return D3DERR_INVALIDCALL;
    *p = {mAdapter, mType, mWindow, mBehaviour};
    return D3D_OK;
}

// Checks everything that can refuse the call first, then tears down the bindings and implicit
// surfaces and rebuilds them from the new parameters. A refusal before UnbindAll leaves bindings
// and states as they were. Objects outside the default pool survive and keep their contents, but
// have to be bound again.
HRESULT cDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    if (HRESULT hr = Log("Reset", {Arg(parameters)}); Failed(hr))
        return hr;
    if (!parameters)
        return D3DERR_INVALIDCALL;
    // Only TestCooperativeLevel counts mLostPolls down, so an application that calls Reset without
    // polling keeps being told that the device is lost.
    if (mLost && mLostPolls > 0)
        return D3DERR_DEVICELOST;
    // Each failing call uses up one of the configured failures: with resetFailures at 2 the third
    // try goes on.
    if (mResetFailures > 0) {
        --mResetFailures;
        return D3DERR_DEVICELOST;
    }
    // Default-pool resources (and outside references to the implicit surfaces) must be gone.
    for (cObjectBase* o : mLive)
        if (o->mDefaultPool && o->mRefs > 0)
            return D3DERR_INVALIDCALL;
    // From here the old state is given up. The slots go first because they also hold the implicit
    // surfaces, which are to be released next.
    UnbindAll();
    for (cSurface** implicit : {&mBackBuffer, &mAutoDepth}) {
        if (*implicit) {
            // The back end forgets the surface's image as well: the new surface may be made at
            // the old one's address and must not find the old image, of the old size.
            Forget(*implicit);
            (*implicit)->mDevice = nullptr;
            (*implicit)->InternalRelease();
            *implicit = nullptr;
        }
    }
    mPresent = *parameters;
    // Must come before MakeImplicitSurfaces, which binds the new surfaces and sets the viewport
    // that this call clears.
    ResetMirror();
    if (!MakeImplicitSurfaces())
        return D3DERR_INVALIDCALL;
    mLost = false;
    return D3D_OK;
}

// Shows the back buffer through the back end, gives the frame to the present hook, and then
// applies a configured loss. A lost device shows nothing and calls no hook, but the present is
// still counted.
HRESULT cDevice::Present(const RECT* source, const RECT* dest, void* window, const void* dirty)
{
    if (HRESULT hr = Log("Present", {Arg(source), Arg(dest), Arg(window), Arg(dirty)}); Failed(hr))
        return hr;
    ++mPresents;
    const PresentHook hook = GetConfig().presentHook;
    // The window given with the call wins, then the one in the present parameters, then the one
    // the device was created with.
    void* target = window ? window : mPresent.hDeviceWindow ? mPresent.hDeviceWindow : mWindow;
    // The display shows the back buffer through the gamma ramp (the back buffer keeps its
    // pixels): what the window and the present hook show is a copy through the ramp when it is
    // not the identity.
    const D3DGAMMARAMP& ramp = mMirror.gammaRamp;
    const D3DGAMMARAMP identity = IdentityGammaRamp();
    const D3DFORMAT format = mBackBuffer ? mBackBuffer->mDesc.Format : D3DFMT_UNKNOWN;
    // The ramp is applied just for these two formats, since makeRamped changes 4-byte pixels
    // stored blue, green, red. An identity ramp is skipped, which saves copying the whole frame.
    const bool rampShown = mBackBuffer && !mLost && (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) &&
                           std::memcmp(&ramp, &identity, sizeof ramp) != 0;
    // The ramped level is kept between presents, so that its bytes are not allocated anew.
    cLevel& ramped = mRamped;
    bool rampedMade = false;
    // Makes the ramped copy on first demand and at most once per present. It reads the back
    // buffer's memory, so SyncForCpu must have run before it when there is a back end.
    auto makeRamped = [&] {
        if (!rampShown || rampedMade)
            return;
        rampedMade = true;
        ramped = *mBackBuffer->mLevel;
        for (uint32_t y = 0; y < ramped.height; ++y)
            for (uint32_t x = 0; x < ramped.width; ++x) {
                uint8_t* p = ramped.bytes.data() + size_t(y) * ramped.pitch + size_t(x) * 4;
                // Ramp entries are 16 bits wide and the high byte is the shown value, so an entry
                // 0x80FF gives 0x80. The fourth byte of the pixel stays as it was.
                p[0] = uint8_t(ramp.blue[p[0]] >> 8);
                p[1] = uint8_t(ramp.green[p[1]] >> 8);
                p[2] = uint8_t(ramp.red[p[2]] >> 8);
            }
    };
    bool shown = false;
    if (mVulkan && mBackBuffer && !mLost) {
        if (rampShown) {
            // The ramp is applied by the CPU, so drawn pixels are read back here. Without a ramp
            // this is avoided, and the back end gets null for the ramped level.
            SyncForCpu(mBackBuffer);
            makeRamped();
        }
        shown = mVulkan->PresentTo(mBackBuffer, target, mPresent.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE,
                                   rampShown ? &ramped : nullptr);
    }
    // The hook is given the frame's bytes unless the device showed it and it asked for none.
    const bool wantBytes = !shown || GetConfig().presentShownBytes;
    if (mVulkan) {
        // This read-back costs time, so it is done just when the hook will be given the bytes.
        if (hook && mBackBuffer && wantBytes)
            SyncForCpu(mBackBuffer);
        // The frame's work runs while the caller makes the next one.
        mVulkan->EndFrame();
        // The driver's threads started with the device may widen themselves only once they
        // run: the first frames bring them back.
        if (mPresents <= kDriverThreadPresents)
            mVulkan->KeepDriverThreads();
    }
    // The hook runs even when it gets no bytes: the pointer is then null, while size, format,
    // present number and the shown flag are still filled in.
    if (hook && mBackBuffer && !mLost) {
        const cLevel& l = *mBackBuffer->mLevel;
        const uint8_t* bytes = nullptr;
        if (wantBytes) {
            makeRamped();
            bytes = rampShown ? ramped.bytes.data() : l.bytes.data();
        }
        hook({l.width, l.height, l.pitch, format, bytes, target, mPresents, shown}, GetConfig().presentUser);
    }
    // mPresents was already increased, so a setting of N strikes on the N-th present. That frame
    // has been shown and hooked, yet the same call returns D3DERR_DEVICELOST.
    if (!mLost && GetConfig().presentLostOn == mPresents)
        Lose();
    return mLost ? D3DERR_DEVICELOST : D3D_OK;
}

HRESULT cDevice::SetSoftwareVertexProcessing(int32_t software)
{
    if (HRESULT hr = Log("SetSoftwareVertexProcessing", {uint64_t(software)}); Failed(hr))
        return hr;
    mMirror.softwareVertexProcessing = software != 0;
    return D3D_OK;
}

// Creates a texture with its levels in memory. Arguments and budget are checked before anything is
// allocated, so a refused call leaves nothing to clean up.
HRESULT cDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                               D3DPOOL pool, IDirect3DTexture9** texture, void*)
{
    if (HRESULT hr = Log("CreateTexture", {width, height, levels, usage, format, pool}); Failed(hr))
        return hr;
    if (!texture || !width || !height || !ShapeOf(format).bits)
        return D3DERR_INVALIDCALL;
    // Direct3D does not allow dynamic, render target or depth textures in the managed pool.
    if ((usage & (D3DUSAGE_DYNAMIC | D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool == D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    // A texture with generated mipmaps exposes a single level. Otherwise 0 asks for the full chain
    // and larger requests are cut to it: 256 x 64 with 20 levels gets 9.
    const uint32_t n = (usage & D3DUSAGE_AUTOGENMIPMAP) ? 1 : levels ? std::min(levels, FullChain(width, height))
                                                                      : FullChain(width, height);
    uint64_t bytes = 0;
    // The sum has to match what the Make calls below allocate. It can pass unclamped sides because
    // LevelBytes raises 0 to 1, while Make is given clamped ones.
    for (uint32_t i = 0; i < n; ++i)
        bytes += LevelBytes(format, width >> i, height >> i, 1);
    if (HRESULT hr = Reserve(bytes); Failed(hr))
        return hr;
    auto* t = NewTexture<cTexture>(format, usage, pool);
    t->mVideoBytes = bytes;
    t->mLevels.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        t->mLevels[i].Make(format, std::max(1u, width >> i), std::max(1u, height >> i), 1);
    return Hand(*this, t, texture);
}

HRESULT cDevice::CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                     uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                     IDirect3DVolumeTexture9** texture, void*)
{
    if (HRESULT hr = Log("CreateVolumeTexture", {width, height, depth, levels, usage, format, pool}); Failed(hr))
        return hr;
    if (!texture || !width || !height || !depth || !ShapeOf(format).bits)
        return D3DERR_INVALIDCALL;
    // Depth counts towards the chain as well: 16 x 16 x 64 has 7 levels, and its last ones are 1 x
    // 1 in width and height while the depth is still halving.
    const uint32_t full = FullChain(width, height, depth);
    const uint32_t n = levels ? std::min(levels, full) : full;
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < n; ++i)
        bytes += LevelBytes(format, width >> i, height >> i, depth >> i);
    if (HRESULT hr = Reserve(bytes); Failed(hr))
        return hr;
    auto* t = NewTexture<cVolumeTexture>(format, usage, pool);
    t->mVideoBytes = bytes;
    t->mLevels.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        t->mLevels[i].Make(format, std::max(1u, width >> i), std::max(1u, height >> i), std::max(1u, depth >> i));
    return Hand(*this, t, texture);
}

// Creates the six faces of a cube as one flat list of levels, all levels of face 0 first, then
// face 1 and so on. UpdateTexture and Download rely on that order.
HRESULT cDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DCubeTexture9** texture, void*)
{
    if (HRESULT hr = Log("CreateCubeTexture", {edge, levels, usage, format, pool}); Failed(hr))
        return hr;
    if (!texture || !edge || !ShapeOf(format).bits)
        return D3DERR_INVALIDCALL;
    const uint32_t full = FullChain(edge, edge);
    const uint32_t n = (usage & D3DUSAGE_AUTOGENMIPMAP) ? 1 : levels ? std::min(levels, full) : full;
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < n; ++i)
        bytes += 6 * LevelBytes(format, edge >> i, edge >> i, 1);
    if (HRESULT hr = Reserve(bytes); Failed(hr))
        return hr;
    auto* t = NewTexture<cCubeTexture>(format, usage, pool);
    t->mVideoBytes = bytes;
    t->mLevelCount = n;
    // An edge of 4 with the full chain has 3 levels and thus 18 entries; level 1 of face 2 is
    // entry 2 * 3 + 1 = 7.
    t->mLevels.resize(6 * t->mLevelCount);
    for (uint32_t f = 0; f < 6; ++f)
        for (uint32_t i = 0; i < t->mLevelCount; ++i)
            t->mLevels[f * t->mLevelCount + i].Make(format, std::max(1u, edge >> i), std::max(1u, edge >> i), 1);
    return Hand(*this, t, texture);
}

HRESULT cDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                    IDirect3DVertexBuffer9** buffer, void*)
{
    if (HRESULT hr = Log("CreateVertexBuffer", {length, usage, fvf, pool}); Failed(hr))
        return hr;
    if (!buffer || length == 0 || ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED))
        return D3DERR_INVALIDCALL;
    auto* b = new cVertexBuffer;
    // The description has to be complete before HandBuffer, which takes the size to reserve and
    // the pool from it.
    b->mDesc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf};
    return HandBuffer(*this, b, buffer);
}

HRESULT cDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DIndexBuffer9** buffer, void*)
{
    if (HRESULT hr = Log("CreateIndexBuffer", {length, usage, format, pool}); Failed(hr))
        return hr;
    // DrawIndexedPrimitive treats anything that is not D3DFMT_INDEX16 as 4-byte indices, which
    // holds because no other format gets past this test.
    if (!buffer || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) ||
        ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED))
        return D3DERR_INVALIDCALL;
    auto* b = new cIndexBuffer;
    b->mDesc = {format, D3DRTYPE_INDEXBUFFER, usage, pool, length};
    return HandBuffer(*this, b, buffer);
}

HRESULT cDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t multiSample,
                                           uint32_t quality, int32_t discard, IDirect3DSurface9** surface, void*)
{
    if (HRESULT hr = Log("CreateDepthStencilSurface",
                         {width, height, format, multiSample, quality, uint64_t(discard)});
        Failed(hr))
        return hr;
    if (!surface || !width || !height || !ShapeOf(format).bits)
        return D3DERR_INVALIDCALL;
    // The sample count does not enter the sum: the surface has memory for one sample per pixel,
    // whatever multiSample says.
    if (HRESULT hr = Reserve(LevelBytes(format, width, height, 1)); Failed(hr))
        return hr;
    return Hand(*this, NewSurface(format, width, height, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, multiSample, quality),
                surface);
}

HRESULT cDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                             IDirect3DSurface9** surface, void*)
{
    if (HRESULT hr = Log("CreateOffscreenPlainSurface", {width, height, format, pool}); Failed(hr))
        return hr;
    if (!surface || !width || !height || !ShapeOf(format).bits)
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = Reserve(LevelBytes(format, width, height, 1)); Failed(hr))
        return hr;
    // The pool is the caller's choice: a surface in the default pool must be released before
    // Reset, one in another pool may be kept.
    return Hand(*this, NewSurface(format, width, height, 0, pool), surface);
}

// Copies a whole render target into a system memory surface of the same size and format, reading
// drawn pixels back first.
HRESULT cDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination)
{
    if (HRESULT hr = Log("GetRenderTargetData", {Arg(renderTarget), Arg(destination)}); Failed(hr))
        return hr;
    auto* from = dynamic_cast<cSurface*>(renderTarget);
    auto* to = dynamic_cast<cSurface*>(destination);
    // The casts give null for a null argument, so one test covers missing surfaces and foreign
    // ones.
    if (!from || !to || to->mDesc.Pool != D3DPOOL_SYSTEMMEM || from->mDesc.Format != to->mDesc.Format ||
        from->mDesc.Width != to->mDesc.Width || from->mDesc.Height != to->mDesc.Height)
        return D3DERR_INVALIDCALL;
    SyncForCpu(from);
    // Tells the back end's side that memory now holds the newer pixels of this level.
    to->mLevel->cpuNewer = true;
    const cLevel& a = *from->mLevel;
    cLevel& b = *to->mLevel;
    const uint32_t row = std::min(a.pitch, b.pitch) - 0;
    // The pixel bytes of a row without padding: 10 pixels of 32 bits are 40 bytes. The copy takes
    // no more than that or the smaller pitch, so the two surfaces may have different pitches.
    const uint32_t packed = (a.width * ShapeOf(from->mDesc.Format).bits + 7) / 8;
    for (uint32_t y = 0; y < a.rows; ++y)
        std::memcpy(b.bytes.data() + size_t(y) * b.pitch, a.bytes.data() + size_t(y) * a.pitch,
                    std::min(row, packed));
    return D3D_OK;
}

// Copies a rectangle, scaling it if the sizes differ. The back end does it where it can; otherwise
// the pixels are read back and resampled here, by nearest pixel or by a linear filter.
HRESULT cDevice::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                             const RECT* destinationRect, uint32_t filter)
{
    if (HRESULT hr = Log("StretchRect", {Arg(source), Arg(destination), filter}); Failed(hr))
        return hr;
    auto* from = dynamic_cast<cSurface*>(source);
    auto* to = dynamic_cast<cSurface*>(destination);
    if (!from || !to || from->mDesc.Format != to->mDesc.Format || from->mLevel->locked || to->mLevel->locked)
        return D3DERR_INVALIDCALL;
    const FormatShape shape = ShapeOf(from->mDesc.Format);
    // The code below addresses pixels by whole bytes, so block formats and pixels of a broken
    // number of bytes are refused.
    if (shape.bits == 0 || shape.bits % 8 != 0 || shape.blockBytes != 0)
        return D3DERR_INVALIDCALL;
    auto whole = [](const cSurface* s) { return RECT{0, 0, int32_t(s->mDesc.Width), int32_t(s->mDesc.Height)}; };
    const RECT a = sourceRect ? *sourceRect : whole(from);
    const RECT b = destinationRect ? *destinationRect : whole(to);
    auto inside = [](const RECT& r, const cSurface* s) {
        // Empty and reversed rectangles fail here too, so the sizes used as divisors below are at
        // least 1.
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
               r.right <= int32_t(s->mDesc.Width) && r.bottom <= int32_t(s->mDesc.Height);
    };
    if (!inside(a, from) || !inside(b, to))
        return D3DERR_INVALIDCALL;
    // Right and bottom edges are exclusive: columns 0 to 4 and 4 to 8 of one surface touch without
    // overlapping and are allowed.
    if (from == to && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
        return D3DERR_INVALIDCALL; // overlapping rectangles of one surface
    const int64_t sw = a.right - a.left, sh = a.bottom - a.top, dw = b.right - b.left, dh = b.bottom - b.top;
    // A copy at the same size is the same bytes by either filter, and one to half the size
    // without the linear filter takes the top left pixel of each 2 x 2: the device copies
    // them where the pixels are, without bringing them back.
    if (mVulkan && ((sw == dw && sh == dh) || (filter != D3DTEXF_LINEAR && sw == 2 * dw && sh == 2 * dh)) &&
        mVulkan->CopySurface(from, a, to, b))
        return D3D_OK;
    // Reached when the back end did not do the copy. The destination is read back as well, because
    // only a rectangle of it is overwritten while the whole level is then marked as newer in
    // memory.
    SyncForCpu(from);
    SyncForCpu(to);
    to->mLevel->cpuNewer = true;
    const uint32_t bytes = shape.bits / 8;
    const cLevel& src = *from->mLevel;
    cLevel& dst = *to->mLevel;
    // Formats of 8-bit channels blend byte by byte; others copy the nearest pixel.
    const D3DFORMAT f = from->mDesc.Format;
    const bool bytewise = f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8B8G8R8 ||
                          f == D3DFMT_X8B8G8R8 || f == D3DFMT_L8 || f == D3DFMT_A8 || f == D3DFMT_A8L8;
    // At equal sizes the nearest-pixel path copies exactly, so the linear one is not needed.
    const bool linear = filter == D3DTEXF_LINEAR && bytewise && (sw != dw || sh != dh);
    auto at = [&](int64_t x, int64_t y) {
        // Clamping to the source rectangle, not to the surface, repeats the edge pixels and keeps
        // colours outside the rectangle from bleeding in.
        x = std::clamp<int64_t>(x, a.left, a.right - 1);
        y = std::clamp<int64_t>(y, a.top, a.bottom - 1);
        return src.bytes.data() + size_t(y) * src.pitch + size_t(x) * bytes;
    };
    for (int64_t y = 0; y < dh; ++y)
    {
        // A linear filter samples at the destination pixel's centre mapped onto the source.
        const double v = a.top + (double(y) + 0.5) * double(sh) / double(dh);
        for (int64_t x = 0; x < dw; ++x)
        {
            const double u = a.left + (double(x) + 0.5) * double(sw) / double(dw);
            uint8_t* out = dst.bytes.data() + size_t(b.top + y) * dst.pitch + size_t(b.left + x) * bytes;
            // Integer division picks the source pixel: 8 columns onto 3 take columns 0, 2 and 5.
            if (!linear)
            {
                // The source pixel at the top left of the destination pixel's footprint.
                std::memcpy(out, at(a.left + x * sw / dw, a.top + y * sh / dh), bytes);
                continue;
            }
            // Pixel centres lie at halves, so 0.5 is taken off to get the left neighbour and its
            // distance. From 4 columns to 2, x = 0 gives u = 1.0 and s0 = 0.5, an even mix of
            // columns 0 and 1.
            const double s0 = u - 0.5, t0 = v - 0.5;
            const int64_t x0 = int64_t(std::floor(s0)), y0 = int64_t(std::floor(t0));
            const double fx = s0 - double(x0), fy = t0 - double(y0);
            const uint8_t *p00 = at(x0, y0), *p10 = at(x0 + 1, y0), *p01 = at(x0, y0 + 1), *p11 = at(x0 + 1, y0 + 1);
            // The four weights add up to 1, and the added 0.5 turns the floor into rounding to the
            // nearest value, so 255 on all sides stays 255.
            for (uint32_t c = 0; c < bytes; ++c)
                out[c] = uint8_t(std::floor(p00[c] * (1 - fx) * (1 - fy) + p10[c] * fx * (1 - fy) +
                                            p01[c] * (1 - fx) * fy + p11[c] * fx * fy + 0.5));
        }
    }
    return D3D_OK;
}

HRESULT cDevice::SetRenderTarget(uint32_t index, IDirect3DSurface9* surface)
{
    if (HRESULT hr = Log("SetRenderTarget", {index, Arg(surface)}); Failed(hr))
        return hr;
    // Targets 1 to 3 may be emptied with null, target 0 may not.
    if (index >= 4 || (index == 0 && !surface))
        return D3DERR_INVALIDCALL;
    Bind(mMirror.renderTargets[index], surface);
    // A new main target resets the viewport to its full size, so a smaller viewport has to be set
    // after the target, not before. The other slots leave it alone.
    if (index == 0 && surface) {
        D3DSURFACE_DESC d;
        surface->GetDesc(&d);
        mMirror.viewport = {0, 0, d.Width, d.Height, 0.0f, 1.0f};
    }
    return D3D_OK;
}

HRESULT cDevice::GetRenderTarget(uint32_t index, IDirect3DSurface9** surface)
{
    if (HRESULT hr = Log("GetRenderTarget", {index}); Failed(hr))
        return hr;
    if (index >= 4 || !surface)
        return D3DERR_INVALIDCALL;
    return HandBound(mMirror.renderTargets[index], surface);
}

HRESULT cDevice::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    return SetBinding("SetDepthStencilSurface", mMirror.depthStencil, surface);
}

HRESULT cDevice::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    if (HRESULT hr = Log("GetDepthStencilSurface", {}); Failed(hr))
        return hr;
    if (!surface)
        return D3DERR_INVALIDCALL;
    return HandBound(mMirror.depthStencil, surface);
}

HRESULT cDevice::BeginScene() { return SwitchScene("BeginScene", mMirror.inScene, true); }

HRESULT cDevice::EndScene() { return SwitchScene("EndScene", mMirror.inScene, false); }

namespace {

// A channel of [0, 1] as a 16-bit float (the values a colour byte gives are all normal).
uint16_t HalfOf(float f)
{
    // Zero has no normal form, and its exponent field of 0 would wrap in the subtraction below.
    if (f <= 0.0f)
        return 0;
    uint32_t b;
    std::memcpy(&b, &f, 4);
    // Moves the exponent from a bias of 127 to one of 15: 1.0 gives 15 and so 0x3C00. The smallest
    // nonzero channel, 1/255, gives 7, still a normal number.
    const uint32_t exponent = ((b >> 23) & 0xFF) - 127 + 15;
    const uint32_t mantissa = b & 0x7FFFFF;
    // Adds the highest of the 13 dropped bits to round. A carry out of the mantissa runs into the
    // exponent, which is the right result for the next power of two.
    return uint16_t(((exponent << 10) | (mantissa >> 13)) + ((mantissa >> 12) & 1));
}

// The bytes of one pixel of format cleared to colour; 0 for a format without colour.
uint32_t PackClearColour(D3DFORMAT format, D3DCOLOR colour, uint8_t out[16])
{
    // Channels in memory order: red, green, blue, alpha.
    const uint32_t channel[4] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, colour >> 24};
    // Places value number index right after those before it; the values must all have the same
    // size.
    auto put = [&](uint32_t index, const void* value, size_t size) { std::memcpy(out + index * size, value, size); };
    switch (format) {
    case D3DFMT_A16B16G16R16:
    case D3DFMT_G16R16:
        for (uint32_t i = 0; i < (format == D3DFMT_G16R16 ? 2u : 4u); ++i) {
            // Multiplying by 257 repeats the byte in both halves, so 0xFF becomes 0xFFFF and 0x80
            // becomes 0x8080, and full intensity stays full.
            const uint16_t c = uint16_t(channel[i] * 257);
            put(i, &c, 2);
        }
        return format == D3DFMT_G16R16 ? 4 : 8;
    case D3DFMT_R16F:
    case D3DFMT_G16R16F:
    case D3DFMT_A16B16G16R16F: {
        const uint32_t n = format == D3DFMT_R16F ? 1 : format == D3DFMT_G16R16F ? 2 : 4;
        for (uint32_t i = 0; i < n; ++i) {
            const uint16_t c = HalfOf(float(channel[i]) / 255.0f);
            put(i, &c, 2);
        }
        return 2 * n;
    }
    case D3DFMT_R32F:
    case D3DFMT_G32R32F:
    case D3DFMT_A32B32G32R32F: {
        const uint32_t n = format == D3DFMT_R32F ? 1 : format == D3DFMT_G32R32F ? 2 : 4;
        for (uint32_t i = 0; i < n; ++i) {
            const float c = float(channel[i]) / 255.0f;
            put(i, &c, 4);
        }
        return 4 * n;
    }
    default:
        break;
    }
    const uint32_t bits = ShapeOf(format).bits;
    // What is left must fit the 32-bit colour value. Callers treat 0 as nothing to write.
    if (bits == 0 || bits > 32)
        return 0; // a format with no colour to clear to
    uint32_t value = colour;
    // Keeps the top 5, 6 and 5 bits of the channels: 0xFFFF8040 becomes 0xF800 + 0x0400 + 0x0008 =
    // 0xFC08.
    if (format == D3DFMT_R5G6B5)
        value = ((colour >> 8) & 0xF800) | ((colour >> 5) & 0x07E0) | ((colour >> 3) & 0x001F);
    // Four bytes are written even for smaller pixels; the returned size says how many of them
    // count.
    std::memcpy(out, &value, 4);
    return bits / 8;
}

} // namespace

// Clears in up to three steps. A partial colour mask is handled in memory and then taken out of
// flags, the back end or the memory fill does what is left, and depth and stencil values are noted
// on the depth surface for both modes.
HRESULT cDevice::Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR colour, float z,
                       uint32_t stencil)
{
    if (HRESULT hr = Log("Clear", {count, Arg(rects), flags, colour, Arg(z), stencil}); Failed(hr))
        return hr;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !mMirror.depthStencil)
        return D3DERR_INVALIDCALL;
    const D3DVIEWPORT9& v = mMirror.viewport;
    // Direct3D clears only the channels D3DRS_COLORWRITEENABLE lets through. A partial mask on
    // a 32-bit target is written in memory (after the drawn pixels are read back), the rest
    // of the clear as usual.
    const uint32_t writeMask = mMirror.renderStates[D3DRS_COLORWRITEENABLE] & 0xF;
    auto* target = dynamic_cast<cSurface*>(mMirror.renderTargets[0]);
    const bool masked = (flags & D3DCLEAR_TARGET) && writeMask != 0xF && target &&
                        ShapeOf(target->mDesc.Format).bits == 32 && !ShapeOf(target->mDesc.Format).blockBytes;
    // With every channel masked off, the colour part of the clear has nothing to write.
    if ((flags & D3DCLEAR_TARGET) && writeMask == 0)
        flags &= ~uint32_t(D3DCLEAR_TARGET);
    if (masked) {
        // The masked channels keep their drawn values, so those must be in memory before the
        // others are overwritten.
        SyncForCpu(target);
        cLevel& l = *target->mLevel;
        // Memory order of the 32-bit formats: blue, green, red, alpha; mask bits red 1,
        // green 2, blue 4, alpha 8.
        const uint8_t channel[4] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16),
                                    uint8_t(colour >> 24)};
        // Turns the mask into memory order. With red alone enabled (mask 1) this is true, true,
        // false, true, so just the third byte of each pixel is written.
        const bool keep[4] = {!(writeMask & 4), !(writeMask & 2), !(writeMask & 1), !(writeMask & 8)};
        // Cuts a rectangle to the viewport and to the level. 64-bit sums keep X + Width from
        // wrapping, and a rectangle entirely outside gives empty loops.
        auto fill = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
            x0 = std::max<int64_t>(x0, v.X), y0 = std::max<int64_t>(y0, v.Y);
            x1 = std::min<int64_t>({x1, int64_t(v.X) + v.Width, int64_t(l.width)});
            y1 = std::min<int64_t>({y1, int64_t(v.Y) + v.Height, int64_t(l.height)});
            for (int64_t y = y0; y < y1; ++y)
                for (int64_t x = x0; x < x1; ++x) {
                    uint8_t* p = l.bytes.data() + size_t(y) * l.pitch + size_t(x) * 4;
                    for (int c = 0; c < 4; ++c)
                        if (!keep[c])
                            p[c] = channel[c];
                }
        };
        if (count && rects)
            for (uint32_t i = 0; i < count; ++i)
                fill(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
        else
            fill(v.X, v.Y, int64_t(v.X) + v.Width, int64_t(v.Y) + v.Height);
        l.cpuNewer = true;
        // Memory has both the drawn pixels and the clear, so the back end's copy no longer counts
        // as the newer one.
        l.gpuNewer = false;
        // Otherwise the step below would clear the target again, this time with all channels.
        flags &= ~uint32_t(D3DCLEAR_TARGET);
    }
    if (mVulkan) {
        // A masked clear of colour alone leaves no flags, and the back end is not called.
        if (flags)
            if (HRESULT hr = mVulkan->Clear(*this, count, rects, flags, colour, z, stencil); Failed(hr))
                return hr;
    } else if (flags & D3DCLEAR_TARGET) {
        auto* s = dynamic_cast<cSurface*>(mMirror.renderTargets[0]);
        cLevel& l = *s->mLevel;
        uint8_t value[16];
        const uint32_t bytes = PackClearColour(s->mDesc.Format, colour, value);
        // The viewport may reach past the level's edge, so the fill stops at whichever ends first.
        const uint32_t x1 = std::min(v.X + v.Width, l.width), y1 = std::min(v.Y + v.Height, l.height);
        for (uint32_t y = v.Y; y < y1 && bytes; ++y)
            for (uint32_t x = v.X; x < x1; ++x)
                std::memcpy(l.bytes.data() + size_t(y) * l.pitch + size_t(x) * bytes, value, bytes);
    }
    if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) {
        // The surface is there, since a depth or stencil clear without one was refused at the top.
        // The cleared values are kept as fields and no depth pixels are written here.
        auto* d = dynamic_cast<cSurface*>(mMirror.depthStencil);
        d->mDepthCleared = true;
        if (flags & D3DCLEAR_ZBUFFER)
            d->mDepth = z;
        if (flags & D3DCLEAR_STENCIL)
            d->mStencil = stencil;
    }
    return D3D_OK;
}

HRESULT cDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    if (HRESULT hr = Log("SetViewport", {Arg(viewport)}); Failed(hr))
        return hr;
    if (!viewport)
        return D3DERR_INVALIDCALL;
    if (auto* s = dynamic_cast<cSurface*>(mMirror.renderTargets[0])) {
        // The viewport must lie within render target 0. The 64-bit sum means that a large X cannot
        // wrap round and pass.
        if (uint64_t(viewport->X) + viewport->Width > s->mDesc.Width ||
            uint64_t(viewport->Y) + viewport->Height > s->mDesc.Height)
            return D3DERR_INVALIDCALL;
    }
    mMirror.viewport = *viewport;
    return D3D_OK;
}

// Reads the mirror and does not log, unlike the setter. The same goes for the other state getters
// that have no Log line.
HRESULT cDevice::GetViewport(D3DVIEWPORT9* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = mMirror.viewport;
    return D3D_OK;
}

HRESULT cDevice::SetScissorRect(const RECT* rect)
{
    // A null rectangle is logged as zeros, because it is not refused until after the logging. The
    // detour through uint32_t logs -1 as 0xFFFFFFFF and not as a sign-extended 64-bit number.
    if (HRESULT hr = Log("SetScissorRect", {rect ? uint64_t(uint32_t(rect->left)) : 0, rect ? uint64_t(uint32_t(rect->top)) : 0,
                                            rect ? uint64_t(uint32_t(rect->right)) : 0,
                                            rect ? uint64_t(uint32_t(rect->bottom)) : 0});
        Failed(hr))
        return hr;
    // An empty rectangle is allowed, a reversed one is not.
    if (!rect || rect->right < rect->left || rect->bottom < rect->top)
        return D3DERR_INVALIDCALL;
    mMirror.scissor = *rect;
    return D3D_OK;
}

HRESULT cDevice::GetScissorRect(RECT* rect)
{
    if (!rect)
        return D3DERR_INVALIDCALL;
    *rect = mMirror.scissor;
    return D3D_OK;
}

HRESULT cDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (HRESULT hr = Log("SetTransform", {state, Arg(matrix)}); Failed(hr))
        return hr;
    // Maps the sparse transform numbers onto the mirror's array. A negative slot means a transform
    // the mirror does not keep.
    const int slot = FixedTransformSlot(state);
    if (slot < 0 || !matrix)
        return D3DERR_INVALIDCALL;
    mMirror.transforms[slot] = *matrix;
    return D3D_OK;
}

HRESULT cDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    const int slot = FixedTransformSlot(state);
    if (slot < 0 || !matrix)
        return D3DERR_INVALIDCALL;
    *matrix = mMirror.transforms[slot];
    return D3D_OK;
}

HRESULT cDevice::SetMaterial(const D3DMATERIAL9* material)
{
    if (HRESULT hr = Log("SetMaterial", {Arg(material)}); Failed(hr))
        return hr;
    if (!material)
        return D3DERR_INVALIDCALL;
    mMirror.material = *material;
    return D3D_OK;
}

HRESULT cDevice::GetMaterial(D3DMATERIAL9* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    *material = mMirror.material;
    return D3D_OK;
}

HRESULT cDevice::SetLight(uint32_t index, const D3DLIGHT9* light)
{
    if (HRESULT hr = Log("SetLight", {index, Arg(light)}); Failed(hr))
        return hr;
    // The two comparisons let through the light types from point to directional, an unbroken range
    // in Direct3D's enumeration.
    if (index >= kFixedLights || !light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    mMirror.lights[index] = *light;
    // Marks the slot as filled. GetLight depends on it, and LightEnable would otherwise replace
    // the light with the default one.
    mMirror.lightSet[index] = true;
    return D3D_OK;
}

HRESULT cDevice::GetLight(uint32_t index, D3DLIGHT9* light)
{
    if (index >= kFixedLights || !light || !mMirror.lightSet[index])
        return D3DERR_INVALIDCALL;
    *light = mMirror.lights[index];
    return D3D_OK;
}

HRESULT cDevice::LightEnable(uint32_t index, int32_t enable)
{
    if (HRESULT hr = Log("LightEnable", {index, uint64_t(uint32_t(enable))}); Failed(hr))
        return hr;
    if (index >= kFixedLights)
        return D3DERR_INVALIDCALL;
    // A light enabled before it was set is Direct3D's default light: white, directional, along +z.
    if (!mMirror.lightSet[index]) {
        // Fields not named here stay 0. The light is stored as if it had been set, so GetLight
        // returns it afterwards, and this happens even when the call disables the light.
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 0};
        light.Direction = {0, 0, 1};
        mMirror.lights[index] = light;
        mMirror.lightSet[index] = true;
    }
    mMirror.lightOn[index] = enable != 0;
    return D3D_OK;
}

HRESULT cDevice::GetLightEnable(uint32_t index, int32_t* enable)
{
    if (index >= kFixedLights || !enable || !mMirror.lightSet[index])
        return D3DERR_INVALIDCALL;
    *enable = mMirror.lightOn[index] ? 1 : 0;
    return D3D_OK;
}

HRESULT cDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value)
{
    if (HRESULT hr = Log("SetRenderState", {state, value}); Failed(hr))
        return hr;
    // The number is used directly as an array index, so this bound protects the mirror. The value
    // itself is stored unchecked.
    if (state >= 256)
        return D3DERR_INVALIDCALL;
    mMirror.renderStates[state] = value;
    return D3D_OK;
}

HRESULT cDevice::GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value)
{
    if (state >= 256 || !value)
        return D3DERR_INVALIDCALL;
    *value = mMirror.renderStates[state];
    return D3D_OK;
}

HRESULT cDevice::SetTexture(uint32_t stage, IDirect3DBaseTexture9* texture)
{
    if (HRESULT hr = Log("SetTexture", {stage, Arg(texture)}); Failed(hr))
        return hr;
    // MirrorStage may turn the caller's number into another slot, so the range is tested on its
    // result and not on the argument.
    stage = MirrorStage(stage);
    if (stage >= kMirrorStages)
        return D3DERR_INVALIDCALL;
    Bind(mMirror.textures[stage], texture);
    return D3D_OK;
}

// Hands out the bound texture with a new reference. An empty slot is a success with null, unlike
// the surface getters, which answer D3DERR_NOTFOUND.
HRESULT cDevice::GetTexture(uint32_t stage, IDirect3DBaseTexture9** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    stage = MirrorStage(stage);
    if (stage >= kMirrorStages)
        return D3DERR_INVALIDCALL;
    *texture = mMirror.textures[stage];
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT cDevice::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value)
{
    if (HRESULT hr = Log("SetTextureStageState", {stage, type, value}); Failed(hr))
        return hr;
    // The stage is not passed through MirrorStage here, as it is for textures and samplers: these
    // states belong to the fixed-function stages.
    if (stage >= kMirrorStages || type >= 33)
        return D3DERR_INVALIDCALL;
    mMirror.stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT cDevice::SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value)
{
    if (HRESULT hr = Log("SetSamplerState", {sampler, type, value}); Failed(hr))
        return hr;
    // Uses the same mapping as SetTexture, so a sampler's states and its texture share one slot
    // number.
    sampler = MirrorStage(sampler);
    if (sampler >= kMirrorStages || type >= 14)
        return D3DERR_INVALIDCALL;
    mMirror.samplerStates[sampler][type] = value;
    return D3D_OK;
}

HRESULT cDevice::SetPaletteEntries(uint32_t palette, const PALETTEENTRY* entries)
{
    if (HRESULT hr = Log("SetPaletteEntries", {palette, Arg(entries)}); Failed(hr))
        return hr;
    if (palette >= 0x10000)
        return D3DERR_INVALIDCALL;
    // The list grows to the highest number used: setting palette 5 first makes six entries, with 0
    // to 4 empty.
    if (mMirror.palettes.size() <= palette)
        mMirror.palettes.resize(palette + 1);
    // Exactly 256 entries are read from the caller. Null empties the palette but keeps its place
    // in the list.
    if (entries)
        mMirror.palettes[palette].assign(entries, entries + 256);
    else
        mMirror.palettes[palette].clear();
    return D3D_OK;
}

HRESULT cDevice::SetCurrentTexturePalette(uint32_t palette)
{
    if (HRESULT hr = Log("SetCurrentTexturePalette", {palette}); Failed(hr))
        return hr;
    // The palette need not exist yet; its entries may be set later.
    mMirror.currentPalette = palette;
    return D3D_OK;
}

namespace {

// Vertices (or indices) that count primitives of type use; 0 for an unknown type.
uint64_t VerticesFor(D3DPRIMITIVETYPE type, uint32_t count)
{
    // Four triangles take 12 vertices as a list and 6 as a strip or fan. The sums are 64-bit, so a
    // large count cannot wrap to a small number and slip past the buffer checks.
    switch (type) {
    case D3DPT_POINTLIST: return count;
    case D3DPT_LINELIST: return 2ull * count;
    case D3DPT_LINESTRIP: return count + 1ull;
    case D3DPT_TRIANGLELIST: return 3ull * count;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return count + 2ull;
    default: return 0;
    }
}

// Bytes of one vertex element of a declaration type.
uint64_t DeclarationTypeBytes(uint8_t type)
{
    // Indexed by the declaration type's number, so the order must follow Direct3D's enumeration.
    static const uint8_t kBytes[D3DDECLTYPE_UNUSED] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
    return type < D3DDECLTYPE_UNUSED ? kBytes[type] : 0;
}

} // namespace

// What the debug runtime checks before a draw: a scene, a declaration, and every stream
// the declaration reads bound and long enough for vertices [0, end).
HRESULT cDevice::CheckDraw(const char* call, uint64_t end, uint64_t instances)
{
    // Reports the reason together with the call's name, then gives the result the draw is to
    // return.
    auto refuse = [&](const std::string& why) {
        ReportFault(std::string(call) + " " + why);
        return D3DERR_INVALIDCALL;
    };
    if (!mMirror.inScene)
        return refuse("outside BeginScene");
    auto* declaration = dynamic_cast<cVertexDeclaration*>(mMirror.declaration);
    if (!declaration)
        return refuse("without a vertex declaration");
    for (const D3DVERTEXELEMENT9& e : declaration->mElements) {
        if (e.Stream >= kMirrorStreams)
            continue; // the end marker
        const StreamMirror& stream = mMirror.streams[e.Stream];
        auto* buffer = dynamic_cast<cVertexBuffer*>(stream.buffer);
        const std::string name = "stream " + std::to_string(e.Stream);
        if (!buffer)
            return refuse(name + " unbound");
        // An instance stream holds one element per divisor instances.
        uint64_t elements = end;
        if (instances && (stream.frequency & D3DSTREAMSOURCE_INSTANCEDATA)) {
            const uint64_t divisor = stream.frequency & 0x3FFFFFFFu;
            // Rounds up: 10 instances with a divisor of 4 read 3 elements. SetStreamSourceFreq
            // refuses a count of 0, which would be a division by zero here.
            elements = (instances + divisor - 1) / divisor;
        }
        // The last vertex needs to reach only to the end of this element, not over a full stride.
        // With 100 vertices of stride 32 and a 12-byte element at offset 12, 99 * 32 + 12 + 12 =
        // 3192 bytes are enough.
        if (elements && stream.offset + (elements - 1) * stream.stride + e.Offset + DeclarationTypeBytes(e.Type) >
                            buffer->mBytes.size())
            return refuse("past the end of " + name);
    }
    return D3D_OK;
}

// Checks the draw against the mirror, has the back end draw it, and then calls the draw hook,
// which therefore sees successful draws only. While recording, a draw that passes the checks
// succeeds.
HRESULT cDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t count)
{
    if (HRESULT hr = Log("DrawPrimitive", {type, startVertex, count}); Failed(hr))
        return hr;
    const uint64_t vertices = VerticesFor(type, count);
    if (vertices == 0)
        return D3DERR_INVALIDCALL;
    // Instancing is set up on stream 0 and works through indexed draws.
    if (mMirror.streams[0].frequency & D3DSTREAMSOURCE_INDEXEDDATA) {
        ReportFault("DrawPrimitive with instanced streams");
        return D3DERR_INVALIDCALL;
    }
    if (HRESULT hr = CheckDraw("DrawPrimitive", startVertex + vertices); Failed(hr))
        return hr;
    const HRESULT drawn = mVulkan ? mVulkan->Draw(*this, type, startVertex, uint32_t(vertices), 0, 0, false) : D3D_OK;
    if (!Failed(drawn) && GetConfig().drawHook)
        GetConfig().drawHook(this, GetConfig().drawUser);
    return drawn;
}

// Like DrawPrimitive, but the vertex range comes from the caller's baseVertex, minVertex and
// vertices. The indices themselves are not read to confirm it.
HRESULT cDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minVertex,
                                      uint32_t vertices, uint32_t startIndex, uint32_t count)
{
    if (HRESULT hr = Log("DrawIndexedPrimitive",
                         {type, uint64_t(uint32_t(baseVertex)), minVertex, vertices, startIndex, count});
        Failed(hr))
        return hr;
    const uint64_t indices = VerticesFor(type, count);
    if (indices == 0)
        return D3DERR_INVALIDCALL;
    auto* ib = dynamic_cast<cIndexBuffer*>(mMirror.indices);
    if (!ib) {
        ReportFault("DrawIndexedPrimitive without indices");
        return D3DERR_INVALIDCALL;
    }
    const uint64_t indexBytes = ib->mDesc.Format == D3DFMT_INDEX16 ? 2 : 4;
    // 100 triangles from index 50 need (50 + 300) * 2 = 700 bytes of 16-bit indices.
    if ((startIndex + indices) * indexBytes > ib->mBytes.size()) {
        ReportFault("DrawIndexedPrimitive past the end of the indices");
        return D3DERR_INVALIDCALL;
    }
    // One past the last vertex the caller says it uses. A negative base is fine while minVertex
    // makes up for it: -10 + 10 + 20 gives 20, but a minVertex of 5 would start before the buffer
    // and is refused below.
    const int64_t end = int64_t(baseVertex) + minVertex + vertices;
    if (end < 0 || (baseVertex < 0 && int64_t(minVertex) + baseVertex < 0))
        return D3DERR_INVALIDCALL;
    const uint32_t f0 = mMirror.streams[0].frequency;
    // The low 30 bits of stream 0's setting hold the instance count, the top two the flags. 0
    // stands for a draw without instancing.
    const uint64_t instances = (f0 & D3DSTREAMSOURCE_INDEXEDDATA) ? (f0 & 0x3FFFFFFFu) : 0;
    if (HRESULT hr = CheckDraw("DrawIndexedPrimitive", uint64_t(end), instances); Failed(hr))
        return hr;
    if (mVulkan)
        if (HRESULT hr = mVulkan->Draw(*this, type, startIndex, uint32_t(indices), baseVertex, uint32_t(instances), true);
            Failed(hr))
            return hr;
    // Updated after the back end has succeeded, so a failed draw leaves the previous number.
    mMirror.lastDrawInstances = instances ? uint32_t(instances) : 1;
    if (GetConfig().drawHook)
        GetConfig().drawHook(this, GetConfig().drawUser);
    return D3D_OK;
}

HRESULT cDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out)
{
    if (HRESULT hr = Log("CreateVertexDeclaration", {Arg(elements)}); Failed(hr))
        return hr;
    if (!elements || !out)
        return D3DERR_INVALIDCALL;
    auto* d = new cVertexDeclaration;
    // Reads up to 64 elements and the end marker, the most Direct3D allows, so a list without a
    // marker cannot be followed for ever.
    for (uint32_t i = 0; i < 65; ++i) {
        d->mElements.push_back(elements[i]);
        // The marker is stored too, and CheckDraw skips it. This test has to precede the range
        // check, which the marker's stream number would fail.
        if (elements[i].Stream == 0xFF)
            return Hand(*this, d, out);
        if (elements[i].Type >= D3DDECLTYPE_UNUSED || elements[i].Stream >= kMirrorStreams)
            break;
    }
    // The declaration was not handed out or tracked yet, so it is destroyed directly.
    d->Destroy();
    return D3DERR_INVALIDCALL;
}

HRESULT cDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    return SetBinding("SetVertexDeclaration", mMirror.declaration, declaration);
}

HRESULT cDevice::CreateVertexShader(const uint32_t* function, IDirect3DVertexShader9** shader)
{
    return CreateShader<cVertexShader>(*this, "CreateVertexShader", 0xFFFE0000u, function, shader);
}

HRESULT cDevice::SetVertexShader(IDirect3DVertexShader9* shader)
{
    return SetBinding("SetVertexShader", mMirror.vertexShader, shader);
}

HRESULT cDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    return SetConstants("SetVertexShaderConstantF", mMirror.vertexConstants, start, data, count);
}

HRESULT cDevice::CreatePixelShader(const uint32_t* function, IDirect3DPixelShader9** shader)
{
    return CreateShader<cPixelShader>(*this, "CreatePixelShader", 0xFFFF0000u, function, shader);
}

HRESULT cDevice::SetPixelShader(IDirect3DPixelShader9* shader)
{
    return SetBinding("SetPixelShader", mMirror.pixelShader, shader);
}

HRESULT cDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    return SetConstants("SetPixelShaderConstantF", mMirror.pixelConstants, start, data, count);
}

HRESULT cDevice::SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count)
{
    return SetIntegers("SetVertexShaderConstantI", mMirror.vertexIntegers, start, data, count);
}

HRESULT cDevice::GetVertexShaderConstantI(uint32_t start, int32_t* data, uint32_t count)
{
    return GetIntegers(mMirror.vertexIntegers, start, data, count);
}

HRESULT cDevice::SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count)
{
    return SetIntegers("SetPixelShaderConstantI", mMirror.pixelIntegers, start, data, count);
}

HRESULT cDevice::GetPixelShaderConstantI(uint32_t start, int32_t* data, uint32_t count)
{
    return GetIntegers(mMirror.pixelIntegers, start, data, count);
}

HRESULT cDevice::SetVertexShaderConstantB(uint32_t start, const BOOL* data, uint32_t count)
{
    return SetBooleans("SetVertexShaderConstantB", mMirror.vertexBooleans, start, data, count);
}

HRESULT cDevice::GetVertexShaderConstantB(uint32_t start, BOOL* data, uint32_t count)
{
    return GetBooleans(mMirror.vertexBooleans, start, data, count);
}

HRESULT cDevice::SetPixelShaderConstantB(uint32_t start, const BOOL* data, uint32_t count)
{
    return SetBooleans("SetPixelShaderConstantB", mMirror.pixelBooleans, start, data, count);
}

HRESULT cDevice::GetPixelShaderConstantB(uint32_t start, BOOL* data, uint32_t count)
{
    return GetBooleans(mMirror.pixelBooleans, start, data, count);
}

HRESULT cDevice::SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset, uint32_t stride)
{
    if (HRESULT hr = Log("SetStreamSource", {stream, Arg(buffer), offset, stride}); Failed(hr))
        return hr;
    if (stream >= kMirrorStreams)
        return D3DERR_INVALIDCALL;
    // A nonzero offset needs the adapter's stream offset capability, so the application meets the
    // same refusal as on hardware without it.
    if (offset && !(mD3D->mAdapters[mAdapter].caps.DevCaps2 & D3DDEVCAPS2_STREAMOFFSET))
        return D3DERR_INVALIDCALL;
    Bind(mMirror.streams[stream].buffer, buffer);
    mMirror.streams[stream].offset = offset;
    mMirror.streams[stream].stride = stride;
    return D3D_OK;
}

HRESULT cDevice::SetStreamSourceFreq(uint32_t stream, uint32_t setting)
{
    if (HRESULT hr = Log("SetStreamSourceFreq", {stream, setting}); Failed(hr))
        return hr;
    if (stream >= kMirrorStreams)
        return D3DERR_INVALIDCALL;
    // The setting packs two flags and a 30-bit count. Indexed data with 100 on stream 0 draws 100
    // instances, and instance data with 1 on stream 1 steps that stream once per instance.
    const bool indexed = setting & D3DSTREAMSOURCE_INDEXEDDATA;
    const bool instance = setting & D3DSTREAMSOURCE_INSTANCEDATA;
    const uint32_t count = setting & 0x3FFFFFFFu;
    const char* why = nullptr;
    if (indexed && instance)
        why = "both indexed and instance data";
    else if (instance && stream == 0)
        why = "instance data on stream 0";
    else if (count == 0)
        why = "a count of 0";
    if (why) {
        ReportFault("SetStreamSourceFreq " + std::to_string(stream) + " with " + why);
        return D3DERR_INVALIDCALL;
    }
    // Stored with its flags, since CheckDraw and the draw methods take it apart again.
    mMirror.streams[stream].frequency = setting;
    return D3D_OK;
}

HRESULT cDevice::GetStreamSourceFreq(uint32_t stream, uint32_t* setting)
{
    if (stream >= kMirrorStreams || !setting)
        return D3DERR_INVALIDCALL;
    *setting = mMirror.streams[stream].frequency;
    return D3D_OK;
}

HRESULT cDevice::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    return SetBinding("SetIndices", mMirror.indices, buffer);
}

HRESULT cDevice::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query)
{
    if (HRESULT hr = Log("CreateQuery", {type, Arg(query)}); Failed(hr))
        return hr;
    // Occlusion needs a back end that really draws, so it is not offered while recording. The type
    // is judged before the pointer, so that a null query can serve as a question about support.
    if (type != D3DQUERYTYPE_EVENT && !(type == D3DQUERYTYPE_OCCLUSION && mVulkan))
        return D3DERR_NOTAVAILABLE;
    if (!query)
        return D3D_OK; // the support check
    auto* q = new cQuery;
    q->mType = type;
    if (type == D3DQUERYTYPE_OCCLUSION)
        q->mOcclusion = mVulkan->NewOcclusion();
    return Hand(*this, q, query);
}

namespace {

// Copies w x h pixels (whole blocks for block formats) between levels of one format.
void CopyPixels(const cLevel& from, int32_t fx, int32_t fy, cLevel& to, int32_t tx, int32_t ty, int32_t w, int32_t h,
                D3DFORMAT format)
{
    // Works in units of 4 x 4 blocks or single pixels. A 10 x 6 area of a block format is 3 blocks
    // wide and 2 block rows high. Offsets are divided by the unit, so for block formats they have
    // to be multiples of 4; UpdateSurface sees to that.
    const FormatShape s = ShapeOf(format);
    const int32_t unit = s.blockBytes ? 4 : 1;
    const size_t bytes = s.blockBytes ? s.blockBytes : s.bits / 8;
    const size_t row = size_t((w + unit - 1) / unit) * bytes;
    for (int32_t y = 0; y < (h + unit - 1) / unit; ++y)
        std::memcpy(to.bytes.data() + size_t(ty / unit + y) * to.pitch + size_t(tx / unit) * bytes,
                    from.bytes.data() + size_t(fy / unit + y) * from.pitch + size_t(fx / unit) * bytes, row);
}

// The levels of a texture of any kind, with its pool, format and faces; null for others.
std::vector<cLevel>* LevelsOf(IDirect3DBaseTexture9* t, D3DPOOL& pool, D3DFORMAT& format, uint32_t& faces,
                              uint32_t& count)
{
    // The out values are written only when a kind matches. count is per face, so a cube's list is
    // faces * count long.
    if (auto* p = dynamic_cast<cTexture*>(t)) {
        pool = p->mPool, format = p->mFormat, faces = 1, count = uint32_t(p->mLevels.size());
        return &p->mLevels;
    }
    if (auto* c = dynamic_cast<cCubeTexture*>(t)) {
        pool = c->mPool, format = c->mFormat, faces = 6, count = c->mLevelCount;
        return &c->mLevels;
    }
    if (auto* v = dynamic_cast<cVolumeTexture*>(t)) {
        pool = v->mPool, format = v->mFormat, faces = 1, count = uint32_t(v->mLevels.size());
        return &v->mLevels;
    }
    return nullptr;
}

} // namespace

HRESULT cDevice::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour)
{
    if (HRESULT hr = Log("ColorFill", {Arg(surface), Arg(rect), colour}); Failed(hr))
        return hr;
    auto* s = dynamic_cast<cSurface*>(surface);
    if (!s || s->mDesc.Pool != D3DPOOL_DEFAULT || (s->mDesc.Usage & D3DUSAGE_DEPTHSTENCIL) || s->mLevel->locked)
        return D3DERR_INVALIDCALL;
    cLevel& l = *s->mLevel;
    const RECT r = rect ? *rect : RECT{0, 0, int32_t(l.width), int32_t(l.height)};
    uint8_t value[16];
    // Block formats have no single pixel to write, so they get 0 bytes and are refused below
    // together with formats that have no clear colour.
    const uint32_t bytes = ShapeOf(s->mDesc.Format).blockBytes ? 0 : PackClearColour(s->mDesc.Format, colour, value);
    if (!bytes || r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > int32_t(l.width) ||
        r.bottom > int32_t(l.height))
        return D3DERR_INVALIDCALL;
    // Done even though the fill overwrites pixels, because those outside the rectangle must
    // survive when memory is marked newer.
    SyncForCpu(s);
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            std::memcpy(l.bytes.data() + size_t(y) * l.pitch + size_t(x) * bytes, value, bytes);
    l.cpuNewer = true;
    return D3D_OK;
}

HRESULT cDevice::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                               int32_t x, int32_t y)
{
    if (HRESULT hr = Log("UpdateSurface", {Arg(source), Arg(destination)}); Failed(hr))
        return hr;
    auto* from = dynamic_cast<cSurface*>(source);
    auto* to = dynamic_cast<cSurface*>(destination);
    // The copy goes one way, from system memory to the default pool, and neither side may be
    // locked.
    if (!from || !to || from == to || from->mDesc.Pool != D3DPOOL_SYSTEMMEM || to->mDesc.Pool != D3DPOOL_DEFAULT ||
        from->mDesc.Format != to->mDesc.Format || from->mLevel->locked || to->mLevel->locked)
        return D3DERR_INVALIDCALL;
    const RECT r = sourceRect ? *sourceRect : RECT{0, 0, int32_t(from->mDesc.Width), int32_t(from->mDesc.Height)};
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    const bool blocks = ShapeOf(from->mDesc.Format).blockBytes != 0;
    // Joining the four offsets lets one test find any that is not a multiple of 4: 8 | 4 | 0 | 6
    // is 14, whose low two bits are not 0. The width and height may be uneven, as blocks at the
    // edge are copied whole.
    if (r.left < 0 || r.top < 0 || w <= 0 || h <= 0 || r.right > int32_t(from->mDesc.Width) ||
        r.bottom > int32_t(from->mDesc.Height) || x < 0 || y < 0 || int64_t(x) + w > int64_t(to->mDesc.Width) ||
        int64_t(y) + h > int64_t(to->mDesc.Height) || (blocks && ((r.left | r.top | x | y) & 3)))
        return D3DERR_INVALIDCALL;
    SyncForCpu(to);
    CopyPixels(*from->mLevel, r.left, r.top, *to->mLevel, x, y, w, h, from->mDesc.Format);
    to->mLevel->cpuNewer = true;
    return D3D_OK;
}

// Copies a system memory texture into a default pool one of the same kind, format and top size,
// level by level and face by face. The source may have more levels than the destination; the
// surplus is not used.
HRESULT cDevice::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination)
{
    if (HRESULT hr = Log("UpdateTexture", {Arg(source), Arg(destination)}); Failed(hr))
        return hr;
    D3DPOOL sp{}, dp{};
    D3DFORMAT sf = 0, df = 0;
    uint32_t sFaces = 0, dFaces = 0, sCount = 0, dCount = 0;
    std::vector<cLevel>* a = source ? LevelsOf(source, sp, sf, sFaces, sCount) : nullptr;
    std::vector<cLevel>* b = destination ? LevelsOf(destination, dp, df, dFaces, dCount) : nullptr;
    if (!a || !b || a == b || sp != D3DPOOL_SYSTEMMEM || dp != D3DPOOL_DEFAULT || sf != df || sFaces != dFaces ||
        source->GetType() != destination->GetType() || (*a)[0].width != (*b)[0].width ||
        (*a)[0].height != (*b)[0].height || (*a)[0].depth != (*b)[0].depth || sCount < dCount)
        return D3DERR_INVALIDCALL;
    for (const cLevel& l : *a)
        if (l.locked)
            return D3DERR_INVALIDCALL;
    cObjectBase* owner = Base(destination);
    for (uint32_t f = 0; f < dFaces; ++f)
        for (uint32_t i = 0; i < dCount; ++i) {
            // Each side is indexed with its own level count. With 5 source and 3 destination
            // levels, level 2 of face 1 is entry 7 in one and 5 in the other.
            const cLevel& from = (*a)[f * sCount + i];
            cLevel& to = (*b)[f * dCount + i];
            Download(owner, f * dCount + i);
            // The slices of a volume lie one after another, so rows times depth covers them in one
            // loop; other textures have a depth of 1. The padding at the end of a row is left out
            // of the copy.
            const size_t rows = std::min<size_t>(from.rows * from.depth, to.rows * to.depth);
            for (size_t row = 0; row < rows; ++row)
                std::memcpy(to.bytes.data() + row * to.pitch, from.bytes.data() + row * from.pitch,
                            std::min(to.pitch, from.pitch) - GetConfig().pitchPadding);
            to.cpuNewer = true;
        }
    return D3D_OK;
}

HRESULT cDevice::GetFrontBufferData(uint32_t swapChain, IDirect3DSurface9* destination)
{
    if (HRESULT hr = Log("GetFrontBufferData", {swapChain, Arg(destination)}); Failed(hr))
        return hr;
    auto* to = dynamic_cast<cSurface*>(destination);
    // The destination must be a system memory surface in A8R8G8B8 with the back buffer's size, as
    // the pixels are copied one to one as 32-bit values.
    if (swapChain != 0 || !to || !mBackBuffer || to->mDesc.Pool != D3DPOOL_SYSTEMMEM ||
        to->mDesc.Format != D3DFMT_A8R8G8B8 || to->mDesc.Width != mBackBuffer->mDesc.Width ||
        to->mDesc.Height != mBackBuffer->mDesc.Height || to->mLevel->locked)
        return D3DERR_INVALIDCALL;
    const D3DFORMAT f = mBackBuffer->mDesc.Format;
    if (f != D3DFMT_A8R8G8B8 && f != D3DFMT_X8R8G8B8)
        return D3DERR_INVALIDCALL;
    // What the last Present showed is what the back buffer held then: it stays readable.
    SyncForCpu(mBackBuffer);
    const cLevel& from = *mBackBuffer->mLevel;
    cLevel& out = *to->mLevel;
    for (uint32_t y = 0; y < from.height; ++y)
        for (uint32_t x = 0; x < from.width; ++x) {
            uint32_t p;
            std::memcpy(&p, from.bytes.data() + size_t(y) * from.pitch + size_t(x) * 4, 4);
            // The X8 byte has no defined meaning, so the copy is made opaque for readers that look
            // at alpha.
            if (f == D3DFMT_X8R8G8B8)
                p |= 0xFF000000u;
            std::memcpy(out.bytes.data() + size_t(y) * out.pitch + size_t(x) * 4, &p, 4);
        }
    out.cpuNewer = true;
    return D3D_OK;
}

HRESULT cDevice::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block)
{
    if (HRESULT hr = Log("CreateStateBlock", {type, Arg(block)}); Failed(hr))
        return hr;
    if (!block)
        return D3DERR_INVALIDCALL;
    *block = nullptr;
    // Captures of just the pixel or vertex states are refused, with the out pointer already set to
    // null.
    if (type != D3DSBT_ALL)
        return D3DERR_INVALIDCALL;
    auto* b = new cStateBlock;
    b->mDefaultPool = true; // released before a Reset, as the runtime asks
    // The record takes internal holds on the bound resources, so they stay alive for a later
    // ApplyStates even if the application releases them.
    RecordStates(*b->mStates);
    return Hand(*this, b, block);
}

// One routine serves both directions between the mirror and a record, so that capturing and
// applying cover the same states; a state added here needs its field in both types. Plain arrays
// are copied as bytes, resources through Bind to keep the counts right. Render targets and the
// depth buffer are not part of a record.
template <class To, class From>
void cDevice::CopyStates(To& to, const From& from)
{
    std::memcpy(to.renderStates, from.renderStates, sizeof to.renderStates);
    std::memcpy(to.stageStates, from.stageStates, sizeof to.stageStates);
    std::memcpy(to.samplerStates, from.samplerStates, sizeof to.samplerStates);
    for (uint32_t s = 0; s < kMirrorStages; ++s)
        Bind(to.textures[s], from.textures[s]);
    for (uint32_t s = 0; s < kMirrorStreams; ++s) {
        Bind(to.streams[s].buffer, from.streams[s].buffer);
        to.streams[s].offset = from.streams[s].offset;
        to.streams[s].stride = from.streams[s].stride;
        to.streams[s].frequency = from.streams[s].frequency;
    }
    Bind(to.indices, from.indices);
    Bind(to.declaration, from.declaration);
    Bind(to.vertexShader, from.vertexShader);
    Bind(to.pixelShader, from.pixelShader);
    to.viewport = from.viewport;
    to.scissor = from.scissor;
    to.currentPalette = from.currentPalette;
    std::memcpy(to.vertexConstants, from.vertexConstants, sizeof to.vertexConstants);
    std::memcpy(to.pixelConstants, from.pixelConstants, sizeof to.pixelConstants);
    std::memcpy(to.vertexIntegers, from.vertexIntegers, sizeof to.vertexIntegers);
    std::memcpy(to.pixelIntegers, from.pixelIntegers, sizeof to.pixelIntegers);
    std::memcpy(to.vertexBooleans, from.vertexBooleans, sizeof to.vertexBooleans);
    std::memcpy(to.pixelBooleans, from.pixelBooleans, sizeof to.pixelBooleans);
}

void cDevice::RecordStates(RecordedStates& record) { CopyStates(record, mMirror); }

// Overwrites the mirror directly, without passing the single setters and so without their logging
// or checks: the values were in the mirror when they were recorded.
void cDevice::ApplyStates(const RecordedStates& record) { CopyStates(mMirror, record); }

} // namespace compat::d3d9
