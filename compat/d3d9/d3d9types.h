/*
 * Supplies the values and records that the device, resource and renderer interfaces pass to each
 * other; it holds no state, and its few functions can be evaluated at compile time. Flags and many
 * state values are plain uint32_t constants, so they combine with | and travel through the generic
 * value argument of calls such as SetRenderState. Enumerations have fixed underlying types, so
 * their size does not depend on the compiler. The records have no default member initialisers: a
 * local one declared without {} holds indeterminate values until each member is set. Numbers and
 * member order follow the real interface, so neither may be rearranged for tidiness.
 */
#pragma once
// Headless Direct3D 9: the numeric values, records and result codes the graphics driver
// uses, with the values of the real interface. Only what the driver calls is here.

#include <cstdint>

using HRESULT = int32_t;
using D3DCOLOR = uint32_t;

// Puts the first letter in the lowest byte, so the code reads in letter order in little-endian
// memory. 'D','X','T','1' (0x44, 0x58, 0x54, 0x31) gives 0x31545844.
constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    // The step through uint8_t stops a signed char above 0x7F from sign-extending over the other
    // letters, and widening to uint32_t before the shift keeps the letter moved to bit 24 out of
    // signed overflow.
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// The value Direct3DCreate9 expects as its argument.
inline constexpr uint32_t D3D_SDK_VERSION = 32;

