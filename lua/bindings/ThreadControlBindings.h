#pragma once
// "nThread": waiting and thread control for script threads. A waiting function stores a
// predicate with its parameters in the calling thread and yields; the scheduler tests the
// predicate once per tick and resumes the thread with what the predicate pushed as the waiting
// function's results. Waits for time (scaled by an attribute snapshot's attack speed or channel
// time), for an agent's control, a jump, a goal, a point or an object to be reached, a shot to
// land, players to come near or leave, an object to die or find or lose a target, and for a wake
// up; also creating an object's thread, the thread's id and clock.
//
// Waiting functions called outside a script thread (the main state, a coroutine a script made)
// raise "No cLuaThread associated with this Lua context!\n".

#include <cstdint>

class cGameObject;
class cLuaSystem;
class cLuaThread;
namespace Gameplay {
class cObjectManager;
}

// The object's own script thread: a new thread of the system stamped with the simulator clock,
// its handle kept in the object. Null when the object already has one or the pool is full.
cLuaThread* CreateObjectThread(cLuaSystem& system, cGameObject& object);

// A time in seconds as a snapshot scales it: an ability of the snapshot with the basic-attack
// bit (0x2) takes (1 - AttackSpeedScale) of it; a channelled one (0x400, channelled true) above
// 0.05 s takes (1 - ChannelTimeDecrease) of it, not less than 0.05 s.
// Fills the manager's thread steps. On creation, a server-mode agent (an object whose noun names a
// player class, an NPC class or an AI definition) gets its own thread, scheduled in the current
// simulator's Lua system; on destruction an object's thread is destroyed and its id cleared.
void InstallObjectThreadSteps(Gameplay::cObjectManager& manager);

float ScaleWaitBySnapshot(float seconds, uint32_t snapshotHandle, bool channelled);

void AddThreadControlNamespace();
