/*
 * Walks the palettes under a root with four indices and no saved pointers to palettes, pages or
 * cells. HasNext moves the indices forward to a cell that exists, Current reads that cell and
 * works out its position, and Next joins the two and steps past the cell. The root is held by
 * reference from Reset until it is replaced or the iterator is destroyed.
 */
#include "editor/ui/PaletteItemIterator.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "editor/ui/Palette.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PalettePage.h"
#include "editor/ui/PaletteRoot.h"

cPaletteItemIterator::~cPaletteItemIterator()
{
    if (mpRoot)
        mpRoot->Release();
}

int32_t cPaletteItemIterator::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

void cPaletteItemIterator::Reset(cPaletteRoot* root)
{
    zostl::IntrusivePtrAssign(mpRoot, root);
    mPaletteIndex = mSubPaletteIndex = mPageIndex = mCellIndex = 0;
}

cPaletteItemRecord* cPaletteItemIterator::First(uint32_t* paletteId, int32_t* column, int32_t* row, int32_t* pageIndex)
{
    mPaletteIndex = mSubPaletteIndex = mPageIndex = mCellIndex = 0;
    return Next(paletteId, column, row, pageIndex);
}

// Does not step past an existing cell, so repeated calls stay in place. For a palette with one
// sub-palette page of two cells and one own page of one cell, the (sub-palette, page, cell)
// indices run (0,0,0), (0,0,1), (1,0,0).
bool cPaletteItemIterator::HasNext()
{
    if (!mpRoot)
        return false;
    while (cPalette* palette = mpRoot->GetPalette(mPaletteIndex))
    {
        // The sub-palette phase runs while the sub-palette index names one; then the
        // palette's own pages.
        cPalette* holder = palette->GetSubPalette(mSubPaletteIndex);
        const bool ownPages = holder == nullptr;
        if (ownPages)
            holder = palette;
        if (cPalettePage* page = holder->GetPage(mPageIndex))
        {
            if (mCellIndex < int32_t(page->GetCells().size()))
                return true;
            ++mPageIndex;
            mCellIndex = 0;
            continue;
        }
        mPageIndex = 0;
        mCellIndex = 0;
        if (!ownPages)
        {
            ++mSubPaletteIndex;
            continue;
        }
        ++mPaletteIndex;
        mSubPaletteIndex = 0;
    }
    return false;
}

cPaletteItemRecord* cPaletteItemIterator::Current(uint32_t* paletteId, int32_t* column, int32_t* row,
                                                  int32_t* pageIndex)
{
    cPalette* palette = mpRoot ? mpRoot->GetPalette(mPaletteIndex) : nullptr;
    if (!palette)
        return nullptr;
    if (cPalette* sub = palette->GetSubPalette(mSubPaletteIndex))
        palette = sub;
    cPalettePage* page = palette->GetPage(mPageIndex);
    if (!page)
        return nullptr;
    // At least one column, so the division below cannot be by zero. With 4 columns, cell 6 is at
    // column 2, row 1.
    const int32_t columns = page->mColumns >= 1 ? page->mColumns : 1;
    if (paletteId)
        *paletteId = palette->mKey.mInstance;
    if (column)
        *column = mCellIndex % columns;
    if (row)
        *row = mCellIndex / columns;
    if (pageIndex)
        *pageIndex = mPageIndex;
    return page->GetCell(mCellIndex);
}

cPaletteItemRecord* cPaletteItemIterator::Next(uint32_t* paletteId, int32_t* column, int32_t* row, int32_t* pageIndex)
{
    while (HasNext())
    {
        cPaletteItemRecord* item = Current(paletteId, column, row, pageIndex);
        // Stepping before the test lets the loop pass over empty cells and makes the next call
        // start after the returned one.
        ++mCellIndex;
        if (item)
            return item;
    }
    return nullptr;
}
