#pragma once
// cStatTrackingListener: the frame statistics' listener the game graphics hub makes with its
// renderers. It learns the id of the pipeline the hub binds and answers the two statistics
// messages (0x044EDD9A and 0x044EDD9C) as handled; it is registered with no message server,
// so only a caller that holds it reaches it. One instance, made and destroyed by the hub.

#include "graphics/renderers/IGameRenderers.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>

class cStatTrackingListener final : public IStatTrackingListener, public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kStatisticsMessages[2] = {0x044EDD9A, 0x044EDD9C};

    void SetPipelineId(uint32_t id) override { mPipelineId = id; }
    uint32_t GetPipelineId() const { return mPipelineId; }
    // True for the two statistics messages, false for any other.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

private:
    uint32_t mPipelineId = 0;
};
