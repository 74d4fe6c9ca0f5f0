/*
 * Checks cAttachmentModelWorld against the cModelWorld it wraps: models are created, placed and
 * destroyed through the wrapper, and the outcome is read from the world's own records. Handles are
 * the only link between the two, so the tests also pass in a stale handle and one from a second
 * world, and both must have no effect.
 */
#include "graphics/world/models/AttachmentModelWorld.h"

#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

namespace {

using namespace ModelWorldTest;

class AttachmentModelWorldTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        mWorld = MakeWorld();
        mWorld->SetEnabled(true);
        // The tests create models from description 100, so it has to exist before they run; 999 is
        // left undescribed.
        SetLodKeys(Describe(100), {{0, 2}});
    }

    cModelWorld* mWorld = nullptr;
};

TEST_F(AttachmentModelWorldTest, AModelIsMadeInTheScenePlacedAndDestroyed)
{
    cAttachmentModelWorld models(*mWorld);
    EXPECT_EQ(models.CreateModel(999, kModels), 0u); // no such description
    const IAttachmentModels::Handle handle = models.CreateModel(100, kModels);
    ModelRecord* record = mWorld->GetModel(handle);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->state & kModelInScene);

    const uint16_t changes = record->transform.mChangeCount;
    const float position[3] = {1, 2, 3};
    Matrix3 rotation;
    // A quarter turn about z, x onto y. The entries not set here keep Matrix3's defaults.
    rotation.m[0] = 0;
    rotation.m[1] = 1;
    rotation.m[3] = -1;
    rotation.m[4] = 0;
    models.PlaceModel(handle, position, rotation);
    EXPECT_EQ(record->transform.mPosition[1], 2.0f);
    EXPECT_EQ(record->transform.mRotation.m[1], 1.0f);
    EXPECT_EQ(record->transform.mRotation.m[3], -1.0f);
    EXPECT_TRUE(record->transform.mFlags & Transform::kFlagPosition);
    EXPECT_TRUE(record->transform.mFlags & Transform::kFlagRotation);
    // The cast keeps the difference right if the 16-bit count wraps: from 65535 to 1 is still 2
    // changes.
    EXPECT_EQ(uint16_t(record->transform.mChangeCount - changes), 2u);

    models.DestroyModel(handle);
    EXPECT_EQ(mWorld->GetModel(handle), nullptr);
    // The handle is stale now: a later model reusing the record is left alone.
    const IAttachmentModels::Handle next = models.CreateModel(100, kModels);
    ASSERT_NE(mWorld->GetModel(next), nullptr);
    models.PlaceModel(handle, position, rotation);
    models.DestroyModel(handle);
    ASSERT_NE(mWorld->GetModel(next), nullptr);
    // The stale call carried a y of 2, so a 0 here shows that it did not reach the new model.
    EXPECT_EQ(mWorld->GetModel(next)->transform.mPosition[1], 0.0f);
    models.DestroyModel(next);
    EXPECT_EQ(mWorld->GetModel(next), nullptr);
}

TEST_F(AttachmentModelWorldTest, AModelOfAnotherWorldIsIgnored)
{
    cModelWorld* other = MakeWorld(2);
    other->SetEnabled(true);
    const ModelHandle foreign = other->CreateModel(100, kModels, 0);
    ASSERT_NE(other->GetModel(foreign), nullptr);
    cAttachmentModelWorld models(*mWorld);
    models.DestroyModel(foreign);
    EXPECT_NE(other->GetModel(foreign), nullptr);
    // The model can only be removed through the world that made it.
    other->DestroyModel(foreign, false);
}

} // namespace
