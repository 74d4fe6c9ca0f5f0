#pragma once
// Lua behaviours: a global table named after the behaviour whose functions at keys 1, 2 and 3
// are its start, body and stop, run on the agent's own script thread. A behaviour call record
// (kept in the level context of the tree node that runs it) names the table, the keys, the
// agent and its target, and lends the thread eight float parameters as its thread data.
// While a behaviour runs, its scripts' context is the record's context id, which
// FindBehaviorCall turns back into the record (the agent and target a script asks for).
// Simulation thread only.

#include "lua/LuaThread.h"

#include <cstdint>

class cGameObject;

inline constexpr uint32_t kBehaviorParameterCount = 8;
inline constexpr uint32_t kBehaviorNameBytes = 80;

struct cBehaviorCall
{
    char mName[kBehaviorNameBytes + 1]; // the behaviour's table, terminated
    int32_t mStartKey; // 1, or 0 for none
    int32_t mBodyKey;  // 2
    int32_t mStopKey;  // 3, or 0 for none
    uint32_t mAgent;
    uint32_t mTarget; // 0: none
    cLuaThreadData mThreadData;
    float mParameters[kBehaviorParameterCount];
    uint32_t mContext; // 0 while the behaviour does not run
};

// Parameters 0, the name (cut to 80 characters), start key 1 or 0, body key 2, stop key 3 or
// 0, no agent, target 0.
void PrepareBehaviorCall(cBehaviorCall& call, const char* name, bool withStart, bool withStop);
// Fills call from prepared (name, keys, target, parameters) or, without one, as a call of name
// with all three keys; then runs the start function at once in the main state and starts the
// body on the agent's thread (scheduled). False when the agent has no thread or the body
// cannot be started (its table or function is missing); the thread then keeps no thread data.
bool StartBehaviorThread(cGameObject& agent, double now, uint32_t flags, const char* name, cBehaviorCall& call,
                         const cBehaviorCall* prepared);
// The agent's thread exists and waits or is about to run.
bool IsBehaviorThreadRunning(const cGameObject& agent);
// Runs the stop function (when the call has one), resets the agent's thread and takes back
// its thread data.
void StopBehaviorThread(cGameObject& agent, cBehaviorCall& call);

// The record of a running behaviour by its context id; null for any other id.
const cBehaviorCall* FindBehaviorCall(uint32_t context);
