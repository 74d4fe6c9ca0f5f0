/*
 * Follows a model world from creation to its last reference: what it reads at the start, which
 * messages it listens to, how its grid is set up and what happens to models when the world or
 * their description changes. Worlds are made through the fixture's manager, which holds a
 * reference until DestroyWorld. Descriptions are registered with the fake property manager before
 * models are created from them, and the recording loader's call list shows which meshes were
 * requested.
 */
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"

namespace {

using namespace ModelWorldTest;

class ModelWorldLifecycleTest : public Fixture
{
};

TEST_F(ModelWorldLifecycleTest, MissingConfigurationFallsBackToDefaults)
{
    cModelWorld* world = MakeWorld();
    EXPECT_TRUE(world->GetPulseCurve().empty());
    EXPECT_TRUE(world->GetKindColours().empty());
    EXPECT_FLOAT_EQ(world->GetPulsePeriod(), 2.0f);
    // Starts at a value that neither pass should give, so a call that leaves the output untouched
    // fails. Pass 0 defaults to viewer 0, pass 1 to none (-1).
    int32_t viewer = -5;
    world->GetPassViewer(0, &viewer, nullptr);
    EXPECT_EQ(viewer, 0);
    world->GetPassViewer(1, &viewer, nullptr);
    EXPECT_EQ(viewer, -1);
}

TEST_F(ModelWorldLifecycleTest, ConfigurationListIsRead)
{
    auto* config = new cPropertyList;
    config->SetResourceKey({cModelWorld::kConfigInstance, kPropertyListTypeId, cModelWorld::kConfigGroup});
    const float curve[3] = {0.0f, 0.5f, 1.0f};
    cPropertyList::SetArrayFloat(config, 0x04C08536, 3, curve);
    config->SetProperty(0x04C08537, ZoVariant(4.5f));
    // Registered before the world is made. The values are checked without an update in between, so
    // they have to be in place once the world exists.
    mProperties.Add(config);
    cModelWorld* world = MakeWorld();
    EXPECT_EQ(world->GetPulseCurve(), std::vector<float>(curve, curve + 3));
    EXPECT_FLOAT_EQ(world->GetPulsePeriod(), 4.5f);
}

TEST_F(ModelWorldLifecycleTest, LiveWorldListensToItsTwoMessages)
{
    Zo::Messaging::MessageServer server;
    Zo::Messaging::MessageServer* previous = GetMessageManager();
    // The world has to find this server when it is created, so it is installed first. It lives on
    // the stack, which is why the previous one is put back before the test returns.
    SetMessageManager(&server);
    ASSERT_NE(MakeWorld(4), nullptr);
    EXPECT_EQ(server.GetHandlerCount(cModelWorld::kResourceChangedMessage), 1u);
    EXPECT_EQ(server.GetHandlerCount(cModelWorld::kLightingChangedMessage), 1u);
    mManager->DestroyWorld(4);
    EXPECT_EQ(server.GetHandlerCount(cModelWorld::kResourceChangedMessage), 0u);
    EXPECT_EQ(server.GetHandlerCount(cModelWorld::kLightingChangedMessage), 0u);
    // Released without Shutdown (the manager's destructor): it leaves the server too.
    auto* manager = new cModelWorldManager;
    manager->AddRef();
    ASSERT_NE(manager->CreateWorld(5, "released", false), nullptr);
    EXPECT_EQ(server.GetHandlerCount(cModelWorld::kLightingChangedMessage), 1u);
    // This drops the only reference taken above, so the manager's destructor has to let go of
    // world 5 by itself.
    manager->Release();
    EXPECT_EQ(server.GetHandlerCount(cModelWorld::kLightingChangedMessage), 0u);
    SetMessageManager(previous);
}

TEST_F(ModelWorldLifecycleTest, UnknownMessagesAreRefused)
{
    cModelWorld* world = MakeWorld();
    EXPECT_FALSE(world->HandleMessage(0x12345678, nullptr));
    // The lighting message is accepted with a null payload: its id alone is enough for the
    // handler.
    EXPECT_TRUE(world->HandleMessage(cModelWorld::kLightingChangedMessage, nullptr));
}

TEST_F(ModelWorldLifecycleTest, ZeroCellSizeAsksForTheFinestGrid)
{
    // A cube of 512 with cell sizes 0 and 1e10: from one cell (level 0) down to the finest
    // level asked (7), which the grid caps at its deepest (6): 7 levels; the cell counts never
    // overflow.
    cModelWorld* world = MakeWorld();
    const float box[6] = {-256, -256, -256, 256, 256, 256};
    world->SetupSpatialIndex(box, 0.0f, 1e10f);
    EXPECT_EQ(world->GetGrid().GetLevelCount(), 7);
}

TEST_F(ModelWorldLifecycleTest, EmptyBoxLeavesTheGridEmpty)
{
    cModelWorld* world = MakeWorld();
    // A valid box first, so that the later level count of 0 shows an existing grid being removed
    // and not one that was never built.
    const float box[6] = {0, 0, 0, 1000, 100, 100};
    world->SetupSpatialIndex(box, 10.0f, 500.0f);
    EXPECT_GT(world->GetGrid().GetLevelCount(), 0);
    // Empty because the minimum x of 1 lies above the maximum of -1.
    const float empty[6] = {1, 0, 0, -1, 0, 0};
    world->SetupSpatialIndex(empty, 10.0f, 500.0f);
    EXPECT_EQ(world->GetGrid().GetLevelCount(), 0);
    // Queries then scan the scene list.
    Describe(100);
    // The description has no mesh key, and the model is picked without any update, by the default
    // radius of 1.
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    const float start[3] = {-5, 0, 0};
    const float end[3] = {5, 0, 0};
    float t = -1;
    EXPECT_EQ(world->PickRay(start, end, &t, ModelFilter()), handle);
    EXPECT_FLOAT_EQ(t, 0.4f); // radius 1 around the origin: hit at x = -1
    world->DestroyModel(handle, false);
}

TEST_F(ModelWorldLifecycleTest, PickLevelsSphereThenBox)
{
    cModelWorld* world = MakeWorld();
    Describe(100);
    const ModelHandle handle = world->CreateModel(100, kModels, kCreatePlacementOnly);
    ModelRecord* record = world->GetModel(handle);
    record->radius = 2.0f; // the box stays (-1, -1, -1)..(1, 1, 1)
    struct Case
    {
        float y;
        uint8_t level;
        float scale;
        bool hit;
        float t;
    } cases[] = {
        // Sphere of radius 2 at the origin: t = (50 - sqrt(175)) / 100 for y = 1.5.
        {1.5f, 0, 1.0f, true, 0.36771243f},
        {1.5f, 1, 1.0f, false, 0.0f}, // above the box
        {0.5f, 1, 1.0f, true, 0.4f},  // the box's face at x = -1
        {1.5f, 1, 2.0f, true, 0.3f},  // scale 2: the face at x = -2
        {1.5f, 4, 2.0f, true, 0.3f},  // no mesh tree: the box decides
    };
    for (const Case& c : cases) {
        // The cases share one record, so each sets its scale anew. Scale 2 doubles the box to ±2,
        // which is why y = 1.5 misses at scale 1 and hits here.
        record->transform.SetScale(c.scale);
        const float start[3] = {-5, c.y, 0};
        const float end[3] = {5, c.y, 0};
        ModelFilter filter;
        filter.level = c.level;
        float t = -1;
        EXPECT_EQ(world->PickRay(start, end, &t, filter), c.hit ? handle : kNoModel) << c.y << " " << int(c.level);
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-6f) << c.y << " " << int(c.level);
        }
    }
    world->DestroyModel(handle, false);
}

