// The overhead bars on the data folder's movies, drawn by the game's Flash renderer on the
// Vulkan back end where the bars' game logic places them: an enemy player's bar with its red
// name and health at 60%, an NPC's at 25%. The bar movies are drawn in display pixels.

#include "ui/flash/host/tests/support/MoviePixelFixture.h"
#include "ui/flash/hud/HealthBars.h"
#include "ui/flash/hud/tests/support/HudMatchFakes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace MoviePixels;

class cOverheadBarsPixelTest : public cMoviePixelFixture
{
protected:
    // An object straight ahead of the scripted camera (eye at the origin looking along y, up z),
    // its head point 10 ahead and x to the side.
    cHudBarObject& Object(uint32_t handle, uint8_t team, bool playerControlled, double health, float x)
    {
        cHudBarObject object;
        object.mHasGraphics = object.mQualifies = object.mCombatantByte = true;
        object.mTeam = team;
        object.mPlayerControlled = object.mHasPlayerRecord = playerControlled;
        object.mOnlineId = handle * 10;
        object.mHealth = health;
        object.mMaxHealth = 100;
        object.mManaFraction = 1.0;
        object.mOverheadPoint[0] = x;
        object.mOverheadPoint[1] = 10.0f;
        mMatch.mObjects[handle] = object;
        return mMatch.mObjects[handle];
    }
    // A display pixel (the bars are not scaled).
    static uint32_t Pixel(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y)
    {
        return pixels[size_t(y) * kW + x] & 0xFFFFFF;
    }
    cScriptedHudMatch mMatch;
};

TEST_F(cOverheadBarsPixelTest, AnEnemyPlayersAndAnNPCsBarsShowTheirHealthOverTheirHeads)
{
    mMatch.mLocal.mTeam = 1;
    mMatch.mScreen[0] = float(kW);
    mMatch.mScreen[1] = float(kH);
    for (const char* name : {"ShowDamagedNPCHealthBars", "ShowEnemyNames"})
        mMatch.mSettings[name] = 1;
    Object(1, 2, true, 60, 0.0f);
    mMatch.mNames[10] = "rival";
    Object(2, 2, false, 25, 5.0f);
    cHealthBars bars(mUI, &mMatch);
    const uint32_t player = bars.Add(1);
    ASSERT_NE(player, 0u);
    ASSERT_NE(bars.Add(2), 0u);
    // The first frame plays the bars' movies, which hand the game their bars and sizes.
    Frame("bars_loaded.ppm");
    ASSERT_FALSE(bars.Find(player)->mHealthClip.IsUndefined()) << "the player's bar handed over its health bar";
    EXPECT_EQ(bars.Find(player)->mBarWidth, 64);
    EXPECT_EQ(bars.Find(player)->mBarHeight, 10);
    bars.Update();
    const std::vector<uint32_t> frame = Frame("bars.ppm");

    // The player's head projects to the middle of the 512 x 384 display, (256, 192): its 64 x 10
    // bar goes to (224, 167), 15 pixels above the head. The health fill spans 62 pixels from
    // x 225 at y 168-171, 60% of it to x 262: white under the enemy's tint (0.82, 0.19, 0.19),
    // (209, 48, 48); beyond it the bar's ground, C0101010 over the 303030 ground: 24 a channel.
    EXPECT_TRUE(Near(Pixel(frame, 240, 170), 0xD13030)) << std::hex << Pixel(frame, 240, 170);
    EXPECT_TRUE(Near(Pixel(frame, 275, 170), 0x181818)) << std::hex << Pixel(frame, 275, 170);
    // The mana bar below it (y 174-177) is full: 3070E0 at y 175-176.
    EXPECT_TRUE(Near(Pixel(frame, 280, 175), 0x3070E0)) << std::hex << Pixel(frame, 280, 175);
    // The name above it (y 151-165) in red: black text with red added.
    uint32_t red = 0;
    for (uint32_t y = 151; y < 166; ++y)
        for (uint32_t x = 224; x < 288; ++x)
            red += (Pixel(frame, x, y) >> 16 & 0xFF) > 150 && (Pixel(frame, x, y) >> 8 & 0xFF) < 80 ? 1u : 0u;
    EXPECT_GT(red, 10u) << "the enemy's name in red";

    // The NPC's head at x 5 of 10 projects to x 384: its 48 x 8 bar at (360, 169), the health fill
    // from x 361 at y 170-172, a quarter of 46 pixels to x 372: D03030; then the ground.
    EXPECT_TRUE(Near(Pixel(frame, 365, 171), 0xD03030)) << std::hex << Pixel(frame, 365, 171);
    EXPECT_TRUE(Near(Pixel(frame, 390, 171), 0x181818)) << std::hex << Pixel(frame, 390, 171);
    // Away from the bars the ground shows.
    EXPECT_EQ(Pixel(frame, 100, 300), 0x303030u);
    bars.RemoveAll();
}

} // namespace
