/*
 * Mixes the input channels to the speakers through a gain matrix that is rebuilt when an attribute
 * changes. Init fixes the geometry: speaker directions, inverse pair matrices and the
 * normalisation factor, and has to run first. Process compares mSlots with the copy in mLast,
 * calls ComputeGains on a difference or on the first call, and moves from the old matrix to the
 * new one within the block. mGains is indexed by input and speaker slot; Process maps the slots to
 * output channels and mixes the LFE beside the matrix.
 */
#include "audio/middleware/plugins/Pan2D1.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/plugins/PanMixing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kPi = 3.14159265f;

// Init reads these when it gets no parameters; instances already initialised keep what they read
// then.
float gDefaultFront = 45.0f;
float gDefaultRear = 135.0f;
float gDefaultMode = 2.0f;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(Pan2D1); }

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool firstCall)
{
    static_cast<Pan2D1*>(instance)->Process(renderer, firstCall);
    return 1;
}

const EnumerationValue kModes[] = {
    {"NORMALIZATIONMODE_UNIT", "None", "Every input at full level.", 0},
    {"NORMALIZATIONMODE_NUM_INPUT_CHANNELS", "Num Input Channels", "Inputs scaled by 1 / their count.", 1},
    {"NORMALIZATIONMODE_SQRT_NUM_INPUT_CHANNELS", "Square Root Num Input Channels",
     "Inputs scaled by 1 / the square root of their count.", 2}};
const Enumeration kModeEnumeration = {"NormalizationMode", "How the inputs share the output level.", 3, kModes};

const FieldInfo kInfo[10] = {
    {"frontAngle", "Front angle", "Angle of the front speakers from straight ahead.", "degrees", 45.0, 1.0, 89.0,
     nullptr, 0},
    {"rearAngle", "Rear angle", "Angle of the rear speakers from straight ahead.", "degrees", 135.0, 91.0, 179.0,
     nullptr, 0},
    {"normalizationMode", "Normalization mode", "How the inputs share the output level.", "N/A", 2.0, 0.0, 2.0,
     &kModeEnumeration, 0},
    {"ATTRIBUTE_SETPANANGLE", "Pan angle", "Direction of the source, anticlockwise from ahead.", "degrees", 0.0, -360.0,
     360.0, nullptr, 0},
    {"ATTRIBUTE_SETPANDISTANCE", "Pan distance", "0 at the listener, 1 on the speaker circle.", "N/A", 1.0, -1.0, 1.0,
     nullptr, 0},
    {"ATTRIBUTE_SETPANSIZE", "Pan size", "Spread of the input channels around the pan position.", "N/A", 1.0, 0.0, 2.0,
     nullptr, 0},
    {"ATTRIBUTE_SETPANTWIST", "Pan twist", "Rotation of the input channels around the pan position.", "degrees", 0.0,
     -360.0, 360.0, nullptr, 0},
    {"ATTRIBUTE_SETCENTERLEVEL", "Center level", "Share of the centre speaker.", "linear", 1.0, 0.0, 1.0, nullptr, 0},
    {"ATTRIBUTE_SETMAINLEVEL", "Main level", "Level of the panned signal.", "linear", 1.0, 0.0, 1.0, nullptr, 0},
    {"ATTRIBUTE_SETLFELEVEL", "LFE level", "Level sent to the LFE channel.", "linear", 0.0, 0.0, 1.0, nullptr, 0}};
constexpr double kHuge = 3.0e38;
// The first three entries follow CreationParams and the other seven the Attribute enum; entry i
// points at kInfo[i], so the two tables must be reordered together.
const PlugInFieldEntry kFields[10] = {
    {kFieldInput, kFieldFloat, 1.0, 89.0, &kInfo[0], 0},      {kFieldInput, kFieldFloat, 91.0, 179.0, &kInfo[1], 0},
    {kFieldInput, kFieldEnumeration, 0.0, 2.0, &kInfo[2], 0}, {kFieldInput, kFieldFloat, -kHuge, kHuge, &kInfo[3], 0},
    {kFieldInput, kFieldFloat, -kHuge, kHuge, &kInfo[4], 0},  {kFieldInput, kFieldFloat, 0.0, kHuge, &kInfo[5], 0},
    {kFieldInput, kFieldFloat, -kHuge, kHuge, &kInfo[6], 0},  {kFieldInput, kFieldFloat, 0.0, 1.0, &kInfo[7], 0},
    {kFieldInput, kFieldFloat, 0.0, 1.0, &kInfo[8], 0},       {kFieldInput, kFieldFloat, 0.0, 1.0, &kInfo[9], 0}};
