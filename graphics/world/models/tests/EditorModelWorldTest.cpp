/*
 * Checks cEditorModelWorld, through which an editor handles models of a cModelWorld as
 * EditorInstance objects. The tests change an instance, push the change with a call on the editor
 * world, and read the model record or its meshes to see what arrived. They also cover the global
 * model manager, painting materials by region, and the mesh and resource objects handed back to
 * the caller. Reference and use counts are followed to the end, so that each test shows who still
 * holds an object.
 */
#include "graphics/world/models/EditorModelWorld.h"

#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/world/models/tests/KeyedMaterialModels.h"
#include "graphics/mesh/instance/tests/InstanceTestSupport.h"

#include <optional>

namespace {

using namespace ModelWorldTest;

class EditorModelWorldTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        mWorld = MakeWorld();
        mWorld->SetEnabled(true);
        SetLodKeys(Describe(100), {{0, 2}});
        mEditor = new cEditorModelWorld(mWorld);
        // The fixture's own reference, given back in TearDown before the world beneath it goes.
        mEditor->AddRef();
    }
    void TearDown() override
    {
        mEditor->Release();
        Fixture::TearDown();
    }

    cModelWorld* mWorld = nullptr;
    cEditorModelWorld* mEditor = nullptr;
};

TEST_F(EditorModelWorldTest, AnInstanceIsAModelOfTheWorldUntilItsLastUse)
{
    EXPECT_EQ(mEditor->CreateInstance(999, kModels, 2), nullptr); // no such block
    EditorInstance* instance = mEditor->CreateInstance(100, kModels, 2);
    ASSERT_NE(instance, nullptr);
    // A new instance starts with one use, held by whoever created it.
    EXPECT_EQ(instance->mUseCount, 1);
    EXPECT_EQ(instance->mpOwner, mEditor);
    const ModelHandle handle = mEditor->GetModelOf(instance);
    ASSERT_NE(mWorld->GetModel(handle), nullptr);

    // The editor raises the count directly. Each FreeInstance then takes one use away, and the
    // model is destroyed only when the second call brings it to 0.
    ++instance->mUseCount;
    mEditor->FreeInstance(instance);
    EXPECT_NE(mWorld->GetModel(handle), nullptr);
    mEditor->FreeInstance(instance);
    EXPECT_EQ(mWorld->GetModel(handle), nullptr);
}

TEST_F(EditorModelWorldTest, TheEditorsTransformAndVisibilityReachTheRecordOnSync)
{
    EditorInstance* instance = mEditor->CreateInstance(100, kModels, 2);
    ASSERT_NE(instance, nullptr);
    ModelRecord* record = mWorld->GetModel(mEditor->GetModelOf(instance));
    const float position[3] = {1, 2, 3};
    instance->mTransform.SetPosition(position);
    instance->mFlags &= ~EditorInstance::kFlagVisible;
    // Writing the instance's fields does not touch the record; RefreshInstance carries them over.
    EXPECT_EQ(record->transform.mPosition[1], 0.0f);
    mEditor->RefreshInstance(instance);
    EXPECT_EQ(record->transform.mPosition[0], 1.0f);
    EXPECT_EQ(record->transform.mPosition[2], 3.0f);
    EXPECT_EQ(record->state & kModelVisible, 0u);

    Transform anchor;
    const float there[3] = {7, 0, 0};
    anchor.SetPosition(there);
    mEditor->SetInstanceAnchor(instance, &anchor, 0);
    // The anchor takes effect without a refresh, and it replaces the instance's own position
    // instead of adding to it: x is 7, not 1 + 7 = 8.
    EXPECT_EQ(record->transform.mPosition[0], 7.0f);
    mEditor->SetInstanceAnchor(instance, nullptr, 0);
    mEditor->FreeInstance(instance);
}

