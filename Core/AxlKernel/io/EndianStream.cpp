/*
 * Reads and writes numbers, strings and lines over an IStream, reversing the bytes of a value when
 * the stream's order differs from the machine's. The typed functions are thin wrappers around
 * shared templates for single values and arrays, and typed reads go through ReadAll, which gathers
 * partial reads. Strings and lines also seek, to peek, to skip what did not fit, or to give back a
 * byte. The stream's position is the only state carried between calls. GetBytesLeft alone tests
 * the stream for null; elsewhere the caller must pass a valid one.
 */
#include "Core/AxlKernel/io/EndianStream.h"

#include "Core/AxlKernel/io/IStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Zo::IO {

namespace {

// True when the stream's order differs from the machine's.
inline bool Swaps(int32_t endian)
{
    const bool streamLittle = endian == kEndianLittle;
    // On a little-endian machine a big-endian stream compares false with true, so values are
    // swapped; a little-endian stream is passed through.
    return streamLittle != (std::endian::native == std::endian::little);
}

// Works on a byte copy, so it serves floats as well as integers. 0x12345678 becomes 0x78563412.
template <typename T>
T Reverse(T value)
{
    uint8_t b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    std::reverse(b, b + sizeof(T));
    std::memcpy(&value, b, sizeof(T));
    return value;
}

// A stream may hand over fewer bytes than asked: reads go on until all have come, the end
// (0) or an error.
bool ReadAll(IStream* stream, void* data, uint32_t bytes)
{
    uint32_t got = 0;
    while (got < bytes) {
        const uint32_t read = stream->Read(static_cast<uint8_t*>(data) + got, bytes - got);
        // A count above what was asked is refused as well: got would pass bytes, and the remaining
        // size would wrap around.
        if (read == 0 || read == kSizeTypeError || read > bytes - got)
            return false;
        got += read;
    }
    return true;
}

template <typename T>
bool ReadArray(IStream* stream, T* values, uint32_t count, int32_t endian)
{
    // Multiplied in 64 bits because 0x40000000 four-byte values make 0x100000000 bytes, which
    // would wrap to 0 in 32 bits and pass as an empty read.
    const uint64_t bytes = uint64_t(count) * sizeof(T);
    if (bytes > 0xFFFFFFFEu)
        return false;
    // The bytes land directly in the caller's array and are reversed in place once the whole block
    // has arrived.
    if (!ReadAll(stream, values, uint32_t(bytes)))
        return false;
    if (Swaps(endian))
        for (uint32_t i = 0; i < count; ++i)
            values[i] = Reverse(values[i]);
    return true;
}

template <typename T>
bool WriteArray(IStream* stream, const T* values, uint32_t count, int32_t endian)
{
    // With matching order the array goes out as one block in a single Write.
    if (!Swaps(endian)) {
        const uint64_t bytes = uint64_t(count) * sizeof(T);
        if (bytes == 0)
            return true;
        if (bytes > 0xFFFFFFFFu)
            return false;
        return stream->Write(values, uint32_t(bytes));
    }
    for (uint32_t i = 0; i < count; ++i) {
        // The source is const, so each element is reversed in a scratch copy and written by
        // itself. A failure midway leaves the earlier elements in the stream.
        T scratch = Reverse(values[i]);
        if (!stream->Write(&scratch, sizeof(T)))
            return false;
    }
    return true;
}

template <typename T>
bool ReadOne(IStream* stream, T& value, int32_t endian)
{
    // Reading into a scratch variable leaves value untouched when the read fails, unlike the array
    // form, which fills the caller's memory directly.
    T scratch;
    if (!ReadAll(stream, &scratch, sizeof(T))) {
        return false;
    }
    value = Swaps(endian) ? Reverse(scratch) : scratch;
    return true;
}

template <typename T>
bool WriteOne(IStream* stream, T value, int32_t endian)
{
    if (Swaps(endian))
        value = Reverse(value);
    return stream->Write(&value, sizeof(T));
}

} // namespace

bool ReadBool8(IStream* stream, bool& value)
{
    uint8_t b;
    if (!ReadAll(stream, &b, 1))
        return false;
    // Any nonzero byte reads as true, while WriteBool8 stores exactly 1 or 0.
    value = b != 0;
    return true;
}

