/*
 * Implements a scrolling grid control that stores only the cells, rows and columns that were given
 * something, in sparse tables, and falls back on defaults for the rest. Setters change this state
 * and then mark the layout pending or ask for a repaint. LayoutPass recomputes the rectangles,
 * counts the lines that fit from the first column and row on, adds or removes the two scrollbars
 * and places the windows held in cells. Line sizes are measured on demand and cached in the line
 * records, so layout, rectangles, fitting and scrolling all rest on MeasuredSize. The tables near
 * the top expose the same fields to the layout deserializer.
 */
#include "ui/controls/grid/WinGrid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <set>

#include "text/fonts/FontServer.h"
#include "text/layout/StyleManager.h"
#include "text/layout/TextStyle.h"
#include "text/layout/Typesetter.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/scrollbar/WinScrollbar.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

namespace Zo::AxlWin {

namespace {

// The layout pass's re-entry guard, shared by every grid (UI thread only).
int32_t sLayoutDepth = 0;

// Smallest extent that still counts as room: the rectangle getters report anything at or below it
// as empty.
constexpr float kTiny = 1.1920929e-7f;
// Lines walked one by one before the sums switch to walking only what is stored.
constexpr int64_t kDirectSumLimit = 1024;
// The visible-count walk gives up after this many lines (zero-sized lines never fill a view).
constexpr int64_t kVisibleWalkLimit = 1000000;

// Property hooks receive the address of the WinGridFields block, not of the grid itself, and
// mpOwner, set in the constructor, leads back to the object. A null address gives null, which the
// hooks that call this turn into a failed return.
WinGrid* OwnerOf(const ValueRef& object)
{
    return object.mpAddress ? static_cast<WinGridFields*>(object.mpAddress)->mpOwner : nullptr;
}

// Resolves the base-class link of the property table by asking the Window part of the same grid
// for its type record and field address. The qualified call matters: an unqualified one would
// reach the grid's own descriptor again.
bool LocateWindowBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinGrid* grid = OwnerOf(object);
    if (!grid)
        return false;
    ClassValueRef base;
    grid->Window::GetClassDescriptor(base);
    out = {base.mpType, base.mpAddress, 1};
    return true;
}

// Serves both header properties. The descriptor's id selects the column list and any other id goes
// to the row list. A null address counts as an empty list whatever mCount says, and so clears the
// headers.
bool SetHeaderList(const ValueRef& object, const ValueRef& value, const PropertyDescriptor& descriptor,
                   LayoutDeserializer*)
{
    WinGrid* grid = OwnerOf(object);
    if (!grid)
        return false;
    auto* texts = static_cast<const char16_t* const*>(value.mpAddress);
    const uint32_t count = texts ? value.mCount : 0;
    if (descriptor.mId == kPropGridColumnHeaders)
        grid->SetColumnHeaderList(texts, count);
    else
        grid->SetRowHeaderList(texts, count);
    return true;
}

// Supplies only the element type, with no address and a count of zero: the texts live in the
// header maps, so there is no flat array in the fields block to point at. Fails when no type
// record for strings is available.
bool LocateHeaderList(ValueRef& out, const ValueRef&, const PropertyDescriptor&, LayoutDeserializer*)
{
    out = {BuiltInTypeRecord(kTypeString), nullptr, 0};
    return out.mpType != nullptr;
}

// Element i becomes the data of the cell in column 0, row i. A null address is taken as zero
// elements, which leaves the existing cells as they are instead of clearing them.
bool SetFirstColumnList(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinGrid* grid = OwnerOf(object);
    if (!grid)
        return false;
    auto* data = static_cast<const uint32_t*>(value.mpAddress);
    grid->SetFirstColumnData(data, data ? value.mCount : 0);
    return true;
}

bool LocateFirstColumnList(ValueRef& out, const ValueRef&, const PropertyDescriptor&, LayoutDeserializer*)
{
    out = {BuiltInTypeRecord(kTypeUInt32), nullptr, 0};
    return out.mpType != nullptr;
}

// The cast back from void* is valid because AsInterface returns the WinGrid pointer itself for
// this id. An object that does not answer to the id is skipped.
void PostLoad(ISerializable* object)
{
    if (auto* grid = static_cast<WinGrid*>(object->AsInterface(kIID_IWinGrid)))
        grid->OnLoaded();
}

// Offsets follow the struct through offsetof, but a changed field type or element count has to be
// carried over here by hand. The colours form one property of eight elements, while the two mExtra
// words are listed singly, the second one word further on.
const PropertyDescriptor kCellStyleProperties[] = {
    {"Font", nullptr, 1, kTypeUInt32, offsetof(GridCellStyle, mFont), 1},
    {"Colors", nullptr, 2, kTypeUInt32, offsetof(GridCellStyle, mColors), 8},
    {"Wrap", nullptr, 3, kTypeUInt8, offsetof(GridCellStyle, mWrap), 1},
    {"HAlign", nullptr, 4, kTypeUInt8, offsetof(GridCellStyle, mHAlign), 1},
    {"VAlign", nullptr, 5, kTypeUInt8, offsetof(GridCellStyle, mVAlign), 1},
    {"Extra1", nullptr, 6, kTypeUInt32, offsetof(GridCellStyle, mExtra), 1},
    {"Extra2", nullptr, 7, kTypeUInt32, offsetof(GridCellStyle, mExtra) + sizeof(uint32_t), 1},
};
const TypeRecord kCellStyleRecord{kRecordStruct, kStructGridCellStyle, sizeof(GridCellStyle), kCellStyleProperties,
                                  uint32_t(std::size(kCellStyleProperties))};
const StructAccessor kCellStyleAccessor = MakeStructAccessor(&kCellStyleRecord);

const PropertyAccessor kBaseAccessor{nullptr, nullptr, &LocateWindowBase};
const PropertyAccessor kHeaderListAccessor{&SetHeaderList, nullptr, &LocateHeaderList};
const PropertyAccessor kFirstColumnAccessor{&SetFirstColumnList, nullptr, &LocateFirstColumnList};
// Joins the element type with the variable-count flag; the number of texts then comes with the
// value, as SetHeaderList reads it from mCount.
constexpr uint16_t kStringList = uint16_t(kTypeString | kTypeVariableCount);

// Offsets are relative to WinGridFields, the block whose address GetClassDescriptor hands out, not
// to the WinGrid object. The list entries carry offset 0 because their setters work through the
// owning grid. Plain entries name a field and no setter, which is why OnLoaded has to request the
// layout afterwards.
const PropertyDescriptor kWinGridProperties[] = {
    {nullptr, &kBaseAccessor, 0, kTypeBaseLink, 0, 0},
    {"TextDraw", &ShadowParamsAccessor().mAccessor, kPropShadow, kTypeStruct, offsetof(WinGridFields, mTextDraw), 1},
    {"Flags", nullptr, kPropGridFlags, kTypeUInt32, offsetof(WinGridFields, mFlags), 1},
    {"Margin", &MarginsAccessor().mAccessor, kPropGridMargin, kTypeStruct, offsetof(WinGridFields, mMargin), 1},
    {"CellInset", &MarginsAccessor().mAccessor, kPropGridCellInset, kTypeStruct, offsetof(WinGridFields, mCellInset),
     1},
    {"BorderColor", nullptr, kPropGridBorderColor, kTypeUInt32, offsetof(WinGridFields, mBorderColor), 1},
    {"VerticalLineColor", nullptr, kPropGridVerticalLineColor, kTypeUInt32,
     offsetof(WinGridFields, mVerticalLineColor), 1},
    {"HorizontalLineColor", nullptr, kPropGridHorizontalLineColor, kTypeUInt32,
     offsetof(WinGridFields, mHorizontalLineColor), 1},
    {"DefaultRowHeight", nullptr, kPropGridDefaultRowHeight, kTypeFloat, offsetof(WinGridFields, mDefaultRowHeight),
     1},
    {"DefaultColumnWidth", nullptr, kPropGridDefaultColumnWidth, kTypeFloat,
     offsetof(WinGridFields, mDefaultColumnWidth), 1},
    {"ColumnCount", nullptr, kPropGridColumnCount, kTypeInt32, offsetof(WinGridFields, mColumnCount), 1},
    {"RowCount", nullptr, kPropGridRowCount, kTypeInt32, offsetof(WinGridFields, mRowCount), 1},
    {"DefaultStyle", &kCellStyleAccessor.mAccessor, kPropGridDefaultStyle, kTypeStruct,
     offsetof(WinGridFields, mDefaultStyle), 1},
    {"ColumnHeaders", &kHeaderListAccessor, kPropGridColumnHeaders, kStringList, 0, 1},
    {"RowHeaders", &kHeaderListAccessor, kPropGridRowHeaders, kStringList, 0, 1},
    {"FirstColumnData", &kFirstColumnAccessor, kPropGridFirstColumnData,
     uint16_t(kTypeUInt32 | kTypeVariableCount), 0, 1},
};

const TypeRecord kWinGridRecord{kRecordClass, kCID_WinGrid, sizeof(WinGridFields), kWinGridProperties,
                                uint32_t(std::size(kWinGridProperties)), nullptr, nullptr, &PostLoad};

// Returns null when the allocation fails. The conversion to IClassObject goes through the IWindow
// base.
IClassObject* CreateWinGridObject(ICoreAllocator* allocator)
{
    WinGrid* grid = NewAllocated<WinGrid>("AxlWin/Zo::AxlWinControls::WinGrid", allocator);
    return grid ? static_cast<IWindow*>(grid) : nullptr;
}

cWinClassFactory gWinGridFactory(kCID_WinGrid, "WinGrid", &CreateWinGridObject);

// Fills only entries that still hold their unset value, which is 0 for colours and alignments and
// 255 for wrap. With mColors starting {0, 0xFF112233}, the first slot takes colors[0] and the
// second is kept. A colour of exactly 0 cannot be told from an unset one.
void ApplyDefaults(GridCellStyle& style, const uint32_t (&colors)[8])
{
    for (uint32_t i = 0; i < 8; ++i)
        if (style.mColors[i] == 0)
            style.mColors[i] = colors[i];
    if (style.mWrap == 255)
        style.mWrap = 1;
    if (style.mHAlign == 0)
        style.mHAlign = 2;
    if (style.mVAlign == 0)
        style.mVAlign = 6;
}

} // namespace

