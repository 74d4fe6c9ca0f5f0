/*
 * Fills the place of a real camera controller, so a manager can have a current controller that
 * ignores whatever is sent to it. It keeps no state of its own beyond the reference count from its
 * base, and it leaves the viewer passed to Update untouched.
 */
#pragma once
// cNullCamera: the controller at index 0 of every camera manager. Every operation does
// nothing (false, 0, no property list, the zero point); it answers only 0x029DA727.

#include "client/cameras/CameraManager.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

class cNullCamera final : public Zo::tCounted<ICameraController, int32_t>
{
public:
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC*) override { return false; }
    void* Cast(uint32_t id) override { return id == kCameraControllerInterfaceId ? this : nullptr; }

    void Snap(uint32_t) override {}
    // False tells the caller that the input was not used, so it may offer it elsewhere.
    bool OnKeyDown(uint32_t, uint32_t) override { return false; }
    bool OnKeyUp(uint32_t, uint32_t) override { return false; }
    bool OnMouseDown(uint32_t, float, float, uint32_t) override { return false; }
    bool OnMouseUp(uint32_t, float, float, uint32_t) override { return false; }
    bool OnMouseMove(float, float, uint32_t) override { return false; }
    bool OnMouseWheel(int32_t, float, float, uint32_t) override { return false; }
    bool Initialize(cCameraManager*) override { return false; }
    bool Shutdown() override { return false; }
    void Activate() override {}
    void Deactivate() override {}
    void SetHold(bool) override {}
    void Update(uint32_t, IViewer*) override {}
    bool Save(Zo::IO::IStream*) override { return false; }
    bool Load(Zo::IO::IStream*) override { return false; }
    // Callers must be ready for null here.
    cPropertyList* GetPropertyList() override { return nullptr; }
    void ReadProperties() override {}
    float* GetFocus(float out[3]) override;
    // Shares GetFocus, so the two points cannot differ; the result is the caller's own array.
    float* GetViewPoint(float out[3]) override { return GetFocus(out); }

private:
};
