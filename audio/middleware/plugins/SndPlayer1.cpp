/*
 * Plays queued requests for sample assets held in RAM, in a stream, or split between the two.
 * HandleEvent turns play, stop and start-time events into commands and answers queries from
 * published values; the commands fill or clear a ring of requests. Timer then takes each request
 * in queue order, creates its decoder and submits chunks into the shared slot ring mSlots, and
 * Process decodes from those slots into the renderer. A request moves from kFree through kQueued,
 * kDecoding, kAllSubmitted and kDone back to kFree; mTail, mPlayCursor and mRetire mark where
 * requests are added, played and released. Slots must stay in queue order, since Process reads
 * them strictly in turn.
 */
#include "audio/middleware/plugins/SndPlayer1.h"

#include "audio/middleware/codecs/DecoderInstance.h"
#include "audio/middleware/codecs/SampleAsset.h"
#include "audio/middleware/codecs/SeekTable.h"
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Commands.h"
#include "audio/middleware/core/DecoderRegistry.h"
#include "audio/middleware/core/StreamPool.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/RampOut.h"
#include "platform/src/core/StreamBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace tz::audio::plugins {

using namespace tz::audio::core;
using codecs::SampleChunk;
using codecs::SampleHeader;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

// InstanceSize and Init both call this, so the memory reserved and the array laid out in it agree.
// The value is rounded and capped: 2.6 gives 3, and anything above kMaxRequests gives
// kMaxRequests.
uint32_t MaxRequestsOf(const void* parameters)
{
    if (!parameters)
        return 1;
    const float v = static_cast<const SndPlayer1::CreateParams*>(parameters)->maxRequests;
    // Written as a negation so that NaN also ends up as 1 instead of reaching lround.
    if (!(v >= 1.0f))
        return 1;
    return std::min<uint32_t>(uint32_t(std::lround(v)), SndPlayer1::kMaxRequests);
}

// The alignment must be a power of two, as the mask relies on it: 13 aligned to 4 is (13 + 3) & ~3
// = 16, and 16 stays 16.
size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// Keeps the demand for the Process call that follows, which clamps it to 0..kFrames, and passes it
// on unchanged.
int32_t Pull(PlugIn* instance, BlockRenderer&, bool, int32_t wanted)
{
    static_cast<SndPlayer1*>(instance)->mWanted = wanted;
    return wanted;
}

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool)
{
    return static_cast<SndPlayer1*>(instance)->Process(renderer);
}

const EnumerationValue kExpelValues[] = {
    {"EXPELMODE_LIVE", "Live", "The voice stays alive when a request finishes.", 0},
    {"EXPELMODE_DIE", "Die", "The voice decays and is expelled when the request is released.", 1}};
const Enumeration kExpelEnum = {"ExpelMode", "What happens to the voice after a request.", 2, kExpelValues};
const EnumerationValue kBooleanValues[] = {{"BOOLEAN_FALSE", "False", "", 0}, {"BOOLEAN_TRUE", "True", "", 1}};
const Enumeration kBooleanEnum = {"Boolean", "", 2, kBooleanValues};

// kFields points into this table by index, so a new entry goes at the end, or the indices there
// must change with it.
const FieldInfo kInfos[] = {
    {"maxRequests", "Max queue requests", "Play requests the instance can queue.", "N/A", 1.0, 1.0, 20.0, nullptr, 0},
    {"ATTRIBUTE_GETCURRENTREQUEST", "Current request", "Handle of the request now playing.", "N/A", 0.0, 0.0,
     4194304.0, nullptr, 0},
    {"ATTRIBUTE_GETSAMPLEPOSITION", "Sample position", "Playback position of the current request.", "seconds", 0.0,
     0.0, 1e9, nullptr, 0},
    {"ATTRIBUTE_GETSAMPLELENGTH", "Sample length", "Length of the current request.", "seconds", 0.0, 0.0, 1e9,
     nullptr, 0},
    {"startTime", "Start time", "When the request starts (0: as soon as possible).", "seconds", 0.0, 0.0, 1e9,
     nullptr, 0},
    {"streamFileOffset", "Stream file offset", "Byte offset of the stream part in its file.", "N/A", 0.0, 0.0, 1e15,
     nullptr, 0},
    {"seekTime", "Seek time", "Where playback starts in the sample.", "seconds", 0.0, 0.0, 1e9, nullptr, 0},
    {"pStreamFilePath", "Stream file path", "File of the stream part.", "N/A", 0.0, 0.0, 0.0, nullptr, 0},
    {"pRamData", "RAM data", "The loaded RAM part of the asset.", "N/A", 0.0, 0.0, 0.0, nullptr, 0},
    {"pSeekTable", "Seek table", "The loaded seek table, or none.", "N/A", 0.0, 0.0, 0.0, nullptr, 0},
    {"streamPoolGuid", "StreamPool GUID", "Id of the stream pool to stream from.", "N/A", 0.0, 0.0, 4294967295.0,
     nullptr, 0},
    {"expelMode", "Expel mode", "What happens to the voice after the request.", "N/A", 0.0, 0.0, 1.0, &kExpelEnum,
     0},
    {"requestHandle", "Request handle", "Handle of the request.", "N/A", 0.0, 0.0, 4194304.0, nullptr, 0},
    {"isRequestDone", "Is request done", "1 when the request has finished.", "N/A", 0.0, 0.0, 1.0, &kBooleanEnum, 0},
    {"streamBytesBuffered", "Stream bytes buffered", "Bytes of the stream in memory.", "bytes", 0.0, 0.0, 1e12,
     nullptr, 0},
    {"isFullyBuffered", "Is fully buffered", "1 when the whole request is in memory.", "N/A", 0.0, 0.0, 1.0,
     &kBooleanEnum, 0},
    {"newStartTime", "New start time", "The request's new start time.", "seconds", 0.0, 0.0, 1e9, nullptr, 0},
};
// The order carries the meaning: one creation parameter, three attributes, then the parameters of
// each event in event order. kEvents holds how many entries belong to each event, so adding a
// field here also means raising a count there.
const PlugInFieldEntry kFields[] = {
    {kFieldInput, kFieldFloat, 1.0, 20.0, &kInfos[0], 0},
    {kFieldOutput, kFieldFloat, 0.0, 4194304.0, &kInfos[1], 0},
    {kFieldOutput, kFieldDouble, 0.0, 1e12, &kInfos[2], 0},
    {kFieldOutput, kFieldDouble, 0.0, 1e12, &kInfos[3], 0},
    // EVENT_PLAY
    {kFieldInput, kFieldDouble, 0.0, 1e12, &kInfos[4], 0},
    {kFieldInput, kFieldDouble, 0.0, 1e15, &kInfos[5], 0},
    {kFieldInput, kFieldText, 0.0, 0.0, &kInfos[7], 0},
    {kFieldInput, kFieldPointer, 0.0, 0.0, &kInfos[8], 0},
    {kFieldInput, kFieldFloat, 0.0, 4294967295.0, &kInfos[10], 0},
    {kFieldInput, kFieldEnumeration, 0.0, 1.0, &kInfos[11], 0},
    {kFieldOutput, kFieldFloat, 0.0, 4194304.0, &kInfos[12], 0},
    // EVENT_ISREQUESTDONE
    {kFieldInput, kFieldFloat, 0.0, 4194304.0, &kInfos[12], 0},
    {kFieldOutput, kFieldEnumeration, 0.0, 1.0, &kInfos[13], 0},
    // EVENT_GETREQUESTBUFFERED
    {kFieldInput, kFieldFloat, 0.0, 4194304.0, &kInfos[12], 0},
    {kFieldOutput, kFieldFloat, 0.0, 1e12, &kInfos[14], 0},
    {kFieldOutput, kFieldEnumeration, 0.0, 1.0, &kInfos[15], 0},
    // EVENT_MODIFYSTARTTIME
    {kFieldInput, kFieldFloat, 0.0, 4194304.0, &kInfos[12], 0},
    {kFieldInput, kFieldDouble, 0.0, 1e12, &kInfos[16], 0},
    // EVENT_PLAY1
    {kFieldInput, kFieldDouble, 0.0, 1e12, &kInfos[4], 0},
    {kFieldInput, kFieldDouble, 0.0, 1e15, &kInfos[5], 0},
    {kFieldInput, kFieldDouble, 0.0, 1e12, &kInfos[6], 0},
    {kFieldInput, kFieldText, 0.0, 0.0, &kInfos[7], 0},
    {kFieldInput, kFieldPointer, 0.0, 0.0, &kInfos[8], 0},
    {kFieldInput, kFieldPointer, 0.0, 0.0, &kInfos[9], 0},
    {kFieldInput, kFieldFloat, 0.0, 4294967295.0, &kInfos[10], 0},
    {kFieldInput, kFieldEnumeration, 0.0, 1.0, &kInfos[11], 0},
    {kFieldOutput, kFieldFloat, 0.0, 4194304.0, &kInfos[12], 0},
};
const EventTexts kEventTexts[] = {
    {"EVENT_PLAY", "PlayParams", "Play", "Queues a sample to play."},
    {"EVENT_STOP", nullptr, "Stop", "Stops every request; the output fades out."},
    {"EVENT_ISREQUESTDONE", "IsRequestDoneParams", "Is request done", "Whether a request has finished."},
    {"EVENT_GETREQUESTBUFFERED", "GetRequestBufferedParams", "Get request buffered",
     "How much of a streamed request is in memory."},
    {"EVENT_MODIFYSTARTTIME", "ModifyStartTimeParams", "Modify start time", "Moves a start still to come."},
    {"EVENT_PLAY1", "PlayParams1", "Play with seek", "Queues a sample to play from a seek position."},
};
// The first number is the event's share of kFields: 7 + 0 + 2 + 3 + 2 + 9 = 23, which with the
// four leading entries makes the 27 of that table.
const EventEntry kEvents[] = {{7, &kEventTexts[0]}, {0, &kEventTexts[1]}, {2, &kEventTexts[2]},
                              {3, &kEventTexts[3]}, {2, &kEventTexts[4]}, {9, &kEventTexts[5]}};
