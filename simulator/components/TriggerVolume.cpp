/*
 * Keeps a pool of trigger volumes and one of delay timers per simulator, and turns physics
 * contacts into handler, event and script reactions. A create function takes a slot, fills it and
 * asks the physics world for a shape; contacts arrive through the three TriggerVolume_On
 * functions, pass the activation rule and reach Fire. With a positive activation time an entry
 * starts a timer instead, which UpdateTriggerVolumes advances. Reactions may destroy volumes, so
 * handles are kept across outside calls and looked up again afterwards. The pools must exist
 * before a volume can be made.
 */
#include "simulator/components/TriggerVolume.h"

#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/InteractableRecords.h"
#include "data/descriptors/tables/TriggerVolumes.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "ai/physics/IPhysicsWorld.h"
#include "lua/IScriptSystem.h"
#include "simulator/core/SimPlayer.h"

#include <cstring>

namespace {

constexpr uint32_t kVolumeCapacity = 256;
constexpr uint32_t kTimerCapacity = 16;

// One running delay. Volume and object are kept as handles because either may be gone by the next
// update; mHandle 0 marks a free slot.
struct cTriggerVolumeTimer
{
    uint32_t mHandle;
    uint32_t mVolumeHandle;
    uint32_t mObjectHandle;
    float mElapsed;
};

// Handles are serial << 16 | slot, with serials starting at 1, so never 0.
struct cTriggerVolumeGlobals
{
    cTriggerVolume mVolumes[kVolumeCapacity];
    // Serials are stored apart from the volumes because a destroyed volume is zeroed whole. Inside
    // it the count would start again and old handles would match a reused slot.
    uint16_t mVolumeSerials[kVolumeCapacity];
    cTriggerVolumeTimer mTimers[kTimerCapacity];
    uint16_t mTimerSerials[kTimerCapacity];
};

// The simulator holds the pools as an untyped pointer. Null stands for no simulator or no pools,
// and FindVolume takes it as nothing found.
cTriggerVolumeGlobals* Globals(const cGameSimulator* simulator)
{
    return simulator ? static_cast<cTriggerVolumeGlobals*>(simulator->GetTriggerVolumeGlobals()) : nullptr;
}

cTriggerVolumeGlobals* CurrentGlobals()
{
    return Globals(cGameSimulator::GetCurrent());
}

// Skips 0 on wrap-around, so 65535 is followed by 1. With serial 0, slot 0 would get handle 0,
// which marks a free slot.
uint16_t NextSerial(uint16_t serial)
{
    return uint16_t(serial == 0xFFFF ? 1 : serial + 1);
}

// Takes the first free slot, or gives null when all 256 are in use. The first volume in slot 5
// gets handle 0x00010005 and the next one there 0x00020005, so the older handle stops matching.
cTriggerVolume* AllocVolume(cTriggerVolumeGlobals& g)
{
    for (uint32_t slot = 0; slot < kVolumeCapacity; ++slot) {
        if (g.mVolumes[slot].mHandle != 0)
            continue;
        g.mVolumeSerials[slot] = NextSerial(g.mVolumeSerials[slot]);
        cTriggerVolume& volume = g.mVolumes[slot];
        std::memset(&volume, 0, sizeof(volume));
        volume.mHandle = uint32_t(g.mVolumeSerials[slot]) << 16 | slot;
        return &volume;
    }
    return nullptr;
}

// Compares the whole handle, so one left from an earlier user of the slot gives null. The range
// test comes first because the low 16 bits can name slots beyond the array.
cTriggerVolume* FindVolume(cTriggerVolumeGlobals* g, uint32_t handle)
{
    if (!g || handle == 0)
        return nullptr;
    const uint32_t slot = handle & 0xFFFF;
    if (slot >= kVolumeCapacity || g->mVolumes[slot].mHandle != handle)
        return nullptr;
    return &g->mVolumes[slot];
}

// Sets just the handle; the caller has to fill in volume and object before the next update, which
// clears a timer whose volume it cannot find. Null when all 16 slots are in use.
cTriggerVolumeTimer* AllocTimer(cTriggerVolumeGlobals& g)
{
    for (uint32_t slot = 0; slot < kTimerCapacity; ++slot) {
        if (g.mTimers[slot].mHandle != 0)
            continue;
        g.mTimerSerials[slot] = NextSerial(g.mTimerSerials[slot]);
        g.mTimers[slot] = {uint32_t(g.mTimerSerials[slot]) << 16 | slot, 0, 0, 0.0f};
        return &g.mTimers[slot];
    }
    return nullptr;
}

// Ends a delay and, for a persistent timer, stores its progress in the volume. With 5 seconds to
// activate, ending at 3.2 saves 3.2, while a timer that has reached 5 saves 0 and the next entry
// starts anew.
void RemoveTimer(cTriggerVolumeGlobals& g, cTriggerVolumeTimer& timer)
{
    if (cTriggerVolume* volume = FindVolume(&g, timer.mVolumeHandle); volume && volume->mPersistentTimer)
        volume->mSavedElapsed = timer.mElapsed < volume->mTimeToActivate ? timer.mElapsed : 0.0f;
    timer = {};
}

bool IsPlayerControlled(const cGameObject* object)
{
    return object && object->IsPlayerControlled();
}

// The listed players: every player index, without the players not counted.
uint32_t ListedPlayers(const cGameSimulator& simulator, uint8_t (&out)[256])
{
    return simulator.ListPlayerIndices(out, 256, true);
}

// An index beyond mPlayersInside reads as not inside, and SetPlayerInside ignores it. Both need
// the same bound as the array.
bool PlayerInside(const cTriggerVolume& volume, uint8_t index)
{
    return index < cTriggerVolume::kMaxPlayersInside && volume.mPlayersInside[index] != 0;
}

void SetPlayerInside(cTriggerVolume& volume, uint8_t index, uint8_t value)
{
    if (index < cTriggerVolume::kMaxPlayersInside)
        volume.mPlayersInside[index] = value;
}

// Looks at the players listed now, so a flag left by a player who is no longer listed does not
// count.
bool AnyInside(const cGameSimulator& simulator, const cTriggerVolume& volume)
{
    uint8_t players[256];
    const uint32_t count = ListedPlayers(simulator, players);
    for (uint32_t i = 0; i < count; ++i)
        if (PlayerInside(volume, players[i]))
            return true;
    return false;
}

// Searches for a listed player who is outside; with no players listed the answer is therefore
// true.
bool AllInside(const cGameSimulator& simulator, const cTriggerVolume& volume)
{
    uint8_t players[256];
    const uint32_t count = ListedPlayers(simulator, players);
    for (uint32_t i = 0; i < count; ++i)
        if (!PlayerInside(volume, players[i]))
            return false;
    return true;
}

// Decides whether a contact counts as an entry, and for the two group types also marks the player
// as inside, even when the answer is false. With two players and kAllPlayers, the first gets false
// but is remembered, so the second gets true.
bool EnterRule(const cGameSimulator& simulator, cTriggerVolume& volume, const cGameObject* object)
{
    switch (volume.mActivationType) {
    case cTriggerVolume::kEachObject:
        return true;
    case cTriggerVolume::kEachPlayer:
        return IsPlayerControlled(object);
    case cTriggerVolume::kAnyPlayer: {
        if (!IsPlayerControlled(object))
            return false;
        // Read before the player's own flag is set, or the volume would never look empty to the
        // one entering. Player 0 entering an empty volume gets true; player 1 then finds player 0
        // inside and gets false.
        const bool before = AnyInside(simulator, volume);
        SetPlayerInside(volume, object->mPlayerIdx, 1);
        return !before;
    }
    case cTriggerVolume::kAllPlayers:
        if (!IsPlayerControlled(object))
            return false;
        SetPlayerInside(volume, object->mPlayerIdx, 1);
        return AllInside(simulator, volume);
    default:
        return false;
    }
}

// Counterpart of EnterRule, clearing the flags it set. kAnyPlayer answers true when the last
// listed player leaves, kAllPlayers whenever a player leaves.
bool ExitRule(const cGameSimulator& simulator, cTriggerVolume& volume, const cGameObject* object)
{
    switch (volume.mActivationType) {
    case cTriggerVolume::kEachObject:
        return true;
    case cTriggerVolume::kEachPlayer:
        return IsPlayerControlled(object);
    case cTriggerVolume::kAnyPlayer:
        if (!IsPlayerControlled(object))
            return false;
        // Cleared before the test below, so the leaving player does not count as still inside.
        SetPlayerInside(volume, object->mPlayerIdx, 0);
        return !AnyInside(simulator, volume);
    case cTriggerVolume::kAllPlayers:
        if (!IsPlayerControlled(object))
            return false;
        SetPlayerInside(volume, object->mPlayerIdx, 0);
        return true;
    default:
        return false;
    }
}

// The once-only and not-beaten tests: whether the volume may react to the object.
bool MayReact(cGameSimulator& simulator, const cTriggerVolume& volume, const cGameObject& object)
{
    if (volume.mOnceOnly && volume.mFired)
        return false;
    // The difficulty level must lie above the player's progression: progression 3 passes at level
    // 4 and is refused at level 3. A player who cannot be found is refused, while objects not
    // controlled by a player skip the test.
    if (volume.mOnlyIfNotBeaten && IsPlayerControlled(&object)) {
        const cSimPlayer* player = simulator.FindPlayer(object.mPlayerIdx);
        if (!player || player->mChainProgression >= simulator.GetDifficultyLevel())
            return false;
    }
    return true;
}

// The script function receives the handles of volume and object, in that order. Nothing is called
// once the volume's thread has ended; thread 0 is passed on without that test.
void CallLua(cGameSimulator& simulator, const cTriggerVolume& volume, uint32_t reference, const cGameObject& object)
{
    IScriptSystem* script = simulator.GetLuaSystem();
    if (reference == 0 || !script)
        return;
    if (volume.mLuaThread != 0 && !script->ThreadExists(volume.mLuaThread))
        return;
    const uint32_t handles[2] = {volume.mHandle, object.mHandle};
    script->CallFunction(volume.mLuaThread, reference, handles, 2);
}

// The handler, event and script call of one reaction. The volume is found again after each
// step: a reaction may destroy it.
void Fire(cGameSimulator& simulator, uint32_t volumeHandle, cGameObject& object, OV::TriggerHandlerFn handler,
          uint32_t luaReference, uint32_t eventId)
{
    cTriggerVolume* volume = FindVolume(Globals(&simulator), volumeHandle);
    if (!volume || !MayReact(simulator, *volume, object))
        return;
    // Copied now because the handler may destroy the object; the event and the script step below
    // work from the handle.
    const uint32_t objectHandle = object.mHandle;
    if (eventId != 0) {
        // With an event set the handler acts as a gate: returning false holds the event back, and
        // without a handler the event goes out directly. When no event is set the handler's result
        // is ignored.
        if (!handler || handler(volume, &object)) {
            // The owner is read only while the handle still resolves. If the handler destroyed the
            // volume, the event goes out with 0 in place of the owner.
            cGameObject* owner = FindVolume(Globals(&simulator), volumeHandle) ? volume->mOwner : nullptr;
            simulator.DispatchEvent(eventId, owner ? owner->mHandle : 0, objectHandle);
        }
    } else if (handler) {
        handler(volume, &object);
    }
    volume = FindVolume(Globals(&simulator), volumeHandle);
    if (!volume)
        return;
    if (luaReference != 0) {
        // The object is looked up again and the script call dropped if the handler or the event
        // has removed it.
        if (cGameObject* still = simulator.FindObject(objectHandle))
            CallLua(simulator, *volume, luaReference, *still);
        volume = FindVolume(Globals(&simulator), volumeHandle);
        if (!volume)
            return;
    }
    volume->mFired = true;
}

// With anyObject set it does not matter who started the delay. Group volumes need this: player 0
// may have started the timer while player 1 is the last to leave.
cTriggerVolumeTimer* FindTimer(cTriggerVolumeGlobals& g, uint32_t volumeHandle, uint32_t objectHandle, bool anyObject)
{
    for (cTriggerVolumeTimer& timer : g.mTimers)
        if (timer.mHandle != 0 && timer.mVolumeHandle == volumeHandle &&
            (anyObject || timer.mObjectHandle == objectHandle))
            return &timer;
    return nullptr;
}

const cTriggerContactEntries kContactEntries = {&TriggerVolume_OnEnter, &TriggerVolume_OnExit, &TriggerVolume_OnStay};

// Fills the physics description of a definition's shape (step 7 of creation).
void DescribeShape(const OV::TriggerVolumeDef& def, cTriggerShapeDesc& desc)
{
    desc.mShape = def.mShape;
    desc.mExtents[0] = desc.mExtents[1] = desc.mExtents[2] = 0.0f;
    // The extents depend on the shape: the radius for a sphere, half sizes for a box, radius and
    // full height for a capsule. A box of width 4, length 6 and height 2 gives 2, 3 and 1. For
    // other shapes they stay 0.
    switch (def.mShape) {
    case cTriggerShapeDesc::kSphere:
        desc.mExtents[0] = def.mSphereRadius;
        break;
    case cTriggerShapeDesc::kBox:
        desc.mExtents[0] = 0.5f * def.mBoxWidth;
        desc.mExtents[1] = 0.5f * def.mBoxLength;
        desc.mExtents[2] = 0.5f * def.mBoxHeight;
        break;
    case cTriggerShapeDesc::kCapsule:
        desc.mExtents[0] = def.mCapsuleRadius;
        desc.mExtents[1] = def.mCapsuleHeight;
        break;
    default:
        break;
    }
}

// Asks the physics world for the volume's shape; none with contact flags 0.
void MakeShape(cTriggerVolume& volume, const float centre[3], const OV::cOVQuaternion& orientation, int32_t shape,
               const float extents[3], bool kinematic)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    IPhysicsWorld* physics = cGameSimulator::GetPhysXWorld(simulator);
    // mShapeHandle then stays 0, which Release and MoveTriggerVolume take as no shape to remove or
    // move.
    if (volume.mContactFlags == 0 || !physics)
        return;
    cTriggerShapeDesc desc{};
    for (int i = 0; i < 3; ++i) {
        desc.mCentre[i] = centre[i];
        desc.mExtents[i] = extents[i];
    }
    desc.mOrientation[0] = orientation.x;
    desc.mOrientation[1] = orientation.y;
    desc.mOrientation[2] = orientation.z;
    desc.mOrientation[3] = orientation.w;
    desc.mShape = shape;
    desc.mContactFlags = volume.mContactFlags;
    // The shape carries the volume's handle rather than its address, so a contact for a destroyed
    // volume ends in a failed lookup.
    desc.mUserValue = volume.mHandle;
    desc.mKinematic = kinematic;
    // Without this, a volume carried by an object could react to its own carrier.
    desc.mIgnoredObject = volume.mOwner ? volume.mOwner->mHandle : 0;
    desc.mEntries = &kContactEntries;
    // The first overlap pass may run reactions that destroy the volume.
    const uint32_t handle = volume.mHandle;
    const uint32_t shapeHandle = physics->CreateTriggerShape(desc);
    // If a reaction destroyed the volume during the call, mShapeHandle was still 0 and no shape
    // was removed then. The new shape is removed here, or it would stay behind without a volume.
    if (cTriggerVolume* still = FindVolume(Globals(simulator), handle))
        still->mShapeHandle = shapeHandle;
    else
        physics->RemoveTriggerShape(shapeHandle);
}

