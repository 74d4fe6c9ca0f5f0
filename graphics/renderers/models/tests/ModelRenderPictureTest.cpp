// Placed game models drawn by the model renderer through Vulkan: two plain boxes drawn as one
// instanced batch per draw item land where their instance records put them, and a highlighted
// box drawn alone lands where its world matrix puts it.

#include "graphics/renderers/models/ModelRenderer.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/d3dx9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/renderers/resources/GameModelAsset.h"
#include "graphics/renderers/resources/GameModelReader.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace g = tz::graphics;

constexpr uint32_t kWidth = 640, kHeight = 480;
constexpr uint32_t kClear = 0x203040u;
constexpr uint32_t kMagenta = 0xFF00FFu; // the instanced draws
constexpr uint32_t kGreen = 0x00FF00u;   // the draws of one model

// Instances: the corner scaled and moved by the record on stream 1 (the rotations are the
// identity here), then the view-projection. Single draws: the world matrix times it.
const char* const kInstancedText =
    "float4x4 viewProjection : register(c0);\n"
    "float4 main(float3 p : POSITION, float4 offsetScale : TEXCOORD1, float4 rotation : TEXCOORD2) : POSITION\n"
    "{ return mul(float4(p * offsetScale.w + offsetScale.xyz, 1), viewProjection); }\n";
const char* const kSingleText = "float4x4 worldViewProjection : register(c0);\n"
                                "float4 main(float3 p : POSITION) : POSITION\n"
                                "{ return mul(float4(p, 1), worldViewProjection); }\n";
const char* const kMagentaText = "float4 main() : COLOR { return float4(1, 0, 1, 1); }\n";
const char* const kGreenText = "float4 main() : COLOR { return float4(0, 1, 0, 1); }\n";

struct cShader
{
    IDirect3DVertexShader9* vertex = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    ID3DXConstantTable* table = nullptr;
    const char* matrix = nullptr;
};
IDirect3DDevice9* gDevice = nullptr;
cShader gInstanced, gSingle;

// The pipeline's prepare: the instanced shaders while shader data 694 is set, else the
// single ones, with their matrix (row vectors, as Direct3D multiplies).
int Prepare(g::Geometry*)
{
    const bool instanced = GetShaderData(ModelRenderer::kShaderDataInstanced) != nullptr;
    const cShader& s = instanced ? gInstanced : gSingle;
    const D3DMATRIX& vp = g::Driver().camera.viewProjection;
    const float* w = g::link::WorldMatrix();
    D3DXMATRIX m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += (instanced ? (r == k ? 1.0f : 0.0f) : w[r * 4 + k]) * vp.m[k][c];
            m.m[r][c] = sum;
        }
    gDevice->SetVertexShader(s.vertex);
    gDevice->SetPixelShader(s.pixel);
    s.table->SetMatrix(gDevice, s.table->GetConstantByName(nullptr, s.matrix), &m);
    return 1;
}

bool Compile(const char* text, const char* profile, ID3DXBuffer*& code, ID3DXConstantTable** table)
{
    return D3DXCompileShader(text, uint32_t(std::strlen(text)), nullptr, nullptr, "main", profile, 0, &code, nullptr,
                             table) == S_OK &&
           code;
}

bool MakeShader(cShader& out, const char* vertexText, const char* pixelText, const char* matrix)
{
    ID3DXBuffer* code = nullptr;
    if (!Compile(vertexText, "vs_2_0", code, &out.table))
        return false;
    const bool vertex =
        gDevice->CreateVertexShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &out.vertex) == D3D_OK;
    code->Release();
    code = nullptr;
    if (!vertex || !Compile(pixelText, "ps_2_0", code, nullptr))
        return false;
    const bool pixel =
        gDevice->CreatePixelShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &out.pixel) == D3D_OK;
    code->Release();
    out.matrix = matrix;
    return pixel;
}

void FreeShader(cShader& s)
{
    if (s.table)
        s.table->Release();
    if (s.vertex)
        s.vertex->Release();
    if (s.pixel)
        s.pixel->Release();
    s = cShader{};
}

