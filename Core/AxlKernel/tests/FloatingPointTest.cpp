/*
 * Checks the helpers that set precision, rounding and exception bits in the FPU control word. Each
 * setter must change its own field and leave the other bits alone, and on x86 rounding and
 * exception masks must reach MXCSR too, because SSE code obeys that register. A last test covers
 * the double formatter.
 */
#include "Core/AxlKernel/system/FloatingPoint.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

using namespace Zo::StdC;

namespace {

// Every test leaves the floating-point environment as it found it.
class FloatingPoint : public ::testing::Test
{
protected:
    // Control word changes outlive a test body, so the environment is saved here and restored in
    // TearDown, even after a failed assertion.
    void SetUp() override { ASSERT_EQ(std::fegetenv(&mSaved), 0); }
    void TearDown() override { std::fesetenv(&mSaved); }
    std::fenv_t mSaved{};
};

} // namespace

TEST_F(FloatingPoint, PrecisionKindsSetTheirBits)
{
    // Kinds outside 0 to 2 behave like kind 0.
    const struct
    {
        int32_t kind;
        uint16_t bits;
    } cases[] = {{0, 0x000}, {1, 0x200}, {2, 0x300}, {7, 0x000}, {-1, 0x000}};
    for (const auto& c : cases) {
        // Starting with both bits set proves that a kind with bits 0x000 really clears the field.
        SetFpuPrecision(2);
        const uint16_t others = GetFpuControlWord() & ~0x300;
        SetFpuPrecision(c.kind);
        EXPECT_EQ(GetFpuControlWord() & 0x300, c.bits) << c.kind;
        EXPECT_EQ(GetFpuControlWord() & ~0x300, others) << c.kind;
    }
}

TEST_F(FloatingPoint, RoundingKindsKeepEveryOtherBit)
{
    const struct
    {
        int32_t kind;
        uint16_t bits;
        int sse; // MXCSR rounding field
    } cases[] = {{0, 0x000, 0}, {1, 0x400, 1}, {2, 0x800, 2}, {3, 0xC00, 3}, {5, 0x000, 0}};
    for (const auto& c : cases) {
        // Starts from a nonzero field, so that kinds 0 and 5 must clear it.
        SetFpuRounding(1);
        const uint16_t others = GetFpuControlWord() & ~0xC00;
        SetFpuRounding(c.kind);
        EXPECT_EQ(GetFpuControlWord() & 0xC00, c.bits) << c.kind;
        EXPECT_EQ(GetFpuControlWord() & ~0xC00, others) << c.kind;
#if defined(__x86_64__) || defined(__i386__)
        EXPECT_EQ(int((_mm_getcsr() >> 13) & 3), c.sse) << c.kind;
#endif
    }
    // Float code rounds as the word says: 1.0 / 3.0 toward zero is below the nearest value.
    SetFpuRounding(0);
    // volatile keeps the compiler from computing the quotients in advance, which would ignore the
    // rounding mode. As floats they are about 0.33333334 to nearest and 0.33333331 toward zero.
    volatile float three = 3.0f;
    const float nearest = 1.0f / three;
    SetFpuRounding(3);
    const float toward = 1.0f / three;
    SetFpuRounding(0);
    EXPECT_LT(toward, nearest);
}

TEST_F(FloatingPoint, EnabledExceptionsAnswerEachOther)
{
    for (int32_t enabled : {0x00, 0x01, 0x04, 0x3F, 0x2A}) {
        const uint16_t high = GetFpuControlWord() & ~0x3F;
        SetFpuExceptions(enabled);
        EXPECT_EQ(GetFpuExceptions(), enabled);
        // The hardware bits are masks, the inverse of the enabled set: enabling 0x04 leaves 0x3B.
        EXPECT_EQ(GetFpuControlWord() & 0x3F, ~enabled & 0x3F);
        EXPECT_EQ(GetFpuControlWord() & ~0x3F, high);
#if defined(__x86_64__) || defined(__i386__)
        EXPECT_EQ(int((_mm_getcsr() >> 7) & 0x3F), ~enabled & 0x3F);
#endif
        SetFpuExceptions(0); // masked again before anything can trap
    }
    SetFpuExceptions(0x1C0 | 0x02);
    EXPECT_EQ(GetFpuExceptions(), 0x02) << "only the low six bits count";
    SetFpuExceptions(0);
}

TEST_F(FloatingPoint, FormatterForward)
{
    char buffer[32];
    ASSERT_NE(FormatDoubleForward(-0.0625, buffer, 32, 2, false), nullptr);
    EXPECT_EQ(std::string(buffer), "-0.06");
    // A size of zero or less yields null.
    EXPECT_EQ(FormatDoubleForward(1.5, buffer, 0, 2, false), nullptr);
    EXPECT_EQ(FormatDoubleForward(1.5, buffer, -4, 2, false), nullptr);
}
