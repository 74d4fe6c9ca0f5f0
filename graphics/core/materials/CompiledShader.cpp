/*
 * Holds compiled shaders pass by pass as byte code with constant bindings, moves them to and from
 * streams, and makes them current on the Direct3D 9 device. Read parses everything before it
 * replaces the old passes, then creates device shaders from the byte code, which is kept so that
 * they can be released and made again later. When drawing, Apply picks a pass, sets its shaders,
 * uploads its constants and binds the texture set, and FinishApply fills in for missing shaders.
 * Shadow copies of the device state save repeated calls and must change together with the device.
 */
#include "graphics/core/materials/CompiledShader.h"

#include "graphics/core/textures/MITextureSet.h"
#include "graphics/core/materials/MaterialStreams.h"
#include "graphics/core/textures/Texture.h"

#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstring>

namespace Materials {

using namespace MaterialStreams;

namespace {

constexpr uint64_t kBindingBytes = 12;
// The upper half of a Direct3D 9 version token names the kind of shader and the lower half its
// version: 0xFFFE0300 is a vertex shader of model 3.0.
constexpr uint32_t kVertexKind = 0xFFFE0000u;
constexpr uint32_t kPixelKind = 0xFFFF0000u;
constexpr uint32_t kEndToken = 0x0000FFFFu;
// Bytes of the shader-data table's per-id change bit set.
constexpr size_t kPendingBytes = 256;

// The fallbacks are borrowed and no reference is taken. ReleaseDeviceShaders clears one when it
// releases the shader it points to.
IDirect3DVertexShader9* gFallbackVertex = nullptr;
IDirect3DPixelShader9* gFallbackPixel = nullptr;

bool ReadBindings(Zo::IO::IStream* stream, std::vector<cConstantBinding>& bindings, uint32_t registerLimit)
{
    return ReadList(stream, bindings, kBindingBytes, [&](cConstantBinding& binding) {
        return ReadConstantBinding(stream, binding, registerLimit);
    });
}

bool WriteBindings(Zo::IO::IStream* stream, const std::vector<cConstantBinding>& bindings)
{
    return WriteList(stream, bindings, [&](const cConstantBinding& binding) {
        return WriteConstantBinding(stream, binding);
    });
}

// Byte code as the device takes it: little-endian words, the version token of its kind
// first and the end token last, so the device never reads past the stored bytes.
std::vector<uint32_t> Tokens(const std::string& code)
{
    // Bytes beyond the last whole word are dropped; IsWholeShader has already refused such code.
    // Copying also gives the words the alignment that string bytes need not have.
    std::vector<uint32_t> tokens(code.size() / 4);
    if (!tokens.empty())
        std::memcpy(tokens.data(), code.data(), tokens.size() * 4);
    return tokens;
}

bool IsWholeShader(const std::string& code, uint32_t kind)
{
    // Empty code is accepted and means that the pass has no shader of this kind.
    if (code.empty())
        return true;
    // The least is two words, the version and the end token: 8 bytes can pass, while 10 fail
    // because 10 % 4 is 2.
    if (code.size() % 4 != 0 || code.size() < 8)
        return false;
    const std::vector<uint32_t> tokens = Tokens(code);
    return (tokens.front() & 0xFFFF0000u) == kind && tokens.back() == kEndToken;
}

void Upload(uint32_t id, uint32_t first, uint32_t count, uint32_t vertex)
{
    const tz::graphics::ShaderDataEntry* entry = tz::graphics::GetShaderDataEntry(id);
    // An id without an entry, or an entry without an upload function, is skipped. The last
    // argument is 1 for vertex constants and 0 for pixel constants.
    if (entry && entry->upload)
        entry->upload(first, count, vertex);
}

void MakeCurrent(IDirect3DVertexShader9* shader)
{
    IDirect3DDevice9* device = tz::graphics::link::Device();
    if (shader == tz::graphics::link::ShadowVertexShader())
        return;
    if (device)
        device->SetVertexShader(shader);
    // Updated without a device too, because FinishApply goes by the shadow to see whether a shader
    // is set.
    tz::graphics::link::ShadowVertexShader() = shader;
}

void MakeCurrent(IDirect3DPixelShader9* shader)
{
    IDirect3DDevice9* device = tz::graphics::link::Device();
    if (shader == tz::graphics::link::ShadowPixelShader())
        return;
    if (device)
        device->SetPixelShader(shader);
    tz::graphics::link::ShadowPixelShader() = shader;
}

// One option per sampler, kept from one bind to the next; 0 stands for none.
uint8_t gSamplerOptions[tz::graphics::kStageCount] = {};
uint32_t gSamplerOptionMask = 0;

} // namespace

uint32_t CurrentPass()
{
    const void* record = tz::graphics::link::ShaderDataPointers()[kShaderDataPass];
    if (!record)
        return 0;
    uint32_t pass = 0;
    std::memcpy(&pass, record, sizeof pass);
    // A missing record or a number out of range becomes pass 0, so the result can index mPasses
    // without a further check.
    return pass < kPassCount ? pass : 0;
}

// A sampler state set at once: the state cache's requested value (so the next flush keeps
// it) and the device, unless its shadow already holds the value.
void SetSamplerStateNow(uint32_t sampler, uint32_t type, uint32_t value)
{
    tz::graphics::DriverData& d = tz::graphics::Driver();
    if (sampler >= tz::graphics::kStageCount)
        return;
    // This comes before the shadow test on purpose. If the device already holds the value but
    // another one is waiting in the cache, returning early would let the next flush put that other
    // one in.
    tz::graphics::SetSamplerState(sampler, type, value);
    if (d.shadow.samplerStates[sampler][type] == value)
        return;
    if (d.device)
        d.device->SetSamplerState(sampler, D3DSAMPLERSTATETYPE(type), value);
    d.shadow.samplerStates[sampler][type] = value;
}

void NoteSamplerOptions()
{
    uint32_t mask = 0;
    // The mask says which options are in use, not on which sampler. Option 1 sets bit 6, and
    // option 27 wraps round to bit 0, since (27 + 5) & 31 is 0.
    for (uint8_t option : gSamplerOptions)
        if (option)
            mask |= 1u << ((option + 5u) & 31u);
    // Moving an option from one sampler to another leaves the mask equal, so this change flag is
    // raised only when the set itself differs.
    if (mask != gSamplerOptionMask)
    {
        gSamplerOptionMask = mask;
        tz::graphics::link::ChangedMask() |= kChangeSamplerOptionSet;
    }
}

uint8_t GetSamplerOption(uint32_t sampler)
{
    return sampler < tz::graphics::kStageCount ? gSamplerOptions[sampler] : 0;
}

void BindTextureSet(bool extraOption)
{
    const auto* set = static_cast<const cMITextureSet*>(tz::graphics::link::ShaderDataPointers()[kShaderDataTextureSet]);
    if (!set)
        return;
    // The stored count is held to the size of the slot array before it is used as a loop bound.
    const uint32_t count = set->mCount < kTextureSetSlots ? set->mCount : kTextureSetSlots;
    for (uint32_t i = 0; i < count; ++i)
    {
        const cMITextureSet::cSlot& slot = set->mSlots[i];
        if (slot.mSampler >= tz::graphics::kStageCount)
            continue;
        // A slot without a texture clears its sampler, so the texture of an earlier material does
        // not stay bound.
        tz::graphics::SetTexture(slot.mSampler, slot.mTexture ? slot.mTexture->GetRaster() : nullptr);
        // Only states whose option bit is set are touched; the others keep what was set before.
        if (slot.mOptions & cMITextureSet::kSetAddress)
            for (uint32_t type : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW})
                SetSamplerStateNow(slot.mSampler, type, slot.mAddressMode);
        if (slot.mOptions & cMITextureSet::kSetFilter)
        {
            SetSamplerStateNow(slot.mSampler, D3DSAMP_MINFILTER, slot.mFilter);
            SetSamplerStateNow(slot.mSampler, D3DSAMP_MAGFILTER, slot.mFilter);
        }
        if (slot.mOptions & cMITextureSet::kSetMipFilter)
            SetSamplerStateNow(slot.mSampler, D3DSAMP_MIPFILTER, slot.mMipFilter);
        if (extraOption && (slot.mOptions & cMITextureSet::kSetExtraOption) &&
            gSamplerOptions[slot.mSampler] != slot.mExtraOption)
        {
            gSamplerOptions[slot.mSampler] = slot.mExtraOption;
            // This flag reports a change on a sampler; NoteSamplerOptions adds its own only if the
            // set of options in use changed with it.
            tz::graphics::link::ChangedMask() |= kChangeSamplerOptions;
            NoteSamplerOptions();
        }
    }
}