bool RegisterWinGrid()
{
    return RegisterWinFactory(gWinGridFactory);
}

// ---- records -----------------------------------------------------------------------------

void GridCellStyle::Merge(const GridCellStyle& source)
{
    // A source field overrides only when it is set, so styles can be layered from general to
    // specific. Zero means unset for font, colours, alignment and extras, so a later layer cannot
    // force one of these back to 0.
    if (source.mFont)
        mFont = source.mFont;
    for (uint32_t i = 0; i < 8; ++i)
        if (source.mColors[i])
            mColors[i] = source.mColors[i];
    // Wrap needs 255 as its unset mark because 0 is a real value here: MeasureCell takes it as no
    // wrapping.
    if (source.mWrap != 255)
        mWrap = source.mWrap;
    if (source.mHAlign)
        mHAlign = source.mHAlign;
    if (source.mVAlign)
        mVAlign = source.mVAlign;
    for (uint32_t i = 0; i < 2; ++i)
        if (source.mExtra[i])
            mExtra[i] = source.mExtra[i];
}

// Orders the two axes independently: left 5, top 2, right 1, bottom 7 becomes left 1, top 2, right
// 5, bottom 7.
void GridRange::Normalise()
{
    if (mLeft > mRight)
        std::swap(mLeft, mRight);
    if (mTop > mBottom)
        std::swap(mTop, mBottom);
}

// Gives the smallest range that covers both, provided both are normalised. {0, 0, 2, 2} with {5,
// 1, 6, 1} gives {0, 0, 6, 2}, which also takes in cells that lie in neither.
GridRange GridRange::Union(const GridRange& other) const
{
    return {std::min(mLeft, other.mLeft), std::min(mTop, other.mTop), std::max(mRight, other.mRight),
            std::max(mBottom, other.mBottom)};
}

// ---- object ------------------------------------------------------------------------------

const TypeRecord& WinGrid::Record()
{
    return kWinGridRecord;
}

const TypeRecord& WinGrid::CellStyleRecord()
{
    return kCellStyleRecord;
}

// The owner pointer must be set before a property hook runs, since OwnerOf reaches the grid
// through it. ApplyDefaults leaves no colour at 0 in either style, so a style resolved by
// GetCellStyle starts from a complete base. The first layout is requested at the end.
WinGrid::WinGrid()
{
    mG.mpOwner = this;
    ApplyDefaults(mG.mDefaultStyle, {0xFF000000u, 0xFFFFFFFFu, 0xFFC0C0C0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u,
                                     0xFFFFFFFFu, 0xFF000000u});
    ApplyDefaults(mHeaderStyle, {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0xFFDCDCDCu, 0xFF000000u, 0xFFDCDCFFu,
                                 0xFF000000u, 0xFFDCDCFFu});
    mG.mTextDraw.SetStrengthLevel(2);
    MarkLayoutPending();
}

// After Dispose has run, the cell table is empty and the bar and drawable pointers are null, so
// nothing is released a second time here. Without it, this releases the grid's references itself.
WinGrid::~WinGrid()
{
    for (auto& [row, cells] : mCells.AllRows())
        for (auto& [column, cell] : cells)
            FreeCell(cell);
    mCells.Clear();
    mCellWindows.clear();
    if (mpVerticalBar)
        mpVerticalBar->Release();
    if (mpHorizontalBar)
        mpHorizontalBar->Release();
    if (mpVerticalBarDrawable)
        mpVerticalBarDrawable->Release();
    if (mpHorizontalBarDrawable)
        mpHorizontalBarDrawable->Release();
}

void* WinGrid::AsInterface(uint32_t id)
{
    if (id == kIID_IWinGrid)
        return this;
    return Window::AsInterface(id);
}

void WinGrid::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mG;
    out.mCount = 1;
    out.mClassId = kCID_WinGrid;
}

// Loading writes plain fields by offset without passing through a setter, so the layout is
// requested here, and the two text levels are put through their setters with the values just
// loaded.
void WinGrid::OnLoaded()
{
    MarkLayoutPending();
    mG.mTextDraw.SetSpreadLevel(mG.mTextDraw.mSpreadLevel);
    mG.mTextDraw.SetStrengthLevel(mG.mTextDraw.mStrengthLevel);
    Refresh();
}

// Lays out at once, after the base class has attached, so scrollbars and cell windows are in place
// without waiting for an update. The result is that of the layout pass, not of the base call.
bool WinGrid::OnAttach()
{
    Window::OnAttach();
    return LayoutPass();
}

bool WinGrid::Dispose()
{
    // The cells are copied out and the table emptied before the first one is freed, so code that
    // runs during a release finds an empty table and not entries that are about to dangle.
    std::vector<GridCell*> cells;
    for (auto& [row, line] : mCells.AllRows())
        for (auto& [column, cell] : line)
            cells.push_back(cell);
    mCells.Clear();
    for (GridCell* cell : cells)
        FreeCell(cell);
    mCellWindows.clear();
    RemoveBar(true);
    RemoveBar(false);
    // Each member is nulled before its Release, so neither a nested call nor the destructor can
    // release the drawable again.
    for (IDrawable** d : {&mpVerticalBarDrawable, &mpHorizontalBarDrawable})
        if (IDrawable* drawable = std::exchange(*d, nullptr))
            drawable->Release();
    return Window::Dispose();
}

// Only records the request and turns on kWinUpdates; LayoutPass clears both when the outermost
// pass ends. Repeated calls before that just set the same state again.
void WinGrid::MarkLayoutPending()
{
    mbLayoutPending = true;
    Window::SetFlags(kWinUpdates, true);
}

ZoText::Typesetter& WinGrid::Typesetter()
{
    return ManagerOrOwnTextLayout(mpOwnTypesetter);
}

// False when there is no style manager or it has no style for the font id. MeasureCell then falls
// back on the default size for the text.
bool WinGrid::ResolveTextStyle(const GridCellStyle& style, ZoText::TextStyle& out) const
{
    ZoText::StyleManager* styles = ZoText::GetStyleManager(true);
    return styles && styles->GetStyle(style.mFont, &out) != nullptr;
}

// ---- options and styles ------------------------------------------------------------------

void WinGrid::SetGridFlags(uint32_t flags)
{
    if (flags == mG.mFlags)
        return;
    const uint32_t changed = flags ^ mG.mFlags;
    mG.mFlags = flags;
    // Only the scrollbar bits lead to work here. A bar whose flag was cleared goes at once, while
    // one whose flag was set is created later by UpdateScrollbars, and only if the number of lines
    // calls for it.
    if (changed & (kGridHorizontalScrollbar | kGridVerticalScrollbar))
    {
        if (!(flags & kGridVerticalScrollbar))
            RemoveBar(true);
        if (!(flags & kGridHorizontalScrollbar))
            RemoveBar(false);
        MarkLayoutPending();
    }
}

void WinGrid::SetDefaultFont(uint32_t font)
{
    mG.mDefaultStyle.mFont = font;
    MarkLayoutPending();
}

bool WinGrid::SetDefaultColor(uint32_t color, uint32_t index)
{
    if (index > 7)
        return false;
    mG.mDefaultStyle.mColors[index] = color;
    return true;
}

bool WinGrid::GetDefaultColor(uint32_t& out, uint32_t index) const
{
    if (index > 7)
        return false;
    out = mG.mDefaultStyle.mColors[index];
    return true;
}

