#pragma once
// cCreatureController: the game client's record of a creature's graphics: its owner, the
// animated creature of the animation runtime it drives (one reference), its model key, draw
// class and the state its ground and water feedback keeps. The game graphics make and free it
// with the creature attachment of an object. The animation layer's play requests the state
// machine's states (or plays a raw animation on the creature's tracks) and its stop acts on the
// tracks; the animation states (the requests and the base locomotion of the state machine) run
// on a record of its own, made with the first update or request and freed with the controller.
// Main thread only.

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

// Plays an animation state of the game client's state machine on the creature: a state or meta
// state id (0: back to the base state) is requested on its main slot with the mode as the
// interrupt flag (RequestState); any other id is taken for an animation of the runtime and
// played on the main track (PlayTrack). False when nothing took the id.
bool Play(cCreatureController& controller, uint32_t id, int32_t mode, float speed);
// The same for the overlay slot (RequestOverlayState); states only.
bool PlayOverlay(cCreatureController& controller, uint32_t id);
// The requests on a given state machine: false without a creature or for an id that is neither
// 0, a state nor a meta state of the machine (which changes nothing). The record of the states
// is made when the creature has none yet.
bool RequestState(cCreatureController& controller, AnimationStateMachine& machine, uint32_t id, bool interrupt,
                  float speed);
bool RequestOverlayState(cCreatureController& controller, AnimationStateMachine& machine, uint32_t id);
// Plays the animation on the creature's main track with the mode (1: once) and speed; false
// when the controller has no creature or the creature cannot make the track.
bool PlayTrack(cCreatureController& controller, uint32_t animationId, int32_t mode, float speed);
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
