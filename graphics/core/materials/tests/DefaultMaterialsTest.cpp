// The default material set written into a package loads through the material manager and
// the arena container source without an alert: every named material is loaded with its
// state, InvalidMaterial's state is the invalid state, and shader 256 supplies the
// fallback shaders.
//
// The shader fragments and generated shaders of the built default data folder
// (Data/Materials.package, compiled from data/default/Materials/Fragments.txt): they load
// through the material manager, every rule of every pass names a fragment that is there, and
// the generator makes from them HLSL that glslangValidator compiles. The expected fragment
// lists are worked out by hand from the rules: condition 0 always passes, condition 13 only
// with a texture bound to stage 0.
#include "graphics/core/materials/DefaultMaterials.h"

#include "graphics/core/materials/ArenaContainerSource.h"
#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/GeneratedShader.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/ShaderFragments.h"
#include "graphics/core/materials/ShaderGenerator.h"
#include "graphics/core/materials/ShaderLibrary.h"
#include "graphics/core/materials/tests/GlslangCheck.h"
#include "graphics/core/materials/tests/MemoryPackage.h"

#include "app/kernel/DirectPropertyList.h"
#include "bake/BakeShaderConstants.h"
#include "graphics/core/system/ShaderData.h"
#include "compat/d3dx9/d3dx9.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/trace/AssertDialog.h"
#include "graphics/core/materials/IFragmentSelector.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderText.h"
#include "platform/tests/GraphicsDeviceFixture.h"
#include "testing/paths/TestPaths.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace Materials;

namespace {

// The ids of the names, FNV-1 of the lower-case names worked out in Python.
struct cNamedId
{
    const char* mName;
    uint32_t mId;
};
constexpr cNamedId kIds[] = {
    {"InvalidMaterial", 0xAFB5C529u},
    {"generic2D", 0x4FCC7432u},
    {"WebView", 0x4318FDEEu},
    {"WebView3D", 0xAD1F77BFu},
    {"ui_web_browser_transparent", 0xB73DE786u},
    {"ui_web_browser_opaque", 0x8E8D51C1u},
    {"tarnHighlight", 0xA4C53608u},
    {"HandleOverdraw", 0x9D50081Fu}, // known by its id alone
    {"fog", 0x408F5E1Bu},
    {"PathArrow", 0x7F3BB1C1u}, // known by its id alone
    {"Particles_Decal", 0xA8EB12DCu},
    {"Particles_DecalInvertDepth", 0xCECF09CFu},
    {"Particles_DecalIgnoreDepth", 0x46894195u},
    {"Particles_DepthDecal", 0xD6227E13u},
    {"Particles_Additive", 0xD0722BADu},
    {"Particles_AdditiveInvertDepth", 0x22952DA0u},
    {"Particles_AdditiveIgnoreDepth", 0x756FA006u},
    {"Particles_Modulate", 0x324297D8u},
    {"Particles_NormalMap", 0x4D57B97Eu},
    {"Particles_DepthNormalMap", 0x152EDA0Du},
    {"Particles_AlphaTestDissolve", 0xFC7043A6u},
    {"ParticlesLightFog_Decal", 0x2F078F20u},
    {"ParticlesLightFog_DecalInvertDepth", 0x780CA4F3u},
    {"ParticlesLightFog_DecalIgnoreDepth", 0x1844B729u},
    {"ParticlesLightFog_DepthDecal", 0x53D273C7u},
    {"GenericStatic", 0x7FFCCF62u},
    {"EffectsDefaultCube", 0x9473A597u}, // known by its id alone
    {"LitModel", 0x113ABB73u},
    {"SampleMetal", 0xCC587A7Cu},
    {"SamplePlain", 0x46D30D55u},
    {"LevelGround", 0xACD81210u},
    {"LevelWall", 0xB056AD79u},
    {"LevelProp", 0xA7812606u},
    {"MeshDefault", 0x9F84A565u}, // the material of mesh groups without an id of their own
    // The creature paint materials of effects 0 to 8.
    {"TarnCreature", 0xD480ECFFu},
    {"TarnCreatureGhost", 0xC6F950B8u},
    {"TarnCreaturePulse", 0xBF2D2722u},
    {"TarnCreatureDistortion", 0xD9E2A7D6u},
    {"TarnCreaturePhasing", 0xEE962339u},
    {"TarnCreatureCircuit", 0x12084864u},
    {"TarnCreatureTrans", 0x499FADE3u},
    {"TarnCreatureCrystal", 0x13DFA99Bu},
    {"TarnCreatureArmor", 0xECA8F9C4u},
    {"water", 0x9E3C3DFAu},
    {"Grass", 0x0BAA7B41u}, // known by its id alone
    {"PointLightVolume", 0x75D4C8CDu}, // known by its id alone
    {"PointLightVolumeReverse", 0x2BA2BC5Du}, // known by its id alone
    {"decal", 0x4D7784B8u},
    {"ScreenGrayScale", 0x79BFF49Eu},
    {"ScreenRedTinge", 0x0D9145EBu},
    {"EditorHandle", 0xFF81C964u},
};

std::vector<std::string> gAlerts;
Zo::Trace::AlertAnswer RecordAlert(const char*, const char* text, void*)
{
    gAlerts.emplace_back(text);
    return Zo::Trace::AlertAnswer::kIgnore;
}

class DefaultMaterialsTest : public GraphicsDeviceFixture
{
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        tz::graphics::InitPipelineRegistry();
        tz::graphics::InitShaderData();
        AppPropertyList().RemoveProperty(kPropMaterialSet);
        AppPropertyList().RemoveProperty(kPropMaterialSetOverride);
        gAlerts.clear();
        Zo::Trace::SetAlertHandler(RecordAlert, nullptr);
        mSource.mPackage = &mPackage;
        mManager = new cMaterialManager();
        mManager->mContainers = &mSource;
        mManager->mPackage = &mPackage;
        ASSERT_TRUE(mManager->Initialize());
    }
    void TearDown() override
    {
        mManager->Shutdown();
        mManager->Release();
        Zo::Trace::SetAlertHandler(nullptr, nullptr);
        GraphicsDeviceFixture::TearDown();
    }

    MaterialTest::cMemoryPackage mPackage;
    cArenaContainerSource mSource;
    cMaterialManager* mManager = nullptr;
};

