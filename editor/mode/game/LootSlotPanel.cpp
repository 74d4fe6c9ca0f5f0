/*
 * Matches the loot ids in a list of part records to the slots of a screen layout and draws the
 * result. Create reads the slot windows of each category from a property list and binds the
 * handlers. After that, Sync changes what the slots hold, and icons and counts follow on the next
 * Bind. Highlight changes are drawn at once in the window last given to Bind. Tooltip handlers
 * point straight into the slot vectors, which must not grow or move once Create has returned.
 * ComputeLootDifference stands apart and compares two record lists by the same counting rule.
 */
#include "editor/mode/game/LootSlotPanel.h"

#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootSlotHandlers.h"
#include "editor/ui/EditorUINeighbours.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "simulator/assets/Asset.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindow.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint32_t kFlairCategory = 0x62CDECBD;

// The ids of the records to count: each non-zero loot id once per record, a record skipped
// when its mirrored twin came before it.
std::vector<size_t> CountedRecords(const std::vector<cLootPartRecord>& records)
{
    std::vector<size_t> counted;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const int32_t twin = records[i].mTwinIndex;
        // Records 0 and 1 that name each other as twins count once: 0 is kept, since 1 does not
        // come before it, and 1 is skipped. A negative index means no twin.
        if (twin >= 0 && size_t(twin) < i)
            continue;
        if (records[i].mLootId != 0)
            counted.push_back(i);
    }
    return counted;
}

bool HasKey(const Zo::ResourceKey& key)
{
    return key.mInstance != 0 || key.mType != 0 || key.mGroup != 0;
}

bool SameKey(const Zo::ResourceKey& a, const Zo::ResourceKey& b)
{
    return a.mInstance == b.mInstance && a.mType == b.mType && a.mGroup == b.mGroup;
}

} // namespace

// The ids must match what Sync computes: the hash of a part's category name, or of "Flair" for
// flair items. A part whose hash has no row here finds no slot.
const LootSlotPanel::Category LootSlotPanel::kCategories[8] = {
    {0xE810D505, "weapon", 0x92133818},  {0xDD204963, "grasper", 0xC3749BED}, {0xB4B1179D, "foot", 0xCCFC4070},
    {0x36932030, "eye", 0x691E6A53},     {0x775A5EE1, "offense", 0x8C29D149}, {0x98D8584F, "defense", 0x54816CFB},
    {0x8DBF563F, "utility", 0x9AA49D9A}, {kFlairCategory, "flair", 0xC4A8DC10},
};

LootSlotPanel::LootSlotPanel(LootPartReader reader) : mReader(reader ? reader : &ReadLootPartData) {}

LootSlotPanel::~LootSlotPanel()
{
    for (cLootSlotTooltipHandler* handler : mTooltipHandlers)
    {
        // The slots die with the panel, but a handler can outlive the Release below if something
        // else holds a reference, so its slot pointer is cleared first.
        handler->ClearSlot();
        handler->Unbind();
        handler->Release();
    }
    mTooltipHandlers.clear();
    for (cLootSlotButtonHandler* handler : mButtonHandlers)
    {
        handler->Unbind();
        handler->Release();
    }
    mButtonHandlers.clear();
}

LootSlotPanel* LootSlotPanel::Create(const Zo::ResourceKey& slotLayoutKey, IUIWindow* panelWindow,
                                     uint32_t flairCount, LootPartReader reader)
{
    if (!panelWindow)
        return nullptr;
    auto* panel = new LootSlotPanel(reader);
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    // Without the property list the panel comes back with no slots and no handlers, not as null.
    if (!properties || !properties->GetPropertyList(slotLayoutKey.mInstance, slotLayoutKey.mGroup, list) || !list)
        return panel;
    for (const Category& category : kCategories)
    {
        uint32_t count = 0;
        const uint32_t* windows = nullptr;
        if (!cPropertyList::GetArrayUInt32(list, category.mWindowsProperty, count, windows) || !windows)
            continue;
        const bool flair = category.mId == kFlairCategory;
        std::vector<cLootSlot>& slots = panel->mSlots[category.mId];
        // Only flair is cut to flairCount: with 12 flair windows listed and a flairCount of 3,
        // slots 0 to 2 are made.
        for (uint32_t i = 0; i < count && (!flair || i < flairCount); ++i)
        {
            cLootSlot slot;
            slot.mWindowId = windows[i];
            slot.mCategoryId = category.mId;
            slot.mIndex = i;
            slot.mStacking = flair;
            slots.push_back(slot);
        }
    }
    list->Release();
    panel->BindHandlers(panelWindow);
    return panel;
}

