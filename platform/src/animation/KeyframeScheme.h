#pragma once
// Keyframe schemes: how the keyframes of an animation are sized, aligned and
// interpolated. A registry holds up to 16 schemes by id; the program registers the
// rotation-translation scheme (1) and the generic scheme (3).

#include <cstdint>

namespace tz::anim {

struct ValueCodec;

// keys[0] and keys[1] point at the values of the earlier and the later keyframe; a
// keyframe's time is the float timeOffset bytes from its values. The channel record holds
// the layout code in the low 16 bits of word 2 and, for scheme 1, offset/scale pairs for
// x, y and z from word 3 on.
using InterpolateFn = void (*)(void* out, const void* const keys[2], int32_t timeOffset, float time,
                               const ValueCodec* codec, const uint32_t* channelRecord);
using GetKeyFrameSizeFn = uint32_t (*)(uint32_t layout, uint32_t flags, const ValueCodec* codec);
using GetAlignmentFn = uint32_t (*)(uint32_t layout, const ValueCodec* codec);
using GetScratchSizeFn = uint32_t (*)(uint32_t layout, const ValueCodec* codec);
using ForEachValueFn = void (*)(void* data, uint32_t layout, const ValueCodec* codec);

struct KeyframeScheme
{
    uint32_t id;
    InterpolateFn Interpolate;
    GetKeyFrameSizeFn GetKeyFrameSize;
    GetAlignmentFn GetAlignment;
    GetScratchSizeFn GetScratchSize;
    ForEachValueFn ForEachValue;
};

inline constexpr uint32_t kMaxKeyframeSchemes = 16;
inline constexpr uint32_t kRotationTranslationScheme = 1;
inline constexpr uint32_t kGenericScheme = 3;

// 0 when 16 schemes are registered or one with the same id is (or scheme is null); else 1.
int RegisterKeyframeScheme(KeyframeScheme* scheme);
KeyframeScheme* FindKeyframeScheme(uint32_t id);
// Empties the registry (start-up runs it before registering).
void ClearKeyframeSchemes();

// The two built-in scheme records (scheme 1's Interpolate may be replaced at start-up).
KeyframeScheme* GetRotationTranslationScheme();
KeyframeScheme* GetGenericScheme();

// The built-in interpolators of the two schemes.
void InterpolateGenericKey(void* out, const void* const keys[2], int32_t timeOffset, float time,
                           const ValueCodec* codec, const uint32_t* channelRecord);
void InterpolateRotationTranslationBuiltIn(void* out, const void* const keys[2], int32_t timeOffset, float time,
                                           const ValueCodec* codec, const uint32_t* channelRecord);
// The game's own rotation-translation interpolator, installed over scheme 1's at start-up.
void InterpolateRotationTranslationKey(void* out, const void* const keys[2], int32_t timeOffset, float time,
                                       const ValueCodec* codec, const uint32_t* channelRecord);

} // namespace tz::anim
