/*
 * Renders one input channel as a direct path and reflections that are read from a shared delay
 * ring at moving delays, filtered, and mixed to the speakers with ramped gains. HandleEvent queues
 * commands, and these change just the stored record and the flags mPending and mActive. Process
 * takes up a pending record through ApplySettings, writes the input into the ring, then calls
 * ReadPath for the direct path and the reflections in use. Init must succeed first, because the
 * ring, the scratch buffer and the record live in the one block it allocates.
 */
#include "audio/middleware/plugins/Pan3D.h"

#include "audio/middleware/core/AudioAllocator.h"
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Commands.h"
#include "audio/middleware/core/FoldChannels.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/DspSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;
constexpr float kPi = 3.14159265f;
constexpr float kDegrees = 0.017453292f;

// Fractions are cut off, so 3.7 gives 3; values below 1 and NaN give 0, and 32 is the top.
// InstanceSize and Init both use this result, which keeps the reserved storage and the constructed
// reflections in step.
uint32_t ReflectionCapacity(const void* parameters)
{
    if (!parameters)
        return 0;
    Pan3D::CreationParams p;
    std::memcpy(&p, parameters, sizeof p);
    return p.maxNumberOfReflectionsToUse >= 1.0f ? uint32_t(std::min(p.maxNumberOfReflectionsToUse, 32.0f)) : 0;
}

uint32_t InstanceSize(const VoiceCreationRecord& record)
{
    return uint32_t(sizeof(Pan3D) + ReflectionCapacity(record.mpParameters) * sizeof(Pan3D::Reflection));
}

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool)
{
    static_cast<Pan3D*>(instance)->Process(renderer);
    return 1;
}

const FieldInfo kInfo[4] = {
    {"maxDelaySeconds", "Max delay", "Longest delay a path may have.", "seconds", 0.02, 0.0, 2.0, nullptr, 0},
    {"maxNumberOfReflectionsToUse", "Max reflections", "Reflections rendered at most.", "N/A", 0.0, 0.0, 32.0, nullptr,
     0},
    {"ATTRIBUTE_SETMASTERLEVEL", "Master level", "Level of the input.", "linear", 1.0, 0.0, 1.0, nullptr, 0},
    {"pDSPSettings", "DSP settings", "The record to apply, or null to silence the panner.", "pointer", 0.0, 0.0, 0.0,
     nullptr, 0}};
const PlugInFieldEntry kFields[] = {{kFieldInput, kFieldFloat, 0.0, 2.0, &kInfo[0], 0},
                                    {kFieldInput, kFieldFloat, 0.0, 32.0, &kInfo[1], 0},
                                    {kFieldInput, kFieldFloat, 0.0, 1.0, &kInfo[2], 0},
                                    {kFieldInput, kFieldPointer, 0.0, 0.0, &kInfo[3], 0}};
const EventTexts kApplyTexts = {"EVENT_APPLYDSPSETTINGS", "ApplyDSPSettingsParams", "Apply DSP settings",
                                "Copies a DSPSettings record and applies it at the next block."};
