#pragma once
// cBESplatterJob: paints one target of a splatter bake from its paint layers (a mesh each,
// with its transform and material), a number of layers per frame, re-queueing itself until
// every layer is drawn; then runs its post list once and posts its step message.

#include "graphics/core/maths/Transform.h"
#include "graphics/core/renderer/targets/RenderTargetManager.h"
#include "graphics/lighting/bake/BakeJob.h"
#include "graphics/mesh/upload/MeshStreaming.h"

#include <cstdint>
#include <utility>
#include <vector>

class cMaterialInfo;
class cMeshData;
class cViewer;
namespace OV {
class MessageBasicRC;
}

namespace Bake {

class cQuadPassList;
// One layer's per-vertex colours: the mesh streaming's own record (none when its colours are
// null).
using SplatterVertexColours = OV::VertexColours;

class cBESplatterJob final : public cBakeJob
{
public:
    static constexpr uint32_t kPropLayersPerFrame = 0x067C8BE6;
    static constexpr uint32_t kDefaultLayersPerFrame = 16;

    // Once per bake: prepared, layers per frame from the App, from the first layer.
    void Prepare();
    void SetUp(const std::vector<cMeshData*>& meshes, uint32_t startLayer, const std::vector<cMaterialInfo*>& materials,
               const std::vector<std::pair<int32_t, int32_t>>& layerMaterials,
               const std::vector<SplatterVertexColours>& vertexColours, const RenderTargetHandle& target,
               cViewer* viewer, const std::vector<Transform>& transforms, cQuadPassList* postList);
    // The message posted when the job is done (a reference is taken; null: none).
    void SetCompletion(OV::MessageBasicRC* message);
    // When prepared: the post list's passes go, the completion message goes, not prepared.
    void Reset();
    void Render(uint32_t flags, uint32_t reserved, IViewer* const* viewers, FrameStatistics* context) override;

    bool IsPrepared() const { return mPrepared; }
    uint32_t GetNextLayer() const { return mNext; }
    uint32_t GetLayersPerFrame() const { return mLayersPerFrame; }
    const RenderTargetHandle& GetTarget() const { return mTarget; }
    cQuadPassList* GetPostList() const { return mPostList; }
    // Layers drawn by the last Render, and whether it cleared the target.
    uint32_t GetLastDrawn() const { return mLastDrawn; }
    bool LastCleared() const { return mLastCleared; }

private:
    ~cBESplatterJob() override;
    void ReleaseLayers();

    std::vector<cMeshData*> mMeshes;          // one reference each
    std::vector<cMaterialInfo*> mMaterials;   // one reference each
    std::vector<std::pair<int32_t, int32_t>> mLayerMaterials; // sorted by layer
    std::vector<SplatterVertexColours> mVertexColours;
    cQuadPassList* mPostList = nullptr;       // one reference
    RenderTargetHandle mTarget;
    cViewer* mViewer = nullptr;
    uint32_t mNext = 0;
    uint32_t mLayersPerFrame = kDefaultLayersPerFrame;
    bool mPrepared = false;
    std::vector<Transform> mTransforms;
    OV::MessageBasicRC* mCompletion = nullptr;
    uint32_t mLastDrawn = 0;
    bool mLastCleared = false;
};

} // namespace Bake
