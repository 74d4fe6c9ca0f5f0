#pragma once
// A skin paint applied to a display model, as the palettes' preview creature shows a paint: a
// model drawn whole in one colour takes the paint's first colour on channel 0 and its second
// on channel 1; channel -1 stands for every channel, which gives the model the first colour.
// The model's fourth colour value (its opacity) stays, or becomes 1 when the paint makes the
// model opaque. The world the model is drawn in is not
// needed: the colour travels with the model.

#include <cstdint>

class IDisplayModel;

// False without a model or for a channel other than -1, 0 and 1 (the model is left as it is).
bool ApplySkinPaintToModel(uint32_t paintId, const float colour1[3], const float colour2[3], void* world,
                           IDisplayModel* model, int32_t channel, bool opaque = false);
