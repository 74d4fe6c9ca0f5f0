// The hub's animation world: made by the running creature animation manager over the hub's
// model and effects worlds, the creature factory it offers, the frame that advances it and the
// shutdown that lets it go.

#include "graphics/objects/hub/tests/HubTestSupport.h"

#include "graphics/objects/hub/GameAnimationWorld.h"

#include "animation/runtime/creatures/AnimatedCreature.h"
#include "animation/runtime/manager/CreatureAnimManager.h"
#include "animation/runtime/creatures/CreatureAnimWorld.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/players/CreatureAnimPlayer.h"
#include "ai/physics/IGroundQuery.h"
#include "animation/runtime/startup/CreatureWorldFactory.h"
#include "app/kernel/AppServiceTables.h"
#include "effects/world/EffectsWorld.h"
#include "app/kernel/AppLog.h"
#include "skinner/CreatureModelLoading.h"
#include "animation/runtime/tests/support/ModelBuilder.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/script/linescript/Parser.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "graphics/world/models/ModelWorld.h"
#include "skinner/tests/support/FakeCreatureModelLoader.h"

#include "compat/d3d9/D3D9Control.h"

#include <gtest/gtest.h>

#include <vector>

using namespace HubTest;

namespace {

// Runs the hub against a real creature animation manager and a clock the tests set by hand, and
// checks the animation world that comes of it. The fixture installs clock and manager before a
// test calls MakeHub, because the hub makes its world through that manager. Tests then reach the
// world through World(), put a creature in its list or make one through the factory slot, and
// drive the hub's Update, Activate or Render. The clock values, the manager and the factory slot
// are shared by the whole process, so they are reset or cleared between tests.
bool gPaused = false;
float gSeconds = 0.0f;
// Both functions read the globals at each call, so a test changes the time or the pause by plain
// assignment, with no need to install the clock again.
const cGameGraphicsClock kClock = {[] { return gSeconds; }, [] { return gPaused; }};

struct GameAnimationWorldTest : HubFixture
{
    void SetUp() override
    {
        HubFixture::SetUp();
        gPaused = false;
        gSeconds = 0.0f;
        cGameGraphics::SetClock(&kClock);
        mAnimations = CreateCreatureAnimManager();
        // The fixture holds a reference of its own, so the manager outlives the hub and its list
        // of worlds can still be read after DestroyHub.
        mAnimations->AddRef();
        SetCreatureAnimManager(mAnimations);
    }
    void TearDown() override
    {
        // The hub goes first, while manager and clock are still installed, since its shutdown
        // takes its world out of the manager. Tests that have already destroyed the hub come
        // through here a second time.
        DestroyHub();
        SetCreatureAnimManager(nullptr);
        mAnimations->Release();
        cGameGraphics::SetClock(nullptr);
        HubFixture::TearDown();
    }
    cCreatureAnimWorld* World() const
    {
        // Null when there is no hub, or when the hub has no animation world, so tests assert on
        // the result before using it.
        return mHub && mHub->GetGameAnimationWorld() ? mHub->GetGameAnimationWorld()->GetWorld() : nullptr;
    }

    cCreatureAnimManager* mAnimations = nullptr;
};

// Ground at a fixed height.
class cLevelGround final : public IGroundQuery
{
public:
    // The height does not depend on the point asked about, so an answer of 6.5 can only have come
    // from this ground.
    float GetGroundHeight(const float*) override { return 6.5f; }
    void GetGroundPoint(float out[3], const float point[3]) override
    {
        out[0] = point[0], out[1] = point[1], out[2] = 6.5f;
    }
    void GetGroundNormal(float out[3], const float*) override { out[0] = 0, out[1] = 0, out[2] = 1; }
    void GetUpVector(float out[3], const float*) override { out[0] = 0, out[1] = 0, out[2] = 1; }
    bool RaycastGround(const float*, const float*, float*, float*, bool) override { return false; }
};

// Stands for a factory somebody else has installed. It makes no creatures, as the test compares
// its address and nothing more.
class cOtherFactory final : public ICreatureFactory
{
public:
    ICreatureAnimTracks* CreateCreature(uint32_t, uint32_t, const float*, const float*, float) override
    {
        return nullptr;
    }
};

} // namespace

