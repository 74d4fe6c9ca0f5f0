#pragma once
// A pointer field of a reflected record: 32 bits holding the offset of its target from the
// base of the process-wide record arena (0 = null). Unlike Zo::tRelativePointer, whose offsets
// count from the start of one stored block, every slot of this kind counts from the same base,
// so records and their out-of-line data can move between blocks without rewriting.

#include "data/descriptors/RecordArena.h"

#include <cstdint>

namespace OV {

template <class T>
class tArenaPointer
{
public:
    constexpr tArenaPointer() = default;
    constexpr explicit tArenaPointer(uint32_t offset) : mOffset(offset) {}

    constexpr uint32_t Offset() const { return mOffset; }
    constexpr void SetOffset(uint32_t offset) { mOffset = offset; }
    constexpr bool IsNull() const { return mOffset == 0; }
    constexpr explicit operator bool() const { return mOffset != 0; }

    // The target in the process-wide arena, null for a null slot.
    T* Get() const { return static_cast<T*>(cRecordArena::Global().Resolve(mOffset)); }
    // Points the slot at target, which must lie in the process-wide arena; false (and null
    // stored) for an address outside it. Null stores null.
    bool Set(const T* target)
    {
        mOffset = cRecordArena::Global().OffsetOf(target);
        return target == nullptr || mOffset != 0;
    }

private:
    uint32_t mOffset = 0;
};

static_assert(sizeof(tArenaPointer<int>) == 4);

} // namespace OV