// Result codes.
inline constexpr HRESULT D3D_OK = 0;
inline constexpr HRESULT S_OK = 0;
// A success code although it is not S_OK: Failed(S_FALSE) is false. Code polling a query must
// compare with S_OK or S_FALSE, since Failed alone cannot tell "not yet" from "done".
inline constexpr HRESULT S_FALSE = 1;
// Written as an unsigned literal and converted, because the set top bit makes the signed value
// negative, which is what Failed tests.
inline constexpr HRESULT E_FAIL = int32_t(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = int32_t(0x8007000Eu);
inline constexpr HRESULT D3DERR_NOTFOUND = int32_t(0x88760866u);
inline constexpr HRESULT D3DERR_DEVICELOST = int32_t(0x88760868u);
inline constexpr HRESULT D3DERR_DEVICENOTRESET = int32_t(0x88760869u);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = int32_t(0x8876086Au);
// The low 16 bits hold the Direct3D error number: 0x8876086C carries 0x86C = 2156, and as a signed
// value it is -2005530516.
inline constexpr HRESULT D3DERR_INVALIDCALL = int32_t(0x8876086Cu);
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = int32_t(0x8876017Cu);
inline constexpr HRESULT D3DERR_WASSTILLDRAWING = int32_t(0x8876021Cu);
// Tests the sign alone, so zero and positive codes count as success. Comparing with D3D_OK instead
// would treat S_FALSE as an error.
constexpr bool Failed(HRESULT hr) { return hr < 0; }

// Formats.
using D3DFORMAT = uint32_t;
inline constexpr D3DFORMAT D3DFMT_UNKNOWN = 0;
inline constexpr D3DFORMAT D3DFMT_R8G8B8 = 20;
// Channel names run from the highest bits to the lowest, so the bytes in little-endian memory are
// blue, green, red, alpha. Opaque red is 0xFFFF0000, stored as 00 00 FF FF.
inline constexpr D3DFORMAT D3DFMT_A8R8G8B8 = 21;
// Same layout as A8R8G8B8, but the top byte carries no alpha and must not be read as such.
inline constexpr D3DFORMAT D3DFMT_X8R8G8B8 = 22;
inline constexpr D3DFORMAT D3DFMT_R5G6B5 = 23;
inline constexpr D3DFORMAT D3DFMT_X1R5G5B5 = 24;
inline constexpr D3DFORMAT D3DFMT_A1R5G5B5 = 25;
inline constexpr D3DFORMAT D3DFMT_A4R4G4B4 = 26;
inline constexpr D3DFORMAT D3DFMT_R3G3B2 = 27;
inline constexpr D3DFORMAT D3DFMT_A8 = 28;
inline constexpr D3DFORMAT D3DFMT_A8R3G3B2 = 29;
inline constexpr D3DFORMAT D3DFMT_X4R4G4B4 = 30;
inline constexpr D3DFORMAT D3DFMT_A2B10G10R10 = 31;
// Red and blue change places against A8R8G8B8: the bytes in memory are red, green, blue, alpha.
inline constexpr D3DFORMAT D3DFMT_A8B8G8R8 = 32;
inline constexpr D3DFORMAT D3DFMT_X8B8G8R8 = 33;
inline constexpr D3DFORMAT D3DFMT_G16R16 = 34;
inline constexpr D3DFORMAT D3DFMT_A2R10G10B10 = 35;
inline constexpr D3DFORMAT D3DFMT_A16B16G16R16 = 36;
inline constexpr D3DFORMAT D3DFMT_A8P8 = 40;
// Each texel is an index into a 256-entry palette, so its colour depends on the palette current at
// the draw and not on the texture's bytes alone.
inline constexpr D3DFORMAT D3DFMT_P8 = 41;
inline constexpr D3DFORMAT D3DFMT_L8 = 50;
inline constexpr D3DFORMAT D3DFMT_A8L8 = 51;
inline constexpr D3DFORMAT D3DFMT_A4L4 = 52;
// The U, V, W and Q channels are signed, for bump and normal data: they sample as -1 to 1 where
// the R, G, B and L formats of integers give 0 to 1.
inline constexpr D3DFORMAT D3DFMT_V8U8 = 60;
inline constexpr D3DFORMAT D3DFMT_L6V5U5 = 61;
inline constexpr D3DFORMAT D3DFMT_X8L8V8U8 = 62;
inline constexpr D3DFORMAT D3DFMT_Q8W8V8U8 = 63;
inline constexpr D3DFORMAT D3DFMT_V16U16 = 64;
inline constexpr D3DFORMAT D3DFMT_A2W10V10U10 = 67;
inline constexpr D3DFORMAT D3DFMT_UYVY = MakeFourCC('U', 'Y', 'V', 'Y');
inline constexpr D3DFORMAT D3DFMT_R8G8_B8G8 = MakeFourCC('R', 'G', 'B', 'G');
inline constexpr D3DFORMAT D3DFMT_YUY2 = MakeFourCC('Y', 'U', 'Y', '2');
inline constexpr D3DFORMAT D3DFMT_G8R8_G8B8 = MakeFourCC('G', 'R', 'G', 'B');
// Stored as blocks of 4 x 4 pixels, 8 bytes each here and 16 in DXT2 to DXT5. An 8 x 8 level is 4
// blocks, 32 bytes in DXT1 and 64 in DXT5; a 1 x 1 level still takes one whole block.
inline constexpr D3DFORMAT D3DFMT_DXT1 = MakeFourCC('D', 'X', 'T', '1');
// DXT2 has the block layout of DXT3, and DXT4 that of DXT5; the even-numbered ones mean colour
// already multiplied by alpha.
inline constexpr D3DFORMAT D3DFMT_DXT2 = MakeFourCC('D', 'X', 'T', '2');
inline constexpr D3DFORMAT D3DFMT_DXT3 = MakeFourCC('D', 'X', 'T', '3');
inline constexpr D3DFORMAT D3DFMT_DXT4 = MakeFourCC('D', 'X', 'T', '4');
inline constexpr D3DFORMAT D3DFMT_DXT5 = MakeFourCC('D', 'X', 'T', '5');
inline constexpr D3DFORMAT D3DFMT_D16_LOCKABLE = 70;
inline constexpr D3DFORMAT D3DFMT_D32 = 71;
inline constexpr D3DFORMAT D3DFMT_D15S1 = 73;
inline constexpr D3DFORMAT D3DFMT_D24S8 = 75;
inline constexpr D3DFORMAT D3DFMT_D24X8 = 77;
inline constexpr D3DFORMAT D3DFMT_D24X4S4 = 79;
inline constexpr D3DFORMAT D3DFMT_D16 = 80;
inline constexpr D3DFORMAT D3DFMT_L16 = 81;
inline constexpr D3DFORMAT D3DFMT_D32F_LOCKABLE = 82;
inline constexpr D3DFORMAT D3DFMT_D24FS8 = 83;
inline constexpr D3DFORMAT D3DFMT_VERTEXDATA = 100;
// Two bytes per index, so an index reaches at most 65535; INDEX32 takes four bytes.
inline constexpr D3DFORMAT D3DFMT_INDEX16 = 101;
inline constexpr D3DFORMAT D3DFMT_INDEX32 = 102;
inline constexpr D3DFORMAT D3DFMT_Q16W16V16U16 = 110;
// The letters of this code are not those of the constant's name, so a search of data for the name
// will not find it.
inline constexpr D3DFORMAT D3DFMT_MULTI2_ARGB8 = MakeFourCC('M', 'E', 'T', '1');
inline constexpr D3DFORMAT D3DFMT_R16F = 111;
inline constexpr D3DFORMAT D3DFMT_G16R16F = 112;
inline constexpr D3DFORMAT D3DFMT_A16B16G16R16F = 113;
inline constexpr D3DFORMAT D3DFMT_R32F = 114;
inline constexpr D3DFORMAT D3DFMT_G32R32F = 115;
inline constexpr D3DFORMAT D3DFMT_A32B32G32R32F = 116;
inline constexpr D3DFORMAT D3DFMT_CxV8U8 = 117;
// Depth formats a texture can be made of, to be drawn into as a depth surface and sampled
// (the depth in every channel).
inline constexpr D3DFORMAT D3DFMT_INTZ = MakeFourCC('I', 'N', 'T', 'Z');
inline constexpr D3DFORMAT D3DFMT_DF16 = MakeFourCC('D', 'F', '1', '6');
inline constexpr D3DFORMAT D3DFMT_DF24 = MakeFourCC('D', 'F', '2', '4');
inline constexpr D3DFORMAT D3DFMT_RAWZ = MakeFourCC('R', 'A', 'W', 'Z');
// A surface format the adapter lists when the depth-bounds test is on offer (render state
// D3DRS_ADAPTIVETESS_X set to it switches the test on, Z and W hold the bounds).
inline constexpr D3DFORMAT D3DFMT_NVDB = MakeFourCC('N', 'V', 'D', 'B');

// Render states.
enum D3DRENDERSTATETYPE : uint32_t
{
    // The numbering has gaps and ends at 209, so a table indexed directly by state needs 210
    // entries and has slots that belong to no state.
    D3DRS_ZENABLE = 7, D3DRS_FILLMODE = 8, D3DRS_SHADEMODE = 9, D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15, D3DRS_LASTPIXEL = 16, D3DRS_SRCBLEND = 19, D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22, D3DRS_ZFUNC = 23, D3DRS_ALPHAREF = 24, D3DRS_ALPHAFUNC = 25, D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27, D3DRS_FOGENABLE = 28, D3DRS_SPECULARENABLE = 29, D3DRS_FOGCOLOR = 34,
    // Fog start, end and density are floats passed as their bit pattern in the uint32_t value:
    // 1.0f goes in as 0x3F800000. A numeric conversion would pass 1, which reads back as a tiny
    // float. Point sizes and scales, the tween factor and the two depth biases work the same way.
    D3DRS_FOGTABLEMODE = 35, D3DRS_FOGSTART = 36, D3DRS_FOGEND = 37, D3DRS_FOGDENSITY = 38,
    D3DRS_RANGEFOGENABLE = 48, D3DRS_STENCILENABLE = 52, D3DRS_STENCILFAIL = 53, D3DRS_STENCILZFAIL = 54,
    D3DRS_STENCILPASS = 55, D3DRS_STENCILFUNC = 56, D3DRS_STENCILREF = 57, D3DRS_STENCILMASK = 58,
    // Only the ends of the run are named; the states between follow by addition, so coordinate set
    // 3 is 128 + 3 = 131.
    D3DRS_STENCILWRITEMASK = 59, D3DRS_TEXTUREFACTOR = 60, D3DRS_WRAP0 = 128, D3DRS_WRAP7 = 135,
    D3DRS_CLIPPING = 136, D3DRS_LIGHTING = 137, D3DRS_AMBIENT = 139, D3DRS_FOGVERTEXMODE = 140,
    D3DRS_COLORVERTEX = 141, D3DRS_LOCALVIEWER = 142, D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145, D3DRS_SPECULARMATERIALSOURCE = 146, D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148, D3DRS_VERTEXBLEND = 151, D3DRS_CLIPPLANEENABLE = 152,
    D3DRS_POINTSIZE = 154, D3DRS_POINTSIZE_MIN = 155, D3DRS_POINTSPRITEENABLE = 156,
    D3DRS_POINTSCALEENABLE = 157, D3DRS_POINTSCALE_A = 158, D3DRS_POINTSCALE_B = 159, D3DRS_POINTSCALE_C = 160,
    D3DRS_MULTISAMPLEANTIALIAS = 161, D3DRS_MULTISAMPLEMASK = 162, D3DRS_PATCHEDGESTYLE = 163,
    D3DRS_DEBUGMONITORTOKEN = 165, D3DRS_POINTSIZE_MAX = 166, D3DRS_INDEXEDVERTEXBLENDENABLE = 167,
    D3DRS_COLORWRITEENABLE = 168, D3DRS_TWEENFACTOR = 170, D3DRS_BLENDOP = 171, D3DRS_POSITIONDEGREE = 172,
    D3DRS_NORMALDEGREE = 173, D3DRS_SCISSORTESTENABLE = 174, D3DRS_SLOPESCALEDEPTHBIAS = 175,
    D3DRS_ANTIALIASEDLINEENABLE = 176, D3DRS_MINTESSELLATIONLEVEL = 178, D3DRS_MAXTESSELLATIONLEVEL = 179,
    D3DRS_ADAPTIVETESS_X = 180, D3DRS_ADAPTIVETESS_Y = 181, D3DRS_ADAPTIVETESS_Z = 182,
    D3DRS_ADAPTIVETESS_W = 183, D3DRS_ENABLEADAPTIVETESSELLATION = 184, D3DRS_TWOSIDEDSTENCILMODE = 185,
    // With two-sided stencil on, these apply to counter-clockwise triangles and the plain stencil
    // states to clockwise ones. Reference and masks have no second copy and serve both faces.
    D3DRS_CCW_STENCILFAIL = 186, D3DRS_CCW_STENCILZFAIL = 187, D3DRS_CCW_STENCILPASS = 188,
    // Targets 1 to 3 do not continue from target 0's 168: for target n above 0 the state is 189 +
    // n, so target 2 is 191.
    D3DRS_CCW_STENCILFUNC = 189, D3DRS_COLORWRITEENABLE1 = 190, D3DRS_COLORWRITEENABLE2 = 191,
    D3DRS_COLORWRITEENABLE3 = 192, D3DRS_BLENDFACTOR = 193, D3DRS_SRGBWRITEENABLE = 194, D3DRS_DEPTHBIAS = 195,
    // Sets 8 to 15 form a second run away from 128: set 10 is 198 + (10 - 8) = 200, not 138.
    D3DRS_WRAP8 = 198, D3DRS_WRAP15 = 205, D3DRS_SEPARATEALPHABLENDENABLE = 206, D3DRS_SRCBLENDALPHA = 207,
    D3DRS_DESTBLENDALPHA = 208, D3DRS_BLENDOPALPHA = 209,
};

// Values start at 1 and have gaps, with 32 the highest, so a table indexed by them needs 33
// entries per stage. The bump matrix, scale and offset values are floats passed as bits.
enum D3DTEXTURESTAGESTATETYPE : uint32_t
{
    D3DTSS_COLOROP = 1, D3DTSS_COLORARG1 = 2, D3DTSS_COLORARG2 = 3, D3DTSS_ALPHAOP = 4, D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6, D3DTSS_BUMPENVMAT00 = 7, D3DTSS_BUMPENVMAT01 = 8, D3DTSS_BUMPENVMAT10 = 9,
    D3DTSS_BUMPENVMAT11 = 10, D3DTSS_TEXCOORDINDEX = 11, D3DTSS_BUMPENVLSCALE = 22, D3DTSS_BUMPENVLOFFSET = 23,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24, D3DTSS_COLORARG0 = 26, D3DTSS_ALPHAARG0 = 27, D3DTSS_RESULTARG = 28,
    D3DTSS_CONSTANT = 32,
};

// The level-of-detail bias is a float passed as bits. The maximum mip level names the most
// detailed level that may be used, so raising it from 0 makes the picture coarser.
enum D3DSAMPLERSTATETYPE : uint32_t
{
    D3DSAMP_ADDRESSU = 1, D3DSAMP_ADDRESSV = 2, D3DSAMP_ADDRESSW = 3, D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5, D3DSAMP_MINFILTER = 6, D3DSAMP_MIPFILTER = 7, D3DSAMP_MIPMAPLODBIAS = 8,
    D3DSAMP_MAXMIPLEVEL = 9, D3DSAMP_MAXANISOTROPY = 10, D3DSAMP_SRGBTEXTURE = 11, D3DSAMP_ELEMENTINDEX = 12,
    D3DSAMP_DMAPOFFSET = 13,
};

// Vertex-stage samplers are numbered from here, far from the pixel stage's 0 to 15. Subtract 257
// before indexing a table with them: 258 is vertex sampler 1.
inline constexpr uint32_t D3DVERTEXTEXTURESAMPLER0 = 257;
// NONE as the mip filter turns mip mapping off, so only one level is sampled.
inline constexpr uint32_t D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2, D3DTEXF_ANISOTROPIC = 3;

// Vertex declarations.
enum D3DDECLTYPE : uint8_t
{
    // The float types take 4 x (value + 1) bytes: FLOAT3 is 4 x 3 = 12. Components an element
    // lacks reach the shader as 0 for y and z and 1 for w.
    D3DDECLTYPE_FLOAT1 = 0, D3DDECLTYPE_FLOAT2 = 1, D3DDECLTYPE_FLOAT3 = 2, D3DDECLTYPE_FLOAT4 = 3,
    // D3DCOLOR scales its bytes to 0 to 1 and delivers red first although blue is lowest in
    // memory; UBYTE4 delivers the raw numbers 0 to 255, as bone indices need.
    D3DDECLTYPE_D3DCOLOR = 4, D3DDECLTYPE_UBYTE4 = 5, D3DDECLTYPE_SHORT2 = 6, D3DDECLTYPE_SHORT4 = 7,
    D3DDECLTYPE_UBYTE4N = 8, D3DDECLTYPE_SHORT2N = 9, D3DDECLTYPE_SHORT4N = 10, D3DDECLTYPE_USHORT2N = 11,
    D3DDECLTYPE_USHORT4N = 12, D3DDECLTYPE_UDEC3 = 13, D3DDECLTYPE_DEC3N = 14, D3DDECLTYPE_FLOAT16_2 = 15,
    // UNUSED marks the end element, which by convention has Stream 0xFF. Code walking an element
    // array relies on it, as no length is passed to CreateVertexDeclaration.
    D3DDECLTYPE_FLOAT16_4 = 16, D3DDECLTYPE_UNUSED = 17,
};
enum D3DDECLUSAGE : uint8_t
{
    D3DDECLUSAGE_POSITION = 0, D3DDECLUSAGE_BLENDWEIGHT = 1, D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3, D3DDECLUSAGE_PSIZE = 4, D3DDECLUSAGE_TEXCOORD = 5, D3DDECLUSAGE_TANGENT = 6,
    D3DDECLUSAGE_BINORMAL = 7, D3DDECLUSAGE_TESSFACTOR = 8, D3DDECLUSAGE_POSITIONT = 9, D3DDECLUSAGE_COLOR = 10,
    D3DDECLUSAGE_FOG = 11, D3DDECLUSAGE_DEPTH = 12, D3DDECLUSAGE_SAMPLE = 13,
};
inline constexpr uint8_t D3DDECLMETHOD_DEFAULT = 0;

// One vertex component: where it lies (Stream, byte Offset) and which shader input it feeds (Usage
// with UsageIndex). A FLOAT3 position at 0, a FLOAT3 normal at 12 and a FLOAT2 texture coordinate
// at 24 make a 32-byte vertex.
struct D3DVERTEXELEMENT9
{
    uint16_t Stream;
    uint16_t Offset;
    uint8_t Type;
    uint8_t Method;
    uint8_t Usage;
    uint8_t UsageIndex;
};
// Two 16-bit and four 8-bit members leave no padding, so element arrays can be copied and compared
// as bytes.
static_assert(sizeof(D3DVERTEXELEMENT9) == 8);

// Declaration-type capabilities.
inline constexpr uint32_t D3DDTCAPS_UBYTE4 = 0x1, D3DDTCAPS_UBYTE4N = 0x2, D3DDTCAPS_SHORT2N = 0x4,
                          D3DDTCAPS_SHORT4N = 0x8, D3DDTCAPS_USHORT2N = 0x10, D3DDTCAPS_USHORT4N = 0x20,
                          D3DDTCAPS_UDEC3 = 0x40, D3DDTCAPS_DEC3N = 0x80, D3DDTCAPS_FLOAT16_2 = 0x100,
                          D3DDTCAPS_FLOAT16_4 = 0x200;

// Usages, pools, locks.
inline constexpr uint32_t D3DUSAGE_RENDERTARGET = 0x1, D3DUSAGE_DEPTHSTENCIL = 0x2, D3DUSAGE_WRITEONLY = 0x8,
                          D3DUSAGE_DYNAMIC = 0x200, D3DUSAGE_AUTOGENMIPMAP = 0x400,
                          D3DUSAGE_QUERY_FILTER = 0x20000, D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING = 0x80000;
// The pool decides a resource's life and access: default-pool resources must be released before a
// Reset, and system-memory ones serve as the source of UpdateSurface and UpdateTexture.
enum D3DPOOL : uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };
// For dynamic buffers, NOOVERWRITE promises not to touch data that earlier draws may still read,
// and DISCARD gives up the old contents. The usual pattern appends with the first and switches to
// the second when the buffer is full.
inline constexpr uint32_t D3DLOCK_READONLY = 0x10, D3DLOCK_NOSYSLOCK = 0x800, D3DLOCK_NOOVERWRITE = 0x1000,
                          D3DLOCK_DISCARD = 0x2000;

