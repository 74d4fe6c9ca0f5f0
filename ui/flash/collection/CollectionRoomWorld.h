#pragma once
// What the collection room asks of the scene around it beyond the simulator's objects: the
// online client's skip flag, the spaceship's room state, the spawn points' marker order, the
// mouse segment and the objects along it, the creature boxes and models, the creature model
// loads, and the animations, events and pedestal lights of the object graphics. Main thread
// only. The room reads positions, orientations and scales straight from the game objects.

#include <cstdint>

class cGameObject;
namespace OV {
class cAsset;
}

namespace Collection {

class ICollectionRoomWorld
{
public:
    // The online client's second state flag: the room stays empty.
    virtual bool SkipRoom() = 0;
    // The simulator's frame time in seconds.
    virtual float FrameSeconds() = 0;
    // The spaceship is in room 1 and the camera is not moving between rooms.
    virtual bool InRoom() = 0;
    // The asset the object was made from ("SpawnPoint_DeckCharacter.Noun"); null when none.
    virtual const char* AssetNameOf(const cGameObject& object) = 0;
    // The order value of the object's marker record; false when it has none.
    virtual bool MarkerOrder(const cGameObject& object, int32_t& order) = 0;
    // The noun asset of the name; null when there is none.
    virtual OV::cAsset* FindNoun(const char* name) = 0;

    // The segment through the mouse; false when the mouse lies outside the main window.
    virtual bool MouseSegment(float start[3], float end[3]) = 0;
    // The handles of at most capacity objects along the segment; returns the count.
    virtual uint32_t ObjectsOnSegment(const float start[3], const float end[3], uint32_t* out, uint32_t capacity) = 0;
    // The local bounding box of a creature (an object with combat data); false for others.
    virtual bool CreatureBox(const cGameObject& object, float box[6]) = 0;
    // The world segment against the object's models: the distance of a hit.
    virtual bool HitModels(const cGameObject& object, const float start[3], const float end[3], float& distance) = 0;

    // The creature model of the asset id has loaded (it is requested on the first ask).
    virtual bool IsCreatureModelReady(uint64_t assetId) = 0;
    // The animation on the object's models (mode 0, speed 1).
    virtual void PlayAnimation(uint32_t handle, uint32_t animationId) = 0;
    // A ServerEventDef triggered on the object, or placed at a position.
    virtual void TriggerEvent(uint32_t handle, const char* eventAsset) = 0;
    // The pedestal's light colour.
    virtual void SetPedestalLight(uint32_t handle, const float colour[3]) = 0;
    // Whether the object has models to show effects and animations on.
    virtual bool HasModels(uint32_t handle) = 0;
    // The object's animation state: marks it as standing in the room with the owned flag and
    // gives its current and next animation (0 none); false when it has no state.
    virtual bool ReadAnimationState(uint32_t handle, bool owned, uint32_t& current, uint32_t& next) = 0;
    // The object's hologram effect (its effect slot 2): the ServerEventDef, or none for null.
    virtual void SetHologram(uint32_t handle, const char* eventAsset) = 0;

    // An effect instance of the first effect of the asset, placed and started: its id, 0 when
    // none was made. Moved, and stopped and released, by that id.
    virtual uint32_t StartEffect(const char* eventAsset, const float position[3], const float orientation[4]) = 0;
    virtual void MoveEffect(uint32_t effect, const float position[3], const float orientation[4]) = 0;
    virtual void StopEffect(uint32_t effect) = 0;

protected:
    ~ICollectionRoomWorld() = default;
};

} // namespace Collection
