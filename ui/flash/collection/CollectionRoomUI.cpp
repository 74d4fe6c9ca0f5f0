/*
 * Runs the spaceship's collection room: a row of creatures on pedestals that scrolls and filters,
 * the creatures of the shown squad, and the movies attached to both. Init finds the spawn points
 * by asset name and builds everything from them. Update then picks the hovered creature and
 * advances the state machines for squad edits, squad changes, filter changes and scrolling, while
 * widget clicks start transitions that later frames finish. Game objects are held as handles, 0
 * for none, and resolved again at each use. Shutdown releases what was built.
 */
#include "ui/flash/collection/CollectionRoomUI.h"
#include "ui/flash/collection/RoomMovieSupport.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "client/input/ITriggerSets.h"
#include "data/descriptors/tables/SpaceshipTuning.h"
#include "data/descriptors/tables/StartupNames.h"
#include "gameplay/IObjectManager.h"
#include "graphics/world/GeometryHelpers.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/IGameUIManager.h"
#include "ui/flash/collection/CollectionRoomWorld.h"
#include "ui/flash/collection/CreatureFilter.h"
#include "ui/flash/collection/GameObjectHandle.h"
#include "ui/flash/collection/RoomMaths.h"
#include "ui/flash/screens/DialogBoxUI.h"
#include "web/IWebServices.h"

#include <algorithm>
#include <string>

