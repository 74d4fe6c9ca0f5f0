#include "app/shell/GraphicsServices.h"

#include "app/kernel/AppServiceTables.h"
#include "app/shell/AppFramework.h"
#include "app/shell/AppLog.h"
#include "app/shell/states/NeighbourServices.h"
#include "app/shell/window/CanvasWindow.h"
#include "graphics/core/materials/ArenaContainerSource.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/RenderTargetManager.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/core/renderer/IRendererHost.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/world/Viewer.h"

#include "compat/win32/windows.h"

// The renderer's view of the main window and the framework.
class cGraphicsServices::cHost final : public IRendererHost
{
public:
    explicit cHost(cAppFramework* framework) : mFramework(framework) {}

    void* GetWindowHandle() override
    {
        CanvasWindow* window = mFramework->GetMainWindow();
        return window ? window->GetHandle() : nullptr;
    }
    bool IsDrawable() override
    {
        CanvasWindow* window = mFramework->GetMainWindow();
        return window && window->IsVisible() && !window->IsMinimized();
    }
    bool IsBusy() override { return mFramework->IsBusy(); }
    bool GetCursorPosition(int32_t& x, int32_t& y) override
    {
        POINT point{};
        if (!GetCursorPos(&point))
            return false;
        x = point.x;
        y = point.y;
        return true;
    }
    bool GetClientScreenRect(RendererRect& rect) override
    {
        CanvasWindow* window = mFramework->GetMainWindow();
        if (!window)
            return false;
        const RECT r = window->GetClientRectOnScreen();
        rect = {r.left, r.top, r.right, r.bottom};
        return true;
    }
    void GetDesktopSize(uint32_t& width, uint32_t& height) override
    {
        width = uint32_t(GetSystemMetrics(SM_CXSCREEN));
        height = uint32_t(GetSystemMetrics(SM_CYSCREEN));
    }
    void SetWindowMode(bool fullScreen, uint32_t width, uint32_t height) override
    {
        if (CanvasWindow* window = mFramework->GetMainWindow())
            window->SetFullScreen(fullScreen, int32_t(width), int32_t(height));
    }
    void PlaceWindow(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t) override
    {
        CanvasWindow* window = mFramework->GetMainWindow();
        if (window && !window->IsFullScreen())
            window->SetClientRect(x, y, int32_t(width), int32_t(height));
    }

private:
    cAppFramework* mFramework;
};

cGraphicsServices::cGraphicsServices(cAppFramework* framework)
    : mFramework(framework), mHost(std::make_unique<cHost>(framework)),
      mContainers(std::make_unique<Materials::cArenaContainerSource>())
{
}

cGraphicsServices::~cGraphicsServices()
{
    Stop();
}

bool cGraphicsServices::Start(uint32_t width, uint32_t height, bool fullScreen)
{
    mRenderer = new cRenderer;
    mRenderer->AddRef();
    if (!mRenderer->Initialize(mFramework->GetMessageServer(), mHost.get()) ||
        !mRenderer->CreateDevice(width, height, fullScreen))
    {
        AppLog("renderer: the graphics device could not be made");
        Stop();
        return false;
    }
    SetRenderer(mRenderer);
    gNeighbourServices.mRenderFeatures = mRenderer;
    AppLog("renderer: started, %ux%u", mRenderer->GetBackBufferSize()[0], mRenderer->GetBackBufferSize()[1]);

    mViewer = std::make_unique<cViewer>();
    if (mViewer->Initialize(false))
    {
        mRenderer->SetViewer(0, mViewer.get());
        AppLog("viewer: started");
    }
    else
    {
        mViewer.reset();
        AppLog("viewer: the camera could not be made");
    }

    mTextures = new cTextureManager;
    mTextures->AddRef();
    mTextures->Initialize();
    SetTextureManager(mTextures->GetKernelInterface());
    AppLog("texture manager: started");

    mTargets = new cRenderTargetManager(mTextures, mRenderer);
    mTargets->AddRef();
    mTargets->Initialize();
    SetRenderTargetManager(mTargets);
    AppLog("render-target manager: started");

    mMaterials = new Materials::cMaterialManager;
    mMaterials->mContainers = mContainers.get();
    mMaterials->mTextureManager = mTextures;
    cRenderer* renderer = mRenderer;
    mMaterials->mBackBufferSize = [renderer](uint32_t& width, uint32_t& height) {
        width = renderer->GetBackBufferSize()[0];
        height = renderer->GetBackBufferSize()[1];
    };
    mMaterials->mPipelineFactory = [](uint32_t, Zo::IO::IStream* stream) -> Materials::IRenderPipeline* {
        auto* pipeline = new Materials::cScriptRenderer;
        if (pipeline->Read(stream))
            return pipeline;
        pipeline->Release();
        return nullptr;
    };
    mMaterials->Initialize();
    static bool sShaderDataRegistered = false;
    if (!sShaderDataRegistered) {
        RegisterEngineShaderData();
        sShaderDataRegistered = true;
    }
    SetMaterialManager(mMaterials);
    AppLog("material manager: started");
    return true;
}

void cGraphicsServices::Update()
{
    if (!mRenderer)
        return;
    mRenderer->UpdateInput();
    if (mTextures)
        mTextures->Update();
    if (mMaterials)
        mMaterials->Update();
    mRenderer->Render(0);
}

bool cGraphicsServices::LoadMaterials()
{
    if (!mMaterials)
        return false;
    const bool loaded = mMaterials->Load();
    AppLog(loaded ? "material manager: materials of set %u loaded" : "material manager: materials of set %u missing",
           mMaterials->GetMaterialSet());
    return loaded;
}

void cGraphicsServices::Stop()
{
    if (mMaterials)
    {
        if (::GetMaterialManager() == mMaterials)
            SetMaterialManager(nullptr);
        mMaterials->Shutdown();
        mMaterials->Release();
        mMaterials = nullptr;
        AppLog("material manager: shut down");
    }
    if (mTargets)
    {
        if (::GetRenderTargetManager() == mTargets)
            SetRenderTargetManager(nullptr);
        mTargets->Shutdown();
        mTargets->Release();
        mTargets = nullptr;
        AppLog("render-target manager: shut down");
    }
    if (mTextures)
    {
        if (::GetTextureManager() == mTextures->GetKernelInterface())
            SetTextureManager(nullptr);
        mTextures->Shutdown();
        mTextures->Release();
        mTextures = nullptr;
        AppLog("texture manager: shut down");
    }
    if (mViewer)
    {
        if (mRenderer && mRenderer->GetViewer(0) == mViewer.get())
            mRenderer->SetViewer(0, nullptr);
        mViewer->Shutdown();
        mViewer.reset();
        AppLog("viewer: shut down");
    }
    if (mRenderer)
    {
        if (gNeighbourServices.mRenderFeatures == mRenderer)
            gNeighbourServices.mRenderFeatures = nullptr;
        if (::GetRenderer() == mRenderer)
            SetRenderer(nullptr);
        mRenderer->Shutdown();
        mRenderer->Release();
        mRenderer = nullptr;
        AppLog("renderer: shut down");
    }
}
