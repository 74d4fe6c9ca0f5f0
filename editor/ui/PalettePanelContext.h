#pragma once
// cPalettePanelContext: what the editor mode hands its palettes, and the palettes hand on to
// every panel, page view, cell, swatch and item procedure: the budget, the model painter, the
// player's item record, the currency character, the camera set-up override, the scale pair
// (-1 in the second: not set) and whether the items are enabled. Reference counted; the
// setters take the new reference before they release the old one.

#include "Core/AxlKernel/memory/IRefCount.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class cEditorBudget;
class ItemStatusRecord;

class cPalettePanelContext
{
public:
    cPalettePanelContext() = default;
    cPalettePanelContext(const cPalettePanelContext&) = delete;
    cPalettePanelContext& operator=(const cPalettePanelContext&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    void SetBudget(cEditorBudget* budget);
    void SetModelPainter(Zo::COM::IRefCount* painter);
    void SetItemStatus(ItemStatusRecord* record);
    cEditorBudget* GetBudget() const { return mpBudget; }
    Zo::COM::IRefCount* GetModelPainter() const { return mpModelPainter; }
    ItemStatusRecord* GetItemStatus() const { return mpItemStatus; }

    char16_t mCurrency = 0;
    uint32_t mCameraSetupId = 0;
    uint32_t mValue7 = 0;
    float mScale[2] = {-1.0f, -1.0f};
    int32_t mValue9 = -1;
    uint8_t mItemsEnabled = 1;

    // The page's entry set: the entries marked new, or the swatch-detail entries now active.
    bool HasEntry(const Zo::ResourceKey& key) const
    {
        return std::find(mEntrySet.begin(), mEntrySet.end(), key) != mEntrySet.end();
    }
    void AddEntry(const Zo::ResourceKey& key)
    {
        if (!HasEntry(key))
            mEntrySet.push_back(key);
    }
    void RemoveEntry(const Zo::ResourceKey& key) { std::erase(mEntrySet, key); }
    std::vector<Zo::ResourceKey> mEntrySet;
    // The page's checks of its entries (null: nothing restricted, everything taken).
    class IPaletteEntryChecks* mpEntryChecks = nullptr;

protected:
    ~cPalettePanelContext();

private:
    int32_t mRefCount = 0;
    cEditorBudget* mpBudget = nullptr;
    Zo::COM::IRefCount* mpModelPainter = nullptr;
    ItemStatusRecord* mpItemStatus = nullptr;
};