const ChannelConfiguration kChannels[] = {{0, kChannelsAny}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {
    "Plays sample assets from RAM and streams, queued, stitched, looped, seeking and at start times."};

} // namespace

// The Play command's payload; the stream path follows it.
struct SndPlayer1::PlayRecord
{
    // Seconds; zero or less means the request starts as soon as it has data.
    double startTime;
    double seekTime;
    uint64_t fileOffset;
    const void* ramData;
    const void* seekTable;
    // Zero means the size was not given; Play then leaves mpRamEnd null and SubmitRam has no end
    // to measure against.
    uint32_t ramBytes;
    uint32_t seekBytes;
    uint32_t poolId;
    // The handle was already given to the caller by HandleEvent, before Play decides whether the
    // request can be queued.
    float handle;
    uint8_t expel;
};

// One static descriptor is built on the first call and returned by reference from then on. Its 1,
// 3 and 6 equal the numbers of creation parameters, attributes and events in the tables above.
PlugInDescriptor& SndPlayer1::Descriptor()
{
    static PlugInDescriptor d = {"SndPlayer1", &SndPlayer1::InstanceSize, &CreatePlugIn<SndPlayer1>,
                                 &Pull,        &RunBlock,                 kChannels,
                                 kFields,      kEvents,                   &kDocumentation,
                                 nullptr,      FourCC("SnP1"),            kPlugInSource,
                                 1,            3,                         6,
                                 {0, 1},       0,                         0};
    return d;
}

// The instance is one block: the object, one float per output channel (at least one), then the
// Request array at its own alignment. Init computes the same offsets again, so a change to the
// layout must be made in both. With 2 channels and 4 requests, 8 bytes of floats follow the
// object, then padding if needed, then four Requests.
uint32_t SndPlayer1::InstanceSize(const VoiceCreationRecord& record)
{
    const size_t floats = AlignUp(sizeof(SndPlayer1), alignof(float)) + sizeof(float) * std::max<uint32_t>(record.mOutputChannels, 1);
    return uint32_t(AlignUp(floats, alignof(Request)) + sizeof(Request) * MaxRequestsOf(record.mpParameters));
}

// Lays out the trailing arrays inside the instance's own memory and allocates a second block for
// the handle counter and the RequestExt array. It returns false if that allocation or the timer
// registration fails; Release copes with either state.
bool SndPlayer1::Init(const void* parameters)
{
    mpAttributes = mAttributeSlots;
    mMaxRequests = MaxRequestsOf(parameters);
    auto* base = reinterpret_cast<uint8_t*>(this);
    mpLastSamples = reinterpret_cast<float*>(base + AlignUp(sizeof(SndPlayer1), alignof(float)));
    const size_t floats =
        AlignUp(sizeof(SndPlayer1), alignof(float)) + sizeof(float) * std::max<uint32_t>(mOutputChannels, 1);
    mpRequests = reinterpret_cast<Request*>(base + AlignUp(floats, alignof(Request)));
    for (uint32_t i = 0; i < mMaxRequests; ++i)
        new (&mpRequests[i]) Request;
    std::fill(mpLastSamples, mpLastSamples + std::max<uint32_t>(mOutputChannels, 1), 0.0f);
    // The counter sits at the start of the block and the RequestExt array at the next offset that
    // suits its alignment: with an alignment of 8 that is byte 8, not byte 4.
    const size_t extOffset = AlignUp(sizeof(float), alignof(RequestExt));
    mpHandleBlock = mpSystem->Alloc(extOffset + sizeof(RequestExt) * mMaxRequests,
                                    "SndPlayer1 RequestHandle and RequestExternal array", 16);
    if (!mpHandleBlock)
        return false;
    mpHandleCounter = static_cast<float*>(mpHandleBlock);
    *mpHandleCounter = 0.0f;
    mpExt = reinterpret_cast<RequestExt*>(static_cast<uint8_t*>(mpHandleBlock) + extOffset);
    for (uint32_t i = 0; i < mMaxRequests; ++i)
        new (&mpExt[i]) RequestExt;
    // A starting format only; Process switches both values to those of the request it is about to
    // play.
    mOutputRate = mpSystem->GetSampleRate();
    mFormatChannels = mOutputChannels;
    // Registered last, because Timer walks the request arrays and needs them constructed.
    if (mpSystem->AddTimerClient(&mTimer, &SndPlayer1::Timer, this, "SndPlayer", 1, 1) != 0)
        return false;
    mTimerRegistered = true;
    return true;
}

