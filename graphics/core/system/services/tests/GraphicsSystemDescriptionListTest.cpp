// The graphics system gives its factory the reader and writer of description lists, which
// resolve material references through the system's material manager.
#include "graphics/core/system/services/GraphicsSystem.h"

#include "app/kernel/PropertyDescription.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/textures/DescriptionList.h"
#include "graphics/core/textures/GraphicsFactory.h"
#include "graphics/core/textures/tests/support/BytesRecord.h"

#include <gtest/gtest.h>

#include <vector>

TEST(GraphicsSystemDescriptionLists, ReadThroughTheSystemsMaterialManager)
{
    compat::d3d9::ResetConfig();
    cGraphicsSystem::Settings settings; // no container source: no reference finds its state
    auto* system = new cGraphicsSystem(settings);
    system->AddRef();
    ASSERT_TRUE(system->CreateRenderer(640, 480, false));
    ASSERT_TRUE(system->Initialize());

    // One description whose kind-21 entry names material 0x600, listed as element 0 of the
    // arena (instance 0x51, group 0x9000).
    const std::vector<uint8_t> stored = {
        0, 0, 0, 1, 0, 0, 0, 1,                                  // version, descriptions
        0, 0, 0, 1, 0, 0, 0, 21, 0, 0, 0, 1, 0, 0, 0x06, 0x00,   // one entry: kind 21, one id
        0, 0, 0, 1, 0, 0, 0x06, 0x00, 0, 0, 0, 0, 0x90, 0, 0, 0, 0, 0x51, // one reference
    };
    TextureTest::cMemoryRecord record({0x51, kDescriptionListType, 0x9000}, stored);
    IResourceObject* object = nullptr;
    ASSERT_TRUE(system->GetGraphicsFactory()->CreateResource(&record, &object, nullptr, kDescriptionListType));
    auto* list = dynamic_cast<cDescriptionList*>(object);
    ASSERT_NE(list, nullptr);
    // Without a manager the id would stay 0x600; the system's manager finds no arena for it.
    EXPECT_EQ(list->mDescriptions[0]->mEntries[0].mMaterialIds, (std::vector<uint32_t>{0xFFFFFFFFu}));
    object->Release();

    system->Shutdown();
    system->Release();
    for (const std::string& fault : compat::d3d9::Faults())
        ADD_FAILURE() << "device fault: " << fault;
}
