/*
 * Classifies objects and level markers by noun type and by the data blocks they carry: the
 * category, the side that creates them, whether a marker is always active and how an object is
 * deactivated. A missing noun reads as type 0. Questions about a live object's placement go
 * through the current simulator's owner to the object's source marker. Category, creation and
 * deactivation rules are ordered tests in which the first match decides, so moving one can change
 * the answer for objects that fit several.
 */
#include "gameplay/rules/ObjectKinds.h"

#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/IObjectManager.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/NounHelpers.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

namespace Gameplay {

namespace {

using namespace NounKind;

// Null when no simulator is current; MarkerOf and GetDeactivationKind then carry on as if the
// object had no marker and no owner.
IObjectManager* Objects()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? simulator->GetOwner() : nullptr;
}

const OV::cTarnMarker* MarkerOf(const cGameObject& object)
{
    IObjectManager* objects = Objects();
    return objects ? static_cast<const OV::cTarnMarker*>(objects->GetSourceMarker(object)) : nullptr;
}

OV::cAsset* MarkerNoun(const OV::cTarnMarker& marker)
{
    // The reference is tested before its offset is used for the catalog lookup; a marker without a
    // noun gives null.
    return marker.mNounDef ? OV::AssetCatalog::AssetAt(marker.mNounDef.Offset()) : nullptr;
}

bool IsAnyOf(uint32_t type, std::initializer_list<uint32_t> kinds)
{
    for (uint32_t kind : kinds)
        if (type == kind)
            return true;
    return false;
}

bool HasLightData(const OV::cTarnMarker& marker)
{
    return marker.mPointLightData || marker.mSpotLightData || marker.mLineLightData || marker.mParallelLightData;
}

bool HasSharedComponentData(const OV::SharedComponentData& data)
{
    return data.mAudioTrigger || data.mTeleporter || data.mEventListenerDef || data.mSpawnTrigger ||
           data.mSpawnPointDef || data.mInteractable || data.mDefaultGfxState || data.mCombatant ||
           data.mTriggerComponent || data.mSpaceshipSpawnPoint;
}

bool NounIs(const cGameObject& object, uint32_t kind)
{
    OV::tAssetReader<OV::Noun> noun(object.mNoun);
    return NounTypeOf(noun.Get()) == kind;
}

bool HasSplineCamera(const cGameObject& object)
{
    return object.mSplineCamera || object.mSplineCameraNode;
}

} // namespace

uint32_t NounTypeOf(const OV::Noun* noun)
{
    return noun ? uint32_t(noun->mNounType) : 0;
}

uint32_t NounTypeOf(OV::cAsset* noun)
{
    OV::tAssetReader<OV::Noun> reader(noun);
    return NounTypeOf(reader.Get());
}

uint32_t GetNounCategory(const OV::Noun* noun)
{
    const uint32_t type = NounTypeOf(noun);
    if (type == kCreature)
        return Category::kCreature;
    if (type == kSpawnPoint)
        return Category::kSpawnPoint;
    if (IsAnyOf(type, {kSpotLight, kParallelLight, kPointLight, kLineLight}))
        return Category::kLight;
    if (IsAnyOf(type, {kGrass, kWater, kDecal}))
        return Category::kSurface;
    if (IsAnyOf(type, {kObstacle, kTerrain, kGroundKind}))
        return Category::kGround;
    if (type == kOwnCategoryKind)
        return Category::kOwn;
    return Category::kDefault;
}

uint32_t GetObjectCategory(OV::cAsset* noun)
{
    OV::tAssetReader<OV::Noun> reader(noun);
    return GetNounCategory(reader.Get());
}

bool IsTeamSpawnPoint(const OV::Noun* noun)
{
    return noun && OV::IsTeamSpawnPointNoun(*noun);
}

// Goes from the most specific rule to the default; a marker that no rule claims is created by both
// sides.
uint32_t GetMarkerCreationModes(const OV::cTarnMarker& marker, const OV::Noun* noun)
{
    const uint32_t both = kCreatedByClient | kCreatedByServer;
    // Tested first so that neither component data nor the noun type can tie a team spawn point to
    // one side.
    if (IsTeamSpawnPoint(noun))
        return both;
    const uint32_t type = NounTypeOf(noun);
    // These blocks outrank the server kinds below: a kCreature noun whose marker has point light
    // data is created by the client alone.
    if (HasLightData(marker) || marker.mGraphicsData || marker.mSplineCameraData || marker.mSplineCameraNodeData ||
        HasSharedComponentData(marker.mComponentData) || type == kMovie || (noun && noun->mClientOnly))
        return kCreatedByClient;
    if (IsAnyOf(type, {kObstacle, kWater, kGroundKind, kGrass, kTerrain, kDecal}))
        return kCreatedByClient;
    // NPC class data is enough on its own, whatever the noun type, provided no client rule has
    // matched before.
    if (IsAnyOf(type, {kServerOwnedA, kSpawnPoint, kServerOwnedB, kCrystal, kServerOwnedC, kDoor, kCreature,
                       kServerOwnedD, kServerOwnedE}) ||
        (noun && noun->mNpcClassData))
        return kCreatedByServer;
    return both;
}

