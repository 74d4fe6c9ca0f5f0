/*
 * Describes the replicated part of the locomotion record to the type registry and supplies the two
 * hooks of its partial goal. The table is filled and registered by a static object's constructor
 * during static initialisation. When sending, PartialGoalChanged decides whether the goal is worth
 * sending and remembers what it let through; when receiving, ApplyPartialGoal writes the goal into
 * the record. The send test also depends on a tick query that has to be installed separately.
 */
#include "data/descriptors/level/LocomotionData.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/level/NativeField.h"

#include <cstddef>
#include <cstring>

namespace OV {

TypeDescriptor gcLocomotionDataType;

namespace {

// While this is null, partial goal moves of up to 1 unit are held back; larger ones are still
// sent.
TickPeriodDueFn gTickPeriodDue = nullptr;

uint32_t Id(const char* name) { return Zo::StdC::FNV1HashString8NoCase(name); }

FieldDescriptor Field(const char* typeName, uint32_t size, const char* name, size_t offset, uint32_t kind)
{
    return NativeField(typeName, size, name, offset, kind);
}

FieldDescriptor gFields[cLocomotionData::kFieldCount];

struct cLocomotionDataType
{
    cLocomotionDataType()
    {
        using L = cLocomotionData;
        // i ends at 17, the size of gFields and the count that is registered. Fields with hooks
        // advance it in their last statement, so every assignment before that reaches the same
        // slot.
        uint32_t i = 0;
        gFields[i] = Field("uint64_t", 8, "lobStartTime", offsetof(L, lobStartTime), 3);
        gFields[i++].mOnReceive = ReceiveServerTimeField;
        gFields[i++] = Field("float", 4, "lobPrevSpeedModifier", offsetof(L, lobPrevSpeedModifier), 3);
        // The byte sizes are written by hand and have to follow the member types if those change.
        gFields[i++] = Field("cLobParams", 84, "lobParams", offsetof(L, lobParams), 3);
        // The type word names no registered type: the 56 bytes travel raw.
        gFields[i++] = Field("cProjectileParams", 56, "mProjectileParams", offsetof(L, mProjectileParams), 3);
        gFields[i++] = Field("uint32_t", 4, "mGoalFlags", offsetof(L, mGoalFlags), 3);
        // The kind given here, 4, is what PartialGoalChanged later passes to the tick query, so
        // changing it also changes when small moves are sent.
        gFields[i] = Field("cOVVector3", 12, "mPartialGoalPosition", offsetof(L, mPartialGoalPosition), 4);
        gFields[i].mShouldSend = &L::PartialGoalChanged;
        gFields[i++].mOnReceive = &L::ApplyPartialGoal;
        gFields[i++] = Field("cOVVector3", 12, "mFacing", offsetof(L, mFacing), 3);
        gFields[i++] = Field("cOVVector3", 12, "mExternalLinearVelocity", offsetof(L, mExternalLinearVelocity), 4);
        gFields[i++] = Field("cOVVector3", 12, "mExternalForce", offsetof(L, mExternalForce), 3);
        gFields[i++] = Field("float", 4, "mAllowedStopDistance", offsetof(L, mAllowedStopDistance), 3);
        gFields[i++] = Field("float", 4, "mDesiredStopDistance", offsetof(L, mDesiredStopDistance), 3);
        gFields[i++] = Field("tObjID", 4, "mTargetObjectId", offsetof(L, mTargetObjectId), 3);
        gFields[i++] = Field("cOVVector3", 12, "mTargetPosition", offsetof(L, mTargetPosition), 3);
        gFields[i++] = Field("cOVVector3", 12, "mExpectedGeoCollision", offsetof(L, mExpectedGeoCollision), 3);
        gFields[i++] = Field("cOVVector3", 12, "mInitialDirection", offsetof(L, mInitialDirection), 3);
        gFields[i++] = Field("cOVVector3", 12, "mOffset", offsetof(L, mOffset), 7);
        gFields[i++] = Field("int", 4, "reflectedLastUpdate", offsetof(L, reflectedLastUpdate), 3);
        RegisterTypeDescriptor(gcLocomotionDataType, "cLocomotionData", Id("cLocomotionData"), gFields, i,
                               sizeof(cLocomotionData), &kSharedTypeHooks);
    }
};

// Has to stay below gFields, which is initialised first because it is defined first.
const cLocomotionDataType gLocomotionDataType;

} // namespace

void SetLocomotionTickPeriodQuery(TickPeriodDueFn query) { gTickPeriodDue = query; }

} // namespace OV

// Keeps this object in every program that links the library (see CMakeLists.txt).
extern "C" const int qm_locomotion_data_anchor = 1;

bool cLocomotionData::PartialGoalChanged(const void* record, const OV::FieldDescriptor& field, const void*)
{
    // The hook only reads and updates the record's own bookkeeping member.
    auto* self = const_cast<cLocomotionData*>(static_cast<const cLocomotionData*>(record));
    // Measured from the goal last sent, not from the previous tick, so slow drift adds up: at 0.3
    // a tick in one direction, the fourth tick reaches 1.2 and is sent even when the class is not
    // due.
    const float dx = self->mPartialGoalPosition.x - self->mLastSentPartialGoal.x;
    const float dy = self->mPartialGoalPosition.y - self->mLastSentPartialGoal.y;
    const float dz = self->mPartialGoalPosition.z - self->mLastSentPartialGoal.z;
    // Left squared because the limit is 1, whose square is also 1. A move of 0.5 gives 0.25 and so
    // waits for the class to be due.
    const float d2 = dx * dx + dy * dy + dz * dz;
    const bool send = d2 > 1.0f || (d2 > 0.0f && OV::gTickPeriodDue && OV::gTickPeriodDue(field.mKind));
    // This makes the test change state: a second call with the same goal finds distance 0 and
    // returns false. Call it once per decision to send, and send when it returns true.
    if (send)
        self->mLastSentPartialGoal = self->mPartialGoalPosition;
    return send;
}

// Writes through the record and ignores the destination argument, because two members have to
// change. The source must hold the 12 bytes of a vector; memcpy places no alignment demand on it.
bool cLocomotionData::ApplyPartialGoal(void* record, const OV::FieldDescriptor&, void*, const void* source)
{
    auto* self = static_cast<cLocomotionData*>(record);
    std::memcpy(&self->mPartialGoalPosition, source, sizeof self->mPartialGoalPosition);
    // Without this copy the received point would not reach the goal that move orders use.
    // mLastSentPartialGoal is left alone.
    self->mGoalPosition = self->mPartialGoalPosition;
    return true;
}
