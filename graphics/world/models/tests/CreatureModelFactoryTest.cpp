/*
 * Checks that a model made by cCreatureModelFactory is a reference-counted front for a record in
 * the cModelWorld. The test finds the record through the world's model list, then changes the
 * model through its interface and reads each change back from the record. The record must last
 * until the final release and no longer.
 */
#include "graphics/world/models/CreatureModelFactory.h"

#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

namespace {

using namespace ModelWorldTest;

class CreatureModelFactoryTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        mWorld = MakeWorld();
        mWorld->SetEnabled(true);
        SetLodKeys(Describe(100), {{0, 2}});
        mFactory = new cCreatureModelFactory(*mWorld);
        mFactory->AddRef();
    }
    // The factory was built on the world, so it is released before the base fixture is torn down.
    void TearDown() override
    {
        mFactory->Release();
        Fixture::TearDown();
    }

    cModelWorld* mWorld = nullptr;
    cCreatureModelFactory* mFactory = nullptr;
};

TEST_F(CreatureModelFactoryTest, ModelsAreRecordsOfTheWorldUntilTheirLastReference)
{
    EXPECT_EQ(mFactory->CreateModel(999, kModels, 2), nullptr); // no such description
    IFactoryModel* model = mFactory->CreateModelByKey(100, 0x3D72D7DBu, kModels, 32);
    ASSERT_NE(model, nullptr);
    std::vector<ModelHandle> handles;
    // The factory returns no handle, so the world is asked for its models; exactly one proves that
    // the failed creation above left nothing behind.
    ASSERT_TRUE(mWorld->GetModels(handles, ModelFilter()));
    ASSERT_EQ(handles.size(), 1u);
    ModelRecord* record = mWorld->GetModel(handles[0]);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->state & kModelInScene);
    EXPECT_EQ(record->creationFlags & kCreateAlternativeMesh, kCreateAlternativeMesh);

    // Flags, mask, placement and tint are the record's own; the scene bit stays the world's.
    model->SetFlags(kModelFlagCreature | kModelFlagVisible);
    EXPECT_TRUE(record->state & kModelInScene);
    // Only the two flags that were set are compared, as the model may report others too.
    EXPECT_EQ(model->GetFlags() & (kModelFlagCreature | kModelFlagVisible), kModelFlagCreature | kModelFlagVisible);
    // Bit 40 would be lost if the mask passed through 32 bits anywhere on its way to the record.
    model->SetMask(uint64_t(1) << 40);
    EXPECT_EQ(record->tags, uint64_t(1) << 40);
    const uint16_t changes = model->GetChangeCount();
    const float position[3] = {1, 2, 3};
    model->SetPosition(position);
    EXPECT_EQ(record->transform.mPosition[2], 3.0f);
    EXPECT_NE(model->GetChangeCount(), changes);
    model->SetTint(0.5f, 0.25f, 1, 0.75f);
    EXPECT_EQ(record->colour[1], 0.25f);
    EXPECT_EQ(record->colour[3], 0.75f);
    const float box[6] = {-1, -2, -3, 1, 2, 3};
    model->SetBounds(box, 4);
    EXPECT_EQ(record->boundsMax[2], 3.0f);
    EXPECT_EQ(record->radius, 4.0f);
    model->SetHidden(true);
    // Hiding takes the record out of the scene by its state bit; the record itself stays alive.
    EXPECT_FALSE(record->state & kModelInScene);
    model->SetHidden(false);
    EXPECT_TRUE(record->state & kModelInScene);

    model->AddRef();
    // Creation gave one reference and AddRef a second, so the first release leaves 1 and the model
    // stays in the world.
    EXPECT_EQ(model->Release(), 1);
    EXPECT_NE(mWorld->GetModel(handles[0]), nullptr);
    EXPECT_EQ(model->Release(), 0);
    EXPECT_EQ(mWorld->GetModel(handles[0]), nullptr);
}

} // namespace
