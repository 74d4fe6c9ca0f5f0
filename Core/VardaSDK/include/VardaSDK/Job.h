#pragma once
// Job: something the scheduler runs later. Ids: bits 26..0 the job number, bit 27 set while
// the job waits with a delay; ids compare with bit 27 masked off, 0 means none.

#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"

#include <cstdint>
#include <new>
#include <utility>

namespace Varda {

using JobId = uint32_t;
constexpr JobId kInvalidJobId = 0;
constexpr uint32_t kJobDelayedBit = 0x8000000u;
constexpr uint32_t kJobIdMask = 0xF7FFFFFFu;

// Whether two ids name the same job, whether or not either waits with a delay.
constexpr bool SameJobId(JobId a, JobId b) { return (a & kJobIdMask) == (b & kJobIdMask); }

class RpcJobBase;

class Job
{
public:
    virtual ~Job() = default;
    virtual void execute() = 0;
    // Called instead of execute when the job is cancelled with an error.
    virtual void cancel(uint32_t) {}
    virtual bool isAssociatedWith(const void* object) const { return object && object == mOwner; }
    virtual RpcJobBase* asRpcJob() { return nullptr; }

    JobId getId() const { return mId; }
    const void* getOwner() const { return mOwner; }
    uint32_t getDueTime() const { return mDueTime; }
    bool isExecuting() const { return mExecuting; }

private:
    friend class JobScheduler;
    Job* mPrevious = nullptr;
    Job* mNext = nullptr;
    JobId mId = 0;
    const void* mOwner = nullptr;
    uint32_t mDueTime = 0;
    bool mHasDueTime = false;
    bool mExecuting = false;
};

// Jobs live in memory group 1.
template <class T, class... Args>
T* NewJob(Args&&... args)
{
    void* memory = GroupAlloc(kMemoryGroupSdk, sizeof(T));
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

inline void DestroyJob(Job* job)
{
    if (!job)
        return;
    job->~Job();
    GroupFree(kMemoryGroupSdk, job);
}

} // namespace Varda
