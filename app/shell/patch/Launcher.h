#pragma once
// The launcher: before the game starts, an 800 x 600 borderless window shows an HTML page
// drawn off-screen by the web view, while the patcher fetches the bootstrap reply and any
// patches. The page shows progress, patch notes and messages and offers a play button; it
// calls the program through seven script callbacks, and the program calls page functions by
// name. Every text put into a page call is escaped as a script string literal, so status,
// bootstrap and localized texts reach the page as they are and never run as script.
//
// One launcher is current at a time. RunLoop answers whether the player chose to play.
// Without a bootstrap reply the page would never show: after kBootstrapWaitMs the built-in
// page is shown anyway, with play disabled.
//
// The page is a cWebView of its own (800 x 600, not shown as a texture): each pass ticks it
// and copies the rectangle that changed into the surface, rows bottom-up. Without the web
// engine library the launcher does not open (IsWebEngineMissing) and the game starts
// without it. SIGINT and SIGTERM during RunLauncher end the launcher as a close does.

#include "app/shell/patch/Patcher.h"

#include "compat/win32/windows.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CommandLine;
class cWebView;

// Pumps a few launcher passes from inside a long operation.
inline constexpr uint32_t kMsgLauncherPump = 0x977FF66Du;

enum class eLauncherResult
{
    kPlay,        // the player pressed play
    kClose,       // the player closed the launcher (or the patcher restarted the program)
    kUnavailable, // no web service, content-sharing client or message server: no launcher
};

// Runs the launcher for the application main when the web service, the content-sharing
// client (App service table) and a message server exist.
eLauncherResult RunLauncher(const CommandLine& commandLine);

class cLauncher : public Zo::Messaging::IHandler
{
public:
    static constexpr int32_t kWidth = 800;
    static constexpr int32_t kHeight = 600;
    // The top strip that drags the window: 0 <= x <= 725, 0 <= y <= 33.
    static constexpr int32_t kCaptionRight = 725;
    static constexpr int32_t kCaptionBottom = 33;
    static constexpr uint32_t kBootstrapWaitMs = 20000;
    static constexpr const char* kBuiltInPage = "game:///UI/XHTML/Tarn/PatcherUI/Patcher.html";
    static constexpr const char16_t* kClassName = u"QuillmoorLauncher";

    // Bootstrap flags.
    static constexpr uint32_t kFlagHoldPlay = 1;
    static constexpr uint32_t kFlagTextIsAddress = 2;
    static constexpr uint32_t kFlagStickyText = 4;
    static constexpr uint32_t kFlagCtrlPReleases = 8;

    explicit cLauncher(Patcher::Setup patcherSetup);
    ~cLauncher() override;
    cLauncher(const cLauncher&) = delete;
    cLauncher& operator=(const cLauncher&) = delete;

    static cLauncher* GetCurrent();

    // Creates the patcher and the web view and registers for the three messages; false when
    // there is no message server or the web view cannot start (IsWebEngineMissing).
    bool Open();
    // true when the player chose to play.
    bool RunLoop();
    void Close();
    // One pass: messages, the page, the patcher's state, progress and texts; false when
    // the patcher has restarted the program.
    bool Step();

    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    // A page call of one of the seven callbacks (texts of its arguments); true when the call
    // answers, with its answer in result.
    bool OnScriptCall(const std::string& name, const std::vector<std::u16string>& arguments, std::u16string& result);
    static LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Patcher* GetPatcher() const { return mPatcher.get(); }
    cWebView* GetWebView() const { return mWebView; }
    bool IsWebEngineMissing() const { return mWebEngineMissing; }
    HWND GetWindow() const { return mWindow; }
    int32_t GetPlayResult() const { return mPlayResult; }
    bool IsPagePending() const { return mPagePending; }
    bool IsPlayEnabled() const { return mPlayEnabled; }
    const std::vector<uint32_t>& GetSurface() const { return mSurface; }

    // The text as the body of a double-quoted script string literal.
    static std::string ScriptString(const std::u16string& text);
    static std::string ScriptString(const std::string& utf8);

private:
    class ScriptBridge;

    void ShowPage();
    void CallPage(const std::string& text);
    void PagePass(bool& stop);
    std::u16string LocaleString(const std::u16string& key) const;

    Patcher::Setup mPatcherSetup;
    std::unique_ptr<Patcher> mPatcher;
    cWebView* mWebView = nullptr;
    std::unique_ptr<ScriptBridge> mScriptBridge;
    bool mWebEngineMissing = false;
    HWND mWindow = nullptr;
    std::vector<uint32_t> mSurface;
    Zo::Messaging::MessageServer* mServer = nullptr;
    bool mHandlersRegistered = false;
    int32_t mPlayResult = 0;
    bool mPagePending = false;
    bool mPageShown = false;
    float mLastProgress = 0.0f;
    uint32_t mStatusHash = 0;
    bool mStatusSent = false;
    std::string mBootstrapText;
    uint32_t mBootstrapFlags = 0;
    bool mPlayEnabled = false;
    uint32_t mOpenedAt = 0;
};
