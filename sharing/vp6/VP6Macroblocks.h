#pragma once
// One frame's macroblocks after its header: the model set-up, then every macroblock in raster
// order through its six blocks (tokens, DC prediction, inverse transform, reconstruction).

#include "sharing/vp6/VP6State.h"

namespace vp6 {

// False when the frame selects format data that is not confirmed; nothing is decoded then.
bool VP6_DecodeMacroblocks(VP6Decoder& decoder);

} // namespace vp6
