#pragma once
// GrassRenderer: grass fields as patches of instanced blades. A patch is a rectangle on the
// ground (position, turn about z, size; z the blade height) whose blades stand on a jittered
// grid; an image map (resource type 0x03E421ED) can scale each blade's height by its texels'
// alpha and colour it. Each patch keeps two equal instance buffers, one drawn per frame by a
// parity that flips after every pass-0 draw. Patches live in a fixed pool of 256. One
// instance, made by the game graphics hub; main thread only.

#include "graphics/renderers/common/FixedRecordPool.h"

#include <cstddef>
#include <cstdint>

class cImageData;
class cTexture;
class cViewer;
struct cDrawStatistics;
namespace OV {
struct cGrassData;
}
namespace Materials {
struct cMaterial;
}
namespace tz::graphics {
struct IndexBuffer;
struct VertexBuffer;
struct VertexDeclaration;
} // namespace tz::graphics

struct GrassPatch
{
    GrassPatch() = default;
    ~GrassPatch();
    GrassPatch(const GrassPatch&) = delete;
    GrassPatch& operator=(const GrassPatch&) = delete;

    float mDiffuseTint[4] = {1, 1, 1, 1};
    float mSpecularTint[4] = {1, 1, 1, 1};
    float mSpare[2] = {0, 0};
    float mTile[2] = {1, 1};
    float mNormalLevel = 2.0f;
    float mSpecularExponent = 128.0f;
    float mWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float mBounds[6] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    float mPosition[3] = {0, 0, 0};
    float mAngle = 0.0f;
    float mSize[3] = {0, 0, 0};
    uint32_t mMaterialId = 0;
    uint32_t mDiffuseId = 0;
    cTexture* mDiffuse = nullptr;
    uint32_t mNormalId = 0;
    cTexture* mNormal = nullptr;
    uint32_t mDensityMapId = 0;
    uint32_t mFlags = 0;
    float mDensity = 0.5f;
    float mPositionVariance = 0.1f;
    float mHeightVariance = 0.1f;
    uint32_t mBladeCount = 0;
    uint32_t mSeed = 0;
    tz::graphics::VertexBuffer* mInstances[2] = {nullptr, nullptr};
    void* mSimulation = nullptr;
    uint32_t mPoolIndex = 0;
};

// The instance record of one blade (stream 1).
struct GrassBlade
{
    float mZero[12];
    float mX, mY, mHeight; // in the patch's frame
    uint32_t mColour;      // ARGB
};
static_assert(sizeof(GrassBlade) == 64);
static_assert(offsetof(GrassBlade, mX) == 48 && offsetof(GrassBlade, mColour) == 60);

// A density map as the generator reads it: width x height 32-bit texels (ARGB), row by row.
struct GrassDensityMap
{
    uint32_t width = 0;
    uint32_t height = 0;
    const uint8_t* texels = nullptr; // 4 bytes a texel, little-endian
};

class GrassRenderer
{
public:
    static constexpr uint32_t kMostPatches = 256;
    static constexpr uint32_t kDefaultMaterial = 0x0BAA7B41;
    static constexpr uint32_t kDensityMapType = 0x03E421ED;
    static constexpr uint32_t kAppPropRenderGrass = 0x36F220B5;
    static constexpr uint32_t kAppPropNoCulling = 83;
    static constexpr uint32_t kFlagEnabled = 0x1;
    static constexpr uint32_t kFlagDisplayVolume = 0x2;
    static constexpr uint32_t kFlagRegenerate = 0x80000000u;
    static constexpr uint32_t kSeedOffset = 0x25001122u;

    GrassRenderer();
    ~GrassRenderer();
    GrassRenderer(const GrassRenderer&) = delete;
    GrassRenderer& operator=(const GrassRenderer&) = delete;

    static GrassRenderer* Get();
    // The patch creation counter (tests start runs from a known count).
    static void SetCreationCounter(uint32_t value);

    GrassPatch* CreateGrassPatch(const float position[3], const float size[3], float angle);
    GrassPatch* CreateGrassPatchFromData(const float position[3], const float size[3], float angle,
                                         const OV::cGrassData& data);
    void ReleaseGrassPatch(GrassPatch* patch);
    void SetGrassTransform(GrassPatch* patch, const float position[3], float angle, const float size[3], bool force);
    void RegenerateGrassPatch(GrassPatch* patch);
    void SetGrassDiffuse(GrassPatch* patch, uint32_t textureId);
    void SetGrassNormal(GrassPatch* patch, uint32_t textureId);

    void RenderGrass(uint32_t flags, int32_t layer, cViewer** viewers, cDrawStatistics* statistics);

    // The grid of a patch: columns, rows and blade count; 0 blades for a density or size that
    // is not a finite non-negative number, or when the blades' bytes would pass 32 bits.
    static uint32_t CountBlades(float density, const float size[3], uint32_t& columns, uint32_t& rows);
    // The map of an image: a 32-bit image of a width and height above 0 whose pixels hold every
    // texel; false (map cleared) for any other.
    static bool DensityMapOf(const cImageData& image, GrassDensityMap& map);
    // Writes the patch's blades (count of them) into out from its seed; map may be null.
    static void GenerateBlades(const GrassPatch& patch, uint32_t columns, uint32_t rows, const GrassDensityMap* map,
                               GrassBlade* out);

    static tz::graphics::VertexBuffer* GetBladeVertices();
    uint32_t GetParity() const { return mParity; }
    uint32_t GetPatchCount() const { return mPool.Used(); }
    // How many patches the last render drew and regenerated.
    uint32_t GetDrawnCount() const { return mDrawn; }
    uint32_t GetRegeneratedCount() const { return mRegenerated; }

private:
    void DrawGrassPatch(GrassPatch* patch, Materials::cMaterial* defaultMaterial, cDrawStatistics* statistics);
    void FreeBlades(GrassPatch* patch);

    tFixedRecordPool<GrassPatch, kMostPatches> mPool;
    uint32_t mParity = 0;
    uint32_t mDrawn = 0;
    uint32_t mRegenerated = 0;
};
