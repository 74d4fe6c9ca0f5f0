/*
 * Drives two independent jobs from the same two calls: the renderer's layer callback draws the
 * movie and grabs the picture, and the periodic update moves the clocks, encodes what was grabbed
 * and ends whatever is done. Init must run first, since it builds the decoders, renderers and
 * encoders that playback and recording borrow by raw pointer, and Shutdown ends both jobs before
 * it frees them. Recording state is shared with the audio thread and guarded by a non-recursive
 * mutex, so methods that take it must not be called with it held. The writer's output and error
 * callbacks run inside writer calls, with that mutex already taken. Layer 30 may serve a movie and
 * a recording without UI together, so whichever ends first leaves it registered for the other.
 */
#include "sharing/movie/MovieManager.h"

#include "sharing/movie/AudioDecoderStream.h"
#include "sharing/movie/AudioRendererMixer.h"
#include "sharing/movie/MovieCommand.h"
#include "sharing/movie/VideoDecoderVp6.h"
#include "sharing/movie/VideoRenderableAllocator.h"
#include "sharing/movie/VideoRendererTexture.h"

#include "app/kernel/AppLog.h"
#include "audio/middleware/sfx4/MovieSound.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/script/console/CheatManager.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/thread/Thread.h"

#include "platform/src/core/Allocator.h"
#include "platform/src/core/FileSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace Movie {

namespace {

constexpr uint32_t kHandledIds[] = {0x01EE1008, 0x01EE100E, 0x01EE100F, 0x044EDD9A, 0x044EDD9C};
constexpr size_t kJoinedPathLimit = 260;

// Messages carry an id and no payload. Without a message server the message is dropped, so callers
// need no check of their own.
void SendMessage(uint32_t id)
{
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->Send(id, nullptr);
}

} // namespace

LocalTime IMovieHost::Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0, hence the two corrections; the other
    // fields are used as they are.
    return {uint32_t(local.tm_year + 1900), uint32_t(local.tm_mon + 1), uint32_t(local.tm_mday),
            uint32_t(local.tm_hour),        uint32_t(local.tm_min),     uint32_t(local.tm_sec)};
}

cMovieCaptureSettings DefaultRecordParams()
{
    cMovieCaptureSettings params;
    params.mWidth = 320;
    params.mHeight = 240;
    params.mFrameRate = 15.0f;
    params.mMaxSeconds = 0.0f;
    params.mQuality = 0.8f;
    params.mFlags[0] = 1; // sound
    params.mFlags[1] = 0; // with the UI
    params.mFlags[2] = 1; // crop
    params.mFlags[3] = 0; // no time stamp
    return params;
}

cMovieManager::cMovieManager(IMovieHost* host, IMovieAudio* audio)
    : mpHost(host), mpAudio(audio), mParams(DefaultRecordParams())
{
}

cMovieManager::~cMovieManager()
{
    Shutdown();
}

// Halves a mixer rate above 22050 once: 48000 gives 24000, 44100 gives 22050, and 22050 or less
// stays as it is. Callers check first that the audio link exists and that its rate is at least 1,
// so the result is never 0.
uint32_t cMovieManager::CaptureRateFromMixer()
{
    uint32_t rate = uint32_t(mpAudio->OutputRate());
    if (rate > kDefaultCaptureRate)
        rate /= 2;
    return rate;
}

