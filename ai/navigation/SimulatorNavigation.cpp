/*
 * Ties a simulator's path-finding system to its navigation state through five hooks and three
 * object callbacks. The create hook allocates the state and hands it to the system, which holds it
 * until the destroy hook frees it. The load, unload and update hooks fetch it back and do nothing
 * when it is null. Loading a level drops the old one, loads the nav-mesh, then turns the level's
 * markers into links on that mesh.
 */
#include "ai/navigation/SimulatorNavigation.h"

#include "ai/navigation/LevelLinks.h"
#include "ai/navigation/MoverUpdate.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/TarnAStarSystem.h"

#include <cstring>

namespace np = compat::navpower;

namespace Navigation {
namespace {

// The object callbacks are not told which system they belong to, so they reach the space through
// the current simulator.
cNavigationSpace* CurrentSpace()
{
    cSimulatorNavigation* navigation = GetCurrentSimulatorNavigation();
    return navigation ? &navigation->space : nullptr;
}

void OnCollisionAdded(cGameObject& object)
{
    if (cNavigationSpace* space = CurrentSpace())
        OnObjectCreated(*space, object, NavAssetInfoOf(object));
}

void OnMoved(cGameObject& object, const float*, const float*)
{
    if (cNavigationSpace* space = CurrentSpace())
        OnObjectTeleported(*space, object, NavAssetInfoOf(object));
}

// Works from the object alone, so unlike the other two callbacks it runs even when there is no
// navigation state.
int32_t OnCollisionRemoved(cGameObject& object)
{
    OnObjectDestroyed(object);
    return 0;
}

void Create(cTarnAStarSystem& system)
{
    // Leaving here keeps the state unset and the three callbacks uninstalled.
    if (!np::SystemExists())
        return;
    system.SetNavigationState(new cSimulatorNavigation());
    cAStarCallbackTable& callbacks = system.Callbacks();
    callbacks.mCollisionAdded = &OnCollisionAdded;
    callbacks.mObjectMoved = &OnMoved;
    callbacks.mCollisionRemoved = &OnCollisionRemoved;
}

void Destroy(cTarnAStarSystem& system)
{
    // The cast gives delete the real type, so the destructors of the space and the cache run; a
    // null state deletes nothing.
    delete static_cast<cSimulatorNavigation*>(system.GetNavigationState());
    system.SetNavigationState(nullptr);
    ClearCallbackTable(system.Callbacks());
}

void LoadLevel(cTarnAStarSystem& system, OV::cAsset* level)
{
    if (cSimulatorNavigation* navigation = GetSystemNavigation(&system))
        LoadSimulatorLevel(*navigation, level);
}

void UnloadLevel(cTarnAStarSystem& system)
{
    if (cSimulatorNavigation* navigation = GetSystemNavigation(&system))
        UnloadSimulatorLevel(*navigation);
}

void UpdateMovers(cTarnAStarSystem& system, cGameObject* local, bool replay)
{
    if (cSimulatorNavigation* navigation = GetSystemNavigation(&system))
        UpdateNavMovers(*navigation, local, replay);
}

const cAStarSystemHooks kHooks{&Create, &Destroy, &LoadLevel, &UnloadLevel, &UpdateMovers};

} // namespace

const cAStarSystemHooks& GetAStarSystemHooks()
{
    return kHooks;
}

cSimulatorNavigation* GetSystemNavigation(const cTarnAStarSystem* system)
{
    return system ? static_cast<cSimulatorNavigation*>(system->GetNavigationState()) : nullptr;
}

cSimulatorNavigation* GetCurrentSimulatorNavigation()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? GetSystemNavigation(simulator->GetAStarSystem()) : nullptr;
}

cNavAssetInfo NavAssetInfoOf(const cGameObject& object)
{
    cNavAssetInfo info;
    OV::tAssetReader<OV::Noun> reader(object.mNoun);
    const OV::Noun* noun = reader.Get();
    // An object without a noun record gets the default info.
    if (!noun)
        return info;
    info.obstacle = noun->mAffectsNavMesh;
    info.collision = noun->mPhysicsType != 0;
    info.pathBlocking = noun->mDynamicWall;
    if (const OV::LocomotionTuning* tuning = noun->mLocomotionTuning.Get())
    {
        info.hasLocomotionTuning = true;
        info.acceleration = tuning->mAcceleration;
        info.deceleration = tuning->mDeceleration;
        info.turnRate = tuning->mTurnRate;
    }
    return info;
}

std::vector<LinkMarker> LevelLinkMarkers(OV::cAsset* level)
{
    std::vector<LinkMarker> markers;
    OV::tAssetReader<OV::Level> reader(level);
    const OV::Level* record = reader.Get();
    const OV::LevelMarkerset* sets = record ? record->mMarkersets.Get() : nullptr;
    // A level without a record or marker sets skips the loop and yields an empty list.
    for (uint32_t s = 0; sets && s < record->mMarkersetsCount; ++s)
    {
        OV::tAssetReader<OV::Markerset> set(OV::AssetCatalog::AssetAt(sets[s].mMarkersetAsset.Offset()));
        const OV::cTarnMarker* list = set.Get() ? set.Get()->mMarkers.Get() : nullptr;
        for (uint32_t m = 0; list && m < set.Get()->mMarkersCount; ++m)
        {
            const OV::cTarnMarker& marker = list[m];
            LinkMarker link;
            link.id = marker.mMarkerId;
            link.position[0] = marker.mPos.x;
            link.position[1] = marker.mPos.y;
            link.position[2] = marker.mPos.z;
            OV::tAssetReader<OV::Noun> noun(OV::AssetCatalog::AssetAt(marker.mNounDef.Offset()));
            const bool names = noun.Get() && (noun.Get()->mSwitchDef.Get() || noun.Get()->mPressureSwitchDef.Get());
            // A marker with target 7 whose noun has a switch definition gets hasLink false, yet
            // its target stays 7, so readers must test hasLink and not the target.
            link.hasLink = marker.mTargetMarkerId != 0 && !names;
            link.target = marker.mTargetMarkerId;
            markers.push_back(link);
        }
    }
    return markers;
}

bool LoadSimulatorLevel(cSimulatorNavigation& navigation, OV::cAsset* level, IDatabase* database)
{
    UnloadSimulatorLevel(navigation);
    // The old level is already gone here, so a failed load leaves the navigation empty, without
    // links.
    if (!navigation.space.LoadLevelNavigation(level, database))
        return false;
    // Links are created in the kit's space, so the mesh has to be loaded first; the space then
    // keeps them for the next unload.
    navigation.space.AddLinks(CreateLevelLinks(navigation.space.Space(), BuildLinkEntries(LevelLinkMarkers(level))));
    return true;
}

void UnloadSimulatorLevel(cSimulatorNavigation& navigation)
{
    // The cached area belongs to the mesh being unloaded; the reset also puts the layer back to
    // -1.
    navigation.pathCache = {};
    navigation.space.Unload();
}

} // namespace Navigation
