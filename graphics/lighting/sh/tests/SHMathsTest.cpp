// The spherical-harmonics maths against scipy's basis (tests/data/sh_reference.py writes the
// reference values: see the phase conventions there) and against values worked by hand.

#include "testing/paths/TestPaths.h"
#include "graphics/lighting/sh/SHMaths.h"
#include "graphics/lighting/sh/SHTripleProducts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Used for quarter turns as kPi / 2; being a float, it leaves the sine and cosine slightly off 1
// and 0, so those tests compare with a tolerance.
constexpr float kPi = 3.14159265f;

// Reads one case per line: a name, then its numbers. Names may repeat, hence the multimap. If the
// file can't be opened, the first getline fails and the map comes back empty; the tests then stop
// at their case-count assertions instead of passing with nothing checked.
std::multimap<std::string, std::vector<double>> LoadReference()
{
    // CTest names the data folder; a run by hand finds it through the build's paths file.
    const char* folder = std::getenv("QM_TEST_DATA");
    // QM_TEST_DATA is taken as the data folder itself, while the fallback is the source root and
    // needs the sub-path added.
    const std::string data =
        folder ? std::string(folder) : QmTest::TestPath("QM_SOURCE_DIR") + "/graphics/lighting/sh/tests/data";
    std::ifstream in(data + "/sh_reference.txt");
    std::multimap<std::string, std::vector<double>> cases;
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        std::vector<double> values;
        double v;
        // Extraction ends at the end of the line or at the first field that isn't a number, so a
        // case holds just the values before that point.
        while (fields >> v)
            values.push_back(v);
        cases.emplace(name, values);
    }
    return cases;
}

// The local static is filled on the first call and shared by the tests after that, so the file is
// read once and later changes to the environment variable have no effect.
const std::multimap<std::string, std::vector<double>>& Reference()
{
    static const auto cases = LoadReference();
    return cases;
}

// Copies out the cases of one name in file order, because a multimap keeps equal keys in the order
// they were inserted. An unknown name gives an empty vector.
std::vector<std::vector<double>> Cases(const std::string& name)
{
    std::vector<std::vector<double>> out;
    auto [first, last] = Reference().equal_range(name);
    for (auto it = first; it != last; ++it)
        out.push_back(it->second);
    return out;
}

// One float per coefficient in lane 0, a marker in the other lanes.
std::vector<SHCoefficient> Vector(const double* values, int count)
{
    std::vector<SHCoefficient> out(size_t(count), SHCoefficient{});
    // A value of 3 becomes {3, -3, 6, 0}. A linear operation must keep those ratios, while a
    // product of two such vectors gives 1, 1 and 4 times the lane 0 result.
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = SHCoefficient{{float(values[i]), float(-values[i]), 2 * float(values[i]), 0}};
    return out;
}

// Gives each lane its own pattern, so swapped lanes or coefficients show up. With seed 0.3,
// coefficient 2 is {1.04, sin(0.9), -1, 1}.
std::vector<SHCoefficient> Filled(int count, float seed)
{
    std::vector<SHCoefficient> out(size_t(count), SHCoefficient{});
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = SHCoefficient{{seed + 0.37f * float(i), std::sin(seed * float(i + 1)), -0.5f * float(i), 1.0f}};
    return out;
}

TEST(SHMathsTest, LegendreMatchesScipyAndIsZeroBelowTheOrder)
{
    const auto cases = Cases("legendre");
    ASSERT_EQ(cases.size(), 7u);
    // A case is degree, order, argument and expected value. The tolerance is absolute up to a
    // magnitude of 1 and relative above it, since Legendre values grow quickly with the order.
    for (const auto& c : cases)
        EXPECT_NEAR(SHLegendre(int(c[0]), int(c[1]), float(c[2])), c[3], 2e-5 * std::max(1.0, std::fabs(c[3])))
            << c[0] << " " << c[1];
    // An order above the degree has no associated Legendre function, so the result must be exactly
    // 0 and not merely small.
    EXPECT_EQ(SHLegendre(2, 3, 0.5f), 0.0f);
    EXPECT_EQ(SHLegendre(0, 1, -0.2f), 0.0f);
}

