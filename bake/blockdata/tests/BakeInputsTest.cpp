// What a bake loads: the render-model keys of a part library twice, the material's layer
// textures, the common handle count, and the instancing of 1,000 parts in 1 ms slices on the
// manual clock. The layer instances continue FNV-1 (lower case) from the base's instance,
// worked out with Python: base "skin" 0x310330D2 over "__diffuse" gives 0x2A65D14E.
#include "bake/blockdata/BakeInputs.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/render/MeshData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace BlockData;

void SetKey(cPropertyList* list, uint32_t id, const Zo::ResourceKey& key)
{
    ZoVariant value;
    value.SetKey(ZoVariant::Key{{key.mInstance, key.mType, key.mGroup}});
    list->SetProperty(id, value);
}

TEST(BakeInputsTest, APartLibraryKeyAtLevelZeroIsLoadedTwice)
{
    const auto twice = RenderModelLoadKeys({0x10u, 0u, 0x40606A00u});
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0], (Zo::ResourceKey{0x10u, kGraphicsModelType, 0x40606A00u}));
    EXPECT_EQ(twice[1], (Zo::ResourceKey{0x10u, kGraphicsModelType, 0x41606A00u}));
    EXPECT_EQ(RenderModelLoadKeys({0x10u, 0u, 0x41606A00u}).size(), 1u); // level 1 already
    EXPECT_EQ(RenderModelLoadKeys({0x10u, 0u, 0x40636000u}).size(), 1u); // group 0x4063xxxx
    EXPECT_EQ(RenderModelLoadKeys({0x10u, 0u, 0x80606A00u}).size(), 1u); // top bits not 01
}

TEST(BakeInputsTest, ABaseKeyLoadsExactlyTheFiveSuffixedTextures)
{
    auto* material = new cPropertyList;
    material->AddRef();
    SetKey(material, kMaterialBase, {0x310330D2u, 0x2F4E681Cu, 0x40404040u});
    for (uint32_t id : kMaterialLayers)
        SetKey(material, id, {0x77u, 0x2F4E681Cu, 0u});
    const auto keys = MaterialLayerKeys(material);
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].mInstance, 0x2A65D14Eu);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(keys[i].mInstance, Zo::StdC::FNV1HashString8(kLayerSuffixes[i], 0x310330D2u, Zo::StdC::kFNV1CaseLower));
        EXPECT_EQ(keys[i].mGroup, 0x40404040u);
        EXPECT_NE(keys[i].mInstance, 0x77u);
    }
    material->RemoveProperty(kMaterialBase);
    material->RemoveProperty(kMaterialLayers[2]);
    const auto explicitKeys = MaterialLayerKeys(material);
    EXPECT_EQ(explicitKeys.size(), 4u);
    material->Release();
}

TEST(BakeInputsTest, HandleCountsUseTheCommonCount)
{
    EXPECT_EQ(CommonHandleCount(3, 5), 3);
    EXPECT_EQ(CommonHandleCount(5, 3), 3);
    EXPECT_EQ(CommonHandleCount(40, 36), 32);
    EXPECT_EQ(CommonHandleCount(0, 4), 0);
}

