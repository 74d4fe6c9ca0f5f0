/*
 * Supplies the shader texts as string constants and lists them in two tables indexed by program
 * slot. The vertex texts turn a 2D position into clip space with one dot product per row. Each has
 * a batched twin that takes its rows and colour transform from a table entry instead of fixed
 * registers. The transform travels to the pixel stage as interpolated values, so shapes in one
 * draw can differ in it. The macros hold the declarations both stages must agree on; the texts
 * differ only in inputs and colour arithmetic.
 */
#include "ui/flash/host/renderer/FlashShaders.h"

namespace FlashRenderer {
namespace {

// Semantics here must match the parameters in FLASH_PS_IN, or the stages no longer link. mul and
// add stay constant across a shape because all its vertices read the same registers.
#define FLASH_VS_OUT                                                                                              \
    "struct VSOut { float4 pos : POSITION; float4 colour : COLOR0; float4 factor : COLOR1;\n"                     \
    "  float2 uv0 : TEXCOORD0; float2 uv1 : TEXCOORD1; float4 mul : TEXCOORD2; float4 add : TEXCOORD3; };\n"

// The size and start of skin are written as literals and must follow kBatchSize,
// kBatchEntryRegisters and kSkinRegister: 27 x 9 = 243 registers from c12, so the last is c254,
// just inside the 256 of shader model 3.
#define FLASH_VS_CONSTANTS                                                                                        \
    "float4 colour : register(c1);\nfloat4 cxmul : register(c2);\nfloat4 cxadd : register(c3);\n"                \
    "float4 texgen[4] : register(c4);\nfloat4 mvp[4] : register(c8);\nfloat4 skin[243] : register(c12);\n"

// Applies the colour transform to c1 here, so it pairs with a pixel program that returns the
// colour untouched; one that multiplies by mul again would transform it twice.
const char kVsPosition[] =
    FLASH_VS_OUT FLASH_VS_CONSTANTS
    "VSOut main(float4 position : POSITION)\n{\n  VSOut o;\n"
    "  float4 p = float4(position.xy, 0.0, 1.0);\n"
    "  o.pos = float4(dot(p, mvp[0]), dot(p, mvp[1]), dot(p, mvp[2]), dot(p, mvp[3]));\n"
    "  o.mul = cxmul;\n  o.add = cxadd;\n"
    "  o.uv0 = float2(dot(p, texgen[0]), dot(p, texgen[1]));\n"
    "  o.uv1 = float2(dot(p, texgen[2]), dot(p, texgen[3]));\n"
    "  o.colour = colour * o.mul + o.add;\n  o.factor = float4(1.0, 1.0, 1.0, 1.0);\n"
    "  return o;\n}\n";
// Takes its texture coordinates from the vertex, so texgen is not read. The vertex colour goes on
// untransformed and the pixel program must apply mul and add.
const char kVsTexCoord[] =
    FLASH_VS_OUT FLASH_VS_CONSTANTS
    "VSOut main(float4 position : POSITION, float2 uv : TEXCOORD0, float4 vcolour : COLOR0)\n{\n  VSOut o;\n"
    "  float4 p = float4(position.xy, 0.0, 1.0);\n"
    "  o.pos = float4(dot(p, mvp[0]), dot(p, mvp[1]), dot(p, mvp[2]), dot(p, mvp[3]));\n"
    "  o.mul = cxmul;\n  o.add = cxadd;\n"
    "  o.uv0 = uv;\n  o.uv1 = uv;\n"
    "  o.colour = vcolour;\n  o.factor = float4(1.0, 1.0, 1.0, 1.0);\n"
    "  return o;\n}\n";
// The byte in batch.x is already a register offset (entry 26 gives 26 x 9 = 234, which still fits
// a byte). Adding 0.5 before the truncation keeps a value a hair below a whole number from picking
// the register before. An entry holds one pair of generator rows, so uv1 can only repeat uv0.
const char kVsBatchColourFactor[] =
    FLASH_VS_OUT FLASH_VS_CONSTANTS
    "VSOut main(float4 position : POSITION, float4 vcolour : COLOR0, float4 vfactor : COLOR1, float4 batch : BINORMAL)\n{\n  VSOut o;\n"
    "  int i = int(batch.x + 0.5);\n"
    "  float4 p = float4(position.xy, 0.0, 1.0);\n"
    "  o.pos = float4(dot(p, skin[i + 5]), dot(p, skin[i + 6]), dot(p, skin[i + 7]), dot(p, skin[i + 8]));\n"
    "  o.mul = skin[i];\n  o.add = skin[i + 1];\n"
    "  o.uv0 = float2(dot(p, skin[i + 2]), dot(p, skin[i + 3]));\n  o.uv1 = o.uv0;\n"
    "  o.colour = vcolour;\n  o.factor = vfactor;\n"
    "  return o;\n}\n";
// Unlike its batched twin it has two separate generators, c4-c5 and c6-c7, which a fill blending
// two differently placed textures needs.
const char kVsColourFactor[] =
    FLASH_VS_OUT FLASH_VS_CONSTANTS
    "VSOut main(float4 position : POSITION, float4 vcolour : COLOR0, float4 vfactor : COLOR1)\n{\n  VSOut o;\n"
    "  float4 p = float4(position.xy, 0.0, 1.0);\n"
    "  o.pos = float4(dot(p, mvp[0]), dot(p, mvp[1]), dot(p, mvp[2]), dot(p, mvp[3]));\n"
    "  o.mul = cxmul;\n  o.add = cxadd;\n"
    "  o.uv0 = float2(dot(p, texgen[0]), dot(p, texgen[1]));\n"
    "  o.uv1 = float2(dot(p, texgen[2]), dot(p, texgen[3]));\n"
    "  o.colour = vcolour;\n  o.factor = vfactor;\n"
    "  return o;\n}\n";
// colour is c1, one register for the whole draw, so solid shapes of different colours can share a
// batch only when each carries its colour in its own mul and add.
const char kVsBatchPosition[] =
    FLASH_VS_OUT FLASH_VS_CONSTANTS
    "VSOut main(float4 position : POSITION, float4 batch : BINORMAL)\n{\n  VSOut o;\n"
    "  int i = int(batch.x + 0.5);\n"
    "  float4 p = float4(position.xy, 0.0, 1.0);\n"
    "  o.pos = float4(dot(p, skin[i + 5]), dot(p, skin[i + 6]), dot(p, skin[i + 7]), dot(p, skin[i + 8]));\n"
    "  o.mul = skin[i];\n  o.add = skin[i + 1];\n"
    "  o.uv0 = float2(dot(p, skin[i + 2]), dot(p, skin[i + 3]));\n  o.uv1 = o.uv0;\n"
    "  o.colour = colour * o.mul + o.add;\n  o.factor = float4(1.0, 1.0, 1.0, 1.0);\n"
    "  return o;\n}\n";
// Only the position rows and the colour transform come from the entry; its generator rows are
// ignored because the vertex brings uv.
const char kVsBatchTexCoord[] =
    FLASH_VS_OUT FLASH_VS_CONSTANTS
    "VSOut main(float4 position : POSITION, float2 uv : TEXCOORD0, float4 vcolour : COLOR0, float4 batch : BINORMAL)\n{\n  VSOut o;\n"
    "  int i = int(batch.x + 0.5);\n"
    "  float4 p = float4(position.xy, 0.0, 1.0);\n"
    "  o.pos = float4(dot(p, skin[i + 5]), dot(p, skin[i + 6]), dot(p, skin[i + 7]), dot(p, skin[i + 8]));\n"
    "  o.mul = skin[i];\n  o.add = skin[i + 1];\n"
    "  o.uv0 = uv;\n  o.uv1 = uv;\n"
    "  o.colour = vcolour;\n  o.factor = float4(1.0, 1.0, 1.0, 1.0);\n"
    "  return o;\n}\n";

// Ends with the opening brace of main, so each text below supplies the rest of the body and the
// closing brace.
#define FLASH_PS_IN                                                                                               \
    "sampler2D tex0 : register(s0);\nsampler2D tex1 : register(s1);\nsampler2D tex_y : register(s3);\n"           \
    "sampler2D tex_u : register(s4);\nsampler2D tex_v : register(s5);\nsampler2D tex_a : register(s6);\n"         \
    "float4 main(float4 colour : COLOR0, float4 factor : COLOR1, float2 uv0 : TEXCOORD0, float2 uv1 : TEXCOORD1,\n" \
    "  float4 mul : TEXCOORD2, float4 add : TEXCOORD3) : COLOR0\n{\n"

const char kPsColour[] =
    FLASH_PS_IN
    "  float4 c = colour;\n"
    "  return c;\n}\n";
const char kPsTexture[] =
    FLASH_PS_IN
    "  float4 c = tex2D(tex0, uv0) * mul + add;\n"
    "  return c;\n}\n";
// Fades towards white by alpha, since white leaves the target unchanged when it is multiplied in
// or the smaller value is kept. Red 0.2 at alpha 0.25 becomes 1 + (0.2 - 1) x 0.25 = 0.8.
const char kPsTextureMultiply[] =
    FLASH_PS_IN
    "  float4 c = tex2D(tex0, uv0) * mul + add;\n"
    "  return lerp(float4(1.0, 1.0, 1.0, 1.0), c, c.a);\n}\n";
// The texture gives coverage only. It scales alpha after the transform, so an added alpha cannot
// show outside the glyph.
const char kPsGlyph[] =
    FLASH_PS_IN
    "  float4 c = colour * mul + add;\n  c.a *= tex2D(tex0, uv0).a;\n"
    "  return c;\n}\n";
// Each plane is read from its texture's alpha channel. With u and v at 128, a y of 16 gives 0 and
// a y of 235 gives 1.164 x 219 / 255, about 1.
const char kPsYuv[] =
    FLASH_PS_IN
    "  float y = tex2D(tex_y, uv0).a - 16.0 / 255.0;\n  float u = tex2D(tex_u, uv0).a - 128.0 / 255.0;\n  float v = tex2D(tex_v, uv0).a - 128.0 / 255.0;\n  float4 c = float4(1.164 * y + 1.596 * v, 1.164 * y - 0.392 * u - 0.813 * v, 1.164 * y + 2.017 * u, 1.0);\n  c = c * mul + add;\n"
    "  return c;\n}\n";
const char kPsYuvMultiply[] =
    FLASH_PS_IN
    "  float y = tex2D(tex_y, uv0).a - 16.0 / 255.0;\n  float u = tex2D(tex_u, uv0).a - 128.0 / 255.0;\n  float v = tex2D(tex_v, uv0).a - 128.0 / 255.0;\n  float4 c = float4(1.164 * y + 1.596 * v, 1.164 * y - 0.392 * u - 0.813 * v, 1.164 * y + 2.017 * u, 1.0);\n  c = c * mul + add;\n"
    "  return lerp(float4(1.0, 1.0, 1.0, 1.0), c, c.a);\n}\n";
// The fourth plane replaces the constant alpha of 1 and passes through mul and add like the
// colours.
const char kPsYuva[] =
    FLASH_PS_IN
    "  float y = tex2D(tex_y, uv0).a - 16.0 / 255.0;\n  float u = tex2D(tex_u, uv0).a - 128.0 / 255.0;\n  float v = tex2D(tex_v, uv0).a - 128.0 / 255.0;\n  float4 c = float4(1.164 * y + 1.596 * v, 1.164 * y - 0.392 * u - 0.813 * v, 1.164 * y + 2.017 * u, tex2D(tex_a, uv0).a);\n  c = c * mul + add;\n"
    "  return c;\n}\n";
const char kPsYuvaMultiply[] =
    FLASH_PS_IN
    "  float y = tex2D(tex_y, uv0).a - 16.0 / 255.0;\n  float u = tex2D(tex_u, uv0).a - 128.0 / 255.0;\n  float v = tex2D(tex_v, uv0).a - 128.0 / 255.0;\n  float4 c = float4(1.164 * y + 1.596 * v, 1.164 * y - 0.392 * u - 0.813 * v, 1.164 * y + 2.017 * u, tex2D(tex_a, uv0).a);\n  c = c * mul + add;\n"
    "  return lerp(float4(1.0, 1.0, 1.0, 1.0), c, c.a);\n}\n";
const char kPsGouraudFactor[] =
    FLASH_PS_IN
    "  float4 c = colour * mul + add;\n  c.a *= factor.a;\n"
    "  return c;\n}\n";
const char kPsGouraud[] =
    FLASH_PS_IN
    "  float4 c = colour * mul + add;\n"
    "  return c;\n}\n";
// factor.b chooses between the vertex colour (0) and the texture (1); factor.a scales alpha after
// the transform.
const char kPsGouraudTexture[] =
    FLASH_PS_IN
    "  float4 c = lerp(colour, tex2D(tex0, uv0), factor.b) * mul + add;\n  c.a *= factor.a;\n"
    "  return c;\n}\n";
// factor.b at 1 shows tex0 and at 0 tex1. Neither the vertex colour nor factor.a is read.
const char kPsGouraudTwoTextures[] =
    FLASH_PS_IN
    "  float4 c = lerp(tex2D(tex1, uv1), tex2D(tex0, uv0), factor.b) * mul + add;\n"
    "  return c;\n}\n";
// The multiply forms of slots 10 to 13 sit four slots later, in 14 to 17. Alpha is scaled before
// the fade, so a factor of 0 yields white and leaves the target as it was.
const char kPsGouraudFactorMultiply[] =
    FLASH_PS_IN
    "  float4 c = colour * mul + add;\n  c.a *= factor.a;\n"
    "  return lerp(float4(1.0, 1.0, 1.0, 1.0), c, c.a);\n}\n";
const char kPsGouraudMultiply[] =
    FLASH_PS_IN
    "  float4 c = colour * mul + add;\n"
    "  return lerp(float4(1.0, 1.0, 1.0, 1.0), c, c.a);\n}\n";
const char kPsGouraudTextureMultiply[] =
    FLASH_PS_IN
    "  float4 c = lerp(colour, tex2D(tex0, uv0), factor.b) * mul + add;\n  c.a *= factor.a;\n"
    "  return lerp(float4(1.0, 1.0, 1.0, 1.0), c, c.a);\n}\n";
const char kPsGouraudTwoTexturesMultiply[] =
    FLASH_PS_IN
    "  float4 c = lerp(tex2D(tex1, uv1), tex2D(tex0, uv0), factor.b) * mul + add;\n"
    "  return lerp(float4(1.0, 1.0, 1.0, 1.0), c, c.a);\n}\n";

} // namespace

// Slots 3, 4 and 5 share one program.
const char* const kVertexPrograms[kVertexProgramCount] = {
    kVsPosition,     kVsTexCoord,     kVsBatchColourFactor, kVsColourFactor,
    kVsColourFactor, kVsColourFactor, kVsBatchPosition,     kVsBatchTexCoord,
};

// 4 repeats 1, 5 repeats 2 and 18 repeats 0.
const char* const kPixelPrograms[kPixelProgramCount] = {
    kPsColour,
    kPsTexture,
    kPsTextureMultiply,
    kPsGlyph,
    kPsTexture,
    kPsTextureMultiply,
    kPsYuv,
    kPsYuvMultiply,
    kPsYuva,
    kPsYuvaMultiply,
    kPsGouraudFactor,
    kPsGouraud,
    kPsGouraudTexture,
    kPsGouraudTwoTextures,
    kPsGouraudFactorMultiply,
    kPsGouraudMultiply,
    kPsGouraudTextureMultiply,
    kPsGouraudTwoTexturesMultiply,
    kPsColour,
};

} // namespace FlashRenderer