bool cMovieManager::Init()
{
    if (mInitialised)
        return true;
    mInitialised = true;
    // Host and screen may both be missing. Init still succeeds then, with null filter materials,
    // and PlayMovie is what refuses to play later.
    IMovieScreen* screen = mpHost ? mpHost->Screen() : nullptr;
    if (screen)
        for (uint32_t i = 0; i < 4; ++i)
            mFilters[i] = screen->FindMaterial(kFilterMaterials[i]);
    // The fifth slot stays null on purpose: filter 4, and any larger number PlayMovie clamps to 4,
    // selects no material.
    mFilters[4] = nullptr;
    mpVideoDecoder = std::make_unique<VideoDecoder_Vp6>(0);
    mpVideoRenderer = std::make_unique<VideoRenderer_Texture>(screen);
    if (screen && mpVideoRenderer->Open(Zo::GetDefaultCoreAllocator(), 4, 4)) {
        uint32_t pitch = 0;
        if (uint8_t* texels = screen->LockTexture(pitch)) {
            // Rows are stepped by the pitch the lock returned, which may be larger than the 16
            // bytes cleared in each row.
            for (uint32_t row = 0; row < 4; ++row)
                std::memset(texels + size_t(row) * pitch, 0, 16);
            screen->UnlockTexture();
        }
    }
    mpRenderableAllocator = std::make_unique<VideoRenderableAllocator>();
    mpAudioDecoder = std::make_unique<AudioDecoder_Stream>();
    // The audio renderer keeps company with a raw pointer to the decoder, so the decoder is made
    // first and Shutdown releases it second.
    mpAudioRenderer = std::make_unique<AudioRenderer_Mixer>(mpAudioDecoder.get());
    // The movie stream reads through the platform's file system.
    if (!tz::core::FileSystem::Get()) {
        tz::core::FileSystemParams files;
        files.Init(0, tz::core::GetAllocator());
        if (!tz::core::FileSystem::Create(files))
            AppLog("movie: the file system could not be started, movies cannot play");
    }
    mpJpeg = std::make_unique<VideoEncoderJpeg>();
    // These encoder settings are only starting values; StartRecording replaces them with those of
    // the recording before it encodes.
    mpJpeg->SetFrameRate(15.0f);
    mpJpeg->SetQuality(9000);
    mpJpeg->SetWidth(320);
    mpJpeg->SetHeight(240);
    if (mpAudio && mpAudio->Exists() && mpAudio->OutputRate() >= 1.0f)
        mCaptureRate = CaptureRateFromMixer();
    mpPcm = std::make_unique<AudioEncoderPcm>();
    mpPcm->Init(Zo::GetDefaultCoreAllocator());
    mpPcm->SetSampleRate(mCaptureRate);
    mpPcm->SetChannels(2);
    if (CheatManager* cheats = GetCheatManager()) {
        mpCommand = new cMovieCommand(*this);
        cheats->RegisterCommand(kCommandName, mpCommand, false);
    }
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        for (uint32_t id : kHandledIds)
            server->AddHandlerFunction(&HandleMessage, this, id, false, 0);
    return true;
}

bool cMovieManager::Shutdown()
{
    if (!mInitialised)
        return true;
    // Handlers are removed with the same function and id list they were added with. Since they
    // were registered with this object as context, none may stay behind once it is destroyed.
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        for (uint32_t id : kHandledIds)
            server->RemoveHandler(&HandleMessage, id, Zo::Messaging::kPriorityAny);
    if (mpCommand) {
        if (CheatManager* cheats = GetCheatManager())
            cheats->UnregisterCommand(kCommandName);
        mpCommand = nullptr;
    }
    // Playback ends first, which also destroys the player that points at the decoders and
    // renderers reset below. If a recording without UI is running, StopMovie leaves layer 30
    // registered and StopRecordingNow then removes it.
    Stop();
    StopRecordingNow();
    // No capture buffer may arrive once the object is gone.
    if (mpAudio && mpAudio->Exists())
        mpAudio->Drain();
    if (mpJpeg)
        mpJpeg->Shutdown();
    if (mpPcm)
        mpPcm->Shutdown();
    mpJpeg.reset();
    mpPcm.reset();
    mpAudioRenderer.reset();
    mpAudioDecoder.reset();
    mpVideoDecoder.reset();
    mpVideoRenderer.reset();
    mpRenderableAllocator.reset();
    std::fill(std::begin(mFilters), std::end(mFilters), nullptr);
    mInitialised = false;
    return true;
}

// Only reports whether the id is one of the registered ones; neither the message nor the context
// is used and no state changes.
bool cMovieManager::HandleMessage(uint32_t id, Zo::Messaging::IMessageRC*, void*)
{
    for (uint32_t handled : kHandledIds)
        if (id == handled)
            return true;
    return false;
}

MoviePlayParams PlayParamsFromRequest(const cMoviePlayRequest& request)
{
    MoviePlayParams params;
    params.mFilter = request.mFlags;
    params.mScale = request.mValue1;
    params.mFadeIn = request.mValue2;
    params.mFadeOut = request.mValue3;
    params.mStopTime = request.mSkipDelay;
    params.mClearFirst = request.mByte1 != 0;
    return params;
}

bool cMovieManager::Play(const Zo::ResourceKey& key, const cMoviePlayRequest& request)
{
    return PlayMovie(key, PlayParamsFromRequest(request));
}

// Shared exit for a refused movie. It destroys a player that was already built, so IsPlaying is
// false again afterwards, and returns false for the caller to pass on.
bool cMovieManager::FailPlay(const char* why)
{
    if (mpPlayer) {
        mpPlayer->Stop();
        mpPlayer.reset();
    }
    AppLog("movie: not played: %s", why);
    return false;
}

