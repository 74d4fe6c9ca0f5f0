#pragma once
// The post-load hooks of the interactable records: every loaded door or switch look
// (cNewGfxState) gets a serial number of its own, 1, 2, ... for the life of the process, by
// which the object graphics tell whether a look has changed.

#include <cstdint>

namespace OV {

// The serial number the last loaded look got (0 before the first).
uint32_t LastNewGfxStateSerial();

} // namespace OV
