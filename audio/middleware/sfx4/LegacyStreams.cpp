/*
 * Plays queued chunked streams through voice groups. On each update StreamService takes finished
 * chunks from a stream's reader: a header chunk sets the format and starts or restarts the voices,
 * and a data chunk is pushed to the stream queue, which hands it back through OnQueueRelease.
 * Request records move between a free list and an active list, and return to the free list on
 * completion, on failure or when the stream stops. A header that needs a restart stays pending
 * until the queue has drained. The stream, its records and its read buffer live in the block
 * passed to OpenStream, which must stay valid until CloseStream has returned.
 */
#include "audio/middleware/sfx4/LegacyStreams.h"

#include "audio/middleware/core/System.h"
#include "audio/middleware/sfx4/ChunkedStream.h"
#include "audio/middleware/sfx4/LegacyMixer.h"
#include "audio/middleware/sfx4/LegacyRuntime.h"
#include "audio/middleware/sfx4/SampleHeader.h"
#include "audio/middleware/sfx4/SampleSources.h"
#include "audio/middleware/sfx4/Sfx4Library.h"
#include "audio/middleware/sfx4/SpeakerTable.h"
#include "audio/middleware/sfx4/StreamQueue.h"
#include "audio/middleware/sfx4/TimeStretchNode.h"
#include "audio/middleware/sfx4/VoicePool.h"

#include "platform/src/core/StreamBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace tz::audio::sfx4 {

