#pragma once
// The gait parameter record and its parts: feet, foot trajectories (three key tracks over a
// step cycle of 100 tics) and the body root's trajectory. Records are blended by a factor and
// copied with a lock mask whose set bits keep the destination's values.
// (A namespace of their own: the runtime has a record of this name for its GAIT blocks.)

#include "animation/runtime/clips/GaitTracks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ProceduralAnim::Gait {

// One animated component of a key: in and out tangent, in and out mode (low two bits: 0
// smooth, 1 linear, 2 flat, 3 explicit), Hermite flags and four spare bytes.
using KeyChannel = AnimTangent;
using PathPosKey = GaitVec3Key;
using PathRotKey = GaitQuatKey;
using PathBndKey = GaitScalarKey;

// Fresh keys: (0, 0, 0), (1e-6, 1e-6, 1e-6, 0.999999) and 0.5, all at tic 0.
PathPosKey FreshPosKey();
PathRotKey FreshRotKey();
PathBndKey FreshBndKey();

constexpr int32_t kGaitPathMarker = 50;

struct GaitPath
{
    int32_t marker = kGaitPathMarker;
    std::vector<PathPosKey> posKeys;
    std::vector<PathRotKey> rotKeys;
    std::vector<PathBndKey> bndKeys;

    // Each of the three tracks holds at least one key.
    bool IsComplete() const { return !posKeys.empty() && !rotKeys.empty() && !bndKeys.empty(); }
};
bool operator==(const GaitPath& a, const GaitPath& b);

struct GaitFoot
{
    float trigger = 0;      // phase at which the foot's step starts
    float dutyfactor = 0.5f; // fraction of the cycle the foot stays planted
    int32_t pathIndex = 0;  // into the record's paths
};
bool operator==(const GaitFoot& a, const GaitFoot& b);

struct RootPath
{
    uint8_t defined = 0;
    uint8_t hold = 0;
    GaitPath path;
    uint8_t exact = 1;
};
bool operator==(const RootPath& a, const RootPath& b);

// The 26 tuning values, in their stored order.
enum GaitTuning : int32_t
{
    kStepGallop,
    kStepPhaseBiasH,
    kStepPhaseBiasV,
    kStepSkew,
    kFootTilt,
    kTiltPoint,
    kToeCurlMax,
    kToeCurlBegin,
    kToeCurlEnd,
    kSwayAmplitude,
    kSwayPhase,
    kTrackWidthReduction,
    kVerticalPhaseOffset,
    kSagittalPhaseOffset,
    kLateralPhaseOffset,
    kMaxVerticalOffset,
    kVerticalDist,
    kWalkRunShape,
    kMaxSagittalOffset,
    kMaxLateralOffset,
    kYawPhaseOffset,
    kPitchPhaseOffset,
    kRollPhaseOffset,
    kMaxYawAngle,
    kMaxPitchAngle,
    kMaxRollAngle,
    kGaitTuningCount
};

// The keyword, default, lock bit and blend rule of each tuning value.
struct GaitTuningInfo
{
    const char* keyword;
    float defaultValue;
    uint32_t lockBit;
    bool phase;
};
extern const GaitTuningInfo kGaitTuningInfo[kGaitTuningCount];

// Lock bits beside the tuning values'.
constexpr uint32_t kGaitLockStepHeight = 0x1;
constexpr uint32_t kGaitLockFeet = 0x2;
constexpr uint32_t kGaitLockPaths = 0x4000000;

// A difference reduced into (-0.5, 0.5].
float WrapPhaseDifference(float x);
// a + t * Wrap(b - a), then its fractional part.
float BlendPhase(float a, float t, float b);

struct GaitParams
{
    uint32_t lockFlags = 0;
    float stepheight = 1.0f;
    int32_t taxon = -1; // -1: the record is undefined
    std::vector<GaitFoot> feet;
    std::vector<GaitPath> paths;
    float tuning[kGaitTuningCount];
    uint8_t exact = 1;

    GaitParams();

    // This record between a (t = 0) and b (t = 1); see the lock table for what stays.
    void Blend(const GaitParams& a, float t, const GaitParams& b);
    // Every field whose lock bit is clear in the mask; never stepheight.
    void CopyUnlocked(const GaitParams& src, uint32_t mask);
    // The defaults with the taxon and footCount feet of (0, 0.5, 0); room for footCount paths.
    void MakeDefault(int32_t newTaxon, int32_t footCount);
    // The first min(n, source count) feet (or paths) of the source.
    void CopyFeet(const GaitParams& src, size_t n);
    void CopyPaths(const GaitParams& src, size_t n);

    float& Tuning(GaitTuning index) { return tuning[index]; }
    float Tuning(GaitTuning index) const { return tuning[index]; }
};
bool operator==(const GaitParams& a, const GaitParams& b);

} // namespace ProceduralAnim::Gait
