#pragma once
// The input-method support over the system's input method manager: attached to the canvas,
// it takes the window's input-method messages from kCanvasMsgWindowMessage, keeps the
// composition and candidate list, tells the UI through ImeMessage on the message server,
// and feeds committed text to the input-device object as character input.

#include "app/shell/window/ime/InputMethod.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include "compat/win32/windows.h"

class CanvasWindow;
class ICanvasInputSink;

class InputMethodWin32 : public InputMethod
{
public:
    InputMethodWin32();
    ~InputMethodWin32() override;

    // Enabling takes the window interface's window and registers for its window messages (and
    // takes the current input device as the listener when none is set); disabling undoes both.
    void SetEnabled(bool enabled) override;
    bool IsOpen() override;
    bool SetOpen(bool open) override;
    // Leaving the composing state cancels the composition.
    bool SetComposing(bool composing) override;
    bool SetCompositionString(const char16_t* text, int32_t length) override;
    bool OpenCandidateList(bool open) override;
    bool SelectCandidate(uint32_t index) override;

    HWND GetWindow() const { return mHandler.mWindow; }

    // The handling of one window message; handled tells whether the answer stands.
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

private:
    class Handler : public Zo::Messaging::IHandler
    {
    public:
        explicit Handler(InputMethodWin32& owner) : mOwner(owner) {}
        bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

        InputMethodWin32& mOwner;
        HWND mWindow = nullptr;
        bool mCompleteOnResult = false;
        Zo::Messaging::MessageServer* mpRegisteredWith = nullptr;
    };

    void StartComposition(bool& handled);
    void UpdateComposition(LPARAM flags);
    LRESULT Notify(WPARAM command, LPARAM lParam, bool& handled);
    void RefreshCandidates(LPARAM lists);
    void Post(uint32_t id, const void* data, uintptr_t value = 0);
    // Runs the action with the window's input context; false without one.
    template <class Action>
    bool WithContext(Action action);

    Handler mHandler;
};
