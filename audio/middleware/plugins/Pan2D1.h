#pragma once
// Pan2D1: places a mono, stereo, quad or 5.1 signal by pan angle, distance,
// size and twist. Each input channel becomes a virtual source inside the unit
// disk, panned between its nearest speaker pair at the edge and across all
// speakers towards the centre. Positive angles lie to the left. Creation
// parameters: three floats (front and rear speaker angles in degrees,
// normalisation mode); without them the process-wide defaults hold.

#include "audio/middleware/core/PlugIn.h"

#include <cstdint>

namespace tz::audio::plugins {

class Pan2D1 final : public core::PlugIn
{
public:
    enum Attribute : uint32_t
    {
        ATTRIBUTE_SETPANANGLE = 0,
        ATTRIBUTE_SETPANDISTANCE = 1,
        ATTRIBUTE_SETPANSIZE = 2,
        ATTRIBUTE_SETPANTWIST = 3,
        ATTRIBUTE_SETCENTERLEVEL = 4,
        ATTRIBUTE_SETMAINLEVEL = 5,
        ATTRIBUTE_SETLFELEVEL = 6,
    };
    enum NormalizationMode : uint32_t
    {
        NORMALIZATIONMODE_UNIT = 0,
        NORMALIZATIONMODE_NUM_INPUT_CHANNELS = 1,
        NORMALIZATIONMODE_SQRT_NUM_INPUT_CHANNELS = 2,
    };
    struct CreationParams
    {
        float frontAngle;
        float rearAngle;
        float normalizationMode;
    };
    struct Source
    {
        float x, y, r2, angle;
    };

    explicit Pan2D1(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override {}

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}
    static void SetDefaultFrontSpeakerAngle(float degrees);
    static void SetDefaultRearSpeakerAngle(float degrees);
    static void SetDefaultNormalizationMode(float mode);

    void Process(core::BlockRenderer& renderer, bool firstCall);
    // Recomputes the sources and the gain matrix from the current attributes.
    void ComputeGains();

    core::AttributeSlot mSlots[7] = {};
    float mLast[7] = {};
    float mFront = 0.0f, mRear = 0.0f, mNormalization = 1.0f, mTwoCosFront = 0.0f;
    float mInverse[4][4] = {};
    uint32_t mInputs = 0;  // panned inputs (6 counts as 5)
    uint32_t mOutputs = 0; // 2, 4 or 5
    float mGains[6][5] = {};
    float mLfe = 0.0f;
    float mSpeakers[5][2] = {}; // FL, centre, FR, RL, RR
    Source mSources[6] = {};
};

} // namespace tz::audio::plugins
