/*
 * Decodes the server event messages in a simulator's outgoing queue into records, in queue order
 * and without taking them off the queue.
 */
#pragma once
// The server events a simulator has queued so far, read back from their messages.

#include "ai/behavior/SimulatorMessages.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/replication/TypedDeltaReaders.h"
#include "src/Message.h"

#include <gtest/gtest.h>

#include <vector>

namespace BindingTest {

inline std::vector<OV::ServerEvent> SentServerEvents(const cGameSimulator& simulator)
{
    std::vector<OV::ServerEvent> out;
    for (const auto& e : simulator.GetOutgoingEvents())
    {
        if (!e.mMessage || e.mMessage->GetMessageId() != nSimMessages::kGmsServerEvent)
            continue;
        OV::ServerEvent event{};
        const OV::cDeltaPayload payload{e.mMessage->GetStart(), e.mMessage->GetLength()};
        // A failed read marks the test as failed but the record is still added, so positions keep
        // matching the messages sent.
        EXPECT_TRUE(OV::ReadServerEventDelta(payload, event, 0, nullptr));
        out.push_back(event);
    }
    return out;
}

} // namespace BindingTest