namespace {

// Limits the data chunks pushed per stream and update; header, end and unknown chunks do not count
// against it.
constexpr uint32_t kMaxChunksPerUpdate = 8;

// One queued read. The records form an array in the caller's block and are linked through next
// into either the active or the free list, so a record has to leave one list before it joins the
// other.
struct Request
{
    Request* next = nullptr;
    uint32_t readId = 0; // the read stream's request id
    int32_t handle = -1;
    uint64_t bytesConsumed = 0;
    uint32_t outstanding = 0; // chunks taken, not yet released
    // Milliseconds to buffer before chunks are taken. 0 starts at once; a negative value holds the
    // request until SetStartThreshold changes it.
    int32_t threshold = 0;
    bool endSeen = false;
    bool arrived = false;
    bool started = false;
};

// A parsed header chunk. The record can own blocks from the System's allocator and a plain copy
// shares them, so after a copy one side must drop its record without freeing it.
struct Header
{
    CodecParameters codec;
    SampleHeaderRecord record;
    SampleDescription description;
    bool valid = false;
};

struct Stream
{
    ::tz::core::StreamReader* reader = nullptr;
    int32_t queue = -1;
    // The voice group handle, or -1 while the stream has no voices. Volume and pitch set in that
    // state are kept here and applied when a group starts.
    int32_t group = -1;
    int32_t serial = 0;
    int32_t index = 0;
    Header current;
    Header pending;
    int32_t playback = 0;
    PlayParameters play;
    float channelVolume[6] = {};
    Request* active = nullptr;
    Request* free = nullptr;
    Request* records = nullptr;
    uint32_t requestCount = 0;
    QueueEntry* entries = nullptr;
    uint32_t depth = 0;
    uint32_t ringBytes = 0;
    // Only the latest failure is remembered: after another request fails, the earlier handle reads
    // as Unknown.
    int32_t lastFailed = -1;
    StreamEventCallback events = nullptr;
    void* eventUser = nullptr;
    uint64_t playedFrames = 0; // frames the mixer took from the queue since the stream opened
};

Stream* gStreams[kMaxStreams] = {};
// The number of open streams. The update callback and the shutdown hook are registered when it
// leaves 0 and removed when it returns to 0.
uint32_t gOpen = 0;

size_t Align16(size_t n) { return (n + 15) & ~size_t(15); }

Stream* GetStream(int32_t index)
{
    if (index < 0 || uint32_t(index) >= kMaxStreams)
        return nullptr;
    return gStreams[index];
}

// Nested calls lock again on the same thread, for example CloseStream calling StopStream, so Lock
// has to be re-entrant.
struct LockGuard
{
    LockGuard() { Lock(); }
    ~LockGuard() { Unlock(); }
};

core::AudioAllocator& Allocator() { return *GetSystem()->GetAllocator(); }

void FreeHeader(Header& header)
{
    // Allocator() dereferences the System, so blocks are freed only while one exists. The header
    // is reset either way, which also clears valid.
    if (GetSystem())
        FreeSampleHeader(header.record, Allocator());
    header = Header{};
}

Request* FindRequest(Stream& s, uint32_t readId)
{
    for (Request* r = s.active; r; r = r->next)
        if (r->readId == readId)
            return r;
    return nullptr;
}

// Moves a request from the active to the free list. Its next pointer then leads into the free
// list, so a caller walking the active list must not continue from this record.
void Unlink(Stream& s, Request* request)
{
    for (Request** link = &s.active; *link; link = &(*link)->next) {
        if (*link == request) {
            *link = request->next;
            request->next = s.free;
            s.free = request;
            return;
        }
    }
}

void CompleteIfDone(Stream& s, Request* r)
{
    // Both conditions are needed. The end chunk is usually read while the queue still holds data
    // chunks, and the record has to stay findable until the last of them is counted back.
    if (r && r->endSeen && r->outstanding == 0)
        Unlink(s, r);
}

void ReleaseChunk(Stream& s, ::tz::core::StreamChunk* chunk)
{
    // The request and the size are read first because the chunk belongs to the reader again after
    // the release. The request may already be gone, having failed earlier; the chunk is still
    // returned.
    Request* r = FindRequest(s, chunk->requestId);
    const uint32_t bytes = chunk->size;
    s.reader->ReleaseChunk(chunk);
    if (r) {
        r->bytesConsumed += bytes;
        if (r->outstanding)
            --r->outstanding;
        CompleteIfDone(s, r);
    }
}

// The queue is done with a chunk that HandleData pushed. This can be the last outstanding chunk
// and so complete its request.
void OnQueueRelease(void* user, const void* chunk, uint32_t)
{
    auto* s = static_cast<Stream*>(user);
    ReleaseChunk(*s, static_cast<::tz::core::StreamChunk*>(const_cast<void*>(chunk)));
}

void OnQueueConsumed(void* user, uint32_t frames)
{
    static_cast<Stream*>(user)->playedFrames += frames;
}

void StopGroup(Stream& s)
{
    if (s.group >= 0)
        Voices().StopGroup(s.group);
    s.group = -1;
}

void ApplyVolumes(Stream& s)
{
    if (s.group < 0)
        return;
    // The group can have ended or lost its voices since it was started, so the handle is checked
    // before use.
    const int32_t leader = Voices().ValidateHandle(s.group);
    if (leader < 0)
        return;
    const uint32_t n = s.current.codec.channels;
    for (uint32_t m = 0; m < n; ++m) {
        // Group members are numbered by the stream's own channel order, while channelVolume is
        // indexed by the six output channels. Members without such a channel keep their volume.
        const int32_t record = ChannelOfMember(n, m);
        if (record >= 0 && record < 6)
            Voices().SetMemberVolume(s.group, m, s.channelVolume[record]);
    }
    Voices().SetPitchMultiplier(s.group, uint32_t(std::clamp(s.play.pitch, 0, kMaxPitch)));
}

// Replaces the voice group with one for the current header, so MakePendingCurrent has to run first
// if the format changes. On failure playback is 0, and a later header chunk tries again.
void StartGroup(Stream& s)
{
    StopGroup(s);
    const CodecParameters& codec = s.current.codec;
    Queues().SetChannels(s.queue, codec.channels);
    int32_t handle = -1;
    const uint32_t voices = Voices().Count();
    // The zero test comes first because voices - 1 would wrap to the largest unsigned value.
    if (voices == 0 || Voices().AllocateGroup(codec.channels, kStreamPriority, handle, 0, voices - 1) < 0) {
        s.playback = 0;
        return;
    }
    SourceDescriptor d[6];
    // Every voice reads the same queue and picks out its own channel. The array holds six
    // descriptors, so a header with more channels must not get this far.
    for (uint32_t c = 0; c < codec.channels; ++c) {
        d[c].streams = &Queues();
        d[c].stream = s.queue;
        d[c].channel = c;
        d[c].timeStretch = s.current.record.timeStretch[c];
        d[c].timeStretchBytes = s.current.record.timeStretchBytes[c];
    }
    if (Voices().StartGroup(handle, codec.codecKind, 2, d, codec.sampleRate, LimitStreamStretch(s.play.stretch)) < 0) {
        s.playback = 0;
        return;
    }
    s.group = handle;
    s.playback = 1;
    ApplyVolumes(s);
}

// Switches to the pending header. Called only when the queue and the decoder hold no frames, so
// nothing of the old format is cut off.
void MakePendingCurrent(Stream& s)
{
    FreeHeader(s.current);
    s.current = s.pending;
    s.pending.record = SampleHeaderRecord{}; // its copies now belong to current
    Queues().Stop(s.queue);
}

// A chunk the stream cannot trust: the request it belongs to stops.
void FailRequest(Stream& s, ::tz::core::StreamChunk* chunk)
{
    // The id is copied before the chunk is released. The second lookup is needed because the
    // release itself may complete and unlink the request. Chunks already queued still play and
    // come back through ReleaseChunk without a request.
    const uint32_t id = chunk->requestId;
    ReleaseChunk(s, chunk);
    if (Request* r = FindRequest(s, id)) {
        s.lastFailed = r->handle;
        s.reader->Cancel(id);
        r->outstanding = 0;
        Unlink(s, r);
    }
}

bool SameHeader(const Header& a, const Header& b)
{
    return a.valid && b.valid && a.codec.sampleRate == b.codec.sampleRate && a.codec.channels == b.codec.channels &&
           a.codec.codecKind == b.codec.codecKind;
}

bool HasTimeStretch(const Header& h)
{
    for (uint32_t c = 0; c < kMaxChannels; ++c)
        if (h.record.timeStretch[c])
            return true;
    return false;
}

// Parses a header chunk and decides between three outcomes: carry on with the running voices,
// restart them now, or restart them after the queue has drained.
void HandleHeader(Stream& s, ::tz::core::StreamChunk* chunk)
{
    Header parsed;
    HeaderForm form = HeaderForm::Pt;
    const uint8_t* body = chunk->data + kChunkHeaderBytes;
    const int32_t result = ParseSampleHeader(body, body, chunk->size - kChunkHeaderBytes, LayoutDefaults(), Allocator(),
                                             parsed.codec, parsed.record, parsed.description, form);
    if (result < 0 || !PlayableHeader(parsed.codec)) {
        if (result >= 0)
            FreeSampleHeader(parsed.record, Allocator());
        FailRequest(s, chunk);
        return;
    }
    parsed.valid = true;
    // The callback runs before the chunk is released, since the blocks it receives lie inside that
    // chunk.
    if (s.events) {
        const Request* r = FindRequest(s, chunk->requestId);
        for (uint32_t i = 0; i < parsed.record.userDataCount && i < 4; ++i)
            s.events(kStreamEventUserData, parsed.record.userData[i], parsed.record.userDataBytes[i],
                     r ? r->handle : -1, s.eventUser);
    }
    // User-data blocks point into the chunk, which is released now.
    parsed.record.userDataCount = 0;
    ReleaseChunk(s, chunk);
    FreeHeader(s.pending);
    s.pending = parsed;
    // With an equal format the voices keep running and the new data simply follows in the queue,
    // so two 48000 Hz stereo requests join without a restart. Time-stretch data is handed over
    // only in StartGroup, so a header carrying it always restarts.
    if (SameHeader(s.pending, s.current) && !HasTimeStretch(s.pending)) {
        FreeHeader(s.pending);
        if (s.playback == 0)
            StartGroup(s);
        return;
    }
    // Frames of the old format are still to be played. State 2 stops ServiceStream from taking
    // further chunks, so new data cannot mix with old in the queue.
    if (Queues().QueuedFrames(s.queue) > 0 || Queues().InDecoderFrames(s.queue) > 0) {
        s.playback = 2;
        return;
    }
    MakePendingCurrent(s);
    StartGroup(s);
}

void HandleData(Stream& s, ::tz::core::StreamChunk* chunk)
{
    // The newest header describes the data. After a switch pending stays valid with the same codec
    // as current, so either gives the same channel count.
    const Header& h = s.pending.valid ? s.pending : s.current;
    QueueEntry entry;
    if (!h.valid || !ReadDataChunk(chunk->data, chunk->size, h.codec.channels, false, entry)) {
        FailRequest(s, chunk);
        return;
    }
    entry.chunk = chunk;
    // A refused chunk was not taken over by the queue and has to be released here.
    if (Queues().Push(s.queue, entry) < 0)
        FailRequest(s, chunk);
}

// Tells whether the request is still filling its buffer. The threshold is cleared once the wait
// ends, so a later dip in the buffer does not pause the request again.
bool Waiting(Stream& s, Request& r)
{
    if (r.threshold == 0)
        return false;
    if (r.threshold < 0)
        return true;
    const uint32_t bps = BytesPerSecond(s.current.valid ? s.current.codec : s.pending.codec);
    // An unknown codec has no rate to wait for.
    const bool wait = bps != 0 && BufferedMilliseconds(s.reader->GetBufferedBytes(), bps) < uint32_t(r.threshold) &&
                      !s.reader->IsStopped() && (s.free != nullptr || s.reader->IsBusy()) &&
                      s.reader->GetFreeBytes() > 0;
    if (!wait)
        r.threshold = 0;
    return wait;
}

void ServiceStream(Stream& s)
{
    // The delayed restart: the old format has drained, so the held header takes over before more
    // chunks are taken.
    if (s.playback == 2 && Queues().QueuedFrames(s.queue) == 0 && Queues().InDecoderFrames(s.queue) == 0) {
        MakePendingCurrent(s);
        StartGroup(s);
    }
    if (s.active && Waiting(s, *s.active))
        return;
    const int32_t free = Queues().FreeEntries(s.queue);
    // Never takes more data chunks than the queue has free entries. With 3 free entries the budget
    // is 3, with 20 it is 8.
    uint32_t budget = std::min<uint32_t>(kMaxChunksPerUpdate, free > 0 ? uint32_t(free) : 0);
    while (budget > 0 && s.playback != 2) {
        ::tz::core::StreamChunk* chunk = s.reader->GetChunk();
        if (!chunk)
            break;
        Request* r = FindRequest(s, chunk->requestId);
        if (r) {
            // Counted before the chunk is handled, because every path ends in ReleaseChunk, at
            // once or through the queue, and that counts it down again.
            ++r->outstanding;
            r->arrived = true;
        }
        // The size test guards the tag read below, and a chunk that was cut short differs from the
        // size in its own header.
        if (chunk->size < kChunkHeaderBytes || ChunkSize(chunk->data) != chunk->size) {
            FailRequest(s, chunk);
            continue;
        }
        const uint32_t tag = ChunkTag(chunk->data);
        if (tag == kDataChunk) {
            HandleData(s, chunk);
            --budget;
        } else if (tag == kHeaderChunk) {
            HandleHeader(s, chunk);
        } else {
            // endSeen is set before the release so that a request with nothing outstanding
            // completes right here. With five data chunks still queued, it completes when the
            // fifth comes back.
            if (tag == kEndChunk && r)
                r->endSeen = true;
            ReleaseChunk(s, chunk);
        }
    }
}

void StreamService()
{
    for (Stream* s : gStreams)
        if (s && s->active)
            ServiceStream(*s);
}

// Puts every record on the free list. The backward loop leaves records[0] at the head, so records
// are handed out in array order.
void ResetRequests(Stream& s)
{
    s.active = nullptr;
    s.free = nullptr;
    for (uint32_t i = s.requestCount; i-- > 0;) {
        s.records[i] = Request{};
        s.records[i].next = s.free;
        s.free = &s.records[i];
    }
}

} // namespace

