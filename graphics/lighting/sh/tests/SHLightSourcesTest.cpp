// Light sources and projections. Expected values: tests/data/sh_sources_reference.py (numpy
// and scipy quadrature of the cap integrals, the cube-map weights and the table's texels),
// and hand-worked cases noted beside each check.

#include "graphics/lighting/sh/SHLightSources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

constexpr float kPi = 3.14159265f;

TEST(SHLightSourcesTest, ConeZonalAgainstTheCapIntegrals)
{
    float z[7], hemisphere[7];
    SHConeZonal(1.0f, z);
    for (float v : z)
        EXPECT_NEAR(v, 0.0f, 1e-6f);
    SHConeZonal(0.0f, z);
    SHHemisphereZonal(hemisphere);
    for (int l = 0; l < 7; ++l)
        EXPECT_NEAR(z[l], hemisphere[l], 2e-5f) << l;
    // sqrt(pi), sqrt(3pi/4), 0, -sqrt(7pi/64) by hand.
    EXPECT_NEAR(hemisphere[0], 1.7724539f, 1e-6f);
    EXPECT_NEAR(hemisphere[1], 1.5349901f, 1e-6f);
    EXPECT_NEAR(hemisphere[3], -0.5861840f, 1e-6f);
    const float expected[7] = {0.8862269f, 1.1512425f, 0.7431239f, 0.1099095f, -0.3115642f, -0.3272248f, -0.0655294f};
    SHConeZonal(0.5f, z);
    for (int l = 0; l < 7; ++l)
        EXPECT_NEAR(z[l], expected[l], 2e-5f) << l;
    // The band-limited hemisphere is about 1 near the pole and about 0 near the other.
    EXPECT_NEAR(SHEvaluateZonalSeries(0.9f, hemisphere), 1.0f, 0.15f);
    EXPECT_NEAR(SHEvaluateZonalSeries(-0.9f, hemisphere), 0.0f, 0.15f);
}

TEST(SHLightSourcesTest, SphereLightAgainstTheProjectedCap)
{
    // Colour 1, intensity 2, at distance 3 along +z with radius 1: c^2 = 9/10.
    const SHSphereLight light{{{1, 1, 1, 2}}, {0, 0, 3}, 1};
    const float point[3] = {0, 0, 0};
    std::vector<SHCoefficient> sh(16, SHCoefficient{});
    SHAddSphereLights(point, 1.0f, 1, &light, sh.data());
    const float zonal[4] = {0.1819130f, 0.3069980f, 0.3759942f, 0.4103288f};
    for (int l = 0; l < 4; ++l)
        for (int m = -l; m <= l; ++m)
        {
            const float expected = m == 0 ? zonal[l] : 0.0f;
            EXPECT_NEAR(sh[size_t(l * (l + 1) + m)].v[0], expected, 2e-5f) << l << " " << m;
            // The fourth lane carries the intensity: 2 times.
            EXPECT_NEAR(sh[size_t(l * (l + 1) + m)].v[3], 2 * expected, 4e-5f) << l << " " << m;
        }
}

TEST(SHLightSourcesTest, SphereLightAtThePointLightsBandZeroOnly)
{
    // At the point the cap is the whole hemisphere around no direction: c = 0, band 0 gets
    // 2pi * 0.282095 * m, the direction (0, 0, 0) clears the rest; a light of radius 0 there
    // is the same case (0/0 counts as c = 0).
    for (float radius : {0.5f, 0.0f})
    {
        const SHSphereLight light{{{1, 0.5f, 0, 1}}, {1, 2, 3}, radius};
        const float point[3] = {1, 2, 3};
        std::vector<SHCoefficient> sh(16, SHCoefficient{});
        SHAddSphereLights(point, 3.0f, 1, &light, sh.data());
        EXPECT_NEAR(sh[0].v[0], 2 * kPi * 0.282095f * 3, 1e-4f) << radius;
        EXPECT_NEAR(sh[0].v[1], kPi * 0.282095f * 3, 1e-4f) << radius;
        for (int i = 1; i < 16; ++i)
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_TRUE(std::isfinite(sh[size_t(i)].v[k])) << radius << " " << i;
                EXPECT_EQ(sh[size_t(i)].v[k], 0.0f) << radius << " " << i;
            }
    }
}

