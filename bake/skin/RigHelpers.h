#pragma once
// Helpers over a creature's rig (the part data and its records): the four-character codes of
// capability ids, the enlargement of the parts whose capabilities should stand out, and the
// order of the parts by class with the sizes of the class groups.

#include "skinner/SkinPartData.h"

#include <cstdint>
#include <vector>

namespace Skinner {

// The four-character code of the capability ("eye" for 0xB00F0FE9), 0 when the id is not in
// the part capability table.
uint32_t GetCapabilityCode(uint32_t capabilityId);

// Enlarges the parts that carry an eye (x2), ear (x1.2), mouth (x1.4), grasper (x1.6) or foot
// (x1.5) capability, the first of these in that order deciding, through the creature parts'
// ScaleRecordLink (each moved child carries its subtree along). Nothing changes when the
// capability table does not know the eye.
void ScaleCapabilityParts(cSkinPartData& rig);

struct RigPartClass
{
    int16_t mParent; // -1 for none
    int16_t mClass;  // 1..5, 0 for none
};

// The parts in build order by class: the root (parent -1, highest class, first on a tie) and
// its class groups, each part followed by its descendants of the group. counts (when given)
// receives P, P + Q, P + Q + R and P + Q + R + S; parts no group reaches are left out.
void OrderPartsByClass(const RigPartClass* parts, int32_t count, std::vector<uint32_t>& order,
                       int32_t* counts = nullptr);

} // namespace Skinner
