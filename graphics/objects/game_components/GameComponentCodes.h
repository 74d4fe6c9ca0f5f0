#pragma once
// The table codes of the game's effect component types, and small shared values.

#include <array>
#include <cstdint>

namespace GameComponents
{

inline constexpr uint32_t kLightType = 10;
inline constexpr uint32_t kMetaParticleType = 2;
inline constexpr uint32_t kGameModelType = 37;
inline constexpr uint32_t kVolumeType = 40;
inline constexpr uint32_t kSplitControllerType = 41;
inline constexpr uint32_t kTextType = 47;
inline constexpr uint32_t kBeamType = 48;
// Resource-description table.
inline constexpr uint32_t kSplitterResourceType = 16;

inline constexpr float kTwoPi = 6.283185f;
// 1/255, the scale of the "...255" colour and alpha commands.
inline constexpr float kByteScale = 0.003921569f;

using Float3 = std::array<float, 3>;

} // namespace GameComponents