TEST(SHLightSourcesTest, PoissonLobesWithTheSoftHemisphere)
{
    // Sharpness 0 lights band 0 with c * sqrt(4pi); its product with the soft hemisphere a is
    // then a(l) * c, since the triple product (0, l, l) is 1/sqrt(4pi).
    const SHCoefficient lobes[2] = {{{1, 2, 0, 0}}, {{0.5f, 0, 1, 0}}};
    std::vector<SHCoefficient> out(5, SHCoefficient{{9, 9, 9, 9}});
    SHPoissonLobesHemisphere(2, lobes, 4, out.data());
    const float soft[4] = {1.7724532f, 1.5144709f, -6.083372e-5f, -0.5401834f};
    for (int l = 0; l < 4; ++l)
    {
        EXPECT_NEAR(out[size_t(l)].v[0], 1.5f * soft[l], 1e-4f) << l;
        EXPECT_NEAR(out[size_t(l)].v[1], 2 * soft[l], 1e-4f) << l;
        EXPECT_NEAR(out[size_t(l)].v[2], soft[l], 1e-4f) << l;
        EXPECT_NEAR(out[size_t(l)].v[3], 0.0f, 1e-6f) << l;
    }
    EXPECT_EQ(out[4].v[0], 9.0f);
    // A negative count adds no lobe; another order changes nothing.
    SHPoissonLobesHemisphere(-3, lobes, 3, out.data());
    EXPECT_EQ(out[0].v[0], 0.0f);
    out[0].v[0] = 9;
    SHPoissonLobesHemisphere(2, lobes, 6, out.data());
    EXPECT_EQ(out[0].v[0], 9.0f);
    // A lobe's bands: c * sqrt(4pi(2l+1)) * s^l.
    SHCoefficient lobe[3];
    SHSetPoissonLobe(0.5f, SHCoefficient{{1, 1, 1, 1}}, 3, lobe);
    EXPECT_NEAR(lobe[2].v[0], std::sqrt(4 * kPi * 5) * 0.25f, 1e-5f);
}

TEST(SHLightSourcesTest, GroundReflectionOfAUniformSky)
{
    // A uniform sky of 1 (band 0 = sqrt(4pi)): its upper half is the hemisphere vector; with
    // p = q = 0 only that stays; with the mirror colour 1 the reflection fills the lower half
    // and the whole sphere is 1 again.
    for (float q : {0.0f, 1.0f})
    {
        std::vector<SHCoefficient> sh(16, SHCoefficient{});
        const float one = std::sqrt(4 * kPi);
        sh[0] = SHCoefficient{{one, one, one, one}};
        SHAddGroundReflection(4, sh.data(), SHCoefficient{}, SHCoefficient{{q, q, q, q}});
        if (q == 0)
        {
            EXPECT_NEAR(sh[0].v[0], 1.7724539f, 1e-4f);
            EXPECT_NEAR(sh[2].v[1], 1.5349901f, 1e-4f);
            EXPECT_NEAR(sh[12].v[2], -0.5861840f, 1e-4f);
        }
        else
        {
            EXPECT_NEAR(sh[0].v[0], one, 1e-4f);
            EXPECT_NEAR(sh[2].v[1], 0.0f, 1e-4f);
            EXPECT_NEAR(sh[12].v[2], 0.0f, 1e-4f);
        }
        EXPECT_NEAR(sh[1].v[0], 0.0f, 1e-5f);
        EXPECT_NEAR(sh[6].v[0], 0.0f, 1e-4f);
    }
}

std::vector<uint16_t> Cross(int n, int litColumn, int litRow, uint16_t value)
{
    std::vector<uint16_t> texels(size_t(4 * n) * size_t(3 * n) * 3, 0);
    for (int y = 0; y < 3 * n; ++y)
        for (int x = 0; x < 4 * n; ++x)
            if (litColumn < 0 || (x / n == litColumn && y / n == litRow))
                for (int c = 0; c < 3; ++c)
                    texels[(size_t(y) * size_t(4 * n) + size_t(x)) * 3 + size_t(c)] = value;
    return texels;
}