// Both tables are two-dimensional but used along one edge only: column records sit at (index, 0)
// and row records at (0, index). With create false, a line without a record gives null. With
// create true a default record is added, and null then means that the table did not take it.
GridLineInfo* WinGrid::LineRecord(Axis axis, int32_t index, bool create)
{
    const bool columns = axis == Axis::kColumns;
    tSparseGrid<GridLineInfo>& table = columns ? mColumnInfo : mRowInfo;
    const int32_t c = columns ? index : 0, r = columns ? 0 : index;
    if (GridLineInfo* info = table.Get(c, r))
        return info;
    if (!create || !table.Set(c, r, GridLineInfo{}))
        return nullptr;
    return table.Get(c, r);
}

// Creates a record for each line in the range, so a long range costs memory per line. The end is
// formed in 64 bits because first + count could overflow an int32_t. A line that gets no record is
// skipped and turns the result false, while the others are still coloured; a count of zero or less
// touches no line.
bool WinGrid::SetLineColor(Axis axis, uint32_t color, uint32_t index, int32_t first, int32_t count)
{
    if (index > 7)
        return false;
    bool ok = true;
    for (int64_t i = first; i < int64_t(first) + count; ++i)
    {
        GridLineInfo* info = LineRecord(axis, int32_t(i), true);
        if (!info)
        {
            ok = false;
            continue;
        }
        info->mStyle.mColors[index] = color;
    }
    Invalidate();
    return ok;
}

bool WinGrid::SetColumnColor(uint32_t color, uint32_t index, int32_t first, int32_t count)
{
    return SetLineColor(Axis::kColumns, color, index, first, count);
}

bool WinGrid::SetRowColor(uint32_t color, uint32_t index, int32_t first, int32_t count)
{
    return SetLineColor(Axis::kRows, color, index, first, count);
}

void WinGrid::SetOption800(bool on)
{
    if (IsFlagSet(kGridOption800) == on)
        return;
    mG.mFlags = on ? mG.mFlags | kGridOption800 : mG.mFlags & ~kGridOption800;
    MarkLayoutPending();
}

void WinGrid::GetMargins(float& l, float& t, float& r, float& b) const
{
    l = mG.mMargin.mLeft, t = mG.mMargin.mTop, r = mG.mMargin.mRight, b = mG.mMargin.mBottom;
}

void WinGrid::SetMargins(float l, float t, float r, float b)
{
    mG.mMargin = {l, t, r, b};
    MarkLayoutPending();
}

void WinGrid::GetCellInset(float& l, float& t, float& r, float& b) const
{
    l = mG.mCellInset.mLeft, t = mG.mCellInset.mTop, r = mG.mCellInset.mRight, b = mG.mCellInset.mBottom;
}

void WinGrid::SetCellInset(float l, float t, float r, float b)
{
    mG.mCellInset = {l, t, r, b};
    MarkLayoutPending();
}

// Besides its colour, the border affects placement: PlaceScrollbars moves the bars one unit
// inwards when the flag is set.
void WinGrid::SetBorder(bool on, uint32_t color)
{
    mG.mFlags = on ? mG.mFlags | kGridBorder : mG.mFlags & ~kGridBorder;
    mG.mBorderColor = color;
}

void WinGrid::SetLineColors(uint32_t vertical, uint32_t horizontal)
{
    mG.mVerticalLineColor = vertical;
    mG.mHorizontalLineColor = horizontal;
}

void WinGrid::GetLineColors(uint32_t& vertical, uint32_t& horizontal) const
{
    vertical = mG.mVerticalLineColor;
    horizontal = mG.mHorizontalLineColor;
}

// Replaces the whole style. The constructor's defaults are not applied again, so fields left unset
// in the argument stay unset.
void WinGrid::SetHeaderStyle(const GridCellStyle& style)
{
    mHeaderStyle = style;
    MarkLayoutPending();
}

// Writes mHeaderColor, with valid indices 0 to 2, which is separate from the eight colours inside
// mHeaderStyle.
bool WinGrid::SetHeaderColor(uint32_t index, uint32_t color)
{
    if (index > 2)
        return false;
    mHeaderColor[index] = color;
    return true;
}

// Reading an index that has no text stores an empty string for it and returns that, which is why
// the method is not const.
bool WinGrid::GetColumnHeaderText(int32_t index, std::u16string& out)
{
    out = mColumnHeaderText[index];
    return true;
}

// Null is stored as an empty string and does not remove the entry. Header sizes come from
// SetHeaderSizes and are not measured from the text, so a repaint is enough.
bool WinGrid::SetColumnHeaderText(int32_t index, const char16_t* text)
{
    mColumnHeaderText[index] = text ? std::u16string(text) : std::u16string();
    Invalidate();
    return true;
}

bool WinGrid::GetRowHeaderText(int32_t index, std::u16string& out)
{
    out = mRowHeaderText[index];
    return true;
}

bool WinGrid::SetRowHeaderText(int32_t index, const char16_t* text)
{
    mRowHeaderText[index] = text ? std::u16string(text) : std::u16string();
    Invalidate();
    return true;
}

bool WinGrid::ClearRowHeaderTexts()
{
    mRowHeaderText.clear();
    return true;
}

bool WinGrid::ClearColumnHeaderTexts()
{
    mColumnHeaderText.clear();
    return true;
}

// The result has as many elements as the map has entries, so it is exact when the indices run from
// 0 without gaps, which is how SetColumnHeaderList builds them.
std::vector<std::u16string> WinGrid::ColumnHeaderList() const
{
    std::vector<std::u16string> out(mColumnHeaderText.size());
    for (size_t i = 0; i < out.size(); ++i)
        if (auto it = mColumnHeaderText.find(int32_t(i)); it != mColumnHeaderText.end())
            out[i] = it->second;
    return out;
}

// Replaces the whole set. Null entries are skipped without leaving a gap: {"A", null, "B"} puts A
// at 0 and B at 1.
void WinGrid::SetColumnHeaderList(const char16_t* const* texts, uint32_t count)
{
    mColumnHeaderText.clear();
    int32_t i = 0;
    for (uint32_t k = 0; k < count; ++k)
        if (texts[k])
            mColumnHeaderText[i++] = texts[k];
}

void WinGrid::SetRowHeaderList(const char16_t* const* texts, uint32_t count)
{
    mRowHeaderText.clear();
    int32_t i = 0;
    for (uint32_t k = 0; k < count; ++k)
        if (texts[k])
            mRowHeaderText[i++] = texts[k];
}

void WinGrid::SetFirstColumnData(const uint32_t* data, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        SetCellData(0, int32_t(i), data[i]);
}

// Gives a writable style for one cell, creating the cell and then its style block on first use.
// The block belongs to the cell until ClearCellStyle deletes it. Null means that the indices are
// outside the counts or that no cell could be made.
GridCellStyle* WinGrid::CellStyleRecord(int32_t column, int32_t row)
{
    if (!IsValidCell(column, row))
        return nullptr;
    GridCell* cell = CellRecord(column, row, true);
    if (!cell)
        return nullptr;
    if (!cell->mpStyle)
        cell->mpStyle = new GridCellStyle();
    return cell->mpStyle;
}

// Builds the effective style in layers: grid default, then row, then column, then the cell's own
// style. With font 5 on the row and 7 on the column the result is 7, unless the cell sets a font
// itself. No record is created for lines or cells that have none.
bool WinGrid::GetCellStyle(int32_t column, int32_t row, GridCellStyle& out)
{
    out = mG.mDefaultStyle;
    if (const GridLineInfo* info = mRowInfo.Get(0, row))
        out.Merge(info->mStyle);
    if (const GridLineInfo* info = mColumnInfo.Get(column, 0))
        out.Merge(info->mStyle);
    if (GridCell** cell = mCells.Get(column, row); cell && (*cell)->mpStyle)
        out.Merge(*(*cell)->mpStyle);
    return true;
}

// An index of -1 widens the target: (-1, -1) replaces the grid default, (-1, row) the style of a
// row, (column, -1) that of a column, and other pairs the style of a single cell.
bool WinGrid::SetCellStyle(int32_t column, int32_t row, const GridCellStyle& style)
{
    if (column == -1 && row == -1)
    {
        mG.mDefaultStyle = style;
        MarkLayoutPending();
        Invalidate();
        return true;
    }
    if (column == -1 || row == -1)
    {
        GridLineInfo* info = column == -1 ? LineRecord(Axis::kRows, row, true) : LineRecord(Axis::kColumns, column, true);
        if (!info)
            return false;
        info->mStyle = style;
        // With both sizes back at -1, the unset mark, MeasuredSize measures the line again under
        // the new style. A size given through SetColumnWidth or SetRowHeight is dropped along with
        // the cached one.
        info->mSize = -1.0f;
        info->mMeasured = -1.0f;
        MarkLayoutPending();
        Invalidate();
        return true;
    }
    if (!IsValidCell(column, row))
        return false;
    GridCell* cell = CellRecord(column, row, true);
    if (!cell)
        return false;
    // The old state must be read before the style is overwritten. A layout is needed when the cell
    // gets its first style or when a font is set or removed; a new colour on a cell that had a
    // style without a font is only repainted.
    const bool hadStyle = cell->mpStyle != nullptr;
    const bool oldFont = hadStyle && cell->mpStyle->mFont != 0;
    if (!cell->mpStyle)
        cell->mpStyle = new GridCellStyle();
    *cell->mpStyle = style;
    if (style.mFont || !hadStyle || oldFont)
        MarkLayoutPending();
    Invalidate();
    return true;
}

