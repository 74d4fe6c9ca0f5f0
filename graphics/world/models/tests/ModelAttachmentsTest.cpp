/*
 * Makes one model per test from a hand-filled description and checks what hangs on it: its effect
 * records, its lights and its secondary collision mesh. The description is filled before
 * CreateModel, and the results are read from the model's record, from the log of a recording
 * neighbour or from the list of load calls. Each test destroys its model while the recording
 * objects, locals of the test, still exist.
 */
#include "graphics/world/models/tests/ModelWorldTestSupport.h"
#include "graphics/world/models/tests/RecordingNeighbours.h"

namespace {

using namespace ModelWorldTest;

class ModelAttachmentsTest : public Fixture
{
protected:
    // Stores count vectors of 12 bytes as one array property, so xyz must hold 3 x count floats. A
    // failed ASSERT returns from this helper only: the property stays unset and the calling test
    // runs on.
    static void SetVectors(cPropertyList* list, uint32_t id, uint32_t count, const float* xyz)
    {
        ZoVariant value;
        ASSERT_TRUE(value.Assign(kVariantTypeVector3, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, xyz,
                                 12, count));
        list->SetProperty(id, value);
    }
};

TEST_F(ModelAttachmentsTest, UnknownEffectKeyLeavesOneFreeRecordAtTheEnd)
{
    RecordingEffects effects;
    cModelWorld* world = MakeWorld();
    cPropertyList* description = Describe(100);
    // Key 5 yields no effect, so 6 closes the gap at index 1 and the spare record sits at index 2.
    // A reader of the list has to skip records with a null effect.
    const Zo::ResourceKey keys[3] = {{4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
    cPropertyList::SetArrayKey(description, 0x02A907B5, 3, keys);
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    const std::vector<ModelEffect>* records = world->GetModel(handle)->effects;
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->size(), 3u);
    EXPECT_EQ((*records)[0].id, 4u);
    EXPECT_EQ((*records)[1].id, 6u);
    EXPECT_EQ((*records)[0].tag, 0u);
    EXPECT_EQ((*records)[2].effect, nullptr);
    EXPECT_EQ((*records)[2].id, 0xFFFFFFFFu);
    EXPECT_EQ((*records)[2].tag, 0xFFFFFFFFu);
    world->DestroyModel(handle, false);
}

TEST_F(ModelAttachmentsTest, LightArraysOfAnotherLengthAreIgnored)
{
    RecordingLighting lighting;
    cModelWorld* world = MakeWorld();
    world->SetPassObject(&lighting, 0, true);
    world->SetEnabled(true);
    cPropertyList* description = Describe(100);
    // Two intensities make two lights. The log reads x, intensity, radius: 5 x 2 = 10 with 3, and
    // 7 x 2 = 14 with 7, so the scale leaves the intensities alone.
    const float intensities[2] = {3, 7};
    cPropertyList::SetArrayFloat(description, 0x049FC837, 2, intensities);
    const float colours[9] = {0.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0.2f, 0, 0, 0};
    SetVectors(description, 0x049FC838, 3, colours);
    const float radii[1] = {9};
    cPropertyList::SetArrayFloat(description, 0x049FC839, 1, radii);
    const float offsets[6] = {5, 0, 0, 7, 0, 0};
    SetVectors(description, 0x049FC83A, 2, offsets);
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    // Set after creation, yet present in the logged values, so the lights take the scale in force
    // at the update.
    world->GetModel(handle)->transform.SetScale(2);
    world->Update(0, 0);
    // Offsets (of the right length) x scale 2; radius = the scale; white.
    EXPECT_EQ(lighting.log, (std::vector<std::string>{"add 10 3 2", "add 14 7 2"}));
    EXPECT_EQ(lighting.colours, (std::vector<std::vector<float>>{{1, 1, 1}, {1, 1, 1}}));
    world->DestroyModel(handle, false);
    // The world must drop this pointer, as the lighting object ends with the test and the world
    // does not.
    world->SetPassObject(nullptr, 0, true);
}

TEST_F(ModelAttachmentsTest, CollisionGeometryLoadsTheSecondaryMeshOnDemand)
{
    cModelWorld* world = MakeWorld();
    cPropertyList* description = Describe(100);
    SetLodKeys(description, {{0, 10}});
    description->SetProperty(kSecondaryKey, KeyValue(16, 0, 0xFFFFFFFFu));
    const ModelHandle handle = world->CreateModel(100, kModels, kCreatePlacementOnly);
    ModelRecord* record = world->GetModel(handle);
    ASSERT_EQ(record->meshes[4], nullptr);
    // Forgets any load made by CreateModel, so the one call counted below belongs to the collision
    // query.
    LoadCalls().clear();
    CollisionGeometry geometry;
    world->GetCollisionGeometry(handle, geometry);
    ASSERT_NE(record->meshes[4], nullptr);
    ASSERT_EQ(LoadCalls().size(), 1u);
    EXPECT_EQ(LoadCalls()[0].instance, 16u);
    EXPECT_EQ(LoadCalls()[0].group, 0u);
    EXPECT_EQ(record->animIndex[4], 0) << "the first empty animation entry";
    EXPECT_NE(record->animStates[0], nullptr);
    EXPECT_EQ(geometry.vertexCount, 0) << "a mesh without a tree has no collision records";

    // Local bounds: the secondary mesh's box (±8) through the local offset (scale 2).
    record->localOffset.SetScale(2);
    float box[6];
    world->GetLocalBounds(handle, box);
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{-16, -16, -16, 16, 16, 16}));
    world->DestroyModel(handle, false);
}

} // namespace
