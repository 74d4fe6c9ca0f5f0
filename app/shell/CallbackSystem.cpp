/*
 * Runs timed functions from two entry lists, one served by a thread of its own and one by calls to
 * Process. Callback::Start and Stop add and clear entries in the list of the chosen processor;
 * Pass walks the list, calls what is due and sets the next due time. Both processors share the
 * pass counter and the stopwatch in gSystem, so CallbackSystem::Init has to run before a callback
 * can register.
 */
#include "app/shell/CallbackSystem.h"

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <pthread.h>

namespace {

// Both pointers are null before Init and after Shutdown, which is why their users test them.
struct SystemState
{
    bool started = false;
    uint32_t stopwatchStart = 0;
    CallbackProcessor* threaded = nullptr;
    CallbackProcessor* frame = nullptr;
};

SystemState gSystem;
std::atomic<int32_t> gPassCount{0};
std::atomic<int32_t> gSecondCounter{0};

} // namespace

// --- Callback ---------------------------------------------------------------------------

Callback::Callback()
{
    mFunction = &Callback::StopFunction;
    mUserData = this;
}

Callback::Callback(CallbackFunction function, void* userData, int32_t period, int32_t jitter, int32_t processor,
                   int32_t timeBase, Zo::COM::IRefCount* owner)
    : mProcessor(processor), mTimeBase(timeBase), mPeriod(period), mJitter(jitter)
{
    SetCallback(function, userData, owner);
}

Callback::~Callback()
{
    // Stop clears the processor's entry, which would otherwise point at a dead object. It releases
    // the owner only for a registered callback, so the second call covers one that was never
    // started.
    Stop();
    ReleaseOwner();
}

void Callback::StopFunction(void* userData, int32_t, int32_t)
{
    static_cast<Callback*>(userData)->Stop();
}

void Callback::SetCallback(CallbackFunction function, void* userData, Zo::COM::IRefCount* owner)
{
    if (function) {
        mFunction = function;
        mUserData = userData;
    } else {
        mFunction = &Callback::StopFunction;
        mUserData = this;
    }
    // The new owner is referenced before the old one is released: if both are the same object with
    // one reference left, the other order would destroy it.
    if (owner)
        owner->AddRef();
    ReleaseOwner();
    mOwner = owner;
}

void Callback::ReleaseOwner()
{
    // The member is cleared first because Release may destroy the owner, and the owner's
    // destructor may come back here through this callback's own destruction; it then finds null
    // and does not release twice.
    Zo::COM::IRefCount* owner = mOwner;
    mOwner = nullptr;
    if (owner)
        owner->Release();
}

CallbackProcessor* Callback::Processor() const
{
    return mProcessor == kCallbackProcessorThreaded ? CallbackSystem::GetThreadedProcessor()
                                                    : CallbackSystem::GetFrameProcessor();
}

bool Callback::Start(bool oneShot)
{
    if (!mRegistered) {
        CallbackProcessor* processor = Processor();
        // Before Init there is no processor and the callback stays unregistered although Start
        // returns true; IsRegistered tells the difference.
        mRegistered = processor && processor->Add(this, oneShot);
    }
    return true;
}

bool Callback::Stop()
{
    if (mRegistered) {
        if (CallbackProcessor* processor = Processor())
            processor->Remove(this);
        mRegistered = false;
        ReleaseOwner();
    }
    return true;
}

bool Callback::SetProcessor(int32_t processor)
{
    if (processor == mProcessor)
        return true;
    bool wasRegistered = mRegistered;
    // Must come before mProcessor changes, since Stop looks up the processor to remove from by
    // that field.
    Stop();
    mProcessor = processor;
    if (wasRegistered)
        Start(false);
    return true;
}

// --- CallbackProcessor ------------------------------------------------------------------

CallbackProcessor::CallbackProcessor(bool threaded) : mThreaded(threaded)
{
    mEntries.reserve(32);
}

CallbackProcessor::~CallbackProcessor()
{
    {
        // The flags change under the lock so that the thread cannot miss them between testing its
        // condition and going to sleep. The join happens after the lock is given up, because the
        // thread needs it to leave its wait.
        std::lock_guard<std::mutex> guard(mLock);
        mRunning = false;
        mWakeRequested = true;
    }
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
    // Owners are released outside the lock: a release can run code that stops other callbacks, and
    // Remove would then lock the same non-recursive mutex again.
    std::vector<Callback*> remaining;
    {
        std::lock_guard<std::mutex> guard(mLock);
        for (const Entry& entry : mEntries)
            if (entry.mCallback)
                remaining.push_back(entry.mCallback);
        mEntries.clear();
    }
    for (Callback* callback : remaining) {
        callback->mRegistered = false;
        callback->ReleaseOwner();
    }
}

