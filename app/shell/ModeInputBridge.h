#pragma once
// cModeInputBridge: hands the main window's input events (kCanvasMsgInput) to the current
// application mode when that is a game mode: key presses and releases, mouse buttons, the
// wheel and pointer moves. Characters are no mode operation: they go to every text-input
// listener of the mode manager. With the UI root up the App does not attach it: the root routes
// the main window's input through the windows to the modes; the bridge serves runs without a
// root and the tests.

#include "Core/AxlKernel/messaging/MessageServer.h"

class AppModeManager;
class IGameAppMode;
struct CanvasInputEvent;

class cModeInputBridge final : public Zo::Messaging::IHandler
{
public:
    explicit cModeInputBridge(AppModeManager* modes) : mpModes(modes) {}
    ~cModeInputBridge() override;

    // Registers for the window's input events on the server; Detach undoes it.
    void Attach(Zo::Messaging::MessageServer* server);
    void Detach();
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    // One event to one mode: whether the mode handled it (false for kinds it has no operation for).
    static bool Dispatch(IGameAppMode& mode, const CanvasInputEvent& event);

private:
    AppModeManager* mpModes;
    Zo::Messaging::MessageServer* mpServer = nullptr;
};
