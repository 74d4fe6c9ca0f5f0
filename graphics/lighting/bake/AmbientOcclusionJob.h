#pragma once
// cAmbOccJob: one direction of an ambient-occlusion bake. It renders the creature's depth
// from the direction through its own orthographic viewer into the depth target, then the
// creature in its texture layout through the bake viewer with that depth bound at stage 10
// (the visibility image), and hands over to the manager's accumulation passes, which add the
// visibility weighted 1/N into the accumulation target.

#include "graphics/core/renderer/targets/RenderTargetManager.h"
#include "graphics/lighting/bake/BakeJob.h"

#include <cstdint>
#include <vector>

class cMeshData;
class cModelWorld;
class cViewer;

namespace Bake {

class cBakeManager;

class cAmbOccJob final : public cBakeJob
{
public:
    static constexpr uint32_t kDepthStage = 10;
    static constexpr uint32_t kMatrixIdA = 522, kMatrixIdB = 523;

    explicit cAmbOccJob(cBakeManager* manager = nullptr) : mManager(manager) {}

    // Nothing when already set up. The world and meshes are referenced.
    void SetUp(cModelWorld* world, const std::vector<cMeshData*>& meshes, cViewer* depthViewer, cViewer* bakeViewer,
               const RenderTargetHandle& depthTarget, const RenderTargetHandle& visibilityTarget, uint32_t index,
               bool useMeshes);
    // Lets go of the world and meshes, forgets the viewers, clears the set-up flag.
    void Reset();
    void Render(uint32_t flags, uint32_t reserved, IViewer* const* viewers, FrameStatistics* context) override;
    // Streams every mesh into the target through the viewer (nothing without meshes).
    void DrawAOMeshes(cViewer* viewer, const RenderTargetHandle& target, FrameStatistics* context);

    bool IsSetUp() const { return mSetUp; }
    uint32_t GetIndex() const { return mIndex; }
    cViewer* GetDepthViewer() const { return mDepthViewer; }
    int32_t GetDepthStage() const { return mDepthStage; }

private:
    ~cAmbOccJob() override;

    cBakeManager* mManager;
    cViewer* mDepthViewer = nullptr;
    cViewer* mBakeViewer = nullptr;
    float mMatrices[2][16] = {};
    RenderTargetHandle mDepthTarget, mVisibilityTarget;
    cModelWorld* mWorld = nullptr;
    std::vector<cMeshData*> mMeshes;
    uint32_t mIndex = 0;
    int32_t mDepthStage = -1;
    bool mSetUp = false, mUseMeshes = false;
};

} // namespace Bake
