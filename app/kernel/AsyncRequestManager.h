#pragma once
// Asynchronous requests: one resource record turned into a resource object without blocking
// the caller. A job on the dedicated job thread (class 4) copies the record's data into
// memory; a continuation of the same job on the main thread (class 1) hands the copy to the
// resource factory, which builds the object. Tracked requests are registered under their key
// while they run, so that a second caller finds the request in flight; a tracked result also
// enters the resource manager's caches.

#include "app/resources/IResourceFactory.h"
#include "app/resources/ResourceKeyOrder.h"

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/thread/Mutex.h"

#include <atomic>
#include <cstdint>
#include <map>

class cJob;
class IDatabaseRecord;

class cAsyncRequest : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    explicit cAsyncRequest(cJob* job); // takes a reference on the job
    void* QueryInterface(uint32_t typeId);
    // True without a job, or once the job is done or cancelled.
    bool IsDone();
    // Waits for the job and hands out its object (reference added); false when there is none.
    bool GetResult(IResourceObject** object);
    cJob* GetJob() const { return mJob; }

protected:
    ~cAsyncRequest() override;

private:
    cJob* mJob;
};

class cAsyncRequestManager : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    cAsyncRequestManager() : tCounted(1) {}
    void* QueryInterface(uint32_t typeId);

    // Starts loading the opened record (true). factory builds the object with parameters;
    // hint goes only to the factory's own asynchronous path. With tracked, the request is
    // registered under key until it ends.
    bool StartRequest(IResourceFactory* factory, cAsyncRequest** outRequest, void* hint, IDatabaseRecord* record,
                      void* parameters, const Zo::ResourceKey* key, bool tracked);
    // The request in flight for the key (reference added).
    bool FindRequest(const Zo::ResourceKey& key, cAsyncRequest** outRequest);
    // A new request holding job, registered under key (replacing an older entry).
    bool FindOrAddRequest(const Zo::ResourceKey& key, cAsyncRequest** outRequest, cJob* job);
    // Gives the object its key and hands it to the resource manager's caches; then removes the
    // key's entry, but only while it is the request of job (a newer request may have replaced it).
    bool RemoveRequest(const Zo::ResourceKey& key, IResourceObject* object, cJob* job);
    // Cancels every tracked request (waiting for running jobs) and empties the table.
    void CancelAll();
    size_t GetRequestCount();

protected:
    ~cAsyncRequestManager() override;

private:
    Zo::Thread::Mutex mMutex;
    std::map<Zo::ResourceKey, cAsyncRequest*, ResourceKeyLess> mRequests;
};
