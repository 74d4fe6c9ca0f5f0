#pragma once
// The editor's palette reader, as the palette builder of the model layer reaches it: a counted
// reader that opens a palette by key (its property list and its pages, the resources of the
// palette's group). The editor mode installs the function that makes readers; until it does,
// none is installed and no palette can be walked.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class IPaletteReader
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Reads the palette (instance and group of the key) for the model type (-1: any); false
    // when the palette's list is missing.
    virtual bool Open(const Zo::ResourceKey& palette, int32_t modelType) = 0;

protected:
    virtual ~IPaletteReader() = default;
};

// Makes a new reader (one reference for the caller), or null.
using PaletteReaderMaker = IPaletteReader* (*)();

namespace detail {
inline PaletteReaderMaker& PaletteReaderMakerSlot()
{
    static PaletteReaderMaker maker = nullptr;
    return maker;
}
} // namespace detail

// The installed maker, or null while the editor mode is absent.
inline PaletteReaderMaker GetPaletteReaderMaker()
{
    return detail::PaletteReaderMakerSlot();
}
// Installs a maker (null removes it).
inline void SetPaletteReaderMaker(PaletteReaderMaker maker)
{
    detail::PaletteReaderMakerSlot() = maker;
}
