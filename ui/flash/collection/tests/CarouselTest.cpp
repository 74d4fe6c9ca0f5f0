/*
 * Pins down the rules of the carousel's scrolling, the creature filter and the room's maths,
 * without a movie or a game client. The scroll tests drive the cycle of Request, BeginStep and
 * EndStep by hand, the way a screen would. The filter tests build creatures with the helper
 * Creature and check single matches before whole lists. Many tests walk a table of cases and print
 * the inputs of a failing one.
 */
#include "ui/flash/collection/CarouselScroll.h"
#include "ui/flash/collection/CreatureFilter.h"
#include "ui/flash/collection/RoomMaths.h"

#include "client/account/TarnAccountCatalogs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Collection;

TEST(CarouselScrollTest, ForwardStopsAtTheLastFirstIndex)
{
    struct Case
    {
        // The last first index is creatures - (points - 2), but not below 0: 7 points show 5
        // creatures, so 20 creatures stop at 15; 3 points show one, so 2 creatures stop at 1.
        int32_t points, creatures, last;
    } cases[] = {{7, 20, 15}, {7, 5, 0}, {7, 3, 0}, {3, 2, 1}, {11, 9, 0}, {11, 10, 1}};
    for (const Case& c : cases) {
        cCarouselScroll scroll;
        int32_t steps = 0;
        // Request itself ends the loop by refusing to go past the end. Each single step is
        // complete after one BeginStep and EndStep, which is why EndStep must return false.
        while (scroll.Request(kScrollStepForward, c.points, c.creatures, false)) {
            scroll.BeginStep(c.points);
            EXPECT_FALSE(scroll.EndStep());
            // Stops the test with a failure, rather than looping forever, if Request never
            // refuses.
            ASSERT_LT(++steps, 100);
        }
        EXPECT_EQ(scroll.mFirstIndex, c.last) << c.points << " " << c.creatures;
        EXPECT_TRUE(scroll.IsAtEnd(c.points, c.creatures));
    }
}

TEST(CarouselScrollTest, APageForwardWalksOneCreatureAtATime)
{
    cCarouselScroll scroll;
    ASSERT_TRUE(scroll.Request(kScrollPageForward, 7, 20, false));
    // A page is the number of creatures shown, 7 - 2 = 5.
    EXPECT_EQ(scroll.mTargetIndex, 5);
    // Each step brings in the creature at the exit point: index first + 5.
    std::vector<int32_t> entering;
    // BeginStep returns the index of the creature coming in, and EndStep returns true while the
    // page has steps left, so the body runs once per creature.
    do
        entering.push_back(scroll.BeginStep(7));
    while (scroll.EndStep());
    EXPECT_EQ(entering, (std::vector<int32_t>{5, 6, 7, 8, 9}));
    EXPECT_EQ(scroll.mFirstIndex, 5);
    EXPECT_EQ(scroll.mMode, kScrollNone);

    // A page back from 5 returns to 0 bringing in 4, 3, 2, 1, 0 at the entry point.
    ASSERT_TRUE(scroll.Request(kScrollPageBack, 7, 20, false));
    EXPECT_EQ(scroll.mTargetIndex, 0);
    entering.clear();
    do
        entering.push_back(scroll.BeginStep(7));
    while (scroll.EndStep());
    EXPECT_EQ(entering, (std::vector<int32_t>{4, 3, 2, 1, 0}));
}