const EventTexts kStopTexts = {"EVENT_STOP", nullptr, "Stop Pan3D", "Silences the panner until the next record."};
const EventEntry kEvents[] = {{1, &kApplyTexts}, {0, &kStopTexts}};
const ChannelConfiguration kChannels[] = {{1, 6}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {
    "Spatialises a mono signal as a direct path and reflections with delays, filters and speaker gains."};

// The angle A = 360 - azimuth folded into (-180, 180] degrees, its 90-degree sector (0 rear,
// 1 right, 2 front, 3 left) and the angle p inside it in radians, 0 at the sector's first
// speaker.
struct Sector
{
    float angle; // A in radians
    uint32_t index;
    float p;
};

Sector FindSector(float azimuth)
{
    // The remainder can lie beyond half a turn on either side, so it is folded once more. Azimuth
    // 90 gives 270, then -90: sector 1 with p = 45 degrees, half way between the front right and
    // rear right speakers.
    float a = std::fmod(360.0f - azimuth, 360.0f);
    if (a > 180.0f)
        a -= 360.0f;
    else if (a <= -180.0f)
        a += 360.0f;
    Sector s;
    s.angle = a * kDegrees;
    float upper;
    if (a <= -135.0f) {
        s.index = 0;
        upper = -135.0f;
    } else if (a <= -45.0f) {
        s.index = 1;
        upper = -45.0f;
    } else if (a <= 45.0f) {
        s.index = 2;
        upper = 45.0f;
    } else if (a <= 135.0f) {
        s.index = 3;
        upper = 135.0f;
    } else {
        s.index = 0;
        // The rear sector straddles 180 degrees; its part above 135 measures from 225, which is
        // -135 plus a full turn, so p runs on without a jump. A = 180 gives 45 degrees.
        upper = 225.0f;
    }
    s.p = (upper - a) * kDegrees;
    return s;
}

// The direct path's five gains in output order (front left, centre, front right, rear left,
// rear right).
void DirectGains(const DspSettings& s, float out[5])
{
    // Speakers by sector in the order front left 0, front right 1, centre 2, rear left 3,
    // rear right 4; the mirrored pair is (4 - first, 4 - second).
    static constexpr uint32_t kPairs[4][2] = {{4, 3}, {1, 4}, {0, 1}, {3, 0}};
    const Sector sector = FindSector(s.azimuth);
    const float spread = std::clamp(s.spread, -1.0f, 1.0f);
    // A spread of 1 leaves the whole signal on the pair facing the source, -1 moves it to the
    // diagonally opposite pair, and 0 gives each half the amplitude.
    const float r = (spread + 1.0f) * 0.5f;
    const float mirrored = (1.0f - spread) * 0.5f;
    const float c = std::cos(sector.p), sn = std::sin(sector.p);
    float g[5] = {};
    const uint32_t first = kPairs[sector.index][0], second = kPairs[sector.index][1];
    g[first] += s.gain * r * c;
    g[second] += s.gain * r * sn;
    g[4 - first] += s.gain * mirrored * c;
    g[4 - second] += s.gain * mirrored * sn;
    if (sector.index == 2 && s.centre > 0.0f) {
        // Moves the part common to both front speakers to the centre. Straight ahead with gain,
        // spread and centre at 1, both hold 0.707; they drop to 0 and the centre gets 1.414 *
        // 0.707 = 1, so the power is kept.
        const float m = std::min(g[0], g[1]);
        g[0] -= s.centre * m;
        g[1] -= s.centre * m;
        g[2] += 1.414f * std::cos(sector.angle) * s.centre * m;
    }
    out[0] = g[0];
    out[1] = g[2];
    out[2] = g[1];
    out[3] = g[3];
    out[4] = g[4];
}

} // namespace

PlugInDescriptor& Pan3D::Descriptor()
{
    static PlugInDescriptor d = {
        "Pan3D", &InstanceSize,  &CreatePlugIn<Pan3D>, nullptr, &RunBlock, kChannels, kFields, kEvents, &kDocumentation,
        nullptr, FourCC("Pn30"), kPlugInProcessor,     1,       1,         2,         {0, 0},  0,       0};
    return d;
}

// Rounds the longest delay up to a multiple of 256 frames and adds 256 for the block being
// written: 0.02 s at 48000 is 960 frames, then 1024, then 1280. Process writes kFrames in one run
// at mWrite, so the length has to be a multiple of kFrames.
uint32_t Pan3D::DelayLineFrames(float rate, float maxDelaySeconds)
{
    const double frames = std::round(double(rate) * double(maxDelaySeconds));
    const uint32_t whole = frames > 0.0 ? uint32_t(std::min(frames, 1.0e7)) : 0;
    return (whole + 255) / 256 * 256 + 256;
}