TEST(SHMathsTest, BasisValuesMatchScipy)
{
    const auto cases = Cases("basis");
    ASSERT_EQ(cases.size(), 8u);
    // A case is l, m, polar angle, azimuth and expected value, in the argument order of
    // SHBasisValue.
    for (const auto& c : cases)
        EXPECT_NEAR(SHBasisValue(int(c[0]), int(c[1]), float(c[2]), float(c[3])), c[4], 2e-5)
            << c[0] << " " << c[1];
}

TEST(SHMathsTest, ZonalBasisIgnoresTheAzimuthAndBandOneFollowsSine)
{
    // With m = 0 the azimuth factor is constant, so 0 and 2.9 must give the same value in each
    // band.
    for (int l = 0; l < 8; ++l)
        EXPECT_FLOAT_EQ(SHBasisValue(l, 0, 0.7f, 0.0f), SHBasisValue(l, 0, 0.7f, 2.9f)) << l;
    // At azimuth 0, sin(theta) is the x component and 0.488603 is sqrt(3/(4pi)). The positive sign
    // matters: it fixes that coefficient (1, 1) points along +x, without the alternating sign some
    // conventions carry.
    for (float theta : {0.2f, 1.0f, 2.5f})
        EXPECT_NEAR(SHBasisValue(1, 1, theta, 0.0f), 0.488603f * std::sin(theta), 1e-6f);
}

TEST(SHMathsTest, FactorialAndNormalization)
{
    EXPECT_EQ(Factorial(0), 1.0f);
    EXPECT_EQ(Factorial(12), 479001600.0f);
    // 13! no longer fits in 32 bits, so the last step has to be done in floating point. Both 12!
    // and 13! are exactly representable as floats, because each is a multiple of 1024 with a small
    // enough quotient, which is why exact comparison works.
    EXPECT_EQ(Factorial(13), 479001600.0f * 13.0f);
    EXPECT_EQ(Factorial(13), 6227020800.0f);
    // K(0, 0) is sqrt(1/(4pi)).
    EXPECT_NEAR(SHNormalization(0, 0), 0.282095f, 1e-6f);
    // K(2, 1) = sqrt(5/(4pi) * 1/6); K(3, 3) = sqrt(7/(4pi) / 720).
    EXPECT_NEAR(SHNormalization(2, 1), 0.257516f, 1e-6f);
    EXPECT_NEAR(SHNormalization(3, 3), 0.0278149f, 1e-6f);
}