// A world whose part loads each take 0.3 ms of the manual clock.
class SlowWorld final : public IPartWorld
{
public:
    explicit SlowWorld(Zo::Time::cManualClock& clock) : mClock(clock) {}
    void* LoadPart(const Zo::ResourceKey& key) override
    {
        mClock.Advance(300'000);
        ++mLoads;
        return key.mInstance == 0xDEADu ? nullptr : &mParts[mLoads % 4];
    }
    void SetPartTransform(void*, float, const float*, const float*) override {}
    bool IsInWorld(void*) override { return false; }
    void AddToWorld(void*) override { ++mAdded; }
    int32_t GetHandleCount(void*) override { return 2; }
    bool GetHandleRange(void*, int32_t, float& minimum, float& maximum) override
    {
        minimum = -1.0f;
        maximum = 3.0f;
        return true;
    }
    void SetHandle(void*, int32_t handle, int32_t mode, float value, float weight) override
    {
        mHandleCalls.push_back({float(handle), float(mode), value, weight});
    }
    Zo::Time::cManualClock& mClock;
    int mParts[4] = {};
    int32_t mLoads = 0;
    int32_t mAdded = 0;
    std::vector<std::vector<float>> mHandleCalls;
};

TEST(BakeInputsTest, AThousandPartsAreInstancedOverSeveralOneMillisecondSlices)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scoped(clock);
    SlowWorld world(clock);
    std::vector<sInstancePart> parts(1000);
    parts[0].mHandles = {0.5f, 0.25f, 1.0f}; // three values, the model has two handles
    parts[1].mbHidden = true;
    parts[2].mKey.mInstance = 0xDEADu; // missing: the default part stands in
    cPartInstancer instancer;
    int32_t steps = 0;
    while (!instancer.Step(parts, world))
    {
        ++steps;
        ASSERT_LT(steps, 2000);
    }
    ++steps;
    // 0.3 ms a load: each slice stops after the fourth part (1.2 ms), the hidden part costs
    // nothing and the missing one two loads.
    EXPECT_GT(steps, 200);
    EXPECT_LT(steps, 300);
    EXPECT_EQ(instancer.GetSlots().size(), 1000u);
    EXPECT_EQ(instancer.GetSlots()[1], nullptr);
    EXPECT_NE(instancer.GetSlots()[2], nullptr);
    EXPECT_EQ(world.mLoads, 1000);
    ASSERT_EQ(world.mHandleCalls.size(), 2u);
    EXPECT_EQ(world.mHandleCalls[0], (std::vector<float>{0, 3, 1.0f, 1}));  // -1 + 4 x 0.5
    EXPECT_EQ(world.mHandleCalls[1], (std::vector<float>{1, 3, 0.0f, 1})); // -1 + 4 x 0.25
}

// The material keys of three materials: 3 has its key item, 5 and 9 none (-1).
int32_t TestMaterialKey(uint32_t materialId)
{
    return materialId == 3 ? 0x1234 : -1;
}

RefCountedArray Words(const std::vector<uint32_t>& values)
{
    RefCountedArray array;
    EXPECT_TRUE(array.Allocate(int64_t(values.size()), 4));
    for (size_t i = 0; i < values.size(); ++i)
        std::memcpy(array.At(uint32_t(i)), &values[i], 4);
    return array;
}

TEST(BakeInputsTest, EachVertexGetsItsMaterialsKeyInANewIntegerElementOfUsage20)
{
    cMeshData* mesh = cMeshData::Create();
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Words(std::vector<uint32_t>(12, 0)));
    mesh->AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainMaterial, Words({3, 5, 3, 9}));
    ASSERT_TRUE(AddMaterialChannel(*mesh, &TestMaterialKey));
    ASSERT_EQ(mesh->mStreams.size(), 3u);
    const RefSlot32& channel = mesh->mStreams[2];
    EXPECT_EQ(channel.mUsage, kUsageSubsetId);
    EXPECT_EQ(channel.mUsageIndex, 0);
    EXPECT_EQ(channel.mType, kTypeInt32);
    EXPECT_EQ(channel.mDomain, kDomainMaterial);
    ASSERT_EQ(channel.mData.mCount, 4u);
    std::vector<int32_t> keys(4);
    for (uint32_t i = 0; i < 4; ++i)
        std::memcpy(&keys[i], channel.mData.At(i), 4);
    EXPECT_EQ(keys, (std::vector<int32_t>{0x1234, -1, 0x1234, -1}));
    // The references stay as they were.
    const RefCountedArray& references = mesh->FindStreamArray(kUsageMaterialId, 0);
    uint32_t last = 0;
    std::memcpy(&last, references.At(3), 4);
    EXPECT_EQ(last, 9u);
    mesh->Release();
}

TEST(BakeInputsTest, AMeshWithoutMaterialReferencesAtIndexZeroGetsNoChannel)
{
    cMeshData* mesh = cMeshData::Create();
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Words(std::vector<uint32_t>(6, 0)));
    EXPECT_FALSE(AddMaterialChannel(*mesh, &TestMaterialKey));
    mesh->AddOrReplaceStream(kUsageMaterialId, 1, kTypeInt32, kDomainMaterial, Words({3, 3}));
    EXPECT_FALSE(AddMaterialChannel(*mesh, &TestMaterialKey));
    EXPECT_EQ(mesh->mStreams.size(), 2u);
    EXPECT_LT(mesh->FindStream(kUsageSubsetId), 0);
    mesh->Release();
}

} // namespace