bool cMovieManager::PlayMovie(const Zo::ResourceKey& key, const MoviePlayParams& params)
{
    // A second movie is refused with a plain return, since FailPlay would stop and destroy the one
    // that is playing.
    if (mpPlayer)
        return false;
    if (!mInitialised || !mpHost || !mpHost->Screen())
        return FailPlay("no screen to play on");
    cMovieLocation location;
    if (!mpHost->LocateMovie(key, location))
        return FailPlay("no database holds it");
    // The player reads the stored bytes as they are.
    if (location.mCompressed)
        return FailPlay("its record is compressed");
    // The container follows from the resource type in the key, not from the file's contents or its
    // name.
    eMovieContainer container = eMovieContainer::kNone;
    if (key.mType == kMovieTypeVp6)
        container = eMovieContainer::kVp6;
    else if (key.mType == kMovieTypeAvi)
        container = eMovieContainer::kAvi;
    else
        return FailPlay("not a movie type");
    // From here on mpPlayer is set, so each failure below has to go through FailPlay; a plain
    // return would leave IsPlaying true and block the next movie. The player gets raw pointers to
    // parts this object owns, which must outlive it.
    mpPlayer = std::make_unique<MoviePlayer>(Zo::GetDefaultCoreAllocator());
    mpPlayer->SetContainer(container);
    mpPlayer->SetVideoDecoder(mpVideoDecoder.get());
    mpPlayer->SetVideoRenderer(mpVideoRenderer.get());
    mpPlayer->SetRenderableAllocator(mpRenderableAllocator.get());
    // A VP6 movie's sound plays through the movie sound service when an audio system runs.
    if (container == eMovieContainer::kVp6 && mpAudio && mpAudio->PlaysSound()) {
        if (tz::audio::sfx4::StartMovieSound() == 0) {
            mMovieSoundStarted = true;
            mpPlayer->SetAudioDecoder(mpAudioDecoder.get());
            mpPlayer->SetAudioRenderer(mpAudioRenderer.get(), mpAudioRenderer.get());
        } else {
            AppLog("movie: the movie sound service cannot start, the movie plays silently");
        }
    }
    if (mpPlayer->Open(location.mPath.c_str(), location.mOffset, location.mSize) != 0)
        return FailPlay("its file cannot be opened");
    if (!mpPlayer->CreateStreams(kVideoStreamBuffer))
        return FailPlay("its stream cannot be made");
    if (!mpPlayer->Start(true))
        return FailPlay("it has no video");
    const float w = float(mpPlayer->Width()), h = float(mpPlayer->Height());
    if (params.mScale > 0.0f) {
        mpPlayer->SetScaleX(params.mScale);
        mpPlayer->SetScaleY(params.mScale);
    } else {
        uint32_t backWidth = 0, backHeight = 0;
        if (mpHost->GetDisplaySize(backWidth, backHeight)) {
            const float W = float(backWidth), H = float(backHeight);
            // The smaller ratio keeps the whole picture visible and the offsets centre it. A 640 x
            // 480 movie on 1920 x 1080 has ratios 3 and 2.25, so it is scaled by 2.25 to 1440 x
            // 1080, with offsets 240 and 0. If the display size is unknown, scale and offsets are
            // not set at all.
            const float scale = std::min(W / w, H / h);
            mpPlayer->SetScaleX(scale);
            mpPlayer->SetScaleY(scale);
            mpPlayer->SetOffsetX(std::max(0.0f, W - w * scale) * 0.5f);
            mpPlayer->SetOffsetY(std::max(0.0f, H - h * scale) * 0.5f);
        }
    }
    mPlayParams = params;
    mpVideoRenderer->SetMaterial(mFilters[std::min<uint32_t>(params.mFilter, 4)]);
    // The layer is registered only after every step that can fail, so a refused movie leaves
    // nothing to unregister.
    mpHost->RegisterLayer(*this, kLayerMovie);
    if (params.mClearFirst)
        mpHost->SetLayerFlags(kLayerMovie, kLayerFlagClear, true);
    mPlayTime = 0.0f;
    mFirstFrameDrawn = false;
    std::string keyText;
    ResourceKeyToString(key, keyText);
    AppLog("movie: playing %s (%u x %u, %u frames, %g fps)", keyText.c_str(), mpPlayer->Width(), mpPlayer->Height(),
           mpPlayer->FrameCount(), double(mpPlayer->FrameRate()));
    return true;
}

