// Animators: the curve text, the binding text, the animator system's pools and the evaluation.

#include "simulator/components/Animators.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/tables/LevelCameras.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace OV;

// One row of the curve table: a text and what ParseCurve must make of it. The width counts the
// floats of one key, its time included, so "0 (1 0 0)" has width 4; -1 marks a text that must be
// refused.
struct CurveCase
{
    const char* text;
    int32_t width;
    // In the accepted rows this is the latest key time, but at least 0: "4 1, 0 3, 2 2" gives 4,
    // and "-1 5" gives 0.
    float loop;
    // The keys laid end to end in time order, each as its time followed by its values.
    std::vector<float> keys;
};

TEST(AnimatorCurves, ParseCases)
{
    const CurveCase cases[] = {
        {"0 1, 2 0.5, 4 1", 2, 4.0f, {0, 1, 2, 0.5f, 4, 1}},
        {"0 (1 0 0), 2 (0 1 0)", 4, 2.0f, {0, 1, 0, 0, 2, 0, 1, 0}},
        {"0 (1 2 3 4)", 5, 0.0f, {0, 1, 2, 3, 4}},
        {"4 1, 0 3, 2 2", 2, 4.0f, {0, 3, 2, 2, 4, 1}},           // sorted by time
        {"1.5f\t2,3 (7)", 2, 3.0f, {1.5f, 2, 3, 7}},              // tabs, commas, one value in brackets
        {"-1 5", 2, 0.0f, {-1, 5}},                               // the loop starts at 0
        {"0 (1 2 3 4 5)", -1, 0.0f, {}},                          // five values
        {"0 1, 2 (1 2 3)", -1, 0.0f, {}},                         // mixed widths
        {"0 (1 2", -1, 0.0f, {}},                                 // no ")"
        {"0 ()", -1, 0.0f, {}},                                   // no value
        {"0", -1, 0.0f, {}},                                      // no value
        {"abc", -1, 0.0f, {}},
        {"", -1, 0.0f, {}},
    };
    for (const CurveCase& c : cases)
    {
        std::vector<float> keys;
        // No row expects -7, so an accepted text whose loop length was never written fails the
        // comparison below.
        float loop = -7.0f;
        EXPECT_EQ(ParseCurve(c.text, loop, keys), c.width) << c.text;
        // For a refused text only the return value is checked; what the loop and keys then hold is
        // left open.
        if (c.width < 0)
            continue;
        EXPECT_EQ(loop, c.loop) << c.text;
        EXPECT_EQ(keys, c.keys) << c.text;
    }
    std::vector<float> keys;
    float loop = 0.0f;
    EXPECT_EQ(ParseCurve(nullptr, loop, keys), -1);
}

TEST(AnimatorCurves, AnOverlongNumberIsCutAtOneHundredTwentySevenCharacters)
{
    // Read whole, this would be one time and the value 5, a key of width 2. Cut after 127 digits,
    // the "2" becomes the value and the "5" starts a second key that has no value, so the text is
    // refused.
    const std::string text = std::string(127, '1') + "2 5"; // a 127-digit time, then "2" and "5"
    std::vector<float> keys;
    float loop = 0.0f;
    EXPECT_EQ(ParseCurve(text.c_str(), loop, keys), -1) << "the rest forms a key of another width";
    // The same cut with harmless digits: uncut, the text would be time 7 and value 1. Cut, it
    // reads 0, 7, 1, which leaves the last key without a value.
    EXPECT_EQ(ParseCurve((std::string(127, '0') + "7 1").c_str(), loop, keys = {}), -1);
}

TEST(AnimatorChannels, NamesAnyCaseAndUnknownNamesGiveZero)
{
    EXPECT_EQ(AnimatorChannelOfName("pointLight"), 2);
    EXPECT_EQ(AnimatorChannelOfName("POINTLIGHT"), 2);
    EXPECT_EQ(AnimatorChannelOfName("graphics"), 7);
    EXPECT_EQ(AnimatorChannelOfName("hemisphereLight"), 6);
    EXPECT_EQ(AnimatorChannelOfName("sky"), 0);
}

