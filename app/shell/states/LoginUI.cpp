/*
 * Runs the sign-in screen between a Flash movie, the online platform's login service and two
 * embedded web windows. CreateLoginScreen loads the movie and registers its callbacks, whose text
 * arguments are turned into bools, numbers and strings before they reach the screen's methods.
 * StartLogin hands the screen to the platform, and OnLoginServiceReady stores the service that
 * OnLoginClicked later needs. Update then watches for the finished login, passes the account on
 * and wipes the password. Output to the movie goes through Invoke, which drops calls until
 * OnLoadComplete has found a valid screen object. DestroyLoginScreen undoes it all.
 */
#include "app/shell/states/LoginUI.h"

#include "app/resources/AppDatabases.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/resources/PropertyGroupStore.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/shell/AppFramework.h"
#include "app/shell/AppMessages.h"
#include "app/shell/TrundleMode.h"
#include "app/script/modes/AppModeManager.h"
#include "app/kernel/AppLog.h"
#include "app/shell/patch/IPatchServices.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "src/online/IOnlinePlatform.h"
#include "ui/flash/IGameUI.h"
#include "web/IWebServices.h"
#include "web/IWebWindow.h"

#include "AxlNetwork/AxlInternet/URIParser.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/Locale.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <cmath>
#include <limits>
#include <string.h>

namespace {

constexpr const char* kTimeStartEvent = "TARN_local_UI_TIME_START";
constexpr const char* kTimeStopEvent = "TARN_local_UI_TIME_STOP";
constexpr const char* kLoginTimer = "TARN_UI_TIME_LOGIN";
constexpr const char* kWebWindowClass = "WebWindow";
// The first %s takes the country and the second the language. LegalPageAddress fills them by
// search and replace, not by a printf call, so a new path must keep that order.
constexpr const char16_t* kTermsPath = u"/legalapp/WEBTERMS/%s/%s/PC/Quillmoor";
constexpr const char16_t* kPrivacyPath = u"/legalapp/WEBPRIVACY/%s/%s/PC/Quillmoor";

// Borrowed pointer for the free functions that take no screen argument. CreateLoginScreen sets it
// and DestroyLoginScreen clears it; the caller of CreateLoginScreen holds the screen and must give
// it back for deletion.
cLoginUI* gCurrentScreen = nullptr;

nOrvelNet::IOnlinePlatform* Platform()
{
    return gNeighbourServices.mOnlinePlatform;
}

// Looked up anew at each use and null when there is no game UI, so callers test the result before
// using it.
IFlashUI* FlashUI()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetFlashUI() : nullptr;
}

// Without web services or telemetry the event is dropped silently; logging must not hold up the
// sign-in.
void LogTelemetry(const char* name, const char* data)
{
    IWebServices* web = gNeighbourServices.mWebServices;
    if (ITelemetry* telemetry = web ? web->GetTelemetry() : nullptr)
        telemetry->LogEventWithData(name, data);
}

bool FindPageAddress(uint32_t pageId, std::string& address)
{
    IWebServices* web = gNeighbourServices.mWebServices;
    // Cleared before the lookup, so without web services the caller is left with an empty address
    // and not with an earlier one.
    address.clear();
    return web && web->FindWebPageAddress(pageId, address);
}

// The caller supplies the string object because the returned pointer comes from it: the object has
// to stay alive, and not be set again, while the pointer is in use.
const char16_t* LocalizedText(cLocalizedAssetString& text, uint32_t table, uint32_t id)
{
    text.Set(table, id);
    return text.GetText();
}