void cMovieManager::PauseMovie()
{
    if (mpPlayer)
        mpPlayer->Pause();
}

void cMovieManager::ResumeMovie()
{
    if (mpPlayer)
        mpPlayer->Resume();
}

// Destroys the player before it sends the stopped message, so a receiver sees IsPlaying false and
// may start another movie. Returns false, and sends nothing, when no movie is playing.
bool cMovieManager::StopMovie()
{
    if (!mpPlayer)
        return false;
    bool recordingHere = false;
    {
        // The lock covers only this look at the recording state and is released before the message
        // goes out. A recording without UI grabs its pictures on layer 30, so removing the layer
        // here would starve it of frames.
        std::lock_guard<std::mutex> lock(mLock);
        recordingHere = mRecording && RecordsWithoutUI(mParams);
    }
    if (mpHost) {
        if (!recordingHere)
            mpHost->UnregisterLayer(*this, kLayerMovie);
        mpHost->SetLayerFlags(kLayerMovie, kLayerFlagClear, false);
    }
    mpPlayer->Stop();
    mpPlayer.reset();
    if (mMovieSoundStarted && mpAudio && mpAudio->PlaysSound())
        tz::audio::sfx4::StopMovieSound();
    mMovieSoundStarted = false;
    mPlayTime = 0.0f;
    AppLog("movie: stopped");
    SendMessage(kMsgMovieStopped);
    Zo::Thread::ThreadSleep(0);
    return true;
}

// Stops at once, whatever the skip delay. Receivers get the skipped message while the movie still
// exists, then the stopped message from StopMovie.
bool cMovieManager::SkipMovie()
{
    if (!mpPlayer)
        return false;
    SendMessage(kMsgMovieSkipped);
    StopMovie();
    return true;
}

bool cMovieManager::StopMovieIfPast()
{
    // A negative stop time means the movie cannot be skipped; zero lets it be skipped from its
    // first frame.
    if (!mpPlayer || mPlayParams.mStopTime < 0.0f)
        return false;
    const VideoRenderable* shown = mpPlayer->Shown();
    const float rate = mpPlayer->FrameRate();
    // Time is measured by the frame on show, not by mPlayTime: frame 45 at 30 fps is 1.5 s, which
    // passes a stop time of 1. Before any frame is shown it counts as 0, and a rate of 0 is
    // replaced by 1 to avoid the division by zero.
    const float movieTime = (shown ? float(shown->mFrameNumber) : 0.0f) / (rate > 0.0f ? rate : 1.0f);
    if (movieTime >= mPlayParams.mStopTime) {
        SendMessage(kMsgMovieSkipped);
        StopMovie();
    }
    return true;
}

// Multiplies the two fades, so they combine when a short movie has them overlap. A fade length of
// 0 leaves that fade out.
float cMovieManager::MovieAlpha() const
{
    if (!mpPlayer)
        return 0.0f;
    float alpha = 1.0f;
    if (mPlayParams.mFadeIn > 0.0f)
        alpha = std::clamp(mPlayTime / mPlayParams.mFadeIn, 0.0f, 1.0f);
    if (mPlayParams.mFadeOut > 0.0f) {
        const VideoRenderable* shown = mpPlayer->Shown();
        const float rate = mpPlayer->FrameRate();
        // The fade-in runs on mPlayTime, but the fade-out runs on the frames that remain, so it
        // reaches 0 exactly on the last frame. With 300 frames at 30 fps and frame 284 shown, 15
        // frames or 0.5 s are left, and a fade-out of 2 s gives 0.25.
        const float left = (float(mpPlayer->FrameCount()) - (shown ? float(shown->mFrameNumber) : 0.0f) - 1.0f) /
                           (rate > 0.0f ? rate : 1.0f);
        alpha *= std::clamp(left / mPlayParams.mFadeOut, 0.0f, 1.0f);
    }
    return alpha;
}

