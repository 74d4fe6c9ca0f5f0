/*
 * Lets tests drive code that talks to the game server and the online service without a network.
 * Calls from the code under test mostly append a line to the shared cCallLog, so the log shows
 * their order across both fakes, and the answers come from public fields the test sets. Control
 * runs the other way through two entry points: Deliver pushes bytes into a registered callback,
 * and cFakeOnlinePlatform::Frame advances the connection and the sign-in. The log is held by
 * reference and must outlive both fakes.
 */
#pragma once
// The online object as a fake transport: family messages are delivered as bytes to the
// callback registered under the family's transport id, registrations and sends are recorded,
// and the session's connection is scripted. The online platform records the games it was
// asked to leave, and plays the online service's side of the sign-in as scripted.

#include "app/shell/states/tests/support/CallLog.h"
#include "src/Message.h"
#include "src/TransportMessageCallback.h"
#include "src/online/ILoginUI.h"
#include "src/online/IOnlinePlatform.h"
#include "src/online/IOrvelOnline.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class cFakeTransport final : public IOrvelOnline
{
public:
    struct Sent
    {
        uint32_t mFamily;
        std::vector<uint8_t> mBytes;
        int32_t mPriority;
        int32_t mReliability;
        int32_t mChannel;
    };

    explicit cFakeTransport(cCallLog& log) : mLog(log) {}

    bool HasTransportDispatcher() override { return mHasTransport; }
    bool IsConnectedToGameServer() override { return mHasTransport && mConnected; }
    uint8_t GetLocalPlayerIndex() override { return mLocalIndex; }
    // The transport id of a family is the family number plus 100.
    bool GetTransportId(uint32_t family, uint8_t& transportId) override
    {
        // The bound keeps the sum inside a byte: family 150 gives 250, whereas family 256 would
        // wrap to 100, the id of family 0. A refused family leaves transportId untouched.
        if (family > 150)
            return false;
        transportId = uint8_t(family + 100);
        return true;
    }
    bool RegisterMessageHandler(uint8_t transportId, nOrvelNet::cTransportMessageCallback* callback) override
    {
        mLog.Add("transport.register " + std::to_string(transportId));
        // emplace keeps the first callback of an id, so a second registration returns false and
        // changes nothing, though its log line is written. The pointer is not owned; the callback
        // must outlive its registration.
        return mCallbacks.emplace(transportId, callback).second;
    }
    bool UnregisterMessageHandler(uint8_t transportId) override
    {
        mLog.Add("transport.unregister " + std::to_string(transportId));
        return mCallbacks.erase(transportId) == 1;
    }
    nOrvelNet::cMessage* CreateMessage(uint32_t family, uint32_t size) override
    {
        auto* message = new nOrvelNet::cMessage(family, size);
        message->AddRef();
        return message;
    }
    bool Send(nOrvelNet::cMessage* message, int32_t priority, int32_t reliability, int32_t channel) override
    {
        // The bytes are copied because the message may be gone by the time the test looks. The
        // connection flags are not consulted: a send is recorded and succeeds even with mConnected
        // false.
        mSent.push_back({message->GetMessageId(),
                         std::vector<uint8_t>(message->GetStart(), message->GetStart() + message->GetLength()),
                         priority, reliability, channel});
        mLog.Add("transport.send " + std::to_string(message->GetMessageId()));
        return true;
    }
    void CloseClientSession() override { mLog.Add("transport.close"); }
    bool IsOffline() override { return mOffline; }

    // Delivers the bytes as a message of the family; false when no callback takes its id.
    bool Deliver(uint32_t family, const std::vector<uint8_t>& bytes)
    {
        uint8_t id = 0;
        // Uses the same mapping as registration: bytes for family 5 reach the callback stored
        // under id 105.
        if (!GetTransportId(family, id))
            return false;
        auto found = mCallbacks.find(id);
        if (found == mCallbacks.end())
            return false;
        auto* message = new nOrvelNet::cMessage(family, bytes.data(), uint32_t(bytes.size()));
        // Holds a reference across the callback, so the handler may take and drop its own without
        // destroying the message. The handler runs inside this call, and the map iterator is not
        // used afterwards, so the handler may unregister itself meanwhile.
        message->AddRef();
        found->second->HandleTransportMessage(message);
        message->Release();
        return true;
    }

    bool mHasTransport = true;
    bool mConnected = true;
    uint8_t mLocalIndex = 0;
    std::map<uint8_t, nOrvelNet::cTransportMessageCallback*> mCallbacks;
    std::vector<Sent> mSent;
    bool mOffline = false;

private:
    cCallLog& mLog;
};

