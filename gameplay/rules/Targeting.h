#pragma once
// Small tests the rules, the AI and the script bindings ask about a game object: may it be
// targeted, is it a hostile or a friendly target of a team, is it alive, how fast does it move.
// They read the object's flags and its attribute, combat and blackboard components (the
// attribute values the client holds) and change nothing.

#include <cstdint>

class cGameObject;
class IPhysicsWorld;

namespace Gameplay {

// Attribute Immobilized > 0; never without attributes.
bool IsImmobilized(const cGameObject* object);
// Has combat data and either no attributes or Intangible <= 0.
bool IsTargetable(const cGameObject* object);
// Targetable, alive (hit points > 0) unless allowDead, and of another team, or of any team when
// the friendly-fire switch of the gameplay tuning is set.
bool IsValidHostileTarget(uint8_t team, const cGameObject* object, bool allowDead);
// Targetable, alive unless allowDead, and of the same team.
bool IsValidFriendlyTarget(uint8_t team, const cGameObject* object, bool allowDead);
// The no-cost flag (unlimited vitals) of the player of an object that has combat data and is
// player-controlled with a player record: its abilities cost no mana and start no cooldown;
// false otherwise.
bool IsNoCostPlayer(const cGameObject* object);
// The overdrive state of the player of an object that has combat data and is player-controlled
// with a player record; false otherwise.
bool IsOverdriveActive(const cGameObject* object);
// The object when its hit points exceed 1/65536, else null.
const cGameObject* AliveFilter(const cGameObject* object);
// 0 without attributes; else S x (1 + MovementSpeedBuff), S being CombatSpeed for an object
// with a blackboard that is in combat or in game mode 3, NonCombatSpeed otherwise.
float GetMovementSpeed(const cGameObject* object, int32_t gameMode);

// Whether the caster can hit the point (or the target object's position, when target is not
// null): a box a quarter of the caster's size at its centre, raised aim; true when that box
// already overlaps the level or objects, else when a sweep of it towards the aim hits nothing.
// The first form asks the current simulator's physics world (true without one).
bool HasClearShot(const cGameObject& caster, const cGameObject* target, const float point[3]);
bool HasClearShotIn(const IPhysicsWorld& physics, const cGameObject& caster, const cGameObject* target,
                    const float point[3]);

// Moves the object in place: its position and orientation, its physics actors, then the
// simulator's teleport notification (through which its mover or obstacle follows).
void PlaceObject(cGameObject& object, const float position[3], const float orientation[4]);

} // namespace Gameplay
