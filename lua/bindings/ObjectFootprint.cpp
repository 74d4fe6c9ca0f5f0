/*
 * Goes from the current simulator through its owner, the object manager, to the radius; a missing
 * link gives 0.
 */
#include "lua/bindings/ObjectFootprint.h"

#include "gameplay/IObjectManager.h"
#include "simulator/core/GameSimulator.h"

float ObjectFootprintRadius(const cGameObject* object)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    Gameplay::IObjectManager* owner = simulator ? simulator->GetOwner() : nullptr;
    return owner && object ? owner->GetFootprintRadius(*object) : 0.0f;
}
