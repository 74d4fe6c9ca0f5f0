#pragma once
// The local player's party: the playgroup the online service keeps for it, the other members
// with the account values the front end shows, whether the player is busy (matchmaking,
// joining or in a chain game), and the invitations in both directions. It follows the online
// layer's playgroup, invitation and lobby-code messages, answers the map room's questions,
// and shows the texts, dialogs and telemetry around members joining and leaving.
//
// Party state: 0 none, 1 creating a playgroup (after inviting without a party), 2 joining one
// (after accepting an invitation), 3 in a playgroup, 4 leaving. While busy, membership
// messages are not applied; when the player stops being busy the members follow the
// playgroup again. Invitations expire after 30 seconds on both sides. Main thread only.

#include "src/online/IOnlinePlatform.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include "client/game/IClientPartyManager.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct cAccountRecord;

// Texts of the party: the chat and HUD texts' table, and the dialogs' table.
inline constexpr uint32_t kPartyTextTable = 0xB6F72728;
inline constexpr uint32_t kPartyDialogTable = 0x22307350;

// Lobby codes the clients exchange about invitations.
enum : uint64_t
{
    kLobbyCodeInPlaygroup = 0,      // refused: in a playgroup of more than one, or joining one
    kLobbyCodeInvitePending = 1,    // refused: an invitation is pending already
    kLobbyCodeDeclined = 2,         // declined by the invitee
    kLobbyCodeReadyNudge = 3,       // the leader's ready nudge from the map room
    kLobbyCodeNewPlayer = 4,        // refused: the new-player flow is not finished
    kLobbyCodeBusy = 5,             // refused: busy or in an online game
    kLobbyCodeWithdrawn = 6,        // withdrawn: the inviter became busy
};

class PartyManager : public Zo::Messaging::IHandler, public IClientPartyManager
{
public:
    enum : int32_t
    {
        kPartyNone = 0,
        kPartyCreating = 1,
        kPartyJoining = 2,
        kPartyInPlaygroup = 3,
        kPartyLeaving = 4,
    };
    static constexpr float kInviteSeconds = 30.0f;
    static constexpr float kMemberDialogSeconds = 30.0f;

    struct cMember
    {
        int32_t mXp = 0;
        int32_t mLevel = 1;
        int32_t mChainProgression = 0;
        bool mAccountReceived = false;
        bool mDropped = false; // disconnected during a game, may come back
        std::u16string mName;
    };
    struct cSentInvite
    {
        std::string mName;
        float mSecondsLeft = 0.0f;
    };
    // Pending while its seconds are above 0.
    struct cPendingInvite
    {
        nOrvelNet::PlaygroupId mPlaygroup = 0;
        uint64_t mInviter = 0;
        float mSecondsLeft = 0.0f;
        bool mJoinAfterLeave = false;
    };

    PartyManager() = default;
    ~PartyManager() override;
    PartyManager* AsPartyManager() override { return this; }
    PartyManager(const PartyManager&) = delete;
    PartyManager& operator=(const PartyManager&) = delete;

    // The fifteen message ids, with the current message server.
    void RegisterMessages() override;
    void UnregisterMessages() override;
    // True for every id handled except the lobby code and the member account.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    // Once per frame with the frame's time step.
    void Update(float seconds) override;

    // True without a playgroup.
    bool IsPartyLeader();
    // The members and the local player.
    int32_t GetPartySize() const override { return int32_t(mMembers.size()) + 1; }
    // The lowest member progression when there are members and it is below the local
    // account's, else the account's.
    int32_t GetLowestProgression();
    // Every member shows the map-room presence; true without members.
    bool AreMembersInMapRoom();
    // The local squad is complete and every member's account has arrived.
    bool AreMembersReady();
    void SendCodeToMembers(uint64_t code);
    // Only in a playgroup that the local player leads.
    void KickMember(uint64_t userId);
    // Refused while busy (a text); asks first during a game; in a playgroup: leaving.
    void LeaveParty() override;
    void SetStayInParty();
    void LeaveUnlessStaying() override;
    // Back to no party, no members, no invitations, not busy.
    void Reset() override;
    // The party screen shows the member; its account is requested.
    void AddMember(uint64_t userId, const std::string& name);
    // In a chain game: asks the game server about the player with the user id.
    void SendChainPlayerMessage(uint64_t userId);
    // The game server's question about the player with the gameplay index: a dialog when that
    // player is a member.
    void OnChainPlayerQuestion(uint8_t playerIndex);

