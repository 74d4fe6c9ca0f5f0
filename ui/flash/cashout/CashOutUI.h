#pragma once
// cCashOutUI: the end of a chain of planets: planets completed, each player's medals, DNA and
// experience with the levels before and after, the loot each player rolled and the creatures
// the local player unlocked. Movie "HarloCashOut" from "Chain4.swf" at depth 30, placed in the
// spaceship scene where the planet screen stands; made, fed, moved and destroyed by the chain
// cash-out state. The record may come before or after the load; the data is pushed once both
// have happened, and again on every later record while loaded.

#include "compat/flashkit/FlashValue.h"
#include "ui/flash/cashout/CashOutData.h"

#include <cstddef>
#include <cstdint>

class cFlashUI;

// The message that takes the game back to the spaceship (slot 0: 3, the spaceship's opening;
// slot 2: the id).
inline constexpr uint32_t kMsgCashOutBackToSpaceship = 0x0b7d23ca;

class cCashOutUI
{
public:
    static constexpr const char* kMovieName = "HarloCashOut";
    static constexpr const char* kMovieFile = "Chain4.swf";
    static constexpr double kDepth = 30.0;

    // Makes the screen, takes the planet screen's anchor and loads; null without the Flash UI.
    static cCashOutUI* Create();
    // Copies the record (a shorter one is refused) and pushes the data when loaded.
    static void SetData(cCashOutUI* screen, const uint8_t* record, size_t size);
    // Places the clip in 3D from the spaceship tuning while loaded.
    static void UpdatePlacement(cCashOutUI* screen);
    // Unloads and deletes. Each of these does nothing for a null screen.
    static void Destroy(cCashOutUI* screen);

    virtual ~cCashOutUI();
    bool IsLoaded() const { return mLoaded; }
    // A record has been taken and the movie has not had its data yet (it has them as soon as
    // both the record and the load have come).
    bool IsComing() const { return mDataReceived && !mLoaded; }

private:
    explicit cCashOutUI(cFlashUI& ui) : mUI(ui) {}
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnBackToSpaceship(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnLootImage(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnLootTooltip(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnItemName(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnItemNameColor(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    // The roll the movie names, or null for a player or roll outside 0-3 or a roll without item.
    const cCashOutRoll* RollOf(const FlashValue* arguments, uint32_t count) const;
    void Unload();
    void PushData();
    void WriteArray(const char* member, const FlashValue& array);
    FlashValue ArrayMember(const char* member);

    cFlashUI& mUI;
    uint8_t mRecord[kCashOutRecordBytes] = {};
    cCashOutData mData;
    FlashValue mClip;
    FlashValue mMovie;
    bool mLoaded = false;
    bool mDataReceived = false;
    bool mUnloaded = false;
    float mAnchor[3] = {};
};
