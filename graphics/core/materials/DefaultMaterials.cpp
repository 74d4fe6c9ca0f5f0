#include "graphics/core/materials/DefaultMaterials.h"

#include "graphics/core/materials/ArenaContainerSource.h"
#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/MaterialRecords.h"
#include "graphics/core/materials/PipelineRecord.h"
#include "graphics/core/materials/GeneratedShader.h"
#include "graphics/core/materials/ShaderFragmentText.h"
#include "graphics/core/materials/ShaderFragments.h"
#include "graphics/core/materials/ShaderLibrary.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/resources/IDatabase.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "compat/d3d9/d3d9types.h"
#include "compat/d3dx9/d3dx9.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace Materials {

namespace {

// Render-state values.
constexpr uint32_t kCullNone = 1;
constexpr uint32_t kCullClockwise = 2;
constexpr uint32_t kCullCounterClockwise = 3;
constexpr uint32_t kBlendSourceAlpha = 5;
constexpr uint32_t kBlendInverseSourceAlpha = 6;
constexpr uint32_t kBlendOne = 2;
constexpr uint32_t kBlendZero = 1;
constexpr uint32_t kBlendDestinationColour = 9;
constexpr uint32_t kCompareGreater = 5;
constexpr uint32_t kDepthTested = 0, kDepthInverted = 1, kDepthOff = 2;
// The generated shader of lit models (the sun and the sky, modulated by a texture), whose
// source is the default data's fragment text.
constexpr uint32_t kLitModelShaderId = 0x103;
// The lit shader times the vertex colour, for the level's painted geometry.
constexpr uint32_t kLitColouredShaderId = 0x104;
// The generated shader of water bodies.
constexpr uint32_t kWaterShaderId = 0x105;
// The generated shader of grass patches, and the grass renderer's default material.
constexpr uint32_t kGrassShaderId = 0x106;
constexpr uint32_t kGrassMaterialId = 0x0BAA7B41;
// The generated shader of point-light volumes, and the light renderer's point-volume materials
// (its plain and its reverse-test slot).
constexpr uint32_t kPointVolumeShaderId = 0x107;
constexpr uint32_t kPointVolumeMaterialId = 0x75D4C8CD;
constexpr uint32_t kPointVolumeReverseMaterialId = 0x2BA2BC5D;
// The generated shader of the decal renderer's default material (textured decals).
constexpr uint32_t kDecalShaderId = 0x108;
// The generated shader of vertex-coloured geometry modulated by the texture of stage 0.
constexpr uint32_t kVertexColouredTexturedShaderId = 0x101;
// The generated shader of textured geometry (white without a texture).
constexpr uint32_t kTexturedShaderId = 0x102;
// The generated shader of the grey screen (the scene's picture as its luminance).
constexpr uint32_t kGrayScaleShaderId = 0x109;
// The generated shader of the red-tinged screen (the scene's picture reddened by the tinge block's strength).
constexpr uint32_t kRedTingeShaderId = 0x10A;
// The material of mesh groups without a material id of their own.
constexpr uint32_t kMeshDefaultMaterialId = 0x9F84A565;
// The effects renderer's default cube draws with the material of this id.
constexpr uint32_t kEffectsCubeMaterialId = 0x9473A597;
// The material the game gives the overdraw models of handles.
constexpr uint32_t kHandleOverdrawMaterialId = 0x9D50081F;

// The fallback shaders: positions through the world-view-projection matrix (shader data
// 6 in c0-c3), every pixel magenta so that what lacks a shader shows.
constexpr const char* kFallbackVertexText =
    "float4x4 worldViewProjection : register(c0);\n"
    "float4 main(float4 position : POSITION) : POSITION\n"
    "{\n"
    "    return mul(position, worldViewProjection);\n"
    "}\n";
constexpr const char* kFallbackPixelText =
    "float4 main() : COLOR\n"
    "{\n"
    "    return float4(1.0, 0.0, 1.0, 1.0);\n"
    "}\n";

struct cStateSetting
{
    uint32_t mState;
    uint32_t mValue;
};

struct cDefaultMaterial
{
    const char* mName;
    std::vector<cStateSetting> mStates;
    uint32_t mId = 0;       // 0: FNV-1 of the lower-case name
    uint32_t mSamplers = 0; // texture stages 0 .. mSamplers - 1 are sampled
    uint32_t mShader = 0;   // the shader (pipeline) id its state draws with; 0: none of its own
    bool mCastsShadows = false; // also drawn, with the same state, in the shadow-map pass (8)
    bool mDrawsSprites = false; // also drawn, with the same state, in the two sprite passes (5, 6)
    std::vector<cStateSetting> mStageStates = {}; // texture stage 0's states
    const BakeShaderData::ProjectionRecord* mBakeProjection = nullptr; // the projection its state carries as 529
};

// The render pass that draws shadow casters into a shadow map.
constexpr uint32_t kShadowMapPass = 8;
// The render passes of a baked model's billboard sprites (its first and second sheets).
constexpr uint32_t kSpritePasses[2] = {5, 6};

// Opaque lit geometry: depth tested and written, drawn from both sides unless cull says
// otherwise (the level's meshes are closed or seen from one side only).
std::vector<cStateSetting> LitStates(uint32_t cull = kCullNone)
{
    return {{D3DRS_ZENABLE, 1}, {D3DRS_ZWRITEENABLE, 1}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_CULLMODE, cull}};
}

