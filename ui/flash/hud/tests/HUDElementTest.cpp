/*
 * Checks what a widget does with its movie: Load, SetShown and Unload turn into requests to the
 * kit, and the tests read those back from its log. Also covers the letterbox, which wraps loading
 * and unloading in Create and Destroy, and HudFraction, a division that has to survive bad
 * numbers.
 */
#include "ui/flash/hud/HUDElement.h"
#include "ui/flash/hud/HUDWidgets.h"

#include "ui/flash/hud/tests/support/HudFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using cHUDElementTest = cHudFixture;

TEST_F(cHUDElementTest, ShowingAShownWidgetDoesNothingAndHideShowReloadsAtTheSameDepth)
{
    cHUDBase base(mUI);
    base.Load(150);
    EXPECT_TRUE(base.IsLoaded());
    base.SetShown(true);
    EXPECT_EQ(Invokes("LoadMovie"),
              (std::vector<std::string>{"gContainer.LoadMovie(\"HUD_Base.swf\", \"HarloHUDBase\", 150)"}));
    base.SetShown(false);
    EXPECT_FALSE(base.IsLoaded());
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloHUDBase"));
    // No depth is given here: the widget must have kept the 150 from Load.
    base.SetShown(true);
    EXPECT_TRUE(base.IsLoaded());
    EXPECT_EQ(Invokes("LoadMovie"),
              (std::vector<std::string>{"gContainer.LoadMovie(\"HUD_Base.swf\", \"HarloHUDBase\", 150)",
                                        "gContainer.LoadMovie(\"HUD_Base.swf\", \"HarloHUDBase\", 150)"}));
    base.Unload();
}

TEST_F(cHUDElementTest, ShutdownGoesOnlyToARealScriptObject)
{
    // A movie that never completes its load leaves the script object undefined.
    mMovies["HUD_Base.swf"].mCompletion = FlashKit::eLoadCompletion::kNever;
    // Registered again so that the kit takes the changed completion; the same is done below to
    // switch it back.
    mKit.RegisterMovie(mMovies["HUD_Base.swf"]);
    {
        cHUDBase base(mUI);
        base.Load(150);
        EXPECT_FALSE(base.IsLoaded());
        base.Unload();
        EXPECT_TRUE(Invokes("Shutdown").empty());
    }
    mMovies["HUD_Base.swf"].mCompletion = FlashKit::eLoadCompletion::kAtOnce;
    mKit.RegisterMovie(mMovies["HUD_Base.swf"]);
    cHUDBase base(mUI);
    base.Load(150);
    base.Unload();
    EXPECT_EQ(Invokes("Shutdown"), (std::vector<std::string>{"HarloHUDBase#movie.Shutdown()"}));
    EXPECT_TRUE(base.GetMovieObject().IsNull());
    EXPECT_TRUE(base.GetMovieClip().IsNull());
    // A second unload finds a null object: no second "Shutdown".
    base.Unload();
    EXPECT_EQ(Invokes("Shutdown").size(), 1u);
}

TEST_F(cHUDElementTest, TheLetterboxLoadsAtDepth150AndUnloadsOnDestroy)
{
    cLetterbox* letterbox = cLetterbox::Create(&mUI);
    ASSERT_NE(letterbox, nullptr);
    EXPECT_EQ(Invokes("LoadMovie"),
              (std::vector<std::string>{"gContainer.LoadMovie(\"letterbox.swf\", \"HarloLetterbox\", 150)"}));
    EXPECT_TRUE(mKit.IsMovieLoaded("HarloLetterbox"));
    cLetterbox::Destroy(letterbox);
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloLetterbox"));
    // Without a UI Create gives null, and Destroy takes null, so a caller can pass the result on
    // unchecked.
    EXPECT_EQ(cLetterbox::Create(nullptr), nullptr);
    cLetterbox::Destroy(nullptr);
}

// A value above the maximum is let through: 120 of 100 gives 1.2, not 1. In the last row the
// maximum is positive but so small that 1 / 1e-320 overflows to infinity, and that comes back as
// 0, like an infinite value or a NaN on either side.
TEST(HudFraction, IsZeroWithoutAPositiveMaximumAndNeverNaN)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double value, maximum, expected;
    } cases[] = {
        {50, 200, 0.25}, {0, 100, 0.0}, {120, 100, 1.2}, {0, 0, 0.0}, {10, 0, 0.0},
        {10, -5, 0.0},   {nan, 10, 0.0}, {10, nan, 0.0}, {inf, 10, 0.0}, {1, 1e-320, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HudFraction(c.value, c.maximum), c.expected) << c.value << " / " << c.maximum;
}

} // namespace
