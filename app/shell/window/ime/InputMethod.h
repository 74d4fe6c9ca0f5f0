#pragma once
// The input-method support: East-Asian text input through the system's input method, drawn
// by the game UI. This base does nothing of its own; InputMethodWin32 works over the system.

#include "app/shell/window/ime/ImeCandidateList.h"
#include "app/shell/window/ime/ImeComposition.h"

#include <cstdint>

namespace Zo::Messaging {
class MessageServer;
}

class CanvasWindow;
class ICanvasInputSink;

class InputMethod
{
public:
    InputMethod() = default;
    virtual ~InputMethod() = default;
    InputMethod(const InputMethod&) = delete;
    InputMethod& operator=(const InputMethod&) = delete;

    // Once: takes the program's message server when none is set, and applies an enable asked
    // for before.
    virtual bool Init();
    virtual bool Shutdown();
    virtual bool IsAvailable() { return true; }
    virtual bool IsEnabled() const { return mEnabled; }
    virtual void SetEnabled(bool enabled) { mEnabled = enabled; }
    virtual void SetMessageServer(Zo::Messaging::MessageServer* server) { mpServer = server; }
    virtual bool IsOpen() { return true; }
    virtual bool SetOpen(bool) { return true; }
    virtual bool IsComposing() const { return mComposition.mComposing; }
    virtual bool SetComposing(bool) { return true; }
    virtual const ImeComposition& GetComposition() const { return mComposition; }
    virtual bool SetCompositionString(const char16_t* text, int32_t length);
    virtual bool IsCandidateListOpen() const { return mCandidates.mOpen; }
    virtual bool OpenCandidateList(bool) { return true; }
    virtual const ImeCandidateList& GetCandidateList() const { return mCandidates; }
    virtual bool SelectCandidate(uint32_t) { return false; }

    bool IsInitialised() const { return mInitialised; }
    Zo::Messaging::MessageServer* GetMessageServer() const { return mpServer; }

    // The main window: its handle is the one whose input context is used, its listener the
    // message server its window messages come through.
    void SetWindowInterface(CanvasWindow* window) { mpWindowInterface = window; }
    CanvasWindow* GetWindowInterface() const { return mpWindowInterface; }
    // The text-input listener: committed text reaches it as characters. Switching on without
    // one takes the program-wide default (GetCurrentInputDevice).
    void SetListener(ICanvasInputSink* listener) { mpListener = listener; }
    ICanvasInputSink* GetListener() const { return mpListener; }
    // Hands the listener a keyboard character event of the unit code with the repeat value;
    // nothing without a listener.
    void SendListenerEvent(uint16_t code, uint16_t value);

protected:
    bool mInitialised = false;
    bool mEnabled = true; // switched on for the window once initialised
    CanvasWindow* mpWindowInterface = nullptr;
    ICanvasInputSink* mpListener = nullptr;
    Zo::Messaging::MessageServer* mpServer = nullptr;
    ImeComposition mComposition;
    ImeCandidateList mCandidates;
};