TEST_F(ModelWorldLifecycleTest, NeverEnabledWorldUpdatesOnlyItsLoader)
{
    // Set before the model is created, so that its mesh is queued and still pending after
    // CreateModel. The fixture's TearDown removes the setting again.
    SetAsync(true);
    cModelWorld* world = MakeWorld();
    SetLodKeys(Describe(100), {{0, 10}});
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    EXPECT_EQ(world->GetPendingLoadCount(), 1);
    EXPECT_EQ(world->GetModel(handle)->state & kModelLoaded, 0u);
    world->Update(0.1f, 0.1f);
    world->Update(0.1f, 0.1f); // start, then completion
    EXPECT_NE(world->GetModel(handle)->state & kModelLoaded, 0u);
    // Loading has finished by now, yet no model was updated: a disabled world serves its loader
    // and skips its models.
    EXPECT_EQ(world->GetUpdatedModelCount(), 0);
    world->SetEnabled(true);
    world->Update(0.1f, 0.1f);
    EXPECT_EQ(world->GetUpdatedModelCount(), 1);
    world->DestroyModel(handle, false);
}

TEST_F(ModelWorldLifecycleTest, OrphansKeepTheWorldUntilTheLastIsDestroyed)
{
    cModelWorld* world = MakeWorld(5);
    Describe(100);
    const ModelHandle a = world->CreateModel(100, kModels, 0);
    const ModelHandle b = world->CreateModel(100, kModels, kCreateDetached);
    // Our own reference lets the test look into the world after the manager has dropped its one.
    world->AddRef();
    mManager->DestroyWorld(5);
    // The detached model counts as an orphan just like the one in the scene. From here each
    // DestroyModel gives back one reference: 3, 2, then 1, which is ours.
    EXPECT_EQ(world->GetRefCount(), 3); // ours and one per orphan
    EXPECT_EQ(world->GetModel(a)->description, nullptr); // resources released
    EXPECT_EQ(world->GetModel(a)->creationFlags, kCreateResourcesReleased);
    world->DestroyModel(a, false);
    EXPECT_EQ(world->GetRefCount(), 2);
    // The count is not tied to this world, so only the difference is compared.
    const uint32_t before = ModelRecords::ModelsInUse();
    world->DestroyModel(b, false);
    EXPECT_EQ(ModelRecords::ModelsInUse(), before - 1);
    EXPECT_EQ(world->Release(), 0); // the last reference deletes it
}