bool WriteBool8(IStream* stream, bool value)
{
    const uint8_t b = value ? 1 : 0;
    return stream->Write(&b, 1);
}

bool ReadUint8(IStream* stream, uint8_t& value) { return ReadAll(stream, &value, 1); }
bool WriteUint8(IStream* stream, uint8_t value) { return stream->Write(&value, 1); }
bool ReadBytes(IStream* stream, void* data, uint32_t count) { return ReadAll(stream, data, count); }

bool GetBytesLeft(IStream* stream, uint32_t& left)
{
    left = 0;
    const uint32_t size = stream ? stream->GetSize() : kSizeTypeError;
    const int32_t position = stream ? stream->GetPosition() : -1;
    // The sign is tested before the cast, since -1 would turn into 4294967295. Size 100 at
    // position 40 leaves 60; a position equal to the size leaves 0 and still succeeds.
    if (size == kSizeTypeError || position < 0 || uint32_t(position) > size)
        return false;
    left = size - uint32_t(position);
    return true;
}
bool WriteBytes(IStream* stream, const void* data, uint32_t count) { return stream->Write(data, count); }

bool ReadUint16(IStream* stream, uint16_t& value, int32_t endian) { return ReadOne(stream, value, endian); }
bool WriteUint16(IStream* stream, uint16_t value, int32_t endian) { return WriteOne(stream, value, endian); }
bool WriteInt16(IStream* stream, int16_t value, int32_t endian) { return WriteOne(stream, value, endian); }
bool ReadUint16Array(IStream* stream, uint16_t* values, uint32_t count, int32_t endian)
{
    return ReadArray(stream, values, count, endian);
}
bool ReadInt16Array(IStream* stream, int16_t* values, uint32_t count, int32_t endian)
{
    return ReadArray(stream, values, count, endian);
}
bool WriteUint16Array(IStream* stream, const uint16_t* values, uint32_t count, int32_t endian)
{
    return WriteArray(stream, values, count, endian);
}
bool WriteInt16Array(IStream* stream, const int16_t* values, uint32_t count, int32_t endian)
{
    return WriteArray(stream, values, count, endian);
}

bool ReadUint32(IStream* stream, uint32_t& value, int32_t endian) { return ReadOne(stream, value, endian); }
bool WriteUint32(IStream* stream, uint32_t value, int32_t endian) { return WriteOne(stream, value, endian); }
bool WriteInt32(IStream* stream, int32_t value, int32_t endian) { return WriteOne(stream, value, endian); }
bool ReadUint32Array(IStream* stream, uint32_t* values, uint32_t count, int32_t endian)
{
    return ReadArray(stream, values, count, endian);
}
bool ReadFloatArray(IStream* stream, float* values, uint32_t count, int32_t endian)
{
    // The stream format has four bytes per float, so a platform with another width must fail to
    // compile.
    static_assert(sizeof(float) == 4);
    return ReadArray(stream, values, count, endian);
}
bool WriteUint32Array(IStream* stream, const uint32_t* values, uint32_t count, int32_t endian)
{
    return WriteArray(stream, values, count, endian);
}
bool WriteFloatArray(IStream* stream, const float* values, uint32_t count, int32_t endian)
{
    return WriteArray(stream, values, count, endian);
}
bool WriteFloat(IStream* stream, float value, int32_t endian) { return WriteFloatArray(stream, &value, 1, endian); }

bool ReadUint64(IStream* stream, uint64_t& value, int32_t endian) { return ReadOne(stream, value, endian); }
bool WriteUint64(IStream* stream, uint64_t value, int32_t endian) { return WriteOne(stream, value, endian); }
bool WriteInt64(IStream* stream, int64_t value, int32_t endian) { return WriteOne(stream, value, endian); }
bool ReadUint64Array(IStream* stream, uint64_t* values, uint32_t count, int32_t endian)
{
    return ReadArray(stream, values, count, endian);
}
bool WriteUint64Array(IStream* stream, const uint64_t* values, uint32_t count, int32_t endian)
{
    return WriteArray(stream, values, count, endian);
}
bool WriteDouble(IStream* stream, double value, int32_t endian)
{
    static_assert(sizeof(double) == 8);
    // The bits move into an integer first, so the reversed pattern is never held in a double.
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return WriteUint64Array(stream, &bits, 1, endian);
}