// Second-order Butterworth low-pass with unity gain at 0 Hz; the tangent maps the cutoff to the
// digital frequency scale. A cutoff of a quarter of the rate gives w = 1, b0 = 0.293 and a1 = 0.
// The negated comparison also sends NaN to the silent case.
dsp::BiquadCoefficients Pan3D::PathLowPass(float cutoff, float rate)
{
    dsp::BiquadCoefficients c;
    const float k = rate > 0.0f ? cutoff / rate : 0.0f;
    if (!(k >= 0.001f)) {
        c.b0 = 0.0f; // the path is silent
        return c;
    }
    // Cutoffs at or above half the rate would fold tan past its pole: kept just below.
    const float w = std::tan(kPi * std::min(k, 0.499f));
    const float d = 1.0f / (w * w + 1.414f * w + 1.0f);
    c.b0 = w * w * d;
    c.b1 = 2.0f * w * w * d;
    c.b2 = c.b0;
    c.a1 = 2.0f * d * (w * w - 1.0f);
    c.a2 = d * (w * w - 1.414f * w + 1.0f);
    return c;
}

dsp::BiquadCoefficients Pan3D::PathLowShelf(float offset, float rate)
{
    dsp::BiquadCoefficients c;
    if (!(std::fabs(offset) > 0.001f) || !(rate > 0.0f))
        return c; // pass-through
    const float v = std::max(0.0f, 1.0f + offset);
    const float w = std::tan(kPi * std::min(1000.0f / rate, 0.499f));
    const float d = 1.0f / (1.0f + 1.414f * w + w * w);
    const float root = std::sqrt(2.0f * v) * w;
    c.b0 = d * (1.0f + root + v * w * w);
    c.b1 = 2.0f * d * (v * w * w - 1.0f);
    c.b2 = d * (1.0f - root + v * w * w);
    c.a1 = 2.0f * d * (w * w - 1.0f);
    c.a2 = d * (1.0f - 1.414f * w + w * w);
    return c;
}

bool Pan3D::Init(const void* parameters)
{
    mpAttributes = mSlots;
    mSlots[ATTRIBUTE_SETMASTERLEVEL].mFloat = 1.0f;
    mMaxDelay = 1.0f;
    if (parameters) {
        CreationParams p;
        std::memcpy(&p, parameters, sizeof p);
        mMaxDelay = p.maxDelaySeconds >= 0.0f ? std::min(p.maxDelaySeconds, 2.0f) : 0.0f;
    }
    mCapacity = ReflectionCapacity(parameters);
    for (uint32_t i = 0; i < mCapacity; ++i)
        new (&Reflections()[i]) Reflection();
    if (mpSystem && mpSystem->GetSampleRate() > 0.0f)
        mRate = mpSystem->GetSampleRate();
    // The rate has to be settled before this line, since it sets the ring length and later
    // converts delays to frames.
    mLength = DelayLineFrames(mRate, mMaxDelay);
    const size_t bytes = size_t(kInternalFrames) * 4 + size_t(mLength) * 4 + DspSettings::kSize;
    mpBlock = mpSystem ? mpSystem->GetAllocator()->Alloc(bytes, kBufferName, 1, 128, 0) : nullptr;
    if (!mpBlock)
        return false;
    // Zeros make delays that reach back before the first written frame read silence.
    std::memset(mpBlock, 0, bytes);
    mpInternal = static_cast<float*>(mpBlock);
    mpDelayLine = mpInternal + kInternalFrames;
    mpLocalSettings = reinterpret_cast<uint8_t*>(mpDelayLine + mLength);
    SetDecay(float(mLength));
    return true;
}

void Pan3D::Release()
{
    if (mpBlock)
        mpSystem->GetAllocator()->Free(mpBlock, 0);
    mpBlock = nullptr;
}

