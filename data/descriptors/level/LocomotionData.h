#pragma once
// The locomotion data component record of a game object as its reflected fields describe it for
// replication from the server: 17 fields, so deltas take the list form. The lob and projectile
// parameters travel whole as raw bytes. The record lives only in memory; every replicated field
// is a native member whose descriptor offset is its offsetof.

#include "data/descriptors/RecordTypes.h"
#include "data/descriptors/tables/LocomotionRecords.h"

#include <cstdint>

class cGameObject;

// The flight state of a projectile or thrown object, kept beside its replicated motion
// parameters and never replicated. Zero when the component is made.
struct cProjectileFlight
{
    int32_t mLastReflect;     // the reflect counter last seen by the flight
    bool mCreatureHit;
    bool mGeometryHit;
    bool mTargetLost;
    bool mHomingPaused;
    uint32_t mHitObject;
    OV::cOVVector3 mHitPoint;
    uint32_t mHitList[8];     // creatures the shot must not hit again; 0 = free
    uint32_t mLastTarget;
    float mRangeLeft;
    uint32_t mCallbackThread; // the impact callback of a script: its thread and function
    uint32_t mCallbackFunction;
    float mHomingTimer;
    OV::cOVVector3 mStoredDirection;
    uint8_t mJinkAmplitude;
    uint8_t mJinkPattern;
    uint8_t mJinkCount;
    uint8_t mJinkState;       // 0 straight, 1 and 2 the two sides
    float mJinkTimer;
    float mJinkStopDistance;
};

// The arc of a leap, worked out when it starts or is re-planned; never replicated. Heights are
// above the ground track, distances along it.
struct cLeapArc
{
    uint32_t mLong;             // 1: a long leap, with a flat top between its rise and its fall
    OV::cOVVector3 mRemaining;  // from where the flight (re)started to the target
    float mCovered;             // ground distance flown since then
    float mArcPosition;
    float mArcOffset;
    float mApexDistance;
    float mApexHeight;
    float mCurvature;           // of the parabola: -apex height / apex distance squared
};

class cLocomotionData
{
public:
    static constexpr uint32_t kFieldCount = 17;

    uint32_t mHandle;
    cGameObject* mOwner;
    uint64_t lobStartTime;        // local simulation time, ms
    float lobPrevSpeedModifier;
    OV::cLobParams lobParams;
    OV::ProjectileParams mProjectileParams;
    uint32_t mGoalFlags;
    OV::cOVVector3 mPartialGoalPosition;
    OV::cOVVector3 mFacing;
    OV::cOVVector3 mExternalLinearVelocity;
    // Force imposed from outside; the gravity step clears and adds to it.
    OV::cOVVector3 mExternalForce;
    float mAllowedStopDistance;
    float mDesiredStopDistance;
    uint32_t mTargetObjectId;
    OV::cOVVector3 mTargetPosition;
    OV::cOVVector3 mExpectedGeoCollision;
    OV::cOVVector3 mInitialDirection;
    OV::cOVVector3 mOffset;
    int32_t reflectedLastUpdate;

    // Not replicated: the partial goal last sent, and the goal move orders use.
    OV::cOVVector3 mLastSentPartialGoal;
    OV::cOVVector3 mGoalPosition;

    // Not replicated: the state of the current order, which the mover update reads.
    uint32_t mReserved;
    float mReplanCountdown;    // s until the mover update plans again
    uint8_t mArrived;          // non-zero: the mover reached the order's goal (no re-planning)
    OV::cOVVector3 mLandingPosition;
    OV::cOVVector3 mLandingFacing;
    float mJumpParams[4];      // horizontal speed, lowest and highest arc height, rise length
    uint32_t mJumpState;       // 0 none, 1 starting, 2 in flight, 3 landing, 4 re-targeted
    // Where the jump took off, then the point of the ground track under the leaping object.
    OV::cOVVector3 mJumpStartPosition;
    uint32_t mObstacle;        // navigation obstacle at the landing point, 0 for none
    uint32_t mSentHashes[20];  // value hash last sent, per replicated field
    cProjectileFlight mFlight;
    cLeapArc mLeap;
    uint32_t mLastFollowTarget; // the target the last formation-follow order named

    // Goal flag bits.
    static constexpr uint32_t kGoalMove = 0x1;
    static constexpr uint32_t kGoalFace = 0x2;
    static constexpr uint32_t kGoalJump = 0x4;
    static constexpr uint32_t kGoalExternalVelocity = 0x8;
    static constexpr uint32_t kGoalStop = 0x20;
    static constexpr uint32_t kGoalHold = 0x40;
    static constexpr uint32_t kGoalReportPartialGoal = 0x80;
    static constexpr uint32_t kGoalFaceTargetOnly = 0x100;
    static constexpr uint32_t kGoalFollow = 0x400;

    // The component on game objects (the current simulator's pool of 1024). Every order does
    // nothing on an object without the component.
    static class cComponentPool* GetPool();
    // A new component for an object without one (null when it has one or the pool is full):
    // reserved word and obstacle 0, linked both ways, sent hashes the type's default table.
    static cLocomotionData* AddToObject(cGameObject* object);
    // Releases the obstacle, frees the record and clears the object's member.
    static void RemoveFromObject(cGameObject* object);
    static bool IsJumping(const cGameObject* object);

    static void MoveToPoint(cGameObject* object, const OV::cOVVector3& point);
    static void MoveToPointWithinRange(cGameObject* object, const OV::cOVVector3& point, float range);
    static void MoveToObject(cGameObject* object, cGameObject* target, float range, bool option40, bool option80);
    static void FollowAsPet(cGameObject* object, cGameObject* target, float distance, bool option40);
    static void MoveToPointWhileFacingTarget(cGameObject* object, const OV::cOVVector3& point, cGameObject* target);
    static void TurnToFace(cGameObject* object, const OV::cOVVector3& point);
    static void TurnToFaceTargetObject(cGameObject* object, cGameObject* target);
    static void ApplyExternalVelocity(cGameObject* object, const OV::cOVVector3& velocity);
    static void ClearExternalVelocity(cGameObject* object);
    static void Stop(cGameObject* object);
    // False without the component or a path-finding mover, or when no landing point is found.
    static bool JumpInDirection(cGameObject* object, const OV::cOVVector3& direction, float distance, float p1,
                                const OV::cOVVector3& landingFacing, float p2, float p3, float p4,
                                bool placeObstacle);
    static bool SlideToPoint(cGameObject* object, const OV::cOVVector3& point, float speed);

    // Whether the object stands within tolerance of its goal horizontally (less the larger stop
    // distance) and, for a turn or jump order, faces mFacing by more than minFacingDot.
    static bool HasReachedGoal(const cGameObject* object, float tolerance, float minFacingDot);
    static bool IsWithinRange(const cGameObject* object, const cGameObject* other, float range);

    // Send test of the partial goal: due when it moved more than 1 unit since last sent, or at
    // all while its class is due this tick; a value to send becomes the last sent one.
    static bool PartialGoalChanged(const void* record, const OV::FieldDescriptor& field, const void* value);
    // Receive hook of the partial goal: stores it as the partial goal and as the goal; true.
    static bool ApplyPartialGoal(void* record, const OV::FieldDescriptor& field, void* destination,
                                 const void* source);
};

namespace OV {

extern TypeDescriptor gcLocomotionDataType;

// Whether fields of a replication class are due this tick; the simulator installs its own.
// Without one no class is due.
using TickPeriodDueFn = bool (*)(uint32_t replicationClass);
void SetLocomotionTickPeriodQuery(TickPeriodDueFn query);

} // namespace OV
