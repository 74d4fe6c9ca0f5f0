/*
 * Moves one resource load through two steps of a single job and keeps a table of the tracked loads
 * under way. StartRequest wraps the record in a Buffer, hangs it on the job through JobData and
 * submits; CopyStep fills the Buffer's memory stream, and FinishStep lets the factory build from
 * it, closes the record and leaves the object as the job's result. Ownership runs by counts: a
 * table entry holds its request, the request its job, and JobData the manager and the factory.
 * mMutex guards the table alone and is let go before a removed request is released or its job
 * cancelled.
 */
#include "app/kernel/AsyncRequestManager.h"

#include "app/kernel/IJobManager.h"

#include "app/resources/IDatabase.h"
#include "app/kernel/IResourceManager.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/io/SharedPointer.h"

#include <tuple>

using Zo::ResourceKey;
using Zo::Thread::AutoMutex;

namespace {

// Stands in for the source record towards the factory: its stream is the in-memory copy.
class Buffer : public Zo::tCounted<IDatabaseRecord>
{
public:
    explicit Buffer(IDatabaseRecord* source) : tCounted(1), mSource(source) { mSource->AddRef(); }
    ~Buffer() override
    {
        if (mStream)
            mStream->Release();
        if (mSource)
            mSource->Release();
    }
    int32_t GetRefCount() override { return RefCount(); }
    const ResourceKey& GetKey() override { return mSource ? mSource->GetKey() : mNoKey; }
    void SetKey(const ResourceKey& key) override
    {
        if (mSource)
            mSource->SetKey(key);
    }
    Zo::IO::IStream* GetStream() override { return mStream; }
    IDatabase* GetDatabase() override { return mSource ? mSource->GetDatabase() : nullptr; }
    bool Reopen() override
    {
        if (!mSource || !mSource->Reopen())
            return false;
        // Each open holds the Buffer itself as well as the source, so a factory that keeps the
        // record open keeps the stream alive.
        AddRef();
        return true;
    }
    bool Close() override
    {
        if (!mSource)
            return false;
        // The Release below may delete this Buffer, so the result is taken first and no member is
        // touched afterwards.
        const bool result = mSource->Close();
        Release();
        return result;
    }
    void Detach() override {}

    // Drops the source record after its last close.
    void DropSource()
    {
        if (mSource)
            mSource->Release();
        mSource = nullptr;
    }
    IDatabaseRecord* GetSource() const { return mSource; }
    // Takes over the caller's count on stream; the destructor gives it back.
    void SetStream(Zo::IO::MemoryStream* stream) { mStream = stream; }

private:
    IDatabaseRecord* mSource;
    Zo::IO::MemoryStream* mStream = nullptr;
    ResourceKey mNoKey;
};

// The job's attachment and user data.
class JobData : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    JobData(cAsyncRequestManager* manager, IResourceFactory* factory, IDatabaseRecord* record, void* parameters,
            const ResourceKey& key, bool tracked)
        : tCounted(1), mManager(manager), mFactory(factory), mBuffer(new Buffer(record)), mParameters(parameters), mKey(key),
          mTracked(tracked)
    {
        mManager->AddRef();
        mFactory->AddRef();
    }

    cAsyncRequestManager* mManager;
    IResourceFactory* mFactory;
    Buffer* mBuffer; // released by the finish step
    // Only the pointer is kept, so what it points at must last until FinishStep has run.
    void* mParameters;
    ResourceKey mKey;
    bool mTracked;

private:
    ~JobData() override
    {
        if (mBuffer)
        {
            // The finish step never ran (the job was cancelled): give back the open count
            // StartRequest added, so the record can return to its database.
            if (IDatabaseRecord* source = mBuffer->GetSource())
                source->Close();
            mBuffer->Release();
        }
        mFactory->Release();
        mManager->Release();
    }
};

void ReleaseResourceObject(void* object)
{
    static_cast<IResourceObject*>(object)->Release();
}

