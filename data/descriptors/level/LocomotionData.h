#pragma once
// The locomotion data component record of a game object as its reflected fields describe it for
// replication from the server: 17 fields, so deltas take the list form. The lob and projectile
// parameters travel whole as raw bytes. The record lives only in memory; every replicated field
// is a native member whose descriptor offset is its offsetof.

#include "data/descriptors/RecordTypes.h"
#include "data/descriptors/tables/LocomotionRecords.h"

#include <cstdint>

class cGameObject;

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
