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
struct FieldDescriptor;
} // namespace OV
class cTriggerVolume;
struct cAgentBlackboard;
struct cGravityForceRecord;

// The animation variant the client drew last for the object's state (animation 0 = none); the
// network layer clears it whenever a new state arrives.
struct cChosenAnimVariant
{
    uint32_t mAnimId;
    float mBlendIn;
    float mBlendOut;
};

// A game-object handle.
using tObjID = uint32_t;

// The navigation handle of the path-finding kit: made empty with the record, destroyed at release.
struct cNavigationHandle
{
    uint64_t mValue = 0;
};

// One of an object's effect slots, set by the server: the effect asset (catalog entry slot,
// 0 for none), a value and a vector.
struct cEffectSlot
{
    uint32_t mEffectAsset;
    uint32_t mValue;
    OV::cOVVector3 mVector;
};

// Records start on a cache line (the pool's block does, and the size is a whole number of lines).
class alignas(64) cGameObject
{
public:
    uint32_t mHandle; // first word: the pool's
    // What every tick's activation and expiry walks read of each object: together on the
    // record's first line.
    OV::cAsset* mNoun;
    uint64_t mExpiryTimeMs; // 0 = never
    uint32_t mActivationState; // 0 inactive, 1 active
    uint32_t mInteractableState;
    bool mPendingDestroy;
    bool mbHasCollision;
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
    bool mVisible;
    uint8_t mMovementType;
    uint32_t mSourceMarkerId; // sourceMarkerKey.markerId
    uint32_t mCurrentActionCommand;
    uint32_t mLastAnimationState;
    uint64_t mLastAnimationPlayTimeMs;
    uint32_t mOverrideMoveIdleAnimationState;
    uint32_t mGraphicsState;
    uint64_t mGraphicsStateStartTimeMs;
    uint64_t mNewGraphicsStateStartTimeMs;
    bool mDisableRepulsion;
    void* mPhysXObjectData;
    void* mBehaviorTreeData;
    class cLocomotionData* mLocomotionData;
    void* mAbilityDataContainer;
    void* mGraphicsControl;
    uint32_t mScriptThread;
    void* mNetworkComponent;
    void* mAgentBrain;
    cAgentBlackboard* mAgentBlackboard;
    void* mAgentSummary;
    void* mCameraComponent;
    cNavigationHandle mNavigationHandle;
    class cAttributeData* mAttributeData;
    cTriggerVolume* mTriggerVolume;
    cTriggerVolume* mTeleporterTrigger;
    cTriggerVolume* mSpawnTrigger; // the level director's spawn trigger (server mode)
    OV::cCombatantData* mCombatantData;
    void* mGrassControl;
    void* mMapCamera;
    void* mSplineCamera;
    void* mSplineCameraNode;
    void* mEventListener;
    void* mLootData;
    cGravityForceRecord* mGravityForce;
    void* mInteractableData;
    cEffectSlot mEffectSlots[16];
    // Set by the object manager at creation.
    uint64_t mObjectId; // the marker's id, else the noun's asset id
    OV::cOVVector3 mSpawnPosition;
    const void* mSourceMarkerset; // null for code spawns
    int32_t mMarkerIndex;         // -1 for code spawns
    OV::cAsset* mPlayerClass;     // the noun's class references
    OV::cAsset* mNpcClass;
    uint32_t mActivationStamp;
    void* mInactiveRecord;
    void* mWorldLeaf; // the object's leaf in the game world's active tree
    bool mBoundsChanged;    // the game world re-fits the object's leaf at its next pass
    bool mTransformChanged; // the graphics re-read the object's transform
    uint8_t mDependency;
    bool mCanDropLoot;
    bool mWorthExperience;
    bool mBeingDestroyed;
    bool mCollected; // a pickup that was taken (server mode)
    bool mCaptain;   // spawned by the level director of a captain class
    // Client only, never replicated: what the animation of the object's models reads.
    cChosenAnimVariant mChosenVariant;
    uint32_t mStatusAnimation;     // 0: none
    uint32_t mStatusEffects[3];    // head, body, foot
    bool mActionFlag;
    uint32_t mActionAssets[2];
    struct cAttachment* mAttachment; // the record attaching this object, null for none
    // Client only, off the first line: the handle of the object's record in the game graphics
    // (0 = none) and its concealment byte (while set, the attachments that follow concealment
    // are hidden; nothing sets it yet).
    uint32_t mGraphicsHandle;
    uint8_t mConcealment;
    // Server only: a snapshot of its own that abilities it uses start from (a copy); null for none.
    struct cAttributeSnapshot* mAttributeSnapshot;

    // The replicated defaults (scale 1, identity orientation, visible, with collision) that
    // the object manager's set-up gives a record on top of the pool's zero fill.
    void InitDefaults();
    bool IsPlayerControlled() const { return mbPlayerControlled; }

    static constexpr uint32_t kEffectSlotCount = 16;

    // The object's local axes turned by its orientation: forward (0, 1, 0), up (0, 0, 1), right
    // (1, 0, 0). The unturned axis when a component of the result is NaN, infinite or subnormal.
    static OV::cOVVector3 GetFacing(const cGameObject* object);
    static OV::cOVVector3 GetUpVector(const cGameObject* object);
    static OV::cOVVector3 GetRightVector(const cGameObject* object);
    // The walkable position closest to the object for its path-finding size (search radius 0);
    // out is left as it was when there is none.
    static OV::cOVVector3& GetClosestNavPosition(OV::cOVVector3& out, const cGameObject* object);
    // The identity, then the object's position, the rotation of its orientation and its scale.
    static void GetTransform(const cGameObject* object, class Transform& out);
    // Places the object: stores the position and orientation, marks its transform changed, moves
    // its physics body and tells the current simulator's path-finding system where it was.
    static void SetObjectTransform(cGameObject& object, const float position[3], const float orientation[4]);

    // Send test of the position and orientation: due only for an object whose movement type is
    // 0, on the ticks whose period mask has the field's replication class.
    static bool ShouldSendTransform(const void* record, const OV::FieldDescriptor& field, const void* value);
    // Receive hook of mDisableRepulsion: stores the byte and re-applies the object's mover
    // settings; true.
    static bool ApplyDisableRepulsion(void* record, const OV::FieldDescriptor& field, void* destination,
                                      const void* source);
};
