#pragma once
// The free camera's input: each reads the triggers of the game UI's trigger-set pool and acts
// on the free camera; nothing when either is missing.

class ITriggerSets;
class IFreeCamera;

// Trigger ids the camera reads.
inline constexpr unsigned kTriggerMouseMotion = 0x10000003;

// Zoom by minus the wheel delta times wheelScale (when there is wheel input), minus step for
// 0x20000009 and plus step for 0x2000000A.
void CameraZoomFromTriggers(ITriggerSets* triggers, IFreeCamera* camera, float step, float wheelScale);
// Move by (first, second, 0): 0x20000001 +step and 0x20000002 -step on the second axis,
// 0x20000003 -step and 0x20000004 +step on the first.
void CameraMoveFromTriggers(ITriggerSets* triggers, IFreeCamera* camera, float step);
// Rotate by (value, 0, 0): the mouse motion's second component times mouseScale, 0x20000005
// -step, 0x20000006 +step.
void CameraYawFromTriggers(ITriggerSets* triggers, IFreeCamera* camera, float step, float mouseScale);
// Rotate by (0, value, 0): the mouse motion's first component times mouseScale, 0x20000008
// -step, 0x20000007 +step.
void CameraPitchFromTriggers(ITriggerSets* triggers, IFreeCamera* camera, float step, float mouseScale);

// The same on the game UI's pool and the game's free camera.
void CameraZoomFromTriggers(float step, float wheelScale);
void CameraMoveFromTriggers(float step);
void CameraYawFromTriggers(float step, float mouseScale);
void CameraPitchFromTriggers(float step, float mouseScale);
