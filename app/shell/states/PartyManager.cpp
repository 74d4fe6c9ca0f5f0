/*
 * Keeps the local picture of the party in step with the online platform. HandleMessage turns
 * platform messages and UI commands into calls; a request such as LeaveParty sets a transitional
 * mPartyState, and the platform's later message completes it. While mBusy is set, many playgroup
 * messages record little more than the playgroup id, and BecomeIdle then rebuilds the member list
 * from the platform. Update drives the timers, removes dropped members and leaves a playgroup
 * nobody else is in. An mPlaygroup of 0 means there is none.
 */
#include "app/shell/states/PartyManager.h"

#include "app/kernel/FrontEndText.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/NewPlayerSteps.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/StateServices.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "src/online/GameServerMessageIds.h"
#include "src/online/IOrvelOnline.h"
#include "src/online/PartyMessages.h"
#include "ui/flash/ChatLineMessage.h"
#include "ui/flash/IGameUI.h"
#include "web/AccountReply.h"
#include "web/IWebServices.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>

namespace {

// RegisterMessages and UnregisterMessages both walk this list, so a case added to HandleMessage
// also needs its id here to be delivered.
constexpr uint32_t kHandledIds[] = {
    kMessagePlaygroupCreated,       kMessagePlaygroupJoined,        kMessagePlaygroupJoinFailed,
    kMessagePlaygroupLeft,          kMessagePlaygroupDestroyed,     kMessagePlaygroupMemberJoined,
    kMessagePlaygroupMemberRemoved, kMessagePlaygroupAcknowledgedA, kMessagePlaygroupAcknowledgedB,
    kMessagePartyInviteReceived,    kMessagePartyLobbyCode,         kMessageInviteToParty,
    kMessageKickFromParty,          kMessageLeaveParty,             kMessagePlayerAccountReceived,
};

constexpr int32_t kRemovedDisconnected = 1;
constexpr int32_t kKickReason = 2;
constexpr int32_t kJoinErrorFull = 1;
constexpr uint8_t kChainAskAboutPlayer = 7;
constexpr uint8_t kChainAnswerAboutPlayer = 8;
constexpr int32_t kDialogButtonYes = 1;

// Texts of the party table.
enum : uint32_t
{
    kTextPlaygroupFull = 0x08E2E7D4,
    kTextMemberJoined = 0x08E2E7D5,
    kTextMemberLeft = 0x08E2EC7E,
    kTextMemberDropped = 0x0B6CC4BE,
    kTextMemberBack = 0x0B6CC4BF,
    kTextCannotLeaveBusy = 0x0B6A2736,
    kDialogLeaveTitle = 0x0B6A0DBF,
    kDialogLeaveText = 0x0B6A0DC0,
    kDialogChainTitle = 0x0B6A0C04,
    kDialogChainText = 0x0B6A0C05,
};

nOrvelNet::IOnlinePlatform* Platform()
{
    return gNeighbourServices.mOnlinePlatform;
}

bool InOnlineGame()
{
    nOrvelNet::IOnlinePlatform* platform = Platform();
    return platform && platform->IsInGame();
}

const char* UserName(uint64_t userId)
{
    nOrvelNet::IOnlinePlatform* platform = Platform();
    const char* name = platform ? platform->GetUserName(userId) : nullptr;
    // Callers build a std::string from the result, which must not be done with a null pointer, so
    // an unknown user gives an empty name.
    return name ? name : "";
}

const OV::MessageBasicRC* Basic(Zo::Messaging::IMessageRC* message)
{
    // Gives null for a null message or one of another type; HandleMessage then reads its
    // parameters as 0 and null.
    return dynamic_cast<const OV::MessageBasicRC*>(message);
}

} // namespace

PartyManager::~PartyManager()
{
    // The message server holds a plain pointer to this object, so the handlers have to go before
    // the object does.
    UnregisterMessages();
}

