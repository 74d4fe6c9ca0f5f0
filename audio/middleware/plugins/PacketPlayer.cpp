/*
 * Turns packets of raw samples handed in by a client into blocks of audio. HandleEvent packs play,
 * stop and submit requests into commands, while the done query is answered at once under the queue
 * lock. The commands change the state and the queue; Timer then creates the decoder for a
 * requested play and feeds queued packets into slots, and Process decodes from those slots. A slot
 * goes from 0 to 1 in Feed, to 2 in Process and back to 0 in Timer, so these share mSlots and the
 * chunk ring in mpExt.
 */
#include "audio/middleware/plugins/PacketPlayer.h"

#include "audio/middleware/codecs/DecoderInstance.h"
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Commands.h"
#include "audio/middleware/core/DecoderRegistry.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/RampOut.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;
// The codec of each sample format.
constexpr uint32_t kFormatTags[] = {codecs::MakeTag("P6L0")};

// RunBlock is given no frame count, so the wanted number is kept in mWanted for Process to read.
int32_t Pull(PlugIn* instance, BlockRenderer&, bool, int32_t wanted)
{
    static_cast<PacketPlayer*>(instance)->mWanted = wanted;
    return wanted;
}

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool)
{
    return static_cast<PacketPlayer*>(instance)->Process(renderer);
}

const EnumerationValue kFormatValues[] = {
    {"FORMAT_16BIT_INT_LE", "16-bit, little-endian", "Signed 16-bit little-endian samples.", 0}};
const Enumeration kFormatEnum = {"Format", "Sample format of the packets.", 1, kFormatValues};
const EnumerationValue kBooleanValues[] = {{"BOOLEAN_FALSE", "False", "", 0}, {"BOOLEAN_TRUE", "True", "", 1}};
const Enumeration kBooleanEnum = {"Boolean", "", 2, kBooleanValues};

const FieldInfo kInfos[] = {
    {"ATTRIBUTE_GETTIMEPLAYED", "Time played", "Time played since the last Play.", "seconds", 0.0, 0.0, 1e9,
     nullptr, 0},
    {"sampleFormat", "Sample format", "Format of the packets' samples.", "N/A", 0.0, 0.0, 0.0, &kFormatEnum, 0},
    {"sampleRate", "Sample rate", "Rate of the packets' samples.", "samples/sec", 48000.0, 0.0, 192000.0, nullptr, 0},
    {"numChannels", "Channels", "Channels of the packets' samples.", "N/A", 2.0, 0.0, 8.0, nullptr, 0},
    {"packet", "Packet", "A client packet.", "N/A", 0.0, 0.0, 0.0, nullptr, 0},
    {"isPacketDone", "Is packet done", "1 once the packet has been played.", "N/A", 0.0, 0.0, 1.0, &kBooleanEnum, 0},
};
// The order matters: the attribute comes first, then the events' parameters in event order. Submit
// and IsPacketDone each have a packet entry, and both share one description.
const PlugInFieldEntry kFields[] = {
    {kFieldOutput, kFieldDouble, 0.0, 1e12, &kInfos[0], 0},
    {kFieldInput, kFieldEnumeration, 0.0, 0.0, &kInfos[1], 0},
    {kFieldInput, kFieldFloat, 0.0, 192000.0, &kInfos[2], 0},
    {kFieldInput, kFieldFloat, 0.0, 8.0, &kInfos[3], 0},
    {kFieldInput, kFieldPointer, 0.0, 0.0, &kInfos[4], 0},
    {kFieldInput, kFieldPointer, 0.0, 0.0, &kInfos[4], 0},
    {kFieldOutput, kFieldEnumeration, 0.0, 1.0, &kInfos[5], 0},
};
const EventTexts kEventTexts[] = {
    {"EVENT_PLAY", "PlayParams", "Play", "Starts a play of packets in this format."},
    {"EVENT_STOP", nullptr, "Stop", "Stops and drops the waiting packets; the output fades out."},
    {"EVENT_SUBMIT", "SubmitParams", "Submit", "Queues a packet."},
    {"EVENT_ISPACKETDONE", "IsPacketDoneParams", "Is packet done", "Whether a packet has been played."},
};
// Each number is the count of parameter fields the event takes from kFields: 3 + 0 + 1 + 2 = 6,
// which with the one attribute makes the seven entries there.
const EventEntry kEvents[] = {{3, &kEventTexts[0]}, {0, &kEventTexts[1]}, {1, &kEventTexts[2]}, {2, &kEventTexts[3]}};
const ChannelConfiguration kChannels[] = {{0, kChannelsAny}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {"Plays packets of raw samples that the client submits."};

// The Play command's payload.
struct PlayPayload
{
    uint32_t format;
    float rate;
    uint32_t channels;
};

} // namespace

