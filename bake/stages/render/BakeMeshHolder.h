#pragma once
// cBakeMeshHolder: what a model's bake render carries from its geometry to the bake renderer:
// the model's meshes (with their placements), the model key, the merge scale, the high-detail
// meshes, the parts' render objects with a flag byte, the 20-byte shader-data records and the
// words of the geometry, and whether its render job has started. Shared between the main
// thread and the job threads (atomic count); each mesh and render object is held once.
//
// A holder let go before its render job started posts kMsgBakeThumbnailStarted, so whoever
// waits on that message hears it whether the render ran or not (the render job sends it as
// it starts).

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "graphics/core/maths/Transform.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class cMeshData;

namespace BakeRender {

// An id of our own: the message has no payload.
inline constexpr uint32_t kMsgBakeThumbnailStarted = 0x1B746669u; // lower-case FNV-1 of "BakeThumbnailStarted"

// The lists a model's geometry bake hands to its render (nothing owned: the holder made from
// them takes its own references).
struct sBakeGeometryLists
{
    std::vector<cMeshData*> mMeshes;          // one a part, null for a part without one
    std::vector<Transform> mTransforms;       // the parts' placements, beside the meshes
    // Stands part i's render instance at its placement, as the part batches place its mesh
    // (none: the parts have no render instances).
    std::function<void(size_t part, const Transform& transform)> mPlaceRenderInstance;
    std::vector<cMeshData*> mHiresMeshes;     // the high-detail copies, when baked
    std::vector<Zo::COM::IRefCount*> mRenderObjects;
    uint8_t mRenderObjectFlag = 0;
    std::vector<std::array<uint8_t, 20>> mRecords;
    std::vector<uint32_t> mWords;
};

class cBakeMeshHolder final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    cBakeMeshHolder(const Zo::ResourceKey& model, float scale, const sBakeGeometryLists& lists);

    const Zo::ResourceKey& GetModel() const { return mModel; }
    float GetScale() const { return mScale; }
    const sBakeGeometryLists& GetLists() const { return mLists; }
    // Set by the render job as it starts (main thread).
    void MarkStarted() { mStarted.store(1, std::memory_order_release); }
    bool IsStarted() const { return mStarted.load(std::memory_order_acquire) != 0; }
    // The model's combined mesh once its merge job answered (one reference held); null before.
    cMeshData* GetCombinedMesh() const { return mpCombined; }
    void SetCombinedMesh(cMeshData* mesh);
    // The high-detail copy of a part (its index among the meshes), held in place of any
    // earlier one; null lets the earlier one go (main thread, once the render job has run).
    void SetHighDetailMesh(size_t part, cMeshData* mesh);

private:
    ~cBakeMeshHolder() override;

    Zo::ResourceKey mModel;
    float mScale = 1.0f;
    sBakeGeometryLists mLists;
    cMeshData* mpCombined = nullptr;
    std::atomic<uint8_t> mStarted{0};
};

} // namespace BakeRender