    // Invitations.
    void InvitePlayer(const char* name);
    void OnInviteReceived(uint64_t inviter, nOrvelNet::PlaygroupId playgroup, const char* inviterName);
    void RespondToInvite(bool accept);
    // Case-insensitive.
    bool HasSentInviteTo(const char* name) const;
    void RemoveSentInvite(const char* name);

    int32_t GetPartyState() const { return mPartyState; }
    bool IsBusy() const { return mBusy; }
    nOrvelNet::PlaygroupId GetPlaygroup() const { return mPlaygroup; }
    int32_t GetLowestMemberProgression() const { return mLowestMemberProgression; }
    // Null when the user is not a member.
    const cMember* FindMember(uint64_t userId) const;
    const std::vector<std::pair<uint64_t, cMember>>& Members() const { return mMembers; }
    const std::vector<std::string>& QueuedInvitees() const { return mQueuedInvitees; }
    const std::vector<cSentInvite>& SentInvites() const { return mSentInvites; }
    const cPendingInvite& PendingInvite() const { return mPending; }
    float GetMemberDialogSeconds() const { return mMemberDialogSeconds; }

private:
    void UpdateBusy();
    void BecomeBusy();
    void BecomeIdle();
    void UpdateInviteTimers(float seconds);
    void SetPlaygroup(nOrvelNet::PlaygroupId playgroup);
    void RecomputeLowestProgression();
    cMember& GetOrAddMember(uint64_t userId);
    void RemoveMember(uint64_t userId);
    void ClearMembers();
    bool IsMemberOf(uint64_t userId);
    void ForgetPendingInvite();

    void OnPlaygroupCreated(nOrvelNet::PlaygroupId playgroup);
    void OnPlaygroupJoined(nOrvelNet::PlaygroupId playgroup);
    void OnPlaygroupLeft();
    void OnPlaygroupDestroyed();
    void OnMemberJoined(nOrvelNet::PlaygroupId playgroup, uint64_t userId);
    void OnMemberRemoved(nOrvelNet::PlaygroupId playgroup, uint64_t userId, int32_t reason);
    void OnMemberAccount(bool success, const cAccountRecord* account);
    void OnLobbyCode(uint64_t sender, const char* senderName, uint64_t code);
    void SendInviteNow(const std::string& name);

    // The chat window's text (of the party table unless another is given) with the token
    // "playerName" when name is not null; a HUD text alert; a telemetry event, with
    // "<key>=<value>" as its data when key is not null.
    static void ChatText(uint32_t stringId, int32_t kind, const char* name = nullptr, uint32_t table = kPartyTextTable);
    static void TextAlert(uint32_t stringId);
    static void LogEvent(const char* event, const char* key = nullptr, const std::string& value = {});
    static void CloseDialog();

    static void OnInviteDialogAnswer(void* context, int32_t button);
    static void OnLeaveDialogAnswer(void* context, int32_t button);
    static void OnMemberDialogAnswer(void* context, int32_t button);

    nOrvelNet::PlaygroupId mPlaygroup = 0;
    std::vector<std::string> mQueuedInvitees;
    std::vector<cSentInvite> mSentInvites;
    std::vector<std::pair<uint64_t, cMember>> mMembers; // in the order they joined
    bool mBusy = false;
    int32_t mPartyState = kPartyNone;
    cPendingInvite mPending;
    int32_t mLowestMemberProgression = 0;
    float mMemberDialogSeconds = 0.0f;
    bool mRegistered = false;
};
