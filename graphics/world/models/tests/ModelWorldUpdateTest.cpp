/*
 * Drives cModelWorld::Update step by step and checks what each call passes on: moves and
 * visibility to listeners and the grid, placements to group members and lighting records, time to
 * the pulse colour, frame numbers to the unseen factor, and camera distance to effects. Recording
 * objects log the calls they receive, and tests clear or compare those logs between updates. Much
 * of the input is process-wide state, which the fixture resets after each test.
 */
#include "graphics/world/models/tests/ModelWorldTestSupport.h"
#include "graphics/world/models/tests/RecordingNeighbours.h"

#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"

#include <string>

namespace {

using namespace ModelWorldTest;

constexpr uint32_t kPulseCurve = 0x04C08536;
constexpr uint32_t kPulsePeriod = 0x04C08537;

class RecordingListener final : public IModelListener
{
public:
    // Additions and removals are left out of the log, so the expected lists hold just moves and
    // visibility changes.
    void ModelAdded(ModelHandle) override {}
    void ModelRemoved(ModelHandle) override {}
    void ModelMoved(ModelHandle) override { log.push_back("moved"); }
    void ModelVisibilityChanged(ModelHandle, bool visible) override
    {
        log.push_back(visible ? "shown" : "hidden");
    }
    std::vector<std::string> log;
};

class ModelWorldUpdateTest : public Fixture
{
protected:
    void TearDown() override
    {
        // The frame counter and app properties outlast the world, so a later test would start with
        // these values if they were not reset.
        tz::graphics::link::FrameCounter() = 0;
        AppPropertyList().RemoveProperty(kPulseCurve);
        AppPropertyList().RemoveProperty(kPulsePeriod);
        AppPropertyList().SetFloat(39, 0.0f);
        Fixture::TearDown();
    }
};

TEST_F(ModelWorldUpdateTest, OnlyARealMoveIsReportedAndReachesTheGrid)
{
    RecordingListener listener;
    mManager->AddListener(&listener);
    cModelWorld* world = MakeWorld();
    world->SetEnabled(true);
    const float bounds[6] = {-100, -100, -100, 100, 100, 100};
    world->SetupSpatialIndex(bounds, 1, 50);
    SetLodKeys(Describe(100), {{0, 2}});
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    ModelRecord* record = world->GetModel(handle);
    world->Update(0, 0);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"moved"})) << "a new model has moved once";
    EXPECT_EQ(world->GetGrid().GetObjectCount(), 1);

    listener.log.clear();
    Transform same;
    same.Copy(record->transform);
    // Writing an equal transform must not count as a move. If the mere assignment counted, the log
    // would hold three entries.
    for (int frame = 0; frame < 3; ++frame) {
        record->transform.Assign(same);
        world->Update(0, 0);
    }
    EXPECT_TRUE(listener.log.empty());

    const float there[3] = {50, 0, 0};
    same.SetPosition(there);
    record->transform.Assign(same);
    // Move and hiding fall into the same update, and the listener has to hear of the move first.
    record->state &= ~kModelVisible;
    world->Update(0, 0);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"moved", "hidden"}));
    std::vector<ModelHandle> found;
    ModelFilter filter;
    // The model is hidden by now, so without flag 0x4 the query would drop it even if the grid had
    // the new position.
    filter.flags = 0x4;
    const float box[6] = {45, -5, -5, 55, 5, 5};
    AppPropertyList().SetInt32(11, 2);
    EXPECT_TRUE(world->QueryBox(box, found, filter)) << "the grid follows the move";
    AppPropertyList().SetInt32(11, 0);
    world->DestroyModel(handle, false);
    // The listener lives on the stack while the manager lasts until TearDown, so it has to be
    // taken off here.
    mManager->RemoveListener(&listener);
}

TEST_F(ModelWorldUpdateTest, GroupMembersAndLightingRecordsFollowTheirModels)
{
    RecordingLighting lighting;
    lighting.giveRecords = true;
    cModelWorld* world = MakeWorld();
    world->SetPassObject(&lighting, 0, true);
    world->SetEnabled(true);
    SetLodKeys(Describe(100), {{0, 2}});
    const ModelHandle member = world->CreateModel(100, kModels, 0);
    const float offset[3] = {3, 0, 0};
    world->GetModel(member)->transform.SetPosition(offset);
    // Grouped after it was placed, the member keeps its x = 3 as an offset from the group, which
    // starts at the origin. Moving the group to 10 then puts the member at 13.
    const ModelHandle group = world->CreateModelGroup(1, &member);
    world->Update(0, 0);
    EXPECT_EQ(lighting.records, (std::vector<std::string>{"acquire 3"}));
    const float there[3] = {10, 0, 0};
    world->GetGroup(group)->transform.SetPosition(there);
    world->Update(0, 0);
    EXPECT_FLOAT_EQ(world->GetModel(member)->transform.mPosition[0], 13) << "group position + member offset";
    world->Update(0, 0); // the same placement again: no move
    EXPECT_EQ(lighting.records, (std::vector<std::string>{"acquire 3", "move 13"}));
    // Besides testing the release, this detaches the local lighting object before it goes out of
    // scope; the world itself lives on until TearDown.
    world->SetPassObject(nullptr, 0, true); // the records go back to the old object
    EXPECT_EQ(lighting.records.back(), "release");
    EXPECT_EQ(world->GetModel(member)->lighting, nullptr);
    world->DestroyModel(group, true);
    world->DestroyModel(member, false);
}