TEST_F(GameAnimationWorldTest, TheWorldIsMadeOverTheModelAndEffectsWorldsAndLetGoAtShutdown)
{
    MakeHub();
    cCreatureAnimWorld* world = World();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetName(), u"GameAnimWorld");
    ASSERT_EQ(mAnimations->GetWorlds().size(), 1u);
    EXPECT_EQ(mAnimations->GetWorlds()[0], world);
    EXPECT_EQ(world->GetRefCount(), 2); // the manager's and the hub's
    // The model world with the four further arguments 1, 1, 1, 1; then the effects world.
    EXPECT_NE(world->mModelFactory, nullptr);
    EXPECT_EQ(world->mMakeModelBinding, 1);
    EXPECT_TRUE(world->BlockRegistrationEnabled());
    EXPECT_TRUE(world->ModelDataFlag());
    ASSERT_NE(mHub->GetEffectsWorld(), nullptr);
    EXPECT_EQ(world->mEffectsWorld, static_cast<IEffectsWorld*>(mHub->GetEffectsWorld()));
    // Its layer is what the blocks stage draws; its factory makes the hub's creatures.
    EXPECT_EQ(mHub->GetAnimationWorld(), mHub->GetGameAnimationWorld());
    // The slot holds the general interface. The cast shows that the hub's own kind of factory was
    // put there, and gives access to the world it makes creatures in.
    auto* factory = dynamic_cast<cCreatureWorldFactory*>(CreatureFactorySlot());
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(&factory->GetWorld(), world);

    DestroyHub();
    // Destroying the hub both takes the world out of the manager's list and empties the slot. A
    // factory left there would refer to a world that is gone.
    EXPECT_TRUE(mAnimations->GetWorlds().empty());
    EXPECT_EQ(CreatureFactorySlot(), nullptr);
}

TEST_F(GameAnimationWorldTest, WithoutACreatureModelLoaderTheLogSaysWhatIsMissing)
{
    // The test rests on no earlier test having left a loader installed; with one present the
    // message looked for below would have no cause.
    ASSERT_EQ(GetCreatureModelLoader(), nullptr);
    AppLogCapture(true);
    // The log may already hold lines from earlier, so the count taken here marks where those of
    // this MakeHub begin.
    const size_t before = AppLogLines().size();
    MakeHub();
    const std::vector<std::string> logged(AppLogLines().begin() + long(before), AppLogLines().end());
    AppLogCapture(false);
    ASSERT_NE(World(), nullptr);
    std::string line;
    // The last matching line wins. If none matches, the text stays empty and both searches below
    // fail, so a missing message is caught too.
    for (const std::string& l : logged)
        if (l.find("creatures:") != std::string::npos)
            line = l;
    EXPECT_NE(line.find("no creature model loader is installed"), std::string::npos) << line;
    EXPECT_NE(line.find("Editor/SampleCreature.crt"), std::string::npos) << line;
    DestroyHub();
}

TEST_F(GameAnimationWorldTest, AnInstalledFactoryIsLeftInPlace)
{
    cOtherFactory other;
    // The slot has to be filled before the hub is made, as that is when the hub decides whether to
    // offer its own factory.
    CreatureFactorySlot() = &other;
    MakeHub();
    ASSERT_NE(World(), nullptr);
    EXPECT_EQ(CreatureFactorySlot(), &other);
    EXPECT_FALSE(mHub->GetGameAnimationWorld()->OffersCreatures());
    DestroyHub();
    EXPECT_EQ(CreatureFactorySlot(), &other);
    // The factory is a local of this test, so the slot is emptied by hand; the hub leaves it alone
    // because it did not install it.
    CreatureFactorySlot() = nullptr;
}

TEST_F(GameAnimationWorldTest, TheFrameAdvancesTheWorldOnlyWhenAnimationRunsAndNotPaused)
{
    MakeHub();
    cCreatureAnimWorld* world = World();
    ASSERT_NE(world, nullptr);
    // A listed creature without a body: the frame's passes skip it, the flags still reach it.
    const float origin[3] = {0, 0, 0};
    const float identity[4] = {0, 0, 0, 1};
    auto* creature = new cAnimatedCreature(origin, identity);
    creature->AddRef();
    // Starts at 1 so that a frame that runs can be told by its clearing the flag to 0.
    creature->mSkipUpdate = 1;
    world->GetCreatureList()->push_back(creature);
    const int32_t start = world->mFrameNumber;

    const struct
    {
        bool paused;
        bool advance;
        int32_t frames; // world frames after the update
        uint8_t skip;   // the creature's skip flag after it
    } cases[] = {
        {true, true, 0, 1},
        {false, false, 0, 1},
        {false, true, 1, 0},
    };
    for (const auto& c : cases)
    {
        // Flag and frame number are set back for each row, so no row depends on the one before it.
        creature->mSkipUpdate = 1;
        world->mFrameNumber = start;
        gPaused = c.paused;
        // Time moves on in the paused row as well, so a frame that does not run there is held back
        // by the pause and not by a standing clock.
        gSeconds += 0.5f;
        mHub->Update(c.advance);
        EXPECT_EQ(world->mFrameNumber - start, c.frames) << c.paused << c.advance;
        EXPECT_EQ(creature->mSkipUpdate, c.skip) << c.paused << c.advance;
    }
    // The creature leaves the world's list before the test gives up its reference, so that no
    // later pass over the list meets it.
    std::erase(*world->GetCreatureList(), creature);
    creature->Release();
}

