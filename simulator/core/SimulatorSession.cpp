// The server-mode simulator's session: attaching and detaching, the three client requests it
// takes (player status, action commands, crystal drags) and its answers to action commands.

#include "simulator/core/GameSimulator.h"

#include "Core/AxlKernel/trace/DebugOutput.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/ServerCommandQueue.h"
#include "simulator/core/SimPlayer.h"
#include "src/ITransportSession.h"
#include "src/Message.h"
#include "src/MessageReadContext.h"
#include "src/MessageReader.h"

#include <cstdio>
#include <cstring>

namespace {

// Registered in this order, removed in this order.
constexpr uint32_t kSessionMessageIds[3] = {kGmsActionCommandMsgs, kGmsPlayerStatusUpdate, kGmsCrystalDragMessage};

// Only writes the report; the caller drops the message itself. A line longer than the buffer is
// cut off.
void Refuse(const nOrvelNet::cMessage& message, const char* why)
{
    char line[160];
    std::snprintf(line, sizeof line, "Simulator: message %u of %u bytes refused: %s\n", message.GetMessageId(),
                  message.GetLength(), why);
    Zo::Trace::OutputDebugString(line);
}

} // namespace

bool cGameSimulator::AttachSession(nOrvelNet::ITransportSession* session)
{
    // Only a server-mode simulator attaches, and to one session at a time: DetachSession must run
    // before another can be taken.
    if (mClient || !session || mSession)
        return false;
    for (uint32_t i = 0; i < 3; ++i)
        if (!session->RegisterHandler(kSessionMessageIds[i], this)) {
            // Undoes just the registrations that succeeded, newest first. A failure at index 2
            // removes 1 and 0; a failure at index 0 removes nothing.
            while (i--)
                session->UnregisterHandler(kSessionMessageIds[i]);
            return false;
        }
    // Set only after all three registrations succeeded, so DetachSession may remove all three
    // whenever this is not null.
    mSession = session;
    return true;
}

void cGameSimulator::DetachSession()
{
    if (!mSession)
        return;
    for (uint32_t id : kSessionMessageIds)
        mSession->UnregisterHandler(id);
    mSession = nullptr;
}

nOrvelNet::ITransportSession* cGameSimulator::GetSession()
{
    cGameSimulator* simulator = GetCurrent();
    return simulator ? simulator->mSession : nullptr;
}

void cGameSimulator::HandleTransportMessage(nOrvelNet::cMessage* message)
{
    if (!message || mClient)
        return;
    // The handlers' results are dropped here, since each one reports its own refusals. Other ids
    // are ignored.
    switch (message->GetMessageId()) {
    case kGmsPlayerStatusUpdate:
        HandlePlayerStatusUpdate(*message);
        break;
    case kGmsActionCommandMsgs:
        QueueActionCommand(*message);
        break;
    case kGmsCrystalDragMessage:
        HandleCrystalDrag(*message);
        break;
    default:
        break;
    }
}

cSimPlayer* cGameSimulator::GetMessagePlayer(const nOrvelNet::cMessage& message)
{
    // The index comes from what the session knows of the sender, not from the payload. It must
    // also belong to a player of this simulator.
    uint8_t index = 0;
    if (!mSession || !mSession->GetSenderPlayer(message, index))
        return nullptr;
    return FindPlayer(index);
}

bool cGameSimulator::HandlePlayerStatusUpdate(const nOrvelNet::cMessage& message)
{
    nOrvelNet::cMessageReadContext context;
    nOrvelNet::cMessageReader reader(message, context);
    uint8_t ignored = 0;
    uint32_t status = 0;
    float progress = 0.0f;
    // The leading byte is read only to reach the status and progress behind it. Nothing on the
    // player changes until the payload and the sender have both been checked.
    if (reader.Remaining() < kPlayerStatusPayloadSize || !reader.U8(ignored) || !reader.U32(status) ||
        !reader.F32(progress)) {
        Refuse(message, "shorter than a player status");
        return false;
    }
    cSimPlayer* player = GetMessagePlayer(message);
    if (!player) {
        Refuse(message, "the sender is no player of the session");
        return false;
    }
    // Read before the new bits are merged, since afterwards the change can't be seen. Bits are
    // only ever added here, never cleared.
    const bool wasDown = (player->mStatus & cSimPlayer::kStatusCreatureDown) != 0;
    player->mStatus |= status;
    player->mStatusProgress = progress;
    // Notifies on the change to down, and only when that bit is the whole status sent.
    if (!wasDown && status == cSimPlayer::kStatusCreatureDown)
        player->NotifyCreatureDown();
    return true;
}

