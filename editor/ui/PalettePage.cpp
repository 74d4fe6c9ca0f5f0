/*
 * Builds a palette page from property lists: the page's own list gives the grid and its spacing,
 * and the lists of the matching item group give the items. Load calls ReadProperties first,
 * because that sizes the cell array AddItems writes into. Cells lie row by row, and a null cell is
 * an empty place. A filled cell owns one reference to its item, given up when the item is replaced
 * or the page is destroyed.
 */
#include "editor/ui/PalettePage.h"

#include "app/kernel/PropertyListLookup.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PaletteServices.h"

#include <algorithm>

namespace {

// Read from the page's own list by ReadProperties.
constexpr uint32_t kPropertyLayout = 0x35B12C24u;
constexpr uint32_t kPropertyCellHeight = 0x021953E9u;
constexpr uint32_t kPropertyCellWidth = 0x021953EAu;
constexpr uint32_t kPropertyLeftOffset = 0xB0A1610Cu;
constexpr uint32_t kPropertyTopOffset = 0xB0A1610Du;
constexpr uint32_t kPropertyColumnGap = 0xB0A16109u;
constexpr uint32_t kPropertyRowGap = 0xB0A1610Au;
constexpr uint32_t kPropertyUnscaled = 0x056E8657u;
constexpr uint32_t kPropertyMargins = 0x05ADC149u;
constexpr uint32_t kPropertyCellWidthShare = 0x05ADC172u;
constexpr uint32_t kPropertyCellAspect = 0x05ADC18Du;
constexpr uint32_t kPropertyProportional = 0x05ADC53Bu;
constexpr uint32_t kPropertyFixedCellSize = 0x05B5566Eu;
constexpr uint32_t kPropertyAbsoluteMargins = 0x05B55D89u;
constexpr uint32_t kPropertyCellHeightShare = 0x05B9A649u;
constexpr uint32_t kPropertyExtraId = 0x0B29B4DCu;
constexpr uint32_t kPropertyColumns = 0x30A95517u;
constexpr uint32_t kPropertyRows = 0x033A8EC2u;
constexpr uint32_t kPropertyPageOrder = 0x09591F67u;
constexpr uint32_t kPropertyCategory = 0x1B8716D6u;
constexpr uint32_t kPropertyExtraKey = 0xC84067F7u;

// Read from an item list by AddItems, except kPropertyItemPicture, which comes from the list of
// the single item.
constexpr uint32_t kPropertyListPage = 0x1F7D3CF3u;
constexpr uint32_t kPropertyListKeys = 0xEEEAD734u;
constexpr uint32_t kPropertyListColumns = 0xF8E99C4Fu;
constexpr uint32_t kPropertyListRows = 0x22C47931u;
constexpr uint32_t kPropertyItemPicture = 0x088EBB26u;

} // namespace

cPalettePage::~cPalettePage()
{
    for (cPaletteItemRecord* item : mCells)
        if (item)
            item->Release();
}

int32_t cPalettePage::Release()
{
    // The count is copied first, because no member may be read after delete this.
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

bool cPalettePage::GridInRange() const
{
    // The product is taken in 64 bits, as two large int32 values could wrap: 65536 by 65536 is
    // 4294967296, which would be 0 in 32 bits and pass the limit.
    return mColumns >= 1 && mRows >= 1 && int64_t(mColumns) * int64_t(mRows) <= kMaxCells;
}

int32_t cPalettePage::GetCellCount() const
{
    return GridInRange() ? mColumns * mRows : 0;
}

cPaletteItemRecord* cPalettePage::GetCell(int32_t index) const
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || size_t(index) >= mCells.size())
        return nullptr;
    return mCells[size_t(index)];
}

