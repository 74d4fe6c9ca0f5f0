/*
 * Drives a movie through its states: Open records a file region, CreateStreams starts the
 * background reading, Start parses the header and sets up decoder and outputs, then Update and
 * Render are called in turn until the end check reports the finish. While the stream reads,
 * ChunkFunction and Split cut the shared buffer into chunks and credit each to one of three
 * consumers, which Start, Update and the decoders empty. Stop works against the data flow:
 * outputs, decoders, then the reader and its buffer. mState guards the calls that change playback;
 * in the wrong state they do nothing.
 */
#include "sharing/movie/MoviePlayer.h"

#include "sharing/movie/AudioDecoderStream.h"
#include "sharing/movie/VideoDecoderVp6.h"

#include "platform/src/core/FileSystem.h"
#include "platform/src/core/StreamBuffer.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "Core/AxlKernel/thread/Thread.h"

#include <cstring>

namespace Movie {

namespace {

// The value is passed to AddRule and comes back to ChunkFunction as ruleValue, naming the consumer
// a chunk is tried for.
enum eConsumer : uint32_t
{
    kConsumerVideo = 0,
    kConsumerAudio = 1,
    kConsumerRest = 2,
};

constexpr uint32_t kStreamRequests = 4;
// The stream buffer keeps some of its bytes for alignment: a chunk must fit in the rest.
constexpr uint32_t kStreamBufferReserve = 64;

// Lives on Split's stack for one parse; the parser hands it back through the accept callback's
// void pointer.
struct cAcceptContext
{
    const class MoviePlayer* mpPlayer;
    uint32_t mConsumer;
};

} // namespace

bool cMovieStreamConsumer::NextChunk(MovieChunk& chunk)
{
    tz::core::StreamChunk* c = mpReader ? mpReader->GetChunk() : nullptr;
    if (c == nullptr)
        return false;
    chunk.mpData = c->data;
    chunk.mSize = c->size;
    chunk.mpHandle = c;
    mTaken.fetch_add(c->size);
    return true;
}

// Zeroes the counters, so it must run before AddFile starts the reading that adds to mCut.
// CreateStreams passes request 0 here and sets the real number afterwards.
void cMovieStreamConsumer::Reset(tz::core::StreamReader* reader, uint32_t requestId)
{
    mpReader = reader;
    mRequestId = requestId;
    mCut.store(0);
    mTaken.store(0);
}

void cMovieStreamConsumer::ReleaseChunk(const MovieChunk& chunk)
{
    if (mpReader && chunk.mpHandle)
        mpReader->ReleaseChunk(static_cast<tz::core::StreamChunk*>(chunk.mpHandle));
}

void cMovieStreamConsumer::DrainOne()
{
    MovieChunk chunk;
    if (NextChunk(chunk))
        ReleaseChunk(chunk);
}

bool cMovieStreamConsumer::Ended() const
{
    if (mpReader == nullptr)
        return true;
    // The state is read before the counters: the other way round, a last chunk cut between the two
    // reads could be missed and the end reported early.
    const int32_t state = mpReader->GetRequestState(mRequestId);
    const bool reading = state == tz::core::StreamRequest::kQueued || state == tz::core::StreamRequest::kReading;
    return !reading && Buffered() == 0;
}


MoviePlayer::MoviePlayer(Zo::ICoreAllocator* allocator)
    : mpAllocator(allocator), mDecoder(allocator), mRenderer(allocator)
{
    // kUnusable is above every limit the state checks test, so the setters, Open and CreateStreams
    // refuse, and CreateStreams does not reach the null allocator.
    if (allocator == nullptr)
        mState = kUnusable;
}

MoviePlayer::~MoviePlayer()
{
    Stop();
}

bool MoviePlayer::SetContainer(eMovieContainer container)
{
    // Split reads mContainer while the stream is being read, so it is fixed before the streams
    // exist.
    if (mState != kCreated)
        return false;
    mContainer = container;
    return true;
}

bool MoviePlayer::SetVideoDecoder(VideoDecoder_Vp6* decoder)
{
    if (mState > kStreamsCreated)
        return false;
    mpVideoDecoder = decoder;
    return true;
}

bool MoviePlayer::SetVideoRenderer(IMovieVideoOutput* renderer)
{
    if (mState > kStreamsCreated)
        return false;
    mpVideoRenderer = renderer;
    return true;
}

bool MoviePlayer::SetRenderableAllocator(VideoRenderableAllocator* allocator)
{
    if (mState > kStreamsCreated)
        return false;
    mpRenderableAllocator = allocator;
    return true;
}

bool MoviePlayer::SetAudioDecoder(AudioDecoder_Stream* decoder)
{
    if (mState > kStreamsCreated)
        return false;
    mpAudioDecoder = decoder;
    return true;
}

bool MoviePlayer::SetAudioRenderer(IMovieAudioOutput* renderer, IMovieClock* clock)
{
    if (mState > kStreamsCreated)
        return false;
    mpAudioRenderer = renderer;
    // Unlike the output, which waits for Start, the clock reaches the timer at once.
    mTimer.SetClock(clock);
    return true;
}

void MoviePlayer::SetOffsetX(float value)
{
    // 4 lies between kRendering and kFinished, so placement stays open from creation through
    // rendering. Values set before the output opens are kept by the renderer and sent on when it
    // does.
    if (mState <= 4)
        mRenderer.SetOffsetX(value);
}

void MoviePlayer::SetOffsetY(float value)
{
    if (mState <= 4)
        mRenderer.SetOffsetY(value);
}

void MoviePlayer::SetScaleX(float value)
{
    if (mState <= 4)
        mRenderer.SetScaleX(value);
}

void MoviePlayer::SetScaleY(float value)
{
    if (mState <= 4)
        mRenderer.SetScaleY(value);
}

int32_t MoviePlayer::Open(const char* path, uint64_t offset, uint64_t size)
{
    if (mState != kCreated)
        return -1;
    tz::core::FileSystem* files = tz::core::FileSystem::Get();
    // A failed Open also forgets an earlier path, so CreateStreams refuses until an Open succeeds.
    if (path == nullptr || files == nullptr || !files->Exists(path))
    {
        mPath.clear();
        mOffset = mSize = 0;
        return -1;
    }
    mPath = path;
    mOffset = offset;
    if (size == 0)
    {
        const uint64_t fileSize = files->GetFileSize(path);
        // With a 1000-byte file, offset 200 gives 800; an offset of 1200 gives 0 instead of
        // wrapping round.
        size = fileSize > offset ? fileSize - offset : 0;
    }
    mSize = size;
    mIsAvi = IsAviMoviePath(path);
    return 0;
}

bool MoviePlayer::CreateStreams(uint32_t bufferSize)
{
    // A buffer no larger than the reserve would leave Split a chunk limit of zero, or one that
    // wraps to a huge value.
    if (mState != kCreated || mPath.empty() || mContainer == eMovieContainer::kNone ||
        bufferSize <= kStreamBufferReserve || tz::core::FileSystem::Get() == nullptr)
        return false;
    mpStreamBuffer = static_cast<uint8_t*>(mpAllocator->Alloc(bufferSize, "Video Stream Buffer", 0, 16));
    if (mpStreamBuffer == nullptr)
        return false;
    mStreamBufferSize = bufferSize;
    tz::core::StreamReader* video =
        tz::core::StreamReader::Create(kStreamRequests, mpStreamBuffer, bufferSize, 0, &ChunkFunction, this);
    if (video == nullptr)
    {
        // On each failure here the state is still kCreated, so CreateStreams may be tried again
        // once the buffer is given back.
        CloseStream();
        return false;
    }
    mVideo.Reset(video, 0);
    video->AddRule(video->Number(), this, kConsumerVideo);
    // Both containers carry an audio stream: the audio consumer takes its chunks.
    if (tz::core::StreamReader* audio = video->AddReader())
    {
        mAudio.Reset(audio, 0);
        video->AddRule(audio->Number(), this, kConsumerAudio);
    }
    // The rest consumer accepts every chunk, so its rule is added after the two that choose.
    if (tz::core::StreamReader* rest = video->AddReader())
    {
        mRest.Reset(rest, 0);
        video->AddRule(rest->Number(), this, kConsumerRest);
    }
    // The region counters are set before AddFile, since the reading it starts uses them in Split.
    // mLimit holds 32 bits: a 5 GiB region is capped at 0xFFFFFFFF.
    mLimit = Vp6ChunkLimit{};
    mLimit.mByteLimit = mSize > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(mSize);
    mAviConsumed = 0;
    const uint32_t request = video->AddFile(mPath.c_str(), mOffset, &ChunkFunction, this);
    mVideo.mRequestId = mAudio.mRequestId = mRest.mRequestId = request;
    if (request == 0)
    {
        CloseStream();
        return false;
    }
    mState = kStreamsCreated;
    return true;
}

// Reached from the parser through Split's callback with the start of a chunk; its first 8 bytes
// decide the kind.
bool MoviePlayer::AcceptsChunk(uint32_t consumer, const uint8_t* data) const
{
    const bool avi = mContainer == eMovieContainer::kAvi;
    switch (consumer)
    {
    case kConsumerVideo:
        return avi ? IsAviVideoChunk(data, 8) : IsVp6VideoChunk(data, 8);
    case kConsumerAudio:
        return avi ? IsAviAudioChunk(data, 8) : IsVp6AudioChunk(data, 8);
    default:
        return true;
    }
}

int MoviePlayer::ChunkFunction(uint8_t* data, uint32_t available, uint32_t, void* requestUserData, void* ruleFunction,
                               uint32_t ruleValue, uint32_t* chunkSize)
{
    // The rule's function only marks the rules this player added.
    if (ruleFunction == nullptr)
        return 0;
    return static_cast<MoviePlayer*>(requestUserData)->Split(data, available, ruleValue, chunkSize);
}

// The result tells the stream 0 for no chunk, 1 for a chunk of *chunkSize bytes, 2 for a chunk
// after which reading stops.
int MoviePlayer::Split(uint8_t* data, uint32_t available, uint32_t consumer, uint32_t* chunkSize)
{
    cAcceptContext accept{this, consumer};
    ChunkSplitContext context;
    context.mAccept = [](const uint8_t* chunk, void* user) {
        auto* c = static_cast<cAcceptContext*>(user);
        return c->mpPlayer->AcceptsChunk(c->mConsumer, chunk);
    };
    context.mpUser = &accept;
    context.mBufferSize = mStreamBufferSize - kStreamBufferReserve;
    uint32_t length = 0;
    int result;
    if (mContainer == eMovieContainer::kAvi)
    {
        result = ParseAviChunk(data, available, context, &length);
        // The region ends the stream too (a movie inside a package).
        if (result == kChunkReady && mAviConsumed + length >= mSize)
            result = kChunkEnd;
        // Only a chunk that was cut moves the count; a parse that needs more data is repeated and
        // must not add. With mSize 1000 and 900 consumed, a 100-byte chunk reaches the region's
        // end and is turned into kChunkEnd.
        if (result == kChunkReady || (result == kChunkEnd && length != 0))
            mAviConsumed += length;
    }
    else
    {
        context.mpLimit = &mLimit;
        result = ParseVp6Chunk(data, available, context, &length);
    }
    if (result == kChunkNeedMore)
        return 0;
    if (result == kChunkEnd && length == 0)
    {
        // The end without a chunk: the last consumer takes what is buffered and the reading
        // stops; the others let it pass.
        if (consumer != kConsumerRest || available == 0)
            return 0;
        *chunkSize = available;
        Consumer(consumer).ChunkCut(available);
        return 2;
    }
    *chunkSize = length;
    // Counted before the stream can hand the chunk out: if a consumer took it first, mTaken would
    // pass mCut and the unsigned difference in Buffered would wrap.
    Consumer(consumer).ChunkCut(length);
    return result == kChunkEnd ? 2 : 1;
}

cMovieStreamConsumer& MoviePlayer::Consumer(uint32_t index)
{
    return index == kConsumerVideo ? mVideo : index == kConsumerAudio ? mAudio : mRest;
}

// Looks at the reading only; cut chunks may still be waiting, unlike in
// cMovieStreamConsumer::Ended.
bool MoviePlayer::StreamEnded() const
{
    if (mVideo.mpReader == nullptr)
        return true;
    const int32_t state = mVideo.mpReader->GetRequestState(mVideo.mRequestId);
    return state != tz::core::StreamRequest::kQueued && state != tz::core::StreamRequest::kReading;
}

// Gives two answers: ready says whether the wait is over, the return value whether the header
// could be read. Without wait, an empty queue gives false for both and takes nothing from the
// stream, so Start can be called again.
bool MoviePlayer::ReadHeader(bool wait, bool& ready)
{
    ready = false;
    // The header is the video consumer's first chunk: it is cut once it is whole.
    MovieChunk chunk;
    while (!mVideo.NextChunk(chunk))
    {
        // The second NextChunk covers a header cut between the first try and the state check. When
        // it succeeds, the handle is set and the loop is left below.
        if (StreamEnded() && !mVideo.NextChunk(chunk))
        {
            // The stream ended before the header: a movie without video.
            ready = true;
            mInfo = MovieVideoInfo{};
            return true;
        }
        if (chunk.mpHandle != nullptr)
            break;
        if (!wait)
            return false;
        Zo::Thread::ThreadSleep(0);
    }
    ready = true;
    bool parsed = true;
    if (mContainer == eMovieContainer::kAvi)
        parsed = ParseAviHeader(chunk.mpData, chunk.mSize, &mAviHeaders, &mInfo);
    else
        mInfo = ReadVp6MovieHeader(chunk.mpData, chunk.mSize);
    mVideo.ReleaseChunk(chunk);
    return parsed;
}

bool MoviePlayer::Start(bool wait)
{
    // Any state but kStreamsCreated returns true with nothing done; State() tells whether the
    // movie is running.
    if (mState != kStreamsCreated)
        return true;
    mInfo = MovieVideoInfo{};
    bool ready = false;
    if (!ReadHeader(wait, ready))
        return false;
    if (!ready)
        return false;
    if (!mInfo.HasVideo())
        return false;
    mFrameRate = float(mInfo.FramesPerSecond());
    if (mpVideoDecoder != nullptr)
        mDecoder.SetVideoDecoder(mpVideoDecoder, &mVideo);
    mDecoder.SetRenderableAllocator(mpRenderableAllocator);
    mRenderer.SetVideoOutput(mpVideoRenderer);
    mRenderer.SetAudioOutput(mpAudioRenderer);
    // When this ends up false, Update drains the audio consumer instead, so a missing or failed
    // decoder does not stop the movie.
    mAudioDecoderOpen = mpAudioDecoder != nullptr && mAudio.mpReader != nullptr && mpAudioDecoder->Open(mpAllocator, &mAudio);
    const uint32_t planes = 1;
    if (!mDecoder.Configure(mInfo.mWidth, mInfo.mHeight, mInfo.mFrameCount, kIdealProcessor, kRenderables, planes))
        return false;
    // Must come before Open, which is where the renderer hands the callback to the video output.
    mRenderer.SetReleaseCallback(&MovieDecoder::OnRenderableReleased, &mDecoder);
    const void* wave = mContainer == eMovieContainer::kAvi && mAviHeaders.mHasAudioStream ? &mAviHeaders.mWave : nullptr;
    mRenderer.Open(mInfo.mWidth, mInfo.mHeight, wave, wave ? uint32_t(sizeof(AviWaveFormat)) : 0);
    // Read after Open: the renderer reports 0 until its video side is open.
    mStartOffset = mRenderer.StartOffset();
    mState = kStarted;
    return true;
}

// Chooses mpShown, which the next Render draws. It also keeps the consumers moving, one chunk per
// call for those without a decoder, because they share one buffer and chunks nobody releases would
// hold its space.
void MoviePlayer::Update()
{
    if (mState < kStarted || mState > 4)
        return;
    mTarget = TargetFrame(mStartOffset, mTimer.TimeMilliseconds(), mFrameRate);
    mpShown = mDecoder.SelectFrame(mTarget);
    if (mpVideoDecoder == nullptr)
        mVideo.DrainOne();
    if (mAudioDecoderOpen)
        mpAudioDecoder->Pump();
    else
        mAudio.DrainOne();
    mRest.DrainOne();
}

void MoviePlayer::Render()
{
    if (mState != kStarted && mState != kRendering)
        return;
    // Clock and sound start together at the first Render, not in Start.
    if (mState == kStarted)
    {
        mState = kRendering;
        mTimer.Start();
        mRenderer.Start();
    }
    // With no frame chosen nothing is drawn, and mLastShown keeps its number for the end check.
    if (mpShown != nullptr)
    {
        mLastShown = mpShown->mFrameNumber;
        mRenderer.DrawFrame(mpShown);
    }
    Zo::Thread::ThreadSleep(0);
    // A stream that ended early ends the video at the last frame it held.
    uint32_t frameCount = mInfo.mFrameCount;
    // If the header promises 300 frames but the thread ended after 250, the end check works with
    // 250; frame 300 would never come.
    if (mDecoder.ThreadEnded() && mDecoder.FramesDecoded() < frameCount)
        frameCount = mDecoder.FramesDecoded();
    if (mEndCheck.Update(mLastShown, frameCount, HasAudioStream(), mAudio.Buffered()))
        mState = kFinished;
}

void MoviePlayer::Pause()
{
    if (mState < kStarted || mState > 4)
        return;
    // Sound and clock halt together, so frames, which are chosen by the clock, stay in step with
    // what is heard.
    mRenderer.Pause();
    mTimer.Pause();
}

void MoviePlayer::Resume()
{
    if (mState < kStarted || mState > 4)
        return;
    mRenderer.Resume();
    mTimer.Resume();
}

void MoviePlayer::Stop()
{
    if (mState == kUnusable || mState == kStopped)
        return;
    // Outputs and decoders go first because the decoders take chunks from the stream that
    // CloseStream destroys. No call leaves kStopped, so another movie needs another player.
    mRenderer.Stop();
    mDecoder.Stop();
    if (mAudioDecoderOpen)
        mpAudioDecoder->Close();
    mAudioDecoderOpen = false;
    mpShown = nullptr;
    CloseStream();
    mState = kStopped;
}

void MoviePlayer::CloseStream()
{
    // Only the first reader, through which the other two were added, is destroyed. This comes
    // before Free because the reader works in that buffer.
    if (mVideo.mpReader != nullptr)
        mVideo.mpReader->Destroy();
    mVideo.mpReader = mAudio.mpReader = mRest.mpReader = nullptr;
    if (mpStreamBuffer != nullptr)
        mpAllocator->Free(mpStreamBuffer, mStreamBufferSize);
    mpStreamBuffer = nullptr;
    mStreamBufferSize = 0;
}

} // namespace Movie
