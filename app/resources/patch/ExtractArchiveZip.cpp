#include "app/resources/patch/ArchiveDestination.h"
#include "app/resources/patch/ArchivePaths.h"
#include "app/resources/patch/PatchArchive.h"

#include <unzip.h>

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kMaxEntryName = 512;
constexpr uint32_t kChunkSize = 8192;
constexpr int kHostUnix = 3;

struct ZipCloser
{
    void operator()(void* zip) const { unzClose(zip); }
};

// The current entry's information and name; false when the name is longer than the
// buffer (it would be cut) or unreadable.
bool EntryInfo(unzFile zip, unz_file_info64& info, std::string& name)
{
    char buffer[kMaxEntryName + 1];
    if (unzGetCurrentFileInfo64(zip, &info, buffer, sizeof(buffer), nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename > kMaxEntryName)
        return false;
    name.assign(buffer, info.size_filename);
    return true;
}

bool IsFolderEntry(const std::string& name)
{
    return name.back() == '/' || name.back() == '\\';
}

// Only files and folders are unpacked: an entry made on a Unix host whose mode says link
// (or anything else that is not a file or a folder) is refused. A mode without type bits
// (some writers store only the permissions) is a plain file.
bool IsPlainEntry(const unz_file_info64& info)
{
    if ((info.version >> 8) != kHostUnix)
        return true;
    const uint32_t type = uint32_t(info.external_fa >> 16) & S_IFMT;
    return type == 0 || type == S_IFREG || type == S_IFDIR;
}

} // namespace

bool ExtractArchiveZip(const char16_t* archive, const char16_t* destination, PatchProgress progress,
                       const ArchiveLimits& limits)
{
    std::string archivePath, destinationPath;
    if (!ArchivePaths(archive, destination, archivePath, destinationPath))
        return false;
    std::unique_ptr<void, ZipCloser> zip(unzOpen64(archivePath.c_str()));
    if (!zip)
        return false;
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK || global.number_entry > limits.maxEntries)
        return false;
    ArchiveDestination output(destinationPath);
    if (!output.IsOpen())
        return false;
    const uint64_t bound = output.WriteBound(limits.maxTotalBytes);

    // First pass: the total size, and every name checked before anything is written.
    uint64_t total = 0;
    uint64_t entries = 0;
    unz_file_info64 info;
    std::string name;
    std::vector<std::string> parts;
    for (int status = unzGoToFirstFile(zip.get()); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(zip.get())) {
        if (status != UNZ_OK || !EntryInfo(zip.get(), info, name) ||
            !ArchiveDestination::SplitEntryName(name, parts) || !IsPlainEntry(info) ||
            ++entries > limits.maxEntries || info.uncompressed_size > bound - total)
            return false;
        total += info.uncompressed_size;
    }

    uint64_t written = 0;
    const auto fail = [&output] {
        output.Discard();
        return false;
    };
    auto buffer = std::make_unique<uint8_t[]>(kChunkSize);
    for (int status = unzGoToFirstFile(zip.get()); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(zip.get())) {
        if (status != UNZ_OK || !EntryInfo(zip.get(), info, name))
            return fail();
        if (IsFolderEntry(name)) {
            if (!output.CreateFolder(name))
                return fail();
            continue;
        }
        if (unzOpenCurrentFile(zip.get()) != UNZ_OK)
            return fail();
        const int file = output.CreateFile(name);
        bool good = file >= 0;
        while (good) {
            const int got = unzReadCurrentFile(zip.get(), buffer.get(), kChunkSize);
            if (got <= 0) {
                good = got == 0;
                break;
            }
            // The bytes themselves are bounded too, whatever the entry declared.
            written += uint32_t(got);
            good = written <= bound && ArchiveDestination::WriteAll(file, buffer.get(), size_t(got));
            if (good && progress != nullptr && total != 0)
                progress(float(double(written) / double(total)));
        }
        if (file >= 0 && !ArchiveDestination::CloseFile(file))
            good = false;
        // The CRC-32 is compared when the entry was read to its end.
        if (unzCloseCurrentFile(zip.get()) != UNZ_OK)
            good = false;
        if (!good)
            return fail();
    }
    if (progress != nullptr && total == 0)
        progress(1.0f);
    return true;
}
