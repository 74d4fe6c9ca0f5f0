/*
 * Checks two things: the package header's encoding, decoding and validation, and the search for a
 * package embedded in a larger file. The header tests pass false for the DBPF layout and true for
 * the DBBF one, and probe limits by moving one field or the file size by a single step. The search
 * tests plant the start marker in strings held in memory and compare the offset reported. No state
 * is shared between tests, so they can run in any order.
 */
#include "app/resources/package/PackageHeader.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The index covers bytes 200 to 235, so 236 is the smallest file size this header is valid for.
// Changing the offset or size here shifts the limits the cases below rely on.
PackageHeader ValidDbpf()
{
    PackageHeader header;
    header.mMagic = kPackageMagic;
    header.mMajorVersion = 3;
    header.mIndexMinorVersion = 3;
    header.mEntryCount = 1;
    header.mIndexOffset = 200;
    header.mIndexSize = 36;
    return header;
}

} // namespace

TEST(PackageHeaderTest, EmptyHeadersAreTheWrittenBytes)
{
    uint8_t bytes[kBigPackageHeaderSize];
    EncodePackageHeader(PackageHeader{}, false, bytes);
    // Bytes not listed are zero-initialised, so the comparison also requires every other byte of
    // the encoded header to be zero.
    uint8_t expected[kPackageHeaderSize] = {'D', 'B', 'P', 'F', 3};
    expected[60] = 3;
    EXPECT_EQ(std::memcmp(bytes, expected, kPackageHeaderSize), 0);

    EncodePackageHeader(PackageHeader{}, true, bytes);
    uint8_t expectedBig[kBigPackageHeaderSize] = {'D', 'B', 'B', 'F', 2};
    expectedBig[52] = 3;
    EXPECT_EQ(std::memcmp(bytes, expectedBig, kBigPackageHeaderSize), 0);
}

TEST(PackageHeaderTest, IndexOffsetAtOrAboveTwoGiBIsWrittenWithItsSecondCopyAndHighWord)
{
    PackageHeader header;
    header.mIndexOffset = 0x80000010u;
    uint8_t bytes[kPackageHeaderSize];
    EncodePackageHeader(header, false, bytes);
    PackageHeader read;
    DecodePackageHeader(bytes, false, read);
    EXPECT_EQ(read.mSecondIndexOffset, 0x80000010u);
    // 0x80000010 has its top bit set, so sign extension to 64 bits gives 0xFFFFFFFF80000010, and
    // its upper half is the high word.
    EXPECT_EQ(read.mIndexOffsetHigh, 0xFFFFFFFFu);
    // Read back as a signed 64-bit value, the offset lies beyond any file: refused.
    EXPECT_FALSE(ValidatePackageHeader(read, false, uint64_t(1) << 33));
}

TEST(PackageHeaderTest, DbpfValidationRules)
{
    struct Case
    {
        const char* name;
        void (*change)(PackageHeader&);
        uint64_t fileSize;
        bool valid;
    };
    // Each refused case should break one rule only. A size of 0xFFFFFFF0 plus offset 200 wraps to
    // 184 in 32 bits, which would pass as inside the 236 bytes. The 2 GiB offset gets a 4 GiB
    // file, so the file's length cannot be what refuses it.
    const Case cases[] = {
        {"valid", [](PackageHeader&) {}, 236, true},
        {"index reaching the end", [](PackageHeader&) {}, 236, true},
        {"index past the end", [](PackageHeader&) {}, 235, false},
        {"magic", [](PackageHeader& h) { h.mMagic = kBigPackageMagic; }, 236, false},
        {"major 4", [](PackageHeader& h) { h.mMajorVersion = 4; }, 236, false},
        {"major 0", [](PackageHeader& h) { h.mMajorVersion = 0; }, 236, true},
        {"count below the limit", [](PackageHeader& h) { h.mEntryCount = 0x7FFFFFE; }, 236, true},
        {"count at the limit", [](PackageHeader& h) { h.mEntryCount = 0x7FFFFFF; }, 236, false},
        {"index minor 0", [](PackageHeader& h) { h.mIndexMinorVersion = 0; }, 236, false},
        {"second copy equal", [](PackageHeader& h) { h.mSecondIndexOffset = 200; }, 236, true},
        {"second copy differs", [](PackageHeader& h) { h.mSecondIndexOffset = 204; }, 236, false},
        {"high word set", [](PackageHeader& h) { h.mSecondIndexOffset = 200; h.mIndexOffsetHigh = 1; }, 236, false},
        {"size wraps in 32 bits", [](PackageHeader& h) { h.mIndexSize = 0xFFFFFFF0u; }, 236, false},
        {"offset at 2 GiB", [](PackageHeader& h) { h.mIndexOffset = 0x80000000u; h.mIndexSize = 8; }, uint64_t(1) << 32, false},
        {"empty package", [](PackageHeader& h) { h.mEntryCount = 0; h.mIndexOffset = 0; h.mIndexSize = 0; }, 96, true},
    };
    for (const Case& c : cases)
    {
        // A fresh header for each case keeps one change from leaking into the next.
        PackageHeader header = ValidDbpf();
        c.change(header);
        EXPECT_EQ(ValidatePackageHeader(header, false, c.fileSize), c.valid) << c.name;
    }
}