cCompiledShader::cCompiledShader()
{
    // Apply is static and gets no object through this pointer; it finds the shader as the link's
    // current pipeline.
    prepare = &cCompiledShader::Apply;
}

cCompiledShader::~cCompiledShader()
{
    Clear();
}

void cCompiledShader::Clear()
{
    // The passes hold plain pointers, so the device shaders must be released before the passes are
    // overwritten, or their references would be lost.
    ReleaseDeviceShaders();
    for (cPass& pass : mPasses)
        pass = cPass();
}

void cCompiledShader::ReleaseDeviceShaders()
{
    for (cPass& pass : mPasses)
    {
        if (pass.mVertexShader)
        {
            // The shadow must not keep the address of a released shader. A new shader created at
            // the same address would look current already, and MakeCurrent would skip it.
            if (tz::graphics::link::ShadowVertexShader() == pass.mVertexShader)
                MakeCurrent(static_cast<IDirect3DVertexShader9*>(nullptr));
            if (gFallbackVertex == pass.mVertexShader)
                gFallbackVertex = nullptr;
            pass.mVertexShader->Release();
            pass.mVertexShader = nullptr;
        }
        if (pass.mPixelShader)
        {
            if (tz::graphics::link::ShadowPixelShader() == pass.mPixelShader)
                MakeCurrent(static_cast<IDirect3DPixelShader9*>(nullptr));
            if (gFallbackPixel == pass.mPixelShader)
                gFallbackPixel = nullptr;
            pass.mPixelShader->Release();
            pass.mPixelShader = nullptr;
        }
    }
}