// The sample box for instance 0x10, got at once.
class cBoxResources final : public ResourceManager
{
public:
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void*, IDatabase*, IResourceFactory*,
                     const Zo::ResourceKey*) override
    {
        if (key.mInstance != 0x10 || !mBox)
            return false;
        mBox->AddRef();
        *object = mBox;
        return true;
    }
    cGameModelAsset* mBox = nullptr;
};

class ModelRenderPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartHeadlessDevice(mHeadless, true)) << compat::d3d9::RendererLine();
        ASSERT_STREQ(compat::d3d9::RendererOf(mHeadless.device), "vulkan");
        gDevice = mHeadless.device;
        AttachBackBuffer(mHeadless);
        RegisterEngineShaderData();
        ASSERT_TRUE(MakeShader(gInstanced, kInstancedText, kMagentaText, "viewProjection"));
        ASSERT_TRUE(MakeShader(gSingle, kSingleText, kGreenText, "worldViewProjection"));
        mPipeline.prepare = Prepare;
        g::link::SetCurrentPipeline(&mPipeline);

        // Both faces drawn, so the winding of the box's triangles does not matter.
        const uint32_t size = g::RenderStateDescription::GetSizeRequirements(4).kinds[0].size;
        mDescription = std::aligned_alloc(16, (size + 15) & ~15u);
        g::RenderStateDescription* d = g::RenderStateDescription::Init(mDescription, 0, 4);
        d->SetRenderState(D3DRS_CULLMODE, 1, false);
        d->SetPrimitiveType(D3DPT_TRIANGLELIST);
        mBlock = CreateRenderStateBlock(d);
        ASSERT_NE(mBlock, nullptr);

        std::ifstream file(QM_GAME_MODEL_DATA "/box.bmdl", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        mResources.mBox = new cGameModelAsset;
        mResources.mBox->AddRef();
        ASSERT_TRUE(GameModelReader::ReadGameModelImage(bytes.data(), bytes.size(), *mResources.mBox, {}));
        // Both materials draw in pass 0 with the state above.
        LevelModel& level = *mResources.mBox->mModel;
        for (uint32_t i = 0; i < level.mMaterialCount; ++i) {
            Materials::cMaterial& compiled = mCompiled.emplace_back();
            compiled.mPasses[0] = {0, 1};
            compiled.mStates[0] = mBlock;
            mSaved.push_back(level.mMaterials[i].mMaterial);
            level.mMaterials[i].mMaterial = &compiled;
            level.mMaterials[i].mFlags = 0;
        }
        mPreviousResources = GetResourceManager();
        SetResourceManager(&mResources);
        mRenderer = new ModelRenderer(nullptr);

        // At the origin looking along +y with z up; 90 degrees vertically over a 4:3 window.
        ASSERT_TRUE(mViewer.Initialize(false));
        mViewer.SetViewportXYWH(0, 0, kWidth, kHeight);
        mViewer.SetRenderPass(0, 0);
        mViewer.SetCameraTransform(Transform());
        mViewer.SetAspectRatio(float(kWidth) / float(kHeight));
        mViewer.SetFieldOfView(90.0f);
        mViewer.SetNearClip(1.0f);
        mViewer.SetFarClip(100.0f);
        mViewer.BeginUpdate(); // publishes the matrices the culling reads
        mViewer.EndUpdate();
        mViewers[0] = &mViewer;
    }
    void TearDown() override
    {
        delete mRenderer;
        SetResourceManager(mPreviousResources);
        if (mResources.mBox) {
            if (mResources.mBox->mModel)
                for (size_t i = 0; i < mSaved.size(); ++i)
                    mResources.mBox->mModel->mMaterials[i].mMaterial = mSaved[i];
            mResources.mBox->Release();
        }
        mViewer.Shutdown();
        g::link::SetCurrentPipeline(nullptr);
        if (mBlock)
            DestroyRenderStateBlock(mBlock);
        if (mDescription) {
            static_cast<g::RenderStateDescription*>(mDescription)->Clear();
            std::free(mDescription);
        }
        FreeShader(gInstanced);
        FreeShader(gSingle);
        DetachBackBuffer();
        StopHeadlessDevice(mHeadless);
    }
    cModel* Place(float x, float y, float z)
    {
        const float offset[3] = {x, y, z};
        return mRenderer->CreateModel(0x10, 0x5, offset, nullptr, nullptr, 0, 0, nullptr);
    }
    // The back buffer's pixels (X8R8G8B8 words, top row first).
    std::vector<uint32_t> ReadBackBuffer() { return ReadBackBufferPixels(gDevice, kWidth, kHeight); }

    HeadlessDevice mHeadless;
    g::Pipeline mPipeline{};
    void* mDescription = nullptr;
    g::RenderStateBlock* mBlock = nullptr;
    std::deque<Materials::cMaterial> mCompiled;
    std::vector<Materials::cMaterial*> mSaved;
    cBoxResources mResources;
    ResourceManager* mPreviousResources = nullptr;
    ModelRenderer* mRenderer = nullptr;
    cViewer mViewer;
    cViewer* mViewers[4] = {};
};

