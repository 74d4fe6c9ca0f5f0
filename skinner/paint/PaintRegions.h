#pragma once
// The body regions the paint effects steer by: one region joint per torso and limb record of
// the leading run of part records (its frame and its share of the body's length), kept in one
// program-wide table indexed like the records, and the 32-bit region word of every position
// and triangle of the paint mesh.
//
// Region word bits: 0 torso, 1 limb, 2 rigid part that is no limb, 3 back, 4 belly, 5 joints,
// 6 no distribute placement; bits 8 to 15 a torso record, bits 16 to 31 the record of the
// region joint.

#include <cstdint>
#include <vector>

namespace Skinner {

inline constexpr uint32_t kRegionTorso = 0x19;
inline constexpr uint32_t kRegionLimb = 0x22;
inline constexpr uint32_t kRegionNoSkin = 3;

struct PaintRegionJoint
{
    int32_t mParent = -1;    // torso: the previous torso joint; limb: the parent limb's, or -1
    int32_t mRoot = -1;      // the torso joint the chain hangs from, or -1
    int32_t mChildren = 0;   // torso: 255; limb: how many limb joints name it as parent
    uint8_t mLimbClass = 0;  // bit 0 a foot below it, bit 1 a grasping or striking part below it
    float mPosition[3] = {0, 0, 0};
    float mRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float mLength = 0.0f;
    float mRangeStart = 0.0f;
    float mRangeEnd = 0.0f;
};

std::vector<PaintRegionJoint>& PaintRegionTable();
// The joint's |length| plus the longest chain of the joints after it that name it as parent
// (1e-8 when there is none). 0 for an index outside the table.
float GetRegionChainLength(int32_t joint);
// The joint at the index, or null outside the table.
const PaintRegionJoint* GetPaintRegion(int32_t index);
// The joint named by the high 16 bits of the word, or null when that is outside the table.
const PaintRegionJoint* GetRegionOfWord(uint32_t regionWord);

} // namespace Skinner
