#pragma once
// The trigger-set pool of the game UI: it takes the input events nobody else took, answers
// what went down this frame, and is updated once per frame. Key and button tests answer false
// while the game window has no focus.

#include "app/shell/GameAppMode.h"

#include <cstdint>

class ITriggerSets : public IInputConsumer
{
public:
    // Whether the key went down this frame.
    virtual bool KeyWentDown(uint32_t keyCode) = 0;
    virtual void Update() = 0;

protected:
    ~ITriggerSets() = default;
};
