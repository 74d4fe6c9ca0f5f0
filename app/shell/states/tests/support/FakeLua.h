/*
 * No script code runs in these threads: calls, loads and starts are written to the shared log and
 * report success. A test steers a thread by queueing values in mResults and reads its start time,
 * flag and mode from public fields. The system keeps the threads in a map by handle, so a test can
 * reach a thread that the checked code created.
 */
#pragma once
// The Lua layer as a scripted fake: threads record the table functions they were asked to
// call and return the resume results the test queued (yield when none is queued).

#include "app/shell/states/tests/support/CallLog.h"
#include "lua/ILuaSystem.h"

#include <deque>
#include <map>
#include <memory>
#include <string>

class cFakeLuaThread final : public ILuaThread
{
public:
    cFakeLuaThread(cCallLog& log, uint32_t handle) : mLog(log), mHandle(handle) {}
    uint32_t GetHandle() override { return mHandle; }
    void SetStartTime(uint64_t ms) override { mStartMs = ms; }
    void SetFlagByte(uint8_t value) override { mFlag = value; }
    void SetModeWord(uint32_t value) override { mMode = value; }
    bool CallTableFunction(const char* table, int32_t index, const int64_t* arguments, int32_t count) override
    {
        // Table "T", index 2 and arguments 5 and 7 give "lua.call T[2] 5 7". The table name must
        // not be null; the argument array is not read when the count is 0.
        std::string line = "lua.call " + std::string(table) + "[" + std::to_string(index) + "]";
        for (int32_t i = 0; i < count; ++i)
            line += " " + std::to_string(arguments[i]);
        mLog.Add(line);
        return true;
    }
    bool LoadCoroutine(const char* table, int32_t index) override
    {
        mLog.Add("lua.load " + std::string(table) + "[" + std::to_string(index) + "]");
        return true;
    }
    // Together with CanResume this keeps a thread ready at any time; waiting is not modelled, so
    // clearing a wait condition has nothing to do.
    bool IsSuspendedOrReady() override { return true; }
    bool CanResume() override { return true; }
    void ClearWaitCondition() override {}
    int32_t Resume() override;
    void Release() override;
    void Reset() override { mLog.Add("lua.reset " + std::to_string(mHandle)); }
    bool StartCall(const char* table, const char* function, const cArgument* arguments, int32_t count) override
    {
        std::string line = "lua.start " + std::string(table) + "." + function;
        // Each argument is written as kind:value. A pointer shows only as "ptr" or "null", since
        // its address would differ between runs and break text comparisons.
        for (int32_t i = 0; i < count; ++i)
            line += " " + std::to_string(arguments[i].mKind) + ":" +
                    (arguments[i].mKind == cArgument::kPointer ? (arguments[i].mPointer ? "ptr" : "null")
                                                               : std::to_string(arguments[i].mValue));
        mLog.Add(line);
        return true;
    }

    uint64_t mStartMs = 0;
    // The non-zero start value makes a SetFlagByte(0) call visible.
    uint8_t mFlag = 0xFF;
    uint32_t mMode = 0;
    std::deque<int32_t> mResults;
    bool mReleased = false;

private:
    cCallLog& mLog;
    uint32_t mHandle;
};

class cFakeLuaSystem final : public ILuaSystem
{
public:
    explicit cFakeLuaSystem(cCallLog& log) : mLog(log) {}
    ILuaThread* CreateThread(int32_t kind) override;
    ILuaThread* FindThread(uint32_t handle) override;
    // Gives the concrete type, so a test can fill mResults and read the recorded fields without a
    // cast.
    cFakeLuaThread* Thread(uint32_t handle);

    int32_t mLastKind = -1;

private:
    cCallLog& mLog;
    uint32_t mNextHandle = 1;
    // Owns the threads; a raw pointer to one is good only while its entry stays in the map.
    std::map<uint32_t, std::unique_ptr<cFakeLuaThread>> mThreads;
};