// Requests go first, while mpExt still exists to tell which slots, readers and paths they hold.
// The null and flag tests cover an Init that stopped halfway, and a second call finds nothing left
// to release.
void SndPlayer1::Release()
{
    if (mpExt)
        for (uint32_t i = 0; i < mMaxRequests; ++i)
            if (mpRequests[i].mState != kFree)
                ReleaseRequest(i, false);
    // With every request free, the three ring cursors can restart together at zero.
    mTail = mPlayCursor = mRetire = 0;
    if (mTimerRegistered) {
        mpSystem->RemoveTimerClient(&mTimer);
        mTimerRegistered = false;
    }
    if (mpHandleBlock) {
        // The elements were built with placement new, so they are destroyed by hand before their
        // block is freed.
        for (uint32_t i = 0; i < mMaxRequests; ++i)
            mpExt[i].~RequestExt();
        mpSystem->Free(mpHandleBlock);
        mpHandleBlock = nullptr;
        mpExt = nullptr;
    }
}

// Game-thread events.

void SndPlayer1::HandleEvent(uint32_t eventIndex, void* parameters)
{
    // Play, stop and start-time changes are posted as commands, so the request ring is changed by
    // the command functions and not here. The two queries are answered at once from atomics and
    // may therefore lag behind commands still waiting.
    switch (eventIndex) {
    case EVENT_PLAY:
    case EVENT_PLAY1: {
        if (!parameters || !mpHandleCounter)
            return;
        // Handles run from 1 to kMaxHandle and then start again at 1, so 0 is not handed out. The
        // handle is written to the caller's parameters right away, even if Play later drops the
        // request.
        float handle = *mpHandleCounter + 1.0f;
        if (handle > kMaxHandle)
            handle = 1.0f;
        *mpHandleCounter = handle;
        PlayRecord r{};
        const char* path;
        double fileOffset;
        if (eventIndex == EVENT_PLAY) {
            auto* p = static_cast<PlayParams*>(parameters);
            p->requestHandle = handle;
            r.startTime = p->startTime;
            fileOffset = p->streamFileOffset;
            path = p->pStreamFilePath;
            r.ramData = p->pRamData;
            r.ramBytes = p->ramDataBytes;
            r.poolId = p->streamPoolGuid;
            // Clamped before rounding so the result fits a byte: -1 gives 0 and 300 gives 255.
            r.expel = uint8_t(std::lround(std::clamp(p->expelMode, 0.0f, 255.0f)));
        } else {
            auto* p = static_cast<PlayParams1*>(parameters);
            p->requestHandle = handle;
            r.startTime = p->startTime;
            fileOffset = p->streamFileOffset;
            r.seekTime = p->seekTime;
            path = p->pStreamFilePath;
            r.ramData = p->pRamData;
            r.ramBytes = p->ramDataBytes;
            r.seekTable = p->pSeekTable;
            r.seekBytes = p->seekTableBytes;
            r.poolId = p->streamPoolGuid;
            r.expel = uint8_t(std::lround(std::clamp(p->expelMode, 0.0f, 255.0f)));
        }
        // The offset comes in as a double, which holds whole numbers exactly up to 2^53. Zero,
        // negative values and NaN all become 0.
        r.fileOffset = fileOffset > 0.0 ? uint64_t(std::llround(fileOffset)) : 0;
        r.handle = handle;
        // At most 255 characters are taken, leaving room for the terminator in the 256 bytes after
        // the record. A null path becomes an empty string, so Play gets a valid pointer either
        // way. A 5-character path makes a payload of sizeof r + 6 bytes.
        const size_t length = path ? strnlen(path, 255) : 0;
        uint8_t payload[sizeof(PlayRecord) + 256];
        std::memcpy(payload, &r, sizeof r);
        if (length)
            std::memcpy(payload + sizeof r, path, length);
        payload[sizeof r + length] = 0;
        mpSystem->AddCommand(&SndPlayer1::PlayCommand, this, payload, uint32_t(sizeof r + length + 1));
        return;
    }
    case EVENT_STOP:
        mpSystem->AddCommand(&SndPlayer1::StopCommand, this);
        return;
    case EVENT_ISREQUESTDONE: {
        if (!parameters)
            return;
        auto* p = static_cast<IsRequestDoneParams*>(parameters);
        // Handles grow in queue order, so one below the playing handle has finished. The playing
        // one, and one that was processed but not queued, count as done once the published length
        // is zero. With 3 playing, 4 the last queued and 5 dropped because the queue was full, 2
        // is done, 4 is not, and 5 becomes done when nothing plays any more.
        const float h = p->requestHandle;
        const float current = mPlayingHandle.load();
        const bool nothingPlaying = mPublishedLength.load() == 0.0;
        float done = 0.0f;
        if (h < current)
            done = 1.0f;
        else if (h == current || (h <= mLastProcessed.load() && h > mLastQueued.load()))
            done = nothingPlaying ? 1.0f : 0.0f;
        p->isRequestDone = done;
        return;
    }
    case EVENT_GETREQUESTBUFFERED: {
        if (!parameters)
            return;
        auto* p = static_cast<GetRequestBufferedParams*>(parameters);
        // Both results stay zero if no active request carries the handle, for instance when its
        // command has not run yet or it was already released.
        p->streamBytesBuffered = 0.0f;
        p->isFullyBuffered = 0.0f;
        for (uint32_t i = 0; i < mMaxRequests; ++i) {
            const Request& r = mpRequests[i];
            const uint8_t state = r.mState.load();
            // Relies on the order of the state values: everything from kQueued to kAllSubmitted is
            // active.
            if (state < kQueued || state > kAllSubmitted || r.mHandle.load() != p->requestHandle)
                continue;
            const RequestExt& x = mpExt[i];
            tz::core::StreamReader* reader = x.mpReader.load();
            // Without a reader the data is all in RAM: fully buffered, with no stream bytes to
            // count.
            if (!reader) {
                p->isFullyBuffered = 1.0f;
                return;
            }
            const uint32_t read = x.mFirstRead.load();
            // A looped stream in play counts the read in service (its loop re-reads); the
            // others the bytes their first pending read delivered.
            const uint64_t pending = x.mLoopedStream.load() && float(i) == mPlayingHandle.load()
                                         ? reader->GetCurrentRequestBytes()
                                         : reader->GetRequestBytesRead(read);
            // mBuffered counts chunks already handed to the slots and not yet given back; the
            // pending figure adds what the reader has.
            p->streamBytesBuffered = float(x.mBuffered.load() + pending);
            p->isFullyBuffered =
                reader->GetRequestState(read) == tz::core::StreamRequest::kReadToEnd || reader->IsStopped() ? 1.0f
                                                                                                              : 0.0f;
            return;
        }
        return;
    }
    case EVENT_MODIFYSTARTTIME: {
        if (!parameters)
            return;
        auto* p = static_cast<ModifyStartTimeParams*>(parameters);
        // ModifyStartTimeCommand copies these bytes into a struct of its own, so the two
        // declarations must keep the same members in the same order.
        struct
        {
            double time;
            float handle;
        } payload{p->newStartTime, p->requestHandle};
        mpSystem->AddCommand(&SndPlayer1::ModifyStartTimeCommand, this, &payload, sizeof payload);
        return;
    }
    default:
        return;
    }
}

// Mixing-thread commands.

uint32_t SndPlayer1::PlayCommand(void* record)
{
    // The record is copied out instead of being used in place, so the payload need not meet
    // PlayRecord's alignment. The path starts directly behind it, as HandleEvent packed it.
    auto* r = static_cast<CommandRecordPayload*>(record);
    PlayRecord play;
    std::memcpy(&play, r->Payload(), sizeof play);
    static_cast<SndPlayer1*>(r->mpObject)->Play(play, reinterpret_cast<const char*>(r->Payload() + sizeof play));
    return CommandRecordPayload::SizeFor(r->mSize);
}

