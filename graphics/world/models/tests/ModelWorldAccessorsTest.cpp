// The world's small accessors: pass records, settings, overrides, components and helpers.
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

#include "graphics/mesh/instance/tests/InstanceTestSupport.h"

namespace {

using namespace ModelWorldTest;

class ModelWorldAccessorsTest : public Fixture
{
};

// Logs each switch as text, so a test can check both the direction and the immediate flag. QueryA
// says yes to mAnswer alone; QueryB is not overridden and keeps the answer of the base.
class cCountingComponent final : public IModelComponent
{
public:
    void Activate(bool immediate) override { mCalls.push_back(immediate ? "on now" : "on"); }
    void Deactivate(bool immediate) override { mCalls.push_back(immediate ? "off now" : "off"); }
    bool QueryA(intptr_t a, intptr_t, intptr_t) override { return a == mAnswer; }
    std::vector<std::string> mCalls;
    intptr_t mAnswer = 7;
};

// Counts references without deleting itself at zero, so it can live on the stack and its count can
// still be read after the last Release.
class cCountedOwner final : public Zo::COM::IRefCount
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    int32_t mRefs = 0;
};

// An unset pass mode reads as -1. Pass 1 goes from -1 to 0 when it gets targets, while pass 2, set
// to mode 3 beforehand, keeps 3. GetPassMode returns the pass's value as well as writing it, and
// accepts null for the value pointer.
TEST_F(ModelWorldAccessorsTest, SettingTargetsTurnsAnUnsetModeIntoZeroAndKeepsASetOne)
{
    cModelWorld* world = MakeWorld();
    const int32_t colour[2] = {3, 4}, depth[2] = {5, 6};
    // The 99s are no result the test expects, so a call that failed to write would show up.
    int32_t mode = 99, value = 99;
    world->GetPassMode(1, &mode, &value);
    EXPECT_EQ(mode, -1);
    world->SetPassTargets(1, colour, depth);
    world->GetPassMode(1, &mode, nullptr);
    EXPECT_EQ(mode, 0);
    world->SetPassMode(2, 3, 11);
    world->SetPassTargets(2, colour, depth);
    EXPECT_EQ(world->GetPassMode(2, &mode, nullptr), 11);
    EXPECT_EQ(mode, 3);
    int32_t c[2] = {}, d[2] = {};
    world->GetPassTargets(2, c, d);
    EXPECT_EQ(c[0], 3);
    EXPECT_EQ(c[1], 4);
    EXPECT_EQ(d[0], 5);
    EXPECT_EQ(d[1], 6);
    // A pass outside the records changes nothing and reads none.
    world->SetPassMode(cModelWorld::kPassCount, 1, 1);
    // kPassCount is the first index past the records. The read still writes a mode, the unset -1,
    // instead of leaving the 0 or 3 of an earlier call.
    EXPECT_EQ(world->GetPassMode(cModelWorld::kPassCount, &mode, &value), 0);
    EXPECT_EQ(mode, -1);
}