void PartyManager::ChatText(uint32_t stringId, int32_t kind, const char* name, uint32_t table)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    const std::string text = ConvertToString8FromString16(FrontEndText(table, stringId, name));
    OV::MessageBasicRC* message = MakeChatLineMessage(kind, text.c_str(), nullptr, 0);
    server->Send(kMessageChatSystemText, message);
    // Gives up the reference held here once the message has been sent.
    message->Release();
}

void PartyManager::TextAlert(uint32_t stringId)
{
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->DisplayTextAlert(FrontEndText(kPartyTextTable, stringId), 0);
}

void PartyManager::LogEvent(const char* event, const char* key, const std::string& value)
{
    IWebServices* web = gNeighbourServices.mWebServices;
    ITelemetry* telemetry = web ? web->GetTelemetry() : nullptr;
    if (!telemetry)
        return;
    if (key)
        telemetry->LogEventWithData(event, (std::string(key) + "=" + value).c_str());
    else
        telemetry->LogEvent(event);
}

void PartyManager::CloseDialog()
{
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->CloseDialogBox();
}

void PartyManager::RegisterMessages()
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    // mRegistered keeps a second call from adding the handlers twice. Without a server it stays
    // false, so a later call can still register.
    if (!server || mRegistered)
        return;
    for (uint32_t id : kHandledIds)
        server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), id);
    mRegistered = true;
}

void PartyManager::UnregisterMessages()
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server || !mRegistered)
        return;
    for (uint32_t id : kHandledIds)
        server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), id, Zo::Messaging::kPriorityAny);
    mRegistered = false;
}

// Missing parameters read as 0 or null, and the called methods check for those where it matters.
// Lobby codes and account messages are acted on but still return false, like ids that are not
// handled.
bool PartyManager::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    const OV::MessageBasicRC* basic = Basic(message);
    auto word = [basic](uint32_t slot) { return basic ? basic->GetUInt64(slot) : 0; };
    auto text = [basic](uint32_t slot) { return basic ? basic->GetStringParam(slot) : nullptr; };
    switch (messageId)
    {
    case kMessagePlaygroupCreated:
        OnPlaygroupCreated(word(0));
        return true;
    case kMessagePlaygroupJoined:
        OnPlaygroupJoined(word(0));
        return true;
    case kMessagePlaygroupJoinFailed:
        if (int32_t(word(0)) == kJoinErrorFull)
            ChatText(kTextPlaygroupFull, kChatTextError);
        // Every failure ends the joining state, whatever the error; just the full playgroup has a
        // text.
        mPartyState = kPartyNone;
        return true;
    case kMessagePlaygroupLeft:
        OnPlaygroupLeft();
        return true;
    case kMessagePlaygroupDestroyed:
        OnPlaygroupDestroyed();
        return true;
    case kMessagePlaygroupMemberJoined:
        OnMemberJoined(word(0), word(1));
        return true;
    case kMessagePlaygroupMemberRemoved:
        OnMemberRemoved(word(0), word(1), int32_t(word(2)));
        return true;
    case kMessagePlaygroupAcknowledgedA:
    case kMessagePlaygroupAcknowledgedB:
        return true;
    case kMessagePartyInviteReceived:
        // The message carries the inviter's name in slot 1 and the playgroup in slot 2, so the
        // arguments are not in slot order.
        OnInviteReceived(word(0), word(2), text(1));
        return true;
    case kMessagePartyLobbyCode:
        OnLobbyCode(word(0), text(1), word(2));
        return false;
    case kMessageInviteToParty:
        InvitePlayer(text(0));
        return true;
    case kMessageKickFromParty:
        KickMember(word(0));
        return true;
    case kMessageLeaveParty:
        LeaveParty();
        return true;
    case kMessagePlayerAccountReceived:
        OnMemberAccount(word(0) != 0, basic ? static_cast<const cAccountRecord*>(basic->GetPointer(1)) : nullptr);
        return false;
    default:
        return false;
    }
}

// Members.

const PartyManager::cMember* PartyManager::FindMember(uint64_t userId) const
{
    for (const auto& [id, member] : mMembers)
        if (id == userId)
            return &member;
    return nullptr;
}