uint32_t SndPlayer1::StopCommand(void* record)
{
    static_cast<SndPlayer1*>(static_cast<CommandRecord*>(record)->mpObject)->StopAll();
    return sizeof(CommandRecord);
}

// Moves a start only while it lies in the future. At time 10.0 a request set for 12.0 can be
// moved, while one set for 9.0 keeps its time; so does one that Process has begun, whose start
// time is then 0. An unknown handle changes nothing.
uint32_t SndPlayer1::ModifyStartTimeCommand(void* record)
{
    auto* r = static_cast<CommandRecordPayload*>(record);
    auto* player = static_cast<SndPlayer1*>(r->mpObject);
    struct
    {
        double time;
        float handle;
    } payload;
    std::memcpy(&payload, r->Payload(), sizeof payload);
    for (uint32_t i = 0; i < player->mMaxRequests; ++i) {
        Request& q = player->mpRequests[i];
        const uint8_t state = q.mState.load();
        if (state >= kQueued && state <= kAllSubmitted && q.mHandle.load() == payload.handle &&
            q.mStartTime > player->mpSystem->GetTime())
            q.mStartTime = payload.time;
    }
    return CommandRecordPayload::SizeFor(r->mSize);
}

// The callback Play gives to the stream pool. It stops every request, not just the one that used
// the stream, and so also starts the fade-out.
void SndPlayer1::StreamTaken(void* owner) { static_cast<SndPlayer1*>(owner)->StopAll(); }

// Fills the request at mTail from the command and the asset's header, and for streamed assets
// takes a pool slot and queues the first reads. No decoding happens here: Timer picks the request
// up from kQueued. Any failure leaves mTail where it is, so the next play uses the same entry.
void SndPlayer1::Play(const PlayRecord& play, const char* path)
{
    // Stored before anything can fail: a handle that is processed but never reaches mLastQueued is
    // how EVENT_ISREQUESTDONE recognises a dropped request.
    mLastProcessed.store(play.handle);
    const uint32_t index = mTail;
    Request& r = mpRequests[index];
    // The ring is full when its tail entry is still in use; entries come free when Timer retires
    // them or StopAll clears them.
    if (r.mState.load() != kFree)
        return; // the queue is full
    RequestExt& x = mpExt[index];
    // Rebuilt from scratch so that nothing of the entry's previous request remains; the fields of
    // Request are reset one by one instead.
    x.~RequestExt();
    new (&x) RequestExt;
    r.mStartTime = play.startTime;
    r.mHandle.store(play.handle);
    r.mpDecoder = nullptr;
    r.mDiscard = 0;
    r.mSeekSkip = 0;
    r.mSeekEntryStart = 0;
    x.mFileOffset = play.fileOffset;
    x.mExpel = play.expel;
    // Undoes whatever has been taken so far. It can run at any later point, as the fresh
    // RequestExt starts out holding nothing.
    auto drop = [&] {
        r.mSampleCount = 0;
        r.mState.store(kFree);
        if (x.mpSlot) {
            x.mpPool->ReleaseSlot(x.mpSlot);
            x.mpSlot = nullptr;
        }
        x.mpReader.store(nullptr);
        if (x.mpPath) {
            mpSystem->Free(x.mpPath);
            x.mpPath = nullptr;
        }
    };
    r.mState.store(kQueued);

    SampleHeader h;
    const auto* ram = static_cast<const uint8_t*>(play.ramData);
    if (!codecs::ReadSampleHeader(ram, play.ramBytes ? play.ramBytes : (ram ? 20u : 0u), h) ||
        (play.ramBytes && h.mHeaderBytes > play.ramBytes)) {
        drop();
        return;
    }
    r.mRate = float(h.mSampleRate);
    r.mChannels = h.mChannels;
    r.mSampleCount = h.mSampleCount;
    r.mLoopStart = h.mLoopStart;
    x.mCodec = h.mCodec;
    x.mType = h.mType;
    x.mLoopOffset = h.mLoopOffset;
    // The frames to be taken from RAM: all of them for a RAM asset, the leading part for a
    // gigastream, none for a stream. Feed compares against this to know when to change over.
    x.mRamFrames = h.mType == SampleHeader::kGigastream ? h.mRamFrameCount : (h.mType == SampleHeader::kRam ? h.mSampleCount : 0);
    x.mpRam = ram;
    x.mpRamEnd = play.ramBytes ? ram + play.ramBytes : nullptr;
    x.mpFirstChunk = ram + h.mHeaderBytes;
    x.mInRam = h.mType != SampleHeader::kStream;

    int32_t seekFrames = 0;
    // Looped assets and gigastreams ignore the seek time. For the others 1.5 seconds at 48000 Hz
    // gives 72000 frames, capped at INT32_MAX.
    if (play.seekTime > 0.0 && !h.mLooped && h.mType != SampleHeader::kGigastream)
        seekFrames = int32_t(std::min(std::lround(double(h.mSampleRate) * play.seekTime), long(INT32_MAX)));
    // A seek to or past the end leaves nothing to play. With no seek this also drops an asset of
    // zero frames.
    if (h.mSampleCount <= seekFrames) {
        drop();
        return;
    }
    codecs::SeekResult seek;
    if (seekFrames > 0 && play.seekTable && play.seekBytes &&
        codecs::SeekLookup(static_cast<const uint8_t*>(play.seekTable), play.seekBytes, seekFrames, h.mSampleCount,
                           seek)) {
        // The table leads to an entry at or before the target, and the skip covers the rest. For
        // an entry at 4096 with a skip of 704, playback starts at frame 4800.
        r.mSeekEntryStart = seek.mEntryStart;
        r.mSeekSkip = seek.mSkip;
        x.mpExtra = seek.mpExtra;
        x.mPreRoll = seek.mPreRoll;
        x.mSeekByteOffset = seek.mByteOffset;
        x.mCodecHint = seek.mCodecHint;
        x.mLastEntry = seek.mLastEntry;
        // mSubmitted is a position in the sample, not a count of frames sent, so after a seek it
        // starts at the entry.
        x.mSubmitted = seek.mEntryStart;
        // Checked here because StartRequest adds this offset to mpFirstChunk without a test of its
        // own.
        if (x.mpRamEnd && h.mType == SampleHeader::kRam &&
            seek.mByteOffset >= uint64_t(x.mpRamEnd - x.mpFirstChunk)) {
            drop();
            return;
        }
    }

    // A gigastream whose frames all fit its RAM part has nothing to read from the file, although
    // it still takes a pool slot below.
    const bool streamPart = h.mType == SampleHeader::kStream ||
                            (h.mType == SampleHeader::kGigastream && h.mRamFrameCount < h.mSampleCount);
    if (h.mType != SampleHeader::kRam) {
        x.mpPool = StreamPool::FindPool(play.poolId);
        x.mpSlot = x.mpPool ? x.mpPool->Acquire(mpVoice ? mpVoice->mSheddingPriority : 0.0f, &SndPlayer1::StreamTaken,
                                                 this)
                            : nullptr;
        if (!x.mpSlot) {
            drop();
            return;
        }
        x.mpReader.store(x.mpSlot->mpStream);
        if (h.mLooped) {
            // A loop reads the file again long after this command is over, so the request needs
            // its own copy of the path. ReleaseRequest frees it.
            const size_t length = strnlen(path, 255);
            x.mpPath = static_cast<char*>(mpSystem->Alloc(length + 1, "SndPlayer1 StreamLoopFileName", 4));
            if (!x.mpPath) {
                drop();
                return;
            }
            std::memcpy(x.mpPath, path, length + 1);
            x.mLoopedStream.store(streamPart);
        }
        if (streamPart) {
            // A stream's seek is done by starting the read further on: a file offset of 1000 with
            // a seek offset of 5000 reads from 6000. A gigastream's read begins at its plain file
            // offset.
            const uint64_t at = h.mType == SampleHeader::kStream ? x.mSeekByteOffset : 0;
            if (!QueueRead(index, x.mFileOffset + at, path)) {
                drop();
                return;
            }
        }
        if (h.LoopInStream()) {
            // Two reads of the loop wait behind the first read, and EndOfData adds one more at
            // each pass, so the data for the next pass is requested before the current one runs
            // out.
            for (int i = 0; i < 2; ++i)
                QueueRead(index, x.mFileOffset + x.mLoopOffset, path);
        }
    }
    // Reached only by accepted requests, so a dropped one leaves no gap in the ring.
    mTail = (mTail + 1) % mMaxRequests;
    mLastQueued.store(play.handle);
}

