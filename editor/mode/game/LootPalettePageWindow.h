#pragma once
// LootPalettePageWindow: lays out one loot palette page: one slot layout per grid slot, at the
// slot's position, shown only for the empty slots (the items draw themselves over the filled
// ones). Its window is as tall as the page's rows. Main thread only.

#include <cstdint>
#include <vector>

class IUILayout;
class IUILayouts;
class IUIWindow;
class LootPaletteModel;
class LootPalettePage;

class LootPalettePageWindow
{
public:
    static constexpr const char* kAllocationTag = "OV_Editor";
    static constexpr uint32_t kLayoutType = 0x0510A95Bu;
    static constexpr uint32_t kLayoutGroup = 0x40464100u;
    static constexpr uint32_t kLayerWindow = 0x05B598FAu;
    static constexpr uint32_t kSlotFrame = 0x0AF8B1CAu;
    static constexpr uint32_t kSlotHidden1 = 0x0AF8ADB7u;
    static constexpr uint32_t kSlotHidden2 = 0x0AF8DEC0u;

    explicit LootPalettePageWindow(IUILayouts* layouts, IUIWindow* window = nullptr)
        : mpLayouts(layouts), mpWindow(window)
    {
    }
    ~LootPalettePageWindow();
    LootPalettePageWindow(const LootPalettePageWindow&) = delete;
    LootPalettePageWindow& operator=(const LootPalettePageWindow&) = delete;

    // Lays out the page's slots in the parent window; false when the page names no slot layout.
    bool SetPage(LootPalettePage* page, IUIWindow* parent, LootPaletteModel* model, int32_t pageIndex,
                 bool fixedOrder);
    // Unloads and releases every slot layout.
    void Clear();
    // The window keeps its left, top and right; its bottom becomes rows x row height.
    void Layout();

    LootPalettePage* GetPage() const { return mpPage; }
    int32_t GetPageIndex() const { return mPageIndex; }
    const std::vector<IUILayout*>& GetSlotLayouts() const { return mSlots; }

private:
    IUILayouts* mpLayouts;
    IUIWindow* mpWindow;
    LootPalettePage* mpPage = nullptr;
    int32_t mPageIndex = -1;
    bool mFixedOrder = false;
    std::vector<IUILayout*> mSlots;
};
