#pragma once
// A palette book as the palette tabs reach it: its palettes in order, the id of its tab
// layout and the index of the palette shown first (-1: the first). The editor mode makes and
// loads books. Reference counted.

#include <cstdint>

class cPalette;

class IPaletteBook
{
public:
    static constexpr uint32_t kDefaultTabLayout = 0x08511B8Au;

    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual int32_t GetPaletteCount() const = 0;
    // The palette of the index; null outside the book.
    virtual cPalette* GetPalette(int32_t index) const = 0;
    virtual uint32_t GetTabLayoutId() const = 0;
    virtual int32_t GetStartIndex() const = 0;

protected:
    ~IPaletteBook() = default;
};
