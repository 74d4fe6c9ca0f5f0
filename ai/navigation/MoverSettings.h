#pragma once
// The rules that fill a walking object's mover tuning: its size class (the nav-mesh layer it
// plans on), its repulsion filter, and the hand-over of its yaw between the game and the kit.

#include <cstddef>
#include <cstdint>

namespace Navigation {

// The layer for an agent of this radius: scanning the layers (ordered by growing agent radius)
// from the last, the smallest that fits; the last when none fits; -1 without layers.
int32_t GetNavSizeClass(float radius, const float* agentRadii, size_t count);

struct MoverCollisionFilter
{
    uint32_t identity = 0;
    uint32_t blockage = 0;
};

// Bit 31 marks followers of players; T = 1 << team, 0 for teams of 31 and above (no team bit).
MoverCollisionFilter ComputeMoverCollisionFilter(uint8_t team, bool playerControlled, bool ownerPlayerControlled,
                                                 bool disableRepulsion);

// The game's yaw quaternion (0, 0, z, w), as (x, y, z, w), to the kit's (x, 0, 0, w) and back.
void YawToKitRotation(const float yaw[4], float kit[4]);
void KitRotationToYaw(const float kit[4], float yaw[4]);

} // namespace Navigation
