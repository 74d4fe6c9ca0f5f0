// A body's gait mixer: named sets from the gait library, copies under suffixed names, rows the
// body sets handed to the gait mixer, and the locomotion driver evaluating from it.
#include "animation/procedural/gait/BodyGaitMixer.h"
#include "animation/procedural/gait/GaitLibrary.h"
#include "animation/procedural/locomotion/LocomotionDriver.h"

#include <gtest/gtest.h>

namespace {

using namespace ProceduralAnim;
using namespace ProceduralAnim::Gait;

constexpr uint32_t kGait2Hash = 0xb00eaf64u;  // lower-case FNV-1 of "gait2"
constexpr uint32_t kGait2xHash = 0x33633e31u; // of "gait2_x"

// A set with one gait group key for two feet. The library's opener hands out a new one at each
// call, so two loads of the same name can be told apart by address.
std::unique_ptr<GaitSet> TwoFeet()
{
    auto set = std::make_unique<GaitSet>();
    GaitGroupKey key;
    key.params.taxon = 2;
    key.params.feet = {{0.0f, 0.6f, 0}, {0.5f, 0.6f, 0}};
    GaitGroupKeys::Insert(set->gaitGroupKeys, key);
    return set;
}

// The library is built on an opener that notes each hash it is asked for and knows only `gait2`.
// Any set found under another name must therefore have been registered. The members' order
// matters: the mixer is given the library, and the opener writes to `asked`, so each is declared
// after what it uses and destroyed before it.
struct BodyMixer : testing::Test
{
    std::vector<uint32_t> asked;
    GaitLibrary library{[this](uint32_t hash) {
        asked.push_back(hash);
        return hash == kGait2Hash ? TwoFeet() : nullptr;
    }};
    cBodyGaitMixer mixer{library};
};

TEST_F(BodyMixer, NamedSetsComeFromTheLibraryAndCopiesAreRegistered)
{
    const GaitSet* plain = mixer.GetGaitSet("gait2", 0, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(asked, std::vector<uint32_t>{kGait2Hash});
    EXPECT_EQ(mixer.GetGaitSet("gait2", 0, 1), plain) << "loaded once";
    // A null name is accepted and gives no set.
    EXPECT_EQ(mixer.GetGaitSet(nullptr, 0, 0), nullptr);

    // The opener has nothing under this hash, so the `Find` below can only succeed through the
    // registration.
    const GaitSet* copy = mixer.RegisterGaitSet(kGait2xHash, "gait2_x", *plain);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, plain);
    EXPECT_EQ(library.Find(kGait2xHash), copy);
    ASSERT_EQ(copy->gaitGroupKeys.size(), plain->gaitGroupKeys.size());
    EXPECT_EQ(copy->gaitGroupKeys.back().params, plain->gaitGroupKeys.back().params);

    // Forgotten names are read again; the sets read before stay alive for their users.
    library.ForgetNames();
    const GaitSet* again = mixer.GetGaitSet("gait2", 0, 0);
    EXPECT_EQ(asked, (std::vector<uint32_t>{kGait2Hash, kGait2Hash}));
    // Comparing addresses proves a second load only because the first set is still alive; a freed
    // one could have had its address reused.
    EXPECT_NE(again, plain);
    EXPECT_EQ(plain->gaitGroupKeys.size(), again->gaitGroupKeys.size());
}

TEST_F(BodyMixer, RowsStayWithinTheTable)
{
    mixer.Reset(9, 7);
    // Nine rows are asked for and six made, so rows 0 to 5 are valid.
    EXPECT_EQ(mixer.CreatedRows(), 6);
    const GaitSet* set = mixer.GetGaitSet("gait2", 0, 0);
    // One step past either end of each index: rows 6 and -1, variants 4 and -1. The accepted call
    // below uses the last valid pair, 5 and 3.
    for (const auto& [row, variant] : {std::pair{6, 0}, {-1, 0}, {0, 4}, {0, -1}})
        EXPECT_FALSE(mixer.SetGaitSet(row, variant, set)) << row << " " << variant;
    EXPECT_EQ(mixer.Row(6), nullptr);
    ASSERT_TRUE(mixer.SetGaitSet(5, 3, set));
    EXPECT_EQ(mixer.Row(5)->variants[3], set);
    EXPECT_EQ(mixer.Mixer().GetGaitSet(5, 3), set);
}

TEST_F(BodyMixer, TheBodysWeightsAndRestartedBlendReachTheMixer)
{
    mixer.Reset(6, 4);
    // The body writes straight into the row; the checks below read the same values back through
    // the gait mixer.
    GaitRow& row = *mixer.Row(1);
    row.loadedCount = 2;
    row.weights[0] = 0;
    row.weights[1] = 1;
    row.previousWeights[0] = 1;
    row.blendCounter = 5;
    GaitMixer& m = mixer.Mixer();
    EXPECT_EQ(m.VariantCount(1), 2);
    EXPECT_FLOAT_EQ(*m.Weight(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(*m.PreviousWeight(1, 0), 1.0f);
    EXPECT_EQ(m.WeightChangeCounter(), 5);
    EXPECT_EQ(row.blendCounter, 0) << "handed over once";
    // The speed is the planar velocity's length, at most 100.
    const float v[2] = {300, 400};
    // The velocity (300, 400) has length 500, which is cut to 100.
    mixer.EvaluateForVelocity(v, 0);
    EXPECT_FLOAT_EQ(mixer.Speed(), 100.0f);
}

TEST_F(BodyMixer, TheDriverEvaluatesFromTheBodysMixerOnceHandedOver)
{
    cLocomotionDriver driver(&library);
    // The address is taken before the hand-over, so the last check shows that a null mixer brings
    // back the driver's own one and not a new one.
    GaitMixer& own = driver.Mixer();
    driver.SetGaitMixer(&mixer);
    EXPECT_EQ(&driver.Mixer(), &mixer.Mixer());
    driver.SetGaitMixer(nullptr);
    EXPECT_EQ(&driver.Mixer(), &own);
}

} // namespace