enum D3DRESOURCETYPE : uint32_t
{
    D3DRTYPE_SURFACE = 1, D3DRTYPE_VOLUME = 2, D3DRTYPE_TEXTURE = 3, D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5, D3DRTYPE_VERTEXBUFFER = 6, D3DRTYPE_INDEXBUFFER = 7,
};
// Queries: event queries, and occlusion queries on a drawing back end. GetData answers
// S_FALSE until the device has reached the point where the query's end was issued.
enum D3DQUERYTYPE : uint32_t { D3DQUERYTYPE_EVENT = 8, D3DQUERYTYPE_OCCLUSION = 9 };
// An event query is issued with END alone; an occlusion query needs BEGIN before its draws and END
// after them.
inline constexpr uint32_t D3DISSUE_END = 1, D3DISSUE_BEGIN = 2;
inline constexpr uint32_t D3DGETDATA_FLUSH = 1;
// State blocks: D3DSBT_ALL records every state the device keeps but its render targets and
// depth-stencil surface (the two other kinds are not offered).
enum D3DSTATEBLOCKTYPE : uint32_t { D3DSBT_ALL = 1, D3DSBT_PIXELSTATE = 2, D3DSBT_VERTEXSTATE = 3 };
using BOOL = int32_t;

enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };
// Only face 0 is named. The rest follow as 1 to 5: negative X, positive Y, negative Y, positive Z,
// negative Z.
enum D3DCUBEMAP_FACES : uint32_t { D3DCUBEMAP_FACE_POSITIVE_X = 0 };
// Draw calls count primitives, not vertices. For n primitives a triangle list reads 3n vertices, a
// strip or fan n + 2, a line list 2n and a line strip n + 1: 4 triangles take 12 as a list and 6
// as a strip.
enum D3DPRIMITIVETYPE : uint32_t
{
    D3DPT_POINTLIST = 1, D3DPT_LINELIST = 2, D3DPT_LINESTRIP = 3, D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5, D3DPT_TRIANGLEFAN = 6,
};
enum D3DMULTISAMPLE_TYPE : uint32_t { D3DMULTISAMPLE_NONE = 0 };
enum D3DSWAPEFFECT : uint32_t { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };
enum D3DBACKBUFFER_TYPE : uint32_t { D3DBACKBUFFER_TYPE_MONO = 0 };

