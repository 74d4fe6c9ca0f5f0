#pragma once
// Live pointers inside the driver's stored records. Rasters, buffers and declarations keep
// the byte layout of loaded data, whose pointer fields are 32 bits wide; a live pointer
// (a Direct3D object, a linked record, resolved pixel data) is kept in a process-side
// table and the record's field holds its 32-bit slot number. One pointer has one slot,
// counted by the fields that hold it; 0 is the null pointer.

#include <cstdint>

namespace tz::graphics {

// The slot of p with one more holder (0 for null).
uint32_t AcquireSlot(const void* p);
// Drops one holder of the slot; the slot is reused once no field holds it.
void ReleaseSlot(uint32_t slot);
// The pointer in the slot, or null for 0 or a slot not in use.
void* SlotPointer(uint32_t slot);
// Points a field at p: acquires p's slot and releases the one the field held.
void AssignSlot(uint32_t& field, const void* p);
// Number of slots in use (for tests).
uint32_t SlotsInUse();

template <class T>
T* SlotAs(uint32_t slot)
{
    return static_cast<T*>(SlotPointer(slot));
}

} // namespace tz::graphics
