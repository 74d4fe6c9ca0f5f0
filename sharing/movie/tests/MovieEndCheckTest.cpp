/*
 * Feeds the end check one call at a time and pins when a movie counts as over: at its last frame
 * without sound, and with sound only once the smoothed level has died away as well.
 */
#include "sharing/movie/MovieEndCheck.h"

#include <gtest/gtest.h>

namespace {

using namespace Movie;

TEST(MovieEndCheckTest, WithoutSoundEndsAtTheLastFrame)
{
    MovieEndCheck check;
    EXPECT_FALSE(check.Update(-1, 30, false, 0));
    EXPECT_FALSE(check.Update(28, 30, false, 0));
    EXPECT_TRUE(check.Update(29, 30, false, 0));
}

TEST(MovieEndCheckTest, WithSoundWaitsUntilTheLevelSettlesOrEmpties)
{
    // Level 1000 after 0: smoothed (1000 + 0 - 0) / 10 = 100, then (1000 + 900 - 1000) / 10 = 90,
    // 81, 72 (72.9), 64 (64.8), ... falling by a tenth (truncated) while the level holds.
    MovieEndCheck check;
    // Each call works on the level and the smoothed value kept from the call before, so one object
    // has to follow one movie.
    EXPECT_FALSE(check.Update(10, 30, true, 1000));
    EXPECT_EQ(check.Smoothed(), 100);
    EXPECT_FALSE(check.Update(29, 30, true, 1000));
    EXPECT_EQ(check.Smoothed(), 90);
    EXPECT_FALSE(check.Update(29, 30, true, 1000));
    EXPECT_EQ(check.Smoothed(), 81);
    int frames = 0;
    // The bound of 100 turns a check that stays false into a wrong count instead of a hang.
    while (!check.Update(29, 30, true, 1000) && frames < 100)
        ++frames;
    EXPECT_EQ(check.Smoothed(), 0);
    EXPECT_EQ(frames, 25);  // 72, 64, 57, 51, 45, 40, 36, 32, 28, 25, 22, 19, 17, 15, 13, 11, 9 ... 1, then 0

    MovieEndCheck emptied;
    EXPECT_FALSE(emptied.Update(29, 30, true, 4000));
    EXPECT_TRUE(emptied.Update(29, 30, true, 0));  // nothing held any more
}

TEST(MovieEndCheckTest, OnlyLowerCaseAviExtensionIsAvi)
{
    // The suffix must match with its dot and its case: ".avi" alone passes, "avi" does not.
    const struct
    {
        const char* path;
        bool avi;
    } cases[] = {{"movies/intro.avi", true}, {"movies/intro.AVI", false}, {"movies/intro.Avi", false},
                 {"movies/intro.vp6", false}, {".avi", true},            {"avi", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsAviMoviePath(c.path), c.avi) << c.path;
}

} // namespace