class cFakeOnlinePlatform final : public nOrvelNet::IOnlinePlatform, public nOrvelNet::ILoginService
{
public:
    explicit cFakeOnlinePlatform(cCallLog& log) : mLog(log) {}
    int32_t AddRef() override { return ++mRefCount; }
    // The count is there for tests to compare; reaching zero deletes nothing, so the object can be
    // a plain member or local.
    int32_t Release() override { return --mRefCount; }
    void LeaveGame(int32_t destination) override { mLog.Add("platform.leave " + std::to_string(destination)); }

    // Users, presence and playgroups answer as scripted; every playgroup, invitation and
    // lobby-code call is recorded.
    uint64_t GetLocalUserId() override { return mLocalUserId; }
    const char* GetUserName(uint64_t userId) override
    {
        auto found = mUserNames.find(userId);
        // The pointer refers to the string inside mUserNames and stays good until that entry is
        // renamed or removed.
        return found == mUserNames.end() ? nullptr : found->second.c_str();
    }
    uint64_t FindUserIdByName(const char* name) override
    {
        // The map is walked in ascending id order, so if users 3 and 8 share a name the answer is
        // 3. Zero means not found, and name must not be null.
        for (const auto& [id, userName] : mUserNames)
            if (userName == name)
                return id;
        return 0;
    }
    bool GetPresence(uint64_t userId, int32_t& state) override
    {
        auto found = mPresence.find(userId);
        if (found == mPresence.end())
            return false;
        state = found->second;
        return true;
    }
    bool IsInGame() override { return mInGame; }
    bool SetGameAttribute(const char* name, const char* value) override
    {
        mLog.Add("platform.gameAttribute " + std::string(name) + "=" + (value ? value : "(null)"));
        return true;
    }
    void SendLobbyCode(uint64_t userId, uint64_t code) override
    {
        mLog.Add("platform.code " + std::to_string(userId) + " " + std::to_string(code));
    }
    void SendInvite(const char* name, nOrvelNet::PlaygroupId playgroup) override
    {
        mLog.Add("platform.invite " + std::string(name) + " " + std::to_string(playgroup));
    }
    void CreatePlaygroup(const char* key) override
    {
        // Recording is the whole effect: mCurrentPlaygroup stays as it is, and a test that wants a
        // current playgroup sets it. Joining and leaving work the same way.
        mLog.Add("platform.createPlaygroup " + std::string(key ? key : "(null)"));
    }
    void JoinPlaygroup(nOrvelNet::PlaygroupId playgroup) override
    {
        mLog.Add("platform.joinPlaygroup " + std::to_string(playgroup));
    }
    bool GetCurrentPlaygroup(nOrvelNet::PlaygroupId& playgroup) override
    {
        // Written even when the answer is false, so the caller then reads 0, the value that means
        // no playgroup.
        playgroup = mCurrentPlaygroup;
        return mCurrentPlaygroup != 0;
    }
    void LeavePlaygroup(nOrvelNet::PlaygroupId playgroup) override
    {
        mLog.Add("platform.leavePlaygroup " + std::to_string(playgroup));
    }
    int32_t GetPlaygroupCapacity(nOrvelNet::PlaygroupId) override { return mCapacity; }
    // The id is ignored here and in the capacity, member and leader queries: one scripted
    // playgroup answers for whichever id is asked.
    int32_t GetPlaygroupMemberCount(nOrvelNet::PlaygroupId) override { return int32_t(mMembers.size()); }
    bool GetPlaygroupMember(int32_t index, nOrvelNet::cPlaygroupMember& member, nOrvelNet::PlaygroupId) override
    {
        // The sign is checked before the cast, since a negative index would become a huge size_t.
        // With two members, indexes 0 and 1 succeed and 2 returns false with member untouched.
        if (index < 0 || size_t(index) >= mMembers.size())
            return false;
        member = mMembers[size_t(index)];
        return true;
    }
    void SetPlaygroupAttribute(const char* name, const char* value, nOrvelNet::PlaygroupId playgroup) override
    {
        // Stored as well as logged, so GetPlaygroupAttribute reads back what was written. The key
        // leaves out the playgroup id: the same name set for two playgroups keeps the later value.
        // Name and value must not be null.
        mPlaygroupAttributes[name] = value;
        mLog.Add("platform.playgroupAttribute " + std::string(name) + "=" + value + " " + std::to_string(playgroup));
    }
    const char* GetPlaygroupAttribute(const char* name, nOrvelNet::PlaygroupId) override
    {
        auto found = mPlaygroupAttributes.find(name);
        return found == mPlaygroupAttributes.end() ? nullptr : found->second.c_str();
    }
    bool IsPlaygroupLeader(nOrvelNet::PlaygroupId) override { return mLeader; }
    void KickPlaygroupMember(uint64_t userId, int32_t reason, nOrvelNet::PlaygroupId playgroup) override
    {
        mLog.Add("platform.kick " + std::to_string(userId) + " " + std::to_string(reason) + " " +
                 std::to_string(playgroup));
    }

