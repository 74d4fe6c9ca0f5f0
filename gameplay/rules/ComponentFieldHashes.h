#pragma once
// The first sent-value hashes of a new object's components: for each field of a component's
// reflection descriptor that is replicated (kind not 2), the table entry of the field's index
// gets the FNV-1 hash of as many zero bytes as the field holds, so the first change set sends
// every field that is no longer zero. Of the components listed for this (attributes,
// locomotion, combat data, interactable, blackboard, loot, gravity force), the interactable and
// loot records carry such a table here.

#include <cstdint>

class cGameObject;

namespace OV {
struct TypeDescriptor;
}

namespace Gameplay {

// The FNV-1 hash (basis 0x811c9dc5) of byteCount zero bytes, for any count.
uint32_t ZeroBytesHash(uint64_t byteCount);
// Fills the entries of the replicated fields of type whose index is below tableSize.
void FillZeroFieldHashes(const OV::TypeDescriptor& type, uint32_t* table, uint32_t tableSize);
void InitComponentFieldHashes(cGameObject& object);

} // namespace Gameplay
