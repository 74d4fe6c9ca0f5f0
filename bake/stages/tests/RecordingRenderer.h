#pragma once
// A bake renderer that records the draws asked of it (and the model handed to it) and answers
// each with its reply id posted, as the bake renderer does once it has drawn.

#include "bake/stages/render/BakeRenderRequests.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <vector>

namespace BakeRenderTest {

struct Drawn
{
    uint32_t mSide;
    int32_t mMode;
    uint32_t mReply;
    bool operator==(const Drawn&) const = default;
};

class cRecordingRenderer final : public BakeRender::IBakeRenderer
{
public:
    void SetModelMeshes(const std::vector<cMeshData*>& meshes, const std::vector<Transform>& transforms) override
    {
        mModels.push_back(meshes);
        mTransformCounts.push_back(transforms.size());
        mTransforms.push_back(transforms);
    }
    bool RenderToBakeTargets(uint32_t side, int32_t mode, uint32_t replyId) override
    {
        mDrawn.push_back({side, mode, replyId});
        // A refused draw draws nothing, so no reply comes.
        if (mbRefuseBakeTargets)
            return false;
        Answer(replyId);
        return true;
    }
    bool RenderToFinalTarget(uint32_t replyId, float parameter) override
    {
        mFinal.push_back(replyId);
        mFinalParameters.push_back(parameter);
        Answer(replyId);
        return true;
    }
    bool RenderQueued(uint32_t replyId) override
    {
        mQueued.push_back(replyId);
        // Without a kept request nothing is drawn, so no reply comes.
        if (mbQueuedKept)
            Answer(replyId);
        return mbQueuedKept;
    }

    bool mbAnswer = false; // post the reply ids
    bool mbQueuedKept = false;
    bool mbRefuseBakeTargets = false;
    std::vector<std::vector<cMeshData*>> mModels;
    std::vector<size_t> mTransformCounts;
    std::vector<std::vector<Transform>> mTransforms;
    std::vector<Drawn> mDrawn;
    std::vector<uint32_t> mFinal;
    std::vector<float> mFinalParameters; // beside mFinal
    std::vector<uint32_t> mQueued;

private:
    void Answer(uint32_t replyId) const
    {
        if (mbAnswer)
            if (Zo::Messaging::MessageServer* server = GetMessageManager())
                server->Post(replyId, nullptr, 0);
    }
};

} // namespace BakeRenderTest
