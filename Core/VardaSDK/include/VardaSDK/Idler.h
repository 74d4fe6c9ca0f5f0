#pragma once
// Idler: something that runs on every pass of the SDK's idle.

#include <cstdint>

namespace Varda {

class Idler
{
public:
    // now: millisecond tick; elapsed: milliseconds since the previous idle.
    virtual void idle(uint32_t now, uint32_t elapsed) = 0;
    virtual ~Idler() = default;
};

} // namespace Varda
