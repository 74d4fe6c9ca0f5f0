#pragma once
// Program-wide slots and forwarders that both the simulation and the client reach: three
// service slots the client fills, the start and stop of the path-finding kit (forwarded to
// whatever the navigation installs), and the three preload lists that scripts fill. Main
// thread only.

#include <cstdint>
#include <map>

namespace OV {
class cAsset;
}

namespace Gameplay {

void SetGameUIServices(void* services);
void* GetGameUIServices();
void SetGraphicsModelFactory(void* factory);
void* GetGraphicsModelFactory();
void SetGraphicsServices(void* services);
void* GetGraphicsServices();

// The navigation installs its start-up and shutdown here; null clears them.
using NavigationHook = void (*)();
void SetNavigationHooks(NavigationHook start, NavigationHook stop);
// Start the path-finding kit (after the master simulator is made) and stop it (when it is
// released); without installed hooks they do nothing and return false.
bool StartNavigation();
bool StopNavigation();

// From the FNV-1 hash of a type name to what scripts announce; duplicates kept. They live from
// program start to exit.
std::multimap<uint32_t, const OV::cAsset*>& GetAssetPreloadList();
std::multimap<uint32_t, uint32_t>& GetModifierPreloadList();
std::multimap<uint32_t, uint32_t>& GetAnimationPreloadList();

} // namespace Gameplay
