/*
 * Implements script threads, each a Lua coroutine held by a record, and the system's scheduler
 * that resumes them. Start looks up a function and lays it out with its arguments on the
 * coroutine's stack, and Resume then runs it until it yields, fails or finishes. A scheduled
 * handle waits in mWaiting, moves to mReady once its thread is ready, and Update resumes it from
 * there. Records belong to mThreads and are reached by handle; destroying or resetting a running
 * thread is put off until its Resume returns. The last methods call a Lua function directly for a
 * numeric answer.
 */
#include "lua/LuaThread.h"

#include "lua/LuaSystem.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <vector>

namespace {

int NoPanic(lua_State*)
{
    return 0;
}

// Pushes namespace[function] (or the global function, or namespace[number]) inside a protected
// call; false with the stack unchanged when the lookup failed or found no function.
int LookUpStart(lua_State* L)
{
    // Argument 1 is the namespace and argument 2 the key. A namespace that is not a table yields
    // nil, which Start rejects as no function.
    const char* nameSpace = lua_tostring(L, 1);
    if (nameSpace && *nameSpace)
    {
        lua_getglobal(L, nameSpace);
        if (!lua_istable(L, -1))
        {
            lua_pushnil(L);
            return 1;
        }
        lua_pushvalue(L, 2);
        // This lookup honours metamethods, which can raise errors; that is why it runs inside
        // Start's protected call.
        lua_gettable(L, -2);
        return 1;
    }
    // lua_isstring also accepts numbers, so the type test is what keeps a numeric key from being
    // looked up among the globals.
    if (!lua_isstring(L, 2) || lua_type(L, 2) != LUA_TSTRING)
    {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, 2);
    lua_gettable(L, LUA_GLOBALSINDEX);
    return 1;
}

} // namespace

// ---- the record ----

void cLuaThread::Initialise(uint32_t handle, bool ownGlobals)
{
    // Sets plain fields only. It must run before CreateCoroutine, which reads mOwnGlobals.
    mHandle = handle;
    mContextStack.clear();
    mRequiredScripts.clear();
    mRedefinitionCounter = 0;
    mThreadState = kStateCreated;
    mControlMode = 0;
    mThreadData = nullptr;
    mStartTime = -1;
    mSleeping = 0;
    mPredicate = nullptr;
    mOwnGlobals = ownGlobals;
    mRunning = false;
    mDestroyPending = false;
    mResetPending = false;
}

bool cLuaThread::CreateCoroutine()
{
    lua_State* main = mOwner->GetState();
    if (!main || !lua_checkstack(main, 4))
        return false;
    const int top = lua_gettop(main);
    lua_State* T = lua_newthread(main);
    // The registry reference keeps the collector from freeing the coroutine, and taking it pops
    // the thread from the main stack.
    mRegistryRef = luaL_ref(main, LUA_REGISTRYINDEX);
    // Lua 5.1 keeps one panic function for a state and all its coroutines, so this sets it for the
    // main state as well.
    lua_atpanic(T, &NoPanic);
    SetLuaThreadBase(T, this);
    if (mOwnGlobals)
    {
        lua_newtable(T);                  // E
        lua_newtable(T);                  // M
        // Still the shared globals here, so it has to be pushed before the replace below.
        // Afterwards reads missing from E fall through to the shared table, while new globals such
        // as x = 1 stay in E.
        lua_pushvalue(T, LUA_GLOBALSINDEX);
        lua_setfield(T, -2, "__index");
        lua_setmetatable(T, -2);
        lua_replace(T, LUA_GLOBALSINDEX);
    }
    lua_settop(main, top);
    mState = T;
    return mRegistryRef > 0;
}

// Dropping the reference lets the collector take the coroutine. Both fields are cleared, so a
// second call does nothing.
void cLuaThread::ReleaseCoroutine()
{
    if (mState)
        ForgetLuaThreadBase(mState);
    if (mRegistryRef != 0 && mOwner->GetState())
        luaL_unref(mOwner->GetState(), LUA_REGISTRYINDEX, mRegistryRef);
    mRegistryRef = 0;
    mState = nullptr;
}