// Returns false when there is no reader or path, or when the reader hands back no read id;
// EndOfData treats that as a reason to try again later.
bool SndPlayer1::QueueRead(uint32_t index, uint64_t offset, const char* path)
{
    RequestExt& x = mpExt[index];
    tz::core::StreamReader* reader = x.mpReader.load();
    if (!reader || !path)
        return false;
    // Half the ring size travels as a plain number inside the pointer argument of the chunk
    // function: a ring of 65536 bytes passes 32768.
    const uintptr_t limit = reader->GetRingSize() / 2;
    const uint32_t id =
        reader->AddFile(path, offset, &codecs::SampleStreamChunk, reinterpret_cast<void*>(limit));
    if (id == 0)
        return false;
    // Keeps the id of the oldest read still in use, the one EVENT_GETREQUESTBUFFERED asks about.
    // It moves on only when that read's record has become free.
    if (x.mFirstRead.load() == 0 ||
        reader->GetRequestState(x.mFirstRead.load()) == tz::core::StreamRequest::kFree)
        x.mFirstRead.store(id);
    return true;
}

// Releases every request and puts all cursors back to zero, which is possible because
// ReleaseRequest also empties the slots. The sound does not break off: the ramp set at the end
// makes Process fade out from the last samples it produced.
void SndPlayer1::StopAll()
{
    for (uint32_t i = 0; i < mMaxRequests; ++i) {
        const uint8_t state = mpRequests[i].mState.load();
        if (state != kFree)
            ReleaseRequest(i);
    }
    mTail = mPlayCursor = mRetire = 0;
    mPosition = mTotal = 0;
    // Zeroed here too, so a query sees that nothing is playing without waiting for the next Timer
    // pass.
    mPublishedLength.store(0.0);
    mAttributeSlots[ATTRIBUTE_GETSAMPLEPOSITION].mDouble = 0.0;
    mAttributeSlots[ATTRIBUTE_GETSAMPLELENGTH].mDouble = 0.0;
    mSlotWrite = mSlotRead = 0;
    mRamp = kRampFrames;
}

// Returns all that a request holds and frees its entry. Besides StopAll, Timer calls it for
// finished requests and Release calls it with decay off, so that tearing down the instance does
// not start a decay of the voice.
void SndPlayer1::ReleaseRequest(uint32_t index, bool decay)
{
    Request& r = mpRequests[index];
    RequestExt& x = mpExt[index];
    // The decoder goes first: its ring entries point into the chunks that are given back below.
    if (r.mpDecoder) {
        codecs::DestroyDecoder(r.mpDecoder);
        r.mpDecoder = nullptr;
    }
    for (ChunkSlot& s : mSlots) {
        if (s.mState == 0 || s.mRequest != index)
            continue;
        if (s.mpReader && s.mpStreamChunk)
            s.mpReader->ReleaseChunk(s.mpStreamChunk);
        s = ChunkSlot{};
    }
    x.mBuffered.store(0);
    if (x.mpSlot) {
        mpSystem->Lock();
        // Chunks the reader delivered but the request never took go back too.
        if (tz::core::StreamReader* reader = x.mpReader.load()) {
            // Another live request may use the same pool slot. The reader's waiting chunks may
            // then be meant for that one, so they are drained only when nobody else shares the
            // slot.
            bool shared = false;
            for (uint32_t i = 0; i < mMaxRequests; ++i)
                shared |= i != index && mpExt[i].mpSlot == x.mpSlot && mpRequests[i].mState.load() != kFree;
            if (!shared)
                while (tz::core::StreamChunk* c = reader->GetChunk())
                    reader->ReleaseChunk(c);
        }
        x.mpPool->ReleaseSlot(x.mpSlot);
        mpSystem->Unlock();
        x.mpSlot = nullptr;
    }
    x.mpReader.store(nullptr);
    x.mLoopedStream.store(false);
    if (x.mpPath) {
        mpSystem->Free(x.mpPath);
        x.mpPath = nullptr;
    }
    r.mState.store(kFree);
    r.mSampleCount = 0;
    // Only a request queued with EXPELMODE_DIE takes the voice down with it, whether it finished
    // or was stopped.
    if (decay && x.mExpel == EXPELMODE_DIE && mpVoice)
        mpVoice->BeginDecay();
}

// The timer client: reclaim, retire, publish, feed.

