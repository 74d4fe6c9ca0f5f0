#pragma once
// Services the game states share: callbacks that bind a state to one family of game-server
// messages, the sub-message dispatch of incoming families, the two-byte player messages, the
// level exit after a fade, and leaving the online game towards a chosen state.
//
// Incoming family payloads begin with one byte, the sub-message id, followed by that
// sub-message's fields. A family handler names its sub-messages with the byte count of their
// fields; a sub-message it does not name, and one shorter than its fields, is ignored.

#include "src/TransportMessageCallback.h"

#include <cstdint>

class cState;
namespace nOrvelNet {
class cMessage;
class cMessageReadContext;
}

// Invoke takes a reference on the received message for the call and hands it to the handler
// with the target state. Allocated by the owning state's Init, deleted by its Shutdown.
class cStateMessageCallback : public nOrvelNet::cTransportMessageCallback
{
public:
    using Handler = void (*)(cState* target, nOrvelNet::cMessage* message);

    cStateMessageCallback(Handler handler, cState* target) : mHandler(handler), mpTarget(target) {}
    void HandleTransportMessage(nOrvelNet::cMessage* message) override;

private:
    Handler mHandler;
    cState* mpTarget;
};

// One sub-message of a family: its id, the byte count of its fields and its handler, which
// reads the fields with the context (positioned after the id byte).
struct cSubMessageEntry
{
    using Handler = void (*)(cState* target, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context);
    uint8_t mId;
    uint32_t mFieldBytes;
    Handler mHandler;
};

// Reads the id byte and calls the named sub-message's handler; false when the message is
// empty, the id is not in the table or the message is shorter than the sub-message's fields.
bool DispatchSubMessage(cState* target, nOrvelNet::cMessage& message, const cSubMessageEntry* table, uint32_t count);

// Registers the callback under the transport id of the family with the online object's
// transport; false without an online object, without a mapping or when the id is taken.
bool RegisterStateCallback(uint32_t family, nOrvelNet::cTransportMessageCallback* callback);
bool UnregisterStateCallback(uint32_t family);
// True when the online object has its transport and its session is connected.
bool IsGameServerConnected();

// The player message of family 40 or 50: the sub-message id, then the local player's gameplay
// index, sent medium priority, reliable and ordered on channel 0. Only while connected unless
// evenWhenDisconnected; false when nothing was sent.
bool SendPlayerMessage(uint32_t family, uint8_t subMessageId, bool evenWhenDisconnected = false);
// The bytes as one message of the family, sent the same way; false when nothing was sent.
bool SendFamilyMessage(uint32_t family, const uint8_t* bytes, uint32_t count);

// In a level state (6, 7, 8): store the exit and start a one-second fade-out. Anywhere else:
// at once, LeaveGameToState with leaveGame, else SetNextState.
void RequestLevelExit(int32_t stateId, bool leaveGame);
// Unless the game phase is already leaving: asks the online platform to leave the current game
// towards stateId. In every case the phase becomes leaving.
void LeaveGameToState(int32_t stateId);
// Closes the online object's client session when it has a transport.
void CloseGameServerSession();
// The FNV-1 id, lower-case mode, of a mix-mode or listener name.
uint32_t MixModeId(const char* name);
// Records a telemetry event with its data text (or without data when null); nothing without a
// telemetry sender.
void LogTelemetryEvent(const char* name, const char* data);

// The player status update to the game server: the local player's gameplay index, the
// status and the value (9 bytes, little-endian); false when nothing was sent.
bool SendPlayerStatus(uint32_t status, float value);