// The in-memory copy of the record's data, or null.
Zo::IO::MemoryStream* CopyToMemory(IDatabaseRecord* record)
{
    Zo::IO::IStream* stream = record ? record->GetStream() : nullptr;
    if (!stream)
        return nullptr;
    const uint32_t size = stream->GetSize();
    Zo::IO::SharedPointer* block = nullptr;
    // A memory stream's block is shared by count instead of copied; the data of other streams is
    // read into a new block.
    if (stream->GetType() == Zo::IO::MemoryStream::kType)
        block = static_cast<Zo::IO::MemoryStream*>(stream)->GetSharedPointer();
    if (!block)
    {
        if (stream->GetState() != 0)
            return nullptr;
        // An empty record still gets a one-byte block, and the stream over it has size 0.
        block = Zo::IO::SharedPointer::Create(size ? size : 1, nullptr, "OV_App/AsyncRequest/SharedPointer",
                                              "OV_App/AsyncRequest/SharedPointer");
        if (!block)
            return nullptr;
        block->AddRef();
        stream->SetPosition(0);
        const uint32_t read = size ? stream->Read(block->GetPointer(), size) : 0;
        // A short read fails the whole copy, so the factory does not see part of a record.
        if (read != size)
        {
            block->Release();
            return nullptr;
        }
    }
    else
        block->AddRef();
    Zo::IO::MemoryStream* copy = new Zo::IO::MemoryStream(block, size, "OV_App/SimpleAsync/StreamToMemory");
    copy->AddRef();
    copy->SetOption(Zo::IO::MemoryStream::kOptionResizable, 0.0f);
    block->Release(); // the stream holds its own count
    return copy;
}

bool FinishStep(cJob* job, void* userData)
{
    JobData* data = static_cast<JobData*>(userData);
    Buffer* buffer = data->mBuffer;
    IResourceObject* object = nullptr;
    bool ok = false;
    // Without copied data the factory is not called. Success reported without an object counts as
    // failure too.
    if (buffer->GetStream())
        ok = data->mFactory->CreateResource(buffer, &object, data->mParameters, data->mKey.mType) && object;
    // The open count StartRequest added to the source record.
    if (IDatabaseRecord* source = buffer->GetSource())
        source->Close();
    // The factory may still hold the Buffer, so the source is let go here instead of in the
    // destructor.
    buffer->DropSource();
    // Null tells ~JobData that the source is closed already; otherwise it would close it a second
    // time.
    data->mBuffer = nullptr;
    buffer->Release();
    if (ok)
    {
        // Either branch sets the key before the job receives its result, so whoever waits for the
        // job gets an object that has its key.
        if (data->mTracked)
            data->mManager->RemoveRequest(data->mKey, object, job);
        else
            object->SetResourceKey(data->mKey);
        job->SetResultWith(object, &ReleaseResourceObject); // the job takes our reference
        return true;
    }
    if (data->mTracked)
        data->mManager->RemoveRequest(data->mKey, nullptr, job);
    if (object)
        object->Release();
    return false;
}

bool CopyStep(cJob* job, void* userData)
{
    JobData* data = static_cast<JobData*>(userData);
    // A null copy does not stop the job here: FinishStep must still run to close the record and
    // take a tracked request out of the table.
    data->mBuffer->SetStream(CopyToMemory(data->mBuffer->GetSource()));
    // The rest runs on the main thread.
    IJobManager* manager = GetJobManager();
    manager->Lock();
    job->mClassMask = 1;
    manager->Unlock();
    return job->SetContinuation(&FinishStep, data);
}

} // namespace

// ---- request ----

cAsyncRequest::cAsyncRequest(cJob* job) : tCounted(1), mJob(job)
{
    if (mJob)
        mJob->AddRef();
}

cAsyncRequest::~cAsyncRequest()
{
    if (mJob)
        mJob->Release();
}

void* cAsyncRequest::QueryInterface(uint32_t typeId)
{
    return typeId == 0x03A11B3Fu || typeId == 0x03A212ACu || typeId == 0xAE9CB0FAu || typeId == 0xEE3F516Eu
               ? this
               : nullptr;
}

bool cAsyncRequest::IsDone()
{
    if (!mJob)
        return true;
    const int32_t state = mJob->GetState();
    return state == kJobDone || state == kJobCancelled;
}

bool cAsyncRequest::GetResult(IResourceObject** object)
{
    *object = nullptr;
    if (!mJob)
        return false;
    mJob->Wait();
    // A cancelled job counts as having no object. The job keeps its own count on the result, so
    // each call can hand out another.
    IResourceObject* result = mJob->GetState() == kJobDone ? static_cast<IResourceObject*>(mJob->GetResult()) : nullptr;
    if (!result)
        return false;
    result->AddRef();
    *object = result;
    return true;
}

// ---- manager ----

cAsyncRequestManager::~cAsyncRequestManager()
{
    for (auto& [key, request] : mRequests)
        request->Release();
}