const ChannelConfiguration kChannels[] = {
    {kChannelsStandard, 2}, {kChannelsStandard, 4}, {kChannelsStandard, 6}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {"Places a mono, stereo, quad or 5.1 signal by pan angle, distance, size "
                                            "and twist."};

void Direction(float angle, float out[2])
{
    out[0] = std::cos(angle);
    out[1] = std::sin(angle);
}

// Pulls a point outside the unit circle back onto it along its own direction, so r2 is at most 1
// and can weigh the edge against the inside in ComputeGains. The point (1, 1) has r2 = 2 and
// becomes (0.707, 0.707) with angle 0.785.
Pan2D1::Source MakeSource(float x, float y)
{
    float r2 = x * x + y * y;
    if (r2 > 1.0f) {
        const float k = 1.0f / std::sqrt(r2);
        x *= k;
        y *= k;
        r2 = 1.0f;
    }
    return {x, y, r2, std::atan2(y, x)};
}

} // namespace

PlugInDescriptor& Pan2D1::Descriptor()
{
    static PlugInDescriptor d = {"Pan2D1",
                                 &InstanceSize,
                                 &CreatePlugIn<Pan2D1>,
                                 nullptr,
                                 &RunBlock,
                                 kChannels,
                                 kFields,
                                 nullptr,
                                 &kDocumentation,
                                 nullptr,
                                 FourCC("Pn21"),
                                 kPlugInProcessor,
                                 3,
                                 7,
                                 0,
                                 {0, 0},
                                 0,
                                 0};
    return d;
}

void Pan2D1::SetDefaultFrontSpeakerAngle(float degrees) { gDefaultFront = degrees; }
void Pan2D1::SetDefaultRearSpeakerAngle(float degrees) { gDefaultRear = degrees; }
void Pan2D1::SetDefaultNormalizationMode(float mode) { gDefaultMode = mode; }

bool Pan2D1::Init(const void* parameters)
{
    mpAttributes = mSlots;
    const float defaults[7] = {0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f};
    for (uint32_t i = 0; i < 7; ++i)
        mSlots[i].mFloat = defaults[i];
    CreationParams p = {gDefaultFront, gDefaultRear, gDefaultMode};
    if (parameters)
        std::memcpy(&p, parameters, sizeof p);
    // The clamps keep neighbouring corner speakers between 2 and 178 degrees apart, so the pair
    // matrices inverted below are not singular.
    mFront = std::clamp(p.frontAngle, 1.0f, 89.0f) * kDegrees;
    mRear = std::clamp(p.rearAngle, 91.0f, 179.0f) * kDegrees;
    mTwoCosFront = 2.0f * std::cos(mFront);
    // The sixth channel is the LFE, so it counts neither as a source nor in the normalisation: six
    // inputs in mode 2 give 1 / sqrt(5) = 0.447.
    mInputs = mInputChannels == 6 ? 5 : mInputChannels;
    mOutputs = mOutputChannels == 6 ? 5 : mOutputChannels;
    // Modes other than 0 and 1 (also out-of-range ones) are the default, 2.
    const float inputs = float(std::max<uint32_t>(mInputs, 1));
    mNormalization = p.normalizationMode == 0.0f   ? 1.0f
                     : p.normalizationMode == 1.0f ? 1.0f / inputs
                                                   : 1.0f / std::sqrt(inputs);
    Direction(mFront, mSpeakers[0]);
    mSpeakers[1][0] = 1.0f;
    mSpeakers[1][1] = 0.0f;
    Direction(-mFront, mSpeakers[2]);
    Direction(mRear, mSpeakers[3]);
    Direction(-mRear, mSpeakers[4]);
    // Front, left, rear and right pair. The order has to match kSlots in ComputeGains, because the
    // pair number from RingPair selects from both mInverse and kSlots.
    static constexpr uint32_t kPairs[4][2] = {{0, 2}, {0, 3}, {3, 4}, {4, 2}};
    for (uint32_t p2 = 0; p2 < 4; ++p2)
        InvertPair(mSpeakers[kPairs[p2][0]], mSpeakers[kPairs[p2][1]], mInverse[p2]);
    return true;
}

