/*
 * Checks the model world's spatial queries against answers worked out by hand or by a plain loop.
 * The fixture gives each test an enabled world and one description, and its helper writes sphere
 * and box straight into the model's record, so that expected distances follow from a few numbers.
 * Small tests pin down filter flags, precision levels and bad handles. The last one fills a grid
 * with 5,000 models and compares box, sphere, segment and frustum queries with brute force.
 */
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

#include "graphics/world/Frustum.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using namespace ModelWorldTest;

class ModelWorldQueriesTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        mWorld = MakeWorld();
        mWorld->SetEnabled(true);
        SetLodKeys(Describe(100), {{0, 2}});
    }
    void TearDown() override
    {
        // Models go before the base class shuts the manager down, because a model that outlives
        // its world keeps that world alive as an orphan.
        for (ModelHandle handle : mHandles)
            mWorld->DestroyModel(handle, false);
        // App properties outlive a test. The grid test sets this one to 2, which would otherwise
        // carry over into later tests.
        AppPropertyList().SetInt32(11, 0);
        Fixture::TearDown();
    }
    // A model at centre with sphere radius and box ±half (half < 0: an empty box).
    ModelHandle Model(float x, float y, float z, float radius, float half, uint64_t tags = 0)
    {
        const ModelHandle handle = mWorld->CreateModel(100, kModels, 0);
        ModelRecord* r = mWorld->GetModel(handle);
        const float centre[3] = {x, y, z};
        r->transform.SetPosition(centre);
        // Set after creation, so these values replace those that came with the description. Radius
        // and box are independent: radius 2 with half size 0.5 leaves a gap in which only the
        // sphere answers.
        r->radius = radius;
        for (int i = 0; i < 3; ++i) {
            r->boundsMin[i] = -half;
            r->boundsMax[i] = half;
        }
        r->tags = tags;
        mHandles.push_back(handle);
        return handle;
    }
    static ModelFilter Filter(uint8_t level, uint8_t flags = 0)
    {
        ModelFilter f;
        f.level = level;
        f.flags = flags;
        return f;
    }

    cModelWorld* mWorld = nullptr;
    std::vector<ModelHandle> mHandles;
};

bool RejectAll(ModelHandle) { return false; }

TEST_F(ModelWorldQueriesTest, FilterOrderVisibilityTagsCallback)
{
    const ModelHandle a = Model(0, 0, 0, 1, 1, 0x1);
    const ModelHandle b = Model(0, 0, 0, 1, 1, 0x2);
    const ModelHandle c = Model(0, 0, 0, 1, 1, 0x3);
    const ModelHandle none = Model(0, 0, 0, 1, 1, 0);
    // b is hidden, so it shows up only in rows with flag 0x4. An include mask of 0 demands
    // nothing, which lets the untagged model through. Include 0x2 accepts c although it also
    // carries 0x1; exclude 0x1 removes a and c and leaves b and the untagged one.
    mWorld->GetModel(b)->state &= ~kModelVisible;
    const struct
    {
        uint64_t include, exclude;
        uint8_t flags;
        bool (*callback)(ModelHandle);
        std::vector<ModelHandle> expected;
    } cases[] = {
        {0, 0, 0, nullptr, {a, c, none}},
        {0, 0, 0x4, nullptr, {a, b, c, none}},
        {0x2, 0, 0, nullptr, {c}},
        {0x2, 0, 0x4, nullptr, {b, c}},
        {0, 0x1, 0x4, nullptr, {b, none}},
        {0, 0, 0x4, &RejectAll, {}},
    };
    for (const auto& k : cases) {
        ModelFilter filter;
        filter.includeTags = k.include;
        filter.excludeTags = k.exclude;
        filter.flags = k.flags;
        filter.callback = k.callback;
        // The stale entry proves that GetModels empties the list first, even in the last row,
        // where nothing passes and it returns false.
        std::vector<ModelHandle> out{kNoModel};
        EXPECT_EQ(mWorld->GetModels(out, filter), !k.expected.empty());
        EXPECT_EQ(out, k.expected) << k.include << " " << k.exclude << " " << int(k.flags);
    }
}