// Use the returned reference only until the next member is added or removed, since that can move
// the entries.
PartyManager::cMember& PartyManager::GetOrAddMember(uint64_t userId)
{
    for (auto& [id, member] : mMembers)
        if (id == userId)
            return member;
    return mMembers.emplace_back(userId, cMember{}).second;
}

// Erases from mMembers, so it must not be called from a loop over that list; callers collect the
// ids first. An id that is not in the list changes nothing there.
void PartyManager::RemoveMember(uint64_t userId)
{
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->PartyUIRemoveMember(userId);
    auto isUser = [userId](const auto& entry) { return entry.first == userId; };
    mMembers.erase(std::remove_if(mMembers.begin(), mMembers.end(), isUser), mMembers.end());
    RecomputeLowestProgression();
}

// Leaves mLowestMemberProgression as it was; the callers recompute it afterwards.
void PartyManager::ClearMembers()
{
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->PartyUIRemoveAllMembers();
    mMembers.clear();
}

// Asks the platform's current list rather than mMembers, which lets BecomeIdle find entries that
// are out of date.
bool PartyManager::IsMemberOf(uint64_t userId)
{
    nOrvelNet::IOnlinePlatform* platform = Platform();
    if (!platform || mPlaygroup == 0)
        return false;
    const int32_t count = platform->GetPlaygroupMemberCount(mPlaygroup);
    nOrvelNet::cPlaygroupMember member;
    for (int32_t i = 0; i < count; ++i)
        if (platform->GetPlaygroupMember(i, member, mPlaygroup) && member.mUserId == userId)
            return true;
    return false;
}

void PartyManager::AddMember(uint64_t userId, const std::string& name)
{
    const std::u16string wide = ConvertToString16FromString8(name);
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->PartyUIAddMember(userId, wide);
    // A member already in the list keeps the account values and gets the new name. OnMemberAccount
    // fills in level and progression for a new one.
    GetOrAddMember(userId).mName = wide;
    RequestAccount(userId);
}

void PartyManager::RecomputeLowestProgression()
{
    int32_t lowest = 0;
    // The first member replaces the starting 0 and later ones can lower it: progressions 5, 3 and
    // 8 give 5, 3, 3. An empty list gives 0.
    for (const auto& [id, member] : mMembers)
        lowest = lowest == 0 ? member.mChainProgression : std::min(lowest, member.mChainProgression);
    mLowestMemberProgression = lowest;
}

// The party's questions.

bool PartyManager::IsPartyLeader()
{
    // Without a playgroup the local player counts as the leader. With one, a missing platform
    // gives false.
    if (mPlaygroup == 0)
        return true;
    nOrvelNet::IOnlinePlatform* platform = Platform();
    return platform && platform->IsPlaygroupLeader(mPlaygroup);
}

int32_t PartyManager::GetLowestProgression()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    const cTarnAccountCatalogs* catalogs = client ? client->GetItemCatalogs() : nullptr;
    const int32_t own = catalogs ? catalogs->mAccount.mChainProgression : 0;
    // The local player counts too: own 12 with a lowest member of 7 gives 7, own 4 gives 4. With
    // no members the stored value is not used. Without catalogs, own counts as 0.
    return !mMembers.empty() && mLowestMemberProgression < own ? mLowestMemberProgression : own;
}

// True for a party without members. One member whose presence differs or cannot be read is enough
// for false.
bool PartyManager::AreMembersInMapRoom()
{
    nOrvelNet::IOnlinePlatform* platform = Platform();
    for (const auto& [id, member] : mMembers)
    {
        int32_t presence = 0;
        if (!platform || !platform->GetPresence(id, presence) || presence != nOrvelNet::kPresenceOnlineClientMode2)
            return false;
    }
    return true;
}

bool PartyManager::AreMembersReady()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    // The local squad is checked first; with no members it alone decides, because all_of is true
    // for an empty list.
    if (!client || !client->HasCompleteSquad())
        return false;
    auto received = [](const auto& entry) { return entry.second.mAccountReceived; };
    return std::all_of(mMembers.begin(), mMembers.end(), received);
}