TEST_F(DefaultMaterialsTest, TheSetLoadsWithoutAnAlert)
{
    ASSERT_TRUE(WriteDefaultMaterials(&mPackage));
    ASSERT_TRUE(mManager->Load());
    EXPECT_TRUE(gAlerts.empty());

    ASSERT_EQ(DefaultMaterialNames().size(), std::size(kIds));
    for (size_t i = 0; i < std::size(kIds); ++i)
    {
        EXPECT_STREQ(DefaultMaterialNames()[i], kIds[i].mName);
        EXPECT_EQ(DefaultMaterialIds()[i], kIds[i].mId) << kIds[i].mName;
        EXPECT_TRUE(mManager->IsMaterialLoaded(kIds[i].mId)) << kIds[i].mName;
        EXPECT_NE(mManager->GetMaterial(kIds[i].mId)->mStates[0], nullptr) << kIds[i].mName;
    }
    EXPECT_EQ(mManager->GetInvalidState(), mManager->GetMaterial(kIds[0].mId)->mStates[0]);
    // The fog takes its two textures at stages 0 and 1, the path arrow its texture at stage 0.
    tz::graphics::Raster raster{};
    for (auto [id, stage] : {std::pair{0x408F5E1Bu, 1u}, std::pair{0x7F3BB1C1u, 0u}})
    {
        tz::graphics::RenderStateBlock* state = mManager->GetMaterial(id)->mStates[0];
        state->SetTexture(stage, &raster);
        EXPECT_EQ(state->GetTexture(stage), &raster) << std::hex << id;
        state->SetTexture(stage, nullptr);
    }

    // generic2D draws blended (source alpha over inverse source alpha) without depth.
    mManager->GetMaterial(kIds[1].mId)->mStates[0]->Apply();
    EXPECT_EQ(Mirror().renderStates[D3DRS_ZENABLE], 0u);
    EXPECT_EQ(Mirror().renderStates[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(Mirror().renderStates[D3DRS_SRCBLEND], 5u);
    EXPECT_EQ(Mirror().renderStates[D3DRS_DESTBLEND], 6u);
    EXPECT_EQ(Mirror().renderStates[D3DRS_CULLMODE], 1u);

    // The creature paint materials draw the skin's faces turned to the eye only (Direct3D's
    // clockwise cull, 2); the level's lit models and the meshes without a material of their
    // own stay drawn from both sides (1).
    const struct
    {
        const char* name;
        uint32_t id; // 0: the name's
        uint32_t cull;
    } culls[] = {{"TarnCreature", 0xD480ECFFu, 2}, {"TarnCreatureGhost", 0, 2}, {"TarnCreatureArmor", 0, 2},
                 {"LitModel", 0, 1}, {"LevelProp", 0, 1}, {"MeshDefault", 0x9F84A565u, 1}};
    for (const auto& c : culls)
    {
        const Materials::cMaterial* material =
            mManager->GetMaterial(c.id ? c.id : Zo::StdC::FNV1HashString8NoCase(c.name));
        ASSERT_NE(material, nullptr) << c.name;
        ASSERT_NE(material->mStates[0], nullptr) << c.name;
        material->mStates[0]->Apply();
        EXPECT_EQ(Mirror().renderStates[D3DRS_CULLMODE], c.cull) << c.name;
        EXPECT_EQ(Mirror().renderStates[D3DRS_ZWRITEENABLE], 1u) << c.name;
    }

    // Shader 256's pass 0 came from the two compiles, as device shaders.
    const cCompiledShader* fallback = mManager->GetShaderLibrary().FindCompiled(kFallbackShaderId);
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(fallback->mPasses[0].mVertexShader, nullptr);
    EXPECT_NE(fallback->mPasses[0].mPixelShader, nullptr);
    ASSERT_EQ(fallback->mPasses[0].mVertexBindings.size(), 1u);
    EXPECT_EQ(fallback->mPasses[0].mVertexBindings[0].mShaderDataId, kShaderDataFallbackVertex);
    EXPECT_TRUE(fallback->mPasses[1].mVertexCode.empty());
}

TEST_F(DefaultMaterialsTest, TheSkinPaintMaterialsAreInTheSet)
{
    ASSERT_TRUE(WriteDefaultMaterials(&mPackage));
    ASSERT_TRUE(mManager->Load());
    // Every id the paint targets, stamp pass, finishing passes and AO hook draw with.
    const uint32_t ids[] = {0xA0468560, 0x00F8B396, 0x262BF86F, 0x28FEDD44, 0x7D02141C, 0xD1663766, 0xAE08F862,
                            0xB9AC2AE2, 0xC6CED15D, 0x4DB46B47, 0x1B675065, 0x5CE94D87, 0x9ECF875F, 0x81F1EBB4,
                            0x162C01EC, 0xB6FB2576, 0x1B481432, 0x82D83269, 0xD9EC39BC, 0x03815422, 0x968E3FFF,
                            0xA91B6551, 0xBC487ECB, 0xFA2F3DF4, 0x58653EAC, 0xD4E59EEB, 0x9E74D163, 0x9E54646D,
                            0x320ADFD3};
    EXPECT_EQ(DefaultPaintMaterialIds(), std::vector<uint32_t>(std::begin(ids), std::end(ids)));
    for (uint32_t id : ids)
        EXPECT_TRUE(mManager->IsMaterialLoaded(id)) << std::hex << id;
    // The two-texture materials keep an entry for sampler 1; the flat colour has none.
    tz::graphics::Raster raster{};
    for (uint32_t id : {0xD9EC39BCu, 0xD4E59EEBu})
    {
        tz::graphics::RenderStateBlock* state = mManager->GetMaterial(id)->mStates[0];
        ASSERT_NE(state, nullptr);
        state->SetTexture(1, &raster);
        EXPECT_EQ(state->GetTexture(1), &raster) << std::hex << id;
        state->SetTexture(1, nullptr);
    }
    tz::graphics::RenderStateBlock* flat = mManager->GetMaterial(0x00F8B396)->mStates[0];
    flat->SetTexture(0, &raster);
    EXPECT_EQ(flat->GetTexture(0), nullptr);
}

TEST_F(DefaultMaterialsTest, TheBakePassMaterialsAreInTheSet)
{
    ASSERT_TRUE(WriteDefaultMaterials(&mPackage));
    ASSERT_TRUE(mManager->Load());
    // Every id the bake manager's quad passes draw with.
    const uint32_t ids[] = {40,         45,         70,         100,        101,        203,
                            204,        210,        211,        221,        231,        0x88549F64,
                            0xDD6D0D15, 0xF515BA42, 0x0FA800F3, 0xAD3DD399, 0x2A4A174C, 0xDA76C2BF,
                            0x5B6FC7D2, 0x5B6FC7D1, 0x050C0E26, 0x4F8E3F8E};
    EXPECT_EQ(DefaultBakeMaterialIds(), std::vector<uint32_t>(std::begin(ids), std::end(ids)));
    for (uint32_t id : ids)
        EXPECT_TRUE(mManager->IsMaterialLoaded(id)) << std::hex << id;
    // A pass samples its source at stage 0; the panel pass has its two extra sources too.
    tz::graphics::Raster raster{};
    tz::graphics::RenderStateBlock* panel = mManager->GetMaterial(0x050C0E26)->mStates[0];
    ASSERT_NE(panel, nullptr);
    for (uint32_t stage : {0u, 2u}) {
        panel->SetTexture(stage, &raster);
        EXPECT_EQ(panel->GetTexture(stage), &raster) << stage;
        panel->SetTexture(stage, nullptr);
    }
    // The accumulation adds into its target.
    mManager->GetMaterial(45)->mStates[0]->Apply();
    EXPECT_EQ(Mirror().renderStates[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(Mirror().renderStates[D3DRS_SRCBLEND], 2u);
    EXPECT_EQ(Mirror().renderStates[D3DRS_DESTBLEND], 2u);
}

TEST_F(DefaultMaterialsTest, ThePlainColourMaterialsDrawUnlitInTheirOwnColour)
{
    ASSERT_TRUE(WriteDefaultMaterials(&mPackage));
    ASSERT_TRUE(mManager->Load());
    // The sample building's four materials: FNV-1 of the lower-case names (Python), their
    // colours as A8R8G8B8.
    const cPlainColourMaterial expected[] = {{"SampleBuildingWalls", 0x7A4B147Eu, 0xFFC8643Cu},
                                             {"SampleBuildingRoof", 0x27B5DEBDu, 0xFF3C50B4u},
                                             {"SampleBuildingDoor", 0x6785E6BBu, 0xFF3CA050u},
                                             {"SampleBuildingChimney", 0xB71A1CA4u, 0xFFDCC83Cu}};
    ASSERT_EQ(DefaultPlainColourMaterials().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const cPlainColourMaterial& plain = DefaultPlainColourMaterials()[i];
        EXPECT_STREQ(plain.mName, expected[i].mName);
        EXPECT_EQ(plain.mId, expected[i].mId) << plain.mName;
        EXPECT_EQ(plain.mColour, expected[i].mColour) << plain.mName;
        ASSERT_TRUE(mManager->IsMaterialLoaded(expected[i].mId)) << plain.mName;
        tz::graphics::RenderStateBlock* state = mManager->GetMaterial(expected[i].mId)->mStates[0];
        ASSERT_NE(state, nullptr) << plain.mName;
        state->Apply();
        // Unlit, stage 0 selecting the texture factor for colour (2: select argument 1,
        // 3: the texture factor) and alpha, opaque and depth written.
        EXPECT_EQ(Mirror().renderStates[D3DRS_TEXTUREFACTOR], expected[i].mColour) << plain.mName;
        EXPECT_EQ(Mirror().renderStates[D3DRS_LIGHTING], 0u) << plain.mName;
        EXPECT_EQ(Mirror().renderStates[D3DRS_ZWRITEENABLE], 1u) << plain.mName;
        EXPECT_EQ(Mirror().renderStates[D3DRS_ALPHABLENDENABLE], 0u) << plain.mName;
        EXPECT_EQ(Mirror().stageStates[0][D3DTSS_COLOROP], 2u) << plain.mName;
        EXPECT_EQ(Mirror().stageStates[0][D3DTSS_COLORARG1], 3u) << plain.mName;
        EXPECT_EQ(Mirror().stageStates[0][D3DTSS_ALPHAOP], 2u) << plain.mName;
        EXPECT_EQ(Mirror().stageStates[0][D3DTSS_ALPHAARG1], 3u) << plain.mName;
    }
}

// Each plain-colour material's loaded state carries its bake projection as shader data 529:
// 20 bytes, the kind 3 (by the corner's normal) and the parameters (1, 1, 0, 0). Drawn with
// the state, the bake's upload of 529 sends the four parameters, the kind word left out.
std::vector<std::vector<float>> gUploaded;
void RecordUpload(const float* data, uint32_t first, uint32_t count, uint32_t)
{
    gUploaded.push_back(std::vector<float>(data, data + count * 4));
    gUploaded.back().push_back(float(first));
}

TEST_F(DefaultMaterialsTest, ThePlainColourMaterialsStatesCarryTheirBakeProjectionFor529)
{
    ASSERT_TRUE(WriteDefaultMaterials(&mPackage));
    ASSERT_TRUE(mManager->Load());
    ResetShaderDataState();
    RegisterBakeShaderConstants();
    ReplayPendingShaderData();
    SetBakeConstantSink(&RecordUpload);
    const uint8_t expected[20] = {3, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const cPlainColourMaterial& plain : DefaultPlainColourMaterials())
    {
        tz::graphics::RenderStateBlock* state = mManager->GetMaterial(plain.mId)->mStates[0];
        ASSERT_NE(state, nullptr) << plain.mName;
        const void* item = state->GetShaderDataPointer(529);
        ASSERT_NE(item, nullptr) << plain.mName;
        EXPECT_EQ(std::memcmp(item, expected, sizeof expected), 0) << plain.mName;
        gUploaded.clear();
        PushShaderDataScope();
        SaveMaterialShaderData(state);
        state->Apply();
        tz::graphics::ShaderDataUploadFn upload = tz::graphics::GetShaderDataEntry(529)->upload;
        ASSERT_NE(upload, nullptr);
        upload(6, 1, 0);
        PopShaderDataScope();
        EXPECT_EQ(gUploaded, (std::vector<std::vector<float>>{{1, 1, 0, 0, 6}})) << plain.mName;
    }
    // Materials of the set without a projection carry none.
    EXPECT_EQ(mManager->GetMaterial(0x7FFCCF62u)->mStates[0]->GetShaderDataPointer(529), nullptr);
    SetBakeConstantSink(nullptr);
    ResetShaderDataState();
}

TEST_F(DefaultMaterialsTest, WithoutTheStateArenaTheLoadFailsWithTheAlert)
{
    ASSERT_TRUE(WriteDefaultMaterials(&mPackage));
    mPackage.mRecords.erase(Zo::ResourceKey{0, kContainerType, kGroupStateArena});
    EXPECT_FALSE(mManager->Load());
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_NE(gAlerts[0].find("[1004]"), std::string::npos) << gAlerts[0];
}

// Picks the fragments of the rules that pass without any draw state (condition 0), the
// state the program is in when it prepares its shaders.
class cStatelessSelector : public IFragmentSelector
{
public:
    uint32_t SelectFragments(uint32_t count, const cShaderRule* rules, uint16_t* ids) override
    {
        uint32_t n = 0;
        for (uint32_t i = 0; i < count; ++i)
            if (rules[i].mKind == 0 && rules[i].mFragmentId != 0)
                ids[n++] = rules[i].mFragmentId;
        return n;
    }
};

struct cList
{
    std::vector<uint16_t> mIds;
    bool mPixel;
};

// The lists the two generated shaders' rules can pick.
const std::vector<cList>& Lists()
{
    static const std::vector<cList> kLists = {
        {{1, 2, 3}, false}, // shader 0x101, vertex
        {{1}, true},        // shader 0x101, pixel, no texture
        {{1, 2}, true},     // shader 0x101, pixel, texture on stage 0
        {{1, 3}, false},    // shader 0x102, vertex
        {{3}, true},        // shader 0x102, pixel, no texture
        {{4}, true},        // shader 0x102, pixel, texture on stage 0
        {{4, 1, 3}, false}, // shader 0x103, vertex (its pixel lists are those of 0x101)
        {{4, 1, 5, 3}, false}, // shader 0x104, vertex (its pixel lists are those of 0x101)
        {{6, 4, 1, 3}, false}, // shader 0x103 skinning by one bone (condition 11, offset 0)
        {{7, 4, 1, 3}, false}, // ... two bones
        {{8, 4, 1, 3}, false}, // ... three bones
        {{9, 4, 1, 3}, false}, // ... four bones
        {{9, 1, 2, 3}, false}, // four-bone skinning of vertex-coloured geometry (the skinning test)
        {{4, 1, 10, 12}, false},        // shader 0x103, vertex, the sun's shadow map on stage 13
        {{4, 1, 5, 10, 11, 12}, false}, // shader 0x104, vertex, the sun's shadow map on stage 13
        {{1, 6}, true},                 // shaders 0x103 and 0x104, pixel, shadow map, no texture
        {{1, 6, 2}, true},              // shaders 0x103 and 0x104, pixel, shadow map and texture
        {{1, 13}, false},               // shader 0x105 (water), vertex (its pixel list is 0x101's first)
        {{14, 1}, false},               // shader 0x106 (grass), vertex (the same pixel list)
        {{1, 15}, false},               // shader 0x107 (point-light volumes), vertex
        {{7}, true},                    // shader 0x107's light under the volume (fragment 7 alone)
        {{8}, true},                    // shader 0x108 (decals), pixel, no texture (its vertex list is 0x107's)
        {{8, 9}, true},                 // shader 0x108, pixel, the diffuse texture on stage 0
        {{4, 10}, true},                // shader 0x109 (the grey screen), pixel
        {{16, 3}, false},               // shader 0x109, vertex (and 0x10A's)
        {{4, 11}, true},                // shader 0x10A (the red-tinged screen), pixel
        {{7, 12}, true},                // shader 0x107, pixel (list 20 is its light alone)
        {{7, 13, 12}, true},            // shader 0x107, pixel, the sun's shadow map on stage 13
        {{4, 17, 1, 3}, false},         // shader 0x103, vertex, a painted part (shader data 530)
        {{4, 17, 1, 10, 18, 12}, false}, // shader 0x103, vertex, a painted part under the shadow map
        {{4, 1, 3, 19}, false},         // shader 0x103, vertex, a model of colour kind 7 (list 30)
        {{4, 1, 10, 12, 19, 20}, false}, // ... with the sun's shadow map on stage 13
    };
    return kLists;
}

// The vertex shader of list 1, 2, 3 and the pixel shader of list 1, 2, written out by hand
// from the generator's structure and copy texts.
constexpr const char* kVertexGolden =
    "extern uniform float4x4 worldViewProjection : register(c0);\n"
    "\nstruct cVertIn\n{\n"
    "float4 position : POSITION0;\n"
    "float4 color : COLOR0;\n"
    "float4 texcoord0 : TEXCOORD0;\n"
    "};\n\n"
    "struct cVertCurrent\n{\n"
    "float4 position;\n"
    "float4 color;\n"
    "float2 texcoord0;\n"
    "};\n\n"
    "struct cVertOut\n{\n"
    "float4 position : POSITION;\n"
    "float4 diffuse : COLOR0;\n"
    "float2 texcoord0 : TEXCOORD0;\n"
    "};\n\n"
    "cVertOut main( cVertIn In )\n{\ncVertCurrent Current;\ncVertOut Out;\n\n"
    "Current.position = In.position;\n"
    "Current.color = In.color;\n"
    "Current.texcoord0 = In.texcoord0;\n"
    "Current.position = mul(Current.position, worldViewProjection);\n"
    "\nOut.position = Current.position;\n"
    "Out.diffuse = Current.color;\n"
    "Out.texcoord0 = Current.texcoord0;\n"
    "\nreturn Out;\n}\n";
constexpr const char* kPixelGolden =
    "extern uniform sampler Sampler0 : register(s0);\n"
    "\nstruct cFragIn\n{\n"
    "float4 color : COLOR0;\n"
    "float4 texcoord0 : TEXCOORD0;\n"
    "};\n\n"
    "struct cFragCurrent\n{\n"
    "float4 color;\n"
    "};\n\n"
    "struct cFragOut\n{\n"
    "float4 color :COLOR0;\n"
    "};\n\n"
    "cFragOut main( cFragIn In )\n{\ncFragCurrent Current;\ncFragOut Out;\n\n"
    "Current.color = In.color;\n"
    "Current.color *= tex2D(Sampler0, In.texcoord0.xy);\n"
    "\nOut.color = Current.color;\n"
    "\nreturn Out;\n}\n";

class cVulkanDraw;

// The material manager of DefaultMaterialsTest, loading the built default data's package.
class DefaultShaderFragmentsTest : public DefaultMaterialsTest
{
protected:
    void SetUp() override
    {
        DefaultMaterialsTest::SetUp();
        mBuilt = new DatabasePackedFile();
        mBuilt->AddRef();
        mBuilt->Init();
        const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/Materials.package";
        mBuilt->SetPath(ConvertToString16FromString8(path).c_str());
        ASSERT_TRUE(mBuilt->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false)) << path;
        mSource.mPackage = mBuilt;
        mManager->mPackage = mBuilt;
        ASSERT_TRUE(mManager->Load());
        EXPECT_TRUE(gAlerts.empty());
    }
    void TearDown() override
    {
        DefaultMaterialsTest::TearDown();
        if (mBuilt)
        {
            mBuilt->Close();
            mBuilt->Release();
        }
    }

    std::string Text(const cList& list, std::vector<const cFragmentUniform*>& uniforms,
                     std::vector<uint32_t>& registers)
    {
        uint16_t key[kFragmentKeyLength] = {};
        std::copy(list.mIds.begin(), list.mIds.end(), key);
        const cShaderGenerator& generator = mManager->GetGenerator();
        const int32_t length = list.mPixel ? generator.WritePixelText(key, uniforms, registers)
                                           : generator.WriteVertexText(key, uniforms, registers);
        return length < 0 ? std::string() : std::string(tz::graphics::GetShaderText(), size_t(length));
    }

    // The draw's device with the generated shaders of the two lists; false when not made.
    bool StartDraw(cVulkanDraw& draw, uint32_t size, const cList& vertex, const cList& pixel);
    // The draw's device with the lit vertex-colour shader (0x104, no texture), the unit square over
    // the target, the world the identity and the level's sun straight down.
    bool StartLitDraw(cVulkanDraw& draw, uint32_t size, const cList& vertex = Lists()[7]);
    // The point-light volume shader drawn over the wall of the point-volume tests with the light
    // record's first 16 floats; the 16 x 16 target read back, empty when the draw failed.
    std::vector<uint32_t> DrawPointVolumeOnTheWall(const float light[16]);
    // The draw's device with the point-volume vertex list and that pixel list over the 16 x 16
    // target, the volume's world the identity, the volume tests' projection, the eye and the
    // light record's first 16 floats, and the scene's depth 0.75 all over on stage 12.
    bool StartPointVolumeDraw(cVulkanDraw& draw, const cList& pixel, const D3DXMATRIX& viewProjection,
                              const float eye[4], const float light[16]);

    DatabasePackedFile* mBuilt = nullptr;
};

TEST_F(DefaultShaderFragmentsTest, TheFragmentsAndGeneratedShadersAreThere)
{
    const cShaderFragments& fragments = mManager->GetFragments();
    EXPECT_EQ(fragments.CountVertexFragments(), 20u);
    EXPECT_EQ(fragments.CountPixelFragments(), 12u);

    const cVertexFragment& transform = fragments.mVertex[1];
    EXPECT_EQ(transform.mInputFlags, 0x3u);
    EXPECT_EQ(transform.mDeclares, 1u);
    ASSERT_EQ(transform.mUniforms.size(), 1u);
    EXPECT_EQ(transform.mUniforms[0].mName, "float4x4 worldViewProjection");
    EXPECT_EQ(transform.mUniforms[0].mBinding.mShaderDataId, 6u);
    EXPECT_EQ(transform.mUniforms[0].mBinding.mChangeBit, 6u);
    EXPECT_EQ(transform.mUniforms[0].mBinding.mRegisterCount, 4u);
    EXPECT_EQ(transform.mUniforms[0].mBinding.mChangeMask, 0x4001u);
    EXPECT_EQ(fragments.mVertex[3].mTexCoordCount, 1u);
    EXPECT_EQ(fragments.mVertex[3].mTexCoordWidth, 2u);
    EXPECT_EQ(fragments.mPixel[2].mSamplerCount, 1u);
    EXPECT_EQ(fragments.mPixel[2].mInputFlags, 0x10000u);
    EXPECT_EQ(fragments.mPixel[2].mTextureInstance, kNoTexture);
    EXPECT_EQ(fragments.mPixel[3].mCode, "Current.color = float4(1.0, 1.0, 1.0, 1.0);\n");

    // Both generated shaders, registered under their ids, with their pass-0 rules; every
    // rule names a fragment that one of the hand-worked lists holds.
    const cShaderLibrary& library = mManager->GetShaderLibrary();
    ASSERT_EQ(library.mGenerated.size(), 10u);
    std::set<uint16_t> vertexListed, pixelListed;
    for (const cList& list : Lists())
        (list.mPixel ? pixelListed : vertexListed).insert(list.mIds.begin(), list.mIds.end());
    const struct
    {
        uint32_t mId;
        size_t mVertexRules, mPixelRules;
    } shaders[] = {{0x101, 3, 2}, {0x102, 2, 2}, {0x103, 10, 3}, {0x104, 7, 3}, {0x105, 2, 1}, {0x106, 2, 1}, {0x107, 2, 3}, {0x108, 2, 2}, {0x109, 2, 2}, {0x10A, 2, 2}};
    for (const auto& expected : shaders)
    {
        const cGeneratedShader* shader = library.FindGenerated(expected.mId);
        ASSERT_NE(shader, nullptr) << expected.mId;
        EXPECT_EQ(tz::graphics::FindPipeline(expected.mId), shader);
        EXPECT_EQ(shader->vertexProfile, expected.mId == 0x107 || expected.mId == 0x108 ? 0x0300u : 0x0200u);
        ASSERT_EQ(shader->mPasses[0].mVertexRules.size(), expected.mVertexRules);
        ASSERT_EQ(shader->mPasses[0].mPixelRules.size(), expected.mPixelRules);
        for (uint32_t pass = 1; pass < kPassCount; ++pass)
            EXPECT_TRUE(shader->mPasses[pass].mVertexRules.empty() && shader->mPasses[pass].mPixelRules.empty());
        for (const cShaderRule& rule : shader->mPasses[0].mVertexRules)
        {
            EXPECT_TRUE(vertexListed.count(rule.mFragmentId)) << rule.mFragmentId;
            EXPECT_NE(fragments.mVertex[rule.mFragmentId].mInputFlags, 0u) << rule.mFragmentId;
        }
        for (const cShaderRule& rule : shader->mPasses[0].mPixelRules)
        {
            EXPECT_TRUE(pixelListed.count(rule.mFragmentId)) << rule.mFragmentId;
            EXPECT_NE(fragments.mPixel[rule.mFragmentId].mStateFlags, 0u) << rule.mFragmentId;
        }
    }
    // A lit model of colour kind 7 (shader data 514's word) is lit in its colour (shader data
    // 524): the lit colour and, under the sun's shadow map, the colour without the sun.
    {
        const auto& vertex = library.FindGenerated(0x103)->mPasses[0].mVertexRules;
        for (size_t i : {size_t(8), size_t(9)})
        {
            EXPECT_EQ(vertex[i].mKind, 2u) << i;
            EXPECT_EQ(vertex[i].mArguments[0], 7u) << i;
            EXPECT_EQ(vertex[i].mFragmentId, uint16_t(11 + i)) << i;
        }
        EXPECT_EQ(vertex[9].mRequiredBits, 0x1u);
        const cVertexFragment& paint = fragments.mVertex[19];
        ASSERT_EQ(paint.mUniforms.size(), 1u);
        EXPECT_EQ(paint.mUniforms[0].mBinding.mShaderDataId, 524u);
        EXPECT_EQ(paint.mUniforms[0].mBinding.mRegisterCount, 1u);
    }
    // The skinning fragments read the palette of shader data 4 (64 bones of three registers),
    // the lit shader picks them by condition 11 before anything reads the position.
    for (uint16_t slot = 6; slot <= 9; ++slot)
    {
        const cVertexFragment& skinning = fragments.mVertex[slot];
        EXPECT_EQ(skinning.mInputFlags, slot == 6 ? 0x4007u : 0xC007u) << slot;
        ASSERT_EQ(skinning.mUniforms.size(), 1u) << slot;
        EXPECT_EQ(skinning.mUniforms[0].mName, "float4 bonePalette[192]");
        EXPECT_EQ(skinning.mUniforms[0].mBinding.mShaderDataId, 4u);
        EXPECT_EQ(skinning.mUniforms[0].mBinding.mRegisterCount, 192u);
    }
    const cGeneratedShader* lit = library.FindGenerated(0x103);
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(lit->mPasses[0].mVertexRules[0].mKind, 11u);
    EXPECT_EQ(lit->mPasses[0].mVertexRules[0].mFragmentId, 6u);
    // The texture rules: stage 0 bound; the textured shader's white fragment yields to it.
    const cGeneratedShader* textured = library.FindGenerated(0x102);
    ASSERT_NE(textured, nullptr);
    EXPECT_EQ(textured->mPasses[0].mPixelRules[0].mKind, 13u);
    EXPECT_EQ(textured->mPasses[0].mPixelRules[0].mArguments[0], 0u);
    EXPECT_EQ(textured->mPasses[0].mPixelRules[0].mProvidedBits, 0x1u);
    EXPECT_EQ(textured->mPasses[0].mPixelRules[1].mExcludedBits, 0x1u);
    // The shadow rules of the lit shaders: stage 13 bound takes the shadow fragments, whose
    // coordinate comes first, and the plain texture coordinate yields to its second form.
    for (uint32_t id : {0x103u, 0x104u})
    {
        const cGeneratedShader* lit = library.FindGenerated(id);
        ASSERT_NE(lit, nullptr);
        const auto& vertex = lit->mPasses[0].mVertexRules;
        const auto& pixel = lit->mPasses[0].mPixelRules;
        // After the skinning rule and the part's paint (0x103 only), the sun and the sky, the
        // position and the vertex colour (0x104 only).
        const cShaderRule& shadow = vertex[id == 0x103u ? 4 : 3];
        EXPECT_EQ(shadow.mKind, 13u);
        EXPECT_EQ(shadow.mArguments[0], 13u);
        EXPECT_EQ(shadow.mFragmentId, 10u);
        EXPECT_EQ(shadow.mProvidedBits, 0x1u);
        const cShaderRule& plain = id == 0x103 ? vertex[7] : vertex.back();
        EXPECT_EQ(plain.mFragmentId, 3u);
        EXPECT_EQ(plain.mExcludedBits, 0x1u);
        EXPECT_EQ(pixel[1].mKind, 13u);
        EXPECT_EQ(pixel[1].mArguments[0], 13u);
        EXPECT_EQ(pixel[1].mFragmentId, 6u);
    }
    // A painted part's paint (shader data 530 set) times the lit colour after the sun and the
    // sky, and times the colour without the sun after the shadow's fragment gave it.
    const auto& painted = library.FindGenerated(0x103u)->mPasses[0].mVertexRules;
    EXPECT_EQ(painted[2].mKind, 1u);
    EXPECT_EQ(painted[2].mArguments[0], 530u);
    EXPECT_EQ(painted[2].mFragmentId, 17u);
    EXPECT_EQ(painted[2].mProvidedBits, 0x2u);
    EXPECT_EQ(painted[5].mKind, 1u);
    EXPECT_EQ(painted[5].mArguments[0], 530u);
    EXPECT_EQ(painted[5].mRequiredBits, 0x1u);
    EXPECT_EQ(painted[5].mFragmentId, 18u);
}

// A stored state names its shader by id: once loaded beside the generated shaders, the lit
// materials draw with the lit shaders (the level's painted ones with the vertex-coloured one),
// the web views' quads with the textured one, screen text (generic2D) and the skin paint's
// passes with the vertex-coloured textured one.
TEST_F(DefaultShaderFragmentsTest, MaterialsWithAShaderOfTheirOwnDrawWithIt)
{
    const struct
    {
        uint32_t mMaterial, mShader;
    } cases[] = {{0x113ABB73u, 0x103}, {0xCC587A7Cu, 0x103}, {0x46D30D55u, 0x103}, {0x9F84A565u, 0x103}, {0xACD81210u, 0x104},
                 {0xB056AD79u, 0x104}, {0xA7812606u, 0x104}, {0x9E3C3DFAu, 0x105}, {0x0BAA7B41u, 0x106}, {0x75D4C8CDu, 0x107}, {0x2BA2BC5Du, 0x107}, {0x4D7784B8u, 0x108}, {0x79BFF49Eu, 0x109},
                 {0x0D9145EBu, 0x10A}, {0x4318FDEEu, 0x102}, {0xAD1F77BFu, 0x102}, {0xFF81C964u, 0x103},
                 // The skin paint's materials (the chart bleed, the copies, a stamp mode, the
                 // part layers, the AO skin) whichever shader was current before them.
                 {0xFA2F3DF4u, 0x101}, {0xAD1F77BFu, 0x102}, {0xA0468560u, 0x101}, {0x00F8B396u, 0x101},
                 {0xAE08F862u, 0x101}, {0xD9EC39BCu, 0x101}, {0x58653EACu, 0x101}, {0x320ADFD3u, 0x101},
                 {0x4FCC7432u, 0x101}};
    for (const auto& c : cases)
    {
        const cMaterial* material = mManager->GetMaterial(c.mMaterial);
        ASSERT_TRUE(material && material->mStates[0]) << std::hex << c.mMaterial;
        tz::graphics::Pipeline* shader = tz::graphics::FindPipeline(c.mShader);
        ASSERT_NE(shader, nullptr);
        material->mStates[0]->Apply();
        EXPECT_EQ(tz::graphics::link::CurrentPipeline(), shader) << std::hex << c.mMaterial;
        // The lit materials cast shadows: they draw in the shadow-map pass (8) with their state.
        const bool lit = c.mShader == 0x103 || c.mShader == 0x104;
        EXPECT_EQ(material->mPasses[8].mEnabled != 0, lit) << std::hex << c.mMaterial;
        if (lit) {
            EXPECT_EQ(material->mPasses[8].mStateIndex, 0u) << std::hex << c.mMaterial;
        }
        // The lit models (not the level's painted geometry) also draw in the two sprite passes
        // of a baked model's billboards (5 and 6) with their state.
        for (uint32_t sprite : {5u, 6u})
        {
            EXPECT_EQ(material->mPasses[sprite].mEnabled != 0, c.mShader == 0x103) << std::hex << c.mMaterial;
            if (c.mShader == 0x103) {
                EXPECT_EQ(material->mPasses[sprite].mStateIndex, 0u) << std::hex << c.mMaterial;
            }
        }
    }
    // A material without a shader of its own ("InvalidMaterial") leaves the current one alone.
    mManager->GetMaterial(kIds[0].mId)->mStates[0]->Apply();
    EXPECT_EQ(tz::graphics::link::CurrentPipeline(), tz::graphics::FindPipeline(0x101));
}

TEST_F(DefaultShaderFragmentsTest, TheGeneratorWritesTheHandWorkedTexts)
{
    std::vector<const cFragmentUniform*> uniforms;
    std::vector<uint32_t> registers;
    EXPECT_EQ(Text(Lists()[0], uniforms, registers), kVertexGolden);
    ASSERT_EQ(uniforms.size(), 1u);
    EXPECT_EQ(uniforms[0]->mBinding.mShaderDataId, 6u);
    EXPECT_EQ(registers, std::vector<uint32_t>{0});
    EXPECT_EQ(Text(Lists()[2], uniforms, registers), kPixelGolden);
    EXPECT_TRUE(uniforms.empty());
}

TEST_F(DefaultShaderFragmentsTest, GlslangCompilesTheHlslOfEveryList)
{
    if (!MaterialTest::HaveHlslValidator())
        GTEST_SKIP() << "glslangValidator (glslang-tools) is not installed";
    for (const cList& list : Lists())
    {
        std::vector<const cFragmentUniform*> uniforms;
        std::vector<uint32_t> registers;
        const std::string text = Text(list, uniforms, registers);
        ASSERT_FALSE(text.empty());
        std::string messages;
        EXPECT_EQ(MaterialTest::ValidateHlsl(text, list.mPixel, messages), 0) << messages << text;
    }
}

// Shader 0x101 with a texture on stage 0 draws a quad on a device of the Vulkan back end: the
// position goes through worldViewProjection (a row-vector matrix taking the unit square to the
// whole target, y down), and each pixel is the vertex colour times the point-sampled texel.
TEST_F(DefaultShaderFragmentsTest, TheTexturedVertexColourShaderDrawsItsPixelsThroughVulkan)
{
    std::vector<const cFragmentUniform*> uniforms;
    std::vector<uint32_t> registers;
    const std::string vertexText = Text(Lists()[0], uniforms, registers);
    const std::string pixelText = Text(Lists()[2], uniforms, registers);
    ASSERT_FALSE(vertexText.empty() || pixelText.empty());

    compat::d3d9::Config& config = compat::d3d9::GetConfig();
    const compat::d3d9::eRenderer before = config.renderer;
    config.renderer = compat::d3d9::eRenderer::kVulkan;
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    constexpr uint32_t kSize = 8;
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = pp.BackBufferHeight = kSize;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    const HRESULT created =
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
    config.renderer = before;
    ASSERT_EQ(created, D3D_OK) << compat::d3d9::RendererLine();
    ASSERT_STREQ(compat::d3d9::RendererOf(device), "vulkan");

    std::vector<IUnknown9*> held;
    ID3DXBuffer* code = nullptr;
    ID3DXConstantTable* table = nullptr;
    ASSERT_EQ(D3DXCompileShader(vertexText.c_str(), uint32_t(vertexText.size()), nullptr, nullptr, "main", "vs_2_0", 0,
                                &code, nullptr, &table),
              S_OK);
    IDirect3DVertexShader9* vs = nullptr;
    EXPECT_EQ(device->CreateVertexShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &vs), D3D_OK);
    code->Release();
    held.push_back(vs);
    D3DXMATRIX toTarget{};
    toTarget.m[0][0] = 2.0f;
    toTarget.m[1][1] = -2.0f;
    toTarget.m[2][2] = 1.0f;
    toTarget.m[3][0] = -1.0f;
    toTarget.m[3][1] = 1.0f;
    toTarget.m[3][3] = 1.0f;
    EXPECT_EQ(table->SetMatrix(device, table->GetConstantByName(nullptr, "worldViewProjection"), &toTarget), D3D_OK);
    table->Release();
    ASSERT_EQ(D3DXCompileShader(pixelText.c_str(), uint32_t(pixelText.size()), nullptr, nullptr, "main", "ps_2_0", 0,
                                &code, nullptr, nullptr),
              S_OK);
    IDirect3DPixelShader9* ps = nullptr;
    EXPECT_EQ(device->CreatePixelShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &ps), D3D_OK);
    code->Release();
    held.push_back(ps);

    // Texels (A8R8G8B8) left to right, top to bottom.
    const uint32_t texels[4] = {0xFFFF8040u, 0x80FFFFFFu, 0xFF204060u, 0xFFC0C0C0u};
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    held.push_back(texture);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (uint32_t y = 0; y < 2; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels + 2 * y, 8);
    texture->UnlockRect(0);

    struct cQuadVertex
    {
        float x, y, z, w;
        uint32_t colour;
        float u, v;
    };
    // Texture coordinates a 32nd of the texture off the corners, so that no pixel centre falls
    // on the border between two texels.
    const float o = 1.0f / 32;
    const cQuadVertex quad[4] = {{0, 0, 0.5f, 1, 0xC080FF40u, o, o},
                                 {1, 0, 0.5f, 1, 0xC080FF40u, 1 + o, o},
                                 {0, 1, 0.5f, 1, 0xC080FF40u, o, 1 + o},
                                 {1, 1, 0.5f, 1, 0xC080FF40u, 1 + o, 1 + o}};
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    held.push_back(declaration);
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof quad, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    held.push_back(vb);
    void* bytes = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &bytes, 0), D3D_OK);
    std::memcpy(bytes, quad, sizeof quad);
    vb->Unlock();

    device->SetVertexDeclaration(declaration);
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetRenderState(D3DRS_CULLMODE, 1); // none
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetStreamSource(0, vb, 0, sizeof(cQuadVertex));
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetTexture(0, nullptr);

    // Colour (a, r, g, b) = (192, 128, 255, 64) times each texel, channel by channel, / 255,
    // rounded (worked out by a few lines of Python).
    const uint32_t expected[4] = {0xC0808010u, 0x6080FF40u, 0xC0104018u, 0xC060C030u};
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
    ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
        {
            uint32_t got = 0;
            std::memcpy(&got, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
            const uint32_t want = expected[(y / 4) * 2 + x / 4];
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)), 1)
                    << x << "," << y << " channel " << shift / 8 << ": " << std::hex << got << " want " << want;
        }
    back->UnlockRect();
    back->Release();

    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetVertexDeclaration(nullptr);
    for (IUnknown9* o : held)
        o->Release();
    EXPECT_EQ(device->Release(), 0u);
    d3d->Release();
}