bool WinGrid::ClearCellStyle(int32_t column, int32_t row)
{
    GridCell** found = mCells.Get(column, row);
    if (found && (*found)->mpStyle)
    {
        GridCell* cell = *found;
        const bool font = cell->mpStyle->mFont != 0;
        delete cell->mpStyle;
        cell->mpStyle = nullptr;
        // A cell that existed only for its style is taken out of the table before it is freed, so
        // the table does not keep a dangling pointer. A cell with content stays, and needs a
        // layout only if a font went away.
        if (!cell->HasContent())
        {
            mCells.Erase(column, row);
            FreeCell(cell);
            MarkLayoutPending();
        }
        else if (font)
            MarkLayoutPending();
    }
    Invalidate();
    return true;
}

bool WinGrid::GetColumnInfo(int32_t column, GridLineInfo*& out)
{
    out = mColumnInfo.Get(column, 0);
    return out != nullptr;
}

bool WinGrid::GetRowInfo(int32_t row, GridLineInfo*& out)
{
    out = mRowInfo.Get(0, row);
    return out != nullptr;
}

// The column's record takes precedence; the row's is looked up only when the column has none. On
// failure out is null.
bool WinGrid::GetLineInfo(int32_t column, int32_t row, GridLineInfo*& out)
{
    return GetColumnInfo(column, out) || GetRowInfo(row, out);
}

bool WinGrid::SetCellFont(int32_t column, int32_t row, uint32_t font)
{
    GridCellStyle* style = CellStyleRecord(column, row);
    if (!style)
        return false;
    const uint32_t old = style->mFont;
    style->mFont = font;
    // Layout is skipped only when the font was 0 and stays 0, since the text size cannot have
    // changed then.
    if (font || old)
        MarkLayoutPending();
    else
        Invalidate();
    return true;
}

bool WinGrid::SetCellColor(int32_t column, int32_t row, uint32_t index, uint32_t color)
{
    // Checked before CellStyleRecord, so a bad index does not leave a newly created cell behind.
    if (index > 7)
        return false;
    GridCellStyle* style = CellStyleRecord(column, row);
    if (!style)
        return false;
    style->mColors[index] = color;
    Invalidate();
    return true;
}

bool WinGrid::SetCellWrap(int32_t column, int32_t row, uint8_t wrap)
{
    GridCellStyle* style = CellStyleRecord(column, row);
    if (!style)
        return false;
    style->mWrap = wrap;
    Invalidate();
    return true;
}

bool WinGrid::SetCellAlignment(int32_t column, int32_t row, uint8_t horizontal, uint8_t vertical)
{
    GridCellStyle* style = CellStyleRecord(column, row);
    if (!style)
        return false;
    style->mHAlign = horizontal;
    style->mVAlign = vertical;
    Invalidate();
    return true;
}

bool WinGrid::SetCellExtra(int32_t column, int32_t row, uint32_t a, uint32_t b)
{
    GridCellStyle* style = CellStyleRecord(column, row);
    if (!style)
        return false;
    style->mExtra[0] = a;
    style->mExtra[1] = b;
    Invalidate();
    return true;
}

void WinGrid::SetDefaultAlignment(uint8_t horizontal, uint8_t vertical)
{
    if (mG.mDefaultStyle.mHAlign == 0 && mG.mDefaultStyle.mVAlign == 0)
        return;
    mG.mDefaultStyle.mHAlign = horizontal;
    mG.mDefaultStyle.mVAlign = vertical;
    MarkLayoutPending();
}

bool WinGrid::SetLineAlignment(Axis axis, int32_t first, int32_t count, uint8_t h, uint8_t v)
{
    bool ok = true;
    for (int64_t i = first; i < int64_t(first) + count; ++i)
    {
        GridLineInfo* info = LineRecord(axis, int32_t(i), true);
        if (!info)
        {
            ok = false;
            continue;
        }
        info->mStyle.mHAlign = h;
        info->mStyle.mVAlign = v;
    }
    Invalidate();
    return ok;
}

bool WinGrid::SetColumnAlignment(int32_t first, int32_t count, uint8_t horizontal, uint8_t vertical)
{
    return SetLineAlignment(Axis::kColumns, first, count, horizontal, vertical);
}

bool WinGrid::SetRowAlignment(int32_t first, int32_t count, uint8_t horizontal, uint8_t vertical)
{
    return SetLineAlignment(Axis::kRows, first, count, horizontal, vertical);
}

// ---- geometry ----------------------------------------------------------------------------

bool WinGrid::GetContentRect(WinRect& out) const
{
    // The result is in the grid's own coordinates: a 200 by 100 area with margins of 10 gives {10,
    // 10, 190, 90}. out is written even when the result is false, and the layout code uses it
    // without testing the result, so it can have no size or a negative one.
    const WinRect& area = GetRealArea();
    out = {mG.mMargin.mLeft, mG.mMargin.mTop, area.Width() - mG.mMargin.mRight, area.Height() - mG.mMargin.mBottom};
    return out.Width() > kTiny && out.Height() > kTiny;
}

// Takes the header bands off the top and left and the scrollbars off the right and bottom. The
// answer depends on which bars exist at the moment of the call, so it has to be asked for again
// after a bar was added or removed.
bool WinGrid::GetCellsRect(WinRect& out) const
{
    GetContentRect(out);
    if (IsFlagSet(kGridColumnHeaders))
        out.mTop += mHeaderHeight;
    if (IsFlagSet(kGridRowHeaders))
        out.mLeft += mRowHeaderWidth;
    if (mpVerticalBar)
        out.mRight -= mpVerticalBar->GetRealArea().Width();
    if (mpHorizontalBar)
        out.mBottom -= mpHorizontalBar->GetRealArea().Height();
    return out.Width() > kTiny && out.Height() > kTiny;
}

// An open axis runs to its configured count, or without end when that is 0 or -1. A closed axis
// ends after its highest used line, whatever the count says. Visible counts, scrollbars and
// scrolling all build on this distinction.
bool WinGrid::Open(Axis axis) const
{
    return IsFlagSet(axis == Axis::kColumns ? kGridOpenColumns : kGridOpenRows);
}

// Returns the raw setting. Both 0 and -1 mean that there is no limit, so callers test for these
// two before using it as a number.
int32_t WinGrid::Count(Axis axis) const
{
    return axis == Axis::kColumns ? mG.mColumnCount : mG.mRowCount;
}

// Only cells count as use; a line that has just a size or style record does not. Without cells out
// is 0, so callers that add one see an end of 1 even for an empty grid.
bool WinGrid::HighestUsed(Axis axis, int32_t& out) const
{
    int32_t low = 0;
    out = 0;
    const bool any = axis == Axis::kColumns ? mCells.UsedColumns(low, out) : mCells.UsedRows(low, out);
    if (!any)
        out = 0;
    return any;
}

// Size that one cell asks for along the axis, insets included. A window gives its real area, text
// its laid-out size and an image its pixel size. A null cell, empty text or a font that cannot be
// resolved gives the default size.
float WinGrid::MeasureCell(Axis axis, const GridCell* cell)
{
    const bool columns = axis == Axis::kColumns;
    const float def = columns ? mG.mDefaultColumnWidth : mG.mDefaultRowHeight;
    const float inset = columns ? mG.mCellInset.mLeft + mG.mCellInset.mRight : mG.mCellInset.mTop + mG.mCellInset.mBottom;
    float size = def;
    if (cell && cell->mKind == kGridCellWindow && cell->mpWindow)
    {
        const WinRect& area = cell->mpWindow->GetRealArea();
        size = columns ? area.Width() : area.Height();
    }
    else if (cell && cell->mKind == kGridCellText && !cell->mText.empty())
    {
        GridCellStyle resolved;
        GetCellStyle(cell->mColumn, cell->mRow, resolved);
        ZoText::TextStyle style;
        if (ResolveTextStyle(resolved, style))
        {
            // Only an explicit 0 turns wrapping off; other values leave what the text style itself
            // says.
            if (resolved.mWrap == 0)
                style.mWrap = 0;
            // mTextResult is a member reused from one text to the next, so what the last cell left
            // in it is dropped first.
            mTextResult.Reset();
            if (columns)
            {
                Typesetter().LayoutInRect(cell->mText.data(), uint32_t(cell->mText.size()), 0.0f, 0.0f,
                                          mG.mDefaultColumnWidth, mG.mDefaultRowHeight, &style, &mTextResult,
                                          ZoText::LineLayout::kAppendAll);
                size = mTextResult.mWidth;
            }
            else
            {
                // Height is the number of lines times the line height, laid out in a box far
                // larger than a usual cell, so the real column width plays no part in it. Three
                // lines of 14 give 42, to which the top and bottom insets are added.
                Typesetter().LayoutInRect(cell->mText.data(), uint32_t(cell->mText.size()), 0.0f, 0.0f, 10000.0f,
                                          10000.0f, &style, &mTextResult, ZoText::LineLayout::kAppendAll);
                size = float(mTextResult.mLineCount) * mTextResult.LineHeight();
            }
        }
    }
    else if (cell && cell->mKind == kGridCellImage && cell->mpImage)
    {
        int32_t w = 0, h = 0;
        cell->mpImage->GetPixelSize(w, h);
        size = float(columns ? w : h);
    }
    return size + inset;
}

