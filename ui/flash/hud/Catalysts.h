#pragma once
// cCatalysts: the player's crystal grid, up to nine slots in three rows of three, some unlocked
// by the account. Crystals are dragged between slots or out into the world; the widget sends
// each drag to the game server and applies the server's answers, which wait in the UI state
// block's crystal queue until the widget is loaded. A server event naming a slot outside the
// grid is dropped whole: it changes no slot and reaches no movie function.

#include "ui/flash/hud/HUDElement.h"

#include <cstddef>
#include <cstdint>

class IHudMatch;
struct cUIState;

// A crystal event of the game server (29 bytes, little-endian).
struct cCrystalEvent
{
    static constexpr size_t kSize = 29;
    enum : uint8_t
    {
        kSlotFilled = 0,
        kMoveAccepted = 2,
        kMoveRejected = 3,
    };
    uint8_t mKind = 0;
    int32_t mSlot = 0;
    uint32_t mAssetId = 0;
    uint32_t mValue = 0;
    int32_t mSource = 0;
    int32_t mDestination = 0;

    static cCrystalEvent FromBytes(const uint8_t (&bytes)[kSize]);
};

// The crystal drag request to the game server (24 bytes, little-endian): source slot, kind,
// twelve zero bytes, destination slot (zero for a drag into the world).
struct cCrystalDragBytes
{
    static constexpr size_t kSize = 24;
    static constexpr uint32_t kIntoWorld = 0;
    static constexpr uint32_t kIntoSlot = 2;
    uint8_t mBytes[kSize] = {};

    static cCrystalDragBytes Make(int32_t source, uint32_t kind, int32_t destination);
};
static_assert(sizeof(cCrystalDragBytes) == cCrystalDragBytes::kSize);

class cCatalysts final : public cHUDElement
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cCatalysts";
    static constexpr const char* kMovieName = "HarloHUDCatalysts";
    static constexpr const char* kMovieFile = "HUD_Crystals.swf";
    static constexpr const char* kIntoSlot = "HarloHUDCatalysts.OnDragCatalystIntoSlot";
    static constexpr const char* kIntoWorld = "HarloHUDCatalysts.OnDragCatalystIntoWorld";
    static constexpr int32_t kSlots = 9;
    static constexpr int32_t kDefaultUnlocked = 3;
    static constexpr double kNoCrystalData = 3.0;

    cCatalysts(cFlashUI& ui, cUIState& state, IHudMatch* match) : cHUDElement(ui), mState(state), mMatch(match) {}
    ~cCatalysts() override = default;
    const char* GetMovieName() override { return kMovieName; }
    void Load(int32_t depth) override;
    void Unload() override;
    void Update() override;

    bool IsSlotFilled(int32_t slot) const { return slot >= 0 && slot < kSlots && mSlotFilled[slot]; }

private:
    static void OnGridLoaded(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnIntoSlot(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnIntoWorld(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    void Apply(const cCrystalEvent& event);
    void SendDrag(const cCrystalDragBytes& request);

    cUIState& mState;
    IHudMatch* mMatch;
    bool mSlotFilled[kSlots] = {};
};