inline constexpr uint32_t D3DCLEAR_TARGET = 0x1, D3DCLEAR_ZBUFFER = 0x2, D3DCLEAR_STENCIL = 0x4;
// Red is the lowest bit here, unlike D3DCOLOR where blue is lowest. 0xF writes all four channels
// and 0 none.
inline constexpr uint32_t D3DCOLORWRITEENABLE_RED = 0x1, D3DCOLORWRITEENABLE_GREEN = 0x2, D3DCOLORWRITEENABLE_BLUE = 0x4,
                          D3DCOLORWRITEENABLE_ALPHA = 0x8;
inline constexpr uint32_t D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
// DEFAULT, though zero, still waits for the display as ONE does; presenting without waiting needs
// IMMEDIATE.
inline constexpr uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0, D3DPRESENT_INTERVAL_ONE = 1,
                          D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
// The three vertex-processing bits exclude one another, and a creation call names one of them.
inline constexpr uint32_t D3DCREATE_MULTITHREADED = 0x4, D3DCREATE_PUREDEVICE = 0x10,
                          D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20, D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40,
                          D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;
inline constexpr uint32_t D3DADAPTER_DEFAULT = 0;

// Capability bits.
inline constexpr uint32_t D3DCAPS2_CANAUTOGENMIPMAP = 0x40000000;
// The pure-device capability bit differs from the creation flag of similar name (0x10), so the two
// cannot stand in for each other.
inline constexpr uint32_t D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000, D3DDEVCAPS_PUREDEVICE = 0x100000;
inline constexpr uint32_t D3DDEVCAPS2_STREAMOFFSET = 0x1;
// Stream frequency settings: geometry drawn n times (stream 0) and per-instance data.
inline constexpr uint32_t D3DSTREAMSOURCE_INDEXEDDATA = 0x40000000u;
// The two flags use the top bits, leaving the low 30 for the count. To draw 100 instances, stream
// 0 gets 0x40000064 and the per-instance stream 0x80000001.
inline constexpr uint32_t D3DSTREAMSOURCE_INSTANCEDATA = 0x80000000u;
inline constexpr uint32_t D3DPMISCCAPS_PERSTAGECONSTANT = 0x8000;
inline constexpr uint32_t D3DPMISCCAPS_SEPARATEALPHABLEND = 0x20000;
// Texture capabilities: power-of-two sizes only, and non-power-of-two sizes allowed with
// conditions (no wrap, no mip maps) where POW2 is also set.
inline constexpr uint32_t D3DPTEXTURECAPS_POW2 = 0x2, D3DPTEXTURECAPS_NONPOW2CONDITIONAL = 0x100;
inline constexpr uint32_t D3DPRASTERCAPS_FOGTABLE = 0x100, D3DPRASTERCAPS_WFOG = 0x100000;
// A blend capability bit is 1 shifted by the D3DBLEND_ value less one: SRCALPHA is 5, and 1 << 4 =
// 0x10.
inline constexpr uint32_t D3DPBLENDCAPS_ONE = 0x2, D3DPBLENDCAPS_SRCALPHA = 0x10;