int32_t CallbackProcessor::CurrentTime(int32_t base) const
{
    switch (base) {
    case kCallbackBaseMilliseconds:
        return CallbackSystem::GetMilliseconds();
    case kCallbackBasePasses:
        return gPassCount.load();
    case kCallbackBaseSecondCounter:
        return gSecondCounter.load();
    default:
        return 0;
    }
}

// Spreads a time over [time - jitter, time + jitter - 1]. With time 3000 and jitter 500 the span
// is 1000, the remainder 0 to 999, and the result 2500 to 3499. The sums are unsigned because
// signed overflow would be undefined.
int32_t CallbackProcessor::Jittered(int32_t time, int32_t jitter)
{
    if (jitter <= 0)
        return time;
    mRandomState = mRandomState * 1103515245u + 12345u;
    uint32_t span = uint32_t(jitter) * 2u;
    return int32_t(uint32_t(time) + ((mRandomState >> 16) % span) - uint32_t(jitter));
}

bool CallbackProcessor::Add(Callback* callback, bool oneShot)
{
    // A function called by a pass already runs under mLock, so locking here would deadlock. No
    // wake is needed either: the thread works out its sleep after the pass.
    if (OnPassThread())
        return AddLocked(callback, oneShot);
    bool startThread = false;
    {
        std::lock_guard<std::mutex> guard(mLock);
        AddLocked(callback, oneShot);
        // The thread is created by the first Add from outside a pass, not by the constructor. It
        // waits for mLock until this block ends, so its first pass sees the new entry.
        startThread = mThreaded && !mThread.joinable() && mRunning;
        if (startThread)
            mThread = std::thread(&CallbackProcessor::ThreadBody, this);
        mWakeRequested = true;
    }
    if (mThreaded)
        mWake.notify_all();
    return true;
}

bool CallbackProcessor::AddLocked(Callback* callback, bool oneShot)
{
    // Adding a callback twice keeps the first entry, with its due time and one-shot flag.
    for (const Entry& entry : mEntries)
        if (entry.mCallback == callback)
            return true;
    Entry entry;
    entry.mCallback = callback;
    entry.mOneShot = oneShot;
    entry.mLastTime = CurrentTime(callback->mTimeBase);
    entry.mNextTime = Jittered(int32_t(uint32_t(entry.mLastTime) + uint32_t(callback->mPeriod)), callback->mJitter);
    for (Entry& slot : mEntries) {
        if (!slot.mCallback) {
            slot = entry;
            return true;
        }
    }
    mEntries.push_back(entry);
    return true;
}

bool CallbackProcessor::Remove(Callback* callback)
{
    if (OnPassThread()) {
        // Inside a pass on this thread: the lock is already ours.
        RemoveLocked(callback);
        return true;
    }
    // Waits for a running pass to end, so once this returns to another thread the function is no
    // longer executing. A caller must not hold a lock that a callback function needs.
    std::lock_guard<std::mutex> guard(mLock);
    RemoveLocked(callback);
    return true;
}

void CallbackProcessor::RemoveLocked(Callback* callback)
{
    for (Entry& entry : mEntries)
        if (entry.mCallback == callback)
            entry.mCallback = nullptr;
}

size_t CallbackProcessor::GetEntryCount()
{
    std::lock_guard<std::mutex> guard(mLock);
    return mEntries.size();
}

void CallbackProcessor::Process()
{
    std::lock_guard<std::mutex> guard(mLock);
    Pass();
}

