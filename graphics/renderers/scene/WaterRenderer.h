#pragma once
// WaterRenderer: the game's water. A GPU ripple simulation keeps four independent layers, one
// in each channel of a 256 x 256 half-float height map, advanced at a fixed 30 steps a second
// (at most one step a frame) from the two previous maps, excited every frame by random "rain"
// stamps of each layer and by brush stamps that game objects queue (wakes, splashes); it
// writes two normal maps. Water bodies are flat rectangles placed, scaled and turned about
// the vertical axis, each with a 256 x 256 bit mask of where it holds water, drawn with the
// water material over those normal maps. One instance, made by the game graphics hub; main
// thread only.

#include "Core/AxlKernel/time/Random.h"
#include "data/descriptors/tables/LevelGraphics.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class cTexture;
class cViewer;
struct cDrawStatistics;
namespace tz::graphics {
struct IndexBuffer;
struct VertexBuffer;
struct VertexDeclaration;
} // namespace tz::graphics

// One ripple layer (defaults as the renderer sets them).
struct WaterSimLayer
{
    float resolution = 256.0f;
    float waveSpeedSquared = 49.0f;
    float dampening = 0.9f;
    float normalScale = 1.0f;
    float position[2] = {0.5f, 0.5f};
    float positionVariance[2] = {0.5f, 0.5f};
    float size[2] = {8.0f, 8.0f};
    float sizeVariance[2] = {0.0f, 0.0f};
    float angle = 0.0f;
    float angleVariance = 0.0f;
    float intensity = 0.0f;
    float intensityVariance = 1.0f;
    float frequency = 5.0f;
    float frequencyVariance = 0.0f;
    cTexture* brush = nullptr; // counted
};

// A queued stamp; its first eight words are the brush's shader block.
struct WaterBrush
{
    float u, v;          // corner, map coordinates
    float width, height; // texels
    float cosine, sine;
    float strength;
    int32_t channel;
    cTexture* stamp; // counted
    cTexture* mask;  // counted
};
static_assert(offsetof(WaterBrush, channel) == 28 && offsetof(WaterBrush, stamp) == 32);

// The description of a body: the level's water record (size, the reflection, mask and normal
// mask names, the colours and the shader's parameter groups, the ripple channel and three flags).
using cWaterBodyDescription = OV::cWaterData;

struct cWaterBody
{
    // The leading block, up to the bounds, is the water shader's block (shader data 518).
    float colourA[4];
    float colourB[4];
    float parameters3[4];
    float size[2];
    float inverseSize[2];
    float parameters6[4];
    float parameters7[3];
    float parameter8;
    float parameters9[4];
    float parameters10[2];
    uint32_t reserved[2];
    float world[16];
    float inverseWorld[16];
    float boundsMin[3];
    float boundsMax[3];
    float position[3];
    float angle;
    uint32_t materialId;
    uint32_t textureAId;
    uint32_t maskId;
    uint32_t textureBId;
    int32_t mode;
    uint32_t flags; // bit 0 visible, bit 1 the owner's, bit 2 shader data 725
    uint32_t mask[256 * 8];
    cTexture* textureA;
    cTexture* textureB;
    cTexture* maskTexture;
    int32_t poolPosition;
};
static_assert(offsetof(cWaterBody, colourB) == 16 && offsetof(cWaterBody, size) == 48 &&
              offsetof(cWaterBody, parameters6) == 64 && offsetof(cWaterBody, parameters7) == 80 &&
              offsetof(cWaterBody, parameter8) == 92 && offsetof(cWaterBody, parameters9) == 96 &&
              offsetof(cWaterBody, parameters10) == 112 && offsetof(cWaterBody, world) == 128 &&
              offsetof(cWaterBody, inverseWorld) == 192 && offsetof(cWaterBody, boundsMin) == 256);

class WaterRenderer
{
public:
    static constexpr uint32_t kMostBodies = 256;
    static constexpr uint32_t kMostBrushes = 256;
    static constexpr uint32_t kMapSize = 256;
    static constexpr uint32_t kMapFormat = 113; // A16B16G16R16F
    static constexpr uint32_t kMaskFormat = 50; // L8
    static constexpr uint32_t kStepMaterial = 0x6B9D42EE;
    static constexpr uint32_t kStampMaterial = 0x2909C87A;
    static constexpr uint32_t kMaskedStampMaterial = 0x9EF867B1;
    static constexpr uint32_t kWaterMaterial = 0x9E3C3DFA; // "water"
    static constexpr uint32_t kDefaultTexture = 0xE4C94230;
    static constexpr uint32_t kAppPropRenderWater = 0x693AB126;
    static constexpr uint32_t kAppPropNoCulling = 83;
    static constexpr float kStepSeconds = 0.033333335f;

    WaterRenderer();
    ~WaterRenderer();
    WaterRenderer(const WaterRenderer&) = delete;
    WaterRenderer& operator=(const WaterRenderer&) = delete;

    static WaterRenderer* Get();