// Needs a player; DrawLayer checks for one before the call.
void cMovieManager::DrawMovie()
{
    if (!mFirstFrameDrawn) {
        mFirstFrameDrawn = true;
        SendMessage(kMsgMovieStarted);
    }
    // A finished movie is stopped by the next Update.
    if (mpPlayer->IsFinished())
        return;
    mpPlayer->Update();
    IMovieScreen* screen = mpHost ? mpHost->Screen() : nullptr;
    if (!screen)
        return;
    // Taken after the player's Update, so the alpha belongs to the frame about to be drawn and not
    // to the one before it.
    const float alpha = MovieAlpha();
    if (mPlayParams.mClearFirst)
        screen->Clear();
    if (cMovieMaterial* material = mpVideoRenderer->Material()) {
        const float colour[4] = {1.0f, 1.0f, 1.0f, alpha};
        screen->SetMaterialColour(material, colour);
    }
    if (screen->BeginDraw()) {
        mpPlayer->Render();
        screen->EndDraw();
    }
}

bool cMovieManager::IsRecording()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mRecording;
}

const char16_t* cMovieManager::GetRecordingFileName()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mRecording ? mFileName.c_str() : nullptr;
}

std::u16string cMovieManager::GetRecordingPath()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mPath;
}

float cMovieManager::GetRecordTime()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mRecordTime;
}

uint32_t cMovieManager::GetFramesEncoded()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mFramesEncoded;
}

// Copies the values without checking them; StartRecording does the range checks. Cropping and the
// time stamp have no property here and keep what the caller set. A null list changes nothing.
void cMovieManager::ApplyRecordingProperties(const cPropertyList* list, cMovieCaptureSettings& params)
{
    if (!list)
        return;
    cPropertyList::GetFloat(list, kPropDuration, params.mMaxSeconds);
    cPropertyList::GetInt32(list, kPropWidth, params.mWidth);
    cPropertyList::GetInt32(list, kPropHeight, params.mHeight);
    cPropertyList::GetFloat(list, kPropFps, params.mFrameRate);
    cPropertyList::GetFloat(list, kPropQuality, params.mQuality);
    bool value = false;
    if (cPropertyList::GetBool(list, kPropRecordAudio, value))
        params.mFlags[0] = value ? 1 : 0;
    if (cPropertyList::GetBool(list, kPropNoUI, value))
        params.mFlags[1] = value ? 1 : 0;
}