// The instance's colour is its model's colour and its brightness the colour's fourth channel,
// the opacity that the editor's animator fades (its fourth track). A knob shown on a neighbour,
// (0.8, 0.8, 0.8) at brightness 0.8, is (0.8, 0.8, 0.8, 0.8), drawn lit in it (the colour and
// colour-kind states, kind 7); white again, it is drawn as its model is (neither state), as is a
// white instance at brightness 1 from the start. A white body part at brightness 0, as its
// set-up leaves it, is (1, 1, 1, 0): fully transparent, not black.
TEST_F(EditorModelWorldTest, AnInstancesBrightnessIsItsOpacityAndAColourOtherThanWhiteIsDrawnLitInIt)
{
    EditorInstance* instance = mEditor->CreateInstance(100, kModels, 2);
    ASSERT_NE(instance, nullptr);
    ModelRecord* record = mWorld->GetModel(mEditor->GetModelOf(instance));
    const uint32_t states = kModelColour | kModelColourByKind;
    mEditor->RefreshInstance(instance);
    EXPECT_EQ(record->state & states, 0u);
    for (float& c : instance->mColor)
        c = 0.8f;
    instance->mBrightness = 0.8f;
    mEditor->RefreshInstance(instance);
    EXPECT_EQ(record->state & states, states);
    EXPECT_EQ(record->colourKind, 7u);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(record->colour[i], 0.8f) << i;
    for (float& c : instance->mColor)
        c = 1.0f;
    instance->mBrightness = 1.0f;
    mEditor->RefreshInstance(instance);
    EXPECT_EQ(record->state & states, 0u);
    EXPECT_EQ(record->colour[3], 1.0f);

    // The colour is still white, but an opacity below 1 alone is enough to switch the colour state
    // on.
    instance->mBrightness = 0.0f;
    mEditor->RefreshInstance(instance);
    EXPECT_EQ(record->state & kModelColour, kModelColour);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(record->colour[i], 1.0f) << i;
    EXPECT_EQ(record->colour[3], 0.0f);
    mEditor->FreeInstance(instance);
}

TEST_F(EditorModelWorldTest, TheStoredBoxIsTheRecordsBox)
{
    EditorInstance* instance = mEditor->CreateInstance(100, kModels, 2);
    ASSERT_NE(instance, nullptr);
    ModelRecord* record = mWorld->GetModel(mEditor->GetModelOf(instance));
    for (int i = 0; i < 3; ++i)
    {
        record->boundsMin[i] = -0.5f;
        record->boundsMax[i] = 0.25f;
    }
    float box[6];
    mEditor->GetStoredBounds(instance, box);
    // The box is laid out as the minimum corner and then the maximum, so index 0 is the lowest x
    // and index 5 the highest z.
    EXPECT_EQ(box[0], -0.5f);
    EXPECT_EQ(box[5], 0.25f);
    // Any nonzero value will do: the call has to clear the caller's variable through the pointer.
    uint32_t registration = 5;
    mEditor->Unregister(&registration);
    EXPECT_EQ(registration, 0u);
    mEditor->FreeInstance(instance);
}

TEST_F(EditorModelWorldTest, TheMakerIsPublishedWithTheManagerAndMakesTheWorldOfAnId)
{
    RegisterModelWorldManager();
    ASSERT_EQ(EditorModelWorldMakerSlot(), &MakeEditorModelWorld);
    // The manager is global, so the one in place is kept and put back at the end; otherwise later
    // tests would run with this fixture's.
    void* previous = GetModelManager();
    SetModelManager(nullptr);
    // The maker looks worlds up through the global manager and returns null when there is none.
    EXPECT_EQ(MakeEditorModelWorld(1), nullptr);
    SetModelManager(mManager);
    IEditorModelWorld* made = MakeEditorModelWorld(1);
    ASSERT_NE(made, nullptr);
    // Id 1 names the world the fixture made, so the new editor world wraps that one and does not
    // create another.
    EXPECT_EQ(static_cast<cEditorModelWorld*>(made)->GetWorld(), mWorld);
    made->Release();
    SetModelManager(previous);
}

TEST_F(EditorModelWorldTest, TagBitsAreTheManagersAndNoneWithoutOne)
{
    void* previous = GetModelManager();
    SetModelManager(mManager);
    // The first request for a tag assigns it a bit. Asking again, or asking the manager directly,
    // must give the same bit, and a different tag must get a different one.
    const int32_t first = mEditor->GetTagBit(0x31390732u);
    EXPECT_GE(first, 0);
    EXPECT_EQ(mEditor->GetTagBit(0x31390732u), first);
    EXPECT_EQ(mManager->FindTagBit(0x31390732u), first);
    EXPECT_NE(mEditor->GetTagBit(0x022FFF11u), first);
    SetModelManager(nullptr);
    // Without a manager there is nowhere to assign a bit, and -1 says so.
    EXPECT_EQ(mEditor->GetTagBit(0x900C6CDDu), -1);
    SetModelManager(previous);
}

// Adds a model whose materials carry keys, described as KeyedMaterialModels::kModel, for the tests
// that paint by region.
class EditorModelWorldPaintTest : public EditorModelWorldTest
{
protected:
    static constexpr uint32_t kHighKey = KeyedMaterialModels::kHighKey;