void PartyManager::SendCodeToMembers(uint64_t code)
{
    if (nOrvelNet::IOnlinePlatform* platform = Platform())
        for (const auto& [id, member] : mMembers)
            platform->SendLobbyCode(id, code);
}

// Ignored unless the local player leads the playgroup. The member stays in mMembers until the
// platform reports the removal to OnMemberRemoved.
void PartyManager::KickMember(uint64_t userId)
{
    nOrvelNet::IOnlinePlatform* platform = Platform();
    if (mPlaygroup != 0 && platform && platform->IsPlaygroupLeader(mPlaygroup))
        platform->KickPlaygroupMember(userId, kKickReason, mPlaygroup);
}

void PartyManager::OnLeaveDialogAnswer(void*, int32_t button)
{
    // During an online game, leaving goes through the exit from the level, not through a direct
    // playgroup request. Other buttons change nothing.
    if (button == kDialogButtonYes)
        RequestLevelExit(kStateSpaceship, true);
}

// Has three outcomes: a refusal text while busy, a question during an online game, and otherwise
// the request to the platform. Callers cannot assume the playgroup is gone on return.
void PartyManager::LeaveParty()
{
    if (mBusy)
    {
        ChatText(kTextCannotLeaveBusy, kChatTextInformation);
        return;
    }
    if (InOnlineGame())
    {
        if (IGameUI* ui = gNeighbourServices.mGameUI)
            ui->ShowDialogBox(FrontEndText(kPartyDialogTable, kDialogLeaveTitle),
                              FrontEndText(kPartyDialogTable, kDialogLeaveText), 1, false, false, &OnLeaveDialogAnswer,
                              this);
        return;
    }
    nOrvelNet::IOnlinePlatform* platform = Platform();
    if (mPartyState == kPartyInPlaygroup && platform)
    {
        platform->LeavePlaygroup(mPlaygroup);
        // In this state OnMemberRemoved and OnInviteReceived ignore what arrives, until
        // OnPlaygroupLeft sets the next state.
        mPartyState = kPartyLeaving;
    }
}

void PartyManager::SetStayInParty()
{
    if (nOrvelNet::IOnlinePlatform* platform = Platform(); platform && mPlaygroup != 0)
        platform->SetPlaygroupAttribute("StayInParty", "true", mPlaygroup);
}

void PartyManager::LeaveUnlessStaying()
{
    nOrvelNet::IOnlinePlatform* platform = Platform();
    // Only the presence of the attribute counts, not its value.
    if (platform && mPlaygroup != 0 && !platform->GetPlaygroupAttribute("StayInParty", mPlaygroup))
        LeaveParty();
}

// Clears the local state without asking the platform to leave. With mBusy false, the next
// UpdateBusy calls BecomeBusy again if the game is still in a busy phase.
void PartyManager::Reset()
{
    SetPlaygroup(0);
    ClearMembers();
    mPartyState = kPartyNone;
    RecomputeLowestProgression();
    mQueuedInvitees.clear();
    mSentInvites.clear();
    mBusy = false;
    mPending = {};
    mMemberDialogSeconds = 0.0f;
}

// Playgroup messages.

void PartyManager::SetPlaygroup(nOrvelNet::PlaygroupId playgroup)
{
    mPlaygroup = playgroup;
    if (nOrvelNet::IOnlinePlatform* platform = Platform())
    {
        const char* key = platform->GetPlaygroupAttribute("PlaygroupKey", playgroup);
        // Copied so that the value does not depend on the platform's own buffer while the platform
        // is being called again. A playgroup without a key passes null.
        const std::string copy = key ? key : "";
        platform->SetGameAttribute("PlaygroupKey", key ? copy.c_str() : nullptr);
    }
}

