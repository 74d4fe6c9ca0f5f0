#pragma once
// The online platform as the front end uses it: leaving the current online game with the
// state to land in, reached with a reference held for the call; the users, playgroups and
// lobby messages of the party.

#include <cstdint>
#include <string>

namespace nOrvelNet {

class ILoginUI;

// Posted (no payload) when the platform's connection to the online service stands.
inline constexpr uint32_t kMessageOnlineConnectionReady = 0x0A407CD6;

// A playgroup as the online service names it; 0 = none.
using PlaygroupId = uint64_t;

// A member of a playgroup.
struct cPlaygroupMember
{
    uint64_t mUserId = 0;
    std::string mName;
};

// A game-creation request: the game type, difficulty, a reserved word, whether to matchmake,
// and the user ids of the custom teams (team 1 first and second, team 2 first and second; 0
// none).
struct cGameCreateRequest
{
    int32_t mGameType = 0;
    int32_t mDifficulty = 0;
    int32_t mReserved = 0;
    bool mMatchmake = false;
    uint64_t mTeams[4] = {};
};

// Presence states of a user.
inline constexpr int32_t kPresenceOnlineClientMode2 = 4;

class IOnlinePlatform
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Asks the game manager to leave the current game; the destination state is requested
    // when the online service confirms.
    virtual void LeaveGame(int32_t destinationState) = 0;

    // Sign-in: the online-service hub and its connection, joining a game by id, and the login
    // dialogue that the platform's login service holds with the sign-in screen.
    // Creates the network adapter and the hub; true when they already exist.
    virtual bool Init() = 0;
    virtual bool HasHub() = 0;
    // Starts connecting unless a connection is under way or made.
    virtual void Connect() = 0;
    virtual bool IsConnected() const = 0;
    // Connected and the login completed.
    virtual bool IsLoggedIn() = 0;
    // False when the join could not be started.
    virtual bool JoinGame(uint32_t gameId) = 0;
    // Starts the login with the screen as its user interface (borrowed until EndLogin).
    virtual void StartLogin(ILoginUI* screen) = 0;
    virtual void CancelLogin() = 0;
    // Drops the screen.
    virtual void EndLogin() = 0;
    virtual bool IsLoginInProgress() = 0;

    // Users, presence, playgroups and the lobby messages between users.
    virtual uint64_t GetLocalUserId() = 0;
    // The user's name, or null when unknown; valid until the next call.
    virtual const char* GetUserName(uint64_t userId) = 0;
    // 0 when the name is unknown (the platform then tells the chat itself).
    virtual uint64_t FindUserIdByName(const char* name) = 0;
    virtual bool GetPresence(uint64_t userId, int32_t& presenceState) = 0;
    // Whether the local user is in an online game.
    virtual bool IsInGame() = 0;
    // Value null: the attribute is removed.
    virtual bool SetGameAttribute(const char* name, const char* value) = 0;
    virtual void SendLobbyCode(uint64_t userId, uint64_t code) = 0;
    virtual void SendInvite(const char* name, PlaygroupId playgroup) = 0;
    // Key null: none. The playgroup is named after the local user.
    virtual void CreatePlaygroup(const char* key) = 0;
    virtual void JoinPlaygroup(PlaygroupId playgroup) = 0;
    virtual bool GetCurrentPlaygroup(PlaygroupId& playgroup) = 0;
    virtual void LeavePlaygroup(PlaygroupId playgroup) = 0;
    // 4 when unknown.
    virtual int32_t GetPlaygroupCapacity(PlaygroupId playgroup) = 0;
    virtual int32_t GetPlaygroupMemberCount(PlaygroupId playgroup) = 0;
    virtual bool GetPlaygroupMember(int32_t index, cPlaygroupMember& member, PlaygroupId playgroup) = 0;
    virtual void SetPlaygroupAttribute(const char* name, const char* value, PlaygroupId playgroup) = 0;
    // Null when absent; valid until the next call.
    virtual const char* GetPlaygroupAttribute(const char* name, PlaygroupId playgroup) = 0;
    virtual bool IsPlaygroupLeader(PlaygroupId playgroup) = 0;
    virtual void KickPlaygroupMember(uint64_t userId, int32_t reason, PlaygroupId playgroup) = 0;


    // Games: creation (and its cancelling) through the game manager, the users' teams, the
    // lobby chat and the connection to the online service.
    virtual bool CreateGame(const cGameCreateRequest& request, int32_t gameType, bool matchmake, bool flag) = 0;
    virtual void CancelCreate() = 0;
    // userId 0: the local user.
    virtual void SetUserTeam(uint64_t team, uint64_t userId) = 0;
    virtual void EnterLobbyChat() = 0;
    virtual void LeaveLobbyChat() = 0;

    // What the game client asks of the platform around a match; a platform that does not
    // offer one does nothing (and reports no presence).
    virtual void CancelMatchmaking() {}
    // Connects the online service again after a loss.
    virtual void Reconnect() {}
    virtual void EndSession() {}
    // Logs the user out of the online service.
    virtual void SignOff() {}
    // The platform's error dialog with two string ids and one button.
    virtual void ShowErrorDialog(uint32_t titleId, uint32_t textId) { (void)titleId, (void)textId; }
    // The own account's presence: its status and party size; false when unknown.
    virtual bool GetOwnPresence(int32_t& status, int32_t& partySize)
    {
        (void)status, (void)partySize;
        return false;
    }
    virtual void SetOwnPresence(int32_t status, int32_t partySize, int32_t xp, uint16_t chainProgression)
    {
        (void)status, (void)partySize, (void)xp, (void)chainProgression;
    }

    // The web pages of the game UI: the online-services session key (null when none); a web
    // authentication token request, started unless one is pending (true when one is under way,
    // false without a connection; the token arrives in kMsgWebAuthToken); the lobby members,
    // friends and blocked players as JSON texts (false when the platform has none).
    virtual const char* GetSessionKey() { return nullptr; }
    virtual bool RequestWebToken() { return false; }
    virtual bool GetLobbyMembersJSON(std::string& out) { return (void)out, false; }
    virtual bool GetFriendsJSON(std::string& out) { return (void)out, false; }
    virtual bool GetBlockedPlayersJSON(std::string& out) { return (void)out, false; }

    // The chat: private and channel messages, the friends online, the current group and the
    // user lists by name. A platform without them answers false or 0.
    // Channels: 7 the current group's, 8 the current game's, 9 the current room's, 10 room else
    // game else group, 11 group else game else room; false for any other channel and when the
    // group, game or room it needs is missing.
    virtual bool SendPrivateMessage(uint64_t userId, const char* text) { return (void)userId, (void)text, false; }
    virtual bool SendChannelMessage(int32_t channel, const char* text) { return (void)channel, (void)text, false; }
    virtual int32_t GetOnlineFriendCount() { return 0; }
    // The current group's id; reportFailure lets the platform tell the player when there is none.
    virtual bool GetCurrentGroupId(uint32_t& groupId, bool reportFailure)
    {
        return (void)groupId, (void)reportFailure, false;
    }
    // Association lists 4 and 5 by user name.
    virtual bool AddUserToList(int32_t list, const char* name) { return (void)list, (void)name, false; }
    virtual bool RemoveUserFromList(int32_t list, const char* name) { return (void)list, (void)name, false; }

protected:
    ~IOnlinePlatform() = default;
};

} // namespace nOrvelNet
