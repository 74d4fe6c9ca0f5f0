#pragma once
// ResourceReloadWatcher: tells listeners (loaded layouts) that the resource they came from
// changed in the resource database. The resource manager reports changes, possibly on another
// thread; a change of a watched key posts one flush to the window manager, which runs it on
// the user-interface thread: it sleeps 100 ms so that changes arriving meanwhile join the
// batch, then calls every listener of every pending key, outside the lock. The watch table
// holds no references; listeners unwatch before they go. The watcher registers its change
// listener with the resource manager when built and removes it when destroyed.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/system/IClassFactory.h"
#include "ui/controls/framework/WinObjects.h"

class IDatabase;
class ResourceManager;

namespace Zo::AxlWin {

class WindowManager;

inline constexpr uint32_t kIID_IResourceReloadWatcher = 0x2FBF2058u;

// What a watched object does when its resource changed.
class IResourceListener
{
public:
    virtual void OnResourceChanged() = 0;

protected:
    ~IResourceListener() = default;
};

// The watcher view (cast id 0x2FBF2058).
class IResourceReloadWatcher : public IClassObject
{
public:
    // Duplicates are allowed: a listener watching a key twice is called twice.
    virtual void Watch(const ResourceKey* key, IResourceListener* listener) = 0;
    // Removes one registration of the listener for the key.
    virtual void Unwatch(const ResourceKey* key, IResourceListener* listener) = 0;
};

struct ResourceKeyHash
{
    size_t operator()(const ResourceKey& key) const { return key.mInstance ^ key.mGroup; }
};

class ResourceReloadWatcher final : public IResourceReloadWatcher
{
public:
    static constexpr uint32_t kFlushDelayMilliseconds = 100;

    // Allocated with the framework allocator; registers with the process-wide resource
    // manager when there is one. Null when memory is short.
    static ResourceReloadWatcher* Create(WindowManager* manager);

    explicit ResourceReloadWatcher(WindowManager* manager);
    ~ResourceReloadWatcher() override;
    ResourceReloadWatcher(const ResourceReloadWatcher&) = delete;
    ResourceReloadWatcher& operator=(const ResourceReloadWatcher&) = delete;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void Watch(const ResourceKey* key, IResourceListener* listener) override;
    void Unwatch(const ResourceKey* key, IResourceListener* listener) override;

    // The resource manager's report of a changed key (any thread).
    void OnRecordChanged(const ResourceKey& key);
    // The posted flush (the window manager's thread).
    void Flush();

private:
    static void ChangeCallback(IDatabase* database, const ResourceKey& key, void* context);

    tRefCount<true> mCount;
    // Per key, its listeners in call order (a new one right after the first).
    std::unordered_map<ResourceKey, std::vector<IResourceListener*>, ResourceKeyHash> mWatches;
    std::unordered_set<ResourceKey, ResourceKeyHash> mPending;
    std::vector<IResourceListener*> mBatch;
    WindowManager* mpManager = nullptr;
    ResourceManager* mpResources = nullptr;
    std::mutex mLock;
};

} // namespace Zo::AxlWin
