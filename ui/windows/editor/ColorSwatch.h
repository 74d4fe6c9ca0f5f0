#pragma once
// One colour swatch of a paint screen's swatch row, also used for the cells of the grid that
// a swatch opens. A swatch shows its current colour in its fill image, grows under the mouse,
// flashes its overlay when pressed and, after a long press or a double click, opens a popup
// grid of N x N shades of its base colour. Clicking a row swatch picks it; clicking a cell
// sends the cell flying back onto its swatch, which takes the cell's colour and is picked.
//
// Grid cell (i, j), column i and row j: a grey base gives the grey level (N i + j) / (N N - 1);
// otherwise the base's hue (HSL, of the channels as bytes) with saturation (Ss (i + 1) / N)^Es
// and value (Sv (1 - j / N))^Ev, converted from HSV.
//
// Main thread only.

#include "ui/controls/framework/WinProcBase.h"

#include "Core/AxlKernel/time/Stopwatch.h"
#include "ui/controls/framework/WinRect.h"

#include <cstdint>
#include <vector>

class cPropertyList;

namespace OV::Editor {

class cColorSwatchRow;

class cColorSwatch final : public Zo::AxlWin::WinProcBase
{
public:
    static constexpr uint32_t kCast = 0x03B26CA5u;
    static constexpr uint32_t kImageType = 0x2F7D0004u;
    static constexpr uint32_t kLayerGeneric = 0x05B598FAu;
    static constexpr uint32_t kOpenAudioEvent = 0xA9E589E1u;
    static constexpr int32_t kUILayerPopup = 2;
    static constexpr uint32_t kTooltipStringId = 0x05BF125Fu;

    // Tuning properties and their defaults.
    static constexpr uint32_t kPropDoubleClick = 0x041C3428u;  // int32, 400 ms
    static constexpr uint32_t kPropGridSize = 0xD29675EBu;     // int32, 5
    static constexpr uint32_t kPropHoverTime = 0xD29675E6u;    // 0.25 s
    static constexpr uint32_t kPropPressTime = 0xD29675E7u;    // 0.25 s
    static constexpr uint32_t kPropHighlightTime = 0xD297BFC6u; // 0.25 s
    static constexpr uint32_t kPropGrowth = 0xD29675E8u;       // 3
    static constexpr uint32_t kPropFlySpeed = 0xD29675EFu;     // 12
    static constexpr uint32_t kPropGap = 0x04120847u;          // 0.1
    static constexpr uint32_t kPropPopupSize = 0xD29675EAu;    // 0
    static constexpr uint32_t kPropValueScale = 0x92FA6B4Bu;
    static constexpr uint32_t kPropValueExponent = 0xD29675EEu;
    static constexpr uint32_t kPropSaturationScale = 0xB2FA6D7Bu;
    static constexpr uint32_t kPropSaturationExponent = 0xD29675EDu;
    static constexpr uint32_t kPropExpandable = 0x055AA173u;   // true
    static constexpr uint32_t kPropImageGroup = 0xD29675E0u;
    static constexpr uint32_t kPropImages[4] = {0xD29675E1u, 0xD29675E2u, 0xD29675E3u, 0xD29675E5u};
    static constexpr uint32_t kPropPopupImage = 0xD29675E4u;
    static constexpr uint32_t kPropCustomImages[4] = {0x05ADCD71u, 0x05ADCD72u, 0x05ADCD73u, 0x05ADCD6Fu};

    struct sTuning
    {
        int32_t mDoubleClickMs = 400;
        int32_t mGridSize = 5;
        float mHoverTime = 0.25f;
        float mPressTime = 0.25f;
        float mHighlightTime = 0.25f;
        float mGrowth = 3.0f;
        float mFlySpeed = 12.0f;
        float mGap = 0.1f;
        float mPopupSize = 0.0f;
        float mValueScale = 1.0f, mValueExponent = 1.0f;
        float mSaturationScale = 1.0f, mSaturationExponent = 1.0f;
        bool mExpandable = true;
    };
    static sTuning ReadTuning(const cPropertyList* properties);
    // The grid colour of cell (i, j) of an N x N grid over the base colour.
    static void GridColour(const float base[3], int32_t i, int32_t j, const sTuning& tuning, float out[3]);
    // 0xFFRRGGBB: each channel clamped to 0..1, times 255, rounded.
    static uint32_t PackColour(const float colour[3]);

    cColorSwatch() = default;
    ~cColorSwatch() override;

    void* AsInterface(uint32_t id) override;
    int32_t GetPriority() override { return 0; }
    uint32_t GetEventMask() override { return 0x41; }
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;

    // The host is the row (a row swatch) or the parent swatch (a grid cell); custom marks the
    // row's last swatch, which never opens a grid.
    void Init(cPropertyList* properties, const float base[3], const Zo::AxlWin::WinRect& area,
              Zo::AxlWin::IWindow* parent, cColorSwatchRow* row, cColorSwatch* parentSwatch, bool custom = false);
    void SetArea(const Zo::AxlWin::WinRect& area, bool storeAsRest);
    void SetColor(const float colour[3]);
    // A tooltip on the swatch window: the editor string table's text of the id, with a
    // placeholder when the table has none.
    void AttachTooltip(uint32_t stringId);
    void Update(float milliseconds, bool selected);
    void Collapse();
    void Pick();
    void FlyToParent();
    void TakeColourFrom(const cColorSwatch& cell);
    void Dispose();

    void SetFollowsColour(bool follows) { mFollowsColour = follows; }
    void SetRowIndex(int32_t index) { mRowIndex = index; }
    int32_t GetRowIndex() const { return mRowIndex; }
    int32_t GetCellIndex() const { return mCellIndex; }
    bool IsCustom() const { return mCustom; }
    bool IsExpanded() const { return mExpanded; }
    bool IsFlying() const { return mFlying; }
    bool IsActive() const { return mActive; }
    float GetHoverTime() const { return mHoverClock; }
    const float* GetCurrentColour() const { return mCurrent; }
    const float* GetBaseColour() const { return mBase; }
    Zo::AxlWin::IWindow* GetWindow() const { return mpWindow; }
    Zo::AxlWin::IWindow* GetPopup() const { return mpPopup; }
    const std::vector<cColorSwatch*>& GetCells() const { return mCells; }

private:
    void PositionPopup(bool clamp);
    void OpenGrid();
    void Tint();
    uint32_t Now() const;

    bool mActive = false;
    bool mHovered = false;
    bool mPressed = false;
    bool mExpanded = false;
    bool mFlying = false;
    bool mFollowsColour = false;
    bool mCustom = false;
    float mHoverClock = 0, mExpandClock = 0, mPressClock = 0, mHighlightClock = 0;
    float mBase[3] = {};
    float mCurrent[3] = {};
    Zo::AxlWin::WinRect mRest;
    Zo::AxlWin::IWindow* mpImages[4] = {}; // frame, overlay, second frame, fill
    Zo::AxlWin::IWindow* mpWindow = nullptr;
    Zo::AxlWin::IWindow* mpPopup = nullptr;
    cColorSwatchRow* mpRow = nullptr;
    cColorSwatch* mpParentSwatch = nullptr;
    std::vector<cColorSwatch*> mCells;
    cPropertyList* mpProperties = nullptr;
    Zo::StdC::Stopwatch mClock{Zo::StdC::Stopwatch::kUnitsMilliseconds};
    uint32_t mLastPress = 0, mPreviousPress = 0;
    int32_t mRowIndex = -1;
    int32_t mCellIndex = -1;
};

} // namespace OV::Editor