// A triangle-list draw on a device of the Vulkan back end: the device with a square back buffer,
// the generated texts compiled into its shaders (the vertex constants set through the table),
// the vertices under their declaration, the draw over black without depth or culling, and the
// target read back as A8R8G8B8 words, top row first.
class cVulkanDraw
{
public:
    ~cVulkanDraw()
    {
        if (mDevice)
        {
            mDevice->SetStreamSource(0, nullptr, 0, 0);
            mDevice->SetVertexShader(nullptr);
            mDevice->SetPixelShader(nullptr);
            mDevice->SetVertexDeclaration(nullptr);
        }
        if (mTable)
            mTable->Release();
        if (mPixelTable)
            mPixelTable->Release();
        for (IUnknown9* o : mHeld)
            o->Release();
        if (mDevice) {
            EXPECT_EQ(mDevice->Release(), 0u);
        }
        if (mD3D)
            mD3D->Release();
    }

    // False (with the failure noted) when the device or a shader is not made.
    bool Start(uint32_t size, const std::string& vertexText, const std::string& pixelText)
    {
        mSize = size;
        compat::d3d9::Config& config = compat::d3d9::GetConfig();
        const compat::d3d9::eRenderer before = config.renderer;
        config.renderer = compat::d3d9::eRenderer::kVulkan;
        mD3D = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = pp.BackBufferHeight = size;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = 1;
        const HRESULT created =
            mD3D ? mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &mDevice)
                 : D3DERR_INVALIDCALL;
        config.renderer = before;
        EXPECT_EQ(created, D3D_OK) << compat::d3d9::RendererLine();
        if (created != D3D_OK || std::strcmp(compat::d3d9::RendererOf(mDevice), "vulkan") != 0)
            return false;
        ID3DXBuffer* code = nullptr;
        if (D3DXCompileShader(vertexText.c_str(), uint32_t(vertexText.size()), nullptr, nullptr, "main", "vs_2_0", 0,
                              &code, nullptr, &mTable) != S_OK)
        {
            ADD_FAILURE() << vertexText;
            return false;
        }
        IDirect3DVertexShader9* vs = nullptr;
        EXPECT_EQ(mDevice->CreateVertexShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &vs), D3D_OK);
        code->Release();
        mHeld.push_back(vs);
        if (D3DXCompileShader(pixelText.c_str(), uint32_t(pixelText.size()), nullptr, nullptr, "main", "ps_3_0", 0,
                              &code, nullptr, &mPixelTable) != S_OK)
        {
            ADD_FAILURE() << pixelText;
            return false;
        }
        IDirect3DPixelShader9* ps = nullptr;
        EXPECT_EQ(mDevice->CreatePixelShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &ps), D3D_OK);
        code->Release();
        mHeld.push_back(ps);
        mDevice->SetVertexShader(vs);
        mDevice->SetPixelShader(ps);
        return vs && ps;
    }
    void SetMatrix(const char* name, const D3DXMATRIX& m)
    {
        EXPECT_EQ(mTable->SetMatrix(mDevice, mTable->GetConstantByName(nullptr, name), &m), D3D_OK) << name;
    }
    // The pixel shader's constants.
    void SetPixelMatrix(const char* name, const D3DXMATRIX& m)
    {
        EXPECT_EQ(mPixelTable->SetMatrix(mDevice, mPixelTable->GetConstantByName(nullptr, name), &m), D3D_OK) << name;
    }
    void SetPixelFloats(const char* name, const float* values, uint32_t count)
    {
        EXPECT_EQ(mPixelTable->SetFloatArray(mDevice, mPixelTable->GetConstantByName(nullptr, name), values, count),
                  D3D_OK)
            << name;
    }
    void SetFloats(const char* name, const float* values, uint32_t count)
    {
        EXPECT_EQ(mTable->SetFloatArray(mDevice, mTable->GetConstantByName(nullptr, name), values, count), D3D_OK)
            << name;
    }
    // Draws the vertices (a triangle list of stride bytes each) and reads the target back.
    std::vector<uint32_t> Draw(const D3DVERTEXELEMENT9* elements, const void* vertices, uint32_t count, uint32_t stride)
    {
        IDirect3DVertexDeclaration9* declaration = nullptr;
        EXPECT_EQ(mDevice->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        mHeld.push_back(declaration);
        IDirect3DVertexBuffer9* vb = nullptr;
        EXPECT_EQ(mDevice->CreateVertexBuffer(count * stride, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
        if (!declaration || !vb)
            return {};
        mHeld.push_back(vb);
        void* data = nullptr;
        EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, vertices, size_t(count) * stride);
        vb->Unlock();
        mDevice->SetVertexDeclaration(declaration);
        mDevice->SetRenderState(D3DRS_CULLMODE, 1); // none
        mDevice->SetRenderState(D3DRS_ZENABLE, 0);
        mDevice->SetStreamSource(0, vb, 0, stride);
        EXPECT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, mClearColour, 1.0f, 0), D3D_OK);
        EXPECT_EQ(mDevice->BeginScene(), D3D_OK);
        EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, count / 3), D3D_OK);
        EXPECT_EQ(mDevice->EndScene(), D3D_OK);
        std::vector<uint32_t> pixels;
        IDirect3DSurface9* back = nullptr;
        D3DLOCKED_RECT locked{};
        if (mDevice->GetRenderTarget(0, &back) != D3D_OK || !back)
            return {};
        if (back->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK)
        {
            pixels.resize(size_t(mSize) * mSize);
            for (uint32_t y = 0; y < mSize; ++y)
                std::memcpy(&pixels[size_t(y) * mSize], static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                            mSize * 4);
            back->UnlockRect();
        }
        back->Release();
        return pixels;
    }

    // Draws the indexed triangle list of stream 0 once for each element of stream 1 (instance
    // data) and reads the target back.
    std::vector<uint32_t> DrawInstances(const D3DVERTEXELEMENT9* elements, const void* vertices, uint32_t count,
                                        uint32_t stride, const uint16_t* indices, uint32_t indexCount,
                                        const void* instances, uint32_t instanceCount, uint32_t instanceStride)
    {
        IDirect3DIndexBuffer9* ib = nullptr;
        EXPECT_EQ(mDevice->CreateIndexBuffer(indexCount * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
        IDirect3DVertexBuffer9* each = nullptr;
        EXPECT_EQ(mDevice->CreateVertexBuffer(instanceCount * instanceStride, 0, 0, D3DPOOL_MANAGED, &each, nullptr),
                  D3D_OK);
        IDirect3DVertexDeclaration9* declaration = nullptr;
        EXPECT_EQ(mDevice->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        IDirect3DVertexBuffer9* vb = nullptr;
        EXPECT_EQ(mDevice->CreateVertexBuffer(count * stride, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
        if (!ib || !each || !declaration || !vb)
            return {};
        for (IUnknown9* o : std::initializer_list<IUnknown9*>{ib, each, declaration, vb})
            mHeld.push_back(o);
        void* data = nullptr;
        EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, vertices, size_t(count) * stride);
        vb->Unlock();
        EXPECT_EQ(each->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, instances, size_t(instanceCount) * instanceStride);
        each->Unlock();
        EXPECT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, indices, size_t(indexCount) * 2);
        ib->Unlock();
        mDevice->SetVertexDeclaration(declaration);
        mDevice->SetRenderState(D3DRS_CULLMODE, 1); // none
        mDevice->SetRenderState(D3DRS_ZENABLE, 0);
        mDevice->SetStreamSource(0, vb, 0, stride);
        mDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | instanceCount);
        mDevice->SetStreamSource(1, each, 0, instanceStride);
        mDevice->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1u);
        mDevice->SetIndices(ib);
        EXPECT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
        EXPECT_EQ(mDevice->BeginScene(), D3D_OK);
        EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, count, 0, indexCount / 3), D3D_OK);
        EXPECT_EQ(mDevice->EndScene(), D3D_OK);
        mDevice->SetStreamSourceFreq(0, 1);
        mDevice->SetStreamSourceFreq(1, 1);
        mDevice->SetStreamSource(1, nullptr, 0, 0);
        mDevice->SetIndices(nullptr);
        std::vector<uint32_t> pixels;
        IDirect3DSurface9* back = nullptr;
        D3DLOCKED_RECT locked{};
        if (mDevice->GetRenderTarget(0, &back) != D3D_OK || !back)
            return {};
        if (back->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK)
        {
            pixels.resize(size_t(mSize) * mSize);
            for (uint32_t y = 0; y < mSize; ++y)
                std::memcpy(&pixels[size_t(y) * mSize], static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                            mSize * 4);
            back->UnlockRect();
        }
        back->Release();
        return pixels;
    }

    IDirect3DDevice9* Device() const { return mDevice; }
    // An object the draw releases at its end.
    void Hold(IUnknown9* object) { mHeld.push_back(object); }
    // What Draw clears the target to before it draws (A8R8G8B8; opaque black unless set).
    void SetClearColour(uint32_t colour) { mClearColour = colour; }
    // A scene depth of the target's size, one depth all over (R32F, held by the draw); null
    // when not made.
    IDirect3DTexture9* FlatDepth(float depth)
    {
        IDirect3DTexture9* texture = nullptr;
        if (mDevice->CreateTexture(mSize, mSize, 1, 0, D3DFMT_R32F, D3DPOOL_MANAGED, &texture, nullptr) != D3D_OK)
            return nullptr;
        mHeld.push_back(texture);
        D3DLOCKED_RECT locked{};
        if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK)
            return nullptr;
        for (uint32_t y = 0; y < mSize; ++y)
            for (uint32_t x = 0; x < mSize; ++x)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &depth, 4);
        texture->UnlockRect(0);
        return texture;
    }