bool cPalettePage::ReadProperties(const Zo::ResourceKey& pageKey)
{
    cPropertyList* list = FindPropertyList(pageKey.mInstance, pageKey.mGroup);
    if (!list)
        return false;
    cPropertyList::GetKeyInstance(list, kPropertyLayout, mLayoutId);
    cPropertyList::GetFloat(list, kPropertyCellHeight, mCellHeight);
    cPropertyList::GetFloat(list, kPropertyCellWidth, mCellWidth);
    cPropertyList::GetFloat(list, kPropertyLeftOffset, mLeftOffset);
    cPropertyList::GetFloat(list, kPropertyTopOffset, mTopOffset);
    cPropertyList::GetFloat(list, kPropertyColumnGap, mColumnGap);
    cPropertyList::GetFloat(list, kPropertyRowGap, mRowGap);
    cPropertyList::GetBool(list, kPropertyUnscaled, mUnscaled);
    float margins[4];
    // The stored order is top, bottom, left, right, so a property of (10, 20, 30, 40) becomes {20,
    // 40, 10, 30}. mHasMargins records that the page gave margins at all.
    if (cPropertyList::GetVector4(list, kPropertyMargins, margins))
    {
        // x = left, y = top, z = right, w = bottom.
        mMargins[0] = margins[1];
        mMargins[1] = margins[3];
        mMargins[2] = margins[0];
        mMargins[3] = margins[2];
        mHasMargins = true;
    }
    if (cPropertyList::GetFloat(list, kPropertyCellWidthShare, mCellWidthShare))
        mHasCellWidthShare = true;
    // The aspect and the proportional mark return to their defaults before being read, so no
    // earlier value survives.
    mCellAspect = 1.0f;
    cPropertyList::GetFloat(list, kPropertyCellAspect, mCellAspect);
    mProportional = false;
    cPropertyList::GetBool(list, kPropertyProportional, mProportional);
    cPropertyList::GetBool(list, kPropertyFixedCellSize, mFixedCellSize);
    cPropertyList::GetBool(list, kPropertyAbsoluteMargins, mAbsoluteMargins);
    cPropertyList::GetFloat(list, kPropertyCellHeightShare, mCellHeightShare);
    cPropertyList::GetKeyInstance(list, kPropertyExtraId, mExtraId);
    cPropertyList::GetInt32(list, kPropertyColumns, mColumns);
    cPropertyList::GetInt32(list, kPropertyRows, mRows);
    cPropertyList::GetUInt32(list, kPropertyPageOrder, mPageOrder);
    cPropertyList::GetInt32(list, kPropertyCategory, mCategory);
    cPropertyList::GetKey(list, kPropertyExtraKey, mExtraKey);
    list->Release();
    // Must follow the reads of mColumns and mRows, which decide the number of cells.
    AllocateCells();
    return true;
}

void cPalettePage::AllocateCells()
{
    // A grid out of range gets no cells; GetCellCount then answers 0 and AddItems places nothing.
    if (GridInRange())
        mCells.resize(mCells.size() + size_t(mColumns) * size_t(mRows), nullptr);
}

bool cPalettePage::Load(const Zo::ResourceKey& pageKey, uint32_t pictureGroup)
{
    if (!ReadProperties(pageKey))
        return false;
    IPropertyManager* properties = GetPropertyManager();
    const uint32_t itemGroup = ItemGroupOf(pageKey.mGroup);
    std::vector<uint32_t> instances;
    // Every list in the group is offered, and AddItems turns away those that name another page.
    // Finding none still counts as success: the page is just empty, and Load fails only when the
    // page's own list is missing.
    if (properties && properties->GetPropertyListIDs(itemGroup, instances))
        for (uint32_t instance : instances)
            AddItems(pageKey, {instance, cPaletteItemRecord::kPropertyListType, itemGroup}, pictureGroup);
    return true;
}

