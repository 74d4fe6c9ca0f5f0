/*
 * Keeps a record of what the Direct3D 9 device holds so that a flush sends it the differences
 * alone. Wanted values go into the requested state with bits in pending masks; a flush walks the
 * masks, compares the requested value with the shadow copy and calls the device where the two
 * differ. Textures, streams, indices and declarations can also be bound at once, past the masks.
 * Everything hangs on the shadow being true: after a device reset it has to be invalidated before
 * the next flush, or needed calls are left out. The state sits in file-level statics and is not
 * locked here.
 */
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include <cstring>

namespace tz::graphics {

namespace {

DriverData gDriver;
// One bit per render state that SetDefaultStates writes, counted from kFirstRenderState. It lies
// outside DriverData, so ResetDriverState leaves it alone, and RestoreStatesAfterReset uses it as
// the list of states to send again.
uint32_t gDefaultRenderMask[kRenderStateWords];

// Direct3D 9 takes float render states as raw 32-bit words, so the bits are copied, not converted:
// 1.0f becomes 0x3F800000, where a cast would give 1.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

void Identity(D3DMATRIX& m)
{
    std::memset(&m, 0, sizeof m);
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
}

// Calls fn(bitIndex) for every set bit of word, lowest first, skipping zero runs a byte at
// a time with the lowest-bit table.
template <class Fn>
void Walk(uint32_t word, Fn fn)
{
    // Entry 0 holds 8 once the table is built, and ResetDriverState zeroes the table along with
    // the rest of the driver data. Walking with a zeroed table would find no skips and call fn for
    // bits that are not set.
    if (gDriver.lowestBit[0] != 8)
        BuildLowestBitTable();
    const uint8_t* table = gDriver.lowestBit;
    uint32_t index = 0;
    while (word) {
        // For word 0x900 the low byte is 0, so 8 bits are dropped and index becomes 8; the rest,
        // 0x9, gives fn(8), then a skip of 2 and fn(11).
        const uint32_t skip = table[word & 0xFF];
        if (skip) {
            word >>= skip;
            index += skip;
            // A skip of 8 says the byte was empty and nothing about the next one, so its lowest
            // bit must be looked up before fn may run.
            if (skip == 8)
                continue;
        }
        fn(index);
        word >>= 1;
        ++index;
    }
}

void SendRenderStates(const uint32_t* mask)
{
    DriverData& d = gDriver;
    for (uint32_t w = 0; w < kRenderStateWords; ++w)
        Walk(mask[w], [&](uint32_t bit) {
            // Bit 0 of word 0 is state kFirstRenderState. The last word can have bits beyond the
            // final state, and the range check keeps those from indexing past the arrays.
            const uint32_t n = kFirstRenderState + 32 * w + bit;
            if (n >= kRenderStateCount)
                return;
            const uint32_t v = d.requested.renderStates[n];
            if (v != d.shadow.renderStates[n]) {
                d.device->SetRenderState(D3DRENDERSTATETYPE(n), v);
                d.shadow.renderStates[n] = v;
            }
        });
}

void SendStageStates(uint32_t stage, uint32_t mask)
{
    DriverData& d = gDriver;
    Walk(mask, [&](uint32_t bit) {
        // Direct3D numbers stage and sampler states from 1, so bit 0 stands for state 1 and bit 10
        // for state 11.
        const uint32_t t = bit + 1;
        if (t >= kStageStateCount)
            return;
        const uint32_t v = d.requested.stageStates[stage][t];
        if (v != d.shadow.stageStates[stage][t]) {
            d.device->SetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(t), v);
            d.shadow.stageStates[stage][t] = v;
        }
    });
}

void SendSamplerStates(uint32_t sampler, uint32_t mask)
{
    DriverData& d = gDriver;
    const uint32_t* requested = d.requested.samplerStates[sampler];
    Walk(mask, [&](uint32_t bit) {
        const uint32_t t = bit + 1;
        if (t >= kSamplerStateCount)
            return;
        uint32_t v = requested[t];
        // Linear magnification and minification filters are raised to anisotropic at the moment of
        // sending, provided the mip filter is linear too. The requested value stays linear, while
        // the shadow keeps what was really sent. As the choice is made when a filter's own bit is
        // walked, a change of the mip filter or of the anisotropic flag takes effect on a filter
        // once that filter is pending.
        if (d.requested.anisotropic && (t == D3DSAMP_MAGFILTER || t == D3DSAMP_MINFILTER) && v == D3DTEXF_LINEAR &&
            requested[D3DSAMP_MIPFILTER] == D3DTEXF_LINEAR)
            v = D3DTEXF_ANISOTROPIC;
        if (v != d.shadow.samplerStates[sampler][t]) {
            d.device->SetSamplerState(sampler, D3DSAMPLERSTATETYPE(t), v);
            d.shadow.samplerStates[sampler][t] = v;
        }
    });
}

void SendTextures(uint32_t mask)
{
    DriverData& d = gDriver;
    const uint32_t count = DeviceSamplerCount();
    Walk(mask, [&](uint32_t stage) {
        if (stage >= count)
            return;
        // The comparison is between Raster pointers, not the Direct3D textures behind them, so a
        // raster that swaps its texture while bound is not sent again from here.
        Raster* r = d.requested.textures[stage];
        if (r != d.shadow.textures[stage]) {
            d.device->SetTexture(stage, r ? r->Texture() : nullptr);
            d.shadow.textures[stage] = r;
        }
    });
}

void SendPalette()
{
    DriverData& d = gDriver;
    const PALETTEENTRY* p = d.requested.palette;
    // Palettes are compared by address: editing the entries in place and requesting the same
    // pointer again sends nothing.
    if (p == d.shadow.palette)
        return;
    d.device->SetPaletteEntries(0, p);
    d.device->SetCurrentTexturePalette(0);
    d.shadow.palette = p;
}

void ApplySections(uint32_t mask)
{
    DriverData& d = gDriver;
    if (!mask)
        return;
    // An installed hook takes over completely: it gets the whole mask, and none of the steps below
    // run, including those that raise the changed bits.
    if (d.applySections) {
        d.applySections(mask);
        return;
    }
    // The driver's own form: the sections whose values live in the requested state.
    CurrentFixedFunction& c = d.shadow.ff;
    const FixedFunctionValues& r = d.requested.ff;
    if (mask & kSectionCamera)
        d.changed |= kChangedCamera;
    if (mask & kSectionWorld) {
        // Direct3D multiplies row vectors, so the translation sits in the fourth row and the
        // fourth column of an affine matrix is 0, 0, 0, 1. It is forced here, in the requested
        // matrix itself, whatever the caller left in those elements.
        d.requested.ff.world.m[0][3] = d.requested.ff.world.m[1][3] = d.requested.ff.world.m[2][3] = 0.0f;
        d.requested.ff.world.m[3][3] = 1.0f;
        // The current world is a pointer into the requested state, not a copy, so a later
        // SetWorldMatrix changes what it points at before the next flush raises kChangedWorld.
        c.world = &d.requested.ff.world;
        c.matrixKind = r.matrixKind;
        // Draws without a vertex shader take the world through the fixed-function transforms.
        if (d.device)
            d.device->SetTransform(D3DTS_WORLD, &d.requested.ff.world);
        d.changed |= kChangedWorld;
    }
    if (mask & kSectionColour) {
        std::memcpy(c.colour, r.colour, sizeof c.colour);
        // The flag is worked out once here, by exact comparison, and must be kept in step with the
        // colour wherever that is written.
        c.colourAllOnes = c.colour[0] == 1.0f && c.colour[1] == 1.0f && c.colour[2] == 1.0f && c.colour[3] == 1.0f;
        d.changed |= kChangedColour;
    }
    if (mask & kSectionVector) {
        // Unlike the world and colour sections, this one raises its changed bit only when the
        // bytes differ. A change from 0.0 to -0.0 therefore counts, although vectorAllZero stays
        // true for both.
        if (std::memcmp(c.vector, r.vector, sizeof r.vector) != 0) {
            std::memcpy(c.vector, r.vector, sizeof r.vector);
            c.vector[3] = 1.0f;
            c.vectorAllZero = c.vector[0] == 0.0f && c.vector[1] == 0.0f && c.vector[2] == 0.0f;
            d.changed |= kChangedVector;
        }
    }
    if (mask & kSectionW) {
        c.valueW = r.valueW;
        // The W, X, Y and Z sections use their section bit directly as the changed bit, so these
        // values must not collide with the kChanged bits.
        d.changed |= kSectionW;
    }
    if (mask & kSectionX) {
        std::memcpy(c.vectorX, r.vectorX, sizeof c.vectorX);
        d.changed |= kSectionX;
    }
    if (mask & kSectionY) {
        c.valueY = r.valueY;
        d.changed |= kSectionY;
    }
    if (mask & kSectionZ) {
        c.valueZ = r.valueZ;
        d.changed |= kSectionZ;
    }
}

void DefaultFixedFunction(FixedFunctionValues& ff)
{
    Identity(ff.world);
    ff.matrixKind = 4;
    for (float& c : ff.colour)
        c = 1.0f;
    ff.vector[0] = ff.vector[1] = ff.vector[2] = 0.0f;
    ff.valueW = 0;
    ff.vectorX[0] = ff.vectorX[1] = ff.vectorX[2] = 1.0f;
    ff.valueY = 0.0f;
    ff.valueZ = 1.0f;
}

// Puts the current values back to neutral: colour and global scale at one, ambient at zero, no
// world, pipeline or lights. The summary flags are set to match, because zeroed flags would
// contradict the values.
void ClearCurrentFixedFunction(CurrentFixedFunction& c)
{
    std::memset(&c, 0, sizeof c);
    c.world = nullptr;
    c.pipeline = nullptr;
    for (const void*& l : c.lights)
        l = nullptr;
    for (float& v : c.colour)
        v = 1.0f;
    c.colourAllOnes = true;
    c.vector[3] = 1.0f;
    c.vectorAllZero = true;
    for (float& v : c.globalColourScale)
        v = 1.0f;
    c.globalColourIdentity = true;
}

} // namespace