// A creature's skin, opaque and lit but seen from outside only: the skin and the parts merged
// into it are closed surfaces wound alike, their faces turned to the eye counter-clockwise on
// the screen, so Direct3D's clockwise culling drops just the faces turned away, which those in
// front of them hide anyway.
std::vector<cStateSetting> SkinStates()
{
    return LitStates(kCullClockwise);
}

// Blended over the scene without writing depth: tested against it (drawn behind with
// kDepthInverted) or not at all (kDepthOff), culled as given.
std::vector<cStateSetting> BlendedStates(uint32_t source, uint32_t destination, uint32_t depth, uint32_t cull)
{
    std::vector<cStateSetting> states = {{D3DRS_ZENABLE, depth == kDepthOff ? 0u : 1u},
                                         {D3DRS_ZWRITEENABLE, 0},
                                         {D3DRS_ALPHABLENDENABLE, 1},
                                         {D3DRS_SRCBLEND, source},
                                         {D3DRS_DESTBLEND, destination},
                                         {D3DRS_CULLMODE, cull}};
    if (depth == kDepthInverted)
        states.push_back({D3DRS_ZFUNC, kCompareGreater});
    return states;
}

// Decals: blended over the scene by their opacity, without depth (the shader finds the scene's
// point under the box from its depth), the box's far side only (its faces are wound outwards),
// so that a pixel is covered once and also while the camera is inside the box.
std::vector<cStateSetting> DecalStates()
{
    return BlendedStates(kBlendSourceAlpha, kBlendInverseSourceAlpha, kDepthOff, kCullClockwise);
}

std::vector<cStateSetting> PointVolumeStates()
{
    return BlendedStates(kBlendDestinationColour, kBlendOne, kDepthOff, kCullCounterClockwise);
}

// Blend operations.
constexpr uint32_t kBlendOpAdd = 1, kBlendOpReverseSubtract = 3, kBlendOpMax = 5;

// The effects renderer's particle materials: blended over the scene, tested against depth
// without writing it (the "InvertDepth" kinds draw behind, the "IgnoreDepth" kinds over
// everything), from both sides.
std::vector<cStateSetting> ParticleStates(uint32_t source, uint32_t destination, uint32_t depth)
{
    return BlendedStates(source, destination, depth, kCullNone);
}