void cCompiledShader::RestoreDeviceShaders()
{
    IDirect3DDevice9* device = tz::graphics::link::Device();
    if (!device)
        return;
    for (cPass& pass : mPasses)
    {
        // Shaders that exist are left alone, so calling this again creates only what is missing.
        // The temporary token vector lives until the call returns.
        if (!pass.mVertexShader && !pass.mVertexCode.empty())
            device->CreateVertexShader(Tokens(pass.mVertexCode).data(), &pass.mVertexShader);
        if (!pass.mPixelShader && !pass.mPixelCode.empty())
            device->CreatePixelShader(Tokens(pass.mPixelCode).data(), &pass.mPixelShader);
    }
}

bool cCompiledShader::Read(Zo::IO::IStream* stream, uint32_t newId)
{
    cHeader header;
    if (!ReadHeader(stream, header))
        return false;
    std::vector<std::pair<uint8_t, cPass>> read;
    // The order matches Write: vertex code, pixel code, vertex bindings, pixel bindings. The
    // passes go into a local list, so a bad stream leaves this shader as it was.
    if (!ReadPasses(stream, read, [](Zo::IO::IStream* in, cPass& pass) {
            return ReadBlock(in, pass.mVertexCode) && ReadBlock(in, pass.mPixelCode) &&
                   IsWholeShader(pass.mVertexCode, kVertexKind) && IsWholeShader(pass.mPixelCode, kPixelKind) &&
                   ReadBindings(in, pass.mVertexBindings, kVertexRegisters) &&
                   ReadBindings(in, pass.mPixelBindings, kPixelRegisters);
        }))
        return false;
    Clear();
    SetHeader(header);
    prepare = &cCompiledShader::Apply;
    for (auto& [number, pass] : read)
        mPasses[number] = std::move(pass);
    // Works from the byte code just moved in. Without a device it does nothing, and a later call
    // can create the shaders.
    RestoreDeviceShaders();
    Register(newId);
    return true;
}

