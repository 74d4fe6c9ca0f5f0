/*
 * Renders the mix in blocks and copies them into a looping DirectSound ring, or renders one block
 * per call in offline mode. Events for mode, rate, start and stop become command records, and
 * their handlers run where the command buffer is executed: in a pass of the mixing loop or in
 * OfflineMixFrame. In realtime a pass asks FramesToRender how far the ring lags, lets MixBlock
 * render and write that much, then ControlLatency tunes the distance to keep. Init, Release and
 * the loop share gEngine, whose running flag ends the loop when cleared. A command may release the
 * Dac, so the flag is checked after the commands and before the instance is touched again.
 */
#include "audio/middleware/core/Dac.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/FoldChannels.h"
#include "audio/middleware/core/LoadMeter.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"

#include "compat/dsound/dsound.h"
#include "compat/win32/mmsystem.h"
#include "compat/win32/windows.h"
#include "Core/AxlKernel/thread/Thread.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>

namespace tz::audio::core {

namespace {

// The engine-wide state of the one Dac. Game threads read the state and the flags while
// the mixing thread writes them.
struct Engine
{
    std::atomic<int32_t> state{Dac::kStopped};
    std::atomic<bool> running{false};
    std::atomic<uint8_t> channels{2};
    std::atomic<bool> fadeIn{false};
    // Filled by Probe before modeCount is stored with release order; a reader that loads the count
    // first, with acquire order, sees the entries it covers. The rates below follow the same rule.
    int32_t modes[4] = {};
    std::atomic<uint32_t> modeCount{0};
    float rates[5] = {};
    std::atomic<uint32_t> rateCount{0};
    // Can outlive the Dac that began it: a release on the mixing thread leaves it here, and
    // JoinMixingThread collects it later.
    std::optional<Zo::Thread::Thread> thread;
    // A renderer the Dac handed to the loop because it was released on the mixing thread.
    BlockRenderer* rendererToFree = nullptr;
};

Engine gEngine;
// Set once at the start of MixingThreadMain. Release and JoinMixingThread read it so that the
// thread does not wait for its own end.
thread_local bool tOnMixingThread = false;

// Indexed by mode number, so the order must match kModeValues and the counts in ChannelsOfMode.
constexpr const char* kModeNames[] = {"Mono", "Stereo", "Quad", "5.1", "7.1", "Dolby Pro Logic II"};
// Must stay ascending: Probe keeps this order in gEngine.rates, and SetSampleRateCommand takes the
// first rate that is high enough and the last entry as the highest.
constexpr float kProbeRates[] = {22050.0f, 24000.0f, 32000.0f, 44100.0f, 48000.0f};

uint32_t SpeakerMask(uint32_t channels)
{
    switch (channels) {
    case 1: return KSAUDIO_SPEAKER_MONO;
    case 2: return KSAUDIO_SPEAKER_STEREO;
    case 4: return KSAUDIO_SPEAKER_QUAD;
    default: return KSAUDIO_SPEAKER_5POINT1;
    }
}

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(Dac); }

// The Dac pulls; it is not pulled.
int32_t Process(PlugIn*, BlockRenderer&, bool) { return 1; }

// Runs passes until one returns kEnded, sleeping for the milliseconds the pass asked for. End is
// reached on that path too, so the timer period, the mixer lock and a leftover renderer are dealt
// with before the thread returns.
uint32_t MixingThreadMain(void* context)
{
    tOnMixingThread = true;
    MixingLoop loop(static_cast<Dac*>(context));
    loop.Begin();
    for (;;) {
        const int32_t wait = loop.Pass();
        if (wait == MixingLoop::kEnded)
            break;
        Zo::Time::Sleep(uint32_t(wait));
    }
    loop.End();
    return 0;
}

// Descriptor tables.
const EnumerationValue kModeValues[] = {
    {"MODE_MONO", "Mono", "One channel.", 0},
    {"MODE_STEREO", "Stereo", "Two channels.", 1},
    {"MODE_QUAD", "Quad", "Four channels.", 2},
    {"MODE_5POINT1", "5.1", "Six channels.", 3},
    {"MODE_7POINT1", "7.1", "Eight channels; played as the best supported of the others.", 4},
    {"MODE_PROLOGIC2", "ProLogic2", "Matrix-encoded stereo; played as the best supported of the others.", 5},
};
const Enumeration kModeEnum = {"Mode", "Speaker layout of the output.", 6, kModeValues};
const EnumerationValue kStartModeValues[] = {
    {"STARTMODE_REALTIME", "Realtime", "The mixing thread plays to the device.", 0},
    {"STARTMODE_OFFLINE", "Offline", "The client renders block by block.", 1},
};
const Enumeration kStartModeEnum = {"StartMode", "How the Dac renders.", 2, kStartModeValues};

// Runs parallel to gFields, which SetUpType joins to it by index. The three attributes come first,
// then the event parameters in the order of kEvents: 3 for enumerate, 1 each for set mode, set
// rate and start, which makes 9 entries in both tables.
const FieldInfo kFieldInfos[] = {
    {"ATTRIBUTE_GETMODE", "Mode", "Current output mode.", "N/A", 3.0, 0.0, 5.0, &kModeEnum, 0},
    {"ATTRIBUTE_GETSAMPLERATE", "Sample Rate", "Current output sample rate.", "hz", 48000.0, 22050.0, 48000.0,
     nullptr, 0},
    {"ATTRIBUTE_GETLATENCY", "Latency", "Frames queued ahead of the device's play cursor, in seconds.", "seconds",
     0.0, 0.0, 1.0, nullptr, 0},
    {"mode", "Mode", "Mode to ask about.", "N/A", 1.0, 0.0, 5.0, &kModeEnum, 0},
    {"isSupported", "Is Supported", "1.0 when the device plays the mode.", "N/A", 0.0, 0.0, 1.0, nullptr, 0},
    {"pModeName", "Mode Name", "Name of the mode for the player.", "N/A", 0.0, 0.0, 0.0, nullptr, 0},
    {"mode", "Mode", "Requested output mode.", "N/A", 1.0, 0.0, 5.0, &kModeEnum, 0},
    {"sampleRate", "Sample Rate", "Requested output sample rate.", "hz", 48000.0, 22050.0, 48000.0, nullptr, 0},
    {"startMode", "Start Mode", "Realtime or offline.", "N/A", 0.0, 0.0, 1.0, &kStartModeEnum, 0},
};
PlugInFieldEntry gFields[] = {
    {kFieldOutput, kFieldEnumeration, 0.0, 5.0, nullptr, 0},
    {kFieldOutput, kFieldFloat, 22050.0, 48000.0, nullptr, 0},
    {kFieldOutput, kFieldFloat, 0.0, 1.0, nullptr, 0},
    {kFieldInput, kFieldEnumeration, 0.0, 5.0, nullptr, 0},
    {kFieldOutput, kFieldFloat, 0.0, 1.0, nullptr, 0},
    {kFieldOutput, kFieldText, 0.0, 0.0, nullptr, 0},
    {kFieldInput, kFieldEnumeration, 0.0, 5.0, nullptr, 0},
    {kFieldInput, kFieldFloat, 22050.0, 48000.0, nullptr, 0},
    {kFieldInput, kFieldEnumeration, 0.0, 1.0, nullptr, 0},
};
const EventTexts kEventTexts[] = {
    {"EVENT_ENUMERATEMODE", "EnumerateModeParams", "Enumerate Mode", "Tells whether a mode is supported and its name."},
    {"EVENT_SETMODE", "SetModeParams", "Set Mode", "Selects the best supported mode for the request."},
    {"EVENT_SETSAMPLERATE", "SetSampleRateParams", "Set Sample Rate", "Selects the nearest supported rate."},
    {"EVENT_START", nullptr, "Start", "Starts in realtime mode (deprecated)."},
    {"EVENT_START2", "Start2Params", "Start", "Starts in realtime or offline mode."},
    {"EVENT_STOP", nullptr, "Stop", "Stops the output."},
    {"EVENT_OFFLINEMIXFRAME", nullptr, "Offline Mix Frame", "Runs the commands and renders one block offline."},
};
const EventEntry kEvents[] = {{3, &kEventTexts[0]}, {1, &kEventTexts[1]}, {1, &kEventTexts[2]}, {0, &kEventTexts[3]},
                              {1, &kEventTexts[4]}, {0, &kEventTexts[5]}, {0, &kEventTexts[6]}};
const ChannelConfiguration kChannels[] = {{6, 0}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {
    "Output device: renders the mix into the sound card's ring on the mixing thread, or offline on request."};

} // namespace

PlugInDescriptor& Dac::Descriptor()
{
    static PlugInDescriptor descriptor = {"Dac",     &InstanceSize, &CreatePlugIn<Dac>, nullptr, &Process,
                                          kChannels, gFields,       kEvents,            nullptr, nullptr,
                                          FourCC("Dac0"), kPlugInProcessor, 0, 3, 7, {0, 0}, 0, 0};
    return descriptor;
}

// Both tables must have the same length and order, as entry i of one is tied to entry i of the
// other.
void Dac::SetUpType()
{
    for (size_t i = 0; i < std::size(gFields); ++i)
        gFields[i].mpInfo = &kFieldInfos[i];
    Descriptor().mpDocumentation = &kDocumentation;
}

int32_t Dac::GetState() { return gEngine.state.load(std::memory_order_acquire); }
bool Dac::IsRunning() { return gEngine.running.load(std::memory_order_acquire); }
uint8_t Dac::GetOutputChannels() { return gEngine.channels.load(std::memory_order_acquire); }

// The caller's array needs room for four modes. Passing null skips the copy and just returns the
// count, which is 0 until Probe has found something.
uint32_t Dac::GetSupportedModes(int32_t* modes)
{
    const uint32_t count = gEngine.modeCount.load(std::memory_order_acquire);
    if (modes)
        std::copy(gEngine.modes, gEngine.modes + count, modes);
    return count;
}

uint32_t Dac::GetSupportedRates(float* rates)
{
    const uint32_t count = gEngine.rateCount.load(std::memory_order_acquire);
    if (rates)
        std::copy(gEngine.rates, gEngine.rates + count, rates);
    return count;
}

// Numbers outside 0 to 5 give 0 channels. Mode 5 gives 2, since it is carried as stereo.
uint32_t Dac::ChannelsOfMode(int32_t mode)
{
    static constexpr uint32_t kCounts[] = {1, 2, 4, 6, 8, 2};
    return mode >= 0 && mode <= 5 ? kCounts[mode] : 0;
}

bool Dac::HasMixingThread() { return gEngine.thread.has_value(); }

// Does nothing while a Dac is running, because the loop would not end and the wait would not
// return, or on the mixing thread, which would wait for itself.
void Dac::JoinMixingThread()
{
    if (!gEngine.thread || gEngine.running.load(std::memory_order_acquire) || tOnMixingThread)
        return;
    gEngine.thread->WaitForEnd();
    gEngine.thread.reset();
}

Dac::Dac(const PlugInHeader& header) : PlugIn(header)
{
    std::memset(mAttributes, 0, sizeof mAttributes);
}

// Claims the engine for this instance. The checks that can refuse come before mOwnsEngine is set,
// so Release after a failed Init leaves the running Dac's state alone and frees at most its own
// renderer.
bool Dac::Init(const void*)
{
    mpAttributes = mAttributes;
    mpRenderer = nullptr;
    const double frequency = double(Zo::Time::Clock().PerformanceFrequency());
    mpSystem->SetPerformanceFrequency(float(std::max(frequency, 1.0e9)));
    if (gEngine.running.load(std::memory_order_acquire)) {
        ZO_TRACE("Audio", Zo::Trace::kLevelError, "A Dac is running already: a second one is refused");
        return false;
    }
    JoinMixingThread(); // the thread of an earlier Dac, released on its own thread
    if (!mpSystem->GetLoadMeter())
        return false;
    void* memory = mpSystem->Alloc(sizeof(BlockRenderer), "tz::audio::core::BlockRenderer", BlockRenderer::kAlignment);
    if (!memory)
        return false;
    mpRenderer = new (memory) BlockRenderer(mpSystem);

    // From here on Release shuts the engine down. The shared state is reset next, since an earlier
    // Dac may have left its modes, rates and format there.
    mOwnsEngine = true;
    gEngine.fadeIn.store(false, std::memory_order_release);
    gEngine.modeCount.store(0, std::memory_order_release);
    gEngine.rateCount.store(0, std::memory_order_release);
    gEngine.state.store(kStopped, std::memory_order_release);
    gEngine.rendererToFree = nullptr;
    mAttributes[kAttributeLatency].mFloat = 0.0f;
    mAttributes[kAttributeMode].mFloat = 1.0f;
    mAttributes[kAttributeSampleRate].mFloat = 48000.0f;
    gEngine.channels.store(2, std::memory_order_release);
    mpSystem->SetSampleRate(48000.0f);
    mTargetLatency = 45.0f;
    mPassTime = mPreviousPassTime = 0;
    // Must be set before the thread begins: the loop ends at its first check if it finds the flag
    // cleared.
    gEngine.running.store(true, std::memory_order_release);

    // Done before the thread exists, so the mode and rate tables are complete when the first
    // command can run on it.
    Probe();

    if (mpSystem->IsMixingThreadEnabled()) {
        Zo::Thread::ThreadParameters parameters;
        parameters.mPriority = mpSystem->GetMixingThreadPriority();
        parameters.mStackSize = mpSystem->GetMixingThreadStackSize();
        parameters.mProcessor = mpSystem->GetMixingThreadProcessor();
        parameters.mName = "TZAudioCore Dac";
        gEngine.thread.emplace();
        const Zo::Thread::ThreadHandle handle = gEngine.thread->Begin(&MixingThreadMain, this, &parameters);
        // A thread that does not start leaves Init successful: the optional is emptied so nobody
        // waits on it, and a zero handle is published.
        if (!handle) {
            gEngine.thread.reset();
            ZO_TRACE("Audio", Zo::Trace::kLevelError, "The mixing thread could not be started");
        }
        mpSystem->PublishMixingThread(uint64_t(handle));
    }
    return true;
}

// Stops the output, clears the running flag, then makes sure the loop has ended before the
// renderer is freed, since a pass may still be rendering with it. When a command on the mixing
// thread makes this call, waiting is impossible, so the renderer is left to MixingLoop::End.
void Dac::Release()
{
    BlockRenderer* renderer = mpRenderer;
    mpRenderer = nullptr;
    if (!mOwnsEngine) {
        // An init that failed: nothing of the engine is this instance's.
        if (renderer) {
            renderer->~BlockRenderer();
            mpSystem->Free(renderer);
        }
        return;
    }
    if (GetState() != kStopped)
        Stop();
    gEngine.running.store(false, std::memory_order_release);
    mpSystem->PublishMixingThread(0);
    mOwnsEngine = false;
    if (tOnMixingThread) {
        // The loop is inside this release: it frees the renderer when it has ended.
        gEngine.rendererToFree = renderer;
        return;
    }
    WaitForLoopEnd();
    if (renderer) {
        renderer->~BlockRenderer();
        mpSystem->Free(renderer);
    }
}

// Waits for the thread without keeping the command lock. The lock can be held several times over,
// so the unlocks are counted and the same number is taken again afterwards: held twice, it is
// released twice and locked twice.
void Dac::WaitForLoopEnd()
{
    if (!gEngine.thread)
        return;
    // A game thread holding the command lock would keep the loop from reaching its check.
    int depth = 0;
    if (!mpSystem->HoldsMixerLock())
        while (mpSystem->HoldsCommandLock()) {
            mpSystem->Unlock();
            ++depth;
        }
    gEngine.thread->WaitForEnd();
    gEngine.thread.reset();
    while (depth-- > 0)
        mpSystem->Lock();
}

// Enumerate is answered at once on the calling thread and the offline frame is rendered there too;
// the other events are queued, so their effect comes later. Events that need parameters are
// ignored when given null.
void Dac::HandleEvent(uint32_t eventIndex, void* parameters)
{
    bool posted = true;
    switch (eventIndex) {
    case kEventEnumerateMode: {
        auto* p = static_cast<EnumerateModeParams*>(parameters);
        if (!p)
            return;
        const int32_t mode = int32_t(p->mode);
        int32_t modes[4];
        const uint32_t count = GetSupportedModes(modes);
        p->isSupported = std::find(modes, modes + count, mode) != modes + count ? 1.0f : 0.0f;
        // The name is filled in even for a mode the device does not play: mode 4 gives "7.1" with
        // isSupported at 0.
        p->pModeName = mode >= 0 && mode <= 5 ? kModeNames[mode] : nullptr;
        return;
    }
    case kEventSetMode: {
        auto* p = static_cast<SetModeParams*>(parameters);
        if (!p)
            return;
        // The record has an integer slot, so the float travels as its bit pattern and the handler
        // copies the bits back. A numeric conversion here would make the handler read a wrong
        // value.
        uint32_t bits;
        std::memcpy(&bits, &p->mode, sizeof bits);
        posted = mpSystem->AddCommand(&Dac::SetModeCommand, this, bits);
        break;
    }
    case kEventSetSampleRate: {
        auto* p = static_cast<SetSampleRateParams*>(parameters);
        if (!p)
            return;
        uint32_t bits;
        std::memcpy(&bits, &p->sampleRate, sizeof bits);
        posted = mpSystem->AddCommand(&Dac::SetSampleRateCommand, this, bits);
        break;
    }
    case kEventStart: posted = mpSystem->AddCommand(&Dac::StartCommand, this); break;
    case kEventStart2: {
        auto* p = static_cast<Start2Params*>(parameters);
        if (!p)
            return;
        // Unlike the float requests above, the start mode is converted to an integer: 1.0 is
        // queued as 1, and Start2Command reads it as such.
        posted = mpSystem->AddCommand(&Dac::Start2Command, this, uint32_t(int32_t(p->startMode)));
        break;
    }
    case kEventStop: posted = mpSystem->AddCommand(&Dac::StopCommand, this); break;
    case kEventOfflineMixFrame: OfflineMixFrame(); return;
    default: return;
    }
    if (!posted)
        ZO_TRACE("Audio", Zo::Trace::kLevelWarn, "Dac event %u was not queued", eventIndex);
}

// Queues a start and sleeps until its command batch has been executed. Another thread has to run
// the commands meanwhile, so this must not be called on the mixing thread.
bool Dac::StartAndWait(int32_t startMode)
{
    const int32_t state = GetState();
    if ((state == kRealtime && startMode == kStartRealtime) || (state == kOffline && startMode == kStartOffline))
        return true;
    System* system = mpSystem;
    // Held across the post and both readings of the refusal counter. HandleEvent returns nothing,
    // so an unchanged counter is the sign that the record was queued, and the lock ties the batch
    // number to that record.
    system->Lock();
    Start2Params parameters{float(startMode)};
    const uint32_t before = system->GetRefusedPosts();
    HandleEvent(kEventStart2, &parameters);
    const bool posted = system->GetRefusedPosts() == before;
    const uint32_t batch = system->GetCommandBatch();
    system->Unlock();
    if (!posted)
        return false;
    while (!system->IsCommandComplete(batch))
        Zo::Time::Sleep(1);
    return true;
}

// Queues a stop and returns once its batch has run, or at once if the state is already stopped or
// the post was refused. It uses the same counter check as StartAndWait.
void Dac::StopAndWait()
{
    const int32_t state = GetState();
    if (state == kStopped)
        return;
    System* system = mpSystem;
    system->Lock();
    const uint32_t before = system->GetRefusedPosts();
    HandleEvent(kEventStop, nullptr);
    const bool posted = system->GetRefusedPosts() == before;
    const uint32_t batch = system->GetCommandBatch();
    system->Unlock();
    if (!posted)
        return;
    while (!system->IsCommandComplete(batch)) {
        if (state == kOffline)
            OfflineMixFrame(); // nothing else runs commands in offline mode
        else
            Zo::Time::Sleep(1);
    }
}

// Walks the candidates from the requested mode towards fewer channels and takes the first
// supported one. A request that is not a candidate starts at 5.1: asking for 7.1 on a device with
// mono and stereo skips 5.1 and quad and picks stereo, 2 channels. If neither the request nor
// anything smaller is supported, nothing changes.
uint32_t Dac::SetModeCommand(void* record)
{
    auto* r = static_cast<CommandRecordValue*>(record);
    auto* dac = static_cast<Dac*>(r->mpObject);
    float requested;
    std::memcpy(&requested, &r->mValue, sizeof requested);
    int32_t modes[4];
    const uint32_t count = GetSupportedModes(modes);
    // With no playable mode the attribute goes back to 1.0 and the output is not restarted.
    if (count == 0) {
        dac->mAttributes[kAttributeMode].mFloat = 1.0f;
        return sizeof(CommandRecordValue);
    }
    static constexpr int32_t kCandidates[] = {kMode5Point1, kModeQuad, kModeStereo, kModeMono};
    const int32_t mode = int32_t(requested);
    size_t first = 0;
    for (size_t i = 0; i < std::size(kCandidates); ++i)
        if (kCandidates[i] == mode)
            first = i;
    for (size_t i = first; i < std::size(kCandidates); ++i) {
        if (std::find(modes, modes + count, kCandidates[i]) == modes + count)
            continue;
        dac->mAttributes[kAttributeMode].mFloat = float(kCandidates[i]);
        gEngine.channels.store(uint8_t(ChannelsOfMode(kCandidates[i])), std::memory_order_release);
        // Comes after the attribute and the channel count are stored, because reopening the device
        // reads the new count.
        dac->Restart();
        break;
    }
    return sizeof(CommandRecordValue);
}

// Takes the lowest supported rate that is not below the request, or the highest one if all are
// below. With 32000, 44100 and 48000 supported, 33000 gives 44100 and 96000 gives 48000. With no
// supported rate the request is dropped.
uint32_t Dac::SetSampleRateCommand(void* record)
{
    auto* r = static_cast<CommandRecordValue*>(record);
    auto* dac = static_cast<Dac*>(r->mpObject);
    float requested;
    std::memcpy(&requested, &r->mValue, sizeof requested);
    float rates[5];
    const uint32_t count = GetSupportedRates(rates);
    if (count == 0)
        return sizeof(CommandRecordValue);
    float chosen = rates[count - 1];
    for (uint32_t i = 0; i < count; ++i)
        if (rates[i] >= requested) {
            chosen = rates[i];
            break;
        }
    dac->mAttributes[kAttributeSampleRate].mFloat = chosen;
    // The System's rate has to agree with the attribute: the device is opened with the attribute,
    // while FramesToRender and ControlLatency count frames with the System's rate.
    dac->mpSystem->SetSampleRate(chosen);
    dac->Restart();
    return sizeof(CommandRecordValue);
}

uint32_t Dac::StartCommand(void* record)
{
    auto* dac = static_cast<Dac*>(static_cast<CommandRecord*>(record)->mpObject);
    if (GetState() == kStopped)
        dac->Start(kStartRealtime);
    return sizeof(CommandRecord);
}

// Acts from the stopped state alone, so a start that arrives while the output is realtime or
// offline is consumed without effect, as is an unknown start mode.
uint32_t Dac::Start2Command(void* record)
{
    auto* r = static_cast<CommandRecordValue*>(record);
    auto* dac = static_cast<Dac*>(r->mpObject);
    const int32_t mode = int32_t(r->mValue);
    if (GetState() == kStopped && (mode == kStartRealtime || mode == kStartOffline))
        dac->Start(mode);
    return sizeof(CommandRecordValue);
}

uint32_t Dac::StopCommand(void* record)
{
    auto* dac = static_cast<Dac*>(static_cast<CommandRecord*>(record)->mpObject);
    if (GetState() != kStopped)
        dac->Stop();
    return sizeof(CommandRecord);
}

// Finds what the device can play by opening and closing real buffers: first each mode at 44100,
// then each rate with the largest channel count that opened. If DirectSound is absent, both counts
// stay 0 and a later realtime start runs without a device.
void Dac::Probe()
{
    if (DSFailed(DirectSoundCreate(nullptr, &mpDirectSound, nullptr)) || !mpDirectSound) {
        mpDirectSound = nullptr;
        return;
    }
    // The priority level is what allows SetFormat on the primary buffer in OpenDevice.
    mpDirectSound->SetCooperativeLevel(GetForegroundWindow(), DSSCL_PRIORITY);
    DSCAPS caps{};
    caps.dwSize = sizeof caps;
    if (DSFailed(mpDirectSound->GetCaps(&caps)))
        caps.dwMinSecondarySampleRate = caps.dwMaxSecondarySampleRate = 0;
    uint32_t modeCount = 0;
    uint32_t largest = 0;
    for (int32_t mode : {kModeMono, kModeStereo, kModeQuad, kMode5Point1}) {
        const uint32_t channels = ChannelsOfMode(mode);
        if (OpenDevice(channels, 44100)) {
            gEngine.modes[modeCount++] = mode;
            largest = std::max(largest, channels);
        }
        CloseBuffers();
    }
    uint32_t rateCount = 0;
    for (float rate : kProbeRates) {
        const uint32_t r = uint32_t(rate);
        if (largest > 0 && r >= caps.dwMinSecondarySampleRate && r <= caps.dwMaxSecondarySampleRate &&
            OpenDevice(largest, r))
            gEngine.rates[rateCount++] = rate;
        CloseBuffers();
    }
    // Stored after the arrays are filled, so a game thread that sees the count also sees the
    // entries.
    gEngine.modeCount.store(modeCount, std::memory_order_release);
    gEngine.rateCount.store(rateCount, std::memory_order_release);
    mpDirectSound->Release();
    mpDirectSound = nullptr;
}

// Creates the primary buffer to set the output format, then the looping ring that the blocks are
// written to. Needs mpDirectSound; on failure it releases what it had created, so the caller has
// no buffers to clean up.
bool Dac::OpenDevice(uint32_t channels, uint32_t rate)
{
    DSBUFFERDESC primary{};
    primary.dwSize = sizeof primary;
    primary.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (DSFailed(mpDirectSound->CreateSoundBuffer(&primary, &mpPrimary, nullptr))) {
        mpPrimary = nullptr;
        CloseBuffers();
        return false;
    }
    WAVEFORMATEXTENSIBLE format{};
    const uint16_t align = uint16_t(channels * 2);
    format.Format.nChannels = uint16_t(channels);
    format.Format.nSamplesPerSec = rate;
    format.Format.wBitsPerSample = 16;
    format.Format.nBlockAlign = align;
    format.Format.nAvgBytesPerSec = rate * align;
    // Mono and stereo fit the plain PCM format. More channels need the extensible one, whose 22
    // extra bytes hold the valid bits, the speaker mask and the subformat.
    if (channels <= 2) {
        format.Format.wFormatTag = WAVE_FORMAT_PCM;
        format.Format.cbSize = 0;
    } else {
        format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        format.Format.cbSize = 22;
        format.wValidBitsPerSample = 16;
        format.dwChannelMask = SpeakerMask(channels);
        format.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    }
    mBytesPerFrame = uint8_t(align);
    if (DSFailed(mpPrimary->SetFormat(&format.Format))) {
        CloseBuffers();
        return false;
    }
    // Half a second, rounded up to whole blocks: 48000 gives 24000 frames, then 94 blocks or 24064
    // frames. The write position moves in blocks, so it lands exactly on the end of the ring and a
    // block is not split by it.
    mRingFrames = int32_t((rate * 500 / 1000 + 255) / 256 * 256);
    mHalfRing = mRingFrames / 2;
    DSBUFFERDESC ring{};
    ring.dwSize = sizeof ring;
    // Global focus keeps the ring audible when the application's window is not in front.
    ring.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
    ring.dwBufferBytes = uint32_t(mRingFrames) * align;
    ring.lpwfxFormat = &format.Format;
    if (DSFailed(mpDirectSound->CreateSoundBuffer(&ring, &mpRing, nullptr))) {
        mpRing = nullptr;
        CloseBuffers();
        return false;
    }
    return true;
}

// Accepts any mix of open and missing buffers and clears the pointers, so repeated calls do no
// harm.
void Dac::CloseBuffers()
{
    if (mpRing) {
        mpRing->Release();
        mpRing = nullptr;
    }
    if (mpPrimary) {
        mpPrimary->Release();
        mpPrimary = nullptr;
    }
}

void Dac::CloseDevice()
{
    if (mpRing)
        mpRing->Stop();
    CloseBuffers();
    if (mpDirectSound) {
        mpDirectSound->Release();
        mpDirectSound = nullptr;
    }
}

// Opens the device and starts the ring, or falls back to running without one if any step fails.
// The state becomes realtime either way; without a device the blocks are rendered and dropped at
// the pace of the system clock.
void Dac::OpenRealtime()
{
    bool playing = false;
    if (gEngine.modeCount.load() > 0 && !DSFailed(DirectSoundCreate(nullptr, &mpDirectSound, nullptr)) &&
        mpDirectSound) {
        mpDirectSound->SetCooperativeLevel(GetForegroundWindow(), DSSCL_PRIORITY);
        if (OpenDevice(GetOutputChannels(), uint32_t(std::lrint(mAttributes[kAttributeSampleRate].mFloat)))) {
            void* region1 = nullptr;
            void* region2 = nullptr;
            uint32_t bytes1 = 0, bytes2 = 0;
            const uint32_t bytes = uint32_t(mRingFrames) * mBytesPerFrame;
            if (!DSFailed(mpRing->Lock(0, bytes, &region1, &bytes1, &region2, &bytes2, 0))) {
                // The ring starts looping before the first block is written, so it has to hold
                // silence by then.
                std::memset(region1, 0, bytes1);
                if (region2)
                    std::memset(region2, 0, bytes2);
                playing = !DSFailed(mpRing->Unlock(region1, bytes1, region2, bytes2)) &&
                          !DSFailed(mpRing->Play(0, 0, DSBPLAY_LOOPING));
            }
        }
    } else {
        mpDirectSound = nullptr;
    }
    if (playing) {
        mNoDevice = false;
        return;
    }
    CloseDevice();
    mNoDevice = true;
    // FramesToRender compares these dropped frames with the time since mNoDeviceStart, so both
    // restart together.
    mNoDeviceFrames = 0.0;
    mNoDeviceStart = timeGetTime();
}

// Resets the write position and the latency control, then opens the output. mTargetLatency is left
// as it is, so a restart keeps the value tuned so far.
void Dac::Start(int32_t startMode)
{
    const double now = mpSystem->GetTime();
    gEngine.fadeIn.store(true, std::memory_order_release);
    mWritePosition = 0;
    // Means that nothing is measured yet: 1000 ms is more than the half-second ring can yield, so
    // the first real margin replaces it.
    mSmallestMargin = 1000.0f;
    mNextEvaluation = now + 10.0;
    mCountdown = kStartUpPasses;
    mEarliestRaise = now + 1.0;
    if (startMode == kStartRealtime) {
        OpenRealtime();
        gEngine.state.store(kRealtime, std::memory_order_release);
    } else {
        gEngine.state.store(kOffline, std::memory_order_release);
    }
}

void Dac::Stop()
{
    if (GetState() == kRealtime)
        CloseDevice();
    gEngine.state.store(kStopped, std::memory_order_release);
}

// Reopens the output with the current mode and rate, keeping realtime or offline. While stopped
// nothing is done, as the next start reads the new values anyway.
void Dac::Restart()
{
    const int32_t state = GetState();
    if (state == kStopped)
        return;
    Stop();
    Start(state == kRealtime ? kStartRealtime : kStartOffline);
}

// Executes the commands and, unless stopped, renders one block on the calling thread under the
// mixer lock. The block stays in the renderer's current buffer for the caller. In offline mode the
// loop gives up the mixer lock, which is what lets this call proceed.
void Dac::OfflineMixFrame()
{
    // Kept in a local because the commands below may release this Dac, while the meter and the
    // lock are still needed after them.
    System* system = mpSystem;
    LoadMeter* meter = system->GetLoadMeter();
    system->LockMixer();
    if (IsRunning()) {
        if (meter)
            meter->Begin();
        system->ExecuteCommandBuffer();
        // The commands may have released this Dac: look at the engine, not the instance.
        if (IsRunning() && GetState() != kStopped) {
            MixInfo mix;
            mix.mTime = system->GetTime();
            mix.mpVoices = system->GetVoiceList();
            mix.mSampleRate = system->GetSampleRate();
            mix.mVoiceCount = system->GetVoiceCount();
            mix.mEngineFlag = system->GetEngineFlag();
            mpRenderer->Render(mix);
            system->AdvanceTime(system->GetBlockDuration());
        }
        if (meter)
            meter->End();
    }
    system->UnlockMixer();
}

// Returns how many frames to render in this pass, a multiple of the block size and often 0. With a
// device it also updates the latency attribute.
int32_t Dac::FramesToRender()
{
    const float rate = mpSystem->GetSampleRate();
    if (mNoDevice) {
        // Unsigned subtraction gives the right span even when the millisecond counter wraps in
        // between.
        const uint32_t elapsed = timeGetTime() - mNoDeviceStart;
        double frames = std::floor(double(rate) * double(elapsed) * 0.001) - mNoDeviceFrames;
        if (frames < 0.0)
            frames = 0.0;
        // Keeps whole blocks; the rest is due in a later pass. At 48000 and 106 ms with 4608
        // frames done, 5088 - 4608 leaves 480, so one block of 256 is returned.
        return int32_t(frames) / int32_t(kBlockFrames) * int32_t(kBlockFrames);
    }
    uint32_t play = 0, write = 0;
    if (!mpRing || DSFailed(mpRing->GetCurrentPosition(&play, &write)))
        return 0;
    const int32_t playFrame = int32_t(play / mBytesPerFrame);
    const int32_t writeFrame = int32_t(write / mBytesPerFrame);
    // The goal is the device's write cursor plus the target latency, rounded up to a block. At
    // 48000 with 45 ms and the cursor at 1000: 1000 + 2160 + 255 = 3415, cut to 3328. With the
    // write position at 2816, two blocks are due.
    int32_t target = writeFrame + int32_t(std::lrint(mTargetLatency * rate * 0.001f)) + 255;
    target = target / 256 * 256;
    if (target >= mRingFrames)
        target -= mRingFrames;
    int32_t delta = target - mWritePosition;
    // Sorts out the wrap by assuming that the true distance is under half the ring. In a ring of
    // 24064, writing at 256 with the target at 23808 means we are already ahead, so 0. Writing at
    // 23808 with the target at 256 means the target has wrapped: 24064 - 23808 + 256 = 512 frames
    // are due.
    if (delta > mHalfRing || (delta > -mHalfRing && delta <= 0))
        delta = 0;
    else if (delta <= -mHalfRing)
        delta = mRingFrames - mWritePosition + target;
    // Distance from the play cursor to our write position, across the ring's end if needed:
    // writing at 256 with play at 24000 gives 320 frames queued.
    int32_t queued = mWritePosition - playFrame;
    if (queued < 0)
        queued += mRingFrames;
    mAttributes[kAttributeLatency].mFloat = rate > 0.0f ? float(queued) / rate : 0.0f;
    return delta;
}

// Produces one block and moves the System's time on by one block, whether it was rendered, silent
// or dropped. During the start-up passes the voices are not rendered at all.
void Dac::MixBlock()
{
    bool silent = mCountdown > 0;
    if (!silent) {
        MixInfo mix;
        mix.mTime = mpSystem->GetTime();
        mix.mpVoices = mpSystem->GetVoiceList();
        mix.mSampleRate = mpSystem->GetSampleRate();
        mix.mVoiceCount = mpSystem->GetVoiceCount();
        mix.mEngineFlag = mpSystem->GetEngineFlag();
        // A chain that produced nothing leaves no block of its own: it plays as silence.
        silent = mpRenderer->Render(mix) == 0;
    }
    if (mNoDevice) {
        mNoDeviceFrames += kBlockFrames;
        // WriteBlock is not reached without a device, so the fade request is cleared here at the
        // first audible block.
        if (!silent)
            gEngine.fadeIn.store(false, std::memory_order_release);
    } else {
        WriteBlock(silent);
        mWritePosition += int32_t(kBlockFrames);
        if (mWritePosition >= mRingFrames)
            mWritePosition -= mRingFrames;
    }
    mpSystem->AdvanceTime(mpSystem->GetBlockDuration());
}

// Turns the renderer's separate float channels into interleaved 16-bit samples and copies them to
// the ring at mWritePosition. The order matters: fold to the output's channels, limit, fade, then
// convert.
void Dac::WriteBlock(bool silent)
{
    const uint32_t channels = GetOutputChannels();
    const uint32_t samples = kBlockFrames * channels;
    if (silent) {
        std::memset(mSamples, 0, samples * sizeof(int16_t));
    } else {
        BlockRenderer& r = *mpRenderer;
        // The block holds the channels its chain produced (a stereo chain leaves the other
        // four unwritten): those fold to the output's.
        const uint32_t produced = std::clamp<uint32_t>(r.GetChannelsProduced(), 1, 6);
        if (produced != channels) {
            float* destination[6];
            const float* source[6];
            for (uint32_t c = 0; c < 6; ++c) {
                destination[c] = r.Spare().Channel(c);
                source[c] = r.Current().Channel(c);
            }
            // Reads the current buffer and writes the spare one; the swap then makes the folded
            // block the current one for the code below.
            FoldChannels(destination, source, 1.0f, channels, produced, kBlockFrames);
            r.SwapCurrentAndSpare();
        }
        for (uint32_t c = 0; c < channels; ++c) {
            const float* in = r.Current().Channel(c);
            for (uint32_t i = 0; i < kBlockFrames; ++i)
                mStaging[i * channels + c] = std::clamp(in[i], -1.0f, 1.0f);
        }
        // Ramps the first audible block after a start up from zero gain, so that the sound does
        // not set in with a jump. Silent blocks leave the request standing.
        if (gEngine.fadeIn.load(std::memory_order_acquire)) {
            for (uint32_t i = 0; i < kFadeFrames; ++i) {
                const float k = float(i) / float(kFadeFrames);
                for (uint32_t c = 0; c < channels; ++c)
                    mStaging[i * channels + c] *= k;
            }
            gEngine.fadeIn.store(false, std::memory_order_release);
        }
        for (uint32_t i = 0; i < samples; ++i)
            mSamples[i] = int16_t(std::lrint(mStaging[i] * 32767.0f));
    }
    void* region1 = nullptr;
    void* region2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    const uint32_t bytes = samples * sizeof(int16_t);
    // DirectSound returns a second region when the locked range passes the end of the buffer. If
    // the lock fails, the block is skipped, and MixBlock still moves the write position on.
    if (DSFailed(mpRing->Lock(uint32_t(mWritePosition) * mBytesPerFrame, bytes, &region1, &bytes1, &region2, &bytes2,
                              0)))
        return;
    std::memcpy(region1, mSamples, bytes1);
    if (region2)
        std::memcpy(region2, reinterpret_cast<const uint8_t*>(mSamples) + bytes1, bytes2);
    mpRing->Unlock(region1, bytes1, region2, bytes2);
}

// Adapts the target latency to how close the device came to overtaking us. The margin runs from
// the device's write cursor to the position where this pass began writing, which is the end of
// what was queued before it.
void Dac::ControlLatency(int32_t startWritePosition)
{
    if (mNoDevice || !mpRing)
        return;
    uint32_t writeBytes = 0;
    if (DSFailed(mpRing->GetCurrentPosition(nullptr, &writeBytes)))
        return;
    const float rate = mpSystem->GetSampleRate();
    const double now = mpSystem->GetTime();
    const int32_t write = int32_t(writeBytes / mBytesPerFrame);
    int32_t limit = startWritePosition;
    // A cursor half a ring or more ahead is really behind us across the wrap. In a ring of 24064,
    // a start at 256 and a cursor at 23900 make the limit 24320, a margin of 420 frames or 8.75 ms
    // at 48000.
    if (write >= startWritePosition + mHalfRing)
        limit += mRingFrames;
    // Under 5 ms of margin, or already overtaken: raise the target by a tenth, from 45 to 49.5 ms,
    // and begin a new measuring period. Shortly after a start the raise is held back until
    // mEarliestRaise.
    if (write + int32_t(std::lrint(rate * 0.005f)) >= limit) {
        if (now > mEarliestRaise)
            mTargetLatency *= 1.1f;
        mSmallestMargin = 1000.0f;
        mNextEvaluation = now + 10.0;
    } else {
        const float margin = float(limit - write) / rate * 1000.0f;
        mSmallestMargin = std::min(mSmallestMargin, margin);
        if (now >= mNextEvaluation) {
            mNextEvaluation = now + 10.0;
            const float m = mSmallestMargin;
            // With margin to spare over the whole period, give back half of what exceeds 5 ms, but
            // not below 25 ms: a smallest margin of 25 takes the target from 45 to 35. Between 5
            // and 10 ms it stays put, which avoids constant small changes.
            if (m > 10.0f && m < 500.0f)
                mTargetLatency = std::max(25.0f, mTargetLatency - (m - 5.0f) * 0.5f);
            if (m < 5.0f)
                mTargetLatency += 5.0f - m;
            mSmallestMargin = 1000.0f;
        }
    }
    // The cap keeps the target below half of the ring, which FramesToRender relies on to tell
    // ahead from behind.
    mTargetLatency = std::min(mTargetLatency, 200.0f);
}

// Holds its own System pointer because the Dac can be released during a pass, and End still needs
// the System.
MixingLoop::MixingLoop(Dac* dac) : mpDac(dac), mpSystem(dac->mpSystem) {}

// Asks for 1 ms timer resolution so the short sleeps between passes are kept; End gives it back.
// The mixer lock is taken here and held across passes, except in offline mode, where
// OfflineMixFrame needs it.
void MixingLoop::Begin()
{
    timeBeginPeriod(1);
    mDeadline = timeGetTime();
    mpDac->mPassTime = mDeadline;
    mLastState = Dac::GetState();
    if (mLastState != Dac::kOffline)
        TakeMixer();
}

void MixingLoop::TakeMixer()
{
    // Whoever holds the mixer lock may be releasing the Dac and waiting for this loop to
    // end: give up once the running flag is cleared.
    while (Dac::IsRunning() && !mpSystem->TryLockMixer())
        Zo::Time::Sleep(1);
    // Checked again because the flag may have been cleared just after the lock was obtained; in
    // that case the lock is returned at once and the loop ends.
    mHoldsMixer = Dac::IsRunning();
    if (!mHoldsMixer) {
        if (mpSystem->HoldsMixerLock())
            mpSystem->UnlockMixer();
        mEnded = true;
    }
}

// Does one round of work and returns the milliseconds to sleep, or kEnded. While stopped it just
// runs commands, in realtime it fills the ring, and in offline mode it leaves both to the client.
int32_t MixingLoop::Pass()
{
    if (mEnded || !Dac::IsRunning())
        return kEnded;
    LoadMeter* meter = mpSystem->GetLoadMeter();
    if (meter)
        meter->Begin();
    const int32_t state = Dac::GetState();
    if (state == Dac::kStopped) {
        mpSystem->ExecuteCommandBuffer();
        // The commands may have released the Dac, so nothing reached through mpDac may be used
        // once the flag is cleared.
        if (!Dac::IsRunning()) {
            mEnded = true;
            return kEnded;
        }
    } else if (state == Dac::kRealtime) {
        Dac& dac = *mpDac;
        dac.mPreviousPassTime = dac.mPassTime;
        dac.mPassTime = timeGetTime();
        int32_t frames = dac.FramesToRender();
        const int32_t startWritePosition = dac.mWritePosition;
        bool complete = true;
        // Commands run before each block, not once per pass, so a request takes effect at the next
        // block. A pass with no frames due runs none and leaves them for a later one.
        while (frames > 0) {
            mpSystem->ExecuteCommandBuffer();
            if (!Dac::IsRunning()) {
                mEnded = true;
                return kEnded;
            }
            // A command stopped the output or took it offline: the remaining frames are dropped,
            // and the latency check is skipped as there is no ring left to measure.
            if (Dac::GetState() != Dac::kRealtime) {
                complete = false;
                break;
            }
            dac.MixBlock();
            frames -= int32_t(Dac::kBlockFrames);
        }
        if (complete && Dac::GetState() == Dac::kRealtime)
            dac.ControlLatency(startWritePosition);
        // Counts passes, not blocks: all the blocks of a start-up pass are silent, however many
        // were due.
        if (dac.mCountdown > 0)
            --dac.mCountdown;
    }
    // The deadline moves by a fixed step, so time spent in the pass shortens the sleep instead of
    // delaying the schedule. A pass that overran gives a negative wait, which becomes 1 ms, and
    // later passes catch up.
    mDeadline += Dac::kPassMilliseconds;
    int32_t wait = int32_t(mDeadline - timeGetTime());
    if (wait < 0 || wait > 200)
        wait = 1;
    if (meter)
        meter->End();
    const int32_t now = Dac::GetState();
    // Follows a state change with the mixer lock: entering offline mode hands it over, leaving
    // offline mode takes it back. If TakeMixer gives up, it marks the loop as ended and the next
    // pass returns kEnded.
    if (now != mLastState) {
        if (mLastState == Dac::kOffline && !mHoldsMixer) {
            TakeMixer();
        } else if (now == Dac::kOffline && mHoldsMixer) {
            mpSystem->UnlockMixer();
            mHoldsMixer = false;
        }
        mLastState = now;
    }
    return wait;
}

// Frees the renderer that Release left behind, which can be done now that no pass uses it. The
// mixer lock is released last, after the memory has been returned.
void MixingLoop::End()
{
    if (BlockRenderer* renderer = gEngine.rendererToFree) {
        gEngine.rendererToFree = nullptr;
        renderer->~BlockRenderer();
        mpSystem->Free(renderer);
    }
    timeEndPeriod(1);
    if (mHoldsMixer) {
        mHoldsMixer = false;
        mpSystem->UnlockMixer();
    }
}

} // namespace tz::audio::core
