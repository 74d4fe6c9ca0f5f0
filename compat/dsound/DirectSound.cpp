/*
 * Implements DirectSound devices and buffers over plain memory rings, with a play cursor that
 * moves in one of two ways. Without a sound card the cursor is worked out from the clock whenever
 * a call needs it; with one, the device's thread runs MixCard, which mixes the rings and moves the
 * cursors. Both ways end in Consume, which counts underruns, feeds the WAV sink and stops buffers
 * that do not loop. All objects share one State behind a recursive lock, and opening or closing
 * the device has its own lock, which is not held together with that one.
 */
#include "compat/dsound/DSoundControl.h"
#include "compat/CallLogTrim.h"
#include "compat/dsound/SoundCard.h"
#include "compat/dsound/SoundDevice.h"
#include "compat/dsound/WavSink.h"
#include "compat/dsound/dsound.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace compat::dsound {
namespace {

class cSoundBuffer;
class cDirectSound;

// A scripted failure waiting for its call. The countdown starts at 1 or more and the entry is
// removed when it reaches 0.
struct Failure
{
    std::string name;
    uint32_t countdown;
    HRESULT hr;
};

// Shared by the API objects, the test controls and the device's thread. Apart from the device and
// its deviceLock, the fields belong to lock.
struct State
{
    std::recursive_mutex lock;
    Config config;
    std::vector<Call> log;
    std::vector<Failure> failures;
    std::vector<cSoundBuffer*> buffers; // every buffer alive, oldest first
    size_t devices = 0;
    cWavSink sink;
    // The one buffer whose frames go to the sink; null when the sink is free.
    cSoundBuffer* sinkOwner = nullptr;
    // The sound card: the device, whether it plays, the format the primary buffer was given.
    bool cardRunning = false;
    std::mutex deviceLock; // opening and closing the device (never held with lock)
    cSoundDevice device;
    WAVEFORMATEX primaryFormat{};
    bool primaryFormatSet = false;
    // The _any variant is needed because lock is a recursive_mutex, which the plain
    // condition_variable does not accept.
    std::condition_variable_any played; // the card took frames
    LogSink logSink = nullptr;
};

State& Global()
{
    static State* state = new State; // lives to the end of the process: buffers may outlive statics
    return *state;
}

// The caller holds the lock. The methods log before they check scripts or arguments, so refused
// calls appear in the log as well.
void Log(const char* name, std::initializer_list<uint64_t> args)
{
    auto& log = Global().log;
    compat::TrimCallLog(log, kCallLogLimit);
    log.push_back({name, std::vector<uint64_t>(args)});
}

void LogLine(const std::string& line)
{
    if (LogSink sink = Global().logSink)
        sink(line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// Declared early because PlayOnCard passes it to the device, while its body needs the finished
// cSoundBuffer.
void MixCard(int16_t* out, uint32_t frames, uint32_t channels, uint32_t rate);

uint64_t Ptr(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }

// True (and hr set) when a scripted failure of this method is due. Every script of the
// method counts the call, also when another one fires on it.
bool ScriptedFailure(const char* name, HRESULT* hr)
{
    auto& failures = Global().failures;
    bool fired = false;
    for (auto it = failures.begin(); it != failures.end();) {
        // The name is compared first, so calls of other methods leave the countdown alone. With
        // scripts for the 1st and 2nd Lock, the first call fires one and takes the other from 2 to
        // 1, and the next call fires that.
        if (it->name == name && --it->countdown == 0) {
            // When two scripts fall due on the same call, the one added first supplies the result
            // and both are removed.
            if (!fired)
                *hr = it->hr;
            fired = true;
            it = failures.erase(it);
        } else {
            ++it;
        }
    }
    return fired;
}

// Accepts 8 or 16 bit PCM, plain or extensible, with consistent derived fields: 2 channels of 16
// bits at 44100 Hz need a block of 4 bytes and 176400 bytes a second. Callers divide by
// nBlockAlign afterwards and rely on this check to keep it above zero.
bool ValidPcm(const WAVEFORMATEX& f, uint32_t* mask)
{
    *mask = 0;
    if (f.wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        // The extensible part is 22 bytes behind the base structure. The copy below reads that
        // far, so the size has to be checked first, and f must refer to the caller's full
        // structure, not to a WAVEFORMATEX copy of it.
        if (f.cbSize < 22)
            return false;
        WAVEFORMATEXTENSIBLE ext;
        std::memcpy(&ext, &f, sizeof ext);
        if (!(ext.SubFormat == KSDATAFORMAT_SUBTYPE_PCM) || ext.wValidBitsPerSample > f.wBitsPerSample)
            return false;
        *mask = ext.dwChannelMask;
    } else if (f.wFormatTag != WAVE_FORMAT_PCM) {
        return false;
    }
    if (f.nChannels == 0 || (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) || f.nSamplesPerSec == 0)
        return false;
    return f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 && f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

// Asks whether the configured device takes this format; the channel count and the rate must both
// be listed. The minimum and maximum rates of the configuration are not consulted here, they are
// just reported by GetCaps.
bool Opens(const WAVEFORMATEX& f)
{
    const Config& c = Global().config;
    return std::find(c.channelCounts.begin(), c.channelCounts.end(), f.nChannels) != c.channelCounts.end() &&
           std::find(c.sampleRates.begin(), c.sampleRates.end(), f.nSamplesPerSec) != c.sampleRates.end();
}

// Gives the speaker mask for the WAV sink when the format brought none. Counts without a usual
// layout get one bit a channel from the lowest up: 3 channels give 7. From 32 on the shift would
// be undefined, so all bits are set.
uint32_t DefaultMask(uint32_t channels)
{
    switch (channels) {
    case 1: return KSAUDIO_SPEAKER_MONO;
    case 2: return KSAUDIO_SPEAKER_STEREO;
    case 4: return KSAUDIO_SPEAKER_QUAD;
    case 6: return KSAUDIO_SPEAKER_5POINT1;
    default: return channels >= 32 ? 0xFFFFFFFFu : (1u << channels) - 1;
    }
}

// A primary buffer holds just a format; a secondary one owns a ring of whole frames. mPlayed is a
// running total of frames that does not wrap with the ring: its remainder by mFrames is the
// cursor, and elapsed time and the end of a pass are measured against it.
class cSoundBuffer final : public IDirectSoundBuffer
{
public:
    cSoundBuffer(bool primary, const WAVEFORMATEX* format, uint32_t mask, uint32_t bytes)
        : mPrimary(primary), mMask(mask)
    {
        // Copies the base structure alone, so an extensible format's channel mask has to be kept
        // in mMask.
        if (format)
            mFormat = *format;
        if (!primary) {
            // The ring keeps this size for the buffer's whole life, so pointers given out by Lock
            // stay valid until the last Release.
            mRing.assign(bytes, 0);
            mFrames = bytes / mFormat.nBlockAlign;
            mFresh.assign(mFrames, 0);
        }
        Global().buffers.push_back(this);
    }

    uint32_t AddRef() override
    {
        std::lock_guard guard(Global().lock);
        Log("Buffer.AddRef", {Ptr(this)});
        return ++mRefs;
    }

    uint32_t Release() override
    {
        std::lock_guard guard(Global().lock);
        Log("Buffer.Release", {Ptr(this)});
        if (--mRefs != 0)
            return mRefs;
        // Catches up first, so that the frames due until now still reach the WAV file before it is
        // closed.
        Advance();
        CloseSink();
        auto& list = Global().buffers;
        // Leaves the list before the deletion: ReadBuffer, WaitForFramesPlayed and MixCard find
        // buffers through it.
        list.erase(std::find(list.begin(), list.end(), this));
        delete this;
        return 0;
    }

    HRESULT GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) override
    {
        std::lock_guard guard(Global().lock);
        Log("GetCurrentPosition", {Ptr(this)});
        HRESULT hr;
        if (ScriptedFailure("GetCurrentPosition", &hr))
            return hr;
        if (mPrimary)
            return DSERR_INVALIDCALL;
        // The clock does not move the cursor by itself; each query brings it up to date first.
        Advance();
        if (playCursor)
            *playCursor = PlayFrame() * mFormat.nBlockAlign;
        if (writeCursor)
            *writeCursor = WriteFrame() * mFormat.nBlockAlign;
        return DS_OK;
    }

    HRESULT GetStatus(uint32_t* status) override
    {
        std::lock_guard guard(Global().lock);
        if (!status)
            return DSERR_INVALIDPARAM;
        // Also notices here that a buffer which does not loop has meanwhile run to its end, and so
        // reports it as stopped.
        Advance();
        *status = (mPlaying ? DSBSTATUS_PLAYING : 0) | (mPlaying && mLooping ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }

    HRESULT Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2, uint32_t* bytes2,
                 uint32_t flags) override
    {
        std::lock_guard guard(Global().lock);
        Log("Lock", {Ptr(this), offset, bytes, flags});
        HRESULT hr;
        if (ScriptedFailure("Lock", &hr))
            return hr;
        // One lock at a time: a second one is refused until Unlock succeeds.
        if (mPrimary || mLocked || !region1 || !bytes1)
            return DSERR_INVALIDCALL;
        Advance();
        const uint32_t size = uint32_t(mRing.size());
        // The offset passed in is ignored with this flag. The write cursor was brought up to date
        // by the Advance above.
        if (flags & DSBLOCK_FROMWRITECURSOR)
            offset = WriteFrame() * mFormat.nBlockAlign;
        if (flags & DSBLOCK_ENTIREBUFFER)
            bytes = size;
        if (offset >= size || bytes == 0 || bytes > size)
            return DSERR_INVALIDPARAM;
        // The part up to the ring's end; the rest wraps to the start. In a ring of 1000 bytes, 300
        // bytes at offset 900 give a first region of 100 and a second of 200 at the ring's base.
        const uint32_t first = std::min(bytes, size - offset);
        *region1 = mRing.data() + offset;
        *bytes1 = first;
        if (region2)
            *region2 = first < bytes ? mRing.data() : nullptr;
        if (bytes2)
            *bytes2 = first < bytes ? bytes - first : 0;
        // A lock that wraps needs room for both answers of the second part. It is refused before
        // mLocked is set, so no Unlock is owed.
        if (first < bytes && (!region2 || !bytes2))
            return DSERR_INVALIDPARAM;
        mLocked = true;
        mLockOffset = offset;
        mLockBytes = bytes;
        return DS_OK;
    }

    HRESULT Unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) override
    {
        std::lock_guard guard(Global().lock);
        Log("Unlock", {Ptr(this), bytes1, bytes2});
        HRESULT hr;
        if (ScriptedFailure("Unlock", &hr))
            return hr;
        if (!mLocked)
            return DSERR_INVALIDCALL;
        const uint32_t size = uint32_t(mRing.size());
        const uint32_t first = std::min(mLockBytes, size - mLockOffset);
        // The regions must be the ones Lock gave, though fewer bytes than locked may be handed
        // back. On a mismatch the lock stays in force and the caller can try again.
        if (region1 != mRing.data() + mLockOffset || bytes1 > first ||
            (region2 && (region2 != mRing.data() || bytes2 > mLockBytes - first)))
            return DSERR_INVALIDPARAM;
        // Has to run before the marks are set. The other way round, frames that passed during the
        // lock would count as written in time and their underrun would be lost.
        Advance(); // frames the device passed while the lock was held
        MarkFresh(mLockOffset, bytes1);
        if (region2)
            MarkFresh(0, bytes2);
        mLocked = false;
        return DS_OK;
    }

    HRESULT Play(uint32_t reserved, uint32_t priority, uint32_t flags) override
    {
        // A unique_lock, because PlayOnCard lets go of it while the device opens.
        std::unique_lock guard(Global().lock);
        Log("Play", {Ptr(this), reserved, priority, flags});
        HRESULT hr;
        if (ScriptedFailure("Play", &hr))
            return hr;
        if (mPrimary)
            return DS_OK;
        Advance();
        // Takes effect on a buffer that is already playing too; the position and start values are
        // then left as they are.
        mLooping = (flags & DSBPLAY_LOOPING) != 0;
        if (!mPlaying) {
            mPlaying = true;
            // The pair of clock value and frame total from which Advance measures. Starting at
            // mPlayed makes Play resume where Stop left the cursor.
            mStartCounter = Zo::Time::Clock().PerformanceCounter();
            mStartFrames = mPlayed;
            OpenSink();
            if (Global().cardRunning && mFrames)
                PlayOnCard(guard);
        }
        return DS_OK;
    }

    HRESULT Stop() override
    {
        std::lock_guard guard(Global().lock);
        Log("Stop", {Ptr(this)});
        HRESULT hr;
        if (ScriptedFailure("Stop", &hr))
            return hr;
        // Moves the cursor to the moment of the stop; once mPlaying is false, Advance does
        // nothing.
        Advance();
        mPlaying = false;
        mOnCard = false;
        CloseSink();
        return DS_OK;
    }

    HRESULT SetFormat(const WAVEFORMATEX* format) override
    {
        std::lock_guard guard(Global().lock);
        Log("SetFormat", {Ptr(this), format ? format->nChannels : 0u, format ? format->nSamplesPerSec : 0u,
                          format ? format->wFormatTag : 0u});
        HRESULT hr;
        if (ScriptedFailure("SetFormat", &hr))
            return hr;
        if (!mPrimary)
            return DSERR_INVALIDCALL;
        uint32_t mask;
        if (!format || !ValidPcm(*format, &mask))
            return DSERR_BADFORMAT;
        if (!Opens(*format))
            return DSERR_BADFORMAT;
        mFormat = *format;
        mMask = mask;
        // Kept globally because PlayOnCard opens the card at the primary buffer's format,
        // whichever buffer is started.
        Global().primaryFormat = *format;
        Global().primaryFormatSet = true;
        return DS_OK;
    }

    void Read(BufferState* s)
    {
        Advance();
        s->format = mFormat;
        s->channelMask = mMask;
        s->bytes = uint32_t(mRing.size());
        s->playing = mPlaying;
        s->looping = mLooping;
        // A primary buffer has no ring, so its cursors are given as 0.
        s->playCursor = mPrimary ? 0 : PlayFrame() * mFormat.nBlockAlign;
        s->writeCursor = mPrimary ? 0 : WriteFrame() * mFormat.nBlockAlign;
        s->framesPlayed = mPlayed;
        s->underruns = mUnderruns;
        s->ring = mRing;
    }

    bool IsPrimary() const { return mPrimary; }

    uint64_t FramesPlayed()
    {
        Advance();
        return mPlayed;
    }

    // The card takes this buffer's frames into the mix (accumulators of frames x channels),
    // stepping its frames to the card's rate.
    void MixInto(int32_t* mix, uint32_t frames, uint32_t channels, uint32_t rate)
    {
        // Buffers still driven by the clock are skipped, otherwise their cursor would be moved
        // from two sides.
        if (!mOnCard || !mPlaying || !mFrames)
            return;
        // Source frames per card frame. A 24000 Hz buffer on a 48000 Hz card steps 0.5, so each
        // frame is used twice; no values in between are computed.
        const double step = double(mFormat.nSamplesPerSec) / double(rate);
        const uint32_t sourceChannels = mFormat.nChannels;
        const uint32_t align = mFormat.nBlockAlign;
        // mPlaying is tested for each frame, since Consume ends a buffer that does not loop in the
        // middle of a block.
        for (uint32_t i = 0; i < frames && mPlaying; ++i) {
            const uint8_t* frame = mRing.data() + size_t(mPlayed % mFrames) * align;
            for (uint32_t c = 0; c < channels; ++c) {
                // Mono goes to every output channel; otherwise channels are matched by number.
                // Output channels the source lacks get nothing from it, and source channels beyond
                // the card's count are not heard.
                const uint32_t from = sourceChannels == 1 ? 0 : c;
                if (from >= sourceChannels)
                    continue;
                int32_t sample;
                if (mFormat.wBitsPerSample == 8) {
                    // 8 bit samples are unsigned with silence at 128, so 0 becomes -32768 and 255
                    // becomes 32512.
                    sample = (int32_t(frame[from]) - 128) * 256;
                } else {
                    int16_t value;
                    std::memcpy(&value, frame + from * 2, sizeof value);
                    sample = value;
                }
                mix[size_t(i) * channels + c] += sample;
            }
            // The fraction stays in the phase and whole frames go through Consume. With a step of
            // 0.5 the phase goes to 0.5, then to 1.0, and on that second round one frame is
            // consumed and the phase is back at 0.
            mCardPhase += step;
            const double whole = std::floor(mCardPhase);
            mCardPhase -= whole;
            if (whole > 0)
                Consume(mPlayed + uint64_t(whole));
        }
    }

    // Back to the clock from where the card left it.
    void LeaveCard()
    {
        if (!mOnCard)
            return;
        mOnCard = false;
        // Starts the clock count afresh from now. The old start value dates from Play, and using
        // it would add the time the card has already played.
        mStartCounter = Zo::Time::Clock().PerformanceCounter();
        mStartFrames = mPlayed;
    }

private:
    // Private, so that an object ends through Release, which also closes the sink and leaves the
    // list.
    ~cSoundBuffer() override = default;

    uint32_t PlayFrame() const { return mFrames ? uint32_t(mPlayed % mFrames) : 0; }

    uint32_t WriteFrame() const
    {
        // A stopped buffer has no gap: both cursors stand at the same frame.
        if (!mPlaying || !mFrames)
            return PlayFrame();
        // At 44100 Hz a gap of 10 ms is 441 frames. A negative setting counts as 0.
        const double gap = std::round(Global().config.writeGapMilliseconds * mFormat.nSamplesPerSec / 1000.0);
        return uint32_t((mPlayed + uint64_t(std::max(gap, 0.0))) % mFrames);
    }

    // Opens the card at the primary buffer's format (this buffer's before there is one); the
    // card then moves the play cursor. The lock is let go while the device opens, since the
    // device's thread takes it to mix.
    void PlayOnCard(std::unique_lock<std::recursive_mutex>& guard)
    {
        State& g = Global();
        const WAVEFORMATEX& format = g.primaryFormatSet ? g.primaryFormat : mFormat;
        // Copied while the lock is held, since the format may change once it is let go.
        const uint32_t channels = format.nChannels;
        const uint32_t rate = format.nSamplesPerSec;
        std::string error;
        // The lock is recursive, so this frees it just when the thread holds it once; do not call
        // this from code that has taken it a second time.
        guard.unlock();
        bool opened;
        {
            std::lock_guard open(g.deviceLock);
            opened = g.device.IsOpenAt(channels, rate) || g.device.Open(channels, rate, &MixCard, &error);
        }
        guard.lock();
        if (!opened) {
            // Later Plays then skip the card. This buffer was not yet on it and goes on by the
            // clock from the start values that Play set.
            g.cardRunning = false;
            LogLine("sound card: the device does not open at " + std::to_string(channels) + " channels, " +
                    std::to_string(rate) + " Hz (" + error + "); the clock-driven ring plays instead");
            return;
        }
        if (!mPlaying)
            return; // stopped while the device opened
        mOnCard = true;
        mCardPhase = 0.0;
    }

    // Moves the play cursor to the clock's present time (on the card, the card moves it).
    void Advance()
    {
        if (!mPlaying || !mFrames || mOnCard)
            return;
        auto& clock = Zo::Time::Clock();
        const uint64_t ticks = clock.PerformanceCounter() - mStartCounter;
        const uint64_t frequency = std::max<uint64_t>(clock.PerformanceFrequency(), 1);
        // Computed from the start each time and not added up from poll to poll, so rounding does
        // not build up. 100000 ticks at 10000000 a second and 44100 Hz make 441 frames. The
        // 128-bit product keeps a long run from overflowing.
        Consume(mStartFrames + uint64_t((unsigned __int128)ticks * mFormat.nSamplesPerSec / frequency));
    }

    // Moves the play cursor on to target: every frame it passes goes to the sink, and a frame
    // not written since the cursor last passed it is an underrun. A buffer not looping stops
    // at its end.
    void Consume(uint64_t target)
    {
        if (!mLooping) {
            // The end of the pass that playback started in: with a ring of 100 frames, a start at
            // 30 ends at 100. A later Play from 100 ends at 200, a full pass from the ring's
            // beginning.
            const uint64_t end = (mStartFrames / mFrames + 1) * mFrames;
            if (target >= end) {
                target = end;
                // Set before the loop, but acted on after it, so the last frames still reach the
                // sink before it closes.
                mPlaying = false;
            }
        }
        const uint32_t align = mFormat.nBlockAlign;
        while (mPlayed < target) {
            const uint32_t at = uint32_t(mPlayed % mFrames);
            // Cut at the ring's end, so each run is one stretch of memory: 30 frames from position
            // 90 of 100 become runs of 10 and 20.
            const uint32_t run = uint32_t(std::min<uint64_t>(target - mPlayed, mFrames - at));
            for (uint32_t i = at; i < at + run; ++i) {
                if (!mFresh[i]) {
                    // A row of stale frames counts once; the next underrun needs a fresh frame in
                    // between. A fresh, two stale, a fresh and a stale frame give 2.
                    if (!mStarved)
                        ++mUnderruns;
                    mStarved = true;
                } else {
                    mStarved = false;
                }
                // Used up by passing. If a poll comes more than a ring's length late, the second
                // time round finds the marks cleared and counts an underrun.
                mFresh[i] = 0;
            }
            if (Global().sinkOwner == this)
                Global().sink.Append(mRing.data() + size_t(at) * align, size_t(run) * align);
            mPlayed += run;
        }
        if (!mPlaying) {
            mOnCard = false;
            CloseSink();
        }
    }

    // Marks whole frames as written: with 4 bytes a frame, 16 bytes at offset 8 mark frames 2 to
    // 5.
    void MarkFresh(uint32_t offsetBytes, uint32_t bytes)
    {
        const uint32_t align = mFormat.nBlockAlign;
        const uint32_t begin = offsetBytes / align;
        const uint32_t end = std::min<uint32_t>((offsetBytes + bytes) / align, mFrames);
        std::fill(mFresh.begin() + begin, mFresh.begin() + end, 1);
    }

    void OpenSink()
    {
        State& g = Global();
        // The first buffer to play takes the sink and others play without being recorded. Once the
        // owner stops, ends or is released, the next buffer started from standstill can take it.
        if (g.sinkOwner)
            return;
        std::string path = g.config.wavPath;
        if (path.empty()) {
            const char* env = std::getenv("QM_DSOUND_WAV");
            path = env ? env : "";
        }
        if (path.empty())
            return;
        const uint32_t mask = mMask ? mMask : DefaultMask(mFormat.nChannels);
        // If the file does not open there is no owner, and the next such start tries again.
        if (g.sink.Open(path, mFormat.nChannels, mFormat.nSamplesPerSec, mFormat.wBitsPerSample, mask))
            g.sinkOwner = this;
    }

    void CloseSink()
    {
        State& g = Global();
        // Called by any buffer that stops, so it must leave another buffer's recording alone.
        if (g.sinkOwner != this)
            return;
        g.sink.Close();
        g.sinkOwner = nullptr;
    }

    bool mPrimary;
    WAVEFORMATEX mFormat{};
    uint32_t mMask = 0;
    uint32_t mRefs = 1;
    std::vector<uint8_t> mRing;
    std::vector<uint8_t> mFresh; // per frame: written since the play cursor last passed it
    uint32_t mFrames = 0;
    bool mPlaying = false;
    bool mLooping = false;
    bool mLocked = false;
    bool mStarved = false;
    uint32_t mLockOffset = 0;
    uint32_t mLockBytes = 0;
    uint64_t mStartCounter = 0;
    uint64_t mStartFrames = 0;
    uint64_t mPlayed = 0;
    uint32_t mUnderruns = 0;
    bool mOnCard = false;     // the sound card moves the play cursor
    double mCardPhase = 0.0;  // the part of a frame the card has stepped past
};

// Runs on the device's thread and fills the whole block, with silence where no buffer plays. While
// the card is not marked as running, as during the trial open in StartSoundCard, the rings are not
// touched.
void MixCard(int16_t* out, uint32_t frames, uint32_t channels, uint32_t rate)
{
    // Kept from block to block, so a block of the usual size needs no new memory. The sums are 32
    // bits wide, and several loud buffers can pass the 16 bit range before the clamp below.
    thread_local std::vector<int32_t> mix;
    mix.assign(size_t(frames) * channels, 0);
    {
        std::lock_guard guard(Global().lock);
        if (Global().cardRunning) {
            for (cSoundBuffer* buffer : Global().buffers)
                buffer->MixInto(mix.data(), frames, channels, rate);
        }
    }
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = int16_t(std::clamp<int32_t>(mix[i], -32768, 32767));
    // Outside the lock, so a woken waiter can take it at once. The changed cursors were already
    // stored under it.
    Global().played.notify_all();
}

// The device object. Buffers hold no reference to it, so they live on when it is released first.
class cDirectSound final : public IDirectSound
{
public:
    cDirectSound() { ++Global().devices; }

    uint32_t AddRef() override
    {
        std::lock_guard guard(Global().lock);
        return ++mRefs;
    }

    uint32_t Release() override
    {
        std::lock_guard guard(Global().lock);
        Log("DirectSound.Release", {Ptr(this)});
        if (--mRefs != 0)
            return mRefs;
        --Global().devices;
        delete this;
        return 0;
    }

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) override
    {
        std::lock_guard guard(Global().lock);
        Log("CreateSoundBuffer", {desc ? desc->dwFlags : 0u, desc ? desc->dwBufferBytes : 0u});
        HRESULT hr;
        if (ScriptedFailure("CreateSoundBuffer", &hr))
            return hr;
        // The caller has to fill in dwSize, which is compared with this structure's exact size.
        if (!desc || !buffer || outer || desc->dwSize != sizeof(DSBUFFERDESC))
            return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        // The level stays 0 until SetCooperativeLevel succeeds, so that call must come before the
        // first buffer.
        if (mLevel == 0)
            return DSERR_INVALIDCALL;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat)
                return DSERR_INVALIDPARAM;
            // The format until SetFormat is called: 2 channels of 16 bits make 4 bytes a frame,
            // and 22050 * 4 = 88200 bytes a second.
            WAVEFORMATEX base{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
            *buffer = new cSoundBuffer(true, &base, 0, 0);
            return DS_OK;
        }
        uint32_t mask;
        if (!desc->lpwfxFormat || !ValidPcm(*desc->lpwfxFormat, &mask))
            return DSERR_BADFORMAT;
        const WAVEFORMATEX& f = *desc->lpwfxFormat;
        // A size that is no multiple of the frame would split a frame at the ring's end. Consume
        // and MixInto count on whole frames.
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
            desc->dwBufferBytes % f.nBlockAlign != 0)
            return DSERR_INVALIDPARAM;
        if (!Opens(f))
            return DSERR_BADFORMAT;
        *buffer = new cSoundBuffer(false, &f, mask, desc->dwBufferBytes);
        return DS_OK;
    }

    HRESULT GetCaps(DSCAPS* caps) override
    {
        std::lock_guard guard(Global().lock);
        Log("GetCaps", {caps ? caps->dwSize : 0u});
        HRESULT hr;
        if (ScriptedFailure("GetCaps", &hr))
            return hr;
        // Checked before the structure is cleared, because the clearing writes that many bytes to
        // the caller's memory.
        if (!caps || caps->dwSize != sizeof(DSCAPS))
            return DSERR_INVALIDPARAM;
        std::memset(caps, 0, sizeof *caps);
        caps->dwSize = sizeof(DSCAPS);
        caps->dwMinSecondarySampleRate = Global().config.minSecondaryRate;
        caps->dwMaxSecondarySampleRate = Global().config.maxSecondaryRate;
        caps->dwPrimaryBuffers = 1;
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, uint32_t level) override
    {
        std::lock_guard guard(Global().lock);
        Log("SetCooperativeLevel", {Ptr(window), level});
        HRESULT hr;
        if (ScriptedFailure("SetCooperativeLevel", &hr))
            return hr;
        // The accepted levels form one range, and 0 lies below it, so a successful call leaves
        // mLevel nonzero.
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
            return DSERR_INVALIDPARAM;
        mLevel = level;
        return DS_OK;
    }

