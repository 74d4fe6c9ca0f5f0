/*
 * Stands in for a stored file in memory. Reading moves a position, while writing appends at the
 * end and leaves that position alone, so a stream that was just written can be read from its
 * start. Failures are provoked by setting public fields before the stream is handed over.
 */
#pragma once
// Test tools of the model files: a counted stream over a byte vector (with an optional limit
// after which writes fail, and reads in pieces), and the golden files' folder.

#include "Core/AxlKernel/io/IStream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class ByteStream final : public Zo::IO::IStream
{
public:
    explicit ByteStream(std::vector<uint8_t> bytes = {}) : mBytes(std::move(bytes)) {}

    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; } // the test owns the object
    uint32_t GetType() override { return 0x7E57B17E; }
    int32_t GetAccessFlags() override { return Zo::IO::kAccessFlagReadWrite; }
    int32_t GetState() override { return 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return uint32_t(mBytes.size()); }
    bool SetSize(uint32_t size) override
    {
        mBytes.resize(size);
        return true;
    }
    int32_t GetPosition(int32_t) override { return int32_t(mPosition); }
    // The origin argument is ignored and the offset counts from the start. It must not pass the
    // end, because GetAvailable and Read subtract the position from the size without a sign.
    bool SetPosition(int32_t offset, int32_t) override
    {
        mPosition = size_t(offset);
        return true;
    }
    uint32_t GetAvailable() override { return uint32_t(mBytes.size() - mPosition); }
    uint32_t Read(void* data, uint32_t size) override
    {
        if (mFailReads)
            return Zo::IO::kSizeTypeError;
        // The smallest of three bounds wins: with 4 bytes left, 10 asked for and pieces of 7, it
        // takes 4. At the end it takes 0.
        const size_t take = std::min<size_t>({size, mBytes.size() - mPosition, mReadPiece});
        if (take)
            std::memcpy(data, mBytes.data() + mPosition, take);
        mPosition += take;
        return uint32_t(take);
    }
    bool Flush() override { return true; }
    bool Write(const void* data, uint32_t size) override
    {
        // A write is refused whole: with a limit of 100 and 90 bytes held, 10 more fit and 11 add
        // nothing.
        if (mBytes.size() + size > mWriteLimit)
            return false;
        const uint8_t* p = static_cast<const uint8_t*>(data);
        mBytes.insert(mBytes.end(), p, p + size);
        return true;
    }

    std::vector<uint8_t> mBytes;
    size_t mPosition = 0;
    size_t mWriteLimit = SIZE_MAX;
    size_t mReadPiece = SIZE_MAX;
    bool mFailReads = false;
    int32_t mCount = 1;
};

inline std::string TestDataPath(const char* name)
{
    const char* folder = std::getenv("QM_TEST_DATA");
    return std::string(folder ? folder : ".") + "/" + name;
}

inline std::vector<uint8_t> ReadTestFile(const char* name)
{
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(TestDataPath(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
