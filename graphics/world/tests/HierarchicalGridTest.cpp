/*
 * Tests a grid that files spheres by centre and radius into cells of several levels and answers
 * frustum, sphere, box and segment queries with the values given at insertion. Insert returns a
 * handle, through which Update and Remove later reach the object. Queries are conservative: they
 * may return objects that miss the query shape but must not lose one that touches it. Objects
 * centred outside the cube have no cell and are expected in the answers whatever the shape. The
 * fixture supplies a ready grid and a frustum around its whole cube; the later tests feed in
 * degenerate sizes, infinities and NaN.
 */
#include "graphics/core/maths/Matrix.h"
#include "graphics/world/Frustum.h"
#include "graphics/world/GeometryHelpers.h"
#include "graphics/world/HierarchicalGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace {

// A 64-unit cube from the origin, levels 0-6: level 6 cells are 1 unit.
class HierarchicalGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const float origin[3] = {0, 0, 0};
        ASSERT_TRUE(mGrid.Init(origin, 64.0f, 0, 6));
        // A frustum that holds the whole cube: the clip cube scaled to [-100, 100].
        Matrix4 m;
        // Only the scale is written, so the rest relies on a new Matrix4 being the identity. The
        // cube's far edge, 64, maps to 0.64, inside the clip limit of 1.
        m.m[0] = m.m[5] = m.m[10] = 0.01f;
        mEverything.SetFromMatrix(m);
    }

    std::vector<uint32_t> All(int32_t capacity = 64)
    {
        // At least one element is allocated so that data() is usable for a capacity of zero, and
        // the count is clamped before it becomes a size.
        std::vector<uint32_t> out(size_t(std::max(capacity, 1)));
        const int32_t n = mGrid.QueryFrustum(mEverything, capacity, out.data());
        out.resize(size_t(std::max(n, 0)));
        return out;
    }

    cHierarchicalGrid mGrid;
    cFrustum mEverything;
};

TEST_F(HierarchicalGridTest, LevelFollowsTheDiameter)
{
    // The level is the deepest one whose cell side, 64 / 2^level, is strictly larger than the
    // diameter. Radius 8 gives 16, which does not fit under level 2's side of 16 and stays at
    // level 1; 7.9 gives 15.8 and reaches level 2. A diameter too large for any level ends at 0,
    // and a zero diameter at the deepest.
    struct Case
    {
        float radius;
        int32_t level;
    } cases[] = {{0.0f, 6}, {16.0f, 0}, {100.0f, 0}, {15.9f, 1}, {8.0f, 1}, {7.9f, 2}, {0.25f, 6}, {0.5f, 5}};
    for (const Case& c : cases) {
        const float centre[3] = {10, 10, 10};
        const uint32_t h = mGrid.Insert(c.radius, centre, 1);
        EXPECT_EQ(mGrid.GetObjectLevel(h), c.level) << c.radius;
        mGrid.Remove(h);
    }
    const float origin[3] = {0, 0, 0};
    mGrid.Clear();
    mGrid.Init(origin, 64.0f, 0, 9);
    EXPECT_EQ(mGrid.GetLevelCount(), 7) << "a max level outside 1..6 becomes 6";
}

TEST_F(HierarchicalGridTest, UpdateKeepsTheHandle)
{
    const float a[3] = {1.2f, 1.2f, 1.2f};
    const uint32_t h = mGrid.Insert(0.1f, a, 7);
    const uint32_t cell = mGrid.GetObjectCell(h);
    // The key holds the cell coordinates ten bits apart, x lowest. At level 6 a cell is 1 unit, so
    // 1.2 falls in cell 1 on each axis.
    EXPECT_EQ(cell, 1u | 1u << 10 | 1u << 20);
    // Still within [1, 2) on each axis, so the object moves without changing its cell.
    const float b[3] = {1.8f, 1.5f, 1.01f};
    mGrid.Update(h, 0.1f, b);
    EXPECT_EQ(mGrid.GetObjectCell(h), cell);
    const float c[3] = {5.5f, 1.5f, 1.5f};
    mGrid.Update(h, 0.1f, c);
    EXPECT_EQ(mGrid.GetObjectCell(h), 5u | 1u << 10 | 1u << 20);
    // The diameter is now 40, more than the 32-unit cells of level 1.
    mGrid.Update(h, 20.0f, c); // grown: level 0
    EXPECT_EQ(mGrid.GetObjectLevel(h), 0);
    EXPECT_EQ(All(), std::vector<uint32_t>{7});
    EXPECT_EQ(mGrid.Remove(h), 7u);
    EXPECT_TRUE(All().empty());
}