// Requests a contact kind where a handler answers it. With three null handlers the flags are 0 and
// MakeShape makes nothing.
uint32_t ContactFlagsOf(OV::TriggerHandlerFn enter, OV::TriggerHandlerFn exit, OV::TriggerHandlerFn stay)
{
    return (enter ? cTriggerVolume::kContactEnter : 0) | (exit ? cTriggerVolume::kContactExit : 0) |
           (stay ? cTriggerVolume::kContactStay : 0);
}

// Common part of the sphere and box variants. Fields not set here keep the zeros from AllocVolume:
// no owner, handlers or events, and activation time 0, so reactions run straight from the contact.
cTriggerVolume* CreateScripted(const OV::cOVVector3& position, const OV::cOVQuaternion& orientation, int32_t shape,
                               const float extents[3], bool kinematic, uint32_t luaEnter, uint32_t luaExit,
                               uint32_t luaStay, uint32_t luaThread)
{
    cTriggerVolumeGlobals* g = CurrentGlobals();
    cTriggerVolume* volume = g ? AllocVolume(*g) : nullptr;
    if (!volume)
        return nullptr;
    volume->mLuaThread = luaThread;
    volume->mLuaEnter = luaEnter;
    volume->mLuaExit = luaExit;
    volume->mLuaStay = luaStay;
    volume->mContactFlags = (luaEnter ? cTriggerVolume::kContactEnter : 0) |
                            (luaExit ? cTriggerVolume::kContactExit : 0) | (luaStay ? cTriggerVolume::kContactStay : 0);
    const uint32_t handle = volume->mHandle;
    const float centre[3] = {position.x, position.y, position.z};
    MakeShape(*volume, centre, orientation, shape, extents, kinematic);
    // MakeShape may have run a reaction that destroyed the volume, so the caller can get null
    // although a volume had been made.
    return FindVolume(g, handle);
}

