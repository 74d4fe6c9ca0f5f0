#pragma once
// Applying a downloaded patch: unpacking its archive, listing the files of a patch folder,
// copying each to its place, and merging ".package" files into the installed package of
// the same name (their records are written into it and the keys of their purge record,
// key {0, 0x07B53899, 0}: u32 count N then N keys of instance, type, group, all LE, are
// deleted from it).
//
// A merge never changes the installed package in place: it works on a copy beside it that
// is renamed over it only when every step succeeded, so a failed or interrupted patch
// leaves the installation as it was. Every failure stores one message as the last patch
// error (GetLastPatchError); each new failure replaces it.

#include "app/resources/patch/PatchArchive.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>
#include <vector>

class IDatabase;

constexpr uint32_t kPurgeRecordType = 0x07B53899u;

struct PatchFileEntry
{
    uint64_t mSize = 0;
    std::u16string mSource;
    std::u16string mDestination;
};

struct PatchFileList
{
    std::vector<PatchFileEntry> mEntries;
    uint64_t mTotalSize = 0;
};

// The message of the last failure ("" before any).
std::string GetLastPatchError();

// Copies one record from source to destination (compressed there as the package decides).
bool CopyPatchRecord(const Zo::ResourceKey& key, IDatabase* source, IDatabase* destination);
// Merges the patch package into the destination package (a copy when it does not exist);
// progress goes out as base + scale * fraction.
bool ApplyPackagePatch(const char16_t* patch, const char16_t* destination, PatchProgress progress, float base,
                       float scale);
// ".package" files are merged, other files copied (replacing the destination).
bool CopyPatchFile(const char16_t* source, const char16_t* destination, PatchProgress progress, float base,
                   float scale);
// Lists every file below source (except "ready" markers) with its place below destination,
// creating the destination folders.
bool CollectPatchFiles(const char16_t* source, const char16_t* destination, PatchFileList& list);
// Unpacks a ".zip", ".7z" or ".gz" archive into the destination folder and marks the
// complete unpack with the file "ready". A ".gz" archive becomes one file named as the
// archive less ".gz" inside the folder.
bool DecompressPatchArchive(const char16_t* archive, const char16_t* destination, PatchProgress progress);
// Inflates a gzip file into the destination file; the trailer's CRC and size are checked,
// and a failure removes the incomplete destination.
bool DecompressGzipFile(const char16_t* source, const char16_t* destination, PatchProgress progress);
bool CreateReadyFile(const char16_t* folder);
// Copies the files of source matching pattern (without regard to case) into destination.
bool CopyFolderFiles(const char16_t* source, const char16_t* destination, const char16_t* pattern);
// CopyFolderFiles with "*.exe", then "*.dll".
bool InstallProgramFiles(const char16_t* source, const char16_t* destination);
