#pragma once
// SndPlayer1: the source that plays sample assets (SampleAsset.h): RAM samples, streams and
// gigastreams, looped or not, from a start time and optionally a seek position. Play requests
// queue up (maxRequests of them) and follow one another without a gap while rate and channel
// count stay the same. A timer client run after every command batch feeds chunks, from RAM
// or from a stream pool's stream, into one decoder per request through a ring of 20 chunk
// slots shared by the requests; the process function decodes them into the block.
//
// Play records carry two sizes beyond the asset pointers: the bytes of the RAM part (0: not
// known, the chunks are trusted to their own sizes) and of the seek table (0: not known, the
// table is not used). The answers of IsRequestDone and GetRequestBuffered read values the
// mixing thread publishes atomically.

#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/core/TimerClient.h"
#include "audio/middleware/codecs/SampleCodec.h"
#include "audio/middleware/dsp/FrameReader.h"

#include <atomic>
#include <cstdint>

namespace tz::core {
class StreamReader;
struct StreamChunk;
} // namespace tz::core

namespace tz::audio::core {
class StreamPool;
struct StreamSlot;
} // namespace tz::audio::core

namespace tz::audio::plugins {

class SndPlayer1 final : public core::PlugIn
{
public:
    static constexpr uint32_t kChunkSlots = 20;
    static constexpr uint32_t kMaxRequests = 20;
    static constexpr float kMaxHandle = 4194304.0f;
    static constexpr uint8_t kRampFrames = 16;

    enum Attribute : uint32_t
    {
        ATTRIBUTE_GETCURRENTREQUEST = 0,
        ATTRIBUTE_GETSAMPLEPOSITION = 1,
        ATTRIBUTE_GETSAMPLELENGTH = 2,
    };
    enum Event : uint32_t
    {
        EVENT_PLAY = 0,
        EVENT_STOP = 1,
        EVENT_ISREQUESTDONE = 2,
        EVENT_GETREQUESTBUFFERED = 3,
        EVENT_MODIFYSTARTTIME = 4,
        EVENT_PLAY1 = 5,
    };
    enum ExpelMode : uint32_t
    {
        EXPELMODE_LIVE = 0,
        EXPELMODE_DIE = 1,
    };
    enum RequestState : uint8_t
    {
        kFree = 0,
        kQueued = 1,
        kDecoding = 2,
        kAllSubmitted = 3,
        kDone = 4,
    };

    struct CreateParams
    {
        float maxRequests = 1.0f;
    };
    struct PlayParams
    {
        double startTime = 0.0;
        double streamFileOffset = 0.0;
        const char* pStreamFilePath = nullptr;
        const void* pRamData = nullptr;
        uint32_t streamPoolGuid = 0;
        float expelMode = 0.0f;
        float requestHandle = 0.0f; // out
        uint32_t ramDataBytes = 0;
    };
    struct PlayParams1
    {
        double startTime = 0.0;
        double streamFileOffset = 0.0;
        double seekTime = 0.0;
        const char* pStreamFilePath = nullptr;
        const void* pRamData = nullptr;
        const void* pSeekTable = nullptr;
        uint32_t streamPoolGuid = 0;
        float expelMode = 0.0f;
        float requestHandle = 0.0f; // out
        uint32_t ramDataBytes = 0;
        uint32_t seekTableBytes = 0;
    };
    struct IsRequestDoneParams
    {
        float requestHandle = 0.0f;
        float isRequestDone = 0.0f; // out
    };
    struct GetRequestBufferedParams
    {
        float requestHandle = 0.0f;
        float streamBytesBuffered = 0.0f; // out
        float isFullyBuffered = 0.0f;     // out
    };
    struct ModifyStartTimeParams
    {
        float requestHandle = 0.0f;
        double newStartTime = 0.0;
    };

