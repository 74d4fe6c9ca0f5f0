#pragma once
// Typed reading and writing over any IStream, one value or an array of values of a fixed
// width at a time, with the byte order of the stream given explicitly: kEndianLittle (1)
// means the stream holds the value little-endian; any other value means big-endian.
//
// Readers return true only when all the bytes arrived; after a short read the destination
// holds whatever was read, unconverted. Writers return the result of the stream's Write.
// Signed values and floats are read through the unsigned reader of their width.

#include <cstdint>

namespace Zo::IO {

class IStream;

constexpr int32_t kEndianBig = 0;
constexpr int32_t kEndianLittle = 1;

// Line-end codes of WriteLine; 0 and any other value write nothing.
constexpr int32_t kLineEndIfMissing = 1; // LF unless the text ends with LF or CR
constexpr int32_t kLineEndLF = 2;
constexpr int32_t kLineEndCRLF = 3;

bool ReadBool8(IStream* stream, bool& value);
bool WriteBool8(IStream* stream, bool value);
bool ReadUint8(IStream* stream, uint8_t& value);
bool WriteUint8(IStream* stream, uint8_t value);
bool ReadBytes(IStream* stream, void* data, uint32_t count);
// The bytes from the position to the end; false (left 0) when size or position is unknown or
// the position lies past the end.
bool GetBytesLeft(IStream* stream, uint32_t& left);
bool WriteBytes(IStream* stream, const void* data, uint32_t count);

bool ReadUint16(IStream* stream, uint16_t& value, int32_t endian);
bool WriteUint16(IStream* stream, uint16_t value, int32_t endian);
bool WriteInt16(IStream* stream, int16_t value, int32_t endian);
bool ReadUint16Array(IStream* stream, uint16_t* values, uint32_t count, int32_t endian);
bool ReadInt16Array(IStream* stream, int16_t* values, uint32_t count, int32_t endian);
bool WriteUint16Array(IStream* stream, const uint16_t* values, uint32_t count, int32_t endian);
bool WriteInt16Array(IStream* stream, const int16_t* values, uint32_t count, int32_t endian);

bool ReadUint32(IStream* stream, uint32_t& value, int32_t endian);
bool WriteUint32(IStream* stream, uint32_t value, int32_t endian);
bool WriteInt32(IStream* stream, int32_t value, int32_t endian);
bool ReadUint32Array(IStream* stream, uint32_t* values, uint32_t count, int32_t endian);
bool ReadFloatArray(IStream* stream, float* values, uint32_t count, int32_t endian);
bool WriteUint32Array(IStream* stream, const uint32_t* values, uint32_t count, int32_t endian);
bool WriteFloatArray(IStream* stream, const float* values, uint32_t count, int32_t endian);
bool WriteFloat(IStream* stream, float value, int32_t endian);

bool ReadUint64(IStream* stream, uint64_t& value, int32_t endian);
bool WriteUint64(IStream* stream, uint64_t value, int32_t endian);
bool WriteInt64(IStream* stream, int64_t value, int32_t endian);
bool ReadUint64Array(IStream* stream, uint64_t* values, uint32_t count, int32_t endian);
bool WriteUint64Array(IStream* stream, const uint64_t* values, uint32_t count, int32_t endian);
bool WriteDouble(IStream* stream, double value, int32_t endian);

// A 32-bit length in the stream's order, then that many bytes. With a destination, stores
// at most capacity - 1 bytes and a terminating zero (nothing at all for capacity 0) and
// leaves the position after the whole string; without one, only peeks at the length.
// Returns the length, or -1 when the length cannot be read.
int64_t ReadString(IStream* stream, char* destination, uint32_t capacity, int32_t endian);
// length -1: the text's own length.
bool WriteString(IStream* stream, const char* text, int32_t length, int32_t endian);

// Reads up to CR, LF or CR LF (consumed) or the end. Stores at most capacity - 1 characters
// and a terminating zero; without a destination the position is left where it was.
// Returns the line's length without its line end (which may exceed what was stored), or
// -2 when the stream is already at its end.
int64_t ReadLine(IStream* stream, char* destination, uint32_t capacity);
// length -1: the text's own length. lineEnd: one of the kLineEnd* codes.
bool WriteLine(IStream* stream, const char* text, int32_t length, int32_t lineEnd);

} // namespace Zo::IO
