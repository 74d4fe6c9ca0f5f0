#pragma once
// The collection room of the player's spaceship: the creatures on their pedestals in a row
// that scrolls sideways (the carousel), the chosen squad's three creatures on the deck, and
// the movies over them (room controls, agent, squad controls, and a placard, a context menu
// and an empty-slot icon per position). The room owns the scene objects it spawns, the movies
// it loads, the hover and the editing state. At most one exists: the current collection room,
// which the widgets' callbacks reach.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "ui/flash/collection/CarouselScroll.h"
#include "ui/flash/collection/CreatureWidgets.h"
#include "ui/flash/collection/RoomControlsMovie.h"
#include "ui/flash/collection/SquadControlsMovie.h"

#include <cstdint>
#include <deque>
#include <vector>

class cGameObject;
class cDialogBoxUI;
struct AccountCreature;
namespace OV {
class cAsset;
struct SpaceshipTuning;
}

namespace Collection {

class ICollectionRoomWorld;

inline constexpr uint32_t kMsgCreatureCollected = 0x0A567F11;
inline constexpr uint32_t kMsgMouseDown = 0x0B5185BA;

// One creature model on or moving along the carousel, or an empty pedestal.
struct cRoomObject
{
    uint32_t mKey = 0; // the creature's catalogue key, 0 for an empty pedestal
    OV::cAsset* mNoun = nullptr;
    uint64_t mAssetId = 0;
    bool mLoading = false; // its model is loading
    float mScale = 1.0f;
    float mPosition[3] = {};
    float mOrientation[4] = {0, 0, 0, 1};
    uint32_t mCreature = 0;
    int32_t mFromPoint = 0;
    int32_t mToPoint = 0;
    float mProgress = 0.0f;
    // Effect slots: 0 the pedestal glow, 1 the slot-choice ring; their assets and instances.
    const char* mEffectAsset[2] = {};
    uint32_t mEffect[2] = {};
    const char* mHologram = nullptr; // the hologram it shows
    uint32_t mSpawnAnimation = 0;
    bool mParked = false; // a squad member: it stands on the deck
};

class cCollectionRoomUI final : public Zo::Messaging::IHandler, public ICollectionRoomActions
{
public:
    explicit cCollectionRoomUI(ICollectionRoomWorld& world);
    ~cCollectionRoomUI() override;
    cCollectionRoomUI(const cCollectionRoomUI&) = delete;
    cCollectionRoomUI& operator=(const cCollectionRoomUI&) = delete;

    void Init();
    void Update();
    void Shutdown();
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override;
    // The creature under the mouse: current (the hovered one) is always tested, with a wider box.
    cGameObject* PickCreature(uint32_t current, bool currentIsOnDeck);

    // The widgets' actions.
    void OnUnlockClicked(uint32_t creature) override;
    void OnSwapClicked(uint32_t creature) override;
    void OnEditClicked(uint32_t creature) override;
    void OnViewProfileClicked(uint32_t creature) override;
    void OnSlotClicked(int32_t slot) override;

    void BeginSwap(uint32_t creature);
    void SelectDeckSlot(int32_t slot);
    void ConfirmSwap(uint32_t creature);

    std::vector<uint32_t> mCreatureList;
    std::vector<uint32_t> mCarouselPoints;
    std::deque<cRoomObject> mRoomObjects;
    std::deque<uint32_t> mPods;
    uint32_t mSparePod = 0;
    cCarouselScroll mScroll;
    int32_t mFilterKind = 0;
    bool mShowLocked = true;
    int32_t mFilterPhase = 0;
    float mFilterTimer = 0.0f;
    std::vector<uint32_t> mDeckPoints;
    std::vector<uint32_t> mDeckCreatures;
    int32_t mShownSquadId = 0;
    int32_t mSquadSwapPhase = 0;
    float mSquadSwapTimer = 0.0f;
    int32_t mEditState = 0;
    int32_t mEditSlot = -1;
    uint32_t mEditCreature = 0;
    float mEditTimer = 0.0f;
    uint32_t mSlotHighlight = 0; // the chosen slot's ring effect
    bool mClicked = false;
    cRoomControlsMovie mRoomControls;
    cSquadControlsMovie mSquadControls;
    cAgentMovie mAgent;
    std::vector<cPlacardMovie> mPlacards;
    std::vector<cContextMenuMovie> mContextMenus;
    std::vector<cPlacardMovie> mDeckPlacards;
    std::vector<cContextMenuMovie> mDeckContextMenus;
    std::vector<cEmptySlotMovie> mEmptySlots;
    uint32_t mHovered = 0;
    float mHoverTime = 0.0f;
    float mIdleTime = 0.0f;
    float mDeckIdleTime = 0.0f;

private:
    int32_t VisibleCount() const;
    cRoomObject MakeRoomObject(int32_t listIndex, int32_t from, int32_t to);
    void BuildCreatureList();
    void BuildRoomObjects();
    void SpawnDeckCreatures();
    void DestroyDeckCreatures();
    void UpdateRoomObjects();
    void UpdateHoloEffects();
    void UpdateDiasGlow();
    void UpdateIdleAnimations();
    void AttachEffect(cRoomObject& object, int32_t slot, const char* asset);
    void ReleaseEffect(cRoomObject& object, int32_t slot);
    // Stops its effects and removes its creature from the world.
    void ReleaseRoomObject(cRoomObject& object);
    void UpdateWidgets(const OV::SpaceshipTuning* tuning);
    void UpdateEditState(float dt);
    void UpdateSquadSwap(float dt);
    void UpdateFilterChange(float dt);
    void UpdateCarouselMotion(float dt, const OV::SpaceshipTuning* tuning);
    void StartScrollStep();
    void RefreshCarouselWidgets();
    void RefreshDeckWidgets();
    void ShowSlotHighlight();
    void ClearSlotHighlight();
    void PlayCreatureExit(uint32_t creature);
    void PlayCreatureEntry(uint32_t creature);
    void WriteSquadMembers();
    cRoomObject* FindRoomObjectByCreature(uint32_t creature);
    uint32_t SpawnAt(OV::cAsset* noun, uint64_t assetId, float scale, const float position[3], const float orientation[4]);
    void DestroyObject(uint32_t handle);
    void PlaceObject(uint32_t handle, const float position[3], const float orientation[4]);
    bool PointTransform(uint32_t point, float position[3], float orientation[4], float* scale = nullptr) const;
    const AccountCreature* EntryOf(uint32_t key) const;
    uint32_t KeyOfCreature(uint32_t creature) const;

    ICollectionRoomWorld& mWorld;
    bool mRegistered = false;
    bool mHasSquadControls = false;
    cDialogBoxUI* mDialog = nullptr;
    float mDiasOffset[3] = {};
    float mMoveSpeed = 1.0f;
};

// The running program's entry points (the spaceship state's).
cCollectionRoomUI* CreateCollectionRoomUI(ICollectionRoomWorld& world);
void UpdateCollectionRoomUI(cCollectionRoomUI* screen);
void DestroyCollectionRoomUI(cCollectionRoomUI* screen);

} // namespace Collection