void Pan3D::HandleEvent(uint32_t eventIndex, void* parameters)
{
    if (eventIndex == EVENT_APPLYDSPSETTINGS) {
        const void* record =
            parameters ? static_cast<const ApplyDSPSettingsParams*>(parameters)->pDSPSettings : nullptr;
        // The bytes travel inside the command: the client's record may go away at once.
        mpSystem->AddCommand(&Pan3D::ApplyCommand, this, record, DspSettings::kSize);
    } else if (eventIndex == EVENT_STOP) {
        mpSystem->AddCommand(&Pan3D::StopCommand, this);
    }
}

// Keeps just the latest record: several that arrive before a block overwrite one another, and
// Process applies the last. A payload of another size silences the panner. The return value covers
// the payload too, unlike that of StopCommand.
uint32_t Pan3D::ApplyCommand(void* record)
{
    const auto* command = static_cast<const CommandRecordPayload*>(record);
    auto* self = static_cast<Pan3D*>(command->mpObject);
    if (command->mSize == DspSettings::kSize && self->mpLocalSettings) {
        std::memcpy(self->mpLocalSettings, command->Payload(), DspSettings::kSize);
        self->mPending = true;
        self->mActive = true;
    } else {
        self->mPending = false;
        self->mActive = false;
    }
    return CommandRecordPayload::SizeFor(command->mSize);
}

// Leaves the ring, gains and mApplied as they are, so the next record ramps from the old state
// instead of snapping as the first one does.
uint32_t Pan3D::StopCommand(void* record)
{
    static_cast<Pan3D*>(static_cast<CommandRecord*>(record)->mpObject)->mActive = false;
    return sizeof(CommandRecord);
}

void Pan3D::ApplySettings()
{
    DspSettings s;
    s.Read(mpLocalSettings);
    const bool first = !mApplied;
    mApplied = true;
    // A delay at or beyond the limit becomes 0 and is not clamped. With 0.02 s at 48000 the limit
    // is about 0.0147 s: 0.01 s gives 480 frames, 0.015 s gives 0.
    const float limit = mMaxDelay - 256.0f / mRate;
    auto frames = [&](float seconds) { return seconds > 0.0f && seconds < limit ? double(seconds) * mRate : 0.0; };

    DirectPath& d = mDirect;
    d.coefficients[0] = PathLowPass(s.cutoff, mRate);
    d.coefficients[1] = PathLowShelf(s.lowOffset, mRate);
    float gains[5];
    DirectGains(s, gains);
    for (uint32_t i = 0; i < 5; ++i) {
        d.targets[i] = gains[i];
        if (first) {
            d.gains[i] = gains[i];
            d.steps[i] = 0.0f;
        } else {
            // Starts from the gain reached so far, so a record arriving during a ramp causes no
            // jump.
            d.steps[i] = (gains[i] - d.gains[i]) / float(kGainRampFrames);
        }
    }
    mRampCountdown = first ? 0 : kGainRampFrames / kFrames;

    const double delay = frames(s.delay);
    if (first) {
        d.delay = d.target = d.previousTarget = delay;
        d.rate = 0.0f;
        d.remaining = 0;
        d.framesSinceChange = 0;
    } else {
        if (std::fabs(delay - d.target) > 1e-10) {
            d.previousTarget = d.target;
            d.target = delay;
        }
        float rate = 0.0f;
        const float ratio = s.pitchRatio;
        if (ratio != 1.0f) {
            // The rate is the change of delay per frame, so a pitch ratio of 1.05 gives -0.05 and
            // the ring is read 1.05 times as fast. The duration is cut to whole blocks, the unit
            // in which Process counts it down.
            rate = 1.0f - ratio;
            d.remaining = int32_t(std::min(std::fabs((d.target - d.delay) / double(rate)) / kFrames, 1.0e6)) * kFrames;
        } else {
            const uint32_t since = d.framesSinceChange ? d.framesSinceChange : kFrames;
            // Without a pitch ratio, this raw rate would bring the delay to the previous target in
            // as many frames as passed since the last record.
            rate = float((d.previousTarget - d.delay) / since);
            d.remaining = int32_t(since);
        }
        if ((delay == 0.0 && ratio == 1.0f) || delay < kFrames)
            rate = 0.0f;
        rate = std::clamp(rate, -2.0f, 2.0f);
        // Smooths over three records with weights that sum to 1: after rates of 0, a steady 0.1
        // yields 0.06, 0.09 and 0.1. The history takes the clamped raw rate, and its older entry
        // must be shifted first.
        d.rate = 0.6f * rate + 0.3f * d.rawRates[0] + 0.1f * d.rawRates[1];
        d.rawRates[1] = d.rawRates[0];
        d.rawRates[0] = rate;
        d.framesSinceChange = 0;
    }

    mInUse = std::min<uint32_t>(s.reflectionCount, mCapacity);
    // These are output channels, with front right at 2, while the table in DirectGains uses its
    // own speaker order with front right at 1.
    static constexpr uint16_t kPairs[4][2] = {{4, 3}, {2, 4}, {0, 2}, {3, 0}};
    for (uint32_t i = 0; i < mInUse; ++i) {
        const DspSettings::Reflection& in = s.reflections[i];
        Reflection& r = Reflections()[i];
        r.coefficients = PathLowPass(in.cutoff, mRate);
        const Sector sector = FindSector(in.azimuth);
        r.channels[0] = kPairs[sector.index][0];
        r.channels[1] = kPairs[sector.index][1];
        const float g[2] = {in.gain * std::fabs(std::cos(sector.p)), in.gain * std::fabs(std::sin(sector.p))};
        const double target = frames(in.delay);
        if (first) {
            r.delay = target;
            r.rate = 0.0f;
            r.remaining = 0;
            r.gains[0] = g[0];
            r.gains[1] = g[1];
            r.steps[0] = r.steps[1] = 0.0f;
        } else {
            r.steps[0] = (g[0] - r.gains[0]) / float(kFrames);
            r.steps[1] = (g[1] - r.gains[1]) / float(kFrames);
            // A glide with at least one block left keeps its end time; otherwise a new one of
            // kGainRampFrames starts.
            const int32_t time = r.remaining >= int32_t(kFrames) ? r.remaining : int32_t(kGainRampFrames);
            r.rate = std::clamp(float((target - r.delay) / time), 0.0f, 2.0f);
            r.remaining = time;
        }
    }
}

