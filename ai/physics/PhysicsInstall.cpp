/*
 * Gives cGameSimulator a function that allocates a new cPhysXWorld on each call.
 */
#include "ai/physics/PhysicsInstall.h"

#include "ai/physics/PhysXWorld.h"
#include "simulator/core/GameSimulator.h"

namespace {

IPhysicsWorld* MakePhysicsWorld()
{
    return new OV::cPhysXWorld();
}

} // namespace

void InstallPhysicsWorlds()
{
    cGameSimulator::SetPhysicsWorldMaker(&MakePhysicsWorld);
}
