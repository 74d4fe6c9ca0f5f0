#pragma once
// The table through which the front end finds the subsystems built after it; it stands in the
// kernel, below every library that reads or fills a slot. Each subsystem publishes its object
// here when it starts and clears its slot before it shuts down; a slot that is empty means the
// neighbour is absent, and the front end skips what it would have asked of it (logging that
// once where a user would miss it). Borrowed pointers, main thread only.

class IGameClient;
class IGameModule;
class IOrvelOnline;
class IGameUI;
class IGameGraphics;
class IScriptUIInputHook;
class INavigation;
class IMovieManager;
class IWebServices;
class IMaterialManager;
class IBlockDataManager;
class IRenderFeatures;
class ILootRules;
class ILevelClient;
class ILevelUI;
class PartyManager;
class IReplayClient;
class IDebugTextDrawer;
class IUILayouts;
class ISoundSystem;
class IEditorServices;
namespace nOrvelNet {
class IOnlinePlatform;
}

struct cNeighbourServices
{
    IGameClient* mGameClient = nullptr;
    IGameModule* mGameModule = nullptr;
    IOrvelOnline* mOnline = nullptr;
    nOrvelNet::IOnlinePlatform* mOnlinePlatform = nullptr;
    IGameUI* mGameUI = nullptr;
    IGameGraphics* mGameGraphics = nullptr;
    IScriptUIInputHook* mScriptUIInput = nullptr;
    INavigation* mNavigation = nullptr;
    IMovieManager* mMovieManager = nullptr;
    IWebServices* mWebServices = nullptr;
    IMaterialManager* mMaterials = nullptr;
    IBlockDataManager* mBlockData = nullptr;
    IRenderFeatures* mRenderFeatures = nullptr;
    ILootRules* mLootRules = nullptr;
    // While a level is loaded.
    ILevelClient* mLevelClient = nullptr;
    ILevelUI* mLevelUI = nullptr;
    PartyManager* mPartyManager = nullptr;
    // Replays, the debug text, the UI layouts, the sound system and the editor.
    IReplayClient* mReplayClient = nullptr;
    IDebugTextDrawer* mDebugText = nullptr;
    IUILayouts* mUILayouts = nullptr;
    ISoundSystem* mSoundSystem = nullptr;
    IEditorServices* mEditor = nullptr;
};

inline cNeighbourServices gNeighbourServices;
