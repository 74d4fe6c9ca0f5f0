#pragma once
// The component records the simulator itself reads: the head every component record starts
// with, the part of the locomotion record that the gravity step writes and the gravity-force
// record. Their component types' own files add the rest.

#include "data/descriptors/RecordTypes.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/tables/ComponentDefRecords.h"

#include <cstdint>

class cGameObject;

// Type ids of the component types the simulator core reaches.
inline constexpr uint32_t kLocomotionDataTypeId = 0x1219015au;
inline constexpr uint32_t kGravityForceTypeId = 0x758f9056u;
inline constexpr uint32_t kPhysXObjectDataTypeId = 0x65f17169u;
inline constexpr uint32_t kCombatantDataTypeId = 0x08b5f14fu;
inline constexpr uint32_t kAttributeDataTypeId = 0x0849d1b6u;
inline constexpr uint32_t kAgentBlackboardTypeId = 0x08dad9d1u;

// The start of a component record of a type whose own record is not built yet.
struct cComponentRecordHead
{
    uint32_t mHandle;
    cGameObject* mOwner;
};

// The gravity force component's record is the GravityForce record (32 bytes): handle, owning
// object's handle, then the three replicated fields; bytes 20 to 31 are no fields.
struct cGravityForceRecord : OV::GravityForce
{
};
static_assert(sizeof(cGravityForceRecord) == 32);