// A size set by the caller wins, then the cached measurement, and only then are the cells
// measured. A line with neither a record nor cells returns the default at once and creates
// nothing, which keeps the tables small when long ranges are walked. In both size fields -1 means
// unset.
float WinGrid::MeasuredSize(Axis axis, int32_t index)
{
    const bool columns = axis == Axis::kColumns;
    const float def = columns ? mG.mDefaultColumnWidth : mG.mDefaultRowHeight;
    if (GridLineInfo* info = LineRecord(axis, index, false))
    {
        if (info->mSize != -1.0f)
            return info->mSize;
        if (info->mMeasured != -1.0f)
            return info->mMeasured;
    }
    else
    {
        const bool any = columns ? mCells.CountColumn(index) > 0 : mCells.AllRows().count(index) > 0;
        if (!any)
            return def;
    }
    // With a row count set, the rows share the height of the cells area: 300 units and 10 rows
    // give a base of 30, which replaces the default as the lower bound. This reads mCellsSize, so
    // the rectangles must be brought up to date before rows are measured.
    float base = def;
    if (!columns && mG.mRowCount != 0 && mG.mRowCount != -1)
        base = mCellsSize[1] / float(mG.mRowCount);
    float result = base;
    if (columns)
    {
        // Cells are stored row by row, so those of a column have to be looked up in each used row,
        // while those of a row are together in its own map.
        for (auto& [row, cells] : mCells.AllRows())
            if (auto it = cells.find(index); it != cells.end())
                result = std::max(result, MeasureCell(axis, it->second));
    }
    else if (auto r = mCells.AllRows().find(index); r != mCells.AllRows().end())
    {
        for (auto& [column, cell] : r->second)
            result = std::max(result, MeasureCell(axis, cell));
    }
    // The cached value is used until something sets it back to -1, as ResetMeasured does. If no
    // record can be made, the size is still returned and is simply measured again next time.
    if (GridLineInfo* info = LineRecord(axis, index, true))
        info->mMeasured = result;
    return result;
}

float WinGrid::ColumnWidth(int32_t column)
{
    return MeasuredSize(Axis::kColumns, column);
}

float WinGrid::RowHeight(int32_t row)
{
    return MeasuredSize(Axis::kRows, row);
}

namespace {

// Sum of count line sizes from first: line by line for short ranges, else the default size
// times the count corrected at the lines that have a record or cells.
template <typename SizeOf, typename Stored>
float SumLines(int32_t first, int32_t count, float def, SizeOf&& sizeOf, Stored&& stored)
{
    if (count < 1)
        return 0.0f;
    const int64_t end = int64_t(first) + count;
    if (count <= kDirectSumLimit)
    {
        float sum = 0.0f;
        for (int64_t i = first; i < end; ++i)
            sum += sizeOf(int32_t(i));
        return sum;
    }
    std::set<int32_t> lines;
    // The indices are collected before the first line is measured, because sizeOf can create line
    // records and so change the tables during the walk. The set also makes sure that a line found
    // in both tables is corrected only once.
    stored(first, int32_t(std::min<int64_t>(end - 1, kGridMaxIndex)), lines);
    // Treats the whole range as default-sized and adds each stored line's difference: 2000 lines
    // of 20 with one stored line of 50 give 40000 + 30 = 40030. This holds because MeasuredSize
    // returns exactly the default for a line with neither record nor cells. Summing in double
    // keeps small corrections from being lost in a large total.
    double sum = double(def) * double(count);
    for (int32_t i : lines)
        sum += double(sizeOf(i)) - double(def);
    return float(sum);
}

} // namespace

float WinGrid::GetColumnsWidth(int32_t first, int32_t count)
{
    return SumLines(
        first, count, mG.mDefaultColumnWidth, [this](int32_t c) { return ColumnWidth(c); },
        [this](int32_t lo, int32_t hi, std::set<int32_t>& out) {
            for (auto& [row, infos] : mColumnInfo.AllRows())
                for (auto it = infos.lower_bound(lo); it != infos.end() && it->first <= hi; ++it)
                    out.insert(it->first);
            // A column's cells are spread over the row maps, so each used row is searched from lo
            // to hi, and the set drops the repeats.
            for (auto& [row, cells] : mCells.AllRows())
                for (auto it = cells.lower_bound(lo); it != cells.end() && it->first <= hi; ++it)
                    out.insert(it->first);
        });
}

float WinGrid::GetRowsHeight(int32_t first, int32_t count)
{
    return SumLines(
        first, count, mG.mDefaultRowHeight, [this](int32_t r) { return RowHeight(r); },
        [this](int32_t lo, int32_t hi, std::set<int32_t>& out) {
            // Rows are the outer key of both tables, so one range scan of each finds the stored
            // rows.
            for (auto it = mRowInfo.AllRows().lower_bound(lo); it != mRowInfo.AllRows().end() && it->first <= hi; ++it)
                out.insert(it->first);
            for (auto it = mCells.AllRows().lower_bound(lo); it != mCells.AllRows().end() && it->first <= hi; ++it)
                out.insert(it->first);
        });
}

// Also answers for cells outside the view. The position is the size of all lines before the cell,
// less the part scrolled away. With columns of 50, mFirstColumn 2 and the cells area starting at
// 10, column 3 gets x0 = 150 and sx = 100, so it spans 60 to 110.
bool WinGrid::GetCellRect(int32_t column, int32_t row, WinRect& out)
{
    WinRect cells;
    GetCellsRect(cells);
    const float x0 = GetColumnsWidth(0, column), y0 = GetRowsHeight(0, row);
    const float sx = mFirstColumn != 0 ? GetColumnsWidth(0, mFirstColumn) : 0.0f;
    const float sy = mFirstRow != 0 ? GetRowsHeight(0, mFirstRow) : 0.0f;
    out.mLeft = x0 - sx + cells.mLeft;
    out.mRight = x0 + ColumnWidth(column) - sx + cells.mLeft;
    out.mTop = y0 - sy + cells.mTop;
    out.mBottom = y0 + RowHeight(row) - sy + cells.mTop;
    return true;
}

// An index of -1 asks for the whole header band. Otherwise the left and right edges come from the
// column's cell in row 0 and follow horizontal scrolling, while top and bottom are replaced by the
// band, so that scrolling the rows does not move the header.
bool WinGrid::GetColumnHeaderRect(int32_t column, WinRect& out)
{
    if (!IsFlagSet(kGridColumnHeaders))
        return false;
    if (column == -1)
    {
        out = {mG.mMargin.mLeft, mG.mMargin.mTop, GetRealArea().Width() - mG.mMargin.mRight,
               mG.mMargin.mTop + mHeaderHeight};
        return true;
    }
    if (!GetCellRect(column, 0, out))
        return false;
    out.mTop = mG.mMargin.mTop;
    out.mBottom = mG.mMargin.mTop + mHeaderHeight;
    return true;
}

bool WinGrid::GetRowHeaderRect(int32_t row, WinRect& out)
{
    if (!IsFlagSet(kGridRowHeaders))
        return false;
    if (row == -1)
    {
        out = {mG.mMargin.mLeft, mG.mMargin.mTop, mG.mMargin.mLeft + mRowHeaderWidth,
               GetRealArea().Height() - mG.mMargin.mBottom};
        return true;
    }
    if (!GetCellRect(0, row, out))
        return false;
    out.mLeft = mG.mMargin.mLeft;
    out.mRight = mG.mMargin.mLeft + mRowHeaderWidth;
    return true;
}

// Works on existing records only, as a line without one has nothing cached. Sizes set by the
// caller in mSize are kept.
void WinGrid::ResetMeasured(Axis axis, int32_t first, int32_t count)
{
    tSparseGrid<GridLineInfo>& table = axis == Axis::kColumns ? mColumnInfo : mRowInfo;
    // As a count, kGridMaxIndex means up to the end, so no upper bound is applied.
    if (count == kGridMaxIndex)
    {
        // Every record from first on (a reset: nothing is created).
        table.ForEach([&](int32_t column, int32_t row, GridLineInfo& info) {
            if ((axis == Axis::kColumns ? column : row) >= first)
                info.mMeasured = -1.0f;
        });
        return;
    }
    const int64_t end = int64_t(first) + std::max(count, 0);
    table.ForEach([&](int32_t column, int32_t row, GridLineInfo& info) {
        const int32_t index = axis == Axis::kColumns ? column : row;
        if (index >= first && index < end)
            info.mMeasured = -1.0f;
    });
}

