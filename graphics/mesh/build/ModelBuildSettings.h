#pragma once
// What a model build reads from a model description: per level of detail (0 to 3) the share
// of faces to keep, whether the D3DX simplifier may be used and the level's flags, and six
// clustering regions. Level values are properties id + level; regions come from three
// arrays of which only the first six entries count, and an array shorter than six repeats
// its first entry.

#include "graphics/mesh/simplify/ClusterSimplify.h"

#include <array>
#include <cstdint>

class cPropertyList;

inline constexpr uint32_t kModelLevelCount = 4;
inline constexpr uint32_t kModelRegionCount = 6;

// Description properties (per level: id + level).
inline constexpr uint32_t kLevelPercentProperty = 0x02E765CF;
inline constexpr uint32_t kLevelD3DXProperty = 0x09F18ABE;
inline constexpr uint32_t kLevelFlagsProperty = 0x0452027C;
inline constexpr uint32_t kRegionScalesProperty = 0x061B99CD;
inline constexpr uint32_t kRegionCodesProperty = 0x061B99CE;
inline constexpr uint32_t kRegionBonesNormalsProperty = 0x061B99CF; // value >> 3: bones, & 7: normals
inline constexpr uint32_t kLevelKeyProperty = 0x00F9EFBB;           // written: the key of each level
inline constexpr uint32_t kModelBoundsProperty = 0x00F9EFBA;        // written: level 0's box
inline constexpr uint32_t kModelRadiusProperty = 0x00F9EFB9;        // written: level 0's radius
inline constexpr uint32_t kAnimationIndexProperty = 0x060CBBEF;     // written: -1 for unanimated levels

// Level flags.
inline constexpr uint32_t kLevelClusterFlag = 1;      // passed to the clustering
inline constexpr uint32_t kLevelNoAnimation = 2;      // animation data stripped
inline constexpr uint32_t kLevelOneBlendWeight = 4;   // one blend weight per vertex (without 2)
inline constexpr uint32_t kLevelNoTangentFrames = 8;  // tangents and binormals stripped

struct ModelBuildSettings
{
    // 0: the level is absent; above 0: simplified to keep this share (percent) of faces.
    std::array<float, kModelLevelCount> mLevelPercent{-1.0f, 0.0f, 0.0f, 0.0f};
    // Above 0: the level may be simplified through D3DX.
    std::array<float, kModelLevelCount> mLevelD3DX{};
    std::array<uint32_t, kModelLevelCount> mLevelFlags{};
    std::array<ClusterRegion, kModelRegionCount> mRegions{};
};

// Reads the settings of description (null: none). When the description holds neither float
// of any level, both floats come from appList (the App property list) instead, when given.
void ReadModelBuildSettings(const cPropertyList* description, const cPropertyList* appList,
                            ModelBuildSettings& out);
