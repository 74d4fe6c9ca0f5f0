#pragma once
// Combat data: the cCombatantData component that makes an object something that can be hurt.
// It holds the current hit points and mana (replicated from the server), the last hit, the death
// timer, the corpse state, the object's HUD entry and a pending loot drop. The maxima come from
// the object's attributes. A client-mode record starts at 100 hit points and 100 mana until
// the server's values arrive; a server-mode record starts full.
//
// When a replicated hit-point value arrives over a 0 (the creature comes back), the owner's
// death effect is re-armed through the game graphics, so that it plays again at the next death.
// Simulation thread only.

#include "data/descriptors/IObjectRecordServices.h"

#include <cstdint>

class cGameObject;
class IGameGraphics;
class IGameUI;

namespace Gameplay {

// Gives the object a combat data record when its noun has hasCombatantComponent and it has
// none; marker (a cTarnMarker or null) gives the death event. True when one was made.
bool CreateCombatantData(cGameObject& object, const void* marker);
// Frees the record; a HUD entry it still holds is released through the game UI first.
void ReleaseCombatantData(cGameObject& object);

// 0 for a missing object or record.
float GetHitPoints(const cGameObject* object);
float GetManaPoints(const cGameObject* object);
void SetManaPoints(cGameObject* object, float value);
// Attribute MaxHealth when it is not 0; 1 otherwise (also without object or attributes).
float GetMaxHitPoints(cGameObject* object);
// Attribute MaxMana; 0 without object or attributes.
float GetMaxManaPoints(cGameObject* object);
// Mana over attribute MaxMana when that is above 0, else 0.
float GetManaFraction(cGameObject* object);
float GetDeathTimer(const cGameObject* object);
void SetDeathTimer(cGameObject* object, float seconds);
bool IsDead(const cGameObject* object);

// The neighbours the combat data reaches (null: absent, skipped). The client object manager
// sets the graphics and installs the program's record services; the game UI sets itself.
void SetCombatNeighbours(IGameGraphics* graphics, IGameUI* ui);
void SetCombatGraphics(IGameGraphics* graphics);
void SetCombatGameUI(IGameUI* ui);

// What the receive hooks of the component records use: the program's message server and the
// game graphics of the current simulation's objects.
class cObjectRecordServices final : public OV::IObjectRecordServices
{
public:
    void SendMessageNow(uint32_t message, uint32_t parameter) override;
    void ClearDeathEffectPlayed(uint32_t owner) override;
};

// The program's record services.
cObjectRecordServices& GetObjectRecordServices();

} // namespace Gameplay