// Gives back what the volume holds in other systems: its script references, while their thread
// still exists, and its shape. The record itself is left, so the caller must clear it or free the
// pools. Timers are not touched; the next update drops those whose volume is gone.
void Release(cGameSimulator* simulator, cTriggerVolume& volume)
{
    if (IScriptSystem* script = simulator ? simulator->GetLuaSystem() : nullptr;
        script && volume.mLuaThread != 0 && script->ThreadExists(volume.mLuaThread)) {
        for (uint32_t reference : {volume.mLuaEnter, volume.mLuaExit, volume.mLuaStay})
            if (reference != 0)
                script->ReleaseReference(volume.mLuaThread, reference);
    }
    if (IPhysicsWorld* physics = cGameSimulator::GetPhysXWorld(simulator); physics && volume.mShapeHandle != 0)
        physics->RemoveTriggerShape(volume.mShapeHandle);
    volume.mShapeHandle = 0;
}

const cTriggerVolumeHooks kHooks = {
    [](cGameSimulator& simulator) { CreateTriggerVolumeGlobals(simulator); },
    [](cGameSimulator& simulator) { UpdateTriggerVolumes(simulator); },
    [](cGameSimulator& simulator) { DestroyTriggerVolumeGlobals(simulator); },
};

struct cHooksRegistrar
{
    // Runs during static initialisation and hands over the address of kHooks, which is therefore
    // defined above and lives as long as the program.
    cHooksRegistrar() { cGameSimulator::SetTriggerVolumeHooks(&kHooks); }
} gHooksRegistrar;

} // namespace

