// A model world's models lit by a lighting world in its lighting pass.

#include "graphics/lighting/sh/manager/LightingManager.h"
#include "graphics/lighting/sh/manager/LightingWorld.h"
#include "graphics/lighting/sh/manager/tests/SetupListsFake.h"
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

namespace
{

using namespace ModelWorldTest;

constexpr uint32_t kSetup = 0x2001;

// Runs the base fixture's SetUp first and its TearDown last, so the lighting manager is shut down
// and released while the base's state still stands.
class LightingWorldModelsTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        cLightingManager::Services services;
        services.properties = &mSetups;
        services.messages = &mServer;
        mLighting = new cLightingManager(services);
        // This is the test's own reference; the Release in TearDown pairs with it.
        mLighting->AddRef();
        ASSERT_TRUE(mLighting->Initialize());
    }
    void TearDown() override
    {
        mLighting->Shutdown();
        mLighting->Release();
        Fixture::TearDown();
    }

    cSetupListsFake mSetups{kSetup};
    Zo::Messaging::MessageServer mServer;
    cLightingManager* mLighting = nullptr;
};

TEST_F(LightingWorldModelsTest, ModelsBindTheRecordAndLightListOfTheirObject)
{
    cLightingWorld* lighting = mLighting->CreateWorld(5, 0, kSetup);
    const float at[3] = {0, 0, 0};
    const float white[3] = {1, 1, 1};
    // The light is needed: in a world with neither lights nor sky mode the model would be handed
    // the null object.
    ASSERT_GE(lighting->AddLight(at, white, 1, 1), 0);

    cModelWorld* world = MakeWorld();
    world->SetPassObject(lighting, 0, true);
    world->SetEnabled(true);
    SetLodKeys(Describe(100), {{0, 2}});
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    world->Update(0, 0);
    void* record = world->GetModel(handle)->lighting;
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record, lighting->GetNullObject());
    auto* object = static_cast<cLightingWorld::Object*>(record);
    // Reads the object as a bare array of pointers, which pins its layout: the record must stay
    // its first word and the light list its second. The second is null because the model does not
    // ask for per-pixel lights.
    void* const* words = static_cast<void* const*>(record);
    EXPECT_EQ(words[0], object->record);
    EXPECT_NE(object->record, &lighting->GetDefaultRecord()); // lit by the light
    EXPECT_EQ(words[1], nullptr);

    // Taking the lighting away gives the object back; the world ignores it from then on.
    world->SetPassObject(nullptr, 0, true);
    EXPECT_EQ(world->GetModel(handle)->lighting, nullptr);
    const float there[3] = {4, 4, 4};
    // The kept pointer is used after the object was given back. Had the update been taken,
    // position[0] would have become 4.
    lighting->UpdateObject(0, there, object);
    EXPECT_NE(object->position[0], 4.0f);
    world->DestroyModel(handle, false);
}

} // namespace