int StreamChunkTest(uint8_t* data, uint32_t available, uint32_t, void* requestUserData, void*, uint32_t,
                    uint32_t* chunkSize)
{
    const auto* s = static_cast<const Stream*>(requestUserData);
    // A chunk may fill at most half the read buffer; without a stream there is no such limit.
    const uint32_t limit = s ? s->ringBytes / 2 : 0xFFFFFFFFu;
    uint32_t size = 0;
    const ChunkVerdict verdict = TestChunk(data, available, limit, size);
    *chunkSize = size;
    switch (verdict) {
    case ChunkVerdict::NotReady: return 0;
    case ChunkVerdict::Complete: return 1;
    case ChunkVerdict::End:
    case ChunkVerdict::Bad: return 2; // a bad chunk is cut short and ends the request
    }
    return 0;
}

// The parts and their order must match the offsets OpenStream computes, since the read buffer
// begins right after them.
size_t StreamMemoryNeeded(uint32_t requests, uint32_t depth)
{
    return Align16(sizeof(Stream)) + Align16(requests * sizeof(Request)) + Align16(StreamQueues::EntryBytes(depth)) +
           Align16(6 * sizeof(float));
}

int32_t OpenStream(const PlayParameters& play, uint32_t requests, uint32_t depth, void* memory, size_t bytes)
{
    LockGuard lock;
    if (!IsInitialised())
        return kNotInitialised;
    const size_t own = StreamMemoryNeeded(requests, depth);
    // The records start at the first 16-byte boundary of the caller's block.
    const size_t skew = memory ? (16 - reinterpret_cast<uintptr_t>(memory) % 16) % 16 : 0;
    // At least 4096 bytes must remain for the read buffer after the alignment gap and the records.
    if (!memory || requests == 0 || requests > 254 || depth < 2 || bytes < skew + own + 4096)
        return kNoFreeSlot;
    int32_t index = -1;
    for (uint32_t i = 0; i < std::min<uint32_t>(Applied().streamCount, kMaxStreams); ++i)
        if (!gStreams[i]) {
            index = int32_t(i);
            break;
        }
    if (index < 0)
        return kNoFreeSlot;
    std::memset(memory, 0, bytes);
    auto* base = static_cast<uint8_t*>(memory) + skew;
    bytes -= skew;
    auto* s = new (base) Stream;
    size_t at = Align16(sizeof(Stream));
    s->records = reinterpret_cast<Request*>(base + at);
    s->requestCount = requests;
    at += Align16(requests * sizeof(Request));
    s->entries = reinterpret_cast<QueueEntry*>(base + at);
    s->depth = depth;
    for (uint32_t e = 0; e < depth; ++e)
        new (&s->entries[e]) QueueEntry;
    at += Align16(StreamQueues::EntryBytes(depth)) + Align16(6 * sizeof(float));
    ResetRequests(*s);
    s->index = index;
    s->play = play;
    // Volumes are stored as a factor: 127 and above give 1.0, and 64 gives about 0.504.
    for (float& v : s->channelVolume)
        v = float(std::min<uint8_t>(play.volume, 127)) / 127.0f;
    s->queue = Queues().Register(&OnQueueRelease, &OnQueueConsumed, s, s->entries, depth, 1);
    // The slot in gStreams is filled only after the reader exists, so a failure up to there has at
    // most the queue to undo.
    if (s->queue < 0)
        return kNoFreeSlot;
    s->ringBytes = uint32_t(std::min<size_t>(bytes - at, 0x7FFFFFF0u)) & ~15u;
    s->reader = ::tz::core::StreamReader::Create(requests + 2, base + at, s->ringBytes, 0, &StreamChunkTest, s);
    if (!s->reader) {
        Queues().Unregister(s->queue);
        return kNoFreeSlot;
    }
    s->reader->SetReadAhead(s->reader->GetFreeBytes() / 3);
    gStreams[index] = s;
    if (gOpen++ == 0) {
        RegisterUpdateCallback(&StreamService);
        AddShutdownHook(&CloseAllStreams);
    }
    return index;
}

