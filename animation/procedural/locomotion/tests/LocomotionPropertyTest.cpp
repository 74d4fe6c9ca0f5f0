// A hexapod walks through random gaits and motions, and through the gait mixer: every foot
// position, orientation and bend value stays finite.
#include "animation/procedural/gait/GaitLibrary.h"
#include "animation/procedural/gait/GaitMixer.h"
#include "animation/procedural/locomotion/tests/support/LocomotionSkeletons.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace LocomotionTest;
using namespace ProceduralAnim::Gait;

// Feeds a controller with gait rows and motions well outside normal walking and checks that no
// foot value becomes infinite or NaN; Finite tests position, orientation and the first bend value.
// The first test applies random rows directly to the groups and then runs whole frames, so bad
// values could build up over time. The second takes the regular route instead: a key in a gait
// set, evaluated by the mixer, handed to the controller by ApplyGaits and read back from the feet.
bool Finite(const FootState& foot)
{
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(foot.position[i]))
            return false;
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(foot.orientation[i]))
            return false;
    return std::isfinite(foot.bend.values[0]);
}

TEST(LocomotionProperty, RandomGaitsKeepEveryFootFinite)
{
    SkeletonBuilder b;
    Hexapod(b);
    auto body = b.Finish();
    body->moveRequest = true;
    cLocomotionController c;
    c.Initialise(*body);
    ASSERT_EQ(c.legGroups.size(), 2u);

    // The fixed seed draws the same numbers on every run of a build, so the frame named in a
    // failure can be reached again.
    std::mt19937 random(171);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    ProceduralAnim::Gait::GaitParams pathSet;
    pathSet.paths.assign(2, MakeDefaultFootPath());
    for (int frame = 0; frame < 200; ++frame)
    {
        // New rows arrive every twentieth frame; in between, the groups keep walking on the last
        // ones.
        if (frame % 20 == 0)
            for (LegGroup& g : c.legGroups)
            {
                GaitMixerSlot rows[2];
                for (GaitMixerSlot& row : rows)
                {
                    // Fits a group of four feet but not one of two, so both the row's own triggers
                    // and the phase patterns get used.
                    row.params.taxon = 4;
                    row.params.stepheight = uniform(-2, 2);
                    row.params.tuning[kStepGallop] = uniform(0, 2);
                    row.params.tuning[kStepPhaseBiasH] = uniform(-3, 3);
                    row.params.tuning[kStepPhaseBiasV] = uniform(-3, 3);
                    row.params.tuning[kStepSkew] = uniform(-1, 1);
                    // The path indices run 0, 1, 2, 0 while the set has two paths, so the third
                    // foot always names a missing one. Duty factors up to 2 go past the cycle and
                    // rely on being clamped.
                    for (int f = 0; f < 4; ++f)
                        row.params.feet.push_back({uniform(0, 1), uniform(0, 2), f % 3});
                    // Every second change of rows comes without path sets, so feet switch between
                    // having paths and having none.
                    if (frame % 40 == 0)
                    {
                        row.groupLow = row.groupHigh = &pathSet;
                        row.groupFactor = uniform(0, 1);
                    }
                }
                // The weights need not add up to 1. The same array serves as start and target, so
                // the countdown does not alter the mix.
                const float weights[2] = {uniform(0, 1), uniform(0, 1)};
                int32_t countdown = 5;
                // One row is applied at frames 0, 60, 120 and 180, and two rows at the other
                // changes.
                g.ApplyGait(frame % 3 == 0 ? 1 : 2, weights, weights, rows, countdown);
                g.UpdateCoherence();
            }
        const float v[3] = {uniform(-4, 4), uniform(-4, 4), 0};
        const float a[3] = {uniform(-10, 10), uniform(-10, 10), 0};
        // The time step may be close to 0 or as long as 0.2, and the acceleration is drawn
        // independently of the velocity, so the inputs need not agree with each other.
        c.Frame(*body, uniform(0, 0.2f), v, uniform(-4, 4), true, uniform(0.1f, 2), a, uniform(-5, 5));
        for (const FootState& foot : c.feet)
            ASSERT_TRUE(Finite(foot)) << "frame " << frame;
        for (LegGroup& g : c.legGroups)
        {
            ASSERT_GE(g.trackFactor, 0.0f);
            ASSERT_LE(g.trackFactor, 2.0f);
            for (LegSubGroup& sub : g.subGroups)
            {
                float offset[3];
                // Pairs take their offset from the hips and the current speed, other sub-groups
                // from the body; both must stay finite.
                if (sub.isPair)
                    sub.PairHipOffset(g, c.SpeedMeasure(), offset);
                else
                    sub.BodyOffset(g, offset);
                for (const float o : offset)
                    ASSERT_TRUE(std::isfinite(o)) << "frame " << frame;
            }
        }
    }
}

TEST(LocomotionProperty, TheMixerFeedsTheGroups)
{
    SkeletonBuilder b;
    Biped(b);
    auto body = b.Finish();
    cLocomotionController c;
    c.Initialise(*body);

    GaitSet set;
    GaitGroupKey key;
    key.speed = 0;
    key.params.taxon = 2;
    key.params.stepheight = 0.5f;
    key.params.feet = {{0.25f, 0.6f, 0}, {0.75f, 0.6f, 0}};
    GaitGroupKeys::Insert(set.gaitGroupKeys, key);
    GaitMixer mixer;
    mixer.Reset(6, 4);
    mixer.SetGaitSet(0, 0, &set);
    // A single variant with weight 1 and a single key leave nothing to blend, so the key's numbers
    // should arrive unchanged.
    mixer.SetVariantCount(0, 1);
    *mixer.Weight(0, 0) = 1;
    mixer.SetRowCount(1);
    // Evaluate fills the rows that ApplyGaits then reads, so it has to come first.
    mixer.Evaluate(0, 0, false, 0, false);
    c.ApplyGaits(mixer);
    const LegGroup& g = c.legGroups[0];
    EXPECT_FLOAT_EQ(g.stepHeight, 0.5f);
    EXPECT_FLOAT_EQ(g.dutyFactor, 0.6f);
    // The group refers to the body given to Initialise, which therefore has to outlive the
    // controller's use of it.
    EXPECT_EQ(g.jointBuffer, body.get());
    EXPECT_FLOAT_EQ(g.subGroups[0].feet[0]->phaseOffset, 0.25f);
    EXPECT_FLOAT_EQ(g.subGroups[0].feet[1]->phaseOffset, 0.75f);
    // The triggers 0.25 and 0.75 are half a cycle apart. No separate UpdateCoherence call is made
    // here, so ApplyGaits has to refresh the value.
    EXPECT_NEAR(g.subGroups[0].coherence, 0.0f, 1e-6f);
}

} // namespace
