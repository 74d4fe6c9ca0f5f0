// The game client's message cases (the table is in GameClientMessages.h).

#include "client/game/GameClient.h"

#include "client/game/ClientNeighbours.h"
#include "client/game/GameClientMessages.h"
#include "client/telemetry/GameTelemetry.h"
#include "client/account/UpgradeShop.h"
#include "client/animation/AnimationStateMachine.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/NeighbourServices.h"
#include "app/kernel/RecordBytes.h"
#include "app/shell/states/StateMachine.h"
#include "graphics/objects/IGameGraphics.h"
#include "sharing/ISharedAssetCache.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/core/GameSimulator.h"
#include "src/online/IOnlinePlatform.h"
#include "src/online/OrvelOnline.h"
#include "web/AccountReply.h"
#include "web/EditCreatureMessage.h"
#include "web/IWebServices.h"
#include "web/RecordMessage.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The cast gives null both for a null message and for one of another class, so callers cover both
// cases with one test.
const OV::MessageBasicRC* Basic(Zo::Messaging::IMessageRC* message)
{
    return dynamic_cast<const OV::MessageBasicRC*>(message);
}

// The message when it has at least `slots` slots; null otherwise.
const OV::MessageBasicRC* WithSlots(Zo::Messaging::IMessageRC* message, uint32_t slots)
{
    const OV::MessageBasicRC* basic = Basic(message);
    return basic && basic->GetParamCount() >= slots ? basic : nullptr;
}

// The record a sender handed over as bytes: slot 0 the bytes, slot 1 their length.
cRecordBytes Record(Zo::Messaging::IMessageRC* message)
{
    // A message that is too short or of another class becomes an empty record, so callers test
    // Size() and never a pointer.
    const OV::MessageBasicRC* basic = WithSlots(message, 2);
    if (!basic)
        return cRecordBytes(nullptr, 0);
    return cRecordBytes(static_cast<const uint8_t*>(basic->GetPointer(0)), size_t(basic->GetUInt64(1)));
}

// Uses up one reference of the caller: the message is released after sending, and also when there
// is no server. Callers therefore AddRef a new message first and must not touch it afterwards.
void Send(uint32_t id, OV::MessageBasicRC* message)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (server)
        server->Send(id, message);
    if (message)
        message->Release();
}

// The format must take exactly one int. Text beyond 63 characters is cut; "resn=%d" needs at most
// 16, for -2147483648.
std::string Data(const char* format, int32_t value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The result points into the asset's own string, so it must not outlive the asset or a change of
// its name. A null asset gives an empty string, which callers can append without a test.
const char* AssetName(OV::cAsset* asset)
{
    return asset ? asset->mName.c_str() : "";
}

} // namespace

