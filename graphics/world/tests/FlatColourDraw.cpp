/*
 * Draws test geometry in one flat colour through the global graphics driver and builds the small
 * scene, camera and model description such tests need. StartFlatColourScene brings up the device,
 * then StartFlatColourDraw compiles both shaders, installs a pipeline and makes the render state
 * that the material uses. While that pipeline is current, its FlatPrepare callback binds the
 * shaders and uploads the combined matrix. The objects live in file-level pointers shared by these
 * functions, so a start must be paired with its stop before another start.
 */
#include "graphics/world/tests/FlatColourDraw.h"

#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/d3dx9.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "graphics/core/materials/Material.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

namespace g = tz::graphics;

// The constant's name must match the string FlatPrepare looks up. The position stands to the left
// of mul as a row vector, which fits a matrix built as world times view-projection.
const char* const kVertexText = "float4x4 worldViewProjection : register(c0);\n"
                                "float4 main(float3 p : POSITION) : POSITION\n"
                                "{ return mul(float4(p, 1), worldViewProjection); }\n";

IDirect3DDevice9* gDevice = nullptr;
ID3DXConstantTable* gTable = nullptr;
IDirect3DVertexShader9* gVertexShader = nullptr;
IDirect3DPixelShader9* gPixelShader = nullptr;
// Kept at file level because SetCurrentPipeline receives its address, so it must outlive
// StartFlatColourDraw.
g::Pipeline gPipeline{};
void* gDescription = nullptr;
g::RenderStateBlock* gBlock = nullptr;

// The model's world matrix times the viewer's view-projection (row vectors, as Direct3D
// multiplies).
int FlatPrepare(g::Geometry*)
{
    const float* w = g::link::WorldMatrix();
    const D3DMATRIX& vp = g::Driver().camera.viewProjection;
    // Row r of the world matrix times column c of the view-projection. With a world that moves x
    // by 5 (w[12] = 5) and an identity view-projection, m[3][0] becomes 5, so the translation
    // stays in the last row.
    D3DXMATRIX m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += w[r * 4 + k] * vp.m[k][c];
            m.m[r][c] = sum;
        }
    gDevice->SetVertexShader(gVertexShader);
    gDevice->SetPixelShader(gPixelShader);
    // SetMatrix takes the row-vector layout and arranges the registers as the compiled shader
    // expects, so m must not be transposed first.
    gTable->SetMatrix(gDevice, gTable->GetConstantByName(nullptr, "worldViewProjection"), &m);
    return 1;
}

} // namespace

bool StartFlatColourDraw(IDirect3DDevice9* device, const char* colour)
{
    gDevice = device;
    ID3DXBuffer* code = nullptr;
    if (D3DXCompileShader(kVertexText, uint32_t(std::strlen(kVertexText)), nullptr, nullptr, "main", "vs_2_0", 0, &code,
                          nullptr, &gTable) != S_OK)
        return false;
    const bool vertex =
        device->CreateVertexShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &gVertexShader) == D3D_OK;
    // Released whether or not the shader was created, since the pixel shader's compilation reuses
    // the pointer.
    code->Release();
    // The colour is pasted in as source text, so it must be a non-null HLSL expression; text that
    // does not compile makes the start return false.
    const std::string pixelText = std::string("float4 main() : COLOR { return ") + colour + "; }\n";
    if (!vertex || D3DXCompileShader(pixelText.c_str(), uint32_t(pixelText.size()), nullptr, nullptr, "main", "ps_2_0", 0,
                                     &code, nullptr, nullptr) != S_OK)
        return false;
    const bool pixel =
        device->CreatePixelShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &gPixelShader) == D3D_OK;
    code->Release();
    if (!pixel)
        return false;
    gPipeline.prepare = FlatPrepare;
    g::link::SetCurrentPipeline(&gPipeline);
    // Both faces drawn, so the winding of the triangles does not matter.
    const uint32_t size = g::RenderStateDescription::GetSizeRequirements(4).kinds[0].size;
    // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes would become 112.
    gDescription = std::aligned_alloc(16, (size + 15) & ~15u);
    g::RenderStateDescription* d = g::RenderStateDescription::Init(gDescription, 0, 4);
    d->SetRenderState(D3DRS_CULLMODE, 1, false); // no culling
    d->SetPrimitiveType(D3DPT_TRIANGLELIST);
    gBlock = CreateRenderStateBlock(d);
    return gBlock != nullptr;
}

