/*
 * Answers questions about game objects by looking each handle up afresh in the client simulator,
 * so no object pointer is kept between calls. A zero handle, a missing client or simulator and an
 * unknown handle all end as a null object, which the queries turn into false. Outlines go straight
 * to the game graphics without a lookup.
 */
#include "ui/flash/manager/ProgramTargetObjects.h"

#include "app/kernel/NeighbourServices.h"
#include "client/game/GameClient.h"
#include "graphics/objects/IGameGraphics.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

namespace {

const cGameObject* SimulatorObject(uint32_t handle)
{
    cGameClient* client = handle ? cGameClient::Get() : nullptr;
    cGameSimulator* simulator = client ? client->GetSimulator() : nullptr;
    return simulator ? simulator->FindObject(handle) : nullptr;
}

} // namespace

namespace ProgramTargetObjects {

bool ObjectExists(uint32_t handle)
{
    return SimulatorObject(handle) != nullptr;
}

bool IsLootOrInteractable(uint32_t handle)
{
    const cGameObject* object = SimulatorObject(handle);
    return object && (object->mLootData || object->mInteractableData);
}

bool IsOnLocalPlayerTeam(uint32_t handle)
{
    cGameClient* client = cGameClient::Get();
    const cGameObject* object = SimulatorObject(handle);
    // The player's own id takes the same lookup, so a player without a live object shares a team
    // with nothing.
    const cGameObject* local = client ? SimulatorObject(client->GetLocalPlayerObjectId()) : nullptr;
    return object && local && object->mTeam == local->mTeam;
}

void SetOutlineMode(uint32_t handle, int32_t mode)
{
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->SetOutlineMode(handle, mode);
}

} // namespace ProgramTargetObjects