    // Web pages: token requests counted and answered by mWebTokenAnswer; the session key and
    // the JSON texts as scripted (an empty text: none).
    const char* GetSessionKey() override { return mSessionKey.empty() ? nullptr : mSessionKey.c_str(); }
    bool RequestWebToken() override
    {
        ++mWebTokenRequests;
        return mWebTokenAnswer;
    }
    // The assignment runs before the comma and the result is tested after it, so out is
    // overwritten with an empty text even when the answer is false. The two methods below follow
    // the same pattern.
    bool GetLobbyMembersJSON(std::string& out) override { return out = mLobbyJSON, !out.empty(); }
    bool GetFriendsJSON(std::string& out) override { return out = mFriendsJSON, !out.empty(); }
    bool GetBlockedPlayersJSON(std::string& out) override { return out = mBlockedJSON, !out.empty(); }
    std::string mSessionKey;
    int32_t mWebTokenRequests = 0;
    bool mWebTokenAnswer = true;
    std::string mLobbyJSON, mFriendsJSON, mBlockedJSON;

    // The chat's operations, recorded ("platform.private 12 hi", "platform.channel 9 hi",
    // "platform.group 1", "platform.list add 5 ann") and answered as scripted.
    bool SendPrivateMessage(uint64_t userId, const char* text) override
    {
        // Logged before the scripted answer is given, so a refused message shows in the log too.
        mLog.Add("platform.private " + std::to_string(userId) + " " + (text ? text : ""));
        return mChatSendsSucceed;
    }
    bool SendChannelMessage(int32_t channel, const char* text) override
    {
        mLog.Add("platform.channel " + std::to_string(channel) + " " + (text ? text : ""));
        return mChatSendsSucceed;
    }
    int32_t GetOnlineFriendCount() override { return mOnlineFriends; }
    bool GetCurrentGroupId(uint32_t& groupId, bool reportFailure) override
    {
        mLog.Add("platform.group " + std::to_string(reportFailure));
        if (mGroupId == 0)
            return false;
        groupId = mGroupId;
        return true;
    }
    bool AddUserToList(int32_t list, const char* name) override
    {
        mLog.Add("platform.list add " + std::to_string(list) + " " + (name ? name : ""));
        return true;
    }
    bool RemoveUserFromList(int32_t list, const char* name) override
    {
        mLog.Add("platform.list remove " + std::to_string(list) + " " + (name ? name : ""));
        return true;
    }
    bool mChatSendsSucceed = true;
    int32_t mOnlineFriends = 0;
    uint32_t mGroupId = 0;

