/*
 * Holds one reference per added palette, in order of addition, until the root's own count reaches
 * zero.
 */
#include "editor/ui/PaletteRoot.h"

#include "editor/ui/Palette.h"

cPaletteRoot::~cPaletteRoot()
{
    for (cPalette* palette : mPalettes)
        palette->Release();
}

int32_t cPaletteRoot::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

void cPaletteRoot::AddPalette(cPalette* palette)
{
    if (!palette)
        return;
    palette->AddRef();
    mPalettes.push_back(palette);
}

cPalette* cPaletteRoot::GetPalette(int32_t index) const
{
    // With two palettes, 0 and 1 give a palette; -1 and 2 give null.
    return index >= 0 && size_t(index) < mPalettes.size() ? mPalettes[size_t(index)] : nullptr;
}
