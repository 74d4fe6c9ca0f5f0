/*
 * Loads texture rasters through jobs in a fixed set of slots. Queue collects entries, and Pump
 * finishes the slots whose jobs have ended and refills them from the front. ForceLoad brings one
 * entry in at once, waiting where it must. StartLoad fills a slot, LoadJobMain finds the raster in
 * a job, and FinishSlot hands it to the entry and clears the slot. The table lock guards slots and
 * queue, and WaitUnlocked lets go of it during a wait.
 */
#include "graphics/core/textures/TextureLoader.h"

#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/IJobManager.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/textures/RasterResource.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <algorithm>

namespace {

constexpr uint32_t kJobThreads = 0x80000000u;

bool IsFinished(cJob* job)
{
    const int32_t state = job->GetState();
    return state == kJobDone || state == kJobCancelled;
}

// Given with a raster as job result, because the raster belongs to its resource and not to the
// job.
void NoRelease(void*) {}

} // namespace

void cTextureLoader::Queue(cTextureEntry* entry)
{
    if (std::find(mQueue.begin(), mQueue.end(), entry) == mQueue.end())
        mQueue.push_back(entry);
}

void cTextureLoader::Remove(cTextureEntry* entry)
{
    // Places are set to null, not erased; Pump drops them when they reach the front.
    std::replace(mQueue.begin(), mQueue.end(), entry, static_cast<cTextureEntry*>(nullptr));
}

void cTextureLoader::Pump()
{
    for (Slot& slot : mSlots)
    {
        // Finishing comes before refilling, so a slot whose job has ended can take a new entry in
        // the same pass.
        if (slot.mEntry && (!slot.mJob || IsFinished(slot.mJob)))
            FinishSlot(slot);
        // Goes round again only for null places, since a started load fills the slot.
        while (!slot.mEntry && !mQueue.empty())
        {
            cTextureEntry* next = mQueue.front();
            mQueue.pop_front();
            if (next && !StartLoad(slot, next))
            {
                // No job to be had: the entry waits at the front for the next pump.
                mQueue.push_front(next);
                return;
            }
        }
    }
}

bool cTextureLoader::StartLoad(Slot& slot, cTextureEntry* entry)
{
    IJobManager* jobs = GetJobManager();
    cJob* job = nullptr;
    // Nothing has been changed up to here, so on false the slot is still free and the entry can
    // stay queued.
    if (!jobs || !jobs->CreateJob(&job) || !job)
        return false;
    slot.mEntry = entry;
    entry->AddUse();
    slot.mJob = job;
    if (ResourceManager* resources = ResourceManager::Get())
        resources->GetResourceAsync({entry->mKey.mInstance, kRasterResourceType, entry->mKey.mGroup}, &slot.mRequest,
                                    &slot.mResource);
    // The load job must not run before the request's own job has ended, because it collects that
    // job's result.
    if (slot.mRequest && slot.mRequest->GetJob())
        job->AddDependency(slot.mRequest->GetJob());
    job->mFunction = &cTextureLoader::LoadJobMain;
    // The job works on the slot itself, so the slot must not be cleared or reused until the job
    // has ended.
    job->mUserData = &slot;
    job->mClassMask = kJobThreads;
    job->Submit();
    return true;
}

bool cTextureLoader::LoadJobMain(cJob* job, void* data)
{
    auto* slot = static_cast<Slot*>(data);
    // The resource may already have been delivered when the request was made; only otherwise is
    // the request asked for it.
    if (slot->mRequest && !slot->mResource)
        slot->mRequest->GetResult(&slot->mResource);
    if (slot->mRequest)
    {
        slot->mRequest->Release();
        slot->mRequest = nullptr;
    }
    cRasterResource* resource = cRasterResource::From(slot->mResource);
    if (!resource || !resource->GetRaster())
        return false;
    job->SetResultWith(resource->GetRaster(), &NoRelease);
    return true;
}

void cTextureLoader::FinishSlot(Slot& slot)
{
    cTextureEntry* entry = slot.mEntry;
    // An entry that is already loaded keeps its raster, and only the slot is cleared.
    if (!(entry->mState & cTexture::kStateLoaded))
    {
        tz::graphics::Raster* raster = nullptr;
        if (slot.mJob)
        {
            slot.mJob->Wait();
            raster = static_cast<tz::graphics::Raster*>(slot.mJob->GetResult());
        }
        if (raster)
        {
            if (!(entry->mLoadFlags & cTextureManager::kFullDetail))
                mManager->ApplyDetail(raster);
            entry->mRaster = raster;
            // The entry takes over the resource that owns its new raster, which keeps that raster
            // alive after the slot is cleared.
            std::swap(entry->mResource, slot.mResource); // the entry's old one goes with the slot
        }
        else
        {
            entry->mRaster = mManager->GetMissingRaster(entry->mLoadFlags & cTextureManager::kCube);
            // A failed load is marked loaded as well, giving 0x4 | 0x1 = 0x5 on a state of 0, so
            // ForceLoad returns at once and does not try again.
            entry->mState |= cTexture::kStateFailed;
        }
        entry->mState |= cTexture::kStateLoaded;
        // Submitted after the state is set, so jobs made dependent on it by AddLoadDependency find
        // the entry loaded.
        if (entry->mCompletionJob)
        {
            entry->mCompletionJob->Submit();
            entry->mCompletionJob->Release();
            entry->mCompletionJob = nullptr;
        }
    }
    ClearSlot(slot);
}