PlugInDescriptor& PacketPlayer::Descriptor()
{
    static PlugInDescriptor d = {"PacketPlayer", &PacketPlayer::InstanceSize, &CreatePlugIn<PacketPlayer>,
                                 &Pull,          &RunBlock,                   kChannels,
                                 kFields,        kEvents,                     &kDocumentation,
                                 nullptr,        FourCC("PPl0"),              kPlugInSource,
                                 0,              1,                           4,
                                 {0, 1},         0,                           0};
    return d;
}

// Reserves room behind the object for one float per output channel, at least one; Init points
// mpLastSamples at it. The two must use the same count.
uint32_t PacketPlayer::InstanceSize(const VoiceCreationRecord& record)
{
    return uint32_t(sizeof(PacketPlayer) + sizeof(float) * std::max<uint32_t>(record.mOutputChannels, 1));
}

bool PacketPlayer::Init(const void*)
{
    mpAttributes = mAttributeSlots;
    mpLastSamples = reinterpret_cast<float*>(this + 1);
    std::fill(mpLastSamples, mpLastSamples + std::max<uint32_t>(mOutputChannels, 1), 0.0f);
    void* ext = mpSystem->Alloc(sizeof(Extension), "PacketPlayer RequestExternal array", 16);
    if (!ext)
        return false;
    // Built with placement new in system memory, so Release has to run the destructor by hand
    // before it frees the block.
    mpExt = new (ext) Extension;
    mOutputRate = mpSystem->GetSampleRate();
    mFormatChannels = mOutputChannels;
    // Registered last, because Timer uses mpExt as soon as a play is active.
    if (mpSystem->AddTimerClient(&mTimer, &PacketPlayer::Timer, this, "PacketPlayer", 1, 1) != 0)
        return false;
    mTimerRegistered = true;
    return true;
}

// The timer goes first, since its callback can create a decoder and writes to the extension. Every
// step checks what exists, so a partly completed Init or a second call is handled.
void PacketPlayer::Release()
{
    if (mTimerRegistered) {
        mpSystem->RemoveTimerClient(&mTimer);
        mTimerRegistered = false;
    }
    DestroyDecoder();
    if (mpExt) {
        mpExt->~Extension();
        mpSystem->Free(mpExt);
        mpExt = nullptr;
    }
}

void PacketPlayer::DestroyDecoder()
{
    if (mpDecoder) {
        codecs::DestroyDecoder(mpDecoder);
        mpDecoder = nullptr;
    }
}

// Counts the packets still in the queue; those already moved to a slot are not included.
uint32_t PacketPlayer::GetPendingCount() const
{
    std::lock_guard<std::mutex> lock(mQueueLock);
    uint32_t n = 0;
    for (const Packet* p = mpHead; p; p = p->link)
        ++n;
    return n;
}