// Runs the same calls on the null handle and on the handle of a destroyed model. Setters must do
// nothing, and getters must give zero, null or false.
TEST_F(ModelWorldAccessorsTest, ANullOrStaleModelChangesAndWritesNothing)
{
    cModelWorld* world = MakeWorld();
    SetLodKeys(Describe(100), {{0, 10}});
    const ModelHandle stale = world->CreateModel(100, kModels, 0);
    world->DestroyModel(stale, false);
    for (ModelHandle handle : {kNoModel, stale}) {
        world->SetModelFloatSetting(handle, 2.0f);
        world->SetModelWordSetting(handle, 5);
        world->SetIndexOverride(handle, 3);
        world->SetSpeedOverride(handle, 1.0f);
        world->SetComponentsActive(handle, true, 0, 0);
        EXPECT_EQ(world->GetModelFloatSetting(handle), 0.0f);
        EXPECT_EQ(world->GetModelWordSetting(handle), 0u);
        EXPECT_EQ(world->GetMeshInstanceCount(handle), 0);
        EXPECT_EQ(world->GetModelComponentList(handle), nullptr);
        EXPECT_FALSE(world->ComponentQueryA(handle, 7, 0, 0, 0));
        EXPECT_EQ(world->GetModelRadius(handle), 0.0f);
        std::vector<cMeshData*> meshes;
        EXPECT_EQ(world->UpdateModelMeshes(handle, meshes), 0);
        EXPECT_TRUE(meshes.empty());
        EXPECT_EQ(world->DispatchModelMesh(handle, nullptr), 0);
        // The forwarding accessors.
        int calls = 0;
        EXPECT_FALSE(world->SetModelCallback(handle, [](ModelHandle, void* c) { ++*static_cast<int*>(c); }, &calls));
        EXPECT_EQ(calls, 0);
        // The 9s show that a failing call still clears its outputs to 0, so a caller that ignores
        // the result does not read leftovers. The times further down are checked in the same way.
        uint32_t first = 9, second = 9;
        EXPECT_FALSE(world->GetModelResourceInfo(handle, &first, &second));
        EXPECT_EQ(first, 0u);
        EXPECT_EQ(second, 0u);
        EXPECT_EQ(world->GetAnimationCount(handle), 0);
        world->SetAnimationTime(handle, 0, 1.0f, 0);
        world->SetAnimationTimeLooped(handle, 0, 1.0f, 0);
        float time = 9, length = 9;
        EXPECT_FALSE(world->GetAnimationTimes(handle, 0, &time, &length, 0));
        EXPECT_EQ(time, 0.0f);
        EXPECT_EQ(length, 0.0f);
        world->SetAnimationRates(handle, 1, nullptr);
        world->SetAnimationBlend(handle, 1, 2, 0, 3);
        world->SetAnimationTransform(handle, 0, Transform{});
        EXPECT_EQ(world->GetMeshEntry(handle, -1), nullptr);
        world->SetMeshTarget(handle, 1, 2);
        IResourceObject* resource = nullptr;
        cBoneOffsetHolder* holder = nullptr;
        EXPECT_FALSE(world->UpdateModelMesh(handle, meshes, resource, holder, Transform{}));
        TriangleInfo* info = nullptr;
        EXPECT_FALSE(world->FindModelPart(handle, 0, info, false));
        EXPECT_EQ(info, nullptr);
        cModelAnimationState* animation = nullptr;
        EXPECT_FALSE(world->CreateModelAnimation(animation, handle, 3));
        EXPECT_EQ(animation, nullptr);
    }
    // The record went back to its pool untouched by the calls above.
    EXPECT_EQ(ModelRecords::ModelsInUse(), 0u);
}

// Slots 0 and 2 are filled and slot 1 is empty, so the count is 1: it stops at the first gap and
// is not the number of filled slots. Code that walks the meshes by this count does not reach slot
// 2.
TEST_F(ModelWorldAccessorsTest, MeshInstancesCountUpToTheFirstEmptySlot)
{
    cModelWorld* world = MakeWorld();
    SetLodKeys(Describe(100), {{0, 10}});
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    ModelRecord* record = world->GetModel(handle);
    ASSERT_NE(record->meshes[0], nullptr);
    auto* extra = new cModelInstance;
    extra->AddRef();
    record->meshes[2] = extra; // the world lets go of it with the model
    EXPECT_EQ(world->GetMeshInstanceCount(handle), 1);
    world->DestroyModel(handle, false);
}

// While an index is forced, the record holds that index and an empty array. Ending the override
// brings in the three floats of the description.
TEST_F(ModelWorldAccessorsTest, IndexOverrideThenReleaseKeepsTheDescriptionArray)
{
    cModelWorld* world = MakeWorld();
    cPropertyList* description = Describe(100);
    SetLodKeys(description, {{0, 10}});
    const float indices[3] = {0.5f, 1.5f, 2.5f};
    ASSERT_TRUE(cPropertyList::SetArrayFloat(description, cModelWorld::kIndexOverrideProperty, 3, indices));
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    ModelRecord* record = world->GetModel(handle);
    world->SetIndexOverride(handle, 5);
    EXPECT_NE(record->state & kModelIndexOverride, 0u);
    EXPECT_EQ(record->indexOverride, 5);
    EXPECT_TRUE(record->overrideArray.empty());
    // A value of -1 ends the override instead of storing an index: the state bit goes, and the
    // array is filled from kIndexOverrideProperty and marked as held.
    world->SetIndexOverride(handle, -1);
    EXPECT_EQ(record->state & kModelIndexOverride, 0u);
    EXPECT_TRUE(record->overrideArrayHeld);
    EXPECT_EQ(record->overrideArray, std::vector<float>(indices, indices + 3));
    world->DestroyModel(handle, false);
}

