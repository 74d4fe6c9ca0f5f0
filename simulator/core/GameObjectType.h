#pragma once
// orveltarnObject: the replicated state of a game object, 22 fields that lie inside
// cGameObject. The field order is the order of the field indices on the wire, not that of the
// members. Classes: 1 complete snapshots only, 3 every tick, 4 every 100 ms, 8 every 5,000 ms.

#include "data/descriptors/TypeDescriptor.h"

#include <cstdint>

namespace OV {

inline constexpr uint32_t kGameObjectFieldCount = 22;
extern TypeDescriptor gorveltarnObjectType;

} // namespace OV
