/*
 * Moves players' objects from a teleporter's trigger volume to its destination marker. The create
 * hook gives the teleporter object a volume with the object as owner; on entry the handlers go
 * back from that volume to the owner, its source marker, the teleporter definition and the
 * destination marker. The plain, tunnel and arena handlers cast an ability whose parameters carry
 * the destination, while the boss handler sets the transform itself. The table at the end
 * registers the handlers under the names that trigger definitions refer to.
 */
#include "simulator/components/Teleporter.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "data/descriptors/tables/TeleporterRecords.h"
#include "data/descriptors/tables/TriggerVolumes.h"
#include "gameplay/IAbilityEvents.h"
#include "data/descriptors/level/LocomotionData.h"
#include "gameplay/IGameWorld.h"
#include "graphics/core/maths/Vector.h"
#include "simulator/components/IGameMessageSender.h"
#include "simulator/components/ObjectiveManager.h"
#include "simulator/components/NamedHandlers.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

namespace {

// The arena teleporter gathers the objects of this kind within its sphere, or within this
// radius for another shape.
constexpr float kArenaGatherRadius = 50.0f;
// Serves both as the size of the result array and as the limit given to the query, so the two
// cannot differ.
constexpr uint32_t kArenaMaxObjects = 512;
constexpr uint32_t kArenaObjectKinds = 8;

// A null marker and a marker without a teleporter definition both give null, so
// FindTeleportMarkers can pass on a failed lookup unchecked.
const OV::TeleporterDef* TeleporterOf(const OV::cTarnMarker* marker)
{
    return marker ? marker->mComponentData.mTeleporter.Get() : nullptr;
}

const OV::cTarnMarker* FindMarker(cGameSimulator& simulator, uint32_t markerId)
{
    Gameplay::IGameWorld* world = simulator.GetGameWorld();
    return world ? static_cast<const OV::cTarnMarker*>(world->FindMarker(markerId)) : nullptr;
}

// The handle must lead back to this very object, so one that is no longer registered, or that
// belongs to another simulator, does not count as a player's.
bool IsPlayerControlled(cGameSimulator& simulator, const cGameObject* object)
{
    return object && simulator.FindObject(object->mHandle) == object && object->IsPlayerControlled();
}

// The teleporter's own marker with its definition, and the destination marker.
struct cTeleportMarkers
{
    const OV::cTarnMarker* mOwn = nullptr;
    const OV::TeleporterDef* mDef = nullptr;
    const OV::cTarnMarker* mDestination = nullptr;
};

// False when the volume has no owner, or a marker or the definition is missing.
bool FindTeleportMarkers(cGameSimulator& simulator, const cTriggerVolume* volume, cTeleportMarkers& out)
{
    const cGameObject* teleporter = volume ? volume->mOwner : nullptr;
    if (!teleporter)
        return false;
    // The result is filled step by step and may be partly set when the function returns false, so
    // callers read it only after true.
    out.mOwn = FindMarker(simulator, teleporter->mSourceMarkerId);
    out.mDef = TeleporterOf(out.mOwn);
    if (!out.mDef)
        return false;
    out.mDestination = FindMarker(simulator, out.mDef->mDestinationMarkerId);
    return out.mDestination != nullptr;
}

// Whether the object, or (when ownerMayBePlayer) the object that owns it, is a player's.
bool IsPlayersObject(cGameSimulator& simulator, const cGameObject* object, bool ownerMayBePlayer)
{
    if (IsPlayerControlled(simulator, object))
        return true;
    // Lets things a player's creature owns pass as well. One step is followed: the owner must
    // itself be player controlled, and an owner's owner is not looked at.
    return ownerMayBePlayer && object && IsPlayerControlled(simulator, simulator.FindObject(object->mOwnerID));
}

// The teleporter's markers for an entering object of a player; false when any of them is
// missing or the object is no player's.
bool Preconditions(cGameSimulator& simulator, cTriggerVolume* volume, cGameObject* object, bool ownerMayBePlayer,
                   cTeleportMarkers& out)
{
    if (!FindTeleportMarkers(simulator, volume, out))
        return false;
    return IsPlayersObject(simulator, object, ownerMayBePlayer);
}

// Turns the marker's z rotation from degrees to radians by 2 pi / 360, so 90 becomes about 1.5708.
float HeadingRadians(const OV::cTarnMarker& marker)
{
    return marker.mRotDegrees.z * 6.2831855f * 0.0027777778f;
}

// Casts the teleport ability on the object (caster and target) and gives the new instance its
// parameters.
void CastTeleport(Gameplay::IAbilityEvents& rules, uint32_t abilityId, cGameObject& object, const float* parameters,
                  uint32_t count)
{
    // Parameters belong to an instance, so the ability is started first; 0 means that none was
    // started and there is nothing to give them to.
    const uint32_t instance = rules.StartAbilityInstance(abilityId, object, object, nullptr);
    if (instance != 0)
        rules.SetAbilityInstanceParameters(instance, parameters, count);
}

// The server's teleport: the teleport ability carries the destination (and, for a tunnel, the
// way there) in its parameters. A client refuses before looking further.
bool ServerTeleport(cTriggerVolume* volume, cGameObject* object, bool tunnel)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    Gameplay::IAbilityEvents* rules = cGameSimulator::GetCurrentServerAbilityEvents();
    cTeleportMarkers markers;
    // The null tests stand first because Preconditions takes the simulator by reference. Passing
    // true also admits objects owned by a player's creature.
    if (!simulator || !rules || !Preconditions(*simulator, volume, object, true, markers))
        return false;
    const OV::cOVVector3& to = markers.mDestination->mPos;
    const OV::cOVVector3& from = markers.mOwn->mPos;
    if (!tunnel) {
        const float parameters[3] = {to.x, to.y, to.z};
        CastTeleport(*rules, kTeleportAbilityId, *object, parameters, 3);
        return true;
    }
    // By index: 0 to 2 the destination, 3 to 5 the teleporter's own position, 6 its heading and 7
    // the destination's heading. The first three match the plain teleport.
    const float parameters[8] = {to.x,   to.y,   to.z, from.x, from.y, from.z, HeadingRadians(*markers.mOwn),
                                 HeadingRadians(*markers.mDestination)};
    CastTeleport(*rules, kTunnelTeleportAbilityId, *object, parameters, 8);
    return true;
}

} // namespace

