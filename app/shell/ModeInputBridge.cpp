/*
 * Registers with a message server for one message id, unwraps the input event from each message
 * and calls the matching operation of the current mode. The mode is looked up anew for each event,
 * so a mode change needs no new registration. mpServer is set just while a registration stands,
 * and the destructor detaches, so a server must not go away while the bridge is attached to it.
 */
#include "app/shell/ModeInputBridge.h"

#include "app/script/modes/AppModeManager.h"
#include "app/shell/GameAppMode.h"
#include "app/shell/window/CanvasMessage.h"

cModeInputBridge::~cModeInputBridge()
{
    Detach();
}

void cModeInputBridge::Attach(Zo::Messaging::MessageServer* server)
{
    // Leaving the earlier server first keeps it to one registration however often this is called;
    // a null server just detaches.
    Detach();
    // A refused registration leaves mpServer null, so Detach has nothing to remove.
    if (server && server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kCanvasMsgInput))
        mpServer = server;
}

void cModeInputBridge::Detach()
{
    if (mpServer)
        mpServer->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kCanvasMsgInput, Zo::Messaging::kPriorityAny);
    mpServer = nullptr;
}

bool cModeInputBridge::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    // The cast gives null for a null message or one of another class, and both are turned away
    // before the payload is read.
    auto* canvas = dynamic_cast<CanvasMessage*>(message);
    if (messageId != kCanvasMsgInput || !canvas || !canvas->GetPayload() || !mpModes)
        return false;
    const CanvasInputEvent& event = *canvas->Payload<CanvasInputEvent>();
    // Characters go to the text-input listeners, whatever the mode.
    if (event.kind == CanvasInputEvent::kKindCharacter)
        return mpModes->DispatchCharacter(event.character.unit);
    auto* mode = dynamic_cast<IGameAppMode*>(mpModes->GetCurrentMode());
    return mode && Dispatch(*mode, event);
}

bool cModeInputBridge::Dispatch(IGameAppMode& mode, const CanvasInputEvent& event)
{
    switch (event.kind)
    {
    case CanvasInputEvent::kKindKey:
        return event.key.pressed ? mode.OnKeyDown(event.key.virtualKey, event.key.modifiers)
                                 : mode.OnKeyUp(event.key.virtualKey, event.key.modifiers);
    case CanvasInputEvent::kKindMouseButton:
        return event.button.pressed
                   ? mode.OnMouseDown(event.button.button, event.button.x, event.button.y, event.button.modifiers)
                   : mode.OnMouseUp(event.button.button, event.button.x, event.button.y, event.button.modifiers);
    case CanvasInputEvent::kKindWheel:
        return mode.OnMouseWheel(event.wheel.delta, event.wheel.x, event.wheel.y, event.wheel.modifiers);
    case CanvasInputEvent::kKindMouseMove:
        return mode.OnMouseMove(event.move.x, event.move.y, event.move.modifiers);
    default:
        return false;
    }
}
