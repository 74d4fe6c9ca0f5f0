// The rotation the model layer's shader data calls: coefficients in the polynomial form in
// and out.

#include "graphics/lighting/sh/SHRotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

TEST(SHRotationTest, QuarterTurnAboutZMovesXToY)
{
    // Rows (0, 1, 0), (-1, 0, 0), (0, 0, 1): g(d) = f(M d), so the new y coefficient is the
    // old x one and the new x coefficient the old y one negated; band 0 and z stay.
    const float m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    const float in[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    float out[20] = {};
    cSHRotation& rotation = cSHRotation::Get();
    void* r = rotation.BuildRotation(m);
    ASSERT_NE(r, nullptr);
    rotation.Rotate(r, in, out, 5);
    rotation.ReleaseRotation(r);
    const float expected[20] = {1, 2, 3, 4, 13, 14, 15, 16, 9, 10, 11, 12, -5, -6, -7, -8, 17, 18, 19, 20};
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-5f) << i;
}

TEST(SHRotationTest, TheIdentityKeepsAnOrderThreeVector)
{
    const float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float in[36], out[36];
    for (int i = 0; i < 36; ++i)
        in[i] = 0.25f * float(i) - 3;
    cSHRotation& rotation = cSHRotation::Get();
    void* r = rotation.BuildRotation(m);
    rotation.Rotate(r, in, out, 9);
    rotation.ReleaseRotation(r);
    for (int i = 0; i < 36; ++i)
        EXPECT_NEAR(out[i], in[i], 1e-5f) << i;
}

TEST(SHRotationTest, ANonFiniteMatrixBuildsNoRotation)
{
    const float m[9] = {1, 0, 0, 0, std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 1};
    EXPECT_EQ(cSHRotation::Get().BuildRotation(m), nullptr);
    float out[16] = {5};
    const float in[16] = {};
    cSHRotation::Get().Rotate(nullptr, in, out, 4);
    EXPECT_EQ(out[0], 5.0f);
}

} // namespace