void PacketPlayer::HandleEvent(uint32_t eventIndex, void* parameters)
{
    switch (eventIndex) {
    case EVENT_PLAY: {
        const PlayParams defaults;
        const PlayParams& p = parameters ? *static_cast<const PlayParams*>(parameters) : defaults;
        // Rounds to the nearest whole number after clamping, so 2.6 channels become 3 and 12
        // become 8. The conversion to unsigned thus never sees a negative value.
        const PlayPayload r{uint32_t(std::lround(std::clamp(p.sampleFormat, 0.0f, 255.0f))),
                            std::clamp(p.sampleRate, 0.0f, 192000.0f),
                            uint32_t(std::lround(std::clamp(p.numChannels, 0.0f, 8.0f)))};
        mpSystem->AddCommand(&PacketPlayer::PlayCommand, this, &r, sizeof r);
        return;
    }
    case EVENT_STOP:
        mpSystem->AddCommand(&PacketPlayer::StopCommand, this);
        return;
    case EVENT_SUBMIT: {
        if (!parameters || !static_cast<SubmitParams*>(parameters)->packet)
            return;
        // The payload is the pointer itself, not the packet's contents, so the packet has to stay
        // valid after this call returns.
        Packet* packet = static_cast<SubmitParams*>(parameters)->packet;
        mpSystem->AddCommand(&PacketPlayer::SubmitCommand, this, &packet, sizeof packet);
        return;
    }
    case EVENT_ISPACKETDONE: {
        if (!parameters)
            return;
        auto* p = static_cast<IsPacketDoneParams*>(parameters);
        // Held over both searches, so a packet that Feed is moving from queue to slot cannot be
        // missed in between.
        std::lock_guard<std::mutex> lock(mQueueLock);
        float done = 1.0f;
        for (const Packet* q = mpHead; q && done != 0.0f; q = q->link)
            if (q == p->packet)
                done = 0.0f;
        // Only state 1 counts as unfinished. A slot in state 2 still names its packet, but its
        // frames have all been consumed.
        for (const ChunkSlot& s : mSlots)
            if (s.mpPacket == p->packet && s.mState == 1)
                done = 0.0f;
        p->isPacketDone = done;
        return;
    }
    default:
        return;
    }
}

// Only requests the play; Timer creates the decoder later. The queue is left alone, so packets
// submitted before Play are heard in the new play. Returns the size of the record including its
// payload.
uint32_t PacketPlayer::PlayCommand(void* record)
{
    auto* r = static_cast<CommandRecordPayload*>(record);
    auto* player = static_cast<PacketPlayer*>(r->mpObject);
    PlayPayload play;
    std::memcpy(&play, r->Payload(), sizeof play);
    player->DestroyDecoder();
    player->mFormat = play.format;
    player->mRate = play.rate;
    player->mChannels = uint8_t(play.channels);
    player->mState = kPlayRequested;
    player->mpExt->mSubmitted = 0;
    player->mpExt->mFormat = play.format;
    player->mFramesPlayed = 0;
    return CommandRecordPayload::SizeFor(r->mSize);
}

uint32_t PacketPlayer::StopCommand(void* record)
{
    auto* player = static_cast<PacketPlayer*>(static_cast<CommandRecord*>(record)->mpObject);
    player->DestroyDecoder();
    player->mRate = 0.0f;
    player->mFormat = 0;
    player->mState = kStopped;
    {
        std::lock_guard<std::mutex> lock(player->mQueueLock);
        // Unlinks each packet, reading the successor first because the link is cleared. With queue
        // and slots emptied, dropped packets are reported as done.
        for (Packet* p = player->mpHead; p;) {
            Packet* next = p->link;
            p->link = nullptr;
            p = next;
        }
        player->mpHead = player->mpTail = nullptr;
        for (ChunkSlot& s : player->mSlots)
            s = ChunkSlot{};
    }
    std::fill(std::begin(player->mpExt->mRing), std::end(player->mpExt->mRing), codecs::ChunkEntry{});
    player->mSlotWrite = player->mSlotRead = 0;
    // Process fades from the last samples over this many frames, before it looks at any later
    // play.
    player->mRamp = kRampFrames;
    return sizeof(CommandRecord);
}

// Appends at the tail, which keeps submission order. The link is cleared first, so whatever it
// held before cannot extend the list.
uint32_t PacketPlayer::SubmitCommand(void* record)
{
    auto* r = static_cast<CommandRecordPayload*>(record);
    auto* player = static_cast<PacketPlayer*>(r->mpObject);
    Packet* packet;
    std::memcpy(&packet, r->Payload(), sizeof packet);
    std::lock_guard<std::mutex> lock(player->mQueueLock);
    packet->link = nullptr;
    if (player->mpTail)
        player->mpTail->link = packet;
    else
        player->mpHead = packet;
    player->mpTail = packet;
    return CommandRecordPayload::SizeFor(r->mSize);
}

