// Fuzz target: a model description's deform channels, read from property text by a model world
// and set with values taken from the input. Every channel kept must have a finite range with
// its low end at most its high end, there are at most the kept maximum, and setting and
// resetting any of them must neither crash nor leak.
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/script/linescript/Parser.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"

#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool BareMesh(uint32_t, uint32_t, cModelInstance*& out, uint32_t)
{
    out = new cModelInstance;
    out->AddRef();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 13)
        return 0;
    static LineScript::Parser* parser = [] {
        LineScript::Parser* made = LineScript::CreateParser();
        made->AddRef();
        return made;
    }();
    KernelTest::FakePropertyManager properties;
    auto* description = new cPropertyList;
    description->SetResourceKey({0x10u, kPropertyListTypeId, 0x20u});
    try
    {
        cPropertyTextReader(false, &properties)
            .ReadText(std::string(reinterpret_cast<const char*>(data), size), *parser, *description);
    }
    catch (const Zo::LineScript::cError&)
    {
    }
    properties.Add(description);
    const ModelInstanceLoaders previous = SetModelInstanceLoaders({&BareMesh, nullptr});
    auto* manager = new cModelWorldManager;
    manager->AddRef();
    cModelWorld* world = manager->CreateWorld(1, "fuzz", false);
    const ModelHandle handle = world ? world->CreateModel(0x10u, 0x20u, 0) : kNoModel;
    if (handle != kNoModel)
    {
        const std::vector<ModelMorphChannel>* channels = world->GetMorphChannels(handle);
        if (!channels || channels->size() > size_t(cModelWorld::kMaxDeformChannels))
            std::abort();
        if (world->GetMorphChannel(handle, int32_t(channels->size())) || world->GetMorphChannel(handle, -1))
            std::abort();
        for (size_t i = 0; i < channels->size(); ++i)
        {
            const ModelMorphChannel& c = (*channels)[i];
            if (!std::isfinite(c.low) || !std::isfinite(c.high) || c.low > c.high ||
                world->GetMorphChannel(handle, int32_t(i)) != &c || world->FindMorphChannel(handle, c.id) > int32_t(i))
                std::abort();
            float value = 0.5f;
            if (size >= 4)
                std::memcpy(&value, data + (i * 4) % (size - 3), 4);
            world->SetMorphChannel(handle, c.id, 3, value, 1.0f - value);
            world->SetMorphChannelBlendAt(handle, int32_t(i), value);
        }
        world->ResetMorphChannelAt(handle, 0);
        world->DestroyModel(handle, false);
    }
    manager->Shutdown();
    manager->Release();
    SetModelInstanceLoaders(previous);
    return 0;
}
