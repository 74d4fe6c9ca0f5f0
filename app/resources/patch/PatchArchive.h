#pragma once
// Unpacking a downloaded patch archive into a folder: ZIP archives over minizip, 7z
// archives (LZMA, LZMA2, BCJ, BCJ2, solid blocks) over libarchive. Every entry name passes
// ArchiveDestination: an archive with a refused name, a link or any entry that is not a
// file or a folder is refused as a whole before anything is written. Existing files are
// replaced. Progress goes out as a fraction from 0 to 1; the result is only success or
// failure (the caller keeps the message). Files written before a failure stay.

// The fraction done, from 0 to 1.
using PatchProgress = void (*)(float fraction);

// Every entry unpacked and written, and (ZIP) every entry's CRC-32 right.
bool ExtractArchiveZip(const char16_t* archive, const char16_t* destination, PatchProgress progress);
// Every entry unpacked and written; a file that cannot be written fails the result, the
// remaining entries are still unpacked.
bool ExtractArchive7z(const char16_t* archive, const char16_t* destination, PatchProgress progress);