TEST_F(HierarchicalGridTest, QueriesStopAtCapacity)
{
    for (uint32_t i = 0; i < 5; ++i) {
        // The centres lie at x = 10, 18, 26, 34 and 42 on one line parallel to the x axis, so a
        // segment along y = 20, z = 30 passes through all five.
        const float c[3] = {10.0f + 8 * float(i), 20, 30};
        mGrid.Insert(0.5f, c, i + 1);
    }
    uint32_t out[8] = {};
    EXPECT_EQ(mGrid.QueryFrustum(mEverything, 3, out), 3);
    const float centre[3] = {32, 32, 32}, lo[3] = {0, 0, 0}, hi[3] = {64, 64, 64};
    // The cube's corners are about 55.4 from its centre, so radius 60 takes in everything and only
    // the capacity limits the count.
    EXPECT_EQ(mGrid.QuerySphere(60.0f, centre, 3, out), 3);
    EXPECT_EQ(mGrid.QueryBox(lo, hi, 3, out), 3);
    const float s0[3] = {0, 20, 30}, s1[3] = {64, 20, 30};
    EXPECT_EQ(mGrid.QuerySegment(s0, s1, 3, out), 3);
    EXPECT_EQ(mGrid.QuerySegment(s0, s1, 8, out), 5);
    EXPECT_EQ(mGrid.QuerySphere(60.0f, centre, 0, out), 0);
}

TEST_F(HierarchicalGridTest, NoLevelsNoAnswers)
{
    uint32_t out[4];
    const float p[3] = {1, 1, 1}, q[3] = {2, 2, 2};
    // The first pass queries a grid that was never initialised, the second one that was filled and
    // cleared.
    for (int pass = 0; pass < 2; ++pass) {
        cHierarchicalGrid grid;
        if (pass == 1) {
            grid.Init(p, 64.0f, 0, 6);
            grid.Insert(1.0f, q, 3);
            // This centre is outside the cube, where queries would otherwise return the object
            // regardless of shape; Clear has to forget such objects too.
            const float far[3] = {-100, 0, 0};
            grid.Insert(1.0f, far, 4);
            grid.Clear();
        }
        EXPECT_EQ(grid.GetLevelCount(), 0);
        EXPECT_EQ(grid.QueryFrustum(mEverything, 4, out), 0);
        EXPECT_EQ(grid.QuerySphere(1000.0f, p, 4, out), 0);
        EXPECT_EQ(grid.QueryBox(p, q, 4, out), 0);
        EXPECT_EQ(grid.QuerySegment(p, q, 4, out), 0);
    }
}

TEST_F(HierarchicalGridTest, OccupiedLevelRangeShrinksOnRemove)
{
    const float c[3] = {20, 20, 20};
    const uint32_t shallow = mGrid.Insert(4.0f, c, 1); // diameter 8: level 2
    const uint32_t deep = mGrid.Insert(0.0f, c, 2);    // level 6
    EXPECT_EQ(mGrid.GetMinOccupiedLevel(), 2);
    EXPECT_EQ(mGrid.GetMaxOccupiedLevel(), 6);
    EXPECT_EQ(mGrid.Remove(deep), 2u);
    // The maximum has to step down past the empty levels to the next occupied one, not just by
    // one.
    EXPECT_EQ(mGrid.GetMaxOccupiedLevel(), 2) << "levels 3-5 are empty";
    EXPECT_EQ(mGrid.Remove(shallow), 1u);
    // An empty grid reports a minimum above its maximum, so a loop from one to the other runs no
    // steps.
    EXPECT_EQ(mGrid.GetMinOccupiedLevel(), 1000);
    EXPECT_EQ(mGrid.GetMaxOccupiedLevel(), 0);
    EXPECT_EQ(mGrid.GetObjectCount(), 0);
}

