/*
 * Lines up chains of jobs by letting each acquire job run twice. Its first run enters the
 * serializer, which swaps in this chain's release job as the tail and makes the acquire job depend
 * on the previous one. Its second run ends it, which lets the critical jobs go. Chains are
 * therefore ordered by when their acquire jobs first run, not by when they were created.
 */
#include "app/kernel/JobLock.h"

#include "app/kernel/IJobManager.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <new>

namespace {

// The acquire job's attachment and user data.
class JobLock : public Zo::COM::IRefCount
{
public:
    JobLock(Zo::ICoreAllocator* allocator, cJobSerializer* serializer, cJob* release)
        : mAllocator(allocator), mSerializer(serializer), mRelease(release)
    {
        mSerializer->AddRef();
        mRelease->AddRef();
    }
    ~JobLock() override
    {
        mRelease->Release();
        mSerializer->Release();
    }
    int32_t AddRef() override { return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    int32_t Release() override
    {
        const int32_t count = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0)
        {
            // Copied out first, as the member is gone once the destructor has run.
            Zo::ICoreAllocator* allocator = mAllocator;
            this->~JobLock();
            allocator->Free(this, sizeof(JobLock));
        }
        return count;
    }
    void* QueryInterface(uint32_t typeId)
    {
        return typeId == 0xAE9CB0FAu || typeId == 0xEE3F516Eu || typeId == 0x03ED41BCu ? this : nullptr;
    }

    cJobSerializer* GetSerializer() const { return mSerializer; }
    cJob* GetReleaseJob() const { return mRelease; }

private:
    std::atomic<int32_t> mRefCount{1};
    Zo::ICoreAllocator* mAllocator;
    cJobSerializer* mSerializer;
    cJob* mRelease;
};

// The acquire job's second run: returning false would cancel the job, and its hard dependents with
// it.
bool Proceed(cJob*, void*)
{
    return true;
}

bool AcquireStep(cJob* job, void* userData)
{
    JobLock* lock = static_cast<JobLock*>(userData);
    // Adding the dependency from inside the running job is allowed: the manager puts the job back
    // to waiting when this call returns.
    lock->GetSerializer()->Enter(job, lock->GetReleaseJob());
    // Runs once more, after the previous chain's release job has ended.
    return job->SetContinuation(&Proceed, nullptr);
}

} // namespace

cJobSerializer::~cJobSerializer()
{
    if (mTail)
        mTail->Release();
}

bool cJobSerializer::Enter(cJob* acquire, cJob* release)
{
    cJob* previous;
    {
        Zo::Thread::AutoMutex lock(mMutex);
        previous = mTail;
        // The tail holds its own reference, so the job's record cannot be recycled before the next
        // chain links to it. That reference passes to previous on the next call and is released
        // there.
        release->AddRef();
        mTail = release;
    }
    if (previous)
    {
        // Called with the mutex let go, which guards the tail alone. Soft, so a cancelled release
        // job does not cancel the next chain.
        acquire->AddSoftDependency(previous);
        previous->Release();
    }
    return true;
}

bool CreateJobLock(cJobSerializer* serializer, cJob** outAcquire, cJob** outRelease, IJobManager* manager,
                   Zo::ICoreAllocator* allocator)
{
    *outAcquire = nullptr;
    *outRelease = nullptr;
    if (!manager)
        manager = GetJobManager();
    if (!allocator)
        allocator = Zo::GetDefaultCoreAllocator();
    if (!manager || !serializer)
        return false;
    cJob* acquire = nullptr;
    cJob* release = nullptr;
    if (!manager->CreateJob(&acquire))
        return false;
    if (!manager->CreateJob(&release))
    {
        acquire->Release();
        return false;
    }
    void* memory = allocator->Alloc(sizeof(JobLock), "OV_App/JobLock", 0, alignof(JobLock));
    if (!memory)
    {
        // Handing out plain jobs would let the chains run unserialised.
        acquire->Release();
        release->Release();
        return false;
    }
    JobLock* lock = new (memory) JobLock(allocator, serializer, release);
    acquire->mFunction = &AcquireStep;
    acquire->mUserData = lock;
    acquire->mAttachment = lock;
    // The count goes from 1 to 2 with the attachment, then back to 1; mUserData is a plain pointer
    // that relies on it.
    lock->Release(); // the attachment holds it now
    *outAcquire = acquire;
    *outRelease = release;
    return true;
}
