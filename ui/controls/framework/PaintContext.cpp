#include "ui/controls/framework/PaintContext.h"

#include <algorithm>

#include "Core/AxlKernel/memory/IRefCount.h"
#include "ui/controls/framework/DisplayListPools.h"
#include "ui/controls/framework/IDrawContext2D.h"

namespace Zo::AxlWin {

uint32_t ModulateColor(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t t = ((a >> shift) & 0xFFu) * ((b >> shift) & 0xFFu) + 1u;
        out |= (((t + (t >> 8)) >> 8) & 0xFFu) << shift;
    }
    return out;
}

IDrawContext2D* PaintContext::GetDrawContext(IRenderState* state)
{
    IRenderState* wanted = state ? state : mpDefaultState;
    if (wanted != mpCurrentState)
    {
        CloseBatch();
        mpCurrentState = wanted;
    }
    return mpDrawContext;
}

bool PaintContext::CloseBatch()
{
    if (!mpDrawContext)
        return true;
    Zo::COM::IRefCount* renderable = mpDrawContext->TakeBatch();
    if (!renderable)
        return true;
    bool stored = false;
    if (mpTarget)
        stored = AppendRenderable(*mpTarget, renderable, mpCurrentState);
    // The list took a reference of its own; the batch's first one is ours to drop.
    renderable->Release();
    return stored;
}

void PaintContext::BeginRecording(DisplayList* target, IRenderState* defaultState)
{
    mpTarget = target;
    mpDefaultState = defaultState;
    mpCurrentState = defaultState;
    if (mpDrawContext)
    {
        // Whatever an earlier painter left open belongs to nobody.
        if (Zo::COM::IRefCount* stale = mpDrawContext->TakeBatch())
            stale->Release();
        mpDrawContext->SetClipRect(false, WinRect{});
    }
}

void PaintContext::EndRecording()
{
    CloseBatch();
    mpTarget = nullptr;
}

void PaintContext::SetListState(const WinTransform& world, uint32_t shade, const WinRect& clip)
{
    if (mpProjection)
    {
        mCombined = world;
        mCombined.Multiply(*mpProjection);
        mpTransform = &mCombined;
    }
    else
    {
        mpTransform = &world;
    }
    mColor = mTint == kNoTint ? shade : ModulateColor(shade, mTint);
    const WinRect cut{std::max(clip.mLeft, mViewport.mLeft), std::max(clip.mTop, mViewport.mTop),
                      std::min(clip.mRight, mViewport.mRight), std::min(clip.mBottom, mViewport.mBottom)};
    mClip = (cut.mLeft < cut.mRight && cut.mTop < cut.mBottom) ? cut : WinRect{};
}

} // namespace Zo::AxlWin
