#pragma once
// Moved to the physics folder; this forward stays until no branch includes it from here.
#include "ai/physics/IPhysicsWorld.h"
