/*
 * Draws shadow casters into a map as seen from a light, and works out the matrix that takes
 * positions into that map. Setup has to come before Render: it copies the scene's viewer and, for
 * a spot light, sizes the map, re-aims the copy and writes the matrix. Render relies on the viewer
 * and size left in the members and draws nothing while the size is zero. The matrix is one block
 * for the whole program, so each write replaces the last light's.
 */
#include "graphics/renderers/lights/ShadowViewer.h"

#include "graphics/renderers/lights/LightRenderer.h"

#include "compat/d3d9/d3d9.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/ModelWorld.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kColourWriteState = 168;
constexpr uint32_t kScissorState = 174;
constexpr uint32_t kClearColour = 1, kClearDepth = 2, kClearStencil = 4;
constexpr int32_t kShadowPass = 8;

// Identity until the first WriteShadowMatrix. A reader must take its copy before another light is
// set up.
float gShadowMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

float* SharedShadowMatrix()
{
    return gShadowMatrix;
}

cShadowViewer::cShadowViewer()
{
    // Without a graphics core there is no camera: the renderer then has no viewer and its
    // set-up and draw do nothing.
    mViewer = new cViewer;
    if (!mViewer->Initialize(false)) {
        delete mViewer;
        mViewer = nullptr;
    }
}

cShadowViewer::~cShadowViewer()
{
    delete mViewer;
    mViewer = nullptr;
}

tz::graphics::Raster* cShadowViewer::GetDepthTargetRaster() const
{
    return mDepthTexture ? mDepthTexture->GetRaster() : mDepthRaster;
}

void cShadowViewer::Setup(cViewer* sceneViewer)
{
    if (!mViewer || !sceneViewer)
        return;
    mViewer->CopyFrom(*sceneViewer, false, false);
    mViewer->SetRenderPass(kShadowPass, 0);
}

bool cShadowViewer::HasWhatRenderNeeds() const
{
    return mViewer && mModelRenderer && mCasters && mWidth != 0.0f && mHeight != 0.0f;
}

bool cShadowViewer::CanRender() const
{
    return HasWhatRenderNeeds() && (GetDepthTargetRaster() || mColourTexture);
}

void cShadowViewer::Render(int32_t pass, uint32_t flags, cDrawStatistics* context)
{
    if (!HasWhatRenderNeeds())
        return;
    BeforeDraw();
    if (tz::graphics::Raster* depth = GetDepthTargetRaster())
        mViewer->SetDepthTarget(depth);
    if (mColourTexture)
        mViewer->SetRenderTargetTexture(mColourTexture, true, 0);
    // Slots 1 to 3 are emptied so that targets bound there earlier are not drawn into.
    for (uint32_t i = 1; i < 4; ++i)
        mViewer->SetRenderTargetRaster(nullptr, false, i);

    const uint32_t format = mDepthFormat;
    const bool colourMap = format == kFormatR32F;
    // The clear follows mDepthFormat, not the textures bound: stencil is left out for the 16-bit
    // formats, and a format not listed here is not cleared at all. The R32F map is cleared to 1,
    // which texels without a caster keep.
    if (format == kFormatD24S8 || format == kFormatDF24) {
        mViewer->ClearTargets(kClearDepth | kClearStencil);
    } else if (format == kFormatD16 || format == kFormatDF16) {
        mViewer->ClearTargets(kClearDepth);
    } else if (colourMap) {
        mViewer->SetClearColor(1, 1, 1, 1);
        mViewer->ClearTargets(kClearColour | kClearDepth | kClearStencil);
    }
    // Depth formats need no colour output, so writes are masked here and all four channels (15)
    // restored at the end. Leaving early in between would leave later passes without colour.
    if (!colourMap)
        tz::graphics::SetRenderState(kColourWriteState, 0);
    IDirect3DDevice9* device = tz::graphics::D3DDevice();
    if (device) {
        device->SetRenderState(D3DRENDERSTATETYPE(kScissorState), 1);
        // Right and bottom are exclusive: a 1024 map gives 1 to 1023, so texels 1 to 1022 are
        // drawn. Coming after the clears, the rectangle restricts the casters alone, and the
        // border keeps its cleared value.
        const RECT rect{1, 1, int32_t(mWidth) - 1, int32_t(mHeight) - 1};
        device->SetScissorRect(&rect);
    }

    cViewer* viewers[4] = {mViewer, nullptr, nullptr, nullptr};
    mModelRenderer->UseSecondaryLists();
    mModelRenderer->Render(flags, pass, viewers, context);
    mModelRenderer->UsePrimaryLists();

    IViewer* layerViewers[4] = {mViewer, nullptr, nullptr, nullptr};
    FrameStatistics* frameContext = nullptr;
    if (IRenderLayer* layer = CasterLayer(mCasters)) {
        layer->Render(kCasterFlagsFirst, uint32_t(pass), layerViewers, frameContext);
        layer->Render(kCasterFlagsSecond, uint32_t(pass), layerViewers, frameContext);
    }
    // Unlike the first world, the second is optional and is skipped while disabled.
    if (mCasters2 && CastersShown(mCasters2))
        if (IRenderLayer* layer = CasterLayer(mCasters2)) {
            layer->Render(kCasterFlagsFirst, uint32_t(pass), layerViewers, frameContext);
            layer->Render(kCasterFlagsSecond, uint32_t(pass), layerViewers, frameContext);
        }

    if (device)
        device->SetRenderState(D3DRENDERSTATETYPE(kScissorState), 0);
    if (!colourMap)
        tz::graphics::SetRenderState(kColourWriteState, 15);
}

