#pragma once
// AuraRenderer: the ground auras of creatures, flat quads laid on the navigation surface, all
// drawn instanced: one shared unit quad, one 128-byte record per aura on stream 1, one draw
// per run of auras that share a material. Auras are records of a fixed pool of 64 that the
// aura effect component holds and fills. One instance, made by the game graphics hub; main
// thread only.

#include "graphics/renderers/common/FixedRecordPool.h"
#include "graphics/renderers/scene/SceneServices.h"

#include <cstddef>
#include <cstdint>

class Transform;
class cViewer;
struct cDrawStatistics;
namespace tz::graphics {
struct IndexBuffer;
struct VertexBuffer;
struct VertexDeclaration;
} // namespace tz::graphics

struct AuraRecord
{
    uint8_t mParameters[100] = {}; // the aura effect component's block
    float mWorld[16] = {};         // rows 0-2 rotation x scale, row 3 the offset
    Materials::cMaterial* mMaterial = nullptr;
    SceneRender::cMaterialEntry mEntry;
    bool mHasEntry = false;
    uint32_t mMaterialId = 0;
    uint32_t mFlags = 1; // bit 0 the owner's
    uint32_t mPoolIndex = 0;
};

// The instance record of one aura (stream 1).
struct AuraInstance
{
    uint8_t mParameters[100];
    float mTranslation[3];
    float mOne;
    float mSurface[3];
};
static_assert(sizeof(AuraInstance) == 128);
static_assert(offsetof(AuraInstance, mTranslation) == 100 && offsetof(AuraInstance, mOne) == 112 &&
              offsetof(AuraInstance, mSurface) == 116);

class AuraRenderer
{
public:
    static constexpr uint32_t kMostAuras = 64;
    static constexpr uint32_t kAppPropRenderAuras = 0x02EC93A3; // "renderauras"
    static constexpr uint32_t kAppPropNoBatches = 101;
    static constexpr uint32_t kShaderDataInstanced = 694;

    AuraRenderer();
    ~AuraRenderer();
    AuraRenderer(const AuraRenderer&) = delete;
    AuraRenderer& operator=(const AuraRenderer&) = delete;

    static AuraRenderer* Get();
    static uint32_t DefaultMaterialId();

    // Null for material 0 or a full pool.
    AuraRecord* CreateAura(const Transform& transform, uint32_t materialId);
    void ReleaseAura(AuraRecord* record);
    void SetAuraTransform(AuraRecord* record, const Transform& transform);
    void SetAuraParameters(AuraRecord* record, const void* block);
    void SetAuraFlag(AuraRecord* record, bool on);
    // 0 selects the default material; false for the id already set (nothing changes), else
    // whether the registry knows the id.
    bool SetAuraMaterial(AuraRecord* record, uint32_t materialId);

    void RenderAuras(uint32_t flags, int32_t layer, cViewer** viewers, cDrawStatistics* statistics);

    uint32_t GetAuraCount() const { return mPool.Used(); }
    tz::graphics::VertexBuffer* GetInstanceBuffer() const { return mInstances; }

    // The draws of the last render: per batch its material, first instance and count.
    struct Batch
    {
        SceneRender::cMaterialEntry entry;
        Materials::cMaterial* material;
        uint32_t first;
        uint32_t count;
    };
    uint32_t GetBatchCount() const { return mBatchCount; }
    const Batch& GetBatch(uint32_t i) const { return mBatches[i]; }

private:
    tz::graphics::VertexBuffer* mInstances = nullptr;
    tz::graphics::VertexDeclaration* mInstanceFormat = nullptr;
    tz::graphics::VertexDeclaration* mDrawFormat = nullptr;
    tFixedRecordPool<AuraRecord, kMostAuras> mPool;
    Batch mBatches[kMostAuras] = {};
    uint32_t mBatchCount = 0;
};