int32_t QueueRequest(int32_t stream, int32_t thresholdMs, const void* source, uint64_t value, int32_t kind)
{
    LockGuard lock;
    Stream* s = GetStream(stream);
    if (!s)
        return kBadHandle;
    if (!s->free)
        return kBusy;
    Request* r = s->free;
    if (!source || (kind != 0 && kind != 1))
        return kNoSuchObject;
    const uint32_t id = kind == 0 ? s->reader->AddFile(static_cast<const char*>(source), value, &StreamChunkTest, s)
                                  : s->reader->AddMemory(source, value, &StreamChunkTest, s);
    if (id == 0)
        return kNoSuchObject;
    // The record leaves the free list only after the reader accepted the request, so a refused
    // source changes nothing.
    s->free = r->next;
    *r = Request{};
    r->readId = id;
    r->threshold = thresholdMs;
    s->serial += 256;
    if (s->serial < 0)
        s->serial = 0;
    // The low byte is the stream index. The first request of stream 3 gets 3 | 256 = 259, and 259
    // & 0xFF leads back to stream 3.
    r->handle = stream | s->serial;
    // Appended at the tail, because the head is the request treated as current and the one whose
    // threshold holds the stream.
    Request** tail = &s->active;
    while (*tail)
        tail = &(*tail)->next;
    *tail = r;
    return r->handle;
}

