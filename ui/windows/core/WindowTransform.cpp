/*
 * Scales, turns and moves a window at drawing time through a procedure attached to it. The setters
 * look the procedure up by class id, attach one on first use, store the new values and invalidate
 * the window's transform. The framework then calls OnApplyTransform, which adds the stored values
 * to the transform it passes in. A window without the procedure counts as unrotated, and
 * ResetWindowRotation detaches a procedure that has nothing left to do.
 */
#include "ui/windows/core/WindowTransform.h"

#include "ui/windows/core/WindowCreation.h"

#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinTransform.h"

#include <cmath>
#include <numbers>

using namespace Zo::AxlWin;

const float cWindowTransform::kNoRotation[4] = {0.0f, 0.0f, 1.0f, 0.0f};

cWindowTransform* cWindowTransform::Create()
{
    return NewAllocated<cWindowTransform>("OV_UI/cWindowTransform", GetAllocator());
}

void* cWindowTransform::AsInterface(uint32_t id)
{
    if (id == kClassId)
        return this;
    return WinProcBase::AsInterface(id);
}

bool cWindowTransform::OnAttached(IWindow* window)
{
    if (window) {
        // The fields may have been set before the procedure was attached, so the window has to
        // rebuild its transform and redraw.
        window->InvalidateTransform();
        window->Invalidate();
    }
    return false;
}

bool cWindowTransform::OnApplyTransform(IWindow*, WinTransform* transform)
{
    if (transform)
        Apply(*transform);
    return false;
}

bool cWindowTransform::IsIdentity() const
{
    // The comparison is exact: a scale of 1.0001 is not the identity, and neither is the rotation
    // (1, 0, 0, 0), which turns nothing but differs from kNoRotation.
    return mTranslation[0] == 0.0f && mTranslation[1] == 0.0f && mScale[0] == 1.0f && mScale[1] == 1.0f &&
           mRotation[0] == kNoRotation[0] && mRotation[1] == kNoRotation[1] && mRotation[2] == kNoRotation[2] &&
           mRotation[3] == kNoRotation[3];
}

void cWindowTransform::Apply(WinTransform& transform) const
{
    if (mScale[0] != 1.0f || mScale[1] != 1.0f) {
        const float scale[3] = {mScale[0], mScale[1], 1.0f};
        transform.Scale(scale);
    }
    bool rotated = false;
    for (int i = 0; i < 4; ++i)
        rotated = rotated || mRotation[i] != kNoRotation[i];
    if (rotated) {
        // count is the number of axis components above kAxisEpsilon and axis the last of them. (0,
        // 0, 5, 90) gives count 1 and axis 2, so RotateZ by pi/2 whatever the component's length;
        // (1, 1, 0, 90) gives count 2 and the unit axis (0.707, 0.707, 0); (0, 0, 0, 90) gives
        // count 0 and no turn.
        int count = 0, axis = 0;
        for (int i = 0; i < 3; ++i)
            if (std::fabs(mRotation[i]) > kAxisEpsilon) {
                ++count;
                axis = i;
            }
        const float radians = mRotation[3] * std::numbers::pi_v<float> / 180.0f;
        if (count >= 2) {
            // The builder takes the axis as given: a unit axis keeps the turn a rotation.
            const float length =
                std::sqrt(mRotation[0] * mRotation[0] + mRotation[1] * mRotation[1] + mRotation[2] * mRotation[2]);
            const float axis[3] = {mRotation[0] / length, mRotation[1] / length, mRotation[2] / length};
            transform.RotateAxis(axis, radians);
        } else if (count == 1) {
            if (axis == 0)
                transform.RotateX(radians);
            else if (axis == 1)
                transform.RotateY(radians);
            else
                transform.RotateZ(radians);
        }
    }
    if (mTranslation[0] != 0.0f || mTranslation[1] != 0.0f) {
        const float translation[3] = {mTranslation[0], mTranslation[1], 1.0f};
        transform.Translate(translation);
    }
}

cWindowTransform* GetWindowTransform(IWindow* window)
{
    return static_cast<cWindowTransform*>(FindWinProc(window, cWindowTransform::kClassId));
}

const float* GetWindowRotation(IWindow* window)
{
    const cWindowTransform* transform = GetWindowTransform(window);
    return transform ? transform->mRotation : cWindowTransform::kNoRotation;
}

namespace {

// The window must not be null, which the setters check first. The result is null only when the
// allocation fails.
cWindowTransform* FindOrAddTransform(IWindow* window)
{
    if (cWindowTransform* transform = GetWindowTransform(window))
        return transform;
    cWindowTransform* transform = cWindowTransform::Create();
    if (!transform)
        return nullptr;
    window->AddWinProc(transform);
    return transform;
}

} // namespace

void SetWindowScale(IWindow* window, float scaleX, float scaleY)
{
    if (!window)
        return;
    cWindowTransform* transform = FindOrAddTransform(window);
    if (!transform)
        return;
    transform->mScale[0] = scaleX;
    transform->mScale[1] = scaleY;
    window->InvalidateTransform();
}

void SetWindowScaleUniform(IWindow* window, float scale)
{
    SetWindowScale(window, scale, scale);
}

void SetWindowRotation(IWindow* window, const float rotation[4])
{
    if (!window || !rotation)
        return;
    cWindowTransform* transform = FindOrAddTransform(window);
    if (!transform)
        return;
    // A first call with no rotation still attaches a procedure, whose defaults then compare equal.
    bool same = true;
    for (int i = 0; i < 4; ++i)
        same = same && transform->mRotation[i] == rotation[i];
    if (same)
        return;
    for (int i = 0; i < 4; ++i)
        transform->mRotation[i] = rotation[i];
    window->InvalidateTransform();
}

void ResetWindowRotation(IWindow* window)
{
    cWindowTransform* transform = GetWindowTransform(window);
    if (!transform)
        return;
    for (int i = 0; i < 4; ++i)
        transform->mRotation[i] = cWindowTransform::kNoRotation[i];
    // Scale and translation survive the reset, so with a scale of 2 the procedure stays attached.
    // Removal may free the transform, so only the window is used after it.
    if (transform->IsIdentity())
        window->RemoveWinProc(transform);
    window->InvalidateTransform();
    window->Invalidate();
}