// Version 3.0 gives 0xFFFF0300. Versions of one kind compare in order as plain numbers, but the
// high word tells pixel from vertex shaders, so the kinds must not be compared. A minor above 255
// would spill into the major byte.
constexpr uint32_t D3DPS_VERSION(uint32_t major, uint32_t minor) { return 0xFFFF0000u | major << 8 | minor; }
constexpr uint32_t D3DVS_VERSION(uint32_t major, uint32_t minor) { return 0xFFFE0000u | major << 8 | minor; }

// Render-state values: blend factors and operations, comparisons, stencil operations, fill
// and cull modes, texture addressing.
inline constexpr uint32_t D3DBLEND_ZERO = 1, D3DBLEND_ONE = 2, D3DBLEND_SRCCOLOR = 3, D3DBLEND_INVSRCCOLOR = 4,
                          D3DBLEND_SRCALPHA = 5, D3DBLEND_INVSRCALPHA = 6, D3DBLEND_DESTALPHA = 7,
                          D3DBLEND_INVDESTALPHA = 8, D3DBLEND_DESTCOLOR = 9, D3DBLEND_INVDESTCOLOR = 10;
// SUBTRACT is source minus destination and REVSUBTRACT the opposite; MIN and MAX ignore the blend
// factors.
inline constexpr uint32_t D3DBLENDOP_ADD = 1, D3DBLENDOP_SUBTRACT = 2, D3DBLENDOP_REVSUBTRACT = 3,
                          D3DBLENDOP_MIN = 4, D3DBLENDOP_MAX = 5;