DriverData& Driver() { return gDriver; }
const uint32_t* DefaultRenderStateMask() { return gDefaultRenderMask; }

void ResetDriverState()
{
    DriverData& d = gDriver;
    // Pointers are dropped without being released, so the owner of the device must have dealt with
    // it before. The shadow becomes zero too, which reads as a device holding 0 in each state:
    // until InvalidateDeviceShadow has run, a flush sends no render, stage or sampler state whose
    // requested value is 0.
    std::memset(&d, 0, sizeof d);
    d.shadow.streamsUsed = kShadowStreams;
    DefaultFixedFunction(d.requested.ff);
    ClearCurrentFixedFunction(d.shadow.ff);
    Identity(d.camera.view);
    Identity(d.camera.projection);
    Identity(d.camera.viewProjection);
    Identity(d.camera.viewProjectionTransposed);
}

void SetAmbientColour(float r, float g, float b)
{
    // Ambient and global scale go straight into the current values, without a section or a flush;
    // the changed bit alone announces them.
    float* ambient = gDriver.shadow.ff.ambient;
    ambient[0] = r;
    ambient[1] = g;
    ambient[2] = b;
    gDriver.changed |= kChangedAmbient;
}

void SetGlobalColourScale(float r, float g, float b, float a)
{
    CurrentFixedFunction& c = gDriver.shadow.ff;
    c.globalColourScale[0] = r;
    c.globalColourScale[1] = g;
    c.globalColourScale[2] = b;
    c.globalColourScale[3] = a;
    c.globalColourIdentity = r == 1.0f && g == 1.0f && b == 1.0f && a == 1.0f;
    gDriver.changed |= kChangedGlobalColourScale;
}