void* cAsyncRequestManager::QueryInterface(uint32_t typeId)
{
    return typeId == 0x03A11B67u || typeId == 0x03A212BEu || typeId == 0xAE9CB0FAu || typeId == 0xEE3F516Eu
               ? this
               : nullptr;
}

bool cAsyncRequestManager::StartRequest(IResourceFactory* factory, cAsyncRequest** outRequest, void* hint,
                                        IDatabaseRecord* record, void* parameters, const ResourceKey* key,
                                        bool tracked)
{
    // Only tracked loads are offered to the factory's own path; when it accepts, no job is made
    // and nothing enters the table here. The key is read on both paths and must not be null.
    if (tracked && factory->StartAsyncCreate(reinterpret_cast<void**>(outRequest), hint, record, parameters,
                                             key->mType, key))
        return true;
    IJobManager* jobs = GetJobManager();
    if (!jobs)
        return false;
    // Taken before mMutex, which FindOrAddRequest locks below, so code holding mMutex must not ask
    // for this lock.
    jobs->Lock();
    cJob* job = nullptr;
    if (!jobs->CreateJob(&job))
    {
        jobs->Unlock();
        return false;
    }
    JobData* data = new JobData(this, factory, record, parameters, *key, tracked);
    job->mAttachment = data;
    job->mClassMask = 4;
    job->mFunction = &CopyStep;
    job->mUserData = data;
    cAsyncRequest* request = nullptr;
    if (tracked)
        FindOrAddRequest(*key, &request, job);
    else
        request = new cAsyncRequest(job);
    // The table entry and the extra open count must both exist before Submit, because FinishStep
    // removes the one and closes the other.
    record->Reopen();
    job->Submit();
    if (outRequest)
        *outRequest = request;
    else
        request->Release();
    job->Release();
    data->Release();
    jobs->Unlock();
    return true;
}

bool cAsyncRequestManager::FindRequest(const ResourceKey& key, cAsyncRequest** outRequest)
{
    AutoMutex lock(mMutex);
    auto found = mRequests.find(key);
    if (found == mRequests.end())
        return false;
    if (outRequest)
    {
        // Counted under the lock, or RemoveRequest on another thread could free the request first.
        found->second->AddRef();
        *outRequest = found->second;
    }
    return true;
}

bool cAsyncRequestManager::FindOrAddRequest(const ResourceKey& key, cAsyncRequest** outRequest, cJob* job)
{
    // The creation count belongs to the table slot and the caller gets a second one. An entry
    // already under the key is not reused.
    cAsyncRequest* request = new cAsyncRequest(job);
    cAsyncRequest* replaced = nullptr;
    {
        AutoMutex lock(mMutex);
        cAsyncRequest*& slot = mRequests[key];
        replaced = slot;
        slot = request;
        if (outRequest)
        {
            request->AddRef();
            *outRequest = request;
        }
    }
    if (replaced)
        replaced->Release();
    return true;
}

bool cAsyncRequestManager::RemoveRequest(const ResourceKey& key, IResourceObject* object, cJob* job)
{
    // The object goes to the caches before the entry leaves the table, so that a finished load
    // does not vanish from both in between.
    if (object)
    {
        object->SetResourceKey(key);
        if (IResourceManager* manager = IResourceManager::Get())
            manager->CacheResource(object, true);
    }
    cAsyncRequest* removed = nullptr;
    {
        AutoMutex lock(mMutex);
        auto found = mRequests.find(key);
        // If job B has replaced job A under the key, A finishing leaves B's entry alone. A null
        // job matches whatever entry is there.
        if (found != mRequests.end() && (!job || found->second->GetJob() == job))
        {
            removed = found->second;
            mRequests.erase(found);
        }
    }
    if (removed)
        removed->Release();
    return removed != nullptr;
}

void cAsyncRequestManager::CancelAll()
{
    for (;;)
    {
        cJob* job = nullptr;
        cAsyncRequest* request = nullptr;
        {
            AutoMutex lock(mMutex);
            if (mRequests.empty())
                return;
            // The entry is taken out and the lock dropped before the cancel: a finish step already
            // running needs mMutex in RemoveRequest, and waiting for it with the lock held would
            // deadlock.
            request = mRequests.begin()->second;
            mRequests.erase(mRequests.begin());
            job = request->GetJob();
            if (job)
                job->AddRef();
        }
        if (job)
        {
            job->Cancel(true);
            job->Release();
        }
        request->Release();
    }
}

size_t cAsyncRequestManager::GetRequestCount()
{
    AutoMutex lock(mMutex);
    return mRequests.size();
}