private:
    IDirect3D9* mD3D = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
    ID3DXConstantTable* mTable = nullptr;
    ID3DXConstantTable* mPixelTable = nullptr;
    std::vector<IUnknown9*> mHeld;
    uint32_t mSize = 0;
    uint32_t mClearColour = 0xFF000000u;
};

// The unit square onto the whole target, y down, as a row-vector matrix.
D3DXMATRIX UnitSquareToTarget()
{
    D3DXMATRIX m{};
    m.m[0][0] = 2.0f;
    m.m[1][1] = -2.0f;
    m.m[2][2] = 1.0f;
    m.m[3][0] = -1.0f;
    m.m[3][1] = 1.0f;
    m.m[3][3] = 1.0f;
    return m;
}

bool DefaultShaderFragmentsTest::StartDraw(cVulkanDraw& draw, uint32_t size, const cList& vertex, const cList& pixel)
{
    std::vector<const cFragmentUniform*> uniforms;
    std::vector<uint32_t> registers;
    const std::string vertexText = Text(vertex, uniforms, registers);
    const std::string pixelText = Text(pixel, uniforms, registers);
    return !vertexText.empty() && !pixelText.empty() && draw.Start(size, vertexText, pixelText);
}

bool DefaultShaderFragmentsTest::StartLitDraw(cVulkanDraw& draw, uint32_t size, const cList& vertex)
{
    if (!StartDraw(draw, size, vertex, Lists()[1]))
        return false;
    D3DXMATRIX identity{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    const float sunDown[4] = {0.0f, 0.0f, -1.0f, 1.0f};
    draw.SetMatrix("worldViewProjection", UnitSquareToTarget());
    draw.SetMatrix("worldMatrix", identity);
    draw.SetFloats("sunDirection", sunDown, 4);
    return true;
}

// A vertex of the lit shaders' draws: position, normal, colour and texture coordinate 0.
struct cLitVertex
{
    float x, y, z, w;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
const D3DVERTEXELEMENT9 kLitElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 16, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
    {0, 28, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    {0, 32, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
};

// Two quads of the unit square as triangle lists, in the vertex colour: the left half (x 0 ..
// 0.5) facing up, the right half facing +x.
std::vector<cLitVertex> GroundAndWall(uint32_t colour)
{
    std::vector<cLitVertex> vertices;
    for (int half = 0; half < 2; ++half)
    {
        const float x0 = 0.5f * float(half), x1 = x0 + 0.5f;
        const float n[3] = {half ? 1.0f : 0.0f, 0.0f, half ? 0.0f : 1.0f};
        const float corners[6][2] = {{x0, 0}, {x1, 0}, {x0, 1}, {x1, 0}, {x1, 1}, {x0, 1}};
        for (const auto& c : corners)
            vertices.push_back({c[0], c[1], 0.5f, 1, n[0], n[1], n[2], colour, 0, 0});
    }
    return vertices;
}

// The four-bone skinning fragment on a device of the Vulkan back end: a two-bone arm drawn
// with a bent palette. The arm is two quads of the unit square (the world-view-projection
// matrix takes it to the 16 x 16 target, y down): x 1/16 .. 1/2 weighted wholly to bone 0 (rows
// 0 to 2), red, and x 1/2 .. 15/16 wholly to bone 1 (rows 3 to 5), green, both y 3/8 .. 5/8.
// Their blend indices are 16-bit row numbers (0, 3, 0, 0) read by the shader as integers; only
// the weights tell the quads apart. Bone 0 is the identity; bone 1 turns a quarter about the
// elbow (1/2, 1/2): x' = 1 - y, y' = x. Worked by hand: the red quad stays where it is (pixels
// x 1 .. 7, y 6 .. 9) and the green one hangs down from the elbow (x 6 .. 9, y 8 .. 14), drawn
// over the red where they meet; every other pixel keeps the black it was cleared to. Unskinned,
// the green quad would lie at x 8 .. 14, y 6 .. 9.
TEST_F(DefaultShaderFragmentsTest, TheSkinningFragmentBendsATwoBoneArmByThePalette)
{
    constexpr uint32_t kSize = 16;
    cVulkanDraw draw;
    ASSERT_TRUE(StartDraw(draw, kSize, Lists()[12], Lists()[1]));
    draw.SetMatrix("worldViewProjection", UnitSquareToTarget());
    // Per bone three rows (a, b, c, t): one output coordinate each.
    const float palette[24] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,   // bone 0: the identity
                               0, -1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0}; // bone 1: x' = 1 - y, y' = x
    draw.SetFloats("bonePalette", palette, 24);

    struct cSkinVertex
    {
        float x, y, z, w;
        float nx, ny, nz;
        uint32_t colour;
        float u, v;
        int16_t rows[4];
        float weights[4];
    };
    static_assert(sizeof(cSkinVertex) == 64);
    std::vector<cSkinVertex> vertices;
    for (int bone = 0; bone < 2; ++bone)
    {
        const float x0 = bone ? 0.5f : 1.0f / 16, x1 = bone ? 15.0f / 16 : 0.5f, y0 = 0.375f, y1 = 0.625f;
        const float corners[6][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (const auto& c : corners)
            vertices.push_back({c[0], c[1], 0.5f, 1, 0, 0, 1, bone ? 0xFF00FF00u : 0xFFFF0000u, 0, 0, {0, 3, 0, 0},
                                {bone ? 0.0f : 1.0f, bone ? 1.0f : 0.0f, 0, 0}});
    }
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 16, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
        {0, 28, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        {0, 32, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {0, 40, D3DDECLTYPE_SHORT4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
        {0, 48, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    const std::vector<uint32_t> pixels =
        draw.Draw(elements, vertices.data(), uint32_t(vertices.size()), sizeof(cSkinVertex));
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
        {
            const bool green = x >= 6 && x <= 9 && y >= 8 && y <= 14;
            const bool red = x >= 1 && x <= 7 && y >= 6 && y <= 9;
            const uint32_t want = green ? 0x00FF00u : red ? 0xFF0000u : 0x000000u;
            EXPECT_EQ(pixels[y * kSize + x] & 0xFFFFFFu, want) << x << "," << y << ": " << std::hex << pixels[y * kSize + x];
        }
}

// The lit vertex-colour shader (0x104, no texture) on a device of the Vulkan back end, under a
// sun straight down and a point light far out along +x: the left half is ground facing up
// (the whole sun and the whole sky; the light lies level with it, so none of it), the right
// half a wall facing +x (no sun, half the sky, and the point light). Each pixel is (ambient +
// sky x s + sun x d + light colour x reach^2 x (n . l)) times the vertex colour 0xFF808080,
// with the shader's constants ambient (0.28, 0.30, 0.36), sky (0.18, 0.20, 0.26) and sun (0.85,
// 0.80, 0.68), the light (0.5, 0.25, 0) of power 1 at (101, 0.5, 0.5) reaching 1000: worked out
// in Python, the ground (168, 166, 166), the wall (99, 77, 63) (its corners within 0.06 of
// each other), the face towards the sun brighter by 69 or more in every channel.
TEST_F(DefaultShaderFragmentsTest, TheLitShaderLightsFacesByTheSunTheSkyAndThePointLight)
{
    constexpr uint32_t kSize = 8;
    cVulkanDraw draw;
    ASSERT_TRUE(StartLitDraw(draw, kSize));
    // The light record's first 16 floats: colour and type 1, diffuse power, position and radius.
    const float pointLight[16] = {0.5f, 0.25f, 0.0f, 1.0f, 1.0f, 0, 0, 0, 101.0f, 0.5f, 0.5f, 1000.0f, 0, 0, 0, 0};
    draw.SetFloats("localLight", pointLight, 16);

    const std::vector<cLitVertex> vertices = GroundAndWall(0xFF808080u);
    const std::vector<uint32_t> pixels =
        draw.Draw(kLitElements, vertices.data(), uint32_t(vertices.size()), sizeof(cLitVertex));
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);

    const uint32_t ground = 0xFFA8A6A6u, wall = 0xFF634D3Fu;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
        {
            const uint32_t got = pixels[y * kSize + x];
            const uint32_t want = x < kSize / 2 ? ground : wall;
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)), 1)
                    << x << "," << y << " channel " << shift / 8 << ": " << std::hex << got << " want " << want;
        }
}

// The lit shader (0x103, no texture) of a painted part, whose material's colour entry (shader
// data 530) gives the paint's first colour (0.5, 0.25, 0.125) (its gloss, second colour and
// detail after it), under the sun straight down: the left half is ground facing up (the whole
// sun and the whole sky), the right half a wall facing +x (no sun, half the sky). Each pixel is
// the light (ambient + sky x s + sun x d, the shader's constants (0.28, 0.30, 0.36), (0.18,
// 0.20, 0.26) and (0.85, 0.80, 0.68)) times the paint's first colour, whatever the vertex colour:
// worked by hand, the ground (1.31, 1.30, 1.30) x the paint = (0.655, 0.325, 0.1625) -> (167.0,
// 82.9, 41.4), the wall (0.37, 0.40, 0.49) x the paint = (0.185, 0.1, 0.06125) -> (47.2, 25.5,
// 15.6), each within 1.
TEST_F(DefaultShaderFragmentsTest, TheLitShaderLightsAPaintedPartAsItsPaintsFirstColour)
{
    constexpr uint32_t kSize = 8;
    cVulkanDraw draw;
    ASSERT_TRUE(StartLitDraw(draw, kSize, Lists()[28]));
    const float paint[8] = {0.5f, 0.25f, 0.125f, 1.0f, 0.9f, 0.9f, 0.9f, 60.0f};
    draw.SetFloats("partPaint", paint, 8);
    const std::vector<cLitVertex> vertices = GroundAndWall(0xFF00FF00u);
    const std::vector<uint32_t> pixels =
        draw.Draw(kLitElements, vertices.data(), uint32_t(vertices.size()), sizeof(cLitVertex));
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    const float ground[3] = {167.0f, 82.9f, 41.4f}, wall[3] = {47.2f, 25.5f, 15.6f};
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
        {
            const uint32_t got = pixels[y * kSize + x];
            const float* want = x < kSize / 2 ? ground : wall;
            for (int c = 0; c < 3; ++c)
                EXPECT_LE(std::abs(float((got >> (16 - 8 * c)) & 0xFF) - want[c]), 1.0f)
                    << x << "," << y << " channel " << c << ": " << std::hex << got;
        }
}

// The lit vertex-colour shader (0x104, no texture) under the sun straight down and a point light
// over the middle of a ground square facing up, at (0.5, 0.5, 1.5) with radius 3, colour (0.5,
// 0.25, 0) and power 1: each corner of the square (world z 0.5) lies 1.2247 from the light, so
// the whole square takes one colour. The light is whole inside its inner radius (the last
// register's w, a distance) and fades between it and the radius with the square of (radius -
// d) / (radius - inner radius). Worked out in Python, with n . l = 1 / 1.2247 = 0.8165 and the
// ground's ambient + sky + sun (1.31, 1.30, 1.30) of the test above, times 128: inner radius 1.5
// (the corners inside it) reach 1, (219.9, 192.5, 166.4); inner radius 0.6 reach 0.7397, (196.3,
// 180.7, 166.4); inner radius 0 reach 0.5918, (186.0, 175.6, 166.4), the light fading from its
// centre.
TEST_F(DefaultShaderFragmentsTest, TheLitShadersPointLightIsWholeInsideItsInnerRadiusAndFadesBeyondIt)
{
    constexpr uint32_t kSize = 4;
    cVulkanDraw draw;
    ASSERT_TRUE(StartLitDraw(draw, kSize));

    const float corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<cLitVertex> vertices;
    for (const auto& c : corners)
        vertices.push_back({c[0], c[1], 0.5f, 1, 0, 0, 1, 0xFF808080u, 0, 0});
    const struct
    {
        float mInnerRadius;
        uint32_t mWant;
    } cases[] = {{1.5f, 0xFFDCC1A6u}, {0.6f, 0xFFC4B5A6u}, {0.0f, 0xFFBAB0A6u}};
    for (const auto& c : cases)
    {
        const float pointLight[16] = {0.5f, 0.25f, 0.0f, 1.0f, 1.0f, 0, 0, 0, 0.5f, 0.5f, 1.5f, 3.0f, 0, 0, 0,
                                      c.mInnerRadius};
        draw.SetFloats("localLight", pointLight, 16);
        const std::vector<uint32_t> pixels =
            draw.Draw(kLitElements, vertices.data(), uint32_t(vertices.size()), sizeof(cLitVertex));
        ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
        for (uint32_t i = 0; i < kSize * kSize; ++i)
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_LE(std::abs(int((pixels[i] >> shift) & 0xFF) - int((c.mWant >> shift) & 0xFF)), 1)
                    << "inner radius " << c.mInnerRadius << ", pixel " << i << " channel " << shift / 8 << ": "
                    << std::hex << pixels[i] << " want " << c.mWant;
    }
}

// The same lit vertex-colour shader where a lighting world lights the draw: its lights (shader
// data 532: light 0 travelling along (-0.6, 0, -0.8) in (0.9, 0.8, 0.6), light 1 along (-1, 0, 0)
// in (0.1, 0.2, 0.3)) and its environment's first two bands (shader data 538: band 0 (0.2, 0.2,
// 0.25), band 1's y, z and x (0, 0, 0), (0.15, 0.15, 0.15), (-0.06, 0, 0.03)) take the place of
// the built-in sun and sky, whatever the level's shadow block says (straight down here). Worked
// by hand: the ground (normal +z) has the environment 0.2 + 2/3 x 0.15 = (0.3, 0.3, 0.35), light
// 0 x 0.8, no light 1: (1.02, 0.94, 0.83); the wall (+x) the environment (0.2 - 0.04, 0.2, 0.25
// + 0.02), light 0 x 0.6 and all of light 1: (0.80, 0.88, 0.93); times the vertex colour 128/255
// and 255: (131, 120, 106) and (102, 113, 119). The built-in sun and sky gave (168, 166, 166)
// and (99, 77, 63).
TEST_F(DefaultShaderFragmentsTest, TheLitShaderTakesTheLightingWorldsLightsAndEnvironment)
{
    constexpr uint32_t kSize = 8;
    cVulkanDraw draw;
    ASSERT_TRUE(StartLitDraw(draw, kSize));
    const float noPointLight[16] = {};
    const float lights[16] = {-0.6f, 0.0f, -0.8f, 0.0f, 0.9f, 0.8f, 0.6f, 1.0f,
                              -1.0f, 0.0f, 0.0f,  0.0f, 0.1f, 0.2f, 0.3f, 1.0f};
    const float environment[16] = {0.2f, 0.2f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                   0.15f, 0.15f, 0.15f, 0.0f, -0.06f, 0.0f, 0.03f, 0.0f};
    draw.SetFloats("localLight", noPointLight, 16);
    draw.SetFloats("worldLights", lights, 16);
    draw.SetFloats("worldSky", environment, 16);

    const std::vector<cLitVertex> vertices = GroundAndWall(0xFF808080u);
    const std::vector<uint32_t> pixels =
        draw.Draw(kLitElements, vertices.data(), uint32_t(vertices.size()), sizeof(cLitVertex));
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);

    const uint32_t ground = 0xFF83786Au, wall = 0xFF667177u;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
        {
            const uint32_t got = pixels[y * kSize + x];
            const uint32_t want = x < kSize / 2 ? ground : wall;
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)), 1)
                    << x << "," << y << " channel " << shift / 8 << ": " << std::hex << got << " want " << want;
        }
}