bool GetWindowClientSize(uint32_t* width, uint32_t* height)
{
    DriverData& d = gDriver;
    // The installed callback decides both size and result; without one the back buffer size from
    // the present parameters is given and the call succeeds.
    if (d.clientSize)
        return d.clientSize(d.window, width, height);
    *width = d.present.BackBufferWidth;
    *height = d.present.BackBufferHeight;
    return true;
}

void SetWorldMatrix(const D3DMATRIX& matrix, uint32_t kind)
{
    gDriver.requested.ff.world = matrix;
    gDriver.requested.ff.matrixKind = kind;
    // Nothing reaches the device yet: the section bit leaves the transform to the next flush that
    // applies it.
    gDriver.requested.sections |= kSectionWorld;
}

void SetBlendFunction(uint32_t packed)
{
    // One and zero as factors amount to no blending, so blending is switched off and the old
    // factors stay in place. Other values carry the source factor in the low half and the
    // destination factor in the high half: 0x00060005 is source 5, destination 6.
    if (packed == kBlendOneZero) {
        SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        return;
    }
    SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    SetRenderState(D3DRS_SRCBLEND, packed & 0xFFFF);
    SetRenderState(D3DRS_DESTBLEND, packed >> 16);
}

uint32_t GetBlendFunction()
{
    // Reads the requested values, so the answer includes changes not flushed yet. With blending
    // off, the stored factors are ignored: after the defaults they are 5 and 6, yet the result is
    // kBlendOneZero.
    const uint32_t* r = gDriver.requested.renderStates;
    if (r[D3DRS_ALPHABLENDENABLE] == 0)
        return kBlendOneZero;
    return (r[D3DRS_DESTBLEND] << 16) | (r[D3DRS_SRCBLEND] & 0xFFFF);
}