void PartyManager::OnPlaygroupCreated(nOrvelNet::PlaygroupId playgroup)
{
    // Recorded even while busy, because BecomeIdle decides by mPlaygroup whether there is a party
    // to rebuild.
    SetPlaygroup(playgroup);
    if (mBusy)
        return;
    // An id of 0 means there is no playgroup to invite to, so the waiting names are dropped.
    if (mPlaygroup == 0)
    {
        mPartyState = kPartyNone;
        mQueuedInvitees.clear();
        return;
    }
    mPartyState = kPartyInPlaygroup;
    // Goes through the queue from the back: names queued as A, B are invited as B, A. The check
    // against the sent list skips a name that was queued twice.
    for (auto name = mQueuedInvitees.rbegin(); name != mQueuedInvitees.rend(); ++name)
        if (!HasSentInviteTo(name->c_str()))
            SendInviteNow(*name);
    mQueuedInvitees.clear();
    RecomputeLowestProgression();
}

void PartyManager::OnPlaygroupJoined(nOrvelNet::PlaygroupId playgroup)
{
    SetPlaygroup(playgroup);
    if (mBusy)
        return;
    nOrvelNet::IOnlinePlatform* platform = Platform();
    if (mPlaygroup == 0 || !platform)
    {
        mPartyState = kPartyNone;
        return;
    }
    mPartyState = kPartyInPlaygroup;
    const uint64_t local = platform->GetLocalUserId();
    const int32_t count = platform->GetPlaygroupMemberCount(mPlaygroup);
    nOrvelNet::cPlaygroupMember member;
    // The platform's list includes the local player, who is left out so that mMembers holds the
    // others.
    for (int32_t i = 0; i < count; ++i)
        if (platform->GetPlaygroupMember(i, member, mPlaygroup) && member.mUserId != local)
            AddMember(member.mUserId, member.mName);
}

void PartyManager::OnPlaygroupLeft()
{
    SetPlaygroup(0);
    if (mBusy)
        return;
    ClearMembers();
    mPartyState = kPartyNone;
    // Second half of accepting an invitation from inside a playgroup, begun in RespondToInvite.
    // The entry is cleared after the join has read its playgroup id, and kPartyJoining replaces
    // the kPartyNone set above.
    if (mPending.mJoinAfterLeave)
    {
        if (nOrvelNet::IOnlinePlatform* platform = Platform())
            platform->JoinPlaygroup(mPending.mPlaygroup);
        mPartyState = kPartyJoining;
        mPending = {};
    }
    RecomputeLowestProgression();
}

void PartyManager::OnPlaygroupDestroyed()
{
    mPlaygroup = 0;
    if (mBusy)
        return;
    ClearMembers();
    mPartyState = kPartyNone;
    RecomputeLowestProgression();
}

void PartyManager::OnMemberJoined(nOrvelNet::PlaygroupId playgroup, uint64_t userId)
{
    nOrvelNet::IOnlinePlatform* platform = Platform();
    // While busy, a newcomer is not added here; BecomeIdle picks up the missing members later.
    if (mBusy || playgroup == 0 || userId == 0 || (platform && userId == platform->GetLocalUserId()))
        return;
    const std::string name = UserName(userId);
    cMember& member = GetOrAddMember(userId);
    // A player who lost the connection kept the entry, so coming back just clears the mark, with a
    // text of its own and no new account request.
    if (member.mDropped)
    {
        member.mDropped = false;
        ChatText(kTextMemberBack, kChatTextInformation, name.c_str());
        return;
    }
    // The invitation has been answered, so its countdown ends here and cannot hold the playgroup
    // open any longer.
    RemoveSentInvite(name.c_str());
    ChatText(kTextMemberJoined, kChatTextInformation, name.c_str());
    LogEvent("TARN_HE_ACCEPT_INVITE", "data", name);
    CloseDialog();
    AddMember(userId, name);
}

void PartyManager::OnMemberRemoved(nOrvelNet::PlaygroupId playgroup, uint64_t userId, int32_t reason)
{
    // Messages about another playgroup are ignored, as are those that arrive while the local
    // player is leaving.
    if (playgroup != mPlaygroup || mPartyState == kPartyLeaving)
        return;
    const std::string name = UserName(userId);
    const bool disconnected = reason == kRemovedDisconnected;
    // A lost connection during a game marks the member instead of removing the entry, so the
    // player can return. Update removes it once the game no longer knows the player.
    if (disconnected && InOnlineGame())
    {
        for (auto& [id, member] : mMembers)
            if (id == userId)
                member.mDropped = true;
        ChatText(kTextMemberDropped, kChatTextInformation, name.c_str());
        return;
    }
    // Other removals wait while busy: BecomeIdle compares mMembers with the platform's list. A
    // lost connection outside a game passes this test and is removed at once.
    if (!disconnected && mBusy)
        return;
    ChatText(kTextMemberLeft, kChatTextInformation, name.c_str());
    LogEvent("TARN_HE_LEFT_PARTY", "data", name);
    RemoveMember(userId);
}

