#pragma once
// DecalRenderer: decals projected onto the scene, each an oriented unit box (its world matrix)
// drawn as a cube, either with a model material (material info of its own; such decals that
// share a material go out in instanced batches) or with the default decal material and a
// diffuse and a normal texture. Records live in a fixed pool of 1024; a fade-out list of 256
// lets decals run down and return to the pool. One instance, made by the game graphics hub;
// main thread only.

#include "graphics/renderers/common/FixedRecordPool.h"
#include "graphics/renderers/scene/SceneServices.h"

#include <cstddef>
#include <cstdint>

class cTexture;
class cViewer;
struct cDrawStatistics;
namespace OV {
struct cDecalData;
}
namespace tz::graphics {
struct IndexBuffer;
struct Raster;
struct VertexBuffer;
struct VertexDeclaration;
} // namespace tz::graphics

struct DecalRecord
{
    DecalRecord() = default;
    ~DecalRecord();
    DecalRecord(const DecalRecord&) = delete;
    DecalRecord& operator=(const DecalRecord&) = delete;

    float mColour0[4] = {1, 1, 1, 1};
    float mColour1[4] = {1, 1, 1, 1};
    float mTile[2] = {1, 1};
    float mSpare[2] = {0, 0};
    float mNormalLevel = 2.0f;
    float mGlowLevel = 0.0f;
    float mEmissiveLevel = 0.0f;
    float mSpecularExponent = 128.0f;
    float mInverseScale[4] = {1, 1, 1, 0};
    float mWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Materials::cMaterial* mMaterial = nullptr;
    SceneRender::cMaterialEntry mEntry;
    uint32_t mMaterialId = 0;
    cTexture* mDiffuse = nullptr;
    uint32_t mDiffuseId = 0;
    cTexture* mNormal = nullptr;
    uint32_t mNormalId = 0;
    uint32_t mFlags = 0;
    float mBounds[6] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    float mFade = 0.0f;
    int32_t mLayer = 0;
    int32_t mSerial = 0;
    uint32_t mPoolIndex = 0;
};

// The instance record of one batched decal (stream 1).
struct DecalInstance
{
    float mCentre[3];
    float mRotation[4]; // quaternion x, y, z, w
    float mInverseScale[3];
    uint8_t mColour[4]; // R, G, B, A
};
static_assert(sizeof(DecalInstance) == 44);
static_assert(offsetof(DecalInstance, mRotation) == 12 && offsetof(DecalInstance, mInverseScale) == 28 &&
              offsetof(DecalInstance, mColour) == 40);

class DecalRenderer
{
public:
    static constexpr uint32_t kMostDecals = 1024;
    static constexpr uint32_t kMostFading = 256;
    static constexpr uint32_t kMostBatches = 128;
    static constexpr uint32_t kDefaultMaterial = 0x4D7784B8; // "decal"
    static constexpr uint32_t kAppPropRenderDecals = 0x3C2B354F;
    static constexpr uint32_t kAppPropNoCulling = 83;
    static constexpr uint32_t kAppPropFreezeCulling = 100;
    static constexpr uint32_t kAppPropNoBatches = 101;
    static constexpr uint32_t kFlagEnabled = 0x1;
    static constexpr uint32_t kFlagDisplayVolume = 0x2;
    static constexpr uint32_t kFlagModelMaterial = 0x8;
    static constexpr uint32_t kFlagFading = 0x80000000u;

    DecalRenderer();
    ~DecalRenderer();
    DecalRenderer(const DecalRenderer&) = delete;
    DecalRenderer& operator=(const DecalRenderer&) = delete;

    static DecalRenderer* Get();