cTriggerVolume* CreateTriggerVolume(const OV::cOVVector3& position, const OV::cOVQuaternion& orientation,
                                    const OV::TriggerVolumeDef& def, cGameObject* owner, uint32_t userHandle)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    cTriggerVolumeGlobals* g = Globals(simulator);
    // The pools are null whenever the simulator is, so the first test also guards the call on the
    // simulator. Null is a normal result here and callers must expect it.
    if (!g || (def.mServerOnly && simulator->IsClientMode()))
        return nullptr;
    cTriggerVolume* volume = AllocVolume(*g);
    if (!volume)
        return nullptr;
    volume->mOwner = owner;
    volume->mUserHandle = userHandle;
    volume->mEnterHandler = OV::TriggerHandler(def.mEnterHandler);
    volume->mExitHandler = OV::TriggerHandler(def.mExitHandler);
    volume->mStayHandler = OV::TriggerHandler(def.mStayHandler);
    volume->mContactFlags = ContactFlagsOf(volume->mEnterHandler, volume->mExitHandler, volume->mStayHandler);
    // An event needs its contact reported even when no handler is set, so it adds to the flags
    // derived from the handlers.
    if (const OV::TriggerVolumeEvents* events = def.mEvents.Get()) {
        volume->mEnterEvent = events->mOnEnterEventKey.mInstance;
        volume->mExitEvent = events->mOnExitEventKey.mInstance;
        if (volume->mEnterEvent)
            volume->mContactFlags |= cTriggerVolume::kContactEnter;
        if (volume->mExitEvent)
            volume->mContactFlags |= cTriggerVolume::kContactExit;
    }
    const char* luaEnter = def.mLuaCallbackOnEnter.Get();
    const char* luaExit = def.mLuaCallbackOnExit.Get();
    const char* luaStay = def.mLuaCallbackOnStay.Get();
    // Each callback text becomes a script reference and switches on its contact. Without a script
    // system the reference is 0 and CallLua does nothing. Release later gives the references back
    // on the thread stored here.
    if (luaEnter || luaExit || luaStay) {
        IScriptSystem* script = simulator->GetLuaSystem();
        uint32_t* slots[3] = {&volume->mLuaEnter, &volume->mLuaExit, &volume->mLuaStay};
        const char* texts[3] = {luaEnter, luaExit, luaStay};
        const uint32_t flags[3] = {cTriggerVolume::kContactEnter, cTriggerVolume::kContactExit,
                                   cTriggerVolume::kContactStay};
        for (int i = 0; i < 3; ++i) {
            if (!texts[i])
                continue;
            *slots[i] = script ? script->ReferenceFunction(texts[i]) : 0;
            volume->mContactFlags |= flags[i];
        }
        volume->mLuaThread = script ? script->GetFirstThread() : 0;
    }
    volume->mTimeToActivate = def.mTimeToActivate;
    // A delay needs the exit contact even if nothing answers leaving, because TriggerVolume_OnExit
    // stops the timer. Without it, an object that left early could still set off the enter
    // reaction.
    if (def.mTimeToActivate > 0.0f)
        volume->mContactFlags |= cTriggerVolume::kContactExit;
    volume->mPersistentTimer = def.mPersistentTimer;
    volume->mSavedElapsed = 0.0f;
    volume->mOnceOnly = def.mTriggerOnceOnly;
    volume->mOnlyIfNotBeaten = def.mTriggerIfNotBeaten;
    volume->mFired = false;
    volume->mActivationType = uint32_t(def.mTriggerActivationType);

    cTriggerShapeDesc shape{};
    DescribeShape(def, shape);
    // The offset is added along the world axes and is not turned by the orientation: position (10,
    // 0, 5) with offset (0, 2, 0) gives centre (10, 2, 5).
    const float centre[3] = {position.x + def.mOffset.x, position.y + def.mOffset.y, position.z + def.mOffset.z};
    const uint32_t handle = volume->mHandle;
    MakeShape(*volume, centre, orientation, shape.mShape, shape.mExtents, def.mIsKinematic);
    return FindVolume(g, handle);
}

