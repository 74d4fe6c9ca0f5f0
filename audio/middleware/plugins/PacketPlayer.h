#pragma once
// PacketPlayer: a source of raw 16-bit little-endian samples that the client submits as
// packets, played in submission order without gaps. Packets wait in a queue until one of 20
// chunk slots is free, go to the decoder there, and count as done once consumed. One play at
// a time; Play starts over, Stop drops what waits and fades the output out over 16 frames.
// The pending queue and the slots' packets are guarded by a small lock, so IsPacketDone can
// answer on the client's thread.

#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/core/TimerClient.h"
#include "audio/middleware/codecs/SampleCodec.h"
#include "audio/middleware/dsp/FrameReader.h"

#include <cstdint>
#include <mutex>

namespace tz::audio::plugins {

class PacketPlayer final : public core::PlugIn
{
public:
    static constexpr uint32_t kChunkSlots = 20;
    static constexpr uint8_t kRampFrames = 16;

    enum Attribute : uint32_t
    {
        ATTRIBUTE_GETTIMEPLAYED = 0,
    };
    enum Event : uint32_t
    {
        EVENT_PLAY = 0,
        EVENT_STOP = 1,
        EVENT_SUBMIT = 2,
        EVENT_ISPACKETDONE = 3,
    };
    enum Format : uint32_t
    {
        FORMAT_16BIT_INT_LE = 0,
    };
    enum PlayState : uint8_t
    {
        kIdle = 0,
        kPlayRequested = 1,
        kPlaying = 2,
        kStopped = 4,
    };

    // Client-owned; unchanged until done.
    struct Packet
    {
        uint32_t frameCount = 0;
        uint32_t reserved = 0;
        const void* data = nullptr;
        Packet* link = nullptr; // the player's while the packet waits
    };
    struct PlayParams
    {
        float sampleFormat = 0.0f;
        float sampleRate = 48000.0f;
        float numChannels = 2.0f;
    };
    struct SubmitParams
    {
        Packet* packet = nullptr;
    };
    struct IsPacketDoneParams
    {
        Packet* packet = nullptr;
        float isPacketDone = 0.0f; // out
    };
    struct ChunkSlot
    {
        Packet* mpPacket = nullptr;
        int32_t mConsumed = 0;
        uint8_t mChunkId = 0;
        uint8_t mState = 0; // 0 free, 1 with the decoder, 2 consumed
    };

    explicit PacketPlayer(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override;
    void HandleEvent(uint32_t eventIndex, void* parameters) override;

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}
    static uint32_t InstanceSize(const core::VoiceCreationRecord& record);

    int32_t Process(core::BlockRenderer& renderer);
    int32_t mWanted = 256;

    uint8_t GetPlayState() const { return mState; }
    float GetOutputRate() const { return mOutputRate; }
    const ChunkSlot& GetSlot(uint32_t index) const { return mSlots[index]; }
    uint32_t GetPendingCount() const;

private:
    struct Extension
    {
        int32_t mSubmitted = 0;
        uint32_t mFormat = 0;
        uint32_t mSlot = 0;
        codecs::ChunkEntry mRing[kChunkSlots] = {};
        dsp::FrameReader mReader;
    };
    static uint32_t PlayCommand(void* record);
    static uint32_t StopCommand(void* record);
    static uint32_t SubmitCommand(void* record);
    static void Timer(void* userData, float blockDuration);
    bool Active() const { return mState != kIdle && mState != kStopped; }
    void DestroyDecoder();
    // Moves pending packets into free slots; the packets moved.
    uint32_t Feed(bool first);

    core::AttributeSlot mAttributeSlots[1] = {};
    mutable std::mutex mQueueLock;
    Packet* mpHead = nullptr;
    Packet* mpTail = nullptr;
    ChunkSlot mSlots[kChunkSlots];
    uint32_t mSlotWrite = 0;
    uint32_t mSlotRead = 0;
    codecs::DecoderInstance* mpDecoder = nullptr;
    Extension* mpExt = nullptr;
    float* mpLastSamples = nullptr;
    float mRate = 0.0f;
    float mOutputRate = 0.0f;
    int32_t mFramesPlayed = 0;
    uint32_t mFormat = 0;
    uint8_t mState = kIdle;
    uint8_t mChannels = 0;
    uint8_t mFormatChannels = 0;
    uint8_t mRamp = 0;
    bool mProduced = false;
    core::TimerClient mTimer;
    bool mTimerRegistered = false;
};

} // namespace tz::audio::plugins