uint32_t PacketPlayer::Feed(bool first)
{
    uint32_t moved = 0;
    std::lock_guard<std::mutex> lock(mQueueLock);
    // Stops when the queue is empty or the slot at the write index is still in use, which means
    // that all slots are taken.
    while (mpHead && mSlots[mSlotWrite].mState == 0) {
        Packet* p = mpHead;
        mpHead = p->link;
        if (!mpHead)
            mpTail = nullptr;
        p->link = nullptr;
        codecs::ChunkEntry& e = mpExt->mRing[mSlotWrite];
        // The write index stays put here, so the next packet in the queue gets this same slot.
        if (p->frameCount == 0 || !p->data)
            continue; // nothing to play: done at once
        ChunkSlot& s = mSlots[mSlotWrite];
        s.mpPacket = p;
        s.mConsumed = 0;
        s.mState = 1;
        // Slot and ring entry share one index; Timer uses this id to find the ring entry again
        // before it frees the slot.
        s.mChunkId = uint8_t(mSlotWrite);
        e.mpData = static_cast<const uint8_t*>(p->data);
        e.mpSeekTable = nullptr;
        e.mStartSkip = 0;
        e.mContinues = first ? 0 : 1;
        // Two bytes per sample: 480 stereo frames give 480 * 2 * 2 = 1920 bytes.
        e.mBytes = size_t(p->frameCount) * mChannels * 2;
        e.mFrames = int32_t(std::min<uint32_t>(p->frameCount, INT32_MAX));
        mSlotWrite = (mSlotWrite + 1) % kChunkSlots;
        mpExt->mSlot = mSlotWrite;
        mpExt->mSubmitted += e.mFrames;
        ++moved;
    }
    return moved;
}

// Does the work between blocks: frees finished slots, updates the time played, starts a requested
// play and refills slots. While the voice is expelled it does nothing.
void PacketPlayer::Timer(void* userData, float)
{
    auto* p = static_cast<PacketPlayer*>(userData);
    if (p->mpVoice && p->mpVoice->IsExpelled())
        return;
    {
        std::lock_guard<std::mutex> lock(p->mQueueLock);
        // A consumed slot is freed only once its ring entry has no frames left, so Feed cannot
        // overwrite an entry that is still in use.
        for (uint32_t i = 0; i < kChunkSlots; ++i)
            if (p->mSlots[i].mState == 2 && p->mpExt->mRing[p->mSlots[i].mChunkId].mFrames == 0)
                p->mSlots[i] = ChunkSlot{};
    }
    if (!p->Active()) {
        p->mAttributeSlots[ATTRIBUTE_GETTIMEPLAYED].mDouble = 0.0;
        return;
    }
    // For example, 96000 frames at 48000 per second give 2.0 seconds. A rate of zero gives 0
    // instead of a division by zero.
    p->mAttributeSlots[ATTRIBUTE_GETTIMEPLAYED].mDouble =
        p->mRate > 0.0f ? double(p->mFramesPlayed) / p->mRate : 0.0;
    while (p->mSlots[p->mSlotWrite].mState == 0 && p->Active()) {
        if (p->mState == kPlayRequested) {
            // An unknown format gives tag 0, for which no codec is looked up.
            const uint32_t tag = p->mFormat < std::size(kFormatTags) ? kFormatTags[p->mFormat] : 0;
            p->mpSystem->Lock();
            DecoderRegistry* registry = p->mpSystem->GetDecoderRegistry();
            const auto* codec = registry && tag ? static_cast<const codecs::CodecRecord*>(registry->Find(tag)) : nullptr;
            p->mpDecoder = codec && p->mChannels > 0 ? codecs::CreateDecoder(codec, p->mChannels, 1, p->mpSystem) : nullptr;
            p->mpSystem->Unlock();
            // The state stays kPlayRequested, so the next Timer call tries again.
            if (!p->mpDecoder)
                return;
            std::fill(std::begin(p->mpExt->mRing), std::end(p->mpExt->mRing), codecs::ChunkEntry{});
            {
                // The scope has to close before Feed below, which locks the same non-recursive
                // mutex.
                std::lock_guard<std::mutex> lock(p->mQueueLock);
                for (ChunkSlot& s : p->mSlots)
                    s = ChunkSlot{};
            }
            p->mSlotWrite = p->mSlotRead = 0;
            // The ring was cleared and both indices set to 0 beforehand, so reader, Feed and
            // Process all start at entry 0.
            p->mpExt->mReader.Attach(p->mpDecoder, p->mpExt->mRing, kChunkSlots);
            p->mState = kPlaying;
            p->Feed(true);
            continue;
        }
        if (p->Feed(false) == 0)
            break;
    }
}

