#pragma once
// The path-finding kit's life in the program: started once after the master simulator is made,
// simulated once per frame, stopped at exit. The kit's two slots (its allocator and the debug
// renderer its drawer uses) belong to the calling thread.

#include "compat/navpower/navpower.h"

class NavPowerAllocator;
class IDebugTextDrawer;

// Starts the kit with an (n + 2) MiB heap: creates the system (2.0, 2, false), registers the
// planner, mover and constraint modules, completes its set-up, registers the ground probe, runs
// the final set-up step and enables the constraint solver.
void InitNavPower(unsigned n);
// Runs the kit's shutdown step, destroys the system, then the allocator.
void ShutdownNavPower();
void SimulateNavPower(float seconds);

NavPowerAllocator* GetNavPowerAllocatorSlot();
void SetNavPowerDebugRenderer(void* renderer);
void* GetNavPowerDebugRenderer();

// The kit's ray-cast probe: a ray along the ground of the current simulator's physics world; a
// hit strictly nearer than the end shortens the end to it.
class NavGroundProbe final : public compat::navpower::RayCastProbe
{
public:
    bool Probe(const float start[3], float end[3]) override;
    static NavGroundProbe& Instance();
};
