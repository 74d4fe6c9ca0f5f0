#pragma once
// cTriggerSetManager: game input as triggers. The game binds 32-bit trigger ids to keys, mouse
// buttons and game-controller buttons in trigger sets (binding tables of the input library,
// loaded from "txt" resources, section "Windows"); the manager keeps up to 128 sets in a pool
// addressed by handles, takes the raw key, mouse and controller events, and keeps two sorted
// lists: the triggers held now and the triggers pressed this frame.
//
// Input codes: keys 0-255, mouse buttons 1000-1004 (left, middle, right, X1, X2), controller
// buttons 2008-2023. Modifier bits: 1 shift, 2 control, 4 alt, 16 Windows key; 0x40 marks an
// auto-repeated key-down; the mask 1023 means any modifiers.
//
// Key, button and pressed queries answer false while the game has no input focus (its main
// window is not the foreground window, or a text field or dialog of the UI has the focus);
// triggers already held stay held until their inputs are released. Main thread only.

#include "client/input/ITriggerSets.h"

#include "app/kernel/ObjectPool.h"

#include <cstdint>
#include <vector>

namespace Zo::Input {
class BindingTable;
struct InputEvent;
} // namespace Zo::Input

class cTriggerSetManager : public ITriggerSets
{
public:
    static constexpr uint32_t kPoolCapacity = 128;
    static constexpr const char* kPoolTag = "OV_OrvelTarn/cStaticObjectPoolT/TriggerSet";
    static constexpr const char* kAllocationTag = "OV_App";
    // Trigger-set texts: "txt" resources of this group, section "Windows".
    static constexpr uint32_t kTriggerSetType = 0x024A0E52;
    static constexpr uint32_t kTriggerSetGroup = 0x024A4F5A;
    static constexpr const char* kSection = "Windows";
    static constexpr uint32_t kAutoRepeat = 0x40;
    static constexpr uint32_t kAnyModifiers = 1023;
    static constexpr uint32_t kKeyCount = 256;
    static constexpr uint32_t kFirstMouseButton = 1000;
    static constexpr uint32_t kMouseButtonFlags = 8;
    static constexpr uint32_t kFirstControllerButton = 2008;
    static constexpr uint32_t kLastControllerButton = 2023;
    static constexpr uint32_t kControllerCount = 4;

    // A new manager on the heap (tag "OV_App"); null when it cannot be made.
    static cTriggerSetManager* Create();
    cTriggerSetManager();
    cTriggerSetManager(const cTriggerSetManager&) = delete;
    cTriggerSetManager& operator=(const cTriggerSetManager&) = delete;

    // The process-wide current manager (null while none); SetCurrent also publishes it as
    // gCurrentTriggerSets.
    static cTriggerSetManager* GetCurrent();
    static void SetCurrent(cTriggerSetManager* manager);

    // 1. Per frame: mouse position and delta, the frame's flags and lists cleared, held triggers
    // whose inputs are all up dropped, the controllers polled; a new input frame begins.
    void Update() override;
    // The number of the input frame the presses belong to: it changes at every Update and is
    // unique in the process (two managers never share one; never 0), so that a reader who must
    // act once a frame can tell whether it already did.
    uint64_t GetFrameNumber() const { return mFrameNumber; }
    // 2. A new empty set; its handle, 0 when the pool is full.
    virtual uint32_t CreateTriggerSet();
    // 3. Adds the bindings of the "txt" resource of that name (section "Windows") to the set;
    // false when the set, the resource or its text cannot be read (the set then unchanged).
    virtual bool LoadTriggerSet(uint32_t handle, const char* name);
    // 4, 5. One binding of the input code (with these modifiers, or none) to the trigger.
    virtual void AddBinding(uint32_t handle, uint32_t triggerId, uint32_t inputCode, uint32_t modifiers);
    virtual void AddBinding(uint32_t handle, uint32_t triggerId, uint32_t inputCode);
    // 6. Destroys the set, frees its slot and zeroes the handle; a stale handle is only zeroed.
    virtual void DestroyTriggerSet(uint32_t& handle);
    // 7, 8. Whether the trigger was pressed this frame, or is held.
    virtual bool IsTriggerPressed(uint32_t triggerId) const;
    virtual bool IsTriggerDown(uint32_t triggerId) const;
    // 9. The key went down this frame (auto-repeats excluded), with focus; false for codes
    // above 255.
    virtual bool WasKeyPressed(uint32_t key);
    // 10. The key is down, whatever the modifiers, with focus.
    bool IsKeyDown(uint32_t key) override;
    // 11, 12. The button went down this frame, or is down, with focus; false outside
    // 1000-1007 (pressed) or 1000-1004 (down).
    virtual bool WasMouseButtonPressed(uint32_t button);
    virtual bool IsMouseButtonDown(uint32_t button);
    // 13. mask is 1023 or equals the modifiers of the last key event.
    virtual bool ModifiersMatch(uint32_t mask) const;
    // 14-16. The wheel sum of the frame, the cursor at the last update, previous minus current.
    float GetMouseWheelDelta() const override { return mWheelDelta; }
    virtual void GetMousePosition(float& x, float& y) const;
    virtual void GetMouseDelta(float& x, float& y) const;
    // 17. The cursor in UI coordinates (the window layer's, else the main window's client
    // position).
    virtual void GetCursorPosition(float& x, float& y);
    // 18. Without keep, forgets every held trigger.
    virtual void ReleaseHeld(bool keep);
    // 19-22. Event entry points; true when a trigger set matched the event. Key codes
    // 2008-2023 are ignored here (the controllers are polled).
    virtual bool OnKeyDown(uint32_t key, uint32_t modifiers);
    virtual bool OnKeyUp(uint32_t key, uint32_t modifiers);
    virtual bool OnMouseDown(uint32_t button, uint32_t modifiers);
    virtual bool OnMouseUp(uint32_t button, uint32_t modifiers);
    // 23.
    virtual int32_t Reserved() { return 0; }
    // 24. Adds to the frame's wheel sum.
    virtual void OnMouseWheel(float amount);
    // 25. Destroys every set left in the pool.
    virtual ~cTriggerSetManager();