// The water shader (vertex list 1 13, pixel list 1) on a device of the Vulkan back end: a body
// of the unit square (the world matrix the identity: its up is +z) with the sample pond's tints,
// diffuse (0.2, 0.4, 0.5) and specular (0.4, 0.4, 0.4), drawn as the water renderer's quad
// (two-component positions). Worked by hand (and in Python):
//   sun straight down: sun 1, sky 1, lit (1.31, 1.30, 1.30); x diffuse (0.262, 0.52, 0.65),
//     + 0.25 x 1 x specular (0.1, 0.1, 0.1) = (0.362, 0.62, 0.75) x 255 = (92.3, 158.1, 191.3);
//   sun from (0.8, 0, -0.6): sun 0.6, lit (0.97, 0.98, 1.028); x diffuse (0.194, 0.392, 0.514),
//     + 0.25 x 0.36 x 0.4 = 0.036: (0.230, 0.428, 0.550) x 255 = (58.7, 109.1, 140.3);
// alpha 0.75 x 255 = 191.25 either way.
TEST_F(DefaultShaderFragmentsTest, TheWaterShaderLightsTheBodysTintsByTheSunAndTheSky)
{
    constexpr uint32_t kSize = 8;
    const struct
    {
        float mSun[4];
        uint32_t mWant;
    } cases[] = {{{0.0f, 0.0f, -1.0f, 1.0f}, 0xBF5C9EBFu}, {{0.8f, 0.0f, -0.6f, 1.0f}, 0xBF3B6D8Cu}};
    for (const auto& c : cases)
    {
        cVulkanDraw draw;
        ASSERT_TRUE(StartDraw(draw, kSize, Lists()[17], Lists()[1]));
        D3DXMATRIX identity{};
        for (int i = 0; i < 4; ++i)
            identity.m[i][i] = 1.0f;
        const float tints[8] = {0.2f, 0.4f, 0.5f, 1.0f, 0.4f, 0.4f, 0.4f, 1.0f};
        draw.SetMatrix("worldViewProjection", UnitSquareToTarget());
        draw.SetMatrix("worldMatrix", identity);
        draw.SetFloats("sunDirection", c.mSun, 4);
        draw.SetFloats("waterTint", tints, 8);
        struct cWaterVertex
        {
            float x, y, u, v;
        };
        const cWaterVertex vertices[6] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}};
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 8, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
            {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
        };
        const std::vector<uint32_t> pixels = draw.Draw(elements, vertices, 6, sizeof(cWaterVertex));
        ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
        for (uint32_t i = 0; i < kSize * kSize; ++i)
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_LE(std::abs(int((pixels[i] >> shift) & 0xFF) - int((c.mWant >> shift) & 0xFF)), 1)
                    << i << " channel " << shift / 8 << ": " << std::hex << pixels[i] << " want " << c.mWant;
    }
}

