#pragma once
// The App service tables: two process-wide tables of borrowed pointers to the App's
// singletons, one getter and one setter per slot. The tables own nothing: a setter overwrites
// its slot (null clears it) without touching the previous object, and a getter returns the
// slot, null while it is empty. No lock: slots are written on the main thread during start-up
// and shutdown and read anywhere in between. Slots without a getter are read directly from
// gAppServiceTable. Reserved slots are never filled.

#include <cstdint>

namespace Plexa {
class IGraphicsHost;
}
namespace Zo::AxlWin {
class WindowManager;
}
namespace Zo::Messaging {
class MessageServer;
}
class CheatManager;
class CommandLine;
class ConfigManager;
class EffectsManager;
class HTTPServer;
class HintManager;
class LayerManager;
class IResourceManager;
class ResourceManager;
class cDirectPropertyList;
class cGraphicsSystem;
class cPropertyList;
class IPropertyManager;
class cStringManager;

inline constexpr uint32_t kAppServiceSlotCount = 38;
inline constexpr uint32_t kUIServiceSlotCount = 15;

// The tables themselves, slots in their order.
struct AppServiceTable
{
    Zo::Messaging::MessageServer* mMessageManager = nullptr; // 1
    ResourceManager* mResourceManager = nullptr; // 2
    void* mInputDeviceManager = nullptr; // 3
    void* mMainWindow = nullptr; // 4
    HTTPServer* mHTTPServer = nullptr; // 5
    CheatManager* mCheatManager = nullptr; // 6
    IPropertyManager* mPropertyManager = nullptr; // 7
    void* mAppFramework = nullptr; // 8
    void* mModeManager = nullptr; // 9
    void* mAppStateManager = nullptr; // 10
    ConfigManager* mConfigManager = nullptr; // 11
    cGraphicsSystem* mGraphicsSystem = nullptr; // 12
    void* mRenderer = nullptr; // 13
    void* mShaderDataRegistry = nullptr; // 14
    void* mTextureManager = nullptr; // 15
    void* mMaterialManager = nullptr; // 16
    void* mModelManager = nullptr; // 17
    void* mLightingManager = nullptr; // 18
    void* mRenderTargetManager = nullptr; // 19
    void* mThumbnailRenderer = nullptr; // 20
    void* mReservedSlotA = nullptr; // 21
    void* mGlyphRenderer = nullptr; // 22
    void* mSpare23 = nullptr; // 23
    EffectsManager* mEffectsManager = nullptr; // 24
    void* mReservedSlotB = nullptr; // 25
    Plexa::IGraphicsHost* mPlexaGraphicsHost = nullptr; // 26
    void* mEffectsRenderer = nullptr; // 27
    void* mLocaleManager = nullptr; // 28
    cStringManager* mStringManager = nullptr; // 29
    void* mResourceKeyGenerator = nullptr; // 30
    void* mSpare31 = nullptr; // 31
    void* mAsyncRequestManager = nullptr; // 32
    void* mDeferredCallQueue = nullptr; // 33
    void* mReservedSlotC = nullptr; // 34
    void* mReservedSlotD = nullptr; // 35
    cDirectPropertyList* mAppPropertyList = nullptr; // 36
    cPropertyList* mPreferences = nullptr; // 37
    CommandLine* mCommandLine = nullptr; // 38
};

struct UIServiceTable
{
    void* mClassRegistry = nullptr; // 1
    Zo::AxlWin::WindowManager* mWindowManager = nullptr; // 2
    void* mCursorManager = nullptr; // 3
    HintManager* mHintManager = nullptr; // 4
    LayerManager* mLayerManager = nullptr; // 5
    void* mCalloutManager = nullptr; // 6
    void* mSoundSystem = nullptr; // 7
    void* mMovieManager = nullptr; // 8
    void* mCreatureAnimManager = nullptr; // 9
    void* mSeedvaultClient = nullptr; // 10
    void* mSpare11 = nullptr; // 11
    void* mReservedUISlotA = nullptr; // 12
    void* mReservedUISlotB = nullptr; // 13
    void* mReservedUISlotC = nullptr; // 14
    void* mReservedUISlotD = nullptr; // 15
};

extern AppServiceTable gAppServiceTable;
extern UIServiceTable gUIServiceTable;

