/*
 * Unpacks a 7z archive with libarchive in two passes, each with its own reader because a reader
 * only moves forward. The first pass checks names, types, entry count and declared sizes without
 * writing. The second writes through ArchiveDestination and counts the real bytes against the same
 * bound. A failure in the second pass discards what was unpacked, so the caller gets the whole
 * archive or false.
 */
#include "app/resources/patch/ArchiveDestination.h"
#include "app/resources/patch/ArchivePaths.h"
#include "app/resources/patch/PatchArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kBlockSize = 64 * 1024;

struct ArchiveCloser
{
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveCloser>;

// Only the 7z format is enabled, so a file of another format fails to open. On each failure the
// unique_ptr frees the reader.
ArchiveReader Open7z(const std::string& path)
{
    ArchiveReader reader(archive_read_new());
    if (!reader || archive_read_support_format_7zip(reader.get()) != ARCHIVE_OK ||
        archive_read_open_filename(reader.get(), path.c_str(), kBlockSize) != ARCHIVE_OK)
        return nullptr;
    return reader;
}

// Falls back to the unconverted name when there is no UTF-8 form; the result can still be null,
// which both passes check.
const char* EntryName(archive_entry* entry)
{
    const char* name = archive_entry_pathname_utf8(entry);
    return name != nullptr ? name : archive_entry_pathname(entry);
}

// Files and folders only: links, hard links and devices are refused.
bool IsPlainEntry(archive_entry* entry)
{
    const auto type = archive_entry_filetype(entry);
    // The link fields are tested as well as the type, since a hard link can carry the type of a
    // regular file.
    return archive_entry_hardlink(entry) == nullptr && archive_entry_symlink(entry) == nullptr &&
           (type == AE_IFREG || type == AE_IFDIR);
}

} // namespace

bool ExtractArchive7z(const char16_t* archive, const char16_t* destination, PatchProgress progress,
                      const ArchiveLimits& limits)
{
    std::string archivePath, destinationPath;
    if (!ArchivePaths(archive, destination, archivePath, destinationPath))
        return false;
    ArchiveDestination output(destinationPath);
    if (!output.IsOpen())
        return false;
    const uint64_t bound = output.WriteBound(limits.maxTotalBytes);

    // First pass over the headers: the total size, and every entry checked before anything
    // is written.
    uint64_t total = 0;
    uint64_t entries = 0;
    {
        ArchiveReader reader = Open7z(archivePath);
        if (!reader)
            return false;
        std::vector<std::string> parts;
        archive_entry* entry = nullptr;
        int status;
        while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
            const char* name = EntryName(entry);
            // The null test has to come before the split. The count is raised before it is
            // compared, so with maxEntries 3 the fourth entry is refused.
            if (name == nullptr || !ArchiveDestination::SplitEntryName(name, parts) || !IsPlainEntry(entry) ||
                ++entries > limits.maxEntries)
                return false;
            // An entry without a declared size adds nothing here; its bytes are caught by the
            // running count in the second pass.
            if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
                const uint64_t size = uint64_t(archive_entry_size(entry));
                // total never exceeds bound, so the subtraction cannot wrap, whereas a sum could.
                // With bound 100 and total 70, a size of 40 is refused because only 30 remain.
                if (size > bound - total)
                    return false;
                total += size;
            }
        }
        // Any status but the end of the archive, warnings included, refuses it.
        if (status != ARCHIVE_EOF)
            return false;
    }

    ArchiveReader reader = Open7z(archivePath);
    if (!reader)
        return false;
    const auto fail = [&output] {
        output.Discard();
        return false;
    };
    auto buffer = std::make_unique<uint8_t[]>(kBlockSize);
    bool result = true;
    uint64_t done = 0;
    // Starts at -1 so that 0 percent is reported too.
    int32_t percent = -1;
    archive_entry* entry = nullptr;
    int status;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        const char* name = EntryName(entry);
        if (name == nullptr || !IsPlainEntry(entry))
            return fail();
        if (archive_entry_filetype(entry) == AE_IFDIR) {
            // A folder or file that cannot be made does not stop the loop, but result stays false
            // and everything is discarded at the end.
            if (!output.CreateFolder(name))
                result = false;
            continue;
        }
        const int file = output.CreateFile(name);
        bool written = file >= 0;
        for (;;) {
            const la_ssize_t got = archive_read_data(reader.get(), buffer.get(), kBlockSize);
            done += got > 0 ? uint64_t(got) : 0;
            // Tested before the write, so bytes past the bound never reach the disk. The file is
            // closed first because Discard expects closed descriptors.
            if (got < 0 || done > bound) {
                // The archive's data is damaged, or bigger than it said: nothing further
                // can be trusted.
                if (file >= 0)
                    ArchiveDestination::CloseFile(file);
                return fail();
            }
            if (got == 0)
                break;
            if (written)
                written = ArchiveDestination::WriteAll(file, buffer.get(), size_t(got));
            if (progress != nullptr && total != 0) {
                // Whole percents limit the calls: 100 of 300 bytes gives 33 and reports 0.33, and
                // nothing more is sent until 34.
                const int32_t now = int32_t(done * 100 / total);
                if (now != percent) {
                    percent = now;
                    progress(float(now) * 0.01f);
                }
            }
        }
        // Closed even after a failed write; a failing close counts as a failed write.
        if (file >= 0 && !ArchiveDestination::CloseFile(file))
            written = false;
        if (!written)
            result = false;
    }
    if (status != ARCHIVE_EOF || !result)
        return fail();
    // With no declared bytes the loop reported nothing, so completion is reported once here.
    if (progress != nullptr && total == 0)
        progress(1.0f);
    return true;
}