// The grass shader (vertex list 14 1, pixel list 1) on a device of the Vulkan back end: the grass
// renderer's blade (ten vertices of two half floats: side 0 or 1, height fraction 0 to 1 in
// quarters; 24 indices) drawn once for one instance at (0.5, 0) of height 1, colour 0xFFFFC080,
// the patch's tint (0.5, 0.8, 0.3) and the sun straight down. Seen from the side on a 16 x 16
// target: x' = 20 (x - 0.5) (twenty times wider), y' = 2z - 1, so pixel (c, r), its centre at
// whole coordinates as Direct3D's, sees rise z = 1 - r / 16 and x = 0.5 + (c - 8) / 160.
// Worked by hand (and in Python): the blade's half width is 0.025 (1 - z), 2 pixels at row 8
// (z 0.5) and 3 at row 12 (z 0.25); lit (0.46 + 0.85, 0.50 + 0.80, 0.62 + 0.68) = (1.31, 1.30,
// 1.30) x tint x (1, 0.7529, 0.5020) x (0.6 + 0.4 z): row 8 (x 0.8) (133.6, 159.7, 39.9), row
// 12 (x 0.7) (116.9, 139.8, 34.9); beside the blade the cleared black.
TEST_F(DefaultShaderFragmentsTest, TheGrassShaderStandsABladeAtItsInstanceLitByTheSunAndTheSky)
{
    constexpr uint32_t kSize = 16;
    cVulkanDraw draw;
    ASSERT_TRUE(StartDraw(draw, kSize, Lists()[18], Lists()[1]));
    D3DXMATRIX side{};
    side.m[0][0] = 20.0f;
    side.m[2][1] = 2.0f;
    side.m[3][0] = -10.0f;
    side.m[3][1] = -1.0f;
    side.m[3][2] = 0.5f;
    side.m[3][3] = 1.0f;
    const float tint[4] = {0.5f, 0.8f, 0.3f, 1.0f};
    const float sunDown[4] = {0.0f, 0.0f, -1.0f, 1.0f};
    draw.SetMatrix("worldViewProjection", side);
    draw.SetFloats("grassTint", tint, 4);
    draw.SetFloats("sunDirection", sunDown, 4);
    // The blade as the grass renderer fills it: vertex i is (i % 2, (i / 2) / 4) as half floats
    // (0 0x0000, 0.25 0x3400, 0.5 0x3800, 0.75 0x3A00, 1 0x3C00), two triangles a quarter.
    const uint16_t halves[5] = {0x0000, 0x3400, 0x3800, 0x3A00, 0x3C00};
    uint16_t blade[20];
    for (uint32_t i = 0; i < 10; ++i)
    {
        blade[2 * i] = halves[(i % 2) * 4];
        blade[2 * i + 1] = halves[i / 2];
    }
    uint16_t indices[24];
    for (uint16_t r = 0; r < 4; ++r)
    {
        const uint16_t a = uint16_t(2 * r);
        const uint16_t quad[6] = {a, uint16_t(a + 1), uint16_t(a + 2), uint16_t(a + 1), uint16_t(a + 3),
                                  uint16_t(a + 2)};
        std::memcpy(indices + 6 * r, quad, sizeof quad);
    }
    struct cBlade
    {
        float zero[12];
        float x, y, height;
        uint32_t colour;
    };
    const cBlade one{{}, 0.5f, 0.0f, 1.0f, 0xFFFFC080u};
    D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT16_2, 0, D3DDECLUSAGE_POSITION, 0},
        {1, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {1, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 1},
        {1, 24, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 2},
        {1, 36, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 3},
        {1, 48, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 4},
        {1, 60, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    const std::vector<uint32_t> pixels =
        draw.DrawInstances(elements, blade, 10, 4, indices, 24, &one, 1, sizeof(cBlade));
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    const struct
    {
        uint32_t mColumn, mRow, mWant;
    } cases[] = {{7, 8, 0xFF86A028u}, {9, 8, 0xFF86A028u}, {6, 12, 0xFF758C23u}, {10, 12, 0xFF758C23u},
                 {2, 8, 0xFF000000u}, {14, 12, 0xFF000000u}};
    for (const auto& c : cases)
    {
        const uint32_t got = pixels[c.mRow * kSize + c.mColumn];
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((c.mWant >> shift) & 0xFF)), 1)
                << c.mColumn << "," << c.mRow << " channel " << shift / 8 << ": " << std::hex << got << " want "
                << c.mWant;
    }
}

// The projection of the light-volume and decal tests (row vectors): a 90 degree view, near 1
// and far 3 (m00 = m11 = 1, m22 = 3 / 2 = 1.5, m32 = -1.5, m23 = 1).
D3DXMATRIX VolumeProjection()
{
    D3DXMATRIX m{};
    m.m[0][0] = m.m[1][1] = 1.0f;
    m.m[2][2] = 1.5f;
    m.m[2][3] = 1.0f;
    m.m[3][2] = -1.5f;
    return m;
}

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// The light volumes' and decals' quad at z = 1.5, over the whole view of the point-volume tests.
struct cVolumeVertex
{
    float x, y, z;
};
const cVolumeVertex kVolumeQuad[6] = {{-2, -2, 1.5f}, {2, -2, 1.5f}, {-2, 2, 1.5f},
                                      {2, -2, 1.5f},  {2, 2, 1.5f},  {-2, 2, 1.5f}};
const D3DVERTEXELEMENT9 kVolumeElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
};

bool DefaultShaderFragmentsTest::StartPointVolumeDraw(cVulkanDraw& draw, const cList& pixel,
                                                      const D3DXMATRIX& viewProjection, const float eye[4],
                                                      const float light[16])
{
    if (!StartDraw(draw, 16, Lists()[19], pixel))
        return false;
    draw.SetMatrix("worldViewProjection", viewProjection);
    draw.SetMatrix("volumeWorld", Identity());
    draw.SetPixelMatrix("volumeProjection", VolumeProjection());
    draw.SetPixelFloats("volumeEye", eye, 4);
    draw.SetPixelFloats("volumeLight", light, 16);
    IDirect3DTexture9* depth = draw.FlatDepth(0.75f);
    if (!depth)
        return false;
    draw.Device()->SetTexture(12, depth);
    return true;
}

std::vector<uint32_t> DefaultShaderFragmentsTest::DrawPointVolumeOnTheWall(const float light[16])
{
    cVulkanDraw draw;
    const float eye[4] = {0, 0, 0, 1};
    if (!StartPointVolumeDraw(draw, Lists()[20], VolumeProjection(), eye, light))
        return {};
    const std::vector<uint32_t> pixels = draw.Draw(kVolumeElements, kVolumeQuad, 6, sizeof(cVolumeVertex));
    draw.Device()->SetTexture(12, nullptr);
    return pixels;
}

// The point-light volume shader (vertex list 1 15, pixel list 7) on a device of the Vulkan back
// end. The eye at the origin looks along +z (view the identity, shader data 31 the origin); the
// projection has a 90 degree view, near 1 and far 3: m00 = m11 = 1, m22 = 3 / 2 = 1.5, m32 =
// -1.5, m23 = 1. The scene is a wall at z = 2, its depth 1.5 - 1.5 / 2 = 0.75 in an R32F texture
// on stage 12. The volume is a quad at z = 1.5 covering the view (world the identity). The
// light: colour (1, 0.5, 0.25), type 1, power 1, at (0, 0, 1), radius 2. Worked by hand: the
// depth gives z = -1.5 / (0.75 - 1.5) = 2, the scene's point the volume's times 2 / 1.5 (on the
// wall), its normal (0, 0, -1). Pixel (c, r) of the 16 x 16 target (centres at whole
// coordinates) sees the wall at (2 (c / 8 - 1), 2 (1 - r / 8), 2): (8, 8) at (0, 0, 2): distance
// 1, reach 0.5, lit 0.25 x (1 / 1) = 0.25: (63.75, 31.9, 15.9); (10, 8) at (0.5, 0, 2): distance
// 1.1180, reach 0.4410, lit 0.1945 x 0.8944 = 0.1739: (44.4, 22.2, 11.1); (0, 0) at (-2, 2, 2),
// distance 3 past the radius: black.
TEST_F(DefaultShaderFragmentsTest, ThePointVolumeShaderLightsTheScenesPointUnderItFromTheDepth)
{
    constexpr uint32_t kSize = 16;
    const float light[16] = {1.0f, 0.5f, 0.25f, 1.0f, 1.0f, 0, 0, 0, 0.0f, 0.0f, 1.0f, 2.0f, 0, 0, 0, 0};
    const std::vector<uint32_t> pixels = DrawPointVolumeOnTheWall(light);
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    const struct
    {
        uint32_t mColumn, mRow, mWant;
    } cases[] = {{8, 8, 0xFF402010u}, {10, 8, 0xFF2C160Bu}, {0, 0, 0xFF000000u}};
    for (const auto& c : cases)
    {
        const uint32_t got = pixels[c.mRow * kSize + c.mColumn];
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((c.mWant >> shift) & 0xFF)), 1)
                << c.mColumn << "," << c.mRow << " channel " << shift / 8 << ": " << std::hex << got << " want "
                << c.mWant;
    }
}

// The point-light volume shader as above with the light's inner radius (the last register's w,
// a distance) 1.2: inside it the light is whole, between it and the radius it fades with the
// square of (radius - d) / (radius - inner radius). Worked out in Python (lit = reach^2 x n . l,
// n . l = 1 / d, times 255 x the colour): (8, 8) distance 1, reach 1, lit 1: (255, 127.5, 63.8);
// (10, 8) distance 1.1180, reach 1, lit 0.8944: (228.1, 114.0, 57.0); (12, 8) at (1, 0, 2)
// distance 1.4142, reach 0.7322, lit 0.3791: (96.7, 48.3, 24.2); (12, 12) at (1, -1, 2)
// distance 1.7321, reach 0.3349, lit 0.0648: (16.5, 8.3, 4.1); (0, 0) past the radius: black.
// Fading from the light's centre instead gave (63.8, 31.9, 15.9) at (8, 8) and (15.5, 7.7,
// 3.9) at (12, 8).
TEST_F(DefaultShaderFragmentsTest, ThePointVolumeShadersLightIsWholeInsideItsInnerRadiusAndFadesBeyondIt)
{
    constexpr uint32_t kSize = 16;
    const float light[16] = {1.0f, 0.5f, 0.25f, 1.0f, 1.0f, 0, 0, 0, 0.0f, 0.0f, 1.0f, 2.0f, 0, 0, 0, 1.2f};
    const std::vector<uint32_t> pixels = DrawPointVolumeOnTheWall(light);
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    const struct
    {
        uint32_t mColumn, mRow, mWant;
    } cases[] = {{8, 8, 0xFFFF8040u},  {10, 8, 0xFFE47239u}, {12, 8, 0xFF613018u},
                 {12, 12, 0xFF110804u}, {0, 0, 0xFF000000u}};
    for (const auto& c : cases)
    {
        const uint32_t got = pixels[c.mRow * kSize + c.mColumn];
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((c.mWant >> shift) & 0xFF)), 1)
                << c.mColumn << "," << c.mRow << " channel " << shift / 8 << ": " << std::hex << got << " want "
                << c.mWant;
    }
}

// One point light on one surface gives the same light through both of its paths: the lit
// vertex-colour shader (0x104, the light as its point light) and the point-light volume (shader
// 0x107, blended over the lit surface as its material blends it). The surface is ground (normal
// +z) at z = 1 of the vertex colour 0xFF808080, under the sun straight down; the eye at (0, 0, 3)
// looks straight down (view rows (1, 0, 0, 0), (0, -1, 0, 0), (0, 0, -1, 0), (0, 0, 3, 1)) through
// the point-volume tests' projection, so the ground lies at view depth 2 (depth 0.75 on stage 12)
// and the volume is a quad at z = 1.5 over the whole view. The light, colour (0.4, 0.2, 0.1),
// type 1, power 1, stands 100 above the ground at (0, 0, 101) with radius 1000 and inner radius
// 500: whole everywhere, n . l within 0.001 of 1, so it adds (0.4, 0.2, 0.1) (less than the sun
// and the sky in each case: the volume's blend can at most double the lit scene). Worked by
// hand, the lit surface is 128 x (sun and sky + light):
//   the built-in sun and sky: ambient (0.28, 0.30, 0.36) + sky (0.18, 0.20, 0.26) + sun (0.85,
//     0.80, 0.68) = (1.31, 1.30, 1.30); with the light (1.71, 1.50, 1.40): (218.9, 192.0, 179.2);
//   the lighting world of the lit shader's world test: (1.02, 0.94, 0.83) on the ground; with the
//     light (1.42, 1.14, 0.93): (181.8, 145.9, 119.0);
//   the built-in ones where the sun's shadow map (an R32F map on stage 13, 0.3 all over, the
//     ground at 0.6 in it: map place (x / 8 + 0.5, y / 8 + 0.5, 0.6)) hides the sun: the sky
//     alone (0.46, 0.50, 0.62); with the light (0.86, 0.70, 0.72): (110.1, 89.6, 92.2).
// The volume scales the surface lit without the light, (168, 166, 166), (131, 120, 106) and (59,
// 64, 79) once stored, by 1 + light / (sun and sky): (219.3, 191.5, 178.8), (182.4, 145.5,
// 118.8) and (110.3, 89.6, 91.7). Scaling by 1 + light alone gave (235.2, 199.2, 182.6), (183.4,
// 144, 116.6) and (82.6, 76.8, 86.9); leaving the sun's shadow out, (77.0, 73.8, 85.1).
TEST_F(DefaultShaderFragmentsTest, APointLightAddsTheSameLightThroughTheLitShaderAndThroughItsVolume)
{
    constexpr uint32_t kSize = 16;
    const D3DXMATRIX projection = VolumeProjection();
    D3DXMATRIX view{}, viewProjection{};
    view.m[0][0] = 1.0f;
    view.m[1][1] = -1.0f;
    view.m[2][2] = -1.0f;
    view.m[3][2] = 3.0f;
    view.m[3][3] = 1.0f;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    const float sunDown[4] = {0.0f, 0.0f, -1.0f, 1.0f};
    const float pointLight[16] = {0.4f, 0.2f, 0.1f, 1.0f, 1.0f, 0, 0, 0, 0.0f, 0.0f, 101.0f, 1000.0f, 0, 0, 0, 500.0f};
    const float noPointLight[16] = {};
    const float noWorld[16] = {};
    const float worldLights[16] = {-0.6f, 0.0f, -0.8f, 0.0f, 0.9f, 0.8f, 0.6f, 1.0f,
                                   -1.0f, 0.0f, 0.0f,  0.0f, 0.1f, 0.2f, 0.3f, 1.0f};
    const float worldSky[16] = {0.2f, 0.2f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                0.15f, 0.15f, 0.15f, 0.0f, -0.06f, 0.0f, 0.03f, 0.0f};

    // The volume material blends its colour times the scene's over the scene.
    const cMaterial* volumeMaterial = mManager->GetMaterial(0x75D4C8CDu);
    ASSERT_TRUE(volumeMaterial && volumeMaterial->mStates[0]);
    volumeMaterial->mStates[0]->Apply();
    ASSERT_EQ(Mirror().renderStates[D3DRS_ALPHABLENDENABLE], 1u);
    const uint32_t source = Mirror().renderStates[D3DRS_SRCBLEND], destination = Mirror().renderStates[D3DRS_DESTBLEND];
    EXPECT_EQ(source, uint32_t(D3DBLEND_DESTCOLOR));
    EXPECT_EQ(destination, uint32_t(D3DBLEND_ONE));

    std::vector<cLitVertex> ground;
    const float corners[6][2] = {{-3, -3}, {3, -3}, {-3, 3}, {3, -3}, {3, 3}, {-3, 3}};
    for (const auto& c : corners)
        ground.push_back({c[0], c[1], 1.0f, 1, 0, 0, 1, 0xFF808080u, 0, 0});
    auto near = [](uint32_t got, uint32_t want) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 1)
                return false;
        return true;
    };

    D3DXMATRIX shadowMatrix{};
    shadowMatrix.m[0][0] = shadowMatrix.m[1][1] = 0.125f;
    shadowMatrix.m[3][0] = shadowMatrix.m[3][1] = 0.5f;
    shadowMatrix.m[3][2] = 0.6f;
    shadowMatrix.m[3][3] = 1.0f;
    // The sun's shadow map on stage 13 of the draw's device, hiding the ground.
    auto bindShadowMap = [](cVulkanDraw& draw) {
        IDirect3DTexture9* map = draw.FlatDepth(0.3f);
        draw.Device()->SetTexture(13, map);
        draw.Device()->SetSamplerState(13, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        draw.Device()->SetSamplerState(13, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        return map != nullptr;
    };

    const struct
    {
        const char* mName;
        const float* mLights;
        const float* mSky;
        bool mSunHidden;
        uint32_t mUnlit, mWant;
    } cases[] = {{"the built-in sun and sky", noWorld, noWorld, false, 0xFFA8A6A6u, 0xFFDBC0B3u},
                 {"a lighting world", worldLights, worldSky, false, 0xFF83786Au, 0xFFB69277u},
                 {"the sun's shadow", noWorld, noWorld, true, 0xFF3B404Fu, 0xFF6E5A5Cu}};
    for (const auto& c : cases)
    {
        // The lit shader, with the light and without it.
        uint32_t lit[2] = {};
        for (int withLight = 0; withLight < 2; ++withLight)
        {
            cVulkanDraw draw;
            if (c.mSunHidden)
            {
                ASSERT_TRUE(StartDraw(draw, kSize, Lists()[14], Lists()[15]));
                draw.SetMatrix("worldMatrix", Identity());
                draw.SetFloats("sunDirection", sunDown, 4);
                draw.SetMatrix("shadowMatrix", shadowMatrix);
                ASSERT_TRUE(bindShadowMap(draw));
            }
            else
                ASSERT_TRUE(StartLitDraw(draw, kSize));
            draw.SetMatrix("worldViewProjection", viewProjection);
            draw.SetFloats("localLight", withLight ? pointLight : noPointLight, 16);
            draw.SetFloats("worldLights", c.mLights, 16);
            draw.SetFloats("worldSky", c.mSky, 16);
            const std::vector<uint32_t> pixels =
                draw.Draw(kLitElements, ground.data(), uint32_t(ground.size()), sizeof(cLitVertex));
            draw.Device()->SetTexture(13, nullptr);
            ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
            lit[withLight] = pixels[8 * kSize + 8];
            for (uint32_t i = 0; i < kSize * kSize; ++i)
                EXPECT_TRUE(near(pixels[i], withLight ? c.mWant : c.mUnlit))
                    << c.mName << ", lit shader" << (withLight ? " with the light" : "") << ", pixel " << i << ": "
                    << std::hex << pixels[i];
        }

        // The volume over the surface lit without the light.
        cVulkanDraw draw;
        const float eye[4] = {0, 0, 3, 1};
        ASSERT_TRUE(StartPointVolumeDraw(draw, Lists()[c.mSunHidden ? 27 : 26], viewProjection, eye, pointLight));
        if (c.mSunHidden)
        {
            draw.SetPixelMatrix("volumeShadowMatrix", shadowMatrix);
            ASSERT_TRUE(bindShadowMap(draw));
        }
        draw.SetPixelFloats("volumeSun", sunDown, 4);
        draw.SetPixelFloats("volumeWorldLights", c.mLights, 16);
        draw.SetPixelFloats("volumeWorldSky", c.mSky, 16);
        IDirect3DDevice9* device = draw.Device();
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, source);
        device->SetRenderState(D3DRS_DESTBLEND, destination);
        draw.SetClearColour(lit[0]);
        const std::vector<uint32_t> pixels = draw.Draw(kVolumeElements, kVolumeQuad, 6, sizeof(cVolumeVertex));
        device->SetTexture(12, nullptr);
        device->SetTexture(13, nullptr);
        ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
        for (uint32_t i = 0; i < kSize * kSize; ++i)
            EXPECT_TRUE(near(pixels[i], c.mWant)) << c.mName << ", volume, pixel " << i << ": " << std::hex << pixels[i]
                                                  << " (the lit shader: " << lit[1] << ")";
    }
}

