#pragma once
// What the receive hooks of the component records need from the game: the message bus and
// the owner's death-effect flag. The simulator fills it in; without it the hooks only store.

#include <cstdint>

namespace OV {

class IObjectRecordServices
{
public:
    // Sends a program message with one parameter through the message bus at once.
    virtual void SendMessageNow(uint32_t message, uint32_t parameter) = 0;
    // Clears the flag of the game object owner that records that its death effect has played.
    virtual void ClearDeathEffectPlayed(uint32_t owner) = 0;

protected:
    ~IObjectRecordServices() = default;
};

} // namespace OV