bool cLuaThread::Start(const char* nameSpace, const char* function, const int32_t* number, uint32_t context,
                       const cLuaValue* arguments, uint32_t argumentCount)
{
    lua_State* T = mState;
    // A suspended or failed coroutine cannot take a new function: reset it first.
    if (!T || mRunning || lua_status(T) != 0 || !lua_checkstack(T, int(argumentCount) + 6))
        return false;
    // A numeric key is only looked up in a namespace table, so one without a namespace is refused
    // here.
    if (number && (!nameSpace || !*nameSpace))
        return false;
    const int top = lua_gettop(T);
    lua_pushcfunction(T, &LookUpStart);
    lua_pushstring(T, nameSpace ? nameSpace : "");
    if (number)
        lua_pushinteger(T, *number);
    else
        lua_pushstring(T, function ? function : "");
    cActiveLuaStates::Push(T);
    const int status = lua_pcall(T, 2, 1, 0);
    cActiveLuaStates::Pop();
    if (status != 0 || !lua_isfunction(T, -1))
    {
        // A failed lookup restores the old stack, so an earlier start stays as it was.
        lua_settop(T, top);
        return false;
    }
    // A start replaces whatever an earlier start or a finished run left on the stack.
    lua_insert(T, 1);
    lua_settop(T, 1);
    PushContext(context);
    int pushed = 0;
    for (uint32_t i = 0; i < argumentCount; ++i)
        pushed += PushLuaValue(T, arguments[i]) ? 1 : 0;
    // The count of values really pushed goes on top for Resume. With two arguments a 2 lies above
    // them; Resume pops it and passes 2 to lua_resume.
    lua_pushinteger(T, pushed);
    mThreadState = kStateStarted;
    return true;
}

bool cLuaThread::StartFunction(const char* nameSpace, const char* function, uint32_t context,
                               const cLuaValue* arguments, uint32_t argumentCount)
{
    return function && Start(nameSpace, function, nullptr, context, arguments, argumentCount);
}

bool cLuaThread::StartFunctionByNumber(const char* nameSpace, int32_t number, uint32_t context,
                                       const cLuaValue* arguments, uint32_t argumentCount)
{
    return Start(nameSpace, nullptr, &number, context, arguments, argumentCount);
}

int32_t cLuaThread::Resume()
{
    lua_State* T = mState;
    // Counts attempts, including those refused just below; Update sets it back to zero at each
    // tick.
    ++mOwner->mResumeCounter;
    if (!T || mRunning || mDestroyPending)
        return kStateFailed;
    int argumentCount;
    if (mThreadState == kStateStarted)
    {
        argumentCount = int(lua_tointeger(T, -1));
        lua_pop(T, 1);
    }
    else
    {
        // After a yield the stack was emptied, so this is 0 unless values were pushed since; those
        // become the results of the script's yield.
        argumentCount = lua_gettop(T);
    }
    // A finished coroutine has nothing to run.
    if (lua_status(T) == 0 && lua_gettop(T) - argumentCount < 1)
    {
        mThreadState = kStateFailed;
        return kStateFailed;
    }
    // Holds while the script runs, so IsReady answers false for a thread in the middle of its own
    // run.
    mThreadState = kStateFailed;
    mRunning = true;
    cActiveLuaStates::Push(T);
    const int status = lua_resume(T, argumentCount);
    cActiveLuaStates::Pop();
    mRunning = false;
    int32_t result;
    if (status == LUA_YIELD)
    {
        // Yielded values are dropped, so the next Resume does not pass them back in as arguments.
        lua_settop(T, 0);
        mThreadState = kStateWaiting;
        result = kStateWaiting;
    }
    else if (status != 0)
    {
        mThreadState = kStateFailed;
        result = kStateFailed;
    }
    else
    {
        mThreadState = kStateFinished;
        result = kStateFinished;
    }
    // A pending destroy wins over a pending reset. Releasing the record deletes this object, so
    // only the local result may be used afterwards.
    if (mDestroyPending)
        mOwner->ReleaseThreadRecord(mHandle);
    else if (mResetPending)
    {
        mResetPending = false;
        Reset();
    }
    return result;
}

