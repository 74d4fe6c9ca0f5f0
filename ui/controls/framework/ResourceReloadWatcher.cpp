/*
 * Turns change reports from the resource database into calls on the listeners registered for the
 * changed key. OnRecordChanged collects keys in mPending and posts RunFlush, which leads to Flush;
 * Flush gathers the listeners and calls them. mLock guards mWatches and mPending, while mBatch is
 * used by Flush alone.
 */
#include "ui/controls/framework/ResourceReloadWatcher.h"

#include <algorithm>

#include "Core/AxlKernel/thread/Thread.h"
#include "app/resources/ResourceManager.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"

namespace Zo::AxlWin {

namespace {

void RunFlush(IClassObject* object, WindowManager*)
{
    if (auto* watcher = static_cast<ResourceReloadWatcher*>(object))
        watcher->Flush();
}

} // namespace

ResourceReloadWatcher* ResourceReloadWatcher::Create(WindowManager* manager)
{
    return NewAllocated<ResourceReloadWatcher>("AxlWin/ResourceReloadWatcher", GetAllocator(), manager);
}

ResourceReloadWatcher::ResourceReloadWatcher(WindowManager* manager) : mpManager(manager)
{
    mpResources = ResourceManager::Get();
    // A refused registration clears the pointer, so the destructor does not try to remove a
    // listener that was never added.
    if (mpResources && !mpResources->AddRemoveListener(true, &ChangeCallback, this, nullptr, 0))
        mpResources = nullptr;
}

ResourceReloadWatcher::~ResourceReloadWatcher()
{
    // A change reported after the watcher is gone must not reach it.
    if (mpResources)
        mpResources->AddRemoveListener(false, &ChangeCallback, this, nullptr, 0);
}

int32_t ResourceReloadWatcher::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* ResourceReloadWatcher::AsInterface(uint32_t id)
{
    return id == kIID_RefCounted || id == kIID_IResourceReloadWatcher ? static_cast<IResourceReloadWatcher*>(this) : nullptr;
}

void ResourceReloadWatcher::Watch(const ResourceKey* key, IResourceListener* listener)
{
    if (!key || !listener)
        return;
    std::lock_guard<std::mutex> guard(mLock);
    std::vector<IResourceListener*>& listeners = mWatches[*key];
    // A new listener takes second place, not last: watching with A, B and then C gives the call
    // order A, C, B.
    listeners.insert(listeners.empty() ? listeners.end() : listeners.begin() + 1, listener);
}

void ResourceReloadWatcher::Unwatch(const ResourceKey* key, IResourceListener* listener)
{
    if (!key)
        return;
    std::lock_guard<std::mutex> guard(mLock);
    const auto entry = mWatches.find(*key);
    if (entry == mWatches.end())
        return;
    std::vector<IResourceListener*>& listeners = entry->second;
    const auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end())
        listeners.erase(it);
    // Empty lists are dropped, so that OnRecordChanged ignores keys nobody watches any more.
    if (listeners.empty())
        mWatches.erase(entry);
}

void ResourceReloadWatcher::ChangeCallback(IDatabase*, const ResourceKey& key, void* context)
{
    if (context)
        static_cast<ResourceReloadWatcher*>(context)->OnRecordChanged(key);
}

void ResourceReloadWatcher::OnRecordChanged(const ResourceKey& key)
{
    std::lock_guard<std::mutex> guard(mLock);
    if (mWatches.find(key) == mWatches.end())
        return;
    // Only the first key of a batch posts; later keys join the flush already on its way. Flush
    // reads the set under the same lock, so it cannot run past the key inserted below.
    if (mPending.empty() && mpManager)
        mpManager->PostCallback(&RunFlush, this);
    mPending.insert(key);
}

void ResourceReloadWatcher::Flush()
{
    Zo::Thread::ThreadSleep(kFlushDelayMilliseconds);
    mBatch.clear();
    {
        std::lock_guard<std::mutex> guard(mLock);
        for (const ResourceKey& key : mPending)
        {
            // A key unwatched since its report is skipped. A listener registered for two pending
            // keys enters the batch twice.
            const auto entry = mWatches.find(key);
            if (entry != mWatches.end())
                mBatch.insert(mBatch.end(), entry->second.begin(), entry->second.end());
        }
        // Emptying the set lets the next change post a new flush.
        mPending.clear();
    }
    // A listener may watch or unwatch meanwhile: the batch is a copy.
    const std::vector<IResourceListener*> batch = mBatch;
    for (IResourceListener* listener : batch)
        listener->OnResourceChanged();
}

} // namespace Zo::AxlWin
