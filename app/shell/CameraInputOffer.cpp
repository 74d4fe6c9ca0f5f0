/*
 * Translates a window event into the matching ICameraInput call and returns that call's answer.
 */
#include "app/shell/CameraInputOffer.h"

#include "app/script/modes/ICameraInput.h"
#include "app/script/modes/ICameraManager.h"

bool OfferToCamera(ICameraManager* cameras, const cInputEvent& event, uint32_t heldButtons)
{
    // The cast gives null both for a null manager and for one without camera input.
    auto* camera = dynamic_cast<ICameraInput*>(cameras);
    if (!camera)
        return false;
    // Only the modifier bits the camera knows are merged with the button bits; the key calls get
    // the event's modifiers unmasked and no button state.
    const uint32_t state = (event.mModifiers & ICameraInput::kStateModifiers) | heldButtons;
    const float x = float(event.mX), y = float(event.mY);
    switch (event.mKind)
    {
    case cInputEvent::kKeyDown:
        return camera->OnCameraKeyDown(event.mCode, event.mModifiers);
    case cInputEvent::kKeyUp:
        return camera->OnCameraKeyUp(event.mCode, event.mModifiers);
    case cInputEvent::kMouseDown:
        return camera->OnCameraMouseDown(event.mCode, x, y, state);
    case cInputEvent::kMouseUp:
        return camera->OnCameraMouseUp(event.mCode, x, y, state);
    case cInputEvent::kMouseMove:
        return camera->OnCameraMouseMove(x, y, state);
    case cInputEvent::kMouseWheel:
        return camera->OnCameraMouseWheel(event.mDelta, x, y, state);
    case cInputEvent::kNotify:
        return false;
    }
    return false;
}
