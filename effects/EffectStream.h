#pragma once
// The one reader and writer of the effects system's stored records.
//
// Every single number (8 to 64 bits, floats as their bit patterns) is big-endian, read through
// the core's typed stream reader (which takes a stream's bytes however it hands them over);
// the groups called raw (float pairs, triples, 3 x 3 matrices, colour keys) are little-endian
// floats, written and read explicitly in that order. A reader never reads past the end of its
// stream: every count is checked against the bytes left (at the element's smallest stored
// size) before anything is sized from it, and the first short read or oversized count marks
// the reader failed; from then on every read yields zeros and Ok() answers false. A writer
// with no stream only counts the bytes it would write (the block sizes of the collection format).

#include "Core/AxlKernel/io/ByteOrder.h"
#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"

#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

namespace Plexa
{

// Three floats: a colour key, a point or a vector.
using Float3 = std::array<float, 3>;

class cStreamReader
{
public:
    explicit cStreamReader(Zo::IO::IStream& stream) : mStream(stream) {}

    bool Ok() const { return mOk; }
    void Fail() { mOk = false; }
    Zo::IO::IStream& Stream() { return mStream; }
    // The bytes between the position and the end of the stream.
    uint32_t Left() { return mStream.GetAvailable(); }

    // False (and the reader failed) unless size bytes were read whole.
    bool Bytes(void* out, uint32_t size)
    {
        if (mOk && (size == 0 || Zo::IO::ReadBytes(&mStream, out, size)))
            return true;
        mOk = false;
        if (size)
            std::memset(out, 0, size);
        return false;
    }
    uint8_t U8()
    {
        uint8_t b[1];
        return Bytes(b, 1) ? b[0] : 0;
    }
    uint16_t U16() { return Big<uint16_t>(&Zo::IO::ReadUint16); }
    uint32_t U32() { return Big<uint32_t>(&Zo::IO::ReadUint32); }
    uint64_t U64() { return Big<uint64_t>(&Zo::IO::ReadUint64); }
    int16_t I16() { return int16_t(U16()); }
    int32_t I32() { return int32_t(U32()); }
    float Float() { return std::bit_cast<float>(U32()); }
    // count raw (little-endian) floats.
    void Raw(float* out, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (!mOk || !Zo::IO::ReadFloatArray(&mStream, &out[i], 1, Zo::IO::kEndianLittle)) {
                mOk = false;
                out[i] = 0.0f;
            }
    }
    // A 32-bit count whose elements take at least elementSize bytes each; 0 and the reader
    // failed when the bytes left cannot hold them.
    uint32_t Count(uint32_t elementSize)
    {
        const uint32_t count = U32();
        return Fits(count, elementSize) ? count : 0;
    }
    // Whether count elements of elementSize bytes fit in what is left (the reader fails if not).
    bool Fits(uint64_t count, uint32_t elementSize)
    {
        if (mOk && count * elementSize <= Left())
            return true;
        mOk = false;
        return false;
    }
    // A float curve: count, then big-endian floats.
    void Floats(std::vector<float>& out)
    {
        const uint32_t count = Count(4);
        out.assign(count, 0.0f);
        for (float& value : out)
            value = Float();
    }
    // A colour curve: count, then raw float triples.
    void Colors(std::vector<Float3>& out)
    {
        const uint32_t count = Count(12);
        out.assign(count, Float3{});
        for (Float3& value : out)
            Raw(value.data(), 3);
    }
    // Bytes up to a zero byte, or to the end of the stream.
    void Text(std::string& out)
    {
        out.clear();
        uint8_t c = 0;
        while (mOk && Left() > 0 && mStream.Read(&c, 1) == 1 && c != 0)
            out.push_back(char(c));
    }

private:
    // One big-endian number through the core's reader; 0 (and the reader failed) when its
    // bytes do not all arrive.
    template <typename T>
    T Big(bool (*read)(Zo::IO::IStream*, T&, int32_t))
    {
        T value = 0;
        if (mOk && read(&mStream, value, Zo::IO::kEndianBig))
            return value;
        mOk = false;
        return 0;
    }

    Zo::IO::IStream& mStream;
    bool mOk = true;
};

class cStreamWriter
{
public:
    // Null: counts only.
    explicit cStreamWriter(Zo::IO::IStream* stream) : mStream(stream) {}

    bool Ok() const { return mOk; }
    void Fail() { mOk = false; }
    uint64_t Written() const { return mWritten; }

    void Bytes(const void* data, uint32_t size)
    {
        mWritten += size;
        if (mStream && mOk && size && !mStream->Write(data, size))
            mOk = false;
    }
    void U8(uint8_t value) { Bytes(&value, 1); }
    void U16(uint16_t value)
    {
        const uint8_t b[2] = {uint8_t(value >> 8), uint8_t(value)};
        Bytes(b, 2);
    }
    void U32(uint32_t value)
    {
        uint8_t b[4];
        Zo::IO::StoreBig32(b, value);
        Bytes(b, 4);
    }
    void U64(uint64_t value)
    {
        U32(uint32_t(value >> 32));
        U32(uint32_t(value));
    }
    void I16(int16_t value) { U16(uint16_t(value)); }
    void I32(int32_t value) { U32(uint32_t(value)); }
    void Float(float value) { U32(std::bit_cast<uint32_t>(value)); }
    void Raw(const float* values, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t b[4];
            Zo::IO::StoreLittle32(b, std::bit_cast<uint32_t>(values[i]));
            Bytes(b, 4);
        }
    }
    void Floats(const std::vector<float>& values)
    {
        U32(uint32_t(values.size()));
        for (float value : values)
            Float(value);
    }
    void Colors(const std::vector<Float3>& values)
    {
        U32(uint32_t(values.size()));
        for (const Float3& value : values)
            Raw(value.data(), 3);
    }
    // The text's bytes and one zero byte.
    void Text(const std::string& text)
    {
        Bytes(text.data(), uint32_t(text.size()));
        U8(0);
    }

private:
    Zo::IO::IStream* mStream;
    uint64_t mWritten = 0;
    bool mOk = true;
};

} // namespace Plexa
