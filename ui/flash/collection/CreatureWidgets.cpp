/*
 * Runs the three kinds of small movie over the pedestals and deck slots. Load builds a movie name
 * from the widget's number and asks the Flash UI for the movie; the load callback keeps the
 * movie's values, and until then nothing is sent or placed. After that, Update sends data again
 * when what the widget shows has changed, and places the clip from its anchor and the spaceship
 * tuning. Clicks come back through static callbacks and go to the current room. The Flash UI holds
 * each widget's address as the handler, so a widget must stay at that address from Load to Unload.
 */
#include "ui/flash/collection/CreatureWidgets.h"
#include "ui/flash/collection/RoomMovieSupport.h"

#include "client/account/TarnAccountCatalogs.h"
#include "data/descriptors/tables/SpaceshipTuning.h"
#include "simulator/core/GameObject.h"
#include "ui/flash/collection/GameObjectHandle.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/DirectPropertyList.h"

#include <cstdio>

namespace Collection {

namespace {

// Not owned. The callbacks read it at the moment of a click, so clicks do nothing while it is
// null.
ICollectionRoomActions* gCurrentRoom = nullptr;

// Text ids in the collection table for the status of a creature not owned; the token below is
// where the first text takes its level.
constexpr uint32_t kNotYetUnlockable = 0x0AFBC716;
constexpr uint32_t kUnlockable = 0x0AFBC717;
constexpr uint32_t kUnlockLevelToken = 0x72A4739D;
// Steps of the new-player flow, compared with RoomNewPlayerStep. 3000 withholds swap, edit and
// open slots; 4000 withholds edit; 5000 withholds swap and limits edit to one creature.
constexpr int32_t kProgressCollect = 3000;
constexpr int32_t kProgressChoose = 4000;
constexpr int32_t kProgressEdit = 5000;
constexpr uint32_t kNewPlayerCreatureProperty = 0x5C47FA08;

// One tuning family: the bases and the three arrays.
struct cFamily
{
    // The pointers lead into the tuning, so a family must not outlive it. Each array has its own
    // count, and the counts may differ.
    const OV::cOVVector3* mOffsetBase;
    const OV::cOVVector3* mRotationBase;
    float mScaleBase;
    const OV::cOVVector3* mOffsets;
    uint32_t mOffsetCount;
    const OV::cOVVector3* mRotations;
    uint32_t mRotationCount;
    const float* mScales;
    uint32_t mScaleCount;
};

// Builds a family from the fields that share a prefix. It expects the tuning to be called t and
// each family to name its fields alike, so a renamed field breaks the build here.
#define QM_WIDGET_FAMILY(prefix)                                                                                       \
    cFamily                                                                                                            \
    {                                                                                                                  \
        &t.prefix##offset_base, &t.prefix##rotation_base, t.prefix##scale_base, t.prefix##offset.Get(),              \
            t.prefix##offsetCount, t.prefix##rotation.Get(), t.prefix##rotationCount, t.prefix##scale.Get(),         \
            t.prefix##scaleCount                                                                                       \
    }

cFamily Family(const OV::SpaceshipTuning& t, eWidgetFamily family)
{
    switch (family) {
    case eWidgetFamily::kPlacard: return QM_WIDGET_FAMILY(mSmall_placard_);
    case eWidgetFamily::kDeckPlacard: return QM_WIDGET_FAMILY(mSmall_deck_placard_);
    case eWidgetFamily::kContextMenu: return QM_WIDGET_FAMILY(mContext_menu_);
    case eWidgetFamily::kDeckContextMenu: return QM_WIDGET_FAMILY(mDeck_context_menu_);
    // Leaves the switch for the return below it, which also answers a value outside the enum.
    case eWidgetFamily::kEmptySlot: break;
    }
    return QM_WIDGET_FAMILY(mEmpty_squad_slot_);
}

#undef QM_WIDGET_FAMILY

void Place(const cMovieValues& values, const float anchor[3], const OV::SpaceshipTuning* tuning, eWidgetFamily family,
           uint32_t index)
{
    // Before the movie has loaded, or without tuning, the clip is left where it is.
    if (!values.mLoaded || !tuning)
        return;
    float position[3], rotation[3], scale;
    WidgetPlacement(*tuning, family, index, anchor, position, rotation, scale);
    PlaceRoomClip(values.mClip, position, rotation, scale);
}

std::string Numbered(const char* format, int32_t number)
{
    char name[64];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// The squad of the id and whether the creature belongs to a squad of its kind.
bool InSquadKind(cTarnAccountCatalogs& catalogs, int32_t squadId, const AccountCreature& creature,
                 AccountDeck** squadOut)
{
    // squadOut is written before the null test, so the caller gets null for an unknown id and need
    // not look the squad up again.
    AccountDeck* squad = catalogs.FindDeck(squadId);
    if (squadOut)
        *squadOut = squad;
    if (!squad)
        return false;
    // Only the creature's deck id for that kind is tested, against -1. Membership in any squad of
    // the kind counts, not just in the squad asked for.
    return squad->mIsPvp ? creature.mPvpDeckId != -1 : creature.mPveDeckId != -1;
}

// In the editing step of the new-player flow only its own creature may be edited: the one whose
// key is the FNV-1 of the lower-cased App property text.
bool IsNewPlayerCreature(uint32_t key)
{
    const ZoVariant* value = nullptr;
    // Without the property no creature matches, so the edit option is withheld from all of them in
    // that step.
    if (!AppPropertyList().GetProperty(kNewPlayerCreatureProperty, value) || !value)
        return false;
    const std::string* text = const_cast<ZoVariant*>(value)->GetString8Ptr();
    return text && Zo::StdC::FNV1HashString8(text->c_str(), Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower) == key;
}

} // namespace

ICollectionRoomActions* CurrentCollectionRoom() { return gCurrentRoom; }
void SetCurrentCollectionRoom(ICollectionRoomActions* room) { gCurrentRoom = room; }

void WidgetPlacement(const OV::SpaceshipTuning& tuning, eWidgetFamily family, uint32_t index, const float anchor[3],
                     float position[3], float rotation[3], float& scale)
{
    // Example: anchor x 10, offset base x 2 and offset[1].x 0.5 place widget 1 at x 12.5. With
    // three offsets, widget 5 gets the base alone and stands at 12.
    const cFamily f = Family(tuning, family);
    const float offsetBase[3] = {f.mOffsetBase->x, f.mOffsetBase->y, f.mOffsetBase->z};
    const float rotationBase[3] = {f.mRotationBase->x, f.mRotationBase->y, f.mRotationBase->z};
    for (int i = 0; i < 3; ++i) {
        position[i] = anchor[i] + offsetBase[i];
        rotation[i] = rotationBase[i];
    }
    if (f.mOffsets && index < f.mOffsetCount) {
        position[0] += f.mOffsets[index].x;
        position[1] += f.mOffsets[index].y;
        position[2] += f.mOffsets[index].z;
    }
    if (f.mRotations && index < f.mRotationCount) {
        rotation[0] += f.mRotations[index].x;
        rotation[1] += f.mRotations[index].y;
        rotation[2] += f.mRotations[index].z;
    }
    // The scale term is added, not multiplied: base 1.0 with entry 0.2 gives 1.2.
    scale = f.mScaleBase + (f.mScales && index < f.mScaleCount ? f.mScales[index] : 0.0f);
}

AccountCreature* CreatureOfObject(uint32_t handle, uint32_t* key)
{
    const cGameObject* object = ResolveGameObjectHandle(handle);
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    // An object without a noun is refused here, since it would otherwise match an entry whose noun
    // is null too.
    if (!object || !object->mNoun || !catalogs)
        return nullptr;
    // A linear search comparing noun pointers, where the first match wins. The result points into
    // the catalogue and is not the caller's to free.
    for (auto& entry : catalogs->mHeroes)
        if (entry.second.mpNoun == object->mNoun) {
            // Written only on a match; callers set their key to 0 beforehand.
            if (key)
                *key = entry.first;
            return &entry.second;
        }
    return nullptr;
}

// Placards.

void cPlacardMovie::Load(uint32_t index, int32_t number, const float anchor[3], uint32_t creature, bool onDeck,
                         int32_t squadId)
{
    // The fields SendInitData reads are stored before the movie is requested, so the load callback
    // finds them set whenever it comes.
    mIndex = index;
    mNumber = number;
    for (int i = 0; i < 3; ++i)
        mAnchor[i] = anchor[i];
    mCreature = creature;
    mOnDeck = onDeck;
    mSquadId = squadId;
    // Number 7 gives "PlacardSmall_7". The number must be unique among placards, because the movie
    // is later unloaded by this name.
    mName = Numbered("PlacardSmall_%d", number);
    if (cFlashUI* ui = GetScreenFlashUI())
        ui->LoadMovie(kMovieFile, mName.c_str(), double(number), &OnLoadComplete, this);
}

void cPlacardMovie::Unload()
{
    // The kept values are let go before the movie they came from is unloaded. An empty name means
    // Load has not run, so there is no movie to unload.
    mValues.Release();
    if (cFlashUI* ui = GetScreenFlashUI(); ui && !mName.empty())
        ui->UnloadMovie(mName.c_str());
}

void cPlacardMovie::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* placard = static_cast<cPlacardMovie*>(handler);
    // The values must be kept first, because SendInitData does nothing until mLoaded is set.
    placard->mValues.Keep(arguments, count);
    placard->SendInitData();
}

void cPlacardMovie::SendInitData()
{
    uint32_t key = 0;
    AccountCreature* creature = CreatureOfObject(mCreature, &key);
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    // A handle that matches no catalogue entry sends nothing, so the movie keeps the data it had.
    if (!mValues.mLoaded || !creature || !catalogs)
        return;
    AccountDeck* squad = nullptr;
    const bool inKind = InSquadKind(*catalogs, mSquadId, *creature, &squad);
    const int32_t level = PlayerLevel(*catalogs);
    std::u16string status;
    // Only carousel placards carry a status; on the deck it stays empty. mSortKey serves as the
    // unlock level: with 12, a player at level 10 sees the first text with 12 in it, and at level
    // 12 the second.
    if (!mOnDeck) {
        if (!creature->mOwned && level < creature->mSortKey)
            status = RoomText(kCollectionTable, kNotYetUnlockable,
                              {{kUnlockLevelToken, FormatNumber("%d", creature->mSortKey)}});
        else if (!creature->mOwned)
            status = RoomText(kCollectionTable, kUnlockable, {});
        else if (inKind && squad)
            status = squad->mName.GetText();
    }
    // The movie reads these by position, so the order must not change: key, type, class, not
    // owned, can be unlocked now, in a squad of this kind, status.
    cFlashArguments values;
    values.Number(double(key))
        .Number(double(creature->mCreatureType))
        .Number(double(creature->mCreatureClass))
        .Bool(!creature->mOwned)
        .Bool(!creature->mOwned && level >= creature->mSortKey)
        .Bool(!mOnDeck && inKind)
        .TextW(status)
        .InvokeOn(mValues.mMovie, "InitData");
}

void cPlacardMovie::Update(uint32_t creature, int32_t squadId, const OV::SpaceshipTuning* tuning)
{
    // Only a new handle or squad id is noticed. When the entry itself changes, for example by
    // becoming owned, SendInitData has to be called directly. The new values are stored even
    // before the movie has loaded, so the load callback sends the latest.
    if (creature != mCreature || squadId != mSquadId) {
        mCreature = creature;
        mSquadId = squadId;
        SendInitData();
    }
    Place(mValues, mAnchor, tuning, mOnDeck ? eWidgetFamily::kDeckPlacard : eWidgetFamily::kPlacard, mIndex);
}

void cPlacardMovie::SetShown(bool show)
{
    PlayShownLabel(mValues, mShown, show, mOnDeck ? "introSquad" : "intro", mOnDeck ? "outroSquad" : "outro");
}

// Context menus.

void cContextMenuMovie::Callbacks(std::string names[4]) const
{
    // The movie name in front keeps the callbacks of different menus apart. Load, Unload and
    // OnOption must agree on these names.
    names[0] = mName + ".OnUnlockClicked";
    names[1] = mName + ".OnSwapClicked";
    names[2] = mName + ".OnEditClicked";
    names[3] = mName + ".OnViewProfileClicked";
}

void cContextMenuMovie::Load(uint32_t index, int32_t number, const float anchor[3], uint32_t creature, bool onDeck,
                             int32_t squadId)
{
    mIndex = index;
    mNumber = number;
    for (int i = 0; i < 3; ++i)
        mAnchor[i] = anchor[i];
    mCreature = creature;
    mOnDeck = onDeck;
    mSquadId = squadId;
    mName = Numbered("CollectionContextMenu_%d", number);
    cFlashUI* ui = GetScreenFlashUI();
    if (!ui)
        return;
    // Registered before the movie is requested, so the callbacks are in place when it starts.
    std::string names[4];
    Callbacks(names);
    for (const std::string& name : names)
        ui->RegisterCallback(this, name.c_str(), &OnOption);
    ui->LoadMovie(kMovieFile, mName.c_str(), double(number), &OnLoadComplete, this);
}

void cContextMenuMovie::Unload()
{
    mValues.Release();
    cFlashUI* ui = GetScreenFlashUI();
    if (!ui || mName.empty())
        return;
    // The callbacks are removed by the same names before the movie goes, so no click can reach
    // this menu afterwards.
    std::string names[4];
    Callbacks(names);
    for (const std::string& name : names)
        ui->UnregisterCallback(name.c_str());
    ui->UnloadMovie(mName.c_str());
}

void cContextMenuMovie::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* menu = static_cast<cContextMenuMovie*>(handler);
    menu->mValues.Keep(arguments, count);
    menu->SendInitData();
}