// The skin paint's materials: the paint targets' two defaults, the stamp pass's blend modes
// (diffuse, specular and bump, modes 2 to 5 and the default), the tint and mask brushes,
// the finishing passes and the skin of the ambient-occlusion bake. They draw without depth
// and from both sides; the copies replace, the stamps blend by their mode. All draw with the
// vertex-coloured textured shader (the vertex colour times the texture of stage 0), not with
// whatever shader the draw before them left current: a paint run after the game's screens
// found none current and drew its copies through the stage states, in the vertex colour.
std::vector<cDefaultMaterial> PaintMaterials()
{
    const std::vector<cStateSetting> flat = {{D3DRS_ZENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_CULLMODE, kCullNone}};
    auto blend = [](uint32_t source, uint32_t destination, uint32_t op) {
        return std::vector<cStateSetting>{{D3DRS_ZENABLE, 0},        {D3DRS_CULLMODE, kCullNone},
                                          {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, source},
                                          {D3DRS_DESTBLEND, destination}, {D3DRS_BLENDOP, op}};
    };
    const auto over = blend(kBlendSourceAlpha, kBlendInverseSourceAlpha, kBlendOpAdd);
    const auto add = blend(kBlendSourceAlpha, kBlendOne, kBlendOpAdd);
    const auto subtract = blend(kBlendSourceAlpha, kBlendOne, kBlendOpReverseSubtract);
    const auto multiply = blend(kBlendDestinationColour, kBlendZero, kBlendOpAdd);
    const auto lighten = blend(kBlendOne, kBlendOne, kBlendOpMax);
    constexpr uint32_t shader = kVertexColouredTexturedShaderId;
    std::vector<cDefaultMaterial> m = {
        {"SkinPaintTexturedCopy", flat, 0xA0468560, 1, shader},
        {"SkinPaintFlatColour", flat, 0x00F8B396, 0, shader},
        {"SkinPaintDiffuseAdd", add, 0x262BF86F, 1, shader},
        {"SkinPaintDiffuseSubtract", subtract, 0x28FEDD44, 1, shader},
        {"SkinPaintDiffuseMultiply", multiply, 0x7D02141C, 1, shader},
        {"SkinPaintDiffuseLighten", lighten, 0xD1663766, 1, shader},
        {"SkinPaintDiffuse", over, 0xAE08F862, 1, shader},
        {"SkinPaintSpecularAdd", add, 0xB9AC2AE2, 1, shader},
        {"SkinPaintSpecularSubtract", subtract, 0xC6CED15D, 1, shader},
        {"SkinPaintSpecularMultiply", multiply, 0x4DB46B47, 1, shader},
        {"SkinPaintSpecularLighten", lighten, 0x1B675065, 1, shader},
        {"SkinPaintSpecular", over, 0x5CE94D87, 1, shader},
        {"SkinPaintBumpAdd", add, 0x9ECF875F, 1, shader},
        {"SkinPaintBumpSubtract", subtract, 0x81F1EBB4, 1, shader},
        {"SkinPaintBumpMultiply", multiply, 0x162C01EC, 1, shader},
        {"SkinPaintBumpLighten", lighten, 0xB6FB2576, 1, shader},
        {"SkinPaintBump", over, 0x1B481432, 1, shader},
        {"SkinPaintTint", over, 0x82D83269, 1, shader},
        {"SkinPaintPartDiffuse", over, 0xD9EC39BC, 2, shader},
        {"SkinPaintPartRed", over, 0x03815422, 1, shader},
        {"SkinPaintPartBlue", over, 0x968E3FFF, 1, shader},
        {"SkinPaintPartTint", over, 0xA91B6551, 1, shader},
        {"SkinPaintAmbientOcclusion", multiply, 0xBC487ECB, 1, shader},
        {"SkinPaintBleed", flat, 0xFA2F3DF4, 1, shader},
        {"SkinPaintTintCopy", flat, 0x58653EAC, 1, shader},
        {"SkinPaintSpecularCombineMasks", flat, 0xD4E59EEB, 2, shader},
        {"SkinPaintSpecularCombine", flat, 0x9E74D163, 1, shader},
        {"SkinPaintMaskSwap", flat, 0x9E54646D, 1, shader},
        {"SkinPaintAOSkin", {{D3DRS_ZENABLE, 1}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_CULLMODE, kCullCounterClockwise}},
         0x320ADFD3, 0, shader},
    };
    return m;
}

// Texture-stage values: select argument 1; the texture factor as an argument.
constexpr uint32_t kStageSelectFirst = 2, kStageTextureFactor = 3;

// The plain-colour materials: opaque, depth tested and written, from both sides, unlit; stage 0
// selects the texture factor (the colour) for colour and alpha, so no texture or vertex colour
// changes it.
std::vector<cDefaultMaterial> PlainColourMaterials()
{
    std::vector<cDefaultMaterial> materials;
    for (const cPlainColourMaterial& plain : DefaultPlainColourMaterials())
        materials.push_back({plain.mName,
                             {{D3DRS_ZENABLE, 1},
                              {D3DRS_ZWRITEENABLE, 1},
                              {D3DRS_ALPHABLENDENABLE, 0},
                              {D3DRS_CULLMODE, kCullNone},
                              {D3DRS_LIGHTING, 0},
                              {D3DRS_TEXTUREFACTOR, plain.mColour}},
                             plain.mId,
                             0,
                             0,
                             false,
                             false,
                             {{D3DTSS_COLOROP, kStageSelectFirst},
                              {D3DTSS_COLORARG1, kStageTextureFactor},
                              {D3DTSS_ALPHAOP, kStageSelectFirst},
                              {D3DTSS_ALPHAARG1, kStageTextureFactor}},
                             &kPlainColourBakeProjection});
    return materials;
}

