#pragma once
// cPaintTarget: one square render-to-texture surface the skin painter draws on. Coordinates on
// a target are skin texture coordinates: (0, 0) is one corner of the surface, (1, 1) the
// opposite one, and a point (u, v) lands on texel (u x width, v x height).
//
// Drawing: Begin, then a channel mask, a material (0: plain textured copy 0xA0468560 with a
// texture bound, flat colour 0x00F8B396 without), up to two textures and three four-float
// pixel-shader constants, rectangles of the unit square or runs of triangles, then End. A
// Begin that fails is remembered: the drawing calls and End that follow do nothing.
// Main thread only.

#include "graphics/core/renderer/targets/RenderTargetManager.h"

#include <cstdint>

class cTexture;

namespace tz::graphics {
struct Camera;
struct Raster;
struct RenderStateBlock;
}

namespace Skinner {

// The immediate vertex the targets draw (the immediate stream's paint layout).
struct PaintTargetVertex
{
    float mPosition[3]; // z is 0
    float mCoordinate0[2];
    float mCoordinate1[3];
    uint32_t mColour; // ARGB
};
static_assert(sizeof(PaintTargetVertex) == 36);
static_assert(offsetof(PaintTargetVertex, mCoordinate0) == 12 && offsetof(PaintTargetVertex, mCoordinate1) == 20 &&
              offsetof(PaintTargetVertex, mColour) == 32);

inline constexpr uint32_t kMaterialTexturedCopy = 0xA0468560;
inline constexpr uint32_t kMaterialFlatColour = 0x00F8B396;
inline constexpr uint32_t kPropPixelCentreOffset = 0x44;
inline constexpr uint32_t kChannelRed = 1, kChannelGreen = 2, kChannelBlue = 4, kChannelAlpha = 8, kChannelAll = 15;

class cPaintTarget
{
public:
    cPaintTarget();
    ~cPaintTarget();
    cPaintTarget(const cPaintTarget&) = delete;
    cPaintTarget& operator=(const cPaintTarget&) = delete;

    // A width x height target of format 21 from the render-target manager; false (no handle)
    // when the manager or the target is missing.
    bool Create(uint32_t width, uint32_t height);
    void Release();

    bool Begin();
    void End();
    bool IsDrawing() const { return mDrawing; }

    void SetChannelMask(bool red, bool green, bool blue, bool alpha);
    void SetMaterial(uint32_t id) { mMaterial = id; }
    void SetConstant(int32_t index, float x, float y, float z, float w);
    void SetTexture(int32_t slot, tz::graphics::Raster* raster);

    // The material's render-state block with the textures and constants set; null when there
    // is no material manager.
    tz::graphics::RenderStateBlock* PrepareMaterial();
    // Reserves min(n, capacity / 3) triangles; 0 when nothing was reserved.
    int32_t BeginTriangles(int32_t n);
    void PushVertex(float x, float y, const float coordinate0[2], const float coordinate1[3], uint32_t colour);
    void Flush();
    void DrawRect(const float min[2], const float max[2], uint32_t colour);
    // Clears the colour channels the mask lets through.
    void Clear(float red, float green, float blue, float alpha);

    static void SwapSurfaces(cPaintTarget& a, cPaintTarget& b);

    uint32_t GetWidth() const { return mWidth; }
    uint32_t GetHeight() const { return mHeight; }
    cTexture* GetTexture() const { return mTexture; }
    tz::graphics::Raster* GetRaster() const;
    const RenderTargetHandle& GetHandle() const { return mHandle; }
    tz::graphics::Camera* GetCamera() const { return mCamera; }
    uint32_t GetMaterial() const { return mMaterial; }
    uint32_t GetChannelMask() const { return mChannelMask; }
    int32_t GetConstantCount() const { return mConstantCount; }
    int32_t GetTextureCount() const { return mTextureCount; }
    // The material id drawing would use now.
    uint32_t EffectiveMaterial() const;

private:
    void SetUpCamera();
    uint32_t WriteMask() const { return mChannelMask & mSavedColourWrite; }

    tz::graphics::Camera* mCamera = nullptr;
    void* mCameraStorage = nullptr;
    uint32_t mMaterial = 0;
    uint32_t mChannelMask = kChannelAll;
    float mConstants[3][4] = {};
    tz::graphics::Raster* mTextures[2] = {};
    int32_t mConstantCount = 0;
    int32_t mTextureCount = 0;
    RenderTargetHandle mHandle;
    uint32_t mWidth = 0, mHeight = 0;
    cTexture* mTexture = nullptr;

    // Between a successful Begin and its End.
    bool mDrawing = false;
    uint32_t mSavedCull = 0, mSavedDepthWrite = 0, mSavedAlphaCompare = 0, mSavedColourWrite = kChannelAll;
    bool mSavedDepthLessEqual = false;
    // The vertices reserved by BeginTriangles and those pushed since.
    uint32_t mReserved = 0, mPushed = 0;
    PaintTargetVertex* mWrite = nullptr;
};

} // namespace Skinner
