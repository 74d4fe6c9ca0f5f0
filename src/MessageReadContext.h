#pragma once
// A reader's position in a game-server message. Each reader makes its own, so several
// readers can walk one message independently.

#include <cstdint>

namespace nOrvelNet {

class cMessageReadContext
{
public:
    void Advance(uint32_t n) { mPosition += n; }
    uint32_t GetPosition() const { return mPosition; }

private:
    uint32_t mPosition = 0;
};

} // namespace nOrvelNet
