#pragma once
// The online platform as the front end uses it: leaving the current online game with the
// state to land in, reached with a reference held for the call.

#include <cstdint>

namespace nOrvelNet {

class IOnlinePlatform
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Asks the game manager to leave the current game; the destination state is requested
    // when the online service confirms.
    virtual void LeaveGame(int32_t destinationState) = 0;

protected:
    ~IOnlinePlatform() = default;
};

} // namespace nOrvelNet
