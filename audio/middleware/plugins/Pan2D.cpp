/*
 * Spreads one input channel over two, four or six outputs with gains worked out from azimuth and
 * radius. Init has Pan2DGeometry prepare the speaker angles and pair matrices once, and Gains
 * relies on them afterwards. For each block, Process compares the attributes with those last used,
 * asks Gains for new values if any differ, and mixes the input into the spare buffer, ramping from
 * the old gains where needed.
 */
#include "audio/middleware/plugins/Pan2D.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/plugins/PanMixing.h"

#include <algorithm>
#include <cmath>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kPi = 3.14159265f;

// Read by Init only, so a change affects instances initialised later and leaves existing ones as
// they are.
float gDefaultFront = 45.0f;
float gDefaultRear = 135.0f;

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(Pan2D); }

int32_t RunBlock(PlugIn* instance, BlockRenderer& renderer, bool firstCall)
{
    static_cast<Pan2D*>(instance)->Process(renderer, firstCall);
    return 1;
}

const FieldInfo kFront = {"frontAngle", "Front angle", "Angle of the front speakers from straight ahead.",
                          "degrees",    45.0,          1.0,
                          90.0,         nullptr,       0};
const FieldInfo kRear = {"rearAngle", "Rear angle", "Angle of the rear speakers from straight ahead.",
                         "degrees",   135.0,        91.0,
                         179.0,       nullptr,      0};
const FieldInfo kAzimuth = {"ATTRIBUTE_SETAZIMUTH",
                            "Azimuth",
                            "Direction of the source, clockwise from ahead.",
                            "degrees",
                            0.0,
                            0.0,
                            360.0,
                            nullptr,
                            0};
const FieldInfo kRadius = {
    "ATTRIBUTE_SETRADIUS", "Radius", "0 at the listener, 1 on the speaker circle.", "N/A", 1.0, 0.0, 1.0, nullptr, 0};
const FieldInfo kCentre = {
    "ATTRIBUTE_SETCENTERLEVEL", "Center level", "Share of the centre speaker.", "linear", 1.0, 0.0, 1.0, nullptr, 0};
const FieldInfo kMain = {
    "ATTRIBUTE_SETMAINLEVEL", "Main level", "Level of the panned signal.", "linear", 1.0, 0.0, 1.0, nullptr, 0};
const FieldInfo kLfe = {
    "ATTRIBUTE_SETLFELEVEL", "LFE level", "Level sent to the LFE channel.", "linear", 0.0, 0.0, 1.0, nullptr, 0};
// The two creation parameters come first, in the order of CreationParams, followed by the
// attributes in the order of the Attribute enum.
const PlugInFieldEntry kFields[] = {
    {kFieldInput, kFieldFloat, 1.0, 90.0, &kFront, 0},    {kFieldInput, kFieldFloat, 91.0, 179.0, &kRear, 0},
    {kFieldInput, kFieldFloat, 0.0, 360.0, &kAzimuth, 0}, {kFieldInput, kFieldFloat, 0.0, 1.0, &kRadius, 0},
    {kFieldInput, kFieldFloat, 0.0, 1.0, &kCentre, 0},    {kFieldInput, kFieldFloat, 0.0, 1.0, &kMain, 0},
    {kFieldInput, kFieldFloat, 0.0, 1.0, &kLfe, 0}};
const ChannelConfiguration kChannels[] = {{1, 2}, {1, 4}, {1, 6}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {"Places a mono signal on a circle of speakers by azimuth and radius."};

// Sine first, so angle 0 points ahead along the second axis and positive angles turn right.
void UnitVector(float angle, float out[2])
{
    out[0] = std::sin(angle);
    out[1] = std::cos(angle);
}

} // namespace