    // Adds a known user (and, with member, a playgroup member).
    void AddUser(uint64_t userId, const std::string& name, bool member = false)
    {
        // Naming a known id again replaces its name, while the member list is appended to without
        // looking for duplicates or at mCapacity.
        mUserNames[userId] = name;
        if (member)
            mMembers.push_back({userId, name});
    }

    int32_t mRefCount = 1;
    uint64_t mLocalUserId = 1;
    std::map<uint64_t, std::string> mUserNames;
    std::map<uint64_t, int32_t> mPresence;
    bool mInGame = false;
    nOrvelNet::PlaygroupId mCurrentPlaygroup = 0;
    std::vector<nOrvelNet::cPlaygroupMember> mMembers; // the local user too, as the service lists it
    int32_t mCapacity = 4;
    bool mLeader = true;
    std::map<std::string, std::string> mPlaygroupAttributes;

    // Sign-in. Connect (or Init) starts the connection, which is made mFramesToConnect calls of
    // Frame later. Once connected and given a screen, Frame tells it the login service is
    // ready; a Login is answered, on the next Frame, with the scripted error text when one is
    // queued (the screen is told), else with the player logged in.
    bool Init() override
    {
        mLog.Add("platform.init");
        // Init provides the hub as well as starting the connection; Connect leaves HasHub as it
        // was.
        mHasHub = true;
        mConnecting = true;
        return true;
    }
    bool HasHub() override { return mHasHub; }
    void Connect() override
    {
        mLog.Add("platform.connect");
        mConnecting = true;
    }
    bool IsConnected() const override { return mConnected; }
    bool IsLoggedIn() override { return mLoggedIn; }
    bool JoinGame(uint32_t gameId) override
    {
        mLog.Add("platform.join " + std::to_string(gameId));
        return mJoinAccepted;
    }
    void StartLogin(nOrvelNet::ILoginUI* screen) override
    {
        mLog.Add("platform.startLogin");
        // Frame calls through this raw pointer, so the screen must stay alive until EndLogin
        // clears it. CancelLogin does not clear it.
        mpScreen = screen;
        mLoginInProgress = true;
        // Cleared so that a new screen is told about the service even if an earlier one already
        // was.
        mServiceAnnounced = false;
    }
    void CancelLogin() override
    {
        mLog.Add("platform.cancelLogin");
        mLoginInProgress = false;
    }
    void EndLogin() override
    {
        mLog.Add("platform.endLogin");
        mpScreen = nullptr;
    }
    bool IsLoginInProgress() override { return mLoginInProgress; }
    void Login(const std::string& name, const std::string& password) override
    {
        mLog.Add("login.login " + name);
        // Passwords go to their own list, which leaves just the name in the log. The pending mark
        // below is a flag, not a count: two calls before the next Frame get one answer.
        mPasswords.push_back(password);
        mLoginPending = true;
    }
    void RestartLogin() override
    {
        mLog.Add("login.restart");
        mServiceAnnounced = false;
    }
    void AcceptTermsOfService() override { mLog.Add("login.acceptToS"); }

    // Makes at most one announcement or login answer per call. With mFramesToConnect 0 and a
    // screen set, the first Frame connects and announces the service; if the screen calls Login
    // from that callback, the second Frame answers it. With mAnnounceService false, a login is
    // answered without an announcement.
    void Frame()
    {
        // The counter is compared before it drops, and just while connecting. Starting from 2, the
        // first two calls see 2 and 1, and the third sees 0 and connects.
        if (mConnecting && !mConnected && mFramesToConnect-- <= 0)
            mConnected = true;
        if (!mConnected || !mpScreen)
            return;
        if (!mServiceAnnounced && mAnnounceService)
        {
            // Set before the callback, so that a RestartLogin made inside it is not overwritten
            // afterwards.
            mServiceAnnounced = true;
            mpScreen->OnLoginServiceReady(this);
        }
        else if (mLoginPending)
        {
            // Cleared before the screen is called, so a Login made from ShowLoginError stays
            // queued for the following Frame.
            mLoginPending = false;
            if (!mErrors.empty())
            {
                // A copy, because the erase below would leave a reference dangling. A failed login
                // uses up one text: with one queued, the first login fails and the second
                // succeeds.
                const std::u16string text = mErrors.front();
                mErrors.erase(mErrors.begin());
                mpScreen->ShowLoginError(text);
            }
            else
            {
                mLoggedIn = true;
                mLoginInProgress = false;
            }
        }
    }

