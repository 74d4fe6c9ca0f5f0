/*
 * Calls particle surfaces directly with hand-picked points and checks where they put a particle
 * and which normal and turn they report. A surface reads its prepared shape from a byte block that
 * the caller owns: SurfaceCase sizes the block with DataSize, has Setup fill it and then hands it
 * to the queries. The random level plane instead reads a per-particle value that InitAux writes.
 * The last test checks how BuildSurfaceBindings lays the blocks of several surfaces one after
 * another.
 */
#include "support/EffectsWorldFixture.h"

#include "effects/world/Surfaces.h"

#include <cmath>

using namespace PlexaTest;

namespace
{

struct SurfaceCase
{
    ISurface* surface;
    std::vector<uint8_t> data;
    SurfaceReference reference;

    SurfaceCase(ISurface* made, std::vector<Float3> points, uint32_t flags = 0) : surface(made)
    {
        reference.mFlags = flags;
        reference.mPoints = std::move(points);
        // Setup writes into this block, so it must have its full size before the call.
        data.resize(size_t(surface->DataSize()));
        Transform identity;
        surface->Setup(&reference, &identity, &identity, data.data());
    }
    ~SurfaceCase() { surface->Release(); }
};

// A unit quad on the floor z = 0 from (0, 0) to (1, 1), facing +z.
std::vector<Float3> Floor()
{
    // A corner and the ends of the two edges that leave it; the fourth corner (1, 1, 0) is
    // implied. The edges in this order give (1, 0, 0) x (0, 1, 0) = (0, 0, 1), the +z front.
    return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
}

TEST(Surfaces, QuadCollidesOnlyFromTheFrontInsideItsEdges)
{
    SurfaceCase quad(MakeQuadSurface(), Floor());
    // The particle radius is 0.1 in these cases. The edge case passes at x = 1.05, only 0.05
    // beyond the edge and so within the radius, yet must miss: the edges are tested against the
    // centre, not widened by the radius.
    const struct
    {
        const char* what;
        float from[3], to[3];
        bool contact;
    } cases[] = {
        {"parallel", {0.5f, 0.5f, 0.0f}, {0.6f, 0.5f, 0.0f}, false},
        {"away from the front", {0.5f, 0.5f, 0.1f}, {0.5f, 0.5f, 0.5f}, false},
        {"through it from behind", {0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, false},
        {"just outside an edge", {1.05f, 0.5f, 0.5f}, {1.05f, 0.5f, -0.5f}, false},
        {"inside", {0.5f, 0.25f, 0.5f}, {0.5f, 0.25f, -0.5f}, true},
    };
    for (const auto& c : cases) {
        // Collide moves the position in place, so each case works on a copy of its end point.
        float pos[3] = {c.to[0], c.to[1], c.to[2]};
        float normal[3] = {};
        EXPECT_EQ(quad.surface->Collide(0.1f, c.from, pos, normal, quad.data.data(), nullptr), c.contact) << c.what;
        if (c.contact) {
            EXPECT_NEAR(pos[2], 0.1f, 1e-6f) << "radius in front of the plane";
            EXPECT_NEAR(pos[0], 0.5f, 1e-6f);
            EXPECT_NEAR(pos[1], 0.25f, 1e-6f);
            EXPECT_NEAR(normal[2], 1.0f, 1e-6f);
        }
    }
    // The first case starts at z = 0, on the plane itself, hence exactly 0. This relies on that
    // case staying first.
    EXPECT_EQ(quad.surface->Distance(cases[0].from, quad.data.data(), nullptr), 0.0f);
}

// Inside a sphere of radius 2, at distance 1 from the centre, radius 0.5: moved to 2.5.
TEST(Surfaces, SphereKeepsParticlesOutside)
{
    // The first point is the centre, and x of the second is the radius.
    SurfaceCase sphere(MakeSphereSurface(), {{1, 1, 1}, {2, 0, 0}});
    const float old[3] = {1, 1, 1};
    float pos[3] = {1, 1, 2};
    float normal[3];
    ASSERT_TRUE(sphere.surface->Collide(0.5f, old, pos, normal, sphere.data.data(), nullptr));
    EXPECT_NEAR(pos[0], 1.0f, 1e-5f);
    // Centre 1 + sphere radius 2 + particle radius 0.5 = 3.5 along z.
    EXPECT_NEAR(pos[2], 3.5f, 1e-5f);
    EXPECT_NEAR(normal[2], 1.0f, 1e-5f);
    // The end point is 4 from the centre, beyond 2.5, so there is no contact although the move
    // began inside: the end position decides.
    float far[3] = {1, 1, 5};
    EXPECT_FALSE(sphere.surface->Collide(0.5f, old, far, normal, sphere.data.data(), nullptr));
    // The closest point of a point 3 along +x is on the surface, 1 away.
    const float outside[3] = {4, 1, 1};
    float closest[3];
    ASSERT_TRUE(sphere.surface->ClosestPoint(outside, closest, normal, nullptr, sphere.data.data(), nullptr));
    EXPECT_NEAR(closest[0], 3.0f, 1e-5f);
    EXPECT_NEAR(sphere.surface->Distance(outside, sphere.data.data(), nullptr), 1.0f, 1e-5f);
    // The centre has no closest point.
    EXPECT_FALSE(sphere.surface->ClosestPoint(old, closest, normal, nullptr, sphere.data.data(), nullptr));
    // Without a closest point the distance is 0, not the radius 2, so 0 alone does not prove that
    // a point lies on the surface.
    EXPECT_EQ(sphere.surface->Distance(old, sphere.data.data(), nullptr), 0.0f);
}

TEST(Surfaces, SphereWithoutParametersIsTheUnitSphere)
{
    SurfaceCase sphere(MakeSphereSurface(), {});
    float pos[3] = {0.0f, 0.5f, 0.0f};
    const float old[3] = {0.0f, 0.5f, 0.0f};
    float normal[3];
    ASSERT_TRUE(sphere.surface->Collide(0.0f, old, pos, normal, sphere.data.data(), nullptr));
    EXPECT_NEAR(pos[1], 1.0f, 1e-5f);
}

TEST(Surfaces, SlideTurnsTheDirectionIntoTheTangentPlane)
{
    SurfaceCase sphere(MakeSphereSurface(), {{0, 0, 0}, {1, 0, 0}});
    float pos[3] = {0, 0, 2};
    float dir[3] = {1, 0, -1};
    float rotation[4];
    ASSERT_TRUE(sphere.surface->Slide(nullptr, pos, dir, rotation, sphere.data.data(), nullptr));
    // The point is first brought onto the sphere, from z = 2 to z = 1, where the normal is +z.
    // Removing the normal part of (1, 0, -1) leaves (1, 0, 0), which is scaled back to the old
    // length, the square root of 2. That is a turn of 45 degrees, so the quaternion holds the half
    // angle pi/8.
    EXPECT_NEAR(pos[2], 1.0f, 1e-5f);
    EXPECT_NEAR(dir[0], std::sqrt(2.0f), 1e-5f) << "length kept";
    EXPECT_NEAR(dir[2], 0.0f, 1e-5f);
    // A quarter of a right angle about -y: (0, -sin(pi/8), 0, cos(pi/8)).
    EXPECT_NEAR(rotation[1], -std::sin(3.14159265f / 8.0f), 1e-5f);
    EXPECT_NEAR(rotation[3], std::cos(3.14159265f / 8.0f), 1e-5f);
}

TEST(Surfaces, TwinSpherePushesOutOfBothSpheres)
{
    SurfaceCase twin(MakeTwinSphereSurface(), {});
    float pos[3] = {0.9f, 0.0f, 0.0f}; // inside the sphere at 0.8
    const float old[3] = {0.9f, 0.0f, 0.0f};
    float normal[3];
    ASSERT_TRUE(twin.surface->Collide(0.0f, old, pos, normal, twin.data.data(), nullptr));
    // The particle is 0.1 to the +x side of the centre at 0.8, so it leaves that way: 0.8 + 1 =
    // 1.8.
    EXPECT_NEAR(pos[0], 1.8f, 1e-5f);
    EXPECT_NEAR(normal[0], 1.0f, 1e-5f);
    float away[3] = {5.0f, 0.0f, 0.0f};
    EXPECT_FALSE(twin.surface->Collide(0.0f, old, away, normal, twin.data.data(), nullptr));
}

TEST(Surfaces, RandomLevelPlaneNeedsItsParticleLevel)
{
    ISurface* plane = MakeRandomLevelSurface();
    // Starts outside the accepted levels, so the check below fails if InitAux writes nothing.
    float level = -1.0f;
    plane->InitAux(nullptr, &level, nullptr);
    EXPECT_TRUE(level == 0.0f || level == 1.0f || level == 2.0f || level == 3.0f) << level;
    const float pos[3] = {4, 5, 9};
    float out[3];
    ASSERT_TRUE(plane->ClosestPoint(pos, out, nullptr, nullptr, nullptr, &level));
    EXPECT_EQ(out[0], 4.0f);
    EXPECT_EQ(out[2], level);
    EXPECT_FALSE(plane->ClosestPoint(pos, out, nullptr, nullptr, nullptr, nullptr));
    // The move from z = 9 to z = 0 reaches the plane at whichever level was drawn, and still
    // Collide reports no contact.
    float moved[3] = {0, 0, 0};
    EXPECT_FALSE(plane->Collide(1.0f, pos, moved, out, nullptr, &level));
    plane->Release();
}

// Bindings for a quad and a sphere sit at data offsets 0 and the quad's size; a reference to a
// surface nobody registered makes no binding and changes no totals.
TEST_F(EffectsFixture, BindingsTakeTheirOffsetsFromEachKindsDataSize)
{
    std::vector<SurfaceReference> references(3);
    references[0].mSurfaceKey = cEffectsManager::kQuadSurfaceId;
    references[1].mSurfaceKey = 0x1234;
    references[1].mFlags = 0x2;
    references[2].mSurfaceKey = cEffectsManager::kSphereSurfaceId;
    references[2].mFlags = 0x1;
    std::vector<SurfaceBinding> bindings;
    int32_t dataTotal = 0, auxTotal = 0;
    // Starts true to prove that the call clears it when no bound reference asks for sticking.
    bool constraint = true;
    BuildSurfaceBindings(*mManager, references, bindings, &dataTotal, &auxTotal, &constraint);
    ASSERT_EQ(bindings.size(), 2u);
    const int32_t quad = mManager->FindSurface(cEffectsManager::kQuadSurfaceId, 0)->DataSize();
    const int32_t sphere = mManager->FindSurface(cEffectsManager::kSphereSurfaceId, 0)->DataSize();
    EXPECT_EQ(bindings[0].mDataOffset, 0);
    EXPECT_EQ(bindings[1].mDataOffset, quad);
    // Bindings point into the references vector, so it must not reallocate while they are in use.
    EXPECT_EQ(bindings[1].mReference, &references[2]);
    EXPECT_EQ(dataTotal, quad + sphere);
    EXPECT_EQ(auxTotal, 0);
    EXPECT_FALSE(constraint) << "the sticking reference had no surface";
    references[1].mSurfaceKey = uint64_t(0) << 32 | cEffectsManager::kRandomLevelSurfaceId;
    bindings.clear();
    dataTotal = auxTotal = 0;
    BuildSurfaceBindings(*mManager, references, bindings, &dataTotal, &auxTotal, &constraint);
    EXPECT_EQ(bindings.size(), 3u);
    EXPECT_TRUE(constraint);
    // The plane now sits between the quad and the sphere and takes one float of per-particle data,
    // so the sphere's part begins after it. The quad and the sphere take none, as the total of 0
    // above shows.
    EXPECT_EQ(bindings[2].mAuxOffset, int32_t(sizeof(float)));
}

} // namespace
