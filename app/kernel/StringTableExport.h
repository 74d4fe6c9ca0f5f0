#pragma once
// The text export of a loaded string table (resource type 0x02FAC0B6): the UTF-8 byte-order
// mark, then per entry in table order the id line "0x" + 8 upper-case hex digits + "\r\n" and
// the text in UTF-8 with each line feed written as backslash-n, then "\r\n". Empty texts keep
// their id line and an empty line.

#include <cstddef>
#include <cstdint>
#include <utility>

class cStringTable;
namespace Zo::IO {
class IStream;
}

// What the string manager's export is handed: the loaded table, where to write it and the
// type of the resource.
struct StringTableResource
{
    const cStringTable* table = nullptr;
    Zo::IO::IStream* output = nullptr;
    uint32_t type = 0;
};

// Writes entries {id, offset of the text in pool, in 16-bit units} to the stream. False,
// writing nothing, when an offset lies outside the pool or a text has no terminating zero
// inside it, or without a stream; false too when a write fails.
bool ExportStringTableText(const std::pair<uint32_t, uint32_t>* entries, size_t count, const char16_t* pool,
                           size_t poolLength, Zo::IO::IStream* output);