TEST_F(ModelWorldUpdateTest, ColourCycleRepeatsItsLastTwoSegments)
{
    const struct
    {
        std::vector<float> curve;
        std::vector<float> values; // v after each step of 0.5
    } cases[] = {
        {{0, 1, 0}, {0.5f, 1, 0.5f, 0, 0.5f, 1, 0.5f, 0}},
        {{0, 1, 0, 1, 0}, {1, 0, 1, 0, 1, 0}}, // wraps to half the period
        {{0.25f}, {0.25f, 0.25f}},
    };
    // With period 2, three samples make two segments of 1 second, so the whole curve repeats. Five
    // samples make four segments of 0.5: at time 2 the cycle returns to 1, not 0, and replays the
    // last two. A single sample stays constant.
    for (const auto& c : cases) {
        cPropertyList::SetArrayFloat(&AppPropertyList(), kPulseCurve, uint32_t(c.curve.size()), c.curve.data());
        AppPropertyList().SetProperty(kPulsePeriod, ZoVariant(2.0f));
        cModelWorld* world = MakeWorld();
        world->SetEnabled(true);
        std::vector<float> seen;
        for (size_t i = 0; i < c.values.size(); ++i) {
            world->Update(0, 0.5f);
            // The colour channel holds 1 + v. Values such as 1.25 and 1.5 are exact in binary, so
            // the lists can be compared without a tolerance.
            seen.push_back(world->GetPulseColour()[0] - 1.0f);
            EXPECT_EQ(world->GetPulseColour()[3], 1.0f);
        }
        EXPECT_EQ(seen, c.values) << c.curve.size() << " samples";
        // Frees id 1 for the next case, whose new world starts its cycle from zero with the new
        // curve.
        mManager->DestroyWorld(1);
    }
}

TEST_F(ModelWorldUpdateTest, UnseenFactorGrowsAfterFourFramesAndStopsAtOne)
{
    cModelWorld* world = MakeWorld();
    world->SetEnabled(true);
    SetLodKeys(Describe(100), {{0, 2}});
    const ModelHandle handle = world->CreateModel(100, kModels, kCreateDetached);
    tz::graphics::link::FrameCounter() = 100;
    world->SetModelInScene(handle, true);
    world->Update(0, 0); // entering the scene counts as seen
    const struct
    {
        uint32_t frame;
        float factor;
    } cases[] = {{102, 0.0f}, {105, 0.033333335f}, {134, 1.0f}, {500, 1.0f}};
    // The model was last seen at frame 100. The expected factors follow (frames unseen - 4) / 30,
    // held between 0 and 1: frame 102 gives 0, 105 gives 1/30, 134 gives 30/30, and 500 stays at
    // 1.
    for (const auto& c : cases) {
        tz::graphics::link::FrameCounter() = c.frame;
        world->Update(0, 0);
        EXPECT_EQ(world->GetModel(handle)->unseenFactor, c.factor) << "frame " << c.frame;
    }
    world->DestroyModel(handle, false);
}

TEST_F(ModelWorldUpdateTest, EffectsStopOutOfRangeUnlessTheRangeIsZero)
{
    RecordingEffects effects;
    cModelWorld* world = MakeWorld();
    world->SetEnabled(true);
    cPropertyList* description = Describe(100);
    const Zo::ResourceKey keys[1] = {{4, 0, 0}};
    cPropertyList::SetArrayKey(description, 0x02A907B5, 1, keys);
    const ModelHandle unlimited = world->CreateModel(100, kModels, 0);
    const ModelHandle limited = world->CreateModel(100, kModels, 0);
    // The other model keeps its range of 0, which means no limit, so the huge distance set below
    // puts only this one out of range.
    world->SetEffectRange(limited, 10.0f);
    AppPropertyList().SetFloat(39, 1.0f);
    for (ModelHandle handle : {unlimited, limited})
        world->GetModel(handle)->cameraDistance = 1e6f;
    world->Update(0, 0);
    // The first update settles both models and may log effect calls. Clearing them leaves just
    // what the second one adds, which must be nothing.
    effects.log.clear();
    world->Update(0, 0);
    EXPECT_TRUE(effects.log.empty()) << "nothing changes while the range stays";
    EXPECT_NE(world->GetModel(unlimited)->state & kModelEffectsInRange, 0u);
    EXPECT_EQ(world->GetModel(limited)->state & kModelEffectsInRange, 0u);

    world->GetModel(limited)->cameraDistance = 5.0f;
    world->GetModel(unlimited)->state &= ~kModelVisible;
    world->Update(0, 0);
    // Both models use effect 4, so the action tells them apart: the unlimited one is hidden with
    // its model, and the limited one starts because 5 is within its range of 10.
    EXPECT_EQ(effects.log, (std::vector<std::string>{"effect 4 hide 1", "effect 4 start 1"}));
    world->DestroyModel(unlimited, false);
    world->DestroyModel(limited, false);
}

} // namespace