// Returns 0 in every case; an unknown handle shows only in info.state, which then stays Unknown.
int32_t GetRequestStatus(int32_t handle, RequestStatusInfo& info)
{
    LockGuard lock;
    info = RequestStatusInfo{};
    Stream* s = GetStream(handle & 0xFF);
    if (!s || handle < 0)
        return 0;
    if (handle == s->lastFailed) {
        info.state = RequestState::Failed;
        return 0;
    }
    for (Request* r = s->active; r; r = r->next) {
        if (r->handle != handle)
            continue;
        const bool first = r == s->active;
        info.state = !r->arrived ? RequestState::NoData : first ? RequestState::Current : RequestState::Waiting;
        const Header& h = first ? s->current : s->pending;
        const uint32_t rate = h.codec.sampleRate;
        auto ms = [rate](uint32_t frames) {
            // Rounded to the nearest millisecond: at 48000 Hz, 24 frames give 1 and 23 give 0. A
            // header without a rate gives 0.
            return rate ? uint32_t((uint64_t(frames) * 1000 + rate / 2) / rate) : 0u;
        };
        info.lengthMs = ms(h.description.TotalFrames());
        info.loopMs = ms(h.description.LoopStart());
        info.startMs = 0;
        return 0;
    }
    return 0;
}

int32_t GetStreamStatus(int32_t stream, StreamStatusInfo& info)
{
    LockGuard lock;
    info = StreamStatusInfo{};
    Stream* s = GetStream(stream);
    if (!s)
        return kBadHandle;
    for (Request* r = s->active; r; r = r->next)
        ++info.activeRequests;
    info.firstHandle = s->active ? s->active->handle : -1;
    info.playback = s->playback;
    info.playedFrames = s->playedFrames;
    const uint32_t rate = s->current.codec.sampleRate;
    info.sampleRate = rate;
    const uint32_t queued = Queues().QueuedFrames(s->queue);
    info.bufferedMs = rate ? uint32_t(uint64_t(queued) * 1000 / rate) : 0;
    // With nothing queued, the time is estimated from the bytes waiting in the reader.
    if (info.bufferedMs == 0)
        info.bufferedMs = BufferedMilliseconds(s->reader->GetBufferedBytes(), BytesPerSecond(s->current.codec));
    return 0;
}