void cContextMenuMovie::OnOption(void* handler, const char* name, const FlashValue*, uint32_t)
{
    // All the menu's buttons arrive here, told apart by the full registered name; a name that
    // matches none does nothing.
    auto* menu = static_cast<cContextMenuMovie*>(handler);
    ICollectionRoomActions* room = CurrentCollectionRoom();
    if (!room || !name)
        return;
    const std::string option(name);
    // The room gets the object handle last given to the menu, not the catalogue key.
    const uint32_t creature = menu->mCreature;
    if (option == menu->mName + ".OnUnlockClicked")
        room->OnUnlockClicked(creature);
    else if (option == menu->mName + ".OnSwapClicked")
        room->OnSwapClicked(creature);
    else if (option == menu->mName + ".OnEditClicked")
        room->OnEditClicked(creature);
    else if (option == menu->mName + ".OnViewProfileClicked")
        room->OnViewProfileClicked(creature);
}

void cContextMenuMovie::SendInitData()
{
    uint32_t key = 0;
    AccountCreature* creature = CreatureOfObject(mCreature, &key);
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    if (!mValues.mLoaded || !creature || !catalogs)
        return;
    const int32_t progress = RoomNewPlayerStep();
    // The arguments are a list of option codes of varying length. An owned creature on the deck
    // gets 1 and 4 at step 4000, and only 4 at step 3000. The list is worked out only when sent,
    // so a change of step or allowance shows after the next send.
    cFlashArguments values;
    // Unlocking needs all three: not owned yet, the level reached, and an unlock left to spend.
    if (!creature->mOwned && creature->mSortKey <= PlayerLevel(*catalogs) && UnlockAllowance(*catalogs) > 0)
        values.Number(kUnlock);
    if (progress != kProgressCollect && progress != kProgressEdit && mOnDeck)
        values.Number(kSwap);
    // At step 5000 only the flow's own creature keeps the edit option.
    if (creature->mOwned && progress != kProgressCollect && progress != kProgressChoose &&
        (progress != kProgressEdit || IsNewPlayerCreature(key)))
        values.Number(kEdit);
    // Offered without a condition, so the list is never empty.
    values.Number(kViewProfile);
    values.InvokeOn(mValues.mMovie, "InitData");
}

