#pragma once
// The GAIT block (version 12): the compiled form of a gait description, little-endian, written
// field by field:
//
//   "GAIT" | total size | 12 | 1 | curvePointCount | gaitEntryCount | poseEntryCount |
//   description curve points (x, y) | gait entries | pose entries
//   gait entry: position, value word, id, 26 floats, P, T, P points (x, y), T track sets
//   track set: position, rotation and scalar key counts, then the keys (68, 88, 28 bytes:
//              kind word written as 0, time, values, tangents of 16 bytes)
//   pose entry: position, position and rotation key counts, a zero word, the keys
//
// Gait entries whose id is 0xFFFFFFFF are unused: they are neither counted nor written (the
// GAIT reader counts on every counted entry having its data). Pose entries are written only
// when the first one is in use.

#include "animation/procedural/GaitDescription.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t kGaitBlockVersion = 12;
constexpr uint32_t kGaitUnusedEntry = 0xFFFFFFFFu;

// Bytes of the gait entries' curve points, of their track sets, and of the pose entries.
uint64_t GaitCurvesSize(const ProceduralAnim::GaitDescription& gait);
uint64_t GaitTrackSetsSize(const ProceduralAnim::GaitDescription& gait);
uint64_t GaitPosesSize(const ProceduralAnim::GaitDescription& gait);
// The whole block: 28 header bytes, 8 per description curve point, 124 per written gait entry,
// and the three sizes above.
uint64_t GaitBlockSize(const ProceduralAnim::GaitDescription& gait);
// Writes the block into buffer with totalSize in its header; false (nothing promised about the
// buffer) when the block does not fit in bufferSize.
bool WriteGaitBlock(const ProceduralAnim::GaitDescription& gait, uint8_t* buffer, size_t bufferSize,
                    uint32_t totalSize);
