/*
 * Moves work on the patch engine to one thread: Load, Unload and Retire from other threads become
 * requests that RunQueued executes in order, while calls from the audio thread run directly. Load
 * blocks until its request is marked done; the other two return without waiting for the engine.
 * Buffers given up pass through mKept until FreeReleased can free them. One mutex guards the
 * queue, the kept list and the open flag.
 */
#include "audio/game/sound/PatchBundles.h"

#include "audio/patches/System.h"

namespace Sound
{

// ---- the queue

cPatchBundleQueue::~cPatchBundleQueue() { Close(); }

void cPatchBundleQueue::Open()
{
    std::lock_guard lock(mMutex);
    mAudioThread = std::this_thread::get_id();
    mOpen = true;
}

bool cPatchBundleQueue::IsOpen()
{
    std::lock_guard lock(mMutex);
    return mOpen;
}

void cPatchBundleQueue::Close()
{
    std::lock_guard lock(mMutex);
    // Cleared before FreeReleased runs, which then frees every kept buffer without asking the
    // engine.
    mOpen = false;
    while (!mQueue.empty())
    {
        const std::shared_ptr<Request> request = mQueue.front();
        mQueue.pop_front();
        if (request->mRetire)
            mKept.push_back(request->mUnload);
        else if (request->mUnload != nullptr)
            RunUnload(request->mUnload);
        request->mDone = true;
        request->mResult = false;
    }
    FreeReleased();
    mDone.notify_all();
}

bool cPatchBundleQueue::RunLoad(const uint8_t* buffer, uint32_t size, uint32_t* nameHash)
{
    ZoPd::System* system = ZoPd::GetSingleton();
    return system != nullptr && system->LoadBundle(buffer, size, nameHash);
}

void cPatchBundleQueue::RunUnload(uint8_t* buffer)
{
    if (ZoPd::System* system = ZoPd::GetSingleton())
        system->UnloadBundle(buffer);
    // Kept even when there is no engine; the next FreeReleased then frees it.
    mKept.push_back(buffer);
}

void cPatchBundleQueue::FreeReleased()
{
    ZoPd::System* system = ZoPd::GetSingleton();
    // A buffer stays only while an engine exists, the queue is open and the engine has not yet
    // released it. If one of these fails, it is freed.
    std::erase_if(mKept, [&](uint8_t* buffer) {
        if (system != nullptr && mOpen && !system->IsBufferReleased(buffer))
            return false;
        RawRecordResource::FreeBuffer(buffer);
        return true;
    });
}

bool cPatchBundleQueue::Load(const uint8_t* buffer, uint32_t size, uint32_t* nameHash)
{
    std::unique_lock lock(mMutex);
    if (!mOpen)
        return false;
    // Queuing here would make the audio thread wait for a request that it has to run itself.
    if (std::this_thread::get_id() == mAudioThread)
        return RunLoad(buffer, size, nameHash);
    auto request = std::make_shared<Request>();
    request->mLoad = buffer;
    request->mSize = size;
    mQueue.push_back(request);
    // The wait gives up the mutex so that RunQueued or Close can take it. The caller's buffer
    // stays in place meanwhile, because this call does not return before the request is done, and
    // the shared pointer keeps the request alive after it leaves the queue.
    mDone.wait(lock, [&] { return request->mDone; });
    if (request->mResult)
        *nameHash = request->mNameHash;
    return request->mResult;
}

void cPatchBundleQueue::Unload(uint8_t* buffer) { Enqueue(buffer, true); }

void cPatchBundleQueue::Retire(uint8_t* buffer) { Enqueue(buffer, false); }

void cPatchBundleQueue::Enqueue(uint8_t* buffer, bool unload)
{
    if (buffer == nullptr)
        return;
    std::lock_guard lock(mMutex);
    if (!mOpen)
    {
        // No engine can hold it any more.
        RawRecordResource::FreeBuffer(buffer);
        return;
    }
    if (std::this_thread::get_id() == mAudioThread)
    {
        if (unload)
            RunUnload(buffer);
        else
            mKept.push_back(buffer);
        FreeReleased();
        return;
    }
    auto request = std::make_shared<Request>();
    request->mUnload = buffer;
    request->mRetire = !unload;
    mQueue.push_back(request);
}

void cPatchBundleQueue::RunQueued()
{
    std::lock_guard lock(mMutex);
    while (!mQueue.empty())
    {
        const std::shared_ptr<Request> request = mQueue.front();
        mQueue.pop_front();
        if (request->mRetire)
            mKept.push_back(request->mUnload);
        else if (request->mUnload != nullptr)
            RunUnload(request->mUnload);
        else
            request->mResult = RunLoad(request->mLoad, request->mSize, &request->mNameHash);
        request->mDone = true;
    }
    mDone.notify_all();
    // Runs after the requests, so a buffer they have just given up can be freed in the same pass.
    FreeReleased();
}

size_t cPatchBundleQueue::KeptBuffers()
{
    std::lock_guard lock(mMutex);
    return mKept.size();
}

// ---- the resource

bool cPatchBundleResource::Read(IDatabaseRecord* record)
{
    // Set aside rather than freed, because the engine may still look into the old buffer while the
    // new bundle loads.
    uint8_t* previous = TakeBuffer();
    const uint32_t previousName = mNameHash;
    bool loaded = false;
    uint32_t nameHash = 0;
    if (ReadRawRecord(record, this, nullptr, 0))
        loaded = mQueue->Load(GetBuffer(), GetSize(), &nameHash);
    mNameHash = loaded ? nameHash : 0;
    // Replacing bundle A by a new A only retires the old buffer, with no UnloadBundle call;
    // replacing A by B, or failing to load, unloads the old one too. On a first read previous is
    // null, which both calls ignore.
    if (loaded && previousName == nameHash)
        mQueue->Retire(previous); // replaced by the new buffer's bundle
    else
        mQueue->Unload(previous);
    return loaded;
}

cPatchBundleResource::~cPatchBundleResource() { mQueue->Unload(TakeBuffer()); }

// ---- the factory

bool cFactoryBinaryZoPD::CreateResource(IDatabaseRecord* record, IResourceObject** object, void*, uint32_t)
{
    if (object == nullptr)
        return false;
    auto* resource = new cPatchBundleResource(mQueue);
    resource->AddRef();
    if (record != nullptr && !resource->Read(record))
    {
        // Drops the only reference, so the destructor hands any buffer already read to the queue.
        // The caller's pointer is left unwritten.
        resource->Release();
        return false;
    }
    *object = resource;
    return true;
}

bool cFactoryBinaryZoPD::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*, uint32_t)
{
    // The cast gives null for a null object as well as for another resource type, so both return
    // false.
    auto* resource = dynamic_cast<cPatchBundleResource*>(object);
    return resource != nullptr && resource->Read(record);
}

uint32_t cFactoryBinaryZoPD::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    if (types != nullptr && capacity > 0)
        types[0] = cPatchBundleResource::kType;
    // The count is returned even when nothing was written, so a caller can pass null to learn how
    // many ids there are.
    return 1;
}

} // namespace Sound