bool cMovieManager::StartRecording(const char16_t* name, const cMovieCaptureSettings& settings)
{
    if (IsRecording() || !mInitialised)
        return false;
    // The writer divides by the microseconds of a frame and the encoders by the size: rates
    // without a whole microsecond per frame and empty sizes are refused, and so are sides whose
    // pixel buffer could not be had (or the file's 16-bit frame rectangle not hold).
    const float fps = settings.mFrameRate;
    // The negated comparison also refuses NaN, and being first it keeps the division from seeing
    // zero. A rate of 2000000 would give half a microsecond per frame, which truncates to 0 and is
    // refused.
    if (!(fps > 0.0f) || !std::isfinite(fps) || uint64_t(1000000.0 / double(fps)) == 0 || settings.mWidth < 1 ||
        settings.mHeight < 1 || settings.mWidth > kMaxRecordingSide || settings.mHeight > kMaxRecordingSide)
        return false;
    {
        std::unique_lock<std::mutex> lock(mLock);
        if (mRecording)
            return false;
        mFileName = name ? name : u"";
        if (AppendsTimestamp(settings)) {
            const LocalTime t = mpHost ? mpHost->Now() : LocalTime{};
            char stamp[64];
            std::snprintf(stamp, sizeof stamp, "_%04u-%02u-%02u_%02u-%02u-%02u", t.mYear, t.mMonth, t.mDay, t.mHour,
                          t.mMinute, t.mSecond);
            for (const char* c = stamp; *c; ++c)
                mFileName += char16_t(*c);
        }
        std::u16string path;
        // A name that begins with a slash is taken as a full path, cut to 258 characters, and gets
        // no extension. Any other name goes into the movies folder; the joined path is cut to 259
        // characters and gets ".avi" only if it is shorter than 255, so the result stays within
        // the limit.
        if (!mFileName.empty() && mFileName[0] == u'/') {
            path = mFileName.substr(0, 258);
        } else {
            path = mpHost ? mpHost->MoviesFolder() : std::u16string();
            if (!path.empty() && path.back() != u'/')
                path += u'/';
            path += mFileName;
            if (path.size() >= kJoinedPathLimit)
                path.resize(kJoinedPathLimit - 1);
            if (path.size() < 255)
                path += u".avi";
        }
        auto file = std::make_unique<Zo::IO::FileStream>(path.c_str());
        // Opened before mPath, mpFile and mParams are touched, so a failure here returns without a
        // half-started recording. An existing file of that name is overwritten.
        if (!file->Open(Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionCreateAlways))
            return false;
        mPath = path;
        mpFile = std::move(file);
        mParams = settings;
        if (Crops(settings) && mpHost) {
            uint32_t w = 0, h = 0;
            if (mpHost->GetDisplaySize(w, h) && w > 0 && h > 0) {
                const uint64_t width = uint64_t(mParams.mWidth), height = uint64_t(mParams.mHeight);
                // Shrinks one side until the shape matches the display. At 320 x 240 on 1920 x
                // 1080, 240 * 1920 = 460800 exceeds 320 * 1080 = 345600, so the height becomes
                // 345600 / 1920 = 180. Cross-multiplying in 64 bits avoids rounding and overflow,
                // and the later max keeps an extreme display shape from giving a side of 0.
                if (height * w < width * h)
                    mParams.mWidth = int32_t(height * w / h);
                else if (height * w > width * h)
                    mParams.mHeight = int32_t(width * h / w);
                mParams.mWidth = std::max(mParams.mWidth, 1);
                mParams.mHeight = std::max(mParams.mHeight, 1);
            }
        }
        Zo::ICoreAllocator* allocator = Zo::GetDefaultCoreAllocator();
        const float quality = std::min(std::max(mParams.mQuality, 0.0f), 1.0f);
        // The encoder takes quality in steps of 1/10000, so 0.8 becomes 8000; values outside 0 to
        // 1 are clamped first.
        mpJpeg->SetQuality(uint32_t(std::lround(quality * 10000.0f)));
        mpJpeg->SetFrameRate(fps);
        mpJpeg->SetWidth(uint32_t(mParams.mWidth));
        mpJpeg->SetHeight(uint32_t(mParams.mHeight));
        mpJpeg->Init(allocator);
        mpWriter = std::make_unique<MovieEncoderAvi>(16384);
        mpWriter->SetOutput(&WriteToFile, this);
        mpWriter->SetErrorCallback(&WriterError, this);
        mpWriter->SetVideoEncoder(mpJpeg.get());
        mpWriter->SetSizeLimit(mSizeLimit);
        mAudioCapture = RecordsAudio(mParams) && mpAudio && mpAudio->Exists();
        if (mAudioCapture) {
            if (mpAudio->OutputRate() >= 1.0f)
                mCaptureRate = CaptureRateFromMixer();
            // The 200 buffers of 512 sample frames hold about 4.6 s at 22050 Hz, which covers
            // pauses between Updates, where used buffers are handed back. They come from calloc,
            // so whoever drops one must use std::free.
            std::vector<void*> buffers(kCaptureBufferCount);
            for (void*& buffer : buffers)
                buffer = std::calloc(1, kCaptureBufferBytes);
            mpAudio->HandBuffers(buffers.data(), kCaptureBufferCount, &CaptureCallback, this);
            // Capture starts while the mutex is held, so a buffer arriving early on the audio
            // thread waits until the writer is ready and mRecording is true. The audio system must
            // not call back from within these calls on this thread, or it would lock the mutex
            // twice.
            mpAudio->StartCapture(kCaptureBufferBytes, mCaptureRate, &CaptureCallback, this);
            mpPcm->Init(allocator);
            mpPcm->SetSampleRate(mCaptureRate);
            mpPcm->SetChannels(2);
            mpWriter->SetAudioEncoder(mpPcm.get());
        }
        mpWriter->Init(allocator);
        mPixels.assign(size_t(mParams.mWidth) * size_t(mParams.mHeight) * 4, 0);
        mFramesGrabbed = 0;
        mFramesEncoded = 0;
        // Cleared before Begin, since a failed write of the headers sets it again through
        // WriterError.
        mWriteFailed = false;
        mpWriter->Begin();
        mRecordTime = 0.0f;
        // One whole frame of credit lets the first Update after a grab write a frame at once.
        mFrameCredit = 1.0f;
        mRecording = true;
        if (mpHost) {
            if (!RecordsWithoutUI(mParams))
                mpHost->RegisterLayer(*this, kLayerMovieRecord);
            else if (!IsPlaying())
                mpHost->RegisterLayer(*this, kLayerMovie);
        }
    }
    SendMessage(kMsgRecordingStarted);
    { std::lock_guard<std::mutex> again(mLock); }
    // A file that took not even its headers ends here, with its line.
    if (WriterStopped())
        StopRecordingNow();
    return true;
}