// A stored mSize takes precedence in MeasuredSize, so the column no longer follows its content.
// Negative widths become 0, so passing -1 here gives a column of no width and not the unset mark.
bool WinGrid::SetColumnWidth(int32_t first, int32_t count, float w)
{
    w = std::max(w, 0.0f);
    bool ok = true;
    for (int64_t i = first; i < int64_t(first) + count; ++i)
    {
        GridLineInfo* info = LineRecord(Axis::kColumns, int32_t(i), true);
        if (!info)
            ok = false;
        else
            info->mSize = w;
    }
    MarkLayoutPending();
    return ok;
}

bool WinGrid::SetRowHeight(int32_t first, int32_t count, float h)
{
    h = std::max(h, 0.0f);
    bool ok = true;
    for (int64_t i = first; i < int64_t(first) + count; ++i)
    {
        GridLineInfo* info = LineRecord(Axis::kRows, int32_t(i), true);
        if (!info)
            ok = false;
        else
            info->mSize = h;
    }
    MarkLayoutPending();
    return ok;
}

// Cells that lie beyond the new counts stay in the table; only the layout is requested again.
void WinGrid::SetCounts(int32_t columns, int32_t rows)
{
    if (columns == mG.mColumnCount && rows == mG.mRowCount)
        return;
    mG.mColumnCount = columns;
    mG.mRowCount = rows;
    MarkLayoutPending();
}

bool WinGrid::GetCounts(int32_t& columns, int32_t& rows) const
{
    columns = mG.mColumnCount;
    rows = mG.mRowCount;
    return columns != -1 && rows != -1;
}

// Turning an axis off also sets its count to -1, meaning no limit. Turning it on keeps the present
// count, which SetCounts supplies.
void WinGrid::SetFixedCounts(bool columns, bool rows)
{
    mG.mFlags = columns ? mG.mFlags | kGridFixedColumns : mG.mFlags & ~kGridFixedColumns;
    mG.mFlags = rows ? mG.mFlags | kGridFixedRows : mG.mFlags & ~kGridFixedRows;
    if (!columns)
        mG.mColumnCount = -1;
    if (!rows)
        mG.mRowCount = -1;
}

// With a count of 0 or -1 there is no bound to check against and the index passes. With a count of
// 5, 0 to 4 pass.
bool WinGrid::IsValidColumn(int32_t column) const
{
    return mG.mColumnCount == 0 || mG.mColumnCount == -1 || (column >= 0 && column < mG.mColumnCount);
}

bool WinGrid::IsValidRow(int32_t row) const
{
    return mG.mRowCount == 0 || mG.mRowCount == -1 || (row >= 0 && row < mG.mRowCount);
}

// Both ends are inclusive: cells in columns 2 and 4 give left 2 and right 4, so the number of
// columns is right - left + 1.
bool WinGrid::GetUsedRange(GridRange& out) const
{
    out = {};
    if (mCells.Empty())
        return false;
    mCells.UsedColumns(out.mLeft, out.mRight);
    mCells.UsedRows(out.mTop, out.mBottom);
    return true;
}

// Right and bottom are exclusive here, unlike in GetUsedRange. The conversion drops the fraction:
// first column 3 with 4.6 visible gives 3 to 7, so columns 3 to 6 count as visible and the partly
// shown column 7 does not.
bool WinGrid::GetVisibleRange(GridRange& out) const
{
    out = {mFirstColumn, mFirstRow, int32_t(int64_t(mFirstColumn) + int64_t(mVisibleColumns)),
           int32_t(int64_t(mFirstRow) + int64_t(mVisibleRows))};
    return true;
}

bool WinGrid::IsCellVisible(int32_t column, int32_t row) const
{
    GridRange v;
    GetVisibleRange(v);
    return v.mLeft <= column && column < v.mRight && v.mTop <= row && row < v.mBottom;
}

void WinGrid::GetVisibleCounts(float& columns, float& rows) const
{
    columns = mVisibleColumns;
    rows = mVisibleRows;
}

void WinGrid::GetFirstCell(int32_t& column, int32_t& row) const
{
    column = mFirstColumn;
    row = mFirstRow;
}

bool WinGrid::ShowHeaders(bool columns, bool rows)
{
    SetFlag(kGridColumnHeaders, columns);
    SetFlag(kGridRowHeaders, rows);
    return false;
}

void WinGrid::GetHeaderSizes(float& height, float& width) const
{
    height = mHeaderHeight;
    width = mRowHeaderWidth;
}

void WinGrid::SetHeaderSizes(float height, float width)
{
    mHeaderHeight = height;
    mRowHeaderWidth = width;
    MarkLayoutPending();
}

// Keeps a nesting count, so each true needs a matching false. Above zero, LayoutPass still runs
// but leaves out measuring, scrollbars and placement. Going back to zero does not start a pass by
// itself.
int32_t WinGrid::SuspendLayout(bool on)
{
    mLayoutSuspend += on ? 1 : -1;
    return mLayoutSuspend;
}

// The stored sizes are refreshed at once because row measuring and scrolling read mCellsSize and
// may be called before the next pass runs.
void WinGrid::RecalcArea()
{
    Window::RecalcArea();
    WinRect r;
    GetContentRect(r);
    mContentSize[0] = r.Width(), mContentSize[1] = r.Height();
    GetCellsRect(r);
    mCellsSize[0] = r.Width(), mCellsSize[1] = r.Height();
    MarkLayoutPending();
}

// ---- layout ------------------------------------------------------------------------------

bool WinGrid::Layout()
{
    return LayoutPass();
}

// Returns whole lines plus the share of the line that is cut off. With an extent of 100 and lines
// of 30, three fit and the fourth adds (100 - 90) / 30, giving about 3.33. A share of 0.05 or less
// is dropped.
float WinGrid::CountVisible(Axis axis, float extent)
{
    // No room (a cells rectangle of no or negative size, or NaN from layout data) shows nothing;
    // otherwise the partial line's share lies in [0, 1].
    if (!(extent > 0.0f))
        return 0.0f;
    const int32_t count = Count(axis);
    int64_t end = (count == 0 || count == -1) ? int64_t(kGridMaxIndex) : int64_t(count);
    if (!Open(axis))
    {
        int32_t highest = 0;
        HighestUsed(axis, highest);
        end = std::min(end, int64_t(highest) + 1);
    }
    const int32_t first = axis == Axis::kColumns ? mFirstColumn : mFirstRow;
    float v = 0.0f, sum = 0.0f;
    for (int64_t c = first; c < end && c - first < kVisibleWalkLimit; ++c)
    {
        const float prev = sum;
        sum += MeasuredSize(axis, int32_t(c));
        if (sum > extent)
        {
            // The sum exceeded the extent only with this line, so its size is above zero and the
            // division is defined.
            const float f = (extent - prev) / (sum - prev);
            if (std::fabs(f) > 0.05f)
                v += f;
            break;
        }
        v += 1.0f;
    }
    return v;
}

bool WinGrid::LayoutPass()
{
    // A pass may call itself once and anything deeper returns at once, so two bars that keep
    // changing each other's need cannot recurse without end. As the depth is shared, a grid laid
    // out from within another grid's pass uses up a level too.
    if (sLayoutDepth >= 2)
        return true;
    ++sLayoutDepth;
    ++mPassCount;
    Invalidate();
    if (mLayoutSuspend <= 0)
    {
        WinRect r;
        GetContentRect(r);
        mContentSize[0] = r.Width(), mContentSize[1] = r.Height();
        GetCellsRect(r);
        mCellsSize[0] = r.Width(), mCellsSize[1] = r.Height();
        // The order counts here: the visible counts come from the cells rectangle, and the
        // scrollbars are then decided from the visible counts.
        mVisibleColumns = CountVisible(Axis::kColumns, mCellsSize[0]);
        mVisibleRows = CountVisible(Axis::kRows, mCellsSize[1]);
        const bool hadVertical = mpVerticalBar != nullptr, hadHorizontal = mpHorizontalBar != nullptr;
        UpdateScrollbars();
        // A bar that came or went changes the cells rectangle, so the sizes and counts above are
        // out of date and are worked out once more with the new set of bars.
        if (hadVertical != (mpVerticalBar != nullptr) || hadHorizontal != (mpHorizontalBar != nullptr))
            LayoutPass();
        // Cell windows are placed only by the outermost pass, after a nested one has settled the
        // sizes, so they are not moved twice.
        if (sLayoutDepth == 1)
            PlaceCellWindows();
    }
    --sLayoutDepth;
    // Creating or removing a bar marks the layout pending again in the middle of a pass. Clearing
    // the mark only on the outermost exit keeps the pass from asking for itself.
    if (sLayoutDepth < 1)
    {
        mbLayoutPending = false;
        Window::SetFlags(kWinUpdates, false);
    }
    return true;
}