// A movie number as a window size: whole pixels, 0 for values that are not finite.
int32_t RoundToInt(float value)
{
    // lround has no defined result for NaN or infinity, so these are sorted out before the call.
    if (!std::isfinite(value))
        return 0;
    // Halves round away from zero: 639.5 becomes 640 and -0.5 becomes -1.
    const double rounded = std::lround(double(value));
    if (rounded <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (rounded >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(rounded);
}

// A missing argument reads as 0, so a movie that passes too few numbers gives a zero edge instead
// of a read past the end of the vector.
float Number(const std::vector<std::u16string>& values, size_t index)
{
    return index < values.size() ? float(Zo::StdC::Atof16(values[index].c_str())) : 0.0f;
}

// The comparison is exact: "true" and "1" count as set, while "True", an empty text or a missing
// argument count as not set.
bool Flag(const std::vector<std::u16string>& values, size_t index)
{
    return index < values.size() && (values[index] == u"true" || values[index] == u"1");
}

const std::u16string& Text(const std::vector<std::u16string>& values, size_t index)
{
    // Static because the function returns a reference: the empty text has to outlive the call. A
    // reference to a present argument is good for as long as the caller's vector.
    static const std::u16string kEmpty;
    return index < values.size() ? values[index] : kEmpty;
}

void Wipe(std::string& text)
{
    // The bytes are overwritten before clear(), which sets the size to 0 and would leave the
    // characters in the buffer. explicit_bzero is used since a plain memset on memory that is not
    // read again may be optimized away.
    if (!text.empty())
        explicit_bzero(text.data(), text.size());
    text.clear();
}

// The movie's callbacks: (name after the instance name, function).
struct CallbackEntry
{
    const char* mName;
    FlashCallback mFunction;
};

// The pointer must have been turned into void* from a cLoginUI*, as Load does by passing this. The
// class has two bases, so a void* made from a base pointer could hold another address and the cast
// back would be wrong.
cLoginUI* Screen(void* target)
{
    return static_cast<cLoginUI*>(target);
}

// Load registers from this table and Shutdown unregisters from it, so an entry added here is
// covered on both sides. The functions unpack the movie's positional texts; a changed argument
// order in the movie has to be followed here.
const CallbackEntry kCallbacks[] = {
    {"OnLoginClicked",
     [](void* t, const std::vector<std::u16string>& v) { Screen(t)->OnLoginClicked(Text(v, 0), Text(v, 1)); }},
    {"OnRememberAccountChanged",
     [](void* t, const std::vector<std::u16string>& v) { Screen(t)->OnRememberAccountChanged(Flag(v, 0)); }},
    {"OnCreateAccountClicked",
     [](void* t, const std::vector<std::u16string>& v) {
         // The four numbers are edges, not a position and a size: ShowWebWindow works out width
         // and height by subtraction.
         Screen(t)->OnCreateAccountClicked(Number(v, 0), Number(v, 1), Number(v, 2), Number(v, 3));
     }},
    {"OnForgotPasswordClicked",
     [](void* t, const std::vector<std::u16string>&) { Screen(t)->OnForgotPasswordClicked(); }},
    {"DisplayNewsWindow",
     [](void* t, const std::vector<std::u16string>& v) {
         Screen(t)->DisplayNewsWindow(Number(v, 0), Number(v, 1), Number(v, 2), Number(v, 3));
     }},
    {"HideRegistrationWindow",
     [](void* t, const std::vector<std::u16string>&) { Screen(t)->HideRegistrationWindow(); }},
    {"DisplayToS", [](void* t, const std::vector<std::u16string>&) { Screen(t)->DisplayTermsOfService(); }},
    {"DisplayPrivacyPolicy", [](void* t, const std::vector<std::u16string>&) { Screen(t)->DisplayPrivacyPolicy(); }},
    {"OnAcceptToS",
     [](void* t, const std::vector<std::u16string>& v) { Screen(t)->OnAcceptTermsOfService(Flag(v, 0)); }},
};

// Builds the full name under which the movie calls back, for example
// "HarloLoginScreen.OnLoginClicked". Registering and unregistering both use it, so the two names
// agree.
std::string CallbackName(const char* name)
{
    return std::string(cLoginUI::kMovieName) + "." + name;
}

} // namespace

// The id is the hash of the property's name, taken with the lower-case option, so upper and lower
// case in the spelling make no difference to the id.
uint32_t InGameRegistrationPropertyId()
{
    return Zo::StdC::FNV1HashString8("inGameRegistration", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

uint32_t LegalSiteHostPropertyId()
{
    return Zo::StdC::FNV1HashString8("legalSiteHost", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

// Covers a screen deleted without an explicit Shutdown. After DestroyLoginScreen, which has
// already called it, the second call finds mLoaded false and goes no further than wiping the
// password.
cLoginUI::~cLoginUI()
{
    Shutdown();
}

void cLoginUI::Load()
{
    // Set before anything else, so that Shutdown does its full work even when there was no Flash
    // UI or message server to register with.
    mLoaded = true;
    if (IFlashUI* flash = FlashUI())
    {
        // The callbacks are in place before the movie is loaded, so the movie finds them as soon
        // as it starts to run.
        for (const CallbackEntry& entry : kCallbacks)
            flash->RegisterCallback(this, CallbackName(entry.mName).c_str(), entry.mFunction);
        flash->LoadMovie(
            kMovieFile, kMovieName, kMovieDepth,
            [](void* t, const std::vector<std::u16string>& v) { Screen(t)->OnLoadComplete(v); }, this);
    }
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
    {
        // The server is given the IHandler part of the screen. Shutdown makes the same cast, so
        // the pointer it removes equals the one added here.
        auto* handler = static_cast<Zo::Messaging::IHandler*>(this);
        server->AddHandler(handler, kMessageRegistrationEmail);
        server->AddHandler(handler, kMessageWebApiError);
        server->AddHandler(handler, kMsgAppModeChanging);
        mHandlerRegistered = true;
    }
    // Made while another mode is current (the game's states run under the editor's frames
    // too): hidden until the game's mode comes.
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    // Without a mode manager the screen stays shown, which is the initial value of mShownForMode.
    if (modes && modes->GetCurrentModeId() != kTrundleModeId)
        SetShownForMode(false);
}

void cLoginUI::Shutdown()
{
    // Ahead of the mLoaded test, so the password is wiped even on a screen that was never loaded
    // or is already shut down.
    WipePassword();
    if (!mLoaded)
        return;
    mLoaded = false;
    if (mHandlerRegistered)
    {
        if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        {
            auto* handler = static_cast<Zo::Messaging::IHandler*>(this);
            server->RemoveHandler(handler, kMessageRegistrationEmail, Zo::Messaging::kPriorityAny);
            server->RemoveHandler(handler, kMessageWebApiError, Zo::Messaging::kPriorityAny);
            server->RemoveHandler(handler, kMsgAppModeChanging, Zo::Messaging::kPriorityAny);
        }
        mHandlerRegistered = false;
    }
    // Going through the addresses of the members lets the loop reset the pointers themselves; a
    // stale one would make ShowWebWindow reuse a released window. The window is taken off the root
    // before the screen gives up its reference.
    for (IWebWindow** holder : {&mpNewsWindow, &mpRegistrationWindow})
    {
        if (*holder)
        {
            (*holder)->RemoveFromRoot();
            (*holder)->Release();
            *holder = nullptr;
        }
    }
    if (nOrvelNet::IOnlinePlatform* platform = Platform())
        platform->EndLogin();
    // The service is borrowed from the platform, so it is forgotten here and not released. With
    // the pointer null, a late OnLoginClicked or ShowLoginError does not call into it.
    mpLoginService = nullptr;
    mRememberAccount = false;
    mLoginAnnounced = false;
    mAccountName.clear();
    if (IFlashUI* flash = FlashUI())
    {
        for (const CallbackEntry& entry : kCallbacks)
            flash->UnregisterCallback(CallbackName(entry.mName).c_str());
        flash->UnloadMovie(kMovieName);
    }
    mMovieLoaded = false;
    mLoaderValue.clear();
    mScreenObject.clear();
    mScreenValid = false;
}

// Calls made before the movie has reported a valid screen object are lost, not queued. Whatever
// the movie must know at its start therefore has to be sent from OnLoadComplete.
void cLoginUI::Invoke(const char* method, const std::vector<std::u16string>& arguments)
{
    if (!mScreenValid)
        return;
    if (IFlashUI* flash = FlashUI())
        flash->Invoke(kMovieName, method, arguments);
}

void cLoginUI::OnLoadComplete(const std::vector<std::u16string>& values)
{
    mLoaderValue = Text(values, 0);
    mScreenObject = Text(values, 1);
    // Flash passes a missing object as the text "undefined" or "null". With {"x", "undefined"}, or
    // with fewer than two values, the screen is loaded but not valid, and Invoke stays silent. The
    // flag has to be set before the InitData call below, which depends on it.
    mScreenValid = values.size() > 1 && mScreenObject != u"undefined" && mScreenObject != u"null";
    mMovieLoaded = true;
    cLocalizedAssetString text;
    Invoke("InitData", {LocalizedText(text, kInitTextTable, kInitTextString)});
    nOrvelNet::IOnlinePlatform* platform = Platform();
    // Makes up for a StartLogin that came before the movie was ready and so could not tell it: if
    // the platform is connected by now, the movie learns here that it may log in.
    if (platform && platform->IsConnected())
        Invoke("SetReadyForLogin", {u"true"});
}

void cLoginUI::StartLogin()
{
    if (nOrvelNet::IOnlinePlatform* platform = Platform())
        platform->StartLogin(this);
    // Before the movie has loaded there is nobody to tell; OnLoadComplete sends the same call
    // then.
    if (mMovieLoaded)
        Invoke("SetReadyForLogin", {u"true"});
}

void cLoginUI::Update()
{
    nOrvelNet::IOnlinePlatform* platform = Platform();
    // mLoginAnnounced keeps this block to one run per login, since IsLoggedIn stays true on later
    // updates. Shutdown resets the flag.
    if (platform && platform->IsLoggedIn() && !mLoginAnnounced)
    {
        // Has to come before WipePassword, which empties the text passed here. Without a sharing
        // client the password is wiped all the same.
        if (auto* sharing = static_cast<ISeedvaultClient*>(GetSeedvaultClient()))
            sharing->SetAccount(mAccountName, mPassword);
        WipePassword();
        mLoginAnnounced = true;
        Invoke("OnLoginSuccessful");
    }
    if (mpNewsWindow)
        mpNewsWindow->Update();
    if (mpRegistrationWindow)
        mpRegistrationWindow->Update();
}

// The windows' own flags are left untouched, so returning to the game's mode restores what was
// there: a news window hidden behind the registration page stays hidden, and the registration
// window comes back.
void cLoginUI::SetShownForMode(bool shown)
{
    if (shown == mShownForMode)
        return;
    mShownForMode = shown;
    if (IFlashUI* flash = FlashUI())
        flash->SetMovieVisible(kMovieName, shown);
    if (mpNewsWindow)
        mpNewsWindow->SetVisible(shown && mNewsWindowShown);
    if (mpRegistrationWindow)
        mpRegistrationWindow->SetVisible(shown && mRegistrationWindowShown);
}

void cLoginUI::SetWebWindowVisible(IWebWindow* window, bool visible)
{
    (window == mpNewsWindow ? mNewsWindowShown : mRegistrationWindowShown) = visible;
    // The flag is chosen above by comparing with mpNewsWindow, so a new window has to be in its
    // holder before this method is called. While another mode is current the wish is just
    // recorded, and SetShownForMode applies it later.
    if (window)
        window->SetVisible(visible && mShownForMode);
}

void cLoginUI::SetNewsWindowVisible(bool visible)
{
    SetWebWindowVisible(mpNewsWindow, visible);
}

// Reached from the movie's callback, from the registration e-mail message and from
// HideLoginRegistrationWindow. It can run with no registration window open, and then it still
// brings back the news window and cancels a running login.
void cLoginUI::HideRegistrationWindow()
{
    SetWebWindowVisible(mpRegistrationWindow, false);
    SetWebWindowVisible(mpNewsWindow, true);
    nOrvelNet::IOnlinePlatform* platform = Platform();
    if (platform && platform->IsLoginInProgress())
        platform->CancelLogin();
}

void cLoginUI::OnLoginServiceReady(nOrvelNet::ILoginService* service)
{
    mpLoginService = service;
    // Starts the login timer that DestroyLoginScreen stops.
    LogTelemetry(kTimeStartEvent, kLoginTimer);
    std::string rememberedName;
    cPropertyList* list = nullptr;
    IPropertyManager* properties = GetPropertyManager();
    if (properties && properties->GetPropertyList(PropertyListInstanceOfName(kLoginListName), kAppDatabasePreferences,
                                                  list) &&
        list)
    {
        // The presence of the list is what counts as "remember": the box is ticked even if the
        // name inside cannot be read, in which case the field is filled with an empty text.
        mRememberAccount = true;
        Invoke("CheckRememberAccount");
        if (!cPropertyList::GetString8(list, kRememberedNameProperty, rememberedName))
            rememberedName.clear();
        // Gives back the reference obtained from GetPropertyList.
        list->Release();
    }
    Invoke("FillSavedLoginCredentials", {ConvertToString16FromString8(rememberedName), u""});
}

// Both numbers of the interface are ignored; the movie has a single dialog for the terms.
void cLoginUI::ShowTermsOfService(int32_t, int32_t)
{
    Invoke("ShowToSDialog");
}

void cLoginUI::OpenCreateAccountPage()
{
    OpenPageInBrowser(kPageRegister);
}

void cLoginUI::ShowPersonaPage(const std::string& token)
{
    ShowRegistrationPage(kPagePersona, token);
}

void cLoginUI::ShowFinishPage(const std::string& token)
{
    ShowRegistrationPage(kPageFinish, token);
}

void cLoginUI::ShowLoginError(const std::u16string& text)
{
    // The text goes out first, then the service is asked to restart, so the player can read the
    // error and try again.
    Invoke("DisplayError", {text});
    if (mpLoginService)
        mpLoginService->RestartLogin();
}

// The message is cast to the basic class and may come out null. A mode change without a readable
// mode then hides the screen, a missing e-mail fills nothing in but still closes the registration
// window, and a missing error code counts as 0.
bool cLoginUI::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
    if (messageId == kMsgAppModeChanging)
    {
        // The screen belongs to the game's mode: another mode (the editor, entered from the
        // console) draws its own view, which the screen would cover.
        SetShownForMode(basic && basic->GetUInt32(0) == kTrundleModeId);
    }
    else if (messageId == kMessageRegistrationEmail)
    {
        const char* email = basic ? basic->GetStringParam(0) : nullptr;
        if (email)
            Invoke("FillSavedLoginCredentials", {ConvertToString16(email), u"", u"true"});
        HideRegistrationWindow();
    }
    else if (messageId == kMessageWebApiError)
    {
        const int32_t code = basic ? basic->GetInt32(0) : 0;
        nOrvelNet::IOnlinePlatform* platform = Platform();
        // A login under way is cancelled; otherwise the player may already be signed in, so the
        // game client signs out. One of the two runs, not both.
        if (platform && platform->IsLoginInProgress())
            platform->CancelLogin();
        else if (IGameClient* client = gNeighbourServices.mGameClient)
            client->SignOut();
        cLocalizedAssetString text;
        // Code 102 selects the "unavailable" text, and other codes, 0 included, the general one.
        const uint32_t id = code == kWebErrorUnavailableCode ? kWebErrorUnavailableString : kWebErrorString;
        Invoke("DisplayError", {LocalizedText(text, kWebErrorTable, id)});
    }
    return false;
}

void cLoginUI::OnLoginClicked(const std::u16string& name, const std::u16string& password)
{
    // Until OnLoginServiceReady has supplied the service there is nobody to log in with, so the
    // click is ignored and nothing is remembered or forgotten.
    if (!mpLoginService)
        return;
    std::string typedName = ConvertToString8FromString16(name);
    std::string typedPassword = ConvertToString8FromString16(password);
    if (mRememberAccount)
    {
        RememberAccount(typedName);
    }
    else
    {
        if (IPropertyGroupStore* store = FindPropertyGroupStore(kAppDatabasePreferences))
            store->RemoveList(kLoginListName);
        // Forgotten for the rest of the run too, not only in the store.
        cPropertyList* list = nullptr;
        auto* properties = dynamic_cast<cPropertyManager*>(GetPropertyManager());
        if (properties &&
            properties->GetPropertyList(PropertyListInstanceOfName(kLoginListName), kAppDatabasePreferences, list))
        {
            properties->RemovePropertyList(list);
            list->Release();
        }
    }
    // The old password is overwritten before the new one is assigned. A longer text could make the
    // string move to a new buffer and leave the old characters behind in the freed one.
    WipePassword();
    mAccountName = typedName;
    mPassword = typedPassword;
    Wipe(typedPassword);
    // mPassword stays filled after this call, because Update still has to hand it to the sharing
    // client once the login is through.
    mpLoginService->Login(mAccountName, mPassword);
}

// Changes the registered "login" list in place, or builds a new one, then writes it to the
// preferences. A failed write is logged and does not stop the login: the name is then remembered
// for this run.
void cLoginUI::RememberAccount(const std::string& name)
{
    const uint32_t instance = PropertyListInstanceOfName(kLoginListName);
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    const bool registered =
        properties && properties->GetPropertyList(instance, kAppDatabasePreferences, list) && list;
    if (!registered)
    {
        list = new cPropertyList;
        // Gives the new list one reference of ours, matching the one GetPropertyList hands out for
        // a registered list, so the single Release at the end fits both cases.
        list->AddRef();
    }
    ZoVariant value;
    value.SetString8(&name);
    list->SetProperty(kRememberedNameProperty, value);
    if (IPropertyGroupStore* store = FindPropertyGroupStore(kAppDatabasePreferences))
    {
        if (!store->WriteList(*list, kLoginListName))
            AppLog("sign-in: the remembered account could not be stored");
        // A registered list already carries the new name. A new one must be handed to the manager,
        // or OnLoginServiceReady would not find it when the screen is opened again in the same
        // run.
        if (!registered)
            if (auto* manager = dynamic_cast<cPropertyManager*>(properties))
                manager->SetPropertyList(list, instance, kAppDatabasePreferences);
    }
    list->Release();
}

void cLoginUI::OnCreateAccountClicked(float left, float top, float right, float bottom)
{
    // The property decides between the external browser and the registration window; the rectangle
    // matters for the window alone.
    if (!AppPropertyList().GetBool(InGameRegistrationPropertyId()))
    {
        OpenCreateAccountPage();
        return;
    }
    ShowWebWindow(mpRegistrationWindow, left, top, right, bottom, kPageRegister, std::string());
    // The registration window takes the place of the news window, and HideRegistrationWindow swaps
    // them back.
    SetNewsWindowVisible(false);
}

void cLoginUI::OnForgotPasswordClicked()
{
    OpenPageInBrowser(kPageResetPassword);
}

void cLoginUI::DisplayNewsWindow(float left, float top, float right, float bottom)
{
    ShowWebWindow(mpNewsWindow, left, top, right, bottom, kPageNews, std::string());
}

void cLoginUI::DisplayTermsOfService()
{
    OpenLegalPage(kTermsPath);
}

void cLoginUI::DisplayPrivacyPolicy()
{
    OpenLegalPage(kPrivacyPath);
}

// Refusing the terms cancels the login, while accepting lets the service go on.
void cLoginUI::OnAcceptTermsOfService(bool accepted)
{
    if (accepted)
    {
        if (mpLoginService)
            mpLoginService->AcceptTermsOfService();
    }
    else if (nOrvelNet::IOnlinePlatform* platform = Platform())
    {
        platform->CancelLogin();
    }
}

void cLoginUI::ShowRegistrationPage(uint32_t pageId, const std::string& token)
{
    // The movie is asked below for the window's rectangle, which needs a valid screen object.
    if (!mScreenValid)
        return;
    std::vector<double> rectangle;
    IFlashUI* flash = FlashUI();
    if (flash)
        flash->InvokeForNumbers(kMovieName, "ShowRegistrationWindow", {"left", "top", "right", "bottom"}, rectangle);
    // Guarantees four numbers for the indexing below. Without a Flash UI, or with a short answer,
    // the missing edges are 0.
    rectangle.resize(4, 0.0);
    ShowWebWindow(mpRegistrationWindow, float(rectangle[0]), float(rectangle[1]), float(rectangle[2]),
                  float(rectangle[3]), pageId, RegistrationQuery(token));
    SetNewsWindowVisible(false);
}

void cLoginUI::ShowWebWindow(IWebWindow*& holder, float left, float top, float right, float bottom, uint32_t pageId,
                             const std::string& query)
{
    if (!holder)
    {
        // The rectangle is used when the window is created, for example left 100 and right 740 for
        // a width of 640. Later calls reuse the window at its old size and place and load another
        // page into it.
        if (IGameUI* ui = gNeighbourServices.mGameUI)
            holder = ui->CreateWebWindow(kWebWindowClass, RoundToInt(right - left), RoundToInt(bottom - top));
        if (holder)
            holder->SetPosition(left, top);
    }
    if (!holder)
        return;
    SetWebWindowVisible(holder, true);
    std::string address;
    FindPageAddress(pageId, address);
    address += query;
    holder->Navigate(address.c_str());
}

void cLoginUI::OpenPageInBrowser(uint32_t pageId)
{
    std::string address;
    auto* framework = static_cast<cAppFramework*>(GetAppFramework());
    // The page needs both an address and the framework that opens it; if either is missing, the
    // failure is logged and the player stays on the screen.
    if (!FindPageAddress(pageId, address) || !framework)
    {
        AppLog("sign-in: web page %08x not opened", pageId);
        return;
    }
    framework->OpenURLWide(ConvertToString16FromString8(address).c_str());
}

void cLoginUI::OpenLegalPage(const char16_t* pathFormat)
{
    std::string host;
    auto* framework = static_cast<cAppFramework*>(GetAppFramework());
    if (!cPropertyList::GetString8(&AppPropertyList(), LegalSiteHostPropertyId(), host) || host.empty() ||
        !framework)
    {
        AppLog("sign-in: no host for the legal pages, page not opened");
        return;
    }
    std::u16string locale;
    // A cleared locale makes LegalPageAddress fall back to "us" and "en", so the page still opens
    // when the system gives no locale.
    if (!Zo::StdC::GetLocaleInfo16(Zo::StdC::kLocaleInfoLocaleName, 0, locale))
        locale.clear();
    framework->OpenURLWide(LegalPageAddress(pathFormat, ConvertToString16FromString8(host), locale).c_str());
}

// Works in two passes, the general encoding and then the plus signs: an encoded text of "a+b"
// gives "?regAuthToken=a%2Bb". ShowWebWindow appends the result to the page's address.
std::string cLoginUI::RegistrationQuery(const std::string& token)
{
    std::string encoded;
    URIParser::URLEncode(token, encoded);
    // A "+" left in a query reads as a blank.
    std::string query = "?regAuthToken=";
    for (const char c : encoded)
    {
        if (c == '+')
            query += "%2B";
        else
            query += c;
    }
    return query;
}

// Takes the language from the first two characters and the country from the fourth and fifth.
// "de-AT" turns the terms path into /legalapp/WEBTERMS/AT/de/PC/Quillmoor; a bare "fr" serves as
// both country and language; an empty locale gives us and en.
std::u16string cLoginUI::LegalPageAddress(const char16_t* pathFormat, const std::u16string& host,
                                          const std::u16string& locale)
{
    const std::u16string language = locale.size() < 2 ? u"en" : locale.substr(0, 2);
    std::u16string country = u"us";
    if (locale.size() >= 5)
        country = locale.substr(3, 2);
    else if (locale.size() >= 2)
        country = locale.substr(0, 2);
    std::u16string path = pathFormat;
    const std::u16string values[2] = {country, language};
    size_t at = 0;
    for (const std::u16string& value : values)
    {
        at = path.find(u"%s", at);
        if (at == std::u16string::npos)
            break;
        path.replace(at, 2, value);
        // The search goes on behind the inserted value, so text that came from the locale is not
        // itself taken for a placeholder.
        at += value.size();
    }
    return u"http://" + host + path;
}

void cLoginUI::WipePassword()
{
    Wipe(mPassword);
}

cLoginUI* CreateLoginScreen()
{
    auto* screen = new cLoginUI;
    screen->Load();
    gCurrentScreen = screen;
    return screen;
}

void DestroyLoginScreen(cLoginUI* screen)
{
    // Cleared before the deletion, so the free functions cannot reach a dead screen. The
    // comparison keeps a newer current screen in place when an older one is destroyed.
    if (gCurrentScreen == screen)
        gCurrentScreen = nullptr;
    if (screen)
    {
        screen->Shutdown();
        delete screen;
    }
    LogTelemetry(kTimeStopEvent, kLoginTimer);
}

void StartLoginOnScreen(cLoginUI* screen)
{
    if (screen)
        screen->StartLogin();
}

void UpdateLoginScreen(cLoginUI* screen)
{
    if (screen)
        screen->Update();
}

void SetLoginNewsWindowVisible(bool visible)
{
    if (gCurrentScreen)
        gCurrentScreen->SetNewsWindowVisible(visible);
}

void HideLoginRegistrationWindow()
{
    if (!gCurrentScreen)
        return;
    // Invoke is private to the screen, so this function talks to the movie directly and has to
    // test the valid flag itself. The movie is told first, then the screen hides its web window.
    if (gCurrentScreen->IsScreenValid())
        if (IFlashUI* flash = FlashUI())
            flash->Invoke(cLoginUI::kMovieName, "HideRegistrationWindow", {});
    gCurrentScreen->HideRegistrationWindow();
}
