/*
 * Connects the SDK's login manager with a sign-in screen for a single local user. StartLogin
 * stores the screen and starts the SDK; the SDK's callbacks then open pages or show errors on that
 * screen, and the screen answers through Login, AcceptTermsOfService or RestartLogin, which lead
 * back to the login manager. The login is complete once the change to AUTHENTICATED arrives while
 * a login is in progress, and the user id and session key are withheld until then. Two flags, in
 * progress and completed, carry this state between the calls and the callbacks.
 */
#include "src/online/OnlinePlatformVarda.h"

#include "app/kernel/AppLog.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/VardaSDK/include/VardaSDK/AuthenticationTypes.h"
#include "Core/VardaSDK/include/VardaSDK/ConnectionManager.h"
#include "Core/VardaSDK/include/VardaSDK/TdfEnumMap.h"
#include "Core/VardaSDK/include/VardaSDK/LoginManager.h"
#include "Core/VardaSDK/include/VardaSDK/User.h"
#include "Core/VardaSDK/include/VardaSDK/UserManager.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"

#include <cstdio>

namespace nOrvelNet {

namespace {

// The listener registration and the state and login manager lookups all use this index, and
// onStateChange ignores events for other users.
constexpr uint32_t kUserIndex = 0;
// The account-creation error that comes with a list of rejected fields.
constexpr uint32_t kErrorFieldsRejected = 0x150001;

// Text beyond 511 characters is cut off, still terminated. The values pass through C variable
// arguments, so strings must come as char pointers and types must match the format.
std::string Format(const char* format, auto... values)
{
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

} // namespace

cOnlinePlatformVarda::cOnlinePlatformVarda(Varda::VardaHub* hub, Zo::Messaging::MessageServer* messages)
    : mHub(hub), mMessages(messages)
{
    // Without a hub nothing is registered, and the destructor returns early on the same test.
    if (!mHub)
        return;
    mHub->addUserStateListener(kUserIndex, this);
    if (Varda::LoginManager* manager = Manager())
        manager->addLoginListener(this);
}

cOnlinePlatformVarda::~cOnlinePlatformVarda()
{
    // The hub must still be alive here, since both listeners are removed through it. Leaving them
    // registered would let the SDK call a destroyed object.
    if (!mHub)
        return;
    if (Varda::LoginManager* manager = Manager())
        manager->removeLoginListener(this);
    mHub->removeUserStateListener(kUserIndex, this);
}

Varda::LoginManager* cOnlinePlatformVarda::Manager() const
{
    return mHub ? mHub->getLoginManager(kUserIndex) : nullptr;
}

uint32_t cOnlinePlatformVarda::State() const
{
    const Varda::UserState* state = mHub ? mHub->getUserState(kUserIndex) : nullptr;
    // A missing hub or user state reads as UNINITIALIZED, so the methods that compare states need
    // no null check of their own.
    return state ? state->getState() : Varda::UNINITIALIZED;
}

void cOnlinePlatformVarda::Connect()
{
    // Connects only from a state before CONNECT_TRANSITION, so a repeated call while connecting or
    // connected does nothing. Reconnect comes here too and therefore does not drop a standing
    // connection.
    if (mHub && State() < Varda::CONNECT_TRANSITION)
        mHub->getConnectionManager().connect({}, true);
}

bool cOnlinePlatformVarda::IsConnected() const
{
    // Strictly greater: a connection still being made does not count.
    return State() > Varda::CONNECT_TRANSITION;
}

bool cOnlinePlatformVarda::IsLoggedIn()
{
    // The SDK's state alone is not enough. A user authenticated without StartLogin leaves
    // mLoginCompleted false, and the user id and session key stay hidden.
    return State() == Varda::AUTHENTICATED && mLoginCompleted;
}

void cOnlinePlatformVarda::StartLogin(ILoginUI* screen)
{
    mScreen = screen;
    Varda::LoginManager* manager = Manager();
    if (!manager)
    {
        AppLog("online platform: no online service to sign in to");
        return;
    }
    // Both flags are set before startLogin, because onStateChange completes a login only while
    // mLoginInProgress is true. Clearing mLoginCompleted also hides the previous login's key and
    // id until the new one is through.
    mLoginInProgress = true;
    mLoginCompleted = false;
    // The connection may have come before anyone listened for it.
    if (IsConnected())
        PostConnectionReady();
    AppLog("online platform: sign-in started");
    manager->startLogin();
}

void cOnlinePlatformVarda::CancelLogin()
{
    // The SDK is told to cancel only when a login is running. The screen stays stored until
    // EndLogin.
    if (Varda::LoginManager* manager = Manager(); manager && mLoginInProgress)
        manager->cancel();
    mLoginInProgress = false;
}

void cOnlinePlatformVarda::EndLogin()
{
    // Later callbacks find no screen and show nothing. The login flags are untouched, so a login
    // still running can complete after the screen has gone.
    mScreen = nullptr;
}

uint64_t cOnlinePlatformVarda::GetLocalUserId()
{
    Varda::LoginManager* manager = Manager();
    return manager && IsLoggedIn() ? uint64_t(manager->getUserId()) : 0;
}

const char* cOnlinePlatformVarda::GetSessionKey()
{
    Varda::LoginManager* manager = Manager();
    return manager && IsLoggedIn() ? manager->getSession().mSessionKey.c_str() : nullptr;
}

const char* cOnlinePlatformVarda::GetUserName(uint64_t userId)
{
    const Varda::User* user = mHub ? mHub->getUserManager().findUserById(int64_t(userId)) : nullptr;
    // Null for an unknown user, where GetPersonaName returns an empty string for the same lookup.
    return user ? user->getPersonaName() : nullptr;
}

const char* cOnlinePlatformVarda::GetPersonaName(int64_t userId) const
{
    const Varda::User* user = mHub ? mHub->getUserManager().findUserById(userId) : nullptr;
    return user ? user->getPersonaName() : "";
}

uint64_t cOnlinePlatformVarda::FindUserIdByName(const char* name)
{
    const Varda::User* user = mHub && name ? mHub->getUserManager().findUserByName(name) : nullptr;
    return user ? uint64_t(user->getId()) : 0;
}

void cOnlinePlatformVarda::SignOff()
{
    // The flags are cleared first, so IsLoggedIn is false at once, whatever state the SDK still
    // reports. The logout call also covers a sign-in that has only reached
    // AUTHENTICATE_TRANSITION.
    mLoginCompleted = false;
    mLoginInProgress = false;
    if (Varda::LoginManager* manager = Manager(); manager && State() >= Varda::AUTHENTICATE_TRANSITION)
    {
        manager->logout({});
        AppLog("online platform: signed off");
    }
}

void cOnlinePlatformVarda::LeaveGame(int32_t)
{
    AppLog("Error leaving game");
}

bool cOnlinePlatformVarda::JoinGame(uint32_t gameId)
{
    AppLog("Client calls JoinGame with id [%u]", gameId);
    return false;
}

bool cOnlinePlatformVarda::CreateGame(const cGameCreateRequest& request, int32_t gameType, bool, bool)
{
    AppLog("Client calls CreateGame with game type=[0x%08x] difficulty=[%u]", uint32_t(gameType),
           uint32_t(request.mDifficulty));
    return false;
}

void cOnlinePlatformVarda::CancelCreate()
{
    AppLog("Client calls CancelCreate");
}

void cOnlinePlatformVarda::Login(const std::string& name, const std::string& password)
{
    if (Varda::LoginManager* manager = Manager())
        manager->login(name.c_str(), password.c_str(), nullptr, 0);
}

void cOnlinePlatformVarda::RestartLogin()
{
    if (Varda::LoginManager* manager = Manager())
        manager->confirmState();
}

void cOnlinePlatformVarda::AcceptTermsOfService()
{
    if (Varda::LoginManager* manager = Manager())
        manager->acceptTos();
}

void cOnlinePlatformVarda::onLoginRequired()
{
    AppLog("online platform: the online service asks for the account");
    // The platform hands itself over as the login service, through which the screen sends the name
    // and password back.
    if (mScreen)
        mScreen->OnLoginServiceReady(this);
}

void cOnlinePlatformVarda::onTosRequired(const char* terms, const char* privacy)
{
    // The screen is told which of the two documents arrived.
    if (mScreen)
        mScreen->ShowTermsOfService(terms != nullptr, privacy != nullptr);
}

void cOnlinePlatformVarda::onCreateAccountRequired(const Varda::Authentication::CreateAccountParameters&)
{
    if (mScreen)
        mScreen->OpenCreateAccountPage();
}

void cOnlinePlatformVarda::onCreateAccountFailed(uint32_t error,
                                                 const Varda::Authentication::FieldValidateErrorList* fields)
{
    const char* name = mHub ? mHub->getErrorName(error, kUserIndex) : "";
    // The code is printed in decimal here, unlike in ShowCodedError: 0x150001 appears as 1376257.
    std::string text = Format("%s (%i)", name ? name : "", int32_t(error));
    if (error == kErrorFieldsRejected && fields)
        for (size_t i = 0; i < fields->mList.size(); ++i)
        {
            const auto& field = fields->mList[i];
            // A value without a name becomes an empty string, so its line keeps the colon and the
            // rest of the list still shows.
            const char* fieldName = TdfEnumMapOf(field.mField).findByValue(field.mField);
            const char* reason = TdfEnumMapOf(field.mError).findByValue(field.mError);
            text += Format("\n%s : %s", fieldName ? fieldName : "", reason ? reason : "");
        }
    ShowError(text);
}

void cOnlinePlatformVarda::onSelectPersona(const PersonaList& personas)
{
    // The account's first persona signs in.
    Varda::LoginManager* manager = Manager();
    // The size test must come before personas[0] is read below.
    if (!manager || personas.size() == 0)
    {
        ShowError("the account has no persona");
        return;
    }
    manager->loginPersona(personas[0].mDisplayName.c_str());
}

// A state below AUTHENTICATED clears the completed flag but leaves mLoginInProgress set, so the
// intermediate steps of a running login do not end it.
void cOnlinePlatformVarda::onStateChange(Varda::StateObject&, uint32_t userIndex, uint32_t oldState,
                                         uint32_t newState, uint32_t)
{
    if (userIndex != kUserIndex)
        return;
    // Posts when the state crosses CONNECTED from below, even if it skips past it. A step from
    // CONNECTED to AUTHENTICATED posts nothing. StartLogin may post the same message again, so
    // receivers must accept it more than once.
    if (oldState < Varda::CONNECTED && newState >= Varda::CONNECTED)
        PostConnectionReady();
    // Only a login started through the screen completes here.
    if (newState == Varda::AUTHENTICATED && oldState != Varda::AUTHENTICATED && mLoginInProgress)
    {
        // Must be set before the hook runs, because GetSessionKey returns null while
        // mLoginCompleted is false.
        mLoginCompleted = true;
        mLoginInProgress = false;
        const char* persona = Manager() ? Manager()->getPersonaDisplayName() : nullptr;
        AppLog("online platform: logged in as %s", persona ? persona : "");
        if (mSignedInHook && Manager())
            mSignedInHook(GetSessionKey(), persona ? persona : "", Manager()->getAccountId());
    }
    else if (newState < Varda::AUTHENTICATED)
        mLoginCompleted = false;
}

void cOnlinePlatformVarda::ShowCodedError(uint32_t error)
{
    const char* name = mHub ? mHub->getErrorName(error, kUserIndex) : "";
    // Pads the code to eight hexadecimal digits: 0x150001 starts the text as 00150001.
    ShowError(Format("%08X : %s", error, name ? name : ""));
}

void cOnlinePlatformVarda::ShowError(const std::string& text)
{
    // Logged even when no screen is there to show the text.
    AppLog("online platform: sign-in failed: %s", text.c_str());
    if (mScreen)
        mScreen->ShowLoginError(ConvertToString16FromString8(text));
}

void cOnlinePlatformVarda::PostConnectionReady()
{
    // A server given at construction wins. Otherwise the global one is looked up at each call, so
    // it may come into being after this object.
    Zo::Messaging::MessageServer* server = mMessages ? mMessages : Zo::Messaging::GetMessageServer();
    if (server)
        server->Post(kMessageOnlineConnectionReady, new OV::MessageBasicRC(kMessageOnlineConnectionReady), 0);
}

} // namespace nOrvelNet
