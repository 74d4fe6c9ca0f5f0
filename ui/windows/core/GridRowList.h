#pragma once
// A grid control (WinGrid) as the layer's row list: one text column, a data word per row and
// the grid's own row selection.

#include "ui/windows/IUIRowList.h"

namespace Zo::AxlWin {

class WinGrid;

class cGridRowList final : public IUIRowList
{
public:
    // The grid stays its window's; the list lives no longer than the window's view.
    explicit cGridRowList(WinGrid* grid) : mpGrid(grid) {}
    cGridRowList(const cGridRowList&) = delete;
    cGridRowList& operator=(const cGridRowList&) = delete;

    int32_t AddRow(const char16_t* text) override;
    bool SetRowData(int32_t row, uint32_t data) override;
    uint32_t GetRowData(int32_t row) override;
    int32_t GetRowCount() override;
    int32_t GetSelectedRow() override;
    bool SelectRow(int32_t row) override;
    bool ScrollToRow(int32_t row) override;

private:
    WinGrid* mpGrid;
};

} // namespace Zo::AxlWin
