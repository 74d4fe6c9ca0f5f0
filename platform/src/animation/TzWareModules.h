#pragma once
// Start-up registration of the collision and animation modules with the TzWare core:
// object types with their relocation callbacks, the keyframe schemes and the volume
// type table.

namespace tz::anim {

// Registers, in a started core: type 0x80005 (no-op Fixup), the KD-tree mesh 0x80003,
// the animation types 0x70001 and 0x70002, the keyframe schemes 1 and 3 (scheme 1's
// Interpolate replaced by the game's rotation-translation interpolator), then the
// interpolator, skeleton-evaluator and pointer-record types. False when the core has no
// registry or it is full.
bool RegisterCollisionAndAnimationModules();

// Starts the TzWare core over a 1,024-byte registry block (with the core's default id
// table) unless a core is running already, registers the modules above and fills the
// volume type table.
bool RegisterTzWareModules();

} // namespace tz::anim