void cContextMenuMovie::Update(uint32_t creature, int32_t squadId, const OV::SpaceshipTuning* tuning)
{
    if (creature != mCreature || squadId != mSquadId) {
        mCreature = creature;
        mSquadId = squadId;
        SendInitData();
    }
    Place(mValues, mAnchor, tuning, mOnDeck ? eWidgetFamily::kDeckContextMenu : eWidgetFamily::kContextMenu, mIndex);
}

void cContextMenuMovie::SetVisibility(bool visible)
{
    // A request made before the movie has loaded is dropped without touching mVisible, so
    // repeating it after loading still counts as a change.
    if (!mValues.mLoaded)
        return;
    if (visible != mVisible) {
        cFlashArguments values;
        values.Bool(visible).InvokeOn(mValues.mMovie, "SetVisibility");
    }
    mVisible = visible;
}

// Empty-slot icons.

void cEmptySlotMovie::Load(int32_t slot, int32_t number, const float anchor[3])
{
    // The slot is both the position in the squad's creatures and the index into the tuning arrays;
    // the number only names and orders the movie.
    mSlot = slot;
    mNumber = number;
    for (int i = 0; i < 3; ++i)
        mAnchor[i] = anchor[i];
    mName = Numbered("EmptySquadSlot_%d", number);
    cFlashUI* ui = GetScreenFlashUI();
    if (!ui)
        return;
    ui->RegisterCallback(this, (mName + ".OnSlotClicked").c_str(), &OnSlotClicked);
    ui->LoadMovie(kMovieFile, mName.c_str(), double(number), &OnLoadComplete, this);
}