uint32_t GetMarkerCreationModes(const OV::cTarnMarker& marker)
{
    // The reader keeps the noun locked while the rules look at it.
    OV::tAssetReader<OV::Noun> noun(MarkerNoun(marker));
    return GetMarkerCreationModes(marker, noun.Get());
}

uint32_t GetObjectCreationModes(const cGameObject& object)
{
    const OV::cTarnMarker* marker = MarkerOf(object);
    // An object without a marker, which includes every object when no simulator is current, counts
    // as created by the server.
    return marker ? GetMarkerCreationModes(*marker) : kCreatedByServer;
}

bool IsMarkerAlwaysActive(const OV::cTarnMarker& marker, const OV::Noun* noun)
{
    const uint32_t type = NounTypeOf(noun);
    const OV::SharedComponentData& shared = marker.mComponentData;
    const OV::SharedComponentData* nounShared = noun ? &noun->mComponentData : nullptr;
    // The marker's data and the noun's are not interchangeable here: a teleporter is looked for on
    // the noun, a spawn trigger or spaceship spawn point on the marker. A kSpawnPoint type alone
    // does not qualify; the marker must also have an event listener.
    return marker.mParallelLightData || IsTeamSpawnPoint(noun) || marker.mGraphicsData || type == kGroundKind ||
           (nounShared && nounShared->mTeleporter) || type == kMapCamera || type == kMovie ||
           marker.mSplineCameraData || marker.mSplineCameraNodeData || shared.mSpaceshipSpawnPoint ||
           shared.mSpawnTrigger || (type == kSpawnPoint && shared.mEventListenerDef) || type == kServerOwnedD ||
           (noun && noun->mDoorDef) || type == kAlwaysActiveKind;
}

bool IsMarkerAlwaysActive(const OV::cTarnMarker& marker)
{
    OV::tAssetReader<OV::Noun> noun(MarkerNoun(marker));
    return IsMarkerAlwaysActive(marker, noun.Get());
}

// Returns 0 for an object that stays, otherwise a code for the kind of deactivation. The codes are
// not ranked; the order of the tests decides.
uint32_t GetDeactivationKind(const cGameObject& object)
{
    OV::tAssetReader<OV::Noun> reader(object.mNoun);
    const OV::Noun* noun = reader.Get();
    const uint32_t type = NounTypeOf(noun);
    // Doors and switches are settled before the exemptions, so a player-controlled owner, for
    // example, does not keep them at 0. The same holds for loot below.
    if (noun && (noun->mDoorDef || noun->mSwitchDef || noun->mPressureSwitchDef))
        return 2;
    if (object.mLootData)
        return 3;
    const bool npc = noun && noun->mNpcClassData;
    // Missing combatant data reads as 0 hit points, so an NPC without it takes the corpse branch
    // as well.
    const float hitPoints = object.mCombatantData ? object.mCombatantData->mHitPoints : 0.0f;
    if (npc && hitPoints <= 0.0f)
        return 0; // a corpse stays
    const OV::cTarnMarker* marker = MarkerOf(object);
    if ((noun && noun->mPlayerClassData) || type == kServerOwnedA || type == kServerOwnedD || object.mMapCamera ||
        type == kMovie || HasSplineCamera(object) || type == kSpawnPoint || (marker && marker->mParallelLightData))
        return 0;
    if (object.mGraphicsControl)
        return 0;
    // An object stays while its owner is player controlled. Owner id 0 skips the lookup, and an
    // owner that is no longer found has no effect.
    if (IObjectManager* objects = Objects())
        if (const cGameObject* owner = object.mOwnerID ? objects->FindObject(object.mOwnerID) : nullptr)
            if (owner->mbPlayerControlled)
                return 0;
    // An NPC stays only when it has a dependency; the other NPCs go on to the next test.
    if (type == kGroundKind || (npc && object.mDependency) || type == kNeverDeactivatedKind || type == kAbility ||
        type == kMovie || HasSplineCamera(object))
        return 0;
    // Comes before the marker test, so a living NPC with 10 hit points that was placed by a marker
    // gives 4, not 1.
    if (npc || type == kServerOwnedA)
        return 4;
    // What is left is split by origin: 1 with a source marker, 5 without.
    if (marker)
        return 1;
    return 5;
}

bool IsProjectile(const cGameObject& object) { return NounIs(object, kProjectile); }
bool IsSpawnPoint(const cGameObject& object) { return NounIs(object, kSpawnPoint); }
bool IsMovie(const cGameObject& object) { return NounIs(object, kMovie); }
bool IsMapCamera(const cGameObject& object) { return NounIs(object, kMapCamera); }
bool IsCreature(const cGameObject& object) { return NounIs(object, kCreature); }

// Looks at the class data and not at the noun type, so the answer is independent of IsCreature.
bool HasNpcClass(const cGameObject& object)
{
    OV::tAssetReader<OV::Noun> noun(object.mNoun);
    return noun.Get() && noun.Get()->mNpcClassData;
}

bool HasPlayerClass(const cGameObject& object)
{
    OV::tAssetReader<OV::Noun> noun(object.mNoun);
    return noun.Get() && noun.Get()->mPlayerClassData;
}

} // namespace Gameplay