int32_t SetStreamVolume(int32_t stream, int32_t channel, float value)
{
    LockGuard lock;
    Stream* s = GetStream(stream);
    if (!s || channel < -1 || channel > 5)
        return kBadHandle;
    // Stored even when no group plays, so that the next StartGroup applies it.
    for (int32_t c = 0; c < 6; ++c)
        if (channel < 0 || c == channel)
            s->channelVolume[c] = value;
    if (s->group >= 0) {
        if (channel < 0) {
            Voices().SetVolume(s->group, value);
        } else {
            // The current format may lack this channel, in which case only the stored value
            // changes.
            const int32_t member = MemberOfChannel(s->current.codec.channels, uint32_t(channel));
            if (member >= 0)
                Voices().SetMemberVolume(s->group, uint32_t(member), value);
        }
    }
    return 0;
}

int32_t SetStreamPitch(int32_t stream, int32_t value)
{
    LockGuard lock;
    Stream* s = GetStream(stream);
    if (!s)
        return kBadHandle;
    s->play.pitch = std::clamp(value, 0, kMaxPitch);
    if (s->group >= 0)
        Voices().SetPitchMultiplier(s->group, uint32_t(s->play.pitch));
    return 0;
}

int32_t SetStartThreshold(int32_t handle, int32_t thresholdMs)
{
    LockGuard lock;
    Stream* s = GetStream(handle & 0xFF);
    if (!s || handle < 0)
        return kBadHandle;
    // Finds active requests only. The new value takes effect at the next update, where 0 releases
    // a held request.
    for (Request* r = s->active; r; r = r->next)
        if (r->handle == handle) {
            r->threshold = thresholdMs;
            return 0;
        }
    return kNoSuchObject;
}