TEST_F(ModelWorldQueriesTest, PrecisionLevelsFallBackFromMeshToBoxToSphere)
{
    const ModelHandle boxed = Model(0, 0, 0, 2, 0.5f);
    const float start[3] = {-5, 1, 0};
    const float end[3] = {5, 1, 0};
    const float through[3] = {-5, 0, 0};
    const float throughEnd[3] = {5, 0, 0};
    // At y = 1 the ray meets the sphere of radius 2 at x = -√3, so t = (5 - 1.732) / 10, about
    // 0.327. The box reaches only y = 0.5 and is missed. Along y = 0 its face at x = -0.5 gives t
    // = 4.5 / 10.
    const float sphereT = (5.0f - std::sqrt(3.0f)) / 10.0f; // x² + 1 = 4
    const struct
    {
        uint8_t level;
        bool emptyBox;
        const float* from;
        const float* to;
        bool hit;
        float t;
    } cases[] = {
        {0, false, start, end, true, sphereT},
        {1, false, start, end, false, 0},
        {2, false, start, end, false, 0}, // no secondary mesh: the box
        {3, false, through, throughEnd, true, 0.45f},
        {2, true, start, end, true, sphereT}, // an empty box: the sphere
    };
    for (const auto& c : cases) {
        ModelRecord* r = mWorld->GetModel(boxed);
        r->boundsMin[0] = c.emptyBox ? 1.0f : -0.5f;
        float t = -1;
        EXPECT_EQ(mWorld->PickRay(c.from, c.to, &t, Filter(c.level)), c.hit ? boxed : kNoModel) << int(c.level);
        EXPECT_EQ(mWorld->TestModelRay(c.from, c.to, boxed, &t, Filter(c.level)), c.hit);
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-6f) << int(c.level);
        }
    }
    // The last case left the box empty, and an empty box falls back to the sphere, so the level 1
    // checks below would get sphere answers.
    mWorld->GetModel(boxed)->boundsMin[0] = -0.5f;
    // The model's own pick level wins with flag 0x1 when its state asks for it.
    mWorld->GetModel(boxed)->state |= kModelOwnPickLevel;
    // Filter level 1 misses this ray in the table above, so a hit shows that another level was
    // used.
    EXPECT_EQ(mWorld->PickRay(start, end, nullptr, Filter(1, 0x1)), boxed);
    // Spheres and boxes: the box at level 1 is tested in model space.
    const float corner[3] = {1.2f, 1.2f, 0};
    // The point is 1.2 x sqrt 2, about 1.70, from the centre, within 2 + 0.5. From the box it is
    // 0.7 away on two axes, about 0.99, which is more than 0.5.
    EXPECT_TRUE(mWorld->TestModelSphere(corner, 0.5f, boxed, Filter(0)));
    EXPECT_FALSE(mWorld->TestModelSphere(corner, 0.5f, boxed, Filter(1)));
    EXPECT_TRUE(mWorld->TestModelSphere(corner, 1.0f, boxed, Filter(1))); // 0.7 x sqrt 2 < 1
    const float nearBox[6] = {0.8f, -0.1f, -0.1f, 1.0f, 0.1f, 0.1f};
    EXPECT_TRUE(mWorld->TestModelBox(nearBox, boxed, Filter(0)));
    EXPECT_FALSE(mWorld->TestModelBox(nearBox, boxed, Filter(1)));
}

