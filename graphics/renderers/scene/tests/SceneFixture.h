#pragma once
// The scene renderers' test bed: a renderer on the headless device (1280 x 720) with texture
// and material managers in the render services, the engine's and the game's shader data, the
// graphics host as the material-info registry, and the path-finding kit with a 20 x 20 floor
// at z = 0 (centred on the origin) as the render query space. A viewer looks along +y from the
// origin.

#include "compat/navpower/navpower.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/world/Viewer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

class cPlexaGraphicsHost;
namespace tz::graphics {
struct RenderStateBlock;
}
namespace Materials {
struct cMaterial;
}

// A viewer that counts its updates and can refuse them.
class CountingViewer : public cViewer
{
public:
    bool BeginUpdate() override
    {
        ++mBegun;
        return mAllow && cViewer::BeginUpdate();
    }
    void EndUpdate() override
    {
        ++mEnded;
        cViewer::EndUpdate();
    }
    int mBegun = 0;
    int mEnded = 0;
    bool mAllow = true;
};

class SceneFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A material of the manager that draws in render pass 0 (and the passes given).
    Materials::cMaterial* DrawableMaterial(uint32_t id, std::initializer_list<int> passes = {0});
    // A registry entry for id, its compiled material the manager's material of id (drawable).
    void RegisterMaterialEntry(uint32_t id);
    // A texture of the manager under instance id (group 0), 4 x 4 A8R8G8B8.
    cTexture* MakeTexture(uint32_t instance, uint32_t width = 4, uint32_t height = 4, uint32_t format = 21);
    // The walkable floor's space.
    compat::navpower::SpaceHandle Space() const { return mSpace; }
    static size_t Draws();
    static void ClearCalls();

    cRenderer mRenderer;
    cTextureManager mTextures;
    Materials::cMaterialManager* mMaterials = nullptr;
    cPlexaGraphicsHost* mHost = nullptr;
    CountingViewer mViewer;
    cViewer* mViewers[4] = {};
    compat::navpower::SpaceHandle mSpace;
    std::vector<uint8_t> mNavImage;
    tz::graphics::RenderStateBlock* mBlock = nullptr;
    std::unique_ptr<void, void (*)(void*)> mDescription{nullptr, nullptr};
};