namespace Collection {

namespace {

constexpr const char* kDeckPoint = "SpawnPoint_DeckCharacter.Noun";
constexpr const char* kCarouselPoint = "SpawnPoint_CollectionCharacter.Noun";
constexpr const char* kSquadControlsPoint = "SpawnPoint_SquadControls.Noun";
constexpr const char* kPod = "prefab_collectionPod.Noun";
constexpr const char* kSlotRing = "character_filter_base_ring1_effect.ServerEventDef";
constexpr const char* kEligibleRing = "character_filter_base_ring2_effect.ServerEventDef";
constexpr const char* kLockedHologram = "character_filter_character_holo_effect_locked.ServerEventDef";
constexpr const char* kHologram = "character_filter_character_holo_effect.ServerEventDef";
constexpr const char* kGlow = "character_lobby_dias_glow_effect.ServerEventDef";
// Indexes into a room object's effect arrays. The glow and the ring have separate slots, so either
// can be started or stopped without touching the other.
constexpr int32_t kGlowSlot = 0;
constexpr int32_t kRingSlot = 1;

constexpr uint32_t kLeaveAnimation = 0x95F0C0F2;
constexpr uint32_t kArriveAnimation = 0x63679D72;
constexpr uint32_t kSettleAnimation = 0xF160424F;
constexpr uint32_t kEligibleAnimation = 0x2593793E;
constexpr uint32_t kUnlockAnimation = 0xF25E0E4F;
// UpdateIdleAnimations plays the first for creatures that are within the player's level but not
// owned, and for owned ones during a scroll. The second is for creatures above the level. The
// third is never chosen there, only recognised as an idle.
constexpr uint32_t kIdleAnimations[3] = {0xB99003FC, 0x6C03F7DE, 0x9FFA30FF};

// Squad edits, squad changes and filter changes all wait the first time for creatures to leave and
// the second for them to arrive.
constexpr float kDepartureSeconds = 0.625f;
constexpr float kArrivalSeconds = 0.28f;
constexpr int32_t kFirstWidgetNumber = 155;
constexpr uint32_t kDeckSlots = 3;
constexpr int32_t kDeckWidgetOrder[kDeckSlots] = {1, 0, 2};
constexpr uint32_t kMaxPicked = 127;
constexpr uint32_t kClickTriggers[2] = {1000, 1002};

constexpr uint32_t kNoSquadTitle = 0x0B50FDF5;
constexpr uint32_t kNoSquadText = 0x0B50FDF6;

constexpr int32_t kProgressCollect = 3000;
constexpr int32_t kProgressChoose = 4000;
constexpr int32_t kProgressEdit = 5000;

// The screen that Init made current. Update does nothing for any other screen, and only this one
// unloads the agent and room controls and clears the global pointer in Shutdown.
cCollectionRoomUI* gCurrentScreen = nullptr;

const float kIdentity[4] = {0, 0, 0, 1};
const float kOrigin[3] = {0, 0, 0};

void Copy3(float out[3], const OV::cOVVector3& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

Gameplay::IObjectManager* Objects()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? simulator->GetOwner() : nullptr;
}

// A creature can be put into the squad only while it is owned and in no PvE or PvP deck; -1 stands
// for no deck.
bool IsFree(const AccountCreature& creature)
{
    return creature.mOwned && creature.mPveDeckId == -1 && creature.mPvpDeckId == -1;
}

} // namespace

cCollectionRoomUI::cCollectionRoomUI(ICollectionRoomWorld& world) : mWorld(world) {}

// Shutdown clears gCurrentScreen, so a screen that was shut down before its deletion does not go
// through it a second time here.
cCollectionRoomUI::~cCollectionRoomUI()
{
    if (gCurrentScreen == this)
        Shutdown();
}

// The first and last points are where creatures enter and leave, so 7 points give 5 pedestals and
// fewer than 3 points give none.
int32_t cCollectionRoomUI::VisibleCount() const { return std::max(int32_t(mCarouselPoints.size()) - 2, 0); }

// Key 0 means no creature and is never looked up. The pointer refers to the catalog's own entry,
// so callers see its current state.
const AccountCreature* cCollectionRoomUI::EntryOf(uint32_t key) const
{
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    return catalogs && key ? &catalogs->FindCachedEntry(key) : nullptr;
}

uint32_t cCollectionRoomUI::KeyOfCreature(uint32_t creature) const
{
    uint32_t key = 0;
    return CreatureOfObject(creature, &key) ? key : 0;
}

// On false the outputs keep the values they had, which is why MakeRoomObject presets a zero
// position and the identity turn before calling.
bool cCollectionRoomUI::PointTransform(uint32_t point, float position[3], float orientation[4], float* scale) const
{
    const cGameObject* object = ResolveGameObjectHandle(point);
    if (!object)
        return false;
    Copy3(position, object->mPosition);
    orientation[0] = object->mOrientation.x;
    orientation[1] = object->mOrientation.y;
    orientation[2] = object->mOrientation.z;
    orientation[3] = object->mOrientation.w;
    if (scale)
        *scale = object->mScale;
    return true;
}

// Gives 0 when there is no simulator, no noun or no object was made. Callers store that 0 as an
// ordinary empty handle.
uint32_t cCollectionRoomUI::SpawnAt(OV::cAsset* noun, uint64_t assetId, float scale, const float position[3],
                                    const float orientation[4])
{
    Gameplay::IObjectManager* objects = Objects();
    if (!objects || !noun)
        return 0;
    Gameplay::cObjectCreateRequest request;
    request.mNoun = noun;
    request.mAssetId = assetId;
    request.mScale = scale;
    std::copy(position, position + 3, request.mPosition);
    std::copy(orientation, orientation + 4, request.mOrientation);
    cGameObject* object = objects->CreateObject(request);
    return object ? object->mHandle : 0;
}

// The handle is resolved first, so one whose object has already gone is skipped and the caller
// need not track that.
void cCollectionRoomUI::DestroyObject(uint32_t handle)
{
    Gameplay::IObjectManager* objects = Objects();
    if (objects && ResolveGameObjectHandle(handle))
        objects->DestroyObject(handle);
}

void cCollectionRoomUI::PlaceObject(uint32_t handle, const float position[3], const float orientation[4])
{
    cGameObject* object = ResolveGameObjectHandle(handle);
    if (!object)
        return;
    object->mPosition = {position[0], position[1], position[2]};
    object->mOrientation = {orientation[0], orientation[1], orientation[2], orientation[3]};
    object->mTransformChanged = true;
}

// Set-up.

void cCollectionRoomUI::Init()
{
    // A skipped room leaves gCurrentScreen alone, so the screen exists but its Update returns at
    // once.
    if (mWorld.SkipRoom())
        return;
    gCurrentScreen = this;
    SetCurrentCollectionRoom(this);
    OV::tAssetReader<OV::SpaceshipTuning> tuning(OV::gPlanetScreenTuningRef);
    if (tuning.Get()) {
        // The offset must be known before any creature is placed, as it is added to every spawn
        // position. Update reads it again each frame, while the speed kept here serves only when
        // the tuning cannot be read during a scroll.
        Copy3(mDiasOffset, tuning.Get()->mDias_offset);
        mMoveSpeed = tuning.Get()->mConga_line_move_speed;
    }

    uint32_t anchor = 0;
    if (Gameplay::IObjectManager* objects = Objects()) {
        int32_t index = objects->FirstIndex();
        // Points are recognised by asset name alone, and objects without a name are passed over.
        // The order found here is provisional and is replaced by the sort below.
        while (cGameObject* object = objects->NextObject(index)) {
            const char* name = mWorld.AssetNameOf(*object);
            if (!name)
                continue;
            const std::string asset(name);
            if (asset == kDeckPoint)
                mDeckPoints.push_back(object->mHandle);
            else if (asset == kCarouselPoint)
                mCarouselPoints.push_back(object->mHandle);
            else if (asset == kSquadControlsPoint)
                anchor = object->mHandle; // the last one found
            // "SpawnPoint_CollectionControls.Noun" places nothing: the room controls are flat.
        }
    }
    // Points by their marker's order; a point without one never comes first.
    const auto byOrder = [this](uint32_t a, uint32_t b) {
        const cGameObject* pa = ResolveGameObjectHandle(a);
        const cGameObject* pb = ResolveGameObjectHandle(b);
        int32_t oa = 0, ob = 0;
        const bool ha = pa && mWorld.MarkerOrder(*pa, oa);
        const bool hb = pb && mWorld.MarkerOrder(*pb, ob);
        // Points with the orders 2, none and 0 come out as 0, 2, none. Two points without a marker
        // compare equal, and the stable sort keeps them as they were found.
        return ha && (!hb || oa < ob);
    };
    std::stable_sort(mDeckPoints.begin(), mDeckPoints.end(), byOrder);
    std::stable_sort(mCarouselPoints.begin(), mCarouselPoints.end(), byOrder);

    // The list has to exist before BuildRoomObjects, which takes its first entries for the
    // pedestals.
    BuildCreatureList();
    mRoomControls.Load();
    mAgent.Load();
    if (const cGameObject* point = ResolveGameObjectHandle(anchor)) {
        const float position[3] = {point->mPosition.x, point->mPosition.y, point->mPosition.z};
        mSquadControls.Load(position);
        mHasSquadControls = true;
    }
    // The shown squad is set before SpawnDeckCreatures, which looks it up to know the members. The
    // widgets loaded further down are given the same id.
    if (cTarnAccountCatalogs* catalogs = RoomCatalogs())
        mShownSquadId = catalogs->mAccount.mDefaultDeckPveId;
    SpawnDeckCreatures();
    BuildRoomObjects();

    // Widget numbers run on without gaps. With 3 deck points and 5 pedestals the empty slots take
    // 155 to 157, the pedestals 158 to 167 in pairs of menu and placard, and the deck 168 to 173,
    // starting with slot 1.
    int32_t number = kFirstWidgetNumber;
    // Room for every slot is reserved up front, so the movies already loaded are not moved in
    // memory while later ones are added.
    mEmptySlots.reserve(mDeckPoints.size());
    for (size_t slot = 0; slot < mDeckPoints.size(); ++slot) {
        float position[3], orientation[4];
        // A point that cannot be resolved is skipped without using up a number. The movie
        // therefore gets its slot as an argument instead of relying on its place in the vector.
        if (!PointTransform(mDeckPoints[slot], position, orientation))
            continue;
        mEmptySlots.emplace_back().Load(int32_t(slot), number++, position);
    }

    const int32_t visible = VisibleCount();
    float scale0 = 1.0f;
    if (visible > 0) {
        float position[3], orientation[4];
        // All pedestals take the scale of the entry point, not that of the point they stand on.
        PointTransform(mCarouselPoints[0], position, orientation, &scale0);
        OV::cAsset* pod = mWorld.FindNoun(kPod);
        for (int32_t p = 1; p <= visible; ++p) {
            float at[3], turn[4];
            PointTransform(mCarouselPoints[size_t(p)], at, turn);
            mPods.push_back(SpawnAt(pod, 0, scale0, at, turn));
        }
        // One pedestal more than is visible. It waits at the origin until a scroll step needs it
        // under the entering creature.
        mSparePod = SpawnAt(pod, 0, scale0, kOrigin, kIdentity);
    }

    mPlacards.resize(size_t(visible));
    mContextMenus.resize(size_t(visible));
    for (int32_t i = 0; i < visible; ++i) {
        float at[3], turn[4];
        PointTransform(mCarouselPoints[size_t(i + 1)], at, turn);
        // Row creatures are spawned later by UpdateRoomObjects once their models are ready;
        // UpdateWidgets then passes the current handles each frame.
        const uint32_t creature = size_t(i) < mRoomObjects.size() ? mRoomObjects[size_t(i)].mCreature : 0;
        mContextMenus[size_t(i)].Load(uint32_t(i), number++, at, creature, false, mShownSquadId);
        mPlacards[size_t(i)].Load(uint32_t(i), number++, at, creature, false, mShownSquadId);
    }
    mDeckPlacards.resize(kDeckSlots);
    mDeckContextMenus.resize(kDeckSlots);
    for (int32_t slot : kDeckWidgetOrder) {
        float at[3] = {}, turn[4];
        // The deck widgets exist for all three slots even when the room has fewer deck points;
        // those without a point are loaded at the zero position.
        if (size_t(slot) < mDeckPoints.size())
            PointTransform(mDeckPoints[size_t(slot)], at, turn);
        const uint32_t creature = size_t(slot) < mDeckCreatures.size() ? mDeckCreatures[size_t(slot)] : 0;
        mDeckContextMenus[size_t(slot)].Load(uint32_t(slot), number++, at, creature, true, mShownSquadId);
        mDeckPlacards[size_t(slot)].Load(uint32_t(slot), number++, at, creature, true, mShownSquadId);
    }

    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer()) {
        // These two registrations are what Shutdown removes, and mRegistered records that they
        // were made.
        server->AddHandler(this, kMsgCreatureCollected);
        server->AddHandler(this, kMsgMouseDown);
        mRegistered = true;
    }
}

