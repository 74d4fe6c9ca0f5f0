#pragma once
// Dac: the plug-in that takes the mixed output to the loudspeakers. Creating it probes the
// DirectSound device and starts the one mixing thread, "TZAudioCore Dac", which runs the
// System's commands every 20 ms and, in realtime mode, renders 256-frame blocks through
// the block renderer into a looping half-second ring a target latency ahead of the
// device's write cursor. In offline mode the client renders block by block through
// EVENT_OFFLINEMIXFRAME. The state, channel count and supported modes and rates are
// engine-wide: one Dac runs at a time.

#include "audio/middleware/core/PlugIn.h"

#include <cstdint>

class IDirectSound;
class IDirectSoundBuffer;

namespace tz::audio::core {

class BlockRenderer;
class MixingLoop;

class Dac final : public PlugIn
{
public:
    enum Mode : int32_t
    {
        kModeMono = 0,
        kModeStereo = 1,
        kModeQuad = 2,
        kMode5Point1 = 3,
        kMode7Point1 = 4,
        kModeProLogic2 = 5,
    };
    enum StartMode : int32_t
    {
        kStartRealtime = 0,
        kStartOffline = 1,
    };
    enum Event : uint32_t
    {
        kEventEnumerateMode = 0,
        kEventSetMode = 1,
        kEventSetSampleRate = 2,
        kEventStart = 3, // deprecated: realtime start
        kEventStart2 = 4,
        kEventStop = 5,
        kEventOfflineMixFrame = 6,
    };
    enum Attribute : uint32_t
    {
        kAttributeMode = 0,
        kAttributeSampleRate = 1,
        kAttributeLatency = 2,
    };
    enum State : int32_t
    {
        kStopped = 0,
        kRealtime = 1,
        kOffline = 2,
    };

    struct EnumerateModeParams
    {
        float mode;
        float isSupported;     // out: 0.0 or 1.0
        const char* pModeName; // out
    };
    struct SetModeParams
    {
        float mode;
    };
    struct SetSampleRateParams
    {
        float sampleRate;
    };
    struct Start2Params
    {
        float startMode;
    };

    static constexpr uint32_t kBlockFrames = 256;
    static constexpr int32_t kStartUpPasses = 5;
    static constexpr uint32_t kPassMilliseconds = 20;
    static constexpr uint32_t kFadeFrames = 128;
    static constexpr uint32_t kMaxChannels = 8;

    explicit Dac(const PlugInHeader& header);
    bool Init(const void* parameters);
    // Stops, ends the mixing loop and frees the renderer: on the mixing thread the loop frees
    // it when it ends; from another thread this waits for the loop to end.
    void Release() override;
    // Events 1 to 5 are queued as commands; 0 and 6 act at once.
    void HandleEvent(uint32_t eventIndex, void* parameters) override;

    // Start in startMode and wait until the command has run; true at once when running so.
    bool StartAndWait(int32_t startMode);
    void StopAndWait();

    static PlugInDescriptor& Descriptor();
    static void SetUpType();

    // Engine-wide state.
    static int32_t GetState();
    static bool IsRunning();
    static uint8_t GetOutputChannels();
    static uint32_t GetSupportedModes(int32_t* modes);  // up to 4
    static uint32_t GetSupportedRates(float* rates);    // up to 5, ascending
    static uint32_t ChannelsOfMode(int32_t mode);
    // Waits for a mixing thread whose loop has ended; nothing when none is left.
    static void JoinMixingThread();
    static bool HasMixingThread();

    // Read-back for tools and tests.
    float GetTargetLatency() const { return mTargetLatency; }
    int32_t GetRingFrames() const { return mRingFrames; }
    int32_t GetWritePosition() const { return mWritePosition; }
    int32_t GetCountdown() const { return mCountdown; }
    bool IsWithoutDevice() const { return mNoDevice; }
    double GetNoDeviceFrames() const { return mNoDeviceFrames; }
    IDirectSoundBuffer* GetRingBuffer() const { return mpRing; }
    BlockRenderer* GetRenderer() const { return mpRenderer; }

private:
    friend class MixingLoop;

    static uint32_t SetModeCommand(void* record);
    static uint32_t SetSampleRateCommand(void* record);
    static uint32_t StartCommand(void* record);
    static uint32_t Start2Command(void* record);
    static uint32_t StopCommand(void* record);

    void Probe();
    bool OpenDevice(uint32_t channels, uint32_t rate);
    void CloseBuffers();
    void CloseDevice();
    void OpenRealtime();
    void Start(int32_t startMode);
    void Stop();
    void Restart();
    void OfflineMixFrame();
    int32_t FramesToRender();
    // Renders (or, during the start-up countdown, skips) one block and writes it.
    void MixBlock();
    void WriteBlock(bool silent);
    void ControlLatency(int32_t startWritePosition);
    void WaitForLoopEnd();

    AttributeSlot mAttributes[3];
    BlockRenderer* mpRenderer = nullptr;
    IDirectSound* mpDirectSound = nullptr;
    IDirectSoundBuffer* mpPrimary = nullptr;
    IDirectSoundBuffer* mpRing = nullptr;
    float mTargetLatency = 45.0f;  // ms
    float mSmallestMargin = 1000.0f; // ms
    int32_t mWritePosition = 0;    // frames
    int32_t mRingFrames = 0;
    int32_t mHalfRing = 0;
    int32_t mCountdown = 0;
    double mEarliestRaise = 0.0;
    uint32_t mPassTime = 0;
    uint32_t mPreviousPassTime = 0;
    double mNextEvaluation = 0.0;
    uint8_t mBytesPerFrame = 0;
    double mNoDeviceFrames = 0.0;
    uint32_t mNoDeviceStart = 0;
    bool mNoDevice = false;
    bool mOwnsEngine = false;
    float mStaging[kBlockFrames * kMaxChannels];
    int16_t mSamples[kBlockFrames * kMaxChannels];
};

// One pass of the mixing thread's loop at a time. The mixing thread runs Begin, then Pass
// and sleeps for the wait it returns until Pass returns kEnded, then End; a test or a tool
// drives the same passes on its own thread when the System starts no mixing thread.
class MixingLoop
{
public:
    static constexpr int32_t kEnded = -1;

    explicit MixingLoop(Dac* dac);
    // Raises the timer resolution, notes the deadline and takes the mixer lock unless offline.
    void Begin();
    // Milliseconds to sleep before the next pass, or kEnded once the Dac was released.
    int32_t Pass();
    // Frees a renderer the Dac handed over, restores the timer and releases the mixer lock.
    void End();

private:
    void TakeMixer();

    Dac* mpDac;
    System* mpSystem;
    uint32_t mDeadline = 0;
    int32_t mLastState = 0;
    bool mHoldsMixer = false;
    bool mEnded = false;
};

} // namespace tz::audio::core
