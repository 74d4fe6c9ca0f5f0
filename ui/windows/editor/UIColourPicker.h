#pragma once
// The window layer's colour picker: a grid of colour choices loaded from a picker layout into
// the picker's window, and one default choice that stands for the paint's own colour.
//
// The layout's root (id -1) fills the picker's window; it names its choice cells by id:
// kCellBase + 16 row + column (rows and columns 0 to 15), the default choice kDefaultCell and
// the selection mark kMarkWindow (drawn behind the cells). The layout places the cells with the
// same margin on every side (the cells' extent is their right and bottom edges plus their
// left and top margins), and the picker scales those places to its window; it gives each cell
// its colour, one rule for every grid of C columns and R rows:
//   column 0 is greys, white at the top to black at the bottom: grey (R - 1 - row) / (R - 1)
//     (white for a single row);
//   column c >= 1 is the hue (c - 1) / (C - 1) of a turn (0 red), full saturation and the
//     lightness (R - row) / (R + 1) (HSL): light at the top, dark at the bottom.
// Each channel is packed as floor(256 x), 255 at most. A left press on a cell selects it and sends
// kMsgColourPicked (the picker, 1 for the default choice else 0, the colour 0xFFRRGGBB).
// Main thread only.

#include "ui/windows/IEditorPaletteWidgets.h"
#include "ui/windows/IUIWindow.h"

#include <cstdint>
#include <vector>

class IUILayout;
class IUILayouts;

namespace OV::Editor {

class cUIColourPicker final : public IUIColourPicker, public IUIWinProc
{
public:
    static constexpr uint32_t kLayoutType = 0x0510A95Bu;
    static constexpr uint32_t kLayoutGroup = 0x40464100u;
    static constexpr uint32_t kLayerWindow = 0x05B598FAu;
    static constexpr uint32_t kRootWindow = 0xFFFFFFFFu;
    static constexpr uint32_t kCellBase = 0x2AB48B00u;
    static constexpr uint32_t kDefaultCell = 0x2AB48AFEu;
    static constexpr uint32_t kMarkWindow = 0x2AB48AFFu;
    static constexpr int32_t kMaxSide = 16;
    static constexpr uint32_t kMouseDown = 6;
    static constexpr uint32_t kLeftButton = 1000;
    static constexpr uint32_t kIgnoresMouse = 0x10;
    // The mark stands this far out round the selected cell.
    static constexpr float kMarkOutset = 2.0f;

    // One reference, the caller's; the picker holds the window.
    cUIColourPicker(IUIWindow* window, IUILayouts* layouts);
    cUIColourPicker(const cUIColourPicker&) = delete;
    cUIColourPicker& operator=(const cUIColourPicker&) = delete;

    // The colour rule above, packed 0xFFRRGGBB.
    static uint32_t ChoiceColour(int32_t column, int32_t row, int32_t columns, int32_t rows);

    void Setup(uint32_t layoutId, uint32_t pageValue) override;
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const { return mEnabled; }
    void SetColour(const float rgb[3]) override;
    void SetDefaultChoice() override;
    void SetNearestChoice(const float rgb[3]) override;
    IUIWindow* GetWindow() override { return mpWindow; }
    void SetScreenArea(const float area[4]) override;
    void Update(float elapsed) override;
    void Shutdown() override;
    void Release() override;
    void AddRef() { ++mRefCount; }

    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;

    // The grid's size, its choices in row order, the selected one (-1: the default choice, -2:
    // none yet) and the default choice's colour.
    int32_t GetColumns() const { return mColumns; }
    int32_t GetRows() const { return mRows; }
    int32_t GetChoiceCount() const { return int32_t(mCells.size()); }
    uint32_t GetChoiceColour(int32_t index) const;
    int32_t GetSelected() const { return mSelected; }
    uint32_t GetDefaultColour() const { return mDefaultColour; }
    uint32_t GetPageValue() const { return mPageValue; }

private:
    ~cUIColourPicker();

    struct sCell
    {
        IUIWindow* mpWindow = nullptr;
        uint32_t mColour = 0; // a grid choice's; the default choice's is mDefaultColour
        float mArea[4] = {0, 0, 0, 0}; // in the layout, within its root
    };

    void Select(int32_t index);
    void Fit();
    void PlaceCell(sCell& cell, float sx, float sy);
    void PlaceMark();
    void Send(int32_t index);
    void DropLayout();

    int32_t mRefCount = 1;
    IUIWindow* mpWindow = nullptr;
    IUILayouts* mpLayouts = nullptr;
    IUILayout* mpLayout = nullptr;
    IUIWindow* mpRoot = nullptr;
    IUIWindow* mpMark = nullptr;
    sCell mDefault;
    bool mHasDefault = false;
    std::vector<sCell> mCells;
    int32_t mColumns = 0;
    int32_t mRows = 0;
    int32_t mSelected = -2;
    uint32_t mDefaultColour = 0xFFFFFFFFu;
    uint32_t mPageValue = 0;
    float mExtent[2] = {0, 0};
    bool mEnabled = false;
};

} // namespace OV::Editor
