#pragma once
// LootCardItem: a palette swatch item that shows a loot item as a card: its turning model with a
// card layout over it carrying the item's name in the colour of its quality (alpha 0x7F), the
// rarity frame, markers for a new, a fitted and an excluded item, and, for an entry whose
// copies are counted, a details layout with the number of free copies. The markers and the
// count follow the player's inventory each frame. Reference counted; main thread only.

#include "editor/mode/game/LootCardState.h"
#include "editor/ui/PaletteSwatchItem.h"

#include <cstdint>

class IUILayout;
class IUIWindow;
class LootInventory;
class cLootPaletteItemData;

class LootCardItem final : public cPaletteSwatchItem
{
public:
    static constexpr const char* kAllocationTag = "OV_Editor";
    static constexpr uint32_t kCastIds[3] = {0x04784B27u, 0x04785A3Du, 0x2F16CE46u};
    static constexpr uint32_t kLayoutGroup = 0x05B598FAu;
    static constexpr uint32_t kLayoutType = 0x0510A95Bu;
    static constexpr uint32_t kCardFrame = 0x0AF8B1CAu;
    static constexpr uint32_t kNameWindow = 0x0AF8ADB7u;
    static constexpr uint32_t kNewMarker = 0x0AF8DEC0u;
    static constexpr uint32_t kFittedMarker = 0x0B3313F7u;
    static constexpr uint32_t kExcludedMarker = 0x0B331010u;
    static constexpr uint32_t kFrameWindow = 0x0B63B111u;
    static constexpr uint32_t kFrameType = 0x2F7D0004u;
    static constexpr uint32_t kFrameGroup = 0x011C0C59u;
    static constexpr uint32_t kDetailsProperty = 0x0899396Au;
    static constexpr uint32_t kDetailsCount = 0x090B95CAu;

    // The rarity value of an item template's asset (0 when it has none).
    using RarityReader = int32_t (*)(const LootInventory& inventory, uint64_t templateId);

    LootCardItem() = default;

    void* Cast(uint32_t id) override;
    void Init(const Zo::ResourceKey& itemKey, IUIWindow* window, IUIWindow* paletteWindow, uint32_t activationId,
              cPaletteItemRecord* record, cPalettePanelContext* context, bool draggable) override;
    void Update(uint32_t elapsedMs) override;
    void OnHoverBegin() override;
    void OnHoverEnd() override;
    void Shutdown() override;

    // The card over the window for the entry, from the inventory (none: white, no markers); the
    // details layout's key comes from the entry's part property list (null: none).
    void SetupCard(const cLootPaletteItemData& entry, IUIWindow* window, const LootInventory* inventory,
                   const Zo::ResourceKey* detailsKey);
    void UpdateCard(const LootInventory* inventory);
    void ShowDetails();
    void HideDetails();
    void SetWindowVisible(bool visible);

    static void SetRarityReader(RarityReader reader);
    const cLootCardState& GetCardState() const { return mState; }
    IUILayout* GetCardLayout() const { return mpCard; }
    IUILayout* GetDetailsLayout() const { return mpDetails; }

private:
    ~LootCardItem() override;
    void ReleaseCard();
    void ShowMarker(IUIWindow* marker, bool on, bool tinted);

    cLootCardState mState;
    cLootCardEntry mEntry;
    IUIWindow* mpWindow = nullptr;
    IUILayout* mpCard = nullptr;
    IUILayout* mpDetails = nullptr;
    IUIWindow* mpName = nullptr;
    IUIWindow* mpNewMarker = nullptr;
    IUIWindow* mpFittedMarker = nullptr;
    IUIWindow* mpExcludedMarker = nullptr;
};