// The simulation clock's seconds are each frame's own step (the simulator's clock reports its
// frame time): the creatures' animation runs on it frame by frame, at a steady rate too (a
// fixed step, or slow frames each held at the clock's largest step of 333 ms). Seen on a
// standing creature's settling clock, which gains each frame's step up to its settle time
// (0.4 s).
TEST_F(GameAnimationWorldTest, TheCreaturesAnimationRunsOnEachFramesStepOfTheSimulationClock)
{
    MakeHub();
    cCreatureAnimWorld* world = World();
    ASSERT_NE(world, nullptr);
    const float origin[3] = {0, 0, 0};
    const float identity[4] = {0, 0, 0, 1};
    auto* creature = new cAnimatedCreature(origin, identity);
    creature->AddRef();
    auto* body = new cCreatureInstance();
    body->AddRef();
    creature->mInstance = body;
    creature->mWorld = world;
    creature->mPlayer = new cCreatureAnimPlayer();
    // The player needs a body to work on. With both in place the creature takes part in the
    // frame's passes, unlike the one without a body in the test above.
    creature->mPlayer->Bind(body);
    world->GetCreatureList()->push_back(creature);
    const struct
    {
        // Taken as a running time, the equal readings 0.1, 0.1, 0.1 would differ by 0 and the
        // clock would stand still; taken as steps they add up to 0.3. Two steps of 0.333 make
        // 0.666, which is held at 0.4, and a step of 0 adds nothing.
        std::vector<float> steps;
        float settled; // the settling clock after them, from 0
    } cases[] = {
        {{0.1f, 0.1f, 0.1f}, 0.3f},
        {{0.333f}, 0.333f},
        {{0.333f, 0.333f}, 0.4f},
        {{0.05f, 0.2f}, 0.25f},
        {{0.1f, 0.0f, 0.1f}, 0.2f},
    };
    for (const auto& c : cases)
    {
        creature->mPlayer->mStillTimer = 0;
        for (float step : c.steps)
        {
            gSeconds = step;
            mHub->Update(true);
            // The hub reports the latest step itself, not the sum of the steps so far.
            EXPECT_FLOAT_EQ(mHub->GetSimulationTime(), step);
        }
        // Adding steps such as 0.1 in floating point rounds a little, hence a small tolerance in
        // place of an exact comparison.
        EXPECT_NEAR(creature->mPlayer->mStillTimer, c.settled, 1e-6f) << c.steps.size() << " steps of " << c.steps[0];
    }
    std::erase(*world->GetCreatureList(), creature);
    creature->Release();
}

TEST_F(GameAnimationWorldTest, TheBlocksLayerWithoutAViewerDrawsNothing)
{
    MakeHub();
    const float origin[3] = {0, 0, 0};
    const float identity[4] = {0, 0, 0, 1};
    auto* creature = new cAnimatedCreature(origin, identity);
    creature->AddRef();
    World()->GetCreatureList()->push_back(creature);
    // Making the hub may already have reached the device, so the log is emptied just before the
    // calls under test.
    compat::d3d9::ClearCallLog();
    FrameStatistics statistics;
    IViewer* none[4] = {nullptr, nullptr, nullptr, nullptr};
    mHub->GetAnimationWorld()->Render(5, 0, none, &statistics);
    // A missing array of viewers has to be handled as well as an array of null viewers; reading
    // its first entry without a check would crash here.
    mHub->GetAnimationWorld()->Render(5, 0, nullptr, &statistics);
    for (const char* draw : {"DrawPrimitive", "DrawIndexedPrimitive", "DrawPrimitiveUP", "DrawIndexedPrimitiveUP"})
        EXPECT_EQ(compat::d3d9::CountCalls(draw), 0u) << draw;
    EXPECT_EQ(statistics.mLayersRun, 0u);
    EXPECT_EQ(statistics.mOperationsRun, 0u);
    // The message after the check is evaluated only when the check fails, so front() is never
    // called on an empty log.
    EXPECT_TRUE(compat::d3d9::CallLog().empty()) << compat::d3d9::CallLog().front().name;
    std::erase(*World()->GetCreatureList(), creature);
    creature->Release();
}

