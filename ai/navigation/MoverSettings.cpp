/*
 * Stateless calculations for a mover's size layer, collision masks and rotation; nothing here
 * touches a mover.
 */
#include "ai/navigation/MoverSettings.h"

namespace Navigation {
namespace {
constexpr float kHalfRoot2 = 0.70710677f;
} // namespace

int32_t GetNavSizeClass(float radius, const float* agentRadii, size_t count)
{
    if (count == 0)
        return -1;
    int32_t result = int32_t(count) - 1;
    for (size_t i = count; i-- > 0;)
    {
        // With radii 0.3, 0.5 and 1.0, an agent of 0.4 stops the scan at 0.3 and gets layer 1.
        if (agentRadii[i] < radius)
            break;
        result = int32_t(i);
    }
    return result;
}

MoverCollisionFilter ComputeMoverCollisionFilter(uint8_t team, bool playerControlled, bool ownerPlayerControlled,
                                                 bool disableRepulsion)
{
    if (disableRepulsion)
        return {0, 0};
    const uint32_t t = team < 31 ? uint32_t(1) << team : 0;
    // A player's blockage leaves out its own team and bit 31: team 2 gives 4 and 0x7FFFFFFB.
    if (playerControlled)
        return {t, ~(t | 0x80000000u)};
    if (ownerPlayerControlled)
        return {t | 0x80000000u, ~t};
    return {t, 0xFFFFFFFFu};
}

void YawToKitRotation(const float yaw[4], float kit[4])
{
    // A yaw of a degrees becomes a turn of 90 - a about x, so no yaw gives (0.707, 0, 0, 0.707).
    kit[0] = kHalfRoot2 * (yaw[3] - yaw[2]);
    kit[1] = 0.0f;
    kit[2] = 0.0f;
    kit[3] = kHalfRoot2 * (yaw[3] + yaw[2]);
}

void KitRotationToYaw(const float kit[4], float yaw[4])
{
    yaw[0] = 0.0f;
    yaw[1] = 0.0f;
    yaw[2] = kHalfRoot2 * (kit[3] - kit[0]);
    yaw[3] = kHalfRoot2 * (kit[0] + kit[3]);
}

} // namespace Navigation