// Produces at most one block. A pending fade comes first, then a format change, then decoding.
// Returns 0 only when frames were wanted and none could be decoded.
int32_t PacketPlayer::Process(BlockRenderer& renderer)
{
    if (mRamp > 0) {
        if (mProduced) {
            RampOut(renderer, mpLastSamples, mOutputChannels, &mRamp, mFormatChannels, mWanted, mOutputRate);
            mProduced = mRamp > 0;
            return 1;
        }
        // Nothing has been output since the last fade, so there is nothing to fade from and the
        // ramp is dropped.
        mRamp = 0;
    }
    const int32_t wanted = std::clamp(mWanted, 0, int32_t(kFrames));
    int32_t decoded = 0;
    if (Active()) {
        // A new rate or channel count is announced with an empty block, and decoding starts on the
        // next call. Going from 48000 to 44100 thus costs one call without frames.
        if (mRate != mOutputRate || mChannels != mFormatChannels) {
            mOutputRate = mRate;
            mFormatChannels = mChannels;
            renderer.SetProduced(0, mFormatChannels, mOutputRate);
            return 1;
        }
        // Equal indices mean either empty or full; the state of the slot tells which, so the loop
        // stops there and the check below decides.
        while (mSlotRead != mSlotWrite && mSlots[mSlotRead].mState == 0)
            mSlotRead = (mSlotRead + 1) % kChunkSlots;
        ChunkSlot& slot = mSlots[mSlotRead];
        // After a new Play, slots can still hold the previous play's packets until Timer has made
        // the decoder; the test on mpDecoder skips them.
        if (slot.mState == 1 && mpDecoder) {
            // A block never crosses a packet boundary: with 256 wanted, a packet of 300 frames
            // gives 256 and then 44.
            const int32_t n = std::min(wanted, int32_t(slot.mpPacket->frameCount) - slot.mConsumed);
            if (n > 0) {
                const uint32_t got = mpExt->mReader.ReadFrames(
                    codecs::DecodeOutput{renderer.Current().mpData, renderer.Current().mStride}, uint32_t(n));
                // If the reader delivers fewer frames than asked, the rest becomes silence and the
                // reader is moved past it. With 200 of 256 delivered, 56 frames are silent, yet
                // all 256 count as played.
                for (uint32_t c = 0; c < mFormatChannels; ++c)
                    std::fill(renderer.Current().Channel(c) + got, renderer.Current().Channel(c) + n, 0.0f);
                if (int32_t(got) < n)
                    mpExt->mReader.AdvanceFrames(uint32_t(n) - got);
                decoded = n;
                mFramesPlayed += n;
                slot.mConsumed += n;
            }
            // The state change to 2 is what makes IsPacketDone answer 1, so it happens under the
            // lock that query takes. The count k limits the walk to one round of the slots.
            std::lock_guard<std::mutex> lock(mQueueLock);
            for (uint32_t k = 0; k < kChunkSlots && mSlots[mSlotRead].mState == 1 &&
                                 mSlots[mSlotRead].mConsumed >= int32_t(mSlots[mSlotRead].mpPacket->frameCount);
                 ++k) {
                mSlots[mSlotRead].mState = 2;
                mSlotRead = (mSlotRead + 1) % kChunkSlots;
            }
        }
    }
    if (decoded == 0) {
        if (wanted > 0)
            return 0;
        renderer.SetProduced(0, mFormatChannels, mOutputRate);
        return 1;
    }
    // Keeps the final sample of each channel as the starting level for a fade after Stop.
    for (uint32_t c = 0; c < mFormatChannels && c < mOutputChannels; ++c)
        mpLastSamples[c] = renderer.Current().Channel(c)[decoded - 1];
    mProduced = true;
    renderer.SetProduced(decoded, mFormatChannels, mOutputRate);
    return 1;
}

} // namespace tz::audio::plugins