void Pan2DGeometry::SetUp(float frontDegrees, float rearDegrees)
{
    // At 90 degrees the front pair is collinear and the interior gains divide by
    // cos F = 0.
    mFront = std::clamp(frontDegrees, 1.0f, 89.0f) * kDegrees;
    mRear = std::clamp(rearDegrees, 91.0f, 179.0f) * kDegrees;
    mTwoCosFront = 2.0f * std::cos(mFront);
    // Measured from straight behind: rear speakers at 135 degrees give 2 cos 45 = 1.414.
    mTwoCosRear = 2.0f * std::cos(kPi - mRear);
    // Neighbouring speakers clockwise from the front left, with negative angles on the left. The
    // order has to match kSlots in Gains.
    const float pairs[4][2] = {{-mFront, mFront}, {mFront, mRear}, {mRear, -mRear}, {-mRear, -mFront}};
    for (uint32_t p = 0; p < 4; ++p) {
        float a[2], b[2];
        UnitVector(pairs[p][0], a);
        UnitVector(pairs[p][1], b);
        // The inverse turns a direction into the gains of the two speakers. With the front pair at
        // 45 degrees, straight ahead gives 0.707 for each.
        InvertPair(a, b, mInverse[p]);
    }
}

void Pan2DGeometry::Gains(float azimuthDegrees, float radius, float centreLevel, float mainLevel, uint32_t outputs,
                          float slots[5]) const
{
    const float azimuth = azimuthDegrees * kDegrees;
    std::fill(slots, slots + 5, 0.0f);
    if (outputs == 2) {
        // Equal-power stereo that ignores radius and centre level. Azimuth 0 gives s = 0.5 and
        // 0.707 on both sides; 90 gives s = 1, all right. Front and back sound alike, since 150
        // degrees has the same sine as 30.
        const float s = (std::sin(azimuth) + 1.0f) * 0.5f;
        slots[0] = mainLevel * std::sqrt(std::max(0.0f, 1.0f - s));
        slots[2] = mainLevel * std::sqrt(std::max(0.0f, s));
        return;
    }
    const bool six = outputs == 6;
    // A source at the listener.
    const float c = six ? centreLevel : 0.0f;
    // Balances the pull of the speakers: the front pair and centre add up to 1 forwards, the rear
    // pair to 1 backwards. With angles 45 and 135 and four outputs, b and r are both 0.707 and d
    // is 0.707, so each speaker gets 0.5.
    const float b = (1.0f - c) / mTwoCosFront;
    const float r = 1.0f / mTwoCosRear;
    const float d = 1.0f / std::sqrt(2.0f * r * r + 2.0f * b * b + c * c);
    // Weights the listener part against the ring part so that their squares add to 1: radius 0.6
    // gives 0.8 here and 0.6 for the ring.
    const float inside = std::sqrt(std::max(0.0f, 1.0f - radius * radius));
    slots[0] = slots[2] = inside * b * d;
    slots[3] = slots[4] = inside * r * d;
    slots[1] = inside * c * d;

    float theta = 0.0f;
    const uint32_t pair = RingPair(azimuth, mFront, mRear, theta);
    // Output slots of the pairs, in the same order and direction as the angles in SetUp.
    static constexpr uint32_t kSlots[4][2] = {{0, 2}, {2, 4}, {4, 3}, {3, 0}};
    float g0, g1, gc;
    PairGains(mInverse[pair], std::sin(theta), std::cos(theta), pair == 0 && six, centreLevel, mTwoCosFront, g0, g1,
              gc);
    // Brings the ring gains to unit power before the radius scales them; zero power is skipped to
    // avoid dividing by it.
    const float power = std::sqrt(g0 * g0 + g1 * g1 + gc * gc);
    if (power > 0.0f) {
        const float k = radius / power;
        slots[kSlots[pair][0]] += g0 * k;
        slots[kSlots[pair][1]] += g1 * k;
        slots[1] += gc * k;
    }
    // Both parts can feed the same speaker, so the summed power is no longer 1. This rescales the
    // gains until their squares add up to the main level squared.
    float sum = 0.0f;
    for (uint32_t i = 0; i < 5; ++i)
        sum += slots[i] * slots[i];
    const float scale = sum > 0.0f ? mainLevel / std::sqrt(sum) : 0.0f;
    for (uint32_t i = 0; i < 5; ++i)
        slots[i] *= scale;
}