cTriggerVolume* CreateTriggerVolumeSphere(const OV::cOVVector3& position, float radius, bool kinematic,
                                          uint32_t luaEnter, uint32_t luaExit, uint32_t luaStay, uint32_t luaThread)
{
    // Same layout as in DescribeShape, with the radius first. Turning a sphere changes nothing, so
    // the identity quaternion is passed.
    const float extents[3] = {radius, 0.0f, 0.0f};
    return CreateScripted(position, OV::cOVQuaternion{0.0f, 0.0f, 0.0f, 1.0f}, cTriggerShapeDesc::kSphere, extents,
                          kinematic, luaEnter, luaExit, luaStay, luaThread);
}

cTriggerVolume* CreateTriggerVolumeBox(const OV::cOVVector3& position, const OV::cOVQuaternion& orientation,
                                       const OV::cOVVector3& halfExtents, uint32_t luaEnter, uint32_t luaExit,
                                       uint32_t luaStay, uint32_t luaThread)
{
    // These are half sizes already and are passed on unchanged, while a definition's box holds
    // full sizes that DescribeShape halves.
    const float extents[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    return CreateScripted(position, orientation, cTriggerShapeDesc::kBox, extents, false, luaEnter, luaExit, luaStay,
                          luaThread);
}

// The extents must follow the layout of DescribeShape, with half sizes for a box. With no handler
// given, the caller still gets a record, but one without a shape.
cTriggerVolume* CreateTriggerVolumeWithHandlers(const OV::cOVVector3& position, const OV::cOVQuaternion& orientation,
                                                int32_t shape, const float extents[3], cGameObject* owner,
                                                OV::TriggerHandlerFn enter, OV::TriggerHandlerFn exit,
                                                OV::TriggerHandlerFn stay)
{
    cTriggerVolumeGlobals* g = CurrentGlobals();
    cTriggerVolume* volume = g ? AllocVolume(*g) : nullptr;
    if (!volume)
        return nullptr;
    volume->mOwner = owner;
    volume->mEnterHandler = enter;
    volume->mExitHandler = exit;
    volume->mStayHandler = stay;
    volume->mContactFlags = ContactFlagsOf(enter, exit, stay);
    const uint32_t handle = volume->mHandle;
    const float centre[3] = {position.x, position.y, position.z};
    MakeShape(*volume, centre, orientation, shape, extents, false);
    return FindVolume(g, handle);
}

cTriggerVolume* CreateTriggerVolumeFromVolumeDef(const OV::cOVVector3& position, const OV::cOVQuaternion& orientation,
                                                 const OV::cVolumeDef& def, cGameObject* owner,
                                                 OV::TriggerHandlerFn enter, OV::TriggerHandlerFn exit,
                                                 OV::TriggerHandlerFn stay)
{
    // Stays -1 for a shape that is not handled below. The definition has its own set of shape
    // values, so they are translated case by case instead of being passed through.
    int32_t shape = -1;
    float extents[3] = {0.0f, 0.0f, 0.0f};
    switch (def.mShape) {
    case OV::kVolumeShape_Sphere:
        shape = cTriggerShapeDesc::kSphere;
        extents[0] = def.mSphereRadius;
        break;
    case OV::kVolumeShape_Box:
        shape = cTriggerShapeDesc::kBox;
        extents[0] = 0.5f * def.mBoxWidth;
        extents[1] = 0.5f * def.mBoxLength;
        extents[2] = 0.5f * def.mBoxHeight;
        break;
    case OV::kVolumeShape_Capsule:
        shape = cTriggerShapeDesc::kCapsule;
        extents[0] = def.mCapsuleRadius;
        extents[1] = def.mCapsuleHeight;
        break;
    default:
        break;
    }
    if (shape < 0) {
        // A record that never reacts.
        cTriggerVolumeGlobals* g = CurrentGlobals();
        // The handlers are stored, but contact flags and shape handle stay 0. The record still
        // takes up a slot until it is destroyed.
        cTriggerVolume* volume = g ? AllocVolume(*g) : nullptr;
        if (volume) {
            volume->mOwner = owner;
            volume->mEnterHandler = enter;
            volume->mExitHandler = exit;
            volume->mStayHandler = stay;
        }
        return volume;
    }
    return CreateTriggerVolumeWithHandlers(position, orientation, shape, extents, owner, enter, exit, stay);
}

// A handle that is 0, unknown or already destroyed gives false and changes nothing, so a repeated
// call does no harm.
bool DestroyTriggerVolume(uint32_t handle)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    cTriggerVolume* volume = FindVolume(Globals(simulator), handle);
    if (!volume)
        return false;
    Release(simulator, *volume);
    // Clears mHandle, which frees the slot and makes remaining copies of the handle fail to
    // resolve. It has to follow Release, which reads the references and the shape handle from the
    // record.
    std::memset(volume, 0, sizeof(*volume));
    return true;
}

