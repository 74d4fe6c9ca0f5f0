/*
 * Gives payload lengths by command kind and writes answers byte by byte, so their layout does not
 * depend on the host's byte order.
 */
#include "simulator/core/ActionCommands.h"

#include <cstring>

uint32_t GetActionCommandPayloadSize(uint32_t kind)
{
    static constexpr uint32_t kSizes[kLastActionCommandKind + 1] = {0, 12, 16, 24, 24, 4, 1, 44, 44, 20, 24, 4};
    return kind <= kLastActionCommandKind ? kSizes[kind] : 0;
}

void BuildActionResponse(uint8_t out[kActionResponseSize], uint32_t kind, uint8_t commandId, uint32_t objectHandle,
                         uint64_t timeMs, uint32_t value)
{
    std::memset(out, 0, kActionResponseSize);
    // Lowest byte first: 0x1234 in four bytes becomes 34 12 00 00.
    auto put = [out](uint32_t at, uint64_t v, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i)
            out[at + i] = uint8_t(v >> (8 * i));
    };
    put(0, kind, 4);
    out[4] = commandId;
    put(8, objectHandle, 4);
    put(12, timeMs, 8);
    put(20, value, 4);
}
