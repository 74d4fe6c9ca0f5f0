#pragma once
// Doors, switches and pressure switches: level objects whose noun has a door, switch or
// pressure-switch definition. Their state lives in the object's mInteractableState (door: 0
// open, 1 opening, 2 closed, 3 closing; switches: 0 unpressed, 1 pressing, 2 pressed) and the
// time it began in mNewGraphicsStateStartTimeMs. The operations that test the kind do nothing
// for other objects; the door and switch operations expect an object of their kind.

#include <cstdint>

class cGameObject;
class cTriggerVolume;
namespace OV {
class cAsset;
struct cNewGfxState;
} // namespace OV

enum : uint32_t
{
    kInteractableNone = 0,
    kInteractableDoor = 1,
    kInteractableSwitch = 2,
    kInteractablePressureSwitch = 3,
};

uint32_t GetInteractableKind(OV::cAsset* noun);
bool IsInteractable(OV::cAsset* noun);
bool HasDoorDef(OV::cAsset* noun);
bool HasSwitchDef(OV::cAsset* noun);
bool HasPressureSwitchDef(OV::cAsset* noun);

// At object creation and destruction.
void InitInteractable(cGameObject& object);
void ShutdownInteractable(cGameObject& object);
// A server-mode pressure switch gets a trigger volume reacting to players only.
void InitPressureSwitch(cGameObject& object);

void StartOpeningDoor(cGameObject& door);
void StartClosingDoor(cGameObject& door);
void ToggleDoor(cGameObject& door);
void PressSwitch(cGameObject& object);
// The enter handler of a pressure switch's volume; always true.
bool PressureSwitch_OnEnter(cTriggerVolume* volume, cGameObject* object);

// The look to show for the state; null for other objects and unknown states.
const OV::cNewGfxState* GetInteractableGfxState(const cGameObject& object);
bool IsDoorClickable(const cGameObject& door);
bool IsSwitchClickable(const cGameObject& object);
// "InteractWithDoor" for a clickable door, "NewInteractWithSwitch" for a clickable switch
// (lower-case FNV-1 hashes), else 0.
uint32_t GetDoorInteractionId(const cGameObject& object);
bool IsBlockingInteractable(const cGameObject& object);
// 2 for a closed or closing door and a pressing or pressed switch, else 0; unchanged for
// other objects.
void GetInteractableObstruction(const cGameObject& object, uint32_t& out);
void SetInteractableState(cGameObject& object, uint32_t value);
// The first object, in pool order, placed from the marker the object's own marker targets.
cGameObject* FindLinkedObject(const cGameObject& object);