TEST_F(ModelRenderPictureTest, InstancesLandAtTheirRecordsAndALoneModelAtItsWorldMatrix)
{
    // Boxes of corners +-1: two plain ones at (-4, 10, 0) and (4, 10, 0), a highlighted one
    // at (0, 10, 4).
    ASSERT_NE(Place(-4, 10, 0), nullptr);
    ASSERT_NE(Place(4, 10, 0), nullptr);
    cModel* alone = Place(0, 10, 4);
    ASSERT_NE(alone, nullptr);
    mRenderer->SetModelHighlighted(alone, true);

    ASSERT_EQ(gDevice->BeginScene(), D3D_OK);
    ASSERT_EQ(gDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | kClear, 1.0f, 0), D3D_OK);
    compat::d3d9::ClearCallLog();
    mRenderer->Render(0, 0, mViewers, nullptr);
    // Each of the box's two draw items: one batch of two instances, and the lone box's item.
    EXPECT_EQ(mRenderer->CurrentLists().batchCount, 2);
    EXPECT_EQ(compat::d3d9::CallsNamed("DrawIndexedPrimitive").size(), 4u);
    ASSERT_EQ(gDevice->EndScene(), D3D_OK);
    ASSERT_EQ(gDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);

    // Worked by hand: with the window's half-height tan(45) = 1 and half-width 4/3, a point
    // (x, y, z) lands at column 320 + 240 x / y and row 240 - 240 z / y. The near faces (y = 9)
    // of the plain boxes span columns 186.7 to 240 and 400 to 453.3, rows 213.3 to 266.7; their
    // far faces (y = 11) reach in to columns 254.5 and 385.5. The lone box's near face spans
    // columns 293.3 to 346.7 and rows 106.7 to 160, its far face down to row 174.5. Inside: the
    // near faces less 2 pixels; outside: the whole outlines and 2 pixels more.
    struct cRect
    {
        uint32_t left, top, right, bottom;
        bool Holds(uint32_t x, uint32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    };
    const cRect inside[3] = {{189, 216, 238, 264}, {402, 216, 451, 264}, {296, 109, 344, 157}};
    const uint32_t colour[3] = {kMagenta, kMagenta, kGreen};
    const cRect outline[3] = {{184, 211, 257, 269}, {383, 211, 456, 269}, {291, 104, 349, 177}};
    auto at = [&](uint32_t x, uint32_t y) { return pixels[size_t(y) * kWidth + x] & 0xFFFFFFu; };
    uint32_t wrongInside[3] = {}, wrongOutside = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            bool anywhere = false;
            for (int b = 0; b < 3; ++b) {
                if (inside[b].Holds(x, y) && at(x, y) != colour[b])
                    ++wrongInside[b];
                anywhere = anywhere || outline[b].Holds(x, y);
            }
            if (!anywhere && at(x, y) != kClear)
                ++wrongOutside;
        }
    EXPECT_EQ(wrongInside[0], 0u) << std::hex << "left box centre " << at(213, 240);
    EXPECT_EQ(wrongInside[1], 0u) << std::hex << "right box centre " << at(426, 240);
    EXPECT_EQ(wrongInside[2], 0u) << std::hex << "lone box centre " << at(320, 133);
    EXPECT_EQ(wrongOutside, 0u) << std::hex << "between the boxes " << at(320, 240);
}

} // namespace
