#pragma once
// cShadowViewer: renders the scene's shadow casters into a shadow map from a light's point of
// view. It owns a viewer, binds the map's depth target (and optionally a colour target),
// clears it as its format asks, and draws the casters through the model renderer (on its
// second list set) and one or two model worlds with the shadow-pass flags, inside a scissor
// rectangle that leaves the map's one-pixel border unwritten.
//
// SpotShadowRenderer places the viewer at a spot light and writes the texture-space shadow
// matrix that the light renderer uploads for the lit pass (shader-data id 685).
// GlobalShadowRenderer (its own file) does the same for the sun. Main thread only.

#include "graphics/core/maths/Matrix.h"

#include <cstdint>

class cModelWorld;
class IRenderLayer;
class cTexture;
class cViewer;
class IViewer;
class ModelRenderer;
struct cDrawStatistics;
namespace tz::graphics {
struct Raster;
}

// The shadow matrix both shadow renderers write (16 floats, transposed for upload); the
// light renderer uploads it as shader-data id 685.
float* SharedShadowMatrix();

class cShadowViewer
{
public:
    static constexpr uint32_t kFormatD24S8 = 75;
    static constexpr uint32_t kFormatD16 = 80;
    static constexpr uint32_t kFormatR32F = 114;
    static constexpr uint32_t kFormatDF16 = 0x36314644; // "DF16"
    static constexpr uint32_t kFormatDF24 = 0x34324644; // "DF24"
    static constexpr uint32_t kCasterFlagsFirst = 0x7100;
    static constexpr uint32_t kCasterFlagsSecond = 0x7101;

    cShadowViewer();
    virtual ~cShadowViewer();
    cShadowViewer(const cShadowViewer&) = delete;
    cShadowViewer& operator=(const cShadowViewer&) = delete;

    virtual void Setup(cViewer* sceneViewer);
    virtual void Render(int32_t pass, uint32_t flags, cDrawStatistics* context);
    // Called by Render before it draws.
    virtual void BeforeDraw() {}

    void SetDepthTexture(cTexture* texture) { mDepthTexture = texture; }
    cTexture* GetDepthTexture() const { return mDepthTexture; }
    void SetDepthRaster(tz::graphics::Raster* raster) { mDepthRaster = raster; }
    tz::graphics::Raster* GetDepthRaster() const { return mDepthRaster; }
    void SetColourTexture(cTexture* texture) { mColourTexture = texture; }
    void SetDepthFormat(uint32_t format) { mDepthFormat = format; }
    uint32_t GetDepthFormat() const { return mDepthFormat; }
    void SetCasters(cModelWorld* world) { mCasters = world; }
    void SetSecondCasters(cModelWorld* world) { mCasters2 = world; }
    void SetModelRenderer(ModelRenderer* renderer) { mModelRenderer = renderer; }
    // The raster the lit pass samples: the depth texture's when set, else the depth raster.
    tz::graphics::Raster* GetDepthTargetRaster() const;
    cViewer* GetViewer() const { return mViewer; }
    // Whether Render draws a map: a viewer, the model renderer, casters, a map size and a
    // target to draw into.
    bool CanRender() const;

    Matrix4 mMatrix;
    float mWidth = 0, mHeight = 0;
    cViewer* mViewer = nullptr;
    cTexture* mDepthTexture = nullptr;
    tz::graphics::Raster* mDepthRaster = nullptr;
    cTexture* mColourTexture = nullptr;
    uint32_t mDepthFormat = kFormatD16;
    cModelWorld* mCasters = nullptr;
    cModelWorld* mCasters2 = nullptr;
    ModelRenderer* mModelRenderer = nullptr;
    int32_t mUserValue = 0;
    float mExtra[2] = {};
    float mDepthBias = 0;

    // Rows (0.5, 0, 0, 0), (0, -0.5, 0, 0), (0, 0, 1, 0), (0.5 - 0.5/width, 0.5 - 0.5/height,
    // bias, 1): clip space to map coordinates, texel centres on the pixel grid.
    static Matrix4 TextureSpaceMatrix(float width, float height, float bias);

protected:
    // The draw layer of a caster world and whether the world is shown.
    virtual IRenderLayer* CasterLayer(cModelWorld* world);
    virtual bool CastersShown(cModelWorld* world);
    // T = the texture-space matrix of the map's size and the depth bias; writes
    // transpose(view-projection x T) into the shared block. Nothing with a zero size.
    void WriteShadowMatrix();

private:
    // What Render needs before it draws anything: a viewer, the model renderer, casters and a
    // map size.
    bool HasWhatRenderNeeds() const;
};

class SpotShadowRenderer : public cShadowViewer
{
public:
    void Setup(cViewer* sceneViewer) override;
    void SetLightMatrix(const Matrix4& matrix) { mLightMatrix = matrix; }

    Matrix4 mLightMatrix;
};
