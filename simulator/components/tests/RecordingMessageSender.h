#pragma once
// A game-message sender for the component tests: keeps every message and server event it is
// given, and a text line per call ("gfx <handle> <state> <time>", "message <id> <size>",
// "event <asset slot> <object> to <player>",
// "teleport <handle> <x> <y> <z> <qz> <qw>"), in order.

#include "data/descriptors/tables/ServerEvents.h"
#include "simulator/components/IGameMessageSender.h"
#include "simulator/core/tests/support/TestNeighbours.h"

#include <string>
#include <vector>

class cRecordingMessageSender : public IGameMessageSender
{
public:
    void SendObjectGfxState(uint32_t handle, uint32_t state, uint64_t startTimeMs) override
    {
        mLog.push_back("gfx " + SimTest::Hex(handle) + " " + SimTest::Hex(state) + " " + std::to_string(startTimeMs));
    }
    void SendToPlayer(uint8_t player, uint32_t id, const uint8_t* payload, size_t size) override
    {
        mPlayers.push_back(player);
        mIds.push_back(id);
        mMessages.emplace_back(payload, payload + size);
        mLog.push_back("message " + SimTest::Hex(id) + " " + std::to_string(size));
    }
    void SendObjectTeleport(uint32_t handle, const OV::cOVVector3& position, const OV::cOVQuaternion& orientation) override
    {
        mLog.push_back("teleport " + SimTest::Hex(handle) + " " + std::to_string(position.x) + " " +
                       std::to_string(position.y) + " " + std::to_string(position.z) + " " +
                       std::to_string(orientation.z) + " " + std::to_string(orientation.w));
    }
    void SendServerEvent(const OV::ServerEvent& event, uint8_t player) override
    {
        mEvents.push_back(event);
        mEventPlayers.push_back(player);
        mLog.push_back("event " + SimTest::Hex(event.mAsset.Offset()) + " " + SimTest::Hex(event.mObjectId) + " to " +
                       std::to_string(player));
    }

    std::vector<uint8_t> mPlayers;
    std::vector<uint32_t> mIds;
    std::vector<std::vector<uint8_t>> mMessages;
    std::vector<OV::ServerEvent> mEvents;
    std::vector<uint8_t> mEventPlayers;
    std::vector<std::string> mLog;
};

// A little-endian 32-bit word of a message at a byte position.
inline uint32_t MessageU32(const std::vector<uint8_t>& m, size_t at)
{
    return uint32_t(m[at]) | uint32_t(m[at + 1]) << 8 | uint32_t(m[at + 2]) << 16 | uint32_t(m[at + 3]) << 24;
}
