#pragma once
// The paint context: while a window is repainted it records what the window draws into that
// window's display list (it is parameter 3 of Paint), and while the manager replays its
// display lists it is the drawer handed to render states and render hooks (transform, colour
// and clip rectangle of the list being drawn).
//
// GetDrawContext (render state, null for the default one) hands out the draw context; asking
// for another state than the current one first closes the open batch. Closing a batch appends
// the draw context's renderable, with the state it was recorded for, to the display list.

#include <cstdint>

#include "ui/controls/framework/WinRect.h"
#include "ui/controls/framework/WinTransform.h"

namespace Zo::AxlWin {

class IDrawContext2D;
class IRenderState;
struct DisplayList;

class PaintContext
{
public:
    explicit PaintContext(IDrawContext2D* drawContext) : mpDrawContext(drawContext) {}

    // Null when the manager has no draw context.
    IDrawContext2D* GetDrawContext(IRenderState* state);
    // Appends the open batch to the recording target; false when a chunk could not be had.
    bool CloseBatch();

    // Recording set-up (the manager's).
    void BeginRecording(DisplayList* target, IRenderState* defaultState);
    void EndRecording();

    // Replay state (read by render states and hooks; set by the manager).
    const WinTransform* GetTransform() const { return mpTransform; }
    uint32_t GetColor() const { return mColor; }
    const WinRect& GetClipRect() const { return mClip; }
    const WinRect& GetViewport() const { return mViewport; }
    const WinTransform* GetProjection() const { return mpProjection; }
    uint32_t GetTint() const { return mTint; }
    IRenderState* GetDefaultRenderState() const { return mpDefaultState; }

    // A hook may change these during its call; the manager puts them back.
    void SetProjection(const WinTransform* projection) { mpProjection = projection; }
    void SetTint(uint32_t tint) { mTint = tint; }

    // The manager's replay of one list: its world transform (times the projection when one is
    // set), its shade (times the tint when one is set) and its clip cut to the viewport.
    void SetListState(const WinTransform& world, uint32_t shade, const WinRect& clip);
    void SetViewport(const WinRect& viewport) { mViewport = viewport; }

    // 0xFFFFFFFF: no tint.
    static constexpr uint32_t kNoTint = 0xFFFFFFFFu;

private:
    const WinTransform* mpTransform = nullptr;
    uint32_t mColor = 0xFFFFFFFFu;
    WinRect mClip;
    WinRect mViewport;
    IRenderState* mpCurrentState = nullptr;
    IRenderState* mpDefaultState = nullptr;
    const WinTransform* mpProjection = nullptr;
    uint32_t mTint = kNoTint;
    DisplayList* mpTarget = nullptr;
    IDrawContext2D* mpDrawContext = nullptr;
    WinTransform mCombined;
};

// Channel-by-channel product of two ARGB colours: (t + (t >> 8)) >> 8 with t = a * b + 1.
uint32_t ModulateColor(uint32_t a, uint32_t b);

} // namespace Zo::AxlWin