void BuildLowestBitTable()
{
    uint8_t* t = gDriver.lowestBit;
    if (t[0] == 8)
        return;
    // Starts at 1 because the inner loop needs a set bit to stop. Entry 12, binary 1100, becomes
    // 2.
    for (uint32_t i = 1; i < 256; ++i) {
        uint8_t n = 0;
        while (!((i >> n) & 1))
            ++n;
        t[i] = n;
    }
    // Marks both an empty byte and a finished table, which is why it is written after the other
    // entries.
    t[0] = 8;
}

void InitStateCache()
{
    BuildLowestBitTable();
    SetDefaultStates();
}

void SetDefaultStates()
{
    struct Default
    {
        uint32_t state;
        uint32_t value;
    };
    const Default defaults[] = {
        {D3DRS_ZENABLE, 1}, {D3DRS_FILLMODE, 3}, {D3DRS_SHADEMODE, 2}, {D3DRS_ZWRITEENABLE, 1},
        {D3DRS_ALPHATESTENABLE, 0}, {D3DRS_LASTPIXEL, 1}, {D3DRS_SRCBLEND, 5}, {D3DRS_DESTBLEND, 6},
        {D3DRS_CULLMODE, 2}, {D3DRS_ZFUNC, 4}, {D3DRS_ALPHAREF, 0}, {D3DRS_ALPHAFUNC, 5}, {D3DRS_DITHERENABLE, 1},
        {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_FOGENABLE, 0}, {D3DRS_SPECULARENABLE, 0},
        {D3DRS_FOGCOLOR, 0xFFFFFFFF}, {D3DRS_FOGTABLEMODE, 0}, {D3DRS_FOGSTART, Bits(0.0f)},
        {D3DRS_FOGEND, Bits(1.0f)}, {D3DRS_FOGDENSITY, Bits(1.0f)}, {D3DRS_RANGEFOGENABLE, 0},
        {D3DRS_STENCILENABLE, 0}, {D3DRS_STENCILFAIL, 1}, {D3DRS_STENCILZFAIL, 1}, {D3DRS_STENCILPASS, 1},
        {D3DRS_STENCILFUNC, 8}, {D3DRS_STENCILREF, 0}, {D3DRS_STENCILMASK, 0xFFFFFFFF},
        {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF}, {D3DRS_TEXTUREFACTOR, 0}, {D3DRS_CLIPPING, 1}, {D3DRS_LIGHTING, 0},
        {D3DRS_AMBIENT, 0}, {D3DRS_FOGVERTEXMODE, 0}, {D3DRS_COLORVERTEX, 1}, {D3DRS_LOCALVIEWER, 0},
        {D3DRS_NORMALIZENORMALS, 0}, {D3DRS_DIFFUSEMATERIALSOURCE, 0}, {D3DRS_SPECULARMATERIALSOURCE, 0},
        {D3DRS_AMBIENTMATERIALSOURCE, 0}, {D3DRS_EMISSIVEMATERIALSOURCE, 0}, {D3DRS_VERTEXBLEND, 0},
        {D3DRS_CLIPPLANEENABLE, 0}, {D3DRS_POINTSIZE, Bits(64.0f)}, {D3DRS_POINTSIZE_MIN, Bits(0.0f)},
        {D3DRS_POINTSPRITEENABLE, 0}, {D3DRS_POINTSCALEENABLE, 0}, {D3DRS_POINTSCALE_A, Bits(1.0f)},
        {D3DRS_POINTSCALE_B, Bits(0.0f)}, {D3DRS_POINTSCALE_C, Bits(0.0f)}, {D3DRS_MULTISAMPLEANTIALIAS, 1},
        {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF}, {D3DRS_PATCHEDGESTYLE, 0}, {D3DRS_DEBUGMONITORTOKEN, 1},
        {D3DRS_POINTSIZE_MAX, Bits(64.0f)}, {D3DRS_INDEXEDVERTEXBLENDENABLE, 0}, {D3DRS_COLORWRITEENABLE, 15},
        {D3DRS_TWEENFACTOR, Bits(0.0f)}, {D3DRS_BLENDOP, 1}, {D3DRS_POSITIONDEGREE, 3}, {D3DRS_NORMALDEGREE, 1},
        {D3DRS_SCISSORTESTENABLE, 0}, {D3DRS_SLOPESCALEDEPTHBIAS, 0}, {D3DRS_ANTIALIASEDLINEENABLE, 0},
        {D3DRS_ADAPTIVETESS_X, Bits(0.0f)}, {D3DRS_ADAPTIVETESS_Y, Bits(0.0f)}, {D3DRS_ADAPTIVETESS_Z, Bits(1.0f)},
        {D3DRS_ADAPTIVETESS_W, Bits(0.0f)}, {D3DRS_ENABLEADAPTIVETESSELLATION, 0}, {D3DRS_TWOSIDEDSTENCILMODE, 0},
        {D3DRS_CCW_STENCILFAIL, 1}, {D3DRS_CCW_STENCILZFAIL, 1}, {D3DRS_CCW_STENCILPASS, 1},
        {D3DRS_CCW_STENCILFUNC, 8}, {D3DRS_COLORWRITEENABLE1, 15}, {D3DRS_COLORWRITEENABLE2, 15},
        {D3DRS_COLORWRITEENABLE3, 15}, {D3DRS_BLENDFACTOR, 0xFFFFFFFF}, {D3DRS_SRGBWRITEENABLE, 0},
        {D3DRS_DEPTHBIAS, 0}, {D3DRS_SEPARATEALPHABLENDENABLE, 0}, {D3DRS_SRCBLENDALPHA, 2},
        {D3DRS_DESTBLENDALPHA, 1}, {D3DRS_BLENDOPALPHA, 1},
    };
    DriverData& d = gDriver;
    RequestedState& r = d.requested;
    // Both masks start empty, so older pending render states are forgotten and the default mask
    // ends up holding exactly the states set below. A state absent from this table is not sent
    // again after a device reset, so a newly used state belongs in it.
    std::memset(gDefaultRenderMask, 0, sizeof gDefaultRenderMask);
    std::memset(r.renderPending, 0, sizeof r.renderPending);
    auto set = [&](uint32_t n, uint32_t v) {
        SetRenderState(n, v);
        gDefaultRenderMask[(n - kFirstRenderState) >> 5] |= 1u << ((n - kFirstRenderState) & 31);
    };
    for (const Default& e : defaults)
        set(e.state, e.value);
    // Direct3D numbers the sixteen wrap states in two separate runs of eight, hence two bases.
    for (uint32_t n = 0; n < 8; ++n) {
        set(D3DRS_WRAP0 + n, 0);
        set(D3DRS_WRAP8 + n, 0);
    }

    // The per-stage constant is an optional device capability, so its value is set and its bit
    // made pending only where the device reports it.
    const bool perStageConstant = GetDevice()->caps.PrimitiveMiscCaps & D3DPMISCCAPS_PERSTAGECONSTANT;
    for (uint32_t s = 0; s < kStageCount; ++s) {
        uint32_t* v = r.stageStates[s];
        // Stage 0 selects its first argument, the diffuse colour, and the later stages are
        // disabled, so an untextured draw shows its vertex colour.
        v[D3DTSS_COLOROP] = s == 0 ? 2 : 1;
        v[D3DTSS_COLORARG1] = 0;
        v[D3DTSS_COLORARG2] = 1;
        v[D3DTSS_ALPHAOP] = s == 0 ? 2 : 1;
        v[D3DTSS_ALPHAARG1] = 0;
        v[D3DTSS_ALPHAARG2] = 1;
        for (uint32_t t = D3DTSS_BUMPENVMAT00; t <= D3DTSS_BUMPENVMAT11; ++t)
            v[t] = 0;
        v[D3DTSS_TEXCOORDINDEX] = s;
        v[D3DTSS_BUMPENVLSCALE] = 0;
        v[D3DTSS_BUMPENVLOFFSET] = 0;
        v[D3DTSS_TEXTURETRANSFORMFLAGS] = 0;
        v[D3DTSS_COLORARG0] = 1;
        v[D3DTSS_ALPHAARG0] = 1;
        v[D3DTSS_RESULTARG] = 1;
        // The mask names the stage states written above: bits 0 to 10 are states 1 to 11, bits 21
        // to 23 are states 22 to 24, and bits 25 to 27 are states 26 to 28. Bit 31, added below,
        // is state 32, the constant.
        r.stagePending[s] = 0x0EE007FF;
        if (perStageConstant) {
            v[D3DTSS_CONSTANT] = 0;
            r.stagePending[s] |= 0x80000000u;
        }
        uint32_t* sm = r.samplerStates[s];
        sm[D3DSAMP_ADDRESSU] = sm[D3DSAMP_ADDRESSV] = sm[D3DSAMP_ADDRESSW] = 1;
        sm[D3DSAMP_BORDERCOLOR] = 0;
        sm[D3DSAMP_MAGFILTER] = sm[D3DSAMP_MINFILTER] = 1;
        sm[D3DSAMP_MIPFILTER] = 0;
        sm[D3DSAMP_MIPMAPLODBIAS] = 0;
        sm[D3DSAMP_MAXMIPLEVEL] = 0;
        sm[D3DSAMP_MAXANISOTROPY] = 1;
        sm[D3DSAMP_SRGBTEXTURE] = 0;
        sm[D3DSAMP_ELEMENTINDEX] = 0;
        sm[D3DSAMP_DMAPOFFSET] = 256;
        // Thirteen bits for sampler states 1 to 13, the ones set just above.
        r.samplerPending[s] = 0x1FFF;
        r.textures[s] = nullptr;
    }
    // One bit per stage; the shift needs kStageCount to stay below 32.
    r.texturePending = (1u << kStageCount) - 1;
    r.palette = nullptr;
    r.palettePending = 1;
    DefaultFixedFunction(r.ff);
    // The fixed-function defaults are stored but not applied by the flush below, and sections
    // requested earlier are dropped.
    r.sections = 0;
    FlushAllStates();
}