cTriggerVolume* FindTriggerVolume(uint32_t handle)
{
    return FindVolume(CurrentGlobals(), handle);
}

void TriggerVolume_OnEnter(uint32_t volumeHandle, cGameObject* object)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    cTriggerVolumeGlobals* g = Globals(simulator);
    cTriggerVolume* volume = FindVolume(g, volumeHandle);
    // EnterRule comes last because it may mark the player as inside and needs both volume and
    // object. A volume that was found also implies a simulator.
    if (!volume || !object || !EnterRule(*simulator, *volume, object))
        return;
    if (volume->mTimeToActivate <= 0.0f) {
        Fire(*simulator, volumeHandle, *object, volume->mEnterHandler, volume->mLuaEnter, volume->mEnterEvent);
        return;
    }
    // With a delay the entry starts a timer and UpdateTriggerVolumes runs the reaction later. If
    // all 16 timers are in use, no delay begins for this entry.
    if (cTriggerVolumeTimer* timer = AllocTimer(*g)) {
        timer->mVolumeHandle = volumeHandle;
        timer->mObjectHandle = object->mHandle;
        // A persistent timer resumes: with 3.2 of 5 seconds saved, 1.8 remain. The saved value
        // lies below the activation time because RemoveTimer stores 0 otherwise.
        timer->mElapsed = volume->mPersistentTimer ? volume->mSavedElapsed : 0.0f;
    }
}

