/*
 * Turns a noun's door, switch or pressure-switch definition into behaviour on a game object. The
 * queries look up the kind or definition through the object's noun and combine it with
 * mInteractableState. The transition functions enter only the opening, closing and pressing
 * states; the resting states come from initialisation or from SetInteractableState. For a pressure
 * switch, control runs from its trigger volume through PressureSwitch_OnEnter and PressSwitch to
 * FindLinkedObject, and ends in StartOpeningDoor when the linked object is a door.
 */
#include "simulator/components/Interactable.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/InteractableRecords.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "gameplay/IObjectManager.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

namespace {

// Door and switch states share the same numbers, so a state means nothing without the kind: 2 is a
// closed door but a pressed switch.
enum : uint32_t
{
    kOpen = 0,
    kOpening = 1,
    kClosed = 2,
    kClosing = 3,
    kUnpressed = 0,
    kPressing = 1,
    kPressed = 2,
};

uint64_t Now()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? simulator->GetTimeMs64() : 0;
}

// The order of the tests is the precedence: a noun with both a door and a switch definition counts
// as a door, although HasSwitchDef is still true for it.
uint32_t KindOf(const OV::Noun* noun)
{
    if (!noun)
        return kInteractableNone;
    if (noun->mDoorDef)
        return kInteractableDoor;
    if (noun->mSwitchDef)
        return kInteractableSwitch;
    if (noun->mPressureSwitchDef)
        return kInteractablePressureSwitch;
    return kInteractableNone;
}

const OV::cNewGfxState* Either(const OV::tArenaPointer<OV::cNewGfxState>& preferred,
                               const OV::tArenaPointer<OV::cNewGfxState>& fallback)
{
    return preferred ? preferred.Get() : fallback.Get();
}

// A template because the two switch definitions are separate types with the same field names. Only
// the pressing state has a fallback: without a look of its own it shows the pressed one.
template <class Def>
const OV::cNewGfxState* SwitchState(const Def& def, uint32_t state)
{
    switch (state) {
    case kUnpressed:
        return def.mGraphicsState_unpressed.Get();
    case kPressing:
        return Either(def.mGraphicsState_pressing, def.mGraphicsState_pressed);
    case kPressed:
        return def.mGraphicsState_pressed.Get();
    default:
        return nullptr;
    }
}

// Has no state test, so calling it on a door that is already closing restarts the closing time.
// Collision comes back when closing begins, not when the door is shut.
void Close(cGameObject& door)
{
    door.mInteractableState = kClosing;
    door.mbHasCollision = true;
    door.mNewGraphicsStateStartTimeMs = Now();
}

} // namespace

uint32_t GetInteractableKind(OV::cAsset* noun)
{
    OV::tAssetReader<OV::Noun> reader(noun);
    return KindOf(reader.Get());
}

bool IsInteractable(OV::cAsset* noun)
{
    return GetInteractableKind(noun) != kInteractableNone;
}

bool HasDoorDef(OV::cAsset* noun)
{
    OV::tAssetReader<OV::Noun> reader(noun);
    return reader.Get() && reader.Get()->mDoorDef;
}

bool HasSwitchDef(OV::cAsset* noun)
{
    OV::tAssetReader<OV::Noun> reader(noun);
    return reader.Get() && reader.Get()->mSwitchDef;
}

bool HasPressureSwitchDef(OV::cAsset* noun)
{
    OV::tAssetReader<OV::Noun> reader(noun);
    return reader.Get() && reader.Get()->mPressureSwitchDef;
}

void InitInteractable(cGameObject& object)
{
    OV::tAssetReader<OV::Noun> reader(object.mNoun);
    switch (KindOf(reader.Get())) {
    case kInteractableDoor:
        // KindOf has already proved that the noun and its door definition exist, so neither needs
        // a null test here. The initial state is copied unchecked; a value above 3 matches no door
        // case in the queries below.
        object.mInteractableState = uint32_t(reader.Get()->mDoorDef.Get()->mInitialState);
        break;
    case kInteractableSwitch:
        object.mInteractableState = kUnpressed;
        break;
    case kInteractablePressureSwitch:
        InitPressureSwitch(object);
        break;
    default:
        break;
    }
}

