/*
 * Carries the states' traffic with the game server and their ways out of a level or game. A
 * registered callback passes an incoming message to a plain function, which can split it further
 * with DispatchSubMessage; outgoing messages are built, sent and released in SendFamilyMessage.
 * The services are looked up again on each call and may be null, in which case the senders and
 * registrations return false and the other calls skip that service.
 */
#include "app/shell/states/StateServices.h"

#include "app/shell/states/LevelState.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/StateMachine.h"
#include "client/IGameClient.h"
#include "graphics/objects/IGameGraphics.h"
#include "src/Message.h"
#include "src/MessageReadContext.h"
#include "src/online/GameServerMessageIds.h"
#include "src/online/GameServerMessages.h"
#include "src/online/IOnlinePlatform.h"
#include "src/online/IOrvelOnline.h"
#include "web/IWebServices.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cstring>
#include <vector>

namespace {

constexpr float kLevelExitFadeSeconds = 1.0f;

cStateMachine* CurrentMachine()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetStateMachine() : nullptr;
}

} // namespace

void cStateMessageCallback::HandleTransportMessage(nOrvelNet::cMessage* message)
{
    if (!message || !mHandler)
        return;
    // The reference keeps the message alive until the handler has returned, whatever the handler
    // releases meanwhile.
    message->AddRef();
    mHandler(mpTarget, message);
    message->Release();
}

bool DispatchSubMessage(cState* target, nOrvelNet::cMessage& message, const cSubMessageEntry* table, uint32_t count)
{
    nOrvelNet::cMessageReadContext context;
    uint8_t id = 0;
    if (message.Read(&id, 1, context) != 1)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const cSubMessageEntry& entry = table[i];
        if (entry.mId != id)
            continue;
        // Only the bytes after the id count. With 4 field bytes, a 5-byte message is dispatched
        // and a 4-byte one is not; extra bytes are accepted. The first entry with a matching id
        // decides, so later duplicates are not tried.
        if (message.GetRemaining(context) < entry.mFieldBytes || !entry.mHandler)
            return false;
        entry.mHandler(target, message, context);
        // True means that the handler was called, not that it succeeded.
        return true;
    }
    return false;
}

bool RegisterStateCallback(uint32_t family, nOrvelNet::cTransportMessageCallback* callback)
{
    IOrvelOnline* online = gNeighbourServices.mOnline;
    uint8_t transportId = 0;
    if (!online || !callback || !online->GetTransportId(family, transportId))
        return false;
    return online->RegisterMessageHandler(transportId, callback);
}

bool UnregisterStateCallback(uint32_t family)
{
    IOrvelOnline* online = gNeighbourServices.mOnline;
    uint8_t transportId = 0;
    if (!online || !online->GetTransportId(family, transportId))
        return false;
    // Only the transport id is passed, so the caller need not name the callback, which must stay
    // alive until this has been done.
    return online->UnregisterMessageHandler(transportId);
}

bool IsGameServerConnected()
{
    IOrvelOnline* online = gNeighbourServices.mOnline;
    return online && online->HasTransportDispatcher() && online->IsConnectedToGameServer();
}

bool SendPlayerMessage(uint32_t family, uint8_t subMessageId, bool evenWhenDisconnected)
{
    IOrvelOnline* online = gNeighbourServices.mOnline;
    if (!online || (!evenWhenDisconnected && !IsGameServerConnected()))
        return false;
    // The connection is tested only in this function; SendFamilyMessage itself needs just the
    // online object.
    const uint8_t bytes[2] = {subMessageId, online->GetLocalPlayerIndex()};
    return SendFamilyMessage(family, bytes, sizeof bytes);
}

bool SendFamilyMessage(uint32_t family, const uint8_t* bytes, uint32_t count)
{
    IOrvelOnline* online = gNeighbourServices.mOnline;
    if (!online)
        return false;
    nOrvelNet::cMessage* message = online->CreateMessage(family, count);
    if (!message)
        return false;
    message->Write(bytes, count);
    const bool sent = online->Send(message, kSendPriorityMedium, kSendReliableOrdered, 0);
    // The reference from CreateMessage is given back whether or not the send worked.
    message->Release();
    return sent;
}

void RequestLevelExit(int32_t stateId, bool leaveGame)
{
    cStateMachine* machine = CurrentMachine();
    if (!machine)
        return;
    const int32_t current = machine->GetCurrentId();
    if (current == kStateInLevel || current == kStateObserver || current == kStateCinematic)
    {
        // If the object is not a level state, control falls through to the immediate exit below.
        if (auto* level = dynamic_cast<cLevelState*>(machine->GetState(current)))
        {
            level->SetPendingExit(stateId, leaveGame);
            if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
                graphics->StartScreenFade(IGameGraphics::kFadeOut, kLevelExitFadeSeconds);
            // Nothing is requested from the machine on this path; the target and the leave flag
            // stay with the level state while the fade runs.
            return;
        }
    }
    if (leaveGame)
        LeaveGameToState(stateId);
    else
        machine->SetNextState(stateId);
}

void LeaveGameToState(int32_t stateId)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    // A second call while leaving does nothing, so the first target stands. Without a client there
    // is no phase to test and each call reaches the platform.
    if (client && client->GetOnlineGamePhase() == kGamePhaseLeaving)
        return;
    if (nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform)
    {
        // Holds the platform for the length of the call, even if LeaveGame causes other references
        // to be dropped.
        platform->AddRef();
        platform->LeaveGame(stateId);
        platform->Release();
    }
    // Set even without a platform, so later calls return early from then on.
    if (client)
        client->SetOnlineGamePhase(kGamePhaseLeaving);
}

void CloseGameServerSession()
{
    IOrvelOnline* online = gNeighbourServices.mOnline;
    if (online && online->HasTransportDispatcher())
        online->CloseClientSession();
}

uint32_t MixModeId(const char* name)
{
    // Names that differ only in letter case give the same id.
    return Zo::StdC::FNV1HashString8(name, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

void LogTelemetryEvent(const char* name, const char* data)
{
    IWebServices* web = gNeighbourServices.mWebServices;
    ITelemetry* telemetry = web ? web->GetTelemetry() : nullptr;
    // Only a null pointer selects the event without data; an empty text is still sent as data.
    if (telemetry && data)
        telemetry->LogEventWithData(name, data);
    else if (telemetry)
        telemetry->LogEvent(name);
}

bool SendPlayerStatus(uint32_t status, float value)
{
    IOrvelOnline* online = gNeighbourServices.mOnline;
    if (!online)
        return false;
    uint32_t bits = 0;
    // Copies the bit pattern without converting the number, so 1.0f travels as 0x3F800000.
    std::memcpy(&bits, &value, sizeof bits);
    // The vector must outlive the send, which reads straight from its buffer.
    const std::vector<uint8_t> bytes =
        nOrvelNet::EncodePlayerStatusUpdate(online->GetLocalPlayerIndex(), status, bits);
    // The encoder puts the message id first; the family message carries the fields only.
    return SendFamilyMessage(kGmsPlayerStatusUpdate, bytes.data() + 1, uint32_t(nOrvelNet::kPlayerStatusSize));
}
