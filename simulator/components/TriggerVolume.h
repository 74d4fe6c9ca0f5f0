#pragma once
// Trigger volumes: invisible spheres, boxes and capsules that react when game objects enter,
// stay in or leave them. The physics world owns the shapes and reports contacts to the entries
// below; a volume applies its activation rule and delay, then runs its native handler, raises
// its event to the simulator's listeners and calls its script function, in that order.
//
// Each simulator keeps its volumes (256 at most) and running delay timers (16 at most) in its
// trigger-volume globals. Main thread only.

#include "simulator/components/NamedHandlers.h"

#include <cstdint>

class cGameObject;
class cGameSimulator;
namespace OV {
struct TriggerVolumeDef;
struct cVolumeDef;
struct cOVVector3;
struct cOVQuaternion;
} // namespace OV

class cTriggerVolume
{
public:
    static constexpr uint32_t kContactEnter = 1;
    static constexpr uint32_t kContactExit = 2;
    static constexpr uint32_t kContactStay = 4;
    static constexpr uint32_t kEachObject = 0;
    static constexpr uint32_t kEachPlayer = 1;
    static constexpr uint32_t kAnyPlayer = 2;
    static constexpr uint32_t kAllPlayers = 3;
    static constexpr uint32_t kMaxPlayersInside = 32;

    uint32_t mHandle;
    uint32_t mShapeHandle;
    OV::TriggerHandlerFn mEnterHandler;
    OV::TriggerHandlerFn mExitHandler;
    OV::TriggerHandlerFn mStayHandler;
    uint32_t mLuaThread;
    uint32_t mLuaEnter;
    uint32_t mLuaExit;
    uint32_t mLuaStay;
    uint32_t mEnterEvent;
    uint32_t mExitEvent;
    uint32_t mContactFlags;
    float mTimeToActivate;
    bool mPersistentTimer;
    float mSavedElapsed;
    bool mOnceOnly;
    bool mOnlyIfNotBeaten;
    bool mFired;
    uint32_t mActivationType;
    // Per player index below 32: 1 while that player's object counts as inside. Players with
    // a higher index never count as inside.
    uint8_t mPlayersInside[kMaxPlayersInside];
    cGameObject* mOwner;
    uint32_t mUserHandle;
};

// Creation; each returns null when the pool is full (and the full form also for a server-only
// definition in a client). With no reaction at all the volume gets no shape and never reacts.
cTriggerVolume* CreateTriggerVolume(const OV::cOVVector3& position, const OV::cOVQuaternion& orientation,
                                    const OV::TriggerVolumeDef& def, cGameObject* owner, uint32_t userHandle);
// A sphere (identity orientation) or box with script callbacks only (references, 0 for none):
// every object, no delay, not once only.
cTriggerVolume* CreateTriggerVolumeSphere(const OV::cOVVector3& position, float radius, bool kinematic,
                                          uint32_t luaEnter, uint32_t luaExit, uint32_t luaStay, uint32_t luaThread);
cTriggerVolume* CreateTriggerVolumeBox(const OV::cOVVector3& position, const OV::cOVQuaternion& orientation,
                                       const OV::cOVVector3& halfExtents, uint32_t luaEnter, uint32_t luaExit,
                                       uint32_t luaStay, uint32_t luaThread);
// A volume of the given analytic shape (the physics world's shape kinds and extents) with
// native handlers only: every object, no delay.
cTriggerVolume* CreateTriggerVolumeWithHandlers(const OV::cOVVector3& position, const OV::cOVQuaternion& orientation,
                                                int32_t shape, const float extents[3], cGameObject* owner,
                                                OV::TriggerHandlerFn enter, OV::TriggerHandlerFn exit,
                                                OV::TriggerHandlerFn stay);
// The same shaped by an interactable's volume definition: sphere, box or capsule; the
// game-object shape and unknown shapes give no shape.
cTriggerVolume* CreateTriggerVolumeFromVolumeDef(const OV::cOVVector3& position, const OV::cOVQuaternion& orientation,
                                                 const OV::cVolumeDef& volume, cGameObject* owner,
                                                 OV::TriggerHandlerFn enter, OV::TriggerHandlerFn exit,
                                                 OV::TriggerHandlerFn stay);

// Releases the script references and the shape, then frees the record; false for an unknown
// handle.
bool DestroyTriggerVolume(uint32_t handle);
cTriggerVolume* FindTriggerVolume(uint32_t handle);

// The contact entries of the physics world; unknown handles and null objects do nothing.
void TriggerVolume_OnEnter(uint32_t volumeHandle, cGameObject* object);
void TriggerVolume_OnExit(uint32_t volumeHandle, cGameObject* object);
void TriggerVolume_OnStay(uint32_t volumeHandle, cGameObject* object);

// The per-frame timer update.
void UpdateTriggerVolumes(cGameSimulator& simulator);
// Runs the enter entry of the object's volume for every object overlapping the shape of its
// noun's trigger definition at the object's position.
void RefreshObjectTriggerVolume(cGameObject& object);
void MoveTriggerVolume(uint32_t volumeHandle, const OV::cOVVector3& position, const OV::cOVQuaternion& orientation);

void CreateTriggerVolumeGlobals(cGameSimulator& simulator);
void DestroyTriggerVolumeGlobals(cGameSimulator& simulator);

// The number of running delay timers of the current simulator.
uint32_t CountTriggerVolumeTimers();