void SndPlayer1::Timer(void* userData, float)
{
    // An expelled voice is left alone; otherwise each pass reclaims before it feeds, so that slots
    // freed now can be filled again in the same pass.
    auto* p = static_cast<SndPlayer1*>(userData);
    if (p->mpVoice && p->mpVoice->IsExpelled())
        return;
    // 1. Slots whose chunk the decoder has let go.
    for (ChunkSlot& s : p->mSlots) {
        // A slot is 0 when free, 1 when submitted and 2 when Process has used it up.
        if (s.mState != 2)
            continue;
        RequestExt& x = p->mpExt[s.mRequest];
        // The decoder may still hold the entry after the last frame was read; the chunk's memory
        // must stay until mFrames has gone back to zero.
        if (x.mRing[s.mChunkId].mFrames != 0)
            continue;
        // The subtraction is limited to what is there, so the unsigned count cannot wrap below
        // zero. RAM chunks subtract 0, as they were never added.
        x.mBuffered.fetch_sub(std::min<uint64_t>(x.mBuffered.load(), s.mpStreamChunk ? s.mBytes : 0));
        if (s.mpReader && s.mpStreamChunk)
            s.mpReader->ReleaseChunk(s.mpStreamChunk);
        s = ChunkSlot{};
    }
    // 2. Done requests at the retire cursor.
    while (p->mpRequests[p->mRetire].mState.load() == kDone) {
        // Requests retire in queue order. ReleaseRequest sets the entry to kFree, which is what
        // ends this loop even if the whole ring was done.
        p->ReleaseRequest(p->mRetire);
        p->mRetire = (p->mRetire + 1) % p->mMaxRequests;
    }
    // 3. Attributes.
    const Request& playing = p->mpRequests[p->mPlayCursor];
    const uint8_t playingState = playing.mState.load();
    p->mAttributeSlots[ATTRIBUTE_GETCURRENTREQUEST].mFloat = p->mPlayingHandle.load();
    if (playingState >= kQueued && playingState <= kAllSubmitted && playing.mRate > 0.0f) {
        // mPosition belongs to this request only after Process has reached it. Until then the seek
        // target is shown: entry 4096 plus skip 704 at 48000 Hz reads 0.1 seconds.
        const bool counted = p->mPositionHandle == playing.mHandle.load();
        p->mAttributeSlots[ATTRIBUTE_GETSAMPLEPOSITION].mDouble =
            double(counted ? p->mPosition : playing.mSeekEntryStart + playing.mSeekSkip) / playing.mRate;
        p->mAttributeSlots[ATTRIBUTE_GETSAMPLELENGTH].mDouble = double(playing.mSampleCount) / playing.mRate;
    } else {
        p->mAttributeSlots[ATTRIBUTE_GETSAMPLEPOSITION].mDouble = 0.0;
        p->mAttributeSlots[ATTRIBUTE_GETSAMPLELENGTH].mDouble = 0.0;
    }
    // Zero here is the sign for EVENT_ISREQUESTDONE that nothing is playing.
    p->mPublishedLength.store(p->mAttributeSlots[ATTRIBUTE_GETSAMPLELENGTH].mDouble);
    // 4. Feed the active requests in queue order while chunk slots are free.
    for (uint32_t n = 0; n < p->mMaxRequests; ++n) {
        const uint32_t i = (p->mPlayCursor + n) % p->mMaxRequests;
        Request& r = p->mpRequests[i];
        const uint8_t state = r.mState.load();
        // Active requests follow the play cursor without gaps, so the first free entry ends the
        // queue.
        if (state == kFree)
            break;
        // Passes over requests that have no more data to submit, so the next one can be fed while
        // they still play; this is what lets two samples join without a gap.
        if (state > kAllSubmitted || state == kAllSubmitted || r.mSampleCount == 0)
            continue;
        RequestExt& x = p->mpExt[i];
        if (x.mpSlot)
            x.mpSlot->mPriority = p->mpVoice ? p->mpVoice->mSheddingPriority : 0.0f;
        bool failed = false;
        // Each turn takes one step: start the request, submit a chunk, or go round its loop. The
        // state is read again every time because each step can change it.
        while (p->mSlots[p->mSlotWrite].mState == 0) {
            if (r.mState.load() == kQueued) {
                if (!p->StartRequest(i)) {
                    failed = true;
                    break;
                }
                continue;
            }
            if (r.mState.load() != kDecoding)
                break;
            if (x.mSubmitted >= r.mSampleCount) {
                if (!p->EndOfData(i)) {
                    // EndOfData also returns false at a normal end. Only a request that is not in
                    // kAllSubmitted has to wait and try again.
                    if (r.mState.load() != kAllSubmitted)
                        failed = true;
                    break;
                }
                continue;
            }
            if (!p->Feed(i)) {
                failed = true;
                break;
            }
        }
        // A request that must wait holds up those behind it. If they were fed first, their chunks
        // would lie before its own in mSlots, and Process stops at a slot that is not the playing
        // request's.
        if (failed || p->mSlots[p->mSlotWrite].mState != 0)
            break;
    }
}

// Creates the decoder, clears the request's chunk ring and submits the first chunk. The registry
// lookup and the creation happen under the system lock.
bool SndPlayer1::StartRequest(uint32_t index)
{
    Request& r = mpRequests[index];
    RequestExt& x = mpExt[index];
    mpSystem->Lock();
    DecoderRegistry* registry = mpSystem->GetDecoderRegistry();
    const uint32_t tag = codecs::SampleCodecTag(x.mCodec);
    const auto* codec =
        registry && tag ? static_cast<const codecs::CodecRecord*>(registry->Find(tag)) : nullptr;
    r.mpDecoder = codec ? codecs::CreateDecoder(codec, r.mChannels, 1, mpSystem) : nullptr;
    mpSystem->Unlock();
    if (!r.mpDecoder) {
        // No decoder: the request ends (the process function marks it done).
        r.mSampleCount = 0;
        r.mState.store(kAllSubmitted);
        return false;
    }
    r.mState.store(kDecoding);
    std::fill(std::begin(x.mRing), std::end(x.mRing), codecs::ChunkEntry{});
    x.mRingWrite = 0;
    x.mReader.Attach(r.mpDecoder, x.mRing, kChunkSlots);
    // Remembered for the first chunk only: Submit then passes on the seek data and the skip.
    x.mSeek = r.mSeekEntryStart != 0 || r.mSeekSkip != 0 || x.mPreRoll != 0;
    x.mFirstChunk = true;
    // The first chunk is already the seek target: RAM adds the byte offset here, while a stream's
    // read was queued from that offset by Play.
    bool ok;
    if (x.mType == SampleHeader::kStream)
        ok = SubmitStream(index);
    else
        ok = SubmitRam(index, x.mpFirstChunk + x.mSeekByteOffset, x.mSeek ? r.mSeekSkip : 0);
    // A stream with nothing there yet keeps its decoder and is fed by a later pass; a chunk
    // that ended the request leaves it with what was submitted.
    return ok || r.mState.load() == kAllSubmitted || x.mType == SampleHeader::kStream;
}

// Chooses where the next chunk comes from. A gigastream with 30000 RAM frames stays in RAM until
// mSubmitted reaches 30000, then turns to its stream for good, unless a loop brings it back.
bool SndPlayer1::Feed(uint32_t index)
{
    RequestExt& x = mpExt[index];
    if (x.mType == SampleHeader::kRam || (x.mType == SampleHeader::kGigastream && x.mInRam)) {
        if (x.mType == SampleHeader::kGigastream && x.mSubmitted >= x.mRamFrames) {
            x.mInRam = false;
            return SubmitStream(index);
        }
        return SubmitRam(index, x.mpRamChunk, 0);
    }
    return SubmitStream(index);
}

bool SndPlayer1::SubmitRam(uint32_t index, const uint8_t* chunk, int32_t skip, int32_t discard)
{
    RequestExt& x = mpExt[index];
    // At or past the end nothing is available, so the chunk read fails and the request ends with
    // what it has.
    const size_t available = x.mpRamEnd ? (chunk < x.mpRamEnd ? size_t(x.mpRamEnd - chunk) : 0) : SIZE_MAX;
    SampleChunk c;
    if (!chunk || !codecs::ReadSampleChunk(chunk, available, c)) {
        EndRequestData(index);
        return false;
    }
    if (!Submit(index, chunk, c.mSize, skip, nullptr, nullptr, discard))
        return false;
    // Moved on only after a successful submit, so a chunk the decoder had no room for is offered
    // again next time.
    x.mpRamChunk = chunk + c.mSize;
    return true;
}

// Once Submit succeeds, the slot holds the stream chunk until Timer or ReleaseRequest gives it
// back to the reader.
bool SndPlayer1::SubmitStream(uint32_t index)
{
    RequestExt& x = mpExt[index];
    tz::core::StreamReader* reader = x.mpReader.load();
    if (!reader)
        return false;
    tz::core::StreamChunk* sc = reader->GetChunk();
    if (!sc)
        return false; // late: the next pass tries again
    if (!Submit(index, sc->data, sc->size, x.mFirstChunk && x.mSeek ? mpRequests[index].mSeekSkip : 0, reader, sc)) {
        reader->ReleaseChunk(sc);
        return false;
    }
    // Timer takes the same number off again when the slot is reclaimed.
    x.mBuffered.fetch_add(sc->size);
    return true;
}