TEST(SHLightSourcesTest, CrossCubeMapLayoutAndFaces)
{
    std::vector<SHCoefficient> sh(25, SHCoefficient{});
    const auto bad = Cross(12, -1, 0, 65535);
    EXPECT_EQ(SHProjectCrossCubeMap({48, 36, bad.data(), bad.size() * 2}, 3, sh.data()), 0);
    for (const auto& c : sh)
        EXPECT_EQ(c.v[0], 0.0f);
    const auto uniform = Cross(16, -1, 0, 65535);
    EXPECT_EQ(SHProjectCrossCubeMap({64, 48, uniform.data(), uniform.size() * 2}, 3, sh.data()), 16);
    EXPECT_NEAR(sh[0].v[0], 4.3330501f, 1e-4f);
    EXPECT_NEAR(sh[1].v[0], 0.0f, 1e-5f);
    EXPECT_NEAR(sh[3].v[0], 0.0f, 1e-5f);
    EXPECT_EQ(sh[0].v[3], 0.0f);
    // Too few bytes for the size: nothing is read.
    EXPECT_EQ(SHProjectCrossCubeMap({64, 48, uniform.data(), uniform.size()}, 3, sh.data()), 0);
    // The face at (3, 1) looks along +z, the one at (1, 0) along +y.
    const struct
    {
        int column, row, lit, dark1, dark2;
    } faces[] = {{3, 1, 2, 1, 3}, {1, 0, 1, 2, 3}, {2, 1, 3, 1, 2}};
    for (const auto& f : faces)
    {
        std::vector<SHCoefficient> one(9, SHCoefficient{});
        const auto image = Cross(16, f.column, f.row, 65535);
        SHProjectCrossCubeMap({64, 48, image.data(), image.size() * 2}, 2, one.data());
        EXPECT_GT(one[size_t(f.lit)].v[0], 0.1f) << f.column << f.row;
        EXPECT_NEAR(one[size_t(f.dark1)].v[0], 0.0f, 1e-5f) << f.column << f.row;
        EXPECT_NEAR(one[size_t(f.dark2)].v[0], 0.0f, 1e-5f) << f.column << f.row;
    }
}

TEST(SHLightSourcesTest, LightProbeCountsTheDiskOnly)
{
    // 4 x 4: the corner pixels (r^2 = 1.125) lie outside the disk.
    std::vector<uint8_t> corners(64, 0);
    for (int index : {0, 3, 12, 15})
        for (int c = 0; c < 4; ++c)
            corners[size_t(index * 4 + c)] = 255;
    std::vector<SHCoefficient> sh(9, SHCoefficient{});
    SHProjectLightProbe({4, 4, corners.data(), corners.size()}, 9, sh.data());
    for (const auto& c : sh)
        for (float v : c.v)
            EXPECT_EQ(v, 0.0f);
    // The centre looks along -y: the four middle pixels lit red give a negative y term;
    // red comes from the third byte.
    std::vector<uint8_t> centre(64, 0);
    for (int index : {5, 6, 9, 10})
        centre[size_t(index * 4 + 2)] = 255;
    SHProjectLightProbe({4, 4, centre.data(), centre.size()}, 4, sh.data());
    EXPECT_GT(sh[0].v[0], 0.0f);
    EXPECT_LT(sh[1].v[0], -0.1f * sh[0].v[0]);
    EXPECT_NEAR(sh[2].v[0], 0.0f, 1e-5f);
    EXPECT_NEAR(sh[3].v[0], 0.0f, 1e-5f);
    EXPECT_EQ(sh[0].v[2], 0.0f);
    EXPECT_EQ(sh[4].v[0], 0.0f);
}

TEST(SHLightSourcesTest, SphereLightTable)
{
    std::vector<uint32_t> table(32 * 32);
    SHBuildSphereLightTable(32, 32, table.data());
    for (int j = 0; j < 32; ++j)
        EXPECT_EQ(table[size_t(31 * 32 + j)], 0xFF000000u) << j;
    auto near = [](uint32_t got, uint32_t expected) {
        for (int shift = 0; shift < 32; shift += 8)
        {
            const int a = int(got >> shift & 0xFF), b = int(expected >> shift & 0xFF);
            if (std::abs(a - b) > 1)
                return false;
        }
        return true;
    };
    EXPECT_PRED2(near, table[0 * 32 + 31], 0xFFFAFF00u);
    EXPECT_PRED2(near, table[16 * 32 + 20], 0xFF4D0900u);
    EXPECT_PRED2(near, table[8 * 32 + 3], 0xFF080000u);
}

} // namespace
