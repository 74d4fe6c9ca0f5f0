#pragma once
// What the level-placed components share: their pool in the current simulator's component
// storage and the test of an object's noun.

#include <cstdint>

class cComponentPool;
class cComponentDataStorage;
class cGameObject;

namespace OV {

// The pool of the type in the current simulator's component storage, or null.
cComponentPool* CurrentComponentPool(uint32_t typeId);
// Adds a pool of capacity records of recordSize bytes under the type id.
void AddComponentPool(cComponentDataStorage& storage, uint32_t typeId, uint32_t recordSize, uint32_t capacity,
                      const char* tag);
// Frees the type's pool and removes it; true when watched was one of its live records.
bool RemoveComponentPool(cComponentDataStorage& storage, uint32_t typeId, const void* watched);
// True when the object's noun reads and its nounType is the value.
bool ObjectNounTypeIs(const cGameObject& object, uint32_t nounType);
// True when the object's noun reads and has hasCameraComponent set.
bool ObjectNounHasCameraComponent(const cGameObject& object);

} // namespace OV
