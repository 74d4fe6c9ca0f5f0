#pragma once
// The painter of creature textures as the bake queue reaches it. The queue hands it paint
// requests (the editor's live request of the edited model, and the queue entries whose
// textures are painted rather than rendered) and reads their end from the request's done and
// cancelled bytes. Main thread only.

struct cPaintBakeJob;

namespace BlockData {

class IPaintBakes
{
public:
    // Starts painting the request; false when nothing paints it now.
    virtual bool StartPaint(cPaintBakeJob* request) = 0;
    // Brings the request's done and cancelled bytes, and on its end its results, up to date.
    virtual void UpdatePaint(cPaintBakeJob* request) = 0;
    // Stops painting the request and marks it cancelled.
    virtual void CancelPaint(cPaintBakeJob* request) = 0;
    // Whether the painter is painting now (a request it refused may be started once it ends).
    virtual bool IsPainterBusy() = 0;

protected:
    ~IPaintBakes() = default;
};

} // namespace BlockData
