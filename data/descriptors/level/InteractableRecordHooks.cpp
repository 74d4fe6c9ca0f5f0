/*
 * Numbers each cNewGfxState record passed to its hook from one process-wide counter; the other
 * hook does nothing.
 */
#include "data/descriptors/level/InteractableRecordHooks.h"

#include "data/descriptors/tables/InteractableRecords.h"

#include <cstddef>

namespace OV {

// The build stops if a change to either record moves these members.
static_assert(offsetof(cNewGfxState, mSerial) == 36);
static_assert(offsetof(cPressureSwitchDef, mVolume) == 12);

namespace {
uint32_t gNewGfxStateSerial = 0;
}

uint32_t LastNewGfxStateSerial()
{
    return gNewGfxStateSerial;
}

void AssignNewGfxStateId(void* record)
{
    static_cast<cNewGfxState*>(record)->mSerial = ++gNewGfxStateSerial;
}

void PostLoadGameObjectGfxStates(void*) {}

} // namespace OV
