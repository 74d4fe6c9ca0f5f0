/*
 * Builds a Transform from a record, copying the rotation byte for byte, so both matrices must
 * share one layout.
 */
#include "bake/skin/RigRecordTransform.h"

#include <cstring>

namespace Skinner {

Transform RigRecordTransform(const SkinPartRecord& record)
{
    Transform t;
    Matrix3 rotation;
    std::memcpy(rotation.m, record.mRotation, sizeof record.mRotation);
    t.SetRotation(rotation);
    t.SetScale(record.mScale);
    t.SetPosition(record.mPosition);
    return t;
}

} // namespace Skinner
