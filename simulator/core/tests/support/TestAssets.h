#pragma once
// Catalog entries for tests, made in the record arena (where "asset" slots point) over a
// record the test owns; no catalog needs to run.

#include <cstdint>

namespace OV {
class cAsset;
}

namespace SimTest {

// An entry named name (its id and type from the name) whose data is record.
OV::cAsset* NewTestAsset(const char* name, void* record);
void FreeTestAsset(OV::cAsset* asset);
// The arena offset an "asset" slot holds for the entry.
uint32_t SlotOf(const OV::cAsset* asset);

} // namespace SimTest