    void SetUp() override
    {
        EditorModelWorldTest::SetUp();
        // The optional delays construction until the base SetUp has run, since Describe needs the
        // fixture ready.
        mKeyed.emplace(Describe(KeyedMaterialModels::kModel));
    }
    void TearDown() override
    {
        // The keyed models go first, while the fixture they were described in still stands.
        mKeyed.reset();
        EditorModelWorldTest::TearDown();
    }
    // Gives the mesh instance at a level, or null while that level is not loaded. The instance
    // must still have a model in mWorld, as the record is not checked.
    cModelInstance* Mesh(EditorInstance* instance, int level)
    {
        return mWorld->GetModel(mEditor->GetModelOf(instance))->meshes[level];
    }
    // The caller owns the one reference, so a final Release that returns 0 proves that the world
    // has dropped its own.
    static cMaterialInfo* NewInfo()
    {
        auto* info = new cMaterialInfo;
        info->AddRef();
        return info;
    }

    std::optional<KeyedMaterialModels> mKeyed;
};

TEST_F(EditorModelWorldPaintTest, RegionsAreTheModelsMaterialKeysEachOnceAfterWhatIsThere)
{
    EditorInstance* instance = mEditor->CreateInstance(200, kModels, 2);
    ASSERT_NE(instance, nullptr);
    std::vector<int32_t> regions = {42};
    mEditor->GetPaintRegions(instance, regions);
    // The 42 already in the list stays in front. Key 4 appears once although two materials use it,
    // and the high key comes out as a signed number with the same bits.
    EXPECT_EQ(regions, (std::vector<int32_t>{42, 4, 0x9999, int32_t(kHighKey)}));

    // A model without keyed materials, and an instance of no world, list nothing.
    EditorInstance* plain = mEditor->CreateInstance(100, kModels, 2);
    ASSERT_NE(plain, nullptr);
    std::vector<int32_t> none;
    mEditor->GetPaintRegions(plain, none);
    EditorInstance stranger;
    mEditor->GetPaintRegions(&stranger, none);
    EXPECT_TRUE(none.empty());
    mEditor->FreeInstance(plain);
    mEditor->FreeInstance(instance);
}

TEST_F(EditorModelWorldPaintTest, ARegionsMaterialReachesTheMaterialsOfItsKeyOnEveryLevel)
{
    EditorInstance* instance = mEditor->CreateInstance(200, kModels, 2);
    ASSERT_NE(instance, nullptr);
    cMaterialInfo* shared = NewInfo();
    cMaterialInfo* high = NewInfo();
    cMaterialInfo* whole = NewInfo();
    mEditor->SetMaterialInfo(instance, shared, 4);
    mEditor->SetMaterialInfo(instance, high, int32_t(kHighKey));
    const ModelHandle handle = mEditor->GetModelOf(instance);
    for (int level = 0; level < 2; ++level)
    {
        cModelInstance* mesh = Mesh(instance, level);
        ASSERT_NE(mesh, nullptr);
        // Materials 0 and 3 share key 4, so one call fills both. The entries for keys not painted
        // stay null.
        EXPECT_EQ(mesh->materialInfos,
                  (std::vector<cMaterialInfo*>{shared, nullptr, nullptr, shared, high}))
            << "level " << level;
    }
    // A negative key word stays a key: the model-wide override is untouched until the
    // whole-model region is painted.
    EXPECT_EQ(mWorld->GetMaterialOverride(handle, -1), nullptr);
    // The whole-model region goes to the override at index -1 and leaves the keyed entries alone,
    // which is why material 1 is still null below.
    mEditor->SetMaterialInfo(instance, whole, cEditorModelWorld::kWholeModelRegion);
    EXPECT_EQ(mWorld->GetMaterialOverride(handle, -1), whole);
    EXPECT_EQ(Mesh(instance, 0)->materialInfos[1], nullptr);

    // Another instance's material goes nowhere; the world holds each info until the model goes.
    EditorInstance stranger;
    mEditor->SetMaterialInfo(&stranger, shared, 0x9999);
    EXPECT_EQ(Mesh(instance, 0)->materialInfos[2], nullptr);
    mEditor->FreeInstance(instance);
    // FreeInstance destroyed the model and with it the world's references, so the test's own are
    // the last.
    EXPECT_EQ(shared->Release(), 0);
    EXPECT_EQ(high->Release(), 0);
    EXPECT_EQ(whole->Release(), 0);
}

