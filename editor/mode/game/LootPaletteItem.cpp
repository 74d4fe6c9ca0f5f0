/*
 * Draws one loot part in the palette and lets the part budget's answer decide its tint, material,
 * spin, scale and tooltip. The static setters fill file-level seams that every item shares, so one
 * call changes what all items ask from then on. Check builds a key from the item's record and
 * passes it to the budget callback; UpdateMaterial, ItemState and OnHoverBegin each turn that
 * answer into their own result. Hovering tries the loot tooltip first and falls back to the swatch
 * manager's rollover, and OnHoverEnd and Shutdown close both.
 */
#include "editor/mode/game/LootPaletteItem.h"

#include "editor/mode/game/EditorHost.h"
#include "editor/mode/game/GamePartBudget.h"
#include "editor/mode/game/LootCardItem.h"
#include "editor/mode/game/LootPaletteItemData.h"
#include "editor/model/EditorSingletons.h"
#include "editor/tools/PartBudget.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/PaletteItemHoverMessage.h"
#include "editor/ui/PaletteItemRollover.h"
#include "editor/ui/SwatchManager.h"
#include "ui/windows/IUISwatchLayer.h"

namespace {

LootPaletteItem::sBudget gBudget;
ILootTooltipView* gView = nullptr;
LootPaletteItem::SlotItemsSource gSlotItems = nullptr;
uint32_t gNormalTint = 0xFFFFFFFFu;
uint32_t gRefusedTint = 0x3F99BBBBu;
cGamePartBudget* gPartBudget = nullptr;

// sBudget holds plain function pointers that carry no object, so this adapter and the next one
// reach the budget through gPartBudget.
int32_t CheckWithPartBudget(const cLootItemKey& item, cPartRefusal* refusal)
{
    return gPartBudget ? gPartBudget->CheckLootItem(item, refusal) : LootPaletteItem::kNoBudget;
}

bool CanAddWithPartBudget(const Zo::ResourceKey& partKey)
{
    return gPartBudget && gPartBudget->CanAdd(partKey);
}

} // namespace

void LootPaletteItem::SetBudget(const sBudget& budget)
{
    gBudget = budget;
}

void LootPaletteItem::SetPartBudget(cGamePartBudget* budget)
{
    // The new reference is taken before the old one is dropped, so setting the budget already held
    // cannot destroy it in between.
    if (budget)
        budget->AddRef();
    if (gPartBudget)
        gPartBudget->Release();
    gPartBudget = budget;
    gBudget = budget ? sBudget{&CheckWithPartBudget, &CanAddWithPartBudget} : sBudget{};
}

void LootPaletteItem::SetTooltipView(ILootTooltipView* view)
{
    gView = view;
}

void LootPaletteItem::SetSlotItemsSource(SlotItemsSource source)
{
    gSlotItems = source;
}

void LootPaletteItem::SetTints(uint32_t normal, uint32_t refused)
{
    gNormalTint = normal;
    gRefusedTint = refused;
}

void* LootPaletteItem::Cast(uint32_t id)
{
    if (id == kCastIds[0])
        return this;
    // These three ids are answered by cSwatchItem; an id outside kCastIds gives null here without
    // asking the base.
    for (uint32_t shared : {kCastIds[1], kCastIds[2], kCastIds[3]})
        if (id == shared)
            return cSwatchItem::Cast(id);
    return nullptr;
}

cLootItemKey LootPaletteItem::Key() const
{
    cLootItemKey key;
    // A record that is null or of another type leaves the key at its defaults, so callers get a
    // key in every case.
    if (const auto* data = dynamic_cast<const cLootPaletteItemData*>(GetRecord()))
    {
        key.mPartKey = data->mPartKey;
        key.mTemplateId = data->mTemplateId;
        key.mItemId = data->mItemId;
        key.mFlair = data->mFlair;
    }
    return key;
}

uint64_t LootPaletteItem::GetTemplateId() const
{
    return Key().mTemplateId;
}

uint64_t LootPaletteItem::GetItemId() const
{
    return Key().mItemId;
}

bool LootPaletteItem::IsFlair() const
{
    return Key().mFlair;
}

int32_t LootPaletteItem::Check(cPartRefusal* refusal) const
{
    return gBudget.mCheck ? gBudget.mCheck(Key(), refusal) : kNoBudget;
}

int32_t LootPaletteItem::ItemState(cItemAvailabilityInfo* reason)
{
    (void)reason;
    return Check(nullptr);
}