TEST(SHMathsTest, ScaledEvaluationMatchesScipyAndStopsAtTheOrder)
{
    const auto cases = Cases("scaled");
    ASSERT_EQ(cases.size(), 1u);
    // The case holds the two angles, then 64 expected values for bands 0 to 7, so coefficient i is
    // at c[2 + i].
    const auto& c = cases[0];
    const float theta = float(c[0]), phi = float(c[1]);
    const float d[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
    // A different weight for each band makes a weight applied to the wrong band visible.
    const float weights[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    float out[64];
    SHEvaluateBasisScaled(d, 8, weights, out);
    for (int i = 0; i < 64; ++i)
    {
        // The band is the whole part of sqrt(i): index 50 gives 7.07, so band 7. The small
        // addition keeps a perfect square such as 49 from dropping a band if its root came out
        // just under 7.
        const int l = int(std::sqrt(float(i)) + 1e-4f);
        EXPECT_NEAR(out[i], weights[l] * c[size_t(2 + i)], 3e-5 * weights[l]) << i;
    }
    // Order 1 writes band 0 only.
    float one[64];
    // 9 marks entries that must not be written.
    std::fill(one, one + 64, 9.0f);
    SHEvaluateBasisScaled(d, 1, weights, one);
    // The scaled basis is 1 in band 0, not 0.282095, so a weight of 1 gives exactly 1.
    EXPECT_EQ(one[0], 1.0f);
    EXPECT_EQ(one[1], 9.0f);

    // A zonal lobe: coefficient z(l) * S(l, m)(d) in all lanes.
    SHCoefficient zonal[8];
    for (int l = 0; l < 8; ++l)
        zonal[l] = SHCoefficient{{float(l + 1), -float(l + 1), 0.5f, 0}};
    // Starting from ones shows that SHAddZonal adds to what is there: the expected values below
    // are 1 plus or minus the lobe.
    std::vector<SHCoefficient> sh(64, SHCoefficient{{1, 1, 1, 1}});
    SHAddZonal(d, 3, zonal, sh.data());
    EXPECT_NEAR(sh[5].v[0], 1 + 3 * c[2 + 5], 1e-5); // band 2: z(2) = 3
    EXPECT_NEAR(sh[5].v[1], 1 - 3 * c[2 + 5], 1e-5);
    // Order 3 covers indices 0 to 8, so index 9, the first of band 3, keeps its 1.
    EXPECT_EQ(sh[9].v[0], 1.0f);
    // The same buffer is used again to show that SHEvaluateZonal overwrites: neither the initial 1
    // nor the lobe added before may remain in the result.
    SHEvaluateZonal(d, 3, zonal, sh.data());
    EXPECT_NEAR(sh[3].v[2], 0.5 * c[2 + 3], 1e-6);
}

TEST(SHMathsTest, DirectionalSampleOfOrderNineWorksAsOrderEight)
{
    const float d[3] = {0.6f, 0.0f, 0.8f};
    // Eight weights serve bands 0 to 7. A call of order 9 that really used band 8 would read past
    // the end of this array.
    const float weights[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const SHCoefficient colour{{1, 2, 3, 4}};
    std::vector<SHCoefficient> eight(81, SHCoefficient{}), nine(81, SHCoefficient{});
    SHAddDirectionalSample(d, 8, colour, weights, eight.data());
    SHAddDirectionalSample(d, 9, colour, weights, nine.data());
    // The comparison runs over all 81 coefficients, so indices 64 to 80, which order 8 does not
    // cover, must match as well.
    for (int i = 0; i < 81; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(eight[size_t(i)].v[k], nine[size_t(i)].v[k]) << i;
    // Band 1 is (y, z, x) times the colour.
    EXPECT_FLOAT_EQ(nine[3].v[2], 3 * 0.6f);
    EXPECT_FLOAT_EQ(nine[2].v[3], 4 * 0.8f);
}

TEST(SHMathsTest, DirectionPolynomialsMatchScipy)
{
    const auto cases = Cases("polynomial");
    ASSERT_EQ(cases.size(), 1u);
    // The case is the direction's x, y and z, followed by 25 expected coefficients.
    const auto& c = cases[0];
    const float d[3] = {float(c[0]), float(c[1]), float(c[2])};
    const SHCoefficient colour{{1, 2, 0, -1}};
    for (int n = 1; n <= 5; ++n)
    {
        std::vector<SHCoefficient> sh(25, SHCoefficient{});
        SHAddDirectionPolynomial(colour, n, d, sh.data());
        // Order 1 still writes band 1, so orders 1 and 2 both fill four coefficients; order 3
        // fills nine. The rest must stay at their initial zero.
        const int written = std::max(4, n * n);
        for (int i = 0; i < 25; ++i)
        {
            const double expected = i < written ? c[size_t(3 + i)] : 0.0;
            EXPECT_NEAR(sh[size_t(i)].v[0], expected, 2e-6) << n << " " << i;
            EXPECT_NEAR(sh[size_t(i)].v[1], 2 * expected, 4e-6) << n << " " << i;
        }
    }
}

TEST(SHMathsTest, RotationMatchesTheRotatedFunctionForOrdersOneToEight)
{
    const auto cases = Cases("rotate");
    ASSERT_EQ(cases.size(), 8u);
    // A case is the order, nine matrix values, the input coefficients and then the rotated ones.
    // For order 2 the input is at 10 to 13 and the expected result at 14 to 17.
    for (const auto& c : cases)
    {
        const int order = int(c[0]);
        const int count = order * order;
        float m[9];
        for (int i = 0; i < 9; ++i)
            m[i] = float(c[size_t(1 + i)]);
        const auto in = Vector(&c[10], count);
        std::vector<SHCoefficient> out(size_t(count), SHCoefficient{});
        SHRotate(m, order, in.data(), out.data());
        for (int i = 0; i < count; ++i)
        {
            const double expected = c[size_t(10 + count + i)];
            EXPECT_NEAR(out[size_t(i)].v[0], expected, 2e-4) << order << " " << i;
            // Rotation is linear, so lane 2, which went in doubled, must come out doubled.
            EXPECT_NEAR(out[size_t(i)].v[2], 2 * expected, 4e-4) << order << " " << i;
        }
    }
}

TEST(SHMathsTest, RotationByTheIdentityAndAQuarterTurnAboutZ)
{
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Read by rows, this takes f(d) to f(M d): the function x becomes y, the same turn as
    // SHRotateZ by a positive quarter turn.
    const float quarter[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int order = 1; order <= 8; ++order)
    {
        const int count = order * order;
        const auto in = Filled(count, 0.3f);
        std::vector<SHCoefficient> out(size_t(count), SHCoefficient{});
        SHRotate(identity, order, in.data(), out.data());
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(out[size_t(i)].v[k], in[size_t(i)].v[k], 1e-5f * (1 + std::fabs(in[size_t(i)].v[k])))
                    << order << " " << i;
        // SHRotateZ works in place, so it gets a copy; the input is still needed for the general
        // rotation that must agree with it.
        auto turned = in;
        SHRotateZ(kPi / 2, order, turned.data());
        SHRotate(quarter, order, in.data(), out.data());
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(out[size_t(i)].v[k], turned[size_t(i)].v[k], 1e-4f * (1 + std::fabs(in[size_t(i)].v[k])))
                    << order << " " << i;
    }
}

TEST(SHMathsTest, OrderOneCopiesBandZeroOnly)
{
    // A matrix other than the identity, to show that band 0, being constant over the sphere, is
    // copied unchanged whatever the rotation.
    const float m[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    const auto in = Filled(4, 1.5f);
    std::vector<SHCoefficient> out(4, SHCoefficient{{7, 7, 7, 7}});
    SHRotate(m, 1, in.data(), out.data());
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(out[0].v[k], in[0].v[k]);
        EXPECT_EQ(out[1].v[k], 7.0f);
    }
    // Order 1 has nothing to turn about z, so all four coefficients must be untouched, including
    // band 1, which is present in the buffer.
    auto z = in;
    SHRotateZ(1.0f, 1, z.data());
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(z[size_t(i)].v[k], in[size_t(i)].v[k]);
}

TEST(SHMathsTest, RotationAboutZTurnsXTowardsY)
{
    // x has coefficient 1 at index 3; a quarter turn makes it y (index 1).
    std::vector<SHCoefficient> sh(4, SHCoefficient{});
    sh[3] = SHCoefficient{{1, 1, 1, 1}};
    // Order 2 is the smallest order that holds indices 1 and 3.
    SHRotateZ(kPi / 2, 2, sh.data());
    EXPECT_NEAR(sh[1].v[0], 1.0f, 1e-6f);
    EXPECT_NEAR(sh[3].v[0], 0.0f, 1e-6f);
}

TEST(SHMathsTest, ProductMatchesTheProjectedProduct)
{
    const auto cases = Cases("multiply4");
    ASSERT_EQ(cases.size(), 2u);
    // A case is 16 coefficients of each factor, then 16 of their product. The product of two band
    // 3 functions reaches band 6, but only bands 0 to 3 are kept and compared.
    for (const auto& c : cases)
    {
        const auto a = Vector(&c[0], 16);
        const auto b = Vector(&c[16], 16);
        std::vector<SHCoefficient> out(16);
        SHMultiply(4, a.data(), b.data(), out.data());
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_NEAR(out[size_t(i)].v[0], c[size_t(32 + i)], 1e-4) << i;
            // Lane 1 is -a times -b, lane 2 2a times 2b.
            EXPECT_NEAR(out[size_t(i)].v[1], c[size_t(32 + i)], 1e-4) << i;
            EXPECT_NEAR(out[size_t(i)].v[2], 4 * c[size_t(32 + i)], 4e-4) << i;
        }
    }
}

TEST(SHMathsTest, ProductWithTheConstantOneAndUnsupportedOrders)
{
    const auto a = Filled(25, 0.8f);
    std::vector<SHCoefficient> one(25, SHCoefficient{});
    // The function that is 1 everywhere has the single coefficient 1/0.282095, about 3.545,
    // because the band 0 basis value is 0.282095. Multiplying by it must return the other factor.
    one[0] = SHCoefficient{{1 / 0.282095f, 1 / 0.282095f, 1 / 0.282095f, 1 / 0.282095f}};
    for (int order : {3, 4, 5})
    {
        std::vector<SHCoefficient> out(25, SHCoefficient{{5, 5, 5, 5}});
        SHMultiply(order, a.data(), one.data(), out.data());
        for (int i = 0; i < order * order; ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(out[size_t(i)].v[k], a[size_t(i)].v[k], 1e-4f * (1 + std::fabs(a[size_t(i)].v[k])))
                    << order << " " << i;
    }
    // Orders without a product must leave the output alone. The inputs hold only 25 coefficients,
    // so order 6 must also return before it reads 36.
    for (int order : {2, 6})
    {
        std::vector<SHCoefficient> out(36, SHCoefficient{{5, 5, 5, 5}});
        SHMultiply(order, a.data(), one.data(), out.data());
        for (const auto& c : out)
            EXPECT_EQ(c.v[0], 5.0f);
    }
}

TEST(SHMathsTest, TripleProductTablesHoldTheKnownEntries)
{
    const int sizes[3] = {25, 77, 238};
    for (int order = 3; order <= 5; ++order)
    {
        const SHTripleProduct* t = SHTripleProductTable(order);
        ASSERT_NE(t, nullptr);
        int count = 0;
        // The table has no stored length; an entry with a negative i ends it.
        while (t[count].i >= 0)
            ++count;
        EXPECT_EQ(count, sizes[order - 3]);
        // (0,0,0) = (0,1,1) = 1/sqrt(4pi); (1,1,6) = -sqrt(5/(16pi)) * 2/5 * ... worked below.
        EXPECT_NEAR(t[0].c, 0.2820948f, 1e-6f);
        EXPECT_EQ(t[1].i, 0);
        EXPECT_EQ(t[1].k, 1);
        EXPECT_NEAR(t[1].c, 0.2820948f, 1e-6f);
    }
    // The integral of y^2 * Y(2,0): 0.488603^2 * 0.315392 * integral of y^2 (3z^2-1)
    // = 0.238733 * 0.315392 * (-16pi/15) = -0.126157.
    const SHTripleProduct* t = SHTripleProductTable(3);
    bool found = false;
    // Index 6 is band 2, m = 0, since l(l + 1) + m = 6. The flag is needed because a missing entry
    // would otherwise just end the loop without a failure.
    for (; t->i >= 0; ++t)
        if (t->i == 1 && t->j == 1 && t->k == 6)
        {
            EXPECT_NEAR(t->c, -0.126157f, 2e-5f);
            found = true;
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(SHTripleProductTable(6), nullptr);
}

TEST(SHMathsTest, MirrorTwiceIsTheIdentityAndKeepsEvenCoefficients)
{
    const auto in = Filled(36, 0.2f);
    auto sh = in;
    SHMirrorZ(6, sh.data());
    for (int l = 0; l < 6; ++l)
        for (int m = -l; m <= l; ++m)
        {
            const int i = l * (l + 1) + m;
            // Mirroring z multiplies a coefficient by -1 to the power l + m: index 2 (1, 0) flips,
            // index 3 (1, 1) stays. As m is at least -l, the sum is not negative and the remainder
            // is 0 or 1.
            const float sign = (l + m) % 2 ? -1.0f : 1.0f;
            EXPECT_EQ(sh[size_t(i)].v[0], sign * in[size_t(i)].v[0]) << i;
        }
    // Negating a float is exact, so mirroring back must restore each value with no tolerance.
    SHMirrorZ(6, sh.data());
    for (int i = 0; i < 36; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(sh[size_t(i)].v[k], in[size_t(i)].v[k]);
}

TEST(SHMathsTest, BandsScaleByTheClampedCosineRatios)
{
    std::vector<SHCoefficient> sh(36, SHCoefficient{{1, 1, 1, 1}});
    // Each band is multiplied by p times its ratio plus q, the ratios being 1, 2/3, 1/4, 0, -1/24
    // and 0. With p = 24 the products are whole: band 2 in lane 0 is 24/4 + 1 = 7. Lane 1 has p =
    // 0, so q = 2 is left in every band.
    const SHCoefficient p{{24, 0, 24, 1}}, q{{1, 2, 0, 0}};
    SHScaleBandsCosine(6, p, q, sh.data());
    const float lane0[6] = {25, 17, 7, 1, 0, 1};
    const float lane2[6] = {24, 16, 6, 0, -1, 0};
    for (int l = 0; l < 6; ++l)
        for (int i = l * l; i < (l + 1) * (l + 1); ++i)
        {
            EXPECT_FLOAT_EQ(sh[size_t(i)].v[0], lane0[l]) << i;
            EXPECT_FLOAT_EQ(sh[size_t(i)].v[1], 2.0f) << i;
            EXPECT_FLOAT_EQ(sh[size_t(i)].v[2], lane2[l]) << i;
        }
}

TEST(SHMathsTest, PolynomialFormRoundTripsAndLeavesHigherBands)
{
    const float constants[25] = {0.282095f, 0.488603f, 0.488603f, 0.488603f, 1.092548f, 1.092548f, 0.315392f,
                                 1.092548f, 0.546274f, 0.590044f, 2.890611f, 0.457046f, 0.373176f, 0.457046f,
                                 1.445306f, 0.590044f, 2.503343f, 1.770131f, 0.946175f, 0.669047f, 0.105786f,
                                 0.669047f, 0.473087f, 1.770131f, 0.625836f};
    for (int i = 0; i < 25; ++i)
        EXPECT_NEAR(SHPolynomialConstant(i), constants[i], 1e-6f) << i;
    for (int order = 1; order <= 6; ++order)
    {
        const auto in = Filled(36, 0.9f);
        auto sh = in;
        SHToPolynomialForm(order, sh.data());
        // The conversion stops at band 4, so order 6 changes the same 25 coefficients as order 5.
        // The later ones must be identical, not just close.
        const int changed = std::min(order, 5) * std::min(order, 5);
        EXPECT_NEAR(sh[0].v[0], in[0].v[0] * 0.282095f, 1e-6f);
        for (int i = changed; i < 36; ++i)
            EXPECT_EQ(sh[size_t(i)].v[0], in[size_t(i)].v[0]) << order << " " << i;
        // Called with the same order, this must undo the step above, so the whole buffer is
        // compared again, converted part and rest.
        SHFromPolynomialForm(order, sh.data());
        for (int i = 0; i < 36; ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(sh[size_t(i)].v[k], in[size_t(i)].v[k], 1e-5f * (1 + std::fabs(in[size_t(i)].v[k])));
    }
}

TEST(SHMathsTest, RowsAndWeightedSums)
{
    const SHCoefficient in[3] = {{{1, 2, 3, 4}}, {{0, 1, 0, 1}}, {{-1, 0, 2, 0}}};
    const float w[3] = {2, 3, -1};
    SHCoefficient out;
    // Each lane is 2 * in[0] + 3 * in[1] - in[2]; lane 1 is 4 + 3 - 0 = 7.
    SHApplyRow3(out, in, w);
    EXPECT_FLOAT_EQ(out.v[0], 3);
    EXPECT_FLOAT_EQ(out.v[1], 7);
    EXPECT_FLOAT_EQ(out.v[2], 4);
    EXPECT_FLOAT_EQ(out.v[3], 11);
    // A count of 2 leaves out the third term: lane 2 is 6 + 0, where the row above gave 4.
    SHWeightedSum(out, 2, in, w);
    EXPECT_FLOAT_EQ(out.v[2], 6);
    // An empty sum must write zeros rather than leave the previous result in out.
    SHWeightedSum(out, 0, in, w);
    EXPECT_EQ(out.v[0], 0.0f);
}

} // namespace
