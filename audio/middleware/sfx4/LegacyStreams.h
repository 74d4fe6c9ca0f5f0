#pragma once
// Legacy streams: a stream plays a queue of requests, each a whole chunked stream
// (ChunkedStream.h) read from a file or from memory into the stream's read buffer. The
// stream service (a per-update callback of the library) takes the completed chunks: header
// chunks start or restart the stream's voice group, data chunks go to the stream queue its
// voices read. A request completes once its end chunk was seen and every chunk it delivered
// has been released. Handles: request = stream index (low 8 bits) | a serial advancing by 256.
// Every call takes the System's command lock. Return codes: Sfx4Errors.h.

#include <cstddef>
#include <cstdint>

namespace tz::audio::sfx4 {

struct PlayParameters
{
    uint8_t volume = 127;
    uint8_t reserved[3] = {};
    int32_t pan = 0;
    int32_t pitch = 4096; // 4096 = unchanged
    int32_t stretch = 4096;
};
static_assert(sizeof(PlayParameters) == 16);

constexpr int32_t kMaxPitch = 16384;

enum class RequestState : int32_t
{
    Failed = -1,   // a chunk of the request was bad; the request stopped
    NoData = 0,
    Waiting = 1,   // its data arrived; another request is ahead
    Current = 2,   // the first active request, its data arrived
    Unknown = 3,   // no such request
};

struct RequestStatusInfo
{
    RequestState state = RequestState::Unknown;
    uint32_t startMs = 0, lengthMs = 0, loopMs = 0;
};

struct StreamStatusInfo
{
    uint32_t activeRequests = 0;
    int32_t firstHandle = -1;
    uint32_t bufferedMs = 0;
    int32_t playback = 0; // 0 stopped, 1 playing, 2 restart when the queue drains
    uint64_t playedFrames = 0; // frames the mixer has taken since the stream opened
    uint32_t sampleRate = 0;   // of the current header
};

// Bytes of the stream's own records; the caller adds the read buffer it wants (and 15 bytes
// when its block may not start on a 16-byte boundary).
size_t StreamMemoryNeeded(uint32_t requests, uint32_t depth);
// Stream index, kNotInitialised, or kNoFreeSlot (no slot, memory too small or the read
// stream cannot be created).
int32_t OpenStream(const PlayParameters& play, uint32_t requests, uint32_t depth, void* memory, size_t bytes);
// Request handle, kBadHandle (bad stream), kBusy (no free record) or kNoSuchObject (the read
// request failed). kind 0: source is a path and value the start offset; 1: source is memory
// of value bytes.
int32_t QueueRequest(int32_t stream, int32_t thresholdMs, const void* source, uint64_t value, int32_t kind);
int32_t GetRequestStatus(int32_t handle, RequestStatusInfo& info);
int32_t GetStreamStatus(int32_t stream, StreamStatusInfo& info);
// channel -1: all six.
int32_t SetStreamVolume(int32_t stream, int32_t channel, float value);
// Values above kMaxPitch are used as kMaxPitch.
int32_t SetStreamPitch(int32_t stream, int32_t value);
int32_t SetStartThreshold(int32_t handle, int32_t thresholdMs);
int32_t StopStream(int32_t stream);
int32_t CloseStream(int32_t stream);
void CloseAllStreams();
// Called with event 3 for every user-data block of a header chunk (valid only during the
// call) and the handle of the request the header belongs to.
constexpr int32_t kStreamEventUserData = 3;
using StreamEventCallback = void (*)(int32_t event, const uint8_t* data, uint32_t bytes, int32_t request,
                                     void* userData);
int32_t SetStreamEventCallback(int32_t stream, StreamEventCallback callback, void* userData);
// The voice group handle of a playing stream, or -1.
int32_t StreamVoiceGroup(int32_t stream);

// The chunk test the read stream calls (a StreamChunkFn); requestUserData is the stream.
int StreamChunkTest(uint8_t* data, uint32_t available, uint32_t requestId, void* requestUserData, void* ruleFunction,
                    uint32_t ruleValue, uint32_t* chunkSize);

} // namespace tz::audio::sfx4
