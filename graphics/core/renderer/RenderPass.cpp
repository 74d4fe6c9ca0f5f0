/*
 * Runs one deferred operation between its two optional messages, resolving its viewers on the way.
 */
#include "graphics/core/renderer/RenderPass.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

namespace {

void Deliver(Zo::Messaging::MessageServer* server, uint32_t id, Zo::Messaging::IMessageRC* message, uint32_t postMode)
{
    // An id of 0 means that no message was asked for.
    if (!id || !server)
        return;
    if (postMode)
        server->Post(id, message, 0);
    else
        server->Send(id, message);
}

} // namespace

void RunRenderPass(IRenderOperation* operation, const RenderOperationParams& params, IViewer* const* defaults,
                   FrameStatistics* statistics, Zo::Messaging::MessageServer* server)
{
    Deliver(server, params.mMessageIdBefore, params.mMessageBefore, params.mPostMode);
    IViewer* viewers[4];
    // Each slot falls back by itself, so an operation may override viewer 0 and keep the frame's
    // other three.
    for (int i = 0; i < 4; ++i)
        viewers[i] = params.mViewers[i] ? params.mViewers[i] : defaults ? defaults[i] : nullptr;
    if (operation)
        operation->Run(params.mFlags, kOperationRunByFrame, viewers, statistics);
    Deliver(server, params.mMessageIdAfter, params.mMessageAfter, params.mPostMode);
    // A pass with a null operation still sends its messages and is counted.
    if (statistics)
        ++statistics->mOperationsRun;
}