TEST_F(ModelWorldLifecycleTest, ChangedDescriptionRebuildsItsModels)
{
    cModelWorld* world = MakeWorld();
    cPropertyList* parent = Describe(300);
    cPropertyList* child = Describe(100);
    // Model 100 has no mesh key of its own and sees the parent's through this link. A change to
    // 300 therefore has to reach models built from 100 as well, while 200 stays out of it.
    child->SetParent(parent);
    Describe(200);
    const ModelHandle usesParent = world->CreateModel(100, kModels, 0);
    const ModelHandle detached = world->CreateModel(300, kModels, kCreateDetached);
    const ModelHandle other = world->CreateModel(200, kModels, 0);
    EXPECT_EQ(world->GetLODCount(usesParent), 0);
    // The parent gains a mesh key; the message names the parent.
    SetLodKeys(parent, {{0, 20}});
    auto* message = new OV::MessageBasicRC(cModelWorld::kResourceChangedMessage, 3);
    message->AddRef();
    // The payload order is type, group, instance, unlike a resource key, which starts with the
    // instance.
    message->SetUInt32(0, kPropertyListTypeId);
    message->SetUInt32(1, kModels);
    message->SetUInt32(2, 300);
    // Cleared so that only loads caused by the message are counted: mesh 20 once for the child's
    // model and once for the detached one.
    LoadCalls().clear();
    EXPECT_TRUE(world->HandleMessage(cModelWorld::kResourceChangedMessage, message));
    message->Release();
    EXPECT_EQ(world->GetLODCount(usesParent), 1);
    EXPECT_EQ(world->GetLODCount(detached), 1);
    EXPECT_EQ(world->GetLODCount(other), 0);
    EXPECT_EQ(LoadCalls().size(), 2u);
    for (ModelHandle h : {usesParent, detached, other})
        world->DestroyModel(h, false);
}

} // namespace
