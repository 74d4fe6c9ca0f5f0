// The part world over a real model world: the instancing makes each part a model of the world
// from its key (the default part when its own is missing, none when hidden), posed by its
// record and in the scene; the manager makes the part world at start-up and lets it go at
// shutdown.
#include "bake/blockdata/BlockDataManager.h"
#include "bake/blockdata/ModelWorldParts.h"

#include "app/kernel/AppServiceTables.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/script/linescript/Parser.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/world/models/ModelRecord.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace BlockData;

constexpr uint32_t kMissing = 0x66u;
std::vector<std::pair<uint32_t, uint32_t>> gLoads;

// Every key but the missing one loads a bare mesh.
bool LoadPartMesh(uint32_t instance, uint32_t group, cModelInstance*& out, uint32_t)
{
    gLoads.emplace_back(instance, group);
    if (instance == kMissing)
        return false;
    out = new cModelInstance;
    out->AddRef();
    return true;
}

class ModelWorldPartsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLoads.clear();
        mPrevious = SetModelInstanceLoaders({&LoadPartMesh, nullptr});
        mModels = new cModelWorldManager;
        mModels->AddRef();
    }
    void TearDown() override
    {
        SetModelManager(nullptr);
        mModels->Shutdown();
        mModels->Release();
        SetModelInstanceLoaders(mPrevious);
    }
    cModelWorldManager* mModels = nullptr;
    ModelInstanceLoaders mPrevious;
};

TEST_F(ModelWorldPartsTest, EachShownPartBecomesAPosedModelOfTheWorldInItsScene)
{
    cModelWorld* world = mModels->CreateWorld(0x77, "parts", true);
    std::vector<sInstancePart> parts(3);
    parts[0].mKey = {0x11u, kGraphicsModelType, 0x40606400u};
    parts[0].mScale = 2.0f;
    const float turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::copy(turned, turned + 9, parts[0].mRotation);
    parts[0].mPosition[0] = 1.0f, parts[0].mPosition[1] = 2.0f, parts[0].mPosition[2] = 3.0f;
    parts[0].mHandles = {0.5f, 0.25f}; // a model without a description has no handles: nothing is set
    parts[1].mKey = {kMissing, kGraphicsModelType, 0x40606400u};
    parts[2].mKey = {0x12u, kGraphicsModelType, 0x40606400u};
    parts[2].mbHidden = true;
    ModelHandle made = kNoModel;
    {
        cModelWorldParts partWorld(world);
        cPartInstancer instancer;
        while (!instancer.Step(parts, partWorld)) {
        }
        // The missing part falls back to the default part; the hidden one loads nothing.
        EXPECT_EQ(gLoads, (std::vector<std::pair<uint32_t, uint32_t>>{
                              {0x11u, 0x40606400u}, {kMissing, 0x40606400u}, {0x04F5F8CEu, 0x40606000u}}));
        ASSERT_EQ(instancer.GetSlots().size(), 3u);
        EXPECT_EQ(instancer.GetSlots()[2], nullptr);
        EXPECT_EQ(partWorld.GetPartCount(), 2u);
        for (int i = 0; i < 2; ++i) {
            void* slot = instancer.GetSlots()[size_t(i)];
            ASSERT_NE(slot, nullptr);
            EXPECT_TRUE(partWorld.IsInWorld(slot));
            EXPECT_EQ(partWorld.GetHandleCount(slot), 0);
        }
        made = ModelHandle(reinterpret_cast<uintptr_t>(instancer.GetSlots()[0]));
        const ModelRecord* first = world->GetModel(made);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->transform.mScale, 2.0f);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(first->transform.mRotation.m[i], turned[i]) << i;
        EXPECT_EQ(first->transform.mPosition[0], 1.0f);
        EXPECT_EQ(first->transform.mPosition[2], 3.0f);
    }
    // The part world's models go with it.
    EXPECT_EQ(world->GetModel(made), nullptr);
    cModelWorldParts partWorld(world);
    void* part = partWorld.LoadPart({0x13u, kGraphicsModelType, 0x40606400u});
    ASSERT_NE(part, nullptr);
    partWorld.Clear();
    EXPECT_FALSE(partWorld.IsInWorld(part));
}

