/*
 * Keeps the process-wide service pointers in two plain global structs and gives access to them
 * through one-line getters and setters. Start-up code stores a pointer, and other code fetches it
 * later without knowing who made the object. The resource manager has a second route, where an
 * installed function converts the stored pointer to the kernel's interface on request. The version
 * text is kept in the same borrowed manner, outside the tables. FillAppPluginServices reads from
 * both tables through the getters and copies a fixed selection for a plug-in.
 */
#include "app/kernel/AppServiceTables.h"

#include <atomic>

// Both tables have only null member initialisers, so they are set up before any constructor of a
// global object runs. A getter called that early returns null rather than an indeterminate
// pointer.
AppServiceTable gAppServiceTable;
UIServiceTable gUIServiceTable;

namespace {

// Kept apart from the table because it describes how to convert a manager, not which manager is
// current. Clearing or replacing the manager leaves it installed.
std::atomic<IResourceManager* (*)(ResourceManager*)> gResourceManagerView{nullptr};

} // namespace

Zo::Messaging::MessageServer* GetMessageManager() { return gAppServiceTable.mMessageManager; }
// As with the other setters, only the address is kept. Whoever destroys the object has to clear or
// replace the slot as well, otherwise the getter keeps returning the old address.
void SetMessageManager(Zo::Messaging::MessageServer* service) { gAppServiceTable.mMessageManager = service; }
ResourceManager* GetResourceManager() { return gAppServiceTable.mResourceManager; }
void SetResourceManager(ResourceManager* service) { gAppServiceTable.mResourceManager = service; }
// ResourceManager is only declared here, not defined, so the compiler cannot convert it to
// IResourceManager itself; the installed function does that. The result is worked out anew on each
// call, so a replaced manager shows up at the next one. Null comes back if either the manager or
// the function is absent.
IResourceManager* GetResourceManagerView()
{
    ResourceManager* manager = gAppServiceTable.mResourceManager;
    // Acquire pairs with the release store in SetResourceManagerViewFunction: a thread that sees
    // the function also sees what the installer wrote before storing it. This ordering does not
    // extend to the manager slot, which is a plain pointer.
    IResourceManager* (*view)(ResourceManager*) = gResourceManagerView.load(std::memory_order_acquire);
    return manager && view ? view(manager) : nullptr;
}
// Storing null is allowed and makes GetResourceManagerView return null even while the manager slot
// is filled.
void SetResourceManagerViewFunction(IResourceManager* (*view)(ResourceManager* manager))
{
    gResourceManagerView.store(view, std::memory_order_release);
}
// For the void* slots the compiler checks nothing. A reader must cast back to the very pointer
// type that was stored; storing a derived pointer and reading it as a base can give a wrong
// address when the base is not at offset zero.
void* GetInputDeviceManager() { return gAppServiceTable.mInputDeviceManager; }
void SetInputDeviceManager(void* service) { gAppServiceTable.mInputDeviceManager = service; }
void* GetMainWindow() { return gAppServiceTable.mMainWindow; }
void SetMainWindow(void* service) { gAppServiceTable.mMainWindow = service; }
void SetHTTPServer(HTTPServer* service) { gAppServiceTable.mHTTPServer = service; }
CheatManager* GetCheatManager() { return gAppServiceTable.mCheatManager; }
// Goes through GetCheatManager instead of the slot, so the two cannot come to differ.
CheatManager* GetCheatManagerForward() { return GetCheatManager(); }
void SetCheatManager(CheatManager* service) { gAppServiceTable.mCheatManager = service; }
IPropertyManager* GetPropertyManager() { return gAppServiceTable.mPropertyManager; }
void SetPropertyManager(IPropertyManager* service) { gAppServiceTable.mPropertyManager = service; }
void* GetAppFramework() { return gAppServiceTable.mAppFramework; }
void SetAppFramework(void* service) { gAppServiceTable.mAppFramework = service; }
void* GetModeManager() { return gAppServiceTable.mModeManager; }
void SetModeManager(void* service) { gAppServiceTable.mModeManager = service; }
void* GetAppStateManager() { return gAppServiceTable.mAppStateManager; }
void SetAppStateManager(void* service) { gAppServiceTable.mAppStateManager = service; }
ConfigManager* GetConfigManager() { return gAppServiceTable.mConfigManager; }
void SetConfigManager(ConfigManager* service) { gAppServiceTable.mConfigManager = service; }
cGraphicsSystem* GetGraphicsSystem() { return gAppServiceTable.mGraphicsSystem; }
void SetGraphicsSystem(cGraphicsSystem* service) { gAppServiceTable.mGraphicsSystem = service; }
void* GetRenderer() { return gAppServiceTable.mRenderer; }
void SetRenderer(void* service) { gAppServiceTable.mRenderer = service; }
void* GetShaderDataRegistry() { return gAppServiceTable.mShaderDataRegistry; }
void SetShaderDataRegistry(void* service) { gAppServiceTable.mShaderDataRegistry = service; }
void* GetTextureManager() { return gAppServiceTable.mTextureManager; }
void SetTextureManager(void* service) { gAppServiceTable.mTextureManager = service; }
void* GetMaterialManager() { return gAppServiceTable.mMaterialManager; }
void SetMaterialManager(void* service) { gAppServiceTable.mMaterialManager = service; }
void* GetModelManager() { return gAppServiceTable.mModelManager; }
void SetModelManager(void* service) { gAppServiceTable.mModelManager = service; }
void* GetLightingManager() { return gAppServiceTable.mLightingManager; }
void SetLightingManager(void* service) { gAppServiceTable.mLightingManager = service; }
void* GetRenderTargetManager() { return gAppServiceTable.mRenderTargetManager; }
void SetRenderTargetManager(void* service) { gAppServiceTable.mRenderTargetManager = service; }
void* GetThumbnailRenderer() { return gAppServiceTable.mThumbnailRenderer; }
void SetThumbnailRenderer(void* service) { gAppServiceTable.mThumbnailRenderer = service; }
void* GetReservedSlotA() { return gAppServiceTable.mReservedSlotA; }
void SetReservedSlotA(void* service) { gAppServiceTable.mReservedSlotA = service; }
void* GetGlyphRenderer() { return gAppServiceTable.mGlyphRenderer; }
void SetGlyphRenderer(void* service) { gAppServiceTable.mGlyphRenderer = service; }
EffectsManager* GetEffectsManager() { return gAppServiceTable.mEffectsManager; }
void SetEffectsManager(EffectsManager* service) { gAppServiceTable.mEffectsManager = service; }
void* GetReservedSlotB() { return gAppServiceTable.mReservedSlotB; }
void SetReservedSlotB(void* service) { gAppServiceTable.mReservedSlotB = service; }
Plexa::IGraphicsHost* GetPlexaGraphicsHost() { return gAppServiceTable.mPlexaGraphicsHost; }
void SetPlexaGraphicsHost(Plexa::IGraphicsHost* service) { gAppServiceTable.mPlexaGraphicsHost = service; }
void* GetEffectsRenderer() { return gAppServiceTable.mEffectsRenderer; }
void SetEffectsRenderer(void* service) { gAppServiceTable.mEffectsRenderer = service; }
void* GetLocaleManager() { return gAppServiceTable.mLocaleManager; }
void SetLocaleManager(void* service) { gAppServiceTable.mLocaleManager = service; }
cStringManager* GetStringManager() { return gAppServiceTable.mStringManager; }
void SetStringManager(cStringManager* service) { gAppServiceTable.mStringManager = service; }
void* GetResourceKeyGenerator() { return gAppServiceTable.mResourceKeyGenerator; }
void SetResourceKeyGenerator(void* service) { gAppServiceTable.mResourceKeyGenerator = service; }
void* GetAsyncRequestManager() { return gAppServiceTable.mAsyncRequestManager; }
void SetAsyncRequestManager(void* service) { gAppServiceTable.mAsyncRequestManager = service; }
void* GetDeferredCallQueue() { return gAppServiceTable.mDeferredCallQueue; }
void SetDeferredCallQueue(void* service) { gAppServiceTable.mDeferredCallQueue = service; }
// This slot has no setter, so it stays null unless code writes to gAppServiceTable directly.
void* GetReservedSlotC() { return gAppServiceTable.mReservedSlotC; }
void* GetReservedSlotD() { return gAppServiceTable.mReservedSlotD; }
void SetReservedSlotD(void* service) { gAppServiceTable.mReservedSlotD = service; }
void SetAppPropertyList(cDirectPropertyList* service) { gAppServiceTable.mAppPropertyList = service; }
void SetPreferences(cPropertyList* service) { gAppServiceTable.mPreferences = service; }
cPropertyList* GetPreferences() { return gAppServiceTable.mPreferences; }
void SetCommandLine(CommandLine* service) { gAppServiceTable.mCommandLine = service; }
// From here on the accessors work on gUIServiceTable. The two tables are independent, and filling
// or clearing one has no effect on the other.
void* GetClassRegistry() { return gUIServiceTable.mClassRegistry; }
void SetClassRegistry(void* service) { gUIServiceTable.mClassRegistry = service; }
Zo::AxlWin::WindowManager* GetWindowManager() { return gUIServiceTable.mWindowManager; }
void SetWindowManager(Zo::AxlWin::WindowManager* service) { gUIServiceTable.mWindowManager = service; }
void* GetCursorManager() { return gUIServiceTable.mCursorManager; }
void SetCursorManager(void* service) { gUIServiceTable.mCursorManager = service; }
HintManager* GetHintManager() { return gUIServiceTable.mHintManager; }
void SetHintManager(HintManager* service) { gUIServiceTable.mHintManager = service; }
LayerManager* GetLayerManager() { return gUIServiceTable.mLayerManager; }
void SetLayerManager(LayerManager* service) { gUIServiceTable.mLayerManager = service; }
void* GetCalloutManager() { return gUIServiceTable.mCalloutManager; }
void SetCalloutManager(void* service) { gUIServiceTable.mCalloutManager = service; }
void* GetSoundSystem() { return gUIServiceTable.mSoundSystem; }
void SetSoundSystem(void* service) { gUIServiceTable.mSoundSystem = service; }
void* GetMovieManager() { return gUIServiceTable.mMovieManager; }
void SetMovieManager(void* service) { gUIServiceTable.mMovieManager = service; }
void* GetCreatureAnimManager() { return gUIServiceTable.mCreatureAnimManager; }
void SetCreatureAnimManager(void* service) { gUIServiceTable.mCreatureAnimManager = service; }
void* GetSeedvaultClient() { return gUIServiceTable.mSeedvaultClient; }
void SetSeedvaultClient(void* service) { gUIServiceTable.mSeedvaultClient = service; }
// These four have getters only and return null unless gUIServiceTable is written directly.
// FillAppPluginServices still copies them, so that the plug-in's struct has no unset members.
void* GetReservedUISlotA() { return gUIServiceTable.mReservedUISlotA; }
void* GetReservedUISlotB() { return gUIServiceTable.mReservedUISlotB; }
void* GetReservedUISlotC() { return gUIServiceTable.mReservedUISlotC; }
void* GetReservedUISlotD() { return gUIServiceTable.mReservedUISlotD; }

