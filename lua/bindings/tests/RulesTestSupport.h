#pragma once
// Test helpers of the rules tables: the record types finalised once (the event writers and the
// registrations find them by id only then), and the server events a simulator has queued so
// far, read back from their messages.

#include "ai/messages/SimulatorMessages.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/replication/TypedDeltaReaders.h"
#include "src/Message.h"

#include <gtest/gtest.h>

#include <vector>

namespace BindingTest {

inline void FinalizeRecordTypesOnce()
{
    static const bool finalized = (OV::FinalizeTypeDescriptors(), true);
    (void)finalized;
}

inline std::vector<OV::ServerEvent> SentServerEvents(const cGameSimulator& simulator)
{
    std::vector<OV::ServerEvent> out;
    for (const auto& e : simulator.GetOutgoingEvents())
    {
        if (!e.mMessage || e.mMessage->GetMessageId() != nSimMessages::kGmsServerEvent)
            continue;
        OV::ServerEvent event{};
        const OV::cDeltaPayload payload{e.mMessage->GetStart(), e.mMessage->GetLength()};
        EXPECT_TRUE(OV::ReadServerEventDelta(payload, event, 0, nullptr));
        out.push_back(event);
    }
    return out;
}

} // namespace BindingTest