bool WinGrid::CreateBar(bool vertical)
{
    WinScrollbar* bar = WinScrollbar::CreateScrollbar(vertical ? kScrollVertical : kScrollHorizontal, 0, 10, 10);
    if (!bar)
        return false;
    // This reference belongs to the member pointer. It is given back by RemoveBar or the
    // destructor, or just below if the bar cannot be added as a child.
    bar->AddRef();
    bar->SetCommandID(vertical ? kGridVerticalScrollbarId : kGridHorizontalScrollbarId);
    // Applies a drawable that was set while there was no bar.
    if (IDrawable* drawable = vertical ? mpVerticalBarDrawable : mpHorizontalBarDrawable)
        bar->SetScrollbarDrawable(drawable);
    if (!AddChild(bar))
    {
        bar->Release();
        return false;
    }
    (vertical ? mpVerticalBar : mpHorizontalBar) = bar;
    MarkLayoutPending();
    return true;
}

void WinGrid::RemoveBar(bool vertical)
{
    WinScrollbar*& bar = vertical ? mpVerticalBar : mpHorizontalBar;
    if (!bar)
        return;
    // The member is cleared first, so code that runs during the removal no longer counts the bar
    // in GetCellsRect, while the local pointer holds the grid's reference until the bar is
    // detached.
    WinScrollbar* gone = std::exchange(bar, nullptr);
    RemoveChild(gone);
    gone->Release();
    MarkLayoutPending();
}

bool WinGrid::UpdateScrollbars()
{
    for (bool vertical : {true, false})
    {
        const Axis axis = vertical ? Axis::kRows : Axis::kColumns;
        if (!IsFlagSet(vertical ? kGridVerticalScrollbar : kGridHorizontalScrollbar))
        {
            RemoveBar(vertical);
            continue;
        }
        const int32_t count = Count(axis);
        // An open axis without a limit has no end, so its bar is wanted at all times. Otherwise
        // the line count is compared with the visible count, fraction included: 10 lines with 9.4
        // visible need a bar, 10 with 10 do not.
        bool wanted = false;
        if ((count == 0 || count == -1) && Open(axis))
            wanted = true;
        else
        {
            int32_t highest = 0;
            HighestUsed(axis, highest);
            const int64_t n = Open(axis) ? int64_t(count) : int64_t(highest) + 1;
            wanted = double(n) > double(vertical ? mVisibleRows : mVisibleColumns);
        }
        WinScrollbar* bar = vertical ? mpVerticalBar : mpHorizontalBar;
        if (wanted && !bar)
            CreateBar(vertical);
        else if (!wanted && bar)
            RemoveBar(vertical);
    }
    if (mpVerticalBar || mpHorizontalBar)
    {
        SetScrollbarRanges();
        PlaceScrollbars();
    }
    return true;
}

void WinGrid::SetScrollbarRanges()
{
    auto set = [this](WinScrollbar* bar, Axis axis, float visible, int32_t first) {
        // With nothing visible, the bar keeps the range it had.
        if (!bar || visible == 0.0f)
            return;
        const int32_t count = Count(axis);
        // The maximum follows the kind of axis: the whole number of visible lines when there is no
        // limit, the count when the axis is open, and one past the highest used line when it is
        // closed.
        int32_t maximum = 0;
        if (Open(axis) && (count == 0 || count == -1))
            maximum = int32_t(visible);
        else if (Open(axis))
            maximum = count;
        else
        {
            int32_t highest = 0;
            HighestUsed(axis, highest);
            // The addition is done in 64 bits and limited before narrowing, because the highest
            // index may be at the top of the int32_t range.
            maximum = int32_t(std::min<int64_t>(int64_t(highest) + 1, kGridMaxIndex));
        }
        bar->SetMinimum(0, false);
        bar->SetMaximum(maximum, false);
        bar->SetPageSize(int32_t(visible), false);
        bar->SetValue(first, false);
    };
    if (mVisibleRows > 0.0f)
        set(mpVerticalBar, Axis::kRows, mVisibleRows, mFirstRow);
    set(mpHorizontalBar, Axis::kColumns, mVisibleColumns, mFirstColumn);
}

void WinGrid::PlaceScrollbars()
{
    const float W = GetRealArea().Width(), H = GetRealArea().Height();
    const bool border = IsFlagSet(kGridBorder);
    constexpr float kBarSize = 16.0f;
    if (mpVerticalBar)
    {
        // The bar takes a strip of 16 at the right edge, starts below the column headers and stops
        // short of a horizontal bar, which leaves the corner free. In a 200 by 100 grid with both
        // bars and neither headers nor border this gives {184, 0, 200, 84}, and {0, 84, 184, 100}
        // for the other bar.
        float x = W - kBarSize, y = 0.0f, right = W, bottom = H;
        if (IsFlagSet(kGridColumnHeaders))
            y = mHeaderHeight + mG.mMargin.mTop + (border ? 1.0f : 0.0f);
        if (mpHorizontalBar)
            bottom -= kBarSize;
        if (border)
            x -= 1.0f, y += 1.0f, right -= 1.0f, bottom -= 1.0f;
        mpVerticalBar->SetArea({x, y, right, bottom});
    }
    if (mpHorizontalBar)
    {
        float x = 0.0f, y = H - kBarSize, right = W, bottom = H;
        if (IsFlagSet(kGridRowHeaders))
            x = mRowHeaderWidth + mG.mMargin.mLeft + 1.0f + (border ? 1.0f : 0.0f);
        if (mpVerticalBar)
            right -= kBarSize;
        if (border)
            x += 1.0f, y -= 1.0f, right -= 1.0f, bottom -= 1.0f;
        mpHorizontalBar->SetArea({x, y, right, bottom});
    }
}

// The drawable is kept even while there is no bar, so that CreateBar can hand it to one made
// later.
void WinGrid::SetVerticalScrollbarDrawable(IDrawable* drawable)
{
    zostl::IntrusivePtrAssign(mpVerticalBarDrawable, drawable);
    if (mpVerticalBar)
        mpVerticalBar->SetScrollbarDrawable(drawable);
}

void WinGrid::SetHorizontalScrollbarDrawable(IDrawable* drawable)
{
    zostl::IntrusivePtrAssign(mpHorizontalBarDrawable, drawable);
    if (mpHorizontalBar)
        mpHorizontalBar->SetScrollbarDrawable(drawable);
}

// While a bar exists its own drawable is the answer; the stored one stands in only when there is
// none.
IDrawable* WinGrid::GetVerticalScrollbarDrawable() const
{
    return mpVerticalBar ? mpVerticalBar->GetDrawable() : mpVerticalBarDrawable;
}

IDrawable* WinGrid::GetHorizontalScrollbarDrawable() const
{
    return mpHorizontalBar ? mpHorizontalBar->GetDrawable() : mpHorizontalBarDrawable;
}

void WinGrid::PlaceCellWindows()
{
    for (auto& [window, cell] : mCellWindows)
        PlaceCellWindow(*cell);
}

void WinGrid::PlaceCellWindow(const GridCell& cell)
{
    Window* w = cell.mpWindow;
    if (!w)
        return;
    // A cell at the edge that is only partly shown lies outside the visible range, so its window
    // is hidden and not clipped.
    if (!IsCellVisible(cell.mColumn, cell.mRow))
    {
        w->SetFlags(kWinVisible, false);
        return;
    }
    GridCellStyle style;
    GetCellStyle(cell.mColumn, cell.mRow, style);
    WinRect r;
    GetCellRect(cell.mColumn, cell.mRow, r);
    r = {r.mLeft + mG.mCellInset.mLeft, r.mTop + mG.mCellInset.mTop, r.mRight - mG.mCellInset.mRight,
         r.mBottom - mG.mCellInset.mBottom};
    const float ww = w->GetArea().Width(), wh = w->GetArea().Height();
    WinRect out{r.mLeft, r.mTop, r.mLeft + ww, r.mTop + wh};
    // Placement bit 1 stretches the window across the cell, and alignment matters only without it:
    // 3 centres, 4 moves to the right edge and other values stay at the left. A window 40 wide in
    // an inner cell from 10 to 110 is centred at 10 + (100 - 40) / 2 = 40 and ends at 80.
    if (cell.mPlacement & 1)
        out.mRight = r.mRight;
    else if (style.mHAlign == 3)
        out.mLeft = r.mLeft + (r.Width() - ww) / 2.0f, out.mRight = out.mLeft + ww;
    else if (style.mHAlign == 4)
        out.mLeft = r.mRight - ww, out.mRight = r.mRight;
    // Placement bit 2 does the same for the height; without it 6 centres, 7 moves to the bottom
    // and other values stay at the top.
    if (cell.mPlacement & 2)
        out.mBottom = r.mBottom;
    else if (style.mVAlign == 6)
        out.mTop = r.mTop + (r.Height() - wh) / 2.0f, out.mBottom = out.mTop + wh;
    else if (style.mVAlign == 7)
        out.mTop = r.mBottom - wh, out.mBottom = r.mBottom;
    w->SetArea(out);
    w->SetFlags(kWinVisible, true);
}

