// The provider answers the animation runtime from the part capabilities, the gait library and
// the locomotion controller, and is what the program installs.
#include "animation/procedural/provider/ProceduralAnimProvider.h"
#include "animation/procedural/gait/GaitImage.h"
#include "animation/procedural/gait/BodyGaitMixer.h"
#include "animation/procedural/locomotion/LocomotionDriver.h"
#include "animation/procedural/solver/tests/support/SolverSkeletons.h"
#include "animation/runtime/players/CreatureAnimPlayer.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/clips/AnimFormat.h"

#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using namespace ProceduralAnim;

std::vector<uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

const char* const kCaps = "version 4\n"
                          "priority 0\n"
                          "cap root root\n"
                          "cap limb limb\n"
                          "cap leg leg\n"
                          "cap grasper grsp\n"
                          "aggregate limb leg\n"
                          "deformSpec leg\n"
                          "    deform legBend 0.25 1 0 0\n"
                          "    deform legTwist 0.1 0.5 1 1\n"
                          "end\n";

constexpr uint32_t kLeg = 0x0067656cu;  // "leg" as a little-endian word
constexpr uint32_t kLimb = 0x626d696cu; // "limb"
constexpr uint32_t kGrsp = 0x70737267u; // "grsp"

struct Provider : testing::Test
{
    cProceduralAnimProvider provider{[] { return std::vector<std::vector<uint8_t>>{Bytes(kCaps)}; },
                                     [](uint32_t) { return std::unique_ptr<Gait::GaitSet>(); }};
};

TEST_F(Provider, AnswersFromThePartCapabilities)
{
    ASSERT_TRUE(provider.LoadPartCapabilities());
    EXPECT_EQ(provider.FindCapabilityCode("grasper"), kGrsp);
    EXPECT_EQ(provider.FindCapabilityCode("nothing"), 0u);
    const std::span<const uint32_t> implied = provider.ImpliedCapabilities(kLeg);
    ASSERT_EQ(implied.size(), 1u);
    EXPECT_EQ(implied[0], kLimb);
    EXPECT_TRUE(provider.ImpliedCapabilities(kLimb).empty());

    // Scope 0 names the selector's own capability: legBend (integers 0, 0: flags 1) and
    // legTwist (1, 1: flags 2), by the lower-case FNV-1 of their names.
    const BlockSelector leg{0, kLeg, 0, 0};
    const std::span<const CapabilityParameter> spec = provider.FindDeformSpec(leg);
    ASSERT_EQ(spec.size(), 2u);
    EXPECT_EQ(spec[0].id, 0xcd8c44e2u);
    EXPECT_EQ(spec[0].flags, 1u);
    EXPECT_EQ(spec[1].id, 0x8c33cbfcu);
    EXPECT_EQ(spec[1].flags, 2u);
    // Asked again, the same list.
    EXPECT_EQ(provider.FindDeformSpec(leg).data(), spec.data());
    // Scope 1 is "root", which has no spec here: the (empty) default spec.
    EXPECT_TRUE(provider.FindDeformSpec(BlockSelector{1, kLeg, 0, 0}).empty());
}

TEST(ProceduralAnimProvider, NoCapabilityResourceKeepsTheRuntimeFromStarting)
{
    cProceduralAnimProvider provider([] { return std::vector<std::vector<uint8_t>>{}; });
    EXPECT_FALSE(provider.LoadPartCapabilities());
}

TEST_F(Provider, RayTestTakesHalfExtents)
{
    // A ray up the z axis from z = -5 into the box of half extents (1, 2, 3) at the origin
    // enters its bottom face at z = -3: 2 along the ray, outward normal (0, 0, -1).
    const float origin[3] = {0, 0, -5};
    const float direction[3] = {0, 0, 1};
    const float centre[3] = {0, 0, 0};
    const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float extents[3] = {1, 2, 3};
    float distance = 0;
    float normal[3] = {9, 9, 9};
    ASSERT_TRUE(provider.RayOrientedBoxTest(origin, direction, centre, axes, extents, distance, normal));
    EXPECT_NEAR(distance, 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(normal[0], 0);
    EXPECT_FLOAT_EQ(normal[1], 0);
    EXPECT_FLOAT_EQ(normal[2], -1);
    const float aside[3] = {1.5f, 0, -5};
    EXPECT_FALSE(provider.RayOrientedBoxTest(aside, direction, centre, axes, extents, distance, normal));
}

TEST_F(Provider, BodiesGetTheLocomotionControllerAsTheirDriver)
{
    std::unique_ptr<ILocomotionDriver> driver = provider.CreateLocomotionDriver();
    EXPECT_NE(dynamic_cast<cLocomotionDriver*>(driver.get()), nullptr);
    EXPECT_FLOAT_EQ(provider.FootSettleValue(), 2.0f);
}

TEST_F(Provider, GaitResourcesAreWrittenAsGaitImagesByTheOneWriter)
{
    // The shipped two-footed gait description.
    std::ifstream in(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Animation/Gaits/gait2.gait", std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::vector<uint8_t> text{std::istreambuf_iterator<char>(in), {}};
    const std::shared_ptr<const Gait::GaitSet> set = provider.ReadGaitSet(text);
    ASSERT_NE(set, nullptr);
    const std::vector<uint8_t> image = provider.WriteGaitImage(*set);
    EXPECT_EQ(image, Gait::BuildGaitImage(*set));
    ASSERT_GE(image.size(), 4u);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "GAIT");
    // Read back from the image, the same keys.
    const std::shared_ptr<const Gait::GaitSet> back = provider.ReadGaitSet(image);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->gaitGroupKeys.size(), set->gaitGroupKeys.size());
    for (size_t i = 0; i < back->gaitGroupKeys.size(); ++i)
        EXPECT_EQ(back->gaitGroupKeys[i].params, set->gaitGroupKeys[i].params);
    EXPECT_EQ(provider.ReadGaitSet(Bytes("no gait here")), nullptr);
}

