// Fuzz target: the client requests a server-mode simulator takes from its session. The first
// byte picks the message (player status, action command, crystal drag), the second its sender
// (even: the session's player, odd: a peer that is none); the rest is the payload. A command is
// queued exactly when its header and its kind's whole payload are there from the player, and
// then holds those bytes and zeros after them; a refused status changes nothing.
#include "Core/AxlKernel/trace/DebugOutput.h"
#include "data/descriptors/TypeRegistry.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "src/tests/support/LoopbackSession.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kPlayerPeer = 8;
constexpr uint8_t kPlayer = 1;

struct cServer
{
    cServer()
    {
        Zo::Trace::SetDebugOutputFunction([](const char*, void*) {}, nullptr);
        OV::InitTypeDescriptors();
        simulator = cGameSimulator::Create(nullptr, 0, false, cSimulatorNeighbours{});
        cGameSimulator::SetCurrent(simulator);
        simulator->AttachSession(&session);
        session.Connect(kPlayerPeer, kPlayer);
        player = simulator->AddPlayer(kPlayer, 0);
    }
    cLoopbackSession session;
    cGameSimulator* simulator = nullptr;
    cSimPlayer* player = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    static cServer server;
    static const uint32_t kIds[3] = {kGmsPlayerStatusUpdate, kGmsActionCommandMsgs, kGmsCrystalDragMessage};
    const uint32_t id = kIds[data[0] % 3];
    const bool fromPlayer = data[1] % 2 == 0;
    const std::vector<uint8_t> payload(data + 2, data + size);
    server.player->mStatus = 0;
    server.player->mStatusProgress = 0.0f;
    server.session.Deliver(id, payload, fromPlayer ? kPlayerPeer : kPlayerPeer + 1);

    if (id == kGmsActionCommandMsgs) {
        const std::vector<cActionCommand> queued = server.simulator->TakeActionCommands();
        const uint32_t kind = payload.empty() ? 0 : payload[0];
        const uint32_t length = GetActionCommandPayloadSize(kind);
        const bool whole = payload.size() >= kActionCommandHeaderSize + length && length != 0;
        if (queued.size() != (whole && fromPlayer ? 1u : 0u))
            __builtin_trap();
        if (!queued.empty()) {
            const cActionCommand& command = queued[0];
            const size_t used = kActionCommandHeaderSize + length;
            if (command.mPlayerIndex != kPlayer || std::memcmp(command.mRecord, payload.data(), used) != 0)
                __builtin_trap();
            for (size_t i = used; i < kActionCommandRecordSize; ++i)
                if (command.mRecord[i] != 0)
                    __builtin_trap();
        }
    } else if (id == kGmsPlayerStatusUpdate) {
        const bool accepted = fromPlayer && payload.size() >= kPlayerStatusPayloadSize;
        uint32_t status = 0;
        if (accepted)
            std::memcpy(&status, payload.data() + 1, 4); // little-endian host
        if (server.player->mStatus != status)
            __builtin_trap();
    }
    return 0;
}
