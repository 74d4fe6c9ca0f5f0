#pragma once
// cPalettePanel: one palette shown in an editor screen: a strip of category buttons (paged by
// previous and next buttons when they do not all fit), one layout page view per palette page
// of which one is shown at a time, two colour pickers for paint palettes, and a sub-palette
// selector with nested panels of its own. Clicks become category and page changes; a page
// change is told with kMsgPalettePageChanged (the panel, the new and the old index). Picking a
// paint item or a colour updates the paint selection and the pickers.
// Reference counted (count starts at 0); main thread only.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "graphics/world/IDisplayModel.h"
#include "ui/windows/IUIWindow.h"

#include <cstdint>
#include <vector>

class IUILayout;
class IUIColourPicker;
class IUIPageTabController;
class IUISubPaletteSelector;
class IWindowControl;
class cPalette;
class cPaletteLayoutPage;
class cPaletteItemRecord;
class cPalettePanelContext;
class cPropertyList;
class cSwatchItem;
class IDisplayModel;

inline constexpr uint32_t kMsgPalettePageChanged = 0x08292E7Fu;

class cPalettePanel : public Zo::Messaging::IHandler, public IUIWinProc
{
public:
    static constexpr uint32_t kCastWinProc = 0xEE3F516Eu;
    static constexpr uint32_t kCastObject = 0x2F009DD0u;
    static constexpr uint32_t kCastPanel = 0x72DEED41u;
    static constexpr uint32_t kLayoutType = 0x0510A95Bu;
    static constexpr uint32_t kLayoutGroup = 0x40464100u;
    static constexpr uint32_t kLayerWindow = 0x05B598FAu;
    static constexpr uint32_t kRoot = 0x52DF67AFu;
    static constexpr uint32_t kPageTabs = 0x92DF6FD8u;
    static constexpr uint32_t kStripArea = 0x05D122C0u;
    static constexpr uint32_t kHeader = 0x05D3F56Bu;
    static constexpr uint32_t kContent = 0x05D1754Bu;
    static constexpr uint32_t kFrame = 0x05D17546u;
    static constexpr uint32_t kPickerWindow1 = 0x3304221Bu;
    static constexpr uint32_t kPickerWindow2 = 0x3304221Cu;
    // The preview creature of a paint palette: its window, the model it shows and the camera
    // set-up it is framed with.
    static constexpr uint32_t kPreviewWindow = 0x530C27BCu;
    static constexpr uint32_t kPreviewModelInstance = 0xEF4519FFu;
    static constexpr uint32_t kPreviewModelType = 0x00B1B104u;
    static constexpr uint32_t kPreviewModelGroup = 0x40606000u;
    static constexpr uint32_t kPreviewCameraSetup = 0x2D03CED2u;
    // How the preview creature's model is painted: drawn in its colour, by its colour kind,
    // the kind of a model the palette's paint paints.
    static constexpr uint32_t kPreviewPaintFlags = IDisplayModel::kFlagColour | IDisplayModel::kFlagColourByKind;
    static constexpr uint8_t kPreviewPainterSetting = IDisplayModel::kColourKindPaint;
    static constexpr uint32_t kDefaultPickerLayout = 0x2AB48ADDu;
    static constexpr uint32_t kSubPaletteWindow = 0x1357F0C2u;
    static constexpr uint32_t kExtraWindow = 0x065BADEFu;
    static constexpr uint32_t kStripLayout = 0x9EC201C3u;
    static constexpr uint32_t kStripRoot = 0x05D29758u;
    static constexpr uint32_t kButtonRow = 0x05D1AD4Au;
    static constexpr uint32_t kButtonWindow = 0x05DFFA47u;
    static constexpr uint32_t kPreviousButton = 0x05D1AD44u;
    static constexpr uint32_t kNextButton = 0x05D1AD3Fu;
    static constexpr uint32_t kClick = 0x287259F6u;
    static constexpr uint32_t kCategorySound = 0x38EB66F8u;
    static constexpr uint32_t kPageSound = 0xEAF824A0u;
    static constexpr uint32_t kMsgItemActivated = 0xB2E18705u;
    static constexpr uint32_t kPaintGroup = 0x406A0200u;
    static constexpr uint32_t kKindTwoColourPaint = 0xBD110A25u;
    static constexpr uint32_t kKindColourListPaint = 0xDEE3D8A8u;
    static constexpr uint32_t kPropertyColourA = 0x921A7B98u;
    static constexpr uint32_t kPropertyColourB = 0x921A7B99u;
    static constexpr uint32_t kPropertyColourList = 0xB0E066A8u;
    static constexpr uint32_t kPropertyPicker1Weight = 0x025E49BBu;
    static constexpr uint32_t kPropertyPicker2Weight = 0x0265FB07u;
    static constexpr uint32_t kButtonSelected = 4;

    struct sPageEntry
    {
        cPaletteLayoutPage* mpView = nullptr;
        bool mEnabled = true;
        bool mShown = true;
        bool mFrozen = false;
    };

