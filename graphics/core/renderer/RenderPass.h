#pragma once
// One pass of a deferred operation, as the renderer's queues and the graphics device run it:
// the before message, the operation's Run (the caller's flags, kOperationRunByFrame, each
// viewer override or the default viewer, the statistics), the after message, and one more
// operation counted in the statistics. Messages go through the message server: posted for its
// next dispatch when the post mode is set, else sent now; nothing without a server or an id.
// The caller keeps its references to the operation and the messages.

#include "graphics/core/renderer/RenderLayer.h"

namespace Zo::Messaging {
class MessageServer;
}

void RunRenderPass(IRenderOperation* operation, const RenderOperationParams& params, IViewer* const* defaults,
                   FrameStatistics* statistics, Zo::Messaging::MessageServer* server);
