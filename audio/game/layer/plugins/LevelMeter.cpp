/*
 * Measures RMS, windowed peak and largest peak per channel and publishes them through parameter
 * slots, without writing to the audio output. Process accumulates the input in Measure and copies
 * the results of the last finished window to the slots in Publish. A callback registered with the
 * core runs once per block and clears the running values when the meter did not process since the
 * previous call; mPublished carries that fact between the two. Resets go through the core's
 * command queue, so they do not cut into a block being measured.
 */
#include "audio/game/layer/plugins/LevelMeter.h"

#include <cmath>

namespace Audio::Plugins
{

namespace
{

constexpr PluginParameterRow Published() { return {1, 1, 0.0, 100000.0, 0.0}; }

// Three groups of six readings (RMS, peak, largest peak) come first, in the order of kAttributes,
// and the one control with a range of 0 to 1 comes last.
const PluginParameterRow kRows[LevelMeter::kParameterCount] = {
    Published(), Published(), Published(), Published(), Published(), Published(), Published(),
    Published(), Published(), Published(), Published(), Published(), Published(), Published(),
    Published(), Published(), Published(), Published(), {0, 1, 0.0, 1.0, 0.0}};

#define QM_FRONT " Applicable to 1X2, 1X4 and 1X6 panners."
#define QM_CENTER " Applicable to 1X1 and 1X6 panners."
#define QM_REAR " Applicable to 1X4 and 1X6 panners."
#define QM_LFE " Applicable to 1X6 panner only."
#define QM_ROW(kind, channel, label, help, where)                                                             \
    {"ATTRIBUTE_GET" kind "_" channel, label, help, "linear", 1.0, 4.0}
// Expands to six rows for one kind of reading, with names such as ATTRIBUTE_GETRMS_FRONTLEFT. The
// row order fixes the speaker positions 0 to 5 that the tables below refer to.
#define QM_ROWS(kind, lower, help)                                                                            \
    QM_ROW(kind, "FRONTLEFT", lower " - Front Left", help " Front Left Channel." QM_FRONT, 0),                \
        QM_ROW(kind, "CENTER", lower " - Center", help " Center Channel." QM_CENTER, 0),                      \
        QM_ROW(kind, "FRONTRIGHT", lower " - Front Right", help " Front Right Channel." QM_FRONT, 0),         \
        QM_ROW(kind, "REARLEFT", lower " - Rear Left", help " Rear Left Channel." QM_REAR, 0),                \
        QM_ROW(kind, "REARRIGHT", lower " - Rear Right", help " Rear Right Channel." QM_REAR, 0),              \
        QM_ROW(kind, "LFE", lower " - LFE", help " LFE Channel." QM_LFE, 0)

const tz::audio::core::PluginAttributeRow kAttributes[18] = {
    QM_ROWS("RMS", "rms", "Running RMS value of the"),
    QM_ROWS("PEAK", "peak", "Running peak value of the"),
    QM_ROWS("LARGESTPEAK", "largest peak", "Largest peak value of the"),
};

#undef QM_ROWS
#undef QM_ROW
#undef QM_LFE
#undef QM_REAR
#undef QM_CENTER
#undef QM_FRONT

// Each table maps a channel index to a speaker position: mono goes to the center (1), and stereo
// to front left (0) and front right (2).
constexpr uint8_t kMono[1] = {1};
constexpr uint8_t kStereo[2] = {0, 2};
constexpr uint8_t kQuad[4] = {0, 2, 3, 4};
constexpr uint8_t kSix[6] = {0, 1, 2, 3, 4, 5};

} // namespace

const PluginDescriptor LevelMeter::kDescriptor = {
    "VuMeter1", &InstanceSize<LevelMeter>, &Construct<LevelMeter>, nullptr, &Plugins::Process<LevelMeter>,
    kRows,      kAttributes,               tz::audio::core::MakeTag("VuM1"), 4, kParameterCount, 18};

const uint8_t* LevelMeter::Positions(uint32_t channels)
{
    switch (channels)
    {
    case 1:
        return kMono;
    case 2:
        return kStereo;
    case 4:
        return kQuad;
    // Other counts take the leading six-channel positions, so a caller must not index beyond six
    // entries.
    default:
        return kSix;
    }
}

void LevelMeter::ComputeWindow()
{
    const float rate = mNode != nullptr && mNode->mCore != nullptr ? mNode->mCore->SampleRate() : 0.0f;
    // The window is 10 ms in whole frames: 441 at 44,100 Hz. Zero means the rate is not known yet,
    // and BlockCallback tries again.
    mWindow = rate > 0.0f ? uint32_t(double(rate) * 0.01) : 0;
}

bool LevelMeter::Initialize()
{
    mParameters = mSlots;
    ComputeWindow();
    mCallback.mFunction = &LevelMeter::BlockCallback;
    mCallback.mUser = this;
    mCallback.mName = "VuMeter";
    mCallback.mPriority = 1;
    // Without the callback stale readings would never be cleared, so a failed registration fails
    // the whole start.
    if (mNode == nullptr || mNode->mCore == nullptr || mNode->mCore->AddBlockCallback(mCallback) != 0)
        return false;
    mCallbackRegistered = true;
    return true;
}

void LevelMeter::Shutdown()
{
    // The callback holds a raw pointer to this meter, so it has to be removed before the meter
    // goes away. The flag limits removal to a registration that succeeded.
    if (mCallbackRegistered && mNode != nullptr && mNode->mCore != nullptr)
        mNode->mCore->RemoveBlockCallback(mCallback);
    mCallbackRegistered = false;
}

// The arguments are ignored: every command is a reset, queued to run before a following block.
int32_t LevelMeter::Command(uint32_t, const void*)
{
    if (mNode == nullptr || mNode->mCore == nullptr)
        return -1;
    mNode->mCore->QueueCommand(&LevelMeter::Reset, this);
    return 0;
}

void LevelMeter::Reset(void* meter)
{
    auto* self = static_cast<LevelMeter*>(meter);
    // This clears the enable slot too, so measuring stays off until that slot is set again.
    for (PluginParameterSlot& slot : self->mSlots)
        slot.mValue = 0.0f;
    for (Channel& channel : self->mChannels)
        channel = Channel{};
    self->mCounter = 0;
}

void LevelMeter::Process(BlockContext& block)
{
    // Returning here leaves mPublished false, which makes the next callback zero the running
    // values.
    if (mSlots[kEnable].mValue == 0.0f || block.mInput == nullptr)
        return;
    const uint32_t channels = ChannelsToProcess(mOutputChannels, block, kMaxChannels);
    Measure(block, channels);
    Publish(channels);
    mPublished = true;
}

void LevelMeter::Measure(BlockContext& block, uint32_t channels)
{
    for (uint32_t f = 0; f < block.mFrames; ++f)
    {
        for (uint32_t c = 0; c < channels; ++c)
        {
            const float x = Sample(*block.mInput, c, f);
            const float magnitude = std::fabs(x);
            Channel& channel = mChannels[c];
            if (magnitude > channel.mPeak)
                channel.mPeak = magnitude;
            if (magnitude > channel.mLargest)
                channel.mLargest = magnitude;
            channel.mSum += double(x) * double(x);
        }
        // The counter advances once per frame, not per channel, and survives the end of a block:
        // with blocks of 256 frames, a 441-frame window closes at frame 185 of the second block.
        if (mWindow != 0 && ++mCounter >= mWindow)
        {
            for (uint32_t c = 0; c < channels; ++c)
            {
                Channel& channel = mChannels[c];
                channel.mPublishedPeak = channel.mPeak;
                channel.mPeak = 0.0f;
                // A constant 0.5 sums to 0.25 * 441, which gives an RMS of 0.5. mLargest is not
                // restarted here; it grows until a reset.
                channel.mRms = float(std::sqrt(channel.mSum / double(mWindow)));
                channel.mSum = 0.0;
            }
            mCounter = 0;
        }
    }
}

void LevelMeter::Publish(uint32_t channels)
{
    const uint8_t* positions = Positions(channels);
    for (uint32_t c = 0; c < channels; ++c)
    {
        const uint32_t at = positions[c];
        // RMS and peak repeat the last finished window until the next one closes. In stereo,
        // channel 1 has position 2 and fills slots 2, 8 and 14.
        mSlots[at].mValue = mChannels[c].mRms;
        mSlots[6 + at].mValue = mChannels[c].mPublishedPeak;
        mSlots[12 + at].mValue = mChannels[c].mLargest;
    }
}

void LevelMeter::BlockCallback(void* meter)
{
    auto* self = static_cast<LevelMeter*>(meter);
    if (self->mWindow == 0)
        self->ComputeWindow();
    // Only slots 0 to 11, RMS and peak, fall to zero; the largest peaks from slot 12 on stay
    // readable after the sound stops.
    if (!self->mPublished)
        for (uint32_t i = 0; i < 12; ++i)
            self->mSlots[i].mValue = 0.0f;
    self->mPublished = false;
}

} // namespace Audio::Plugins
