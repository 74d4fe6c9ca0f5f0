#pragma once
// The placement of a rig part record: its position, scale and 3x3 rotation as a transform.

#include "graphics/core/maths/Transform.h"
#include "skinner/SkinPartData.h"

namespace Skinner {

Transform RigRecordTransform(const SkinPartRecord& record);

} // namespace Skinner
