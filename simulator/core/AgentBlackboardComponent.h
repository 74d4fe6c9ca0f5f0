#pragma once
// Giving an object its agent blackboard from the simulator's blackboard pool: a new blackboard
// has the values of cAgentBlackboard::Reset (no target, not in combat, not stealthed,
// targetable, no attackers) with its handle and owner set.

class cGameObject;
struct cAgentBlackboard;

// The object's blackboard, made when it has none; null when the pool is full or absent.
cAgentBlackboard* AddAgentBlackboard(cGameObject& object);
// Returns the object's blackboard to the pool; nothing without one.
void RemoveAgentBlackboard(cGameObject& object);
