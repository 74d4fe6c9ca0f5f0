/*
 * Asks the current simulator's physics for the ground height; both outputs are written only after
 * the ground interface is found, so a false result leaves them untouched.
 */
#include "client/creatures/GroundSurface.h"

#include "ai/physics/IGroundQuery.h"
#include "ai/physics/IPhysicsWorld.h"
#include "simulator/core/GameSimulator.h"

bool GetGroundSurface(const float point[3], int32_t& kind, float& height)
{
    IPhysicsWorld* physics = cGameSimulator::GetPhysXWorld(cGameSimulator::GetCurrent());
    auto* ground = physics ? static_cast<IGroundQuery*>(physics->GetPhysicsInterface()) : nullptr;
    if (!ground)
        return false;
    kind = 0;
    height = ground->GetGroundHeight(point);
    return true;
}