// A negative speed ends the override. The record then takes the description's value, or 0 when the
// description has none.
TEST_F(ModelWorldAccessorsTest, SpeedOverrideFallsBackToTheDescription)
{
    cModelWorld* world = MakeWorld();
    cPropertyList* description = Describe(100);
    SetLodKeys(description, {{0, 10}});
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    ModelRecord* record = world->GetModel(handle);
    world->SetSpeedOverride(handle, 2.5f);
    EXPECT_NE(record->state & kModelSpeedOverride, 0u);
    EXPECT_EQ(record->speedOverride, 2.5f);
    world->SetSpeedOverride(handle, -1.0f);
    EXPECT_EQ(record->state & kModelSpeedOverride, 0u);
    EXPECT_EQ(record->speedOverride, 0.0f);
    // The property is added after the model was created, and the next call with -1 picks it up:
    // the description is read at each such call, not once at creation. The override was already
    // off by then, so the fallback does not depend on one being active.
    description->SetProperty(cModelWorld::kSpeedOverrideProperty, ZoVariant(0.75f));
    world->SetSpeedOverride(handle, -1.0f);
    EXPECT_EQ(record->speedOverride, 0.75f);
    world->DestroyModel(handle, false);
}

// The wish to run is kept apart from the running itself. Out of range, a switch changes the active
// marks and calls no component; in range, the component is called too.
TEST_F(ModelWorldAccessorsTest, ComponentsSwitchOnlyWhileTheModelsComponentsRun)
{
    cModelWorld* world = MakeWorld();
    SetLodKeys(Describe(100), {{0, 10}});
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    ModelRecord* record = world->GetModel(handle);
    cCountingComponent a, b;
    // The fields are the id, the flag, the component and the active mark. The two records differ
    // in both id and flag, so the calls below can tell which of the two picked a record.
    record->components = {{1, 0, &a, false}, {2, 1, &b, false}};
    record->state &= ~uint32_t(kModelEffectsInRange);
    // The last argument is the id, and 0 addresses both records. With kModelEffectsInRange
    // cleared, both become active and a hears nothing.
    world->SetComponentsActive(handle, true, 0, 0);
    EXPECT_TRUE(a.mCalls.empty());
    EXPECT_TRUE(record->components[0].active && record->components[1].active);
    record->state |= kModelEffectsInRange;
    // With an id, only that id's record of flag 0.
    world->SetComponentsActive(handle, false, 1, 2);
    EXPECT_TRUE(b.mCalls.empty());
    world->SetComponentsActive(handle, false, 1, 1);
    EXPECT_EQ(a.mCalls, std::vector<std::string>{"off"});
    EXPECT_FALSE(record->components[0].active);
    // Both components answer to 7, so 8 finds no taker. QueryB gets a no because neither component
    // overrides it.
    EXPECT_TRUE(world->ComponentQueryA(handle, 7, 0, 0, 0));
    EXPECT_FALSE(world->ComponentQueryA(handle, 8, 0, 0, 0));
    EXPECT_FALSE(world->ComponentQueryB(handle, 7, 0, 0, 0));
    world->DestroyModel(handle, false);
}

// The world takes one reference on its owner and gives it back when the owner is replaced by null,
// so the count goes 0, 1, 0.
TEST_F(ModelWorldAccessorsTest, WorldSettingsAndOwner)
{
    cModelWorld* world = MakeWorld();
    world->SetWorldFlag(1);
    EXPECT_EQ(world->GetWorldFlag(), 1);
    world->SetWorldFloatA(2.0f);
    world->SetWorldFloatB(3.0f);
    EXPECT_EQ(world->GetWorldFloatA(), 2.0f);
    EXPECT_EQ(world->GetWorldFloatB(), 3.0f);
    EXPECT_TRUE(world->IsQueueEmpty(0));
    EXPECT_TRUE(world->IsQueueEmpty(3));
    cCountedOwner owner;
    world->SetWorldOwner(&owner);
    EXPECT_EQ(world->GetWorldOwner(), &owner);
    EXPECT_EQ(owner.mRefs, 1);
    world->SetWorldOwner(nullptr);
    EXPECT_EQ(owner.mRefs, 0);
}