TEST_F(HierarchicalGridTest, CentreOnTheMaximumFaceIsOutsideAndAlwaysReturned)
{
    // The cube is half-open: at level 6, x = 64 would be cell 64, while the cells run from 0 to
    // 63.
    const float face[3] = {64.0f, 10, 10};
    const uint32_t h = mGrid.Insert(0.5f, face, 9);
    EXPECT_EQ(mGrid.GetObjectLevel(h), -1);
    EXPECT_EQ(mGrid.GetObjectCell(h), cHierarchicalGrid::kOutsideKey);
    uint32_t out[4];
    Matrix4 nothing; // a frustum far away from everything
    // The translation carries the cube to clip x of 1000 and more, far beyond the limit of 1.
    nothing.m[12] = 1000.0f;
    cFrustum away;
    away.SetFromMatrix(nothing);
    const float p[3] = {1, 1, 1}, q[3] = {2, 2, 2};
    EXPECT_EQ(mGrid.QueryFrustum(away, 4, out), 1);
    EXPECT_EQ(out[0], 9u);
    EXPECT_EQ(mGrid.QuerySphere(0.1f, p, 4, out), 1);
    EXPECT_EQ(mGrid.QueryBox(p, q, 4, out), 1);
    EXPECT_EQ(mGrid.QuerySegment(p, q, 4, out), 1);
    // Just inside the face, the same handle gets a cell again. The diameter is 1, not smaller than
    // a level 6 cell, hence level 5.
    const float inside[3] = {63.99f, 10, 10};
    mGrid.Update(h, 0.5f, inside);
    EXPECT_EQ(mGrid.GetObjectLevel(h), 5);
}

TEST(HierarchicalGridMortonTest, InterleavesTheCoordinates)
{
    // x = 0b11, y = 0b01, z = 0b10: bits x0 y0 z0 x1 y1 z1 = 1 1 0 1 0 1 -> 0b101011.
    EXPECT_EQ(cHierarchicalGrid::MortonIndex(3u | 1u << 10 | 2u << 20), 0b101011u);
    EXPECT_EQ(cHierarchicalGrid::MortonIndex(1023u), 0x9249249u); // every third bit
    // Ten bits spread three apart end at bit 27; shifted by 2 for z they end at bit 29, so the
    // whole index fits in 32 bits.
    EXPECT_EQ(cHierarchicalGrid::MortonIndex(1023u << 20), 0x9249249u << 2);
}

