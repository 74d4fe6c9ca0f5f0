/*
 * Moves a single fill offset up and down one attached block, with no bookkeeping per reservation.
 */
#include "audio/middleware/core/ScratchStack.h"

namespace tz::audio::core {

void* ScratchStack::Reserve(uint32_t bytes)
{
    // Widened to 64 bits so that a size near 4 GiB cannot wrap to zero; 130 becomes 256.
    const uint64_t rounded = (uint64_t(bytes) + kAlignment - 1) & ~uint64_t(kAlignment - 1);
    if (!mpBase || rounded > mCapacity - mUsed)
        return nullptr;
    void* result = mpBase + mUsed;
    mUsed += uint32_t(rounded);
    return result;
}

void ScratchStack::Return(void* pointer)
{
    auto* p = static_cast<uint8_t*>(pointer);
    if (p >= mpBase && p < mpBase + mUsed)
        mUsed = uint32_t(p - mpBase);
}

} // namespace tz::audio::core
