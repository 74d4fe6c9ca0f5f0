/*
 * Stores cells, per-line settings and the selection sparsely, and turns them into window geometry
 * that is cached between layouts. Setters change the stored state; layout then derives visible
 * counts, sizes and scroll bars from it, so geometry read while a layout is pending can be out of
 * date. Public calls for columns and rows mostly come in pairs, matched by private helpers that
 * take an Axis. WinGridFields holds the serialized settings, while scroll position, selection,
 * pointer state and the cell containers sit beside it in WinGrid.
 */
#pragma once
// The table control: a sparse, possibly unbounded sheet of cells addressed by (column, row)
// holding texts, images or child windows, with optional header strips, grid lines, layered
// styles (default, row, column, cell), scroll bars, a selection and sorting. Columns and rows
// are measured from their content unless given a size; the layout pass finds how many are
// visible and creates or removes the scroll bars; the scroll position is in whole cells.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/AxlKernel/time/Stopwatch.h"
#include "text/layout/LineLayout.h"
#include "ui/controls/framework/ShadowParams.h"
#include "ui/controls/framework/WinHandlerBase.h"
#include "ui/controls/grid/GridTypes.h"

namespace ZoText {
// Only declared here, which is enough for references and for the unique_ptr member; code that
// creates or destroys a Typesetter needs the full definition.
class Typesetter;
struct TextStyle;
} // namespace ZoText

namespace Zo::AxlWin {

class DrawContext2D;
class WinScrollbar;
// Needed before the class itself because WinGridFields holds a pointer back to its grid.
class WinGrid;

// Property ids of the grid.
enum : uint32_t
{
    // Each id has an explicit value, so inserting or reordering entries leaves the others
    // unchanged. Keep it that way: an id that shifted would no longer match properties stored
    // under the old value.
    kPropGridFlags = 0xEEC2B000u,
    kPropGridMargin = 0xEEC2B001u,
    kPropGridCellInset = 0xEEC2B005u,
    kPropGridBorderColor = 0xEEC2B009u,
    kPropGridVerticalLineColor = 0xEEC2B00Au,
    kPropGridHorizontalLineColor = 0xEEC2B00Bu,
    kPropGridDefaultColumnWidth = 0xEEC2B00Cu,
    kPropGridDefaultRowHeight = 0xEEC2B00Du,
    kPropGridColumnCount = 0xEEC2B00Eu,
    kPropGridRowCount = 0xEEC2B00Fu,
    kPropGridDefaultStyle = 0xEEC2B010u,
    kPropGridColumnHeaders = 0xAF58F7D1u,
    kPropGridRowHeaders = 0xAF58F7D2u,
    // Data words of column 0, entry i for row i: lets a layout give each row an id.
    kPropGridFirstColumnData = 0xAF58F7D3u,
};

// The serialized fields of the grid.
struct WinGridFields
{
    ShadowParams mTextDraw;
    uint32_t mFlags = kGridDefaultFlags;
    Margins mMargin{5, 5, 5, 5};
    Margins mCellInset{1, 1, 1, 1};
    uint32_t mBorderColor = 0xFF000000u;
    uint32_t mVerticalLineColor = 0xFF000000u;
    uint32_t mHorizontalLineColor = 0xFF000000u;
    float mDefaultRowHeight = 20.0f;
    float mDefaultColumnWidth = 100.0f;
    // The default of -1 is not a size. Test the sign before using either count as a loop bound or
    // in arithmetic, since an axis may have no fixed end.
    int32_t mColumnCount = -1;
    int32_t mRowCount = -1;
    GridCellStyle mDefaultStyle;
    // A plain pointer that this struct does not release. Copying the whole struct also copies the
    // pointer, so the copy would still refer to the first grid.
    WinGrid* mpOwner = nullptr;
};

// Signature of a sort comparison: negative when a orders before b.
using GridCompare = int32_t (*)(const GridCell* a, const GridCell* b);

class WinGrid : public WinHandlerBase
{
public:
    static const TypeRecord& Record();
    // Describes the cell style type and takes no arguments. The private overload with a column and
    // a row is unrelated: it returns the style stored for one cell.
    static const TypeRecord& CellStyleRecord();