namespace {
// Starts at a string literal, which lives for the whole run, so the getter has readable text
// before anything is set.
const char* gVersionText = "0.0.0.0";
}

const char* GetAppVersionText() { return gVersionText; }
// Keeps the pointer and not the characters, so the text must outlive all later readers; the
// c_str() of a temporary string would dangle at once. Null is stored as given and replaces the
// default.
void SetAppVersionText(const char* text) { gVersionText = text; }

// Takes a snapshot: a service registered or cleared afterwards does not change a struct already
// filled, so a plug-in asking too early keeps the nulls. AppPluginServices has no member
// initialisers, and a member added there stays indeterminate for callers that pass an
// uninitialised struct until it is assigned here too.
void FillAppPluginServices(AppPluginServices& services)
{
    services.mClassRegistry = GetClassRegistry();
    services.mMessageManager = GetMessageManager();
    services.mWindowManager = GetWindowManager();
    services.mModeManager = GetModeManager();
    services.mRenderer = GetRenderer();
    services.mModelManager = GetModelManager();
    services.mLightingManager = GetLightingManager();
    services.mEffectsManager = GetEffectsManager();
    services.mCreatureAnimManager = GetCreatureAnimManager();
    services.mSoundSystem = GetSoundSystem();
    // The assignments follow the member order of AppPluginServices, not the slot order of the
    // tables, which is why C comes before A, B and D. Keeping to that order makes it easy to check
    // that none of the sixteen is left out.
    services.mReservedUISlotC = GetReservedUISlotC();
    services.mPropertyManager = GetPropertyManager();
    services.mThumbnailRenderer = GetThumbnailRenderer();
    services.mReservedUISlotA = GetReservedUISlotA();
    services.mReservedUISlotB = GetReservedUISlotB();
    services.mReservedUISlotD = GetReservedUISlotD();
}
