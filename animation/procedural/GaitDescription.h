#pragma once
// The gait description that procedural animation's gait loader builds from a gait script and
// the animation runtime writes as a GAIT block: the script's scalar values, the key lists the
// loader is filling, the description's curve, its gait entries (a position, a parameter record,
// a curve and track sets) and its pose entries.

#include "animation/runtime/GaitTracks.h"

#include <cstdint>
#include <vector>

namespace ProceduralAnim {

struct GaitEntry
{
    float position = 0;
    GaitParams params; // params.id 0xFFFFFFFF: an unused entry, left out of the GAIT block
    GaitCurve curve;
    std::vector<GaitTrackSet> trackSets;
};

struct GaitPoseEntry
{
    float position = 0;
    bool inUse = false;
    std::vector<GaitVec3Key> positionKeys;
    std::vector<GaitQuatKey> rotationKeys;
};

// Key modes: which list of `keys` the tangent keywords act on.
constexpr int32_t kGaitKeyModePosition = 0;
constexpr int32_t kGaitKeyModeRotation = 1;
constexpr int32_t kGaitKeyModeScalar = 2;

struct GaitDescription
{
    float speedi = 0;
    float steplength = 0;
    float stepheight = 0;
    int32_t taxon = 0;
    float trigger = 0;
    float pos[3] = {};
    float rot[4] = {};
    float bnd = 0;
    // stepgallop, stepphasebiash, stepphasebiasv, stepskew, foottilt, tiltpoint, toecurlmax,
    // toecurlbegin, toecurlend, swayAmplitude, swayPhase, trackWidthReduction,
    // verticalphaseoffset, sagittalphaseoffset, lateralphaseoffset, maxverticaloffset,
    // verticaldist, walkrunshape: one after another.
    float stepValues[18] = {};

    int32_t keyMode = kGaitKeyModePosition;
    // The key lists being filled (null while the loader fills none).
    GaitTrackSet* keys = nullptr;

    GaitCurve curve;
    std::vector<GaitEntry> entries;
    std::vector<GaitPoseEntry> poses;
};

} // namespace ProceduralAnim
