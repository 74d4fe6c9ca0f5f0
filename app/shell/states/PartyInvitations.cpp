// The invitation side of the party manager: inviting by name (creating a playgroup first when
// there is none), receiving an invitation and answering it, the lobby codes about invitations
// and the 30-second expiry in both directions.

#include "app/kernel/FrontEndText.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/NewPlayerSteps.h"
#include "app/shell/states/PartyManager.h"
#include "ui/flash/IGameUI.h"

#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>

namespace {

enum : uint32_t
{
    kTextCannotInviteNow = 0x0B6A259C,
    kTextNoName = 0x08E2E7E0,
    kTextInviteSelf = 0x08E2E7E1,
    kTextAlreadyMember = 0x08E2EC7F,
    kTextNotLeader = 0x08E2E7D3,
    kTextPlaygroupFull = 0x08E2E7D4,
    kTextInviteSent = 0x08E2E7D9,
    kDialogInviteTitle = 0x0AD953B7,
    kDialogInviteText = 0x0AD953B8,
    kNudgeTable = 0x5D39BDBB,
};

constexpr int32_t kDialogButtonAccept = 3;
constexpr int32_t kInviteButtonSet = 2;

// The text each lobby code shows the receiver (0: none); codes 0 to 6.
constexpr uint32_t kCodeTexts[] = {0x08E2E7D7, 0x08E2E7D8, 0x08E2E7D6, 0x0B4ECA0E, 0x0B6A221F, 0x0B6A2220, 0};

nOrvelNet::IOnlinePlatform* Platform()
{
    return gNeighbourServices.mOnlinePlatform;
}

// Ignores case, so "Bob" and "bob" are one player. A null name matches nothing, not even another
// null.
bool SameName(const char* a, const char* b)
{
    return a && b && Zo::StdC::Stricmp(a, b) == 0;
}

} // namespace

bool PartyManager::HasSentInviteTo(const char* name) const
{
    return std::any_of(mSentInvites.begin(), mSentInvites.end(),
                       [name](const cSentInvite& invite) { return SameName(invite.mName.c_str(), name); });
}

void PartyManager::RemoveSentInvite(const char* name)
{
    auto named = [name](const cSentInvite& invite) { return SameName(invite.mName.c_str(), name); };
    mSentInvites.erase(std::remove_if(mSentInvites.begin(), mSentInvites.end(), named), mSentInvites.end());
}

// The list entry starts the countdown that UpdateInviteTimers runs, and it blocks a second
// invitation to the same name until it is removed.
void PartyManager::SendInviteNow(const std::string& name)
{
    if (nOrvelNet::IOnlinePlatform* platform = Platform())
        platform->SendInvite(name.c_str(), mPlaygroup);
    mSentInvites.push_back({name, kInviteSeconds});
}

// An mSecondsLeft above 0 is what marks an invitation as open for the other methods. Resetting the
// whole entry also drops mJoinAfterLeave.
void PartyManager::ForgetPendingInvite()
{
    mPending = {};
}

// The checks run from general to specific, each with its own text, and the party state then
// decides whether the name is queued, refused or invited at once.
void PartyManager::InvitePlayer(const char* name)
{
    nOrvelNet::IOnlinePlatform* platform = Platform();
    if (mBusy || (platform && platform->IsInGame()))
    {
        ChatText(kTextCannotInviteNow, kChatTextInformation);
        return;
    }
    if (!name || !*name)
    {
        ChatText(kTextNoName, kChatTextError);
        return;
    }
    if (platform && SameName(platform->GetUserName(platform->GetLocalUserId()), name))
    {
        ChatText(kTextInviteSelf, kChatTextInformation);
        return;
    }
    for (const auto& [id, member] : mMembers)
    {
        // Members keep their names in UTF-16, while the name to invite is UTF-8, so each is
        // converted before comparing.
        const std::string memberName = ConvertToString8FromString16(member.mName);
        if (SameName(memberName.c_str(), name))
        {
            ChatText(kTextAlreadyMember, kChatTextInformation, memberName.c_str());
            return;
        }
    }
    if (!platform)
        return;
    switch (mPartyState)
    {
    case kPartyNone:
    {
        nOrvelNet::PlaygroupId current = 0;
        if (!platform->GetCurrentPlaygroup(current))
        {
            // Creation finishes later, with a message. The name waits in the queue until
            // OnPlaygroupCreated sends the invitation.
            platform->CreatePlaygroup(nullptr);
            mQueuedInvitees.push_back(name);
            mPartyState = kPartyCreating;
        }
        break;
    }
    case kPartyCreating:
        // The playgroup is already on its way, so further names join the same queue. A name queued
        // twice is invited once, because OnPlaygroupCreated checks the sent list.
        mQueuedInvitees.push_back(name);
        break;
    case kPartyJoining:
        TextAlert(kTextNotLeader);
        return;
    case kPartyInPlaygroup:
        if (platform->GetPlaygroupMemberCount(mPlaygroup) == platform->GetPlaygroupCapacity(mPlaygroup))
        {
            TextAlert(kTextPlaygroupFull);
            return;
        }
        if (!platform->IsPlaygroupLeader(mPlaygroup))
        {
            TextAlert(kTextNotLeader);
            return;
        }
        // A repeated invitation ends here without a text or an event while the first one is still
        // counting down.
        if (HasSentInviteTo(name))
            return;
        SendInviteNow(name);
        break;
    default:
        return;
    }
    // Queued names reach this point too, so the text can appear before the invitation has gone
    // out.
    LogEvent("TARN_YOU_SEND_INVITE", "name", name);
    ChatText(kTextInviteSent, kChatTextInformation, name);
}