bool WinGrid::FitToContent(int32_t maxColumns, int32_t maxRows, float minWidth, float minHeight)
{
    GridRange used;
    // The used range covers cells only, so a grid without cells returns false and keeps its size.
    if (!LayoutPass() || !GetUsedRange(used))
        return false;
    const uint32_t usedColumns = uint32_t(int64_t(used.mRight) - used.mLeft + 1);
    const uint32_t usedRows = uint32_t(int64_t(used.mBottom) - used.mTop + 1);
    // The limits are compared as unsigned numbers, so a negative maximum turns into a very large
    // one and does not limit the count.
    float w = GetColumnsWidth(used.mLeft, int32_t(std::min(usedColumns, uint32_t(maxColumns)))) + mG.mMargin.mLeft +
              mG.mMargin.mRight;
    float h = GetRowsHeight(used.mTop, int32_t(std::min(usedRows, uint32_t(maxRows)))) + mG.mMargin.mTop +
              mG.mMargin.mBottom;
    Resize(w, h);
    // Whether bars are needed depends on the size just set, so they are settled first. Their
    // thickness is then added crosswise, since a horizontal bar takes height and a vertical bar
    // takes width.
    LayoutPass();
    if (mpHorizontalBar)
        h += mpHorizontalBar->GetRealArea().Height();
    if (mpVerticalBar)
        w += mpVerticalBar->GetRealArea().Width();
    if (minWidth > w)
    {
        // The shortfall goes to the last visible column, including a partly shown one: from column
        // 0 with 2.4 visible, the ceiling of 3 gives column 2. If 120 is wanted, 100 is reached
        // and that column is 30 wide, it becomes 50.
        const int32_t last = int32_t(int64_t(mFirstColumn) + int64_t(std::ceil(mVisibleColumns)) - 1);
        SetColumnWidth(last, 1, minWidth - w + ColumnWidth(last));
        w = minWidth;
    }
    if (minHeight > h)
    {
        const int32_t last = int32_t(int64_t(mFirstRow) + int64_t(std::ceil(mVisibleRows)) - 1);
        SetRowHeight(last, 1, minHeight - h + RowHeight(last));
        h = minHeight;
    }
    Resize(w, h);
    return true;
}

bool WinGrid::FitColumnsToWindows(int32_t first, int32_t count)
{
    bool changed = false;
    for (int64_t c = first; c < int64_t(first) + count; ++c)
    {
        // Stays negative when no window sits in the column, and such a column is then left as it
        // is.
        float widest = -1.0f;
        for (auto& [window, cell] : mCellWindows)
            if (cell->mColumn == c)
                widest = std::max(widest, window->GetRealArea().Width());
        if (widest < 0.0f)
            continue;
        GridLineInfo* info = LineRecord(Axis::kColumns, int32_t(c), true);
        // The cached width is only ever raised here. A width set by the caller in mSize is left
        // alone and still wins in MeasuredSize.
        if (info && (info->mMeasured == -1.0f || info->mMeasured < widest))
        {
            info->mMeasured = widest;
            changed = true;
        }
        if (count == kGridMaxIndex && c - first > int64_t(mCellWindows.size()) + kDirectSumLimit)
            break;
    }
    if (changed)
    {
        // The start lies at the low end of the index range and the count means up to the end, so
        // the cached heights of the rows are all dropped and measured again.
        ResetMeasured(Axis::kRows, -2147483647, kGridMaxIndex);
        MarkLayoutPending();
    }
    return true;
}

// ---- scrolling ---------------------------------------------------------------------------

bool WinGrid::ScrollAxis(Axis axis, int32_t delta)
{
    const bool columns = axis == Axis::kColumns;
    // A reference to the member, so the assignment at the end moves the axis that was asked for.
    int32_t& first = columns ? mFirstColumn : mFirstRow;
    const int32_t count = Count(axis);
    int64_t f = first;
    if ((count == 0 || count == -1) && Open(axis))
    {
        f += delta;
        f = std::clamp<int64_t>(f, 0, kGridMaxIndex);
    }
    else
    {
        int64_t end = count;
        if (!Open(axis))
        {
            int32_t highest = 0;
            HighestUsed(axis, highest);
            end = int64_t(highest) + 1;
        }
        f += delta;
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires.
        f = std::clamp<int64_t>(f, 0, std::max<int64_t>(end - 1, 0));
        const float extent = mCellsSize[columns ? 0 : 1];
        if (f >= 1)
        {
            // The rows from f to the end must fill the view: walk forward once, then take
            // earlier rows one at a time. Both walks are bounded (lines of no size never fill).
            float s = 0.0f;
            int64_t i = f;
            for (; i < end && s < extent && i - f < kVisibleWalkLimit; ++i)
                s += MeasuredSize(axis, int32_t(i));
            // Pulls the start back so that the end of the content does not leave a gap. With 10
            // rows of 20, a view of 100 and f at 8, rows 8 and 9 give 40, and stepping back to 7,
            // 6 and 5 brings the sum to 100, so f ends at 5. A forward walk that ran into its
            // limit counts as filled and leaves f alone.
            bool filled = s >= extent || (i < end && i - f >= kVisibleWalkLimit);
            for (int64_t steps = 0; !filled && f >= 0 && steps < kVisibleWalkLimit; ++steps)
            {
                f -= 1;
                if (f < 0)
                    break;
                s += MeasuredSize(axis, int32_t(f));
                filled = s >= extent;
            }
        }
        if (f < 0)
            f = 0;
    }
    // A scroll that was limited back to the present position, such as one past the end, asks for
    // no layout.
    if (int32_t(f) != first)
    {
        first = int32_t(f);
        MarkLayoutPending();
    }
    return true;
}

bool WinGrid::ScrollRows(int32_t delta)
{
    return ScrollAxis(Axis::kRows, delta);
}

bool WinGrid::ScrollColumns(int32_t delta)
{
    return ScrollAxis(Axis::kColumns, delta);
}

void WinGrid::SetFirstColumn(int32_t column)
{
    if (column == mFirstColumn)
        return;
    // A limit of -1 means no upper bound. On a closed axis the highest used column replaces the
    // configured count. With a limit of 5, column 9 becomes 4. Unlike ScrollColumns, this does not
    // pull the start back to fill the view, so the last column may stand alone at the left edge.
    int64_t limit = -1;
    if (mG.mColumnCount > 0)
        limit = mG.mColumnCount;
    if (!Open(Axis::kColumns))
    {
        int32_t highest = 0;
        HighestUsed(Axis::kColumns, highest);
        limit = int64_t(highest) + 1;
    }
    if (limit >= 0 && column >= limit)
        column = int32_t(limit - 1);
    mFirstColumn = column;
    Invalidate();
}

void WinGrid::SetFirstRow(int32_t row)
{
    if (row == mFirstRow)
        return;
    int64_t limit = -1;
    if (mG.mRowCount > 0)
        limit = mG.mRowCount;
    if (!Open(Axis::kRows))
    {
        int32_t highest = 0;
        HighestUsed(Axis::kRows, highest);
        limit = int64_t(highest) + 1;
    }
    if (limit >= 0 && row >= limit)
        row = int32_t(limit - 1);
    mFirstRow = std::max(row, 0);
    Invalidate();
}

void WinGrid::SetFirstCell(int32_t column, int32_t row)
{
    SetFirstColumn(column);
    SetFirstRow(row);
}

// Stores the pair as given, without the limits that ScrollAxis and SetFirstCell apply, so keeping
// it in range is up to the caller.
bool WinGrid::SetScrollPosition(int32_t column, int32_t row)
{
    if (column != mFirstColumn || row != mFirstRow)
    {
        mFirstColumn = column;
        mFirstRow = row;
        MarkLayoutPending();
    }
    return true;
}

bool WinGrid::EnsureCellVisible(int32_t column, int32_t row)
{
    // IsCellVisible relies on the visible counts of the last pass, so a pending one is run first.
    if (mbLayoutPending)
        LayoutPass();
    // The difference makes the wanted row the first one: row 12 with first row 5 scrolls by 7.
    // Near the end ScrollAxis pulls the start back, and the row then sits lower in the view.
    // Columns follow only if the cell is still not visible after that.
    if (!IsCellVisible(column, row))
        ScrollRows(int32_t(int64_t(row) - mFirstRow));
    if (!IsCellVisible(column, row))
        ScrollColumns(int32_t(int64_t(column) - mFirstColumn));
    return true;
}

} // namespace Zo::AxlWin
