#pragma once
// cOnlinePlatformVarda: the online platform over the online SDK's hub. It adopts a hub made
// and run elsewhere (the App's online services) and never makes one of its own. Sign-in is
// real: connecting, the login dialogue between the SDK's login manager and the sign-in screen
// (the platform is the screen's login service), the signed-in user's id and names, signing
// off. Parties, games, presence and chat answer "none": this platform offers none of them yet.
// When the connection stands it posts kMessageOnlineConnectionReady to the message server.

#include "src/online/ILoginUI.h"
#include "src/online/OnlinePlatform.h"

#include "Core/VardaSDK/include/VardaSDK/LoginManagerListener.h"
#include "Core/VardaSDK/include/VardaSDK/StateObject.h"

#include <cstdint>
#include <string>

namespace Varda {
class LoginManager;
class VardaHub;
} // namespace Varda

namespace Zo::Messaging {
class MessageServer;
}

namespace nOrvelNet {

class cOnlinePlatformVarda final : public cOnlinePlatform,
                                   public ILoginService,
                                   private Varda::LoginManagerListener,
                                   private Varda::VardaStateEventHandler
{
public:
    // The hub is borrowed (null: the program is offline); messages null: the program's server.
    explicit cOnlinePlatformVarda(Varda::VardaHub* hub, Zo::Messaging::MessageServer* messages = nullptr);
    // Told, once a login through the screen completes, the session's key, the persona's name
    // and the account id (the web API signs in with them); none by default.
    using SignedInHook = void (*)(const char* sessionKey, const char* persona, int64_t accountId);
    void SetSignedInHook(SignedInHook hook) { mSignedInHook = hook; }
    ~cOnlinePlatformVarda() override;
    cOnlinePlatformVarda(const cOnlinePlatformVarda&) = delete;
    cOnlinePlatformVarda& operator=(const cOnlinePlatformVarda&) = delete;

    // IOnlinePlatform: sign-in.
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    // The hub is adopted, not made: true when there is one.
    bool Init() override { return HasHub(); }
    bool HasHub() override { return mHub != nullptr; }
    void Connect() override;
    bool IsConnected() const override;
    bool IsLoggedIn() override;
    void StartLogin(ILoginUI* screen) override;
    void CancelLogin() override;
    void EndLogin() override;
    bool IsLoginInProgress() override { return mLoginInProgress; }
    uint64_t GetLocalUserId() override;
    // The signed-in session's key; null while not logged in.
    const char* GetSessionKey() override;
    const char* GetUserName(uint64_t userId) override;
    uint64_t FindUserIdByName(const char* name) override;
    void SignOff() override;
    void Reconnect() override { Connect(); }
    void EndSession() override { SignOff(); }

    // IOnlinePlatform: what this platform does not offer.
    void LeaveGame(int32_t destinationState) override;
    bool JoinGame(uint32_t gameId) override;
    bool GetPresence(uint64_t, int32_t&) override { return false; }
    bool IsInGame() override { return false; }
    bool SetGameAttribute(const char*, const char*) override { return false; }
    void SendLobbyCode(uint64_t, uint64_t) override {}
    void SendInvite(const char*, PlaygroupId) override {}
    void CreatePlaygroup(const char*) override {}
    void JoinPlaygroup(PlaygroupId) override {}
    bool GetCurrentPlaygroup(PlaygroupId&) override { return false; }
    void LeavePlaygroup(PlaygroupId) override {}
    int32_t GetPlaygroupCapacity(PlaygroupId) override { return 4; }
    int32_t GetPlaygroupMemberCount(PlaygroupId) override { return 0; }
    bool GetPlaygroupMember(int32_t, cPlaygroupMember&, PlaygroupId) override { return false; }
    void SetPlaygroupAttribute(const char*, const char*, PlaygroupId) override {}
    const char* GetPlaygroupAttribute(const char*, PlaygroupId) override { return nullptr; }
    bool IsPlaygroupLeader(PlaygroupId) override { return false; }
    void KickPlaygroupMember(uint64_t, int32_t, PlaygroupId) override {}
    bool CreateGame(const cGameCreateRequest& request, int32_t gameType, bool matchmake, bool flag) override;
    void CancelCreate() override;
    void SetUserTeam(uint64_t, uint64_t) override {}
    void EnterLobbyChat() override {}
    void LeaveLobbyChat() override {}

    // cOnlinePlatform.
    const char* GetPersonaName(int64_t userId) const override;
    void CancelMatchmaking() override {}
    uint32_t GetPresenceStatus() const override { return mPresenceStatus; }
    void SetPresenceStatus(uint32_t status) override { mPresenceStatus = status; }
    void SetPartySize(uint32_t) override {}
    void SetExperience(uint32_t) override {}
    void SetChainProgression(uint32_t) override {}
    bool GetStayInParty() const override { return false; }
    void ShowErrorDialog(uint32_t, uint32_t) override {}

    // ILoginService.
    void Login(const std::string& name, const std::string& password) override;
    void RestartLogin() override;
    void AcceptTermsOfService() override;

private:
    // Varda::LoginManagerListener.
    void onLoginRequired() override;
    void onTosRequired(const char* terms, const char* privacy) override;
    void onCreateAccountRequired(const Varda::Authentication::CreateAccountParameters&) override;
    void onCreateAccountPreparationFailed(uint32_t error) override { ShowCodedError(error); }
    void onCreateAccountFailed(uint32_t error, const Varda::Authentication::FieldValidateErrorList* fields) override;
    void onLoginFailure(uint32_t error) override { ShowCodedError(error); }
    void onSelectPersona(const PersonaList& personas) override;
    void onCreatePersonaFailed(uint32_t error) override { ShowCodedError(error); }
    void onLoginPersonaFailed(uint32_t error) override { ShowCodedError(error); }
    // Varda::VardaStateEventHandler: the connection and the user's sign-in.
    void onStateChange(Varda::StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                       uint32_t reason) override;

    Varda::LoginManager* Manager() const;
    uint32_t State() const;
    // "%08X : %s": the code and the online service's name for it.
    void ShowCodedError(uint32_t error);
    void ShowError(const std::string& text);
    void PostConnectionReady();

    Varda::VardaHub* mHub = nullptr;
    Zo::Messaging::MessageServer* mMessages = nullptr;
    ILoginUI* mScreen = nullptr;
    int32_t mRefs = 1;
    bool mLoginInProgress = false;
    bool mLoginCompleted = false;
    SignedInHook mSignedInHook = nullptr;
    uint32_t mPresenceStatus = 0;
};

} // namespace nOrvelNet