TEST(CarouselScrollTest, RequestsThatDoNothing)
{
    cCarouselScroll scroll;
    EXPECT_FALSE(scroll.Request(kScrollStepBack, 7, 20, false));  // at the start
    EXPECT_FALSE(scroll.Request(kScrollPageBack, 7, 20, false));
    EXPECT_FALSE(scroll.Request(kScrollStepForward, 7, 20, true)); // a filter change
    EXPECT_FALSE(scroll.Request(5, 7, 20, false));
    EXPECT_FALSE(scroll.Request(-1, 7, 20, false));
    // Four creatures fit on the five pedestals, so the last first index is 0 and there is nowhere
    // to go.
    EXPECT_FALSE(scroll.Request(kScrollPageForward, 7, 4, false)); // fewer creatures than pedestals
    // The refused requests must leave no trace, or the valid one below would be refused as well.
    EXPECT_EQ(scroll.mMode, kScrollNone);
    ASSERT_TRUE(scroll.Request(kScrollStepForward, 7, 20, false));
    // No BeginStep or EndStep has run since the accepted request, so its scroll is still open.
    EXPECT_FALSE(scroll.Request(kScrollStepForward, 7, 20, false)); // a scroll under way
}

// Only the fields the filter tests need are set; the others keep the defaults of AccountCreature.
AccountCreature Creature(int32_t genre, bool owned, const char16_t* name = u"", int32_t category = 0)
{
    AccountCreature creature;
    creature.mCreatureType = genre;
    creature.mCreatureClass = category;
    creature.mOwned = owned;
    creature.mDisplayName = name;
    return creature;
}

TEST(CreatureFilterTest, KindsMatchTheirGenres)
{
    // Kinds 1 to 5 are the genres 2, 4, 1, 3 and 0.
    const int32_t genreOfKind[6] = {-1, 2, 4, 1, 3, 0};
    // Genre 5 passes under each of the five kinds, hence the second half of the expected value.
    for (int32_t kind = 1; kind <= 5; ++kind)
        for (int32_t genre = 0; genre <= 5; ++genre)
            EXPECT_EQ(CreatureMatchesFilter(Creature(genre, true), kind, 0, {}, false),
                      genre == genreOfKind[kind] || genre == 5)
                << kind << " " << genre;
    EXPECT_TRUE(CreatureMatchesFilter(Creature(3, true), kFilterAll, 0, {}, false));
    // A genre of -1 belongs to no kind, so a kind filter rejects it even when the creature is
    // owned.
    EXPECT_FALSE(CreatureMatchesFilter(Creature(-1, true), 1, 0, {}, false));
}