void LootSlotPanel::BindHandlers(IUIWindow* panelWindow)
{
    auto* button = new cLootSlotButtonHandler;
    // A new handler starts with a count of 0. This is the panel's own reference, given back in its
    // destructor.
    button->AddRef();
    button->Bind(panelWindow->FindChild(kButtonWindow), kButtonWindow, this);
    mButtonHandlers.push_back(button);
    // In category order, then window order; the lists are complete, so the entries stay put.
    for (const Category& category : kCategories)
    {
        const auto it = mSlots.find(category.mId);
        if (it == mSlots.end())
            continue;
        for (cLootSlot& slot : it->second)
        {
            IUIWindow* window = panelWindow->FindChild(slot.mWindowId);
            auto* handler = new cLootSlotTooltipHandler(window, slot.mWindowId, &slot);
            handler->AddRef();
            mTooltipHandlers.push_back(handler);
            if (window)
                window->SetFlag(2, true);
        }
    }
}

void LootSlotPanel::Bind(IUIWindow* screenWindow) const
{
    if (!screenWindow)
        return;
    mpShownIn = screenWindow;
    IUILayouts* layouts = EditorUINeighbours().mpLayouts;
    for (const auto& [id, slots] : mSlots)
        for (const cLootSlot& slot : slots)
        {
            IUIWindow* window = slot.mWindowId ? screenWindow->FindChild(slot.mWindowId) : nullptr;
            if (!window)
                continue;
            // The empty look first, then what the slot holds.
            IUIWindow* icon = window->FindChild(kIconWindow);
            IUIWindow* count = window->FindChild(kCountWindow);
            IUIWindow* empty = window->FindChild(kEmptyWindow);
            if (icon)
                icon->SetDrawableImage(nullptr);
            ShowUIWindow(count, false);
            ShowUIWindow(window->FindChild(kLockedWindow), slot.mLocked);
            ShowUIWindow(empty, true);
            if (HasKey(slot.mIconKey))
            {
                if (icon && layouts)
                    icon->SetDrawableImage(layouts->LoadUIImage(slot.mIconKey));
                if (count)
                {
                    const std::string text = std::to_string(slot.mCount);
                    count->SetCaption(std::u16string(text.begin(), text.end()));
                    count->SetFlag(1, true);
                }
                ShowUIWindow(empty, false);
            }
            ShowUIWindow(window->FindChild(kHighlightWindow), slot.mHighlighted);
        }
}

void LootSlotPanel::ShowHighlights() const
{
    if (!mpShownIn)
        return;
    for (const auto& [id, slots] : mSlots)
        for (const cLootSlot& slot : slots)
            if (IUIWindow* window = slot.mWindowId ? mpShownIn->FindChild(slot.mWindowId) : nullptr)
                ShowUIWindow(window->FindChild(kHighlightWindow), slot.mHighlighted);
}

void LootSlotPanel::Destroy(LootSlotPanel* panel)
{
    if (!panel)
        return;
    panel->ResetSlots(false);
    delete panel;
}

const std::vector<cLootSlot>& LootSlotPanel::GetSlots(uint32_t categoryId)
{
    // An id without slots gets an empty list added to mSlots, so the returned reference is valid
    // for it too.
    return mSlots[categoryId];
}

void LootSlotPanel::ClearSlot(cLootSlot& slot)
{
    // Only the contents go. Window id, category, index, stacking, lock and highlight belong to the
    // place and stay, as does the stale mark, which Sync resets itself.
    slot.mItems.clear();
    slot.mTemplateAssetId = 0;
    slot.mKind = {};
    slot.mIconKey = {};
    slot.mCount = 0;
}

cLootSlot* LootSlotPanel::FindSlot(uint32_t categoryId, const cLootPartData& part, uint32_t assetId)
{
    (void)assetId;
    const auto it = mSlots.find(categoryId);
    if (it == mSlots.end())
        return nullptr;
    // The first match in slot order wins. A non-stacking slot takes one item, so it matches only
    // while empty; a stacking slot also takes further items of the part it already holds.
    for (cLootSlot& slot : it->second)
        if (slot.mItems.empty() || (slot.mStacking && SameKey(slot.mKind, part.mPartKey)))
            return &slot;
    return nullptr;
}