// Swaps in a fresh coroutine, which Start accepts even when the old one was suspended or had
// failed. During a run it only sets a flag, which Resume acts on once lua_resume has returned.
void cLuaThread::Reset()
{
    if (mRunning)
    {
        mResetPending = true;
        return;
    }
    ReleaseCoroutine();
    CreateCoroutine();
    mThreadState = kStateReset;
    mPredicate = nullptr;
    mContextStack.clear();
}

void cLuaThread::Destroy()
{
    mOwner->DestroyThread(mHandle);
}

// Threads in any other state are never ready; a thread without a predicate is ready at once.
bool cLuaThread::IsReady()
{
    if (mThreadState != kStateWaiting && mThreadState != kStateStarted && mThreadState != kStateReset)
        return false;
    return !mPredicate || mPredicate(*this);
}

bool cLuaThread::CallTableFunction(const char* table, int32_t index, const int64_t* arguments, int32_t count)
{
    std::vector<cLuaValue> values(count > 0 ? size_t(count) : 0);
    for (size_t i = 0; i < values.size(); ++i)
    {
        values[i].mKind = cLuaValue::kInt;
        // Only the low 32 bits survive: 0x100000001 arrives in Lua as 1.
        values[i].mInt = int32_t(arguments[i]);
    }
    return CallFunctionByNumber(table, index, 0, values.data(), uint32_t(values.size()), nullptr, 0);
}

bool cLuaThread::LoadCoroutine(const char* table, int32_t index)
{
    return StartFunctionByNumber(table, index, 0, nullptr, 0);
}

bool cLuaThread::StartCall(const char* table, const char* function, const cArgument* arguments, int32_t count)
{
    std::vector<cLuaValue> values(count > 0 ? size_t(count) : 0);
    for (size_t i = 0; i < values.size(); ++i)
    {
        switch (arguments[i].mKind)
        {
        case cArgument::kInteger:
            values[i].mKind = cLuaValue::kInt;
            values[i].mInt = int32_t(arguments[i].mValue);
            break;
        case cArgument::kId:
            values[i].mKind = cLuaValue::kPointer;
            // Ids travel as pointer values made by HandleToLua, not as numbers.
            values[i].mPointer = HandleToLua(uint32_t(arguments[i].mValue));
            break;
        case cArgument::kPointer:
            values[i].mKind = cLuaValue::kPointer;
            values[i].mPointer = const_cast<void*>(arguments[i].mPointer);
            break;
        default:
            values[i].mKind = cLuaValue::kNil;
            break;
        }
    }
    return StartFunction(table, function, 0, values.data(), uint32_t(values.size()));
}

// ---- the system's pool and scheduler ----

cLuaThread* cLuaSystem::CreateThread(bool ownGlobals)
{
    if (!mState)
        return nullptr;
    const uint32_t handle = mPool.Alloc();
    if (handle == 0)
        return nullptr;
    // The low 16 bits of a handle are its slot: 0x00030002 uses slot 2.
    auto& slot = mThreads[handle & 0xFFFF];
    slot = std::make_unique<cLuaThread>(*this);
    slot->Initialise(handle, ownGlobals);
    if (!slot->CreateCoroutine())
    {
        // Undone in reverse order: the coroutine's reference first, then the record, and last the
        // handle, so the slot is empty before the pool can reuse it.
        slot->ReleaseCoroutine();
        slot.reset();
        mPool.Free(handle);
        return nullptr;
    }
    return slot.get();
}

cLuaThread* cLuaSystem::FindThread(uint32_t handle)
{
    if (!mPool.Find(handle))
        return nullptr;
    cLuaThread* thread = mThreads[handle & 0xFFFF].get();
    // A thread waiting for its destruction is already hidden, so a second destroy does nothing and
    // the scheduler drops its handle.
    return thread && !thread->mDestroyPending ? thread : nullptr;
}

void cLuaSystem::DestroyThread(uint32_t handle)
{
    cLuaThread* thread = FindThread(handle);
    if (!thread)
        return;
    if (thread->mRunning)
    {
        // The coroutine is still inside lua_resume and its record in use, so Resume does the
        // release when the run ends.
        thread->mDestroyPending = true;
        return;
    }
    ReleaseThreadRecord(handle);
}