TEST(CreatureFilterTest, HideLockedTextAndCategory)
{
    // The last argument hides locked creatures: the same unowned creature fails with true and
    // passes with false.
    EXPECT_FALSE(CreatureMatchesFilter(Creature(2, false), 1, 0, {}, true));
    EXPECT_TRUE(CreatureMatchesFilter(Creature(2, false), 1, 0, {}, false));
    EXPECT_FALSE(CreatureMatchesFilter(Creature(0, true), 1, 0, {}, true)); // failed kind stays failed
    // The text may span a word gap and is compared with the lower-cased name, so "m t" is found in
    // "Grim Toad". The search text itself isn't lower-cased, so "M T" finds nothing.
    EXPECT_TRUE(CreatureMatchesFilter(Creature(0, true, u"Grim Toad"), kFilterText, 0, u"m t", false));
    EXPECT_FALSE(CreatureMatchesFilter(Creature(0, true, u"Grim Toad"), kFilterText, 0, u"M T", false));
    struct Case
    {
        // The numbers don't line up: class 0 passes for category 2, class 1 for category 1 and
        // class 2 for category 3.
        int32_t second, category;
        bool passes;
    } cases[] = {{0, 2, true}, {0, 1, false}, {1, 1, true}, {1, 3, false}, {2, 3, true}, {2, 2, false}, {3, 1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CreatureMatchesFilter(Creature(0, true, u"", c.second), kFilterAll, c.category, {}, false), c.passes)
            << c.second << " " << c.category;
}

TEST(CreatureFilterTest, TheListKeepsCatalogueOrder)
{
    cTarnAccountCatalogs catalogs;
    const int32_t genres[] = {2, 0, 2, 4, 2, 1};
    const bool owned[] = {true, true, false, true, true, false};
    for (uint32_t i = 0; i < 6; ++i) {
        // FindCachedEntry gives a reference to the entry of that id, and the assignment fills it.
        // The id must also go into mHeroList, the order the result is compared with.
        catalogs.FindCachedEntry(100 + i) = Creature(genres[i], owned[i]);
        catalogs.mHeroList.push_back(100 + i);
    }
    std::vector<uint32_t> list;
    // Here true means show locked, the opposite sense of CreatureMatchesFilter's last argument:
    // 102 is unowned and is still listed.
    BuildCreatureList(catalogs, 1, true, list);
    EXPECT_EQ(list, (std::vector<uint32_t>{100, 102, 104}));
    // The same vector is passed again, so this also checks that the old contents are replaced; the
    // unowned 102 and 105 drop out.
    BuildCreatureList(catalogs, kFilterAll, false, list);
    EXPECT_EQ(list, (std::vector<uint32_t>{100, 101, 103, 104}));
}

// Expected values from a small script of the same formulas.
TEST(RoomMathsTest, SlerpTakesTheShorterArc)
{
    struct Case
    {
        float a[4], b[4], t, expected[4];
    } cases[] = {
        // 90 degrees about y, a quarter of the way: spherical.
        {{0, 0, 0, 1}, {0, 0.70710678f, 0, 0.70710678f}, 0.25f, {0, 0.19509032f, 0, 0.98078528f}},
        // 4 degrees about y, half way: the normalized linear blend.
        {{0, 0, 0, 1}, {0, 0.03489950f, 0, 0.99939083f}, 0.5f, {0, 0.01745241f, 0, 0.99984770f}},
        // 120 degrees about z given with the other sign: the end is flipped first.
        {{0, 0, 0, 1}, {0, 0, -0.86602540f, -0.5f}, 0.5f, {0, 0, 0.5f, 0.86602540f}},
    };
    // The dot products choose the paths: 0.707 is below the 0.99619 threshold, 0.99939 is above
    // it, and -0.5 is negative, so it is flipped to 0.5. That last one leaves 60 degrees between
    // the quaternions, and half way is sin 30 = 0.5 for z.
    for (const Case& c : cases) {
        float out[4];
        CarouselSlerp(out, c.a, c.b, c.t);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-5f) << i;
    }
}

TEST(RoomMathsTest, TheSegmentComesIntoLocalSpace)
{
    // An object at (10, 0, 5), turned 90 degrees about y, of scale 2.
    const float position[3] = {10, 0, 5};
    const float turn[4] = {0, 0.70710678f, 0, 0.70710678f};
    const float p0[3] = {10, 0, 9}, p1[3] = {14, 2, 5};
    float l0[3], l1[3];
    ASSERT_TRUE(SegmentToLocal(p0, p1, position, turn, 2.0f, l0, l1));
    // For p0: minus the position is (0, 0, 4), halved is (0, 0, 2), and the inverse turn takes +z
    // to -x, giving (-2, 0, 0). For p1: (4, 2, 0) becomes (2, 1, 0), and +x goes to +z, giving (0,
    // 1, 2).
    const float e0[3] = {-2, 0, 0}, e1[3] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(l0[i], e0[i], 1e-5f);
        EXPECT_NEAR(l1[i], e1[i], 1e-5f);
    }
    EXPECT_FALSE(SegmentToLocal(p0, p1, position, turn, 0.0f, l0, l1));
}

TEST(RoomMathsTest, TheHoveredBoxWidens)
{
    float carousel[6] = {-1, 0, -1, 1, 2, 1};
    WidenHoveredBox(carousel, false);
    // Exact comparison works because these values and their sums have exact float forms.
    EXPECT_EQ(carousel[0], -5.5f);
    EXPECT_EQ(carousel[5], 2.5f);
    float deck[6] = {-1, 0, -1, 1, 2, 1};
    WidenHoveredBox(deck, true);
    EXPECT_EQ(deck[0], -5.5f);
    // On the deck the maximum z must stay at 1, while the minimum x moves just as it does on the
    // carousel.
    EXPECT_EQ(deck[5], 1.0f);
    EXPECT_EQ(deck[3], 1.0f);
}

} // namespace