// Random scenes: every object a brute-force test finds is among the grid's answers.
TEST_F(HierarchicalGridTest, RandomScenesAreAnsweredConservatively)
{
    // The fixed seed makes a failing scene repeatable. Positions reach 4 units past the cube on
    // each side, so some centres lie outside it.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-4.0f, 68.0f), small(0.0f, 3.0f), big(3.0f, 30.0f), unit(0.0f, 1.0f);
    struct Object
    {
        float c[3];
        float r;
        uint32_t handle;
    };
    std::vector<Object> objects;
    for (uint32_t i = 0; i < 600; ++i) {
        // Braced initialisers are evaluated left to right, so the order of the random draws is
        // defined. About one radius in ten is large, which puts objects on the shallow levels as
        // well.
        Object o{{pos(rng), pos(rng), pos(rng)}, unit(rng) < 0.1f ? big(rng) : small(rng), 0};
        o.handle = mGrid.Insert(o.r, o.c, i);
        objects.push_back(o);
    }
    // Move and remove some, as a world does.
    for (uint32_t i = 0; i < 600; i += 7) {
        Object& o = objects[i];
        // Each coordinate shifts by up to 5 either way, enough to change cells or to cross a face
        // of the cube.
        for (float& v : o.c)
            v = std::clamp(v + unit(rng) * 10 - 5, -4.0f, 68.0f);
        mGrid.Update(o.handle, o.r, o.c);
    }
    std::set<uint32_t> removed;
    // Some of these were also moved above, 14 for example, so removal after an update is covered.
    // The value returned is the object's index.
    for (uint32_t i = 3; i < 600; i += 11) {
        EXPECT_EQ(mGrid.Remove(objects[i].handle), i);
        removed.insert(i);
    }

    // Camera at (32, 32, -10) looking along +z, 90 degrees, far 80.
    Matrix4 view, projection, m;
    view.m[12] = -32.0f;
    view.m[13] = -32.0f;
    view.m[14] = 10.0f;
    // With w = z, depth 1 maps to 0 and depth 80 to (80 * 80 / 79 - 80 / 79) / 80 = 1. The
    // unchanged x and y scales of 1 give the 90 degrees.
    projection.m[10] = 80.0f / 79.0f;
    projection.m[11] = 1.0f;
    projection.m[14] = -80.0f / 79.0f;
    projection.m[15] = 0.0f;
    Matrix4::Multiply(m, view, projection);
    cFrustum frustum;
    frustum.SetFromMatrix(m);

    // There is room for more than the 600 objects, so no answer is cut short by capacity.
    std::vector<uint32_t> out(1000);
    auto answers = [&](int32_t n) { return std::set<uint32_t>(out.begin(), out.begin() + n); };
    // The comparison runs one way: a missing hit fails, an extra answer does not, but a removed
    // object must not appear.
    auto check = [&](const std::set<uint32_t>& got, auto&& hits, const char* what) {
        for (uint32_t i = 0; i < objects.size(); ++i)
            if (!removed.count(i) && hits(objects[i])) {
                EXPECT_TRUE(got.count(i)) << what << " misses object " << i << " level " << mGrid.GetObjectLevel(objects[i].handle) << " r " << objects[i].r << " c " << objects[i].c[0] << "," << objects[i].c[1] << "," << objects[i].c[2];
            }
        for (uint32_t i : removed)
            EXPECT_FALSE(got.count(i)) << what << " returns removed " << i;
    };

    check(answers(mGrid.QueryFrustum(frustum, 1000, out.data())),
          [&](const Object& o) { return !(frustum.ClassifySphere(o.c, o.r, 0) & 0x40); }, "frustum");
    for (int q = 0; q < 60; ++q) {
        const float p[3] = {pos(rng), pos(rng), pos(rng)};
        const float r = small(rng) * 3;
        check(answers(mGrid.QuerySphere(r, p, 1000, out.data())),
              [&](const Object& o) {
                  const float d = std::sqrt((o.c[0] - p[0]) * (o.c[0] - p[0]) + (o.c[1] - p[1]) * (o.c[1] - p[1]) +
                                            (o.c[2] - p[2]) * (o.c[2] - p[2]));
                  // Strictly less, so spheres that merely touch are not demanded of the grid.
                  return d < r + o.r;
              },
              "sphere");
        // The lower x varies with r: for r up to 2.5 it is p[0] and the box is 10 wide; for r = 5
        // it is p[0] - 10 and the box is 20 wide. It never passes the upper x.
        const float lo[3] = {std::min(p[0], p[0] + 10 - r * 4), p[1], p[2]};
        const float hi[3] = {p[0] + 10, p[1] + r, p[2] + 6};
        check(answers(mGrid.QueryBox(lo, hi, 1000, out.data())),
              [&](const Object& o) {
                  float d2 = 0;
                  for (int k = 0; k < 3; ++k) {
                      // The gap between centre and box on one axis, zero within its span: for a
                      // span of 2 to 5 and a centre at 7 it is max(-5, 0, 2) = 2.
                      const float e = std::max({lo[k] - o.c[k], 0.0f, o.c[k] - hi[k]});
                      d2 += e * e;
                  }
                  return d2 <= o.r * o.r;
              },
              "box");
        const float e[3] = {pos(rng), pos(rng), pos(rng)};
        check(answers(mGrid.QuerySegment(p, e, 1000, out.data())),
              [&](const Object& o) { return DistanceToSegment(o.c, p, e) <= o.r; }, "segment");
    }
}

} // namespace

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMax = std::numeric_limits<float>::max();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The tests here compare which objects come back, not their order. The query is an argument of
// this call, so it has filled the buffer before the body reads it.
std::vector<uint32_t> Sorted(const uint32_t* out, int32_t n)
{
    std::vector<uint32_t> v(out, out + std::max(n, 0));
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

TEST_F(HierarchicalGridTest, HugeInfiniteAndNaNQueryBoundsHaveDefinedAnswers)
{
    // Object 1 inside the cube at (10, 10, 10), object 2 outside it (returned by every query).
    const float inside[3] = {10, 10, 10}, outside[3] = {-100, 0, 0};
    mGrid.Insert(0.5f, inside, 1);
    mGrid.Insert(0.5f, outside, 2);
    const std::vector<uint32_t> both = {1, 2}, outsideOnly = {2};
    // One value serves all three axes. The huge bounds exceed what an integer cell coordinate can
    // hold, yet must still cover the cube; a NaN bound matches no cell, leaving just the outside
    // object.
    struct Box
    {
        float lo, hi;
        std::vector<uint32_t> expected;
    } boxes[] = {
        {-kMax, kMax, both}, {-1e30f, 1e30f, both}, {-kInf, kInf, both}, {5, kInf, both},
        {kNaN, 64, outsideOnly}, {0, kNaN, outsideOnly},
    };
    uint32_t out[8];
    for (const Box& b : boxes) {
        const float lo[3] = {b.lo, b.lo, b.lo}, hi[3] = {b.hi, b.hi, b.hi};
        EXPECT_EQ(Sorted(out, mGrid.QueryBox(lo, hi, 8, out)), b.expected) << "box " << b.lo << " " << b.hi;
    }
    // Squaring kMax overflows to infinity, so these rows also pin the answer when a squared radius
    // is not finite. A huge centre with radius 1 stays clear of the cube.
    struct Sphere
    {
        float centre, radius;
        std::vector<uint32_t> expected;
    } spheres[] = {
        {10, kMax, both}, {10, kInf, both}, {-1e30f, kMax, both}, {1e30f, 1.0f, outsideOnly},
        {kInf, 1.0f, outsideOnly}, {kNaN, 1.0f, outsideOnly}, {10, kNaN, outsideOnly},
    };
    for (const Sphere& s : spheres) {
        const float c[3] = {s.centre, s.centre, s.centre};
        EXPECT_EQ(Sorted(out, mGrid.QuerySphere(s.radius, c, 8, out)), s.expected)
            << "sphere " << s.centre << " " << s.radius;
    }
    // From -kMax to kMax the difference of the end points overflows to infinity, though the line
    // still runs through object 1.
    struct Segment
    {
        float a[3], b[3];
        std::vector<uint32_t> expected;
    } segments[] = {
        {{10, 10, -1e30f}, {10, 10, 1e30f}, both},
        {{10, 10, -kInf}, {10, 10, kInf}, both},
        {{-kMax, -kMax, -kMax}, {kMax, kMax, kMax}, both}, // through (10, 10, 10)
        {{1e30f, 1e30f, 1e30f}, {2e30f, 2e30f, 2e30f}, outsideOnly},
        {{10, 10, kNaN}, {10, 10, 20}, outsideOnly},
    };
    for (const Segment& s : segments)
        EXPECT_EQ(Sorted(out, mGrid.QuerySegment(s.a, s.b, 8, out)), s.expected)
            << "segment " << s.a[2] << " " << s.b[2] << " " << s.b[0];
}

TEST_F(HierarchicalGridTest, ACubeWithoutSizeKeepsItsObjectsOutsideWhereEveryQueryFindsThem)
{
    // None of these sizes gives a finite, positive cell side, so even a centre on the origin gets
    // no cell. Init still succeeds, and the object stays reachable.
    for (float size : {0.0f, -4.0f, kNaN, kInf}) {
        cHierarchicalGrid grid;
        const float origin[3] = {0, 0, 0};
        ASSERT_TRUE(grid.Init(origin, size, 0, 6));
        const uint32_t h = grid.Insert(0.0f, origin, 5);
        EXPECT_EQ(grid.GetObjectLevel(h), -1) << size;
        uint32_t out[2];
        const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
        EXPECT_EQ(Sorted(out, grid.QueryBox(lo, hi, 2, out)), std::vector<uint32_t>{5}) << size;
        EXPECT_EQ(Sorted(out, grid.QuerySphere(1.0f, origin, 2, out)), std::vector<uint32_t>{5}) << size;
        EXPECT_EQ(Sorted(out, grid.QuerySegment(lo, hi, 2, out)), std::vector<uint32_t>{5}) << size;
        EXPECT_EQ(Sorted(out, grid.QueryFrustum(mEverything, 2, out)), std::vector<uint32_t>{5}) << size;
    }
}

TEST_F(HierarchicalGridTest, AnObjectWhoseRadiusIsNotANumberGoesToTheTopLevel)
{
    // The query point is about 69 units from the object's centre, so a radius 1 sphere finds it
    // only because an unknown radius is treated as the largest.
    const float centre[3] = {10, 10, 10}, far[3] = {50, 50, 50};
    const uint32_t h = mGrid.Insert(kNaN, centre, 3);
    EXPECT_EQ(mGrid.GetObjectLevel(h), 0);
    uint32_t out[2];
    EXPECT_EQ(Sorted(out, mGrid.QuerySphere(1.0f, far, 2, out)), std::vector<uint32_t>{3});
    const uint32_t small = mGrid.Insert(0.1f, centre, 4);
    ASSERT_EQ(mGrid.GetObjectLevel(small), 6);
    // Update has to apply the same rule as Insert and lift the object from the deepest level to
    // the top.
    mGrid.Update(small, kNaN, centre);
    EXPECT_EQ(mGrid.GetObjectLevel(small), 0);
}
