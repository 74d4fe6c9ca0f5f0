#pragma once
// The callbacks a creature's body calls out through: the take-over of its foot steps and the
// gameplay callback of its animations' callback events.

#include <cstdint>

class cCreatureInstance;

// The take-over of one foot step: (body, joint, value, 1, crossing, effect id out, foot value
// out) -> whether it chose. The crossing flag is 1 for a foot that crossed the ground downwards
// and 0 for a planted foot or a foot-step event; the outputs come in as effect 0 and foot
// value -1.
using CreatureStepCallback = bool (*)(cCreatureInstance* body, int32_t joint, float value, int32_t one,
                                      int32_t crossing, uint32_t* effect, int32_t* footValue);
// The gameplay callback of an animation's callback events: (body, id, parameter 1, parameter 2).
using CreatureGameplayCallback = void (*)(cCreatureInstance* body, uint32_t id, float parameter1, float parameter2);
