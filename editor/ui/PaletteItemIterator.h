#pragma once
// cPaletteItemIterator: walks every item of a set of palettes in a fixed order and tells, for
// each, the palette, page, column and row it sits in. Order: the root's palettes in turn; in
// a palette first each sub-palette's pages, then its own pages; in a page its cells by index.
// Reference counted.

#include <cstdint>

class cPaletteItemRecord;
class cPaletteRoot;

class cPaletteItemIterator
{
public:
    static constexpr uint32_t kCastIterator = 0x042D4548u;
    static constexpr uint32_t kCastBase = 0xEE3F516Eu;

    cPaletteItemIterator() = default;
    cPaletteItemIterator(const cPaletteItemIterator&) = delete;
    cPaletteItemIterator& operator=(const cPaletteItemIterator&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    void* Cast(uint32_t id) { return id == kCastIterator || id == kCastBase ? this : nullptr; }

    // Holds the new root (null: none) and starts over.
    void Reset(cPaletteRoot* root);
    // The outs that are not null receive the returned item's position; null at the end.
    cPaletteItemRecord* First(uint32_t* paletteId, int32_t* column, int32_t* row, int32_t* pageIndex);
    cPaletteItemRecord* Next(uint32_t* paletteId, int32_t* column, int32_t* row, int32_t* pageIndex);
    // Moves to the next position inside an existing cell vector; false at the end.
    bool HasNext();
    // The cell at the current position (null for an empty cell or no such page).
    cPaletteItemRecord* Current(uint32_t* paletteId, int32_t* column, int32_t* row, int32_t* pageIndex);

protected:
    ~cPaletteItemIterator();

private:
    int32_t mRefCount = 0;
    cPaletteRoot* mpRoot = nullptr;
    int32_t mPaletteIndex = 0;
    int32_t mSubPaletteIndex = 0;
    int32_t mPageIndex = 0;
    int32_t mCellIndex = 0;
};