PlugInDescriptor& Pan2D::Descriptor()
{
    static PlugInDescriptor d = {
        "Pan2D", &InstanceSize,  &CreatePlugIn<Pan2D>, nullptr, &RunBlock, kChannels, kFields, nullptr, &kDocumentation,
        nullptr, FourCC("Pn20"), kPlugInProcessor,     2,       5,         0,         {0, 0},  0,       0};
    return d;
}

void Pan2D::SetDefaultFrontSpeakerAngle(float degrees) { gDefaultFront = degrees; }
void Pan2D::SetDefaultRearSpeakerAngle(float degrees) { gDefaultRear = degrees; }

// Sets the attributes to full radius, centre and main level with the LFE silent, then fixes the
// speaker angles for the life of the instance.
bool Pan2D::Init(const void* parameters)
{
    mpAttributes = mSlots;
    mSlots[ATTRIBUTE_SETAZIMUTH].mFloat = 0.0f;
    mSlots[ATTRIBUTE_SETRADIUS].mFloat = 1.0f;
    mSlots[ATTRIBUTE_SETCENTERLEVEL].mFloat = 1.0f;
    mSlots[ATTRIBUTE_SETMAINLEVEL].mFloat = 1.0f;
    mSlots[ATTRIBUTE_SETLFELEVEL].mFloat = 0.0f;
    if (parameters) {
        const auto* p = static_cast<const CreationParams*>(parameters);
        mGeometry.SetUp(p->frontAngle, p->rearAngle);
    } else {
        mGeometry.SetUp(gDefaultFront, gDefaultRear);
    }
    return true;
}

void Pan2D::Process(BlockRenderer& renderer, bool firstCall)
{
    bool changed = false;
    for (uint32_t i = 0; i < 5; ++i)
        if (mSlots[i].mFloat != mLast[i])
            changed = true;
    const uint32_t outputs = mOutputChannels;
    float previous[6];
    // Copied before the gains are recomputed, as these are the starting points of the ramp. If
    // nothing changed, old and new gains are equal.
    std::copy(mGains, mGains + 6, previous);
    if (firstCall || changed) {
        for (uint32_t i = 0; i < 5; ++i)
            mLast[i] = mSlots[i].mFloat;
        mGeometry.Gains(mLast[ATTRIBUTE_SETAZIMUTH], std::clamp(mLast[ATTRIBUTE_SETRADIUS], 0.0f, 1.0f),
                        mLast[ATTRIBUTE_SETCENTERLEVEL], mLast[ATTRIBUTE_SETMAINLEVEL], outputs, mGains);
        mGains[5] = mLast[ATTRIBUTE_SETLFELEVEL];
    }
    // The first block starts at its gains directly, because there are no earlier ones to ramp
    // from.
    const bool ramp = changed && !firstCall;
    static constexpr uint32_t kSix[6] = {0, 1, 2, 3, 4, 5};
    // Maps output channels to gain slots. With four outputs, channel 1 takes slot 2, front right,
    // as the centre slot has no speaker.
    static constexpr uint32_t kFour[4] = {0, 2, 3, 4};
    static constexpr uint32_t kTwo[2] = {0, 2};
    const uint32_t* map = outputs == 6 ? kSix : outputs == 4 ? kFour : kTwo;
    const uint32_t count = outputs == 6 ? 6 : outputs == 4 ? 4 : 2;
    const float* in = renderer.Current().Channel(0);
    // Written to the spare buffer because every output reads the same input channel; writing in
    // place would overwrite it after the first one.
    for (uint32_t k = 0; k < count; ++k)
        PanGain(renderer.Spare().Channel(k), in, previous[map[k]], mGains[map[k]], ramp, false);
    renderer.SwapCurrentAndSpare();
    // Frame count and rate stay as they were; only the channel count changes.
    renderer.SetProduced(renderer.GetFramesProduced(), uint8_t(count), renderer.GetProducedRate());
}

} // namespace tz::audio::plugins