// The bake manager's pass materials: full-target quads drawn without depth and from both
// sides, sampling their source at stage 0 and their extra sources after it. The
// accumulation pass adds its weighted visibility to what the target holds; the others
// replace it.
std::vector<cDefaultMaterial> BakePassMaterials()
{
    const std::vector<cStateSetting> flat = {{D3DRS_ZENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_CULLMODE, kCullNone}};
    const std::vector<cStateSetting> add = {{D3DRS_ZENABLE, 0},           {D3DRS_CULLMODE, kCullNone},
                                            {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, kBlendOne},
                                            {D3DRS_DESTBLEND, kBlendOne},  {D3DRS_BLENDOP, kBlendOpAdd}};
    return {
        {"BakePassCopy40", flat, 40, 1},
        {"BakePassAccumulate45", add, 45, 1},
        {"BakePassTint70", flat, 70, 1},
        {"BakePassBlur100", flat, 100, 1},
        {"BakePassBlur101", flat, 101, 1},
        {"BakePassCombine203", flat, 203, 2},
        {"BakePassCombine204", flat, 204, 2},
        {"BakePassDilate210", flat, 210, 1},
        {"BakePassDilate211", flat, 211, 1},
        {"BakePassThreshold221", flat, 221, 1},
        {"BakePassMask231", flat, 231, 2},
        {"BakePassScaledCopy", flat, 0x88549F64, 1},
        {"BakePassTargetCopy", flat, 0xDD6D0D15, 1},
        {"BakePassBackground", flat, 0xF515BA42, 1},
        {"BakePassFitCopy", flat, 0x0FA800F3, 1},
        {"BakePassShadowCombine", flat, 0xAD3DD399, 2},
        {"BakePassShear", flat, 0x2A4A174C, 1},
        {"BakePassShearCombine", flat, 0xDA76C2BF, 2},
        {"BakePassThresholdHigh", flat, 0x5B6FC7D2, 1},
        {"BakePassThresholdLow", flat, 0x5B6FC7D1, 1},
        {"BakePassPanel", flat, 0x050C0E26, 3},
        {"BakePassFinal", flat, 0x4F8E3F8E, 2},
    };
}