// The return value depends on the message id alone, not on how the handler fared: a
// kMsgPlayerLeftGame with too few slots still returns true, and a fully applied account reply
// still returns false.
bool cGameClient::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    switch (messageId)
    {
    case kMsgAccountReply:
        OnAccountReply(message);
        return false;
    case kMsgUnlockReply:
        OnUnlockReply(message);
        return false;
    case kMsgCreatureUnlockReply:
        OnCreatureUnlocked(message);
        return false;
    case kMsgCreatureUpgraded:
        OnCreatureUpgraded(message);
        return false;
    case kMsgPlayerLeftGame:
        OnPlayerLeft(message);
        return true;
    case kMsgScriptGroupReloaded:
        // Slot 0 names the group that was reloaded; a reload of another group leaves the animation
        // state machine as it is.
        if (const OV::MessageBasicRC* basic = WithSlots(message, 1))
            if (basic->GetUInt32(0) == kAnimStateGroup && mAnimationStateMachine)
                mAnimationStateMachine->Init();
        return true;
    case kMsgPlayerReadinessChanged:
        // The readiness table is the party code's; it re-reads its own entries.
        return true;
    case kMsgModeChanging:
        // Slot 0 is the mode being entered or left, matched against kRenderDataReleaseModes; a
        // mode outside that table keeps its level render data.
        if (const OV::MessageBasicRC* basic = WithSlots(message, 1))
            for (uint32_t mode : kRenderDataReleaseModes)
                if (basic->GetUInt32(0) == mode)
                    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
                        graphics->ReleaseLevelRenderData();
        return true;
    case kMsgEditCreature:
        OnEditRequest(message);
        return true;
    case kMsgDownloadFinished:
    {
        Zo::ResourceKey key;
        if (nContentDownloadedMessage::Read(message, key))
            OnDownloadFinished(key);
        return true;
    }
    case kMsgDialogClosed:
        if (mQuitPending)
        {
            // The flag is cleared before quitting, so another dialog-closed message arriving
            // meanwhile does not start the quit again. Without a pending quit, closing a dialog
            // has no effect here.
            mQuitPending = false;
            LeaveAndQuit();
        }
        return true;
    case kMsgGameFoundJoining:
        SetMatchJoinState(kGamePhaseJoining);
        return false;
    case kMsgNetworkGameJoinResult:
        OnJoinResult(message);
        return true;
    case kMsgMatchmakingFinished:
        // Just the low byte of slot 0 counts as the flag: 0x01 ends the join phase, while 0x100
        // reads as zero and leaves the phase unchanged.
        if (const OV::MessageBasicRC* basic = WithSlots(message, 1))
            if (basic->GetUInt32(0) & 0xFF)
                SetMatchJoinState(kGamePhaseNone);
        return false;
    case kMsgMatchmakingStarted:
        SetMatchJoinState(kGamePhaseMatchmaking);
        return false;
    case kMsgOnlineServiceError:
        TelemetryLogEventWithData("TARN_LOST_SERVER_VARDA", "data=-1");
        return true;
    // The four transport cases share one event name and differ in the data value, 0 to 3, so each
    // value must stay tied to its message for the logged events to remain comparable.
    case kMsgTransportDisconnected:
        TelemetryLogEventWithData("TARN_LOST_SERVER_GMS", "data=0");
        return true;
    case kMsgTransportRemoteDisconnected:
        TelemetryLogEventWithData("TARN_LOST_SERVER_GMS", "data=1");
        return true;
    case kMsgTransportRemoteLost:
        TelemetryLogEventWithData("TARN_LOST_SERVER_GMS", "data=2");
        return true;
    case kMsgTransportLost:
        TelemetryLogEventWithData("TARN_LOST_SERVER_GMS", "data=3");
        return true;
    case kMsgTransportStatistics:
        OnTransportStatistics(message);
        return false;
    default:
        return false;
    }
}

// Copies chosen fields instead of assigning the whole record, so account fields not listed here,
// such as the deck unlocks, keep their local values. A failed reply, or one for another account
// id, changes nothing.
void cGameClient::OnAccountReply(Zo::Messaging::IMessageRC* message)
{
    const OV::MessageBasicRC* basic = WithSlots(message, 2);
    // The slot holds an untyped pointer and the cast checks nothing, so senders of this message
    // must put a cAccountRecord there that stays alive during the call.
    const auto* received = basic ? static_cast<const cAccountRecord*>(basic->GetPointer(1)) : nullptr;
    cAccountRecord& account = mCatalogs.mAccount;
    // The null test has to come first: it also covers a null basic, which the next condition
    // dereferences.
    if (!received || (basic->GetUInt32(0) & 0xFF) == 0 || received->mId != account.mId)
        return;
    account.mXp = received->mXp;
    // A received level of 0 is stored as 1; other levels are taken as they are. The telemetry
    // below reports the stored value.
    account.mLevel = received->mLevel == 0 ? 1 : received->mLevel;
    account.mChainProgression = received->mChainProgression;
    account.mCreatureRewards = received->mCreatureRewards;
    account.mTutorialCompleted = received->mTutorialCompleted;
    account.mNewPlayerProgress = received->mNewPlayerProgress;
    account.mDna = received->mDna;
    account.mUnlockCatalysts = received->mUnlockCatalysts;
    account.mUnlockDiagonalCatalysts = received->mUnlockDiagonalCatalysts;
    // Both rebuilds come after the copying, so they run with the account already up to date.
    RebuildUnlockList();
    RebuildPartCatalog();
    TelemetryLogValue("TARN_local_PLAYERS_ENDSESSION_XP", account.mXp);
    TelemetryLogValue("TARN_local_PLAYERS_ENDSESSION_LEVEL", account.mLevel);
}