void cLuaSystem::ReleaseThreadRecord(uint32_t handle)
{
    // Goes to the slot directly, because FindThread hides the pending records that Resume releases
    // through here. Handles left in the scheduler's sets are dropped when Update fails to find
    // them.
    auto& slot = mThreads[handle & 0xFFFF];
    if (slot)
    {
        slot->ReleaseCoroutine();
        slot.reset();
    }
    mPool.Free(handle);
}

uint32_t cLuaSystem::GetFirstThread() const
{
    for (const auto& thread : mThreads)
        if (thread && !thread->mDestroyPending)
            return thread->GetHandle();
    return 0;
}

void cLuaSystem::ScheduleThread(uint32_t handle)
{
    // Scheduling moves a handle back to waiting, so a thread already marked ready has its
    // readiness tested again.
    mWaiting.insert(handle);
    mReady.erase(handle);
}

// Works in two passes: readiness is tested for all waiting threads first, then the ready ones run.
// Threads that wait again go into mWaiting, so they are not run twice in one tick. The sets are
// unordered, so scripts must not rely on the order of resumes.
void cLuaSystem::Update()
{
    mResumeCounter = 0;
    mScheduling = true;
    for (auto it = mWaiting.begin(); it != mWaiting.end();)
    {
        cLuaThread* thread = FindThread(*it);
        if (!thread)
        {
            it = mWaiting.erase(it);
            continue;
        }
        if (thread->IsReady())
        {
            // A predicate serves one wait only; without this the old condition would also hold
            // back the next one.
            thread->ClearPredicate();
            mReady.insert(*it);
            it = mWaiting.erase(it);
            continue;
        }
        ++it;
    }
    mScheduling = false;
    while (!mReady.empty())
    {
        const uint32_t handle = *mReady.begin();
        // The handle is copied and removed before the resume, because the script may change the
        // sets while it runs.
        mReady.erase(mReady.begin());
        cLuaThread* thread = FindThread(handle);
        if (!thread)
            continue;
        if (thread->GetThreadState() == cLuaThread::kStateReset)
        {
            // A reset thread has no function to run yet, so it goes round again each tick until a
            // start changes its state.
            mWaiting.insert(handle);
            continue;
        }
        const int32_t result = thread->Resume();
        if (result == 0 || result == -1)
            mWaiting.insert(handle);
    }
}

cLuaThread* cLuaSystem::CreateThread(int32_t kind)
{
    // The comparison yields a bool and so selects the other overload; passing kind itself would
    // call this method again.
    return CreateThread(kind != 0);
}

// Texts come first and integers after them, whatever order the function might expect; a null text
// is passed as an empty one.
bool cLuaSystem::CallTextNumberFunction(const char* table, const char* function, const char* const* texts,
                                        int32_t textCount, const int64_t* integers, int32_t integerCount,
                                        double& result)
{
    std::vector<cLuaValue> values;
    for (int32_t i = 0; i < textCount; ++i)
    {
        cLuaValue& value = values.emplace_back();
        value.mKind = cLuaValue::kText;
        value.mText = texts[i] ? texts[i] : "";
    }
    for (int32_t i = 0; i < integerCount; ++i)
    {
        cLuaValue& value = values.emplace_back();
        value.mKind = cLuaValue::kInt;
        value.mInt = int32_t(integers[i]);
    }
    cLuaValue answer;
    // An answer of any kind but kFloat counts as failure, and result is then left untouched.
    if (!CallFunction(table, function, 0, values.data(), uint32_t(values.size()), &answer, 1) ||
        answer.mKind != cLuaValue::kFloat)
        return false;
    result = answer.mFloat;
    return true;
}

bool cLuaSystem::CallNumberFunction(const char* table, const char* function, const int64_t* arguments,
                                    int32_t count, double& result)
{
    std::vector<cLuaValue> values(count > 0 ? size_t(count) : 0);
    for (size_t i = 0; i < values.size(); ++i)
    {
        values[i].mKind = cLuaValue::kInt;
        values[i].mInt = int32_t(arguments[i]);
    }
    cLuaValue answer;
    if (!CallFunction(table, function, 0, values.data(), uint32_t(values.size()), &answer, 1) ||
        answer.mKind != cLuaValue::kFloat)
        return false;
    result = answer.mFloat;
    return true;
}
