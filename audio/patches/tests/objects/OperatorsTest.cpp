/*
 * Checks the arithmetic, comparison, bit and math boxes, mostly as tables of one input and one
 * expected float. A right inlet only stores its operand and the left inlet computes, so the tests
 * fill the right side first. TakeFloat returns NaN unless exactly one float arrived, which makes a
 * silent box or a double output fail as well as a wrong value.
 */
#include "ObjectTestSupport.h"

#include "audio/patches/PdClass.h"
#include "audio/patches/PdObject.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace ZoPd {
namespace {

using PdTest::cObjectFixture;
using PdTest::Sym;

class OperatorsTest : public ::testing::Test, public cObjectFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(engine.ready); }
};

struct BinaryCase
{
    const char* box;   // operator and creation argument
    const char* right; // a float into the second inlet first ("" for none)
    float left;
    float expected;
};

TEST_F(OperatorsTest, TwoOperandOperatorsFollowTheirEdgeRules)
{
    // The integer operators differ on negative operands: % keeps the sign of the left one (-7 % 3
    // = -1), mod gives a result from 0 up (-7 mod 3 = 2) and div rounds down (-7 div 3 = -3). mod
    // and div use the size of the right operand, so -3 acts as 3. A shift count of 34 is 34 - 32 =
    // 2, hence -8 >> 2 = -2. The row with -2147483648 and -1 matters because that remainder
    // overflows in plain C++.
    const BinaryCase cases[] = {
        {"+ 2", "", 3, 5},
        {"- 2", "", 3, 1},
        {"* 2", "", 3, 6},
        {"/", "", 7, 0},           // no argument: R = 0
        {"/ 4", "", 7, 1.75f},
        {"pow 0.5", "", 2, 1.41421354f},
        {"pow 2", "", 0, 0},
        {"pow 2", "", -3, 0},      // a negative base gives 0
        {"max 1", "", 1, 1},
        {"max 1", "", 5, 5},
        {"min 1", "", -1, -1},
        {"== 2", "", 2, 1},
        {"!= 2", "", 2, 0},
        {"> 2", "", 3, 1},
        {"< 2", "", 3, 0},
        {">= 2", "", 2, 1},
        {"<= 2", "", 2.5f, 0},
        {"& 6", "", 3, 2},
        {"&& 1", "", 0.5f, 0},     // 0.5 truncates to 0
        {"&& 1", "", 2, 1},
        {"| 4", "", 3, 7},
        {"|| 0", "", 0.9f, 0},
        {"<< 33", "", 1, 2},       // the count is taken modulo 32
        {"<< 31", "", 1, -2147483648.0f},
        {">> 1", "", -8, -4},      // the sign is kept
        {">> 34", "", -8, -2},
        {"% 0", "", 5, 0},         // R = 0 acts as 1
        {"% 2.9", "", 7.9f, 1},    // 7 % 2
        {"% 3", "", -7, -1},
        {"% -1", "", -2147483648.0f, 0},
        {"% 3", "", NAN, -2},      // NaN is INT32_MIN: -2147483648 % 3
        {"% 7", "", 3e9f, -2},     // out of range is INT32_MIN too: -2147483648 % 7
        {"mod 3", "", -7, 2},
        {"mod -3", "", -7, 2},
        {"mod 0", "", 5, 0},
        {"div 3", "", -7, -3},
        {"div -3", "", -7, -3},
        {"div 3", "", 7, 2},
        {"+", "4", 1, 5},          // the second inlet stores R
    };
    for (const BinaryCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.box) + " with " + std::to_string(c.left));
        t_object* box = Box(c.box);
        ASSERT_NE(box, nullptr);
        if (*c.right)
        {
            Send(box, c.right, 1);
            EXPECT_TRUE(Take().empty()); // the right inlet never outputs
        }
        char left[64];
        // Nine significant digits are enough to bring a float back unchanged through text.
        std::snprintf(left, sizeof left, "%.9g", double(c.left));
        // NaN prints as a word and not as a number, so it is sent as a float directly.
        if (std::isnan(c.left))
            SendFloat(box, NAN);
        else
            Send(box, left);
        // Compared exactly, so a result that is off by its last bit fails.
        EXPECT_EQ(TakeFloat(), c.expected);
    }
}