int64_t ReadString(IStream* stream, char* destination, uint32_t capacity, int32_t endian)
{
    // Taken before the length is read: the peek returns here, and the end of the string is
    // computed from here.
    const int32_t start = stream->GetPosition(kPositionTypeBegin);
    uint32_t length;
    if (!ReadUint32(stream, length, endian))
        return -1;
    if (!destination) {
        // Stepping back over the length lets the caller allocate length + 1 bytes and call again
        // for the text.
        stream->SetPosition(start, kPositionTypeBegin);
        return length;
    }
    if (capacity == 0) {
        // Nothing may be stored: skip the string.
    } else {
        // One byte is kept for the terminating zero: length 10 with capacity 4 stores 3
        // characters.
        const uint32_t wanted = std::min(length, capacity - 1);
        // A single Read, which may deliver less than wanted; the text then ends at what came, and
        // a failed read gives an empty string.
        uint32_t got = wanted ? stream->Read(destination, wanted) : 0;
        if (got == kSizeTypeError || got > wanted)
            got = 0;
        destination[got] = '\0';
    }
    // Skip an over-long string whole.
    const int64_t after = int64_t(start) + 4 + length;
    // The target is absolute, so it holds however much was read: start 100 and length 10 lead to
    // 114. An unknown start, or a target beyond a 32-bit position, moves to the end of the stream
    // instead.
    if (start >= 0 && after <= INT32_MAX)
        stream->SetPosition(int32_t(after), kPositionTypeBegin);
    else
        stream->SetPosition(0, kPositionTypeEnd);
    // This is the length from the stream, not the number stored; a result of capacity or more
    // means the text was cut.
    return length;
}

bool WriteString(IStream* stream, const char* text, int32_t length, int32_t endian)
{
    // Any negative length means strlen, with null text counting as empty. An explicit length is
    // taken as given, so text must hold that many bytes, zeros included.
    const uint32_t n = length < 0 ? uint32_t(text ? std::strlen(text) : 0) : uint32_t(length);
    if (!WriteUint32(stream, n, endian))
        return false;
    // An empty string consists of its zero length alone.
    return n == 0 || stream->Write(text, n);
}

int64_t ReadLine(IStream* stream, char* destination, uint32_t capacity)
{
    const int32_t start = destination ? 0 : stream->GetPosition(kPositionTypeBegin);
    uint8_t c;
    // Failing on the first byte gives -2, which keeps the end apart from an empty line, whose
    // result is 0. The destination is not touched in that case, not even terminated.
    if (stream->Read(&c, 1) != 1)
        return -2;
    int64_t count = 0;
    uint32_t stored = 0;
    for (;;) {
        if (c == '\r') {
            uint8_t next;
            // Telling CR from CR LF takes one byte of lookahead. In "ab\rcd" the "c" is given back
            // by seeking, so the next call starts with it.
            if (stream->Read(&next, 1) == 1 && next != '\n')
                stream->SetPosition(-1, kPositionTypeCurrent);
            break;
        }
        if (c == '\n')
            break;
        // capacity is tested for zero first because capacity - 1 would wrap to the largest value
        // and let the store run on.
        if (destination && capacity > 0 && stored < capacity - 1)
            destination[stored++] = char(c);
        // Counts characters that did not fit too: "hello" with capacity 3 stores "he" and returns
        // 5.
        ++count;
        // A last line without a line end stops here and keeps its count.
        if (stream->Read(&c, 1) != 1)
            break;
    }
    if (destination && capacity > 0)
        destination[stored] = '\0';
    if (!destination)
        stream->SetPosition(start, kPositionTypeBegin);
    return count;
}

bool WriteLine(IStream* stream, const char* text, int32_t length, int32_t lineEnd)
{
    const uint32_t n = length < 0 ? uint32_t(text ? std::strlen(text) : 0) : uint32_t(length);
    if (n != 0 && !stream->Write(text, n))
        return false;
    switch (lineEnd) {
    case kLineEndIfMissing:
        // Empty text has no last character to look at, so it receives an LF.
        if (n != 0 && (text[n - 1] == '\n' || text[n - 1] == '\r'))
            return true;
        return stream->Write("\n", 1);
    case kLineEndLF:
        return stream->Write("\n", 1);
    case kLineEndCRLF:
        return stream->Write("\r\n", 2);
    default:
        return true;
    }
}

} // namespace Zo::IO