    WinGrid();
    // Must be defined where ZoText::Typesetter is a complete type, because destroying the
    // unique_ptr member deletes it. Defaulting it here would not compile for files that see only
    // the forward declaration.
    ~WinGrid() override;

    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_WinGrid; }
    bool OnAttach() override;
    bool Dispose() override;
    bool HandleMessage(WinMessage& message) override;
    bool Paint(PaintContext* context) override;
    void RecalcArea() override;
    const char* GetDebugTypeName() const override { return "WinGrid"; }

    bool OnKeyDown(uint32_t source, uint32_t key, uint32_t modifiers) override;
    bool OnMouseDown(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseMove(float x, float y, uint32_t held) override;
    bool OnMouseWheel(float x, float y, uint32_t held, int32_t delta) override;
    bool OnFocusChanged(uint32_t index, IWindow* other) override;
    bool OnUpdate() override;
    // After the properties were loaded.
    void OnLoaded();

    // ---- IWinGrid ------------------------------------------------------------------------
    IWindow* GetWindow() { return this; }
    bool Layout();
    bool FitToContent(int32_t maxColumns, int32_t maxRows, float minWidth, float minHeight);
    bool GetContentRect(WinRect& out) const;
    bool GetCellsRect(WinRect& out) const;
    uint32_t GetGridFlags() const { return mG.mFlags; }
    void SetGridFlags(uint32_t flags);
    // Sends the complete new flag word through SetGridFlags, so single-flag changes take the same
    // path as bulk ones. With flags 0101, switching on mask 0010 passes 0111, and switching off
    // mask 0001 passes 0100; bits outside the mask are kept.
    void SetFlag(uint32_t mask, bool on) { SetGridFlags(on ? mG.mFlags | mask : mG.mFlags & ~mask); }
    // True when at least one bit of the mask is set, not necessarily all of them: flags 0010
    // tested with mask 0110 give true.
    bool IsFlagSet(uint32_t mask) const { return (mG.mFlags & mask) != 0; }
    void SetDefaultFont(uint32_t font);
    uint32_t GetDefaultFont() const { return mG.mDefaultStyle.mFont; }
    // The color comes first and the index second here, as in the column and row versions, but
    // SetCellColor and SetHeaderColor take the index first. Both are uint32_t, so swapped
    // arguments compile without complaint.
    bool SetDefaultColor(uint32_t color, uint32_t index);
    bool GetDefaultColor(uint32_t& out, uint32_t index) const;
    bool SetColumnColor(uint32_t color, uint32_t index, int32_t first, int32_t count);
    bool SetRowColor(uint32_t color, uint32_t index, int32_t first, int32_t count);
    void SetOption800(bool on);
    bool GetOption800() const { return IsFlagSet(kGridOption800); }
    void GetMargins(float& l, float& t, float& r, float& b) const;
    void SetMargins(float l, float t, float r, float b);
    void GetCellInset(float& l, float& t, float& r, float& b) const;
    void SetCellInset(float l, float t, float r, float b);
    void SetBorder(bool on, uint32_t color);
    uint32_t GetBorderColor() const { return mG.mBorderColor; }
    // Stores the value and nothing else: no layout is marked pending and no repaint is requested
    // here.
    void SetBorderColor(uint32_t color) { mG.mBorderColor = color; }
    // The state behind this is an int, not a bool, so pair each call that passes true with one
    // that passes false.
    int32_t SuspendLayout(bool on);
    bool SetListMode(int32_t columns, int32_t limit, bool extra);
    bool ScrollRows(int32_t delta);
    bool ScrollColumns(int32_t delta);
    // Four rows per step, so n = 3 scrolls by 12 and n = -1 by -4. The product is formed in 64
    // bits to avoid signed overflow in the multiplication, then narrowed to 32 bits, so n must
    // stay small enough for 4n to fit.
    bool ScrollRowSteps(int32_t n) { return ScrollRows(int32_t(int64_t(n) * 4)); }
    bool ScrollColumnSteps(int32_t n) { return ScrollColumns(int32_t(int64_t(n) * 4)); }
    void SetFirstColumn(int32_t column);
    void SetFirstRow(int32_t row);
    void SetFirstCell(int32_t column, int32_t row);
    void GetSelectionMode(int32_t& mode, int32_t& limit) const;
    bool SetSelectionMode(int32_t mode, int32_t limit);
    uint32_t GetSelectionCount() const { return uint32_t(mSelection.size()); }
    // Each selected entry takes two integers, while GetSelectionCount counts entries. A buffer for
    // 3 entries therefore needs room for 6 integers.
    void GetSelection(int32_t* pairs, uint32_t& count) const;
    bool GetFirstSelected(int32_t& column, int32_t& row) const;
    bool SelectOnly(int32_t column, int32_t row);
    bool Select(int32_t column, int32_t row, bool on);
    bool IsSelected(int32_t column, int32_t row) const;
    void ClearSelection();
    void SetFixedCounts(bool columns, bool rows);
    void SetCounts(int32_t columns, int32_t rows);
    bool GetCounts(int32_t& columns, int32_t& rows) const;
    bool GetUsedRange(GridRange& out) const;
    bool GetVisibleRange(GridRange& out) const;
    bool IsValidColumn(int32_t column) const;
    bool IsValidRow(int32_t row) const;
    bool IsValidCell(int32_t column, int32_t row) const { return IsValidColumn(column) && IsValidRow(row); }
    bool GetLastSetCell(int32_t& column, int32_t& row) const;
    void SetLineColors(uint32_t vertical, uint32_t horizontal);
    void GetLineColors(uint32_t& vertical, uint32_t& horizontal) const;
    // Only replaces the stored default. The call does not mark the layout pending, so cached
    // geometry stays as it was until a layout runs.
    void SetDefaultColumnWidth(float w) { mG.mDefaultColumnWidth = w; }
    bool SetColumnWidth(int32_t first, int32_t count, float w);
    void SetDefaultRowHeight(float h) { mG.mDefaultRowHeight = h; }
    bool SetRowHeight(int32_t first, int32_t count, float h);
    float GetDefaultColumnWidth() const { return mG.mDefaultColumnWidth; }
    float GetDefaultRowHeight() const { return mG.mDefaultRowHeight; }
    // Not const, unlike GetVisibleRange, as are the other size and rectangle queries that may have
    // to measure lines first. They cannot be called through a const grid.
    float GetColumnsWidth(int32_t first, int32_t count);
    float GetRowsHeight(int32_t first, int32_t count);
    bool GetColumnHeaderRect(int32_t column, WinRect& out);
    bool GetRowHeaderRect(int32_t row, WinRect& out);
    bool ShowHeaders(bool columns, bool rows);
    // Height comes before width, the reverse of the column-then-row order used for cell positions.
    // Both are floats, so a swap goes unnoticed by the compiler.
    void GetHeaderSizes(float& height, float& width) const;
    void SetHeaderSizes(float height, float width);
    void SetHeaderStyle(const GridCellStyle& style);
    bool GetColumnHeaderText(int32_t index, std::u16string& out);
    bool SetColumnHeaderText(int32_t index, const char16_t* text);
    bool GetRowHeaderText(int32_t index, std::u16string& out);
    bool SetRowHeaderText(int32_t index, const char16_t* text);
    bool ClearRowHeaderTexts();
    bool ClearColumnHeaderTexts();
    bool GetCellStyle(int32_t column, int32_t row, GridCellStyle& out);
    bool SetCellStyle(int32_t column, int32_t row, const GridCellStyle& style);
    bool ClearCellStyle(int32_t column, int32_t row);
    // Hands out a pointer to a mutable record, so writes through it bypass the setters and
    // whatever they do besides storing the value.
    bool GetColumnInfo(int32_t column, GridLineInfo*& out);
    bool GetRowInfo(int32_t row, GridLineInfo*& out);
    bool GetLineInfo(int32_t column, int32_t row, GridLineInfo*& out);
    bool SetCellFont(int32_t column, int32_t row, uint32_t font);
    bool SetCellColor(int32_t column, int32_t row, uint32_t index, uint32_t color);
    bool SetCellWrap(int32_t column, int32_t row, uint8_t wrap);
    bool SetCellAlignment(int32_t column, int32_t row, uint8_t horizontal, uint8_t vertical);
    bool SetCellExtra(int32_t column, int32_t row, uint32_t a, uint32_t b);
    bool GetCellKind(int32_t column, int32_t row, int32_t& out);
    bool RemoveCell(int32_t column, int32_t row);
    bool RemoveCells(int32_t column, int32_t row, int32_t columns, int32_t rows);
    bool RemoveAllCells();
    bool Reserved92(int32_t, int32_t, int32_t, int32_t) { return false; }
    bool DeleteColumns(int32_t first, int32_t count, int32_t mode);
    bool DeleteRows(int32_t first, int32_t count, int32_t mode);
    bool MoveColumns(int32_t from, int32_t to, int32_t count, bool move);
    bool MoveRows(int32_t from, int32_t to, int32_t count, bool move);
    bool IsCellVisible(int32_t column, int32_t row) const;
    bool EnsureCellVisible(int32_t column, int32_t row);
    bool GetCellRect(int32_t column, int32_t row, WinRect& out);
    void GetFirstCell(int32_t& column, int32_t& row) const;
    bool SetScrollPosition(int32_t column, int32_t row);
    void GetVisibleCounts(float& columns, float& rows) const;
    bool HitTestCell(float x, float y, int32_t& area, int32_t cell[2]);
    bool GetCellText(int32_t column, int32_t row, std::u16string& out);
    bool SetCellText(int32_t column, int32_t row, const char16_t* text, uint32_t length, int32_t mode, bool skip);
    bool GetCellImage(int32_t column, int32_t row, Image*& out);
    bool SetCellImage(int32_t column, int32_t row, Image* image, int32_t mode);
    bool GetCellWindow(int32_t column, int32_t row, Window*& out);
    bool SetCellWindow(int32_t column, int32_t row, Window* window, bool stretchX, bool stretchY, int32_t mode);
    bool FindWindowCell(Window* window, uint32_t id, int32_t* column, int32_t* row) const;
    bool FitColumnsToWindows(int32_t first, int32_t count);
    bool SetCellData(int32_t column, int32_t row, uint32_t data);
    uint32_t GetCellData(int32_t column, int32_t row);
    bool SetColumnData(int32_t column, uint32_t value);
    uint32_t GetColumnData(int32_t column);
    bool SetRowData(int32_t row, uint32_t value);
    uint32_t GetRowData(int32_t row);
    bool SetOwnerObject(IClassObject* object);
    IClassObject* GetOwnerObject() const { return mpOwnerObject; }
    // The result is untyped: cast it only to the interface that castId names, since the compiler
    // cannot catch a mismatch.
    void* QueryCellObject(int32_t column, int32_t row, uint32_t castId);
    bool SetCellObject(int32_t column, int32_t row, IClassObject* object);
    void* QueryOwnerObject(uint32_t castId) const;
    bool AttachOwnerObject(IClassObject* object);
    // The column picks the cells to compare, and SortColumns mirrors this with a row. Direction is
    // a separate argument, so write the comparison for ascending order and leave the reversal to
    // the flag.
    bool SortRows(int32_t column, bool descending, bool wholeRows, GridCompare compare);
    bool SortColumns(int32_t row, bool descending, bool wholeColumns, GridCompare compare);
    bool FindText(const char16_t* text, int32_t length, int32_t firstColumn, int32_t columns, int32_t firstRow,
                  int32_t rows, int32_t* outColumn, int32_t* outRow, bool whole) const;
    void SetDefaultAlignment(uint8_t horizontal, uint8_t vertical);
    bool SetColumnAlignment(int32_t first, int32_t count, uint8_t horizontal, uint8_t vertical);
    bool SetRowAlignment(int32_t first, int32_t count, uint8_t horizontal, uint8_t vertical);
    void SetVerticalScrollbarDrawable(IDrawable* drawable);
    void SetHorizontalScrollbarDrawable(IDrawable* drawable);
    IDrawable* GetVerticalScrollbarDrawable() const;
    IDrawable* GetHorizontalScrollbarDrawable() const;
    bool SetHeaderColor(uint32_t index, uint32_t color);

    // ---- inspection (tests and tools) ----------------------------------------------------
    bool IsLayoutPending() const { return mbLayoutPending; }
    // Null while the grid has no vertical bar. Layout may create or remove bars, so fetch the
    // pointer again after a layout instead of keeping it.
    WinScrollbar* GetVerticalScrollbar() const { return mpVerticalBar; }
    WinScrollbar* GetHorizontalScrollbar() const { return mpHorizontalBar; }
    int32_t GetFirstColumn() const { return mFirstColumn; }
    int32_t GetFirstRow() const { return mFirstRow; }
    const GridCellStyle& GetHeaderStyle() const { return mHeaderStyle; }
    const GridCellStyle& GetDefaultStyle() const { return mG.mDefaultStyle; }
    // Counts stored texts, not the highest index. With texts at columns 0 and 3 this returns 2,
    // although a list indexed by column needs four entries to reach column 3.
    size_t GetColumnHeaderTextCount() const { return mColumnHeaderText.size(); }
    size_t GetRowHeaderTextCount() const { return mRowHeaderText.size(); }
    void GetPressed(int32_t& area, int32_t& column, int32_t& row) const;
    void GetHover(int32_t& area, int32_t& column, int32_t& row) const;
    const GridCell* FindCell(int32_t column, int32_t row);
    float ColumnWidth(int32_t column);
    float RowHeight(int32_t row);
    // How many layout passes ran (the outermost and re-entered ones).
    uint32_t GetLayoutPassCount() const { return mPassCount; }
    // The header texts written for serialization (entry i the text at index i).
    std::vector<std::u16string> ColumnHeaderList() const;
    void SetColumnHeaderList(const char16_t* const* texts, uint32_t count);
    void SetRowHeaderList(const char16_t* const* texts, uint32_t count);
    // Fills the data words of column 0 row by row, so {7, 9} gives row 0 the word 7 and row 1 the
    // word 9. This differs from SetColumnData, which sets one word for a whole column.
    void SetFirstColumnData(const uint32_t* data, uint32_t count);

    // Gives direct write access to the serialized settings. Changes made this way skip the
    // setters, so nothing here marks the layout pending for them.
    WinGridFields& Fields() { return mG; }

private:
    // The painter can read private state directly, so renaming a member or changing its meaning
    // also affects GridPainter.
    friend struct GridPainter;
    // Lets one helper serve both directions, which keeps column and row behavior alike. A change
    // to an Axis helper should be checked for both values.
    enum class Axis
    {
        kColumns,
        kRows
    };

    void MarkLayoutPending();
    // Showing one bar can make the other necessary, because a bar takes room from the cells. Five
    // rows of 20 fit a height of 100, but a horizontal bar 15 high leaves 85, or 4.25 rows, and
    // the vertical extent has to be judged again.
    bool LayoutPass();
    float MeasuredSize(Axis axis, int32_t index);
    float MeasureCell(Axis axis, const GridCell* cell);
    void ResetMeasured(Axis axis, int32_t first, int32_t count);
    // Returns a float so that a partly visible line can count as a fraction. Ignoring grid lines,
    // an extent of 250 over columns 100 wide corresponds to 2.5 columns.
    float CountVisible(Axis axis, float extent);
    bool UpdateScrollbars();
    void SetScrollbarRanges();
    void PlaceScrollbars();
    bool CreateBar(bool vertical);
    void RemoveBar(bool vertical);
    // Child windows do not move with painted content, so they need placing again whenever the
    // scroll position or a line size before them changes.
    void PlaceCellWindows();
    void PlaceCellWindow(const GridCell& cell);
    bool Open(Axis axis) const;
    int32_t Count(Axis axis) const;
    bool HighestUsed(Axis axis, int32_t& out) const;
    bool ScrollAxis(Axis axis, int32_t delta);
    bool SetLineColor(Axis axis, uint32_t color, uint32_t index, int32_t first, int32_t count);
    bool SetLineAlignment(Axis axis, int32_t first, int32_t count, uint8_t h, uint8_t v);
    GridLineInfo* LineRecord(Axis axis, int32_t index, bool create);
    GridCell* CellRecord(int32_t column, int32_t row, bool create);
    // The cell's own style, made with the cell on first use (null outside the grid).
    GridCellStyle* CellStyleRecord(int32_t column, int32_t row);
    // Takes a reference because the record outlives the call, whereas FreeCell gets the pointer to
    // the record itself. If the content is a window, its entry in mCellWindows must go too, or the
    // map would keep a stale cell pointer.
    void FreeContent(GridCell& cell);
    void FreeCell(GridCell* cell);
    // Rewrites the position in place, so call it before validating the coordinates or looking up a
    // cell with them.
    void ResolveAppend(int32_t& column, int32_t& row) const;
    void MakeRoom(int32_t column, int32_t row, int32_t mode, int32_t count);
    // The last flag has the opposite sense to the one in MoveLines: true means copy here and move
    // there, so it must be inverted when passed on.
    void MoveCell(int32_t c1, int32_t r1, int32_t c2, int32_t r2, bool copy);
    // Moves the stored cells of one line (a row when along is kColumns, else a column) whose
    // index lies in [lo, hi] by offset; stored cells at the destinations that do not move
    // themselves are freed, cells whose destination is not valid are dropped.
    void ShiftStored(Axis along, int32_t line, int64_t lo, int64_t hi, int64_t offset);
    bool LineBounds(Axis along, int32_t line, int32_t& first, int32_t& last) const;
    bool StoreCell(GridCell* cell);
    bool DeleteLines(Axis axis, int32_t first, int32_t count, int32_t mode);
    bool MoveLines(Axis axis, int32_t from, int32_t to, int32_t count, bool move);
    bool SortLines(Axis axis, int32_t line, bool descending, bool whole, GridCompare compare);
    void Notify(uint32_t type, const int32_t* data);
    void MoveCurrent(uint32_t key, uint32_t modifiers);
    bool IsOpenPopup() const;
    void ResetPress();
    bool ResolveTextStyle(const GridCellStyle& style, ZoText::TextStyle& out) const;
    // The sum of count line sizes from first, stopping once it reaches limit.
    float LinesUpTo(bool columns, int32_t first, int64_t count, float limit);
    ZoText::Typesetter& Typesetter();

    WinGridFields mG;
    // Starts true because no geometry exists yet. Until the first layout, the sizes and visible
    // counts of 1 below are placeholders, not measurements.
    bool mbLayoutPending = true;
    int32_t mLayoutSuspend = 0;
    float mHeaderHeight = 20.0f;
    float mRowHeaderWidth = 80.0f;
    float mContentSize[2] = {1.0f, 1.0f};
    float mCellsSize[2] = {1.0f, 1.0f};
    // Scroll position as whole cell indexes, not pixels, so a change in column or row size moves
    // the view without changing these values.
    int32_t mFirstColumn = 0;
    int32_t mFirstRow = 0;
    float mVisibleColumns = 1.0f;
    float mVisibleRows = 1.0f;
    float mVerticalLineWidth = 1.0f;
    float mHorizontalLineWidth = 1.0f;
    // Both stay at -1 until a cell has been set, since 0 is a valid index.
    int32_t mLastSetColumn = -1;
    int32_t mLastSetRow = -1;
    Zo::StdC::Stopwatch mClickTimer{Zo::StdC::Stopwatch::kUnitsMilliseconds, false};
    int32_t mObjectState = 0;
    int32_t mSelectionMode = kGridSelectRows;
    // The largest int32_t, so by default the limit has no practical effect.
    int32_t mSelectionLimit = 2147483647;
    std::list<std::pair<int32_t, int32_t>> mSelection;
    tSparseGrid<GridLineInfo> mColumnInfo;
    tSparseGrid<GridLineInfo> mRowInfo;
    // Holds pointers, so a cell can move to another position by reassigning slots while its
    // address stays the same. The line records above are held by value instead.
    tSparseGrid<GridCell*> mCells;
    // Reverse lookup from a child window to its cell. It must change together with mCells, and
    // because keys are unique, a window can belong to only one cell at a time.
    std::map<Window*, GridCell*> mCellWindows;
    int32_t mClickArea = 0, mClickColumn = -1, mClickRow = -1;
    int32_t mHoverArea = 0, mHoverColumn = -1, mHoverRow = -1;
    std::unordered_map<int32_t, uint32_t> mRowData;
    std::unordered_map<int32_t, uint32_t> mColumnData;
    IClassObject* mpOwnerObject = nullptr;
    WinScrollbar* mpVerticalBar = nullptr;
    WinScrollbar* mpHorizontalBar = nullptr;
    // Kept apart from the bars, so the choice of drawable is not lost when a layout removes a bar
    // and a later one creates it again.
    IDrawable* mpVerticalBarDrawable = nullptr;
    IDrawable* mpHorizontalBarDrawable = nullptr;
    uint32_t mHeaderColor[3] = {};
    // Keyed by column, so gaps cost nothing, and iteration runs in ascending index order, which
    // suits building the serialized list.
    std::map<int32_t, std::u16string> mColumnHeaderText;
    std::map<int32_t, std::u16string> mRowHeaderText;
    // Not part of WinGridFields, so copying or loading that struct alone does not carry the header
    // style or the header sizes.
    GridCellStyle mHeaderStyle;
    std::unique_ptr<ZoText::Typesetter> mpOwnTypesetter;
    // A single result object for the whole grid, so treat its contents as valid only until the
    // next text is laid out into it.
    ZoText::LineLayout mTextResult;
    uint32_t mPassCount = 0;
};

// The factory (RegisterControlClasses registers it).
bool RegisterWinGrid();

} // namespace Zo::AxlWin
