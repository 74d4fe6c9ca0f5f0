/*
 * Runs a paint job in slices: Execute takes a few steps, then queues the job before the renderer's
 * layers again until Step returns true or the job is marked done.
 */
#include "skinner/paint/PaintJob.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IAppFramework.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "skinner/paint/IPaintContext.h"
#include "skinner/paint/SkinPainter.h"

namespace Skinner {

namespace {

constexpr uint32_t kJobOrder = 10;
constexpr int32_t kBusySteps = 4;

} // namespace

int32_t cPaintJob::Release()
{
    const int32_t left = mRefCount.fetch_sub(1) - 1;
    if (left == 0)
    {
        // Back to 1 before the delete, so a paired AddRef and Release during destruction cannot
        // reach 0 and delete twice.
        mRefCount.store(1);
        delete this;
    }
    return left;
}

cSkinPainter* cPaintJob::Painter() const
{
    return mContext ? mContext->GetPainter() : nullptr;
}

void cPaintJob::Execute()
{
    if (IsDone())
        return;
    cSkinPainter* painter = Painter();
    // Without a painter or diffuse target the job ends at once instead of queueing itself forever.
    if (!painter || !painter->GetTarget(kTargetDiffuse))
    {
        SetDone();
        return;
    }
    // Up to four steps per run while the framework is busy, otherwise one.
    const int32_t steps = AppFrameworkIsBusy() ? kBusySteps : 1;
    bool finished = false;
    for (int32_t i = 0; i < steps && !finished && !IsDone(); ++i)
        finished = Step();
    if (finished)
        SetDone();
    else
        Queue();
}

void cPaintJob::Queue()
{
    if (IsDone())
        return;
    cGraphicsSystem* system = GetGraphicsSystem();
    cRenderer* renderer = system ? system->GetRenderer() : nullptr;
    // With no renderer the job stays undone and unqueued.
    if (!renderer)
        return;
    RenderOperationParams params;
    params.mFlags = 1;
    renderer->QueueBeforeLayers(this, kJobOrder, params);
}

} // namespace Skinner
