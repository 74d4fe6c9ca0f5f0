/*
 * Starts, stops and looks up Lua behaviours. Starting fills a call record, lends its parameters to
 * the agent's thread, lists the record under a new context id, calls the start function and then
 * starts and schedules the body. Stopping runs the same path backwards. The list holds plain
 * pointers to records it does not own, so a record has to stay at its address until it is stopped
 * or started anew.
 */
#include "ai/behavior/BehaviorCall.h"

#include "lua/LuaScriptSystem.h"
#include "simulator/core/GameObject.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Context ids of running behaviours, kept apart from pool handles by their top bit.
constexpr uint32_t kContextTag = 0x80000000u;

struct cRunningCall
{
    uint32_t mContext;
    cBehaviorCall* mCall;
};

std::vector<cRunningCall>& Running()
{
    static std::vector<cRunningCall> list;
    return list;
}

uint32_t gNextContext = 0;

void Forget(const cBehaviorCall& call)
{
    auto& list = Running();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const cRunningCall& r) { return r.mCall == &call; }),
               list.end());
}

uint32_t Remember(cBehaviorCall& call)
{
    // Dropping the older entry first keeps one entry per record, so a restarted record no longer
    // answers to its earlier id.
    Forget(call);
    // The counter runs from 1 to 0x7FFFFFFF and then returns to 1, so the first id is 0x80000001
    // and no id equals the bare tag.
    gNextContext = (gNextContext + 1) & ~kContextTag;
    if (gNextContext == 0)
        gNextContext = 1;
    const uint32_t context = kContextTag | gNextContext;
    Running().push_back({context, &call});
    return context;
}

cLuaThread* AgentThread(const cGameObject& agent)
{
    cLuaSystem* lua = CurrentLuaSystem();
    return lua && agent.mScriptThread ? lua->FindThread(agent.mScriptThread) : nullptr;
}

void SetName(cBehaviorCall& call, const char* name)
{
    // Clearing all 81 bytes first matters because strncpy adds no terminator when it copies the
    // full 80.
    std::memset(call.mName, 0, sizeof call.mName);
    if (name)
        std::strncpy(call.mName, name, kBehaviorNameBytes);
}

} // namespace

void PrepareBehaviorCall(cBehaviorCall& call, const char* name, bool withStart, bool withStop)
{
    call = cBehaviorCall{};
    SetName(call, name);
    call.mStartKey = withStart ? 1 : 0;
    call.mBodyKey = 2;
    call.mStopKey = withStop ? 3 : 0;
}

bool StartBehaviorThread(cGameObject& agent, double, uint32_t, const char* name, cBehaviorCall& call,
                         const cBehaviorCall* prepared)
{
    Forget(call);
    if (prepared) {
        if (prepared != &call) {
            std::memcpy(call.mName, prepared->mName, sizeof call.mName);
            call.mStartKey = prepared->mStartKey;
            call.mBodyKey = prepared->mBodyKey;
            call.mStopKey = prepared->mStopKey;
            call.mTarget = prepared->mTarget;
            std::memcpy(call.mParameters, prepared->mParameters, sizeof call.mParameters);
        }
    } else {
        PrepareBehaviorCall(call, name, true, true);
    }
    call.mName[kBehaviorNameBytes] = '\0';
    call.mAgent = agent.mHandle;
    call.mThreadData = cLuaThreadData{};
    // The slots point into the record itself, so they are set anew here and never copied from
    // prepared.
    call.mThreadData.mSlots = reinterpret_cast<uint32_t*>(call.mParameters);
    call.mThreadData.mCount = kBehaviorParameterCount;
    call.mContext = 0;
    cLuaSystem* lua = CurrentLuaSystem();
    cLuaThread* thread = AgentThread(agent);
    if (!lua || !thread)
        return false;
    thread->mThreadData = &call.mThreadData;
    // Listed before the start function runs, so that FindBehaviorCall already resolves the context
    // inside it.
    call.mContext = Remember(call);
    if (call.mStartKey != 0)
        lua->CallFunctionByNumber(call.mName, call.mStartKey, call.mContext, nullptr, 0, nullptr, 0);
    // The start function may have ended the agent or its thread.
    thread = AgentThread(agent);
    if (!thread || !thread->StartFunctionByNumber(call.mName, call.mBodyKey, call.mContext, nullptr, 0)) {
        // Nothing runs: the thread keeps no hold on the record.
        if (thread && thread->mThreadData == &call.mThreadData)
            thread->mThreadData = nullptr;
        Forget(call);
        call.mContext = 0;
        return false;
    }
    lua->ScheduleThread(thread->GetHandle());
    return true;
}

bool IsBehaviorThreadRunning(const cGameObject& agent)
{
    const cLuaThread* thread = AgentThread(agent);
    return thread && thread->IsPending();
}

void StopBehaviorThread(cGameObject& agent, cBehaviorCall& call)
{
    cLuaThread* thread = AgentThread(agent);
    if (thread) {
        // The stop function runs while the record is still listed and its thread data still lent.
        // It may end the thread, hence the second lookup before the reset. Without a thread no
        // stop function runs, but the record is still forgotten below.
        if (call.mStopKey != 0)
            if (cLuaSystem* lua = CurrentLuaSystem())
                lua->CallFunctionByNumber(call.mName, call.mStopKey, call.mContext, nullptr, 0, nullptr, 0);
        if ((thread = AgentThread(agent))) {
            thread->Reset();
            thread->mThreadData = nullptr;
        }
    }
    Forget(call);
    call.mContext = 0;
}

const cBehaviorCall* FindBehaviorCall(uint32_t context)
{
    if ((context & kContextTag) == 0)
        return nullptr;
    for (const cRunningCall& r : Running())
        if (r.mContext == context)
            return r.mCall;
    return nullptr;
}
