// The grid as a window: hit testing, the selection, presses with double-click detection,
// keyboard navigation, the wheel, hover tracking and the notifications to the owner.

#include <algorithm>
#include <cmath>

#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/grid/WinGrid.h"
#include "ui/controls/scrollbar/WinScrollbar.h"

namespace Zo::AxlWin {

namespace {

// The double-click time: a second press within this many milliseconds.
constexpr uint64_t kDoubleClickMs = 499;

// The values equal the Windows virtual-key codes, so OnKeyDown can compare them with the incoming
// key directly.
enum : uint32_t
{
    kKeyPageUp = 0x21,
    kKeyPageDown = 0x22,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
    kKeyInsert = 0x2D,
};

} // namespace

bool WinGrid::HandleMessage(WinMessage& message)
{
    if (message.mType == kMsgScrollbarValue)
    {
        const uint32_t source = message.GetUInt(0);
        const int32_t value = message.GetInt(2);
        if (source == kGridHorizontalScrollbarId || source == kGridVerticalScrollbarId)
        {
            // One reference serves both bars: whichever sent the message decides if the first
            // column or the first row changes. An unchanged value is still reported as handled but
            // costs no layout.
            int32_t& first = source == kGridHorizontalScrollbarId ? mFirstColumn : mFirstRow;
            if (value != first)
            {
                first = value;
                MarkLayoutPending();
            }
            return true;
        }
        return false;
    }
    return WinHandlerBase::HandleMessage(message);
}

// Changes to cells, selection lists and scroll positions merely mark the layout as pending. It is
// carried out here, so several changes between two updates share one pass.
bool WinGrid::OnUpdate()
{
    if (mbLayoutPending)
        LayoutPass();
    return false;
}

void WinGrid::Notify(uint32_t type, const int32_t* data)
{
    WinMessage message = MakeMessage(type, nullptr, this);
    // The command id identifies the sender if there is one, otherwise the control id does.
    message.SetUInt(0, GetCommandID() ? GetCommandID() : GetControlID());
    // The message carries the caller's pointer, which in the mouse and key handlers is a local
    // array. A receiver must copy what it wants to keep.
    message.SetPointer(3, data);
    SendNotification(message);
}

void WinGrid::GetPressed(int32_t& area, int32_t& column, int32_t& row) const
{
    area = mClickArea, column = mClickColumn, row = mClickRow;
}

void WinGrid::GetHover(int32_t& area, int32_t& column, int32_t& row) const
{
    area = mHoverArea, column = mHoverColumn, row = mHoverRow;
}

void WinGrid::ResetPress()
{
    // With -1 stored, the next press on an ordinary cell counts as changed in OnMouseDown: it
    // cannot become a double click, and the current cell is announced again.
    mClickArea = 0, mClickColumn = -1, mClickRow = -1;
}

// ---- hit testing -------------------------------------------------------------------------

bool WinGrid::HitTestCell(float x, float y, int32_t& area, int32_t cell[2])
{
    // Both outputs are set before the first return, so a caller that ignores the result, as
    // OnMouseDown does, sees area none and cell 0, 0.
    cell[0] = cell[1] = 0;
    area = kGridAreaNone;
    WinRect content, cells;
    GetContentRect(content);
    if (x < content.mLeft || x > content.mRight || y < content.mTop || y > content.mBottom)
        return false;
    GetCellsRect(cells);
    if (x >= cells.mLeft && x <= cells.mRight && y >= cells.mTop && y <= cells.mBottom)
        area = kGridAreaCells;
    else
    {
        // With a single header strip nothing here is classified (area 0).
        if (!IsFlagSet(kGridColumnHeaders) || !IsFlagSet(kGridRowHeaders))
            return false;
        const bool inRow = mG.mMargin.mTop <= y && y < mHeaderHeight;
        const bool inColumn = mG.mMargin.mLeft <= x && x < mRowHeaderWidth;
        if (inRow && inColumn)
        {
            area = kGridAreaCorner;
            return true;
        }
        if (inRow)
            area = kGridAreaColumnHeader;
        else if (inColumn)
            area = kGridAreaRowHeader;
        else
            return false;
    }
    // Rounded up so that a partly visible last column or row can be hit: 3.4 visible columns means
    // that four are tested.
    const int64_t visibleColumns = int64_t(std::ceil(mVisibleColumns));
    const int64_t visibleRows = int64_t(std::ceil(mVisibleRows));
    // The value kept when no visible column reaches past x: the index just behind the visible
    // ones. The row below works the same way.
    int64_t column = int64_t(mFirstColumn) + visibleColumns;
    for (int64_t c = mFirstColumn; c < int64_t(mFirstColumn) + visibleColumns; ++c)
    {
        WinRect r;
        GetCellRect(int32_t(c), 0, r);
        // Columns are tried from left to right, so the first right edge beyond x decides and the
        // left edge needs no test.
        if (r.mRight > x)
        {
            column = c;
            break;
        }
    }
    int64_t row = int64_t(mFirstRow) + visibleRows;
    for (int64_t rr = mFirstRow; rr < int64_t(mFirstRow) + visibleRows; ++rr)
    {
        WinRect r;
        GetCellRect(0, int32_t(rr), r);
        if (r.mBottom > y)
        {
            row = rr;
            break;
        }
    }
    cell[0] = int32_t(std::min<int64_t>(column, kGridMaxIndex));
    cell[1] = int32_t(std::min<int64_t>(row, kGridMaxIndex));
    // A header hit has a meaningful index along its own strip; the other one is fixed at 0.
    if (area == kGridAreaColumnHeader)
        cell[1] = 0;
    if (area == kGridAreaRowHeader)
        cell[0] = 0;
    return true;
}

// ---- selection ---------------------------------------------------------------------------

void WinGrid::GetSelectionMode(int32_t& mode, int32_t& limit) const
{
    mode = mSelectionMode;
    limit = mSelectionLimit;
}

bool WinGrid::SetSelectionMode(int32_t mode, int32_t limit)
{
    mSelectionMode = mode;
    mSelectionLimit = limit;
    // Entries are matched according to the mode, so those made under the old mode do not carry
    // over.
    ClearSelection();
    return true;
}

void WinGrid::GetSelection(int32_t* pairs, uint32_t& count) const
{
    // On entry count is the room in pairs, on return the number of pairs available within it. With
    // room for 10 and 3 selected it becomes 3 and six integers are written. A null pairs gives
    // just the count.
    count = std::min<uint32_t>(count, uint32_t(mSelection.size()));
    if (!pairs)
        return;
    uint32_t i = 0;
    for (auto it = mSelection.begin(); i < count; ++it, ++i)
    {
        pairs[2 * i] = it->first;
        pairs[2 * i + 1] = it->second;
    }
}

bool WinGrid::GetFirstSelected(int32_t& column, int32_t& row) const
{
    if (mSelection.empty())
        return false;
    column = mSelection.front().first;
    row = mSelection.front().second;
    return true;
}

// Entries are column and row pairs in every mode; the mode decides which half is compared. In row
// mode an entry (0, 5) makes each cell of row 5 selected.
bool WinGrid::IsSelected(int32_t column, int32_t row) const
{
    for (const auto& [c, r] : mSelection)
    {
        if (mSelectionMode == kGridSelectColumns && c == column)
            return true;
        if (mSelectionMode == kGridSelectRows && r == row)
            return true;
        if (mSelectionMode == kGridSelectCells && c == column && r == row)
            return true;
    }
    return false;
}

// Returns whether the selection changed, which RemoveCell relies on.
bool WinGrid::Select(int32_t column, int32_t row, bool on)
{
    Invalidate();
    if (IsSelected(column, row) == on)
        return false;
    if (on)
    {
        // A full selection refuses the new entry; no older one is dropped to make room.
        if (int64_t(mSelection.size()) >= int64_t(mSelectionLimit))
            return false;
        mSelection.emplace_back(column, row);
        return true;
    }
    for (auto it = mSelection.begin(); it != mSelection.end(); ++it)
    {
        const bool match = (mSelectionMode == kGridSelectColumns && it->first == column) ||
                           (mSelectionMode == kGridSelectRows && it->second == row) ||
                           (mSelectionMode == kGridSelectCells && it->first == column && it->second == row);
        if (match)
        {
            mSelection.erase(it);
            return true;
        }
    }
    return false;
}

bool WinGrid::SelectOnly(int32_t column, int32_t row)
{
    if (mSelectionLimit < 1)
        return false;
    if (IsSelected(column, row) && mSelection.size() == 1)
        return false;
    ClearSelection();
    Select(column, row, true);
    Invalidate();
    // ClearSelection keeps the last press while the click timer runs, so it is reset explicitly
    // here.
    ResetPress();
    return true;
}

void WinGrid::ClearSelection()
{
    mSelection.clear();
    Invalidate();
    // OnMouseDown restarts the timer and then clears the selection, yet must still compare the new
    // press with the previous one. Resetting here during that time would stop double clicks from
    // being recognised.
    if (!mClickTimer.IsRunning())
        ResetPress();
}

bool WinGrid::SetListMode(int32_t columns, int32_t limit, bool extra)
{
    mG.mColumnCount = columns;
    // Together the two masks settle the lowest 18 flag bits; higher flags keep their state.
    mG.mFlags &= ~(0x1u | 0x8u | 0x10u | 0x40u | 0x400u | 0x1000u | 0x4000u | 0x8000u | 0x10000u | 0x20000u);
    mG.mFlags |= 0x2u | 0x4u | 0x20u | 0x80u | 0x100u | 0x200u | 0x800u | 0x2000u;
    mG.mRowCount = -1;
    mSelectionMode = kGridSelectRows;
    mSelectionLimit = limit;
    // With extra set the selection is left as it is. Otherwise a limit below 1 empties it, and an
    // empty selection gets row 0 as its start.
    if (extra)
        mG.mFlags |= kGridListExtra;
    else if (limit < 1)
        ClearSelection();
    else if (mSelection.empty())
        mSelection.emplace_back(0, 0);
    MarkLayoutPending();
    return true;
}

// ---- mouse -------------------------------------------------------------------------------

bool WinGrid::IsOpenPopup() const
{
    WindowManager* manager = dynamic_cast<WindowManager*>(GetWindowManager());
    return manager && manager->GetPopup() == this;
}

bool WinGrid::OnMouseDown(float x, float y, uint32_t, uint32_t b)
{
    // The values 8 to 11 are bit 0x8 with any mix of the two low modifier bits read below. Other
    // buttons count only with kGridAnyClick.
    if (!IsFlagSet(kGridAnyClick) && (b < 8 || b > 11))
        return false;
    bool doubleClick = false;
    if (mClickTimer.IsRunning() && mClickTimer.GetElapsedTime() <= kDoubleClickMs)
    {
        doubleClick = true;
        mClickTimer.Stop();
    }
    mClickTimer.Restart();
    int32_t area = 0;
    int32_t cell[2] = {0, 0};
    HitTestCell(x, y, area, cell);
    const bool extend = (b & 0x1) != 0, toggle = (b & 0x2) != 0;
    if (area == kGridAreaRowHeader)
    {
        mSelection.clear();
        // With a fixed column count the whole row is selected, used or not; otherwise it is
        // selected up to the highest used column.
        int32_t last = mG.mColumnCount - 1;
        if (!IsFlagSet(kGridFixedColumns))
            HighestUsed(Axis::kColumns, last);
        for (int64_t c = 0; c <= last && int64_t(mSelection.size()) < int64_t(mSelectionLimit); ++c)
            mSelection.emplace_back(int32_t(c), cell[1]);
        Invalidate();
    }
    else if (area == kGridAreaColumnHeader)
    {
        mSelection.clear();
        int32_t last = mG.mRowCount - 1;
        if (!IsFlagSet(kGridFixedRows))
            HighestUsed(Axis::kRows, last);
        for (int64_t r = 0; r <= last && int64_t(mSelection.size()) < int64_t(mSelectionLimit); ++r)
            mSelection.emplace_back(cell[0], int32_t(r));
        Invalidate();
    }
    else if (area == kGridAreaCells)
    {
        // Without modifiers the cell replaces the selection, toggle flips it, extend adds a block.
        // Both modifiers together leave the selection as it is.
        if (!extend)
        {
            if (toggle)
                Select(cell[0], cell[1], !IsSelected(cell[0], cell[1]));
            else
            {
                ClearSelection();
                Select(cell[0], cell[1], true);
            }
        }
        else if (!toggle)
        {
            if (mSelection.empty())
                mSelection.emplace_back(cell[0], cell[1]);
            else
            {
                // The block runs from the newest entry to the pressed cell, in either direction
                // thanks to Normalise. From (4, 2) to (2, 5) it covers columns 2 to 4 and rows 2
                // to 5, 12 cells, as far as the limit allows.
                GridRange span{cell[0], cell[1], mSelection.back().first, mSelection.back().second};
                span.Normalise();
                // 64-bit counters, because a 32-bit one could not step past an edge at the largest
                // index and the loop would not end.
                for (int64_t r = span.mTop; r <= span.mBottom; ++r)
                    for (int64_t c = span.mLeft; c <= span.mRight; ++c)
                        if (int64_t(mSelection.size()) < int64_t(mSelectionLimit))
                            mSelection.emplace_back(int32_t(c), int32_t(r));
            }
            Invalidate();
        }
    }
    // Compared before the stored press is overwritten. Two quick presses on different cells are
    // two single presses, not a double click.
    const bool changed = area != mClickArea || cell[0] != mClickColumn || cell[1] != mClickRow;
    if (changed)
        doubleClick = false;
    mClickArea = area, mClickColumn = cell[0], mClickRow = cell[1];
    // In an open popup a press on a cell, or on no area, closes it, while a press on a header
    // keeps it open. The notifications below are skipped either way.
    if (IsOpenPopup())
    {
        if (area == kGridAreaCells || area == kGridAreaNone)
            if (WindowManager* manager = dynamic_cast<WindowManager*>(GetWindowManager()))
                manager->ClosePopup(this);
        return true;
    }
    const int32_t triple[3] = {mClickArea, mClickColumn, mClickRow};
    if (doubleClick)
        Notify(kGridMsgCellDoubleClicked, triple);
    else
    {
        Notify(kGridMsgCellPressed, triple);
        if (changed)
        {
            const int32_t current[2] = {mClickColumn, mClickRow};
            Notify(kGridMsgCurrentCellChanged, current);
            Invalidate();
        }
    }
    return true;
}

bool WinGrid::OnMouseMove(float x, float y, uint32_t)
{
    int32_t area = 0;
    int32_t cell[2] = {0, 0};
    if (!HitTestCell(x, y, area, cell))
        return false;
    // Movement within one cell is handled without a notification or redraw.
    if (area == mHoverArea && cell[0] == mHoverColumn && cell[1] == mHoverRow)
        return true;
    mHoverArea = area, mHoverColumn = cell[0], mHoverRow = cell[1];
    const int32_t triple[3] = {area, cell[0], cell[1]};
    Notify(kGridMsgHoverChanged, triple);
    Invalidate();
    return true;
}

bool WinGrid::OnMouseWheel(float, float, uint32_t, int32_t delta)
{
    // The division drops fractions: a delta of 120 scrolls by -1, 250 by -2, and anything below
    // 100 in size scrolls nothing.
    return ScrollRows(delta / -100);
}

bool WinGrid::OnFocusChanged(uint32_t index, IWindow* other)
{
    if (index == 0 && IsFlagSet(kGridFocusRedraw))
        Invalidate();
    if (index == 1 && other != static_cast<IWindow*>(this))
    {
        // Clearing the area alone is enough for the next move over the same cell to differ from
        // the stored hover and be announced again.
        mHoverArea = 0;
        Invalidate();
    }
    return true;
}

// ---- keys --------------------------------------------------------------------------------

void WinGrid::MoveCurrent(uint32_t key, uint32_t modifiers)
{
    // Movement starts at the newest selection entry. With nothing selected it starts at 0, 0, so
    // the first Down goes to row 1.
    int32_t column = 0, row = 0;
    if (!mSelection.empty())
        column = mSelection.back().first, row = mSelection.back().second;
    const bool horizontal = key == kKeyLeft || key == kKeyRight;
    const Axis axis = horizontal ? Axis::kColumns : Axis::kRows;
    // A reference to the coordinate that the key changes, so the code below is shared by both
    // directions.
    int32_t& index = horizontal ? column : row;
    if (key == kKeyLeft || key == kKeyUp)
    {
        if (index == 0)
            return;
        --index;
    }
    else
    {
        const bool fixed = IsFlagSet(horizontal ? kGridFixedColumns : kGridFixedRows);
        // -1 stands for no limit. An axis that is not open ends at its highest used line, and that
        // value replaces a fixed count.
        int64_t limit = -1;
        if (fixed)
            limit = Count(axis);
        if (!Open(axis))
        {
            int32_t highest = 0;
            HighestUsed(axis, highest);
            limit = int64_t(highest) + 1;
        }
        if (limit < 0)
        {
            if (index < kGridMaxIndex)
                ++index;
        }
        else if (index >= limit - 1)
        {
            if (Open(axis))
                return;
            // The current cell stays and is selected and announced again.
        }
        else
            ++index;
    }
    if (!(modifiers & 0x1))
        mSelection.clear();
    // The limit may refuse this entry when the selection is being extended; the new position is
    // announced and scrolled to all the same.
    Select(column, row, true);
    const int32_t current[2] = {column, row};
    Notify(kGridMsgCurrentCellChanged, current);
    if (key == kKeyUp && row < mFirstRow)
        SetFirstRow(row);
    // Scrolls just far enough to show the row in full. With 5.5 visible rows from row 0, row 6
    // gives 6 - 5 + 1 = 2 as the new first row; row 5, partly visible, does not scroll.
    if (key == kKeyDown && float(row) >= float(mFirstRow) + mVisibleRows)
        SetFirstRow(int32_t(int64_t(row) - int64_t(mVisibleRows) + 1));
    if (key == kKeyLeft && column < mFirstColumn)
        SetFirstColumn(column);
    if (key == kKeyRight && float(column) >= float(mFirstColumn) + mVisibleColumns)
        SetFirstColumn(int32_t(int64_t(column) - int64_t(mVisibleColumns) + 1));
    SetScrollbarRanges();
    MarkLayoutPending();
}

bool WinGrid::OnKeyDown(uint32_t source, uint32_t key, uint32_t modifiers)
{
    if (source != 0)
        return false;
    switch (key)
    {
    case kKeyPageUp:
    case kKeyPageDown:
    {
        // The cast drops a partly visible line, so with 5.5 visible rows a page is 5 and the
        // cut-off row appears in full next. Modifier 0x4 pages through columns instead.
        const int32_t sign = key == kKeyPageUp ? -1 : 1;
        if (modifiers & 0x4)
            ScrollColumns(sign * int32_t(mVisibleColumns));
        else
            ScrollRows(sign * int32_t(mVisibleRows));
        return true;
    }
    case kKeyEnd:
        for (Axis axis : {Axis::kColumns, Axis::kRows})
        {
            const int32_t count = Count(axis);
            int32_t target = 0;
            if (Open(axis))
            {
                // An open axis without a real count has no end to go to and keeps its position,
                // while the other axis is still handled.
                if (count == 0 || count == -1)
                    continue;
                target = count - 1;
            }
            else
                HighestUsed(axis, target);
            if (axis == Axis::kColumns)
                SetFirstColumn(target);
            else
                SetFirstRow(target);
        }
        return true;
    case kKeyHome:
        SetFirstCell(0, 0);
        return true;
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown:
        MoveCurrent(key, modifiers);
        return true;
    case kKeyInsert:
        mG.mFlags ^= kGridInsertMode;
        return true;
    default:
        return false;
    }
}

} // namespace Zo::AxlWin
