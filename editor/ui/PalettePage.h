#pragma once
// cPalettePage: one page of a palette: a grid of cells (columns by rows) with the geometry the
// layout page lays them out by, read from the page's property list, and the items of the item
// lists that name the page, placed into the grid. Cell index = column + row x columns.
// Reference counted.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class cPaletteItemRecord;

class cPalettePage
{
public:
    static constexpr uint32_t kNoPageValue = 0xFFFFFFFFu;
    // The largest grid a page takes; a page beyond it, or with fewer than one column or row,
    // gets no cells.
    static constexpr int64_t kMaxCells = 65536;
    static constexpr uint32_t kItemGroupMask = 0x00FF00FFu;
    static constexpr uint32_t kItemGroupBits = 0x40006D00u;

    cPalettePage() = default;
    cPalettePage(const cPalettePage&) = delete;
    cPalettePage& operator=(const cPalettePage&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    // ReadProperties, then AddItems for every item list of the page's item group, in the
    // property manager's listing order. False when the page has no property list.
    virtual bool Load(const Zo::ResourceKey& pageKey, uint32_t pictureGroup);
    // The item step of a palette's clear: nothing here.
    virtual void ItemStep() {}
    virtual bool ReadProperties(const Zo::ResourceKey& pageKey);
    // Appends columns x rows empty cells (none for a grid out of range).
    virtual void AllocateCells();
    virtual void AddItems(const Zo::ResourceKey& pageKey, const Zo::ResourceKey& listKey, uint32_t pictureGroup);

    // The item group of a page group: byte 1 becomes 0x6D and byte 3 0x40.
    static uint32_t ItemGroupOf(uint32_t pageGroup) { return (pageGroup & kItemGroupMask) | kItemGroupBits; }
    // columns x rows, 0 for a grid out of range.
    int32_t GetCellCount() const;
    // The cell's item; null for an empty cell or an index outside the cells.
    cPaletteItemRecord* GetCell(int32_t index) const;
    const std::vector<cPaletteItemRecord*>& GetCells() const { return mCells; }

    uint32_t mLayoutId = 0xD8006607u;
    float mCellHeight = 0.0f;
    float mCellWidth = 0.0f;
    float mLeftOffset = 0.0f;
    float mTopOffset = 0.0f;
    float mColumnGap = 0.0f;
    float mRowGap = 0.0f;
    bool mUnscaled = false;
    float mMargins[4] = {0, 0, 0, 0}; // top, bottom, left, right
    bool mHasMargins = false;
    float mCellWidthShare = 0.0f;
    bool mHasCellWidthShare = false;
    float mCellAspect = 1.0f;
    bool mProportional = false;
    bool mFixedCellSize = false;
    bool mAbsoluteMargins = false;
    float mCellHeightShare = 1.0f;
    uint32_t mExtraId = 0;
    int32_t mColumns = 0;
    int32_t mRows = 0;
    uint32_t mPageOrder = 0;
    int32_t mCategory = 0;
    uint32_t mPageValue = kNoPageValue;
    bool mRefillRequest = false;
    Zo::ResourceKey mExtraKey;
    // The layout instance of one item slot (0: the page lays out no slots).
    uint32_t mSlotLayoutInstance = 0;

    // The top-left corner of slot i in the grid, row by row.
    void GetSlotPosition(int32_t i, float& x, float& y) const;

protected:
    virtual ~cPalettePage();
    // The grid is usable: at least one column and one row, at most kMaxCells cells.
    bool GridInRange() const;
    // The cells, for pages that hold a plain list of items in place of a grid.
    std::vector<cPaletteItemRecord*>& MutableCells() { return mCells; }

private:
    int32_t mRefCount = 0;
    std::vector<cPaletteItemRecord*> mCells;
};