// Stops playback and drops every request, but leaves the stream open for new ones. Handles given
// out earlier no longer match an active request.
int32_t StopStream(int32_t stream)
{
    LockGuard lock;
    Stream* s = GetStream(stream);
    if (!s)
        return kBadHandle;
    StopGroup(*s);
    Queues().Stop(s->queue);
    // Chunks the queue gives up are released through the reader and counted on their requests, so
    // this has to come before the records are reset.
    Queues().DeliverNotices();
    s->reader->CancelAll();
    // Chunks that were complete but not yet taken still occupy the read buffer and are handed back
    // unread.
    while (::tz::core::StreamChunk* chunk = s->reader->GetChunk())
        s->reader->ReleaseChunk(chunk);
    FreeHeader(s->current);
    FreeHeader(s->pending);
    ResetRequests(*s);
    s->playback = 0;
    return 0;
}

int32_t CloseStream(int32_t stream)
{
    LockGuard lock;
    Stream* s = GetStream(stream);
    if (!s)
        return kBadHandle;
    // Stopping first brings the queued chunks back while queue and reader both still exist.
    StopStream(stream);
    Queues().Unregister(s->queue);
    s->reader->Destroy();
    gStreams[stream] = nullptr;
    // Only the destructor runs; the memory stays the caller's.
    s->~Stream();
    if (--gOpen == 0) {
        UnregisterUpdateCallback(&StreamService);
        RemoveShutdownHook(&CloseAllStreams);
    }
    return 0;
}

void CloseAllStreams()
{
    for (uint32_t i = 0; i < kMaxStreams; ++i)
        if (gStreams[i])
            CloseStream(int32_t(i));
}

int32_t SetStreamEventCallback(int32_t stream, StreamEventCallback callback, void* userData)
{
    LockGuard lock;
    Stream* s = GetStream(stream);
    if (!s)
        return kBadHandle;
    s->events = callback;
    s->eventUser = userData;
    return 0;
}

int32_t StreamVoiceGroup(int32_t stream)
{
    LockGuard lock;
    Stream* s = GetStream(stream);
    return s ? s->group : -1;
}

} // namespace tz::audio::sfx4