// Most refusals send the inviter a lobby code that tells why. While the local player is leaving a
// playgroup, the invitation is dropped without an answer.
void PartyManager::OnInviteReceived(uint64_t inviter, nOrvelNet::PlaygroupId playgroup, const char* inviterName)
{
    nOrvelNet::IOnlinePlatform* platform = Platform();
    if (!platform)
        return;
    const char* name = inviterName ? inviterName : "";
    if (!IsNewPlayerFlowComplete())
    {
        platform->SendLobbyCode(inviter, kLobbyCodeNewPlayer);
        return;
    }
    if (mBusy || platform->IsInGame())
    {
        platform->SendLobbyCode(inviter, kLobbyCodeBusy);
        return;
    }
    if (mPartyState == kPartyLeaving)
        return;
    // A playgroup holding just the local player does not count as a party: a member count of 1
    // passes, 2 is refused.
    if (mPartyState == kPartyJoining || (mPlaygroup != 0 && platform->GetPlaygroupMemberCount(mPlaygroup) > 1))
    {
        platform->SendLobbyCode(inviter, kLobbyCodeInPlaygroup);
        return;
    }
    if (mPending.mSecondsLeft > 0.0f)
    {
        platform->SendLobbyCode(inviter, kLobbyCodeInvitePending);
        return;
    }
    // Filled before the dialog opens, because RespondToInvite reads the inviter and the playgroup
    // from here and ignores an answer when no seconds are left.
    mPending = {playgroup, inviter, kInviteSeconds, false};
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->ShowDialogBox(FrontEndText(kPartyDialogTable, kDialogInviteTitle),
                          FrontEndText(kPartyDialogTable, kDialogInviteText, name), kInviteButtonSet, false, false,
                          &OnInviteDialogAnswer, this);
    LogEvent("TARN_YOU_GET_INVITE", "data", name);
}

void PartyManager::OnInviteDialogAnswer(void* context, int32_t button)
{
    // The context is the manager passed to ShowDialogBox. Any button other than
    // kDialogButtonAccept declines.
    static_cast<PartyManager*>(context)->RespondToInvite(button == kDialogButtonAccept);
}

void PartyManager::RespondToInvite(bool accept)
{
    nOrvelNet::IOnlinePlatform* platform = Platform();
    // An answer that comes after the invitation expired or was withdrawn has nothing to act on.
    if (mPending.mSecondsLeft <= 0.0f || !platform)
        return;
    if (!accept)
    {
        platform->SendLobbyCode(mPending.mInviter, kLobbyCodeDeclined);
        ForgetPendingInvite();
        LogEvent("TARN_YOU_DECLINE_INVITE");
        return;
    }
    LogEvent("TARN_YOU_ACCEPT_INVITE");
    if (mPartyState == kPartyNone)
    {
        platform->JoinPlaygroup(mPending.mPlaygroup);
        ForgetPendingInvite();
        mPartyState = kPartyJoining;
    }
    else if (mPartyState == kPartyInPlaygroup && platform->GetPlaygroupMemberCount(mPlaygroup) <= 1)
    {
        // The old playgroup has to be left before the new one can be joined. mPending is kept with
        // mJoinAfterLeave set, since OnPlaygroupLeft takes the playgroup to join from it.
        LeaveParty();
        mSentInvites.clear();
        mPending.mJoinAfterLeave = true;
    }
}

void PartyManager::OnLobbyCode(uint64_t sender, const char* senderName, uint64_t code)
{
    // Only codes of the table; anything else (a high half, an unknown code) is ignored.
    if (code >= std::size(kCodeTexts))
        return;
    const char* name = senderName ? senderName : "";
    switch (code)
    {
    case kLobbyCodeDeclined:
        // With the entry gone, the same name can be invited again without waiting for the
        // countdown.
        RemoveSentInvite(name);
        break;
    case kLobbyCodeReadyNudge:
        // This text comes from its own table and takes no name.
        ChatText(kCodeTexts[code], kChatTextError, nullptr, kNudgeTable);
        return;
    case kLobbyCodeWithdrawn:
        // Only the player whose invitation is open can withdraw it; a code from anyone else leaves
        // the dialog alone.
        if (mPending.mSecondsLeft > 0.0f && mPending.mInviter == sender)
        {
            CloseDialog();
            ForgetPendingInvite();
        }
        return;
    default:
        break;
    }
    ChatText(kCodeTexts[code], kChatTextError, name);
}

// Expired entries go without a text. The test is below 0, so an entry at exactly 0 stays until the
// next call that takes time off. Once the list is empty, Update may leave a playgroup that has no
// other member.
void PartyManager::UpdateInviteTimers(float seconds)
{
    for (cSentInvite& invite : mSentInvites)
        invite.mSecondsLeft -= seconds;
    mSentInvites.erase(std::remove_if(mSentInvites.begin(), mSentInvites.end(),
                                      [](const cSentInvite& invite) { return invite.mSecondsLeft < 0.0f; }),
                       mSentInvites.end());
}

// Called by UpdateBusy when the busy state begins. It closes invitations in both directions, so
// none can be accepted during matchmaking or a chain game.
void PartyManager::BecomeBusy()
{
    if (mPending.mSecondsLeft > 0.0f)
    {
        CloseDialog();
        ForgetPendingInvite();
    }
    // Sent entries hold only a name, so the user id is looked up again. The receiver's OnLobbyCode
    // closes the dialog on this code. The list is cleared after the loop because the loop needs
    // the names.
    if (nOrvelNet::IOnlinePlatform* platform = Platform())
        for (const cSentInvite& invite : mSentInvites)
            platform->SendLobbyCode(platform->FindUserIdByName(invite.mName.c_str()), kLobbyCodeWithdrawn);
    mSentInvites.clear();
    mQueuedInvitees.clear();
}
