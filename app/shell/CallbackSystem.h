#pragma once
// Timed callbacks. A Callback names a function, its period (milliseconds of the system
// stopwatch, or passes of the processors), an optional jitter and the processor that runs it:
// the threaded processor (its own thread "CallbackProcessor") or the frame processor, whose
// one pass per frame the framework's EndFrame makes. While registered a callback holds a
// reference on its owner and releases it when it stops.
//
// A pass runs the due functions with the processor's lock held. A function may stop, start or
// move callbacks (its own too): on the pass's own thread these changes do not take the lock
// again; a stop only clears the callback's entry and the cleared entries are dropped at the
// end of the pass, so a stopped callback is never called again and the others keep their order.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace Zo::COM {
class IRefCount;
}

class Callback;
class CallbackProcessor;

// (user data, current time in the callback's base, time since the last call).
using CallbackFunction = void (*)(void* userData, int32_t now, int32_t sinceLast);

enum : int32_t
{
    kCallbackProcessorThreaded = 1,
    kCallbackProcessorFrame = 2,
    kCallbackBaseMilliseconds = 0,
    kCallbackBasePasses = 1,
    kCallbackBaseSecondCounter = 2,
};

class Callback
{
public:
    // Defaults: frame processor, milliseconds, period 1000, jitter 500, the stop function.
    Callback();
    // A null function selects the stop function (the callback stops itself when due).
    Callback(CallbackFunction function, void* userData, int32_t period, int32_t jitter, int32_t processor,
             int32_t timeBase, Zo::COM::IRefCount* owner);
    ~Callback();
    Callback(const Callback&) = delete;
    Callback& operator=(const Callback&) = delete;

    void SetCallback(CallbackFunction function, void* userData, Zo::COM::IRefCount* owner);
    // Registers the callback with its processor (nothing when registered); true.
    bool Start(bool oneShot);
    // Unregisters it and releases the owner; true.
    bool Stop();
    // Moves a registered callback to the other processor as a periodic one; true.
    bool SetProcessor(int32_t processor);

    bool IsRegistered() const { return mRegistered; }
    int32_t GetProcessor() const { return mProcessor; }
    int32_t GetTimeBase() const { return mTimeBase; }
    int32_t GetPeriod() const { return mPeriod; }
    int32_t GetJitter() const { return mJitter; }
    Zo::COM::IRefCount* GetOwner() const { return mOwner; }
    void SetPeriod(int32_t period) { mPeriod = period; }
    void SetJitter(int32_t jitter) { mJitter = jitter; }
    void SetTimeBase(int32_t timeBase) { mTimeBase = timeBase; }

private:
    friend class CallbackProcessor;
    static void StopFunction(void* userData, int32_t now, int32_t sinceLast);
    CallbackProcessor* Processor() const;
    void ReleaseOwner();

    int32_t mProcessor = kCallbackProcessorFrame;
    int32_t mTimeBase = kCallbackBaseMilliseconds;
    int32_t mPeriod = 1000;
    int32_t mJitter = 500;
    CallbackFunction mFunction = nullptr;
    void* mUserData = nullptr;
    Zo::COM::IRefCount* mOwner = nullptr;
    std::atomic<bool> mRegistered{false};
};

class CallbackProcessor
{
public:
    explicit CallbackProcessor(bool threaded);
    ~CallbackProcessor();
    CallbackProcessor(const CallbackProcessor&) = delete;
    CallbackProcessor& operator=(const CallbackProcessor&) = delete;

    bool Add(Callback* callback, bool oneShot);
    bool Remove(Callback* callback);
    // One pass (the frame processor's use); the thread repeats passes while running.
    void Process();
    // Entries in the list, cleared ones included.
    size_t GetEntryCount();

private:
    struct Entry
    {
        int32_t mNextTime = 0;
        int32_t mLastTime = 0;
        Callback* mCallback = nullptr;
        bool mOneShot = false;
    };

    int32_t CurrentTime(int32_t base) const;
    int32_t Jittered(int32_t time, int32_t jitter);
    bool OnPassThread() const { return mPassThread.load() == std::this_thread::get_id(); }
    bool AddLocked(Callback* callback, bool oneShot);
    void RemoveLocked(Callback* callback);
    void Pass();
    void ThreadBody();
    int32_t SleepMilliseconds();

    std::vector<Entry> mEntries;
    bool mThreaded;
    bool mRunning = true;
    uint32_t mRandomState = 0x2545F491u;
    std::mutex mLock;
    std::condition_variable mWake;
    bool mWakeRequested = false;
    std::atomic<std::thread::id> mPassThread{};
    std::thread mThread;
};

namespace CallbackSystem {

// Creates the stopwatch and both processors once; true.
bool Init();
// Deletes the threaded processor, then the frame processor; resets the pass counter; true.
bool Shutdown();
CallbackProcessor* GetThreadedProcessor();
CallbackProcessor* GetFrameProcessor();
// Milliseconds of the system stopwatch (0 before Init), the shared pass counter.
int32_t GetMilliseconds();
int32_t GetPassCount();

} // namespace CallbackSystem