TEST_F(GameAnimationWorldTest, ActivationPutsTheCreaturesOnTheLevelsGround)
{
    cLevelGround ground;
    MakeHub();
    mHub->SetGroundQuery(&ground);
    cCreatureAnimWorld* world = World();
    ASSERT_NE(world, nullptr);
    // Handing the hub a ground does not pass it on to the world; that happens in Activate, and
    // until then the creatures have no ground query.
    EXPECT_EQ(world->GetGroundQuery(), nullptr) << "flat until activated";
    mHub->Activate(0);
    const CreatureGroundQuery* query = world->GetGroundQuery();
    ASSERT_NE(query, nullptr);
    ASSERT_NE(query->callback, nullptr);
    EXPECT_EQ(query->spherical, 0);
    // The point lies far above the ground, so a callback that merely returned the point's own
    // height would give 100 instead of 6.5.
    const float at[3] = {3, 4, 100};
    float normal[3] = {0, 0, 0};
    // The callback needs the query's own userData to find its ground. It returns the height and
    // writes the normal through the pointer it is given.
    EXPECT_FLOAT_EQ(query->callback(query->userData, nullptr, at, normal, 0, 0), 6.5f);
    EXPECT_FLOAT_EQ(normal[2], 1.0f);
    // The ground ends with this test but the hub does not, so the pointer is taken back before the
    // scope closes.
    mHub->SetGroundQuery(nullptr);
}

// A creature of the hub's world is drawn by a model of the hub's model world, made by its key:
// its animation controls are the deform channels that model's description names, with their
// ranges (2 to 6 given, 0 to 1 for a channel given none), and setting one sets the channel of
// the model the creature is drawn with.
TEST_F(GameAnimationWorldTest, AHubCreaturesControlsAreItsModelsDeformChannelsFromItsDescription)
{
    constexpr uint32_t kInstance = 0xABCD, kGroup = 0x40626000u;
    ModelBuilder model = Creature();
    FakeCreatureModelLoader loader;
    loader.Add({kInstance, kCreatureModelResourceType, kGroup}, model.Description());
    KernelTest::FakePropertyManager properties;
    auto* description = new cPropertyList;
    // The description has the model's instance and group and differs in type alone, which is how
    // the one is found from the other.
    description->SetResourceKey({kInstance, kPropertyListTypeId, kGroup});
    LineScript::Parser* parser = LineScript::CreateParser();
    parser->AddRef();
    // Two channel ids are given but only one pair of ranges, 2 and 6. Channel 0 takes that pair,
    // and channel 1 is left to the default of 0 to 1.
    cPropertyTextReader(false, &properties)
        .ReadText("prop uint32s deformChannelIds 0x68945B85 7\nprop floats deformChannelRanges 2 6\n", *parser,
                  *description);
    parser->Release();
    properties.Add(description);
    MakeHub();
    ASSERT_NE(CreatureFactorySlot(), nullptr);
    ICreatureAnimTracks* creature = CreatureFactorySlot()->CreateCreature(kInstance, kGroup, nullptr, nullptr, 1.0f);
    ASSERT_NE(creature, nullptr);
    float range[2] = {0, 0};
    ASSERT_TRUE(creature->GetAnimationControlRange(0, range));
    EXPECT_EQ(range[0], 2.0f);
    EXPECT_EQ(range[1], 6.0f);
    ASSERT_TRUE(creature->GetAnimationControlRange(1, range));
    EXPECT_EQ(range[0], 0.0f);
    EXPECT_EQ(range[1], 1.0f);
    // There are two channels, so index 2 is the first past the end and is refused.
    EXPECT_FALSE(creature->GetAnimationControlRange(2, range));
    // The value lies inside 2 to 6 and is expected in the model as it is. Scaled to the range it
    // would have arrived as (2.6 - 2) / 4 = 0.15.
    EXPECT_TRUE(creature->SetAnimationControl(0, 2.6f));

    std::vector<ModelHandle> handles;
    mHub->GetModelWorld()->GetModels(handles, ModelFilter{});
    const std::vector<ModelMorphChannel>* channels = nullptr;
    // The creature does not tell which model it is drawn with, so the model is picked out by its
    // two morph channels; another model with two would make this choice unclear.
    for (ModelHandle handle : handles)
        if (mHub->GetModelWorld()->GetMorphChannelCount(handle) == 2)
            channels = mHub->GetModelWorld()->GetMorphChannels(handle);
    ASSERT_NE(channels, nullptr) << "the creature's model";
    EXPECT_TRUE((*channels)[0].set);
    EXPECT_EQ((*channels)[0].mode, 3);
    EXPECT_FLOAT_EQ((*channels)[0].value, 2.6f);
    EXPECT_EQ((*channels)[0].weight, 1.0f);
    // The second channel was never set, so setting one control must not mark its neighbour.
    EXPECT_FALSE((*channels)[1].set);
    auto* animated = static_cast<cAnimatedCreature*>(creature);
    // The world lets go of the creature first, while the test's reference keeps the pointer valid
    // for the call; the Release after it gives that reference up.
    World()->DestroyCreature(animated);
    animated->Release();
}