void cEmptySlotMovie::Unload()
{
    mValues.Release();
    cFlashUI* ui = GetScreenFlashUI();
    if (!ui || mName.empty())
        return;
    // The name must be put together exactly as in Load, or the callback would stay registered with
    // this icon as its handler.
    ui->UnregisterCallback((mName + ".OnSlotClicked").c_str());
    ui->UnloadMovie(mName.c_str());
}

void cEmptySlotMovie::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    // No data is sent here. The icon starts as kNoSlot, and the first Update that finds another
    // type tells the movie.
    static_cast<cEmptySlotMovie*>(handler)->mValues.Keep(arguments, count);
}

void cEmptySlotMovie::OnSlotClicked(void* handler, const char*, const FlashValue*, uint32_t)
{
    auto* icon = static_cast<cEmptySlotMovie*>(handler);
    // Only an open slot starts a choice; a locked squad's slot does not.
    if (icon->mSlotType == kOpenSlot)
        if (ICollectionRoomActions* room = CurrentCollectionRoom())
            room->OnSlotClicked(icon->mSlot);
}

void cEmptySlotMovie::Update(int32_t squadId, const OV::SpaceshipTuning* tuning)
{
    // Returning before the type is worked out keeps mSlotType equal to what the movie was last
    // told, so the first change after loading is not lost.
    if (!mValues.mLoaded)
        return;
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    const AccountDeck* squad = catalogs ? catalogs->FindDeck(squadId) : nullptr;
    int32_t type = kNoSlot;
    // A locked squad shows the lock on every slot, filled or not. In an unlocked squad with
    // creatures 5, 0 and 7, only slot 1 is open. An unknown squad gives kNoSlot.
    if (squad && squad->mLocked)
        type = kLockedSlot;
    else if (squad && mSlot >= 0 && mSlot < 3 && squad->mCreatures[mSlot] == 0 && RoomNewPlayerStep() != kProgressCollect)
        type = kOpenSlot;
    // The stored type also decides whether a click counts, so it is updated together with the
    // movie.
    if (type != mSlotType) {
        mSlotType = type;
        cFlashArguments values;
        values.Number(double(type)).InvokeOn(mValues.mMovie, "SetSlotType");
    }
    // A negative slot turns into a very large index, which lies outside the tuning arrays and
    // leaves the base placement.
    Place(mValues, mAnchor, tuning, eWidgetFamily::kEmptySlot, uint32_t(mSlot));
}

} // namespace Collection
