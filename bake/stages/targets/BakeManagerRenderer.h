#pragma once
// cBakeManagerRenderer: the bake's render requests drawn by the program's bake renderer (the
// published cBakeManager) into the graphics system's named bake targets ("FinalBakedRTT",
// "BakeInfoRTT", "NMapSpecRTT"), with the model set for the bake. Every render frames the model
// as its sprites do: the orthographic side view from -y of the model's half-extent t, so the
// model's bounds fill the target.

#include "bake/stages/render/BakeRenderRequests.h"
#include "graphics/lighting/bake/BakeManager.h"

#include <optional>
#include <vector>

namespace BakeRender {

// The camera of a model's bake render: the sprites' view from -y at the half-extent of the
// meshes' bounds (their points under their placements); none without a point.
std::optional<Bake::SplatterFraming> FrameBakeModel(const std::vector<cMeshData*>& meshes,
                                                    const std::vector<Transform>& transforms);

class cBakeManagerRenderer final : public IBakeRenderer
{
public:
    // The model of the bake (its meshes are not held here).
    void SetModel(const Bake::SplatterRequest& model)
    {
        mModel = model;
        mModel.framing = FrameBakeModel(model.meshes, model.transforms);
    }
    // The meshes and placements only; materials and the rest as they were.
    void SetModelMeshes(const std::vector<cMeshData*>& meshes, const std::vector<Transform>& transforms) override
    {
        mModel.meshes = meshes;
        mModel.transforms = transforms;
        mModel.framing = FrameBakeModel(meshes, transforms);
    }

    bool RenderToBakeTargets(uint32_t side, int32_t mode, uint32_t replyId) override;
    // The draw parameter is logged only: the bake manager's draw into the final target does
    // not use it yet.
    bool RenderToFinalTarget(uint32_t replyId, float parameter) override;
    bool RenderQueued(uint32_t replyId) override;

private:
    Bake::SplatterRequest mModel;
};

} // namespace BakeRender