void FlushAllStates()
{
    DriverData& d = gDriver;
    // Without a device the pending bits are kept, so requests made early go out with the first
    // flush that has one.
    if (!d.device)
        return;
    RequestedState& r = d.requested;
    const uint32_t sections = r.sections;
    // Cleared before the sections are applied, so a section requested by the hook while it runs
    // stays pending instead of being wiped.
    r.sections = 0;
    ApplySections(sections);
    SendTextures(r.texturePending);
    r.texturePending = 0;
    if (r.palettePending)
        SendPalette();
    r.palettePending = 0;
    SendRenderStates(r.renderPending);
    std::memset(r.renderPending, 0, sizeof r.renderPending);
    const uint32_t stages = DeviceStageCount();
    for (uint32_t s = 0; s < kStageCount; ++s) {
        if (s < stages)
            SendStageStates(s, r.stagePending[s]);
        // Stages beyond the device's count are cleared as well, without being sent; their bits
        // would otherwise stay set for good.
        r.stagePending[s] = 0;
    }
    const uint32_t samplers = DeviceSamplerCount();
    for (uint32_t s = 0; s < kStageCount; ++s) {
        if (s < samplers)
            SendSamplerStates(s, r.samplerPending[s]);
        r.samplerPending[s] = 0;
    }
}