private:
    ~cDirectSound() override = default;
    uint32_t mRefs = 1;
    uint32_t mLevel = 0;
};

} // namespace

bool StartSoundCard(std::string* error)
{
    if (SoundCardRunning())
        return true;
    // Has to be set before SDL starts; it keeps SDL from taking over the program's interrupt and
    // termination signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::string reason;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
    } else {
        // A device must open; the first Play opens it again at the engine's format.
        std::string openError;
        std::unique_lock open(Global().deviceLock);
        if (Global().device.Open(2, 48000, &MixCard, &openError)) {
            Global().device.Close();
            // Let go before lock is taken, to keep the rule that the two are not held together.
            open.unlock();
            std::lock_guard guard(Global().lock);
            Global().cardRunning = true;
            return true;
        }
        open.unlock();
        reason = openError;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (error)
        *error = reason;
    LogLine("sound card: none (" + reason + "); the clock-driven ring plays instead");
    return false;
}

void StopSoundCard()
{
    {
        std::lock_guard guard(Global().lock);
        if (!Global().cardRunning)
            return;
        // Under one hold of the lock the card is marked as gone and its buffers return to the
        // clock, so none is left without something that moves its cursor.
        Global().cardRunning = false;
        for (cSoundBuffer* buffer : Global().buffers)
            buffer->LeaveCard();
    }
    {
        // Done without lock, because MixCard on the device's thread may be waiting for it and has
        // to be able to finish.
        std::lock_guard open(Global().deviceLock);
        Global().device.Close();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundCardRunning()
{
    std::lock_guard guard(Global().lock);
    return Global().cardRunning;
}

std::string SoundCardDriver()
{
    // SDL may give no name, which is answered like a card that is not running, with an empty
    // string.
    const char* name = SoundCardRunning() ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

void SetLogSink(LogSink sink)
{
    std::lock_guard guard(Global().lock);
    Global().logSink = sink;
}

bool WaitForFramesPlayed(IDirectSoundBuffer* buffer, uint64_t frames, uint32_t timeoutMilliseconds)
{
    std::unique_lock guard(Global().lock);
    // Looks the buffer up on every test, as it may be released during the wait; it then counts as
    // not reached. The test runs on entry, when MixCard has taken a block, and once more at the
    // timeout, and on the clock it brings the cursor up to date itself.
    auto reached = [&] {
        auto& list = Global().buffers;
        auto it = std::find(list.begin(), list.end(), buffer);
        return it != list.end() && (*it)->FramesPlayed() >= frames;
    };
    return Global().played.wait_for(guard, std::chrono::milliseconds(timeoutMilliseconds), reached);
}

Config& GetConfig() { return Global().config; }

void ResetConfig()
{
    std::lock_guard guard(Global().lock);
    Global().config = Config{};
    // Without a primary format the next Play on the card uses its own buffer's. Live objects, the
    // log sink and a running card are left as they are.
    Global().primaryFormatSet = false;
    Global().failures.clear();
    Global().log.clear();
}

void FailNth(const std::string& name, uint32_t n, HRESULT hr)
{
    std::lock_guard guard(Global().lock);
    // A count of 0 is ignored; the countdown is unsigned and would wrap on its first decrement
    // instead of firing.
    if (n > 0)
        Global().failures.push_back({name, n, hr});
}

void ClearFailures()
{
    std::lock_guard guard(Global().lock);
    Global().failures.clear();
}

std::vector<Call> CallLog()
{
    std::lock_guard guard(Global().lock);
    return Global().log;
}

void ClearCallLog()
{
    std::lock_guard guard(Global().lock);
    Global().log.clear();
}

size_t CountCalls(const std::string& name)
{
    std::lock_guard guard(Global().lock);
    return size_t(std::count_if(Global().log.begin(), Global().log.end(),
                                [&](const Call& c) { return c.name == name; }));
}

bool ReadBuffer(IDirectSoundBuffer* buffer, BufferState* state)
{
    std::lock_guard guard(Global().lock);
    auto& list = Global().buffers;
    // The pointer is just compared with the live buffers and not followed, so one that was already
    // released gives false.
    auto it = std::find(list.begin(), list.end(), buffer);
    if (it == list.end() || !state)
        return false;
    (*it)->Read(state);
    return true;
}

// The pointers carry no added reference, so they hold good just as long as their owners keep the
// buffers.
std::vector<IDirectSoundBuffer*> SecondaryBuffers()
{
    std::lock_guard guard(Global().lock);
    std::vector<IDirectSoundBuffer*> out;
    for (cSoundBuffer* b : Global().buffers)
        if (!b->IsPrimary())
            out.push_back(b);
    return out;
}

size_t LiveObjects()
{
    std::lock_guard guard(Global().lock);
    return Global().buffers.size() + Global().devices;
}

} // namespace compat::dsound

using namespace compat::dsound;

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** directSound, void* outer)
{
    std::lock_guard guard(Global().lock);
    Log("DirectSoundCreate", {Ptr(device)});
    HRESULT hr;
    if (ScriptedFailure("DirectSoundCreate", &hr))
        return hr;
    if (!directSound || outer)
        return DSERR_INVALIDPARAM;
    *directSound = nullptr;
    // Comes after the output is cleared, so a caller without a driver gets null along with the
    // error.
    if (!Global().config.devicePresent)
        return DSERR_NODRIVER;
    *directSound = new cDirectSound;
    return DS_OK;
}

