#pragma once
// The fixed header of a package file, in its two variants. All numbers little-endian.
//
// "DBPF", 96 bytes at the package start (offsets below count from there):
//   0 "DBPF"  4 major (3; read: <= 3)  8 minor  12 setting 1  16 setting 2  20 reserved
//   24 reserved A  28 reserved B  32 carried word  36 entry count  40 second copy of the
//   index offset (used when 64 holds 0)  44 index size  48..56 reserved  60 index minor (3)
//   64 index offset  68 its high word as a signed 64-bit value  72..95 zero.
// "DBBF", 120 bytes at file offset 0:
//   0 "DBBF"  4 major (2; read: <= 2)  8 minor  12 setting 1  16 setting 2  20 reserved
//   24 reserved A  28 reserved B  32 carried word  36 entry count  40 index size
//   44, 48 reserved  52 index minor (3)  56 index offset (u64)  64..119 zero.
//
// A DBPF package may sit inside a larger file (behind a program, say). Such a package is
// preceded by kEmbeddedStartMarker; the package starts right behind it. A file without the
// marker whose first four bytes are kEmbeddedFileSignature ("\x7F" "ELF", a program file)
// is taken to start at 0.

#include <cstdint>

namespace Zo::IO {
class IStream;
}

constexpr uint32_t kPackageHeaderSize = 96;
constexpr uint32_t kBigPackageHeaderSize = 120;
constexpr uint32_t kPackageMagic = 0x46504244u;    // "DBPF"
constexpr uint32_t kBigPackageMagic = 0x46424244u; // "DBBF"
constexpr uint32_t kPackageBusyMagic = 0x59535542u; // "BUSY"
constexpr uint32_t kPackageMajorVersion = 3;
constexpr uint32_t kBigPackageMajorVersion = 2;
constexpr uint32_t kPackageIndexMinorVersion = 3;
// Entry counts must stay below this.
constexpr uint32_t kPackageEntryCountLimit = 0x7FFFFFF;
// A DBPF package ends at or below 2^31 bytes from its start.
constexpr uint64_t kPackageSizeLimit = uint64_t(1) << 31;

constexpr uint32_t kEmbeddedStartMarkerSize = 16;
constexpr uint32_t kEmbeddedFileSignature = 0x464C457Fu;
// The marker's bytes; kept in the program with the first byte inverted (see
// EmbeddedStartMarker) so that a program file never carries the marker by accident.
extern const uint8_t kEmbeddedStartMarkerStored[kEmbeddedStartMarkerSize];
// The restored marker: 0x89 "QMPACKAGE-START".
void EmbeddedStartMarker(uint8_t (&marker)[kEmbeddedStartMarkerSize]);

// The header as the package keeps it in memory. mSecondIndexOffset and mIndexOffsetHigh
// are the DBPF words 40 and 68 as read (validation looks at them); mIndexOffset is the
// offset in use.
struct PackageHeader
{
    uint32_t mMagic = 0;
    uint32_t mMajorVersion = 0;
    uint32_t mMinorVersion = 0;
    uint32_t mSetting1 = 0;
    uint32_t mSetting2 = 0;
    uint32_t mReservedA = 0;
    uint32_t mReservedB = 0;
    uint32_t mCarried = 0;
    uint32_t mEntryCount = 0;
    uint32_t mIndexSize = 0;
    uint32_t mIndexMinorVersion = 0;
    uint32_t mSecondIndexOffset = 0;
    uint32_t mIndexOffsetHigh = 0;
    uint64_t mIndexOffset = 0;
};

// Header bytes from the record (magic, versions and the index minor version as written by
// this program); writes kPackageHeaderSize or kBigPackageHeaderSize bytes.
void EncodePackageHeader(const PackageHeader& header, bool big, uint8_t* bytes);
void DecodePackageHeader(const uint8_t* bytes, bool big, PackageHeader& header);
// The read rules of the variant against the size of the whole file (64-bit arithmetic).
bool ValidatePackageHeader(const PackageHeader& header, bool big, uint64_t fileSize);

// Searches the stream (read from its start) for the embedded-start marker in 512-byte
// windows that overlap by 15 bytes. Returns the offset behind the marker, 0 for a file
// without one that begins with kEmbeddedFileSignature, or -1 when nothing is found.
int64_t FindEmbeddedPackageStart(Zo::IO::IStream* stream);