// The decal shader (vertex list 1 15, pixel list 8 9) on a device of the Vulkan back end, blended
// over the cleared black as the decal material blends it (source alpha, inverse source alpha).
// The eye, the projection, the wall at z = 2 (depth 0.75 on stage 12) and the quad at z = 1.5
// covering the view are those of the point-volume test: pixel (c, r) of the 16 x 16 target sees
// the wall at (2 (c / 8 - 1), 2 (1 - r / 8), 2). The decal's box: axes (2, 0, 0), (0, 2, 0) and
// (0, 0, -1) (its third axis towards the eye), centre (1, 0, 2), inverse scale (0.5, 0.5, 1): it
// covers the wall's x 0 .. 2, y -1 .. 1, and a wall point's texture coordinate is (x / 2,
// 0.5 - y / 2). Its tint (0.5, 0.25, 0.75), opacity 1, tile 1; the sun along +z, straight onto
// the decal: sun 1, sky 0, lit (0.28 + 0.85, 0.30 + 0.80, 0.36 + 0.68) = (1.13, 1.10, 1.04), times
// the tint (0.565, 0.275, 0.78). The 2 x 2 texture's texels (A8R8G8B8) white, green, half-clear
// (0x80FF8040) and 0xFF4080C0. Worked out in Python: (10, 6) (texel 0) 255 x (0.565, 0.275,
// 0.78) = (144.1, 70.1, 198.9); (14, 6) (green) (0, 70.1, 0); (10, 10) (alpha 0.502) the colour
// times the texel times its alpha, (72.3, 17.7, 25.1), alpha 0.502^2 + 0.498 = 191.3 / 255;
// (14, 10) (36.2, 35.2, 149.8); left of the box (4, 8) and above it (10, 2) the black.
TEST_F(DefaultShaderFragmentsTest, TheDecalShaderProjectsItsTintedTextureOntoTheSceneInsideItsBox)
{
    constexpr uint32_t kSize = 16;
    cVulkanDraw draw;
    ASSERT_TRUE(StartDraw(draw, kSize, Lists()[19], Lists()[22]));
    const D3DXMATRIX projection = VolumeProjection(), identity = Identity();
    draw.SetMatrix("worldViewProjection", projection);
    draw.SetMatrix("volumeWorld", identity);
    draw.SetPixelMatrix("decalProjection", projection);
    const float eye[4] = {0, 0, 0, 1};
    draw.SetPixelFloats("decalEye", eye, 4);
    const float sun[4] = {0, 0, 1, 0};
    draw.SetPixelFloats("decalSun", sun, 4);
    // The decal record's leading block as the decal renderer keeps it.
    const float block[36] = {0.5f, 0.25f, 0.75f, 1.0f, 1, 1, 1, 1, 1, 1, 0, 0, 2.0f, 0, 0, 128.0f, 0.5f, 0.5f, 1.0f, 0,
                             2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, 0, 1, 0, 2, 1};
    draw.SetPixelFloats("decalBlock", block, 36);
    IDirect3DTexture9* depth = draw.FlatDepth(0.75f);
    ASSERT_NE(depth, nullptr);
    D3DLOCKED_RECT locked{};
    const uint32_t texels[4] = {0xFFFFFFFFu, 0xFF00FF00u, 0x80FF8040u, 0xFF4080C0u};
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(draw.Device()->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    draw.Hold(texture);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (uint32_t y = 0; y < 2; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels + 2 * y, 8);
    texture->UnlockRect(0);
    IDirect3DDevice9* device = draw.Device();
    device->SetTexture(12, depth);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    const std::vector<uint32_t> pixels = draw.Draw(kVolumeElements, kVolumeQuad, 6, sizeof(cVolumeVertex));
    device->SetTexture(12, nullptr);
    device->SetTexture(0, nullptr);
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    const struct
    {
        uint32_t mColumn, mRow, mWant;
    } cases[] = {{10, 6, 0xFF9046C7u}, {14, 6, 0xFF004600u}, {10, 10, 0xBF481219u},
                 {14, 10, 0xFF242396u}, {4, 8, 0xFF000000u}, {10, 2, 0xFF000000u}};
    for (const auto& c : cases)
    {
        const uint32_t got = pixels[c.mRow * kSize + c.mColumn];
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((c.mWant >> shift) & 0xFF)), 1)
                << c.mColumn << "," << c.mRow << " channel " << shift / 8 << ": " << std::hex << got << " want "
                << c.mWant;
    }

    // The wall moved back to z = 2.8 (depth 1.5 - 1.5 / 2.8 = 0.9642857), past the box's back
    // (z 2.5: 0.8 along its third axis of length 1): the box covers none of it, every pixel
    // keeps the black.
    ASSERT_EQ(depth->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
        {
            const float d = 0.9642857f;
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &d, 4);
        }
    depth->UnlockRect(0);
    device->SetTexture(12, depth);
    device->SetTexture(0, texture);
    const std::vector<uint32_t> behind = draw.Draw(kVolumeElements, kVolumeQuad, 6, sizeof(cVolumeVertex));
    device->SetTexture(12, nullptr);
    device->SetTexture(0, nullptr);
    ASSERT_EQ(behind.size(), size_t(kSize) * kSize);
    for (uint32_t i = 0; i < kSize * kSize; ++i)
        EXPECT_EQ(behind[i], 0xFF000000u) << i;
}

// The grey-screen shader (vertex list 16 3, pixel list 4 10) on a device of the Vulkan back end:
// a picture of four colours on stage 0 drawn as a screen quad (x across and z up, -1 .. 1, y 0,
// no matrix) over the whole 8 x 8 target, each quarter its
// texel's luminance 0.3 r + 0.59 g + 0.11 b in all three channels, the alpha kept (worked by
// hand): (255, 128, 64) gives 159.06, white at half alpha stays white, (32, 64, 96) gives 57.92
// and pure green 150.45.
TEST_F(DefaultShaderFragmentsTest, TheGreyScreenShaderDrawsThePictureAsItsLuminance)
{
    auto list = [](bool pixel, std::vector<uint16_t> ids) {
        return std::find_if(Lists().begin(), Lists().end(),
                            [&](const cList& l) { return l.mPixel == pixel && l.mIds == ids; });
    };
    const auto greyPixel = list(true, {4, 10}), screenVertex = list(false, {16, 3});
    ASSERT_NE(greyPixel, Lists().end());
    ASSERT_NE(screenVertex, Lists().end());
    constexpr uint32_t kSize = 8;
    cVulkanDraw draw;
    ASSERT_TRUE(StartDraw(draw, kSize, *screenVertex, *greyPixel));
    IDirect3DDevice9* device = draw.Device();

    // Texels (A8R8G8B8) left to right, top to bottom.
    const uint32_t texels[4] = {0xFFFF8040u, 0x80FFFFFFu, 0xFF204060u, 0xFF00FF00u};
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    draw.Hold(texture);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (uint32_t y = 0; y < 2; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels + 2 * y, 8);
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);

    struct cScreenVertex
    {
        float x, y, z;
        float u, v;
    };
    // Texture coordinates a 32nd of the texture off the corners, so that no pixel centre falls
    // on the border between two texels.
    const float o = 1.0f / 32;
    const cScreenVertex vertices[6] = {{-1, 0, 1, o, o},      {1, 0, 1, 1 + o, o},       {-1, 0, -1, o, 1 + o},
                                       {1, 0, 1, 1 + o, o},   {1, 0, -1, 1 + o, 1 + o},  {-1, 0, -1, o, 1 + o}};
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    const std::vector<uint32_t> pixels = draw.Draw(elements, vertices, 6, sizeof(cScreenVertex));
    device->SetTexture(0, nullptr);
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    const uint32_t expected[4] = {0xFF9F9F9Fu, 0x80FFFFFFu, 0xFF3A3A3Au, 0xFF969696u};
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
        {
            const uint32_t got = pixels[y * kSize + x];
            const uint32_t want = expected[(y / 4) * 2 + x / 4];
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)), 1)
                    << x << "," << y << " channel " << shift / 8 << ": " << std::hex << got << " want " << want;
        }
}

// The red-tinged screen's shader (vertex list 16 3, pixel list 4 11) on a device of the Vulkan
// back end: the grey test's picture of four colours drawn as a screen quad over the 8 x 8
// target, each quarter its texel reddened by the tinge's strength s = the red-tinge block's
// first value times its second, kept within 0 .. 1: red + s (1 at most), green and blue x
// (1 - s), the alpha kept (worked by hand, x 255). A heartbeat's peak at the lowest health
// (0.25 x 1, g, g, 0.25 x 1), g = 0.8 x 0.25 + 0.2 = 0.4, s = 0.1: (255, 128, 64) gives
// (255, 115.2, 57.6), white at half alpha (255, 229.5, 229.5) at half alpha, (32, 64, 96)
// gives (57.5, 57.6, 86.4) and pure green (25.5, 229.5, 0). A heavy hit's flash at its start,
// level 1.9 (0.3, 1.72, 1.72, 0), s = 0.516: (255, 61.9, 31.0), (255, 123.4, 123.4),
// (163.6, 31.0, 46.5), (131.6, 123.4, 0). The flash fallen to level 0.5 (0.3, 0.6, 0.6, 0),
// s = 0.18: (255, 105.0, 52.5), (255, 209.1, 209.1), (77.9, 52.5, 78.7), (45.9, 209.1, 0). A
// block past the game's values (1, 2, 2, 0) is held to s = 1: pure red at each texel's alpha.
// With the block's default (0, 1, 1, 0) the picture is drawn as it is.
TEST_F(DefaultShaderFragmentsTest, TheRedTingeShaderReddensByTheBlocksFirstValueTimesItsSecond)
{
    auto list = [](bool pixel, std::vector<uint16_t> ids) {
        return std::find_if(Lists().begin(), Lists().end(),
                            [&](const cList& l) { return l.mPixel == pixel && l.mIds == ids; });
    };
    const auto tingePixel = list(true, {4, 11}), screenVertex = list(false, {16, 3});
    ASSERT_NE(tingePixel, Lists().end());
    ASSERT_NE(screenVertex, Lists().end());
    constexpr uint32_t kSize = 8;
    cVulkanDraw draw;
    ASSERT_TRUE(StartDraw(draw, kSize, *screenVertex, *tingePixel));
    IDirect3DDevice9* device = draw.Device();

    const uint32_t texels[4] = {0xFFFF8040u, 0x80FFFFFFu, 0xFF204060u, 0xFF00FF00u};
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    draw.Hold(texture);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (uint32_t y = 0; y < 2; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels + 2 * y, 8);
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);

    struct cScreenVertex
    {
        float x, y, z;
        float u, v;
    };
    const float o = 1.0f / 32;
    const cScreenVertex vertices[6] = {{-1, 0, 1, o, o},      {1, 0, 1, 1 + o, o},       {-1, 0, -1, o, 1 + o},
                                       {1, 0, 1, 1 + o, o},   {1, 0, -1, 1 + o, 1 + o},  {-1, 0, -1, o, 1 + o}};
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    const struct
    {
        float mBlock[4];
        uint32_t mExpected[4];
    } cases[] = {
        {{0.25f, 0.4f, 0.4f, 0.25f}, {0xFFFF733Au, 0x80FFE6E6u, 0xFF3A3A56u, 0xFF1AE600u}},
        {{0.3f, 1.72f, 1.72f, 0.0f}, {0xFFFF3E1Fu, 0x80FF7B7Bu, 0xFFA41F2Eu, 0xFF847B00u}},
        {{0.3f, 0.6f, 0.6f, 0.0f}, {0xFFFF6934u, 0x80FFD1D1u, 0xFF4E344Fu, 0xFF2ED100u}},
        {{1.0f, 2.0f, 2.0f, 0.0f}, {0xFFFF0000u, 0x80FF0000u, 0xFFFF0000u, 0xFFFF0000u}},
        {{0.0f, 1.0f, 1.0f, 0.0f}, {0xFFFF8040u, 0x80FFFFFFu, 0xFF204060u, 0xFF00FF00u}},
    };
    for (const auto& c : cases)
    {
        draw.SetPixelFloats("redTinge", c.mBlock, 4);
        const std::vector<uint32_t> pixels = draw.Draw(elements, vertices, 6, sizeof(cScreenVertex));
        ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x)
            {
                const uint32_t got = pixels[y * kSize + x];
                const uint32_t want = c.mExpected[(y / 4) * 2 + x / 4];
                for (int shift = 0; shift < 32; shift += 8)
                    EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)), 1)
                        << c.mBlock[0] << "," << c.mBlock[1] << " " << x << "," << y << " channel " << shift / 8
                        << ": " << std::hex << got << " want " << want;
            }
    }
    device->SetTexture(0, nullptr);
}

