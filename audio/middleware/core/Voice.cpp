/*
 * Builds voices and moves them between the System's two collections: an array sorted by mOrder and
 * a doubly linked list of expelled voices. Create lays out one block, initialises the plug-ins in
 * chain order and posts InsertCommand; the voice joins the array only when that command runs.
 * Expel moves it to the expelled list without freeing it, and the command posted by Release ends
 * in Destroy, which takes it out of whichever collection holds it. ComputeSize and Create must
 * step through the layout identically, or instances would overrun the block.
 */
#include "audio/middleware/core/Voice.h"

#include "audio/middleware/core/System.h"

#include "Core/AxlKernel/trace/TraceHelper.h"

#include <cstring>

namespace tz::audio::core {

namespace {

// Valid only when multiple is a power of two: RoundUp(20, 16) is 35 with its low four bits
// cleared, 32, while 32 stays 32.
constexpr uint32_t RoundUp(uint32_t value, uint32_t multiple) { return (value + multiple - 1) & ~(multiple - 1); }

// Offset at which the instances begin, before their own alignment. Create places the process
// records with the same inner rounding, so the two must change together.
uint32_t HeaderSize(uint32_t count)
{
    return RoundUp(uint32_t(sizeof(Voice) + count * sizeof(PlugIn*)), 8) + count * uint32_t(sizeof(ProcessRecord));
}

// The index was checked when the command was posted and is not checked again; an instance without
// attribute storage drops the value.
uint32_t SetAttributeCommand(void* record)
{
    auto* r = static_cast<CommandRecordIndexFloat*>(record);
    auto* instance = static_cast<PlugIn*>(r->mpObject);
    if (instance->mpAttributes)
        instance->mpAttributes[r->mIndex].mFloat = r->mValue;
    return sizeof(CommandRecordIndexFloat);
}

} // namespace

void PlugIn::HandleEvent(uint32_t, void*) {}

uint32_t PlugIn::GetStatus() { return 0; }

// Adds only the change to the voice's total, so repeated calls do not pile up: 100 frames and then
// 250 add 100 and then 150. Other plug-ins' shares stay in the sum.
void PlugIn::SetDecay(float frames)
{
    if (mpVoice)
        mpVoice->mDecayTime += frames - mDecayApplied;
    mDecayRequested = frames;
    mDecayApplied = frames;
}

// Also false when the command cannot be queued. On success the slot changes only once the command
// runs, not on return.
bool PlugIn::PostSetAttribute(uint32_t index, float value)
{
    if (!mpDescriptor || index >= mpDescriptor->mAttributeCount) {
        ZO_TRACE("Audio", Zo::Trace::kLevelWarn, "%s: attribute %u refused, the type has %u",
                 mpDescriptor ? mpDescriptor->mpName : "plug-in", index,
                 mpDescriptor ? mpDescriptor->mAttributeCount : 0u);
        return false;
    }
    return mpSystem->AddCommand(&SetAttributeCommand, this, index, value);
}

bool PostSetAttribute(PlugIn* instance, uint32_t index, float value)
{
    return instance && instance->PostSetAttribute(index, value);
}

// Padding goes before each instance and none after the last: a header of 100 bytes with instances
// of 40 and 24 gives 112 + 40 = 152, then 160 + 24 = 184.
uint32_t Voice::ComputeSize(uint32_t count, const VoiceCreationRecord* records)
{
    uint32_t size = HeaderSize(count);
    for (uint32_t i = 0; i < count; ++i)
        size = RoundUp(size, 16) + records[i].mpDescriptor->mInstanceSize(records[i]);
    return size;
}

Voice* Voice::Create(uint8_t order, uint32_t count, const VoiceCreationRecord* records, PlugIn*** plugIns,
                     System* system)
{
    // The limit of 254 lets the count fit its byte and keeps every plug-in index below
    // kNoPullStage, 255.
    if (!system || count == 0 || count > 254 || !records)
        return nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const PlugInDescriptor* d = records[i].mpDescriptor;
        // Sizes are stored in 16 bits, hence the 0xFFFF bound. A pull function is optional and is
        // not checked.
        if (!d || !d->mInstanceSize || !d->mInit || !d->mProcess || d->mInstanceSize(records[i]) > 0xFFFF)
            return nullptr;
    }
    // The insertion command must fit before anything is allocated.
    if (!system->HasRoomFor(sizeof(CommandRecord))) {
        system->RefusePost(sizeof(CommandRecord));
        return nullptr;
    }
    const uint32_t size = ComputeSize(count, records);
    void* memory = system->Alloc(size, "tz::audio::core::Voice", 16);
    if (!memory)
        return nullptr;
    // Pointer slots, process records and instance memory all start as zero; the constructor then
    // sets the Voice members to their defaults.
    std::memset(memory, 0, size);
    Voice* voice = new (memory) Voice();
    voice->mpSystem = system;
    voice->mPlugInCount = uint8_t(count);
    voice->mOrder = order;
    voice->mCreationBatch = system->GetCommandBatch();
    voice->mSize = size;
    auto* base = static_cast<uint8_t*>(memory);
    voice->mpProcessRecords =
        reinterpret_cast<ProcessRecord*>(base + RoundUp(uint32_t(sizeof(Voice) + count * sizeof(PlugIn*)), 8));
    uint32_t offset = HeaderSize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const VoiceCreationRecord& record = records[i];
        const PlugInDescriptor* descriptor = record.mpDescriptor;
        // Ends as the index of the last plug-in of such a kind, or stays kNoPullStage when the
        // chain has none.
        if (descriptor->mKind <= kPlugInFlowController)
            voice->mLastPullStage = uint8_t(i);
        const uint32_t instanceSize = descriptor->mInstanceSize(record);
        offset = RoundUp(offset, 16);
        ProcessRecord& process = voice->mpProcessRecords[i];
        process.mInstanceSize = uint16_t(instanceSize);
        // Each plug-in's input channel count is the previous one's output count; the first gets 0.
        const PlugInHeader header{system, voice, descriptor, uint8_t(i == 0 ? 0 : records[i - 1].mOutputChannels),
                                  record.mOutputChannels};
        PlugIn* instance = nullptr;
        // A failed init may still hand back an instance. It is not in the pointer table yet, so it
        // is released here, and Free(i) then covers the i plug-ins before it.
        if (!descriptor->mInit(base + offset, header, record.mpParameters, &instance)) {
            if (instance) {
                instance->Release();
                instance->~PlugIn();
            }
            voice->Free(i);
            return nullptr;
        }
        voice->PlugIns()[i] = instance;
        process.mPull = descriptor->mPull;
        process.mProcess = descriptor->mProcess;
        offset += instanceSize;
    }
    // A plug-in's init may have posted commands of its own and taken the room checked above.
    if (!system->AddCommand(&Voice::InsertCommand, voice)) {
        voice->Free(count);
        return nullptr;
    }
    // The array lives inside the voice's block and is valid only as long as the voice.
    if (plugIns)
        *plugIns = voice->PlugIns();
    return voice;
}

