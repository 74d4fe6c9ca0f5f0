/*
 * Builds a table from game-server message number to one-byte transport id at construction, answers
 * lookups from it and passes handler registration on to the dispatcher it owns. Callers first
 * translate a message number with GetTransportId and then register or unregister a callback under
 * the result, since the dispatcher knows only the one-byte ids. Messages can be created at this
 * stage, but Send refuses them.
 */
#include "src/online/OnlineObject.h"

#include "app/kernel/AppLog.h"
#include "src/Message.h"
#include "src/online/GameServerMessageIds.h"
#include "src/online/GameStartMessage.h"

namespace nOrvelNet {

namespace {

// The game-server messages the game handles besides the front end's families.
constexpr uint32_t kGmsCombatantDataUpdate = 23;
constexpr uint32_t kGmsInteractableDataUpdate = 24;
constexpr uint32_t kGmsLootDataUpdate = 26;
constexpr uint32_t kGmsServerEvent = 27;
constexpr uint32_t kGmsTarnPlayerUpdate = 34;
constexpr uint32_t kGmsCombatEvent = 62;

// A number missing here has no transport id, so GetTransportId fails for it. An added number must
// stay below 256, because Attach narrows it to one byte: 300 would become 44 and share the id of a
// message 44.
constexpr uint32_t kAttachedIds[] = {
    kGmsReconnectPlayer,        kGmsGameStart,           kGmsGameState,           kGmsPlayerStatusUpdate,
    kGmsCombatantDataUpdate,    kGmsInteractableDataUpdate, kGmsLootDataUpdate,   kGmsServerEvent,
    kGmsActionCommandMsgs,      kGmsTarnPlayerUpdate,    kGmsChainPlayerMsgs,     kGmsChainVoteGMSMsgs,
    kGmsChainCashOutGMSMsgs,    kGmsChainGameGMSMsgs,    kGmsQuickGameGMSMsgs,    kGmsArenaPlayerMsgs,
    kGmsArenaLobbyGMSMsgs,      kGmsArenaGameGMSMsgs,    kGmsArenaResultsGMSMsgs, kGmsJuggernautPlayerMsgs,
    kGmsJuggernautGameGMSMsgs,  kGmsJuggernautResultsGMSMsgs, kGmsCombatEvent,    kGmsKillRacePlayerMsgs,
    kGmsKillRaceLobbyGMSMsgs,   kGmsKillRaceGameGMSMsgs, kGmsKillRaceResultsGMSMsgs, kGmsTutorialGameGMSMsgs,
    kGmsCinematicGMSMsgs,
};

} // namespace

cOnlineObject::cOnlineObject(bool offline) : mOffline(offline)
{
    Attach();
}

void cOnlineObject::Attach()
{
    // Message 62 gets transport id 62. Listing a number twice does no harm, as the second pass
    // writes the same value again.
    for (uint32_t id : kAttachedIds)
        mTransportIds[id] = uint8_t(id);
}

bool cOnlineObject::GetTransportId(uint32_t gameServerMessageId, uint8_t& transportId)
{
    // Uses find because operator[] would insert an unknown number with id 0, and the next lookup
    // would then succeed. On failure transportId keeps the caller's value.
    auto found = mTransportIds.find(gameServerMessageId);
    if (found == mTransportIds.end())
    {
        AppLog("failed to map GMS message ID %u. Did you forget to update Attach()?", gameServerMessageId);
        return false;
    }
    transportId = found->second;
    return true;
}

bool cOnlineObject::RegisterMessageHandler(uint8_t transportId, cTransportMessageCallback* callback)
{
    return mTransport.RegisterMessageHandler(transportId, callback);
}

bool cOnlineObject::UnregisterMessageHandler(uint8_t transportId)
{
    return mTransport.UnregisterMessageHandler(transportId);
}

cMessage* cOnlineObject::CreateMessage(uint32_t gameServerMessageId, uint32_t size)
{
    auto* message = new cMessage(gameServerMessageId, size);
    message->AddRef();
    return message;
}

bool cOnlineObject::Send(cMessage* message, int32_t, int32_t, int32_t)
{
    // Null is turned away before the log line, which reads the message's id. No reference is taken
    // or released here, so the caller still holds its own after the refusal.
    if (!message)
        return false;
    // Only a client session sends; there is none until a game is joined.
    AppLog("failed to send message [id=%u]", message->GetMessageId());
    return false;
}

void cOnlineObject::CloseClientSession()
{
    // The object's own game-message handlers come with the session; without one there is
    // nothing to close.
}

} // namespace nOrvelNet
