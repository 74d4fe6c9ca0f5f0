#pragma once
// cPalette: the catalogue an editor panel shows: a named collection of pages of items, kept
// sorted by page order, the categories of its pages in the editor catalogue's order, and its
// sub-palettes sorted by their own order; its settings come from the palette's property list.
// Reference counted.

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/kernel/LocalizedAssetString.h"

#include <cstdint>
#include <functional>
#include <vector>

class cPaletteCategory;
class cPalettePage;

class cPalette
{
public:
    // The group of a palette key whose group is 0.
    static constexpr uint32_t kDefaultGroup = 0x406B0100u;
    static constexpr uint32_t kNoPageValue = 0xFFFFFFFFu;

    cPalette() = default;
    cPalette(const cPalette&) = delete;
    cPalette& operator=(const cPalette&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    int32_t GetRefCount() const { return mRefCount; }

    // Reads the settings from the palette's list (group 0 stands for kDefaultGroup); false when
    // there is no such list.
    virtual bool ReadProperties(const Zo::ResourceKey& key);
    // The page loader belongs to the editor mode's palettes.
    virtual bool LoadPages() { return false; }

    cPalettePage* GetPage(int32_t index) const;
    int32_t GetPageCount() const { return int32_t(mPages.size()); }
    int32_t CountPagesOfCategory(uint32_t category) const;
    cPalette* GetSubPalette(int32_t index) const;
    int32_t GetSubPaletteCount() const { return int32_t(mSubPalettes.size()); }
    bool HasSubPalette(const cPalette* palette) const;
    // Depth first over the sub-palettes in order, each tested before its own sub-palettes.
    cPalette* FindSubPalette(uint32_t instance) const;
    // Inserts the sub-palette (one reference) after every one of the same or lower order.
    void AddSubPalette(cPalette* sub);
    // Inserts the page (one reference) after every one of the same or lower order, lists its
    // category in catalogue order, and gives the page its value, which it returns.
    uint32_t AddPage(cPalettePage* page);
    // Every page's item step, then releases the pages and sub-palettes and forgets the
    // categories.
    void Clear();

    const std::vector<uint32_t>& GetCategories() const { return mCategories; }

    // The category objects of a palette model, kept sorted by order (one reference each).
    const std::vector<cPaletteCategory*>& GetCategoryObjects() const { return mCategoryObjects; }
    // The first category with the id: each top-level category, then its descendants, in order.
    cPaletteCategory* FindCategory(uint32_t id) const;
    // Inserts before the first category of greater order (unsigned), or appends.
    void InsertCategory(cPaletteCategory* category);
    // Files a category of a category definition: its parent (the definition's property
    // 0xB35D7835, when it names one) is found or made and inserted, the category found or made
    // with the key (inserted only without a parent), and made the parent's child when it is
    // not yet. make answers a new category of the key (one reference). Answers the category.
    cPaletteCategory* FileCategory(const Zo::ResourceKey& key,
                                   const std::function<cPaletteCategory*(const Zo::ResourceKey&)>& make);
    // Releases the pages of every category.
    void ReleaseItems();
    // Clears every category's changed flag.
    void ClearChanged();
    // The index of the shown category (-1 none).
    int32_t mCurrentCategory = -1;

    uint32_t mPanelLayoutId = 0x89845152u;
    uint32_t mOrder = 0;
    bool mHasColourPickers = false;
    bool mExtraFlag1 = false;
    uint32_t mPageValue = kNoPageValue;
    uint32_t mPageValueFallback = kNoPageValue;
    bool mTabTooltip = true;
    cLocalizedAssetString mName;
    bool mAlwaysShowPageTabs = false;
    Zo::ResourceKey mKey;
    uint32_t mExtraId1 = 0;
    uint32_t mExtraId2 = 0;
    Zo::ResourceKey mTabImageKey;
    // The state images of a generated tab (inside the palette's property list; not counted).
    const Zo::ResourceKey* mpTabImageList = nullptr;
    uint32_t mTabImageCount = 0;
    bool mIsSubPalette = false;
    uint32_t mColourPickerLayoutId = 0;
    uint32_t mTabControlId = 0;
    bool mRefreshNeeded = false;

protected:
    virtual ~cPalette();
    // The list the settings were last read from (null before), for a model's own values.
    const class cPropertyList* GetSettingsList() const { return mpList; }

private:
    int32_t mRefCount = 0;
    std::vector<cPalettePage*> mPages;
    std::vector<uint32_t> mCategories;
    std::vector<cPalette*> mSubPalettes;
    std::vector<cPaletteCategory*> mCategoryObjects;
    // Held while the tab image list points into it.
    class cPropertyList* mpList = nullptr;
};