void cCollectionRoomUI::Shutdown()
{
    // This must come while the room objects still exist, because it stops the ring of each one as
    // well as the ring on the deck slot.
    ClearSlotHighlight();
    if (mRegistered) {
        if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer()) {
            server->RemoveHandler(this, kMsgCreatureCollected, Zo::Messaging::kPriorityAny);
            server->RemoveHandler(this, kMsgMouseDown, Zo::Messaging::kPriorityAny);
        }
        mRegistered = false;
    }
    // Placards and context menus are resized together in Init, so one index serves both. Each
    // movie is unloaded before the vectors are cleared.
    for (size_t i = 0; i < mPlacards.size(); ++i) {
        mPlacards[i].Unload();
        mContextMenus[i].Unload();
    }
    for (size_t i = 0; i < mDeckPlacards.size(); ++i) {
        mDeckPlacards[i].Unload();
        mDeckContextMenus[i].Unload();
    }
    for (cEmptySlotMovie& icon : mEmptySlots)
        icon.Unload();
    mPlacards.clear();
    mContextMenus.clear();
    mDeckPlacards.clear();
    mDeckContextMenus.clear();
    mEmptySlots.clear();
    if (mHasSquadControls)
        mSquadControls.Unload();
    mHasSquadControls = false;
    if (gCurrentScreen == this) {
        mAgent.Unload();
        mRoomControls.Unload();
    }
    cDialogBoxUI::Destroy(mDialog);
    mDialog = nullptr;
    // Deck creatures and row creatures are separate sets of handles. An edit moves a creature's
    // handle from one to the other, so the object is destroyed by the set that holds it at this
    // moment.
    DestroyDeckCreatures();
    for (cRoomObject& object : mRoomObjects)
        ReleaseRoomObject(object);
    mRoomObjects.clear();
    for (uint32_t pod : mPods)
        DestroyObject(pod);
    // During a scroll step the spare is 0 and its pedestal stands in mPods; at rest it is held
    // here. The loop and this call together cover both cases.
    DestroyObject(mSparePod);
    mPods.clear();
    mSparePod = 0;
    if (gCurrentScreen == this) {
        gCurrentScreen = nullptr;
        SetCurrentCollectionRoom(nullptr);
    }
}

// The carousel's contents.

void cCollectionRoomUI::BuildCreatureList()
{
    mCreatureList.clear();
    if (cTarnAccountCatalogs* catalogs = RoomCatalogs())
        Collection::BuildCreatureList(*catalogs, mFilterKind, mShowLocked, mCreatureList);
}

// Describes one place in the row without making a game object. An index outside the list still
// gives a usable record with a position but no noun or asset id: the empty pedestal at the end of
// a short list.
cRoomObject cCollectionRoomUI::MakeRoomObject(int32_t listIndex, int32_t from, int32_t to)
{
    cRoomObject object;
    object.mFromPoint = from;
    object.mToPoint = to;
    float position[3] = {}, orientation[4] = {0, 0, 0, 1};
    if (size_t(to) < mCarouselPoints.size() && from >= 0)
        PointTransform(mCarouselPoints[size_t(from)], position, orientation, &object.mScale);
    // The creature stands above its pedestal by the dias offset, so this position is the
    // creature's and not the spawn point's.
    for (int i = 0; i < 3; ++i)
        object.mPosition[i] = position[i] + mDiasOffset[i];
    std::copy(orientation, orientation + 4, object.mOrientation);
    if (listIndex >= 0 && size_t(listIndex) < mCreatureList.size()) {
        object.mKey = mCreatureList[size_t(listIndex)];
        if (const AccountCreature* entry = EntryOf(object.mKey)) {
            object.mNoun = entry->mpNoun;
            object.mAssetId = entry->mCreatureId;
            // A creature in a deck of either kind keeps its place in the row but is not shown
            // there.
            object.mParked = entry->mPveDeckId != -1 || entry->mPvpDeckId != -1;
        }
    }
    // Only a place with something to show waits for a model. Parked and empty places are never
    // loading, so a filter change does not wait for them.
    object.mLoading = object.mAssetId != 0 && object.mNoun && !object.mParked;
    return object;
}

// At rest an object starts and ends at the same point. Pedestal p shows list entry p - 1, which
// holds only while the first index is 0.
void cCollectionRoomUI::BuildRoomObjects()
{
    for (int32_t p = 1; p <= VisibleCount(); ++p)
        mRoomObjects.push_back(MakeRoomObject(p - 1, p, p));
}

// A slot holds one effect, so the old one is stopped first. The asset pointer is recorded even
// when StartEffect returns 0; callers compare that pointer to see what was last asked for.
void cCollectionRoomUI::AttachEffect(cRoomObject& object, int32_t slot, const char* asset)
{
    ReleaseEffect(object, slot);
    object.mEffectAsset[slot] = asset;
    object.mEffect[slot] = mWorld.StartEffect(asset, object.mPosition, object.mOrientation);
}

void cCollectionRoomUI::ReleaseEffect(cRoomObject& object, int32_t slot)
{
    if (object.mEffect[slot])
        mWorld.StopEffect(object.mEffect[slot]);
    object.mEffect[slot] = 0;
    object.mEffectAsset[slot] = nullptr;
}

// Call this before dropping a room object from the row. Its effects and creature are plain handles
// that live on in the world until they are stopped or destroyed.
void cCollectionRoomUI::ReleaseRoomObject(cRoomObject& object)
{
    ReleaseEffect(object, kGlowSlot);
    ReleaseEffect(object, kRingSlot);
    // A creature object left behind would stay in the spaceship's world after it left the row.
    DestroyObject(object.mCreature);
    object.mCreature = 0;
}

// Works on spawned creatures whose models are present and passes the others over until a later
// frame. The remembered hologram keeps SetHologram from being called again while nothing changes.
void cCollectionRoomUI::UpdateHoloEffects()
{
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    for (cRoomObject& object : mRoomObjects) {
        const AccountCreature* entry = EntryOf(object.mKey);
        if (!entry || !catalogs || !ResolveGameObjectHandle(object.mCreature) || !mWorld.HasModels(object.mCreature))
            continue;
        // For a player of level 10, an unowned creature with sort key 12 gets the locked hologram
        // and one with 10 the ordinary one. Owning it takes the hologram away.
        const char* wanted = entry->mOwned                                ? nullptr
                             : entry->mSortKey > PlayerLevel(*catalogs) ? kLockedHologram
                                                                          : kHologram;
        if (wanted != object.mHologram) {
            object.mHologram = wanted;
            mWorld.SetHologram(object.mCreature, wanted);
        }
    }
}

// Chooses the resting animation from ownership, level and scrolling. It runs each frame, so a
// change in any of these shows without being announced.
void cCollectionRoomUI::UpdateIdleAnimations()
{
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    const auto isIdle = [](uint32_t id) {
        return std::find(std::begin(kIdleAnimations), std::end(kIdleAnimations), id) != std::end(kIdleAnimations);
    };
    for (const cRoomObject& object : mRoomObjects) {
        const AccountCreature* entry = EntryOf(object.mKey);
        uint32_t current = 0, next = 0;
        if (!entry || !catalogs || !ResolveGameObjectHandle(object.mCreature) || !mWorld.HasModels(object.mCreature) ||
            !mWorld.ReadAnimationState(object.mCreature, entry->mOwned, current, next))
            continue;
        // Only a creature at rest changes its idle; one acting plays on.
        if (current != 0 && !isIdle(current) && !isIdle(next))
            continue;
        uint32_t choice = kIdleAnimations[0];
        // An owned creature plays the first idle while the row moves and goes back to animation 0
        // when the row stops.
        if (entry->mOwned)
            choice = mScroll.mMode != kScrollNone ? kIdleAnimations[0] : 0;
        else if (entry->mSortKey > PlayerLevel(*catalogs))
            choice = kIdleAnimations[1];
        if (choice != current)
            mWorld.PlayAnimation(object.mCreature, choice);
    }
}

