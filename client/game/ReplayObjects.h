#pragma once
// cReplayObjects: the client's copies of the objects the game server tells it of, as a replay
// hands the server's messages on. An object-create message spawns the object in the client
// simulator from its create record (ignored when its server id already maps to a live object)
// and applies its fields; an object-update message applies the changed fields to the mapped
// object, its place and turn included (a replay shows every object as the server moved it); a
// player message updates the player's record, its current creature among it; an animation-state
// message gives the mapped object its new state (the variant drawn for the last one is
// forgotten) and requests it on the object's creature models, on the main slot with the
// message's speed and no interrupt flag, or on the overlay slot; a combatant update gives the
// mapped object's combatant data the hit points (and mana) the server holds for it, whatever
// changed them (hits, heals, pickups); a combat event goes on to the combat feedback (combat
// text, the hit flash and the hurt sounds) and changes no hit points. Object ids in
// received fields (tObjID) are translated from the server's to the client's own (0 when
// unknown). Main thread only.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

class cGameSimulator;

class cReplayObjects
{
public:
    // True when the id is one of the object messages (handled or, when malformed, dropped). The
    // animation states go to the game graphics of the neighbour services.
    bool Handle(cGameSimulator& simulator, uint32_t messageId, const uint8_t* payload, uint32_t length);
    // The client's handle of a server object id; 0 when none is mapped.
    uint32_t LocalOf(uint32_t serverId) const;
    size_t Count() const { return mLocal.size(); }
    // Forgets every mapping (the replay rewinds or ends; its objects go with the level).
    void Clear() { mLocal.clear(); }

private:
    void Create(cGameSimulator& simulator, const uint8_t* payload, uint32_t length);
    void Update(cGameSimulator& simulator, const uint8_t* payload, uint32_t length);
    void UpdatePlayer(cGameSimulator& simulator, const uint8_t* payload, uint32_t length);
    void UpdateCombatant(cGameSimulator& simulator, const uint8_t* payload, uint32_t length);
    void UpdateAttributes(cGameSimulator& simulator, const uint8_t* payload, uint32_t length);
    void SetAnimationState(cGameSimulator& simulator, const uint8_t* payload, uint32_t length);
    void HandCombatEventOn(const uint8_t* payload, uint32_t length);

    std::unordered_map<uint32_t, uint32_t> mLocal;
};
