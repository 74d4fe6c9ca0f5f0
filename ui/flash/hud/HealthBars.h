#pragma once
// The overhead bars: a small movie over each creature and NPC the game graphics ask a bar for,
// with health and mana bars and, over player-controlled creatures, the player's name. Bars
// live in a pool of 32 with generation-checked handles; an object that finds the pool full
// gets its bar on a later frame. Every HUD frame places each bar over its object's head on
// screen and applies the player's six display settings (each on when it is 1).

#include "app/kernel/ObjectPool.h"
#include "compat/flashkit/FlashValue.h"

#include <cstdint>

class cFlashUI;
class IHudMatch;
struct cHudBarObject;
struct cHudLocalStatus;

// One bar. The first word belongs to the pool (the bar's handle while it lives).
struct cHealthBar
{
    uint32_t mHandle = 0;
    uint32_t mObjectId = 0;
    char mMovieName[32] = {};
    int32_t mBarWidth = 100;
    int32_t mBarHeight = 100;
    FlashValue mMovieClip;
    FlashValue mMovieObject;
    FlashValue mHealthClip;
    FlashValue mManaClip;
    FlashValue mNameText;
    double mHealthShown = 1.0;
    double mManaShown = 1.0;
    bool mBarsVisible = true;
    bool mNameVisible = true;
    bool mAlly = false;
    bool mPlayerControlled = false;
    int32_t mBarNumber = 0;
    class cHealthBars* mOwner = nullptr;
};

class cHealthBars
{
public:
    static constexpr const char* kPoolTag = "OV_OrvelTarn/cObjectPoolT/cHealthBar";
    static constexpr uint32_t kCapacity = 32;
    static constexpr int32_t kFirstDepth = 100;
    static constexpr const char* kPlayerMovie = "HUD_PlayerBar.swf";
    static constexpr const char* kNpcMovie = "HUD_HeadOverlay_NPCBar.swf";
    static constexpr int32_t kLiftPixels = 15;

    cHealthBars(cFlashUI& ui, IHudMatch* match);
    ~cHealthBars();
    cHealthBars(const cHealthBars&) = delete;
    cHealthBars& operator=(const cHealthBars&) = delete;

    // A bar for the object: its handle, or 0 when the pool is full, the object or the local
    // player record is missing.
    uint32_t Add(uint32_t objectHandle);
    // The bar of the handle unloaded and its slot freed; a stale handle is ignored.
    void Remove(uint32_t barHandle);
    // Every bar unloaded and the pool emptied.
    void RemoveAll();
    // Whether the object should carry a bar (the game graphics add or remove one by it).
    bool WantsBar(uint32_t objectHandle);
    // One frame: each bar placed over its object, or hidden.
    void Update();

    uint32_t GetCount() const { return mPool.GetUsedCount(); }
    const cHealthBar* Find(uint32_t barHandle) const { return static_cast<const cHealthBar*>(mPool.Find(barHandle)); }

    // The display tests of an object, for the local player (null: none).
    bool ShowBars(const cHudBarObject& object, const cHudLocalStatus* local);
    bool ShowName(const cHudBarObject& object, const cHudLocalStatus* local);

private:
    static void OnLoaded(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnHealthAndManaLoaded(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    void Unload(cHealthBar& bar);
    void Place(cHealthBar& bar, const float eye[3], const float forward[3], const float up[3], float width,
               float height);
    void Hide(cHealthBar& bar);
    static void SetHealth(cHealthBar& bar, double fraction);
    static void SetMana(cHealthBar& bar, double fraction);
    static void SetBarsVisible(cHealthBar& bar, bool visible);
    static void SetNameVisible(cHealthBar& bar, bool visible);
    bool Setting(const char* name);

    cFlashUI& mUI;
    IHudMatch* mMatch;
    cObjectPoolT mPool;
    int32_t mNextNumber = 0;
};
