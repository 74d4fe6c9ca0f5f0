#pragma once
// cLoginUI: the sign-in screen. A Flash movie on which the player types account name and
// password, ticks "remember account", accepts the terms of service, creates an account, asks
// for a new password and sees news and error texts; beside it two embedded web windows, the
// news window and the registration window, placed on rectangles the movie reports. The online
// platform's login service drives the login through the screen's ILoginUI operations.
//
// The remembered account is the preferences' list "login" with the name as an 8-bit text under
// kRememberedNameProperty; the password is never stored. The typed password lives only in this
// screen, until the login service and the content-sharing client have it: it is wiped once the
// sign-in has been handed on, and at shutdown.
//
// One screen exists at a time; the free functions below act on it. Main thread only.

#include "src/online/ILoginUI.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <string>
#include <vector>

class IWebWindow;

// The e-mail address a registration page reports (slot 0: the text as an owned 8-bit UTF-8
// string).
inline constexpr uint32_t kMessageRegistrationEmail = 0x0B2704C9;
// An error answer of the web API (slot 0: the int32 code).
inline constexpr uint32_t kMessageWebApiError = 0x0B7BB8A0;

class cLoginUI final : public nOrvelNet::ILoginUI, public Zo::Messaging::IHandler
{
public:
    static constexpr const char* kMovieFile = "LoginScreen.swf";
    static constexpr const char* kMovieName = "HarloLoginScreen";
    static constexpr int32_t kMovieDepth = 225;
    static constexpr const char16_t* kLoginListName = u"login";
    static constexpr uint32_t kRememberedNameProperty = 0x040512EF;
    // Pages of the web site by id.
    static constexpr uint32_t kPageRegister = 0x0AC68866;
    static constexpr uint32_t kPagePersona = 0x0B233EE4;
    static constexpr uint32_t kPageFinish = 0x0B233EE5;
    static constexpr uint32_t kPageResetPassword = 0x0AC68867;
    static constexpr uint32_t kPageNews = 0x0ADCF5E7;
    // Localized texts (table, string).
    static constexpr uint32_t kInitTextTable = 0x69E51800;
    static constexpr uint32_t kInitTextString = 0x0B626A8E;
    static constexpr uint32_t kWebErrorTable = 0x22307350;
    static constexpr uint32_t kWebErrorUnavailableString = 0x0B7BB4FA; // code 102
    static constexpr uint32_t kWebErrorString = 0x0B7BB4F9;
    static constexpr int32_t kWebErrorUnavailableCode = 102;

    cLoginUI() = default;
    ~cLoginUI() override;
    cLoginUI(const cLoginUI&) = delete;
    cLoginUI& operator=(const cLoginUI&) = delete;

    // Registers the movie's callbacks, loads the movie and registers for the two messages.
    void Load();
    // Undoes Load, drops both web windows, ends the platform's login and wipes the password.
    void Shutdown();
    // The platform starts its login with this screen; the movie is told it may log in.
    void StartLogin();
    // Once the platform reports the player logged in: the account goes to the content-sharing
    // client, the password is wiped, and the movie is told (once). Then the web windows' step.
    void Update();
    void SetNewsWindowVisible(bool visible);
    // Hides the registration window, shows the news window again and cancels a login in
    // progress.
    void HideRegistrationWindow();
    // Shows or hides the movie and its web windows as the application mode changes (kept
    // hidden while a mode other than the game's is current).
    void SetShownForMode(bool shown);

    // ILoginUI.
    void OnLoginServiceReady(nOrvelNet::ILoginService* service) override;
    void ShowTermsOfService(int32_t a, int32_t b) override;
    void OpenCreateAccountPage() override;
    void ShowPersonaPage(const std::string& token) override;
    void ShowFinishPage(const std::string& token) override;
    void ShowLoginError(const std::u16string& text) override;
    const char* GetMovieName() const override { return kMovieName; }

    // IHandler: kMessageRegistrationEmail and kMessageWebApiError; always false.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // The movie's callbacks, by the name after the instance name and the dot.
    void OnLoadComplete(const std::vector<std::u16string>& values);
    void OnLoginClicked(const std::u16string& name, const std::u16string& password);
    void OnRememberAccountChanged(bool remember) { mRememberAccount = remember; }
    void OnCreateAccountClicked(float left, float top, float right, float bottom);
    void OnForgotPasswordClicked();
    void DisplayNewsWindow(float left, float top, float right, float bottom);
    void DisplayTermsOfService();
    void DisplayPrivacyPolicy();
    void OnAcceptTermsOfService(bool accepted);

    bool IsMovieLoaded() const { return mMovieLoaded; }
    bool IsScreenValid() const { return mScreenValid; }
    bool GetRememberAccount() const { return mRememberAccount; }
    bool IsLoginAnnounced() const { return mLoginAnnounced; }
    const std::string& GetAccountName() const { return mAccountName; }
    // Empty once the password has been handed on or the screen shut down.
    bool HoldsPassword() const { return !mPassword.empty(); }
    IWebWindow* GetNewsWindow() const { return mpNewsWindow; }
    IWebWindow* GetRegistrationWindow() const { return mpRegistrationWindow; }

    // "?regAuthToken=" and the token, percent-encoded.
    static std::string RegistrationQuery(const std::string& token);
    // The address of a legal page for the locale: "http://" host, then the path with the
    // country and the language filled in.
    static std::u16string LegalPageAddress(const char16_t* pathFormat, const std::u16string& host,
                                           const std::u16string& locale);

private:
    void Invoke(const char* method, const std::vector<std::u16string>& arguments = {});
    void ShowRegistrationPage(uint32_t pageId, const std::string& token);
    // Creates the window on the rectangle when the holder is empty, then shows it and loads
    // the page with the query.
    // The window's own visibility, kept for the screen's, and shown only while the screen is.
    void SetWebWindowVisible(IWebWindow* window, bool visible);
    void ShowWebWindow(IWebWindow*& holder, float left, float top, float right, float bottom, uint32_t pageId,
                       const std::string& query);
    void OpenPageInBrowser(uint32_t pageId);
    void OpenLegalPage(const char16_t* pathFormat);
    void RememberAccount(const std::string& name);
    void WipePassword();

    bool mLoaded = false;
    std::u16string mLoaderValue;
    std::u16string mScreenObject;
    bool mScreenValid = false;
    bool mMovieLoaded = false;
    bool mRememberAccount = false;
    bool mLoginAnnounced = false;
    nOrvelNet::ILoginService* mpLoginService = nullptr;
    IWebWindow* mpNewsWindow = nullptr;
    IWebWindow* mpRegistrationWindow = nullptr;
    bool mHandlerRegistered = false;
    // The screen shows while the game's mode is the current one; what each web window would
    // show then.
    bool mShownForMode = true;
    bool mNewsWindowShown = false;
    bool mRegistrationWindowShown = false;
    std::string mAccountName;
    std::string mPassword;
};

// The App property (a bool) that keeps account creation inside the game.
uint32_t InGameRegistrationPropertyId();
// The App property (an 8-bit text) naming the host of the legal pages.
uint32_t LegalSiteHostPropertyId();

// Creates and loads the screen and makes it the current one.
cLoginUI* CreateLoginScreen();
// Clears the current screen, shuts it down and deletes it; then, null or not, logs the end of
// the sign-in screen time.
void DestroyLoginScreen(cLoginUI* screen);
// Null-safe.
void StartLoginOnScreen(cLoginUI* screen);
void UpdateLoginScreen(cLoginUI* screen);
// On the current screen, when there is one.
void SetLoginNewsWindowVisible(bool visible);
void HideLoginRegistrationWindow();