void PartyManager::OnMemberAccount(bool success, const cAccountRecord* account)
{
    if (!success || !account)
        return;
    IGameClient* client = gNeighbourServices.mGameClient;
    const cTarnAccountCatalogs* catalogs = client ? client->GetItemCatalogs() : nullptr;
    // The local player's own account arrives by the same message and must not become a member
    // entry.
    if (catalogs && account->mId == catalogs->mAccount.mId)
        return;
    cMember& member = GetOrAddMember(account->mId);
    member.mXp = account->mXp;
    // A level of 0 is stored as 1, so a member's level starts at 1.
    member.mLevel = account->mLevel == 0 ? 1 : account->mLevel;
    member.mChainProgression = account->mChainProgression;
    member.mAccountReceived = true;
    RecomputeLowestProgression();
}

// Busy and the frame.

void PartyManager::UpdateBusy()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    bool busy = false;
    if (client)
    {
        const int32_t phase = client->GetOnlineGamePhase();
        int32_t type = 0;
        // Joining and matchmaking count as busy, and so does a chain game until its end is
        // reached. Other game types in progress do not.
        busy = phase == kGamePhaseJoining || phase == kGamePhaseMatchmaking ||
               (phase == kGamePhaseInGame && client->GetOnlineGameType(type) && type == kGameTypeChain &&
                !client->IsEndOfGame());
    }
    // Only a change goes further, so BecomeBusy and BecomeIdle run once per transition and not
    // every frame.
    if (busy == mBusy)
        return;
    mBusy = busy;
    if (busy)
        BecomeBusy();
    else
        BecomeIdle();
}

// Catches up with what was skipped while busy: first removes members the platform no longer lists,
// then adds those it lists that are missing here.
void PartyManager::BecomeIdle()
{
    nOrvelNet::IOnlinePlatform* platform = Platform();
    if (mPlaygroup != 0 && platform)
    {
        mPartyState = kPartyInPlaygroup;
        // Ids are collected first because RemoveMember erases from the list this loop walks.
        std::vector<uint64_t> gone;
        for (const auto& [id, member] : mMembers)
            if (!IsMemberOf(id))
                gone.push_back(id);
        for (uint64_t id : gone)
            RemoveMember(id);
        const uint64_t local = platform->GetLocalUserId();
        const int32_t count = platform->GetPlaygroupMemberCount(mPlaygroup);
        nOrvelNet::cPlaygroupMember member;
        for (int32_t i = 0; i < count; ++i)
            if (platform->GetPlaygroupMember(i, member, mPlaygroup) && member.mUserId != local &&
                !FindMember(member.mUserId))
                AddMember(member.mUserId, member.mName);
    }
    else
    {
        mPartyState = kPartyNone;
        ClearMembers();
    }
    // AddMember and ClearMembers do not update the lowest progression, so it is done once here.
    RecomputeLowestProgression();
}

