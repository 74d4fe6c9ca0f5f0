// Patch bundles as resources. The patch engine keeps lookups into a bundle's buffer and has no
// locks: it lives on the audio thread. So a bundle read on the resource manager's loading
// thread is not loaded there: its load is queued to the audio thread, which runs the queue at
// the start of its next pass, and the reading thread waits for it. A replaced or unloaded
// buffer is kept on a list until the engine reports it released, checked every pass and at
// shutdown.
//
// Resources: cPatchBundleResource holds the record's whole data and the bundle's name hash;
// cFactoryBinaryZoPD makes them for the resource manager (type 0x022D2C83).
#pragma once

#include "bake/RawRecord.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Sound
{

class cPatchBundleQueue
{
public:
    ~cPatchBundleQueue();

    // Opens the queue on the calling thread, the audio thread: loads requested from it run at
    // once, loads from other threads wait for RunQueued.
    void Open();
    // Fails the loads still waiting, runs the queued unloads and frees every buffer kept for
    // the engine; later loads fail at once and later unloads free at once. Call it after the
    // patch engine is destroyed (or before it exists).
    void Close();
    bool IsOpen();

    // Loads the bundle of buffer into the patch engine on the audio thread; the bundle's name
    // hash into nameHash. False without an open queue or a patch engine, or when the engine
    // refuses it. The caller keeps owning the buffer.
    bool Load(const uint8_t* buffer, uint32_t size, uint32_t* nameHash);
    // Unloads the buffer's bundle on the audio thread and frees the buffer once the engine has
    // released it. Takes the buffer over (null does nothing).
    void Unload(uint8_t* buffer);
    // Frees the buffer once the engine has released it (a bundle that another one of its name
    // replaced). Takes the buffer over (null does nothing).
    void Retire(uint8_t* buffer);

    // On the audio thread at the start of a pass: runs the queued loads and unloads in order,
    // then frees the kept buffers the engine has released.
    void RunQueued();
    // Buffers waiting for the engine to release them.
    size_t KeptBuffers();

private:
    struct Request
    {
        const uint8_t* mLoad = nullptr; // a load of this buffer, or
        uint8_t* mUnload = nullptr;     // an unload of this one (or its retirement)
        bool mRetire = false;
        uint32_t mSize = 0;
        uint32_t mNameHash = 0;
        bool mDone = false;
        bool mResult = false;
    };
    static bool RunLoad(const uint8_t* buffer, uint32_t size, uint32_t* nameHash);
    void Enqueue(uint8_t* buffer, bool unload);
    void RunUnload(uint8_t* buffer); // mMutex held
    void FreeReleased();             // mMutex held

    // Recursive: an engine call made under it may release a bundle, which queues again.
    std::recursive_mutex mMutex;
    std::condition_variable_any mDone;
    std::deque<std::shared_ptr<Request>> mQueue;
    std::vector<uint8_t*> mKept;
    std::thread::id mAudioThread;
    bool mOpen = false;
};

class cPatchBundleResource final : public RawRecordResource
{
public:
    static constexpr uint32_t kType = 0x022D2C83;

    explicit cPatchBundleResource(std::shared_ptr<cPatchBundleQueue> queue) : mQueue(std::move(queue)) {}
    // Reads the record into a new buffer and loads it through the queue. A bundle of the same
    // name replaces the previous one, whose running instances reopen under their ids; one of
    // another name unloads it. The previous buffer is freed once the engine released it. A
    // record that cannot be read, or a load that fails, leaves the bundle unloaded. The result
    // is the load's.
    bool Read(IDatabaseRecord* record);
    uint32_t GetNameHash() const { return mNameHash; }

private:
    // Unloads the buffer and hands it to the queue.
    ~cPatchBundleResource() override;

    std::shared_ptr<cPatchBundleQueue> mQueue;
    uint32_t mNameHash = 0;
};

class cFactoryBinaryZoPD final : public Zo::tCounted<IResourceFactory>
{
public:
    static constexpr uint32_t kFactoryId = 0x0231216D;

    explicit cFactoryBinaryZoPD(std::shared_ptr<cPatchBundleQueue> queue) : mQueue(std::move(queue)) {}

    int32_t GetRefCount() override { return RefCount(); }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetFactoryId() const { return kFactoryId; }
    // A bundle resource with one reference; with a record, only when the record loads.
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    bool WriteResource(IResourceObject*, IDatabaseRecord*, void*, uint32_t) override { return false; }
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;

private:
    ~cFactoryBinaryZoPD() override = default;

    std::shared_ptr<cPatchBundleQueue> mQueue;
};

} // namespace Sound