// The glow marks what can be unlocked right now: not owned, within the player's level, and with
// unlock allowance left. When the allowance reaches 0, all glows stop.
void cCollectionRoomUI::UpdateDiasGlow()
{
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    for (cRoomObject& object : mRoomObjects) {
        const AccountCreature* entry = object.mNoun ? EntryOf(object.mKey) : nullptr;
        const bool glow = entry && catalogs && !entry->mOwned && entry->mSortKey <= PlayerLevel(*catalogs) &&
                          UnlockAllowance(*catalogs) != 0;
        // AttachEffect always restarts its slot, so it is called only when the glow is not yet the
        // recorded asset. Without this test the effect would begin anew each frame.
        if (glow && object.mEffectAsset[kGlowSlot] != kGlow)
            AttachEffect(object, kGlowSlot, kGlow);
        else if (!glow)
            ReleaseEffect(object, kGlowSlot);
    }
}

// Moves effects along with their objects and spawns creatures whose models have arrived. Positions
// come from UpdateCarouselMotion, which runs last in a frame, so effects follow the row by one
// frame.
void cCollectionRoomUI::UpdateRoomObjects()
{
    for (cRoomObject& object : mRoomObjects) {
        for (uint32_t effect : object.mEffect)
            if (effect)
                mWorld.MoveEffect(effect, object.mPosition, object.mOrientation);
        if (!object.mLoading || !mWorld.IsCreatureModelReady(object.mAssetId))
            continue;
        object.mCreature = SpawnAt(object.mNoun, object.mAssetId, object.mScale, object.mPosition, object.mOrientation);
        // When no object could be made, mLoading stays set and the spawn is tried again next
        // frame. A filter change in phase 2 waits on the same flag.
        if (object.mCreature) {
            object.mLoading = false;
            // Set while a deck slot is being filled, so an eligible creature that appears late
            // plays the same animation as those already standing there.
            if (object.mSpawnAnimation)
                mWorld.PlayAnimation(object.mCreature, object.mSpawnAnimation);
        }
    }
}

// The deck.

void cCollectionRoomUI::DestroyDeckCreatures()
{
    for (uint32_t creature : mDeckCreatures)
        DestroyObject(creature);
    mDeckCreatures.clear();
}

// Replaces the deck creatures with the members of the shown squad, at once and without any exit
// animation. Callers that want one must play it beforehand, as UpdateSquadSwap does.
void cCollectionRoomUI::SpawnDeckCreatures()
{
    DestroyDeckCreatures();
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    const AccountDeck* squad = catalogs ? catalogs->FindDeck(mShownSquadId) : nullptr;
    for (size_t i = 0; i < mDeckPoints.size(); ++i) {
        float position[3], orientation[4], scale = 1.0f;
        // A squad stores three members, so deck points beyond the third stay empty.
        const uint32_t member = squad && i < kDeckSlots ? squad->mCreatures[i] : 0;
        const AccountCreature* entry = EntryOf(member);
        uint32_t creature = 0;
        if (entry && entry->mOwned && PointTransform(mDeckPoints[i], position, orientation, &scale)) {
            for (int a = 0; a < 3; ++a)
                position[a] += mDiasOffset[a];
            creature = SpawnAt(entry->mpNoun, entry->mCreatureId, scale, position, orientation);
        }
        // An empty slot is pushed as 0 too. The index in mDeckCreatures is the slot number
        // everywhere else, so no slot may be left out.
        mDeckCreatures.push_back(creature);
    }
}

// Only starts the effect and animation. The object stays until the caller's departure timer has
// run out and the caller moves or destroys it.
void cCollectionRoomUI::PlayCreatureExit(uint32_t creature)
{
    if (!ResolveGameObjectHandle(creature))
        return;
    if (const AccountCreature* entry = CreatureOfObject(creature))
        if (const char* effect = GenreExitEffect(entry->mCreatureType))
            mWorld.TriggerEvent(creature, effect);
    mWorld.PlayAnimation(creature, kLeaveAnimation);
}

void cCollectionRoomUI::PlayCreatureEntry(uint32_t creature)
{
    cGameObject* object = ResolveGameObjectHandle(creature);
    if (!object)
        return;
    if (const AccountCreature* entry = CreatureOfObject(creature))
        if (const char* effect = GenreEntryEffect(entry->mCreatureType))
            mWorld.TriggerEvent(creature, effect);
    // The arrival is written straight into the object's animation state with the current simulator
    // time as its start, or 0 when there is no simulator.
    object->mLastAnimationState = kArriveAnimation;
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    object->mLastAnimationPlayTimeMs = simulator ? simulator->GetTimeMs64() : 0;
}

// Rebuilds the stored squad from the creatures standing in the deck. Update mDeckCreatures before
// calling this, or the old members are written back.
void cCollectionRoomUI::WriteSquadMembers()
{
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    AccountDeck* squad = catalogs ? catalogs->FindDeck(mShownSquadId) : nullptr;
    if (!squad)
        return;
    // A slot whose handle is 0 or belongs to no account creature is stored as 0.
    for (size_t i = 0; i < kDeckSlots; ++i)
        squad->mCreatures[i] = i < mDeckCreatures.size() ? KeyOfCreature(mDeckCreatures[i]) : 0;
    mSquadControls.UpdateSquadGS();
    // Marks the decks as changed; the tutorial step in UpdateEditState asks the client to save
    // only after this has been set.
    catalogs->mDeckSelectionChanged = true;
}

// Empty and parked places hold creature 0, so 0 is refused here instead of matching the first of
// them.
cRoomObject* cCollectionRoomUI::FindRoomObjectByCreature(uint32_t creature)
{
    for (cRoomObject& object : mRoomObjects)
        if (creature && object.mCreature == creature)
            return &object;
    return nullptr;
}

// Takes a creature out of the squad. State 1 lets it leave the deck, state 2 lets it arrive in the
// row, and UpdateEditState carries both out. Nothing begins while another edit is running.
void cCollectionRoomUI::BeginSwap(uint32_t creature)
{
    if (mEditState != 0)
        return;
    const auto slot = std::find(mDeckCreatures.begin(), mDeckCreatures.end(), creature);
    if (!creature || slot == mDeckCreatures.end())
        return;
    mEditState = 1;
    mEditCreature = creature;
    // The slot is remembered because the creature's handle is removed from mDeckCreatures before
    // the edit ends.
    mEditSlot = int32_t(slot - mDeckCreatures.begin());
    if (cTarnAccountCatalogs* catalogs = RoomCatalogs())
        if (AccountDeck* squad = catalogs->FindDeck(mShownSquadId))
            squad->mEditBlocked = 1;
    PlayCreatureExit(creature);
    mEditTimer = kDepartureSeconds;
}

// Enters state 3, in which the player chooses a creature for the slot. Choosing another slot in
// that state moves only the ring on the deck, since the eligible creatures in the row are the same
// for every slot.
void cCollectionRoomUI::SelectDeckSlot(int32_t slot)
{
    if (mEditState == 0) {
        mClicked = false;
        mEditState = 3;
        mEditSlot = slot;
        ShowSlotHighlight();
    } else if (mEditState == 3 && slot != mEditSlot) {
        mEditSlot = slot;
        if (mSlotHighlight)
            mWorld.StopEffect(mSlotHighlight);
        mSlotHighlight = 0;
        float position[3], orientation[4];
        if (size_t(slot) < mDeckPoints.size() && PointTransform(mDeckPoints[size_t(slot)], position, orientation))
            mSlotHighlight = mWorld.StartEffect(kSlotRing, position, orientation);
    }
}

