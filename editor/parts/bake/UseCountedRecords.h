#pragma once
// Ranges of use-counted handles, and the records of the skeleton export that each hold one
// handle. Releasing a handle takes one use off it; its last use hands it back to its owner.
//
// A joint record R is plain data with a handle mpHandle (Zo::cUseCounted-derived pointer)
// followed by a table mPairs of 32 pairs of words and further plain fields; clearing zeroes
// the table and everything after it and leaves the handle alone.

#include "Core/AxlKernel/memory/UseCounted.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Gives back one use of every non-null handle in [first, last).
void ReleaseOwnedUseRange(Zo::cUseCounted* const* first, Zo::cUseCounted* const* last);
// Copies [first, last) to out, each non-null handle gaining a use; returns the end of the copy.
Zo::cUseCounted** CopyOwnedUseRange(Zo::cUseCounted* const* first, Zo::cUseCounted* const* last,
                                    Zo::cUseCounted** out);

inline constexpr int kJointRecordPairs = 32;

template <class R>
void ClearJointRecord(R& record)
{
    static_assert(std::is_trivially_copyable_v<R> && std::is_standard_layout_v<R>);
    static_assert(sizeof(record.mPairs) == kJointRecordPairs * 2 * sizeof(uint32_t));
    auto* from = reinterpret_cast<unsigned char*>(&record.mPairs);
    std::memset(from, 0, size_t(reinterpret_cast<unsigned char*>(&record + 1) - from));
}

// A copy of source (every field), its handle gaining a use.
template <class R>
R CopyJointRecord(const R& source)
{
    static_assert(std::is_trivially_copyable_v<R>);
    R copy = source;
    if (copy.mpHandle)
        ++copy.mpHandle->mUseCount;
    return copy;
}

// Copies [first, last) to out as CopyJointRecord does; returns the end of the copy.
template <class R>
R* CopyJointRecordRange(const R* first, const R* last, R* out)
{
    for (; first != last; ++first, ++out)
        *out = CopyJointRecord(*first);
    return out;
}

// Gives back the handle use of every record in [first, last); the handles are left null.
template <class R>
void ReleaseJointRecordRange(R* first, R* last)
{
    for (; first != last; ++first)
        if (first->mpHandle) {
            Zo::cUseCounted* handle = first->mpHandle;
            Zo::IntrusivePtrAssignCounted(handle, static_cast<Zo::cUseCounted*>(nullptr));
            first->mpHandle = nullptr;
        }
}