// Puts one chunk into two rings: the request's own ring, which the decoder reads, and the shared
// mSlots, which tells Process how many frames to take and for whom. False means either that the
// request's data has ended or that the decoder still holds the next entry; the request's state
// tells which.
bool SndPlayer1::Submit(uint32_t index, const uint8_t* chunk, uint32_t bytes, int32_t skip,
                        tz::core::StreamReader* reader, tz::core::StreamChunk* streamChunk, int32_t discard)
{
    Request& r = mpRequests[index];
    RequestExt& x = mpExt[index];
    SampleChunk c;
    if (!codecs::ReadSampleChunk(chunk, bytes, c) || c.mFrames == 0) {
        // A chunk that is not whole, too small, or empty ends the request's data.
        EndRequestData(index);
        return false;
    }
    // The last chunk may hold more than the sample needs: with 10000 frames in all and 8192
    // submitted, a chunk of 4096 counts as 1808.
    const int32_t frames = std::min(c.mFrames, r.mSampleCount - x.mSubmitted);
    if (frames <= 0) {
        EndRequestData(index);
        return false;
    }
    // Notes the RAM chunk holding the loop start, for EndOfData to return to. With 4096 submitted,
    // a chunk of 4096 and a loop start of 5000, the skip into it is 904.
    if (r.mLoopStart >= 0 && x.mSubmitted <= r.mLoopStart && r.mLoopStart < x.mSubmitted + frames && !reader) {
        x.mpLoopChunk = chunk;
        x.mLoopSkip = r.mLoopStart - x.mSubmitted;
    }
    // At least one frame of the chunk is left to play, here and in the limit on discard below.
    skip = std::clamp(skip, 0, frames - 1);
    if (x.mCodec == 0 || x.mCodec == 1) {
        // "Xas0" and "ZL30" start every chunk at its first frame: the player drops a seek's
        // frames itself.
        discard += skip;
        skip = 0;
    }
    discard = std::clamp(discard, 0, frames - 1 - skip);
    ChunkSlot& s = mSlots[mSlotWrite];
    codecs::ChunkEntry& e = x.mRing[x.mRingWrite];
    if (e.mFrames != 0)
        return false; // the decoder still holds this entry
    // A seek into an entry after the first continues the stream there: the entry's frames
    // count from its first step, so a lead-in that only the stream's start carries is not
    // dropped again (the position counts from the entry start plus the skip).
    const bool midStream = x.mFirstChunk && x.mSeek && r.mSeekEntryStart > 0;
    e.mpData = c.mpData;
    e.mpSeekTable = x.mFirstChunk && x.mSeek ? x.mpExtra : nullptr;
    e.mStartSkip = skip;
    e.mContinues = x.mFirstChunk && !midStream ? 0 : 1;
    e.mBytes = c.mSize - 8;
    // A nonzero mFrames marks the entry as held, both in the test above and in Timer, so it is set
    // after the other fields.
    e.mFrames = frames;
    s.mpChunk = chunk;
    s.mpReader = reader;
    s.mpStreamChunk = streamChunk;
    s.mBytes = bytes;
    // Only the frames to be heard: 4096 with a discard of 904 leaves 3192. Process works off the
    // discard separately.
    s.mFrames = frames - skip - discard;
    s.mDiscard = discard;
    s.mConsumed = 0;
    // The index in the request's own ring, by which Timer finds out whether the decoder has
    // finished with this chunk.
    s.mChunkId = uint8_t(x.mRingWrite);
    s.mState = 1;
    s.mRequest = uint8_t(index);
    x.mRingWrite = (x.mRingWrite + 1) % kChunkSlots;
    mSlotWrite = (mSlotWrite + 1) % kChunkSlots;
    // Counts skipped and discarded frames too, so it stays a position in the sample.
    x.mSubmitted += frames;
    x.mFirstChunk = false;
    return true;
}

// Shortens the request to what was submitted. Clearing the loop start keeps Process from jumping
// back, and a count of zero makes it pass over the request without output.
void SndPlayer1::EndRequestData(uint32_t index)
{
    Request& r = mpRequests[index];
    RequestExt& x = mpExt[index];
    // What was submitted plays; the request ends there.
    r.mSampleCount = x.mSubmitted;
    r.mLoopStart = -1;
    r.mState.store(kAllSubmitted);
}

// Called when all frames are submitted. It returns true if the loop's first chunk went in, and
// false either at a normal end, with the state set to kAllSubmitted, or when the loop has to wait
// for a later pass.
bool SndPlayer1::EndOfData(uint32_t index)
{
    Request& r = mpRequests[index];
    RequestExt& x = mpExt[index];
    if (r.mLoopStart < 0) {
        r.mState.store(kAllSubmitted);
        return false;
    }
    switch (x.mType) {
    case SampleHeader::kRam: {
        const uint8_t* loop = r.mLoopStart == 0 ? x.mpFirstChunk : x.mpLoopChunk;
        const int32_t skip = r.mLoopStart == 0 ? 0 : x.mLoopSkip;
        const int32_t before = x.mSubmitted;
        // Set back to the start of the loop chunk, not to the loop start: with a loop start of
        // 5000 and a skip of 904 that is 4096. The 904 frames in front are decoded and dropped, so
        // the loop is exact to the frame.
        x.mSubmitted = r.mLoopStart - skip;
        if (!loop || !SubmitRam(index, loop, 0, skip)) {
            // Still decoding means there was merely no room; the old count is restored so that the
            // next pass comes here again.
            if (r.mState.load() != kAllSubmitted)
                x.mSubmitted = before;
            return false;
        }
        return true;
    }
    case SampleHeader::kStream:
        // No free read record yet (they come back as the chunks of earlier reads are
        // released): the next pass tries again.
        if (!QueueRead(index, x.mFileOffset + x.mLoopOffset, x.mpPath))
            return false;
        // The queued read begins at the loop's own offset, so there is nothing to drop here.
        x.mSubmitted = r.mLoopStart;
        return SubmitStream(index);
    default: { // gigastream
        const bool hasStream = x.mRamFrames < r.mSampleCount;
        // Queued before mSubmitted changes, so a failure leaves the request as it was and the next
        // pass repeats the step.
        if (hasStream && !QueueRead(index, x.mFileOffset + x.mLoopOffset, x.mpPath))
            return false;
        x.mSubmitted = r.mLoopStart;
        // The loop start decides the source: with 30000 RAM frames, a loop to 5000 goes back to
        // the RAM chunk and later runs on into the stream, while a loop to 40000 stays in the
        // stream.
        if (r.mLoopStart < x.mRamFrames) {
            x.mInRam = true;
            x.mSubmitted = r.mLoopStart - x.mLoopSkip;
            return SubmitRam(index, x.mpLoopChunk ? x.mpLoopChunk : x.mpFirstChunk, 0, x.mLoopSkip);
        }
        x.mInRam = false;
        return SubmitStream(index);
    }
    }
}

// The process function.

void SndPlayer1::PublishPlaying(uint32_t index)
{
    // The handle stored here is what the event queries compare against, so publishing a new one
    // also marks the requests before it as done.
    const Request& r = mpRequests[index];
    mPlayingHandle.store(r.mHandle.load());
    mPlayingRate = r.mRate;
    mTotal = r.mSampleCount;
}

