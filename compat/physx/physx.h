#pragma once
// The numeric values the game passes to its physics SDK, for the headless layer in this folder.

#include <cstdint>

namespace compat::physx {

inline constexpr uint32_t kSdkVersion = 0x02080400; // 2.8.4

// Body flags.
inline constexpr uint32_t kBodyKinematic = 128;
inline constexpr uint32_t kBodyDefaults = 2304;
inline constexpr uint32_t kBodyKinematicTrigger = 2432;

// Actor flags.
inline constexpr uint32_t kActorDisableCollision = 1;

// Trigger shape flags: the reports a trigger shape asks for.
inline constexpr uint32_t kTriggerOnEnter = 1;
inline constexpr uint32_t kTriggerOnLeave = 2;
inline constexpr uint32_t kTriggerOnStay = 4;
inline constexpr uint32_t kTriggerEnable = kTriggerOnEnter | kTriggerOnLeave | kTriggerOnStay;

// Ray hint flags (what a hit reports).
inline constexpr uint32_t kRayHintShape = 2;
inline constexpr uint32_t kRayHintImpact = 16;
inline constexpr uint32_t kRayHintDistance = 64;

// Which shapes a ray meets: those of static actors, of actors with a body, or both.
inline constexpr uint32_t kStaticShapes = 1;
inline constexpr uint32_t kDynamicShapes = 2;
inline constexpr uint32_t kAllShapes = 3;

// Rays reach at most this far (a longer maximum distance, up to infinity, is cut to it): the
// back end interpolates hit points along the whole ray, so an endless one would lose them.
inline constexpr float kMaxRayLength = 2048.0f;

// Force modes.
inline constexpr uint32_t kForceImpulse = 1;

// Sweep flags.
inline constexpr uint32_t kSweepStaticsDynamics = 3;
inline constexpr uint32_t kSweepAllHits = 11;

// Trigger report status bits (the same bits as the shape flags that ask for them).
inline constexpr uint32_t kStatusEnter = 1;
inline constexpr uint32_t kStatusLeave = 2;
inline constexpr uint32_t kStatusStay = 4;

// SDK parameters.
inline constexpr uint32_t kParamSkinWidth = 1;
inline constexpr float kDefaultSkinWidth = 0.025f;
inline constexpr uint32_t kParam70 = 70;

// Fixed sub-step timing of every scene.
inline constexpr float kSubStep = 1.0f / 30.0f;
inline constexpr int kMaxSubSteps = 3;

} // namespace compat::physx
