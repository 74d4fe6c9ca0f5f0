#pragma once
// A walk over the entries of a palette, as the editor model's random skin paint reads its
// swatches: each entry's type and instance id, in palette order. The editor UI implements it
// over its palettes.

#include <cstdint>

class IPaletteIterator
{
public:
    // The next entry; false past the last one.
    virtual bool Next(uint32_t& type, uint32_t& instance) = 0;

protected:
    ~IPaletteIterator() = default;
};
