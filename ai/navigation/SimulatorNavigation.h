#pragma once
// A simulator's navigation: the path-finding system of each simulator holds one navigation space
// with the level's nav-mesh and links, and the cache of the last path goal. The hooks below are
// what the simulator core runs when it makes and frees the system, loads or clears a level and
// steps its movers each tick; the system's three object callbacks then give walking objects their movers and blocking objects
// their obstacles. Nothing is made while the path-finding kit is stopped.

#include "ai/navigation/NavObjects.h"
#include "ai/navigation/NavigationQueries.h"
#include "ai/navigation/NavigationSpace.h"

#include <vector>

class IDatabase;
struct cAStarSystemHooks;
class cTarnAStarSystem;
namespace OV {
class cAsset;
}

namespace Navigation {

struct LinkMarker;

// The goal of the last path query, the area found for it and the layer it was found on.
struct cPathCache
{
    Vec3 goal;
    compat::navpower::AreaHandle area;
    int32_t layer = -1;
};

struct cSimulatorNavigation
{
    cNavigationSpace space;
    cPathCache pathCache;
};

// The hooks the navigation library installs in the simulator core.
const cAStarSystemHooks& GetAStarSystemHooks();
// The navigation of a path-finding system, of the current simulator's; null when none.
cSimulatorNavigation* GetSystemNavigation(const cTarnAStarSystem* system);
cSimulatorNavigation* GetCurrentSimulatorNavigation();

// What an object's asset says about navigation (obstacle, collision, path blocking, locomotion).
cNavAssetInfo NavAssetInfoOf(const cGameObject& object);

// The markers of the level's marker sets, those that carry link data marked: a marker naming
// another in targetMarkerId, unless its noun is a switch or a pressure switch (they name the
// door they open). Link markers are usually ignored on this platform, so they place no object.
std::vector<LinkMarker> LevelLinkMarkers(OV::cAsset* level);
// Unloads, then loads the level's nav-mesh (from the database, or the resource manager when it is
// null) and, when it loaded, its links; false as the space's load.
bool LoadSimulatorLevel(cSimulatorNavigation& navigation, OV::cAsset* level, IDatabase* database = nullptr);
void UnloadSimulatorLevel(cSimulatorNavigation& navigation);

} // namespace Navigation