// Takes over the DNA balance and the unlock counters; experience, level and rewards are left to
// OnAccountReply. The low byte of slot 0 is the success flag and slot 1 points to the record.
void cGameClient::OnUnlockReply(Zo::Messaging::IMessageRC* message)
{
    const OV::MessageBasicRC* basic = WithSlots(message, 2);
    const auto* received = basic ? static_cast<const cAccountRecord*>(basic->GetPointer(1)) : nullptr;
    if (!received || (basic->GetUInt32(0) & 0xFF) == 0)
        return;
    cAccountRecord& account = mCatalogs.mAccount;
    account.mDna = received->mDna;
    account.mUnlockCatalysts = received->mUnlockCatalysts;
    account.mUnlockDiagonalCatalysts = received->mUnlockDiagonalCatalysts;
    account.mUnlockFuelTanks = received->mUnlockFuelTanks;
    account.mUnlockInventory = received->mUnlockInventory;
    account.mUnlockPveDecks = received->mUnlockPveDecks;
    account.mUnlockPvpDecks = received->mUnlockPvpDecks;
    account.mUnlockStats = received->mUnlockStats;
    account.mUnlockInventoryIdentify = received->mUnlockInventoryIdentify;
    account.mUnlockEditorFlairSlots = received->mUnlockEditorFlairSlots;
    // The lock is derived again for each squad from the new counter: with mUnlockPveDecks at 2,
    // slot 2 is open and slot 3 is locked.
    for (AccountDeck& deck : mCatalogs.mPveSquads)
        deck.mLocked = account.mUnlockPveDecks < deck.mSlot ? 1 : 0;
    RebuildUnlockList();
    // The notice has no slots, so it goes out last, once the account, the deck locks and the
    // unlock list are all updated.
    auto* notice = new OV::MessageBasicRC(kMsgUnlocksUpdated, 0);
    notice->AddRef();
    Send(kMsgUnlocksUpdated, notice);
}

void cGameClient::OnCreatureUnlocked(Zo::Messaging::IMessageRC* message)
{
    const auto* reply = nRecordMessage::Get<cWebCreatureUnlockReply>(message);
    if (!reply || !reply->mOk)
        return;
    const uint64_t newId = uint64_t(reply->mCreatureId);
    const uint32_t key = uint32_t(reply->mTemplateId);
    cAccountRecord& account = mCatalogs.mAccount;
    // Subtracting as unsigned avoids signed overflow, which is undefined: 3 becomes 2, and the
    // lowest int32 value wraps.
    account.mCreatureRewards = int32_t(uint32_t(account.mCreatureRewards) - 1u);
    AccountCreature& creature = mCatalogs.FindCachedEntry(key);
    // The old id must be read before the entry is overwritten; the cache lookup and the outgoing
    // message both still need it.
    const uint64_t oldId = creature.mCreatureId;
    creature.mCreatureId = newId;
    creature.mOwned = true;
    if (ISharedAssetCache* cache = gClientNeighbours.mSharedAssets)
    {
        Zo::ResourceKey metadata;
        // Metadata held under the old id is also stored under the new one, so the creature can be
        // found by its new id. When the lookup misses, the cache is left alone.
        if (cache->Lookup(oldId, &metadata))
        {
            cache->Refresh(oldId);
            cache->Store(newId, metadata);
        }
    }
    const std::string name = CutBeforeMarker(AssetName(OV::AssetCatalog::FindAsset(key)), ".Noun", false);
    TelemetryLogEventWithData("TARN_CREATURE_COLLECTED", ("name=" + name).c_str());

    const uint32_t* first = mCatalogs.mHeroList.begin();
    const uint32_t* last = mCatalogs.mHeroList.end();
    // A result equal to last means nothing was found. The search runs after mOwned is set, so the
    // creature just collected already counts as owned in its entry.
    const bool more = mCatalogs.FindFirstCollectableCreature(first, last, account.mLevel) != last;
    auto* collected = new OV::MessageBasicRC(kMsgCreatureCollected, 6);
    collected->AddRef();
    collected->SetUInt32(0, more ? 1 : 0);
    // Each 64-bit id travels as two 32-bit slots, low half first: 0x0000000200000005 puts 5 in
    // slot 2 and 2 in slot 3. Receivers must join them in the same order.
    collected->SetUInt32(2, uint32_t(oldId));
    collected->SetUInt32(3, uint32_t(oldId >> 32));
    collected->SetUInt32(4, uint32_t(newId));
    collected->SetUInt32(5, uint32_t(newId >> 32));
    Send(kMsgCreatureCollected, collected);
}

