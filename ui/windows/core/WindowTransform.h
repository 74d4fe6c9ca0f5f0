#pragma once
// cWindowTransform: a window procedure that adds a 2D scale, a rotation and a translation to
// the way its window is drawn (the framework asks it through the apply-transform message).
// The free functions set a window's scale or rotation, making the transform on first use,
// and take an identity transform away again.
//
// The rotation is an axis and an angle in degrees; (0, 0, 1, 0) is no rotation. An axis with
// one component above 2^-23 in magnitude rotates about that coordinate axis, two or three
// about the axis as given, none not at all.

#include "ui/controls/framework/WinProcBase.h"

#include <cstdint>

namespace Zo::AxlWin {
class IWindow;
}

class cWindowTransform final : public Zo::AxlWin::WinProcBase
{
public:
    static constexpr uint32_t kClassId = 0x03EC2E62;
    static constexpr uint32_t kEventMask = 0x600; // attach and transform
    static constexpr float kAxisEpsilon = 1.1920929e-7f;
    static const float kNoRotation[4];

    // Allocated from the framework allocator ("OV_UI/cWindowTransform"); null on failure.
    static cWindowTransform* Create();

    void* AsInterface(uint32_t id) override;
    uint32_t GetClassID() override { return kClassId; }
    int32_t GetPriority() override { return 0; }
    uint32_t GetEventMask() override { return kEventMask; }
    bool OnAttached(Zo::AxlWin::IWindow* window) override;
    bool OnApplyTransform(Zo::AxlWin::IWindow* window, Zo::AxlWin::WinTransform* transform) override;

    bool IsIdentity() const;
    // Appends scale, rotation and translation, each only when it is not the neutral value.
    void Apply(Zo::AxlWin::WinTransform& transform) const;

    float mTranslation[2] = {0.0f, 0.0f};
    float mScale[2] = {1.0f, 1.0f};
    float mRotation[4] = {0.0f, 0.0f, 1.0f, 0.0f};
};

// The window's transform, or null (also for a null window).
cWindowTransform* GetWindowTransform(Zo::AxlWin::IWindow* window);
// The transform's rotation, or the shared no-rotation value.
const float* GetWindowRotation(Zo::AxlWin::IWindow* window);
void SetWindowScale(Zo::AxlWin::IWindow* window, float scaleX, float scaleY);
void SetWindowScaleUniform(Zo::AxlWin::IWindow* window, float scale);
// Nothing happens when all four values equal the stored ones.
void SetWindowRotation(Zo::AxlWin::IWindow* window, const float rotation[4]);
// The rotation becomes none; a transform that is then the identity leaves the window.
void ResetWindowRotation(Zo::AxlWin::IWindow* window);
