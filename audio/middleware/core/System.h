#pragma once
// tz::audio::core::System: the one object of the audio middleware. It owns the allocator,
// the command lock and the mixer lock, the time, the command buffer through which game
// threads change the audio graph, the sorted voice list the renderer walks every block, the
// timer clients, the registries of plug-in types and codecs, and the scratch stack of the
// mixing thread. Game threads post commands under Lock()/Unlock(); the mixing thread runs
// them in ExecuteCommandBuffer before every block.

#include "audio/middleware/core/Commands.h"
#include "audio/middleware/core/ScratchStack.h"
#include "audio/middleware/core/TimerClient.h"
#include "Core/AxlKernel/thread/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tz::audio::core {

class AudioAllocator;
class LoadMeter;
class PlugInRegistry;
class DecoderRegistry;
class Voice;

// One entry of the voice list: the voice and its size in bytes.
struct VoiceListNode
{
    Voice* mpVoice;
    uint32_t mSize;
};

using LockCallback = void (*)();

class System
{
public:
    static constexpr uint32_t kVoiceListGrowth = 32;
    static constexpr uint32_t kScratchStackBytes = 128 * 1024;

    // The System, or null when one of its allocations fails (what was allocated is freed
    // and no global System is left).
    static System* Create(AudioAllocator* allocator, uint32_t commandBufferBytes);
    // Runs every queued command (voices are released first), then frees everything.
    void Release();
    // The process-wide System, or null.
    static System* Get();

    // The command lock (recursive); the client's callbacks replace it when set.
    void Lock();
    void Unlock();
    void SetLockCallbacks(LockCallback lock, LockCallback unlock);
    void LockMixer();
    void UnlockMixer();
    // The mixer lock without waiting; true when taken.
    bool TryLockMixer();
    bool HoldsMixerLock() const;
    bool HoldsCommandLock() const;

    double GetTime() const { return mTime; }
    void AdvanceTime(double seconds) { mTime += seconds; }

    // True once batch has run: the counter has passed it.
    bool IsCommandComplete(uint32_t batch) const { return mCommandBatch.load(std::memory_order_acquire) > batch; }
    uint32_t GetCommandBatch() const { return mCommandBatch.load(std::memory_order_acquire); }

    // The command writers; callers hold the command lock. A record that does not fit is
    // refused: nothing is written, the refusal is counted and logged, and false returned.
    bool AddCommand(CommandHandler handler, void* object);
    bool AddCommand(CommandHandler handler, void* object, uint32_t value);
    bool AddCommand(CommandHandler handler, void* object, uint32_t index, float value);
    bool AddCommand(CommandHandler handler, void* object, const char* text);
    // A CommandRecordPayload holding a copy of size bytes at payload (none when null).
    bool AddCommand(CommandHandler handler, void* object, const void* payload, uint32_t size);
    bool HasRoomFor(uint32_t bytes) const { return bytes <= mCommandCapacity - mCommandUsed; }
    uint32_t GetCommandBytesUsed() const { return mCommandUsed; }
    uint32_t GetCommandPeak() const { return mCommandPeak; }
    uint32_t GetRefusedPosts() const { return mRefusedPosts; }

    // The update pass: timer list 0, the decay check, the queued commands, timer list 1.
    void ExecuteCommandBuffer();

    void* Alloc(size_t size, const char* name, uint32_t alignment, AudioAllocator* allocator = nullptr);
    void Free(void* pointer, AudioAllocator* allocator = nullptr);
    AudioAllocator* GetAllocator() const { return mpAllocator; }

    // 0 on success, 1 when no node could be allocated. List 0 runs before the commands of
    // each update, list 1 after them. Both take the command lock.
    int AddTimerClient(TimerClient* client, TimerCallback callback, void* userData, const char* name,
                       uint8_t listIndex, uint8_t flagByte);
    void RemoveTimerClient(TimerClient* client);
    const Collection& GetCollection() const { return mCollection; }

    // Created on first use; null when the allocation fails.
    PlugInRegistry* GetPlugInRegistry();
    DecoderRegistry* GetDecoderRegistry();
    LoadMeter* GetLoadMeter();
    // Adds every plug-in type (codec) this build knows, in table order; false when the
    // registry cannot be created.
    bool RegisterAllPlugIns();
    bool RegisterAllDecoders();

    void SetMasterSubMix(void* subMix) { mpMasterSubMix = subMix; }
    void* GetMasterSubMix() const { return mpMasterSubMix; }

