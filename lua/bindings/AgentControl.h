#pragma once
// Whether a script thread may move a creature, and the wait for a creature to reach a point.
//
// A thread of control mode 2 runs an ability instance (its context's handle). It may move an
// agent that has an ability container only while that instance is the container's AI ability
// holder; taking control records it as the container's acting controller, and control is lost
// once the acting controller is another instance. Every other thread (a level thread, the main
// state: no thread at all) always has control.

#include "data/descriptors/RecordTypes.h"

struct lua_State;
class cGameObject;
class cLuaThread;

inline constexpr uint32_t kAbilityThreadControlMode = 2;

struct cAbilityDataContainer;

// The instance that owns the agent's movement: an AI-holding modifier while one holds the agent
// (it comes before every other behaviour), else the AI ability holder; 0 for none.
uint32_t HoldingInstance(const cAbilityDataContainer& container);

bool TakeControlOfAgent(cLuaThread* thread, const cGameObject& agent);
bool IsInControlOfAgent(cLuaThread* thread, const cGameObject& agent);

// The calling thread of a state, or null on the main state.
cLuaThread* CallingLuaThread(lua_State* L);

// Stores the point wait in the thread and yields (the bound function returns this). The thread
// resumes, without results, once the object is gone, its locomotion has arrived or is absent, or
// it stands closer to the point than its footprint radius plus the tolerance; with false when the
// thread lost control of it.
int WaitForAgentAtPoint(lua_State* L, cLuaThread& thread, const cGameObject& object, const OV::cOVVector3& point,
                        float tolerance);