// With more than two speakers a row is built from an inside part, an edge part and a final
// scaling. The attributes come from mLast, so Process has to copy them first.
void Pan2D1::ComputeGains()
{
    const float phi = -mLast[ATTRIBUTE_SETPANANGLE] * kDegrees;
    const float distance = mLast[ATTRIBUTE_SETPANDISTANCE];
    const float psi = phi - mLast[ATTRIBUTE_SETPANTWIST] * kDegrees;
    const float size = mLast[ATTRIBUTE_SETPANSIZE];
    const float centreLevel = mLast[ATTRIBUTE_SETCENTERLEVEL];
    const float main = mLast[ATTRIBUTE_SETMAINLEVEL];
    const float px = distance * std::cos(phi), py = distance * std::sin(phi);
    auto at = [&](float angle) { return MakeSource(px + size * std::cos(angle), py + size * std::sin(angle)); };
    std::memset(mGains, 0, sizeof mGains);
    std::memset(mSources, 0, sizeof mSources);
    switch (mInputs) {
    case 1:
        mSources[0] = MakeSource(px, py);
        // A negative distance puts the source on the opposite side, hence the half turn. At
        // distance 0 the angle has no effect, because r2 = 0 cancels the edge part.
        mSources[0].angle = distance > 0.0f ? phi : phi + kPi;
        break;
    case 2:
        // The two inputs sit opposite each other around the pan position. With the default
        // attributes the first lands at (1, 1) and is pulled to (0.707, 0.707), 45 degrees from
        // ahead.
        mSources[0] = at(psi + kPi / 2.0f);
        mSources[1] = MakeSource(px - size * std::cos(psi + kPi / 2.0f), py - size * std::sin(psi + kPi / 2.0f));
        break;
    case 4:
        mSources[0] = at(psi + mFront);
        mSources[1] = at(psi - mFront);
        mSources[2] = at(psi + mRear);
        mSources[3] = at(psi - mRear);
        break;
    case 5:
        mSources[0] = at(psi + mFront);
        mSources[1] = at(psi);
        mSources[2] = at(psi - mFront);
        mSources[3] = at(psi + mRear);
        mSources[4] = at(psi - mRear);
        break;
    default:
        return; // other layouts are not panned
    }
    const bool centre = mOutputs == 5;
    for (uint32_t i = 0; i < mInputs; ++i) {
        const Source& s = mSources[i];
        float* g = mGains[i];
        if (mOutputs == 2) {
            const float c = (s.y + 1.0f) * 0.5f;
            // The divisor is at least sqrt(0.5). It makes the squares of both gains add up to
            // (main * mNormalization)^2: y = 0 gives 0.707 for each side at unit level.
            const float k = main * mNormalization / std::sqrt(c * c + (1.0f - c) * (1.0f - c));
            g[0] = c * k;
            g[2] = (1.0f - c) * k;
            continue;
        }
        // Towards the listener: every speaker by its nearness, front against rear
        // by x.
        float d[5];
        for (uint32_t k = 0; k < 5; ++k)
            d[k] = 1.0f - std::hypot(s.x - mSpeakers[k][0], s.y - mSpeakers[k][1]) * 0.5f;
        float front = (s.x + 1.0f) * 0.5f;
        float rear = 1.0f - front;
        // Rounding can leave a share slightly below zero, which would turn the square roots below
        // into NaN.
        if (std::fabs(front) < 0.0005f)
            front = 0.0f;
        if (std::fabs(rear) < 0.0005f)
            rear = 0.0f;
        const float inside = std::sqrt(std::max(0.0f, 1.0f - s.r2));
        const float dc = centre ? d[1] * centreLevel : 0.0f;
        const float frontPower = d[0] * d[0] + d[2] * d[2] + dc * dc;
        if (frontPower > 0.0f) {
            // Makes the squares of the front gains sum to front * (1 - r2); the rear block does
            // the same with its share. At the origin with four outputs each nearness is 0.5, k is
            // 1 and the four gains are 0.5.
            const float k = std::sqrt(front / frontPower) * inside;
            g[0] = d[0] * k;
            g[2] = d[2] * k;
            g[1] = dc * k;
        }
        const float rearPower = d[3] * d[3] + d[4] * d[4];
        if (rearPower > 0.0f) {
            const float k = std::sqrt(rear / rearPower) * inside;
            g[3] = d[3] * k;
            g[4] = d[4] * k;
        }
        // At the edge: the speaker pair around the source's angle.
        float theta = 0.0f;
        const uint32_t pair = RingPair(s.angle, mFront, mRear, theta);
        static constexpr uint32_t kSlots[4][2] = {{0, 2}, {0, 3}, {3, 4}, {4, 2}};
        float g0, g1, gc;
        PairGains(mInverse[pair], std::cos(theta), std::sin(theta), pair == 0 && centre, centreLevel, mTwoCosFront, g0,
                  g1, gc);
        const float power = std::sqrt(g0 * g0 + g1 * g1 + gc * gc);
        if (power > 0.0f) {
            // Brings the pair to unit power, then weights it by r2: a source at the origin gets
            // nothing from this stage, one on the circle nothing from the inside stage.
            const float k = s.r2 / power;
            g[kSlots[pair][0]] += g0 * k;
            g[kSlots[pair][1]] += g1 * k;
            g[1] += gc * k;
        }
        float sum = 0.0f;
        for (uint32_t k = 0; k < 5; ++k)
            sum += g[k] * g[k];
        // Both stages can feed the same speakers, so the row is rescaled until its squares sum to
        // (main * mNormalization)^2. A row without energy stays silent instead of dividing by
        // zero.
        const float scale = sum > 0.0f ? main * mNormalization / std::sqrt(sum) : 0.0f;
        for (uint32_t k = 0; k < 5; ++k)
            g[k] *= scale;
    }
}