void PartyManager::Update(float seconds)
{
    // Comes first because the test for leaving at the end of this method reads mBusy, and because
    // turning busy already clears the invitations.
    UpdateBusy();
    if (mPending.mSecondsLeft > 0.0f)
    {
        mPending.mSecondsLeft -= seconds;
        // Runs once per invitation: with 0.01 s left, a frame of 0.016 s takes it below 0, and
        // forgetting the entry keeps the block above from being entered again.
        if (mPending.mSecondsLeft <= 0.0f)
        {
            CloseDialog();
            ForgetPendingInvite();
            LogEvent("TARN_INVITE_EXPIRED");
        }
    }
    if (mMemberDialogSeconds > 0.0f)
    {
        mMemberDialogSeconds -= seconds;
        // The question closes when its time is up, or earlier when the online game ends, since an
        // answer would then have no use.
        if (mMemberDialogSeconds <= 0.0f || !InOnlineGame())
        {
            CloseDialog();
            mMemberDialogSeconds = 0.0f;
        }
    }
    UpdateInviteTimers(seconds);

    IGameClient* client = gNeighbourServices.mGameClient;
    std::vector<uint64_t> gone;
    for (const auto& [id, member] : mMembers)
    {
        uint8_t index = 0;
        // A dropped member is kept while the game still finds a player index for the user. When
        // the game is over or the index is gone, the entry is removed after the loop.
        if (member.mDropped && (!InOnlineGame() || !client || !client->FindPlayerIndexByUserId(id, index)))
            gone.push_back(id);
    }
    for (uint64_t id : gone)
        RemoveMember(id);

    nOrvelNet::IOnlinePlatform* platform = Platform();
    // Leaves a playgroup with no other member, but waits while sent invitations are still counting
    // down. Testing for an online game here keeps LeaveParty from opening its question. LeaveParty
    // changes mPartyState, so the request is not repeated next frame.
    if (mPartyState == kPartyInPlaygroup && !mBusy && platform && platform->GetPlaygroupMemberCount(mPlaygroup) < 2 &&
        mSentInvites.empty() && !InOnlineGame())
        LeaveParty();
}

// The chain game's question about a player.

void PartyManager::SendChainPlayerMessage(uint64_t userId)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    IOrvelOnline* online = gNeighbourServices.mOnline;
    int32_t type = 0;
    uint8_t target = 0;
    if (!client || !online || !client->GetOnlineGameType(type) || type != kGameTypeChain ||
        !client->FindPlayerIndexByUserId(userId, target) || !IsGameServerConnected())
        return;
    // Three bytes: the question code, the asking player and the player asked about. Player 0
    // asking about player 2 sends {7, 0, 2}.
    const uint8_t bytes[3] = {kChainAskAboutPlayer, online->GetLocalPlayerIndex(), target};
    SendFamilyMessage(kGmsChainPlayerMsgs, bytes, sizeof bytes);
}

void PartyManager::OnChainPlayerQuestion(uint8_t playerIndex)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    uint64_t userId = 0;
    if (!client || !client->FindUserIdOfPlayer(playerIndex, userId))
        return;
    // The dialog appears just for a player who is in the local party list; others are ignored.
    const cMember* member = FindMember(userId);
    if (!member)
        return;
    mMemberDialogSeconds = kMemberDialogSeconds;
    if (IGameUI* ui = gNeighbourServices.mGameUI)
    {
        const std::string name = ConvertToString8FromString16(member->mName);
        ui->ShowDialogBox(FrontEndText(kPartyDialogTable, kDialogChainTitle),
                          FrontEndText(kPartyDialogTable, kDialogChainText, name.c_str()), 1, false, false,
                          &OnMemberDialogAnswer, this);
    }
}

void PartyManager::OnMemberDialogAnswer(void* context, int32_t button)
{
    auto* self = static_cast<PartyManager*>(context);
    // Cleared before the checks, so that Update does not close a later dialog even when no answer
    // can be sent.
    self->mMemberDialogSeconds = 0.0f;
    IGameClient* client = gNeighbourServices.mGameClient;
    IOrvelOnline* online = gNeighbourServices.mOnline;
    int32_t type = 0;
    if (!client || !online || !client->GetOnlineGameType(type) || type != kGameTypeChain || !IsGameServerConnected())
        return;
    // The third byte holds the answer here, not a player: player 0 pressing yes sends {8, 0, 1},
    // and any other button sends {8, 0, 0}.
    const uint8_t bytes[3] = {kChainAnswerAboutPlayer, online->GetLocalPlayerIndex(),
                              uint8_t(button == kDialogButtonYes ? 1 : 0)};
    SendFamilyMessage(kGmsChainPlayerMsgs, bytes, sizeof bytes);
}
