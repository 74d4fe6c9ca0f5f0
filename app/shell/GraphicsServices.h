#pragma once
// The renderer core as the framework starts it: the renderer over the main window, the
// texture manager, the render-target pages and the material manager (its containers read
// from arena images in the packages), published in the App service table (and the renderer
// as the front end's render features); updated and drawn once a frame; shut down before the
// main window goes. The engine's shader-data ids are registered once, with the first start.

#include <cstdint>
#include <memory>

class cAppFramework;
class cRenderer;
class cRenderTargetManager;
class cTextureManager;
class cViewer;

namespace Materials {
class cArenaContainerSource;
class cMaterialManager;
} // namespace Materials

class cGraphicsServices
{
public:
    explicit cGraphicsServices(cAppFramework* framework);
    ~cGraphicsServices();
    cGraphicsServices(const cGraphicsServices&) = delete;
    cGraphicsServices& operator=(const cGraphicsServices&) = delete;

    // False (with everything started so far stopped again) when the device cannot be made.
    bool Start(uint32_t width, uint32_t height, bool fullScreen);
    // Once a frame: input mapping, texture loading and unloading, the materials' per-frame
    // data and bindings, the frame's layers.
    void Update();
    // Loads the material set (false, after the manager's alert, when it cannot).
    bool LoadMaterials();
    void Stop();

    cRenderer* GetRenderer() const { return mRenderer; }
    cTextureManager* GetTextureManager() const { return mTextures; }
    Materials::cMaterialManager* GetMaterialManager() const { return mMaterials; }

private:
    class cHost;
    cAppFramework* mFramework;
    std::unique_ptr<cHost> mHost;
    cRenderer* mRenderer = nullptr;
    cTextureManager* mTextures = nullptr;
    cRenderTargetManager* mTargets = nullptr;
    std::unique_ptr<Materials::cArenaContainerSource> mContainers;
    Materials::cMaterialManager* mMaterials = nullptr;
    std::unique_ptr<cViewer> mViewer; // the renderer's main viewer (viewer 0)
};