// App service table accessors.
Zo::Messaging::MessageServer* GetMessageManager();
void SetMessageManager(Zo::Messaging::MessageServer* service);
ResourceManager* GetResourceManager();
void SetResourceManager(ResourceManager* service);
// Slot 2 as the kernel sees it: the same manager through the kernel's interface (null while
// the slot is empty).
IResourceManager* GetResourceManagerView();
// How a manager of slot 2 is seen through the kernel's interface: the resource library installs
// it when it makes a manager, so a filled slot always has it.
void SetResourceManagerViewFunction(IResourceManager* (*view)(ResourceManager* manager));
void* GetInputDeviceManager();
void SetInputDeviceManager(void* service);
void* GetMainWindow();
void SetMainWindow(void* service);
void SetHTTPServer(HTTPServer* service);
CheatManager* GetCheatManager();
void SetCheatManager(CheatManager* service);
// GetCheatManager for callers that reach the kernel through a plain function pointer.
CheatManager* GetCheatManagerForward();
IPropertyManager* GetPropertyManager();
void SetPropertyManager(IPropertyManager* service);
void* GetAppFramework();
void SetAppFramework(void* service);
void* GetModeManager();
void SetModeManager(void* service);
void* GetAppStateManager();
void SetAppStateManager(void* service);
ConfigManager* GetConfigManager();
void SetConfigManager(ConfigManager* service);
cGraphicsSystem* GetGraphicsSystem();
void SetGraphicsSystem(cGraphicsSystem* service);
void* GetRenderer();
void SetRenderer(void* service);
void* GetShaderDataRegistry();
void SetShaderDataRegistry(void* service);
void* GetTextureManager();
void SetTextureManager(void* service);
void* GetMaterialManager();
void SetMaterialManager(void* service);
void* GetModelManager();
void SetModelManager(void* service);
void* GetLightingManager();
void SetLightingManager(void* service);
void* GetRenderTargetManager();
void SetRenderTargetManager(void* service);
void* GetThumbnailRenderer();
void SetThumbnailRenderer(void* service);
void* GetReservedSlotA();
void SetReservedSlotA(void* service);
void* GetGlyphRenderer();
void SetGlyphRenderer(void* service);
EffectsManager* GetEffectsManager();
void SetEffectsManager(EffectsManager* service);
void* GetReservedSlotB();
void SetReservedSlotB(void* service);
Plexa::IGraphicsHost* GetPlexaGraphicsHost();
void SetPlexaGraphicsHost(Plexa::IGraphicsHost* service);
void* GetEffectsRenderer();
void SetEffectsRenderer(void* service);
void* GetLocaleManager();
void SetLocaleManager(void* service);
cStringManager* GetStringManager();
void SetStringManager(cStringManager* service);
void* GetResourceKeyGenerator();
void SetResourceKeyGenerator(void* service);
void* GetAsyncRequestManager();
void SetAsyncRequestManager(void* service);
void* GetDeferredCallQueue();
void SetDeferredCallQueue(void* service);
void* GetReservedSlotC();
void* GetReservedSlotD();
void SetReservedSlotD(void* service);
void SetAppPropertyList(cDirectPropertyList* service);
void SetPreferences(cPropertyList* service);
// The user's preferences for the run (null before the framework reads them).
cPropertyList* GetPreferences();
void SetCommandLine(CommandLine* service);

// UI service table accessors.
void* GetClassRegistry();
void SetClassRegistry(void* service);
Zo::AxlWin::WindowManager* GetWindowManager();
void SetWindowManager(Zo::AxlWin::WindowManager* service);
void* GetCursorManager();
void SetCursorManager(void* service);
HintManager* GetHintManager();
void SetHintManager(HintManager* service);
LayerManager* GetLayerManager();
void SetLayerManager(LayerManager* service);
void* GetCalloutManager();
void SetCalloutManager(void* service);
void* GetSoundSystem();
void SetSoundSystem(void* service);
void* GetMovieManager();
void SetMovieManager(void* service);
void* GetCreatureAnimManager();
void SetCreatureAnimManager(void* service);
void* GetSeedvaultClient();
void SetSeedvaultClient(void* service);
void* GetReservedUISlotA();
void* GetReservedUISlotB();
void* GetReservedUISlotC();
void* GetReservedUISlotD();

// The version text of the application: "0.0.0.0" until SetAppVersionText stores the real one.
const char* GetAppVersionText();
void SetAppVersionText(const char* text);

// The sixteen services a plug-in is handed, copied from the getters at the moment of the query.
struct AppPluginServices
{
    void* mClassRegistry;
    Zo::Messaging::MessageServer* mMessageManager;
    Zo::AxlWin::WindowManager* mWindowManager;
    void* mModeManager;
    void* mRenderer;
    void* mModelManager;
    void* mLightingManager;
    EffectsManager* mEffectsManager;
    void* mCreatureAnimManager;
    void* mSoundSystem;
    void* mReservedUISlotC;
    IPropertyManager* mPropertyManager;
    void* mThumbnailRenderer;
    void* mReservedUISlotA;
    void* mReservedUISlotB;
    void* mReservedUISlotD;
};
static_assert(sizeof(AppPluginServices) == 16 * sizeof(void*));

void FillAppPluginServices(AppPluginServices& services);
