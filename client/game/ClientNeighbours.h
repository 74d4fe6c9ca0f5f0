#pragma once
// The table through which the game client finds the subsystems built after it (the front
// end's table, app/kernel/NeighbourServices.h, holds the game UI). Each owner publishes
// its object here when it starts and clears the slot before it stops; an empty slot means the
// neighbour is absent. Borrowed pointers, main thread only.

class IUIWindowManager;
class IViewer;
class IPickWorld;
class ILuaSystem;
class ISharedAssetCache;
class IReplayPlaybackFactory;
class IInventoryNaming;

struct cClientNeighbours
{
    IUIWindowManager* mUIWindows = nullptr;
    IViewer* mViewer = nullptr;
    IPickWorld* mPickWorld = nullptr;
    // The client simulator's Lua system.
    ILuaSystem* mLuaSystem = nullptr;
    // The content-sharing client's metadata cache and the replay playback's factory.
    ISharedAssetCache* mSharedAssets = nullptr;
    IReplayPlaybackFactory* mReplayPlayback = nullptr;
    // The UI's naming of loot items (the account catalogs' naming slot).
    IInventoryNaming* mInventoryNaming = nullptr;
};

inline cClientNeighbours gClientNeighbours;