    // A model-material decal; null for id 0 or a full pool. The matrix's fourth column is set
    // to (0, 0, 0, 1).
    DecalRecord* CreateDecal(float matrix[16], uint32_t materialId);
    // Null when both texture ids are 0 or the pool is full.
    DecalRecord* CreateTexturedDecal(float matrix[16], uint32_t diffuseId, uint32_t normalId, uint32_t materialId);
    DecalRecord* CreateDecalFromData(float matrix[16], const OV::cDecalData& data);
    void ReleaseDecal(DecalRecord* record);
    // Runs the fade-out timers down by seconds; decals at 0 return to the pool.
    void TickDecalFades(float seconds);
    // Enters a decal in the fade-out list for seconds; false when the list is full or the
    // decal is not in use.
    bool FadeOutDecal(DecalRecord* record, float seconds);

    void SetDecalMatrix(DecalRecord* record, float matrix[16], bool force);
    bool SetDecalMaterial(DecalRecord* record, uint32_t id, bool modelMaterial);
    bool SetDecalDiffuse(DecalRecord* record, uint32_t textureId);
    bool SetDecalNormal(DecalRecord* record, uint32_t textureId);
    void SetDecalColour0(DecalRecord* record, const float rgba[4]);
    void SetDecalColour1(DecalRecord* record, const float rgba[4]);
    void SetDecalLayer(DecalRecord* record, int32_t layer);
    void SetDecalFlags(DecalRecord* record, uint32_t mask, bool on);
    bool InUse(const DecalRecord* record) const { return mPool.InUse(record); }

    void RenderDecals(uint32_t flags, int32_t layer, cViewer** viewers, cDrawStatistics* statistics);

    // The sort entry of one visible decal.
    struct SortEntry
    {
        int32_t layer;
        int32_t serial;
        uint32_t material;
        int32_t position; // pool position; -1 once written into a batch
    };
    struct Batch
    {
        DecalRecord* first;
        uint32_t firstInstance;
        uint32_t count;
    };
    // What the last render did: its sorted entries, batches and the decals drawn (in order,
    // with the batch each went out with, or none).
    uint32_t GetEntryCount() const { return mEntryCount; }
    const SortEntry& GetEntry(uint32_t i) const { return mEntries[i]; }
    uint32_t GetBatchCount() const { return mBatchCount; }
    const Batch& GetBatch(uint32_t i) const { return mBatches[i]; }
    uint32_t GetDrawCount() const { return mDrawCount; }
    DecalRecord* GetDrawn(uint32_t i) const { return mDrawn[i].record; }
    const Batch* GetDrawnBatch(uint32_t i) const { return mDrawn[i].batch; }
    // The texture the i-th drawn decal read the scene's depth from (sampler 12), or null.
    tz::graphics::Raster* GetDrawnSceneDepth(uint32_t i) const { return mDrawn[i].sceneDepth; }
    uint32_t GetDecalCount() const { return mPool.Used(); }
    uint32_t GetFadingCount() const { return mFadingCount; }
    tz::graphics::VertexBuffer* GetInstanceBuffer() const { return mInstances; }

private:
    DecalRecord* Take();
    void DrawDecal(DecalRecord* record, int32_t pass, const Batch* batch, cDrawStatistics* statistics);
    void WriteInstance(DecalInstance& out, const DecalRecord& record, int32_t pass) const;

    tz::graphics::VertexBuffer* mInstances = nullptr;
    tz::graphics::VertexDeclaration* mInstanceFormat = nullptr;
    tz::graphics::VertexDeclaration* mDrawFormat = nullptr;
    tFixedRecordPool<DecalRecord, kMostDecals> mPool;
    DecalRecord* mFading[kMostFading] = {};
    uint32_t mFadingCount = 0;
    int32_t mSerial = 0;
    Batch mBatches[kMostBatches] = {};
    uint32_t mBatchCount = 0;
    SortEntry mEntries[kMostDecals] = {};
    uint32_t mEntryCount = 0;
    struct Drawn
    {
        DecalRecord* record;
        const Batch* batch;
        tz::graphics::Raster* sceneDepth;
    };
    Drawn mDrawn[kMostDecals] = {};
    uint32_t mDrawCount = 0;
};
