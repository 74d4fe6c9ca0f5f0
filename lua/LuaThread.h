#pragma once
// cLuaThread: a script thread, one Lua coroutine in its system's pool, addressed by its pool
// handle. States: 1 created, 2 started (function, arguments and their count on the stack),
// -2 running or ended by an error, 0 yielded and waiting for its predicate, -1 finished,
// 3 reset (never resumed by the scheduler).
//
// Destroying or resetting a thread whose coroutine is running (a script ending itself) is
// recorded and carried out when the resume returns; until then the handle no longer resolves.

#include "lua/ILuaSystem.h"
#include "lua/LuaThreadBase.h"

#include <cstdint>

// The slots a thread's owner lends it: one word of its own, the slots, their count.
struct cLuaThreadData
{
    uint32_t mWord = 0;
    uint32_t* mSlots = nullptr;
    uint32_t mCount = 0;
};

class cLuaThread final : public cLuaThreadBase, public ILuaThread
{
public:
    using Predicate = bool (*)(cLuaThread& thread);
    static constexpr uint32_t kParameterWords = 32;

    enum : int32_t
    {
        kStateFailed = -2,
        kStateFinished = -1,
        kStateWaiting = 0,
        kStateCreated = 1,
        kStateStarted = 2,
        kStateReset = 3,
    };

    explicit cLuaThread(cLuaSystem& owner) : mOwner(&owner) {}
    ~cLuaThread() override = default;

    cLuaThread* AsThread() override { return this; }
    cLuaSystem* GetSystem() override { return mOwner; }

    // Puts the function (looked up in the namespace, or among the globals without one), the
    // context and the arguments on the coroutine; it runs at the next resume. False, with the
    // thread unchanged, when the namespace is not a table or the value is not a function.
    bool StartFunction(const char* nameSpace, const char* function, uint32_t context, const cLuaValue* arguments,
                       uint32_t argumentCount);
    bool StartFunctionByNumber(const char* nameSpace, int32_t number, uint32_t context, const cLuaValue* arguments,
                               uint32_t argumentCount);
    // 0 yielded, -1 finished, -2 failed.
    int32_t Resume() override;
    // A fresh coroutine in state 3; no predicate, empty context.
    void Reset() override;
    void Destroy();

    bool IsPending() const { return mThreadState == kStateWaiting || mThreadState == kStateStarted; }
    bool IsReady();
    void ClearPredicate() { mPredicate = nullptr; }
    void SetPredicate(Predicate predicate) { mPredicate = predicate; }
    Predicate GetPredicate() const { return mPredicate; }
    uint32_t* GetParameters() { return mParameters; }
    void SetState(int32_t state) { mThreadState = state; }
    int32_t GetThreadState() const { return mThreadState; }
    bool HasOwnGlobals() const { return mOwnGlobals; }
    bool IsRunning() const { return mRunning; }
    bool IsDestroyPending() const { return mDestroyPending; }

    uint32_t mControlMode = 0;
    cLuaThreadData* mThreadData = nullptr;
    int64_t mStartTime = -1;
    uint8_t mSleeping = 0;

    // ---- ILuaThread ----
    uint32_t GetHandle() override { return mHandle; }
    void SetStartTime(uint64_t milliseconds) override { mStartTime = int64_t(milliseconds); }
    void SetFlagByte(uint8_t value) override { mSleeping = value; }
    void SetModeWord(uint32_t value) override { mControlMode = value; }
    bool CallTableFunction(const char* table, int32_t index, const int64_t* arguments, int32_t count) override;
    bool LoadCoroutine(const char* table, int32_t index) override;
    bool IsSuspendedOrReady() override { return IsPending(); }
    bool CanResume() override { return IsReady(); }
    void ClearWaitCondition() override { ClearPredicate(); }
    void Release() override { Destroy(); }
    bool StartCall(const char* table, const char* function, const cArgument* arguments, int32_t count) override;

private:
    friend class cLuaSystem;
    // Makes the coroutine (anchored in the main state's registry); false when Lua cannot.
    bool CreateCoroutine();
    void ReleaseCoroutine();
    bool Start(const char* nameSpace, const char* function, const int32_t* number, uint32_t context,
               const cLuaValue* arguments, uint32_t argumentCount);
    void Initialise(uint32_t handle, bool ownGlobals);

    cLuaSystem* mOwner;
    Predicate mPredicate = nullptr;
    uint32_t mParameters[kParameterWords] = {};
    int32_t mRegistryRef = 0;
    int32_t mThreadState = kStateCreated;
    bool mOwnGlobals = false;
    bool mRunning = false;
    bool mDestroyPending = false;
    bool mResetPending = false;
};
