// The gravity force component: made zeroed for objects without a noun or whose noun names
// gravity data, holding its handle and its owner's; released with the object; a full pool of
// 32 leaves an object without one.

#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRecords.h"
#include "simulator/core/tests/SimFixture.h"
#include "simulator/core/tests/support/TestAssets.h"

#include <deque>
#include <vector>

namespace {

class GravityForceComponentTest : public SimFixture
{
protected:
    void TearDown() override
    {
        // Destroys the simulator while the nouns and assets its objects were created from still
        // exist. Freeing the assets first would leave those objects pointing at released memory
        // during teardown.
        SimFixture::TearDown();
        for (OV::cAsset* asset : mAssets)
            SimTest::FreeTestAsset(asset);
    }

    OV::cAsset* NounAsset(const char* name, bool gravityData)
    {
        OV::Noun& noun = mNouns.emplace_back();
        if (gravityData)
            noun.mGravityData = OV::AssetSlot(8); // only tested for null
        OV::cAsset* asset = SimTest::NewTestAsset(name, &noun);
        mAssets.push_back(asset);
        return asset;
    }

    cGameObject* CreateWith(OV::cAsset* noun)
    {
        Gameplay::cObjectCreateRequest request;
        request.mNoun = noun;
        return mOwner->CreateObject(request);
    }

    // Looks the pool up in the current simulator's storage on each call, so no pointer to it is
    // kept between steps.
    cComponentPool* Pool() { return cComponentPool::In(mSim->GetComponentStorage(), kGravityForceTypeId); }

    // A deque, because the test assets hold pointers to these nouns: emplace_back leaves earlier
    // elements in place, where a growing vector would move them.
    std::deque<OV::Noun> mNouns;
    std::vector<OV::cAsset*> mAssets;
};

TEST_F(GravityForceComponentTest, MadeForObjectsWithoutANounOrWithGravityData)
{
    const struct
    {
        const char* name;
        bool noun, gravityData, component;
    } cases[] = {
        {"no noun", false, false, true},
        {"Well.Noun", true, true, true},
        {"Crate.Noun", true, false, false},
    };
    for (const auto& c : cases)
    {
        cGameObject* object = CreateWith(c.noun ? NounAsset(c.name, c.gravityData) : nullptr);
        ASSERT_NE(object, nullptr) << c.name;
        ASSERT_EQ(object->mGravityForce != nullptr, c.component) << c.name;
        if (!c.component)
            continue;
        const cGravityForceRecord& record = *object->mGravityForce;
        // Looking the handle up must lead back to the same address, so the object's pointer and
        // the record's handle name one record.
        EXPECT_EQ(Pool()->Find(record.mHandle), &record) << c.name;
        EXPECT_EQ(record.mOwner, object->mHandle) << c.name;
        EXPECT_EQ(record.mRadius, 0.0f) << c.name;
        EXPECT_EQ(record.mForce, 0.0f) << c.name;
        EXPECT_EQ(record.mForceForMover, 0.0f) << c.name;
    }
}

TEST_F(GravityForceComponentTest, ReleasedWithItsObjectAndNoneWhenThePoolIsFull)
{
    cGameObject* first = CreateWith(nullptr);
    ASSERT_NE(first->mGravityForce, nullptr);
    // Dirties the record so that the zero check in the loop below would catch a reused record that
    // was not cleared.
    first->mGravityForce->mRadius = 10.0f;
    // Copied before the destroy, since the record may not be read afterwards.
    const uint32_t handle = first->mGravityForce->mHandle;
    mOwner->DestroyObject(first->mHandle);
    EXPECT_EQ(Pool()->Find(handle), nullptr);

    std::vector<cGameObject*> objects;
    // The first object's slot must have come back: if it had leaked, the 32nd creation here would
    // get no component.
    for (int i = 0; i < 32; ++i)
    {
        objects.push_back(CreateWith(nullptr));
        ASSERT_NE(objects.back()->mGravityForce, nullptr) << i;
        EXPECT_EQ(objects.back()->mGravityForce->mRadius, 0.0f) << "a reused record starts zeroed";
    }
    // A full pool does not make the creation fail; the object exists and its component pointer is
    // null.
    cGameObject* extra = CreateWith(nullptr);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->mGravityForce, nullptr);
}

} // namespace