TEST(ModelWorldHelpersTest, RunListsAndPredicates)
{
    // Runs start at 0, 3 and 4; the list ends at 6.
    const int32_t runs[] = {0, -1, -1, 7, 2, -1, 0x40000000, 5};
    // A run starts at an entry other than -1, and the search begins after the given index: from 0
    // it skips two -1 entries and stops at 3. From 4 it passes the -1 at 5 and meets the end mark
    // at 6, which gives kRunListEnd.
    EXPECT_EQ(ModelWorldHelpers::NextRunStart(runs, 0), 3);
    EXPECT_EQ(ModelWorldHelpers::NextRunStart(runs, 3), 4);
    EXPECT_EQ(ModelWorldHelpers::NextRunStart(runs, 4), ModelWorldHelpers::kRunListEnd);
    // The end mark stops the count before the limit of 8 does, so the 5 at index 7 is not counted.
    // In the second call the limit is exclusive: indices 1 to 3 hold one start, and the start at 4
    // is left out.
    EXPECT_EQ(ModelWorldHelpers::CountRuns(runs, 0, 8), 3);
    EXPECT_EQ(ModelWorldHelpers::CountRuns(runs, 1, 4), 1);
    const float box[6] = {0, 0, 0, 1, 1, 1};
    const float centre[3] = {2, 0.5f, 0.5f};
    // The nearest point of the box is (1, 0.5, 0.5), at distance 1 from the centre. Touching
    // exactly counts, so radius 1 passes and 0.99 fails.
    EXPECT_TRUE(ModelWorldHelpers::SphereTouchesBox(centre, 1.0f, box));
    EXPECT_FALSE(ModelWorldHelpers::SphereTouchesBox(centre, 0.99f, box));
    ModelRecord record;
    // A record without state bits is hidden, and a null record counts as inactive, so callers may
    // pass a failed lookup straight in.
    record.state = 0;
    EXPECT_TRUE(ModelWorldHelpers::IsModelHidden(&record));
    EXPECT_TRUE(ModelWorldHelpers::IsModelInactive(nullptr));
    record.state = kModelVisible | 0x10;
    EXPECT_FALSE(ModelWorldHelpers::IsModelHidden(&record));
    EXPECT_FALSE(ModelWorldHelpers::IsModelInactive(&record));
    ModelDrawEntry nearer, farther;
    nearer.distance = 1.0f, farther.distance = 2.0f;
    // True means that the first entry sorts before the second, so this comparison puts far entries
    // first, as blended drawing needs.
    EXPECT_TRUE(ModelWorldHelpers::CompareByDepth(farther, nearer));
    EXPECT_FALSE(ModelWorldHelpers::CompareByDepth(nearer, farther));
}

} // namespace

// Two levels are filled with different drawables to show that collecting meshes and dispatching a
// draw both stop at meshes[0], whatever the second level holds.
TEST_F(ModelWorldAccessorsTest, MeshOperationsReachTheFirstMeshInstanceOnly)
{
    cModelWorld* world = MakeWorld();
    SetLodKeys(Describe(100), {{0, 10}, {1, 12}});
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    ModelRecord* record = world->GetModel(handle);
    ASSERT_NE(record->meshes[1], nullptr);
    // The first level draws a custom drawable over two meshes, the second one over a third.
    cMeshData* first = instance_test::TriangleMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {{0, 3}});
    cMeshData* second = instance_test::TriangleMesh({0, 0, 1, 1, 0, 1, 0, 1, 1}, {}, {{0, 3}});
    cMeshData* other = instance_test::TriangleMesh({5, 5, 5, 6, 5, 5, 5, 6, 5}, {}, {{0, 3}});
    instance_test::DrawableFactory firstLevel, secondLevel;
    firstLevel.mMeshes = {first, second};
    secondLevel.mMeshes = {other};
    record->meshes[0]->SetCustomDrawable(&firstLevel, false);
    record->meshes[1]->SetCustomDrawable(&secondLevel, false);

    std::vector<cMeshData*> meshes;
    EXPECT_EQ(world->UpdateModelMeshes(handle, meshes), 2);
    EXPECT_EQ(meshes, (std::vector<cMeshData*>{first, second}));
    // One reference comes from creating the mesh and belongs to the test, the other comes with the
    // filled list. The caller has to release what it was handed, as the loop below does.
    EXPECT_EQ(first->GetRefCount(), 2); // the list holds one reference on each
    for (cMeshData* mesh : meshes)
        mesh->Release();

    int argument = 0;
    // The argument is passed on as it is: the drawable of the first level records the very same
    // pointer.
    world->DispatchModelMesh(handle, &argument);
    EXPECT_EQ(firstLevel.mLast->mDraws, (std::vector<void*>{&argument}));
    EXPECT_TRUE(secondLevel.mLast->mDraws.empty());
    world->DestroyModel(handle, false);
    // The test's own references go last, after the model and its instances are done with the
    // meshes.
    for (cMeshData* mesh : {first, second, other})
        mesh->Release();
}
