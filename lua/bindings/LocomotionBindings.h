#pragma once
// "nLocomotion": movement orders for AI, ability and level scripts (teleports, moves to points,
// circles and objects, following, turning, leaps and slides, external velocity) and the
// navigation queries scripts choose where to go by. An order only sets up the object's
// locomotion data; the mover update carries it out. Orders that move an agent pass the agent
// control rule first and answer its verdict (false for a missing object); a missing object or
// component changes nothing.

#include "lua/LuaBindings.h"

#include <cstdint>

inline constexpr const char* kLocomotionNamespace = "nLocomotion";
inline constexpr const char* kNoClosestPositionError = "Could not get closest position!\n";
inline constexpr const char* kNoClosestSpawnPositionError = "Could not get closest spawn position!\n";

// The goal flag that makes the mover accelerate and turn at once.
inline constexpr uint32_t kGoalInstantAcceleration = 0x800;
// What a move to an object stops short of the target's footprint by, unless a script says.
inline constexpr float kDefaultExtraDistance = 1.0f / 65536.0f;

const cLuaNamespaceEntry* LocomotionEntries(uint32_t* count);
void AddLocomotionNamespace();