void CallbackProcessor::Pass()
{
    gPassCount.fetch_add(1);
    // Lets Add and Remove recognise calls made from inside the functions below.
    mPassThread.store(std::this_thread::get_id());
    // Goes by index and rereads the size because a function may append entries, and growth of the
    // vector would invalidate iterators and references.
    for (size_t index = 0; index < mEntries.size(); ++index) {
        Callback* callback = mEntries[index].mCallback;
        if (!callback)
            continue;
        int32_t now = CurrentTime(callback->mTimeBase);
        // The signed difference keeps working when the clock wraps: next 0x7FFFFFFF and now
        // 0x80000000 give 1, which is due, while a plain comparison would see a negative now.
        if (int32_t(uint32_t(now) - uint32_t(mEntries[index].mNextTime)) >= 0) {
            callback->mFunction(callback->mUserData, now, int32_t(uint32_t(now) - uint32_t(mEntries[index].mLastTime)));
            // The function may have stopped this callback or added others (which only append
            // or fill cleared slots): look at the entry again.
            Entry& entry = mEntries[index];
            if (entry.mCallback == callback) {
                entry.mLastTime = now;
                if (entry.mOneShot) {
                    // The entry is cleared before the owner is released, as that release may
                    // destroy the callback; it is not touched afterwards.
                    entry.mCallback = nullptr;
                    callback->mRegistered = false;
                    callback->ReleaseOwner();
                } else {
                    // Counted from now and not from the missed due time, so a late pass leads to
                    // one call and not to a burst. A changed period or jitter takes effect here.
                    entry.mNextTime = Jittered(int32_t(uint32_t(now) + uint32_t(callback->mPeriod)), callback->mJitter);
                }
            }
        }
    }
    // Cleared slots, from before the pass or made during it, go now.
    std::erase_if(mEntries, [](const Entry& entry) { return entry.mCallback == nullptr; });
    // The default id matches no running thread.
    mPassThread.store(std::thread::id());
}

int32_t CallbackProcessor::SleepMilliseconds()
{
    if (mEntries.empty())
        return -1;
    int32_t shortest = INT32_MAX;
    for (const Entry& entry : mEntries) {
        if (!entry.mCallback)
            continue;
        int32_t remaining = int32_t(uint32_t(entry.mNextTime) - uint32_t(CurrentTime(entry.mCallback->mTimeBase)));
        if (entry.mCallback->mTimeBase != kCallbackBaseMilliseconds)
            remaining = 1; // pass-based entries need passes to come due
        if (remaining < shortest)
            shortest = remaining;
    }
    if (shortest == INT32_MAX)
        return -1;
    // Sleeps half the remaining time, so 800 ms left gives 400, then about 200, closing in on the
    // due time. The minimum of 1 ms prevents a busy loop. Waking early still makes a pass and
    // advances the shared pass counter.
    return shortest <= 1 ? 1 : shortest / 2;
}

void CallbackProcessor::ThreadBody()
{
    // Linux limits a thread name to 15 characters plus the terminator, which this one just fits.
    pthread_setname_np(pthread_self(), "CallbackProcess");
    // Held through passes and given up only while waiting; that is when other threads get to
    // change the list.
    std::unique_lock<std::mutex> lock(mLock);
    while (mRunning) {
        Pass();
        int32_t sleep = SleepMilliseconds();
        mWakeRequested = false;
        if (sleep < 0)
            mWake.wait(lock, [this] { return mWakeRequested; });
        else
            mWake.wait_for(lock, std::chrono::milliseconds(sleep), [this] { return mWakeRequested; });
    }
}

// --- CallbackSystem ---------------------------------------------------------------------

namespace CallbackSystem {

bool Init()
{
    if (gSystem.started)
        return true;
    gSystem.started = true;
    gSystem.stopwatchStart = Zo::Time::GetTickCount();
    gSystem.threaded = new CallbackProcessor(true);
    gSystem.frame = new CallbackProcessor(false);
    return true;
}

bool Shutdown()
{
    if (!gSystem.started)
        return true;
    delete gSystem.threaded;
    gSystem.threaded = nullptr;
    delete gSystem.frame;
    gSystem.frame = nullptr;
    gPassCount.store(0);
    // Cleared last, so a pass still running while the thread is joined keeps reading real
    // stopwatch time instead of 0.
    gSystem.started = false;
    return true;
}

CallbackProcessor* GetThreadedProcessor()
{
    return gSystem.threaded;
}

CallbackProcessor* GetFrameProcessor()
{
    return gSystem.frame;
}

int32_t GetMilliseconds()
{
    return gSystem.started ? int32_t(Zo::Time::GetTickCount() - gSystem.stopwatchStart) : 0;
}

int32_t GetPassCount()
{
    return gPassCount.load();
}

} // namespace CallbackSystem