void Pan3D::ReadPath(double& delay, float& rate, float* out)
{
    // Read time of frame k: start - delay + k (1 - rate); the delay and the block's last read
    // stay inside the frames the ring still holds and never pass the frames just written.
    const double longest = double(mLength) - 257.0;
    delay = std::clamp(delay, 0.0, std::max(longest, 0.0));
    const double end = std::clamp(delay + double(kFrames) * rate, 0.0, std::max(longest, 0.0));
    // The rate is derived again from the clamped ends and goes back to the caller, so a path that
    // meets a limit stops there.
    rate = float((end - delay) / kFrames);
    // Steps are 16.16 fixed point: rate 0 gives 65536, one frame per output frame. A rate above 1
    // makes the step negative and the read runs backwards, hence the min and max below.
    const int64_t step = int64_t(std::llround((1.0 - double(rate)) * 65536.0));
    const double startTime = double(mBlockStart) - delay;
    const int64_t base = int64_t(std::floor(startTime));
    const int64_t position = int64_t((startTime - double(base)) * 65536.0);
    const int64_t last = position + step * int64_t(kFrames - 1);
    const int64_t low = std::min(position, last) >> 16;
    const int64_t high = (std::max(position, last) >> 16) + 1;
    const int64_t length = int64_t(mLength);
    // Unrolls the ring into a straight run, so the loop below needs no wrapping. The second modulo
    // handles negative indices: -480 in a ring of 1280 becomes 800. At a rate of -2 the run takes
    // nearly 3 * kFrames entries of mpInternal.
    for (int64_t i = low; i <= high; ++i)
        mpInternal[i - low] = mpDelayLine[((base + i) % length + length) % length];
    for (uint32_t k = 0; k < kFrames; ++k) {
        const int64_t p = position + step * int64_t(k);
        const int64_t index = (p >> 16) - low;
        const float fraction = float(p & 0xFFFF) * (1.0f / 65536.0f);
        out[k] = mpInternal[index] + fraction * (mpInternal[index + 1] - mpInternal[index]);
    }
    // Uses the rounded step, not the rate, so the next block starts exactly where this one's
    // reading ends.
    delay += double(kFrames) - double(step * int64_t(kFrames)) / 65536.0;
}

