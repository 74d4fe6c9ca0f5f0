#pragma once
// Test support of the model-world tests: descriptions registered with a fake property
// manager, a recording key loader that makes bare instances, and a manager holding worlds.

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"

#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

namespace ModelWorldTest {

constexpr uint32_t kLodKey = 0x00F9EFBB;
constexpr uint32_t kSecondaryKey = 0x00F9EFC0;
constexpr uint32_t kAsyncLoading = 0x3DD1848D;
constexpr uint32_t kModels = 0x12340000; // group of the test descriptions

// Keys the recording loader was asked for (instance, group, flags), in order.
struct LoadCall
{
    uint32_t instance;
    uint32_t group;
    uint32_t flags;
};
inline std::vector<LoadCall>& LoadCalls()
{
    static std::vector<LoadCall> calls;
    return calls;
}

// Instances with an even id exist: radius = id / 2, box ±radius. Safe on job threads.
inline bool RecordingLoad(uint32_t instance, uint32_t group, cModelInstance*& out, uint32_t flags)
{
    static std::mutex lock;
    {
        std::lock_guard<std::mutex> guard(lock);
        LoadCalls().push_back({instance, group, flags});
    }
    out = nullptr;
    if (instance % 2 != 0)
        return false;
    auto* mesh = new cModelInstance;
    mesh->AddRef();
    mesh->radius = float(instance) / 2.0f;
    for (int i = 0; i < 3; ++i) {
        mesh->boundsMin[i] = -mesh->radius;
        mesh->boundsMax[i] = mesh->radius;
    }
    out = mesh;
    return true;
}

inline ZoVariant KeyValue(uint32_t instance, uint32_t type, uint32_t group)
{
    ZoVariant value;
    value.SetKey(ZoVariant::Key{{instance, type, group}});
    return value;
}

class Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadCalls().clear();
        mPreviousLoaders = SetModelInstanceLoaders({&RecordingLoad, nullptr});
        mManager = new cModelWorldManager;
        mManager->AddRef();
    }
    void TearDown() override
    {
        mManager->Shutdown();
        mManager->Release();
        SetModelInstanceLoaders(mPreviousLoaders);
        AppPropertyList().RemoveProperty(kAsyncLoading);
    }

    // A description (instance, kModels) registered with the property manager.
    cPropertyList* Describe(uint32_t instance)
    {
        auto* list = new cPropertyList;
        list->SetResourceKey({instance, kPropertyListTypeId, kModels});
        mProperties.Add(list);
        return list;
    }
    static void SetLodKeys(cPropertyList* list, std::initializer_list<std::pair<uint32_t, uint32_t>> levelAndMesh)
    {
        for (const auto& [level, mesh] : levelAndMesh)
            list->SetProperty(kLodKey + level, KeyValue(mesh, 0, kModels));
    }
    cModelWorld* MakeWorld(uint32_t id = 1, bool raw = false) { return mManager->CreateWorld(id, "test", raw); }
    static void SetAsync(bool on) { AppPropertyList().SetProperty(kAsyncLoading, ZoVariant(on)); }

    KernelTest::FakePropertyManager mProperties;
    cModelWorldManager* mManager = nullptr;
    ModelInstanceLoaders mPreviousLoaders;
};

} // namespace ModelWorldTest
