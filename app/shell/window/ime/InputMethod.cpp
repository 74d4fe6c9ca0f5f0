/*
 * Starts and stops the input method, forwards characters to the listener and replaces the
 * composition text.
 */
#include "app/shell/window/ime/InputMethod.h"

#include "app/shell/window/CanvasMessage.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

bool InputMethod::Init()
{
    if (mInitialised)
        return true;
    mInitialised = true;
    if (!mpServer)
        mpServer = Zo::Messaging::GetMessageServer();
    if (mEnabled) {
        // Dropped first so that the virtual SetEnabled(true) sees a change from off to on.
        mEnabled = false;
        SetEnabled(true);
    }
    return true;
}

bool InputMethod::Shutdown()
{
    if (!mInitialised)
        return true;
    mInitialised = false;
    mpServer = nullptr;
    // Leaves mEnabled false, so a later Init() stays off unless enabling is asked for again.
    SetEnabled(false);
    return true;
}

void InputMethod::SendListenerEvent(uint16_t code, uint16_t value)
{
    if (!mpListener)
        return;
    CanvasInputEvent event;
    event.device = CanvasInputEvent::kDeviceKeyboard;
    event.index = 0;
    event.kind = CanvasInputEvent::kKindCharacter;
    event.character.unit = code;
    event.character.modifiers = 0;
    event.character.repeat = value;
    mpListener->HandleInput(event);
}

bool InputMethod::SetCompositionString(const char16_t* text, int32_t length)
{
    // Null text or a length below 1 gives an empty string and hence a null view.
    mComposition.mText.assign(text ? text : u"", text && length > 0 ? size_t(length) : 0);
    mComposition.RebuildView();
    return true;
}