// Works only when some override bit is set: otherwise it returns 0 and leaves the pending requests
// untouched, whereas FlushAllStates sends them regardless and does not look at overrides. It
// returns 1 once it has gone through the masks.
int FlushRenderStates()
{
    DriverData& d = gDriver;
    RequestedState& r = d.requested;
    OverrideMasks& o = d.overrides;
    uint32_t any = o.sections | o.textures | o.palette;
    for (uint32_t w : o.render)
        any |= w;
    for (uint32_t s = 0; s < kStageCount; ++s)
        any |= o.stage[s] | o.sampler[s];
    if (!any || !d.device)
        return 0;

    // Sends what no block overrode; what a block overrode becomes pending so that a later
    // flush restores the requested value.
    auto take = [](uint32_t& pending, uint32_t& override) {
        // With pending 0110 and override 0011, 0100 is sent now, 0011 becomes pending and the
        // override is emptied.
        const uint32_t send = pending & ~override;
        pending = override;
        override = 0;
        return send;
    };
    ApplySections(take(r.sections, o.sections));
    uint32_t render[kRenderStateWords];
    for (uint32_t w = 0; w < kRenderStateWords; ++w)
        render[w] = take(r.renderPending[w], o.render[w]);
    SendRenderStates(render);
    SendTextures(take(r.texturePending, o.textures));
    if (take(r.palettePending, o.palette))
        SendPalette();
    const uint32_t stages = DeviceStageCount();
    for (uint32_t s = 0; s < kStageCount; ++s) {
        // The masks are exchanged for stages the device lacks too, so that their override bits do
        // not make later calls find work.
        const uint32_t send = take(r.stagePending[s], o.stage[s]);
        if (s < stages)
            SendStageStates(s, send);
    }
    const uint32_t samplers = DeviceSamplerCount();
    for (uint32_t s = 0; s < kStageCount; ++s) {
        const uint32_t send = take(r.samplerPending[s], o.sampler[s]);
        if (s < samplers)
            SendSamplerStates(s, send);
    }
    return 1;
}

namespace {

// A texture bound at once is the stage's newest word: a request made before it is dropped, so
// that the next flush does not take the binding back.
void SupersedeRequest(DriverData& d, uint32_t stage, Raster* raster)
{
    d.requested.textures[stage] = raster;
    d.requested.texturePending &= ~(1u << stage);
}

} // namespace