// Decodes up to mWanted frames, running on from one request into the next. It returns 0 when there
// is nothing to give, and 1 when it has told the renderer what was produced, which may be zero
// frames.
int32_t SndPlayer1::Process(BlockRenderer& renderer)
{
    // After a stop the last samples are faded out before any new request is heard. If nothing has
    // been produced there is nothing to fade, and the ramp is cancelled.
    if (mRamp > 0) {
        if (mProduced) {
            RampOut(renderer, mpLastSamples, mOutputChannels, &mRamp, mFormatChannels, mWanted, mOutputRate);
            mProduced = mRamp > 0;
            return 1;
        }
        mRamp = 0;
    }
    const int32_t wanted = std::clamp(mWanted, 0, int32_t(kFrames));
    int32_t decoded = 0;
    int32_t discarded = 0;
    for (;;) {
        Request& r = mpRequests[mPlayCursor];
        const uint8_t state = r.mState.load();
        if (state < kQueued || state > kAllSubmitted)
            break;
        // Left by a request whose decoder could not be made or whose data ended before its first
        // chunk.
        if (r.mSampleCount == 0) {
            r.mState.store(kDone);
            mPlayCursor = (mPlayCursor + 1) % mMaxRequests;
            continue;
        }
        // One call's output has a single rate and channel count. Frames already decoded are
        // delivered first; the change is then announced with a result of zero frames, and decoding
        // goes on in the next call.
        if (r.mRate != mOutputRate || r.mChannels != mFormatChannels) {
            if (decoded > 0)
                break; // the switch comes with the next call
            mOutputRate = r.mRate;
            mFormatChannels = r.mChannels;
            renderer.SetProduced(0, mFormatChannels, mOutputRate);
            return 1;
        }
        // Slots freed by ReleaseRequest are stepped over.
        while (mSlotRead != mSlotWrite && mSlots[mSlotRead].mState == 0)
            mSlotRead = (mSlotRead + 1) % kChunkSlots;
        ChunkSlot& slot = mSlots[mSlotRead];
        if (slot.mState != 1 || slot.mRequest != mPlayCursor)
            break; // late data
        if (r.mStartTime > 0.0) {
            // The distance to the start in output frames: 5 ms at 48000 Hz with a rate scale of 1
            // is 240. A start beyond this block waits, one inside it is led up to with silence,
            // and one less than a frame away or already past begins now from its first frame.
            const double offset =
                (r.mStartTime - renderer.GetBlockTime()) * mOutputRate * double(renderer.GetRateScale());
            if (offset >= double(kFrames)) {
                mPosition = 0;
                break;
            }
            if (offset >= 1.0) {
                if (decoded > 0)
                    break; // the silence before the start comes with the next call
                const int32_t n = std::min(int32_t(offset), wanted);
                for (uint32_t c = 0; c < mFormatChannels; ++c)
                    std::fill_n(renderer.Current().Channel(c), n, 0.0f);
                renderer.SetProduced(n, mFormatChannels, mOutputRate);
                return 1;
            }
            // Cleared so the test is not made again and the start can no longer be moved.
            r.mStartTime = 0.0;
        }
        // Compared by handle, as ring entries are used again for other requests. The position
        // starts at the seek target, the same value Timer shows before playback.
        if (mPositionHandle != r.mHandle.load()) {
            mPositionHandle = r.mHandle.load();
            mPosition = r.mSeekEntryStart + r.mSeekSkip;
        }
        PublishPlaying(mPlayCursor);
        RequestExt& x = mpExt[mPlayCursor];
        // A loop that starts inside its chunk: the frames before it are decoded and dropped.
        while (slot.mDiscard > 0) {
            // Worked off in pieces of at most kFrames into the spare buffer, so the current output
            // is not touched.
            const uint32_t piece = uint32_t(std::min(slot.mDiscard, int32_t(kFrames)));
            const uint32_t got = x.mReader.ReadFrames(
                codecs::DecodeOutput{renderer.Spare().mpData, renderer.Spare().mStride}, piece);
            if (got == 0) {
                // The codec gave nothing, so the reader is moved past the remaining frames to stay
                // in step with the slot.
                x.mReader.AdvanceFrames(uint32_t(slot.mDiscard));
                slot.mDiscard = 0;
                break;
            }
            slot.mDiscard -= int32_t(got);
            discarded += int32_t(got);
        }
        const int32_t available = slot.mFrames - slot.mConsumed;
        while (r.mDiscard > 0) {
            const uint32_t piece = uint32_t(std::min(r.mDiscard, std::min(available, int32_t(kFrames))));
            const uint32_t got = x.mReader.ReadFrames(
                codecs::DecodeOutput{renderer.Spare().mpData, renderer.Spare().mStride}, piece);
            if (got == 0)
                break;
            r.mDiscard -= int32_t(got);
            discarded += int32_t(got);
            slot.mConsumed += int32_t(got);
        }
        const int32_t n = std::min(wanted - decoded, slot.mFrames - slot.mConsumed);
        int32_t got = 0;
        if (n > 0) {
            // Moving the base by the frames already decoded moves every channel, since channels
            // lie one stride apart.
            float* base = renderer.Current().mpData + decoded;
            got = int32_t(x.mReader.ReadFrames(codecs::DecodeOutput{base, renderer.Current().mStride}, uint32_t(n)));
        }
        if (got < n) {
            // The codec produced less than its chunk holds: the rest of the chunk is silence.
            for (uint32_t c = 0; c < mFormatChannels; ++c)
                std::fill_n(renderer.Current().Channel(c) + decoded + got, n - got, 0.0f);
            // The reader is advanced over the missing frames, so the next chunk starts where the
            // slot's count says it does.
            x.mReader.AdvanceFrames(uint32_t(n - got));
        }
        // All three counts advance by n, not by got: silence put in for missing frames still takes
        // up time in the sample.
        decoded += n;
        slot.mConsumed += n;
        mPosition += n;
        if (mPosition >= r.mSampleCount) {
            if (r.mLoopStart < 0) {
                r.mState.store(kDone);
                // The loop goes on with the next request at once: if 100 of 256 wanted frames end
                // this sample, the other 156 can come from the next one in the same call.
                mPlayCursor = (mPlayCursor + 1) % mMaxRequests;
                mPosition = 0;
                mTotal = 0;
                // Published here and not when its first frame is decoded, so the finished request
                // already reads as done.
                const Request& next = mpRequests[mPlayCursor];
                if (next.mState.load() >= kQueued && next.mState.load() <= kAllSubmitted)
                    PublishPlaying(mPlayCursor);
            } else {
                // The slots that follow already hold the loop's data, submitted by EndOfData, so
                // only the position has to go back.
                mPosition = r.mLoopStart;
            }
        }
        // (A full ring has the cursors equal: the slot states tell.)
        for (uint32_t k = 0; k < kChunkSlots && mSlots[mSlotRead].mState == 1 &&
                             mSlots[mSlotRead].mConsumed >= mSlots[mSlotRead].mFrames;
             ++k) {
            // Hands the slot to Timer, which gives the chunk back once the decoder has let go of
            // it.
            mSlots[mSlotRead].mState = 2;
            mSlotRead = (mSlotRead + 1) % kChunkSlots;
        }
        // A turn that had no frames to take ends the loop, so it cannot go round without progress.
        if (decoded >= wanted || n == 0)
            break;
    }
    if (decoded == 0) {
        // Dropped frames count as work done, so the call then reports zero frames instead of no
        // data.
        if (discarded == 0 && wanted > 0)
            return 0;
        renderer.SetProduced(0, mFormatChannels, mOutputRate);
        return 1;
    }
    // Kept for the fade-out after a stop. The array has one entry per output channel, so a
    // 6-channel sample on 2 outputs stores its first 2.
    for (uint32_t c = 0; c < mFormatChannels && c < mOutputChannels; ++c)
        mpLastSamples[c] = renderer.Current().Channel(c)[decoded - 1];
    mProduced = true;
    renderer.SetProduced(decoded, mFormatChannels, mOutputRate);
    return 1;
}

} // namespace tz::audio::plugins