void ShutdownInteractable(cGameObject& object)
{
    if (GetInteractableKind(object.mNoun) != kInteractablePressureSwitch || !object.mTriggerVolume)
        return;
    // The volume is destroyed through its handle, which has to be read before the pointer is
    // cleared. Clearing it also makes a second shutdown do nothing.
    DestroyTriggerVolume(object.mTriggerVolume->mHandle);
    object.mTriggerVolume = nullptr;
}

void InitPressureSwitch(cGameObject& object)
{
    // Set before the client-mode return, so a client's switch also starts unpressed although it
    // gets no volume.
    object.mInteractableState = kUnpressed;
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!simulator || simulator->IsClientMode())
        return;
    OV::tAssetReader<OV::Noun> reader(object.mNoun);
    const OV::cPressureSwitchDef* def = reader.Get() ? reader.Get()->mPressureSwitchDef.Get() : nullptr;
    if (!def)
        return;
    // The object is passed as the volume's owner, which is how PressureSwitch_OnEnter finds the
    // switch again. Only an enter handler is given, so stepping off does not release the switch
    // here.
    cTriggerVolume* volume = CreateTriggerVolumeFromVolumeDef(object.mPosition, object.mOrientation, def->mVolume,
                                                              &object, &PressureSwitch_OnEnter, nullptr, nullptr);
    if (volume)
        volume->mActivationType = cTriggerVolume::kEachPlayer;
    object.mTriggerVolume = volume;
}

void StartOpeningDoor(cGameObject& door)
{
    // Leaving early keeps the start time of a door already on its way, so repeated requests do not
    // restart the opening.
    if (door.mInteractableState == kOpen || door.mInteractableState == kOpening)
        return;
    door.mInteractableState = kOpening;
    door.mbHasCollision = false;
    door.mNewGraphicsStateStartTimeMs = Now();
}

void StartClosingDoor(cGameObject& door)
{
    Close(door);
}

// A door can be reversed halfway: opening (1) goes to closing (3), and closing goes back to
// opening. A state outside 0 to 3 is left alone.
void ToggleDoor(cGameObject& door)
{
    if (door.mInteractableState == kClosed || door.mInteractableState == kClosing)
        StartOpeningDoor(door);
    else if (door.mInteractableState == kOpen || door.mInteractableState == kOpening)
        Close(door);
}

void PressSwitch(cGameObject& object)
{
    object.mInteractableState = kPressing;
    cGameObject* linked = FindLinkedObject(object);
    if (!linked)
        return;
    // A linked door is only ever opened, not toggled, so pressing a switch cannot shut a door that
    // is already open.
    if (HasDoorDef(linked->mNoun))
        StartOpeningDoor(*linked);
    object.mNewGraphicsStateStartTimeMs = Now();
}

bool PressureSwitch_OnEnter(cTriggerVolume* volume, cGameObject*)
{
    cGameObject* owner = volume ? volume->mOwner : nullptr;
    // Only the first entry counts: it moves the switch to pressing, and later entries find a state
    // other than unpressed and change nothing.
    if (owner && owner->mInteractableState == kUnpressed)
        PressSwitch(*owner);
    return true;
}

// The result points into the noun's record and outlives the local reader, so it is good only as
// long as the asset's data stays loaded.
const OV::cNewGfxState* GetInteractableGfxState(const cGameObject& object)
{
    OV::tAssetReader<OV::Noun> reader(object.mNoun);
    const OV::Noun* noun = reader.Get();
    const uint32_t state = object.mInteractableState;
    switch (KindOf(noun)) {
    case kInteractableDoor: {
        const OV::cDoorDef& def = *noun->mDoorDef.Get();
        switch (state) {
        case kOpening:
            return Either(def.mGraphicsState_opening, def.mGraphicsState_open);
        case kOpen:
            return def.mGraphicsState_open.Get();
        case kClosing:
            return Either(def.mGraphicsState_closing, def.mGraphicsState_closed);
        case kClosed:
            return def.mGraphicsState_closed.Get();
        default:
            return nullptr;
        }
    }
    case kInteractableSwitch:
        return SwitchState(*noun->mSwitchDef.Get(), state);
    case kInteractablePressureSwitch:
        return SwitchState(*noun->mPressureSwitchDef.Get(), state);
    default:
        return nullptr;
    }
}