void cTextureLoader::ClearSlot(Slot& slot)
{
    if (slot.mJob)
        slot.mJob->Release();
    if (slot.mEntry)
        slot.mEntry->DropUse();
    if (slot.mRequest)
        slot.mRequest->Release();
    if (slot.mResource)
        slot.mResource->Release();
    // Resetting the slot marks it free and keeps its pointers from being released twice.
    slot = Slot{};
}

// The caller must hold the lock only once, since unlock gives up a single level of a recursive
// mutex. False means that the slot no longer holds the awaited job, so the caller must not finish
// it.
bool cTextureLoader::WaitUnlocked(Slot& slot, std::unique_lock<std::recursive_mutex>& lock)
{
    cJob* job = slot.mJob;
    if (!job)
        return true;
    job->AddRef();
    // The job is referenced over the wait; the table lock is let go meanwhile.
    lock.unlock();
    job->Wait();
    lock.lock();
    // Compared before the release: while the reference is held, no new job can have the same
    // address.
    const bool same = slot.mJob == job;
    job->Release();
    return same;
}

void cTextureLoader::ForceLoad(cTextureEntry* entry, std::unique_lock<std::recursive_mutex>& lock)
{
    for (;;)
    {
        if (entry->mState & cTexture::kStateLoaded)
            return;
        Slot* holding = nullptr;
        for (Slot& slot : mSlots)
            if (slot.mEntry == entry)
                holding = &slot;
        if (holding)
        {
            if (WaitUnlocked(*holding, lock))
                FinishSlot(*holding);
            return;
        }
        Slot* chosen = nullptr;
        for (Slot& slot : mSlots)
            if (!slot.mEntry)
            {
                chosen = &slot;
                break;
            }
        if (!chosen)
        {
            // With no slot free, the victims are taken in turn, and the chosen load is waited for
            // and finished, not cancelled.
            chosen = &mSlots[mVictim];
            mVictim = (mVictim + 1) % kSlots;
            if (WaitUnlocked(*chosen, lock) && chosen->mEntry)
                FinishSlot(*chosen);
            if (chosen->mEntry)
                continue; // another thread refilled it meanwhile
        }
        // Looked up after any wait, because other threads can change the queue while the lock is
        // released, which would spoil an earlier iterator.
        const auto queued = std::find(mQueue.begin(), mQueue.end(), entry);
        if (queued == mQueue.end())
            return;
        if (!StartLoad(*chosen, entry))
            return;
        // Erased before the next wait releases the lock, so that no other thread can start the
        // same entry again.
        mQueue.erase(queued);
        if (WaitUnlocked(*chosen, lock) && chosen->mEntry == entry)
            FinishSlot(*chosen);
    }
}

// True means that the dependency was added or is not needed; false means that no completion job
// could be made.
bool cTextureLoader::AddLoadDependency(cTexture* texture, cJob* job)
{
    auto* entry = static_cast<cTextureEntry*>(texture);
    if (!entry || !job || (entry->mState & cTexture::kStateLoaded))
        return true;
    {
        std::lock_guard lock(mManager->mTableLock);
        if (entry->mCompletionJob)
        {
            job->AddDependency(entry->mCompletionJob);
            return true;
        }
    }
    IJobManager* jobs = GetJobManager();
    cJob* completion = nullptr;
    if (!jobs || !jobs->CreateJob(&completion) || !completion)
        return false;
    std::lock_guard lock(mManager->mTableLock);
    // Tested again because the lock was not held while the job was created: another thread may
    // have set a completion job or finished the load, and then the new one is surplus.
    if (!entry->mCompletionJob && !(entry->mState & cTexture::kStateLoaded))
        entry->mCompletionJob = completion;
    else
        completion->Release();
    if (!(entry->mState & cTexture::kStateLoaded))
        job->AddDependency(entry->mCompletionJob);
    return true;
}

void cTextureLoader::CancelAll()
{
    for (Slot& slot : mSlots)
        if (slot.mEntry)
        {
            // The job is cancelled before its slot is cleared, since LoadJobMain reads and writes
            // that slot.
            if (slot.mJob)
                slot.mJob->Cancel(true);
            ClearSlot(slot);
        }
    mQueue.clear();
}
