#pragma once
// Pan2D: places a mono signal on a circle of two, four or six speakers by
// azimuth and radius (vector base amplitude panning between the two speakers
// around the azimuth, blended with a source at the listener as the radius
// shrinks). Positive azimuths lie to the right. Creation parameters: two
// floats, front and rear speaker angles in degrees; without them the
// process-wide defaults hold. The front angle stays below 90 degrees.

#include "audio/middleware/core/PlugIn.h"

#include <cstdint>

namespace tz::audio::plugins {

// Gains of one Pan2D placement: slots front left, centre, front right, rear
// left, rear right.
struct Pan2DGeometry
{
    // Angles in degrees, clamped into the creation ranges (front 1-89, rear
    // 91-179).
    void SetUp(float frontDegrees, float rearDegrees);
    // The five slots for an azimuth in degrees on outputs 2, 4 or 6 (LFE
    // excluded).
    void Gains(float azimuthDegrees, float radius, float centreLevel, float mainLevel, uint32_t outputs,
               float slots[5]) const;

    float mFront = 0.0f; // radians
    float mRear = 0.0f;
    float mTwoCosFront = 0.0f;
    float mTwoCosRear = 0.0f;  // 2 cos(pi - R)
    float mInverse[4][4] = {}; // per pair, the 2x2 inverse row-major
};

class Pan2D final : public core::PlugIn
{
public:
    enum Attribute : uint32_t
    {
        ATTRIBUTE_SETAZIMUTH = 0,
        ATTRIBUTE_SETRADIUS = 1,
        ATTRIBUTE_SETCENTERLEVEL = 2,
        ATTRIBUTE_SETMAINLEVEL = 3,
        ATTRIBUTE_SETLFELEVEL = 4,
    };
    struct CreationParams
    {
        float frontAngle;
        float rearAngle;
    };

    explicit Pan2D(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override {}

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}
    static void SetDefaultFrontSpeakerAngle(float degrees);
    static void SetDefaultRearSpeakerAngle(float degrees);

    void Process(core::BlockRenderer& renderer, bool firstCall);

    core::AttributeSlot mSlots[5] = {};
    float mLast[5] = {};
    Pan2DGeometry mGeometry;
    float mGains[6] = {}; // five slots, then LFE
};

} // namespace tz::audio::plugins