// Gives each test a newly created animator system. The record texts live in the global arena,
// which outlasts the system, so the fixture remembers their offsets and frees them itself, after
// the system is gone.
class AnimatorSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(AnimatorSystem::Create()); }
    void TearDown() override
    {
        AnimatorSystem::Destroy();
        for (uint32_t offset : mTexts)
            cRecordArena::Global().Free(offset);
    }
    // Fields not set here stay zero. A null name or track becomes offset 0.
    cAnimatorData Data(const char* name, const char* track, float rate = 1.0f, float delay = 0.0f)
    {
        cAnimatorData data{};
        data.mAnimator_name.SetOffset(Text(name));
        data.mTrack.SetOffset(Text(track));
        data.mRate = rate;
        data.mDelay = delay;
        return data;
    }
    // Offset 0 stands for no text and is not remembered, so TearDown frees only real allocations.
    uint32_t Text(const char* text)
    {
        const uint32_t offset = text ? cRecordArena::Global().NewText(text) : 0;
        if (offset)
            mTexts.push_back(offset);
        return offset;
    }
    std::vector<uint32_t> mTexts;
};

TEST_F(AnimatorSystemTest, AnAnimatorTakesItsNameRateDelayAndKeys)
{
    const cAnimatorData data = Data("Pulse", "0 1, 2 0.5, 4 1", 2.0f, 1.5f);
    const uint32_t handle = AnimatorSystem::CreateAnimator(&data);
    cAnimator* animator = AnimatorSystem::FindAnimator(handle);
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->mNameHash, Zo::StdC::FNV1HashString8NoCase("pulse"));
    EXPECT_EQ(animator->mWidth, 2u);
    EXPECT_EQ(animator->mLoopLength, 4.0f);
    // The delay is stored as a negative start time.
    EXPECT_EQ(animator->mTime, -1.5f);
    EXPECT_EQ(animator->mRate, 2.0f);
    EXPECT_EQ(AnimatorSystem::FindAnimatorByName("PULSE"), handle);
    EXPECT_EQ(AnimatorSystem::FindAnimatorByName("other"), 0u);

    // While the clock is negative the first key holds: 1.5 s of delay at rate 2 takes 0.75 s.
    ASSERT_TRUE(AnimatorSystem::Evaluate(*animator, 0.5f));
    EXPECT_EQ(animator->mOutputs[0], 1.0f);
    // Time 1: from 1 towards 0.5 by 1 / (2 + 2^-16).
    const float half = 1.0f + (0.5f - 1.0f) * (1.0f / (2.0f + 1.0f / 65536.0f));
    // Another 0.75 * 2 brings the clock from -0.5 to exactly 1.
    ASSERT_TRUE(AnimatorSystem::Evaluate(*animator, 0.75f));
    EXPECT_FLOAT_EQ(animator->mOutputs[0], half);
    // The 2^-16 added to the span keeps the result just above the plain midpoint, at about
    // 0.750002.
    EXPECT_GT(animator->mOutputs[0], 0.75f);
    ASSERT_TRUE(AnimatorSystem::Evaluate(*animator, 2.0f)); // time 5 wraps to 1
    EXPECT_FLOAT_EQ(animator->mOutputs[0], half);
}

TEST_F(AnimatorSystemTest, KeysBeforeTheFirstAndLoopsThatDoNotRun)
{
    struct
    {
        const char* track;
        // With rate 1 and no delay, the single step passed to Evaluate is also the clock time.
        float time;
        float expected;
    } cases[] = {
        // First key at 0.5, period 1: at 0.25 from the last key's 4 (at time 0) to 2.
        {"0.5 2, 1 4", 0.25f, 4.0f + (2.0f - 4.0f) * (0.25f / (0.5f + 1.0f / 65536.0f))},
        // Period 0: the last key's values, not a division by zero.
        {"0 1, 0 5", 0.5f, 5.0f},
        {"0 1, 0 5", 7.0f, 5.0f},
        // Two keys at one time: the later one starts the span.
        {"0 1, 1 3, 1 9, 2 0", 1.0f, 9.0f},
    };
    for (const auto& c : cases)
    {
        const cAnimatorData data = Data("Track", c.track, 1.0f, 0.0f);
        cAnimator* animator = AnimatorSystem::FindAnimator(AnimatorSystem::CreateAnimator(&data));
        ASSERT_NE(animator, nullptr) << c.track;
        ASSERT_TRUE(AnimatorSystem::Evaluate(*animator, c.time)) << c.track;
        EXPECT_TRUE(std::isfinite(animator->mOutputs[0])) << c.track;
        // The tolerance is tight enough to see the 2^-16 in the span: the first row expects about
        // 3.00003, and a plain 3 would fail.
        EXPECT_NEAR(animator->mOutputs[0], c.expected, 1e-5f) << c.track << " " << c.time;
        // All rows use the same animator name, so each row's animator goes before the next is
        // created.
        AnimatorSystem::FreeAllAnimators();
    }
}