const std::vector<cDefaultMaterial>& DefaultMaterials()
{
    // Overlays draw blended over everything, without depth and from both sides; 3-D web
    // views test depth; the opaque browser replaces what is under it.
    static const std::vector<cDefaultMaterial> kMaterials = {
        {"InvalidMaterial", {{D3DRS_ZENABLE, 1}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_CULLMODE, kCullCounterClockwise}}},
        // Screen text and 2-D quads (vertex-coloured, their texture's page) draw with the
        // vertex-coloured textured shader, not with whatever the draw before them left.
        {"generic2D",
         {{D3DRS_ZENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, kBlendSourceAlpha},
          {D3DRS_DESTBLEND, kBlendInverseSourceAlpha}, {D3DRS_CULLMODE, kCullNone}},
         0, 0, kVertexColouredTexturedShaderId},
        // The web views' page quads (positions and one texture coordinate) draw with the
        // textured shader, not with whatever shader the draw before them left current.
        {"WebView",
         {{D3DRS_ZENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, kBlendSourceAlpha},
          {D3DRS_DESTBLEND, kBlendInverseSourceAlpha}, {D3DRS_CULLMODE, kCullNone}},
         0, 0, kTexturedShaderId},
        {"WebView3D",
         {{D3DRS_ZENABLE, 1}, {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, kBlendSourceAlpha},
          {D3DRS_DESTBLEND, kBlendInverseSourceAlpha}, {D3DRS_CULLMODE, kCullNone}},
         0, 0, kTexturedShaderId},
        {"ui_web_browser_transparent",
         {{D3DRS_ZENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, kBlendSourceAlpha},
          {D3DRS_DESTBLEND, kBlendInverseSourceAlpha}, {D3DRS_CULLMODE, kCullNone}},
         0, 0, kTexturedShaderId},
        {"ui_web_browser_opaque", {{D3DRS_ZENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_CULLMODE, kCullNone}},
         0, 0, kTexturedShaderId},
        // The game's highlight frame, added over the scene; the handles' overdraw models,
        // blended (known by its id alone).
        {"tarnHighlight",
         {{D3DRS_ZENABLE, 1}, {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, kBlendSourceAlpha},
          {D3DRS_DESTBLEND, kBlendOne}, {D3DRS_CULLMODE, kCullNone}}},
        {"HandleOverdraw",
         {{D3DRS_ZENABLE, 1}, {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, kBlendSourceAlpha},
          {D3DRS_DESTBLEND, kBlendInverseSourceAlpha}, {D3DRS_CULLMODE, kCullNone}},
         kHandleOverdrawMaterialId},
        // The level's fog, over the scene with its two fog textures (stages 0 and 1); the
        // path's world arrows, blended over the scene with their texture (known by its id).
        {"fog",
         {{D3DRS_ZENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, kBlendSourceAlpha},
          {D3DRS_DESTBLEND, kBlendInverseSourceAlpha}, {D3DRS_CULLMODE, kCullNone}},
         0,
         2},
        {"PathArrow",
         {{D3DRS_ZENABLE, 1}, {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, kBlendSourceAlpha},
          {D3DRS_DESTBLEND, kBlendInverseSourceAlpha}, {D3DRS_CULLMODE, kCullNone}},
         kPathArrowMaterialId,
         1},
        {"Particles_Decal", ParticleStates(kBlendSourceAlpha, kBlendInverseSourceAlpha, kDepthTested)},
        {"Particles_DecalInvertDepth", ParticleStates(kBlendSourceAlpha, kBlendInverseSourceAlpha, kDepthInverted)},
        {"Particles_DecalIgnoreDepth", ParticleStates(kBlendSourceAlpha, kBlendInverseSourceAlpha, kDepthOff)},
        {"Particles_DepthDecal", ParticleStates(kBlendSourceAlpha, kBlendInverseSourceAlpha, kDepthTested)},
        {"Particles_Additive", ParticleStates(kBlendSourceAlpha, kBlendOne, kDepthTested)},
        {"Particles_AdditiveInvertDepth", ParticleStates(kBlendSourceAlpha, kBlendOne, kDepthInverted)},
        {"Particles_AdditiveIgnoreDepth", ParticleStates(kBlendSourceAlpha, kBlendOne, kDepthOff)},
        {"Particles_Modulate", ParticleStates(kBlendDestinationColour, kBlendZero, kDepthTested)},
        {"Particles_NormalMap", ParticleStates(kBlendSourceAlpha, kBlendInverseSourceAlpha, kDepthTested)},
        {"Particles_DepthNormalMap", ParticleStates(kBlendSourceAlpha, kBlendInverseSourceAlpha, kDepthTested)},
        {"Particles_AlphaTestDissolve",
         [] {
             std::vector<cStateSetting> states = ParticleStates(kBlendSourceAlpha, kBlendInverseSourceAlpha, kDepthTested);
             states.push_back({D3DRS_ALPHATESTENABLE, 1});
             states.push_back({D3DRS_ALPHAFUNC, kCompareGreater});
             return states;
         }()},
        {"ParticlesLightFog_Decal", ParticleStates(kBlendSourceAlpha, kBlendInverseSourceAlpha, kDepthTested)},
        {"ParticlesLightFog_DecalInvertDepth", ParticleStates(kBlendSourceAlpha, kBlendInverseSourceAlpha, kDepthInverted)},
        {"ParticlesLightFog_DecalIgnoreDepth", ParticleStates(kBlendSourceAlpha, kBlendInverseSourceAlpha, kDepthOff)},
        {"ParticlesLightFog_DepthDecal", ParticleStates(kBlendSourceAlpha, kBlendInverseSourceAlpha, kDepthTested)},
        // Debug lines and solid effect models: depth tested and written, not blended.
        {"GenericStatic", {{D3DRS_ZENABLE, 1}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_CULLMODE, kCullNone}}},
        {"EffectsDefaultCube",
         {{D3DRS_ZENABLE, 1}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_CULLMODE, kCullCounterClockwise}},
         kEffectsCubeMaterialId},
        // Lit, opaque level models: the sample level's props, ground and walls; they cast the
        // sun's shadows.
        {"LitModel", LitStates(), 0, 1, kLitModelShaderId, true, true},
        {"SampleMetal", LitStates(), 0, 1, kLitModelShaderId, true, true},
        {"SamplePlain", LitStates(), 0, 1, kLitModelShaderId, true, true},
        {"LevelGround", LitStates(), 0, 1, kLitColouredShaderId, true},
        {"LevelWall", LitStates(), 0, 1, kLitColouredShaderId, true},
        {"LevelProp", LitStates(), 0, 1, kLitColouredShaderId, true},
        // Meshes that name no material of their own (the built creatures' skins among them):
        // lit and opaque, modulated by the texture of stage 0 when one is bound.
        {"MeshDefault", LitStates(), kMeshDefaultMaterialId, 1, kLitModelShaderId, true, true},
        // The nine creature paint materials, by paint effect: a creature's material effect names
        // one of them (its index 0 to 8 or its id). Each draws as a lit, opaque skin modulated by
        // the baked texture of stage 0, its faces turned away culled; the translucent, emissive
        // and shiny looks of their paint groups are not drawn differently yet.
        {"TarnCreature", SkinStates(), 0, 1, kLitModelShaderId, true, true},
        {"TarnCreatureGhost", SkinStates(), 0, 1, kLitModelShaderId, true, true},
        {"TarnCreaturePulse", SkinStates(), 0, 1, kLitModelShaderId, true, true},
        {"TarnCreatureDistortion", SkinStates(), 0, 1, kLitModelShaderId, true, true},
        {"TarnCreaturePhasing", SkinStates(), 0, 1, kLitModelShaderId, true, true},
        {"TarnCreatureCircuit", SkinStates(), 0, 1, kLitModelShaderId, true, true},
        {"TarnCreatureTrans", SkinStates(), 0, 1, kLitModelShaderId, true, true},
        {"TarnCreatureCrystal", SkinStates(), 0, 1, kLitModelShaderId, true, true},
        {"TarnCreatureArmor", SkinStates(), 0, 1, kLitModelShaderId, true, true},
        // The water renderer's bodies: over the scene, tested against its depth without writing
        // it, from both sides.
        {"water", ParticleStates(kBlendSourceAlpha, kBlendInverseSourceAlpha, kDepthTested), 0, 0, kWaterShaderId},
        // The grass renderer's blades (known by its id alone): opaque, lit, from both sides.
        {"Grass", LitStates(), kGrassMaterialId, 0, kGrassShaderId},
        // The light renderer's point-light volumes (known by their ids alone): the light added to
        // the scene's colour in proportion to it (destination x (1 + light)), without depth, the
        // volume's far side only (its faces are wound to be seen from inside, which the usual
        // culling keeps), so that a pixel is lit once wherever the camera stands.
        {"PointLightVolume", PointVolumeStates(), kPointVolumeMaterialId, 0, kPointVolumeShaderId},
        {"PointLightVolumeReverse", PointVolumeStates(), kPointVolumeReverseMaterialId, 0, kPointVolumeShaderId},
        // The decal renderer's default material: a textured decal's diffuse texture on stage 0.
        {"decal", DecalStates(), 0, 1, kDecalShaderId},
        // The render pipeline's grey-screen stage: the scene's picture on stage 0 replaces the
        // screen as its luminance, without depth, from both sides.
        {"ScreenGrayScale", {{D3DRS_ZENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_CULLMODE, kCullNone}}, 0, 1,
         kGrayScaleShaderId},
        // The render pipeline's red-tinge stage: the scene's picture on stage 0 replaces the
        // screen reddened by the red-tinge block's strength, without depth, from both sides.
        {"ScreenRedTinge", {{D3DRS_ZENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_CULLMODE, kCullNone}}, 0, 1,
         kRedTingeShaderId},
        // The editor's handle models (the deform handles' knob): lit and opaque, like the
        // level's models; a handle in a colour of its own is lit in it (colour kind 7).
        {"EditorHandle", LitStates(), 0, 1, kLitModelShaderId, true, true},
    };
    return kMaterials;
}

