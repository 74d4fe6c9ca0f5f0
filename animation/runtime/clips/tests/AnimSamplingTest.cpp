#include "animation/runtime/clips/AnimSampling.h"
#include "animation/runtime/tests/support/AnimFixtures.h"
#include "animation/runtime/tests/support/FakeProceduralAnim.h"

#include <gtest/gtest.h>

// Expected scalar values come from scipy.interpolate.CubicHermiteSpline over the two span keys
// with the derivatives the tangent rules give (the rule's tangent divided by the span length):
// the looping file at frame 5 has derivatives 0 and 2 (2.5), the open one 1 and 2 (3.75); the
// tangents file at frame 2.5 has z with derivatives 0.1 and 0.2 (0.046875), y flat (1.3125),
// x linear (3.0). The rotation values come from a few lines of python3 following the nested
// blend rule (flat modes, identity to a quarter turn about z: 22.5 degrees at t = 0.5).

namespace {

struct Sampled
{
    AnimSample sample;
    bool exact;
    int32_t key;
};

Sampled Sample(const cAnimation& animation, uint32_t channel, float time)
{
    const AnimChannel& c = animation.Channel(channel);
    const int32_t j = CollectChannelEvents(animation, time, c, 0, 0, nullptr, nullptr);
    Sampled s{NewAnimSample(), false, -2};
    s.exact = SampleChannel(animation, time, uint32_t(std::max(j, 0)), c, s.sample, s.key);
    return s;
}

TEST(AnimSamplingTest, LoopingNeighbourIsMeasuredAcrossTheLoop)
{
    AnimationPtr looping = LoadFixture("loop_keys.anim");
    AnimationPtr open = LoadFixture("open_keys.anim");
    ASSERT_TRUE(looping && open);
    uint32_t j = 1, prev, k0, next;
    FindKeyNeighbours(*looping, looping->Channel(0), j, prev, k0, next);
    EXPECT_EQ(prev, 1u); // (0 - 2) mod 3
    EXPECT_EQ(next, 2u);
    j = 3;
    FindKeyNeighbours(*looping, looping->Channel(0), j, prev, k0, next);
    EXPECT_EQ(k0, 2u);
    EXPECT_EQ(next, 1u); // (2 + 2) mod 3
    EXPECT_NEAR(Sample(*looping, 0, 5.0f).sample.pos.value[0], 2.5f, 1e-5);
    EXPECT_NEAR(Sample(*open, 0, 5.0f).sample.pos.value[0], 3.75f, 1e-5);
    EXPECT_EQ(Sample(*open, 0, 5.0f).sample.pos.weight, 1.0f);
}

TEST(AnimSamplingTest, BeforeAndAfterTheKeysCopyTheEndKeys)
{
    AnimationPtr one = LoadFixture("one_frame.anim"); // one key at frame 4: (7, 8, 9)
    AnimationPtr open = LoadFixture("open_keys.anim");
    ASSERT_TRUE(one && open);
    for (float time : {0.0f, 4.0f, 100.0f})
    {
        const Sampled s = Sample(*one, 0, time);
        EXPECT_EQ(s.sample.pos.value[1], 8.0f) << time;
        EXPECT_EQ(s.sample.info.frame, 4u) << time;
        EXPECT_EQ(s.exact, time == 4.0f) << time;
        EXPECT_EQ(s.key, time == 4.0f ? 0 : -1) << time;
    }
    const Sampled after = Sample(*open, 0, 30.0f);
    EXPECT_EQ(after.sample.pos.value[0], 40.0f);
    EXPECT_FALSE(after.exact);
    const Sampled onKey = Sample(*open, 0, 10.0f);
    EXPECT_EQ(onKey.sample.pos.value[0], 10.0f);
    EXPECT_TRUE(onKey.exact);
    EXPECT_EQ(onKey.key, 1);
}

TEST(AnimSamplingTest, TangentModesAndParameterClamping)
{
    FakeProceduralAnim procedural;
    procedural.SetParameters(AnimFourCC("grsp"), {{0x89E06A31u, 0}, {0x75D4C8CDu, 0}});
    AnimationPtr animation = LoadFixture("tangents.anim");
    ASSERT_TRUE(animation);
    const Sampled quarter = Sample(*animation, 0, 2.5f);
    EXPECT_NEAR(quarter.sample.pos.value[0], 3.0f, 1e-5);      // linear: 2 + 4 t
    EXPECT_NEAR(quarter.sample.pos.value[1], 1.3125f, 1e-5);   // flat: smoothstep
    EXPECT_NEAR(quarter.sample.pos.value[2], 0.046875f, 1e-6); // explicit slopes
    EXPECT_NEAR(quarter.sample.pos.weight, 0.5f, 1e-6);
    EXPECT_FALSE(quarter.exact);
    // At frame 9 the linear parameters are 1.17 and -0.18: clamped in slot 3, not in slot 4
    // (its component has flag bit 5).
    const Sampled late = Sample(*animation, 0, 9.0f);
    EXPECT_EQ(late.sample.params[0].value[0], 1.0f);
    EXPECT_EQ(late.sample.params[0].value[1], 0.0f);
    EXPECT_NEAR(late.sample.params[1].value[0], 1.17f, 1e-5);
    EXPECT_NEAR(late.sample.params[1].value[1], -0.18f, 1e-5);
}

TEST(AnimSamplingTest, RotationBlend)
{
    AnimationPtr animation = LoadFixture("rot_flat.anim");
    ASSERT_TRUE(animation);
    const Sampled half = Sample(*animation, 0, 5.0f);
    EXPECT_NEAR(half.sample.rot.quat[2], 0.38268343f, 1e-5);
    EXPECT_NEAR(half.sample.rot.quat[3], 0.92387953f, 1e-5);
    EXPECT_NEAR(half.sample.rot.weight, 1.0f, 1e-6);
    const Sampled quarter = Sample(*animation, 0, 2.5f);
    EXPECT_NEAR(quarter.sample.rot.quat[2], 0.11138662f, 1e-5);
    EXPECT_NEAR(quarter.sample.rot.quat[3], 0.99377715f, 1e-5);
}

TEST(AnimSamplingTest, SpansThatDoNotRiseCopyTheirFirstKey)
{
    // Frames 10, 10, 5: no division by an empty or negative span.
    AnimationPtr animation = LoadFixture("frames_fall.anim");
    ASSERT_TRUE(animation);
    for (uint32_t j : {1u, 2u})
    {
        AnimSample sample = NewAnimSample();
        int32_t key;
        SampleChannel(*animation, 10.0f, j, animation->Channel(0), sample, key);
        EXPECT_EQ(sample.pos.value[0], j == 1 ? 1.0f : 5.0f) << j;
    }
}

TEST(AnimSamplingTest, ChannelWithoutInfoIsNotSampled)
{
    AnimationPtr animation = LoadFixture("no_info.anim");
    ASSERT_TRUE(animation);
    AnimSample sample = NewAnimSample();
    sample.pos.value[0] = 99.0f;
    int32_t key;
    EXPECT_FALSE(SampleChannel(*animation, 0.0f, 1, animation->Channel(0), sample, key));
    EXPECT_EQ(sample.pos.value[0], 99.0f);
    EXPECT_EQ(CollectChannelEvents(*animation, 0.0f, animation->Channel(0), 0, 0, nullptr, nullptr), -1);
}

TEST(AnimSamplingTest, NewSamplesAreNumbered)
{
    const AnimSample a = NewAnimSample();
    const AnimSample b = NewAnimSample();
    EXPECT_GE(a.info.reserved4, 1u);
    EXPECT_EQ(b.info.reserved4, a.info.reserved4 + 1);
    EXPECT_EQ(a.pos.value[0], 0.0f);
}

TEST(AnimSamplingTest, EventsFireOncePerCycle)
{
    // Keys at frames 0 (two events) and 10 (one event).
    AnimationPtr animation = LoadFixture("events_v27.anim");
    ASSERT_TRUE(animation);
    std::vector<AnimChannelState> states(1);
    states[0].channel = &animation->Channel(0);
    states[0].firedCycle = {0, 0};
    std::vector<FiredEvent> fired;
    EvaluateAnimationChannels(*animation, states, 10.0f, true, true, ~0ull, ~0ull, 1, fired);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[1].keyIndex, 1u);
    EXPECT_EQ(states[0].sample.pos.value[0], 4.0f);
    // The consumers mark key 0 fired in cycle 1: it is not collected again in that cycle.
    states[0].firedCycle[0] = 1;
    fired.clear();
    EvaluateAnimationChannels(*animation, states, 10.0f, false, true, ~0ull, ~0ull, 1, fired);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].keyIndex, 1u);
    // Cycle 2 collects it again; the collect mask and the collect flag gate everything.
    fired.clear();
    EvaluateAnimationChannels(*animation, states, 0.0f, false, true, ~0ull, ~0ull, 2, fired);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].keyIndex, 0u);
    fired.clear();
    EvaluateAnimationChannels(*animation, states, 10.0f, false, true, 0, ~0ull, 5, fired);
    EvaluateAnimationChannels(*animation, states, 10.0f, false, false, ~0ull, ~0ull, 5, fired);
    EXPECT_TRUE(fired.empty());
    // Before the first key nothing has passed.
    EXPECT_EQ(CollectChannelEvents(*animation, -1.0f, animation->Channel(0), 0, 9, &states[0].firedCycle, &fired), 0);
}

} // namespace
