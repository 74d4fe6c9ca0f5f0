/*
 * Turns held triggers and mouse input into one zoom, move or rotate call on the free camera per
 * function call. The versions taking pointers do the work; the short ones look up the pool and
 * camera through the current game UI and pass them on, null included.
 */
#include "ui/flash/manager/CameraTriggers.h"

#include "client/input/ITriggerSets.h"
#include "ui/flash/manager/GameUI.h"
#include "ui/flash/manager/GameUIWorld.h"

namespace {

// Gives the value while the trigger is held and 0 otherwise, so opposite triggers held together
// cancel out.
float Held(ITriggerSets& triggers, uint32_t id, float value) { return triggers.TriggerHeld(id) ? value : 0.0f; }

ITriggerSets* UITriggers()
{
    cGameUI* ui = cGameUI::Get();
    return ui ? ui->GetTriggerSets() : nullptr;
}

// Looked up anew on each call, since the game UI, its world or the camera may be absent at the
// time.
IFreeCamera* UICamera()
{
    cGameUI* ui = cGameUI::Get();
    IGameUIWorld* world = ui ? ui->GetWorld() : nullptr;
    return world ? world->GetFreeCamera() : nullptr;
}

} // namespace

void CameraZoomFromTriggers(ITriggerSets* triggers, IFreeCamera* camera, float step, float wheelScale)
{
    if (!triggers || !camera)
        return;
    const float wheel = triggers->GetMouseWheelDelta();
    // With a wheel delta of 2, wheelScale 0.5, step 0.25 and 0x2000000A held, the sum is -1 + 0.25
    // = -0.75. Without input the camera still gets Zoom(0).
    float sum = wheel != 0.0f ? -wheel * wheelScale : 0.0f;
    sum += Held(*triggers, 0x20000009, -step) + Held(*triggers, 0x2000000A, step);
    camera->Zoom(sum);
}

void CameraMoveFromTriggers(ITriggerSets* triggers, IFreeCamera* camera, float step)
{
    if (!triggers || !camera)
        return;
    const float second = Held(*triggers, 0x20000001, step) + Held(*triggers, 0x20000002, -step);
    const float first = Held(*triggers, 0x20000003, -step) + Held(*triggers, 0x20000004, step);
    camera->Move(first, second, 0.0f);
}

void CameraYawFromTriggers(ITriggerSets* triggers, IFreeCamera* camera, float step, float mouseScale)
{
    if (!triggers || !camera)
        return;
    float first = 0.0f, second = 0.0f;
    // The mouse part counts just when GetTriggerAxes reports motion; held triggers are added on
    // top, so both can act in the same call.
    float value = triggers->GetTriggerAxes(kTriggerMouseMotion, first, second) ? second * mouseScale : 0.0f;
    value += Held(*triggers, 0x20000005, -step) + Held(*triggers, 0x20000006, step);
    camera->Rotate(value, 0.0f, 0.0f);
}

void CameraPitchFromTriggers(ITriggerSets* triggers, IFreeCamera* camera, float step, float mouseScale)
{
    if (!triggers || !camera)
        return;
    float first = 0.0f, second = 0.0f;
    float value = triggers->GetTriggerAxes(kTriggerMouseMotion, first, second) ? first * mouseScale : 0.0f;
    value += Held(*triggers, 0x20000008, -step) + Held(*triggers, 0x20000007, step);
    camera->Rotate(0.0f, value, 0.0f);
}

void CameraZoomFromTriggers(float step, float wheelScale) { CameraZoomFromTriggers(UITriggers(), UICamera(), step, wheelScale); }
void CameraMoveFromTriggers(float step) { CameraMoveFromTriggers(UITriggers(), UICamera(), step); }
void CameraYawFromTriggers(float step, float mouseScale) { CameraYawFromTriggers(UITriggers(), UICamera(), step, mouseScale); }
void CameraPitchFromTriggers(float step, float mouseScale)
{
    CameraPitchFromTriggers(UITriggers(), UICamera(), step, mouseScale);
}
