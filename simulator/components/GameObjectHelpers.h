#pragma once
// Small services on game objects and nouns: the graphics-state lookups of a Noun. (The
// object's axes and transform are cGameObject's.)

#include <cstdint>

namespace OV {
struct Noun;
struct cGameObjectGfxStateData;
struct cOVVector3;
struct cOVQuaternion;
} // namespace OV
namespace Zo {
struct ResourceKey;
}

// The model key of the noun's graphics state whose name key has stateId as its instance id
// (first in array order); the noun's own model key when stateId is 0 or no state matches.
const Zo::ResourceKey* FindGfxStateModelKey(const OV::Noun* noun, uint32_t stateId);
// The same search, returning the state entry; null when stateId is 0 or none matches.
const OV::cGameObjectGfxStateData* FindGfxStateData(const OV::Noun* noun, uint32_t stateId);

// v turned by the unit quaternion q (q v q^-1).
OV::cOVVector3 RotateByQuaternion(const OV::cOVQuaternion& q, const OV::cOVVector3& v);