TEST_F(OperatorsTest, BangRecomputesWithTheStoredOperands)
{
    // 10 - 1 = 9; the 4 replaces the stored 1 without output, and the bang gives 10 - 4 = 6.
    t_object* box = Box("- 1");
    ASSERT_NE(box, nullptr);
    Send(box, "10");
    Send(box, "4", 1);
    Send(box, "bang");
    EXPECT_EQ(Take(), (std::vector<std::string>{"out0: 9", "out0: 6"}));
}

struct UnaryCase
{
    const char* box;
    float in;
    float expected;
};

TEST_F(OperatorsTest, MathFunctionsComputeInDoubleAndKeepTheirLimits)
{
    // Inputs outside a function's domain give fixed results: sqrt of a negative is 0, and log of 0
    // or less is -1000. exp holds its input to 87.3365, which keeps the result finite in a float.
    const UnaryCase cases[] = {
        {"sin", 0, 0},
        {"cos", 0, 1},
        {"tan", 0, 0},
        {"atan", 1, float(M_PI / 4)},
        {"sqrt", 9, 3},
        {"sqrt", -4, 0},
        {"log", 0, -1000},
        {"log", -1, -1000},
        {"log", 1, 0},
        {"exp", 100, float(std::exp(double(87.3365f)))},
        {"exp", 0, 1},
        {"abs", -2.5f, 2.5f},
        {"atan2", 0, 0},
        {"clip 0 10", -1, 0},
        {"clip 0 10", 11, 10},
        {"clip 0 10", 5, 5},
        {"clip 10 0", 5, 10}, // low > high: below low gives low, anything else high
        {"clip 10 0", 20, 0},
    };
    for (const UnaryCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.box) + " of " + std::to_string(c.in));
        t_object* box = Box(c.box);
        ASSERT_NE(box, nullptr);
        SendFloat(box, c.in);
        // Allows a few units in the last place, since math library results can differ slightly
        // between platforms.
        EXPECT_FLOAT_EQ(TakeFloat(), c.expected);
    }
}

TEST_F(OperatorsTest, Atan2TakesXFromItsSecondInlet)
{
    t_object* box = Box("atan2");
    ASSERT_NE(box, nullptr);
    // The second inlet is x and the first is y, so the result is atan2(0, -1) = pi; the other way
    // round it would be -pi / 2.
    Send(box, "-1", 1);
    EXPECT_TRUE(Take().empty());
    SendFloat(box, 0);
    EXPECT_FLOAT_EQ(TakeFloat(), float(M_PI));
    SendTypedMessage(box, Sym("bang"), 0, nullptr); // no bang method
    EXPECT_TRUE(Take().empty());
}

TEST_F(OperatorsTest, ClipBoundsComeFromItsInlets)
{
    t_object* box = Box("clip");
    ASSERT_NE(box, nullptr);
    Send(box, "2", 1);
    Send(box, "4", 2);
    Send(box, "9");
    Send(box, "1");
    // Two lines for four messages: the bounds 2 and 4 are stored silently, then 9 is held to 4 and
    // 1 is raised to 2.
    EXPECT_EQ(Take(), (std::vector<std::string>{"out0: 4", "out0: 2"}));
}

TEST_F(OperatorsTest, ClassesCarryTheirHelpNames)
{
    // One help name covers a whole group of classes, so it differs from the name of the box.
    const std::pair<const char*, const char*> cases[] = {
        {"+", "operators"}, {"pow", "operators"}, {"%", "otherbinops"}, {"div", "otherbinops"}, {"sqrt", "math"},
        {"atan2", "math"},
    };
    for (const auto& [name, help] : cases)
    {
        t_object* box = Box(name);
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->cls->helpName.text, help) << name;
    }
}

} // namespace
} // namespace ZoPd
