#pragma once
// The string library's pattern functions (string.find, string.match, string.gmatch and
// string.gsub) for the game's restricted Lua states, with the 5.1 library's patterns and results,
// and two bounds a script cannot pass:
// - nesting: a match goes at most kMaxPatternDepth levels deep (the attempt itself, then one
//   level for each optional or repeated item that matched and each capture), beyond that the
//   call raises "pattern too complex";
// - work: one call tests at most the step limit (characters against pattern items), beyond that
//   it raises "pattern match too long".
// Either error fails the script's thread like any other Lua error; the state goes on. A pattern
// is read to its length (an embedded zero is a character like any other).

extern "C" {
struct lua_State;
}

#include <cstdint>

namespace LuaPatterns {

inline constexpr uint32_t kMaxPatternDepth = 200;
inline constexpr uint64_t kDefaultStepLimit = 20'000'000;

// Replaces find, match, gmatch and gsub of the string table on the stack top (nothing when the
// top is no table).
void Install(lua_State* L);

// The steps one call may take, for every state of the process (tests and fuzzing lower it); 0
// restores the default.
void SetStepLimit(uint64_t steps);
uint64_t GetStepLimit();

} // namespace LuaPatterns
