#pragma once
// The game's application modes: besides the mode manager's life-cycle (IAppMode), a game
// mode takes the input events and the per-frame update. One input event record serves every
// consumer the modes hand input to (the script UI layer, the Flash UI, the trigger sets).

#include "app/script/modes/IAppMode.h"
#include "app/script/modes/IModeInputHandler.h"

#include <cstdint>

struct cInputEvent
{
    enum Kind : int32_t
    {
        kNotify,
        kKeyDown,
        kKeyUp,
        kMouseDown,
        kMouseUp,
        kMouseMove,
        kMouseWheel,
    };
    Kind mKind = kNotify;
    uint32_t mCode = 0;      // key code, mouse button, or the notify value
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mDelta = 0;      // wheel delta
    uint32_t mModifiers = 0;
};

// Something that may take an input event: true when it handled it.
class IInputConsumer
{
public:
    virtual bool OnInput(const cInputEvent& event) = 0;

protected:
    ~IInputConsumer() = default;
};

class IGameAppMode : public IAppMode, public IModeInputHandler
{
public:
    // The seven input operations are IModeInputHandler's; each answers whether the event was
    // handled (the notify answer is ignored).
    // Once per frame while the mode is current: game and real seconds of the frame.
    virtual void Update(float gameSeconds, float realSeconds) = 0;

protected:
    ~IGameAppMode() override = default;
};