HRESULT ForceTexture(uint32_t stage, Raster* raster)
{
    DriverData& d = gDriver;
    // Raised before the checks, so even a refused call counts as a texture change.
    d.changed |= kChangedTexture;
    if (stage >= kStageCount || !d.device)
        return D3DERR_INVALIDCALL;
    const HRESULT hr = d.device->SetTexture(stage, raster ? raster->Texture() : nullptr);
    // The raster is recorded whatever the device answered, so a later SetTexture with the same
    // raster does not try again; calling ForceTexture does.
    d.shadow.textures[stage] = raster;
    SupersedeRequest(d, stage, raster);
    return hr;
}

HRESULT SetTexture(uint32_t stage, Raster* raster)
{
    DriverData& d = gDriver;
    d.changed |= kChangedTexture;
    if (stage < kStageCount && raster == d.shadow.textures[stage]) {
        // The device already has this raster, but another one may be waiting for the stage, and
        // the next flush would put that in its place.
        SupersedeRequest(d, stage, raster);
        return 0;
    }
    // An out-of-range stage also ends up here and gets its error from ForceTexture.
    return ForceTexture(stage, raster);
}

void UnbindTextureResource(Raster* raster)
{
    DriverData& d = gDriver;
    // A raster may be bound to several stages, so the search does not stop at the first match.
    // Going through ForceTexture also cancels a request waiting on that stage.
    for (uint32_t s = 0; s < kStageCount; ++s)
        if (raster && d.shadow.textures[s] == raster)
            ForceTexture(s, nullptr);
}

HRESULT SetVertexDeclaration(VertexDeclaration* declaration)
{
    DriverData& d = gDriver;
    IDirect3DVertexDeclaration9* d3d = declaration ? declaration->D3DDeclaration() : nullptr;
    // Different VertexDeclaration objects can lead to the same Direct3D declaration. The device
    // call is then skipped, but the driver's own pointer must still follow the caller's.
    if (d3d == d.shadow.d3dDeclaration) {
        d.shadow.declaration = declaration;
        return 0;
    }
    if (!d.device)
        return D3DERR_INVALIDCALL;
    const HRESULT hr = d.device->SetVertexDeclaration(d3d);
    d.shadow.d3dDeclaration = d3d;
    d.shadow.declaration = declaration;
    return hr;
}

void ForgetVertexDeclaration()
{
    // Changes the record alone, not the device, so the next declaration that is not null is sent
    // even if it equals the old one.
    gDriver.shadow.d3dDeclaration = nullptr;
    gDriver.shadow.declaration = nullptr;
}

HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset, uint32_t stride)
{
    DriverData& d = gDriver;
    if (stream >= kShadowStreams || !d.device)
        return D3DERR_INVALIDCALL;
    StreamBinding& s = d.shadow.streams[stream];
    if (s.buffer == buffer && s.offset == offset && s.stride == stride)
        return 0;
    const HRESULT hr = d.device->SetStreamSource(stream, buffer, offset, stride);
    // A failed call leaves the record as it was, so the same binding is tried again next time.
    if (Failed(hr))
        return hr;
    s = {buffer, offset, stride};
    return hr;
}

void UnbindStreams(uint32_t first, uint32_t last)
{
    DriverData& d = gDriver;
    if (!d.device)
        return;
    // The range is half open: first is unbound, last is not, and a last beyond kShadowStreams is
    // cut off.
    for (uint32_t i = first; i < last && i < kShadowStreams; ++i) {
        d.device->SetStreamSource(i, nullptr, 0, 0);
        d.shadow.streams[i] = {nullptr, 0, 0};
    }
}

void UnbindVertexBuffer(IDirect3DVertexBuffer9* buffer)
{
    DriverData& d = gDriver;
    if (!buffer || !d.device)
        return;
    // One buffer can feed several streams, so the whole record is searched. A stale pointer left
    // here could match a new buffer created at the same address, and SetStreamSource would then
    // skip a needed call.
    for (uint32_t i = 0; i < kShadowStreams; ++i)
        if (d.shadow.streams[i].buffer == buffer) {
            d.device->SetStreamSource(i, nullptr, 0, 0);
            d.shadow.streams[i] = {nullptr, 0, 0};
        }
}

HRESULT SetIndices(IDirect3DIndexBuffer9* buffer)
{
    DriverData& d = gDriver;
    if (buffer == d.shadow.indices)
        return 0;
    if (!d.device)
        return D3DERR_INVALIDCALL;
    const HRESULT hr = d.device->SetIndices(buffer);
    if (!Failed(hr))
        d.shadow.indices = buffer;
    return hr;
}

void UnbindIndices(IDirect3DIndexBuffer9* buffer)
{
    DriverData& d = gDriver;
    if (!buffer || d.shadow.indices != buffer || !d.device)
        return;
    d.device->SetIndices(nullptr);
    d.shadow.indices = nullptr;
}

