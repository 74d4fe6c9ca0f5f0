/*
 * Answers each query with a constant, except for the local user id, which is read from a field
 * that a test can set. Together the answers describe a user who is connected and logged in, but in
 * no game and no playgroup. The actions have empty bodies, so calling one never changes a later
 * answer.
 */
#pragma once
// An online platform for tests that need one to be present: every user is named "Wren", the
// local user id is mLocalUserId, and nothing else does anything.

#include "src/online/OnlinePlatform.h"

namespace nOrvelNet {

class cNamedPlatform final : public cOnlinePlatform
{
public:
    // Zero unless a test sets it; a change shows in the next GetLocalUserId call.
    uint64_t mLocalUserId = 0;

    // No count is kept and Release deletes nothing, so whoever creates the object owns it and may
    // keep it on the stack.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 0; }
    void LeaveGame(int32_t) override {}
    // The literal outlives the object, so the pointer stays valid. GetUserName below answers null
    // instead, so code under test sees the name only through this method.
    const char* GetPersonaName(int64_t) const override { return "Wren"; }
    bool IsConnected() const override { return true; }
    void Reconnect() override {}
    void EndSession() override {}
    void CancelMatchmaking() override {}
    uint32_t GetPresenceStatus() const override { return 0; }
    void SetPresenceStatus(uint32_t) override {}
    void SetPartySize(uint32_t) override {}
    void SetExperience(uint32_t) override {}
    void SetChainProgression(uint32_t) override {}
    bool GetStayInParty() const override { return false; }
    void ShowErrorDialog(uint32_t, uint32_t) override {}
    bool Init() override { return true; }
    bool HasHub() override { return true; }
    void Connect() override {}
    bool IsLoggedIn() override { return true; }
    bool JoinGame(uint32_t) override { return false; }
    void StartLogin(ILoginUI*) override {}
    void CancelLogin() override {}
    void EndLogin() override {}
    bool IsLoginInProgress() override { return false; }
    uint64_t GetLocalUserId() override { return mLocalUserId; }
    const char* GetUserName(uint64_t) override { return nullptr; }
    uint64_t FindUserIdByName(const char*) override { return 0; }
    // Returns false without writing the output, so the caller's variable keeps its earlier value.
    // GetCurrentPlaygroup and GetPlaygroupMember do the same.
    bool GetPresence(uint64_t, int32_t&) override { return false; }
    bool IsInGame() override { return false; }
    bool SetGameAttribute(const char*, const char*) override { return false; }
    void SendLobbyCode(uint64_t, uint64_t) override {}
    void SendInvite(const char*, PlaygroupId) override {}
    void CreatePlaygroup(const char*) override {}
    void JoinPlaygroup(PlaygroupId) override {}
    bool GetCurrentPlaygroup(PlaygroupId&) override { return false; }
    void LeavePlaygroup(PlaygroupId) override {}
    // There is room for 4 but the member count is 0, so a loop bounded by that count never asks
    // for a member.
    int32_t GetPlaygroupCapacity(PlaygroupId) override { return 4; }
    int32_t GetPlaygroupMemberCount(PlaygroupId) override { return 0; }
    bool GetPlaygroupMember(int32_t, cPlaygroupMember&, PlaygroupId) override { return false; }
    void SetPlaygroupAttribute(const char*, const char*, PlaygroupId) override {}
    const char* GetPlaygroupAttribute(const char*, PlaygroupId) override { return nullptr; }
    bool IsPlaygroupLeader(PlaygroupId) override { return false; }
    void KickPlaygroupMember(uint64_t, int32_t, PlaygroupId) override {}
    // Creation is refused at once, so CancelCreate has nothing to undo.
    bool CreateGame(const cGameCreateRequest&, int32_t, bool, bool) override { return false; }
    void CancelCreate() override {}
    void SetUserTeam(uint64_t, uint64_t) override {}
    void EnterLobbyChat() override {}
    void LeaveLobbyChat() override {}
};

} // namespace nOrvelNet