bool OnTeleporterCreated(cGameObject& object, const void* marker)
{
    const OV::TeleporterDef* def = TeleporterOf(static_cast<const OV::cTarnMarker*>(marker));
    const OV::TriggerVolumeDef* trigger = def ? def->mTriggerVolume.Get() : nullptr;
    if (!trigger)
        return false;
    // The first overlap test may run the enter handler inside this call, before the member is set,
    // so handlers work from the volume they are given. The result can be null, as for a
    // server-only definition in a client, and the hook still returns true.
    object.mTeleporterTrigger = CreateTriggerVolume(object.mPosition, object.mOrientation, *trigger, &object, 0);
    return true;
}

void OnTeleporterDestroyed(cGameObject& object)
{
    if (!object.mTeleporterTrigger)
        return;
    // The volume keeps a plain pointer to this object as its owner, so it has to go while the
    // object still exists.
    DestroyTriggerVolume(object.mTeleporterTrigger->mHandle);
    object.mTeleporterTrigger = nullptr;
}

bool Teleporter_OnEnter(cTriggerVolume* volume, cGameObject* object)
{
    return ServerTeleport(volume, object, false);
}

bool TunnelTeleporter_OnEnter(cTriggerVolume* volume, cGameObject* object)
{
    return ServerTeleport(volume, object, true);
}

// The entering object is not looked at: an entry that passes the volume's own rules sends the
// whole group gathered around the teleporter.
bool ArenaTeleporter_OnEnter(cTriggerVolume* volume, cGameObject*)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    Gameplay::IAbilityEvents* rules = cGameSimulator::GetCurrentServerAbilityEvents();
    Gameplay::IGameWorld* world = simulator ? simulator->GetGameWorld() : nullptr;
    cTeleportMarkers markers;
    if (!rules || !world || !FindTeleportMarkers(*simulator, volume, markers))
        return false;
    const OV::TriggerVolumeDef* trigger = markers.mDef->mTriggerVolume.Get();
    // A sphere trigger of radius 12 gathers within 12 units; a box, a capsule or a missing trigger
    // definition gathers within 50.
    const float radius =
        trigger && trigger->mShape == OV::kTriggerShape_Sphere ? trigger->mSphereRadius : kArenaGatherRadius;
    const cGameObject& teleporter = *volume->mOwner;
    const float centre[3] = {teleporter.mPosition.x, teleporter.mPosition.y, teleporter.mPosition.z};
    uint32_t found[kArenaMaxObjects];
    const uint32_t count = world->GetObjectsInRadius(centre, radius, found, kArenaMaxObjects, 0, kArenaObjectKinds);
    const OV::cOVVector3& to = markers.mDestination->mPos;
    const float parameters[3] = {to.x, to.y, to.z};
    for (uint32_t i = 0; i < count; ++i) {
        cGameObject* object = simulator->FindObject(found[i]);
        // Objects before this one have been sent already.
        if (!IsPlayersObject(*simulator, object, true))
            return false;
        CastTeleport(*rules, kTeleportAbilityId, *object, parameters, 3);
    }
    return true;
}

bool BossTeleporter_OnEnter(cTriggerVolume* volume, cGameObject* object)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    cTeleportMarkers markers;
    // Passing false means the entering object itself must be player controlled; one that a
    // player's creature merely owns is refused.
    if (!simulator || !Preconditions(*simulator, volume, object, false, markers))
        return false;
    if (simulator->IsClientMode()) {
        if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
            server->Post(kBossTeleporterMessageId, nullptr, 0);
        // The client has only posted the message, without payload. Returning false also keeps Fire
        // from dispatching an enter event for this entry.
        return false;
    }
    OV::ObjectiveManager* objectives = simulator->GetObjectiveManager();
    if (!objectives || !objectives->AreRequiredObjectivesComplete())
        return false;
    const OV::cOVVector3& to = markers.mDestination->mPos;
    const OV::cOVVector3& turn = markers.mDestination->mRotDegrees;
    const float position[3] = {to.x, to.y, to.z};
    float orientation[4];
    EulerDegreesToQuaternion(orientation, turn.x, turn.y, turn.z);
    // The transform comes first because the message below reads position and orientation back from
    // the object. Locomotion is stopped after that, so a movement begun before the teleport does
    // not carry on from the destination.
    cGameObject::SetObjectTransform(*object, position, orientation);
    if (IGameMessageSender* sender = GetGameMessageSender())
        sender->SendObjectTeleport(object->mHandle, object->mPosition, object->mOrientation);
    cLocomotionData::Stop(object);
    return true;
}

namespace {

// Each entry ties a text to a function during static initialisation. The text is separate from the
// function's name, so renaming a function must leave the string as it is.
const OV::cTriggerHandlerRegistrar kHandlers[] = {
    {"Teleporter_OnEnter", &Teleporter_OnEnter},
    {"BossTeleporter_OnEnter", &BossTeleporter_OnEnter},
    {"TunnelTeleporter_OnEnter", &TunnelTeleporter_OnEnter},
    {"ArenaTeleporter_OnEnter", &ArenaTeleporter_OnEnter},
};

} // namespace