void cPalettePage::AddItems(const Zo::ResourceKey& pageKey, const Zo::ResourceKey& listKey, uint32_t pictureGroup)
{
    cPropertyList* list = FindPropertyList(listKey.mInstance, listKey.mGroup);
    if (!list)
        return;
    uint32_t pageId = 0;
    const Zo::ResourceKey* keys = nullptr;
    uint32_t keyCount = 0;
    if (!cPropertyList::GetKeyInstance(list, kPropertyListPage, pageId) || pageId != pageKey.mInstance ||
        !cPropertyList::GetArrayKey(list, kPropertyListKeys, keyCount, keys) || !keys)
    {
        list->Release();
        return;
    }
    uint32_t columnCount = 0, rowCount = 0;
    const int32_t* columns = nullptr;
    const int32_t* rows = nullptr;
    // Positions count as explicit only when both arrays are there; with just one of them, the
    // items are laid out in running order.
    const bool explicitPositions = cPropertyList::GetArrayInt32(list, kPropertyListColumns, columnCount, columns) &&
                                   cPropertyList::GetArrayInt32(list, kPropertyListRows, rowCount, rows) && columns &&
                                   rows;
    uint32_t n = keyCount;
    // The shortest array sets the limit, so 10 keys with 8 columns and 9 rows place at most 8
    // items.
    if (explicitPositions)
        n = std::min({keyCount, columnCount, rowCount});

    const int32_t cellCount = GetCellCount();
    int32_t runColumn = 0, runRow = 0;
    for (uint32_t i = 0; i < n && cellCount > 0; ++i)
    {
        const int32_t column = explicitPositions ? columns[i] : runColumn;
        const int32_t row = explicitPositions ? rows[i] : runRow;
        // An explicit position outside the grid loses only that item. In running order, once
        // runRow reaches mRows, all remaining keys are skipped.
        if (column < 0 || column >= mColumns || row < 0 || row >= mRows)
            continue;
        const Zo::ResourceKey& itemKey = keys[i];
        // A refused item does not advance the running position, so no gap is left: with keys A, B,
        // C and B refused, C takes the second cell.
        if (!EditorItemFilterAccepts(itemKey))
            continue;
        // The default picture shares the item's instance and uses the caller's picture group; the
        // item's own list can name another one.
        Zo::ResourceKey picture{itemKey.mInstance, cPaletteItemRecord::kPictureType, pictureGroup};
        if (cPropertyList* own = FindPropertyList(itemKey.mInstance, itemKey.mGroup))
        {
            cPropertyList::GetKey(own, kPropertyItemPicture, picture);
            own->Release();
        }
        auto* item = new cPaletteItemRecord;
        // This reference passes to the cell below, or is released on the paths where the item is
        // not kept.
        item->AddRef();
        if (!item->Init(itemKey, &picture))
        {
            item->Release();
            continue;
        }
        // With 4 columns, column 1 of row 2 is cell 9.
        const size_t cell = size_t(column) + size_t(row) * size_t(mColumns);
        if (cell < mCells.size())
        {
            // When two items land on the same cell the later one wins, and the earlier one's
            // reference is dropped here.
            if (mCells[cell])
                mCells[cell]->Release();
            mCells[cell] = item;
        }
        else
            item->Release();
        if (!explicitPositions && ++runColumn >= mColumns)
        {
            runColumn = 0;
            ++runRow;
        }
    }
    list->Release();
}

void cPalettePage::GetSlotPosition(int32_t i, float& x, float& y) const
{
    // At least one column is assumed, so the remainder and the division below never divide by
    // zero.
    const int32_t columns = mColumns > 0 ? mColumns : 1;
    // With 4 columns, 50 by 60 cells, gaps of 5 and 10 and offsets of 8 and 12, slot 6 is column 2
    // of row 1, at x = 8 + 2 * 55 = 118 and y = 12 + 70 = 82.
    x = mLeftOffset + float(i % columns) * (mCellWidth + mColumnGap);
    y = mTopOffset + float(i / columns) * (mCellHeight + mRowGap);
}
