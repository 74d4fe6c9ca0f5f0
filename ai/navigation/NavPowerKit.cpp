/*
 * Starts, steps and stops the path-finding kit and supplies its ground probe. InitNavPower creates
 * the heap, registers the modules, and registers the probe after initialisation completes but
 * before final setup. SimulateNavPower may run only between InitNavPower and ShutdownNavPower.
 */
#include "ai/navigation/NavPowerKit.h"

#include "ai/navigation/NavPowerAllocator.h"
#include "ai/physics/IGroundQuery.h"
#include "simulator/core/TrundleSystems.h"

#include <cmath>

namespace np = compat::navpower;

namespace {

// One slot per thread: shutdown must run on the thread that did the initialisation, or it finds
// null here and the heap is not released.
thread_local NavPowerAllocator* tAllocatorSlot = nullptr;
thread_local void* tDebugRendererSlot = nullptr;

} // namespace

void InitNavPower(unsigned n)
{
    // Without its heap the kit runs on the C heap.
    tAllocatorSlot = NavPowerAllocator::Create(n);
    np::SystemCreate(np::SystemSpec{2.0f, 2, false}, tAllocatorSlot);
    np::SystemRegisterModule(np::Module::Planner);
    np::SystemRegisterModule(np::Module::Mover);
    np::SystemRegisterModule(np::Module::Constraint);
    np::SystemInitComplete();
    np::SystemRegisterProbe(&NavGroundProbe::Instance());
    np::SystemFinalSetup();
    np::EnableConstraintSolver(true);
}

void ShutdownNavPower()
{
    np::SystemShutdown();
    np::SystemDestroy();
    // Comes after the kit is destroyed, because the kit's memory comes from this heap.
    NavPowerAllocator::Destroy(tAllocatorSlot);
    tAllocatorSlot = nullptr;
}

void SimulateNavPower(float seconds)
{
    np::SystemSimulate(seconds);
}

NavPowerAllocator* GetNavPowerAllocatorSlot()
{
    return tAllocatorSlot;
}

void SetNavPowerDebugRenderer(void* renderer)
{
    tDebugRendererSlot = renderer;
}

void* GetNavPowerDebugRenderer()
{
    return tDebugRendererSlot;
}

bool NavGroundProbe::Probe(const float start[3], float end[3])
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    auto* ground = systems ? static_cast<IGroundQuery*>(systems->mPhysicsInterface) : nullptr;
    if (!ground)
        return false;
    const float d[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The small term keeps the division finite when start equals end.
    const float inv = 1.0f / (length + 1.0f / 65536.0f);
    const float direction[3] = {d[0] * inv, d[1] * inv, d[2] * inv};
    float hit[3];
    if (!ground->RaycastGround(start, direction, hit, nullptr, false))
        return false;
    const float h[3] = {hit[0] - start[0], hit[1] - start[1], hit[2] - start[2]};
    // The raycast is given no length, so hits at or past the end are rejected here: for a length
    // of 2, a hit at 1.5 counts and one at 2.5 does not. On failure end stays as it was.
    if (!(std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) < length))
        return false;
    end[0] = hit[0];
    end[1] = hit[1];
    end[2] = hit[2];
    return true;
}

NavGroundProbe& NavGroundProbe::Instance()
{
    static NavGroundProbe probe;
    return probe;
}