// Expects the mutex held and a recording running. Finish comes before the file is closed because
// it still writes through WriteToFile, which needs mpFile. mRecording falls last, but nobody sees
// the steps between, as each reader takes the mutex.
void cMovieManager::EndRecordingLocked()
{
    if (mpHost) {
        if (!RecordsWithoutUI(mParams))
            mpHost->UnregisterLayer(*this, kLayerMovieRecord);
        else if (!IsPlaying())
            mpHost->UnregisterLayer(*this, kLayerMovie);
    }
    mRecordTime = 0.0f;
    mpWriter->Finish();
    mpFile->Close();
    mpFile.reset();
    mpJpeg->Shutdown();
    if (mpHost)
        mpHost->ReleaseCaptureTexture();
    mPixels.clear();
    mPixels.shrink_to_fit();
    if (mAudioCapture) {
        mpPcm->Shutdown();
        mpAudio->StopCapture();
    }
    mpWriter->Shutdown();
    mpWriter.reset();
    // Frees only the buffers waiting for Update. Those still with the audio system are freed by
    // OnAudioCaptureBuffer when they come back and find no recording.
    for (void* buffer : mFreeCaptureBuffers)
        std::free(buffer);
    mFreeCaptureBuffers.clear();
    mRecording = false;
}

bool cMovieManager::StopRecordingNow()
{
    uint32_t frames = 0;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (!mRecording)
            return false;
        // Read now, because EndRecordingLocked destroys the writer.
        frames = mpWriter->VideoFramesWritten();
        EndRecordingLocked();
    }
    AppLog("movie: recording stopped, %u frames in %s", frames, ConvertToString8FromString16(mPath).c_str());
    SendMessage(kMsgRecordingStopped);
    { std::lock_guard<std::mutex> again(mLock); }
    return true;
}

bool cMovieManager::WriterStopped()
{
    std::lock_guard<std::mutex> lock(mLock);
    // mRecording is tested first: the writer exists only during a recording.
    return mRecording && (mWriteFailed || mpWriter->Full());
}

void cMovieManager::Update(uint32_t ms)
{
    // A long stall counts as 0.1 s at most, so it neither jumps the fades nor piles up a burst of
    // video frames.
    if (ms > 100)
        ms = 100;
    if (mpPlayer) {
        mPlayTime += float(ms) * 0.001f;
        if (mpPlayer->IsFinished())
            StopMovie();
    }
    if (!IsRecording())
        return;
    bool timeUp = false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mAudioCapture)
            while (!mFreeCaptureBuffers.empty()) {
                // Buffers the audio thread has filled and the writer has consumed go back for
                // reuse here.
                void* buffer = mFreeCaptureBuffers.back();
                mFreeCaptureBuffers.pop_back();
                mpAudio->HandBuffers(&buffer, 1, &CaptureCallback, this);
            }
        mRecordTime += float(ms) * 0.001f;
        // Credit counts the video frames that are due. At 15 fps a 100 ms step adds 1.5; with the
        // starting credit of 1 that makes 2.5, so two frames are written and 0.5 carries over.
        mFrameCredit += mParams.mFrameRate * 0.001f * float(ms);
        // Decided before encoding but acted on after it, so the frames due in this step still
        // reach the file. A limit of 0 or less means no limit.
        timeUp = mParams.mMaxSeconds > 0.0f && mParams.mMaxSeconds < mRecordTime;
    }
    float credit;
    {
        std::lock_guard<std::mutex> lock(mLock);
        credit = mFrameCredit;
    }
    if (credit >= 1.0f) {
        const int32_t written = EncodeFrames(int32_t(std::floor(credit)));
        std::lock_guard<std::mutex> lock(mLock);
        // Only frames really written are taken off, so credit is kept while no picture has been
        // grabbed.
        mFrameCredit -= float(written);
    }
    // A full file or a failed write ends the recording as its duration would.
    if (WriterStopped()) {
        StopRecordingNow();
        // A recording that ends this way sends the stopped message but not the time-up one, even
        // if its time ran out in the same step.
        return;
    }
    if (timeUp) {
        const float duration = mParams.mMaxSeconds;
        StopRecordingNow();
        AppLog("movie: recording time up after %.1f s", double(duration));
        SendMessage(kMsgRecordingTimeUp);
    }
}

