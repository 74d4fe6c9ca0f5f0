#pragma once
// The small movies the collection room places in 3D over its pedestals and deck slots: a
// placard describing the creature that stands there, a context menu that opens when the
// player hovers the creature long enough, and on each deck slot an icon marking it empty.
// Each widget is its own numbered movie (its number is also its depth) and follows whichever
// creature stands at its position.

#include "ui/flash/collection/RoomMovieSupport.h"

#include <cstdint>
#include <string>

struct AccountCreature;
namespace OV {
struct SpaceshipTuning;
}

namespace Collection {

// What the widgets' buttons ask of the room (the current collection room answers them).
class ICollectionRoomActions
{
public:
    virtual void OnUnlockClicked(uint32_t creature) = 0;
    virtual void OnSwapClicked(uint32_t creature) = 0;
    virtual void OnEditClicked(uint32_t creature) = 0;
    virtual void OnViewProfileClicked(uint32_t creature) = 0;
    virtual void OnSlotClicked(int32_t slot) = 0;

protected:
    ~ICollectionRoomActions() = default;
};

// The room the widgets' callbacks reach; null while there is none.
ICollectionRoomActions* CurrentCollectionRoom();
void SetCurrentCollectionRoom(ICollectionRoomActions* room);

// The tuning family of each widget kind.
enum class eWidgetFamily
{
    kPlacard,
    kDeckPlacard,
    kContextMenu,
    kDeckContextMenu,
    kEmptySlot,
};

// The placement of widget index of a family at anchor: position anchor + offset base +
// offset[index], rotation base + rotation[index], scale base + scale[index], each array term
// only when index lies inside that array.
void WidgetPlacement(const OV::SpaceshipTuning& tuning, eWidgetFamily family, uint32_t index, const float anchor[3],
                     float position[3], float rotation[3], float& scale);

// The creature entry of a creature object (by the noun it was made from), and its key; null
// when the handle resolves to nothing or no entry has that noun.
AccountCreature* CreatureOfObject(uint32_t handle, uint32_t* key = nullptr);

class cPlacardMovie
{
public:
    static constexpr const char* kMovieFile = "Collection_CreaturePlacardSmall.swf";

    void Load(uint32_t index, int32_t number, const float anchor[3], uint32_t creature, bool onDeck, int32_t squadId);
    void Unload();
    void SendInitData();
    // Stores a changed creature or squad (sending the data again), then places the clip.
    void Update(uint32_t creature, int32_t squadId, const OV::SpaceshipTuning* tuning);
    // "intro" or "outro" ("introSquad" or "outroSquad" on the deck) on a change.
    void SetShown(bool show);
    const std::string& MovieName() const { return mName; }

    uint32_t mCreature = 0;
    float mAnchor[3] = {};
    cMovieValues mValues;
    bool mShown = false;
    int32_t mNumber = 0;
    bool mOnDeck = false;
    uint32_t mIndex = 0;
    int32_t mSquadId = 0;

private:
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    std::string mName;
};

class cContextMenuMovie
{
public:
    static constexpr const char* kMovieFile = "ContextMenu.swf";
    // The option codes the menu offers.
    static constexpr int32_t kUnlock = 0;
    static constexpr int32_t kSwap = 1;
    static constexpr int32_t kEdit = 3;
    static constexpr int32_t kViewProfile = 4;

    void Load(uint32_t index, int32_t number, const float anchor[3], uint32_t creature, bool onDeck, int32_t squadId);
    void Unload();
    void SendInitData();
    void Update(uint32_t creature, int32_t squadId, const OV::SpaceshipTuning* tuning);
    // "SetVisibility" on a change.
    void SetVisibility(bool visible);
    const std::string& MovieName() const { return mName; }

    uint32_t mIndex = 0;
    int32_t mSquadId = 0;
    uint32_t mCreature = 0;
    float mAnchor[3] = {};
    cMovieValues mValues;
    bool mVisible = false;
    int32_t mNumber = 0;
    bool mOnDeck = false;

private:
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnOption(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    void Callbacks(std::string names[4]) const;
    std::string mName;
};

class cEmptySlotMovie
{
public:
    static constexpr const char* kMovieFile = "Collection_IconLoops.swf";
    static constexpr int32_t kNoSlot = 0;
    static constexpr int32_t kLockedSlot = 1;
    static constexpr int32_t kOpenSlot = 2;

    void Load(int32_t slot, int32_t number, const float anchor[3]);
    void Unload();
    // Every frame: the slot's type for the squad ("SetSlotType" on a change), then the clip.
    void Update(int32_t squadId, const OV::SpaceshipTuning* tuning);
    const std::string& MovieName() const { return mName; }

    int32_t mSlotType = kNoSlot;
    int32_t mSlot = 0;
    float mAnchor[3] = {};
    cMovieValues mValues;
    int32_t mNumber = 0;

private:
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnSlotClicked(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    std::string mName;
};

} // namespace Collection