bool cCompiledShader::Write(Zo::IO::IStream* stream) const
{
    if (!WriteHeader(stream))
        return false;
    for (uint32_t p = 0; p < kPassCount; ++p)
    {
        const cPass& pass = mPasses[p];
        // Vertex code decides whether a pass is stored; a pass without it is left out of the
        // stream.
        if (pass.mVertexCode.empty())
            continue;
        if (!WriteU8(stream, uint8_t(p)) || !WriteBlock(stream, pass.mVertexCode) ||
            !WriteBlock(stream, pass.mPixelCode) || !WriteBindings(stream, pass.mVertexBindings) ||
            !WriteBindings(stream, pass.mPixelBindings))
            return false;
    }
    // The end mark stands where the next pass number would be, which is how a reader knows that
    // the list is over.
    return WriteU8(stream, kPassEnd);
}

void cCompiledShader::UploadBindings(const std::vector<cConstantBinding>& bindings, uint32_t vertex)
{
    for (const cConstantBinding& binding : bindings)
        Upload(binding.mShaderDataId, binding.mFirstRegister, binding.mRegisterCount, vertex);
}

void cCompiledShader::SetFallbackShaders(IDirect3DVertexShader9* vertexShader, IDirect3DPixelShader9* pixelShader)
{
    gFallbackVertex = vertexShader;
    gFallbackPixel = pixelShader;
}

int cCompiledShader::Apply(tz::graphics::Geometry*)
{
    auto* self = static_cast<cCompiledShader*>(tz::graphics::link::CurrentPipeline());
    if (!self)
        return 0;
    const cPass* pass = &self->mPasses[CurrentPass()];
    // A pass that lacks either shader is replaced as a whole by pass 0, so shaders and bindings
    // from two passes are never mixed. Pass 0 may lack them too, and FinishApply then steps in.
    if (!pass->mVertexShader || !pass->mPixelShader)
        pass = &self->mPasses[0];
    MakeCurrent(pass->mVertexShader);
    MakeCurrent(pass->mPixelShader);
    UploadBindings(pass->mVertexBindings, 1);
    UploadBindings(pass->mPixelBindings, 0);
    // The uploads above send every binding of the pass whatever its change bit says, so the bits
    // are cleared only afterwards. 256 bytes hold 2048 bits.
    std::memset(tz::graphics::link::ShaderDataPending(), 0, kPendingBytes);
    // With false the extra options of the slots are ignored, and the stored sampler options stay
    // as they are.
    BindTextureSet(false);
    return FinishApply();
}

int FinishApply()
{
    // A null shadow here means the chosen pass had no vertex shader. The fallback constants are
    // uploaded even when no fallback shader has been set.
    if (!tz::graphics::link::ShadowVertexShader())
    {
        if (gFallbackVertex)
            MakeCurrent(gFallbackVertex);
        Upload(kShaderDataFallbackVertex, 0, 4, 1);
    }
    if (!tz::graphics::link::ShadowPixelShader())
    {
        if (gFallbackPixel)
            MakeCurrent(gFallbackPixel);
        Upload(kShaderDataFallbackPixel, 0, 1, 0);
    }
    // Gives 1 only when both kinds are set after the fallbacks, and 0 when either is still
    // missing.
    return tz::graphics::link::ShadowVertexShader() && tz::graphics::link::ShadowPixelShader() ? 1 : 0;
}

} // namespace Materials
