#pragma once
// The events of an animation player run on its creature body. Each key the player crossed
// this frame runs its slice of event records once for every binding record of its channel in
// the player's pass (the record's block and secondary block are the events' two arguments,
// the number of records used before it its own index); the key is then marked fired in the
// player's cycle. The events act on the body, the audio system and the effects; the sounds and
// effects that keep running enter the body's table of running event instances under the
// player's serial, where events of kinds 4 and 5 find them, and they stop when their player is
// reset or restarted (unless their event asked otherwise) and when the body goes.
//
// A key whose channel, key index or event slice lies outside the animation runs nothing.

#include "animation/procedural/RunningAnimEvents.h"

#include <cstdint>

class cAnimInstance;
class cCreatureInstance;
class IEffectsWorld;

namespace ProceduralAnim {
class cLocomotionController;
}

namespace ProceduralAnim::Events {

void RunPlayerEvents(IEffectsWorld* effects, cCreatureInstance& body, cAnimInstance& player, uint32_t kindMask,
                     float level);
// Stops the body's running event instances of the player serial whose event flags have
// neither bit 5 nor bit 23.
void StopPlayerEventInstances(cCreatureInstance& body, uint32_t playerId);
// Stops every running event instance of the body.
void StopBodyEventInstances(cCreatureInstance& body);
// Stops the entry's sound or effect at once and lets go of its voice or instance.
void StopEventInstance(RunningAnimEvent& entry);
// The foot steps of a moving body whose feet the controller steps (DetectFootSteps): dust
// effects in the world and "foot_step" sounds, at most one sound per call.
void DetectBodyFootSteps(IEffectsWorld* effects, cCreatureInstance& body, const cLocomotionController& controller);

} // namespace ProceduralAnim::Events
