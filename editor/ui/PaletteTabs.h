#pragma once
// cPaletteTabs: the palettes of a palette book, one palette panel each, chosen by a row of tab
// buttons of which nine show at a time; two arrow buttons page through the row, wrapping
// around. The selected tab is framed by a marker and two line pieces. Selecting a tab shows its
// panel, plays the tab sound, sets two sound parameters and sends kMsgPaletteTabSelected; a
// tab click also sends kMsgPaletteTabClicked. The editor mode's subclass overrides the panel
// and tab factories. Reference counted (count starts at 0); main thread only.

#include "ui/windows/IUIWindow.h"

#include <cstdint>
#include <utility>
#include <vector>

class IPaletteBook;
class IUILayout;
class IWindowControl;
class cPalette;
class cPalettePanel;
class cPalettePanelContext;

inline constexpr uint32_t kMsgPaletteTabSelected = 0x044EF2B8u;
inline constexpr uint32_t kMsgPaletteTabClicked = 0x0B63D973u;

class cPaletteTabs : public IUIWinProc
{
public:
    static constexpr uint32_t kCastWinProc = 0xEE3F516Eu;
    static constexpr uint32_t kCastObject = 0x2F009DD0u;
    static constexpr uint32_t kCastTabs = 0x52DEED23u;
    static constexpr uint32_t kLayoutType = 0x0510A95Bu;
    static constexpr uint32_t kLayoutGroup = 0x40464100u;
    static constexpr uint32_t kLayerWindow = 0x05B598FAu;
    static constexpr uint32_t kButtonArea = 0x72DF4CEEu;
    static constexpr uint32_t kLineLeft = 0xBA83C461u;
    static constexpr uint32_t kLineRight = 0x90D4AADCu;
    static constexpr uint32_t kLineFull = 0x05AEFF7Fu;
    static constexpr uint32_t kMarker = 0x49AFE6A1u;
    static constexpr uint32_t kPanelParent = 0x93019DBCu;
    static constexpr uint32_t kTopWindow = 0xFFFFFFFFu;
    static constexpr uint32_t kPreviousArrow = 0x05AEC4B8u;
    static constexpr uint32_t kNextArrow = 0x05AEC4B9u;
    static constexpr uint32_t kNewMarker = 0x0AF4C2C6u;
    static constexpr uint32_t kClick = 0x287259F6u;
    static constexpr uint32_t kTabSound = 0x38EB66F8u;
    static constexpr uint32_t kTabSoundId = 0x1D6253C0u;
    static constexpr uint32_t kTabSoundParameter = 0x3597E2DAu;
    static constexpr uint32_t kTabAudioProperty = 0x6CA71431u;
    static constexpr uint32_t kSelectedState = 4;
    static constexpr int32_t kTabsPerGroup = 9;

    cPaletteTabs() = default;
    cPaletteTabs(const cPaletteTabs&) = delete;
    cPaletteTabs& operator=(const cPaletteTabs&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    virtual void* Cast(uint32_t id);
    uint32_t GetQueryA() const { return 0; }
    uint32_t GetQueryB() const { return 129; }
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;

    // The procedure (null: none) is added to every tab found in the layout.
    virtual void Init(IPaletteBook* book, IUIWindow* parent, cPalettePanelContext* context, IUIWinProc* procedure);
    virtual void Shutdown();
    virtual void UpdateSelectedPanel(float elapsed);
    virtual cPalettePanel* CreatePanel();
    virtual void BuildPanels(IUIWinProc* procedure);
    virtual void BuildTabs(IUIWinProc* procedure);

    // Nothing for a negative index; the panel count for one at or past it; else the index.
    int32_t SelectTab(int32_t index);
    bool SelectByControlId(uint32_t id);
    void SetTabPage(int32_t page);
    void UpdateTabPage();
    void LayoutTabs();
    void ClearTabSelection();

    cPalettePanel* GetPanel(int32_t index) const;
    int32_t GetSelectedIndex() const;
    int32_t GetTabPage() const { return mTabPage; }
    const std::vector<IUIWindow*>& GetTabs() const { return mTabs; }
    // The book of Init (null before it and after Shutdown).
    IPaletteBook* GetBook() const { return mpBook; }
    const std::vector<std::pair<uint32_t, int32_t>>& GetTabIds() const { return mTabIds; }
    bool HasGeneratedTabs() const { return mGeneratedTabs != 0; }
    // The layout's tab button area (null without a layout or without the area).
    IUIWindow* GetButtonArea() const { return mpButtonArea; }
    // The layout's top window, holding the panels and the tab row (null without a layout).
    IUIWindow* GetTopWindow() const { return mpTopWindow; }

    // Forwarded to the selected panel.
    bool GetExtraFlag1() const;
    uint32_t GetPageValue() const;
    uint32_t GetPageValueFallback() const;
    void SetPaintSelection(uint32_t paintId, const float colour1[3], const float colour2[3]);
    void GetPaintSelection(uint32_t& paintId, float colour1[3], float colour2[3]) const;

    uint8_t mShowNewMarker = 1;

protected:
    virtual ~cPaletteTabs();

private:
    IWindowControl* StateOf(int32_t index) const;
    IUIWindow* TabOfSelected() const;
    void AddTab(IUIWindow* tab, cPalette* palette);
    void SendMessageNow(uint32_t id, uint32_t slot0, uint32_t slot2, bool withSlot2);

    int32_t mRefCount = 0;
    IUILayout* mpLayout = nullptr;
    IUIWindow* mpButtonArea = nullptr;
    IUIWindow* mpLineLeft = nullptr;
    IUIWindow* mpLineRight = nullptr;
    IUIWindow* mpLineFull = nullptr;
    IUIWindow* mpMarker = nullptr;
    IUIWindow* mpPanelParent = nullptr;
    IUIWindow* mpTopWindow = nullptr;
    IPaletteBook* mpBook = nullptr;
    cPalettePanelContext* mpContext = nullptr;
    std::vector<cPalettePanel*> mPanels;
    std::vector<IUIWindow*> mTabs;
    std::vector<std::pair<uint32_t, int32_t>> mTabIds;
    int32_t mTabPage = 0;
    cPalettePanel* mpSelected = nullptr;
    uint8_t mGeneratedTabs = 0;
};