void TriggerVolume_OnExit(uint32_t volumeHandle, cGameObject* object)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    cTriggerVolumeGlobals* g = Globals(simulator);
    cTriggerVolume* volume = FindVolume(g, volumeHandle);
    if (!volume || !object || !ExitRule(*simulator, *volume, object))
        return;
    if (volume->mTimeToActivate <= 0.0f) {
        Fire(*simulator, volumeHandle, *object, volume->mExitHandler, volume->mLuaExit, volume->mExitEvent);
        return;
    }
    const bool anyObject =
        volume->mActivationType == cTriggerVolume::kAnyPlayer || volume->mActivationType == cTriggerVolume::kAllPlayers;
    cTriggerVolumeTimer* timer = FindTimer(*g, volumeHandle, object->mHandle, anyObject);
    if (!timer)
        return;
    const uint32_t timerHandle = timer->mHandle;
    // Past the delay, the update has already run the enter reaction and leaving is answered in
    // turn. With a delay of 2 seconds, leaving at 1.2 just removes the timer.
    if (timer->mElapsed > volume->mTimeToActivate)
        Fire(*simulator, volumeHandle, *object, volume->mExitHandler, volume->mLuaExit, volume->mExitEvent);
    // The reaction may have removed the timer already.
    const uint32_t slot = timerHandle & 0xFFFF;
    if (slot < kTimerCapacity && g->mTimers[slot].mHandle == timerHandle)
        RemoveTimer(*g, g->mTimers[slot]);
}

void TriggerVolume_OnStay(uint32_t volumeHandle, cGameObject* object)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    cTriggerVolume* volume = FindVolume(Globals(simulator), volumeHandle);
    if (!volume || !object || !EnterRule(*simulator, *volume, object))
        return;
    // Volumes with a delay get their stay reactions from UpdateTriggerVolumes, once the delay has
    // passed, so the contact itself is ignored for them.
    if (volume->mTimeToActivate <= 0.0f)
        Fire(*simulator, volumeHandle, *object, volume->mStayHandler, volume->mLuaStay, 0);
}

void UpdateTriggerVolumes(cGameSimulator& simulator)
{
    cTriggerVolumeGlobals* g = Globals(&simulator);
    if (!g)
        return;
    // Frame time in seconds, the unit of mElapsed: a frame of 50 ms adds 0.05.
    const float dt = float(simulator.GetFrameMs()) * 0.001f;
    for (uint32_t slot = 0; slot < kTimerCapacity; ++slot) {
        cTriggerVolumeTimer& timer = g->mTimers[slot];
        if (timer.mHandle == 0)
            continue;
        cTriggerVolume* volume = FindVolume(g, timer.mVolumeHandle);
        if (!volume) {
            // Cleared directly, since without the volume there is nowhere to save the elapsed
            // time.
            timer = {};
            continue;
        }
        cGameObject* object = simulator.FindObject(timer.mObjectHandle);
        // The object that started a group's delay may be gone while other players are still
        // inside. The timer then passes to the current creature of the first such player and keeps
        // its elapsed time. For the other activation types the loss of the object ends the delay.
        if (!object && (volume->mActivationType == cTriggerVolume::kAnyPlayer ||
                        volume->mActivationType == cTriggerVolume::kAllPlayers)) {
            uint8_t players[256];
            const uint32_t count = ListedPlayers(simulator, players);
            for (uint32_t i = 0; i < count && !object; ++i) {
                if (!PlayerInside(*volume, players[i]))
                    continue;
                const cSimPlayer* player = simulator.FindPlayer(players[i]);
                if (player && (object = simulator.FindObject(player->mCurrentCreatureId)) != nullptr)
                    timer.mObjectHandle = object->mHandle;
            }
        }
        if (!object) {
            RemoveTimer(*g, timer);
            continue;
        }
        // Both handles are copied because a reaction inside Fire may zero the timer and the
        // volume.
        const uint32_t timerHandle = timer.mHandle;
        const uint32_t volumeHandle = volume->mHandle;
        if (timer.mElapsed < volume->mTimeToActivate) {
            timer.mElapsed += dt;
            // True in the one update that crosses the delay: with 1 second and frames of 300 ms,
            // the fourth update reaches 1.2. Later updates take the stay branch below.
            if (timer.mElapsed >= volume->mTimeToActivate) {
                // Read before Fire, which may destroy the volume. With stay contacts the timer is
                // kept after the enter reaction, because it then drives the stay reactions.
                const bool keep = (volume->mContactFlags & cTriggerVolume::kContactStay) != 0;
                Fire(simulator, volumeHandle, *object, volume->mEnterHandler, volume->mLuaEnter, volume->mEnterEvent);
                // The comparison covers a reaction that removed this timer, or even started
                // another one in the same slot.
                if (!keep && timer.mHandle == timerHandle)
                    RemoveTimer(*g, timer);
            }
        } else if (volume->mContactFlags & cTriggerVolume::kContactStay) {
            Fire(simulator, volumeHandle, *object, volume->mStayHandler, volume->mLuaStay, 0);
        }
    }
}

