/*
 * Runs a device's requests on one worker thread. Submit puts a request into a list sorted by
 * priority and wakes the worker, which takes the next one, runs its step without a lock, and then
 * publishes the status and calls the completion. The queue mutex guards the list, its count and
 * the last key, while the completion mutex covers final statuses and completions. Shutdown stops
 * the worker before the driver and cancels what is left in the queue.
 */
#include "platform/src/core/FileDevice.h"

#include "platform/src/core/FileDriver.h"
#include "platform/src/core/FileHandle.h"
#include "platform/src/core/FileRequest.h"
#include "platform/src/core/FileSystem.h"

#include "Core/AxlKernel/thread/ThreadHandle.h"

namespace tz::core {

using namespace Zo::Thread;

FileDevice::FileDevice(FileDriver* driver, bool noOwnWorker) : mNoOwnWorker(noOwnWorker), mDriver(driver) {}

FileDevice::~FileDevice() { Shutdown(); }

namespace {
bool Ordering()
{
    FileSystem* fs = FileSystem::Get();
    return fs && fs->QueueOrdering() == 1;
}
} // namespace

// Keeps the list in descending priority, with equals in order of arrival. With ordering on,
// positioned requests of one priority are sorted by ascending key instead: between keys 100 and
// 300, a new 200 stops at 300 and is linked before it. The caller holds the queue mutex.
void FileDevice::Insert(FileRequest* r)
{
    const bool ordering = Ordering();
    FileRequest* before = nullptr;
    FileRequest* at = mHead;
    while (at) {
        if (at->priority < r->priority)
            break;
        if (at->priority == r->priority && ordering && at->positioned && r->positioned && at->key > r->key)
            break;
        before = at;
        at = at->next;
    }
    r->next = at;
    if (before)
        before->next = r;
    else
        mHead = r;
    if (!at)
        mTail = r;
    ++mCount;
}

bool FileDevice::Submit(FileRequest* r)
{
    if (!r || !mDriver)
        return false;
    // Set without the completion mutex, so that a caller holding its own lock may submit
    // while the worker, in a completion, takes that lock.
    r->status = FileRequest::kPending;
    if (r->device != this)
        r->device = this; // a chunk submitted again keeps its device untouched
    mQueueMutex.Lock();
    // Starting under the queue mutex does not deadlock, because the worker sets mRunning before it
    // first locks that mutex, and Start waits only for the flag.
    if (!mRunning.load())
        Start();
    // The key is the file's physical start plus the offset, so a start of 10000 and a position of
    // 4096 give 14096. It is computed on every submit, since a read's position moves on with each
    // chunk.
    if (r->positioned && r->file && r->file->driver)
        r->key = r->file->driver->GetPhysicalPosition(r->file->driverHandle) + r->position;
    Insert(r);
    // From here on the worker may finish the request at any moment, so r is not touched again.
    mQueueMutex.Unlock();
    mWorkCondition.Signal(false);
    return true;
}

bool FileDevice::Unqueue(FileRequest* r)
{
    AutoMutex lock(mQueueMutex);
    FileRequest* before = nullptr;
    for (FileRequest* at = mHead; at; before = at, at = at->next) {
        if (at != r)
            continue;
        if (before)
            before->next = at->next;
        else
            mHead = at->next;
        if (mTail == at)
            mTail = before;
        at->next = nullptr;
        --mCount;
        return true;
    }
    return false;
}

uint32_t FileDevice::QueuedCount()
{
    AutoMutex lock(mQueueMutex);
    return mCount;
}

bool FileDevice::Start()
{
    if (!mDriver)
        return false;
    // The driver is started before the thread exists, so the first step finds it ready.
    mDriver->Start();
    // Without a worker only the flag is set; FileRequest sends such a device's requests to the
    // default device.
    if (mNoOwnWorker) {
        mRunning = true;
        return true;
    }
    if (mRunning.load())
        return true;
    mStopRequest = false;
    ThreadParameters p;
    p.mPriority = kThreadPriorityHighest;
    p.mProcessor = -1;
    p.mName = "TzWare I/O";
    if (!mWorker.Begin(&WorkerMain, this, &p, nullptr))
        return false;
    // Returning only once the flag is up means Shutdown, which tests it, cannot overlook a new
    // worker.
    while (!mRunning.load())
        ThreadSleep(1);
    return true;
}

uint32_t FileDevice::WorkerMain(void* context)
{
    static_cast<FileDevice*>(context)->Work();
    return 0;
}

// Expects the queue mutex to be held and the list not to be empty. With ordering on it sweeps
// upward: after key 500, a queue of 100, 300 and 700 at one priority yields 700, and 100 returns
// to the head. If no key lies ahead, the head itself is served and the sweep begins again from
// there.
FileRequest* FileDevice::TakeNext()
{
    FileRequest* r = mHead;
    mHead = r->next;
    if (!mHead)
        mTail = nullptr;
    --mCount;
    r->next = nullptr;
    if (r->positioned && Ordering()) {
        if (mLastKey != 0 && r->key < mLastKey) {
            // Continue ahead of the last position rather than seeking back.
            FileRequest* before = nullptr;
            for (FileRequest* at = mHead; at && at->positioned && at->priority == r->priority; before = at, at = at->next) {
                if (at->key > mLastKey) {
                    if (before)
                        before->next = at->next;
                    else
                        mHead = at->next;
                    if (mTail == at)
                        mTail = before;
                    at->next = nullptr;
                    // r goes back to the head.
                    r->next = mHead;
                    mHead = r;
                    // The tail is null here if the chosen request was the only other one queued,
                    // so r becomes both head and tail.
                    if (!mTail)
                        mTail = r;
                    r = at;
                    break;
                }
            }
        }
        mLastKey = r->key;
    }
    return r;
}

void FileDevice::Work()
{
    mRunning = true;
    mQueueMutex.Lock();
    while (!mStopRequest.load()) {
        if (mHead) {
            FileRequest* r = TakeNext();
            mQueueMutex.Unlock();
            // The step runs unlocked because it may call Submit, which takes the queue mutex. A
            // request without a step counts as done.
            const int32_t result = r->step ? r->step(r) : 1;
            // Zero means that the step has queued the request again, so it stays pending and
            // nobody is woken.
            if (result != 0) {
                // Storing the status under this mutex keeps a waiter from missing the signal
                // between its test and its sleep. The completion runs with the mutex held and on
                // this thread, so it must not wait for another request of this device.
                mCompletionMutex.Lock();
                r->status = result;
                (r->completion ? r->completion : FileRequest::NoCompletion)(r);
                mCompletionCondition.Signal(true);
                mCompletionMutex.Unlock();
            }
            mQueueMutex.Lock();
            continue;
        }
        if (mWorkCondition.Wait(&mQueueMutex, kThreadTimeInfinite) < 0)
            break;
    }
    mQueueMutex.Unlock();
    mRunning = false;
}

void FileDevice::Shutdown()
{
    if (mRunning.load() && !mNoOwnWorker) {
        {
            AutoMutex lock(mQueueMutex);
            // Set under the queue mutex, so the worker cannot pass its stop test and go to sleep
            // without noticing the change.
            mStopRequest = true;
        }
        while (mRunning.load()) {
            mWorkCondition.Signal(false);
            ThreadSleep(1);
        }
        mWorker.WaitForEnd();
    }
    mRunning = false;
    if (mDriver)
        mDriver->Stop();
    mDriver = nullptr;
    // Requests still queued finish as cancelled (their completions run without the queue
    // mutex, as the worker's do), and forget the device so that a later wait on one
    // returns at once.
    mQueueMutex.Lock();
    FileRequest* queued = mHead;
    mHead = mTail = nullptr;
    mCount = 0;
    mQueueMutex.Unlock();
    if (!queued)
        return;
    mCompletionMutex.Lock();
    while (FileRequest* r = queued) {
        // The link is read before the completion runs, since the completion may reuse the request.
        queued = r->next;
        r->next = nullptr;
        r->device = nullptr;
        r->status = FileRequest::kCancelled;
        (r->completion ? r->completion : FileRequest::NoCompletion)(r);
    }
    mCompletionCondition.Signal(true);
    mCompletionMutex.Unlock();
}

} // namespace tz::core
