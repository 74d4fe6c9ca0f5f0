/*
 * Packs posted commands back to back into a byte buffer and plays them back once per update. Each
 * AddCommand appends at mCommandUsed; ExecuteCommandBuffer calls the handler stored at the start
 * of each record, and the size it returns leads to the next record. The command lock guards the
 * buffer and the timer collection. Create builds the object in stages and undoes them on failure,
 * while Release keeps running updates until no command or pending operation is left, then frees
 * the members.
 */
#include "audio/middleware/core/System.h"

#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/core/Dac.h"
#include "audio/middleware/core/DecoderRegistry.h"
#include "audio/middleware/core/LoadMeter.h"
#include "audio/middleware/core/PlugInRegistry.h"
#include "audio/middleware/core/Voice.h"

#include "Core/AxlKernel/thread/ThreadHandle.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <cstring>
#include <new>

namespace tz::audio::core {

namespace {

std::atomic<System*> gSystem{nullptr};

constexpr const char* kVoiceListName = "tz::audio::core::System::mpVoiceListNodes";

} // namespace

System* System::Get()
{
    return gSystem.load(std::memory_order_acquire);
}

System* System::Create(AudioAllocator* allocator, uint32_t commandBufferBytes)
{
    if (!allocator)
        return nullptr;
    void* memory = allocator->Alloc(sizeof(System), "tz::audio::core::System", 1, 16, 0);
    if (!memory)
        return nullptr;
    System* system = new (memory) System();
    system->mpAllocator = allocator;
    // The former pointer is kept so that a failed creation can put it back.
    System* previous = gSystem.exchange(system, std::memory_order_acq_rel);

    system->mpVoiceList = static_cast<VoiceListNode*>(system->Alloc(sizeof(VoiceListNode), kVoiceListName, 16));
    if (system->mpVoiceList) {
        system->mCommandCapacity = commandBufferBytes;
        // A zero capacity still allocates 16 bytes, so a null buffer can only mean failure; every
        // post is then refused because the capacity stays zero.
        system->mpCommandBuffer = static_cast<uint8_t*>(
            system->Alloc(commandBufferBytes ? commandBufferBytes : 16, "tz::audio::core::CommandBuffer", 16));
    }
    if (system->mpCommandBuffer) {
        auto* scratch = static_cast<uint8_t*>(
            system->Alloc(kScratchStackBytes, "tz::audio::core::System scratch stack", ScratchStack::kAlignment));
        system->mScratch.Attach(scratch, scratch ? kScratchStackBytes : 0);
        if (scratch) {
            const uint32_t processors = GetProcessorCount();
            // Picks the highest processor index: 8 processors give 7.
            system->mThreadProcessor = uint8_t(processors > 0 ? processors - 1 : 0);
            return system;
        }
    }
    // A failed allocation: free what exists and leave the global pointer as it was before.
    system->FreeMembers();
    // Restores the pointer only if it still names this object, so a System published by another
    // thread meanwhile is left alone.
    System* expected = system;
    gSystem.compare_exchange_strong(expected, previous, std::memory_order_acq_rel);
    system->~System();
    allocator->Free(memory, 0);
    return nullptr;
}

// Copes with a partly built System, since each pointer is tested and then cleared. The allocator
// must still be set, because Free goes through it.
void System::FreeMembers()
{
    if (mScratch.GetBase())
        Free(mScratch.GetBase());
    mScratch.Attach(nullptr, 0);
    if (mpCommandBuffer)
        Free(mpCommandBuffer);
    mpCommandBuffer = nullptr;
    if (mpVoiceList)
        Free(mpVoiceList);
    mpVoiceList = nullptr;
    mCollection.FreeAll(*this);
}

void System::Release()
{
    Lock();
    // Goes to the end of the queue, so commands posted earlier run before the voices are
    // destroyed.
    const bool posted = AddCommand(&System::ReleaseAllVoicesCommand, this);
    Unlock();

    LockMixer();
    for (;;) {
        Lock();
        // Both conditions are needed: a StreamPool release leaves the queue after one pass, but
        // its pending operation lasts until a timer pass finds its reads finished.
        const bool queued = mCommandUsed != 0;
        Unlock();
        if (!queued && mPendingOperations.load() <= 0)
            break;
        ExecuteCommandBuffer();
        Zo::Time::Sleep(1);
    }
    // The buffer was too full for the command, so the voices are destroyed directly once the queue
    // has drained.
    if (!posted) {
        Lock();
        ReleaseAllVoices();
        Unlock();
    }
    Dac::JoinMixingThread();
    UnlockMixer();

    Lock();
    // Built with placement new in memory from Alloc, so the destructor is called by hand before
    // the memory goes back.
    if (mpPlugInRegistry) {
        mpPlugInRegistry->~PlugInRegistry();
        Free(mpPlugInRegistry);
        mpPlugInRegistry = nullptr;
    }
    if (mpDecoderRegistry) {
        mpDecoderRegistry->~DecoderRegistry();
        Free(mpDecoderRegistry);
        mpDecoderRegistry = nullptr;
    }
    if (mpLoadMeter) {
        mpLoadMeter->~LoadMeter();
        Free(mpLoadMeter);
        mpLoadMeter = nullptr;
    }
    mCollection.FreeAll(*this);
    Unlock();

    FreeMembers();
    AudioAllocator* allocator = mpAllocator;
    System* expected = this;
    gSystem.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    this->~System();
    allocator->Free(this, 0);
}

uint32_t System::ReleaseAllVoicesCommand(void* record)
{
    static_cast<System*>(static_cast<CommandRecord*>(record)->mpObject)->ReleaseAllVoices();
    return sizeof(CommandRecord);
}

void System::ReleaseAllVoices()
{
    // Both loops look at the front again each time instead of stepping, and so depend on Destroy
    // taking the voice out of its list.
    while (mVoiceCount > 0)
        mpVoiceList[0].mpVoice->Destroy();
    while (mpExpelled)
        mpExpelled->Destroy();
}

void System::Lock()
{
    if (mLockCallback)
        mLockCallback();
    else
        mCommandLock.Lock();
}

void System::Unlock()
{
    if (mUnlockCallback)
        mUnlockCallback();
    else
        mCommandLock.Unlock();
}

// Lock and Unlock choose between callback and mutex at each call. Change the pair only while the
// command lock is not held, or an Unlock would go to a different lock than its Lock.
void System::SetLockCallbacks(LockCallback lock, LockCallback unlock)
{
    mLockCallback = lock;
    mUnlockCallback = unlock;
}

void System::LockMixer() { mMixerLock.Lock(); }
void System::UnlockMixer() { mMixerLock.Unlock(); }
bool System::TryLockMixer() { return mMixerLock.Lock(Zo::Thread::kThreadTimeNoWait) > 0; }
bool System::HoldsMixerLock() const { return mMixerLock.HasLock(); }
bool System::HoldsCommandLock() const { return mCommandLock.HasLock(); }

void System::RefusePost(uint32_t size)
{
    ++mRefusedPosts;
    ZO_TRACE("Audio", Zo::Trace::kLevelWarn,
             "Command buffer full: a %u-byte command was refused (%u of %u bytes used, peak %u, %u refused so far)",
             size, mCommandUsed, mCommandCapacity, mCommandPeak, mRefusedPosts);
}

bool System::Write(const void* record, uint32_t size)
{
    // Compares with the space left, since adding size to mCommandUsed could wrap. With 1000 of
    // 1024 bytes used, a 32-byte record is refused because 24 remain.
    if (!mpCommandBuffer || size > mCommandCapacity - mCommandUsed) {
        RefusePost(size);
        return false;
    }
    std::memcpy(mpCommandBuffer + mCommandUsed, record, size);
    mCommandUsed += size;
    return true;
}

bool System::AddCommand(CommandHandler handler, void* object)
{
    const CommandRecord record{handler, object};
    return Write(&record, sizeof record);
}

bool System::AddCommand(CommandHandler handler, void* object, uint32_t value)
{
    CommandRecordValue record{};
    record.mHandler = handler;
    record.mpObject = object;
    record.mValue = value;
    return Write(&record, sizeof record);
}

bool System::AddCommand(CommandHandler handler, void* object, uint32_t index, float value)
{
    const CommandRecordIndexFloat record{handler, object, index, value};
    return Write(&record, sizeof record);
}

bool System::AddCommand(CommandHandler handler, void* object, const char* text)
{
    // Null text is posted as a record of length zero.
    const size_t length = text ? std::strlen(text) : 0;
    const uint32_t size = CommandRecordText::SizeFor(length);
    if (!mpCommandBuffer || size > mCommandCapacity - mCommandUsed) {
        RefusePost(size);
        return false;
    }
    uint8_t* at = mpCommandBuffer + mCommandUsed;
    // The text is copied without its terminator, so any room SizeFor leaves after it reads as
    // zero. Fields are written with memcpy, so the record's start needs no particular alignment.
    std::memset(at, 0, size);
    std::memcpy(at, &handler, sizeof handler);
    std::memcpy(at + offsetof(CommandRecordText, mpObject), &object, sizeof object);
    std::memcpy(at + offsetof(CommandRecordText, mSize), &size, sizeof size);
    if (length)
        std::memcpy(at + CommandRecordText::kTextOffset, text, length);
    mCommandUsed += size;
    return true;
}

bool System::AddCommand(CommandHandler handler, void* object, const void* payload, uint32_t size)
{
    if (!payload)
        size = 0;
    const uint32_t total = CommandRecordPayload::SizeFor(size);
    // Size is also tested by itself, so a huge value is refused even if its rounded total were to
    // wrap.
    if (!mpCommandBuffer || size > mCommandCapacity || total > mCommandCapacity - mCommandUsed) {
        RefusePost(total);
        return false;
    }
    uint8_t* at = mpCommandBuffer + mCommandUsed;
    std::memset(at, 0, total);
    std::memcpy(at, &handler, sizeof handler);
    std::memcpy(at + offsetof(CommandRecordPayload, mpObject), &object, sizeof object);
    std::memcpy(at + offsetof(CommandRecordPayload, mSize), &size, sizeof size);
    if (size)
        std::memcpy(at + sizeof(CommandRecordPayload), payload, size);
    mCommandUsed += total;
    return true;
}

void System::ExecuteCommandBuffer()
{
    Lock();
    mCollection.Run(0);
    Unlock();

    // After Expel the index stays put, because the next voice is expected to move into this place;
    // advancing would skip it.
    for (uint32_t i = 0; i < mVoiceCount;) {
        Voice* voice = mpVoiceList[i].mpVoice;
        if (voice->mState == Voice::kDecaying) {
            // The limit only grows: if the decay time falls from 3.0 to 1.0 during the decay, the
            // voice still lasts until 3.0 has elapsed.
            if (voice->mDecayMaximum < voice->mDecayTime)
                voice->mDecayMaximum = voice->mDecayTime;
            if (voice->mDecayElapsed >= voice->mDecayMaximum) {
                voice->Expel(Voice::kExpelDecayEnded);
                continue;
            }
        }
        ++i;
    }

    // Held for the whole walk, so other threads cannot post meanwhile. Handlers can, because the
    // lock is recursive, and the end is fixed beforehand so that their records are not reached in
    // this pass.
    Lock();
    const uint32_t end = mCommandUsed;
    uint32_t position = 0;
    while (position < end) {
        uint8_t* record = mpCommandBuffer + position;
        CommandHandler handler;
        std::memcpy(&handler, record, sizeof handler);
        const uint32_t size = handler(record);
        // Stopping here also drops the rest of this batch, since only bytes past end are kept.
        if (size < sizeof(CommandRecord))
            break; // a broken handler: never loop on it
        position += size;
    }
    // Taken before the buffer is trimmed, so it includes what handlers posted.
    if (mCommandUsed > mCommandPeak)
        mCommandPeak = mCommandUsed;
    // Records that handlers posted during the walk run in the next batch.
    const uint32_t tail = mCommandUsed > end ? mCommandUsed - end : 0;
    // If the batch ended at 96 and handlers added 32 bytes, those 32 move to the front. The ranges
    // overlap when the tail is longer than the batch, hence memmove.
    if (tail)
        std::memmove(mpCommandBuffer, mpCommandBuffer + end, tail);
    mCommandUsed = tail;
    // A command posted between updates while the counter reads 5 is complete once it reads 6. The
    // release order makes the handlers' writes visible to a thread that sees the new value through
    // IsCommandComplete.
    mCommandBatch.fetch_add(1, std::memory_order_release);
    Unlock();

    Lock();
    mCollection.Run(1);
    mCollection.Compact(*this);
    Unlock();
}

void* System::Alloc(size_t size, const char* name, uint32_t alignment, AudioAllocator* allocator)
{
    AudioAllocator* a = allocator ? allocator : mpAllocator;
    return a ? a->Alloc(size, name, 1, alignment, 0) : nullptr;
}

// Memory obtained through an explicit allocator must be returned with that same allocator; leaving
// it out selects the System's own.
void System::Free(void* pointer, AudioAllocator* allocator)
{
    AudioAllocator* a = allocator ? allocator : mpAllocator;
    if (a && pointer)
        a->Free(pointer, 0);
}

int System::AddTimerClient(TimerClient* client, TimerCallback callback, void* userData, const char* name,
                           uint8_t listIndex, uint8_t flagByte)
{
    // May be called from a command handler, as StreamPool does, because the lock is recursive.
    Lock();
    const int result = mCollection.Add(*this, client, callback, userData, name, listIndex, flagByte);
    Unlock();
    return result;
}

void System::RemoveTimerClient(TimerClient* client)
{
    Lock();
    mCollection.Remove(client);
    Unlock();
}

PlugInRegistry* System::GetPlugInRegistry()
{
    // A failed allocation leaves the pointer null, so the next call tries again.
    if (!mpPlugInRegistry)
        if (void* memory = Alloc(sizeof(PlugInRegistry), "tz::audio::core::PlugInRegistry", 16))
            mpPlugInRegistry = new (memory) PlugInRegistry();
    return mpPlugInRegistry;
}

DecoderRegistry* System::GetDecoderRegistry()
{
    if (!mpDecoderRegistry)
        if (void* memory = Alloc(sizeof(DecoderRegistry), "tz::audio::core::DecoderRegistry", 16))
            mpDecoderRegistry = new (memory) DecoderRegistry();
    return mpDecoderRegistry;
}

LoadMeter* System::GetLoadMeter()
{
    if (!mpLoadMeter)
        if (void* memory = Alloc(sizeof(LoadMeter), "tz::audio::core::LoadMeter", 16))
            mpLoadMeter = new (memory) LoadMeter(this);
    return mpLoadMeter;
}

bool System::RegisterAllPlugIns()
{
    PlugInRegistry* registry = GetPlugInRegistry();
    if (!registry)
        return false;
    // A repeated call adds no second record for an id, because the registry keeps the first.
    RegisterBuiltInPlugIns(*registry);
    return true;
}

bool System::RegisterAllDecoders()
{
    DecoderRegistry* registry = GetDecoderRegistry();
    if (!registry)
        return false;
    RegisterBuiltInDecoders(*registry);
    return true;
}

void System::SetSampleRate(float rate)
{
    mSampleRate = rate;
    // At 48000 Hz a block lasts about 0.00533 seconds; a zero or negative rate gives 0 instead of
    // a division.
    mBlockDuration = rate > 0.0f ? 256.0f / rate : 0.0f;
    mCollection.SetBlockDuration(mBlockDuration);
}

uint32_t System::GetProcessorCount()
{
    return Zo::Thread::GetProcessorCount();
}

} // namespace tz::audio::core
