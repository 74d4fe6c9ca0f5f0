/*
 * Checks the boxes that convert between pitch and frequency and between decibels and amplitude or
 * power: a box is built from its text, sent input, and its output taken. Ordinary values, limits
 * at both ends and inputs that must give no output are covered, the last with a replaced print
 * function that records the complaints.
 */
#include "ObjectTestSupport.h"

#include "audio/patches/AtomText.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ZoPd {
namespace {

using PdTest::cObjectFixture;

class AcousticObjectsTest : public ::testing::Test, public cObjectFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(engine.ready); }
    // A box that cannot be made gives NAN, which equals nothing, itself included, so the
    // comparisons in the tests fail instead of passing by chance.
    float Convert(const char* box, float v)
    {
        t_object* x = Box(box);
        if (!x)
            return NAN;
        SendFloat(x, v);
        return TakeFloat();
    }
};

struct ConversionCase
{
    const char* box;
    float in;
    float expected; // worked out in double from the single-precision constants, then rounded
};

TEST_F(AcousticObjectsTest, ConversionsGiveTheirValuesAndClamp)
{
    // The decibel scale puts 100 at 1, with 20 per tenfold amplitude and 10 per tenfold power: 80
    // is an amplitude of 0.1, 90 a power of 0.1. An amplitude of 0.000001 would give 100 - 120 =
    // -20 and is held at 0.
    const ConversionCase cases[] = {
        {"mtof", 69, 440.000031f},
        {"mtof", 0, 8.175799f},
        {"mtof", -1500, 0},
        {"mtof", -2000, 0},
        {"ftom", 440, 69},
        {"ftom", 0, -1500},
        {"ftom", -3, -1500},
        {"rmstodb", 1, 100},
        {"rmstodb", 0.000001f, 0}, // would be below 0
        {"rmstodb", 0, 0},
        {"powtodb", 1, 100},
        {"powtodb", 0.1f, 90},
        {"dbtorms", 100, 1},
        {"dbtorms", 0, 0},
        {"dbtorms", 80, 0.1f},
        {"dbtopow", 100, 1},
        {"dbtopow", 90, 0.1f},
        {"dbtopow", -5, 0},
    };
    for (const ConversionCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.box) + " of " + std::to_string(c.in));
        EXPECT_FLOAT_EQ(Convert(c.box, c.in), c.expected);
    }
}

TEST_F(AcousticObjectsTest, ValuesPastTheTopGiveTheTopValue)
{
    // One semitone more would be about 3.48e38, past the largest float of about 3.40e38, so higher
    // pitches give the value at 1499.
    const float top = Convert("mtof", 1499);
    EXPECT_FLOAT_EQ(top, 3.28241856e38f);
    EXPECT_EQ(Convert("mtof", 2000), top);
    EXPECT_TRUE(std::isfinite(Convert("mtof", 2000)));
    EXPECT_FLOAT_EQ(Convert("dbtorms", 485), 1.77827952e19f);
    EXPECT_EQ(Convert("dbtorms", 1000), Convert("dbtorms", 485));
    // e^177.3 does not fit a float: the same overflow either way.
    EXPECT_EQ(Convert("dbtopow", 1000), Convert("dbtopow", 870));
}

TEST_F(AcousticObjectsTest, ABangOutputsNothing)
{
    t_object* x = Box("mtof");
    ASSERT_NE(x, nullptr);
    Send(x, "bang");
    EXPECT_TRUE(Take().empty());
    EXPECT_STREQ(x->cls->helpName.text, "acoustics.pd");
}

// Kept outside the test because the print function is set from a captureless lambda, which cannot
// reach a test's locals.
std::vector<std::string>& Printed()
{
    static std::vector<std::string> lines;
    return lines;
}

TEST_F(AcousticObjectsTest, WordsAndNonFiniteFloatsAreReportedAndGiveNothing)
{
    Printed().clear();
    const PrintFunction before = GetPrintFunction();
    SetPrintFunction([](const char* text) { Printed().push_back(text); });
    for (const char* box : {"mtof", "ftom", "rmstodb", "powtodb", "dbtopow", "dbtorms"})
    {
        SCOPED_TRACE(box);
        t_object* x = Box(box);
        ASSERT_NE(x, nullptr);
        Printed().clear();
        // As text, nan and inf are words and fail as unknown messages; the NAN and INFINITY floats
        // below take the float path and are reported differently.
        Send(x, "nan");
        Send(x, "inf");
        Send(x, "symbol loud");
        SendFloat(x, NAN);
        SendFloat(x, INFINITY);
        SendFloat(x, -INFINITY);
        EXPECT_TRUE(Take().empty());
        const std::string name = box;
        EXPECT_EQ(Printed(), (std::vector<std::string>{name + ": no method for 'nan'\n", name + ": no method for 'inf'\n",
                                                       name + ": no method for 'symbol'\n", name + ": bad float 'nan'\n",
                                                       name + ": bad float 'inf'\n", name + ": bad float '-inf'\n"}));
        // A number still converts.
        SendFloat(x, 1);
        EXPECT_EQ(Take().size(), 1u);
    }
    SetPrintFunction(before);
}

} // namespace
} // namespace ZoPd