// For voices that never reached a list: it unlinks nothing, unlike Destroy.
void Voice::Free(uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        PlugIn* instance = PlugIns()[i];
        instance->Release();
        instance->~PlugIn();
    }
    // Copied first, because the member cannot be read once the voice is destroyed.
    System* system = mpSystem;
    this->~Voice();
    system->Free(this);
}

bool Voice::Release()
{
    return mpSystem->AddCommand(&Voice::ReleaseCommand, this);
}

float Voice::GetDecayTime() const
{
    const float rate = mpSystem->GetSampleRate();
    return rate > 0.0f ? mDecayTime / rate : 0.0f;
}

// Acts only on a playing voice, so a second call cannot overwrite the maximum captured by the
// first.
void Voice::BeginDecay()
{
    if (mState != kPlaying)
        return;
    mDecayMaximum = mDecayTime;
    mState = kDecaying;
}

uint32_t Voice::InsertCommand(void* record)
{
    static_cast<Voice*>(static_cast<CommandRecord*>(record)->mpObject)->Insert();
    return sizeof(CommandRecord);
}

uint32_t Voice::ReleaseCommand(void* record)
{
    static_cast<Voice*>(static_cast<CommandRecord*>(record)->mpObject)->Destroy();
    return sizeof(CommandRecord);
}