// Less one, the value is a bit mask of passing outcomes: 1 less, 2 equal, 4 greater. LESSEQUAL is
// 4, and 4 - 1 = 3 = less or equal. Vulkan's compare operations use that same 0 to 7 order.
inline constexpr uint32_t D3DCMP_NEVER = 1, D3DCMP_LESS = 2, D3DCMP_EQUAL = 3, D3DCMP_LESSEQUAL = 4,
                          D3DCMP_GREATER = 5, D3DCMP_NOTEQUAL = 6, D3DCMP_GREATEREQUAL = 7, D3DCMP_ALWAYS = 8;
// The SAT forms stop at the ends and the plain ones wrap: from 255 in an 8-bit stencil, INCRSAT
// stays at 255 and INCR goes to 0.
inline constexpr uint32_t D3DSTENCILOP_KEEP = 1, D3DSTENCILOP_ZERO = 2, D3DSTENCILOP_REPLACE = 3,
                          D3DSTENCILOP_INCRSAT = 4, D3DSTENCILOP_DECRSAT = 5, D3DSTENCILOP_INVERT = 6,
                          D3DSTENCILOP_INCR = 7, D3DSTENCILOP_DECR = 8;
inline constexpr uint32_t D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3;
// Names the winding that is thrown away, not the front face: CCW keeps clockwise triangles.
inline constexpr uint32_t D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3;
inline constexpr uint32_t D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3;

