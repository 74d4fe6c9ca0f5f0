/*
 * Checks the calculations behind a mover's settings: the plan layer for a radius, the collision
 * bits for a team and its control, and the yaw conversion between objects and the kit.
 */
#include "ai/navigation/MoverSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MoverSettings, SizeClassIsTheSmallestLayerThatFitsElseTheLast)
{
    const float radii[] = {0.5f, 1.5f};
    struct Case
    {
        float radius;
        int32_t layer;
    };
    // A radius equal to a layer's still fits it, so 0.5 gives layer 0 and 0.51 gives 1; 7.0 fits
    // neither and takes the last.
    const Case cases[] = {{0.1f, 0}, {0.5f, 0}, {0.51f, 1}, {1.5f, 1}, {7.0f, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(Navigation::GetNavSizeClass(c.radius, radii, 2), c.layer) << c.radius;
    EXPECT_EQ(Navigation::GetNavSizeClass(1.0f, radii, 0), -1);
}

TEST(MoverSettings, CollisionFilterByControlAndTeam)
{
    struct Case
    {
        uint8_t team;
        bool player, ownerPlayer, disable;
        uint32_t identity, blockage;
    };
    // Team 3 is bit 3, 0x8. A player's or player-owned object drops its own team's bit from the
    // blockage, giving ...F7, and the player also drops bit 31, so followers do not block it.
    // Disabling clears both masks.
    const Case cases[] = {
        {3, true, false, false, 0x00000008u, 0x7FFFFFF7u},
        {3, false, true, false, 0x80000008u, 0xFFFFFFF7u},
        {3, false, false, false, 0x00000008u, 0xFFFFFFFFu},
        {3, true, false, true, 0, 0},
        {0, true, false, false, 0x00000001u, 0x7FFFFFFEu},
        // Teams of 31 and above have no team bit (bit 31 is the followers' mark).
        {31, false, true, false, 0x80000000u, 0xFFFFFFFFu},
        {200, true, false, false, 0, 0x7FFFFFFFu},
    };
    for (const Case& c : cases)
    {
        const auto f = Navigation::ComputeMoverCollisionFilter(c.team, c.player, c.ownerPlayer, c.disable);
        EXPECT_EQ(f.identity, c.identity) << int(c.team);
        EXPECT_EQ(f.blockage, c.blockage) << int(c.team);
    }
}

TEST(MoverSettings, YawRoundTripsThroughTheKit)
{
    // Yaw 90 degrees: (0, 0, sin 45, cos 45) becomes the kit's (0, 0, 0, 1).
    const float quarter[4] = {0, 0, 0.70710677f, 0.70710677f};
    float kit[4];
    Navigation::YawToKitRotation(quarter, kit);
    EXPECT_NEAR(kit[0], 0.0f, 1e-6);
    EXPECT_NEAR(kit[3], 1.0f, 1e-6);
    // A quaternion and its negative are the same turn, but the comparison also wants the sign
    // kept: -170 degrees must come back with z = sin(-85), about -0.996.
    for (float degrees : {-170.0f, -45.0f, 0.0f, 30.0f, 90.0f, 180.0f})
    {
        const float half = degrees * 0.017453292f / 2;
        const float yaw[4] = {0, 0, std::sin(half), std::cos(half)};
        float back[4];
        Navigation::YawToKitRotation(yaw, kit);
        Navigation::KitRotationToYaw(kit, back);
        EXPECT_NEAR(back[2], yaw[2], 1e-6) << degrees;
        EXPECT_NEAR(back[3], yaw[3], 1e-6) << degrees;
        EXPECT_EQ(back[0], 0.0f);
        EXPECT_EQ(back[1], 0.0f);
    }
}

} // namespace