    // Layer settings (layer 0-3; others are ignored).
    void SetLayerWaveSpeed(uint32_t layer, float speed); // stored squared
    void SetLayerDampening(uint32_t layer, float value);
    void SetLayerNormalScale(uint32_t layer, float value);
    void SetLayerPosition(uint32_t layer, float u, float v);
    void SetLayerPositionVariance(uint32_t layer, float u, float v);
    void SetLayerSize(uint32_t layer, float x, float y);
    void SetLayerSizeVariance(uint32_t layer, float x, float y);
    void SetLayerAngle(uint32_t layer, float radians);
    void SetLayerAngleVariance(uint32_t layer, float radians);
    void SetLayerIntensity(uint32_t layer, float value);
    void SetLayerIntensityVariance(uint32_t layer, float value);
    void SetLayerFrequency(uint32_t layer, float value);
    void SetLayerFrequencyVariance(uint32_t layer, float value);
    // The brush texture by name (FNV-1 lower case); an empty name clears it.
    void SetLayerBrush(uint32_t layer, const char* name);
    // Every setting of a level record (angles in degrees).
    void SetLayerFromData(uint32_t layer, const OV::cWaterSimData& data);
    const WaterSimLayer& GetLayer(uint32_t layer) const { return mLayers[layer & 3]; }

    void Update(cViewer& scene, cDrawStatistics* statistics);
    void ApplyBrushes(cDrawStatistics* statistics);

    // Bodies.
    cWaterBody* CreateBody(const float position[3], const float size[2], float angle,
                           const cWaterBodyDescription& description);
    // Ignores null, a body outside the pool and one not in use.
    void FreeBody(cWaterBody* body);
    void FreeAllBodies();
    void SetBodyTransform(cWaterBody* body, const float position[3], float angle, const float size[2], bool force);
    void SetBodyFlags(cWaterBody* body, uint32_t mask, bool on);
    void SetBodyMask(cWaterBody* body, uint32_t maskId);
    // A point with a NaN coordinate is not in water.
    bool IsInWater(const cWaterBody* body, const float point[3], bool ignoreHeight) const;
    // Queues a brush; false when 256 are queued or the strength is not above 0.
    bool AddStamp(cWaterBody* body, cTexture* texture, const float point[3], const float size[2], float strength,
                  float angle);
    uint32_t GetBodyCount() const { return mBodyCount; }
    cWaterBody* GetBody(uint32_t i) const { return mBodyPointers[i]; }

    // The renderWater callback body.
    void RenderWater(cViewer& scene, cDrawStatistics* statistics);
    void RenderWaterCallback(uint32_t flags, int32_t layer, cViewer** viewers, cDrawStatistics* statistics);

    // State for the owner and tests.
    float GetAccumulator() const { return mAccumulator; }
    int32_t GetCurrent() const { return mCurrent; }
    uint32_t GetBrushCount() const { return mBrushCount; }
    const WaterBrush& GetBrush(uint32_t i) const { return mBrushes[i]; }
    uint32_t GetStepCount() const { return mSteps; }
    uint32_t GetLayerStampCount(uint32_t layer) const { return mLayerStamps[layer & 3]; }
    uint32_t GetMaskReads() const { return mMaskReads; }
    uint32_t GetBodiesDrawn() const { return mBodiesDrawn; }
    Zo::StdC::Random& GetRandom() { return mRandom; }
    // Sets the time of the last update (render-clock seconds) and the time not yet simulated.
    void SetTiming(double lastUpdate, float accumulator)
    {
        mLastUpdate = lastUpdate;
        mAccumulator = accumulator;
    }

private:
    void LayerPass(bool step, int32_t k, float dt, cDrawStatistics* statistics);
    void DrawQuad(uint32_t material, cTexture* const* textures, uint32_t count, cDrawStatistics* statistics);
    void ReleaseBodyTextures(cWaterBody* body);

    cTexture* mHeight[3] = {};
    cTexture* mNormal[2] = {};
    cTexture* mExtraMap = nullptr;
    std::unique_ptr<cViewer> mViewer;
    bool mViewerReady = false;
    std::unique_ptr<cWaterBody[]> mBodies;
    cWaterBody* mBodyPointers[kMostBodies] = {};
    uint32_t mBodyCount = 0;
    WaterBrush mBrushes[kMostBrushes] = {};
    uint32_t mBrushCount = 0;
    WaterSimLayer mLayers[4];
    int32_t mCurrent = 0;
    float mAccumulator = 0.0f;
    double mLastUpdate = 0.0;
    Zo::StdC::Random mRandom{0x5EED1234u};
    uint32_t mSteps = 0;
    uint32_t mLayerStamps[4] = {};
    uint32_t mMaskReads = 0;
    uint32_t mBodiesDrawn = 0;
    tz::graphics::VertexDeclaration* mQuadFormat = nullptr;
    tz::graphics::VertexBuffer* mQuadVertices = nullptr;
    tz::graphics::IndexBuffer* mQuadIndices = nullptr;
};