// Null before a successful start and after the stop. The block stays owned here, so callers must
// not destroy it.
g::RenderStateBlock* FlatColourState()
{
    return gBlock;
}

void StopFlatColourDraw()
{
    // Uninstalled first, because FlatPrepare uses the table, shaders and device dropped below. The
    // null tests let this also clear up after a start that failed part-way.
    g::link::SetCurrentPipeline(nullptr);
    if (gBlock)
        DestroyRenderStateBlock(gBlock);
    gBlock = nullptr;
    if (gDescription)
    {
        // Init built the description in raw memory, so it is cleared by hand before the memory is
        // freed.
        static_cast<g::RenderStateDescription*>(gDescription)->Clear();
        std::free(gDescription);
    }
    gDescription = nullptr;
    if (gTable)
        gTable->Release();
    if (gVertexShader)
        gVertexShader->Release();
    if (gPixelShader)
        gPixelShader->Release();
    gTable = nullptr;
    gVertexShader = nullptr;
    gPixelShader = nullptr;
    // Only forgotten, not released: the start took no reference to the device.
    gDevice = nullptr;
}

bool StartTestViewer(cViewer& viewer, uint32_t width, uint32_t height)
{
    if (!viewer.Initialize(false))
        return false;
    viewer.SetRenderPass(0, 0);
    Transform camera;
    viewer.SetCameraTransform(camera);
    // Converted to float before dividing, so 640 by 480 gives 1.333 and not 1; the height must not
    // be 0.
    viewer.SetAspectRatio(float(width) / float(height));
    viewer.SetFieldOfView(90.0f);
    viewer.SetNearClip(1.0f);
    viewer.SetFarClip(100.0f);
    const float distances[4] = {50, 60, 100, 200};
    viewer.SetDistances(distances);
    return true;
}

bool StartFlatColourScene(HeadlessDevice& headless, const char* colour, Materials::cMaterial& material)
{
    if (!StartHeadlessDevice(headless, true))
        return false;
    AttachBackBuffer(headless);
    RegisterEngineShaderData();
    if (!StartFlatColourDraw(headless.device, colour))
        return false;
    material.mPasses[0] = {0, 1};
    material.mStates[0] = FlatColourState();
    cDirectPropertyList& app = AppPropertyList();
    app.SetBool(5, true);
    app.SetInt32(11, 1);
    app.SetFloat(39, 1.0f);
    app.SetFloat(56, 0.5f);
    return true;
}

void StopFlatColourScene(HeadlessDevice& headless)
{
    StopFlatColourDraw();
    cDirectPropertyList& app = AppPropertyList();
    // These are the ids StartFlatColourScene sets; one added there belongs here too.
    for (uint32_t id : {5u, 11u, 39u, 56u})
        app.SetInt32(id, 0);
    DetachBackBuffer();
    StopHeadlessDevice(headless);
}

// For instance 5, group 9 and lodInstance 7 the list's key is (5, kPropertyListTypeId, 9) and its
// mesh key is (7, 0, 9).
cPropertyList* MakeOneLevelDescription(uint32_t instance, uint32_t group, uint32_t lodInstance)
{
    // The first level-of-detail key of a model description.
    constexpr uint32_t kLodKey = 0x00F9EFBB;
    auto* list = new cPropertyList;
    list->SetResourceKey({instance, kPropertyListTypeId, group});
    ZoVariant lod;
    lod.SetKey(ZoVariant::Key{{lodInstance, 0, group}});
    list->SetProperty(kLodKey, lod);
    return list;
}
