/*
 * Forwards a stored handle to the current simulator's object lookup.
 */
#include "ui/flash/collection/GameObjectHandle.h"

#include "simulator/core/GameSimulator.h"

cGameObject* ResolveGameObjectHandle(uint32_t handle)
{
    return cGameSimulator::FindCurrentObject(handle);
}