TEST_F(ModelWorldQueriesTest, StartInsideTheSphereHitsAtZero)
{
    const ModelHandle handle = Model(0, 0, 0, 2, 0.5f);
    const float start[3] = {0.5f, 0.5f, 0};
    const float end[3] = {10, 0, 0};
    float t = -1;
    EXPECT_EQ(mWorld->PickRay(start, end, &t, Filter(0)), handle);
    EXPECT_EQ(t, 0.0f);
    // Ignoring a scale of 3 keeps the start outside the 2-unit sphere.
    const float far[3] = {4, 0, 0};
    const float farEnd[3] = {10, 0, 0};
    // Scaled, the radius is 6 and x = 4 lies inside. With flag 0x2 it stays 2, and the segment
    // from 4 to 10 runs away from the sphere.
    mWorld->GetModel(handle)->transform.SetScale(3);
    EXPECT_EQ(mWorld->PickRay(far, farEnd, &t, Filter(0)), handle);
    EXPECT_EQ(mWorld->PickRay(far, farEnd, &t, Filter(0, 0x2)), kNoModel);
}

TEST_F(ModelWorldQueriesTest, NullHandleFailsEverySingleModelTest)
{
    Model(0, 0, 0, 2, 1);
    const float start[3] = {-5, 0, 0};
    const float end[3] = {5, 0, 0};
    const float box[6] = {-1, -1, -1, 1, 1, 1};
    // The second handle matches a live one in its low 32 bits and differs only above them, so a
    // lookup by the low half alone would wrongly accept it.
    for (ModelHandle handle : {kNoModel, mHandles[0] + (uint64_t(1) << 32)}) {
        EXPECT_FALSE(mWorld->TestModelRay(start, end, handle, nullptr, Filter(0)));
        EXPECT_FALSE(mWorld->TestModelBox(box, handle, Filter(0)));
        EXPECT_FALSE(mWorld->TestModelSphere(start, 10, handle, Filter(0)));
    }
    EXPECT_TRUE(mWorld->TestModelRay(start, end, mHandles[0], nullptr, Filter(0)));
}

