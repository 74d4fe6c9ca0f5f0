#pragma once
// The grid's records: option bits, cell kinds, insert modes, hit areas, the layered cell
// style, the per-column and per-row record and the cell record, and the sparse two-level
// table that stores them by (column, row).

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Zo::AxlWin {

class Window;
class Image;

inline constexpr uint32_t kCID_WinGrid = 0x6F1F1AA6u;
inline constexpr uint32_t kIID_IWinGrid = 0xAF1EE902u;
inline constexpr uint32_t kStructGridCellStyle = 0x6F612CCAu;

// Option bits of the grid.
enum : uint32_t
{
    kGridFocusRedraw = 0x1,
    kGridHorizontalScrollbar = 0x2,
    kGridVerticalScrollbar = 0x4,
    kGridColumnHeaders = 0x8,
    kGridRowHeaders = 0x10,
    kGridVerticalLines = 0x20,
    kGridHorizontalLines = 0x40,
    kGridInsertMode = 0x80,
    kGridBorder = 0x200,
    kGridCellsOutline = 0x400,
    kGridOption800 = 0x800,
    kGridListExtra = 0x1000,
    kGridFixedColumns = 0x2000,
    kGridFixedRows = 0x4000,
    kGridOpenColumns = 0x8000,
    kGridOpenRows = 0x10000,
    kGridBackgroundPass = 0x20000,
    kGridNoStateColors = 0x80000,
    kGridDefaultHeaderText = 0x100000,
    kGridStretchImages = 0x200000,
    kGridAnyClick = 0x400000,
};
inline constexpr uint32_t kGridDefaultFlags = 0x19BE6u;

enum GridCellKind : int32_t
{
    kGridCellEmpty = 0,
    kGridCellWindow = 1,
    kGridCellText = 2,
    kGridCellImage = 4,
};

enum GridInsertMode : int32_t
{
    kGridInsertNone = 0,
    kGridReplace = 1,
    kGridShiftLeft = 2,
    kGridShiftUp = 3,
    kGridShiftRight = 4,
    kGridShiftDown = 5,
};

enum GridSelectionMode : int32_t
{
    kGridSelectColumns = 0,
    kGridSelectRows = 1,
    kGridSelectCells = 2,
};

enum GridHitArea : int32_t
{
    kGridAreaNone = 0,
    kGridAreaRowHeader = 2,
    kGridAreaColumnHeader = 3,
    kGridAreaCorner = 4,
    kGridAreaCells = 5,
};

// Notifications (parameter 3 points to the 32-bit values).
inline constexpr uint32_t kGridMsgCurrentCellChanged = 0x9A1552D2u;
inline constexpr uint32_t kGridMsgCellPressed = 0x9A1552D3u;
inline constexpr uint32_t kGridMsgCellDoubleClicked = 0x9A1552D4u;
inline constexpr uint32_t kGridMsgHoverChanged = 0x9A1552D6u;

// Command ids of the grid's scroll bars.
inline constexpr uint32_t kGridHorizontalScrollbarId = 0x1A7C4510u;
inline constexpr uint32_t kGridVerticalScrollbarId = 0x1A7C4511u;

// "Append" for a column or row given to the content setters.
inline constexpr int32_t kGridAppend = 2147483647;
inline constexpr int32_t kGridMaxIndex = 2147483647;

// A cell's look; every field may be unset (0, wrap 255) and then inherits. Colour pairs:
// 0-1 enabled, 2-3 disabled, 4-5 highlighted, 6-7 selected (text colour, second colour);
// colours 1, 5 and 7 are also the fills of the normal, highlighted and selected states.
struct GridCellStyle
{
    uint32_t mFont = 0;
    uint32_t mColors[8] = {};
    uint8_t mWrap = 255;
    uint8_t mHAlign = 0; // 2 left, 3 centre, 4 right
    uint8_t mVAlign = 0; // 5 top, 6 middle, 7 bottom
    uint32_t mExtra[2] = {};

    // Copies every field that source sets.
    void Merge(const GridCellStyle& source);
    bool operator==(const GridCellStyle&) const = default;
};

// Per column or per row: a style layer, the explicit size and the measured size (-1 unset).
struct GridLineInfo
{
    GridCellStyle mStyle;
    float mSize = -1.0f;
    float mMeasured = -1.0f;
};

struct GridCell
{
    int32_t mKind = kGridCellEmpty;
    int32_t mColumn = 0;
    int32_t mRow = 0;
    Window* mpWindow = nullptr;
    std::u16string mText;
    Image* mpImage = nullptr;
    GridCellStyle* mpStyle = nullptr;
    uint32_t mData = 0;
    // Bit 0 stretch the window to the cell's width, bit 1 to its height.
    uint32_t mPlacement = 0;
    // The cell object, in a pointer slot of its own (the data word stays 32 bits).
    void* mpObject = nullptr;

    bool HasContent() const { return mKind != kGridCellEmpty; }
};

// Inclusive cell range.
struct GridRange
{
    int32_t mLeft = 0;
    int32_t mTop = 0;
    int32_t mRight = 0;
    int32_t mBottom = 0;

    void Normalise();
    GridRange Union(const GridRange& other) const;
    bool operator==(const GridRange&) const = default;
};

// A sparse table: rows of ordered columns, inside key bounds. Deletions and shifts walk what
// is stored, never the index range.
template <typename T>
class tSparseGrid
{
public:
    using Row = std::map<int32_t, T>;
    using Rows = std::map<int32_t, Row>;
    struct Entry
    {
        int32_t mColumn;
        int32_t mRow;
        T mValue;
    };

    T* Get(int32_t column, int32_t row)
    {
        auto r = mRows.find(row);
        if (r == mRows.end())
            return nullptr;
        auto c = r->second.find(column);
        return c == r->second.end() ? nullptr : &c->second;
    }
    bool InBounds(int32_t column, int32_t row) const
    {
        return column >= mMinColumn && column <= mMaxColumn && row >= mMinRow && row <= mMaxRow;
    }
    // Refused outside the key bounds; replaced receives the element it replaces.
    bool Set(int32_t column, int32_t row, T value, T* replaced = nullptr, bool* hadOld = nullptr)
    {
        if (!InBounds(column, row))
            return false;
        Row& r = mRows[row];
        auto [it, inserted] = r.try_emplace(column, value);
        if (hadOld)
            *hadOld = !inserted;
        if (!inserted)
        {
            if (replaced)
                *replaced = it->second;
            it->second = value;
        }
        else
        {
            ++mCount;
            ++mColumnUse[column];
        }
        return true;
    }
    // The element at (column, row) when there is one; false otherwise.
    bool Erase(int32_t column, int32_t row, T* out = nullptr)
    {
        auto r = mRows.find(row);
        if (r == mRows.end())
            return false;
        auto c = r->second.find(column);
        if (c == r->second.end())
            return false;
        if (out)
            *out = c->second;
        r->second.erase(c);
        if (r->second.empty())
            mRows.erase(r);
        --mCount;
        if (auto u = mColumnUse.find(column); u != mColumnUse.end() && --u->second == 0)
            mColumnUse.erase(u);
        return true;
    }
    size_t Count() const { return mCount; }
    bool Empty() const { return mCount == 0; }
    uint32_t CountColumn(int32_t column) const
    {
        auto u = mColumnUse.find(column);
        return u == mColumnUse.end() ? 0u : u->second;
    }
    uint32_t CountRect(const GridRange& range) const
    {
        uint32_t n = 0;
        for (auto r = mRows.lower_bound(range.mTop); r != mRows.end() && r->first <= range.mBottom; ++r)
            for (auto c = r->second.lower_bound(range.mLeft); c != r->second.end() && c->first <= range.mRight; ++c)
                ++n;
        return n;
    }
    void Collect(const GridRange& range, std::vector<Entry>& out) const
    {
        for (auto r = mRows.lower_bound(range.mTop); r != mRows.end() && r->first <= range.mBottom; ++r)
            for (auto c = r->second.lower_bound(range.mLeft); c != r->second.end() && c->first <= range.mRight; ++c)
                out.push_back({c->first, r->first, c->second});
    }
    bool UsedRows(int32_t& lowest, int32_t& highest) const
    {
        if (mRows.empty())
            return false;
        lowest = mRows.begin()->first;
        highest = mRows.rbegin()->first;
        return true;
    }
    bool UsedColumns(int32_t& lowest, int32_t& highest) const
    {
        if (mColumnUse.empty())
            return false;
        lowest = mColumnUse.begin()->first;
        highest = mColumnUse.rbegin()->first;
        return true;
    }
    bool RowColumns(int32_t row, int32_t& first, int32_t& last) const
    {
        auto r = mRows.find(row);
        if (r == mRows.end() || r->second.empty())
            return false;
        first = r->second.begin()->first;
        last = r->second.rbegin()->first;
        return true;
    }
    // The highest row holding column, or false.
    bool ColumnRows(int32_t column, int32_t& first, int32_t& last) const
    {
        bool any = false;
        for (const auto& [row, cells] : mRows)
            if (cells.count(column))
            {
                if (!any)
                    first = row;
                last = row;
                any = true;
            }
        return any;
    }
    void Clear()
    {
        mRows.clear();
        mColumnUse.clear();
        mCount = 0;
    }
    // Read-only: changes go through Set and Erase, which keep the column counts.
    const Rows& AllRows() const { return mRows; }
    // Values may be changed in place, keys not.
    template <typename Fn>
    void ForEach(Fn&& fn)
    {
        for (auto& [row, cells] : mRows)
            for (auto& [column, value] : cells)
                fn(column, row, value);
    }

private:
    Rows mRows;
    // How many stored elements each column has (the used columns without a walk).
    std::map<int32_t, uint32_t> mColumnUse;
    size_t mCount = 0;
    int32_t mMinRow = -2147483647;
    int32_t mMaxRow = 2147483647;
    int32_t mMinColumn = -2147483647;
    int32_t mMaxColumn = 2147483647;
};

} // namespace Zo::AxlWin