// The definition allows each direction separately. With mClickToOpen set and mClickToClose clear,
// a door can be clicked while closed or closing and stops being clickable once it starts to open.
bool IsDoorClickable(const cGameObject& door)
{
    OV::tAssetReader<OV::Noun> reader(door.mNoun);
    const OV::cDoorDef* def = reader.Get() ? reader.Get()->mDoorDef.Get() : nullptr;
    if (!def)
        return false;
    switch (door.mInteractableState) {
    case kClosed:
    case kClosing:
        return def->mClickToOpen;
    case kOpen:
    case kOpening:
        return def->mClickToClose;
    default:
        return false;
    }
}

bool IsSwitchClickable(const cGameObject& object)
{
    return HasSwitchDef(object.mNoun) && object.mInteractableState == kUnpressed;
}

uint32_t GetDoorInteractionId(const cGameObject& object)
{
    // The hashes are static, so each string is hashed once, on the first call.
    static const uint32_t kDoor = Zo::StdC::FNV1HashString8NoCase("InteractWithDoor");
    static const uint32_t kSwitch = Zo::StdC::FNV1HashString8NoCase("NewInteractWithSwitch");
    const uint32_t kind = GetInteractableKind(object.mNoun);
    if (kind == kInteractableDoor && IsDoorClickable(object))
        return kDoor;
    if (kind == kInteractableSwitch && IsSwitchClickable(object))
        return kSwitch;
    return 0;
}

// A door is judged by its state and a switch by its collision flag. An object of no interactable
// kind counts as blocking, so a caller must not read true as proof of a door or switch.
bool IsBlockingInteractable(const cGameObject& object)
{
    switch (GetInteractableKind(object.mNoun)) {
    case kInteractableDoor:
        return object.mInteractableState == kClosed || object.mInteractableState == kClosing;
    case kInteractableSwitch:
    case kInteractablePressureSwitch:
        return object.mbHasCollision;
    default:
        return true;
    }
}

// The caller must give out a value beforehand, because other objects leave it untouched. State 2
// yields 2 for a door as closed and for a switch as pressed, but state 3 yields 2 only for a door.
void GetInteractableObstruction(const cGameObject& object, uint32_t& out)
{
    const uint32_t state = object.mInteractableState;
    switch (GetInteractableKind(object.mNoun)) {
    case kInteractableDoor:
        out = state == kClosed || state == kClosing ? 2 : 0;
        break;
    case kInteractableSwitch:
    case kInteractablePressureSwitch:
        out = state == kPressing || state == kPressed ? 2 : 0;
        break;
    default:
        break;
    }
}

// Writes the bare number without a range check. Collision and start time stay as they were, unlike
// with StartOpeningDoor and Close.
void SetInteractableState(cGameObject& object, uint32_t value)
{
    if (GetInteractableKind(object.mNoun) != kInteractableNone)
        object.mInteractableState = value;
}

cGameObject* FindLinkedObject(const cGameObject& object)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    Gameplay::IObjectManager* objects = simulator ? simulator->GetOwner() : nullptr;
    if (!objects || object.mSourceMarkerId == 0)
        return nullptr;
    const auto* marker = static_cast<const OV::cTarnMarker*>(objects->GetSourceMarker(object));
    // Id 0 stands for no marker. Without this test a marker with no target would match the first
    // object that was not placed from a marker.
    if (!marker || marker->mTargetMarkerId == 0)
        return nullptr;
    int32_t index = objects->FirstIndex();
    // NextObject moves index forward itself and ends the loop with null. If the switch's marker
    // targets marker 12, the first object whose mSourceMarkerId is 12 is returned.
    while (cGameObject* other = objects->NextObject(index))
        if (other->mSourceMarkerId == marker->mTargetMarkerId)
            return other;
    return nullptr;
}
