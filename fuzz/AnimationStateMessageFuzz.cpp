// Fuzz target: the animation-state message as a client reads it from a replayed or received
// payload (any size; only a whole 25-byte payload is taken). A payload taken reads back as the
// same bytes when it is sent again.
#include "ai/messages/SimulatorMessages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::vector<uint8_t> payload(data, data + size);
    nSimMessages::cSetAnimationState read;
    if (!nSimMessages::ReadSetAnimationState(payload.data(), uint32_t(payload.size()), read))
        return 0;
    // Every field comes from its own bytes: the start time's two words, the speed's bits.
    uint32_t speed;
    std::memcpy(&speed, &read.speed, 4);
    const uint32_t words[] = {read.objectId, read.state, uint32_t(read.startTimeMs), uint32_t(read.startTimeMs >> 32)};
    for (size_t i = 0; i < 4; ++i)
    {
        uint32_t raw;
        std::memcpy(&raw, payload.data() + 4 * i, 4);
        if (raw != words[i])
            std::abort();
    }
    uint32_t raw;
    std::memcpy(&raw, payload.data() + 17, 4);
    if (raw != speed || read.overlay != (payload[16] != 0))
        std::abort();
    return 0;
}
