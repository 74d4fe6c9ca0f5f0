#pragma once
// The renderer core as the framework starts it: the graphics system (cGraphicsSystem) with
// its renderer over the main window and every graphics manager (material containers read
// from arena images in the packages), published in the App service table (and the renderer
// as the front end's render features), the main viewer and the scene capture (snapshot and
// cube-map requests on the message server); updated and drawn once a frame;
// shut down before the main window goes. The engine's shader-data ids are registered once,
// with the first start.

#include <cstdint>
#include <memory>

class cAppFramework;
class cCaptureEffects;
class cGraphicsSystem;
class cRenderer;
class cTextureManager;
class cViewer;
class IViewer;

namespace Materials {
class cArenaContainerSource;
class cMaterialManager;
} // namespace Materials

namespace OV::Graphics {
class SceneCapture;
class ViewerCaptureServices;
} // namespace OV::Graphics

class cGraphicsServices
{
public:
    explicit cGraphicsServices(cAppFramework* framework);
    ~cGraphicsServices();
    cGraphicsServices(const cGraphicsServices&) = delete;
    cGraphicsServices& operator=(const cGraphicsServices&) = delete;

    // False (with everything started so far stopped again) when the device cannot be made.
    bool Start(uint32_t width, uint32_t height, bool fullScreen);
    // Once a frame: the graphics system's update (game and real seconds), input mapping, the
    // frame's layers.
    void Update(float gameSeconds, float realSeconds);
    // Loads the material set (false, after the manager's alert, when it cannot).
    bool LoadMaterials();
    void Stop();

    cGraphicsSystem* GetGraphicsSystem() const { return mSystem; }
    cRenderer* GetRenderer() const;
    cTextureManager* GetTextureManager() const;
    Materials::cMaterialManager* GetMaterialManager() const;
    // The renderer's main viewer, null before Start or when it could not be made.
    IViewer* GetViewer() const;

private:
    class cHost;
    cAppFramework* mFramework;
    std::unique_ptr<cHost> mHost;
    cGraphicsSystem* mSystem = nullptr;
    std::unique_ptr<Materials::cArenaContainerSource> mContainers;
    std::unique_ptr<cViewer> mViewer; // the renderer's main viewer (viewer 0)
    // Snapshots and cube-map captures, drawn through viewers of their own.
    std::unique_ptr<OV::Graphics::ViewerCaptureServices> mCaptureServices;
    std::unique_ptr<OV::Graphics::SceneCapture> mCapture;
    // The capture's effects, played through the effects manager.
    std::unique_ptr<cCaptureEffects> mCaptureEffects;
};
