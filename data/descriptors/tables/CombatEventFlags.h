#pragma once
// The bits of a combat event's flags (OV::CombatEvent::mFlags).

#include <cstdint>

namespace OV {

inline constexpr uint16_t kCombatEventHitPointsTaken = 0x1; // a positive health change
inline constexpr uint16_t kCombatEventHealed = 0x2;
inline constexpr uint16_t kCombatEventKilled = 0x4;
inline constexpr uint16_t kCombatEventCritical = 0x8;
inline constexpr uint16_t kCombatEventImmune = 0x40; // a debuff its target's diminishing window refused
inline constexpr uint16_t kCombatEventRevived = 0x100;
inline constexpr uint16_t kCombatEventOverTime = 0x400;

} // namespace OV