TEST(PackageHeaderTest, OffsetFortyIsUsedWhenOffsetSixtyFourIsZero)
{
    uint8_t bytes[kPackageHeaderSize] = {'D', 'B', 'P', 'F', 3};
    bytes[60] = 3;
    // The bytes are little-endian, 0x20 then 0x01. With a size of 8 the index ends at 0x128, the
    // smallest file size accepted below.
    bytes[40] = 0x20; // 0x120
    bytes[41] = 0x01;
    bytes[44] = 8;
    PackageHeader header;
    DecodePackageHeader(bytes, false, header);
    EXPECT_EQ(header.mIndexOffset, 0x120u);
    EXPECT_TRUE(ValidatePackageHeader(header, false, 0x128));
    // The offset it came from is checked as well.
    EXPECT_FALSE(ValidatePackageHeader(header, false, 0x127));
}

TEST(PackageHeaderTest, DbbfValidationUsesSixtyFourBitArithmetic)
{
    PackageHeader header;
    header.mMagic = kBigPackageMagic;
    header.mMajorVersion = 2;
    header.mIndexMinorVersion = 3;
    header.mEntryCount = 1;
    // 5 GiB does not fit in 32 bits; cut down it would be 1 GiB, and the file one byte too short
    // would be accepted.
    header.mIndexOffset = uint64_t(5) << 30;
    header.mIndexSize = 100;
    EXPECT_TRUE(ValidatePackageHeader(header, true, (uint64_t(5) << 30) + 100));
    EXPECT_FALSE(ValidatePackageHeader(header, true, (uint64_t(5) << 30) + 99));
    // Major version 3 is valid for DBPF but not here, so the limit depends on the layout.
    header.mMajorVersion = 3;
    EXPECT_FALSE(ValidatePackageHeader(header, true, uint64_t(1) << 40));
}

namespace {

int64_t SearchIn(const std::string& file)
{
    Zo::IO::MemoryStream stream(const_cast<char*>(file.data()), uint32_t(file.size()), false);
    return FindEmbeddedPackageStart(&stream);
}

std::string Marker()
{
    uint8_t marker[kEmbeddedStartMarkerSize];
    EmbeddedStartMarker(marker);
    return std::string(reinterpret_cast<const char*>(marker), kEmbeddedStartMarkerSize);
}

} // namespace

TEST(PackageHeaderTest, MarkerIsTheDocumentedBytes)
{
    EXPECT_EQ(Marker(), "\x89QMPACKAGE-START");
    EXPECT_NE(kEmbeddedStartMarkerStored[0], 0x89);
}

TEST(PackageHeaderTest, EmbeddedStartIsFoundInAndAcrossWindows)
{
    // Reads bring 512 bytes, then 497 new bytes behind the last 15 of the window.
    struct Case
    {
        size_t markerAt;
        size_t fileSize;
        // Offset of the first byte after the 16-byte marker, or -1 when no whole marker is found.
        int64_t start;
    };
    const Case cases[] = {
        {0, 100, 16},
        {100, 2000, 116},
        {496, 2000, 512},  // ends at the last byte of the first window
        {500, 2000, 516},  // straddles the first two reads
        {1000, 1100, 1016},
        {1003, 2000, 1019}, // straddles the second and third reads (window 2 ends at 1009)
        {1990, 2006, 2006}, // ends at the end of the file
        {1991, 2006, -1},   // cut off by the end of the file
    };
    for (const Case& c : cases)
    {
        std::string file(c.fileSize, 'x');
        const std::string marker = Marker();
        // In the last case only 15 bytes remain after offset 1991, so the marker is written
        // without its final byte and the file keeps its size.
        const size_t fit = std::min(marker.size(), c.fileSize - c.markerAt);
        file.replace(c.markerAt, fit, marker.substr(0, fit));
        EXPECT_EQ(SearchIn(file), c.start) << c.markerAt;
    }
}

TEST(PackageHeaderTest, SignatureWithoutMarkerMeansStartZero)
{
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7F escape.
    EXPECT_EQ(SearchIn(std::string("\x7F" "ELF") + std::string(600, 'a')), 0);
    EXPECT_EQ(SearchIn(std::string(600, 'a')), -1);
    EXPECT_EQ(SearchIn(std::string()), -1);
}
