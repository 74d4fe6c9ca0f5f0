#pragma once
// The editor mode as its screen reaches it: whether a baked creature exists, the switch
// between the editor's three modes, its two palette tab objects, its camera controller, the
// input it takes while the screen blocks the UI, its model types and its state.

#include <cstdint>

class cPaletteTabs;

class IEditorScreenHost
{
public:
    virtual bool HasBakedCreature() = 0;
    // False when the mode refuses the switch.
    virtual bool RequestMode(int32_t mode) = 0;
    // The build (0) and paint (1) palette tabs; null when the mode has none.
    virtual cPaletteTabs* GetPaletteTabs(int32_t index) = 0;
    virtual bool HasCameraController() = 0;
    virtual void ZoomCamera(float step) = 0;
    virtual void TurnCamera(float step) = 0;
    virtual void OnKeyDown(uint32_t key, uint32_t modifiers) = 0;
    virtual void OnKeyUp(uint32_t key, uint32_t modifiers) = 0;
    virtual bool OnButtonDown(const float values[3]) = 0;
    virtual bool OnButtonUp(const float values[3]) = 0;
    virtual void OnPointerMoved(const float values[3]) = 0;
    virtual void OnWheel(uint32_t button, const float values[3]) = 0;
    virtual int32_t GetModelTypeCount() = 0;
    virtual uint32_t GetConfigurationId() = 0;
    // 0 to 5.
    virtual int32_t GetState() = 0;
    virtual void ResetTool(int32_t value) = 0;

protected:
    ~IEditorScreenHost() = default;
};
