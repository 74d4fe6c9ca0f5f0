#pragma once
// The Lua layer as the front end uses it: threads taken from a simulator's Lua system, found
// again by handle, told to call functions of a global table and resumed as coroutines.

#include <cstdint>

class ILuaThread
{
public:
    // Resume results.
    static constexpr int32_t kYielded = 0;
    static constexpr int32_t kFinished = -1;
    static constexpr int32_t kFailed = -2;

    virtual uint32_t GetHandle() = 0;
    virtual void SetStartTime(uint64_t milliseconds) = 0;
    virtual void SetFlagByte(uint8_t value) = 0;
    virtual void SetModeWord(uint32_t value) = 0;
    // Calls element index of the named global table with integer arguments when it is a
    // function; false when the table or the element is missing or not a function.
    virtual bool CallTableFunction(const char* table, int32_t index, const int64_t* arguments, int32_t count) = 0;
    // Pushes element index of the named global table as the thread's coroutine, ready to run.
    virtual bool LoadCoroutine(const char* table, int32_t index) = 0;
    // State suspended or ready.
    virtual bool IsSuspendedOrReady() = 0;
    // Its wait condition passes, or it has none.
    virtual bool CanResume() = 0;
    virtual void ClearWaitCondition() = 0;
    // Runs the coroutine once: kYielded, kFinished or kFailed.
    virtual int32_t Resume() = 0;
    // Returns the thread to its system.
    virtual void Release() = 0;

    // Stops the thread and empties its stack.
    virtual void Reset() = 0;
    // Starts the thread on a function of the named global table with the arguments.
    struct cArgument
    {
        enum : int32_t
        {
            kInteger = 3,
            kId = 6,
            kPointer = 7,
        };
        int32_t mKind;
        const void* mPointer;
        int64_t mValue;
    };
    virtual bool StartCall(const char* table, const char* function, const cArgument* arguments, int32_t count) = 0;

protected:
    ~ILuaThread() = default;
};

class ILuaSystem
{
public:
    // A thread of the kind from the system's pool, or null when none is free.
    virtual ILuaThread* CreateThread(int32_t kind) = 0;
    // The thread of a handle, or null.
    virtual ILuaThread* FindThread(uint32_t handle) = 0;
    // Calls function of the named global table with the integer arguments and reads its one
    // numeric result; false when the function is missing, fails or returns no number.
    virtual bool CallNumberFunction(const char* table, const char* function, const int64_t* arguments,
                                    int32_t count, double& result)
    {
        (void)table;
        (void)function;
        (void)arguments;
        (void)count;
        (void)result;
        return false;
    }

    // The same with the texts as the first arguments and the integers after them.
    virtual bool CallTextNumberFunction(const char* table, const char* function, const char* const* texts,
                                        int32_t textCount, const int64_t* integers, int32_t integerCount,
                                        double& result)
    {
        (void)table;
        (void)function;
        (void)texts;
        (void)textCount;
        (void)integers;
        (void)integerCount;
        (void)result;
        return false;
    }

protected:
    ~ILuaSystem() = default;
};
