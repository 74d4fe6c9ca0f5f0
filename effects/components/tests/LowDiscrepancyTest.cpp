/*
 * Checks the low-discrepancy generators and the sample mappings against exact binary fractions,
 * hand-worked values and a table of reference points. Seed puts a sequence on the point of an
 * index and Next moves it one index on, so the tests compare stepping with the table and then
 * seeding with the same rows. Exact comparison is kept for base 2, whose inverses are exact floats
 * here; bases 3 and 5 need a tolerance.
 */
#include "effects/components/LowDiscrepancy.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Plexa;

namespace
{

#include "effects/components/tests/HaltonReference.inc"

TEST(LowDiscrepancy, RadicalInversesOfBothForms)
{
    // Index 5 is 101 in binary, mirrored behind the point as 0.101 = 0.625. Index 256 has its one
    // bit in the second byte and gives 2^-9.
    const struct
    {
        uint32_t mIndex;
        float mValue;
    } cases[] = {{0, 0.0f}, {1, 0.5f}, {2, 0.25f}, {3, 0.75f}, {4, 0.125f}, {256, 0.001953125f}, {5, 0.625f}};
    for (const auto& c : cases) {
        EXPECT_EQ(RadicalInverse2Fast(c.mIndex), c.mValue) << c.mIndex;
        EXPECT_EQ(RadicalInverse2(c.mIndex), c.mValue) << c.mIndex;
    }
    // Only the low 24 bits count in the fast form: 2^24 + 1 reads as 1.
    EXPECT_EQ(RadicalInverse2Fast((1u << 24) + 1u), 0.5f);
}

TEST(LowDiscrepancy, Halton2StepsThroughTheBaseThreeInverses)
{
    Halton2 h;
    h.Seed(0);
    // Index 4 is 11 in base 3, so its inverse is 1/3 + 1/9 = 4/9.
    const float expected[] = {1.0f / 3.0f, 2.0f / 3.0f, 1.0f / 9.0f, 4.0f / 9.0f};
    for (float y : expected) {
        h.Next();
        EXPECT_NEAR(h.mY, y, 1e-6f);
    }
    EXPECT_EQ(h.mIndex, 4u);
    EXPECT_EQ(h.mX, 0.125f);
}

TEST(LowDiscrepancy, SequencesFollowTheReferencePoints)
{
    Halton2 two;
    Halton3 three;
    two.Seed(0);
    three.Seed(0);
    size_t next = 0;
    // Row indices must rise, since next moves on only at a match. Index 0 is compared before any
    // step, as Seed(0) already stands on it.
    for (uint32_t i = 0; i < 4096 && next < std::size(kHaltonReference); ++i) {
        if (i > 0) {
            EXPECT_EQ(two.Next(), i);
            three.Next();
        }
        if (uint32_t(kHaltonReference[next][0]) != i)
            continue;
        const double* r = kHaltonReference[next++];
        EXPECT_NEAR(two.mX, r[1], 1e-4) << i;
        EXPECT_NEAR(two.mY, r[2], 1e-4) << i;
        EXPECT_NEAR(three.mX, r[1], 1e-4) << i;
        EXPECT_NEAR(three.mY, r[2], 1e-4) << i;
        EXPECT_NEAR(three.mZ, r[3], 1e-4) << i;
    }
    EXPECT_EQ(next, std::size(kHaltonReference));
    // Seeding anywhere gives the point stepping reached.
    for (const auto& r : kHaltonReference) {
        Halton3 seeded;
        seeded.Seed(uint32_t(r[0]));
        EXPECT_NEAR(seeded.mY, r[2], 1e-4) << r[0];
        EXPECT_NEAR(seeded.mZ, r[3], 1e-4) << r[0];
    }
}

TEST(LowDiscrepancy, DigitCarriesPastSixteenBaseThreeAndTenBaseFiveDigits)
{
    // 3^16 - 1 carries into the seventeenth base-3 digit, 5^10 - 1 into the eleventh base-5
    // digit: the inverses of 3^16 and 5^10 are 3^-17 and 5^-11, both next to 0.
    Halton3 h;
    h.Seed(43046720u);
    h.Next();
    EXPECT_NEAR(h.mY, 0.0f, 1e-6f);
    h.Next();
    EXPECT_NEAR(h.mY, 1.0f / 3.0f, 1e-6f);
    h.Seed(9765624u);
    h.Next();
    EXPECT_NEAR(h.mZ, 0.0f, 1e-6f);
    h.Next();
    EXPECT_NEAR(h.mZ, 0.2f, 1e-6f);
    // A start index above 2^31 (data gives it) is a plain unsigned index.
    Halton2 high;
    high.Seed(0x80000000u);
    // Bit 31 mirrors to the last of 32 places, 2^-32.
    EXPECT_EQ(high.mX, std::ldexp(1.0f, -32));
}

TEST(LowDiscrepancy, MappingsOfTheSquareAndTheCube)
{
    float disc[2];
    ConcentricDiscSample(1.0f, 0.5f, disc);
    EXPECT_NEAR(disc[0], 1.0f, 1e-6f);
    EXPECT_NEAR(disc[1], 0.0f, 1e-6f);
    ConcentricDiscSample(0.5f, 0.5f, disc);
    EXPECT_EQ(disc[0], 0.0f);
    EXPECT_EQ(disc[1], 0.0f);

    const struct
    {
        float mX, mY, mZ;
        // Equal magnitudes go to the later axis: (1, 1, 1) gives the z face 2 and (1, 1, 0) the y
        // face 1. Negative directions add 3.
        int32_t mFace;
    } faces[] = {{1, 1, 1, 2}, {-2, 1, 1, 3}, {1, 1, 0, 1}, {0.5f, -2, 1, 4}, {0, 0, -1, 5}, {3, 1, 1, 0}};
    for (const auto& f : faces)
        EXPECT_EQ(CubeFace(f.mX, f.mY, f.mZ), f.mFace) << f.mX << " " << f.mY << " " << f.mZ;

    float ball[3];
    CubeToSphere(1.0f, 0.5f, 0.5f, ball);
    EXPECT_NEAR(ball[0], 1.0f, 1e-6f);
    EXPECT_NEAR(ball[1], 0.0f, 1e-6f);
    EXPECT_NEAR(ball[2], 0.0f, 1e-6f);
    // A corner of the cube lands on the unit sphere.
    CubeToSphere(1.0f, 1.0f, 1.0f, ball);
    EXPECT_NEAR(ball[0] * ball[0] + ball[1] * ball[1] + ball[2] * ball[2], 1.0f, 2e-3f);
}

} // namespace