void Voice::Insert()
{
    System& s = *mpSystem;
    if (s.mVoiceCount >= s.mVoiceCapacity) {
        const uint32_t capacity = s.mVoiceCapacity + System::kVoiceListGrowth;
        // The capacity is kept in 16 bits, so growth past 0xFFFF is treated like a failed
        // allocation: the voice goes straight to the expelled list and stays allocated until it is
        // released.
        void* memory = capacity <= 0xFFFF ? s.Alloc(capacity * sizeof(VoiceListNode),
                                                    "tz::audio::core::System::mpVoiceListNodes", 16)
                                          : nullptr;
        if (!memory) {
            mState = kExpelled;
            mExpelReason = kExpelListFull;
            mpPreviousExpelled = nullptr;
            mpNextExpelled = s.mpExpelled;
            if (s.mpExpelled)
                s.mpExpelled->mpPreviousExpelled = this;
            s.mpExpelled = this;
            return;
        }
        if (s.mVoiceCount)
            std::memcpy(memory, s.mpVoiceList, s.mVoiceCount * sizeof(VoiceListNode));
        s.Free(s.mpVoiceList);
        s.mpVoiceList = static_cast<VoiceListNode*>(memory);
        s.mVoiceCapacity = uint16_t(capacity);
    }
    uint32_t at = 0;
    // The strict comparison puts a new voice ahead of those with equal order: inserting 3 into 1,
    // 3, 3, 5 stops at index 1 and shifts three nodes.
    while (at < s.mVoiceCount && s.mpVoiceList[at].mpVoice->mOrder < mOrder)
        ++at;
    std::memmove(&s.mpVoiceList[at + 1], &s.mpVoiceList[at], (s.mVoiceCount - at) * sizeof(VoiceListNode));
    s.mpVoiceList[at] = VoiceListNode{this, mSize};
    ++s.mVoiceCount;
}

void Voice::Expel(uint8_t reason)
{
    // Keeps the first reason and prevents linking the voice into the expelled list twice.
    if (mState == kExpelled)
        return;
    mLoad[0] = mLoad[1] = mLoad[2] = 0.0f;
    mState = kExpelled;
    mExpelReason = reason;
    for (uint32_t i = 0; i < mPlugInCount; ++i)
        PlugIns()[i]->mFrameCount = 0;
    mBlockWord = 0;
    System& s = *mpSystem;
    for (uint32_t i = 0; i < s.mVoiceCount; ++i) {
        if (s.mpVoiceList[i].mpVoice != this)
            continue;
        // Closes the gap by shifting, since swapping in the last node would break the sort order.
        std::memmove(&s.mpVoiceList[i], &s.mpVoiceList[i + 1], (s.mVoiceCount - i - 1) * sizeof(VoiceListNode));
        --s.mVoiceCount;
        break;
    }
    mpPreviousExpelled = nullptr;
    mpNextExpelled = s.mpExpelled;
    if (s.mpExpelled)
        s.mpExpelled->mpPreviousExpelled = this;
    s.mpExpelled = this;
}

// Having no predecessor does not prove the voice is the head, so the head is compared before it is
// moved.
void Voice::UnlinkExpelled()
{
    System& s = *mpSystem;
    if (mpPreviousExpelled)
        mpPreviousExpelled->mpNextExpelled = mpNextExpelled;
    else if (s.mpExpelled == this)
        s.mpExpelled = mpNextExpelled;
    if (mpNextExpelled)
        mpNextExpelled->mpPreviousExpelled = mpPreviousExpelled;
    mpNextExpelled = mpPreviousExpelled = nullptr;
}

void Voice::Destroy()
{
    for (uint32_t i = 0; i < mPlugInCount; ++i) {
        PlugIn* instance = PlugIns()[i];
        instance->Release();
        instance->~PlugIn();
    }
    System& s = *mpSystem;
    bool listed = false;
    for (uint32_t i = 0; i < s.mVoiceCount; ++i) {
        if (s.mpVoiceList[i].mpVoice != this)
            continue;
        std::memmove(&s.mpVoiceList[i], &s.mpVoiceList[i + 1], (s.mVoiceCount - i - 1) * sizeof(VoiceListNode));
        --s.mVoiceCount;
        listed = true;
        break;
    }
    // A voice absent from the array can only be on the expelled list, which would otherwise keep a
    // pointer to freed memory.
    if (!listed)
        UnlinkExpelled();
    this->~Voice();
    s.Free(this);
}

} // namespace tz::audio::core
