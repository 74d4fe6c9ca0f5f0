#include "graphics/renderers/common/GeodesicSphere.h"

#include "web/shared/WeldVertices.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <numeric>
#include <vector>

using namespace GameRender;

namespace {

std::vector<float> Sphere(uint32_t level)
{
    std::vector<float> v(size_t(GeodesicVertexCount(level)) * 3);
    BuildGeodesicSphere(v.data(), level);
    return v;
}

std::vector<uint16_t> Sequence(uint32_t count)
{
    std::vector<uint16_t> indices(count);
    std::iota(indices.begin(), indices.end(), uint16_t(0));
    return indices;
}

} // namespace

TEST(GeodesicSphereTest, LevelZeroIsTheIcosahedronFacingOutward)
{
    EXPECT_EQ(GeodesicVertexCount(0), 60u);
    EXPECT_EQ(GeodesicVertexCount(1), 240u);
    std::vector<float> v = Sphere(0);
    // The first face: the north pole, then (-0.5257, -0.7236, 0.4472), (0.5257, -0.7236, 0.4472).
    const float first[9] = {0, 0, 1, -0.5257f, -0.7236f, 0.4472f, 0.5257f, -0.7236f, 0.4472f};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(v[size_t(i)], first[i], 1e-4f) << i;
    for (uint32_t level : {0u, 1u, 2u})
    {
        v = Sphere(level);
        for (size_t t = 0; t < v.size(); t += 9)
        {
            const float* a = &v[t];
            const float* b = a + 3;
            const float* c = a + 6;
            const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
            const float centre[3] = {a[0] + b[0] + c[0], a[1] + b[1] + c[1], a[2] + b[2] + c[2]};
            ASSERT_GT(n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2], 0.0f)
                << "level " << level << " triangle " << t / 9;
            for (const float* p : {a, b, c})
                ASSERT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0f, 1e-5f);
        }
    }
}

TEST(GeodesicSphereTest, WeldingLeavesTheSharedVertices)
{
    std::vector<float> v = Sphere(0);
    uint32_t count = 60;
    std::vector<uint16_t> indices = Sequence(60);
    WeldVertices("F3", v.data(), count, indices.data(), 60);
    EXPECT_EQ(count, 12u);

    v = Sphere(1);
    std::set<std::array<float, 3>> distinct;
    for (size_t i = 0; i < v.size(); i += 3)
        distinct.insert({v[i], v[i + 1], v[i + 2]});
    const std::vector<float> before = v;
    count = 240;
    indices = Sequence(240);
    WeldVertices("F3", v.data(), count, indices.data(), 240);
    EXPECT_EQ(count, distinct.size());
    EXPECT_LE(count, 60u);
    for (uint32_t i = 0; i < 240; ++i) // each index names a vertex equal to the one it named
        ASSERT_EQ(std::memcmp(&v[size_t(indices[i]) * 3], &before[size_t(i) * 3], 12), 0) << i;
}

TEST(GeodesicSphereTest, WeldCasesOfTheFormat)
{
    // -0.0 and 0.0 are one vertex as floats, two as words; a vertex no index names goes.
    const float kVertices[4][3] = {{0.0f, 1, 2}, {-0.0f, 1, 2}, {5, 5, 5}, {7, 7, 7}};
    for (const char* format : {"F3", "U3"})
    {
        float v[4][3];
        std::memcpy(v, kVertices, sizeof v);
        uint32_t count = 4;
        uint16_t indices[3] = {3, 0, 1};
        WeldVertices(format, v, count, indices, 3);
        const bool floats = format[0] == 'F';
        EXPECT_EQ(count, floats ? 2u : 3u) << format;
        EXPECT_EQ(v[0][0], 7.0f) << format; // order of first use
        EXPECT_EQ(indices[2], floats ? 1 : 2) << format;
    }
}

TEST(MeshNormalsTest, DegenerateFacesAndAngleWeightedVertices)
{
    // Triangle 0 in the plane z = 0 (normal +z), triangle 1 in the plane x = 0 (normal +x),
    // sharing vertices 0 and 1 along the y axis; triangle 2 degenerate.
    const float positions[] = {0, 0, 0, 0, 10, 0, 10, 0, 0, 0, 0, 10, 5, 5, 5};
    const uint16_t indices[] = {0, 2, 1, 0, 1, 3, 4, 4, 4};
    float faces[9];
    ComputeFaceNormals(faces, positions, 3, indices, 9);
    // |n| = 100: 100 / sqrt(10000.001).
    EXPECT_NEAR(faces[2], 1.0f, 1e-6f);
    EXPECT_NEAR(faces[3], 1.0f, 1e-6f);
    EXPECT_EQ(faces[6], 0.0f);
    EXPECT_EQ(faces[7], 0.0f);
    EXPECT_EQ(faces[8], 0.0f);

    float normals[15];
    ComputeVertexNormals(normals, faces, positions, 3, 5, indices, 9);
    // Vertex 0: a right angle in both faces: the normal halfway, (1, 0, 1) / sqrt(2).
    EXPECT_NEAR(normals[0], 0.70710678f, 1e-3f);
    EXPECT_NEAR(normals[2], 0.70710678f, 1e-3f);
    // Vertex 1: 45 degrees in each face: halfway too. Weighted unequally: make face 1's
    // corner at vertex 1 larger by moving vertex 3 along y.
    const float skewed[] = {0, 0, 0, 0, 10, 0, 10, 0, 0, 0, 20, 10, 5, 5, 5};
    ComputeFaceNormals(faces, skewed, 3, indices, 9);
    ComputeVertexNormals(normals, faces, skewed, 3, 5, indices, 9);
    // At vertex 1: face 0 corner 45°, face 1 corner 90° (edges (0, -10, 0) and (0, 10, 10)
    // make 135°); the normal is (135° · +x + 45° · +z) normalised: (0.9487, 0, 0.3162).
    EXPECT_NEAR(normals[3], 0.9487f, 2e-3f);
    EXPECT_NEAR(normals[5], 0.3162f, 2e-3f);
    // The degenerate triangle's vertex keeps a zero normal.
    EXPECT_NEAR(normals[12], 0.0f, 1e-6f);
}
