/*
 * Returns the counter's old value before moving it on, so stamps start at 0 unless set.
 */
#include "animation/runtime/clips/AnimUseStamp.h"

namespace {
uint32_t gNextUseStamp = 0;
} // namespace

uint32_t TakeNextUseStamp()
{
    const uint32_t stamp = gNextUseStamp;
    gNextUseStamp = uint32_t(stamp + 1u); // wraps at 2^32
    return stamp;
}

void SetNextUseStamp(uint32_t value)
{
    gNextUseStamp = value;
}
