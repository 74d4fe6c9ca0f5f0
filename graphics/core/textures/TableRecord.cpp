/*
 * Reads a table record from a stream, checking the marker and header before any record is stored;
 * two records take 24 + 2 * 272 = 568 bytes.
 */
#include "graphics/core/textures/TableRecord.h"

#include "Core/AxlKernel/io/EndianStream.h"

namespace {
constexpr uint32_t kLittleMarker = 0xEEFFEEFFu;
constexpr uint32_t kBigMarker = 0xFFEEFFEEu;
constexpr uint32_t kVersion = 2;
constexpr int32_t kMaxKind = 4;
constexpr uint32_t kSizeWord = 16;
} // namespace

bool cTableRecord::Read(Zo::IO::IStream* stream)
{
    // Cleared first, so every failure returns with a count of 0 and mLoaded 0.
    mCount = 0;
    mScale = 0.0f;
    mLoaded = 0;
    uint32_t marker = 0;
    if (!stream || !Zo::IO::ReadUint32(stream, marker, Zo::IO::kEndianBig))
        return false;
    int32_t endian;
    if (marker == kLittleMarker)
        endian = Zo::IO::kEndianLittle;
    else if (marker == kBigMarker)
        endian = Zo::IO::kEndianBig;
    else
        return false;
    uint32_t words[5];
    if (!Zo::IO::ReadUint32Array(stream, words, 5, endian))
        return false;
    const uint32_t version = words[0], count = words[2], size = words[3];
    const int32_t kind = int32_t(words[1]);
    // Kind and count are compared as signed numbers: a count of 61 fails, while 0xFFFFFFFF is -1
    // and passes.
    if (version != kVersion || kind > kMaxKind || int32_t(count) > int32_t(kMaxRecords) || size != kSizeWord)
        return false;
    // Compared as signed, as stored: a negative count reads no records.
    const uint32_t records = int32_t(count) < 0 ? 0 : count;
    for (uint32_t i = 0; i < records; ++i)
        if (!Zo::IO::ReadUint32Array(stream, mRecords[i].data(), kRecordWords, endian)) {
            mRecords = {};
            return false;
        }
    // Set only after every record has been read, so a stream that ends early never shows a partial
    // count.
    mCount = records;
    mScale = 4.0f;
    mLoaded = 1;
    return true;
}