void cGameClient::OnCreatureUpgraded(Zo::Messaging::IMessageRC* message)
{
    const auto* reply = nRecordMessage::Get<cWebCreatureUpdateReply>(message);
    if (!reply || !reply->mOk)
        return;
    const uint64_t contentId = uint64_t(reply->mAssetId);
    // The metadata's value is the content's new version; the cost is the DNA spent.
    const uint32_t version = reply->mAssetValue;
    const uint32_t dnaSpent = uint32_t(reply->mCost);
    const float gearScore = reply->mGearScore;
    const float itemPoints = reply->mItemPoints;
    // 32-bit account values wrap as they do on the service.
    mCatalogs.mAccount.mDna = int32_t(uint32_t(mCatalogs.mAccount.mDna) - dnaSpent);
    // The creature is matched by mCreatureId and not by the map's key, hence the scan, which stops
    // at the first match. The DNA has been deducted by then, whether or not an entry matches.
    for (auto& entry : mCatalogs.mHeroes)
    {
        AccountCreature& creature = entry.second;
        if (creature.mCreatureId != contentId)
            continue;
        creature.mVersion = int32_t(version);
        creature.mGearScore = gearScore;
        creature.mItemPoints = itemPoints;
        break;
    }
}

void cGameClient::OnPlayerLeft(Zo::Messaging::IMessageRC* message)
{
    AppLog("[GameClient] GameClient received kMsgPlayerLeftGame");
    const OV::MessageBasicRC* basic = WithSlots(message, 3);
    if (!basic)
        return;
    // Slot 0 is the reason and slot 2 the state to go to, which is why three slots are required.
    const int32_t reason = basic->GetInt32(0);
    int32_t next = basic->GetInt32(2);
    // -1 means the sender chose no state, and the spaceship is the default.
    if (next == -1)
        next = kStateSpaceship;
    // A state that is already current is not requested again; the session, simulator and party
    // cleanup below runs either way.
    if (mStateMachine && mStateMachine->GetCurrentId() != next)
        mStateMachine->SetNextState(next);
    if (nOrvelNet::cOrvelOnline* online = nOrvelNet::cOrvelOnline::Get())
        online->CloseSession();
    if (mSimulator)
        cGameSimulator::RemoveAllPlayers(mSimulator);
    if (mPartyManager)
        mPartyManager->LeaveUnlessStaying();
    SetMatchJoinState(kGamePhaseNone);
    // Reasons 1 to 3 count as normal, and 0 and 4 to 6 as abnormal; reason 2 logs "resn=2". Values
    // outside 0 to 6 log nothing.
    if (reason >= 1 && reason <= 3)
        TelemetryLogEventWithData("TARN_PLAYERLEFT_NORMAL", Data("resn=%d", reason).c_str());
    else if (reason == 0 || (reason >= 4 && reason <= 6))
        TelemetryLogEventWithData("TARN_PLAYERLEFT_ABNORMAL", Data("resn=%d", reason).c_str());
}