    cPalettePanel() = default;
    cPalettePanel(const cPalettePanel&) = delete;
    cPalettePanel& operator=(const cPalettePanel&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    virtual void* Cast(uint32_t id);
    uint32_t GetQueryA() const { return 0; }
    uint32_t GetQueryB() const { return 0x81; }
    // Always false: the message goes on to the other handlers.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;

    virtual void Init(cPalette* palette, IUIWindow* parent, cPalettePanelContext* context);
    virtual void Update(float elapsed);
    virtual void SetPalette(cPalette* palette, cPalettePanelContext* context);
    virtual void Shutdown();

    void SetVisible(bool visible);
    void SelectCategory(uint32_t category);
    bool SelectPage(int32_t index);
    bool CyclePage(int32_t step);
    void SetPageEnabled(int32_t index, bool enabled);
    void SetPageShown(int32_t index, bool show);
    cPaletteLayoutPage* GetPageView(int32_t index) const;
    int32_t GetPageViewCount() const { return int32_t(mPages.size()); }
    void ShowExtra(bool show);
    void SetButtonPage(int32_t page);
    void LayoutCategoryButtons();
    void LayoutContent();
    float PanelTop() const;

    // The paint state, answered by the innermost panel.
    uint32_t GetPageValue() const;
    uint32_t GetPageValueFallback() const;
    bool GetColour1FollowsPaint() const;
    void GetPaintSelection(uint32_t& paintId, float colour1[3], float colour2[3]) const;
    void SetPaintSelection(uint32_t paintId, const float colour1[3], const float colour2[3]);
    // The item picked last (the paint id's) in a cell of the innermost panel's palette pages;
    // null before a pick.
    cPaletteItemRecord* GetPickedItem() const;
    void ApplyPaint();
    // The preview creature's swatch; null without a preview window or swatch manager.
    cSwatchItem* GetPreviewSwatch() const { return mpPreview; }
    // Paints the preview creature's model (when it has one) in the paint and its two colours;
    // a model the swatch shows later is painted by the next Update.
    void PaintPreview();

    static IWindowControl* GetButtonOf(IUIWindow* const* window);
    // A colour of three channels in [0, 1] as 0xRRGGBB (each channel rounded), as the log names it.
    static uint32_t PackedRgb(const float colour[3]);

    int32_t GetSelectedIndex() const { return mSelected; }
    uint32_t GetCurrentCategory() const { return mCurrentCategory; }
    int32_t GetButtonsPerPage() const { return mButtonsPerPage; }
    int32_t GetButtonPage() const { return mButtonPage; }
    const std::vector<IUIWindow*>& GetCategoryButtons() const { return mButtons; }
    const std::vector<sPageEntry>& GetPageEntries() const { return mPages; }
    IUIWindow* GetWindow(uint32_t id) const;
    cPalette* GetPalette() const { return mpPalette; }
    cPalettePanelContext* GetContext() const { return mpContext; }
    IUIColourPicker* GetPicker(int32_t which) const { return which == 1 ? mpPicker1 : mpPicker2; }
    IUISubPaletteSelector* GetSubPaletteSelector() const { return mpSubPalettes; }
    uint32_t mCategoryFilter = 0;

protected:
    ~cPalettePanel() override;

    const cPalettePanel& Innermost() const;
    cPalettePanel& Innermost();

private:
    void ClearPages();
    void BuildCategoryStrip();
    void OnPageChanged(int32_t oldIndex, int32_t newIndex);
    int32_t ButtonIndexOf(uint32_t category) const;
    bool PageTabsShown() const;
    cPropertyList* PaintList() const;
    void OnColourPicked(Zo::Messaging::IMessageRC* message);
    void OnItemActivated(Zo::Messaging::IMessageRC* message);
    void ReleaseWindows();

    int32_t mRefCount = 0;
    IUILayout* mpLayout = nullptr;
    IUILayout* mpStripLayout = nullptr;
    IUIWindow* mpRoot = nullptr;
    IUIWindow* mpPageTabs = nullptr;
    IUIWindow* mpStripArea = nullptr;
    IUIWindow* mpHeader = nullptr;
    IUIWindow* mpContent = nullptr;
    IUIWindow* mpFrame = nullptr;
    IUIWindow* mpButtonRow = nullptr;
    IUIColourPicker* mpPicker1 = nullptr;
    IUIColourPicker* mpPicker2 = nullptr;
    float mPickerArea1[4] = {0, 0, 0, 0};
    float mPickerArea2[4] = {0, 0, 0, 0};
    float mPickerAreaBoth[4] = {0, 0, 0, 0};
    cPalette* mpPalette = nullptr;
    IUIPageTabController* mpPageTabController = nullptr;
    std::vector<IUIWindow*> mButtons;
    std::vector<sPageEntry> mPages;
    IUISubPaletteSelector* mpSubPalettes = nullptr;
    cSwatchItem* mpPreview = nullptr; // held, and registered with the swatch manager
    IDisplayModel* mpPaintedPreview = nullptr; // the preview's model last painted, one use held
    int32_t mSelected = 0;
    int32_t mButtonPage = 0;
    uint32_t mCurrentCategory = 0;
    int32_t mButtonsPerPage = 6;
    bool mbRegistered = false;
    bool mbArrowsWired = false;
    uint32_t mPaintId = 0;
    float mColour1[3] = {1, 1, 1};
    float mColour2[3] = {1, 1, 1};
    bool mColour1FollowsPaint = true;
    bool mColour2FollowsPaint = true;
    cPalettePanelContext* mpContext = nullptr;
};