TEST(ProceduralAnimProvider, ABodyOnARigWalksWithTheLocomotionControllerAndTheLibrarysGaits)
{
    constexpr uint32_t kGait2Hash = 0xb00eaf64u; // lower-case FNV-1 of "gait2"
    cProceduralAnimProvider provider([] { return std::vector<std::vector<uint8_t>>{Bytes(kCaps)}; },
                                     [](uint32_t hash) {
                                         auto set = std::make_unique<Gait::GaitSet>();
                                         Gait::GaitGroupKey key;
                                         key.params.taxon = 2;
                                         key.params.feet = {{0.0f, 0.6f, 0}, {0.5f, 0.6f, 0}};
                                         Gait::GaitGroupKeys::Insert(set->gaitGroupKeys, key);
                                         return hash == kGait2Hash ? std::move(set) : nullptr;
                                     });
    SetProceduralAnimServices(&provider);
    SolverTest::SkeletonBuilder b;
    const int32_t root = b.AddPoint("root", -1, 0, 0, 1, kCapFlagSpin);
    for (const float x : {0.2f, -0.2f})
    {
        const int32_t knee = b.AddPoint("knee", root, x, 0, 0.5f);
        b.AddPoint("foot", knee, x, 0, 0, kCapFlagFoot);
    }
    SolverTest::RigHandle rig = b.Build(nullptr);
    // The finishing step's analysis of the hand-built skeleton: chains, lengths, feet.
    rig->FindChainBases();
    rig->ComputeLengths();
    rig->averageFootPathLength = rig->AverageFootPathLength();
    rig->footBlockCount = 2;
    {
        cCreatureInstance* raw = new cCreatureInstance(rig.get());
        raw->AddRef();
        SolverTest::BodyHandle body(raw);
        auto* driver = dynamic_cast<cLocomotionDriver*>(body->driver.get());
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->FootCount(), 2);
        ASSERT_EQ(driver->RowCount(), 1);
        EXPECT_EQ(driver->Row(0)->gaitIndex, 2);

        // The body's first gait frame loads "gait2" into its mixer, which the driver then uses.
        body->BeginGaitFrame();
        auto* mixer = dynamic_cast<Gait::cBodyGaitMixer*>(body->gaitMixer.get());
        ASSERT_NE(mixer, nullptr);
        ASSERT_NE(mixer->Row(0), nullptr);
        EXPECT_EQ(mixer->Row(0)->variants[0], provider.Gaits().Find(kGait2Hash));
        EXPECT_EQ(&driver->Mixer(), &mixer->Mixer());

        // Nothing gives the rig a stride: the body derives it. Each foot's path up its chain
        // is 0.5 (foot to knee) + |(0.2, 0, 0.5)| (knee to root) = 1.03852; the gait has no
        // step-length keys, so its standing step length is the default 0.8.
        EXPECT_NEAR(body->StrideLength(), 1.0385165f * 0.8f, 1e-4f);

        // Walking forward (-y) at one unit a second through the player's two passes, frames
        // a tenth of a second apart: the shown feet step.
        cCreatureAnimPlayer player;
        player.Bind(body.get());
        constexpr float kDt = 0.1f;
        float low[2] = {1e9f, 1e9f}, high[2] = {-1e9f, -1e9f};
        float travel = 0;
        float previous[3] = {};
        const int32_t foot = driver->Foot(0)->joint;
        for (int32_t frame = 0; frame < 30; ++frame)
        {
            body->position[1] -= kDt;
            body->ClearFrame();
            player.mTotalWeight = 1;
            player.UpdateMotion(kDt, false);
            player.UpdateBody(nullptr, kDt, 0.5f, false, false, 0, 0, 0);
            for (int32_t f = 0; f < 2; ++f)
            {
                const float z = body->joints[size_t(driver->Foot(f)->joint)].position[2];
                ASSERT_TRUE(std::isfinite(z));
                low[f] = std::min(low[f], z);
                high[f] = std::max(high[f], z);
            }
            const float* p = body->joints[size_t(foot)].position;
            if (frame > 0)
                travel += std::hypot(p[0] - previous[0], p[1] - previous[1], p[2] - previous[2]);
            std::copy(p, p + 3, previous);
        }
        EXPECT_GT(travel, 0.2f);
        for (int32_t f = 0; f < 2; ++f)
            EXPECT_GT(high[f] - low[f], 0.02f) << "foot " << f;
    }
    SetProceduralAnimServices(nullptr);
}

TEST(ProceduralAnimProvider, InstallingPublishesOneProvider)
{
    ASSERT_EQ(GetProceduralAnimServices(), nullptr);
    InstallProceduralAnimation();
    IProceduralAnimServices* first = GetProceduralAnimServices();
    EXPECT_NE(dynamic_cast<cProceduralAnimProvider*>(first), nullptr);
    InstallProceduralAnimation();
    EXPECT_EQ(GetProceduralAnimServices(), first);
    UninstallProceduralAnimation();
    EXPECT_EQ(GetProceduralAnimServices(), nullptr);
}

} // namespace
