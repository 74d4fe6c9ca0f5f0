#pragma once
// LootPalettePanel: one loot palette on the editor screen: a view per category, the category
// tab buttons (from the palette's four tab arrays when they agree in length, and from each
// category's own tab control id) and the two sort buttons, which sort every category by
// quality (0x0AEF6A7A) or by item (0x0AEF6AD5). It listens to six windows of its layout and
// never consumes a message. Main thread only.

#include "ui/windows/IUIWindow.h"

#include <cstdint>
#include <vector>

class IEditorPaletteWidgets;
class IUILayout;
class IUILayouts;
class LootPaletteModel;
class LootPaletteView;

class LootPalettePanel final : public IUIWinProc
{
public:
    static constexpr uint32_t kClick = 0x287259F6u;
    static constexpr uint32_t kSortFirst = 0x0AEF6A7Au; // sort mode 0
    static constexpr uint32_t kSortByItem = 0x0AEF6AD5u;
    static constexpr uint32_t kListenedWindows[6] = {0x0AEF6A7Au, 0x0AEF6AD5u, 0x0AEF6BDBu,
                                                     0x0AEF696Fu, 0x0B3D79BCu, 0x0B3D79D1u};
    // The second property list's parallel tab arrays.
    static constexpr uint32_t kTabControls = 0x8FF53C35u;
    static constexpr uint32_t kTabCategories = 0xA7227475u;
    static constexpr uint32_t kTabIcons = 0xCBA60BE7u;
    static constexpr uint32_t kTabNames = 0x070A1327u;
    static constexpr uint32_t kTabMarker = 0x0AF4C2C6u;
    static constexpr uint32_t kTabIcon = 0x0A39DC08u;
    static constexpr uint32_t kTabText = 0x0B6D540Cu;
    static constexpr uint32_t kButtonInterface = 0x8ED27E7Au;
    static constexpr float kFadeSeconds = 0.3f;

    struct sTab
    {
        uint32_t mControlId;
        int32_t mCategory;
    };

    LootPalettePanel(IUILayouts* layouts, IEditorPaletteWidgets* widgets) : mpLayouts(layouts), mpWidgets(widgets) {}
    ~LootPalettePanel();
    LootPalettePanel(const LootPalettePanel&) = delete;
    LootPalettePanel& operator=(const LootPalettePanel&) = delete;

    // Takes the model (one reference) and listens to the layout's six windows.
    void Attach(LootPaletteModel* model, IUILayout* layout);
    void Detach();
    // One view per category of the model, then the tabs.
    void BuildViews(IUIWinProc* tabHandler);
    void SetupCategoryTabs(IUIWinProc* handler);
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;

    const std::vector<sTab>& GetTabs() const { return mTabs; }
    const std::vector<IUIWindow*>& GetButtons() const { return mButtons; }
    const std::vector<LootPaletteView*>& GetViews() const { return mViews; }
    LootPaletteModel* GetModel() const { return mpModel; }

private:
    IUIWindow* FindWindow(uint32_t id) const;
    void AddTab(IUIWindow* window, uint32_t controlId, int32_t category, IUIWinProc* handler);
    void KeepButton(IUIWindow* window, const std::u16string* tooltip);
    void ClearViews();

    IUILayouts* mpLayouts;
    IEditorPaletteWidgets* mpWidgets;
    IUILayout* mpLayout = nullptr;
    LootPaletteModel* mpModel = nullptr;
    std::vector<sTab> mTabs;
    std::vector<IUIWindow*> mButtons;
    std::vector<IUIWindow*> mListened;
    std::vector<LootPaletteView*> mViews;
};
