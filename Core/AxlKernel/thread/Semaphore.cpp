/*
 * Counts units for waiting and posting threads in one of two ways, chosen by Init. In an
 * intra-process semaphore mCount decides: it may go below zero, and then its size is the number of
 * units owed to waiters, who sleep on a system semaphore that starts empty. Otherwise the system
 * semaphore decides and mCount only follows it.
 */
#include "Core/AxlKernel/thread/Semaphore.h"

#include "Core/AxlKernel/thread/KernelSemaphore.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Zo::Thread {
namespace {

cKernelObject* MakeSemaphore(void* initialCount)
{
    return new cKernelSemaphore(*static_cast<int32_t*>(initialCount));
}

} // namespace

SemaphoreParameters::SemaphoreParameters(int32_t initialCount, bool intraProcess, const char* name)
    : mInitialCount(initialCount), mIntraProcess(intraProcess), mName{}
{
    if (name)
        std::strncpy(mName, name, sizeof(mName) - 1);
}

Semaphore::Semaphore(const SemaphoreParameters* parameters, bool useDefaults)
{
    if (parameters) {
        Init(parameters);
    } else if (useDefaults) {
        const SemaphoreParameters defaults;
        Init(&defaults);
    }
}

Semaphore::Semaphore(int32_t initialCount)
{
    const SemaphoreParameters parameters(initialCount);
    Init(&parameters);
}

Semaphore::~Semaphore()
{
    CloseKernelObject(mHandle);
}

Semaphore* Semaphore::Construct(void* memory)
{
    return memory ? new (memory) Semaphore : nullptr;
}

bool Semaphore::Init(const SemaphoreParameters* parameters)
{
    if (!parameters || mHandle)
        return false;
    int32_t count = std::max(parameters->mInitialCount, 0);
    mCount.store(count);
    mPendingReleases.store(0);
    mIntraProcess = parameters->mIntraProcess;
    if (mIntraProcess) {
        // Starts at 0 because the initial units are already in mCount; putting them here too would
        // count them twice.
        mHandle = new cKernelSemaphore(0);
        return true;
    }
    if (count > cKernelSemaphore::kMaximumCount)
        return false;
    char name[sizeof(parameters->mName)];
    std::memcpy(name, parameters->mName, sizeof(name));
    // mName is a public field, so its terminator is not taken for granted.
    name[sizeof(name) - 1] = 0;
    if (name[0])
        mHandle = static_cast<cKernelSemaphore*>(OpenNamedObject(cKernelObject::eKind::kSemaphore, name, &MakeSemaphore, &count));
    else
        mHandle = new cKernelSemaphore(count);
    return mHandle != nullptr;
}

// Undoes the decrement of a wait that timed out. If a post has already raised mCount to 0, it has
// also released a system unit for that waiter, so the leftover is noted in mPendingReleases for a
// later Post to settle.
void Semaphore::GiveBack(int32_t units)
{
    int32_t count = mCount.load();
    while (units > 0 && count < 0) {
        const int32_t next = std::min(count + units, 0);
        if (mCount.compare_exchange_weak(count, next))
            units -= next - count;
    }
    if (units > 0)
        mPendingReleases.fetch_add(units);
}

int Semaphore::Wait(ThreadTime deadline)
{
    if (!mHandle)
        return kWaitFailed;
    if (mIntraProcess) {
        const int32_t count = mCount.fetch_sub(1) - 1;
        if (count < 0 && mHandle->Wait(deadline) != 0) {
            GiveBack(1);
            return kWaitTimeout;
        }
        return count > 0 ? count : 0;
    }
    const int result = mHandle->Wait(deadline);
    if (result == 0) {
        // The object's own count does not see units posted through another object of the
        // same name: a success never reads as a failure code.
        return std::max(mCount.fetch_sub(1) - 1, 0);
    }
    return result == kWaitTimeout ? kWaitTimeout : kWaitFailed;
}

int Semaphore::Post(int32_t n)
{
    if (!mHandle)
        return -1;
    if (n <= 0)
        return mCount.load();
    if (mIntraProcess) {
        if (mPendingReleases.load() > 0 && mCount.load() < 0)
            GiveBack(mPendingReleases.exchange(0));
        const int32_t old = mCount.fetch_add(n);
        // Wakes no more threads than are owed a unit: at -2, Post(3) releases 2, leaves mCount at
        // 1 and returns 1.
        if (old < 0)
            mHandle->Release(std::min(n, -old));
        return std::max(old + n, 0);
    }
    // Counted before the release, so a waiter that wakes at once finds the unit in mCount; taken
    // back if the release is refused.
    const int32_t old = mCount.fetch_add(n);
    if (!mHandle->Release(n)) {
        mCount.fetch_sub(n);
        return -1;
    }
    return std::max(old + n, 0);
}

} // namespace Zo::Thread
