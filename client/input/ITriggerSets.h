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

    // A new trigger set; its id (never 0).
    virtual uint32_t CreateSet() = 0;
    // Names the set and loads the trigger file of that name into it; false when it failed.
    virtual bool LoadTriggerFile(uint32_t setId, const char* name) = 0;
    // Releases the set and zeroes the id.
    virtual void ReleaseSet(uint32_t& setId) = 0;
    // Binds the key code to the trigger id in the set.
    virtual void BindKey(uint32_t setId, uint32_t keyCode, uint32_t triggerId) = 0;
    // Whether the trigger fired this frame, or is held.
    virtual bool TriggerFired(uint32_t triggerId) = 0;
    virtual bool TriggerHeld(uint32_t triggerId) = 0;
    // Whether the key or the mouse button (1000 left, 1001 middle, 1002 right) is down.
    virtual bool IsKeyDown(uint32_t keyCode) = 0;
    virtual bool IsButtonDown(uint32_t buttonId) = 0;
    // The mouse wheel's movement summed over this frame.
    virtual float GetMouseWheelDelta() const { return 0.0f; }
    // The two axis values of an axis trigger (mouse motion 0x10000003) while it is active;
    // false, the values untouched, otherwise.
    virtual bool GetTriggerAxes(uint32_t triggerId, float& first, float& second)
    {
        (void)triggerId, (void)first, (void)second;
        return false;
    }

protected:
    ~ITriggerSets() = default;
};

// The process-wide current trigger-set manager (Lua and the game mode read it while no game
// UI is published); null while there is none. Set through cTriggerSetManager::SetCurrent.
inline ITriggerSets* gCurrentTriggerSets = nullptr;
