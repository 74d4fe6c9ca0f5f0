#pragma once
// The geometry-ready step of a model bake: once the geometry bake has the model's parts, a
// mesh holder is made from its lists, the model's combined mesh is merged in a job (scaled by
// the App float 0x0444D5B0, 1 when absent) and a main-thread render job waits for that merge.
// Both are made, linked and submitted inside one lock of the job manager, so neither starts
// before the link is set. The render job sends kMsgBakeThumbnailStarted at once, marks the
// holder started, hands the holder's meshes to the bake renderer and makes the first render
// request (kMsgBakeSplatterDone answers it for bake modes 0 to 2; other modes draw nothing, and
// the job posts kMsgBakeRenderedNothing for the bake queue to end the bake, as it does when the
// renderer refuses the draw, which would never answer).
// The render job holds the holder and lets it go when its record is let go.

#include "bake/stages/render/BakeMeshHolder.h"
#include "bake/stages/render/BakeMeshOps.h"
#include "bake/stages/render/BakeRenderRequests.h"

class IJobManager;
class cPropertyList;

namespace BakeRender {

inline constexpr uint32_t kAppMergeScale = 0x0444D5B0u; // float

// False (nothing started; the holder made is let go, which posts kMsgBakeThumbnailStarted)
// when a job cannot be had. The renderer outlives the render job; the settings are held.
// With holderOut, a reference on the holder made is handed to the caller (null when none).
bool StartGeometryReady(IJobManager& jobs, const sBakeMeshOps& ops, IBakeRenderer& renderer,
                        const Zo::ResourceKey& model,
                        const sBakeGeometryLists& lists, cPropertyList* settings,
                        cBakeMeshHolder** holderOut = nullptr);

} // namespace BakeRender
