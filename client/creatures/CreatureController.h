#pragma once
// cCreatureController: the game client's record of a creature's graphics: its owner, the
// animated creature of the animation runtime it drives (one reference), its model key, draw
// class and the state its ground and water feedback keeps. The game graphics make and free it
// with the creature attachment of an object. The animation layer's play and stop act on the
// creature's tracks; its animation states (the base locomotion of the state machine) run on a
// record of its own, made with the first update and freed with the controller. Main thread only.

#include <cstdint>

class ICreatureAnimTracks;
class cGameObject;
namespace Plexa {
class cVisualEffect;
}
struct cCreatureAppearance;
class cCreatureAnimState;
class AnimationStateMachine;

struct cCreatureController
{
    cGameObject* mOwner = nullptr;
    ICreatureAnimTracks* mCreature = nullptr;
    uint32_t mModelInstance = 0;
    uint32_t mModelGroup = 0;
    int32_t mDrawClass = 65;
    int32_t mPlantedFoot = -1;
    uint8_t mInWater = 0;
    uint32_t mFoam = 0; // attachment handle, 0 = none
    Plexa::cVisualEffect* mTeamEffect = nullptr;
    uint8_t mOverdrive = 0;
    cCreatureAppearance* mAppearance = nullptr;
    uint32_t mSavedLayerMask[2] = {0, 0};
    cCreatureAnimState* mAnimState = nullptr; // owned
};

namespace CreatureAnimationLayer {

// Plays the animation on the creature's main track with the mode (1: once) and speed; false
// when the controller has no creature or the creature cannot make the track.
bool Play(cCreatureController& controller, uint32_t animationId, int32_t mode, float speed);
// Stops the creature's current track when it plays that animation; false otherwise.
bool Stop(cCreatureController& controller, uint32_t animationId);

// One frame of the creature's animation states for its object: the record (made on the first
// call) is handed to the state machine's update, which plays the request slots and the base
// idle and move states. Nothing without a creature or an object.
void UpdateStates(cCreatureController& controller, AnimationStateMachine& machine, cGameObject* object);
// Frees the record of the animation states (the creature keeps its tracks).
void ReleaseStates(cCreatureController& controller);

// The creature's parts of that id, by part index in part order, at most max of them; the count.
uint32_t SelectPartsById(ICreatureAnimTracks& creature, uint32_t id, int32_t* out, uint32_t max);

} // namespace CreatureAnimationLayer