// A bad track does not stop creation: the handle is valid, the width holds the bad-width mark and
// Evaluate returns false. The null name gives hash 0.
TEST_F(AnimatorSystemTest, ATrackThatDoesNotParseLeavesAnAnimatorWithoutKeys)
{
    const cAnimatorData data = Data(nullptr, "0 (1 2 3 4 5)");
    cAnimator* animator = AnimatorSystem::FindAnimator(AnimatorSystem::CreateAnimator(&data));
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->mNameHash, 0u);
    EXPECT_EQ(animator->mWidth, cAnimator::kBadWidth);
    EXPECT_FALSE(AnimatorSystem::Evaluate(*animator, 1.0f));
    AnimatorSystem::FreeAllAnimators();
    EXPECT_EQ(AnimatorSystem::GetAnimators()->GetUsedCount(), 0u);
}

TEST_F(AnimatorSystemTest, BindingsTakeChannelsAndParameterHashes)
{
    const cAnimatorData flicker = Data("flicker", "0 1");
    // Created before the bindings, so that the name "flicker" can be resolved to this handle.
    const uint32_t handle = AnimatorSystem::CreateAnimator(&flicker);
    // Only the address matters here; it is compared, never read as a graphics object.
    int object = 0;
    const uint32_t animatedHandle =
        AnimatorSystem::CreateAnimated("flicker pointLight.radius, glow intensity", &object);
    const cAnimated* animated = AnimatorSystem::FindAnimated(animatedHandle);
    ASSERT_NE(animated, nullptr);
    EXPECT_EQ(animated->mGraphicsObject, &object);
    const cAnimatedBinding& first = animated->mBindings[0];
    EXPECT_STREQ(first.mAnimatorName, "flicker");
    EXPECT_EQ(first.mAnimatorHandle, handle);
    EXPECT_EQ(first.mChannel, kAnimatorChannelPointLight);
    EXPECT_STREQ(first.mParameter, "radius");
    EXPECT_EQ(first.mParameterHash, Zo::StdC::FNV1HashString8NoCase("radius"));
    const cAnimatedBinding& second = animated->mBindings[1];
    EXPECT_STREQ(second.mAnimatorName, "glow");
    EXPECT_EQ(second.mAnimatorHandle, 0u) << "no animator of that name";
    // Without a "channel." prefix the whole word is the parameter and the channel is the object's
    // own.
    EXPECT_EQ(second.mChannel, kAnimatorChannelObject);
    EXPECT_STREQ(second.mParameter, "intensity");
    EXPECT_EQ(second.mParameterHash, Zo::StdC::FNV1HashString8NoCase("intensity"));
    // A null animator name marks the first unused binding slot.
    EXPECT_EQ(animated->mBindings[2].mAnimatorName, nullptr);
    EXPECT_EQ(AnimatorSystem::CreateAnimated(nullptr, &object), 0u);
    AnimatorSystem::FreeAnimated(animatedHandle);
    EXPECT_EQ(AnimatorSystem::FindAnimated(animatedHandle), nullptr);
}

// strtok keeps its position in hidden state shared by its callers. If CreateAnimated used it to
// cut the bindings, the outer loop would lose its place in "a b c".
TEST_F(AnimatorSystemTest, CuttingBindingsLeavesACallersTokenizerAlone)
{
    // A writable array, because strtok overwrites the separators with terminators.
    char outer[] = "a b c";
    char* token = std::strtok(outer, " ");
    ASSERT_STREQ(token, "a");
    AnimatorSystem::CreateAnimated("x object.p, y q", nullptr);
    EXPECT_STREQ(std::strtok(nullptr, " "), "b");
    EXPECT_STREQ(std::strtok(nullptr, " "), "c");
}

TEST_F(AnimatorSystemTest, ALongBindingTextIsCutTo255Characters)
{
    const std::string text = "anim " + std::string(300, 'p');
    const cAnimated* animated = AnimatorSystem::FindAnimated(AnimatorSystem::CreateAnimated(text.c_str(), nullptr));
    ASSERT_NE(animated, nullptr);
    // Of the 255 characters kept, "anim " takes 5, which leaves 250 of the 300 for the parameter.
    EXPECT_EQ(std::strlen(animated->mBindings[0].mParameter), 250u);
}

} // namespace