IRenderLayer* cShadowViewer::CasterLayer(cModelWorld* world)
{
    return world ? world->GetRenderLayer() : nullptr;
}

bool cShadowViewer::CastersShown(cModelWorld* world)
{
    return world && world->IsEnabled();
}

Matrix4 cShadowViewer::TextureSpaceMatrix(float width, float height, float bias)
{
    Matrix4 t;
    t.m[0] = 0.5f;
    t.m[5] = -0.5f;
    t.m[10] = 1.0f;
    // The offset is multiplied by w, so it survives the perspective divide unchanged, as does the
    // bias. For a width of 1024, clip x -1 maps to about -0.0005 and +1 to about 0.9995. Width and
    // height must not be zero.
    t.m[12] = 0.5f - 0.5f / width;
    t.m[13] = 0.5f - 0.5f / height;
    t.m[14] = bias;
    t.m[15] = 1.0f;
    return t;
}

void cShadowViewer::WriteShadowMatrix()
{
    if (mWidth == 0.0f || mHeight == 0.0f)
        return;
    const Matrix4 t = TextureSpaceMatrix(mWidth, mHeight, mDepthBias);
    Matrix4 product, transposed;
    // Offsets sit in the fourth row, the row-vector layout, so the view-projection is applied
    // first and the texture step second.
    Matrix4::Multiply(product, mViewer->GetViewProjection(), t);
    Matrix4::Transpose(transposed, product);
    std::memcpy(gShadowMatrix, transposed.m, sizeof gShadowMatrix);
}

void SpotShadowRenderer::Setup(cViewer* sceneViewer)
{
    // A depth raster alone is not enough here, since the map's size is read from a texture.
    if (!sceneViewer || !mViewer || (!mColourTexture && !mDepthTexture))
        return;
    cShadowViewer::Setup(sceneViewer);
    cTexture* map = mColourTexture ? mColourTexture : mDepthTexture;
    // Loaded first, because the raster read next supplies the size.
    if (!(map->GetState() & cTexture::kStateLoaded))
        if (cTextureManager* textures = LightRendererServices::Textures())
            textures->LoadTexture(map);
    const tz::graphics::Raster* raster = map->GetRaster();
    mWidth = raster ? float(raster->width) : 0.0f;
    mHeight = raster ? float(raster->height) : 0.0f;
    // A map without a size keeps the shadow matrix as it was.
    if (mWidth == 0.0f || mHeight == 0.0f)
        return;

    const float* x = mLightMatrix.m;
    const float* y = mLightMatrix.m + 4;
    const float* z = mLightMatrix.m + 8;
    const float lx = Vector3Length(x), ly = Vector3Length(y), lz = Vector3Length(z);
    Matrix4 camera;
    for (int i = 0; i < 3; ++i) {
        camera.m[i] = x[i] / lx;
        // The light's z axis, negated, becomes the camera's second row and its y axis the third;
        // the one sign change keeps the handedness. Rows are divided by their lengths, so none may
        // be zero.
        camera.m[4 + i] = -z[i] / lz;
        camera.m[8 + i] = y[i] / ly;
        camera.m[12 + i] = mLightMatrix.m[12 + i];
    }
    camera.m[3] = camera.m[7] = camera.m[11] = 0.0f;
    camera.m[15] = 1.0f;
    mViewer->SetAspectRatio(1.0f);
    // The row lengths describe the cone: lx its half-width at distance lz. With lx 5 and lz 10 the
    // angle is 2 * atan(0.55), about 57.6 degrees, a tenth wider than the cone's slope; the clip
    // planes then lie at 1 and 10.
    mViewer->SetFieldOfView(2.0f * std::atan2(1.1f * lx, lz) * 57.29577951f);
    mViewer->SetNearClip(0.1f * lz);
    mViewer->SetFarClip(lz);
    mViewer->SetCameraMatrix(camera);
    // Last, because it reads the view-projection that the calls above determine.
    WriteShadowMatrix();
}