// Storage for a compiled state, 16-byte aligned.
struct alignas(16) cChunk
{
    uint8_t mBytes[16];
};

tz::graphics::RenderStateBlock* CompileState(const std::vector<cStateSetting>& settings,
                                             std::vector<cChunk>& description, std::vector<cChunk>& storage,
                                             uint32_t samplers = 0, uint32_t shader = 0,
                                             const std::vector<cStateSetting>& stageStates = {},
                                             const BakeShaderData::ProjectionRecord* projection = nullptr)
{
    const uint32_t count = uint32_t(settings.size() + stageStates.size() + (projection ? 1 : 0));
    description.resize(tz::graphics::RenderStateDescription::GetSizeRequirements(count).kinds[0].size / 16 + 1);
    tz::graphics::RenderStateDescription* d =
        tz::graphics::RenderStateDescription::Init(description.data(), shader, count);
    if (!d)
        return nullptr;
    for (const cStateSetting& setting : settings)
        d->SetRenderState(setting.mState, setting.mValue, true);
    for (const cStateSetting& setting : stageStates)
        d->SetTextureStageState(0, setting.mState, setting.mValue);
    // A texture entry per sampled stage: the drawing code sets its raster.
    for (uint32_t stage = 0; stage < samplers; ++stage)
        d->SetTexture(stage, nullptr);
    // The bake's projection, as the state's own copy of shader data 529.
    if (projection && !d->SetShaderData(BakeShaderData::kProjectionId, projection, sizeof *projection, 4, 0, 0))
        return nullptr;
    storage.resize(tz::graphics::RenderStateBlock::GetSizeRequirements(d).kinds[0].size / 16 + 1);
    tz::graphics::RenderStateBlock* block = tz::graphics::RenderStateBlock::Compile(storage.data(), d);
    // The block holds its own copy of the projection: the description's goes.
    if (projection)
        d->Clear();
    // A stored block names its pipeline by id, which loading looks up among the registered
    // shaders (the tool writing the data registers none).
    if (block && shader)
        block->pipeline = shader;
    return block;
}