// Writes the latest grabbed picture count times, so the video keeps its length when the screen is
// drawn more slowly than the recording's rate. Returns the number written, or 0 if no new picture
// came since the last call.
int32_t cMovieManager::EncodeFrames(int32_t count)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (!mRecording || mFramesGrabbed == 0 || count <= 0)
        return 0;
    const int32_t perSecond = int32_t(std::lround(mParams.mFrameRate));
    // Limits one call to about a second of video: at 15 fps a request for 40 writes 15 and the
    // rest stays as credit. The max allows one frame when a rate below 0.5 rounds to 0.
    if (count > perSecond)
        count = std::max(perSecond, 1);
    const VideoFrame frame{kPixelBGRA, uint32_t(mParams.mWidth), uint32_t(mParams.mHeight), mPixels.data()};
    for (int32_t i = 0; i < count; ++i)
        mpWriter->EncodeVideo(frame);
    mFramesEncoded += uint32_t(count);
    mFramesGrabbed = 0;
    return count;
}

void cMovieManager::DrawLayer(uint32_t layer)
{
    // The movie is drawn under the UI only, even while a recording with the UI also calls in.
    if (mpPlayer && layer == kLayerMovie)
        DrawMovie();
    std::lock_guard<std::mutex> lock(mLock);
    // With the UI, only layer 40 grabs, after the UI is drawn. Without it, the grab follows
    // DrawMovie on layer 30, so the picture includes the movie.
    if (!mRecording || !(RecordsWithoutUI(mParams) || layer == kLayerMovieRecord) || !mpHost)
        return;
    if (mpHost->GrabBackBuffer(mPixels.data(), uint32_t(mParams.mWidth), uint32_t(mParams.mHeight)))
        ++mFramesGrabbed;
}

void cMovieManager::CaptureCallback(void* buffer, void* user)
{
    static_cast<cMovieManager*>(user)->OnAudioCaptureBuffer(buffer);
}

void cMovieManager::OnAudioCaptureBuffer(void* buffer)
{
    std::lock_guard<std::mutex> lock(mLock);
    // A buffer that returns after the recording ended has no owner left, so it is freed here.
    if (!mRecording || !mAudioCapture) {
        std::free(buffer);
        return;
    }
    // A sample frame is two channels of two bytes, so 2048 bytes make 512. The buffer joins the
    // free list only after encoding, because Update may hand it out to be refilled as soon as the
    // mutex is released.
    mpWriter->EncodeAudio({kSampleSigned16, mCaptureRate, 2, kCaptureBufferBytes / 4, buffer});
    mFreeCaptureBuffers.push_back(buffer);
}

// Moves the file position as asked, then writes. The writer calls it with the mutex held, so it
// must not lock. Returns false on any failed move or write, and when no file is open.
bool cMovieManager::WriteToFile(const uint8_t* data, uint32_t size, int64_t offset, uint32_t origin, void* user)
{
    Zo::IO::FileStream* file = static_cast<cMovieManager*>(user)->mpFile.get();
    if (!file)
        return false;
    if (origin == kOriginStart || origin == kOriginEnd) {
        // The stream takes 32-bit positions, so an absolute offset beyond that range is refused
        // rather than truncated.
        if (offset < INT32_MIN || offset > INT32_MAX)
            return false;
        if (!file->SetPosition(int32_t(offset), origin == kOriginStart ? Zo::IO::kPositionTypeBegin
                                                                       : Zo::IO::kPositionTypeEnd))
            return false;
    } else {
        // Relative moves of any length, in steps the stream takes.
        while (offset != 0) {
            // An offset of 5000000000 takes three moves: two of 2147483647 and one of 705032706.
            // An offset of 0 skips the loop and writes at the current position.
            const int64_t step = std::max<int64_t>(std::min<int64_t>(offset, INT32_MAX), INT32_MIN + 1);
            if (!file->SetPosition(int32_t(step), Zo::IO::kPositionTypeCurrent))
                return false;
            offset -= step;
        }
    }
    return file->Write(data, size);
}

int32_t cMovieManager::WriterError(const char* message, void* user)
{
    auto* self = static_cast<cMovieManager*>(user);
    // Only a failed write is worth a line: the recording ends with it.
    if (std::string(message) == MovieEncoderAvi::kWriteFailed && !self->mWriteFailed) {
        // Only sets a flag, because the writer is in the middle of a call and the mutex is held;
        // stopping here would destroy the writer under itself. WriterStopped picks the flag up
        // later, and testing it first keeps the log to one line per recording.
        self->mWriteFailed = true;
        AppLog("movie: writing %s failed, the recording stops", ConvertToString8FromString16(self->mPath).c_str());
    }
    return 0;
}

} // namespace Movie