    int32_t mFramesToConnect = 0;
    bool mAnnounceService = true;
    bool mHasHub = false;
    bool mConnecting = false;
    bool mConnected = false;
    bool mLoggedIn = false;
    bool mLoginInProgress = false;
    bool mJoinAccepted = true;
    nOrvelNet::ILoginUI* mpScreen = nullptr;
    std::vector<std::u16string> mErrors;
    std::vector<std::string> mPasswords;

    // Games: creation requests recorded as "platform.create <type> <difficulty> <matchmake>
    // <type argument> <matchmake argument> <flag> <team ids>", answered by mCreateGameResult.
    bool CreateGame(const nOrvelNet::cGameCreateRequest& request, int32_t gameType, bool matchmake, bool flag) override
    {
        // The matchmaking choice appears twice because the request and the argument carry it
        // separately, so a test can see whether they agree. With no teams the line ends after the
        // flag.
        std::string line = "platform.create " + std::to_string(request.mGameType) + " " +
                           std::to_string(request.mDifficulty) + " " + std::to_string(request.mMatchmake) + " " +
                           std::to_string(gameType) + " " + std::to_string(matchmake) + " " + std::to_string(flag);
        for (uint64_t team : request.mTeams)
            line += " " + std::to_string(team);
        mLog.Add(line);
        return mCreateGameResult;
    }
    void CancelCreate() override { mLog.Add("platform.cancelCreate"); }
    void SetUserTeam(uint64_t team, uint64_t userId) override
    {
        mLog.Add("platform.team " + std::to_string(team) + " " + std::to_string(userId));
    }
    void EnterLobbyChat() override { mLog.Add("platform.enterLobbyChat"); }
    void LeaveLobbyChat() override { mLog.Add("platform.leaveLobbyChat"); }
    void CancelMatchmaking() override { mLog.Add("platform.cancelMatchmaking"); }
    void EndSession() override { mLog.Add("platform.endSession"); }
    void SignOff() override { mLog.Add("platform.signOff"); }
    void ShowErrorDialog(uint32_t titleId, uint32_t textId) override
    {
        // The line takes 38 characters plus the terminator: 21 for the prefix and its space, two
        // ids of 8 digits, and a space between them. Ids 0x12 and 0xab end it with "00000012
        // 000000ab".
        char text[48];
        std::snprintf(text, sizeof text, "platform.errorDialog %08x %08x", titleId, textId);
        mLog.Add(text);
    }
    bool GetOwnPresence(int32_t& status, int32_t& partySize) override
    {
        status = mOwnStatus;
        partySize = mOwnPartySize;
        return true;
    }
    void SetOwnPresence(int32_t status, int32_t partySize, int32_t xp, uint16_t chainProgression) override
    {
        // Status and party size are kept for GetOwnPresence to return; xp and chainProgression go
        // to the log alone.
        mOwnStatus = status;
        mOwnPartySize = partySize;
        mLog.Add("platform.presence " + std::to_string(status) + " " + std::to_string(partySize) + " " +
                 std::to_string(xp) + " " + std::to_string(chainProgression));
    }
    int32_t mOwnStatus = 0;
    int32_t mOwnPartySize = 1;
    bool mCreateGameResult = true;

private:
    cCallLog& mLog;
    bool mServiceAnnounced = false;
    bool mLoginPending = false;
};