TEST_F(EditorModelWorldPaintTest, APaintBeforeTheBackgroundLoadFinishesIsNotLost)
{
    // Without a job manager, background loads wait in the world's queue.
    struct NoJobs
    {
        // The initialiser takes the job manager away and the destructor puts it back, even when a
        // failed ASSERT leaves the test early.
        IJobManager* mJobs = SetJobManager(nullptr);
        ~NoJobs() { SetJobManager(mJobs); }
    } noJobs;
    SetAsync(true);
    EditorInstance* instance = mEditor->CreateInstance(200, kModels, 2);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(Mesh(instance, 0), nullptr) << "the load is still queued";
    cMaterialInfo* info = NewInfo();
    mEditor->SetMaterialInfo(instance, info, 0x9999);
    // Nothing has updated the world since the check above, so SetMaterialInfo itself must have
    // finished the load before painting.
    ASSERT_NE(Mesh(instance, 0), nullptr);
    EXPECT_EQ(Mesh(instance, 0)->materialInfos[2], info);
    mEditor->FreeInstance(instance);

    EditorInstance* second = mEditor->CreateInstance(200, kModels, 2);
    ASSERT_NE(second, nullptr);
    std::vector<int32_t> regions;
    mEditor->GetPaintRegions(second, regions);
    // Asked for straight after creation, the list must already hold all three keys.
    EXPECT_EQ(regions.size(), 3u);
    mEditor->FreeInstance(second);
    EXPECT_EQ(info->Release(), 0);
}

} // namespace

TEST_F(EditorModelWorldTest, AnInstancesObjectsAreItsModelsMeshesEachHeld)
{
    EditorInstance* instance = mEditor->CreateInstance(100, kModels, 2);
    ASSERT_NE(instance, nullptr);
    std::vector<Zo::COM::IRefCount*> objects;
    // A model whose mesh instance has no mesh lists nothing.
    EXPECT_FALSE(mEditor->GetInstanceObjects(instance, objects));
    EXPECT_TRUE(objects.empty());
    EXPECT_FALSE(mEditor->GetInstanceObjects(nullptr, objects));

    cMeshData* first = instance_test::TriangleMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {{0, 3}});
    cMeshData* second = instance_test::TriangleMesh({0, 0, 1, 1, 0, 1, 0, 1, 1}, {}, {{0, 3}});
    instance_test::DrawableFactory factory;
    // Two meshes behind one mesh instance, so the list must hold one object per mesh, in this
    // order.
    factory.mMeshes = {first, second};
    mWorld->GetModel(mEditor->GetModelOf(instance))->meshes[0]->SetCustomDrawable(&factory, false);
    ASSERT_TRUE(mEditor->GetInstanceObjects(instance, objects));
    ASSERT_EQ(objects.size(), 2u);
    std::vector<cMeshData*> listed;
    for (Zo::COM::IRefCount* object : objects)
    {
        auto* mesh = dynamic_cast<IEditorInstanceMesh*>(object);
        ASSERT_NE(mesh, nullptr);
        listed.push_back(mesh->GetMesh());
    }
    EXPECT_EQ(listed, (std::vector<cMeshData*>{first, second}));
    // Each object holds its mesh past the model's end and lets go with its last release.
    mEditor->FreeInstance(instance);
    // The model is gone, so the two references left are the test's and the listed object's;
    // releasing the objects leaves only the test's.
    EXPECT_EQ(first->GetRefCount(), 2);
    for (Zo::COM::IRefCount* object : objects)
        object->Release();
    EXPECT_EQ(first->GetRefCount(), 1);
    first->Release();
    second->Release();
}

TEST_F(EditorModelWorldTest, AnInstancesResourceIsItsFirstMeshsModelUnderItsDescriptionsKey)
{
    EditorInstance* instance = mEditor->CreateInstance(100, kModels, 2);
    ASSERT_NE(instance, nullptr);
    // All bits are set so that any write to the key by a failing call would show.
    const Zo::ResourceKey preset{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    IResourceObject* record = nullptr;
    Zo::ResourceKey key = preset;
    // A mesh made from no resource, and an instance of no world, name none and write nothing.
    EXPECT_NE(mEditor->GetInstanceResource(instance, record, key), 0);
    EditorInstance stranger;
    EXPECT_NE(mEditor->GetInstanceResource(&stranger, record, key), 0);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(key, preset);

    auto* model = new cGameModel;
    model->AddRef();
    // Deliberately unlike the description's key, so the check below can tell which of the two is
    // returned.
    model->SetResourceKey({0x77u, kGameModelResourceType, 0x55u});
    mWorld->GetModel(mEditor->GetModelOf(instance))->meshes[0]->InitFromModel(model);
    ASSERT_EQ(mEditor->GetInstanceResource(instance, record, key), 0);
    EXPECT_EQ(record, static_cast<IResourceObject*>(model));
    // The description (100, property list, kModels) names the model, not its mesh's own key.
    EXPECT_EQ(key, (Zo::ResourceKey{100u, 0x00B1B104u, kModels}));
    // The caller's reference comes on top of this test's and the mesh's.
    EXPECT_EQ(record->Release(), 2);
    // This drops the mesh's reference, which leaves the test's as the last one.
    mEditor->FreeInstance(instance);
    EXPECT_EQ(model->Release(), 0);
}
