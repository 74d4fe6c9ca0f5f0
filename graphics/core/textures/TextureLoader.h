#pragma once
// cTextureLoader: the texture manager's asynchronous loader. Queued textures are read at most
// four at a time through the resource manager's asynchronous requests and the job manager;
// a finished load is installed by Pump on the main thread. ForceLoad loads one texture now
// (out of turn), AddLoadDependency makes a job wait for a texture. No lock of its own: every
// operation runs under the texture manager's table lock, which ForceLoad releases while it
// waits for a job.

#include <cstdint>
#include <deque>
#include <mutex>

class cAsyncRequest;
class cJob;
class cTexture;
class cTextureManager;
class IResourceObject;
struct cTextureEntry;

class cTextureLoader
{
public:
    static constexpr uint32_t kSlots = 4;

    struct Slot
    {
        cTextureEntry* mEntry = nullptr; // holds a use of it
        cJob* mJob = nullptr;
        IResourceObject* mResource = nullptr;
        cAsyncRequest* mRequest = nullptr;
    };

    explicit cTextureLoader(cTextureManager* manager) : mManager(manager) {}

    // Appends the entry unless it is queued already.
    void Queue(cTextureEntry* entry);
    // Leaves a null in place of every queued pointer to the entry.
    void Remove(cTextureEntry* entry);
    // Finishes slots whose job ended and starts queued entries in the free slots.
    void Pump();
    // Loads the entry now; lock is the held table lock, released while waiting.
    void ForceLoad(cTextureEntry* entry, std::unique_lock<std::recursive_mutex>& lock);
    // Makes job wait for the texture's load; false only when no job could be made.
    bool AddLoadDependency(cTexture* texture, cJob* job);
    // Cancels every slot's job and empties the queue.
    void CancelAll();

    const Slot& GetSlot(uint32_t i) const { return mSlots[i]; }
    size_t GetQueueLength() const { return mQueue.size(); }

private:
    bool StartLoad(Slot& slot, cTextureEntry* entry);
    void FinishSlot(Slot& slot);
    void ClearSlot(Slot& slot);
    // Waits for the slot's job with the lock released; true when the slot still holds it.
    bool WaitUnlocked(Slot& slot, std::unique_lock<std::recursive_mutex>& lock);
    static bool LoadJobMain(cJob* job, void* data);

    cTextureManager* mManager;
    Slot mSlots[kSlots];
    std::deque<cTextureEntry*> mQueue;
    uint32_t mVictim = 0;
};