bool CompileText(const char* text, const char* profile, std::string& code)
{
    ID3DXBuffer* buffer = nullptr;
    if (D3DXCompileShader(text, uint32_t(std::strlen(text)), nullptr, nullptr, "main", profile, 0, &buffer, nullptr,
                          nullptr) != D3D_OK ||
        !buffer)
        return false;
    code.assign(static_cast<const char*>(buffer->GetBufferPointer()), buffer->GetBufferSize());
    buffer->Release();
    return !code.empty();
}

// Opens a record of the material set for writing, runs write on its stream and closes it.
bool WriteRecord(IDatabase* package, const Zo::ResourceKey& key, const std::function<bool(Zo::IO::IStream*)>& write)
{
    IDatabaseRecord* record = nullptr;
    if (!package->OpenRecord(key, &record, Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionCreateAlways, false, nullptr) || !record)
        return false;
    bool ok = record->GetStream() && write(record->GetStream());
    ok = record->Close() && ok;
    record->Release();
    return ok;
}

} // namespace

const std::vector<uint32_t>& DefaultMaterialIds()
{
    static const std::vector<uint32_t> kIds = [] {
        std::vector<uint32_t> ids;
        for (const cDefaultMaterial& material : DefaultMaterials())
            ids.push_back(material.mId ? material.mId : Zo::StdC::FNV1HashString8NoCase(material.mName));
        return ids;
    }();
    return kIds;
}

const std::vector<uint32_t>& DefaultPaintMaterialIds()
{
    static const std::vector<uint32_t> kIds = [] {
        std::vector<uint32_t> ids;
        for (const cDefaultMaterial& material : PaintMaterials())
            ids.push_back(material.mId);
        return ids;
    }();
    return kIds;
}

const std::vector<uint32_t>& DefaultBakeMaterialIds()
{
    static const std::vector<uint32_t> kIds = [] {
        std::vector<uint32_t> ids;
        for (const cDefaultMaterial& material : BakePassMaterials())
            ids.push_back(material.mId);
        return ids;
    }();
    return kIds;
}

const std::vector<cPlainColourMaterial>& DefaultPlainColourMaterials()
{
    static const std::vector<cPlainColourMaterial> kMaterials = [] {
        std::vector<cPlainColourMaterial> materials = {
            {"SampleBuildingWalls", 0, 0xFFC8643Cu},   // brick red
            {"SampleBuildingRoof", 0, 0xFF3C50B4u},    // slate blue
            {"SampleBuildingDoor", 0, 0xFF3CA050u},    // green
            {"SampleBuildingChimney", 0, 0xFFDCC83Cu}, // yellow
        };
        for (cPlainColourMaterial& material : materials)
            material.mId = Zo::StdC::FNV1HashString8NoCase(material.mName);
        return materials;
    }();
    return kMaterials;
}

const std::vector<const char*>& DefaultMaterialNames()
{
    static const std::vector<const char*> kNames = [] {
        std::vector<const char*> names;
        for (const cDefaultMaterial& material : DefaultMaterials())
            names.push_back(material.mName);
        return names;
    }();
    return kNames;
}

