#pragma once
// The capture object's services as the program runs them: the graphics system's services with
// the scene parts drawn through viewers. The snapshot viewer copies the renderer's main viewer
// (viewer 0, the active mode's camera); a cube face gets a viewer of its own at the capture
// position, looking along the face's direction with a 90-degree square view. A pass binds the
// viewer to the pass's target rectangle (and its depth raster, when it names one), clears
// colour, depth and stencil, shifts the projection by the pass's fraction of a pixel and draws
// the pass's three layer lists through it, each enabled layer with its record's value and
// order, the renderer's other viewers beside it. The capture's effects (the snapshot effect)
// start and stop through the hooks its owner sets (none: those steps do nothing).

#include "graphics/core/renderer/capture/system/CaptureServices.h"

#include <cstdint>
#include <functional>
#include <memory>

class cViewer;

namespace OV::Graphics {

class ViewerCaptureServices final : public GraphicsCaptureServices
{
public:
    ViewerCaptureServices(cGraphicsSystem* system, Zo::Messaging::MessageServer* messages);
    ~ViewerCaptureServices() override;

    bool PrepareSnapshotViewer(float aspect) override;
    bool GetCameraPosition(float (&position)[3]) override;
    void DrawPass(const CapturePass& pass) override;
    void StartEffect(uint32_t effect) override
    {
        if (mStartEffect)
            mStartEffect(effect);
    }
    void StopEffect(uint32_t effect) override
    {
        if (mStopEffect)
            mStopEffect(effect);
    }
    // Who starts and stops an effect by id for the capture (the effects system, above this layer).
    void SetEffectHooks(std::function<void(uint32_t)> start, std::function<void(uint32_t)> stop)
    {
        mStartEffect = std::move(start);
        mStopEffect = std::move(stop);
    }

    // The viewer a pass of face (-1: the snapshot) draws through, null before its first use.
    cViewer* GetPassViewer(int32_t face) const;

private:
    // The renderer's main viewer when it is a full viewer.
    cViewer* MainViewer() const;
    // The viewer of face (-1: the snapshot), made on first use; null without a device.
    cViewer* PassViewer(int32_t face);

    std::unique_ptr<cViewer> mSnapshotViewer;
    std::unique_ptr<cViewer> mFaceViewers[6];
    std::function<void(uint32_t)> mStartEffect;
    std::function<void(uint32_t)> mStopEffect;
};

} // namespace OV::Graphics