// The lit vertex-coloured shader with the sun's shadow map bound on stage 13 (vertex list
// 1 4 5 6 7 8, pixel list 1 6), on a device of the Vulkan back end. A box stands over a plane
// under a sun straight down: its top, half a unit above the plane, covers the plane's left
// half. The shadow pass draws the plane (z = 0) and the box's top (z = 0.5) into a 16 x 16 D16
// depth texture through the light's view: map u = x, v = y, depth 0.9 - 0.8 z (the plane at
// 0.9, the box's top at 0.5), with the textured shader's lists without a texture (1 3 and 3: a
// pixel stage that reads nothing, which the device once could not make a pipeline of). The lit pass draws the plane, vertex colour 0xFF808080, with the
// shadow matrix of the same mapping and a depth bias of -0.01. The plane faces the sun: sun
// 1, sky 1, no point light. Lit: (0.28 + 0.18 + 0.85, 0.30 + 0.20 + 0.80, 0.36 + 0.26 + 0.68)
// x 128/255 = (1.31, 1.30, 1.30) x 0.50196 = (167.7, 166.4, 166.4), so (168, 166, 166);
// under the box (0.9 - 0.01 against 0.5: hidden) the lit colour without the sun: (0.46, 0.50,
// 0.62) x 0.50196 x 255 = (58.9, 64.0, 79.4), so (59, 64, 79): darker by (109, 102, 87).
TEST_F(DefaultShaderFragmentsTest, TheLitShaderTakesTheSunAwayWhereTheShadowMapHidesIt)
{
    std::vector<const cFragmentUniform*> uniforms;
    std::vector<uint32_t> registers;
    const std::string casterVertexText = Text(cList{{1, 3}, false}, uniforms, registers);
    const std::string casterPixelText = Text(cList{{3}, true}, uniforms, registers);
    const std::string vertexText = Text(Lists()[14], uniforms, registers);
    const std::string pixelText = Text(Lists()[15], uniforms, registers);
    ASSERT_FALSE(casterVertexText.empty() || casterPixelText.empty() || vertexText.empty() || pixelText.empty());

    compat::d3d9::Config& config = compat::d3d9::GetConfig();
    const compat::d3d9::eRenderer before = config.renderer;
    config.renderer = compat::d3d9::eRenderer::kVulkan;
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    constexpr uint32_t kSize = 16;
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = pp.BackBufferHeight = kSize;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    const HRESULT created =
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
    config.renderer = before;
    ASSERT_EQ(created, D3D_OK) << compat::d3d9::RendererLine();
    ASSERT_STREQ(compat::d3d9::RendererOf(device), "vulkan");

    std::vector<IUnknown9*> held;
    auto vertexShader = [&](const std::string& text, ID3DXConstantTable** table) {
        ID3DXBuffer* code = nullptr;
        IDirect3DVertexShader9* shader = nullptr;
        EXPECT_EQ(D3DXCompileShader(text.c_str(), uint32_t(text.size()), nullptr, nullptr, "main", "vs_2_0", 0, &code,
                                    nullptr, table),
                  S_OK)
            << text;
        if (code)
        {
            EXPECT_EQ(device->CreateVertexShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &shader),
                      D3D_OK);
            code->Release();
            held.push_back(shader);
        }
        return shader;
    };
    auto pixelShader = [&](const std::string& text) {
        ID3DXBuffer* code = nullptr;
        IDirect3DPixelShader9* shader = nullptr;
        EXPECT_EQ(D3DXCompileShader(text.c_str(), uint32_t(text.size()), nullptr, nullptr, "main", "ps_2_0", 0, &code,
                                    nullptr, nullptr),
                  S_OK)
            << text;
        if (code)
        {
            EXPECT_EQ(device->CreatePixelShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &shader),
                      D3D_OK);
            code->Release();
            held.push_back(shader);
        }
        return shader;
    };
    ID3DXConstantTable* casterTable = nullptr;
    ID3DXConstantTable* litTable = nullptr;
    IDirect3DVertexShader9* casterVs = vertexShader(casterVertexText, &casterTable);
    IDirect3DPixelShader9* casterPs = pixelShader(casterPixelText);
    IDirect3DVertexShader9* litVs = vertexShader(vertexText, &litTable);
    IDirect3DPixelShader9* litPs = pixelShader(pixelText);
    ASSERT_TRUE(casterVs && casterPs && litVs && litPs && casterTable && litTable);

    // Triangle lists: the plane (x, y in 0 .. 1 at z 0), then the box's top (x 0 .. 0.5 at
    // z 0.5), both facing up.
    std::vector<cLitVertex> vertices;
    auto quad = [&vertices](float x1, float z) {
        const float corners[6][2] = {{0, 0}, {x1, 0}, {0, 1}, {x1, 0}, {x1, 1}, {0, 1}};
        for (const auto& c : corners)
            vertices.push_back({c[0], c[1], z, 1, 0, 0, 1, 0xFF808080u, 0, 0});
    };
    quad(1.0f, 0.0f);
    quad(0.5f, 0.5f);
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(kLitElements, &declaration), D3D_OK);
    held.push_back(declaration);
    const uint32_t bytes = uint32_t(vertices.size() * sizeof(cLitVertex));
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    held.push_back(vb);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, vertices.data(), bytes);
    vb->Unlock();
    IDirect3DTexture9* map = nullptr;
    ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D16, D3DPOOL_DEFAULT, &map, nullptr),
              D3D_OK);
    held.push_back(map);
    IDirect3DSurface9* mapSurface = nullptr;
    ASSERT_EQ(map->GetSurfaceLevel(0, &mapSurface), D3D_OK);
    held.push_back(mapSurface);
    IDirect3DSurface9* ownDepth = nullptr;
    device->GetDepthStencilSurface(&ownDepth);

    // The light's view: clip (2x - 1, 1 - 2y, 0.9 - 0.8z); its map mapping (x + 1/32, y + 1/32,
    // 0.9 - 0.8z - 0.01): Direct3D's pixel centres lie on whole coordinates, its texel centres
    // half a texel in.
    D3DXMATRIX lightView{}, shadowMatrix{}, toTarget{}, identity{};
    lightView.m[0][0] = 2.0f;
    lightView.m[1][1] = -2.0f;
    lightView.m[2][2] = -0.8f;
    lightView.m[3][0] = -1.0f;
    lightView.m[3][1] = 1.0f;
    lightView.m[3][2] = 0.9f;
    lightView.m[3][3] = 1.0f;
    shadowMatrix.m[0][0] = 1.0f;
    shadowMatrix.m[1][1] = 1.0f;
    shadowMatrix.m[2][2] = -0.8f;
    shadowMatrix.m[3][0] = 0.5f / kSize;
    shadowMatrix.m[3][1] = 0.5f / kSize;
    shadowMatrix.m[3][2] = 0.9f - 0.01f;
    shadowMatrix.m[3][3] = 1.0f;
    toTarget.m[0][0] = 2.0f;
    toTarget.m[1][1] = -2.0f;
    toTarget.m[2][2] = 1.0f;
    toTarget.m[3][0] = -1.0f;
    toTarget.m[3][1] = 1.0f;
    toTarget.m[3][3] = 1.0f;
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;

    device->SetVertexDeclaration(declaration);
    device->SetStreamSource(0, vb, 0, sizeof(cLitVertex));
    device->SetRenderState(D3DRS_CULLMODE, 1); // none

    // The shadow pass: depth only, into the map.
    EXPECT_EQ(device->SetDepthStencilSurface(mapSurface), D3D_OK);
    device->SetVertexShader(casterVs);
    device->SetPixelShader(casterPs);
    EXPECT_EQ(casterTable->SetMatrix(device, casterTable->GetConstantByName(nullptr, "worldViewProjection"), &lightView),
              D3D_OK);
    device->SetRenderState(D3DRS_ZENABLE, 1);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 4), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);

    // The lit pass over the plane, the map on stage 13.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    EXPECT_EQ(device->SetDepthStencilSurface(ownDepth), D3D_OK);
    device->SetTexture(13, map);
    device->SetSamplerState(13, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(13, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetVertexShader(litVs);
    device->SetPixelShader(litPs);
    const D3DXVECTOR4 sunDown{0.0f, 0.0f, -1.0f, 1.0f};
    const float noLight[16] = {};
    EXPECT_EQ(litTable->SetMatrix(device, litTable->GetConstantByName(nullptr, "worldViewProjection"), &toTarget), D3D_OK);
    EXPECT_EQ(litTable->SetMatrix(device, litTable->GetConstantByName(nullptr, "worldMatrix"), &identity), D3D_OK);
    EXPECT_EQ(litTable->SetMatrix(device, litTable->GetConstantByName(nullptr, "shadowMatrix"), &shadowMatrix), D3D_OK);
    EXPECT_EQ(litTable->SetVector(device, litTable->GetConstantByName(nullptr, "sunDirection"), &sunDown), D3D_OK);
    EXPECT_EQ(litTable->SetFloatArray(device, litTable->GetConstantByName(nullptr, "localLight"), noLight, 16), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    device->SetTexture(13, nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    casterTable->Release();
    litTable->Release();

    const uint32_t shadowed = 0xFF3B404Fu, lit = 0xFFA8A6A6u;
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
        {
            // The columns either side of the box's edge may fall either way.
            if (x == kSize / 2 - 1 || x == kSize / 2)
                continue;
            uint32_t got = 0;
            std::memcpy(&got, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
            const uint32_t want = x < kSize / 2 ? shadowed : lit;
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)), 1)
                    << x << "," << y << " channel " << shift / 8 << ": " << std::hex << got << " want " << want;
        }
    back->UnlockRect();
    back->Release();

    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetVertexDeclaration(nullptr);
    if (ownDepth)
        ownDepth->Release();
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        (*it)->Release();
    EXPECT_EQ(device->Release(), 0u);
    d3d->Release();
}

TEST_F(DefaultShaderFragmentsTest, PreparingMakesEachPassShaderOnce)
{
    cStatelessSelector selector;
    mManager->SetFragmentSelector(&selector);
    // Vertex lists 1 2 3, 1 3, 4 1 3, 4 1 5 3, 1 13, 14 1, 1 15 and 16 3 (no palette: no skinning;
    // the shadow fragments need stage 13 bound, which this selector never sees; the decal's list
    // is the volume's 1 15 again, and the red-tinged screen's the grey screen's 16 3), pixel lists
    // 1, 3, 7, 8, 4 10 and 4 11 (the lit shaders', the water's and the grass's is 1 again; the
    // decal's texture fragment needs stage 0 bound; the grey and the red-tinged screens sample
    // their stage unconditionally).
    EXPECT_EQ(mManager->PrepareGeneratedShaders(), 14u);
    const cShaderGenerator& generator = mManager->GetGenerator();
    ASSERT_EQ(generator.mVertexCache.mEntries.size(), 8u);
    ASSERT_EQ(generator.mPixelCache.mEntries.size(), 6u);
    for (const auto& entry : generator.mVertexCache.mEntries)
        EXPECT_NE(entry.mShader, nullptr);
    EXPECT_EQ(generator.mVertexCache.mEntries[0].mKey[0], 1u);
    EXPECT_EQ(generator.mPixelCache.mEntries[1].mKey[0], 3u);
    EXPECT_EQ(generator.mGeneratedVertexShaders, 8u);
    EXPECT_EQ(generator.mGeneratedPixelShaders, 6u);
    // A second preparation finds them all in the caches.
    EXPECT_EQ(mManager->PrepareGeneratedShaders(), 0u);
    mManager->SetFragmentSelector(nullptr);
}

// The lit shader (0x103) for a model of colour kind 7, as the paint palette's preview creature and
// the editor's handle knob in the colour of its display state are drawn: the lit colour times the
// model's colour (shader data 524), under the sun straight down. Worked by hand from fragment 4:
// the ground facing up takes the sky (0.46, 0.50, 0.62) and the whole sun (0.85, 0.80, 0.68),
// (1.31, 1.30, 1.30); the wall facing +x half the sky and no sun, (0.37, 0.40, 0.49). Times the
// colour and 255, clamped at 255:
// - (0.5, 0.25, 0.125): (167.0, 82.9, 41.4) and (47.2, 25.5, 15.6);
// - the knob revealed, (1, 0.85, 0.1) at brightness 1 (the default data's deform-handle tuning):
//   (255, 255, 33.2) and (94.4, 86.7, 12.5);
// - the knob shown on a neighbour, (0.8, 0.8, 0.8) at brightness 0.8, so 0.64 each: (213.8, 212.2,
//   212.2) and (60.4, 65.3, 80.0).
TEST_F(DefaultShaderFragmentsTest, TheLitShaderLightsAModelOfColourKind7InItsColour)
{
    constexpr uint32_t kSize = 8;
    const struct
    {
        float mColour[4];
        int mGround[3], mWall[3];
    } cases[] = {{{0.5f, 0.25f, 0.125f, 1.0f}, {167, 83, 41}, {47, 26, 16}},
                 {{1.0f, 0.85f, 0.1f, 1.0f}, {255, 255, 33}, {94, 87, 12}},
                 {{0.64f, 0.64f, 0.64f, 1.0f}, {214, 212, 212}, {60, 65, 80}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mColour[0] << " " << c.mColour[1] << " " << c.mColour[2]);
        cVulkanDraw draw;
        ASSERT_TRUE(StartLitDraw(draw, kSize, Lists()[30]));
        draw.SetFloats("kindPaint", c.mColour, 4);
        const std::vector<cLitVertex> vertices = GroundAndWall(0xFFFFFFFFu);
        const std::vector<uint32_t> pixels =
            draw.Draw(kLitElements, vertices.data(), uint32_t(vertices.size()), sizeof(cLitVertex));
        ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x)
            {
                const uint32_t got = pixels[y * kSize + x];
                const int* want = x < kSize / 2 ? c.mGround : c.mWall;
                for (int k = 0; k < 3; ++k)
                    EXPECT_LE(std::abs(int((got >> (16 - 8 * k)) & 0xFF) - want[k]), 1)
                        << x << "," << y << " channel " << k << ": " << std::hex << got;
            }
    }
}

} // namespace
