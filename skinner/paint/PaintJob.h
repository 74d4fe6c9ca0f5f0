#pragma once
// cPaintJob: one drawing stage of a paint run. Queued on the renderer's before-layers
// operations, it is called once in the next frame and runs its Step there (up to four times
// while the framework is busy, once otherwise), queueing itself again until Step says it is
// done. The count is atomic: the renderer's queue holds jobs between frames.

#include "graphics/core/renderer/RenderLayer.h"

#include <atomic>
#include <cstdint>

namespace Skinner {

class IPaintContext;
class cSkinPainter;

class cPaintJob : public IRenderOperation
{
public:
    explicit cPaintJob(IPaintContext* context) : mContext(context) {}

    int32_t AddRef() override { return mRefCount.fetch_add(1) + 1; }
    int32_t Release() override;
    void Run(uint32_t, uint32_t, IViewer* const*, FrameStatistics*) override { Execute(); }

    // Without a painter or its diffuse target the job is done at once.
    void Execute();
    // Hands the job to the renderer's next frame unless it is done.
    virtual void Queue();
    // One step; true when the job is finished.
    virtual bool Step() = 0;

    bool IsDone() const { return mDone.load(); }
    void SetDone() { mDone.store(true); }

protected:
    ~cPaintJob() override = default;
    cSkinPainter* Painter() const;

    IPaintContext* mContext;

private:
    std::atomic<int32_t> mRefCount{0};
    std::atomic<bool> mDone{false};
};

} // namespace Skinner
