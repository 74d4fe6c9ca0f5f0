#pragma once
// cPaletteItemRollover: the small panel shown beside a palette swatch while the pointer rests
// on it (layout "EditorPaletteItemRollover"): the item's name, an optional icon, its price with
// the currency mark, the owned mark and, when the budget refuses the item, the reason in a
// line of the reason's colour. The swatch manager owns two; palette swatch items fill, show and
// hide the first. Reference counted (tag "OV_Editor"); main thread only.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class IUILayout;
class IUIWindow;
class cEditorBudget;
class cPaletteItemRecord;
class cPalettePanelContext;

class cPaletteItemRollover
{
public:
    static constexpr const char* kLayoutName = "EditorPaletteItemRollover";
    static constexpr uint32_t kLayoutType = 0x0510A95Bu;
    static constexpr uint32_t kLayoutGroup = 0x40464100u;
    static constexpr uint32_t kLayerWindow = 0x05B598FAu;
    static constexpr uint32_t kRoot = 0x05011AD2u;
    static constexpr uint32_t kCurrencyMark = 0x125F2C4Fu;
    static constexpr uint32_t kRefusedPriceMark = 0x325F2C75u;
    static constexpr uint32_t kOwnedMark = 0xB33C8204u;
    static constexpr uint32_t kPriceText = 0x023288A3u;
    static constexpr uint32_t kBackground = 0x04C01A78u;
    static constexpr uint32_t kNameText = 0x70524F6Bu;
    static constexpr uint32_t kItemIcon = 0x0666B472u;
    static constexpr uint32_t kBody = 0x05C89991u;
    static constexpr uint32_t kReasonPanel = 0x064A8A83u;
    static constexpr uint32_t kReasonIcon = 0x064A7E23u;
    static constexpr uint32_t kReasonGlyph = 0x0685D26Au;
    static constexpr uint32_t kReasonText = 0x0440B6B8u;
    static constexpr uint32_t kPropertyPrice = 0x02166464u;
    static constexpr uint32_t kPropertyName = 0x8F6FC401u;
    static constexpr uint32_t kPropertyIcon = 0x0666B54Eu;
    static constexpr uint32_t kRed = 0xFFFF0000u;
    static constexpr float kMinimumWidth = 180.0f;

    cPaletteItemRollover() = default;
    cPaletteItemRollover(const cPaletteItemRollover&) = delete;
    cPaletteItemRollover& operator=(const cPaletteItemRollover&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    bool Load();
    void Unload();
    void Hide();
    bool IsVisible() const { return mVisible; }
    bool IsLoaded() const { return !mNotLoaded; }
    void SetLayer(int32_t layer);
    void Fill(cPaletteItemRecord* record, cPalettePanelContext* context, bool withStateCheck);
    void FillFromItem(const Zo::ResourceKey& itemKey, cEditorBudget* budget, char16_t currency, bool owned,
                      bool withStateCheck);
    // Places the panel at the point with the offsets, kept inside the main window.
    void ShowNear(float x, float y, float offsetX, float offsetY);

    IUIWindow* GetWindow(uint32_t id) const;

private:
    ~cPaletteItemRollover();

    int32_t mRefCount = 0;
    IUILayout* mpLayout = nullptr;
    bool mVisible = false;
    IUIWindow* mpRoot = nullptr;
    IUIWindow* mpCurrencyMark = nullptr;
    IUIWindow* mpRefusedPriceMark = nullptr;
    IUIWindow* mpOwnedMark = nullptr;
    IUIWindow* mpPriceText = nullptr;
    IUIWindow* mpBackground = nullptr;
    IUIWindow* mpNameText = nullptr;
    IUIWindow* mpItemIcon = nullptr;
    IUIWindow* mpBody = nullptr;
    IUIWindow* mpReasonPanel = nullptr;
    IUIWindow* mpReasonIcon = nullptr;
    IUIWindow* mpReasonGlyph = nullptr;
    IUIWindow* mpReasonText = nullptr;
    cPalettePanelContext* mpContext = nullptr;
    bool mNotLoaded = true;
    float mExtraHeight = 0.0f;
    float mExtraWidth = 0.0f;
};
