/*
 * Converts the fixed header of both package variants between bytes and a PackageHeader, checks a
 * decoded header, and finds where a package starts inside a larger file. Reading takes two steps,
 * decode and then validate: decoding refuses nothing and keeps the raw words that validation
 * compares. The big flag selects the layout and has to be the same in both steps.
 */
#include "app/resources/package/PackageHeader.h"

#include "Core/AxlKernel/io/IStream.h"

#include <cstring>

namespace {

// Builds the number byte by byte, so neither host byte order nor alignment matters. The casts
// precede the shifts because a byte promoted to int could overflow when moved up by 24.
uint32_t Get32(const uint8_t* bytes, uint32_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// Stores the low byte first: 0x46504244 becomes 44 42 50 46, the text DBPF.
void Put32(uint8_t* bytes, uint32_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

constexpr uint32_t kWindowSize = 512;

} // namespace

const uint8_t kEmbeddedStartMarkerStored[kEmbeddedStartMarkerSize] = {
    0x76, 'Q', 'M', 'P', 'A', 'C', 'K', 'A', 'G', 'E', '-', 'S', 'T', 'A', 'R', 'T'};

void EmbeddedStartMarker(uint8_t (&marker)[kEmbeddedStartMarkerSize])
{
    std::memcpy(marker, kEmbeddedStartMarkerStored, kEmbeddedStartMarkerSize);
    marker[0] = uint8_t(~marker[0]);
}

void EncodePackageHeader(const PackageHeader& header, bool big, uint8_t* bytes)
{
    // Every word not set below stays 0, among them the minor version at 8; mMinorVersion is not
    // written.
    std::memset(bytes, 0, big ? kBigPackageHeaderSize : kPackageHeaderSize);
    Put32(bytes, 0, big ? kBigPackageMagic : kPackageMagic);
    Put32(bytes, 4, big ? kBigPackageMajorVersion : kPackageMajorVersion);
    Put32(bytes, 12, header.mSetting1);
    Put32(bytes, 16, header.mSetting2);
    Put32(bytes, 24, header.mReservedA);
    Put32(bytes, 28, header.mReservedB);
    Put32(bytes, 32, header.mCarried);
    Put32(bytes, 36, header.mEntryCount);
    if (big)
    {
        Put32(bytes, 40, header.mIndexSize);
        Put32(bytes, 52, kPackageIndexMinorVersion);
        Put32(bytes, 56, uint32_t(header.mIndexOffset));
        Put32(bytes, 60, uint32_t(header.mIndexOffset >> 32));
        return;
    }
    // From 2^31 up the high word is written as a sign extension: offset 0x80000010 puts 0x80000010
    // at 40 and 64 and 0xFFFFFFFF at 68. Below that, 40 and 68 hold 0.
    const bool high = header.mIndexOffset >= kPackageSizeLimit;
    Put32(bytes, 40, high ? uint32_t(header.mIndexOffset) : 0);
    Put32(bytes, 44, header.mIndexSize);
    Put32(bytes, 60, kPackageIndexMinorVersion);
    Put32(bytes, 64, uint32_t(header.mIndexOffset));
    Put32(bytes, 68, high ? 0xFFFFFFFFu : 0);
}

void DecodePackageHeader(const uint8_t* bytes, bool big, PackageHeader& header)
{
    header = PackageHeader{};
    header.mMagic = Get32(bytes, 0);
    header.mMajorVersion = Get32(bytes, 4);
    header.mMinorVersion = Get32(bytes, 8);
    header.mSetting1 = Get32(bytes, 12);
    header.mSetting2 = Get32(bytes, 16);
    header.mReservedA = Get32(bytes, 24);
    header.mReservedB = Get32(bytes, 28);
    header.mCarried = Get32(bytes, 32);
    header.mEntryCount = Get32(bytes, 36);
    if (big)
    {
        header.mIndexSize = Get32(bytes, 40);
        header.mIndexMinorVersion = Get32(bytes, 52);
        header.mIndexOffset = uint64_t(Get32(bytes, 56)) | uint64_t(Get32(bytes, 60)) << 32;
        return;
    }
    header.mSecondIndexOffset = Get32(bytes, 40);
    header.mIndexSize = Get32(bytes, 44);
    header.mIndexMinorVersion = Get32(bytes, 60);
    const uint32_t low = Get32(bytes, 64);
    header.mIndexOffsetHigh = Get32(bytes, 68);
    // Offset 64 with its high word as one signed 64-bit value; offset 40 when 64 is 0.
    header.mIndexOffset = low != 0 ? (uint64_t(header.mIndexOffsetHigh) << 32 | low) : header.mSecondIndexOffset;
}

bool ValidatePackageHeader(const PackageHeader& header, bool big, uint64_t fileSize)
{
    if (header.mMagic != (big ? kBigPackageMagic : kPackageMagic))
        return false;
    if (header.mMajorVersion > (big ? kBigPackageMajorVersion : kPackageMajorVersion))
        return false;
    if (header.mEntryCount >= kPackageEntryCountLimit || header.mIndexMinorVersion == 0)
        return false;
    // The offset in use, whichever word it came from, must lie inside the file with its
    // whole index; the sum cannot wrap in 64 bits.
    if (header.mIndexOffset >= fileSize || header.mIndexOffset + header.mIndexSize > fileSize)
        return false;
    if (big)
        return true;
    if (header.mIndexOffset >= kPackageSizeLimit)
        return false;
    const uint32_t low = uint32_t(header.mIndexOffset);
    // Two filled-in copies must agree: 0x1000 at 40 with 0x2000 at 64 is refused. With 0 at 64,
    // decoding has already taken 0x1000 from 40, so low matches and only a nonzero high word
    // fails.
    if (header.mSecondIndexOffset != 0 && (header.mIndexOffsetHigh != 0 || low != 0))
    {
        if (header.mSecondIndexOffset != low || header.mIndexOffsetHigh != 0)
            return false;
    }
    return true;
}

int64_t FindEmbeddedPackageStart(Zo::IO::IStream* stream)
{
    if (!stream || !stream->SetPosition(0, Zo::IO::kPositionTypeBegin))
        return -1;
    uint8_t marker[kEmbeddedStartMarkerSize];
    EmbeddedStartMarker(marker);
    constexpr uint32_t kCarry = kEmbeddedStartMarkerSize - 1;
    uint8_t window[kWindowSize];
    uint8_t first[4] = {};
    uint32_t firstBytes = 0;
    uint32_t carried = 0;    // bytes kept from the previous window
    int64_t windowStart = 0; // file offset of window[0]
    for (;;)
    {
        // A read may deliver less than asked for; an error ends the search just as the end of the
        // stream does.
        const uint32_t got = stream->Read(window + carried, kWindowSize - carried);
        if (got == Zo::IO::kSizeTypeError || got == 0)
            break;
        if (firstBytes < 4)
        {
            const uint32_t take = got < 4 - firstBytes ? got : 4 - firstBytes;
            std::memcpy(first + firstBytes, window + carried, take);
            firstBytes += take;
        }
        const uint32_t valid = carried + got;
        for (uint32_t at = 0; at + kEmbeddedStartMarkerSize <= valid; ++at)
            if (std::memcmp(window + at, marker, kEmbeddedStartMarkerSize) == 0)
                return windowStart + at + kEmbeddedStartMarkerSize;
        // Too few bytes for a full carry: all are kept, and windowStart stays because window[0]
        // has not moved.
        if (valid < kCarry)
        {
            carried = valid;
            continue;
        }
        // The last 15 bytes may begin a marker that the next read completes. After a full first
        // window windowStart is 497, so a marker at 500 is found at 3 and gives 497 + 3 + 16 =
        // 516. The two ranges can overlap, hence memmove.
        std::memmove(window, window + valid - kCarry, kCarry);
        windowStart += valid - kCarry;
        carried = kCarry;
    }
    // Reached only when no marker was found, so a marker takes precedence over the signature.
    if (firstBytes == 4 && Get32(first, 0) == kEmbeddedFileSignature)
        return 0;
    return -1;
}