bool WriteDefaultMaterials(IDatabase* package, uint32_t materialSet, const cShaderFragmentSource* source)
{
    if (!package)
        return false;

    // Compiled shader 256, pass 0.
    auto fallback = std::make_shared<cCompiledShader>();
    cShaderObject::cHeader header;
    header.mVertexVersion = 0x0200;
    header.mPixelVersion = 0x0200;
    fallback->SetHeader(header);
    fallback->id = kFallbackShaderId;
    cCompiledShader::cPass& pass = fallback->mPasses[0];
    if (!CompileText(kFallbackVertexText, "vs_2_0", pass.mVertexCode) ||
        !CompileText(kFallbackPixelText, "ps_2_0", pass.mPixelCode))
        return false;
    cConstantBinding matrix;
    matrix.mShaderDataId = kShaderDataFallbackVertex;
    matrix.mRegisterCount = 4;
    matrix.mFirstRegister = 0;
    pass.mVertexBindings.push_back(matrix);
    cShaderLibrary library;
    library.mCompiled.push_back(fallback);
    if (source)
        library.mGenerated = source->mShaders;
    const bool shadersOk = WriteRecord(package, {materialSet, kMaterialRecordType, kGroupShaders},
                                       [&](Zo::IO::IStream* stream) { return library.Write(stream); });
    fallback->id = 0; // never registered: nothing to take back
    if (!shadersOk)
        return false;

    // The materials, one state each, and their states in the state arena in list order.
    std::vector<cMaterialBlock> blocks;
    std::vector<cDefaultMaterial> all = DefaultMaterials();
    for (cDefaultMaterial& m : PaintMaterials())
        all.push_back(std::move(m));
    for (cDefaultMaterial& m : BakePassMaterials())
        all.push_back(std::move(m));
    for (cDefaultMaterial& m : PlainColourMaterials())
        all.push_back(std::move(m));
    std::vector<std::vector<cChunk>> descriptions(all.size());
    std::vector<std::vector<cChunk>> storage(all.size());
    std::vector<void*> states;
    for (size_t i = 0; i < all.size(); ++i)
    {
        const cDefaultMaterial& material = all[i];
        tz::graphics::RenderStateBlock* state =
            CompileState(material.mStates, descriptions[i], storage[i], material.mSamplers, material.mShader,
                         material.mStageStates, material.mBakeProjection);
        if (!state)
            return false;
        cMaterialBlock block;
        block.mId = material.mId ? material.mId : Zo::StdC::FNV1HashString8NoCase(material.mName);
        block.mStateFlags[0] = 1;
        block.mPasses[0].mStateIndex = 0;
        block.mPasses[0].mEnabled = 1;
        if (material.mCastsShadows)
        {
            block.mPasses[kShadowMapPass].mStateIndex = 0;
            block.mPasses[kShadowMapPass].mEnabled = 1;
        }
        if (material.mDrawsSprites)
            for (uint32_t sprite : kSpritePasses)
            {
                block.mPasses[sprite].mStateIndex = 0;
                block.mPasses[sprite].mEnabled = 1;
            }
        blocks.push_back(block);
        states.push_back(state);
    }
    std::vector<uint8_t> arena;
    if (!cArenaContainerSource::WriteStateImage(states.data(), uint32_t(states.size()), kStateArenaId, arena))
        return false;
    const auto empty = source ? nullptr : std::make_unique<cShaderFragments>();
    const cShaderFragments& fragments = source ? *source->mFragments : *empty;
    return WriteRecord(package, {materialSet, kContainerType, kGroupStateArena},
                       [&](Zo::IO::IStream* stream) { return stream->Write(arena.data(), uint32_t(arena.size())); }) &&
           WriteRecord(package, {materialSet, kMaterialRecordType, kGroupMaterialList},
                       [&](Zo::IO::IStream* stream) { return WriteMaterialList(stream, blocks); }) &&
           WriteRecord(package, {materialSet, kMaterialRecordType, kGroupFragments},
                       [&](Zo::IO::IStream* stream) { return fragments.Write(stream); }) &&
           WriteRecord(package, {materialSet, kMaterialRecordType, kGroupPipelines},
                       [&](Zo::IO::IStream* stream) { return WritePipelineRecord(stream, {}, nullptr); });
}

bool BuildDefaultMaterialPackage(const std::string& path, std::string& error, const std::string& fragmentText)
{
    cShaderFragmentSource source;
    if (!fragmentText.empty())
    {
        std::ifstream file(fragmentText, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        if (!file)
        {
            error = "cannot read " + fragmentText;
            return false;
        }
        std::string message;
        if (!ParseShaderFragmentText(text.str(), source, message))
        {
            error = fragmentText + ", " + message;
            return false;
        }
    }
    std::remove(path.c_str());
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    package->SetPath(ConvertToString16FromString8(path).c_str());
    bool ok = package->Open(Zo::IO::kAccessFlagReadWrite, Zo::IO::kDispositionDefault, false);
    ok = ok && WriteDefaultMaterials(package, 0, fragmentText.empty() ? nullptr : &source);
    ok = package->Close() && ok;
    package->Release();
    if (!ok)
        error = "cannot write the default materials to " + path;
    return ok;
}

} // namespace Materials