void Pan3D::Process(BlockRenderer& renderer)
{
    ChannelBuffer& out = renderer.Spare();
    const uint32_t outputs = std::min<uint32_t>(mOutputChannels, BlockRenderer::kMaxChannels);
    for (uint32_t c = 0; c < outputs; ++c)
        std::memset(out.Channel(c), 0, kFrames * sizeof(float));
    if (mActive) {
        if (mPending) {
            ApplySettings();
            mPending = false;
        }
        // The start is saved before mWrite advances, and the input is written before the reads, so
        // a delay of 0 hears the current block.
        mBlockStart = mWrite;
        ScaledCopy(mpDelayLine + mWrite, renderer.Current().Channel(0), mSlots[ATTRIBUTE_SETMASTERLEVEL].mFloat,
                   kFrames);
        mWrite = (mWrite + kFrames) % mLength;

        alignas(16) float path[kFrames];
        ReadPath(mDirect.delay, mDirect.rate, path);
        dsp::Biquad::ProcessBlock(mDirect.states[0], path, path, mDirect.coefficients[0]);
        dsp::Biquad::ProcessBlock(mDirect.states[1], path, path, mDirect.coefficients[1]);
        for (uint32_t c = 0; c < 5 && c < outputs; ++c) {
            float* o = out.Channel(c);
            for (uint32_t k = 0; k < kFrames; ++k)
                o[k] = path[k] * (mDirect.gains[c] + float(k) * mDirect.steps[c]);
        }
        // Runs for the five gains even when fewer channels are rendered, which keeps the ramp
        // state complete.
        for (uint32_t c = 0; c < 5; ++c)
            mDirect.gains[c] += float(kFrames) * mDirect.steps[c];
        if (mDirect.remaining > 0) {
            mDirect.remaining -= int32_t(kFrames);
            if (mDirect.remaining <= 0) {
                mDirect.remaining = 0;
                mDirect.rate = 0.0f;
            }
        }
        // Setting the exact targets at the end of the ramp removes the rounding error of the
        // summed steps.
        if (mRampCountdown > 0 && --mRampCountdown == 0)
            for (uint32_t c = 0; c < 5; ++c) {
                mDirect.steps[c] = 0.0f;
                mDirect.gains[c] = mDirect.targets[c];
            }

        for (uint32_t i = 0; i < mInUse; ++i) {
            Reflection& r = Reflections()[i];
            if (r.remaining < int32_t(kFrames)) {
                r.rate = 0.0f;
                r.remaining = 0;
            } else {
                r.remaining -= int32_t(kFrames);
            }
            ReadPath(r.delay, r.rate, path);
            dsp::Biquad::ProcessBlock(r.state, path, path, r.coefficients);
            for (uint32_t j = 0; j < 2; ++j) {
                if (r.channels[j] >= outputs)
                    continue;
                float* o = out.Channel(r.channels[j]);
                for (uint32_t k = 0; k < kFrames; ++k)
                    o[k] += path[k] * (r.gains[j] + float(k) * r.steps[j]);
                r.gains[j] += float(kFrames) * r.steps[j];
                // A reflection's gain ramp lasts one block; from here the gain holds until the
                // next record.
                r.steps[j] = 0.0f;
            }
        }
        mDirect.framesSinceChange += kFrames;
    }
    renderer.SwapCurrentAndSpare();
    renderer.SetProduced(renderer.GetFramesProduced(), uint8_t(outputs), renderer.GetProducedRate());
    ++mBlocks;
}

} // namespace tz::audio::plugins