// Either opens the editor at once or, while the content is still on its way, parks the request for
// OnDownloadFinished to complete. Other answers drop it.
void cGameClient::OnEditRequest(Zo::Messaging::IMessageRC* message)
{
    cEditCreatureFields request;
    if (!nEditCreatureMessage::Read(message, request))
        return;
    const uint64_t contentId = request.mContentId;
    const uint32_t kind = uint32_t(request.mKind);
    const char* name = request.mAssetName;
    OV::cAsset* asset = OV::AssetCatalog::BindAssetName(name);
    IWebServices* web = gNeighbourServices.mWebServices;
    if (!web)
        return;
    const int32_t answer = web->MakeContentAvailable(contentId, int32_t(kind));
    if (answer == IWebServices::kContentPending || answer == IWebServices::kContentDownloading)
    {
        // There is room for one parked edit, so a later request that must wait replaces the
        // earlier one.
        mHasPendingEdit = true;
        mPendingEditId = contentId;
        mPendingEditAsset = asset;
        return;
    }
    ISharedAssetCache* cache = gClientNeighbours.mSharedAssets;
    Zo::ResourceKey metadata;
    // Ready content still needs its metadata in the cache; without it no editor opens. The request
    // carries the address of a local, valid only until this function returns.
    if (answer == IWebServices::kContentReady && cache && cache->Lookup(contentId, &metadata))
        OpenCreatureEditor(cCreatureEditRequest{true, &metadata, contentId, asset});
}

void cGameClient::OnDownloadFinished(const Zo::ResourceKey& key)
{
    // The pending edit's content is the one downloaded when the cache now holds its metadata
    // under that key.
    ISharedAssetCache* cache = gClientNeighbours.mSharedAssets;
    Zo::ResourceKey metadata;
    // A download that belongs to other content fails the key comparison and leaves the parked edit
    // waiting for its own.
    if (!cache || !mHasPendingEdit || !cache->Lookup(mPendingEditId, &metadata) || !(metadata == key))
        return;
    // The parked edit is moved into locals and cleared before the editor opens, so a request
    // parked during that call would not be wiped out afterwards.
    const uint64_t contentId = mPendingEditId;
    mHasPendingEdit = false;
    OV::cAsset* asset = mPendingEditAsset;
    mPendingEditAsset = nullptr;
    mPendingEditId = 0;
    OpenCreatureEditor(cCreatureEditRequest{true, &metadata, contentId, asset});
}

void cGameClient::OnJoinResult(Zo::Messaging::IMessageRC* message)
{
    AppLog("[GameClient] GameClient received kMessageNetworkGameJoinResult");
    // Having a slot is what marks success: slot 0 is then the game type. A message without slots
    // is handled as a failed join below.
    if (const OV::MessageBasicRC* basic = WithSlots(message, 1))
    {
        mJoinedGameType = basic->GetInt32(0);
        SetMatchJoinState(kGamePhaseInGame);
        if (mSimulator)
            cGameSimulator::SetGameType(mSimulator, uint32_t(mJoinedGameType));
        return;
    }
    // A failure during login changes no state and shows no dialog. Elsewhere the player is sent to
    // the spaceship unless already there, and the dialog appears even when there is no state
    // machine.
    if (!mStateMachine || mStateMachine->GetCurrentId() != kStateLogin)
    {
        if (mStateMachine && mStateMachine->GetCurrentId() != kStateSpaceship)
            mStateMachine->SetNextState(kStateSpaceship);
        if (nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform)
            platform->ShowErrorDialog(kJoinFailedTitle, kJoinFailedText);
    }
    SetMatchJoinState(kGamePhaseNone);
}

void cGameClient::OnTransportStatistics(Zo::Messaging::IMessageRC* message)
{
    const cRecordBytes record = Record(message);
    if (record.Size() == 0)
        return;
    std::string text;
    for (size_t i = 0; i < record.Size(); ++i)
    {
        // Starting from 0 means a read that leaves c untouched ends the text just as a terminator
        // does. The text also ends with the record, so the bytes need no closing zero.
        uint8_t c = 0;
        record.U8(i, c);
        if (c == 0)
            break;
        text.push_back(char(c));
    }
    TelemetryLogEventWithData("TARN_RAKNET_BITS", ("data=" + text).c_str());
}