TEST_F(ModelWorldPartsTest, TheManagerMakesThePartWorldAtStartUpAndLetsItGoAtShutdown)
{
    auto* manager = new cBlockDataManager;
    manager->AddRef();
    EXPECT_EQ(manager->GetPartWorld(), nullptr);
    ASSERT_TRUE(manager->Initialize()); // no model world manager: no part world
    EXPECT_EQ(manager->GetPartWorld(), nullptr);
    manager->Shutdown();

    SetModelManager(mModels);
    ASSERT_TRUE(manager->Initialize());
    ASSERT_NE(manager->GetPartWorld(), nullptr);
    EXPECT_EQ(manager->GetPartWorld()->GetWorld(), mModels->GetWorld(kPartWorldId));
    EXPECT_NE(mModels->GetWorld(kGeometryWorldId), nullptr);
    EXPECT_NE(mModels->GetWorld(kGeometryWorldId), mModels->GetWorld(kPartWorldId));
    manager->Shutdown();
    EXPECT_EQ(manager->GetPartWorld(), nullptr);
    EXPECT_EQ(mModels->GetWorld(kPartWorldId), nullptr);
    EXPECT_EQ(mModels->GetWorld(kGeometryWorldId), nullptr);
    manager->Release();
}

} // namespace

TEST_F(ModelWorldPartsTest, APartsSavedHandlesSetItsModelsDeformChannelsWithinTheirRanges)
{
    // A part whose description names two channels, 5 from 2 to 6 and 6 from -1 to 1.
    KernelTest::FakePropertyManager properties;
    auto* description = new cPropertyList;
    description->SetResourceKey({0x21u, kPropertyListTypeId, 0x40606400u});
    LineScript::Parser* parser = LineScript::CreateParser();
    parser->AddRef();
    cPropertyTextReader(false, &properties)
        .ReadText("prop key 0x00F9EFBB 0x40606400!0x00000022\n"
                  "prop uint32s deformChannelIds 5 6\n"
                  "prop floats deformChannelRanges 2 6 -1 1\n",
                  *parser, *description);
    parser->Release();
    properties.Add(description);
    cModelWorld* world = mModels->CreateWorld(0x78, "parts", false);
    std::vector<sInstancePart> parts(1);
    parts[0].mKey = {0x21u, kGraphicsModelType, 0x40606400u};
    parts[0].mHandles = {0.25f, 0.5f, 1.0f}; // one more than the model has
    cModelWorldParts partWorld(world);
    cPartInstancer instancer;
    while (!instancer.Step(parts, partWorld)) {
    }
    void* part = instancer.GetSlots()[0];
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(partWorld.GetHandleCount(part), 2);
    float low = 0, high = 0;
    EXPECT_TRUE(partWorld.GetHandleRange(part, 1, low, high));
    EXPECT_EQ(low, -1.0f);
    EXPECT_EQ(high, 1.0f);
    EXPECT_FALSE(partWorld.GetHandleRange(part, 2, low, high));
    // 2 + 4 x 0.25 = 3 and -1 + 2 x 0.5 = 0, each in mode 3 at weight 1.
    const std::vector<ModelMorphChannel>* channels =
        world->GetMorphChannels(ModelHandle(reinterpret_cast<uintptr_t>(part)));
    ASSERT_NE(channels, nullptr);
    ASSERT_EQ(channels->size(), 2u);
    const float values[2] = {3.0f, 0.0f};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE((*channels)[i].set) << i;
        EXPECT_EQ((*channels)[i].mode, 3) << i;
        EXPECT_FLOAT_EQ((*channels)[i].value, values[i]) << i;
        EXPECT_EQ((*channels)[i].weight, 1.0f) << i;
    }
}
