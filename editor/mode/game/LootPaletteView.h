#pragma once
// LootPaletteView: the pages of one loot palette category: one page window per page, laid out
// in the content window, the first one shown and current, and the page navigation shown only
// when there is more than one page or the category asks for it. Main thread only.

#include <cstdint>
#include <vector>

class IUILayouts;
class IUIWindow;
class LootPaletteCategory;
class LootPaletteModel;
class LootPalettePageWindow;

class LootPaletteView
{
public:
    static constexpr const char* kAllocationTag = "OV_Editor";

    struct sPageEntry
    {
        LootPalettePageWindow* mpWindow = nullptr;
        bool mEnabled = true;
        bool mVisible = true;
        bool mFrozen = false;
    };

    explicit LootPaletteView(IUILayouts* layouts) : mpLayouts(layouts) {}
    ~LootPaletteView();
    LootPaletteView(const LootPaletteView&) = delete;
    LootPaletteView& operator=(const LootPaletteView&) = delete;

    // The windows the view draws in: the content window of the page windows (its parent when
    // null) and the page navigation.
    void Setup(IUIWindow* content, IUIWindow* parent, IUIWindow* navigation);
    // Builds one page window per page of the category; the old ones go first.
    void SetCategory(LootPaletteCategory* category, LootPaletteModel* model);
    void ClearPages();

    LootPaletteCategory* GetCategory() const { return mpCategory; }
    const std::vector<sPageEntry>& GetPages() const { return mPages; }
    int32_t GetCurrentPage() const { return mCurrentPage; }

private:
    IUILayouts* mpLayouts;
    IUIWindow* mpContent = nullptr;
    IUIWindow* mpParent = nullptr;
    IUIWindow* mpNavigation = nullptr;
    LootPaletteCategory* mpCategory = nullptr;
    LootPaletteModel* mpModel = nullptr;
    std::vector<sPageEntry> mPages;
    int32_t mCurrentPage = -1;
};
