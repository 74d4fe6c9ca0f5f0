#include "simulator/components/Teleporter.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "data/descriptors/tables/TeleporterRecords.h"
#include "gameplay/IGameWorld.h"
#include "simulator/components/NamedHandlers.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

namespace {

const OV::TeleporterDef* TeleporterOf(const OV::cTarnMarker* marker)
{
    return marker ? marker->mComponentData.mTeleporter.Get() : nullptr;
}

const OV::cTarnMarker* FindMarker(cGameSimulator& simulator, uint32_t markerId)
{
    Gameplay::IGameWorld* world = simulator.GetGameWorld();
    return world ? static_cast<const OV::cTarnMarker*>(world->FindMarker(markerId)) : nullptr;
}

bool IsPlayerControlled(cGameSimulator& simulator, const cGameObject* object)
{
    return object && simulator.FindObject(object->mHandle) == object && object->IsPlayerControlled();
}

// The teleporter's marker with its definition, and the destination marker; false when any of
// them is missing or the object is no player's.
bool Preconditions(cTriggerVolume* volume, cGameObject* object, bool ownerMayBePlayer)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    cGameObject* teleporter = volume ? volume->mOwner : nullptr;
    if (!simulator || !teleporter)
        return false;
    const OV::cTarnMarker* own = FindMarker(*simulator, teleporter->mSourceMarkerId);
    const OV::TeleporterDef* def = TeleporterOf(own);
    if (!def)
        return false;
    bool player = IsPlayerControlled(*simulator, object);
    if (!player && ownerMayBePlayer && object)
        player = IsPlayerControlled(*simulator, simulator->FindObject(object->mOwnerID));
    if (!player)
        return false;
    return FindMarker(*simulator, def->mDestinationMarkerId) != nullptr;
}

// The casting of the teleport abilities belongs to the server's rules: a client refuses
// before looking further.
bool ServerTeleport(cTriggerVolume*, cGameObject*)
{
    return false;
}

} // namespace

bool OnTeleporterCreated(cGameObject& object, const void* marker)
{
    const OV::TeleporterDef* def = TeleporterOf(static_cast<const OV::cTarnMarker*>(marker));
    const OV::TriggerVolumeDef* trigger = def ? def->mTriggerVolume.Get() : nullptr;
    if (!trigger)
        return false;
    object.mTeleporterTrigger = CreateTriggerVolume(object.mPosition, object.mOrientation, *trigger, &object, 0);
    return true;
}

void OnTeleporterDestroyed(cGameObject& object)
{
    if (!object.mTeleporterTrigger)
        return;
    DestroyTriggerVolume(object.mTeleporterTrigger->mHandle);
    object.mTeleporterTrigger = nullptr;
}

bool Teleporter_OnEnter(cTriggerVolume* volume, cGameObject* object)
{
    return ServerTeleport(volume, object);
}

bool TunnelTeleporter_OnEnter(cTriggerVolume* volume, cGameObject* object)
{
    return ServerTeleport(volume, object);
}

bool ArenaTeleporter_OnEnter(cTriggerVolume* volume, cGameObject* object)
{
    return ServerTeleport(volume, object);
}

bool BossTeleporter_OnEnter(cTriggerVolume* volume, cGameObject* object)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!simulator || !Preconditions(volume, object, false))
        return false;
    if (simulator->IsClientMode()) {
        if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
            server->Post(kBossTeleporterMessageId, nullptr, 0);
        return false;
    }
    // Placing the player needs the server's objective checks and transform services.
    return false;
}

namespace {

const OV::cTriggerHandlerRegistrar kHandlers[] = {
    {"Teleporter_OnEnter", &Teleporter_OnEnter},
    {"BossTeleporter_OnEnter", &BossTeleporter_OnEnter},
    {"TunnelTeleporter_OnEnter", &TunnelTeleporter_OnEnter},
    {"ArenaTeleporter_OnEnter", &ArenaTeleporter_OnEnter},
};

} // namespace
