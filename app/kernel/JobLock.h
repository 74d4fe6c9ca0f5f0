#pragma once
// Job locks: chains of jobs that touch one shared object run one chain at a time, without any
// thread blocking. The object owns a cJobSerializer; each chain asks CreateJobLock for an
// acquire job and a release job, makes its critical jobs depend on the acquire job and the
// release job on its critical jobs, and submits all of them. The acquire job finishes only
// when the previous chain's release job has finished (or was cancelled).

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/thread/Mutex.h"

#include <atomic>
#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

class cJob;
class IJobManager;

class cJobSerializer : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    cJobSerializer() : tCounted(1) {}
    ~cJobSerializer() override;

    // Makes release the newest chain's release job and makes acquire wait (softly) for the
    // one before it.
    bool Enter(cJob* acquire, cJob* release);

private:
    Zo::Thread::Mutex mMutex;
    cJob* mTail = nullptr;
};

// Creates the acquire and release jobs (one reference each for the caller). False, with both
// outputs null and nothing left behind, when either job or the lock record cannot be had.
// Jobs come from the given manager (the installed one when null); the lock record from the
// allocator (the default one when null).
bool CreateJobLock(cJobSerializer* serializer, cJob** outAcquire, cJob** outRelease,
                   IJobManager* manager = nullptr, Zo::ICoreAllocator* allocator = nullptr);
