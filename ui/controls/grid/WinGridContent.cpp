// The grid's content operations: texts, images and child windows in cells, data words and
// objects, removing, deleting, shifting and moving cells, sorting and finding texts.

#include <algorithm>
#include <numeric>
#include <set>
#include <unordered_map>

#include "ui/controls/framework/Image.h"
#include "ui/controls/grid/WinGrid.h"

namespace Zo::AxlWin {

namespace {

// Default order for SortLines when the caller gives none. Texts compare by UTF-16 code unit, so
// "10" comes before "9" and "B" before "a". A null record or a cell of another kind yields 0,
// which the sort reads as a tie.
int32_t CompareTexts(const GridCell* a, const GridCell* b)
{
    if (!a || !b || a->mKind != kGridCellText || b->mKind != kGridCellText)
        return 0;
    const int c = a->mText.compare(b->mText);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Takes 64 bits so that callers can test a sum such as index + offset before narrowing it.
// 2147483647 + 1 arrives here as 2147483648 and is refused instead of wrapping to a negative
// index. INT32_MIN is outside the range too, which keeps it symmetric.
bool InIndexRange(int64_t v)
{
    return v >= -2147483647 && v <= 2147483647;
}

} // namespace

// ---- records -----------------------------------------------------------------------------

GridCell* WinGrid::CellRecord(int32_t column, int32_t row, bool create)
{
    if (GridCell** found = mCells.Get(column, row))
        return *found;
    if (!create)
        return nullptr;
    auto* cell = new GridCell();
    cell->mColumn = column;
    cell->mRow = row;
    // The store can refuse the index. The new record would then have no owner, so it is deleted
    // here and null goes back; callers that pass create = true must still test the result, as
    // MoveCell does.
    if (!mCells.Set(column, row, cell))
    {
        delete cell;
        return nullptr;
    }
    return cell;
}

// Looks up without creating. The record still belongs to the grid, so the pointer is dead once the
// cell is removed, replaced or moved.
const GridCell* WinGrid::FindCell(int32_t column, int32_t row)
{
    return CellRecord(column, row, false);
}

// Empties a record in place and keeps its column and row, so MoveCell can refill a target that
// stays in the store. FreeCell uses it as the first half of destroying a record.
void WinGrid::FreeContent(GridCell& cell)
{
    if (cell.mKind == kGridCellWindow && cell.mpWindow)
    {
        // The record and mCellWindows let go of the window before RemoveChild runs, so if that
        // call leads back into the grid, FindWindowCell no longer reports a cell that is being
        // emptied.
        Window* window = std::exchange(cell.mpWindow, nullptr);
        mCellWindows.erase(window);
        RemoveChild(window);
    }
    cell.mText.clear();
    cell.mText.shrink_to_fit();
    // Gives back the reference that SetCellImage took, or that MoveCell took for a copy.
    if (Image* image = std::exchange(cell.mpImage, nullptr))
        image->Release();
    // The style belongs to this one record and is deleted with its content. mpObject below is
    // merely forgotten, because the grid holds no reference on it.
    delete std::exchange(cell.mpStyle, nullptr);
    cell.mData = 0;
    cell.mpObject = nullptr;
    cell.mKind = kGridCellEmpty;
}

// Does not touch mCells. A caller must first have taken the record out of the store, or replaced
// it there, else the store keeps a dangling pointer. Null is accepted, so the result of an erase
// can be passed straight in.
void WinGrid::FreeCell(GridCell* cell)
{
    if (!cell)
        return;
    FreeContent(*cell);
    delete cell;
}

// Takes ownership of the record in both outcomes: on failure it is already freed, window and image
// included, and the caller must not use it again.
bool WinGrid::StoreCell(GridCell* cell)
{
    GridCell* old = nullptr;
    bool hadOld = false;
    if (!mCells.Set(cell->mColumn, cell->mRow, cell, &old, &hadOld))
    {
        FreeCell(cell);
        return false;
    }
    // The test against cell itself matters when a record is stored again at its own place; without
    // it the record just stored would be freed.
    if (hadOld && old && old != cell)
    {
        // The replaced record's style, data word and object stay with the cell.
        if (!cell->mpStyle)
            cell->mpStyle = std::exchange(old->mpStyle, nullptr);
        // Zero and null count as "not set", so a value already on the new record wins over the old
        // one.
        if (!cell->mData)
            cell->mData = old->mData;
        if (!cell->mpObject)
            cell->mpObject = old->mpObject;
        FreeCell(old);
    }
    if (GridLineInfo* info = LineRecord(Axis::kRows, cell->mRow, false))
        info->mMeasured = -1.0f;
    return true;
}

// The line runs across the axis: with kColumns it is a row, and first and last become the
// outermost used columns in it. False means that the line holds no cells.
bool WinGrid::LineBounds(Axis along, int32_t line, int32_t& first, int32_t& last) const
{
    return along == Axis::kColumns ? mCells.RowColumns(line, first, last) : mCells.ColumnRows(line, first, last);
}

// Turns kGridAppend into a real index. With one append index the result is one past the last cell
// of the given line: if row 4 ends at column 6, the column becomes 7, and in an empty row it
// becomes 0. With both, the column comes from the used columns and the row is then the one below
// that column's last cell. The sums are made in 64 bits so that they cannot overflow before the
// clamp.
void WinGrid::ResolveAppend(int32_t& column, int32_t& row) const
{
    int32_t first = 0, last = 0;
    if (column == kGridAppend && row != kGridAppend)
        column = mCells.RowColumns(row, first, last) ? int32_t(std::min<int64_t>(int64_t(last) + 1, kGridMaxIndex)) : 0;
    else if (row == kGridAppend)
    {
        if (column == kGridAppend)
        {
            int32_t low = 0;
            if (!mCells.UsedColumns(low, column))
                column = 0;
        }
        row = mCells.ColumnRows(column, first, last) ? int32_t(std::min<int64_t>(int64_t(last) + 1, kGridMaxIndex)) : 0;
    }
}

// Moves the cells lo to hi of one line by offset and frees the cells that the move covers. With lo
// = 3, hi = 5 and offset = -2 the span is 1 to 5: the cells at 1 and 2 are freed, and 3, 4 and 5
// land on 1, 2 and 3. An empty source index thus empties its destination as well.
void WinGrid::ShiftStored(Axis along, int32_t line, int64_t lo, int64_t hi, int64_t offset)
{
    if (lo > hi || offset == 0)
        return;
    const bool columns = along == Axis::kColumns;
    // The union of the source and destination spans, since cells in either one have to leave the
    // store.
    const int64_t from = std::min(lo, lo + offset), to = std::max(hi, hi + offset);
    std::vector<GridCell*> taken;
    if (columns)
    {
        auto r = mCells.AllRows().find(line);
        if (r != mCells.AllRows().end())
            for (auto it = r->second.lower_bound(int32_t(std::max<int64_t>(from, INT32_MIN)));
                 it != r->second.end() && it->first <= to; ++it)
                taken.push_back(it->second);
    }
    else
    {
        // Cells are stored by row, so a vertical shift has to visit each used row in the span and
        // look for the column there.
        auto& rows = mCells.AllRows();
        for (auto it = rows.lower_bound(int32_t(std::max<int64_t>(from, INT32_MIN))); it != rows.end() && it->first <= to;
             ++it)
            if (auto c = it->second.find(line); c != it->second.end())
                taken.push_back(c->second);
    }
    // The whole span is erased before anything is put back. A record can therefore not land on a
    // neighbour that has yet to move, and the loop below works for either sign of offset.
    for (GridCell* cell : taken)
        mCells.Erase(cell->mColumn, cell->mRow);
    for (GridCell* cell : taken)
    {
        const int64_t index = columns ? cell->mColumn : cell->mRow;
        if (index < lo || index > hi)
        {
            FreeCell(cell); // overwritten by an empty source
            continue;
        }
        const int64_t moved = index + offset;
        const int32_t c = columns ? int32_t(moved) : cell->mColumn;
        const int32_t r = columns ? cell->mRow : int32_t(moved);
        // A cell pushed out of the index range or past the grid's limits is destroyed, not kept at
        // its old place.
        if (!InIndexRange(moved) || !IsValidCell(c, r))
        {
            FreeCell(cell);
            continue;
        }
        // The coordinates in the record must match its key in the store, because later erases use
        // mColumn and mRow to find it.
        cell->mColumn = c;
        cell->mRow = r;
        if (!mCells.Set(c, r, cell))
        {
            FreeCell(cell);
            continue;
        }
        if (GridLineInfo* info = LineRecord(columns ? Axis::kColumns : Axis::kRows, int32_t(moved), false))
            info->mMeasured = -1.0f;
    }
}

// Prepares the target for a new cell, or closes a gap. A positive count (0 is taken as 1) frees
// the target by erasing it or by pushing cells away from it; a negative one, as passed by
// DeleteLines, pulls cells over lines that were just emptied. The new cell must not be in the
// store yet, or it would be shifted or erased itself.
void WinGrid::MakeRoom(int32_t column, int32_t row, int32_t mode, int32_t count)
{
    const int64_t n = count == 0 ? 1 : count;
    switch (mode)
    {
    case kGridReplace:
        if (n > 0)
        {
            GridCell* old = nullptr;
            if (mCells.Erase(column, row, &old))
                FreeCell(old);
            if (GridLineInfo* info = LineRecord(Axis::kRows, row, false))
                info->mMeasured = -1.0f;
        }
        break;
    case kGridShiftLeft:
    case kGridShiftUp:
    case kGridShiftRight:
    case kGridShiftDown:
    {
        const bool horizontal = mode == kGridShiftLeft || mode == kGridShiftRight;
        const Axis along = horizontal ? Axis::kColumns : Axis::kRows;
        const int32_t line = horizontal ? row : column;
        const int64_t c = horizontal ? column : row;
        // The line being shifted loses its measured size across the move.
        if (GridLineInfo* info = LineRecord(horizontal ? Axis::kRows : Axis::kColumns, line, false))
            info->mMeasured = -1.0f;
        int32_t first = 0, last = 0;
        if (!LineBounds(along, line, first, last))
            break;
        if (mode == kGridShiftLeft || mode == kGridShiftUp)
        {
            // Opening room moves the target and the cells before it towards 0. A negative n closes
            // a gap instead: with c = 4 and n = -3 the cells from 7 on slide back to 4.
            if (n > 0)
            {
                // The lowest destination, held at 0. With first = 2, c = 5 and n = 1, lo is 1 and
                // cells 2 to 5 move to 1 to 4. With first = 0, cells 1 to 5 move to 0 to 4 and the
                // old cell 0 is freed.
                const int64_t lo = std::max<int64_t>(int64_t(first) - n, 0);
                if (lo <= c - 1)
                    ShiftStored(along, line, lo + n, c - 1 + n, -n);
            }
            else
                ShiftStored(along, line, c - n, last, n);
        }
        else
        {
            const int32_t fixed = Count(along);
            // With c = 2, last = 6 and n = 1, top is 7 and cells 2 to 6 move to 3 to 7. A negative
            // n moves the cells before c up instead: for c = 4 and n = -2, cells up to 3 move two
            // places on.
            if (n > 0)
            {
                int64_t top = int64_t(last) + n;
                // Counts of 0 and -1 set no limit. Another count caps the highest destination, and
                // cells that would be pushed beyond it are freed by ShiftStored.
                if (fixed != 0 && fixed != -1)
                    top = std::min<int64_t>(top, fixed);
                // Every cell from the target on moves n along; the target is left free.
                ShiftStored(along, line, c, top - n, n);
            }
            else
                ShiftStored(along, line, first, c - 1, -n);
        }
        break;
    }
    default:
        break;
    }
}

// ---- content -----------------------------------------------------------------------------

bool WinGrid::GetCellKind(int32_t column, int32_t row, int32_t& out)
{
    // A record made only for a data word or an object is enough for true, so success does not mean
    // that the cell shows something.
    const GridCell* cell = CellRecord(column, row, false);
    if (!cell)
        return false;
    out = cell->mKind;
    return true;
}

bool WinGrid::GetCellText(int32_t column, int32_t row, std::u16string& out)
{
    const GridCell* cell = CellRecord(column, row, false);
    if (!cell || cell->mKind != kGridCellText)
        return false;
    out = cell->mText;
    return true;
}

bool WinGrid::GetCellImage(int32_t column, int32_t row, Image*& out)
{
    const GridCell* cell = CellRecord(column, row, false);
    if (!cell || cell->mKind != kGridCellImage || !cell->mpImage)
        return false;
    out = cell->mpImage;
    // The caller receives its own reference and has to release it; the image then survives a later
    // change of the cell.
    out->AddRef();
    return true;
}

bool WinGrid::GetCellWindow(int32_t column, int32_t row, Window*& out)
{
    const GridCell* cell = CellRecord(column, row, false);
    if (!cell || cell->mKind != kGridCellWindow)
        return false;
    // Unlike GetCellImage, this takes no reference for the caller.
    out = cell->mpWindow;
    return true;
}

bool WinGrid::SetCellText(int32_t column, int32_t row, const char16_t* text, uint32_t length, int32_t mode, bool skip)
{
    if (skip)
        return true;
    // A window in the target cell is taken out in every mode. Without this, the shift modes would
    // carry it along to the next cell instead of replacing it.
    if (const GridCell* cell = CellRecord(column, row, false); cell && cell->mKind == kGridCellWindow)
        RemoveCell(column, row);
    ResolveAppend(column, row);
    if (!IsValidCell(column, row))
    {
        RemoveCell(column, row);
        return true;
    }
    if (!text)
    {
        RemoveCell(column, row);
        mLastSetColumn = column, mLastSetRow = row;
        return true;
    }
    auto* cell = new GridCell();
    cell->mKind = kGridCellText;
    cell->mColumn = column;
    cell->mRow = row;
    // A length of 0 means that the text is null-terminated, not that it is empty. An explicit
    // length may include embedded nulls.
    cell->mText = length == 0 ? std::u16string(text) : std::u16string(text, length);
    // Room is made before the record is stored, since MakeRoom would otherwise erase or shift the
    // new cell too. After StoreCell the record is no longer this method's to use.
    MakeRoom(column, row, mode, 1);
    StoreCell(cell);
    MarkLayoutPending();
    // These are the resolved indexes, so a caller that passed kGridAppend can learn from
    // GetLastSetCell where the text went.
    mLastSetColumn = column, mLastSetRow = row;
    return true;
}

bool WinGrid::SetCellImage(int32_t column, int32_t row, Image* image, int32_t mode)
{
    ResolveAppend(column, row);
    if (!IsValidCell(column, row))
    {
        RemoveCell(column, row);
        return false;
    }
    // The old record goes first in every mode, so the image does not inherit its style, data word
    // or object, and the shift modes do not push its content along. With a null image the method
    // ends there, having just cleared the cell.
    if (CellRecord(column, row, false))
        RemoveCell(column, row);
    if (image)
    {
        auto* cell = new GridCell();
        cell->mKind = kGridCellImage;
        cell->mColumn = column;
        cell->mRow = row;
        // The cell keeps its own reference until FreeContent releases it, so the caller's
        // reference is unaffected.
        image->AddRef();
        cell->mpImage = image;
        MakeRoom(column, row, mode, 1);
        StoreCell(cell);
        MarkLayoutPending();
    }
    mLastSetColumn = column, mLastSetRow = row;
    return true;
}

bool WinGrid::SetCellWindow(int32_t column, int32_t row, Window* window, bool stretchX, bool stretchY, int32_t mode)
{
    // A window can sit in one cell at a time, because mCellWindows maps each window to a single
    // record. It must be removed from its cell before it can be set elsewhere.
    if (window && FindWindowCell(window, 0, nullptr, nullptr))
        return false;
    ResolveAppend(column, row);
    if (!IsValidCell(column, row))
    {
        RemoveCell(column, row);
        return false;
    }
    if (!window)
    {
        RemoveCell(column, row);
        return true;
    }
    auto* cell = new GridCell();
    cell->mKind = kGridCellWindow;
    cell->mColumn = column;
    cell->mRow = row;
    // Bit 0 asks for stretching in x and bit 1 in y, so both together give 3.
    cell->mPlacement = (stretchX ? 1u : 0u) | (stretchY ? 2u : 0u);
    MakeRoom(column, row, mode, 1);
    // When the child is refused, the record holds no window yet and a plain delete is enough.
    // Cells may already have been shifted by MakeRoom, so a layout is still requested.
    if (!AddChild(window))
    {
        delete cell;
        MarkLayoutPending();
        return false;
    }
    // Set only once AddChild has succeeded. If StoreCell then fails, it frees the record, and
    // FreeContent detaches the window again through this pointer.
    cell->mpWindow = window;
    if (!StoreCell(cell))
        return false;
    mCellWindows[window] = cell;
    PlaceCellWindow(*cell);
    MarkLayoutPending();
    mLastSetColumn = column, mLastSetRow = row;
    return true;
}

// A non-null window is looked up directly and id is ignored; a null window searches by control id.
// If several windows share the id, the first one met in mCellWindows is taken. Either output may
// be null.
bool WinGrid::FindWindowCell(Window* window, uint32_t id, int32_t* column, int32_t* row) const
{
    const GridCell* found = nullptr;
    if (window)
    {
        if (auto it = mCellWindows.find(window); it != mCellWindows.end())
            found = it->second;
    }
    else
        for (const auto& [w, cell] : mCellWindows)
            if (w->GetControlID() == id)
            {
                found = cell;
                break;
            }
    if (!found)
        return false;
    if (column)
        *column = found->mColumn;
    if (row)
        *row = found->mRow;
    return true;
}

bool WinGrid::GetLastSetCell(int32_t& column, int32_t& row) const
{
    column = mLastSetColumn;
    row = mLastSetRow;
    return column != -1;
}

bool WinGrid::RemoveCell(int32_t column, int32_t row)
{
    // Done before the record goes. Select follows the selection mode, so in row or column mode
    // removing one cell drops the selection entry of its line.
    const bool wasSelected = Select(column, row, false);
    GridCell* cell = nullptr;
    if (mCells.Erase(column, row, &cell))
    {
        FreeCell(cell);
        MarkLayoutPending();
        Invalidate();
        return true;
    }
    if (wasSelected)
        Invalidate();
    return false;
}

// An empty size succeeds with nothing to do, while a block that misses the used range returns
// false. Clipping to the used range first limits the work to where cells can be.
bool WinGrid::RemoveCells(int32_t column, int32_t row, int32_t columns, int32_t rows)
{
    if (columns <= 0 || rows <= 0)
        return true;
    GridRange used;
    if (!GetUsedRange(used))
        return false;
    // Edges are inclusive: column 2 with 3 columns ends at 4. The 64-bit sum is clamped so that a
    // huge count means "to the end".
    const GridRange wanted{column, row, int32_t(std::min<int64_t>(int64_t(column) + columns - 1, kGridMaxIndex)),
                           int32_t(std::min<int64_t>(int64_t(row) + rows - 1, kGridMaxIndex))};
    const GridRange clipped{std::max(wanted.mLeft, used.mLeft), std::max(wanted.mTop, used.mTop),
                            std::min(wanted.mRight, used.mRight), std::min(wanted.mBottom, used.mBottom)};
    if (clipped.mLeft > clipped.mRight || clipped.mTop > clipped.mBottom)
        return false;
    std::vector<tSparseGrid<GridCell*>::Entry> entries;
    // The entries are copied out first because RemoveCell erases from mCells, which must not
    // happen while it is being walked.
    mCells.Collect(clipped, entries);
    for (const auto& entry : entries)
        RemoveCell(entry.mColumn, entry.mRow);
    Invalidate();
    return true;
}

bool WinGrid::RemoveAllCells()
{
    GridRange used;
    if (GetUsedRange(used))
    {
        // Turns inclusive edges back into counts, so 0 to 4 gives 5. Negative and large indexes
        // together could span more than 32 bits, hence the clamp.
        RemoveCells(used.mLeft, used.mTop, int32_t(std::min<int64_t>(int64_t(used.mRight) - used.mLeft + 1, kGridMaxIndex)),
                    int32_t(std::min<int64_t>(int64_t(used.mBottom) - used.mTop + 1, kGridMaxIndex)));
        // RemoveCell deselects just the cells that had records; selected places without one are
        // cleared here.
        ClearSelection();
        Invalidate();
    }
    return true;
}

bool WinGrid::DeleteLines(Axis axis, int32_t first, int32_t count, int32_t mode)
{
    if (count < 0)
        return false;
    if (count == 0)
        return true;
    const bool columns = axis == Axis::kColumns;
    const int64_t end = int64_t(first) + count;
    // Records are gathered first and erased afterwards, since erasing would invalidate the walk
    // over AllRows.
    std::vector<GridCell*> doomed;
    std::set<int32_t> lines; // the rows (columns) that hold cells
    for (auto& [row, cells] : mCells.AllRows())
        for (auto& [column, cell] : cells)
        {
            const int64_t index = columns ? column : row;
            if (index >= first && index < end)
                doomed.push_back(cell);
            // Every line with a cell is noted, even if nothing in it is deleted, because its cells
            // beyond the gap still have to move. A line that ends up empty is skipped by MakeRoom.
            lines.insert(columns ? row : column);
        }
    for (GridCell* cell : doomed)
    {
        mCells.Erase(cell->mColumn, cell->mRow);
        FreeCell(cell);
    }
    const int32_t close = columns ? kGridShiftLeft : kGridShiftUp;
    const int32_t open = columns ? kGridShiftRight : kGridShiftDown;
    if (mode == kGridReplace)
        ResetMeasured(axis, first, 1);
    else if (mode == close)
    {
        // Closes the gap from behind. Deleting rows 4 and 5 passes -2, and each column's cells
        // from row 6 on move up to row 4. A shift mode that belongs to the other axis matches
        // neither branch and just leaves the lines empty.
        ResetMeasured(axis, first, kGridMaxIndex);
        for (int32_t line : lines)
            MakeRoom(columns ? first : line, columns ? line : first, close, -count);
    }
    else if (mode == open)
    {
        // Closes the gap from the front: for rows 4 and 5, the cells of rows 0 to 3 move to 2 to
        // 5. The maximum keeps a negative first from giving a negative count.
        ResetMeasured(axis, 0, int32_t(std::max<int64_t>(int64_t(first) + 1, 0)));
        for (int32_t line : lines)
            MakeRoom(columns ? first : line, columns ? line : first, open, -count);
    }
    MarkLayoutPending();
    return true;
}

bool WinGrid::DeleteColumns(int32_t first, int32_t count, int32_t mode)
{
    return DeleteLines(Axis::kColumns, first, count, mode);
}

bool WinGrid::DeleteRows(int32_t first, int32_t count, int32_t mode)
{
    return DeleteLines(Axis::kRows, first, count, mode);
}

void WinGrid::MoveCell(int32_t c1, int32_t r1, int32_t c2, int32_t r2, bool copy)
{
    // Source and target must differ, because FreeContent on the target would otherwise wipe the
    // content about to be copied.
    if (!IsValidCell(c1, r1) || (c1 == c2 && r1 == r2))
        return;
    GridCell* source = nullptr;
    if (copy)
        source = CellRecord(c1, r1, false);
    else
        mCells.Erase(c1, r1, &source);
    if (!IsValidCell(c2, r2))
    {
        if (!copy && source)
        {
            // A move to an invalid place deletes the cell. The record goes back into the store for
            // a moment so that RemoveCell can do the full job: deselect, free and request a
            // layout.
            mCells.Set(c1, r1, source);
            RemoveCell(c1, r1);
        }
        return;
    }
    if (!source)
    {
        // An empty source is moved like any other content, so it empties the target.
        RemoveCell(c2, r2);
        return;
    }
    GridCell* target = CellRecord(c2, r2, true);
    if (!target)
    {
        if (!copy)
            FreeCell(source);
        return;
    }
    FreeContent(*target);
    if (copy)
    {
        // A window cannot be in two cells, so copying a window cell brings over its style, data
        // word and object and leaves the target without content.
        if (source->mKind != kGridCellWindow)
        {
            target->mKind = source->mKind;
            target->mText = source->mText;
            if ((target->mpImage = source->mpImage))
                target->mpImage->AddRef();
        }
        // Each record deletes its own style, so a copy needs a separate one; sharing the pointer
        // would free it twice.
        if (source->mpStyle)
            target->mpStyle = new GridCellStyle(*source->mpStyle);
        target->mData = source->mData;
        target->mpObject = source->mpObject;
        return;
    }
    target->mKind = source->mKind;
    target->mpWindow = source->mpWindow;
    target->mText = std::move(source->mText);
    target->mpImage = source->mpImage;
    target->mpStyle = source->mpStyle;
    target->mData = source->mData;
    target->mPlacement = source->mPlacement;
    target->mpObject = source->mpObject;
    // The reverse map still points at the source record, which is about to be deleted.
    if (target->mpWindow)
        mCellWindows[target->mpWindow] = target;
    // A plain delete, not FreeCell: window, image and style now belong to the target, and
    // FreeContent would remove, release and delete them.
    delete source;
}

bool WinGrid::MoveLines(Axis axis, int32_t from, int32_t to, int32_t count, bool move)
{
    if (from == to)
        return true;
    const bool columns = axis == Axis::kColumns;
    const int64_t end = int64_t(from) + std::max(count, 0);
    auto& data = columns ? mColumnData : mRowData;
    auto& headers = columns ? mColumnHeaderText : mRowHeaderText;
    // Only indexes holding something are visited.
    std::set<int32_t> indexes;
    for (auto& [row, cells] : mCells.AllRows())
        for (auto& [column, cell] : cells)
            if (int64_t i = columns ? column : row; i >= from && i < end)
                indexes.insert(int32_t(i));
    for (auto& [i, v] : data)
        if (i >= from && i < end)
            indexes.insert(i);
    for (auto& [i, v] : headers)
        if (i >= from && i < end)
            indexes.insert(i);
    std::vector<int32_t> order(indexes.begin(), indexes.end());
    // When the target lies higher, the highest index goes first so that no line is overwritten
    // before it has moved. Moving 2, 3 and 4 to 3 visits 4, 3, 2, which land on 5, 4, 3.
    if (to > from)
        std::reverse(order.begin(), order.end());
    for (int32_t i : order)
    {
        const int64_t target = int64_t(i) - from + to;
        // A line whose target is out of range stays where it is.
        if (!InIndexRange(target))
            continue;
        const int32_t t = int32_t(target);
        // Collected before the moves, since MoveCell changes the rows being walked.
        std::vector<int32_t> others;
        for (auto& [row, cells] : mCells.AllRows())
            for (auto& [column, cell] : cells)
                if ((columns ? column : row) == i)
                    others.push_back(columns ? row : column);
        for (int32_t o : others)
        {
            if (columns)
                MoveCell(i, o, t, o, !move);
            else
                MoveCell(o, i, o, t, !move);
            ResetMeasured(columns ? Axis::kRows : Axis::kColumns, o, 1);
        }
        if (auto it = data.find(i); it != data.end())
        {
            // The value is copied out first: erasing ends the iterator, and inserting at t may do
            // so as well.
            const uint32_t v = it->second;
            if (move)
                data.erase(it);
            data[t] = v;
        }
        if (auto it = headers.find(i); it != headers.end())
        {
            std::u16string text = it->second;
            if (move)
                headers.erase(it);
            headers[t] = std::move(text);
        }
    }
    MarkLayoutPending();
    return true;
}

bool WinGrid::MoveColumns(int32_t from, int32_t to, int32_t count, bool move)
{
    return MoveLines(Axis::kColumns, from, to, count, move);
}

bool WinGrid::MoveRows(int32_t from, int32_t to, int32_t count, bool move)
{
    return MoveLines(Axis::kRows, from, to, count, move);
}

// ---- data words and objects --------------------------------------------------------------

bool WinGrid::SetCellData(int32_t column, int32_t row, uint32_t data)
{
    mObjectState = 1;
    if (!IsValidCell(column, row))
        return false;
    // A zero does not create a record for an empty cell; it can only clear an existing word. The
    // result is true in both cases.
    if (GridCell* cell = CellRecord(column, row, data != 0))
        cell->mData = data;
    return true;
}

uint32_t WinGrid::GetCellData(int32_t column, int32_t row)
{
    const GridCell* cell = CellRecord(column, row, false);
    return cell ? cell->mData : 0;
}

bool WinGrid::SetColumnData(int32_t column, uint32_t value)
{
    mObjectState = 1;
    if (!IsValidColumn(column))
        return false;
    mColumnData[column] = value;
    return true;
}

uint32_t WinGrid::GetColumnData(int32_t column)
{
    return mColumnData[column];
}

bool WinGrid::SetRowData(int32_t row, uint32_t value)
{
    mObjectState = 1;
    if (!IsValidRow(row))
        return false;
    mRowData[row] = value;
    return true;
}

uint32_t WinGrid::GetRowData(int32_t row)
{
    return mRowData[row];
}

// The pointer is stored bare, with no reference taken here or dropped in FreeContent. The object
// must outlive its use in the cell or be cleared with null, which creates no record.
bool WinGrid::SetCellObject(int32_t column, int32_t row, IClassObject* object)
{
    mObjectState = 2;
    if (!IsValidCell(column, row))
        return false;
    mObjectState = 1;
    if (GridCell* cell = CellRecord(column, row, object != nullptr))
        cell->mpObject = object;
    mObjectState = 2;
    return true;
}

void* WinGrid::QueryCellObject(int32_t column, int32_t row, uint32_t castId)
{
    mObjectState = 1;
    const GridCell* cell = CellRecord(column, row, false);
    auto* object = cell ? static_cast<IClassObject*>(cell->mpObject) : nullptr;
    void* result = object ? object->AsInterface(castId) : nullptr;
    mObjectState = 2;
    return result;
}

bool WinGrid::SetOwnerObject(IClassObject* object)
{
    mObjectState = 1;
    mpOwnerObject = object;
    return true;
}

// Differs from SetOwnerObject in the mObjectState it leaves behind: 2 here, 1 there.
bool WinGrid::AttachOwnerObject(IClassObject* object)
{
    mpOwnerObject = object;
    mObjectState = 2;
    return true;
}

void* WinGrid::QueryOwnerObject(uint32_t castId) const
{
    return mpOwnerObject ? mpOwnerObject->AsInterface(castId) : nullptr;
}

// ---- sorting and finding -----------------------------------------------------------------

bool WinGrid::SortLines(Axis axis, int32_t line, bool descending, bool whole, GridCompare compare)
{
    // axis kRows: rows are reordered by the cells of column `line`.
    const bool rows = axis == Axis::kRows;
    if (!compare)
        compare = &CompareTexts;
    GridRange used;
    if (!GetUsedRange(used))
        return true;
    // These two accessors swap the roles of row and column, so one body serves both axes.
    auto indexOf = [rows](const GridCell* c) { return rows ? c->mRow : c->mColumn; };
    auto lineOf = [rows](const GridCell* c) { return rows ? c->mColumn : c->mRow; };
    // The keys: the records of the sort line in index order.
    std::vector<int32_t> R;
    // Runs parallel to R: K[n] is the cell found at index R[n]. Both are filled in rising index
    // order, which the stable sort keeps for equal keys.
    std::vector<GridCell*> K;
    for (auto& [row, cells] : mCells.AllRows())
        for (auto& [column, cell] : cells)
            if (lineOf(cell) == line)
            {
                R.push_back(indexOf(cell));
                K.push_back(cell);
            }
    std::vector<size_t> order(R.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Descending swaps the arguments instead of reversing the result, so ties keep their old order
    // in both directions.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return descending ? compare(K[b], K[a]) < 0 : compare(K[a], K[b]) < 0;
    });
    // Old index -> new index: the sort line's indexes first, then every other index a moved
    // cell has, in index order.
    std::unordered_map<int32_t, int32_t> position;
    position.reserve(R.size() * 2);
    // The sorted lines are packed from 0, closing gaps. With "b", "a" and "c" in rows 2, 5 and 7,
    // the order is 5, 2, 7, and those rows become 0, 1 and 2.
    for (size_t p = 0; p < order.size(); ++p)
        position[R[order[p]]] = int32_t(p);
    // Every affected cell leaves the store.
    std::vector<GridCell*> taken;
    for (auto& [row, cells] : mCells.AllRows())
        for (auto& [column, cell] : cells)
            if (whole || lineOf(cell) == line)
                taken.push_back(cell);
    // Lines without a cell in the sort line follow the sorted ones. In the example above, a row 4
    // with cells elsewhere becomes row 3. Unless whole lines move, this list stays empty, as each
    // taken cell is itself a key.
    std::vector<int32_t> rest;
    for (GridCell* cell : taken)
        if (!position.count(indexOf(cell)))
            rest.push_back(indexOf(cell));
    std::sort(rest.begin(), rest.end());
    rest.erase(std::unique(rest.begin(), rest.end()), rest.end());
    int32_t next = int32_t(R.size());
    for (int32_t i : rest)
        position[i] = next++;
    // The new indexes overlap the old ones, so all taken cells leave the store before the first is
    // put back.
    for (GridCell* cell : taken)
        mCells.Erase(cell->mColumn, cell->mRow);
    for (GridCell* cell : taken)
    {
        const int32_t to = position[indexOf(cell)];
        (rows ? cell->mRow : cell->mColumn) = to;
        if (!mCells.Set(cell->mColumn, cell->mRow, cell))
            FreeCell(cell);
    }
    // The selection follows its cells to their new places; entries at an index that did not move a
    // cell stay unchanged.
    for (auto& entry : mSelection)
    {
        int32_t& index = rows ? entry.second : entry.first;
        const int32_t entryLine = rows ? entry.first : entry.second;
        if (whole || entryLine == line)
            if (const auto moved = position.find(index); moved != position.end())
                index = moved->second;
    }
    ResetMeasured(axis, -2147483647, kGridMaxIndex);
    MarkLayoutPending();
    return true;
}

bool WinGrid::SortRows(int32_t column, bool descending, bool wholeRows, GridCompare compare)
{
    return SortLines(Axis::kRows, column, descending, wholeRows, compare);
}

bool WinGrid::SortColumns(int32_t row, bool descending, bool wholeColumns, GridCompare compare)
{
    return SortLines(Axis::kColumns, row, descending, wholeColumns, compare);
}

bool WinGrid::FindText(const char16_t* text, int32_t length, int32_t firstColumn, int32_t columns, int32_t firstRow,
                       int32_t rows, int32_t* outColumn, int32_t* outRow, bool whole) const
{
    if (!text)
        return false;
    // Lengths 0 and -1 both mean null-terminated text. An empty search text is found in the first
    // text cell of the block, or, with whole set, in the first empty one.
    const std::u16string_view wanted =
        (length == 0 || length == -1) ? std::u16string_view(text) : std::u16string_view(text, size_t(length));
    // kGridMaxIndex as a count means no end at all, whatever the first index is.
    const int64_t columnEnd = columns == kGridMaxIndex ? INT64_MAX : int64_t(firstColumn) + columns;
    const int64_t rowEnd = rows == kGridMaxIndex ? INT64_MAX : int64_t(firstRow) + rows;
    for (const auto& [row, cells] : mCells.AllRows())
    {
        if (row < firstRow || row >= rowEnd)
            continue;
        for (const auto& [column, cell] : cells)
        {
            if (column < firstColumn || column >= columnEnd || cell->mKind != kGridCellText)
                continue;
            if (cell->mText.find(wanted) == std::u16string::npos)
                continue;
            // The text was found inside the cell, so equal lengths prove that both are identical.
            if (whole && cell->mText.size() != wanted.size())
                continue;
            if (outColumn)
                *outColumn = column;
            if (outRow)
                *outRow = row;
            return true;
        }
    }
    return false;
}

} // namespace Zo::AxlWin
