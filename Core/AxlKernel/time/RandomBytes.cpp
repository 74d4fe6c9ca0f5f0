/*
 * Spreads a single counter reading over the caller's buffer, and does nothing for a null buffer.
 */
#include "Core/AxlKernel/time/RandomBytes.h"

#include "Core/AxlKernel/time/ClockSource.h"

namespace Zo::StdC {

void GetRandomBytes(void* buffer, uint32_t count)
{
    if (!buffer)
        return;
    const uint64_t reading = Zo::Time::GetTimeStampCounter();
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    // The shift starts again every 8 bytes, so bytes[8] equals bytes[0].
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(reading >> (8 * (i % 8)));
}

} // namespace Zo::StdC
