#pragma once
// cGameObject: one thing of a match (creature, prop, door, pick-up, projectile, camera,
// trigger volume), a record of its simulator's object pool addressed by a 32-bit handle
// (serial << 16 | slot; 0 = none). The record is live while its first word equals its handle.
// It lives only in memory: native members, component records linked by pointer. The members
// of the replicated state keep the names their descriptor gives them.

#include "data/descriptors/RecordTypes.h"

#include <cstddef>
#include <cstdint>

namespace OV {
class cAsset;
struct cCombatantData;
} // namespace OV
class cTriggerVolume;

// A game-object handle.
using tObjID = uint32_t;

// The navigation handle of the path-finding kit: made empty with the record, destroyed at release.
struct cNavigationHandle
{
    uint64_t mValue = 0;
};

class cGameObject
{
public:
    uint32_t mHandle; // first word: the pool's
    OV::cAsset* mNoun;
    float mScale;
    OV::cOVVector3 mPosition;
    OV::cOVQuaternion mOrientation;
    OV::cOVVector3 mLinearVelocity;
    OV::cOVVector3 mAngularVelocity;
    tObjID mOwnerID;
    uint8_t mTeam;
    uint8_t mPlayerIdx;
    uint32_t mInputSyncStamp;
    bool mbPlayerControlled;
    bool mPendingDestroy;
    bool mVisible;
    bool mbHasCollision;
    uint8_t mMovementType;
    uint64_t mExpiryTimeMs; // 0 = never
    uint32_t mSourceMarkerId; // sourceMarkerKey.markerId
    uint32_t mCurrentActionCommand;
    uint32_t mLastAnimationState;
    uint64_t mLastAnimationPlayTimeMs;
    uint32_t mOverrideMoveIdleAnimationState;
    uint32_t mGraphicsState;
    uint64_t mGraphicsStateStartTimeMs;
    uint64_t mNewGraphicsStateStartTimeMs;
    uint32_t mActivationState; // 0 inactive, 1 active
    bool mDisableRepulsion;
    uint32_t mInteractableState;
    void* mPhysXObjectData;
    void* mBehaviorTreeData;
    class cLocomotionData* mLocomotionData;
    void* mAbilityDataContainer;
    void* mGraphicsControl;
    uint32_t mScriptThread;
    void* mNetworkComponent;
    void* mAgentBrain;
    void* mAgentBlackboard;
    void* mAgentSummary;
    void* mCameraComponent;
    cNavigationHandle mNavigationHandle;
    class cAttributeData* mAttributeData;
    cTriggerVolume* mTriggerVolume;
    OV::cCombatantData* mCombatantData;
    void* mGrassControl;
    void* mMapCamera;
    void* mSplineCamera;
    void* mSplineCameraNode;
    void* mEventListener;
    void* mLootData;
    struct cGravityForceRecord* mGravityForce;
    void* mInteractableData;

    // The replicated defaults (scale 1, identity orientation, visible, with collision) that
    // the object manager's set-up gives a record on top of the pool's zero fill.
    void InitDefaults();
    bool IsPlayerControlled() const { return mbPlayerControlled; }
};
