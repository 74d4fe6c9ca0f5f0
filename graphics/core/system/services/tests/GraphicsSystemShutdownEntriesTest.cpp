// At shutdown the bake, model and lighting managers find their App service entry already
// cleared, while the effects renderer and the effects graphics service still find theirs
// (cleared only after they stop).
#include "graphics/core/system/services/GraphicsSystem.h"

#include "app/kernel/AppServiceTables.h"
#include "compat/d3d9/D3D9Control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by the probes of all kinds, so the order of its lines is the order in which the managers
// stopped.
std::vector<std::string> gSeen;

// The manager's App service entry, as its shutdown finds it.
void* Entry(eGraphicsManager kind)
{
    // A kind without a case here yields null, which a probe would report as cleared.
    switch (kind) {
    case eGraphicsManager::kLighting: return GetLightingManager();
    case eGraphicsManager::kModelWorld: return GetModelManager();
    case eGraphicsManager::kBake: return GetThumbnailRenderer();
    case eGraphicsManager::kEffectsGraphics: return GetPlexaGraphicsHost();
    case eGraphicsManager::kEffectsRenderer: return GetEffectsRenderer();
    default: return nullptr;
    }
}

// The kind is a template argument because a creator is a plain function without parameters: each
// kind needs a Create of its own that already knows which manager it makes.
template <eGraphicsManager Kind>
class cEntryProbe final : public IGraphicsManager
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        // The count is copied first, since mRefs is gone once the object has deleted itself.
        const int32_t left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }
    bool Initialize() override { return true; }
    bool Shutdown() override
    {
        // The entry counts as set only when it holds this very probe; null or another object reads
        // as cleared.
        gSeen.push_back(std::string(GraphicsManagerName(Kind)) + (Entry(Kind) == this ? " set" : " cleared"));
        return true;
    }
    static IGraphicsManager* Create()
    {
        auto* manager = new cEntryProbe;
        // The count starts at 0, so this makes the one reference handed to the graphics system.
        manager->AddRef();
        return manager;
    }

private:
    int32_t mRefs = 0;
};

} // namespace

TEST(GraphicsSystemShutdown, ServiceEntriesClearBeforeOrAfterEachManagerStops)
{
    compat::d3d9::ResetConfig();
    // Creators must be in place before Initialize, which calls them. Only five kinds get a probe,
    // hence the five lines expected below.
    RegisterGraphicsManagerCreator(eGraphicsManager::kLighting, &cEntryProbe<eGraphicsManager::kLighting>::Create);
    RegisterGraphicsManagerCreator(eGraphicsManager::kModelWorld, &cEntryProbe<eGraphicsManager::kModelWorld>::Create);
    RegisterGraphicsManagerCreator(eGraphicsManager::kBake, &cEntryProbe<eGraphicsManager::kBake>::Create);
    RegisterGraphicsManagerCreator(eGraphicsManager::kEffectsGraphics,
                                   &cEntryProbe<eGraphicsManager::kEffectsGraphics>::Create);
    RegisterGraphicsManagerCreator(eGraphicsManager::kEffectsRenderer,
                                   &cEntryProbe<eGraphicsManager::kEffectsRenderer>::Create);
    gSeen.clear();
    // The destructor is private, so the system lives on the heap and goes through its reference
    // count.
    auto* system = new cGraphicsSystem(cGraphicsSystem::Settings{});
    system->AddRef();
    ASSERT_TRUE(system->CreateRenderer(640, 480, false));
    ASSERT_TRUE(system->Initialize());
    system->Shutdown();
    system->Release();
    // The creators outlive the system, so they are taken out again; otherwise later tests in this
    // process would start with these probes.
    for (uint32_t k = 0; k < uint32_t(eGraphicsManager::kCount); ++k)
        RegisterGraphicsManagerCreator(eGraphicsManager(k), nullptr);

    const std::vector<std::string> expected = {
        "bake manager cleared",     "model manager cleared",
        "effects renderer set",     "effects graphics service set",
        "lighting manager cleared",
    };
    EXPECT_EQ(gSeen, expected);
    EXPECT_EQ(GetLightingManager(), nullptr);
    // The effects entries were still set while their managers stopped; by the end of shutdown they
    // are empty as well.
    EXPECT_EQ(GetEffectsRenderer(), nullptr);
    EXPECT_EQ(GetPlexaGraphicsHost(), nullptr);
}
