/*
 * Adds or gives back one use per handle over ranges of raw pointers, skipping nulls.
 */
#include "editor/parts/bake/UseCountedRecords.h"

// Each release works on a local copy, so the array keeps its old pointers.
void ReleaseOwnedUseRange(Zo::cUseCounted* const* first, Zo::cUseCounted* const* last)
{
    for (; first != last; ++first)
        if (Zo::cUseCounted* handle = *first)
            Zo::IntrusivePtrAssignCounted(handle, static_cast<Zo::cUseCounted*>(nullptr));
}

// Old pointers in out are overwritten without a release.
Zo::cUseCounted** CopyOwnedUseRange(Zo::cUseCounted* const* first, Zo::cUseCounted* const* last,
                                    Zo::cUseCounted** out)
{
    for (; first != last; ++first, ++out) {
        *out = *first;
        if (*out)
            ++(*out)->mUseCount;
    }
    return out;
}