// Runs an overlap query with the noun's sphere or box at the object's present position and
// orientation. Just enter contacts are asked for, under the handle of the volume the object
// already has, so they go through that volume's rules. No shape handle is stored; other shapes are
// skipped.
void RefreshObjectTriggerVolume(cGameObject& object)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    IPhysicsWorld* physics = cGameSimulator::GetPhysXWorld(simulator);
    if (!object.mTriggerVolume || !object.mNoun || !physics)
        return;
    OV::tAssetReader<OV::Noun> noun(object.mNoun);
    const OV::TriggerVolumeDef* def = noun.Get() ? noun.Get()->mTriggerVolume.Get() : nullptr;
    if (def && (def->mShape == cTriggerShapeDesc::kSphere || def->mShape == cTriggerShapeDesc::kBox)) {
        cTriggerShapeDesc desc{};
        DescribeShape(*def, desc);
        desc.mCentre[0] = object.mPosition.x;
        desc.mCentre[1] = object.mPosition.y;
        desc.mCentre[2] = object.mPosition.z;
        desc.mOrientation[0] = object.mOrientation.x;
        desc.mOrientation[1] = object.mOrientation.y;
        desc.mOrientation[2] = object.mOrientation.z;
        desc.mOrientation[3] = object.mOrientation.w;
        desc.mContactFlags = cTriggerVolume::kContactEnter;
        desc.mUserValue = object.mTriggerVolume->mHandle;
        desc.mIgnoredObject = object.mHandle;
        desc.mEntries = &kContactEntries;
        physics->RunTriggerOverlap(desc);
    }
}

void MoveTriggerVolume(uint32_t volumeHandle, const OV::cOVVector3& position, const OV::cOVQuaternion& orientation)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    cTriggerVolume* volume = FindVolume(Globals(simulator), volumeHandle);
    IPhysicsWorld* physics = cGameSimulator::GetPhysXWorld(simulator);
    if (!volume || !physics || volume->mShapeHandle == 0)
        return;
    // The position becomes the centre of the shape as it stands; no definition offset is added
    // here.
    const float centre[3] = {position.x, position.y, position.z};
    const float turn[4] = {orientation.x, orientation.y, orientation.z, orientation.w};
    physics->MoveTriggerShape(volume->mShapeHandle, centre, turn);
}

void CreateTriggerVolumeGlobals(cGameSimulator& simulator)
{
    // A second call keeps the existing pools; replacing them would leak them along with the shapes
    // and references of their volumes.
    if (simulator.GetTriggerVolumeGlobals())
        return;
    auto* g = new cTriggerVolumeGlobals();
    // All zeros is the valid empty state: handle 0 marks a free slot, and a serial of 0 makes the
    // first handle use serial 1.
    std::memset(static_cast<void*>(g), 0, sizeof(*g));
    simulator.SetTriggerVolumeGlobals(g);
}

void DestroyTriggerVolumeGlobals(cGameSimulator& simulator)
{
    cTriggerVolumeGlobals* g = Globals(&simulator);
    if (!g)
        return;
    // Shapes and script references belong to other systems, and deleting the pools alone would
    // leave them behind.
    for (cTriggerVolume& volume : g->mVolumes)
        if (volume.mHandle != 0)
            Release(&simulator, volume);
    // Cleared before the delete, so a later lookup through the simulator finds null instead of
    // freed memory.
    simulator.SetTriggerVolumeGlobals(nullptr);
    delete g;
}

// Counts for the current simulator and gives 0 without one. A timer whose volume was destroyed
// still counts until the next update clears it.
uint32_t CountTriggerVolumeTimers()
{
    cTriggerVolumeGlobals* g = CurrentGlobals();
    uint32_t count = 0;
    if (g)
        for (const cTriggerVolumeTimer& timer : g->mTimers)
            count += timer.mHandle != 0 ? 1 : 0;
    return count;
}