void LootPaletteItem::UpdateMaterial()
{
    cPartRefusal refusal;
    // With no check callback the answer is taken as 1, not the kNoBudget (7) that Check would
    // return, so the item gets the normal tint. With a callback, 1 gives gNormalTint and any other
    // answer that has a material gives gRefusedTint.
    const int32_t answer = gBudget.mCheck ? Check(&refusal) : 1;
    const char* material = LootItemMaterial(answer);
    if (!material)
        return; // the look stays as it is
    mNextColour = mWantedColour = answer == 1 ? gNormalTint : gRefusedTint;
    mNextMaterial = mWantedMaterial = material;
}

bool LootPaletteItem::IsActive()
{
    // A missing mCanAdd counts as room for the part. An item being dragged stays active even when
    // the budget has no room for another.
    const bool canAdd = !gBudget.mCanAdd || gBudget.mCanAdd(Key().mPartKey);
    return (canAdd && cSwatchItem::IsActive()) || IsDragging();
}

bool LootPaletteItem::IsOutsideDropArea()
{
    if (cPaletteSwatchItem::IsOutsideDropArea())
        return true;
    IUIWindow* palette = GetPaletteWindow();
    if (!IsDragging() || !palette)
        return false;
    float area[4];
    palette->GetScreenArea(area);
    // While dragged, the item also counts as outside once it is above the palette's top edge: with
    // area[1] at 100, a position of 99 is outside and 100 is not.
    return mCurrentPosition[1] < area[1];
}

bool LootPaletteItem::ShowLootTooltip(bool usable, const std::u16string& label)
{
    // Runs before the checks, so an earlier tooltip or rollover is closed even when this call then
    // returns false.
    HideLootTooltip();
    IUIWindow* window = GetWindow();
    if (!gView || !window)
        return false;
    std::vector<uint64_t> parts;
    std::vector<uint64_t> flair;
    if (gSlotItems)
    {
        gSlotItems(false, parts);
        gSlotItems(true, flair);
    }
    float area[4];
    window->GetScreenArea(area);
    return mTooltip.Show(*gView, EditorLootInventory(), Key(), usable, label, parts, flair, area);
}

void LootPaletteItem::HideLootTooltip()
{
    if (gView)
        mTooltip.Hide(*gView);
    if (cSwatchManager* manager = GetSwatchManager(); manager && manager->GetRollover())
        manager->GetRollover()->Hide();
}

void LootPaletteItem::OnHoverBegin()
{
    cPartRefusal refusal;
    const cLootItemLook look = LootItemRolloverLook(Check(&refusal));
    SetTurntable(look.mSpinning);
    SetStateScale(look.mDisplayScale);
    if (look.mUsable)
        SetHovering(true);
    const char16_t* text = refusal.mShortText.GetText();
    IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
    // The call does the showing; its false answer, for example with no tooltip view set, is what
    // leads to the plain rollover.
    if (!ShowLootTooltip(look.mUsable, text ? std::u16string(text) : std::u16string()))
    {
        cSwatchManager* manager = GetSwatchManager();
        if (cPaletteItemRollover* rollover = manager ? manager->GetRollover() : nullptr)
        {
            rollover->Fill(GetRecord(), GetContext(), true);
            float screen[4] = {0, 0, 0, 0};
            if (layer)
                layer->GetMainWindowArea(screen);
            // The sideways offset is 0.05 of the main window's width, so 1000 wide gives 50.
            // Without a layer the area stays zero and so does the offset.
            rollover->ShowNear(mCurrentPosition[0], mCurrentPosition[1], (screen[2] - screen[0]) * kRolloverOffset,
                               0.0f);
        }
    }
    if (look.mUsable && layer && GetWindow())
        layer->MoveToLayer(GetWindow(), 1);
    SendEditorMessageNow(kMsgPaletteItemEntered, new cPaletteItemHoverMessage(this));
}

void LootPaletteItem::OnHoverEnd()
{
    if (IUISwatchLayer* layer = EditorUINeighbours().mpLayer; layer && GetWindow())
        layer->MoveToLayer(GetWindow(), 0);
    SetHovering(false);
    HideLootTooltip();
    SendEditorMessageNow(kMsgPaletteItemLeft, new cPaletteItemHoverMessage(this));
}

void LootPaletteItem::Shutdown()
{
    HideLootTooltip();
    cPaletteSwatchItem::Shutdown();
}

void* MakeLootPaletteItem(uint32_t itemTypeId)
{
    switch (itemTypeId)
    {
    case kLootPaletteItemType:
        // The cast fixes which base the void* points at, so a caller has to convert it back to
        // cPaletteSwatchItem* and to no other type.
        return static_cast<cPaletteSwatchItem*>(new LootPaletteItem);
    case kLootCardItemType:
        return static_cast<cPaletteSwatchItem*>(new LootCardItem);
    default:
        return nullptr;
    }
}