struct D3DVSHADERCAPS2_0 { uint32_t Caps; int32_t DynamicFlowControlDepth, NumTemps, StaticFlowControlDepth; };
struct D3DPSHADERCAPS2_0
{
    uint32_t Caps;
    int32_t DynamicFlowControlDepth, NumTemps, StaticFlowControlDepth, NumInstructionSlots;
};

struct D3DCAPS9
{
    uint32_t DeviceType, AdapterOrdinal, Caps, Caps2, Caps3, PresentationIntervals, CursorCaps, DevCaps,
        PrimitiveMiscCaps, RasterCaps, ZCmpCaps, SrcBlendCaps, DestBlendCaps, AlphaCmpCaps, ShadeCaps, TextureCaps,
        TextureFilterCaps, CubeTextureFilterCaps, VolumeTextureFilterCaps, TextureAddressCaps,
        VolumeTextureAddressCaps, LineCaps, MaxTextureWidth, MaxTextureHeight, MaxVolumeExtent, MaxTextureRepeat,
        MaxTextureAspectRatio, MaxAnisotropy;
    float MaxVertexW, GuardBandLeft, GuardBandTop, GuardBandRight, GuardBandBottom, ExtentsAdjust;
    uint32_t StencilCaps, FVFCaps, TextureOpCaps, MaxTextureBlendStages, MaxSimultaneousTextures,
        VertexProcessingCaps, MaxActiveLights, MaxUserClipPlanes, MaxVertexBlendMatrices,
        MaxVertexBlendMatrixIndex;
    float MaxPointSize;
    uint32_t MaxPrimitiveCount, MaxVertexIndex, MaxStreams, MaxStreamStride, VertexShaderVersion,
        MaxVertexShaderConst, PixelShaderVersion;
    float PixelShader1xMaxValue;
    uint32_t DevCaps2;
    float MaxNpatchTessellationLevel;
    uint32_t Reserved5, MasterAdapterOrdinal, AdapterOrdinalInGroup, NumberOfAdaptersInGroup, DeclTypes,
        NumSimultaneousRTs, StretchRectFilterCaps;
    D3DVSHADERCAPS2_0 VS20Caps;
    D3DPSHADERCAPS2_0 PS20Caps;
    uint32_t VertexTextureFilterCaps, MaxVShaderInstructionsExecuted, MaxPShaderInstructionsExecuted,
        MaxVertexShader30InstructionSlots, MaxPixelShader30InstructionSlots;
};
// 76 members of four bytes, counting the 4 and 5 inside the two nested records. The check catches
// an added or dropped member, but not two swapped ones.
static_assert(sizeof(D3DCAPS9) == 304);

struct D3DDISPLAYMODE
{
    uint32_t Width, Height, RefreshRate;
    D3DFORMAT Format;
};

// On a 64-bit build seven 4-byte members precede the window pointer, so four bytes of padding
// follow SwapEffect; comparing two of these as raw bytes would compare the padding too.
struct D3DPRESENT_PARAMETERS
{
    uint32_t BackBufferWidth, BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    uint32_t BackBufferCount;
    uint32_t MultiSampleType, MultiSampleQuality;
    uint32_t SwapEffect;
    void* hDeviceWindow;
    int32_t Windowed;
    int32_t EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    uint32_t Flags, FullScreen_RefreshRateInHz, PresentationInterval;
};

struct D3DDEVICE_CREATION_PARAMETERS
{
    uint32_t AdapterOrdinal;
    uint32_t DeviceType;
    void* hFocusWindow;
    uint32_t BehaviorFlags;
};

struct D3DADAPTER_IDENTIFIER9
{
    char Driver[512];
    char Description[512];
    char DeviceName[32];
    // Four 16-bit parts packed from the top down: product, version, subversion and build.
    int64_t DriverVersion;
    uint32_t VendorId, DeviceId, SubSysId, Revision;
    uint8_t DeviceIdentifier[16];
    uint32_t WHQLLevel;
};

