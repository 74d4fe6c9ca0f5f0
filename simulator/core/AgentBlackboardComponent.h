#pragma once
// Giving an object its agent blackboard from the simulator's blackboard pool: a new blackboard
// has the values of cAgentBlackboard::Reset (no target, not in combat, not stealthed,
// targetable, no attackers) with its handle and owner set.

#include <cstdint>

class cGameObject;
struct cAgentBlackboard;

inline constexpr uint32_t kAgentBehaviorBlockSize = 32;

// The program-wide block every new blackboard copies (zero until the AI behaviours fill it);
// blackboards made earlier keep their copy.
uint8_t* AgentBehaviorDefaultBlock();

// The object's blackboard, made when it has none; null when the pool is full or absent.
cAgentBlackboard* AddAgentBlackboard(cGameObject& object);
// Returns the object's blackboard to the pool; nothing without one.
void RemoveAgentBlackboard(cGameObject& object);
