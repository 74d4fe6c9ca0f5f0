#pragma once
// The UI side of East-Asian text input. The input-method server of the shell hooks the main
// window's input-method messages and republishes them on the message bus; IMEProxy listens,
// keeps the input method open only while a text control has the keyboard focus, and shows the
// game's own composition window (WinComposition) at the caret of the focused control and the
// candidate list (IMECandidateList) beside it. The system's own windows are never shown.
//
// The UI root calls IMESetUp at its set-up, IMEUpdate every frame before the window manager's
// update and IMEShutDown at its shutdown. Main thread only.

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <string_view>

class InputMethod;
namespace Zo::AxlWin {
class WindowManager;
}

namespace OV::UI {

class WinComposition;
class IMECandidateList;

// The bus messages the proxy and its windows hear besides those of the server
// (app/shell/window/ime/ImeMessage.h). The caret query is an OV::MessageBasicRC of three
// slots: handled (0), caret x, caret y (both preset to 2); nothing in this program answers it.
inline constexpr uint32_t kMsgIMECandidateSelection = 0x2AC44EF0;
inline constexpr uint32_t kMsgIMECaretQuery = 0x0BE10A20;

// Cast ids: any window answering kCastTextControl is a text control.
inline constexpr uint32_t kCastTextControl = 0xCF428691;
inline constexpr uint32_t kCastWinComposition = 0x1382BE3E;
inline constexpr uint32_t kCastIMECandidateList = 0x9FEDBCDB;
// The text-edit option that makes the control show compositions itself (completed at once).
inline constexpr uint32_t kTextOptionOwnComposition = 0x80;
inline constexpr uint32_t kCompositionWindowId = 0x07A7C0BB;
// The style taken when no control offers one.
inline constexpr uint32_t kIMEFallbackStyle = 0xDE808A42;
inline constexpr int32_t kCaretNotSet = 0x7FFFFFFF;

// Makes the platform's input-method server; set by the program before the UI starts.
using IMEServerFactory = InputMethod* (*)();
void SetIMEServerFactory(IMEServerFactory factory);

bool IMESetUp();
void IMEShutDown();
void IMEUpdate();

class IMEProxy;
// The proxy IMESetUp made, or null.
IMEProxy* GetIMEProxy();

class IMEProxy final : public Zo::Messaging::IHandler
{
public:
    IMEProxy() = default;
    ~IMEProxy() override;
    IMEProxy(const IMEProxy&) = delete;
    IMEProxy& operator=(const IMEProxy&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;

    // Once: keeps the server, the message server and the window manager and listens to the
    // start and end of compositions and the opening and closing of candidate lists.
    bool Start(InputMethod* server, Zo::Messaging::MessageServer* messages);
    // Hides both windows, tells the server to stop hooking and stops listening.
    void Stop();
    // Always handled.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    // Every fourth call follows the keyboard focus (see the source).
    void Update();

    void ShowComposition();
    void HideComposition();
    void ShowCandidates();
    void HideCandidates();
    // The proxies' shared style: a copy of the focused control's style (or the composition
    // target's, or the fallback) given to both windows.
    void UpdateTextStyle();

    WinComposition* GetComposition() const { return mpComposition; }
    IMECandidateList* GetCandidateList() const { return mpCandidates; }
    bool IsStarted() const { return mStarted; }
    static uint32_t GetTextStyleId() { return sTextStyleId; }
    // Forgets the shared style id (tests).
    static void ResetTextStyleId() { sTextStyleId = 0; }

private:
    int32_t mRefCount = 0;
    bool mStarted = false;
    uint32_t mUpdateCount = 0;
    Zo::Messaging::MessageServer* mpMessages = nullptr;
    int32_t mCaretX = kCaretNotSet;
    int32_t mCaretY = kCaretNotSet;
    bool mKeepOpenForAnyFocus = false;
    InputMethod* mpServer = nullptr;
    Zo::AxlWin::WindowManager* mpWindows = nullptr;
    void* mpLastFocus = nullptr; // compared only
    bool mCompositionAllowed = true;
    WinComposition* mpComposition = nullptr;
    bool mCandidatesAllowed = true;
    IMECandidateList* mpCandidates = nullptr;
    static uint32_t sTextStyleId;
};

// The width of the text in the style on one line, with the line's ascent and descent (the
// descent at or below 0). Measured with the window manager's fonts.
float MeasureIMEText(uint32_t styleId, std::u16string_view text, float* ascent, float* descent);

} // namespace OV::UI