void LootSlotPanel::Sync(const std::vector<cLootPartRecord>& records, const LootInventory* inventory)
{
    if (!inventory)
        return;
    for (auto& [id, slots] : mSlots)
        for (cLootSlot& slot : slots)
            if (!slot.mItems.empty())
                slot.mStale = true;
    std::vector<uint64_t> pending;
    for (size_t i : CountedRecords(records))
        pending.push_back(records[i].mLootId);

    for (auto& [id, slots] : mSlots)
        for (cLootSlot& slot : slots)
        {
            // Items still present keep their slot and use up one pending entry each. The rest are
            // erased, and k then stays put because the next item moves into its place. With slots
            // holding 5 and 7 and records for 7 and 9, the first slot is emptied, 7 stays where it
            // is, and 9 remains pending.
            for (size_t k = 0; k < slot.mItems.size();)
            {
                const auto found = std::find(pending.begin(), pending.end(), slot.mItems[k]);
                if (found != pending.end())
                {
                    pending.erase(found);
                    slot.mStale = false;
                    ++k;
                }
                else
                    slot.mItems.erase(slot.mItems.begin() + long(k));
            }
            if (slot.mItems.empty())
            {
                ClearSlot(slot);
                slot.mStale = false;
            }
            else
                slot.mCount = int32_t(slot.mItems.size());
        }

    // New items are placed after the clean-up, so that slots just emptied can be filled again.
    for (uint64_t lootId : pending)
    {
        const cLootItem* item = inventory->FindItem(lootId);
        const cLootTemplate* record = inventory->FindItemTemplate(lootId);
        cLootPartData part;
        // An item that cannot be resolved is left out. As no slot holds it, the next Sync tries it
        // again.
        if (!item || !record || !record->mpAsset || !mReader(record->mpAsset, part))
            continue;
        // The item's flair mark outranks the category name of its part. The hash ignores case, so
        // "Weapon" and "weapon" reach the same slots.
        const uint32_t categoryId =
            item->mFlair ? Zo::StdC::FNV1HashString8NoCase("Flair") : Zo::StdC::FNV1HashString8NoCase(part.mCategoryName.c_str());
        cLootSlot* slot = FindSlot(categoryId, part, record->mpAsset->mId);
        if (!slot)
            continue;
        slot->mItems.push_back(lootId);
        ++slot->mCount;
        slot->mTemplateAssetId = record->mpAsset->mId;
        slot->mIconKey = part.mPictureKey;
        slot->mKind = part.mPartKey;
        slot->mStale = false;
    }
    ResetSlots(true);
}

void LootSlotPanel::HighlightSlot(uint32_t windowId)
{
    for (auto& [id, slots] : mSlots)
        for (cLootSlot& slot : slots)
            slot.mHighlighted = slot.mWindowId == windowId;
    ShowHighlights();
}

void LootSlotPanel::HighlightCategory(uint32_t categoryId)
{
    for (auto& [id, slots] : mSlots)
        for (size_t i = 0; i < slots.size(); ++i)
            slots[i].mHighlighted = id == categoryId && i == 0;
    ShowHighlights();
}

cLootSlot* LootSlotPanel::FindHighlighted()
{
    for (auto& [id, slots] : mSlots)
        for (cLootSlot& slot : slots)
            if (slot.mHighlighted)
                return &slot;
    return nullptr;
}

void LootSlotPanel::GetHighlightedItems(std::vector<uint64_t>& out) const
{
    // The last highlighted slot is used here, whereas FindHighlighted returns the first. The
    // output is replaced, or left as it was when nothing is highlighted.
    const cLootSlot* last = nullptr;
    for (const auto& [id, slots] : mSlots)
        for (const cLootSlot& slot : slots)
            if (slot.mHighlighted)
                last = &slot;
    if (last)
        out = last->mItems;
}

void LootSlotPanel::CollectCategoryItems(std::vector<uint64_t>& out)
{
    const cLootSlot* highlighted = FindHighlighted();
    // No row of kCategories has id 0, so without a highlight an empty list is read and nothing is
    // appended. What the output already holds is kept.
    const uint32_t categoryId = highlighted ? highlighted->mCategoryId : 0;
    for (const cLootSlot& slot : mSlots[categoryId])
        out.insert(out.end(), slot.mItems.begin(), slot.mItems.end());
}

void LootSlotPanel::ResetSlots(bool staleOnly)
{
    for (auto& [id, slots] : mSlots)
        for (cLootSlot& slot : slots)
            if (!staleOnly || slot.mStale)
                ClearSlot(slot);
}

bool LootSlotPanel::RefusesCategory(uint64_t templateId) const
{
    (void)templateId;
    return false;
}

void ComputeLootDifference(const std::vector<cLootPartRecord>& a, const std::vector<cLootPartRecord>& b,
                           std::map<uint64_t, cLootDifference>& out)
{
    auto count = [](const std::vector<cLootPartRecord>& records) {
        std::map<uint64_t, cLootDifference> counts;
        for (size_t i : CountedRecords(records))
        {
            cLootDifference& entry = counts[records[i].mLootId];
            // The words come from the first counted record of an id; later ones only raise the
            // count.
            if (entry.mCount == 0)
                std::copy(std::begin(records[i].mWords), std::end(records[i].mWords), entry.mWords);
            ++entry.mCount;
        }
        return counts;
    };
    const std::map<uint64_t, cLootDifference> countsA = count(a);
    // Counts are b minus a: an id found once in a and three times in b gives 2. An id with equal
    // counts stays in the output with 0.
    out = count(b);
    for (const auto& [id, entry] : countsA)
    {
        cLootDifference& result = out[id];
        result.mCount -= entry.mCount;
        // For an id in both lists the words of a win; those of b remain only where a lacks the id.
        std::copy(std::begin(entry.mWords), std::end(entry.mWords), result.mWords);
    }
}
