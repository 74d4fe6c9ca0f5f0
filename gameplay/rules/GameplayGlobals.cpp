/*
 * Keeps a few process-wide pointers in file-local variables behind plain setters and getters, and
 * hands out three lists by reference. The slots start null and stay so until a setter runs;
 * nothing here locks or owns what they point to.
 */
#include "gameplay/rules/GameplayGlobals.h"

namespace Gameplay {
namespace {

void* gGameUIServices = nullptr;
void* gGraphicsModelFactory = nullptr;
void* gGraphicsServices = nullptr;
NavigationHook gStartNavigation = nullptr;
NavigationHook gStopNavigation = nullptr;

} // namespace

void SetGameUIServices(void* services) { gGameUIServices = services; }
void* GetGameUIServices() { return gGameUIServices; }
void SetGraphicsModelFactory(void* factory) { gGraphicsModelFactory = factory; }
void* GetGraphicsModelFactory() { return gGraphicsModelFactory; }
void SetGraphicsServices(void* services) { gGraphicsServices = services; }
void* GetGraphicsServices() { return gGraphicsServices; }

void SetNavigationHooks(NavigationHook start, NavigationHook stop)
{
    gStartNavigation = start;
    gStopNavigation = stop;
}

// True means only that a hook was called: the hook returns nothing, so a failure inside it does
// not show here.
bool StartNavigation()
{
    if (!gStartNavigation)
        return false;
    gStartNavigation();
    return true;
}

bool StopNavigation()
{
    if (!gStopNavigation)
        return false;
    gStopNavigation();
    return true;
}

std::multimap<uint32_t, const OV::cAsset*>& GetAssetPreloadList()
{
    // Built on the first call, so code that runs during static initialisation can already add to
    // it.
    static std::multimap<uint32_t, const OV::cAsset*> list;
    return list;
}

std::multimap<uint32_t, uint32_t>& GetModifierPreloadList()
{
    static std::multimap<uint32_t, uint32_t> list;
    return list;
}

std::multimap<uint32_t, uint32_t>& GetAnimationPreloadList()
{
    static std::multimap<uint32_t, uint32_t> list;
    return list;
}

} // namespace Gameplay