// A dense world through the grid answers as testing every model's sphere does, beyond 1,024
// candidates too.
TEST_F(ModelWorldQueriesTest, GridQueriesAnswerAsBruteForce)
{
    const float bounds[6] = {-128, -128, -128, 128, 128, 128};
    mWorld->SetupSpatialIndex(bounds, 2, 64);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> position(-100, 100);
    std::uniform_real_distribution<float> size(0.5f, 3);
    struct Sphere
    {
        ModelHandle handle;
        float c[3];
        float r;
    };
    std::vector<Sphere> spheres;
    for (int i = 0; i < 5000; ++i) {
        Sphere s{0, {position(random), position(random), position(random) * 0.1f}, size(random)};
        s.handle = Model(s.c[0], s.c[1], s.c[2], s.r, s.r);
        spheres.push_back(s);
    }
    // New models count as moved and reach the grid in this update, so it has to come before the
    // count and the queries.
    mWorld->Update(0, 0);
    ASSERT_EQ(mWorld->GetGrid().GetObjectCount(), 5000);
    AppPropertyList().SetInt32(11, 2);
    // Results are compared regardless of order. Sorting keeps duplicates, so a model reported
    // twice still fails the comparison.
    const auto sorted = [](std::vector<ModelHandle> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    std::vector<ModelHandle> out;

    const float all[6] = {-200, -200, -200, 200, 200, 200};
    EXPECT_TRUE(mWorld->QueryBox(all, out, Filter(0)));
    EXPECT_EQ(out.size(), 5000u);

    for (int q = 0; q < 20; ++q) {
        const float c[3] = {position(random), position(random), position(random) * 0.1f};
        const float radius = 5.0f + float(q) * 2.0f;
        std::vector<ModelHandle> expected;
        for (const Sphere& s : spheres) {
            const float d2 = (s.c[0] - c[0]) * (s.c[0] - c[0]) + (s.c[1] - c[1]) * (s.c[1] - c[1]) +
                             (s.c[2] - c[2]) * (s.c[2] - c[2]);
            if ((s.r + radius) * (s.r + radius) > d2)
                expected.push_back(s.handle);
        }
        mWorld->QuerySphere(c, radius, out, Filter(0));
        EXPECT_EQ(sorted(out), sorted(expected)) << "sphere " << q;

        const float box[6] = {c[0] - radius, c[1] - radius, c[2] - 2, c[0] + radius, c[1] + radius, c[2] + 2};
        expected.clear();
        for (const Sphere& s : spheres) {
            float d2 = 0;
            for (int i = 0; i < 3; ++i) {
                // Distance from the centre to the box along one axis, 0 when between its faces:
                // for faces at 0 and 10 and a centre at 12, max(-12, 2, 0) = 2.
                const float d = std::max({box[i] - s.c[i], s.c[i] - box[3 + i], 0.0f});
                d2 += d * d;
            }
            if (d2 <= s.r * s.r)
                expected.push_back(s.handle);
        }
        mWorld->QueryBox(box, out, Filter(0));
        EXPECT_EQ(sorted(out), sorted(expected)) << "box " << q;

        // A segment: hits by the quadratic |start + t d - c|² = r², sorted by t.
        const float start[3] = {-150, c[1], c[2]};
        // The segment starts at x = -150, while no sphere reaches past x = -103. It therefore
        // never starts inside one, and the smaller root of the quadratic is the entry point.
        const float end[3] = {150, c[1] + 10, c[2]};
        std::vector<std::pair<float, ModelHandle>> hits;
        for (const Sphere& s : spheres) {
            double d[3], m[3];
            for (int i = 0; i < 3; ++i) {
                d[i] = double(end[i]) - start[i];
                m[i] = double(start[i]) - s.c[i];
            }
            const double a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            const double b = 2 * (m[0] * d[0] + m[1] * d[1] + m[2] * d[2]);
            const double k = m[0] * m[0] + m[1] * m[1] + m[2] * m[2] - double(s.r) * s.r;
            const double disc = b * b - 4 * a * k;
            if (disc >= 0) {
                const double t = (-b - std::sqrt(disc)) / (2 * a);
                if (t >= 0 && t <= 1)
                    hits.push_back({float(t), s.handle});
            }
        }
        std::sort(hits.begin(), hits.end());
        std::vector<ModelHit> all;
        mWorld->PickRayAll(start, end, all, Filter(0), 0.0f);
        // An assertion rather than an expectation, because the loop below indexes both lists up to
        // this size. The results are not sorted here: PickRayAll itself has to return them by
        // rising t.
        ASSERT_EQ(all.size(), hits.size()) << "segment " << q;
        for (size_t i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(all[i].handle, hits[i].second);
            EXPECT_NEAR(all[i].t, hits[i].first, 1e-4f);
        }
        float t = 0;
        EXPECT_EQ(mWorld->PickRay(start, end, &t, Filter(0)), hits.empty() ? kNoModel : hits[0].second);
        // A list with room for two must end up with the two nearest hits, in order, however many
        // spheres the segment crosses.
        ModelHitList nearest(2);
        mWorld->PickThickRayAll(start, end, nearest, Filter(0), 0.0f);
        ASSERT_EQ(nearest.hits.size(), std::min<size_t>(2, hits.size()));
        for (size_t i = 0; i < nearest.hits.size(); ++i)
            EXPECT_EQ(nearest.hits[i].handle, hits[i].second);
    }

    // A frustum of six planes around the cube ±50: outside when some plane is more than the
    // radius away.
    cFrustum frustum;
    for (uint32_t p = 0; p < 6; ++p) {
        float n[3] = {0, 0, 0};
        // Normals point out of the cube, so a positive distance is outside. Planes are tested one
        // by one: a sphere of radius 2.5 at (52, 52, 0) is kept, being 2 beyond two planes,
        // although the cube's edge is 2.83 away.
        n[p / 2] = p % 2 ? -1.0f : 1.0f;
        frustum.SetPlane(p, n[0], n[1], n[2], -50.0f);
    }
    std::vector<ModelHandle> expected;
    for (const Sphere& s : spheres)
        if (std::fabs(s.c[0]) - 50 <= s.r && std::fabs(s.c[1]) - 50 <= s.r && std::fabs(s.c[2]) - 50 <= s.r)
            expected.push_back(s.handle);
    mWorld->QueryFrustum(frustum, out, Filter(0));
    EXPECT_EQ(sorted(out), sorted(expected));
}

} // namespace