    // The front end's face.
    bool OnInput(const cInputEvent& event) override;
    bool KeyWentDown(uint32_t keyCode) override { return WasKeyPressed(keyCode); }
    // The mouse delta of the frame while the axis trigger is held.
    bool GetTriggerAxes(uint32_t triggerId, float& first, float& second) override
    {
        if (!IsTriggerDown(triggerId))
            return false;
        GetMouseDelta(first, second);
        return true;
    }
    uint32_t CreateSet() override { return CreateTriggerSet(); }
    bool LoadTriggerFile(uint32_t setId, const char* name) override { return LoadTriggerSet(setId, name); }
    void ReleaseSet(uint32_t& setId) override { DestroyTriggerSet(setId); }
    void BindKey(uint32_t setId, uint32_t keyCode, uint32_t triggerId) override
    {
        AddBinding(setId, triggerId, keyCode);
    }
    bool TriggerFired(uint32_t triggerId) override { return IsTriggerPressed(triggerId); }
    bool TriggerHeld(uint32_t triggerId) override { return IsTriggerDown(triggerId); }
    bool IsButtonDown(uint32_t buttonId) override { return IsMouseButtonDown(buttonId); }

    // The set of a handle, null when stale.
    Zo::Input::BindingTable* FindTriggerSet(uint32_t handle) const;
    uint32_t GetTriggerSetCount() const { return mPool.GetUsedCount(); }
    uint32_t GetCurrentModifiers() const { return mCurrentModifiers; }
    const std::vector<uint32_t>& GetHeldTriggers() const { return mHeldTriggers; }
    const std::vector<uint32_t>& GetPressedTriggers() const { return mPressedTriggers; }

protected:
    // Asks one set whether the event matches a binding; the trigger id, or 0.
    virtual uint32_t MatchEvent(Zo::Input::BindingTable& set, const Zo::Input::InputEvent& event);

private:
    // Offers the event to every set; a match adds (press) or removes (release) its trigger.
    bool Dispatch(const Zo::Input::InputEvent& event, bool press, bool repeat);
    // Whether an input bound to the trigger in any set, other than except, is down (read
    // without the focus test).
    bool AnyBoundInputDown(uint32_t triggerId, uint32_t except) const;
    bool InputStillDown(uint32_t code) const;
    void PollControllers();

    cObjectPoolT mPool;
    std::vector<uint32_t> mHeldTriggers;
    std::vector<uint32_t> mPressedTriggers;
    float mMousePosition[2] = {0.0f, 0.0f};
    float mMouseDelta[2] = {0.0f, 0.0f};
    float mWheelDelta = 0.0f;
    bool mMouseButtonPressed[kMouseButtonFlags] = {};
    bool mKeyPressed[kKeyCount] = {};
    uint32_t mCurrentModifiers = 0;
    uint64_t mFrameNumber;
};

// Whether the game has input focus: its main window is the foreground window and the UI window
// manager's focus is its root window (without a window manager, the foreground test alone).
bool GameHasInputFocus();