    // The output rate: stores the rate and the block duration 256 / rate, also for timers.
    void SetSampleRate(float rate);
    float GetSampleRate() const { return mSampleRate; }
    float GetBlockDuration() const { return mBlockDuration; }
    void SetPerformanceFrequency(float frequency) { mPerformanceFrequency = frequency; }
    float GetPerformanceFrequency() const { return mPerformanceFrequency; }

    // The mixing thread's settings and its published handle.
    int32_t GetMixingThreadPriority() const { return mThreadPriority; }
    uint32_t GetMixingThreadStackSize() const { return mThreadStackSize; }
    uint8_t GetMixingThreadProcessor() const { return mThreadProcessor; }
    void PublishMixingThread(uint64_t handle) { mMixingThread.store(handle, std::memory_order_release); }
    uint64_t GetMixingThread() const { return mMixingThread.load(std::memory_order_acquire); }
    // Off: the Dac starts no thread and the caller drives its mixing passes (tests, tools).
    void SetMixingThreadEnabled(bool enabled) { mMixingThreadEnabled = enabled; }
    bool IsMixingThreadEnabled() const { return mMixingThreadEnabled; }
    static uint32_t GetProcessorCount();

    // The voice list, sorted by processing order; read on the mixing thread.
    VoiceListNode* GetVoiceList() const { return mpVoiceList; }
    uint16_t GetVoiceCount() const { return mVoiceCount; }
    uint16_t GetVoiceCapacity() const { return mVoiceCapacity; }
    Voice* GetExpelledVoices() const { return mpExpelled; }

    // Deferred releases in flight; Release waits for them to end.
    void AddPendingOperation() { mPendingOperations.fetch_add(1); }
    void EndPendingOperation() { mPendingOperations.fetch_sub(1); }

    // Scratch memory of the mixing thread, last reserved first returned, 128-byte aligned.
    ScratchStack& GetScratch() { return mScratch; }

    // The engine-wide flag the mix description carries to the plug-ins.
    void SetEngineFlag(uint8_t flag) { mEngineFlag = flag; }
    uint8_t GetEngineFlag() const { return mEngineFlag; }
    uint8_t GetChannelFlag(uint32_t index) const { return index < 6 ? mChannelFlags[index] : 0; }

private:
    friend class Voice;

    System() = default;
    ~System() = default;
    bool Write(const void* record, uint32_t size);
    // Counts and logs a post that does not fit.
    void RefusePost(uint32_t size);
    void FreeMembers();
    // Releases every voice of the voice list, then every expelled voice.
    static uint32_t ReleaseAllVoicesCommand(void* record);
    void ReleaseAllVoices();

    double mTime = 0.0;
    Voice* mpExpelled = nullptr;
    AudioAllocator* mpAllocator = nullptr;
    uint8_t* mpCommandBuffer = nullptr;
    void* mpMasterSubMix = nullptr;
    PlugInRegistry* mpPlugInRegistry = nullptr;
    DecoderRegistry* mpDecoderRegistry = nullptr;
    LoadMeter* mpLoadMeter = nullptr;
    LockCallback mLockCallback = nullptr;
    LockCallback mUnlockCallback = nullptr;
    Zo::Thread::Mutex mMixerLock;
    Zo::Thread::Mutex mCommandLock;
    std::atomic<uint64_t> mMixingThread{0};
    VoiceListNode* mpVoiceList = nullptr;
    Collection mCollection;
    uint32_t mCommandCapacity = 0;
    uint32_t mCommandUsed = 0;
    uint32_t mCommandPeak = 0;
    uint32_t mRefusedPosts = 0;
    float mBlockDuration = 0.0f;
    float mSampleRate = 0.0f;
    float mPerformanceFrequency = 1.0f;
    std::atomic<uint32_t> mCommandBatch{1};
    std::atomic<int32_t> mPendingOperations{0};
    int32_t mThreadPriority = 15;
    uint32_t mThreadStackSize = 0;
    uint16_t mVoiceCount = 0;
    uint16_t mVoiceCapacity = 0;
    uint8_t mThreadProcessor = 0;
    uint8_t mChannelFlags[6] = {1, 1, 1, 1, 1, 1};
    uint8_t mEngineFlag = 0;
    bool mMixingThreadEnabled = true;
    ScratchStack mScratch;
};

} // namespace tz::audio::core
