#pragma once
// The collection room's flat panels: the room controls (filter buttons, the show-locked toggle,
// the scroll arrows and the owned count) and the agent (the collection's counts and the
// rollover of the creature under the mouse). Both play "intro" while the player is in the room
// and "outro" when the camera leaves it.

#include "ui/flash/collection/RoomMovieSupport.h"

#include <cstdint>

struct AccountCreature;

namespace Collection {

class cRoomControlsMovie
{
public:
    static constexpr const char* kMovieName = "CollectionRoomControls";
    static constexpr const char* kMovieFile = "Collection_Controls.swf";
    static constexpr double kDepth = 150;
    static constexpr int32_t kFilterKinds = 7; // 0 to 6

    void Load();
    void Unload();
    // Every frame after the screen acted on the request: a one-shot request ends, and the arrows
    // follow the list's start and end (reaching an end cancels a held request).
    void UpdateArrows(bool atStart, bool atEnd);
    void SetShown(bool show);

    int32_t mArrowRequest = 0;
    int32_t mRequestedFilterKind = 0;
    bool mArrowOneShot = false;
    bool mShown = true;
    cMovieValues mValues;
    bool mRequestedShowLocked = true;
    bool mForwardEnabled = true;
    bool mBackEnabled = true;

private:
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnFilterButtonClicked(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnShowLockedClicked(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnArrowButtonClicked(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
};

class cAgentMovie
{
public:
    static constexpr const char* kMovieName = "CollectionRoomAgent";
    static constexpr const char* kMovieFile = "Collection_Agent.swf";
    static constexpr double kDepth = 152;

    void Load();
    void Unload();
    // "InitData_Default" with the three texts of the counts.
    void SendDefaults();
    // "ShowRollover" for the creature (number is its displayed number), or "HideRollover"
    // without one.
    void UpdateRollover(const AccountCreature* creature, uint32_t number);
    void SetShown(bool show);

    bool mShown = true;
    cMovieValues mValues;
    uint32_t mRolloverTarget = 0;

private:
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
};

} // namespace Collection
