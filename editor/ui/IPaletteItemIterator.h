#pragma once
// The editor UI's iterator over a palette reader's items, as the palette builder of the model
// layer reaches it: counted; Attach holds a reader and starts over, First and Next hand out the
// next item's part key or null at the end. The editor UI installs the function that makes
// iterators; until it does, none is installed.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class IPaletteReader;

class IPaletteItemIterator
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Holds the reader (null: none) and starts over.
    virtual void Attach(IPaletteReader* reader) = 0;
    // The key of the first or next item, valid until the next call; null at the end.
    virtual const Zo::ResourceKey* First() = 0;
    virtual const Zo::ResourceKey* Next() = 0;

protected:
    virtual ~IPaletteItemIterator() = default;
};

// Makes a new iterator (one reference for the caller), or null.
using PaletteItemIteratorMaker = IPaletteItemIterator* (*)();

namespace detail {
inline PaletteItemIteratorMaker& PaletteItemIteratorMakerSlot()
{
    static PaletteItemIteratorMaker maker = nullptr;
    return maker;
}
} // namespace detail

// The installed maker, or null while the editor UI is absent.
inline PaletteItemIteratorMaker GetPaletteItemIteratorMaker()
{
    return detail::PaletteItemIteratorMakerSlot();
}
// Installs a maker (null removes it).
inline void SetPaletteItemIteratorMaker(PaletteItemIteratorMaker maker)
{
    detail::PaletteItemIteratorMakerSlot() = maker;
}
