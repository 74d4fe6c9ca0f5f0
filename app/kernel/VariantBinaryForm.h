#pragma once
// The binary form of a property value (ZoVariant), as packed property lists hold it. All
// numbers big-endian:
//   type code u16, flags u16 (as the value holds them), then the body.
//   Inline value (flags without 0x10 and 0x20): bool, char8, int8, uint8 one byte; char16,
//     int16, uint16 two; int32, uint32, float four; int64, uint64, double eight; string8 a u32
//     byte length and the bytes; string16 a u32 unit count and the units; any other type its
//     16 payload bytes as they lie in memory.
//   External data and arrays (0x10 or 0x20): u32 element count, u32 element size, then each
//     element as above (types without a rule: element-size raw bytes).
// Counted references (IUnknownRC) and indirect values (0x40) have no binary form.

class ZoVariant;

namespace Zo::IO {
class IStream;
}

namespace OV {

// False when the value has no binary form or a write fails.
bool WriteVariant(Zo::IO::IStream* stream, const ZoVariant& value);

// Reads one value into value (emptied first). False when the stream ends early or holds
// something no value can be: a counted reference, an indirect value, an element size that
// does not fit the element type, or more elements than the stream has bytes left for; the
// value is then empty.
bool ReadVariant(Zo::IO::IStream* stream, ZoVariant& value);

} // namespace OV

// True when the binary forms of a and b are the same bytes (so values of different types, or
// equal numbers with different flags, differ).
bool VariantsEqual(const ZoVariant& a, const ZoVariant& b);