void Pan2D1::Process(BlockRenderer& renderer, bool firstCall)
{
    bool changed = false;
    for (uint32_t i = 0; i < 7; ++i)
        if (mSlots[i].mFloat != mLast[i])
            changed = true;
    float previous[6][5];
    // Must precede ComputeGains, which overwrites the matrix: these are the ramp's start values.
    std::memcpy(previous, mGains, sizeof previous);
    const float previousLfe = mLfe;
    // The first call computes even without a difference, since attributes equal to the zeros in
    // mLast would leave the matrix empty. It also skips the ramp, so the sound does not fade in
    // from zero gains.
    if (firstCall || changed) {
        for (uint32_t i = 0; i < 7; ++i)
            mLast[i] = mSlots[i].mFloat;
        ComputeGains();
        mLfe = mLast[ATTRIBUTE_SETLFELEVEL];
    }
    const bool ramp = changed && !firstCall;
    static constexpr uint32_t kFive[5] = {0, 1, 2, 3, 4};
    // Quad and stereo leave out slot 1, the centre, so quad output channel 1 reads slot 2.
    static constexpr uint32_t kFour[4] = {0, 2, 3, 4};
    static constexpr uint32_t kTwo[2] = {0, 2};
    const uint32_t* map = mOutputs == 5 ? kFive : mOutputs == 4 ? kFour : kTwo;
    const uint32_t count = mOutputs == 5 ? 5 : mOutputs == 4 ? 4 : 2;
    ChannelBuffer& in = renderer.Current();
    ChannelBuffer& out = renderer.Spare();
    for (uint32_t k = 0; k < count; ++k) {
        if (mInputs == 0 || mInputs == 3 || mInputs > 5) {
            std::memset(out.Channel(k), 0, BlockRenderer::kBlockFrames * sizeof(float));
            continue;
        }
        // The spare buffer is not cleared beforehand; the last argument is false for input 0,
        // which has to replace the old content, and true for the later inputs.
        for (uint32_t i = 0; i < mInputs; ++i)
            PanGain(out.Channel(k), in.Channel(i), previous[i][map[k]], mGains[i][map[k]], ramp, i > 0);
    }
    // The LFE takes its own input if there is one, otherwise the inputs together. Main level and
    // normalisation do not enter its gain.
    if (mOutputChannels == 6) {
        if (mInputChannels == 6) {
            PanGain(out.Channel(5), in.Channel(5), previousLfe, mLfe, ramp, false);
        } else {
            for (uint32_t i = 0; i < mInputChannels; ++i)
                PanGain(out.Channel(5), in.Channel(i), previousLfe, mLfe, ramp, i > 0);
        }
    }
    renderer.SwapCurrentAndSpare();
    renderer.SetProduced(renderer.GetFramesProduced(), mOutputChannels, renderer.GetProducedRate());
}

} // namespace tz::audio::plugins
