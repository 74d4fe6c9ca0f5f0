/*
 * Derives an object's direction vectors, nearest navigable position and transform from its stored
 * position and orientation, and finds graphics-state entries in a noun. The three axis getters
 * share one helper that turns a fixed unit axis and falls back to that axis when the result is
 * unusable. Both graphics-state lookups share one linear search and differ only in what they
 * return when nothing matches.
 */
#include "simulator/components/GameObjectHelpers.h"

#include "app/kernel/PropertyValues.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "graphics/core/maths/Vector.h"
#include "data/descriptors/tables/InteractableRecords.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "ai/navigation/IObjectNavigation.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint16_t kTransformRotationSet = 2;
constexpr uint16_t kTransformPositionSet = 4;

} // namespace

OV::cOVVector3 RotateByQuaternion(const OV::cOVQuaternion& q, const OV::cOVVector3& v)
{
    const float rotation[4] = {q.x, q.y, q.z, q.w};
    const float in[3] = {v.x, v.y, v.z};
    float out[3];
    QuaternionRotateVector3(out, rotation, in);
    return {out[0], out[1], out[2]};
}

namespace {

// Zero or a normal finite float: the exponent bits are 1..254.
bool IsValidFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // 1.0f is 0x3F800000, exponent 127, and passes. Exponent 255 is infinity or NaN; exponent 0
    // with other bits set is a denormal. Both fail, while the masked sign bit lets -0 through.
    const uint32_t exponent = (bits >> 23) & 0xFF;
    return (bits & 0x7FFFFFFFu) == 0 || (exponent >= 1 && exponent <= 254);
}

// One unusable component discards the whole turned vector, so callers get either a complete
// rotation or the unturned axis, never a mix.
OV::cOVVector3 TurnedAxis(const cGameObject* object, const OV::cOVVector3& axis)
{
    if (!object)
        return axis;
    const OV::cOVVector3 turned = RotateByQuaternion(object->mOrientation, axis);
    return IsValidFloat(turned.x) && IsValidFloat(turned.y) && IsValidFloat(turned.z) ? turned : axis;
}

const OV::cGameObjectGfxStateData* FindState(const OV::Noun* noun, uint32_t stateId)
{
    // Id 0 stands for no state and is never searched for, even if an entry's key has instance 0.
    if (!noun || stateId == 0)
        return nullptr;
    const OV::cGameObjectGfxStates* states = noun->mGfxStates.Get();
    const OV::cGameObjectGfxStateData* entries = states ? states->mState.Get() : nullptr;
    if (!entries)
        return nullptr;
    for (uint32_t i = 0; i < states->mStateCount; ++i)
        if (entries[i].mNameKey.mInstance == stateId)
            return &entries[i];
    return nullptr;
}

} // namespace

// An unturned object faces +Y. A quarter turn about Z, quaternion (0, 0, 0.707, 0.707), makes that
// about (-1, 0, 0).
OV::cOVVector3 cGameObject::GetFacing(const cGameObject* object)
{
    return TurnedAxis(object, {0.0f, 1.0f, 0.0f});
}

OV::cOVVector3 cGameObject::GetUpVector(const cGameObject* object)
{
    return TurnedAxis(object, {0.0f, 0.0f, 1.0f});
}

OV::cOVVector3 cGameObject::GetRightVector(const cGameObject* object)
{
    return TurnedAxis(object, {1.0f, 0.0f, 0.0f});
}

// Without an object or navigation, out keeps what the caller put there, so it should hold a usable
// fallback beforehand.
OV::cOVVector3& cGameObject::GetClosestNavPosition(OV::cOVVector3& out, const cGameObject* object)
{
    IObjectNavigation* navigation = cGameSimulator::GetCurrentNavigation();
    if (object && navigation)
        navigation->FindClosestNavPosition(*object, object->mPosition, out, 0.0f, -1);
    return out;
}

// A null object gives the default transform. Otherwise flags 4 and 2 are added and the change
// count rises by three, once each for position, rotation and scale.
void cGameObject::GetTransform(const cGameObject* object, Transform& out)
{
    out = Transform{};
    if (!object)
        return;
    out.mPosition[0] = object->mPosition.x;
    out.mPosition[1] = object->mPosition.y;
    out.mPosition[2] = object->mPosition.z;
    out.mFlags |= kTransformPositionSet;
    ++out.mChangeCount;
    const OV::cOVQuaternion& q = object->mOrientation;
    const float rotation[4] = {q.x, q.y, q.z, q.w};
    QuaternionToMatrix3(out.mRotation, rotation);
    out.mFlags |= kTransformRotationSet;
    ++out.mChangeCount;
    out.mScale = object->mScale;
    ++out.mChangeCount;
}

const Zo::ResourceKey* FindGfxStateModelKey(const OV::Noun* noun, uint32_t stateId)
{
    if (!noun)
        return nullptr;
    const OV::cGameObjectGfxStateData* state = FindState(noun, stateId);
    // Either result points into the noun, so it must not be kept longer than the noun's data stays
    // loaded.
    return state ? &state->mModelKey : &noun->mModelKeyKey;
}

const OV::cGameObjectGfxStateData* FindGfxStateData(const OV::Noun* noun, uint32_t stateId)
{
    return FindState(noun, stateId);
}