    struct Request
    {
        double mStartTime = 0.0;
        codecs::DecoderInstance* mpDecoder = nullptr;
        std::atomic<float> mHandle{0.0f};
        float mRate = 0.0f;
        int32_t mSampleCount = 0;
        int32_t mLoopStart = -1;
        int32_t mDiscard = 0;
        int32_t mSeekSkip = 0;
        int32_t mSeekEntryStart = 0;
        std::atomic<uint8_t> mState{kFree};
        uint8_t mChannels = 0;
    };
    struct RequestExt
    {
        uint64_t mFileOffset = 0;
        const uint8_t* mpRam = nullptr; // the RAM part
        const uint8_t* mpRamEnd = nullptr; // null when its size is not known
        const uint8_t* mpFirstChunk = nullptr;
        uint32_t mLoopOffset = 0;
        int32_t mRamFrames = 0;
        int32_t mSubmitted = 0;
        std::atomic<uint64_t> mBuffered{0};
        char* mpPath = nullptr; // kept for re-reading a streamed loop
        core::StreamPool* mpPool = nullptr;
        core::StreamSlot* mpSlot = nullptr;
        std::atomic<tz::core::StreamReader*> mpReader{nullptr};
        std::atomic<uint32_t> mFirstRead{0};
        const uint8_t* mpRamChunk = nullptr;
        const uint8_t* mpLoopChunk = nullptr;
        int32_t mLoopSkip = 0; // frames of the loop chunk before the loop start
        const uint8_t* mpExtra = nullptr;
        uint64_t mSeekByteOffset = 0;
        uint16_t mPreRoll = 0;
        uint8_t mCodecHint = 0;
        bool mLastEntry = false;
        std::atomic<bool> mLoopedStream{false}; // a looped request reading a stream part
        bool mSeek = false;
        bool mFirstChunk = true;
        bool mInRam = true;
        uint8_t mCodec = 0;
        uint8_t mType = 0;
        uint8_t mExpel = 0;
        codecs::ChunkEntry mRing[kChunkSlots] = {};
        uint32_t mRingWrite = 0;
        dsp::FrameReader mReader;
    };
    struct ChunkSlot
    {
        const uint8_t* mpChunk = nullptr;
        tz::core::StreamReader* mpReader = nullptr;
        tz::core::StreamChunk* mpStreamChunk = nullptr;
        uint32_t mBytes = 0;
        int32_t mFrames = 0;  // frames played from it
        int32_t mDiscard = 0; // frames decoded and dropped before them (a loop starting inside it)
        int32_t mConsumed = 0;
        uint8_t mChunkId = 0;
        uint8_t mState = 0; // 0 free, 1 with the decoder, 2 consumed
        uint8_t mRequest = 0;
    };

    explicit SndPlayer1(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override;
    void HandleEvent(uint32_t eventIndex, void* parameters) override;

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}
    static uint32_t InstanceSize(const core::VoiceCreationRecord& record);

    int32_t Process(core::BlockRenderer& renderer);
    int32_t mWanted = 256;

    // Read-only views for tests and tools.
    const Request& GetRequest(uint32_t index) const { return mpRequests[index]; }
    const ChunkSlot& GetSlot(uint32_t index) const { return mSlots[index]; }
    uint32_t GetMaxRequests() const { return mMaxRequests; }
    float GetOutputRate() const { return mOutputRate; }
    // The handle the next Play counts on from (tools and tests; game thread, command lock).
    void SetLastHandle(float handle)
    {
        if (mpHandleCounter)
            *mpHandleCounter = handle;
    }

private:
    struct PlayRecord;
    static uint32_t PlayCommand(void* record);
    static uint32_t StopCommand(void* record);
    static uint32_t ModifyStartTimeCommand(void* record);
    static void Timer(void* userData, float blockDuration);
    static void StreamTaken(void* owner);
    void Play(const PlayRecord& record, const char* path);
    void StopAll();
    // Frees what the request holds; a Die-mode request then starts the voice's decay (not
    // when the plug-in itself is released).
    void ReleaseRequest(uint32_t index, bool decay = true);
    bool StartRequest(uint32_t index);
    // Feeds the request one chunk; false when it cannot now (no data, no slot, a failure).
    bool Feed(uint32_t index);
    // skip goes to the decoder with the chunk (a seek's); discard is dropped by the player.
    bool SubmitRam(uint32_t index, const uint8_t* chunk, int32_t skip, int32_t discard = 0);
    bool SubmitStream(uint32_t index);
    bool Submit(uint32_t index, const uint8_t* chunk, uint32_t bytes, int32_t skip, tz::core::StreamReader* reader,
                tz::core::StreamChunk* streamChunk, int32_t discard = 0);
    bool EndOfData(uint32_t index);
    bool QueueRead(uint32_t index, uint64_t offset, const char* path);
    void EndRequestData(uint32_t index);
    void PublishPlaying(uint32_t index);

    core::AttributeSlot mAttributeSlots[3] = {};
    Request* mpRequests = nullptr;
    RequestExt* mpExt = nullptr;
    void* mpHandleBlock = nullptr; // the handle counter, then the extensions
    float* mpLastSamples = nullptr;
    ChunkSlot mSlots[kChunkSlots];
    uint32_t mSlotWrite = 0;
    uint32_t mSlotRead = 0;
    uint32_t mMaxRequests = 1;
    uint32_t mTail = 0;
    uint32_t mPlayCursor = 0;
    uint32_t mRetire = 0;
    std::atomic<float> mLastProcessed{0.0f};
    std::atomic<float> mLastQueued{0.0f};
    std::atomic<float> mPlayingHandle{0.0f};
    std::atomic<double> mPublishedLength{0.0};
    float mPlayingRate = 0.0f;
    int32_t mPosition = 0;
    int32_t mTotal = 0;
    float mPositionHandle = 0.0f; // the request mPosition counts
    float mOutputRate = 0.0f;
    uint8_t mFormatChannels = 0; // the channels the output carries now
    bool mProduced = false;
    uint8_t mRamp = 0;
    core::TimerClient mTimer;
    bool mTimerRegistered = false;
    float* mpHandleCounter = nullptr;
};

} // namespace tz::audio::plugins
