// Behaviour time functions and interpolators: the edge cases worked out by hand, and the
// curves against numpy's tabulation of their formulas.

#include "ui/windows/behaviours/BehaviorTimeFunctions.h"

#include "testing/paths/TestPaths.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WinTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

using namespace OV::UI;

namespace {

// Checks the curves that turn elapsed time into a value and the interpolators that put such a
// value on a window. Time functions are used in two ways: Advance adds to an inner clock that
// Value and IsFinished read, while Evaluate computes the curve for a time given directly. Start
// and end are set as fractions of the duration, each counted from its own end. Most expected
// numbers are worked out by hand, and a table printed by a Python script covers the curves more
// densely.
TEST(BehaviorTimeFunctionsTest, ARampRunsFromT0ToT1)
{
    cOVUIBehaviorTimeFunctionRamp ramp;
    ramp.SetParameter(kTimeDuration, 2.0f);
    ramp.SetParameter(kTimeStart, 0.25f);
    ramp.SetParameter(kTimeEnd, 0.25f);
    EXPECT_EQ(ramp.GetStartTime(), 0.5f);
    EXPECT_EQ(ramp.GetEndTime(), 1.5f);
    // Between T0 = 0.5 and T1 = 1.5 the value at 1.0 is (1.0 - 0.5) / 1.0 = 0.5; outside it stays
    // at 0 or 1. Advance adds up, so without the Reset the second pass would stand at 1.4.
    for (const auto& [t, v] : {std::pair{0.4f, 0.0f}, {1.0f, 0.5f}, {1.6f, 1.0f}}) {
        ramp.Reset();
        ramp.Advance(t);
        EXPECT_FLOAT_EQ(ramp.Value(), v) << t;
    }
    // The last pass left the clock at 1.6. The value has already reached 1, but the function
    // counts as finished only once the whole duration of 2 is over.
    EXPECT_FALSE(ramp.IsFinished());
    ramp.Advance(0.5f);
    EXPECT_TRUE(ramp.IsFinished()) << "t 2.1 > D";
    EXPECT_FALSE(ramp.SetParameter(8, 1.0f));
    EXPECT_FALSE(ramp.HasParameter(14));
    EXPECT_TRUE(ramp.HasParameter(13));
}

TEST(BehaviorTimeFunctionsTest, FractionsAreKeptToTheDuration)
{
    struct Case
    {
        float mStart, mEnd, mWantStart, mWantEnd;
    };
    // The start is limited to 0..1 first and the end then gets at most what is left. For 0.6 and
    // 0.7 the end shrinks to 1 - 0.6 = 0.4; a start of 2.0 becomes 1.0 and leaves 0 for the end.
    for (const Case& c : {Case{0.6f, 0.1f, 0.6f, 0.1f}, Case{0.6f, 0.7f, 0.6f, 0.4f}, Case{-1.0f, -1.0f, 0.0f, 0.0f},
                          Case{2.0f, 0.5f, 1.0f, 0.0f}}) {
        cOVUIBehaviorTimeFunctionRamp ramp;
        ramp.SetParameter(kTimeStart, c.mStart);
        ramp.SetParameter(kTimeEnd, c.mEnd);
        ramp.Recompute();
        float s = 0, e = 0;
        ramp.GetParameter(kTimeStart, s);
        ramp.GetParameter(kTimeEnd, e);
        EXPECT_FLOAT_EQ(s, c.mWantStart) << c.mStart << " " << c.mEnd;
        EXPECT_FLOAT_EQ(e, c.mWantEnd) << c.mStart << " " << c.mEnd;
    }
}

TEST(BehaviorTimeFunctionsTest, ARampOfNoLengthIsAStepAndANegativeDurationIsEndless)
{
    cOVUIBehaviorTimeFunctionRamp step;
    // Half the duration is cut from each side, so T0 and T1 meet at 0.5 and the slope would divide
    // by zero.
    step.SetParameter(kTimeStart, 0.5f);
    step.SetParameter(kTimeEnd, 0.5f);
    EXPECT_EQ(step.Evaluate(0.49f), 0.0f);
    EXPECT_EQ(step.Evaluate(0.5f), 1.0f) << "from T0 on, never 0 / 0";
    EXPECT_EQ(step.Evaluate(0.7f), 1.0f);

    cOVUIBehaviorTimeFunctionRamp endless;
    endless.SetParameter(kTimeDuration, -1.0f);
    EXPECT_FALSE(endless.IsFinite());
    // With a negative duration no elapsed time is enough to finish, however large.
    endless.Advance(1e8f);
    EXPECT_FALSE(endless.IsFinished());

    cOVUIBehaviorTimeFunctionDampedPeriodic damped;
    damped.SetParameter(kTimeDamping, 2.0f);
    damped.SetParameter(kTimeStart, 0.5f);
    damped.SetParameter(kTimeEnd, 0.5f);
    EXPECT_FALSE(damped.IsFinite()) << "no length: endless, not infinite";
    EXPECT_TRUE(std::isfinite(damped.Evaluate(3.0f)));
}

TEST(BehaviorTimeFunctionsTest, TheSmoothRampEasesInAndOut)
{
    cOVUIBehaviorTimeFunctionSmoothRamp smooth;
    // The defaults behave like ease-in and ease-out of 0.5 each: c = 1, so u = 0.25 gives 2 *
    // 0.0625 = 0.125, and u = 0.75 gives the mirror image, 1 - 0.125 = 0.875.
    EXPECT_FLOAT_EQ(smooth.Ease(0.25f), 0.125f);
    EXPECT_FLOAT_EQ(smooth.Ease(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(smooth.Ease(0.75f), 0.875f);

    // Worked by hand: c = 1 / (2 - in - out); c / in u^2 over the first, c (2u - in) between,
    // 1 - c / out (1 - u)^2 over the last; u itself at the ends and without easing.
    struct Case
    {
        float in, out, u, eased;
    } cases[] = {
        {0.5f, 0.5f, 0.0f, 0.0f},        {0.5f, 0.5f, 1.0f, 1.0f},
        {0.0f, 0.0f, 0.3f, 0.3f},        {0.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 0.0f, 0.5f, 0.25f},       {0.0f, 1.0f, 0.5f, 0.75f},
        {0.2f, 0.3f, 0.1f, 1.0f / 30},   {0.2f, 0.3f, 0.2f, 0.4f / 3},
        {0.2f, 0.3f, 0.5f, 1.6f / 3},    {0.2f, 0.3f, 0.9f, 1.0f - 0.02f / 0.9f},
    };
    // For 0.2 and 0.3, c = 1 / 1.5 = 2/3: u = 0.1 gives 2/3 / 0.2 * 0.01 = 1/30, and u = 0.5 gives
    // 2/3 * (1 - 0.2) = 1.6/3. The rows with a zero make sure that an absent easing part does not
    // divide by zero.
    for (const Case& c : cases) {
        cOVUIBehaviorTimeFunctionSmoothRamp eased;
        ASSERT_TRUE(eased.SetParameter(kTimeEaseIn, c.in));
        ASSERT_TRUE(eased.SetParameter(kTimeEaseOut, c.out));
        EXPECT_NEAR(eased.Ease(c.u), c.eased, 1e-6f) << c.in << " " << c.out << " " << c.u;
    }
}

TEST(BehaviorTimeFunctionsTest, TheDampedFunctionSettlesAtT1)
{
    cOVUIBehaviorTimeFunctionDampedPeriodic damped;
    damped.SetParameter(kTimeDuration, 1.0f);
    damped.SetParameter(kTimeFrequency, 2.0f);
    // No damping was set, so Recompute derives it. The expected 6.9078 is ln 1000: the swing has
    // shrunk to a thousandth at T1, which is also the tolerance of the last check.
    damped.Recompute();
    float k = 0.0f;
    damped.GetParameter(kTimeDamping, k);
    EXPECT_NEAR(k, 6.9078f, 1e-3f);
    EXPECT_EQ(damped.Evaluate(0.0f), 0.0f);
    EXPECT_NEAR(damped.Evaluate(damped.GetEndTime()), 1.0f, 0.001f + 1e-6f);
}

TEST(BehaviorTimeFunctionsTest, ReversingHalfwayKeepsTheValue)
{
    cOVUIBehaviorTimeFunctionRamp ramp;
    ramp.SetParameter(kTimeDuration, 2.0f);
    ramp.Value();
    ramp.Advance(0.7f);
    const float before = ramp.Value();
    ramp.SetReversed(true);
    EXPECT_TRUE(ramp.IsReversed());
    // After 0.7 of 2 s the ramp stands at 0.35, and turning round there must not make the value
    // jump.
    EXPECT_NEAR(ramp.Value(), before, 0.001f);
}

TEST(BehaviorTimeFunctionsTest, TheCurvesAgreeWithNumpysTables)
{
    const std::string script = QmTest::TestPath("QM_SOURCE_DIR") + "/ui/windows/tests/time_function_tables.py";
    FILE* pipe = ::popen(("/usr/bin/python3 '" + script + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[4096];
    // Reads to the end of the output before closing, so the script cannot block on a full pipe.
    // pclose then gives its exit status, which is not 0 when numpy cannot be imported.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    ASSERT_EQ(::pclose(pipe), 0) << "needs /usr/bin/python3 with numpy";
    // These settings have to match the ones the script tabulates; a change on one side needs the
    // same change on the other.
    cOVUIBehaviorTimeFunctionRamp ramp;
    ramp.SetParameter(kTimeDuration, 2.0f);
    ramp.SetParameter(kTimeStart, 0.25f);
    ramp.SetParameter(kTimeEnd, 0.25f);
    cOVUIBehaviorTimeFunctionSmoothRamp smooth;
    cOVUIBehaviorTimeFunctionDampedPeriodic damped;
    damped.SetParameter(kTimeFrequency, 2.0f);
    std::istringstream lines(text);
    std::string name;
    double x = 0, value = 0;
    int checked = 0;
    while (lines >> name >> x >> value) {
        // A name other than "ramp" or "smooth" falls to the damped function, so another curve in
        // the script needs its own branch here. The casts give the branches a common pointer type.
        cOVUIBehaviorTimeFunctionBase* f = name == "ramp" ? static_cast<cOVUIBehaviorTimeFunctionBase*>(&ramp)
                                           : name == "smooth" ? static_cast<cOVUIBehaviorTimeFunctionBase*>(&smooth)
                                                              : &damped;
        EXPECT_NEAR(f->Evaluate(float(x)), value, 1e-6) << name << " at " << x;
        ++checked;
    }
    // The loop stops quietly at the first line it cannot parse. The fixed number catches output
    // that is cut short or empty.
    EXPECT_EQ(checked, 303);
}

TEST(BehaviorInterpolatorsTest, ShadeColourAndScale)
{
    Zo::AxlWin::Window* window = Zo::AxlWin::Window::Create(nullptr);
    window->AddRef();
    cOVUIBehaviorWinInterpolatorShadeColor shade;
    shade.SetWindow(window);
    shade.SetRange(0xFF000000u, 0xFFFFFFFFu);
    shade.Apply(0.5f, nullptr);
    // Each colour channel goes from 0 to 255 and is cut, not rounded: 127.5 becomes 127, 0x7F.
    // Alpha is 255 at both ends and stays.
    EXPECT_EQ(window->GetShadeColor(), 0xFF7F7F7Fu);

    cOVUIBehaviorWinInterpolatorScale scale;
    scale.SetWindow(window);
    struct Case
    {
        float mValue, mDrawn;
    };
    // Values close to the ends are adjusted: 0.02 is raised to 0.03 and 0.98 goes to a full 1.0,
    // while 0.5 passes unchanged. The 0.5 case has to stay last, because the draw check below
    // relies on it.
    for (const Case& c : {Case{0.02f, 0.03f}, Case{0.98f, 1.0f}, Case{0.5f, 0.5f}}) {
        scale.SetRange(0.0f, 1.0f);
        scale.Apply(c.mValue, nullptr);
        EXPECT_FLOAT_EQ(scale.GetScale(), c.mDrawn) << c.mValue;
    }
    Zo::AxlWin::WinTransform transform;
    // A call with a transform is a draw: the 0.0 passed here is ignored and the scale kept from
    // the last call without a transform is used.
    scale.Apply(0.0f, &transform);
    EXPECT_FLOAT_EQ(transform.At(0, 0), 0.5f) << "the draw scales by the last tick's value";
    // Both interpolators live until the end of the test, so they are parted from the window before
    // it is released.
    shade.SetWindow(nullptr);
    scale.SetWindow(nullptr);
    window->Release();
}

} // namespace