// Rings the chosen slot and every free creature in the row. Creatures already in a deck or not
// owned get neither ring nor animation.
void cCollectionRoomUI::ShowSlotHighlight()
{
    float position[3], orientation[4];
    if (mEditSlot >= 0 && size_t(mEditSlot) < mDeckPoints.size() &&
        PointTransform(mDeckPoints[size_t(mEditSlot)], position, orientation))
        mSlotHighlight = mWorld.StartEffect(kSlotRing, position, orientation);
    for (cRoomObject& object : mRoomObjects) {
        const AccountCreature* entry = EntryOf(object.mKey);
        if (!entry || !IsFree(*entry))
            continue;
        object.mSpawnAnimation = kEligibleAnimation;
        if (ResolveGameObjectHandle(object.mCreature))
            mWorld.PlayAnimation(object.mCreature, kEligibleAnimation);
        AttachEffect(object, kRingSlot, kEligibleRing);
    }
}

// Undoes ShowSlotHighlight for the whole row without asking which objects were marked. It is also
// called from Shutdown, when there may be no highlight at all.
void cCollectionRoomUI::ClearSlotHighlight()
{
    if (mSlotHighlight)
        mWorld.StopEffect(mSlotHighlight);
    mSlotHighlight = 0;
    for (cRoomObject& object : mRoomObjects) {
        ReleaseEffect(object, kRingSlot);
        object.mSpawnAnimation = 0;
        if (ResolveGameObjectHandle(object.mCreature))
            mWorld.PlayAnimation(object.mCreature, 0);
    }
}

// Begins putting the creature into the slot chosen in state 3. State 4 is its departure from the
// row and state 5 its arrival in the deck.
void cCollectionRoomUI::ConfirmSwap(uint32_t creature)
{
    if (mEditState != 3)
        return;
    mEditState = 4;
    mEditCreature = creature;
    PlayCreatureExit(creature);
    ClearSlotHighlight();
    mEditTimer = kDepartureSeconds;
}

// Advances the squad edit. Removal runs through states 1, 2 and 0, filling a slot through 3, 4, 5
// and 0. State 3 waits for a click and the others for mEditTimer, so a removal takes about 0.625 +
// 0.28 seconds.
void cCollectionRoomUI::UpdateEditState(float dt)
{
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    AccountDeck* squad = catalogs ? catalogs->FindDeck(mShownSquadId) : nullptr;
    if (mEditState == 3) {
        ITriggerSets* triggers = gFlashScreenServices.mGameUI ? gFlashScreenServices.mGameUI->GetTriggerSets() : nullptr;
        if (triggers && (triggers->TriggerFired(kClickTriggers[0]) || triggers->TriggerFired(kClickTriggers[1]))) {
            mClicked = true;
            const cGameObject* hovered = ResolveGameObjectHandle(mHovered);
            const AccountCreature* entry = hovered && hovered->mCombatantData ? CreatureOfObject(mHovered) : nullptr;
            // Only a free creature under the mouse completes the choice. Clearing mClicked here
            // keeps the test below from cancelling the swap just confirmed.
            if (entry && IsFree(*entry)) {
                ConfirmSwap(mHovered);
                mClicked = false;
            }
        }
        // A click on anything else gives up the choice and returns to rest. mClicked may also have
        // been set by the mouse message in HandleMessage.
        if (mClicked) {
            mEditState = 0;
            mClicked = false;
            ClearSlotHighlight();
        }
        return;
    }
    if (mEditState == 0)
        return;
    mEditTimer -= dt;
    if (mEditTimer > 0.0f)
        return;
    AccountCreature* entry = CreatureOfObject(mEditCreature);
    if (mEditState == 1) {
        // A creature has one deck id for PvE and one for PvP; only the one matching the squad's
        // kind changes.
        if (entry && squad)
            (squad->mIsPvp ? entry->mPvpDeckId : entry->mPveDeckId) = -1;
        // The slot gives up the handle before the row takes it, so a later deck rebuild does not
        // destroy a creature that now stands on a pedestal.
        if (size_t(mEditSlot) < mDeckCreatures.size())
            mDeckCreatures[size_t(mEditSlot)] = 0;
        cRoomObject* home = nullptr;
        // The creature's place in the row is found by noun, since a parked place does not hold its
        // handle.
        for (cRoomObject& object : mRoomObjects)
            if (entry && object.mNoun && object.mNoun == entry->mpNoun) {
                home = &object;
                break;
            }
        if (home) {
            if (home->mParked) {
                // The deck's own object is moved to the waiting pedestal and takes its scale; no
                // second one is spawned.
                home->mParked = false;
                home->mCreature = mEditCreature;
                PlaceObject(mEditCreature, home->mPosition, home->mOrientation);
                if (cGameObject* object = ResolveGameObjectHandle(mEditCreature))
                    object->mScale = home->mScale;
            }
            mEditState = 2;
            if (const char* effect = entry ? GenreEntryEffect(entry->mCreatureType) : nullptr)
                mWorld.TriggerEvent(mEditCreature, effect);
            mWorld.PlayAnimation(mEditCreature, kArriveAnimation);
            mEditTimer = kArrivalSeconds;
            RefreshCarouselWidgets();
        } else {
            // Its pedestal is scrolled away: the creature goes, the squad still loses it.
            DestroyObject(mEditCreature);
            mEditState = 0;
            mEditCreature = 0;
            mEditSlot = -1;
        }
        // Ends the block that BeginSwap put on this squad, whether or not the creature had a
        // pedestal to return to.
        if (squad)
            squad->mEditBlocked = 0;
        // The slot was emptied above, so the stored squad now lacks this creature.
        WriteSquadMembers();
    } else if (mEditState == 4) {
        mEditState = 5;
        if (cRoomObject* home = FindRoomObjectByCreature(mEditCreature)) {
            // The place stays in the row as parked but lets go of the handle. Otherwise scrolling
            // it away would destroy the creature now standing in the deck.
            home->mCreature = 0;
            home->mParked = true;
        }
        float position[3], orientation[4], scale = 1.0f;
        if (size_t(mEditSlot) < mDeckPoints.size() &&
            PointTransform(mDeckPoints[size_t(mEditSlot)], position, orientation, &scale)) {
            PlaceObject(mEditCreature, position, orientation);
            if (cGameObject* object = ResolveGameObjectHandle(mEditCreature))
                object->mScale = scale;
        }
        if (size_t(mEditSlot) < mDeckCreatures.size())
            mDeckCreatures[size_t(mEditSlot)] = mEditCreature;
        // From here IsFree is false for the creature, so it can't be chosen for a second slot.
        if (entry && squad)
            (squad->mIsPvp ? entry->mPvpDeckId : entry->mPveDeckId) = squad->mDeckId;
        PlayCreatureEntry(mEditCreature);
        mEditTimer = kArrivalSeconds;
        WriteSquadMembers();
        // The player's first filled slot completes this step of the introduction. The decks are
        // saved at once, after WriteSquadMembers has stored the new member.
        if (RoomNewPlayerStep() == kProgressChoose) {
            SetRoomNewPlayerStep(kProgressEdit);
            ShowRoomNewPlayerTip(2);
            if (gNeighbourServices.mGameClient)
                gNeighbourServices.mGameClient->SaveDecksIfChanged();
        }
        RefreshCarouselWidgets();
        RefreshDeckWidgets();
    } else {
        // States 2 and 5 end alike: the creature settles and the edit is cleared, which lets the
        // squad, filter and idle timers run again.
        if (ResolveGameObjectHandle(mEditCreature))
            mWorld.PlayAnimation(mEditCreature, kSettleAnimation);
        mEditSlot = -1;
        mEditCreature = 0;
        mEditState = 0;
    }
}

