#pragma once
// The parameter block that the distribute and game components send through the message
// server: seven pointer-wide slots and a 32-bit set mask (sent as 0). Slot use depends on the
// message: a distribute completion or restart carries count, first instance, component, draw
// key, index base, index multiplier and reason; a game message its four values, its text, the
// component's transform and the target. A slot a sender leaves out holds 0; receivers read
// only the slots their message defines.

#include "Core/AxlKernel/messaging/MessageRC.h"

#include <cstdint>

namespace Plexa
{

class cEffectSlotsMessage final : public Zo::Messaging::MessageRC
{
public:
    static constexpr uint32_t kSlotCount = 7;

    uint64_t mSlots[kSlotCount] = {};
    uint32_t mSetMask = 0;

    void SetWord(uint32_t slot, uint64_t value) { mSlots[slot] = value; }
    void SetPointer(uint32_t slot, const void* pointer) { mSlots[slot] = uint64_t(uintptr_t(pointer)); }
    uint64_t Word(uint32_t slot) const { return mSlots[slot]; }
    int32_t Int(uint32_t slot) const { return int32_t(uint32_t(mSlots[slot])); }
    const void* Pointer(uint32_t slot) const { return reinterpret_cast<const void*>(uintptr_t(mSlots[slot])); }

    // Distribute completion and restart.
    enum eDistributeSlot : uint32_t
    {
        kCount = 0,
        kFirstInstance = 1,
        kComponent = 2,
        kDrawKey = 3,
        kIndexBase = 4,
        kIndexMultiplier = 5,
        kReason = 6,
    };
    // Game component: slots 0 to 3 the values, then these.
    enum eGameSlot : uint32_t
    {
        kText = 4,
        kTransform = 5,
        kTarget = 6,
    };
};

} // namespace Plexa
