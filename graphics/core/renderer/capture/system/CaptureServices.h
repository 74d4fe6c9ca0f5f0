#pragma once
// The capture object's services over the graphics system. Draw requests are deferred
// operations of its renderer, run after the frame's layers: the operation draws through
// SceneCapture::Draw and the renderer then sends the request's message (parameter 0: the
// value) to the message server. Targets come from the render-target manager and are read back
// as their rectangle; cube textures are made by the texture manager, their faces filled
// through the raster's face lock, and a finished one becomes the graphics system's first caller
// value (its instance). Save jobs run on the job manager's job threads (at once when there is
// none). The scene parts (the mode's camera, the viewer's passes and the effects manager) are
// the owner's: a derived class gives them.

#include "graphics/core/renderer/capture/SceneCapture.h"

class cGraphicsSystem;

namespace tz::graphics {
struct Raster;
}
class cTexture;

namespace OV::Graphics {

class GraphicsCaptureServices : public ICaptureServices
{
public:
    GraphicsCaptureServices(cGraphicsSystem* system, Zo::Messaging::MessageServer* messages);
    // The capture object that draw requests draw through.
    void SetCapture(SceneCapture* capture) { mCapture = capture; }

    bool GetBackBufferSize(int32_t& width, int32_t& height) override;
    bool GetSwitch(int32_t index) override;
    void SetSwitch(int32_t index, bool value) override;
    CaptureTarget AcquireTarget(int32_t width, int32_t height, int32_t format, const char* name) override;
    void ReleaseTarget(const CaptureTarget& target) override;
    CaptureTarget GetCameraSnapshotTarget(int32_t& width, int32_t& height) override;
    bool ReadTargetPixels(const CaptureTarget& target, void* pixels) override;
    std::vector<CaptureLayer> GetLayers() override;
    void QueueDrawRequest(uint32_t messageId, int32_t value) override;
    void RunJob(std::function<void()> job) override;
    void SendMessage(uint32_t messageId) override;
    void* CreateCubeTexture(int32_t size) override;
    bool WriteCubeFace(void* cube, int32_t face, const void* pixels) override;
    void SetCubeTexture(void* cube) override;
    // holder: a cTexture* slot (TexturePtrAssign).
    void StoreCubeTexture(void* holder, void* cube) override;

    // The raster and rectangle of a target; null when it names none.
    tz::graphics::Raster* GetTargetRaster(const CaptureTarget& target, int32_t (&rect)[4]);

protected:
    cGraphicsSystem* mSystem;
    Zo::Messaging::MessageServer* mMessages;
    SceneCapture* mCapture = nullptr;
};

} // namespace OV::Graphics
