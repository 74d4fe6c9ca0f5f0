#pragma once
// The common base of the bake manager's jobs: a reference-counted operation of the renderer's
// queue before the layers, drawn through Render(layer argument, reserved, viewers, context),
// and the queueing helper every job uses.

#include "graphics/core/renderer/RenderLayer.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

class cRenderer;
class cViewer;
struct RenderTargetHandle;

namespace Bake {

class cBakeJob : public Zo::tCounted<IRenderOperation>
{
public:
    int32_t GetRefCount() const { return RefCount(); }
    void Run(uint32_t flags, uint32_t mode, IViewer* const* viewers, FrameStatistics* statistics) override
    {
        Render(flags, mode, viewers, statistics);
    }
    virtual void Render(uint32_t flags, uint32_t reserved, IViewer* const* viewers, FrameStatistics* context) = 0;

protected:
    cBakeJob() = default;
    ~cBakeJob() override = default;
};

// The parameters of a queued job.
struct JobParams
{
    uint32_t cost = 1;
    uint32_t layerArgument = 0;
    bool post = false;
    uint32_t afterId = 0;
    Zo::Messaging::IMessageRC* after = nullptr; // referenced while queued
};

// The renderer the jobs go to: the graphics system's (null: none).
cRenderer* BakeRenderer();
// Queues the job before the renderer's layers; its sequence number, 0 without a renderer.
uint32_t QueueJob(IRenderOperation* job, const JobParams& params);
// The target of the key as the viewer's colour target ({-1, -1} or a stale key: none); with
// setViewport the viewport becomes the target's rectangle.
void BindTarget(cViewer* viewer, const RenderTargetHandle& key, bool setViewport);
// Withdraws a job not yet run; false when it ran or was never queued.
bool WithdrawJob(uint32_t sequence);
// The driver's world matrix becomes the identity (matrix kind 4).
void SetIdentityWorld();

} // namespace Bake
