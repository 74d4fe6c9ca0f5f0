/*
 * Presents a grid as a list of rows by keeping text and selection in column 0 and checking row
 * numbers before the grid is touched.
 */
#include "ui/windows/core/GridRowList.h"

#include "ui/controls/grid/WinGrid.h"

namespace Zo::AxlWin {

int32_t cGridRowList::GetRowCount()
{
    int32_t columns = 0;
    int32_t rows = 0;
    mpGrid->GetCounts(columns, rows);
    return rows < 0 ? 0 : rows;
}

int32_t cGridRowList::AddRow(const char16_t* text)
{
    int32_t columns = 0;
    int32_t rows = 0;
    mpGrid->GetCounts(columns, rows);
    const int32_t row = rows < 0 ? 0 : rows;
    // Text goes to column 0, so a grid without columns gets one: counts of 0 and 0 become 1 and 1,
    // and the new row is 0.
    mpGrid->SetCounts(columns < 1 ? 1 : columns, row + 1);
    if (!mpGrid->IsValidRow(row))
        return -1;
    mpGrid->SetCellText(0, row, text ? text : u"", 0, 0, false);
    return row;
}

bool cGridRowList::SetRowData(int32_t row, uint32_t data)
{
    return mpGrid->IsValidRow(row) && mpGrid->SetRowData(row, data);
}

uint32_t cGridRowList::GetRowData(int32_t row)
{
    return mpGrid->IsValidRow(row) ? mpGrid->GetRowData(row) : 0;
}

int32_t cGridRowList::GetSelectedRow()
{
    int32_t column = 0;
    int32_t row = 0;
    return mpGrid->GetFirstSelected(column, row) ? row : -1;
}

bool cGridRowList::SelectRow(int32_t row)
{
    if (!mpGrid->IsValidRow(row))
        return false;
    mpGrid->SelectOnly(0, row);
    // Reads the selection back, so true means the grid really took it.
    return GetSelectedRow() == row;
}

bool cGridRowList::ScrollToRow(int32_t row)
{
    return mpGrid->IsValidRow(row) && mpGrid->EnsureCellVisible(0, row);
}

} // namespace Zo::AxlWin
