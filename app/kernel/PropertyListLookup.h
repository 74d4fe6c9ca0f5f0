#pragma once
// The look-up of one property list through the property manager in force.

#include <cstdint>

class cPropertyList;

// The list (instance, group), with one reference for the caller; null when there is none (or
// no property manager).
cPropertyList* FindPropertyList(uint32_t instance, uint32_t group);