// Changes the shown squad in two phases: the old creatures leave for 0.625 seconds, then the new
// ones are spawned and arrive for 0.28.
void cCollectionRoomUI::UpdateSquadSwap(float dt)
{
    // State 3 counts as rest because only a highlight is showing and no creature is on its way.
    const bool rest = mSquadSwapPhase == 0 && (mEditState == 0 || mEditState == 3);
    mDeckIdleTime = rest ? mDeckIdleTime + dt : 0.0f;
    // A difference between the selected and the shown squad is itself the request. One made during
    // an edit is not lost; it is noticed on the first frame at rest.
    if (rest && mHasSquadControls && mSquadControls.mSelectedSquadId != mShownSquadId) {
        mSquadSwapPhase = 1;
        for (uint32_t creature : mDeckCreatures)
            PlayCreatureExit(creature);
        mSquadSwapTimer = kDepartureSeconds;
        return;
    }
    if (mSquadSwapPhase == 0)
        return;
    mSquadSwapTimer -= dt;
    if (mSquadSwapTimer > 0.0f)
        return;
    if (mSquadSwapPhase == 1) {
        mSquadSwapPhase = 2;
        // The selection is read again after the departure, so if the player moved on to another
        // squad meanwhile, that one is shown.
        mShownSquadId = mSquadControls.mSelectedSquadId;
        SpawnDeckCreatures();
        for (uint32_t creature : mDeckCreatures)
            PlayCreatureEntry(creature);
        mSquadSwapTimer = kArrivalSeconds;
    } else {
        mSquadSwapPhase = 0;
    }
}

// Filter changes and scrolling.

void cCollectionRoomUI::UpdateFilterChange(float dt)
{
    // A filter change waits for the scroll and the squad edit to finish, as it replaces the whole
    // row they work on. The idle time restarts from 0 whenever one of them runs.
    const bool rest = mFilterPhase == 0 && mScroll.mMode == kScrollNone && (mEditState == 0 || mEditState == 3);
    mIdleTime = rest ? mIdleTime + dt : 0.0f;
    if (rest && (mRoomControls.mRequestedFilterKind != mFilterKind ||
                 mRoomControls.mRequestedShowLocked != mShowLocked)) {
        // Phase 1 is the departure, phase 2 the wait for the new models and phase 3 the arrival.
        // Any phase other than 0 also refuses scroll requests.
        mFilterPhase = 1;
        for (const cRoomObject& object : mRoomObjects)
            if (object.mNoun)
                PlayCreatureExit(object.mCreature);
        mFilterTimer = kDepartureSeconds;
        return;
    }
    if (mFilterPhase == 1) {
        mFilterTimer -= dt;
        if (mFilterTimer > 0.0f)
            return;
        // The request is taken over only now, so changes made during the departure end in one
        // rebuild with the latest values.
        mFilterKind = mRoomControls.mRequestedFilterKind;
        mShowLocked = mRoomControls.mRequestedShowLocked;
        mFilterPhase = 2;
        for (cRoomObject& object : mRoomObjects)
            ReleaseRoomObject(object);
        mRoomObjects.clear();
        BuildCreatureList();
        // BuildRoomObjects fills the pedestals from the list's start, so the first index must be 0
        // again or later steps would bring in the wrong creatures.
        mScroll.Reset();
        BuildRoomObjects();
    } else if (mFilterPhase == 2) {
        // There is no time limit here: one creature still loading holds back the entry of the
        // whole row, so that all arrive together.
        for (const cRoomObject& object : mRoomObjects)
            if (object.mLoading)
                return;
        mFilterPhase = 3;
        for (const cRoomObject& object : mRoomObjects)
            PlayCreatureEntry(object.mCreature);
        mFilterTimer = kArrivalSeconds;
    } else if (mFilterPhase == 3) {
        mFilterTimer -= dt;
        if (mFilterTimer <= 0.0f)
            mFilterPhase = 0;
    }
}

// Begins moving the row by one place. Request must have set the mode, or EndStep must have asked
// for another step, and the spare pedestal must be back.
void cCollectionRoomUI::StartScrollStep()
{
    const int32_t n = int32_t(mCarouselPoints.size());
    const bool forward = mScroll.IsForward();
    const int32_t entering = mScroll.BeginStep(n);
    for (cRoomObject& object : mRoomObjects) {
        // With 7 points a forward step sends the objects at 1 to 5 on to 0 to 4, while the new one
        // goes from 6 to 5. Going back they head for 2 to 6 and the new one goes from 0 to 1.
        object.mToPoint += forward ? -1 : 1;
        object.mProgress = 0.0f;
    }
    float position[3], orientation[4];
    if (forward) {
        // The object and its pedestal are added at the same end, which keeps mRoomObjects and
        // mPods matched index by index.
        mRoomObjects.push_back(MakeRoomObject(entering, n - 1, n - 2));
        mPods.push_back(mSparePod);
        if (PointTransform(mCarouselPoints[size_t(n - 1)], position, orientation))
            PlaceObject(mSparePod, position, orientation);
    } else {
        mRoomObjects.push_front(MakeRoomObject(entering, 0, 1));
        mPods.push_front(mSparePod);
        if (PointTransform(mCarouselPoints[0], position, orientation))
            PlaceObject(mSparePod, position, orientation);
    }
    // The spare is now part of the row. Until the step ends the row has one place more than there
    // are pedestals to see.
    mSparePod = 0;
}

// Moves every object and its pedestal towards the next point, and finishes the step when all have
// arrived. It must run after StartScrollStep in a frame for the new step to move at once.
void cCollectionRoomUI::UpdateCarouselMotion(float dt, const OV::SpaceshipTuning* tuning)
{
    if (mScroll.mMode == kScrollNone)
        return;
    const float speed = tuning ? tuning->mConga_line_move_speed : mMoveSpeed;
    bool moving = false;
    for (size_t i = 0; i < mRoomObjects.size(); ++i) {
        cRoomObject& object = mRoomObjects[i];
        if (object.mProgress >= 1.0f)
            continue;
        const uint32_t pod = i < mPods.size() ? mPods[i] : 0;
        // Progress runs from 0 to 1 over the step, whatever the distance between the points. At a
        // speed of 2 and frames of 0.25 seconds it reaches 0.5 and then 1.
        object.mProgress = std::min(object.mProgress + dt * speed, 1.0f);
        float from[3], fromTurn[4], to[3], toTurn[4];
        if (size_t(object.mFromPoint) >= mCarouselPoints.size() || size_t(object.mToPoint) >= mCarouselPoints.size() ||
            !PointTransform(mCarouselPoints[size_t(object.mFromPoint)], from, fromTurn) ||
            !PointTransform(mCarouselPoints[size_t(object.mToPoint)], to, toTurn)) {
            // An object whose points can't be resolved counts as arrived, so it does not hold up
            // the step for the others.
            object.mProgress = 1.0f;
            continue;
        }
        float position[3], turn[4];
        if (object.mProgress < 1.0f) {
            Lerp3(position, from, to, object.mProgress);
            CarouselSlerp(turn, fromTurn, toTurn, object.mProgress);
            moving = true;
        } else {
            std::copy(to, to + 3, position);
            std::copy(toTurn, toTurn + 4, turn);
            // The next step changes only mToPoint, so the starting point has to be brought up to
            // date on arrival.
            object.mFromPoint = object.mToPoint;
        }
        PlaceObject(pod, position, turn);
        for (int a = 0; a < 3; ++a)
            object.mPosition[a] = position[a] + mDiasOffset[a];
        std::copy(turn, turn + 4, object.mOrientation);
        // A place without a creature passes handle 0, which PlaceObject ignores; its pedestal
        // still travels.
        PlaceObject(object.mCreature, object.mPosition, object.mOrientation);
    }
    if (moving)
        return;
    // Every object arrived: the one that left the row goes, its pedestal becomes the spare.
    if (!mRoomObjects.empty() && !mPods.empty()) {
        if (mScroll.IsForward()) {
            // Going forward the object at the front has reached the entry point and leaves; going
            // back it is the last one. Object and pedestal come off the same end to stay matched.
            ReleaseRoomObject(mRoomObjects.front());
            mRoomObjects.pop_front();
            mSparePod = mPods.front();
            mPods.pop_front();
        } else {
            ReleaseRoomObject(mRoomObjects.back());
            mRoomObjects.pop_back();
            mSparePod = mPods.back();
            mPods.pop_back();
        }
    }
    PlaceObject(mSparePod, kOrigin, kIdentity);
    // A page scroll repeats this until the target index is reached. The pedestal just freed
    // becomes the one for the next creature.
    if (mScroll.EndStep())
        StartScrollStep();
}

