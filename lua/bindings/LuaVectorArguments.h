#pragma once
// Vectors and orientations as the bound tables pass them: three numbers x, y, z (an
// orientation four: x, y, z, w), read from consecutive arguments and pushed as separate results.

#include "data/descriptors/RecordTypes.h"

struct lua_State;

// Arguments index, index + 1 and index + 2 read as numbers (a missing one reads as 0).
OV::cOVVector3 ReadVector3Arguments(lua_State* L, int index);
// Pushes x, y, z; returns 3.
int PushVector3(lua_State* L, const OV::cOVVector3& v);
// Pushes x, y, z, w; returns 4.
int PushQuaternion(lua_State* L, const OV::cOVQuaternion& q);
