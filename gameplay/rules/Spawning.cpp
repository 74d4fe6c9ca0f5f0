/*
 * Turns spawn requests from code, a server record or a level marker into objects made by the
 * object manager. Code and server spawns fill a zeroed marker in CodeMarker, adjust it, and hand
 * it to Create, which copies it field by field into a create request. Level markers go straight to
 * the manager's own marker overload and may then register a team spawn point with the current
 * simulator. When the manager returns null, no follow-up work is done.
 */
#include "gameplay/rules/Spawning.h"

#include "data/descriptors/level/GameObjectCreateData.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "gameplay/rules/ObjectManager.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/NounHelpers.h"
#include "simulator/components/RotationMath.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "ai/navigation/IObjectNavigation.h"

#include <cmath>
#include <cstring>

namespace Gameplay {
namespace {

// About 57.2958, so a quarter turn of 1.5708 radians becomes 90 degrees.
constexpr float kDegreesPerRadian = 360.0f / (2.0f * 3.14159265358979f);

// What the marker carries beside its stored fields.
struct cSpawnMarker
{
    OV::cTarnMarker marker;
    OV::cAsset* noun = nullptr;
    uint64_t objectId = 0;
    bool playerControlled = false;
};

cGameObject* Create(cObjectManager& manager, const cSpawnMarker& spawn)
{
    const OV::cTarnMarker& m = spawn.marker;
    cObjectCreateRequest request;
    request.mNoun = spawn.noun;
    request.mPosition[0] = m.mPos.x;
    request.mPosition[1] = m.mPos.y;
    request.mPosition[2] = m.mPos.z;
    QuaternionFromDegrees(request.mOrientation, m.mRotDegrees.x, m.mRotDegrees.y, m.mRotDegrees.z);
    request.mScale = m.mScale;
    request.mVisible = m.mVisible;
    request.mHasCollision = m.mCreateWithCollision;
    request.mAssetId = spawn.objectId;
    request.mPlayerControlled = spawn.playerControlled;
    // The request gets a pointer to the marker, not a copy. The marker belongs to the calling
    // spawn function and is gone once that function returns.
    request.mCreateData = &m;
    return manager.CreateObject(request);
}

cSpawnMarker CodeMarker(OV::cAsset* noun, uint64_t objectId, const float* scale, const float* position,
                        const float* orientation, const float* dimensions)
{
    cSpawnMarker spawn;
    // Zero bytes are the defaults: a null position, orientation or dimensions pointer skips its
    // block below and leaves those fields at zero.
    std::memset(static_cast<void*>(&spawn.marker), 0, sizeof spawn.marker);
    spawn.noun = noun;
    spawn.objectId = objectId;
    if (position)
        spawn.marker.mPos = {position[0], position[1], position[2]};
    if (orientation)
    {
        // The marker's angles: the inverse of its conversion, for angles in (-180, 180] and a
        // pitch inside (-90, 90).
        float radians[3];
        OV::QuaternionToEuler(radians, orientation[0], orientation[1], orientation[2], orientation[3]);
        spawn.marker.mRotDegrees = {radians[0] * kDegreesPerRadian, radians[1] * kDegreesPerRadian,
                                    radians[2] * kDegreesPerRadian};
    }
    // Scale is the exception to the zero defaults, since null means 1.0. A pointer to 0 is still
    // taken as 0.
    spawn.marker.mScale = scale ? *scale : 1.0f;
    if (dimensions)
        spawn.marker.mDimensions = {dimensions[0], dimensions[1], dimensions[2]};
    spawn.marker.mVisible = true;
    spawn.marker.mCreateWithCollision = true;
    return spawn;
}

} // namespace

cGameObject* SpawnGameObject(cObjectManager& manager, OV::cAsset* noun, uint64_t objectId, const float* scale,
                             const float* position, const float* orientation, const float* dimensions)
{
    return Create(manager, CodeMarker(noun, objectId, scale, position, orientation, dimensions));
}

cGameObject* SpawnPlayerControlledObject(cObjectManager& manager, OV::cAsset* noun, uint32_t idLow, uint32_t idHigh,
                                         const float* scale, const float* position, const float* orientation)
{
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. For example, idHigh 1 and idLow 2 give 0x100000002.
    cSpawnMarker spawn =
        CodeMarker(noun, uint64_t(idHigh) << 32 | idLow, scale, position, orientation, nullptr);
    spawn.playerControlled = true;
    return Create(manager, spawn);
}

cGameObject* SpawnFromServerDescription(cObjectManager& manager, const cGameObjectCreateData& description)
{
    OV::cAsset* noun = description.noun ? OV::AssetCatalog::AssetAt(description.noun) : nullptr;
    if (!noun)
        return nullptr;
    // The position is read as three consecutive floats starting at x. No orientation is passed
    // because the record already holds degrees, which are written to the marker below without a
    // trip through a quaternion.
    cSpawnMarker spawn = CodeMarker(noun, description.assetId, &description.scale, &description.position.x,
                                    nullptr, nullptr);
    spawn.marker.mRotDegrees = {description.rotXDegrees, description.rotYDegrees, description.rotZDegrees};
    spawn.marker.mCreateWithCollision = description.hasCollision;
    spawn.playerControlled = description.playerControlled;
    cGameObject* object = Create(manager, spawn);
    if (!object)
        return nullptr;
    // The request built by Create carries no team, so it is set on the finished object, and before
    // the mover refresh so that the refresh sees the new value.
    object->mTeam = description.team;
    if (description.team != 0)
        if (IObjectNavigation* navigation = cGameSimulator::GetCurrentNavigation())
            navigation->UpdateNavMoverSettings(*object);
    return object;
}

cGameObject* SpawnFromMarker(cObjectManager& manager, const OV::Markerset* markerset, const OV::cTarnMarker& marker,
                             int32_t markerIndex)
{
    cGameObject* object = manager.CreateObject(marker, markerset, markerIndex);
    if (!object)
        return nullptr;
    // A noun record that cannot be read only skips the spawn point: the object already exists and
    // is still returned. The same holds when there is no current simulator.
    OV::tAssetReader<OV::Noun> record(OV::AssetCatalog::AssetAt(marker.mNounDef.Offset()));
    if (record.Get() && OV::IsTeamSpawnPointNoun(*record.Get()))
        if (cGameSimulator* simulator = cGameSimulator::GetCurrent()) {
            const float position[3] = {marker.mPos.x, marker.mPos.y, marker.mPos.z};
            float orientation[4];
            QuaternionFromDegrees(orientation, marker.mRotDegrees.x, marker.mRotDegrees.y, marker.mRotDegrees.z);
            simulator->AddSpawnPoint(position, orientation, uint32_t(record.Get()->mSpawnTeamId));
        }
    return object;
}

} // namespace Gameplay