// Widgets.

void cCollectionRoomUI::UpdateWidgets(const OV::SpaceshipTuning* tuning)
{
    // The tuning's delays keep widgets hidden for a moment after movement and set how long the
    // mouse must rest on a creature before its menu opens.
    const float afterAnimation = tuning ? tuning->mUi_delay_after_animation : 0.0f;
    const float mouseOver = tuning ? tuning->mUi_delay_mouseover : 0.5f;
    for (size_t i = 0; i < mPlacards.size(); ++i) {
        const uint32_t c = i < mRoomObjects.size() ? mRoomObjects[i].mCreature : 0;
        // The idle times are those the previous frame left, since the methods that update them run
        // after this one.
        const bool rested = c != 0 && mIdleTime > afterAnimation;
        // Placard and menu take turns. With a delay of 0.5 seconds, a creature hovered for 0.4
        // still shows its placard and at 0.6 its menu. While a deck slot is being filled the
        // placards stay and no menu opens.
        mPlacards[i].SetShown(rested && (c != mHovered || mEditState == 3 || mHoverTime < mouseOver));
        mPlacards[i].Update(c, mShownSquadId, tuning);
        mContextMenus[i].SetVisibility(mEditState != 3 && rested && c == mHovered && mHoverTime > mouseOver);
        mContextMenus[i].Update(c, mShownSquadId, tuning);
    }
    for (size_t i = 0; i < mDeckPlacards.size(); ++i) {
        const uint32_t d = i < mDeckCreatures.size() ? mDeckCreatures[i] : 0;
        // The deck has an idle time of its own, so scrolling or filtering the row does not hide
        // the deck's placards.
        const bool rested = d != 0 && mDeckIdleTime > afterAnimation;
        mDeckPlacards[i].SetShown(rested);
        mDeckPlacards[i].Update(d, mShownSquadId, tuning);
        mDeckContextMenus[i].SetVisibility(mEditState != 3 && rested && d == mHovered && mHoverTime > mouseOver);
        mDeckContextMenus[i].Update(d, mShownSquadId, tuning);
    }
    for (cEmptySlotMovie& icon : mEmptySlots)
        icon.Update(mShownSquadId, tuning);
}

void cCollectionRoomUI::RefreshCarouselWidgets()
{
    for (size_t i = 0; i < mPlacards.size(); ++i) {
        mPlacards[i].SendInitData();
        mContextMenus[i].SendInitData();
    }
}

void cCollectionRoomUI::RefreshDeckWidgets()
{
    for (size_t i = 0; i < mDeckPlacards.size(); ++i) {
        mDeckPlacards[i].SendInitData();
        mDeckContextMenus[i].SendInitData();
    }
}

// The frame.

void cCollectionRoomUI::Update()
{
    if (gCurrentScreen != this)
        return;
    const float dt = mWorld.FrameSeconds();
    OV::tAssetReader<OV::SpaceshipTuning> reader(OV::gPlanetScreenTuningRef);
    const OV::SpaceshipTuning* tuning = reader.Get();
    if (tuning)
        Copy3(mDiasOffset, tuning->mDias_offset);

    // PickCreature widens the hovered creature's box differently for the deck and the row, so it
    // has to know where the creature stands.
    const bool onDeck = mHovered && std::find(mDeckCreatures.begin(), mDeckCreatures.end(), mHovered) !=
                                        mDeckCreatures.end();
    if (const cGameObject* picked = PickCreature(mHovered, onDeck)) {
        if (picked->mHandle == mHovered) {
            // The time grows only while the same creature stays picked; a change or a miss starts
            // it from 0 again.
            mHoverTime += dt;
        } else {
            mHovered = picked->mHandle;
            mHoverTime = 0.0f;
        }
    } else {
        mHovered = 0;
        mHoverTime = 0.0f;
    }
    // Spawning comes first so that a creature made in this frame can get its hologram in the same
    // frame when its models are there.
    UpdateRoomObjects();
    UpdateHoloEffects();
    if (tuning) {
        cTarnAccountCatalogs* catalogs = RoomCatalogs();
        for (size_t i = 0; i < mRoomObjects.size() && i < mPods.size(); ++i) {
            const AccountCreature* entry = EntryOf(mRoomObjects[i].mKey);
            const OV::cOVVector3* colour = &tuning->mDias_light_default_color;
            // While a slot is being filled, free creatures get the swap light. Unowned ones get
            // the collectable or locked light depending on the player's level, and everything else
            // the default.
            if (entry && entry->mOwned && !mRoomObjects[i].mParked && mEditState == 3 && IsFree(*entry))
                colour = &tuning->mDias_light_swap_color;
            else if (entry && !entry->mOwned)
                colour = catalogs && entry->mSortKey <= PlayerLevel(*catalogs) ? &tuning->mDias_light_collectable_color
                                                                              : &tuning->mDias_light_locked_color;
            const float light[3] = {colour->x, colour->y, colour->z};
            mWorld.SetPedestalLight(mPods[i], light);
        }
    }
    UpdateWidgets(tuning);
    UpdateEditState(dt);
    UpdateSquadSwap(dt);
    UpdateFilterChange(dt);
    UpdateIdleAnimations();
    UpdateDiasGlow();

    const int32_t n = int32_t(mCarouselPoints.size());
    const int32_t c = int32_t(mCreatureList.size());
    // The test for a visible pedestal guarantees at least three points, which StartScrollStep
    // relies on for its first and last indexes.
    if (mRoomControls.mArrowRequest != 0 && VisibleCount() > 0 &&
        mScroll.Request(mRoomControls.mArrowRequest, n, c, mFilterPhase != 0))
        StartScrollStep();
    const bool inRoom = mWorld.InRoom();
    mRoomControls.UpdateArrows(mScroll.IsAtStart(), mScroll.IsAtEnd(n, c));
    mRoomControls.SetShown(inRoom);

    // During a scroll the target is 0, so the agent's rollover is cleared instead of following
    // creatures that slide under the mouse. The target is recorded only once the movie is loaded,
    // so the first one is not lost.
    const uint32_t target = mScroll.mMode != kScrollNone ? 0 : mHovered;
    if (mAgent.mValues.mLoaded && target != mAgent.mRolloverTarget) {
        mAgent.mRolloverTarget = target;
        uint32_t key = 0;
        const AccountCreature* entry = CreatureOfObject(target, &key);
        mAgent.UpdateRollover(entry, key);
    }
    mAgent.SetShown(inRoom);
    if (mHasSquadControls)
        mSquadControls.Update(mEditState != 0, tuning);
    // Last in the frame, so a step started above already moves, and the widgets and effects pick
    // up the new positions in the next frame.
    UpdateCarouselMotion(dt, tuning);
}

