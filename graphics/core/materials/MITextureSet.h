#pragma once
// The texture set of shader-data id 525 lives with the material information.
#include "graphics/world/MITextureSet.h"
