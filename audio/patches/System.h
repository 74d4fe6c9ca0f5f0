#pragma once
// The patch engine's System: the one object (at most one exists) that owns every long-lived
// part of the engine: its allocators, the symbol table, the bundle index, the instances, the
// callback pool, the global event registry and the task list. The sound system creates it from
// a configuration, updates it once per frame, reaches everything through its interface and
// destroys it at shutdown.

#include "audio/patches/AssetManager.h"
#include "audio/patches/AtomText.h"
#include "audio/patches/CallbackPool.h"
#include "audio/patches/InputManager.h"
#include "audio/patches/InstanceManager.h"
#include "audio/patches/PdStlAllocator.h"
#include "audio/patches/SymbolTable.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <cstddef>
#include <cstdint>
#include <list>

namespace ZoPd {

class VoiceHost;

// Passes every request to a parent allocator: allocations with the flag 1 (under the adapter's
// tag when none is given), frees with size 0. Without a parent nothing is allocated.
class AllocatorAdapter final : public Zo::ICoreAllocator
{
public:
    AllocatorAdapter(Zo::ICoreAllocator* parent, const char* tag) : mpParent(parent), mpTag(tag) {}
    void* Alloc(size_t size, const char* name, int flags, size_t alignment, size_t alignmentOffset = 0) override;
    void* Alloc(size_t size, const char* name, int flags) override;
    void Free(void* block, size_t size = 0) override;

    void SetParent(Zo::ICoreAllocator* parent) { mpParent = parent; }
    Zo::ICoreAllocator* GetParent() const { return mpParent; }

private:
    Zo::ICoreAllocator* mpParent;
    const char* mpTag;
};

struct SystemConfiguration
{
    Zo::ICoreAllocator* allocator = nullptr; // required: the parent of every engine allocation
    uint32_t instanceCapacity = 0;
    uint32_t callbackCapacity = 0;
    uint32_t eventCapacity = 0;
    uint32_t bindingCapacity = 0;
    uint32_t symbolCapacity = 0;
    uint32_t symbolBufferBytes = 0;
    uint8_t useOverflow = 0;                         // with no overflow allocator: use allocator
    Zo::ICoreAllocator* overflowAllocator = nullptr; // takes what the pools and buffers cannot
    uint8_t replaceBundles = 0;
    uint32_t voiceParameters = 0; // parameter slots of each voice player
    VoiceHost* host = nullptr;    // required
    BundleRecordCallback bundleRecordCallback = nullptr;
    SymbolHashFunction hashFunction = nullptr;
    PrintFunction printFunction = nullptr;
    IEventRegisterListener* registerListener = nullptr; // of the global event registry
    IEventListener* eventListener = nullptr;
};

// The game's configuration: 128 instances, 1024 callbacks, 128 event nodes, 256 bindings, 256
// symbols, 8192 text bytes, overflow to the main allocator, bundles replaced, 32 parameters.
SystemConfiguration GameConfiguration(Zo::ICoreAllocator* allocator, VoiceHost* host,
                                      SymbolHashFunction hashFunction = nullptr);

// Called once per System update with the update's time in seconds.
class ISystemTask
{
public:
    virtual ~ISystemTask() = default;
    virtual void Update(double time) = 0;
};

struct SystemStatistics
{
    uint32_t instances;
    uint32_t callbacks;
    uint32_t eventNodes;
    uint32_t bindings;
    uint32_t symbols;
    size_t symbolTextBytes;
};

class System
{
public:
    virtual ~System();
    virtual void Update();
    // An update at logical time t; the host clock is resynchronised when the two drifted apart
    // by more than the tolerance.
    virtual void UpdateAt(double t);
    virtual void AddTask(ISystemTask* task);
    // Removes every reference to task.
    virtual void RemoveTask(ISystemTask* task);
    virtual void SetSchedulerStep(float seconds) { mSchedulerStep = seconds; }
    virtual void SetLatency(float seconds) { mLatency = seconds; }
    virtual void SetResyncTolerance(float seconds) { mToleranceSquared = seconds * seconds; }
    virtual uint32_t HashName(const char* text);
    virtual bool CreateInstance(uint32_t patchNameHash, int32_t* id);
    virtual bool DestroyInstance(int32_t id);
    virtual bool IsInstanceBusy(int32_t id);
    virtual bool PauseInstance(int32_t id, int32_t paused);
    virtual bool PostInstanceSymbol(int32_t id, uint32_t eventId, const char* text);
    virtual bool PostInstanceFloat(int32_t id, uint32_t eventId, float value);
    virtual bool PostInstanceBang(int32_t id, uint32_t eventId);
    virtual bool PostSymbol(uint32_t eventId, const char* text);
    virtual bool PostFloat(uint32_t eventId, float value);
    virtual bool PostBang(uint32_t eventId);
    virtual bool LoadBundle(const void* buffer, size_t size, uint32_t* nameHash);
    virtual bool UnloadBundle(const void* buffer);
    virtual bool IsBufferReleased(const void* buffer);
    virtual bool IsBundleLoaded(uint32_t nameHash);
    virtual void SetRandomSeed(uint32_t seed);
    virtual void GetStatistics(SystemStatistics* statistics);
    virtual void GetPeakStatistics(SystemStatistics* statistics);

    // The host time at which something delay milliseconds after the logical time happens.
    double HostTimeOf(double delayMs) const;

    Zo::ICoreAllocator* GetAllocator() { return &mSystemAllocator; }
    SymbolTable& GetSymbols() { return mSymbols; }
    AssetManager& GetAssets() { return mAssets; }
    InstanceManager& GetInstances() { return mInstances; }
    CallbackPool& GetCallbacks() { return mCallbacks; }
    InputManager& GetEvents() { return mEvents; }
    VoiceHost* GetHost() const { return mpHost; }
    uint32_t GetVoiceParameters() const { return mVoiceParameters; }
    double GetSyncLogicalTime() const { return mSyncLogical; }
    double GetSyncHostTime() const { return mSyncHost; }

private:
    friend bool CreateSingleton(const SystemConfiguration& configuration);
    friend bool DestroySingleton();

    System(Zo::ICoreAllocator* allocator, VoiceHost* host);
    bool Initialise(const SystemConfiguration& c);
    bool Shutdown();
    void Tick(double time);

    AllocatorAdapter mSystemAllocator;
    AllocatorAdapter mOverflowAllocator;
    Zo::ICoreAllocator* mpPreviousPdAllocator;
    AssetManager mAssets;
    SymbolTable mSymbols;
    InstanceManager mInstances;
    CallbackPool mCallbacks;
    InputManager mEvents;
    VoiceHost* mpHost;
    double mSyncLogical = 0.0;
    double mSyncHost = 0.0;
    float mLatency = 0.0f;
    float mSchedulerStep = 0.0f;
    float mToleranceSquared = 0.05f;
    uint32_t mVoiceParameters = 0;
    std::list<ISystemTask*, tPdStlAllocator<ISystemTask*>> mTasks;
    bool mUpdatingTasks = false;
};

// Creates the System; false when one exists, the allocator or the host is missing, or a step
// of its set-up fails (a partly set-up System is taken down again).
bool CreateSingleton(const SystemConfiguration& configuration);
// Shuts the System down and frees it; false without a System or when the shutdown found
// something still in use.
bool DestroySingleton();
System* GetSingleton();
// The System's voice host, or null without a System.
VoiceHost* GetVoiceHost();

} // namespace ZoPd
