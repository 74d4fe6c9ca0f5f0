#pragma once
// Unpacking a downloaded patch archive into a folder: ZIP archives over minizip, 7z
// archives (LZMA, LZMA2, BCJ, BCJ2, solid blocks) over libarchive. Every entry name passes
// ArchiveDestination: an archive with a refused name, a link or any entry that is not a
// file or a folder is refused as a whole before anything is written. An archive whose
// entry count, or whose declared unpacked size, is above the limits (or above the free
// space of the destination's file system) is refused before anything is written too; one
// whose real bytes pass the size limit stops there. Existing files are replaced. Progress
// goes out as a fraction from 0 to 1; the result is only success or failure (the caller
// keeps the message). A failure removes every file and folder the unpack made (a file it
// replaced is gone with it).

#include <cstdint>

// The fraction done, from 0 to 1.
using PatchProgress = void (*)(float fraction);

// What one archive may unpack to.
struct ArchiveLimits
{
    uint64_t maxTotalBytes = uint64_t(16) << 30;
    uint64_t maxEntries = 1000000;
};

// Every entry unpacked and written, and (ZIP) every entry's CRC-32 right.
bool ExtractArchiveZip(const char16_t* archive, const char16_t* destination, PatchProgress progress,
                       const ArchiveLimits& limits = ArchiveLimits{});
// Every entry unpacked and written.
bool ExtractArchive7z(const char16_t* archive, const char16_t* destination, PatchProgress progress,
                      const ArchiveLimits& limits = ArchiveLimits{});