// Finds the creature under the mouse. The hovered creature wins as soon as the mouse line meets
// its widened box, even if another is nearer, which keeps the hover from jumping between
// neighbours. Otherwise the smallest distance decides.
cGameObject* cCollectionRoomUI::PickCreature(uint32_t current, bool currentIsOnDeck)
{
    float start[3], end[3];
    if (!mWorld.MouseSegment(start, end))
        return nullptr;
    // The extra element is for the hovered creature, added after the count has been limited to
    // 127.
    uint32_t handles[kMaxPicked + 1];
    uint32_t count = mWorld.ObjectsOnSegment(start, end, handles, kMaxPicked);
    count = std::min(count, kMaxPicked);
    if (current)
        handles[count++] = current;
    cGameObject* best = nullptr;
    float bestDistance = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        cGameObject* object = ResolveGameObjectHandle(handles[i]);
        float box[6];
        // Only objects with combatant data can be hovered, so the pedestals and other scenery on
        // the line are passed over.
        if (!object || !object->mCombatantData || !mWorld.CreatureBox(*object, box))
            continue;
        const bool isCurrent = handles[i] == current;
        if (isCurrent)
            WidenHoveredBox(box, currentIsOnDeck);
        const float position[3] = {object->mPosition.x, object->mPosition.y, object->mPosition.z};
        const float turn[4] = {object->mOrientation.x, object->mOrientation.y, object->mOrientation.z,
                               object->mOrientation.w};
        float local0[3], local1[3];
        // An object of scale 0 has no local space to test in.
        if (!SegmentToLocal(start, end, position, turn, object->mScale, local0, local1))
            continue;
        float distance = 0.0f;
        if (SegmentIntersectsBox(local0, local1, box, &distance)) {
            // This return is taken only on a box hit. If the line misses the box, the hovered
            // creature is tested by its models and competes like the rest.
            if (isCurrent)
                return object;
        } else if (!mWorld.HitModels(*object, start, end, distance)) {
            continue;
        }
        if (!best || distance < bestDistance) {
            best = object;
            bestDistance = distance;
        }
    }
    return best;
}

// Handles the mouse button while a slot is being filled, and a newly collected creature. The
// widgets and the agent are refreshed even when the message is null, because only the id exchange
// needs its contents.
bool cCollectionRoomUI::HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message)
{
    if (id == kMsgMouseDown) {
        if (mEditState == 3)
            mClicked = true;
        return false;
    }
    if (id != kMsgCreatureCollected)
        return false;
    RefreshCarouselWidgets();
    RefreshDeckWidgets();
    mAgent.SendDefaults();
    uint32_t key = 0;
    const AccountCreature* entry = CreatureOfObject(mAgent.mRolloverTarget, &key);
    mAgent.UpdateRollover(entry, key);
    // Collecting a creature moves the introduction from 3000 to 4000. UpdateEditState takes it on
    // to 5000 when one is put into the squad.
    if (RoomNewPlayerStep() == kProgressCollect) {
        SetRoomNewPlayerStep(kProgressChoose);
        ShowRoomNewPlayerTip(1);
    }
    const auto* basic = static_cast<OV::MessageBasicRC*>(message);
    if (!basic)
        return false;
    // Each 64-bit id comes in two slots, the low half first: 5 and 1 give 4294967301.
    const uint64_t oldId = uint64_t(basic->GetUInt32(0)) | uint64_t(basic->GetUInt32(1)) << 32;
    const uint64_t newId = uint64_t(basic->GetUInt32(2)) | uint64_t(basic->GetUInt32(3)) << 32;
    for (cRoomObject& object : mRoomObjects)
        if (object.mAssetId == oldId) {
            // The collected creature gets its new id in place, in the row and on the spawned
            // object, so it need not be spawned again.
            object.mAssetId = newId;
            if (cGameObject* creature = ResolveGameObjectHandle(object.mCreature))
                creature->mObjectId = newId;
            break;
        }
    return false;
}

// The widgets' actions; each ends the hover.

void cCollectionRoomUI::OnUnlockClicked(uint32_t creature)
{
    const uint32_t key = KeyOfCreature(creature);
    // Only sends the request and plays the animation; ownership is not changed here. The
    // creature's catalog key goes out as the template id.
    if (key && gNeighbourServices.mWebServices) {
        gNeighbourServices.mWebServices->SendApiRequest("api.creature.unlockCreature",
                                                        {{"template_id", std::to_string(key)}});
        mWorld.PlayAnimation(creature, kUnlockAnimation);
    }
    mHovered = 0;
    mHoverTime = 0.0f;
}

void cCollectionRoomUI::OnSwapClicked(uint32_t creature)
{
    // BeginSwap ignores creatures that are not in the deck, so a click on any other has no effect
    // beyond ending the hover.
    BeginSwap(creature);
    mHovered = 0;
    mHoverTime = 0.0f;
}

void cCollectionRoomUI::OnEditClicked(uint32_t creature)
{
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    const AccountCreature* entry = CreatureOfObject(creature);
    // The editor opens with the creature's id and noun only when the account has a complete deck
    // and the game client exists.
    if (catalogs && entry && catalogs->HasCompleteDeck() && gNeighbourServices.mGameClient) {
        IGameClient* client = gNeighbourServices.mGameClient;
        client->OpenCreatureEditor(0, client->LookupSharedAssetInfo(entry->mCreatureId), entry->mCreatureId,
                                   entry->mpNoun);
    } else if (catalogs && !catalogs->HasCompleteDeck()) {
        // Editing needs a complete PvE squad to play the creature in.
        if (!mDialog)
            mDialog = cDialogBoxUI::Create();
        // The dialog is made at the first refusal and kept for later ones; Shutdown destroys it.
        ShowDialog(mDialog, RoomText(kCollectionTable, kNoSquadTitle, {}), RoomText(kCollectionTable, kNoSquadText, {}),
                   1, false, false, nullptr, nullptr);
    }
    mHovered = 0;
    mHoverTime = 0.0f;
}

void cCollectionRoomUI::OnViewProfileClicked(uint32_t)
{
    mHovered = 0;
    mHoverTime = 0.0f;
}

void cCollectionRoomUI::OnSlotClicked(int32_t slot)
{
    // A slot number without a deck point is ignored, so mEditSlot never receives it from here.
    if (slot >= 0 && size_t(slot) < mDeckPoints.size())
        SelectDeckSlot(slot);
}

// The caller owns the screen and gives it back through DestroyCollectionRoomUI. The world is kept
// by reference and has to outlive the screen.
cCollectionRoomUI* CreateCollectionRoomUI(ICollectionRoomWorld& world)
{
    auto* screen = new cCollectionRoomUI(world);
    screen->Init();
    return screen;
}

void UpdateCollectionRoomUI(cCollectionRoomUI* screen)
{
    if (screen)
        screen->Update();
}

// Shutdown runs explicitly because the destructor calls it only for the current screen.
void DestroyCollectionRoomUI(cCollectionRoomUI* screen)
{
    if (!screen)
        return;
    screen->Shutdown();
    delete screen;
}

} // namespace Collection