// One 16-bit level per input level and channel.
struct D3DGAMMARAMP
{
    // An unchanged picture needs entry i = i x 257, so that 255 reaches 65535; i x 256 would stop
    // at 65280 and dim white slightly.
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
};

struct D3DVIEWPORT9
{
    uint32_t X, Y, Width, Height;
    float MinZ, MaxZ;
};

struct D3DRECT { int32_t x1, y1, x2, y2; };
// Right and bottom lie just outside: {0, 0, 640, 480} is 640 x 480 pixels, the last at (639, 479).
// Width is right - left with nothing added.
struct RECT { int32_t left, top, right, bottom; };
// The depth range comes last, after Right and Bottom, so a positional initialiser must not group
// the three minimums first.
struct D3DBOX { uint32_t Left, Top, Right, Bottom, Front, Back; };
// Pitch is the byte distance between rows and may exceed the row's pixels, so step by Pitch and
// not by width. In block formats one step covers a row of blocks, four pixel rows.
struct D3DLOCKED_RECT { int32_t Pitch; void* pBits; };
// A texel lies at z x SlicePitch + y x RowPitch + x x texel size from pBits, counted in bytes.
struct D3DLOCKED_BOX { int32_t RowPitch, SlicePitch; void* pBits; };
// Red comes first in memory, the reverse of D3DCOLOR, so entries cannot be copied over as colours;
// for palettized textures peFlags carries alpha.
struct PALETTEENTRY { uint8_t peRed, peGreen, peBlue, peFlags; };
// Indexed row then column, for row vectors multiplied from the left: a translation sits in m[3][0]
// to m[3][2].
struct D3DMATRIX { float m[4][4]; };

// The fixed-function vertex stage: transforms, the material and the lights.
enum D3DTRANSFORMSTATETYPE : uint32_t
{
    // Texture transforms run without gaps, so stage 3 is 16 + 3 = 19. A table indexed directly by
    // state would need 257 entries because WORLD is 256.
    D3DTS_VIEW = 2, D3DTS_PROJECTION = 3, D3DTS_TEXTURE0 = 16, D3DTS_TEXTURE7 = 23, D3DTS_WORLD = 256,
};
struct D3DVECTOR { float x, y, z; };
struct D3DCOLORVALUE { float r, g, b, a; };
struct D3DMATERIAL9 { D3DCOLORVALUE Diffuse, Ambient, Specular, Emissive; float Power; };
enum D3DLIGHTTYPE : uint32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };
struct D3DLIGHT9
{
    D3DLIGHTTYPE Type;
    D3DCOLORVALUE Diffuse, Specular, Ambient;
    D3DVECTOR Position, Direction;
    // Light fades as 1 / (Attenuation0 + Attenuation1 x d + Attenuation2 x d x d) and ends at
    // Range: with 1, 0 and 0.25 at distance 2 it is 1 / 2. Theta and Phi are the full inner and
    // outer cone angles of a spot light, in radians.
    float Range, Falloff, Attenuation0, Attenuation1, Attenuation2, Theta, Phi;
};
// Texture coordinate generation (D3DTSS_TEXCOORDINDEX high word) and transform flags.
inline constexpr uint32_t D3DTSS_TCI_PASSTHRU = 0x00000;
inline constexpr uint32_t D3DTSS_TCI_CAMERASPACENORMAL = 0x10000;
// Combined with a coordinate set number in the low word: 0x20001 is the camera-space position with
// set 1. Mask the two halves apart before using either.
inline constexpr uint32_t D3DTSS_TCI_CAMERASPACEPOSITION = 0x20000;
inline constexpr uint32_t D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000;
inline constexpr uint32_t D3DTSS_TCI_SPHEREMAP = 0x40000;
// PROJECTED is a flag added to a count: COUNT3 | PROJECTED = 259 divides the first two coordinates
// by the third. Comparing the whole value with COUNT3 would miss it.
inline constexpr uint32_t D3DTTFF_DISABLE = 0, D3DTTFF_COUNT1 = 1, D3DTTFF_COUNT2 = 2, D3DTTFF_COUNT3 = 3,
                          D3DTTFF_COUNT4 = 4, D3DTTFF_PROJECTED = 256;
// Fog modes and colour sources of the lighting.
inline constexpr uint32_t D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3;
inline constexpr uint32_t D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2;

struct D3DSURFACE_DESC
{
    D3DFORMAT Format;
    uint32_t Type, Usage, Pool, MultiSampleType, MultiSampleQuality, Width, Height;
};
struct D3DVERTEXBUFFER_DESC { D3DFORMAT Format; uint32_t Type, Usage, Pool, Size, FVF; };
// Size is in bytes: 600 bytes hold 300 indices in INDEX16 and 150 in INDEX32.
struct D3DINDEXBUFFER_DESC { D3DFORMAT Format; uint32_t Type, Usage, Pool, Size; };
