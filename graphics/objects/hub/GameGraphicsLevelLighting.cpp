// The level's lighting: when a level's graphics load, the game model world's main pass is lit
// by the game's lighting world, which the lighting manager keeps under its own key and makes
// from the level lighting setup the first time; when the level ends the world is taken off.

#include "graphics/objects/hub/GameGraphics.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "graphics/lighting/sh/manager/LightingManager.h"
#include "graphics/lighting/sh/manager/LightingWorld.h"
#include "graphics/renderers/IGameRenderers.h"
#include "graphics/renderers/lights/LightRenderer.h"
#include "graphics/world/models/ModelWorld.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

namespace {

// The default data's level lighting setup (Properties/Lighting/LevelLighting.txt): a key light
// (the sun, along the level's shadows) and a sky from explicit coefficients.
constexpr uint32_t kLevelLightingSetup = 0xC93306BDu;

uint32_t LevelLightingKey()
{
    static const uint32_t key = Zo::StdC::FNV1HashString8NoCase("GameLevelLighting");
    return key;
}

cLightingManager* Lighting()
{
    return static_cast<cLightingManager*>(GetLightingManager());
}

} // namespace

void cGameGraphics::LoadLevelGraphics(OV::cAsset*)
{
    cModelWorld* models = GetModelWorld();
    cLightingManager* lighting = Lighting();
    if (!models || !lighting)
    {
        AppLog("game graphics: level lighting: %s absent, the level's models draw unlit",
               models ? "the lighting manager" : "the game model world");
        return;
    }
    cLightingWorld* world = lighting->FindWorld(LevelLightingKey());
    const bool made = !world;
    if (made)
        world = lighting->CreateWorld(LevelLightingKey(), 0, kLevelLightingSetup);
    if (!world)
    {
        AppLog("game graphics: level lighting: the lighting world could not be made, the level's models draw unlit");
        return;
    }
    models->SetPassObject(world, 0, true);
    AppLog("game graphics: level lighting: lighting world 0x%08X (%s, setup 0x%08X) lights the game model world's "
           "main pass",
           LevelLightingKey(), made ? "made" : "kept", kLevelLightingSetup);
    // The light volumes add their lights to the sun and the sky this world lit the scene with.
    if (LightRenderer* lights = mLightRenderer ? mLightRenderer->GetLightRenderer() : nullptr)
    {
        lights->SetSceneLighting(world);
        AppLog("game graphics: level lighting: the light volumes add their lights to this world's sun and sky");
    }
}

void cGameGraphics::EndLevelGraphics()
{
    cModelWorld* models = GetModelWorld();
    cLightingManager* lighting = Lighting();
    if (!models || !lighting)
        return;
    cLightingWorld* world = lighting->FindWorld(LevelLightingKey());
    if (world && models->GetPassObject(0) == world)
        models->SetPassObject(nullptr, 0, true);
    LightRenderer* lights = mLightRenderer ? mLightRenderer->GetLightRenderer() : nullptr;
    if (world && lights && lights->GetSceneLighting() == world)
        lights->SetSceneLighting(nullptr);
}
