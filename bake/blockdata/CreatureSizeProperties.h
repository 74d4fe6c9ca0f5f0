#pragma once
// The size values of a creature from the world boxes of its parts, written into a property
// list of the creature: the overall box, a radius, the top height, and two horizontal reaches
// measured in thin horizontal slices at fractions of the top height (z is up). The reach of a
// box is the largest of max x, max y, -min x and -min y.

#include "bake/blockdata/BlockDataRecord.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class cPropertyList;
class IPropertyManager;
namespace Skinner {
class cSkinPartData;
}

namespace BlockData {

inline constexpr uint32_t kSizeBox = 0x00F9EFBAu;          // bbox: the overall box
inline constexpr uint32_t kSizeRadius = 0x00F9EFB9u;       // float
inline constexpr uint32_t kSizeTop = 0x0254CF97u;          // float: overall max z
inline constexpr uint32_t kSizeSliceReach = 0x0254CF89u;   // float
inline constexpr uint32_t kSizeOverallReach = 0x0254CF8Fu; // float: the last slice's overall reach
inline constexpr uint32_t kSizeFractions = 0x04C6DF19u;    // float array read: height fractions
inline constexpr uint32_t kSizeSliceCount = 0x052D8D4Au;   // int32 read: slice reaches averaged
inline constexpr uint32_t kPartCountsForSlices = 0x04BF2278u; // bool of a part's list
inline constexpr float kSliceHalfHeight = 0.05f;
inline constexpr float kNoSliceReach = 0.3f;

// Writes the size values of the parts (count world boxes, and their part keys, instance and
// group, or none) into the creature's list. A part's list (through the property manager)
// decides whether it counts for the slice reach; without keys or without a property manager
// no part does. An empty box counts as the box from -0.1 to 0.1. The number of slice reaches
// averaged is at least 1. Does nothing without boxes or list.
void ComputeCreatureSizeProperties(const Zo::ResourceKey* keys, const sBox* boxes, int32_t count,
                                   cPropertyList* creature, IPropertyManager* properties);

// The size values of a creature's rig: each part record's box (an empty one taken as the box
// from -0.1 to 0.1) placed by the record's position, scale and rotation, with the record's
// part key.
void ComputeSizePropertiesFromRig(const Skinner::cSkinPartData& rig, cPropertyList* creature,
                                  IPropertyManager* properties);

} // namespace BlockData