void ResetStreams()
{
    DriverData& d = gDriver;
    if (!d.device)
        return;
    // The device is called without asking the record, which cannot be relied on after a reset.
    d.device->SetIndices(nullptr);
    d.shadow.indices = nullptr;
    UnbindStreams(0, kShadowStreams);
}

void InvalidateDeviceShadow()
{
    DriverData& d = gDriver;
    DeviceShadow& s = d.shadow;
    // Fills the words with 0xCDCDCDCD, a value none of the defaults has, so the next comparison
    // fails and the state is sent. Nothing goes out by itself: a state still has to be pending.
    // Streams, indices and the declaration are not touched here.
    std::memset(s.renderStates, 0xCD, sizeof s.renderStates);
    std::memset(s.stageStates, 0xCD, sizeof s.stageStates);
    std::memset(s.samplerStates, 0xCD, sizeof s.samplerStates);
    s.palette = nullptr;
    ClearCurrentFixedFunction(s.ff);
    // The record says no textures and no shaders: the device is made to hold none whatever the
    // record said, since a caller may have bound some behind the driver's back (a state block's
    // Apply does), and a later draw that asks for none must not draw through them.
    const uint32_t samplers = d.device ? DeviceSamplerCount() : 0;
    for (uint32_t stage = 0; stage < kStageCount; ++stage) {
        if (stage < samplers)
            d.device->SetTexture(stage, nullptr);
        s.textures[stage] = nullptr;
    }
    UnbindShaders();
}

void UnbindShaders()
{
    DriverData& d = gDriver;
    if (d.device) {
        d.device->SetVertexShader(nullptr);
        d.device->SetPixelShader(nullptr);
    }
    // The record is cleared even without a device, so that no shader is taken as bound on the next
    // one.
    d.shadow.vertexShader = nullptr;
    d.shadow.pixelShader = nullptr;
}

void RestoreStatesAfterReset()
{
    DriverData& d = gDriver;
    RequestedState& r = d.requested;
    ForgetVertexDeclaration();
    ResetStreams();

    // Only the pending fields of this copy are filled and read back; its value arrays are never
    // set, so it must not be copied back whole.
    RequestedState saved;
    std::memcpy(saved.renderPending, r.renderPending, sizeof r.renderPending);
    std::memcpy(saved.stagePending, r.stagePending, sizeof r.stagePending);
    std::memcpy(saved.samplerPending, r.samplerPending, sizeof r.samplerPending);
    saved.texturePending = r.texturePending;
    saved.palettePending = r.palettePending;
    saved.sections = r.sections;
    std::memset(r.renderPending, 0, sizeof r.renderPending);

    InvalidateDeviceShadow();

    // Makes the default states pending with their present requested values, not the default ones,
    // so the settings in force before the reset come back. SetDefaultStates must have run, or this
    // mask is empty.
    std::memcpy(r.renderPending, gDefaultRenderMask, sizeof r.renderPending);
    const bool perStageConstant = GetDevice()->caps.PrimitiveMiscCaps & D3DPMISCCAPS_PERSTAGECONSTANT;
    for (uint32_t s = 0; s < kStageCount; ++s) {
        r.stagePending[s] = 0x0EE007FF | (perStageConstant ? 0x80000000u : 0);
        r.samplerPending[s] = 0x1FFF;
        // Textures and palette are the exception: they are not restored but requested as none, and
        // users must bind them again.
        r.textures[s] = nullptr;
    }
    r.texturePending = (1u << kStageCount) - 1;
    r.palette = nullptr;
    r.palettePending = 1;
    // The invalidation cleared the current fixed-function values and their world pointer, so the
    // sections are applied again to refill them, apart from the matrix pointer section.
    r.sections = kSectionAll & ~kSectionMatrixPointer;
    FlushAllStates();
    // The flush ignored the overrides and sent the requested values, so nothing remains for a
    // later flush to put back.
    std::memset(&d.overrides, 0, sizeof d.overrides);

    // What was pending before the reset is pending again. The values just sent now match the
    // shadow, so walking these bits later costs no second device call for them.
    std::memcpy(r.renderPending, saved.renderPending, sizeof r.renderPending);
    std::memcpy(r.stagePending, saved.stagePending, sizeof r.stagePending);
    std::memcpy(r.samplerPending, saved.samplerPending, sizeof r.samplerPending);
    r.texturePending = saved.texturePending;
    r.palettePending = saved.palettePending;
    r.sections = saved.sections;
}

} // namespace tz::graphics