bool cGameSimulator::QueueActionCommand(const nOrvelNet::cMessage& message)
{
    nOrvelNet::cMessageReadContext context;
    nOrvelNet::cMessageReader reader(message, context);
    // Zeroed because kinds differ in payload size while DrainActionCommands passes on the full
    // record: the bytes behind a short payload are then 0.
    cActionCommand command{};
    // The header is read first because its kind decides how many payload bytes must follow.
    if (!reader.Bytes(command.mRecord, kActionCommandHeaderSize)) {
        Refuse(message, "shorter than an action command header");
        return false;
    }
    const uint32_t kind = command.mRecord[0];
    const uint32_t size = GetActionCommandPayloadSize(kind);
    // Size 0 stands for an unknown kind, so a kind needs a payload size to be accepted.
    if (size == 0) {
        Refuse(message, "an action command of no known kind");
        return false;
    }
    if (!reader.Bytes(command.mRecord + kActionCommandHeaderSize, size)) {
        Refuse(message, "shorter than its action command's payload");
        return false;
    }
    const cSimPlayer* player = GetMessagePlayer(message);
    if (!player) {
        Refuse(message, "the sender is no player of the session");
        return false;
    }
    // A player gets kMaxActionCommandsPerTick commands between two drains; the excess is
    // refused, reported once a tick.
    uint8_t& count = mQueuedCommandCounts[player->mPlayerIndex];
    if (count >= kMaxActionCommandsPerTick) {
        if (count == kMaxActionCommandsPerTick) {
            char why[96];
            std::snprintf(why, sizeof why, "player %u sent more than %u action commands this tick",
                          unsigned(player->mPlayerIndex), unsigned(kMaxActionCommandsPerTick));
            Refuse(message, why);
            // One above the limit marks the excess as reported. If the limit were 8, the ninth
            // command would be reported and set the count to 9, and the tenth would be refused
            // silently.
            count = kMaxActionCommandsPerTick + 1;
        }
        return false;
    }
    ++count;
    // The queued command carries the index of the player found for the sender.
    command.mPlayerIndex = player->mPlayerIndex;
    mActionCommands.push_back(command);
    return true;
}

std::vector<cActionCommand> cGameSimulator::TakeActionCommands()
{
    std::vector<cActionCommand> taken;
    // The swap hands over the queue and leaves it empty without copying. The counts must be
    // cleared with it, or players at the limit would stay refused. TakeActionCommands and
    // DrainActionCommands empty the same queue, so each command reaches only one of them.
    taken.swap(mActionCommands);
    std::memset(mQueuedCommandCounts, 0, sizeof mQueuedCommandCounts);
    return taken;
}

void cGameSimulator::DrainActionCommands()
{
    if (mClient)
        return;
    // Commands go on in the order they arrived. Without a server command queue they are discarded,
    // and the counts still start again.
    for (const cActionCommand& command : mActionCommands)
        if (mServerCommandQueue)
            mServerCommandQueue->Insert(MakeServerCommand(command.mPlayerIndex, command.mRecord, kActionCommandRecordSize));
    mActionCommands.clear();
    std::memset(mQueuedCommandCounts, 0, sizeof mQueuedCommandCounts);
}

bool cGameSimulator::HandleCrystalDrag(const nOrvelNet::cMessage& message)
{
    nOrvelNet::cMessageReadContext context;
    nOrvelNet::cMessageReader reader(message, context);
    uint8_t record[kCrystalDragPayloadSize];
    if (!reader.Bytes(record, kCrystalDragPayloadSize)) {
        Refuse(message, "shorter than a crystal drag");
        return false;
    }
    cSimPlayer* player = GetMessagePlayer(message);
    if (!player) {
        Refuse(message, "the sender is no player of the session");
        return false;
    }
    if (!mServerHooks || !mServerHooks->mApplyCrystalDrag) {
        Refuse(message, "no crystal grid");
        return false;
    }
    // The record lives on this function's stack, so the hook may use it only during the call.
    mServerHooks->mApplyCrystalDrag(*player, record, kCrystalDragPayloadSize);
    return true;
}

bool cGameSimulator::SendMessageNow(nOrvelNet::cMessage* message, uint8_t playerIndex)
{
    if (!message)
        return false;
    const bool sent = mSession && mSession->Send(message, playerIndex);
    // The caller's reference is used up whether or not the message was sent, even without a
    // session, so the caller must not touch the message afterwards.
    message->Release();
    return sent;
}

bool cGameSimulator::SendActionResponse(uint8_t playerIndex, uint32_t kind, uint8_t commandId, uint32_t objectHandle,
                                        uint64_t timeMs, uint32_t value)
{
    if (!mSession)
        return false;
    nOrvelNet::cMessage* message = mSession->CreateMessage(kGmsActionCommandResponse, kActionResponseSize);
    if (!message)
        return false;
    uint8_t bytes[kActionResponseSize];
    BuildActionResponse(bytes, kind, commandId, objectHandle, timeMs, value);
    message->Write(bytes, kActionResponseSize);
    // SendMessageNow takes over the reference from CreateMessage, so nothing is left to release
    // here.
    return SendMessageNow(message, playerIndex);
}

bool cGameSimulator::SendActionCancelResponse(cGameObject* object, uint8_t playerIndex, uint8_t commandId,
                                              bool clearObjectCommand)
{
    // Id 0 means there is no command to answer. The object's current command is then left as it
    // is, even if clearing was asked for.
    if (commandId == 0)
        return false;
    // Cleared before sending, so it stays cleared when the response can't be sent.
    if (object && clearObjectCommand)
        object->mCurrentActionCommand = 0;
    return SendActionResponse(playerIndex, 2, commandId, object ? object->mHandle : 0, 0, 0);
}

bool cGameSimulator::SendActionResponseKind1(uint8_t playerIndex, uint8_t commandId, uint32_t objectHandle,
                                             int64_t timeMs)
{
    // A time of zero or below asks for the simulator's current time.
    const uint64_t time = timeMs > 0 ? uint64_t(timeMs) : GetTimeMs64();
    return SendActionResponse(playerIndex, 1, commandId, objectHandle, time, 0);
}

bool cGameSimulator::SendActionResponseKind4(uint8_t playerIndex, uint8_t commandId, uint32_t objectHandle,
                                             uint32_t value)
{
    return SendActionResponse(playerIndex, 4, commandId, objectHandle, 0, value);
}
