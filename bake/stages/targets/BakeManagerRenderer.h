#pragma once
// cBakeManagerRenderer: the bake's render requests drawn by the program's bake renderer (the
// published cBakeManager) into the graphics system's named bake targets ("FinalBakedRTT",
// "BakeInfoRTT", "NMapSpecRTT"), with the model set for the bake.

#include "bake/stages/render/BakeRenderRequests.h"
#include "graphics/lighting/bake/BakeManager.h"

namespace BakeRender {

class cBakeManagerRenderer final : public IBakeRenderer
{
public:
    // The model of the bake (its meshes are not held here).
    void SetModel(const Bake::SplatterRequest& model) { mModel = model; }
    // The meshes and placements only; materials and the rest as they were.
    void SetModelMeshes(const std::vector<cMeshData*>& meshes, const std::vector<Transform>& transforms) override
    {
        mModel.meshes = meshes;
        mModel.transforms = transforms;
    }

    bool RenderToBakeTargets(uint32_t side, int32_t mode, uint32_t replyId) override;
    bool RenderToFinalTarget(uint32_t replyId) override;
    bool RenderQueued(uint32_t replyId) override;

private:
    Bake::SplatterRequest mModel;
};

} // namespace BakeRender
