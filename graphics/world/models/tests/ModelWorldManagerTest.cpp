/*
 * Puts the manager of the model worlds through its bookkeeping: the map from id to world, tag
 * bits, the listener list, the debug pick, shutdown and creator registration. Tests work on the
 * fixture's mManager, except the last, which gets a manager from the registered creator. Reference
 * counts serve as evidence of who holds a world, so a test that reads a count after the manager
 * lets go takes a reference of its own first.
 */
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

#include "app/kernel/AppServiceTables.h"

namespace {

using namespace ModelWorldTest;

class ModelWorldManagerTest : public Fixture
{
};

TEST_F(ModelWorldManagerTest, SecondWorldUnderOneIdReplacesTheFirst)
{
    cModelWorld* first = MakeWorld(7);
    first->AddRef(); // our own, to read the count back
    ASSERT_EQ(first->GetRefCount(), 2);
    cModelWorld* second = MakeWorld(7);
    EXPECT_NE(first, second);
    EXPECT_EQ(mManager->GetWorld(7), second);
    EXPECT_EQ(first->GetRefCount(), 1); // the map's reference is gone
    EXPECT_EQ(second->GetRefCount(), 1);
    // Gives up the last reference, so first must not be used past here.
    first->Release();
}

TEST_F(ModelWorldManagerTest, UnknownIdsFindNothingAndDestroyNothing)
{
    cModelWorld* world = MakeWorld(1);
    EXPECT_EQ(mManager->GetWorld(2), nullptr);
    mManager->DestroyWorld(2);
    EXPECT_EQ(mManager->GetWorld(1), world);
    EXPECT_TRUE(world->IsLive());
}

TEST_F(ModelWorldManagerTest, TagBitsInCallOrderUpTo64)
{
    // The ids step by 7 (0x1000, 0x1007, 0x100E), so a bit taken from the id's value instead of
    // the order of calls would fail here.
    for (uint32_t i = 0; i < 64; ++i)
        ASSERT_EQ(mManager->GetTagBit(0x1000 + i * 7, "tag"), int32_t(i));
    // Bits 0 to 63 are taken. The refused id is not recorded either, so looking it up also gives
    // -1.
    EXPECT_EQ(mManager->GetTagBit(0xBEEF, "65th"), -1);
    EXPECT_EQ(mManager->FindTagBit(0xBEEF), -1);
    // A known id keeps its bit even with the table full: 0x1000 + 35 was the sixth request, hence
    // bit 5.
    EXPECT_EQ(mManager->GetTagBit(0x1000 + 5 * 7, "known"), 5);
    EXPECT_EQ(mManager->FindTagBit(0x1000 + 63 * 7), 63);
}

// Records removed handles in the order they are reported and ignores the other notifications.
struct CountingListener final : IModelListener
{
    void ModelAdded(ModelHandle) override {}
    void ModelRemoved(ModelHandle handle) override { removed.push_back(handle); }
    void ModelMoved(ModelHandle) override {}
    void ModelVisibilityChanged(ModelHandle, bool) override {}
    std::vector<ModelHandle> removed;
};

TEST_F(ModelWorldManagerTest, ListenerIsKeptOnce)
{
    CountingListener a;
    CountingListener b;
    EXPECT_TRUE(mManager->AddListener(&a));
    EXPECT_TRUE(mManager->AddListener(&b));
    // A duplicate is refused with false and leaves size and order alone, so a stays at index 0
    // until its removal moves b to the front.
    EXPECT_FALSE(mManager->AddListener(&a));
    ASSERT_EQ(mManager->GetListeners().size(), 2u);
    EXPECT_EQ(mManager->GetListeners()[0], &a);
    EXPECT_TRUE(mManager->RemoveListener(&a));
    EXPECT_FALSE(mManager->RemoveListener(&a));
    EXPECT_EQ(mManager->GetListeners().front(), &b);
}

TEST_F(ModelWorldManagerTest, DestroyedModelIsReportedToListeners)
{
    CountingListener listener;
    mManager->AddListener(&listener);
    cModelWorld* world = MakeWorld();
    Describe(100);
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    ASSERT_NE(handle, kNoModel);
    world->DestroyModel(handle, false);
    // The report has arrived by the time DestroyModel returns, once and with the handle
    // CreateModel gave out.
    ASSERT_EQ(listener.removed.size(), 1u);
    EXPECT_EQ(listener.removed[0], handle);
}

// Places a model described by instance (no meshes) at x along the axis, radius 1.
ModelHandle PlaceAt(cModelWorld* world, uint32_t instance, float x, uint32_t flags = 0)
{
    const ModelHandle handle = world->CreateModel(instance, kModels, flags);
    ModelRecord* record = world->GetModel(handle);
    const float position[3] = {x, 0, 0};
    // y and z stay 0, which puts the model on the line from x = 0 to 100 that the pick tests use.
    record->transform.SetPosition(position);
    return handle;
}

TEST_F(ModelWorldManagerTest, DebugPickWithoutPickableWorldChangesNothing)
{
    const float start[3] = {0, 0, 0};
    const float end[3] = {100, 0, 0};
    EXPECT_FALSE(mManager->DebugPickSegment(start, end));
    cModelWorld* world = MakeWorld();
    Describe(100);
    const ModelHandle handle = PlaceAt(world, 100, 10);
    // The model at x = 10 lies on the segment, so the pickable setting alone accounts for the
    // miss.
    world->SetPickable(false);
    EXPECT_FALSE(mManager->DebugPickSegment(start, end));
    EXPECT_EQ(world->GetModel(handle)->state & kModelDebugSelected, 0u);
    world->DestroyModel(handle, false);
}

TEST_F(ModelWorldManagerTest, DebugPickTogglesTheNearerOfTwoModels)
{
    // Two worlds, the farther model in the world asked first: the nearest over all worlds
    // is selected, never the farthest.
    cModelWorld* a = MakeWorld(1);
    cModelWorld* b = MakeWorld(2);
    Describe(100);
    const ModelHandle far = PlaceAt(a, 100, 50);
    const ModelHandle near = PlaceAt(b, 100, 20);
    // Created after the model at 50 in the same world, so the order of creation cannot decide
    // either. Of 50, 30, 20 and the placement at 10, the pick must settle on 20.
    const ModelHandle nearInA = PlaceAt(a, 100, 30);
    // Placement-only models are never picked.
    const ModelHandle placement = PlaceAt(b, 100, 10, kCreatePlacementOnly);
    const float start[3] = {0, 0, 0};
    const float end[3] = {100, 0, 0};
    EXPECT_TRUE(mManager->DebugPickSegment(start, end));
    EXPECT_EQ(b->GetModel(near)->state & kModelDebugSelected, kModelDebugSelected);
    EXPECT_EQ(a->GetModel(far)->state & kModelDebugSelected, 0u);
    EXPECT_EQ(a->GetModel(nearInA)->state & kModelDebugSelected, 0u);
    // The same segment hits the same model and clears its bit, yet the result is true again: it
    // tells of a hit, not of the new selection state.
    EXPECT_TRUE(mManager->DebugPickSegment(start, end));
    EXPECT_EQ(b->GetModel(near)->state & kModelDebugSelected, 0u); // toggled back
    EXPECT_EQ(b->GetModel(placement)->state & kModelDebugSelected, 0u);
    for (ModelHandle h : {far, nearInA})
        a->DestroyModel(h, false);
    for (ModelHandle h : {near, placement})
        b->DestroyModel(h, false);
}

TEST_F(ModelWorldManagerTest, ShutdownShutsWorldsDownAndKeepsTags)
{
    cModelWorld* world = MakeWorld(3);
    world->AddRef();
    mManager->SetActiveWorld(world);
    // One reference each for the id map, the active world slot and this test. Shutdown drops the
    // first two, and the third keeps the object readable afterwards.
    EXPECT_EQ(world->GetRefCount(), 3);
    mManager->GetTagBit(42, "tag");
    mManager->Shutdown();
    EXPECT_FALSE(world->IsLive());
    EXPECT_EQ(world->GetRefCount(), 1);
    EXPECT_EQ(mManager->GetWorld(3), nullptr);
    EXPECT_EQ(mManager->GetActiveWorld(), nullptr);
    EXPECT_EQ(mManager->FindTagBit(42), 0);
    world->Release();
}

TEST_F(ModelWorldManagerTest, GraphicsSystemCreatorMakesAManager)
{
    // The registration is shared beyond this test, so the creator found here is put back at the
    // end.
    const GraphicsManagerCreator before = FindGraphicsManagerCreator(eGraphicsManager::kModelWorld);
    RegisterModelWorldManager();
    const GraphicsManagerCreator creator = FindGraphicsManagerCreator(eGraphicsManager::kModelWorld);
    ASSERT_NE(creator, nullptr);
    IGraphicsManager* manager = creator();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(dynamic_cast<cModelWorldManager*>(manager), nullptr);
    EXPECT_TRUE(manager->Initialize());
    EXPECT_TRUE(manager->Shutdown());
    // A result of 0 shows that the creator handed over a single reference and that Initialize and
    // Shutdown left none behind.
    EXPECT_EQ(manager->Release(), 0);
    RegisterGraphicsManagerCreator(eGraphicsManager::kModelWorld, before);
}

} // namespace
