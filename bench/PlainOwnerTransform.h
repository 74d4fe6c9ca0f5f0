#pragma once
// The object graphics references' owner transform, written out: the record's orientation,
// position and scale (times its multiplier).

#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/objects/hub/ObjectGraphicsRecords.h"

namespace Bench {

inline Transform PlainOwnerTransform(const cGameObjectGraphics& record)
{
    Transform owner;
    Matrix3 rotation;
    QuaternionToMatrix3(rotation, record.mOrientation);
    owner.SetRotation(rotation);
    owner.SetPosition(record.mPosition);
    owner.SetScale(record.mScale * record.mScaleMultiplier);
    return owner;
}

} // namespace Bench
