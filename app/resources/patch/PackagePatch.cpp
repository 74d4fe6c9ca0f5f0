/*
 * Turns a patch archive into changes to an installation. DecompressPatchArchive picks an unpacker
 * by extension and leaves its marker last, CollectPatchFiles pairs the files of a folder with
 * their targets, and CopyPatchFile sends packages to ApplyPackagePatch and copies the rest. A
 * merge moves whole records through memory into a working copy, then applies the purge list,
 * closes the copy and moves it into place. The functions report success as a bool, while the error
 * text sits in one string shared by all threads, so a caller should fetch it before starting other
 * patch work.
 */
#include "app/resources/patch/PackagePatch.h"

#include "app/resources/IDatabase.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "app/resources/patch/PatchArchive.h"
#include "app/resources/patch/ProgressCopy.h"
#include "app/resources/stream/StreamDecompressionZLib.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/io/DirectoryTree.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/text/TextUtil.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>

namespace {

// The arguments come in the order instance, type, group, the same order as the three words of a
// purge entry. KeyText prints type first, so the two must not be mixed up.
Zo::ResourceKey MakeKey(uint32_t instance, uint32_t type, uint32_t group)
{
    Zo::ResourceKey key;
    key.mInstance = instance;
    key.mType = type;
    key.mGroup = group;
    return key;
}

// Orders keys by type, then group, then instance. All three fields take part, so a set treats two
// keys as equal only when none of them differs.
struct KeyOrder
{
    bool operator()(const Zo::ResourceKey& a, const Zo::ResourceKey& b) const
    {
        if (a.mType != b.mType)
            return a.mType < b.mType;
        if (a.mGroup != b.mGroup)
            return a.mGroup < b.mGroup;
        return a.mInstance < b.mInstance;
    }
};
using KeySet = std::set<Zo::ResourceKey, KeyOrder>;

// Guards gLastError. GetLastPatchError returns a copy made under the lock, so its text stays valid
// when another thread fails later.
std::mutex gErrorMutex;
std::string gLastError;

// Serves the messages only. When the path cannot be converted, each unit outside ASCII becomes
// '?', so a failure can still be described.
std::string Narrow(const std::u16string& text)
{
    std::string out;
    if (!Zo::IO::PathToNative(text.c_str(), out)) {
        out.clear();
        for (char16_t c : text)
            out += c < 0x80 ? char(c) : '?';
    }
    return out;
}

// Stores a message; %s arguments are UTF-8 (paths converted by the caller).
void Fail(const char* format, ...)
{
    // Text beyond 2047 bytes is cut by vsnprintf. The formatting happens before the lock is taken,
    // so other threads wait only for the assignment.
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(gErrorMutex);
    gLastError = text;
}

std::string KeyText(const Zo::ResourceKey& key)
{
    // Three groups of eight hex digits, two colons and the terminator take 27 bytes.
    char text[32];
    std::snprintf(text, sizeof(text), "%08x:%08x:%08x", key.mType, key.mGroup, key.mInstance);
    return text;
}

void Report(PatchProgress progress, float base, float scale, float fraction)
{
    // The fraction is held within 0 and 1, so a step cannot report outside its own share: base
    // 0.5, scale 0.25 and fraction 0.5 give 0.625.
    if (progress != nullptr)
        progress(base + scale * std::min(1.0f, std::max(0.0f, fraction)));
}

// The extension with its dot ("" without one), from the last part of the path.
std::u16string Extension(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    const size_t dot = path.find_last_of(u'.');
    // A dot before the last slash belongs to a folder, so "v1.2/data" has no extension, while
    // "data.tar.gz" gives ".gz".
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

// Only the letters A to Z of text are lowered, so the ascii argument must be given in lower case.
// The lengths must agree too: ".ZIP" matches ".zip", but ".zipx" does not.
bool SameText(const std::u16string& text, const char* ascii)
{
    size_t i = 0;
    for (; ascii[i] != 0; ++i) {
        if (i >= text.size())
            return false;
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != char16_t(ascii[i]))
            return false;
    }
    return i == text.size();
}

std::u16string Join(const std::u16string& folder, const std::u16string& name)
{
    // An empty folder gives the bare name; adding a slash there would turn a relative path into
    // one from the root.
    if (folder.empty() || folder.back() == u'/' || folder.back() == u'\\')
        return folder + name;
    return folder + u"/" + name;
}

// The entries of a folder (found without regard to case) in name order; none when it
// cannot be read.
std::vector<std::filesystem::directory_entry> SortedEntries(const char16_t* folder)
{
    std::string path;
    Zo::IO::CaseInsensitivePath::Resolve(folder, path);
    std::error_code error;
    std::vector<std::filesystem::directory_entry> items;
    for (const auto& item : std::filesystem::directory_iterator(path, error))
        items.push_back(item);
    // directory_iterator promises no order, so the sort is what makes files be listed and copied
    // in the same sequence on each run.
    std::sort(items.begin(), items.end());
    return items;
}

// A package object over path, opened; null on failure.
DatabasePackedFile* OpenPackage(const std::u16string& path, int32_t access)
{
    // The reference taken here passes to the caller, who gives it back through ClosePackage or
    // Release. On failure it is released before null is returned.
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    if (!package->SetPath(path.c_str()) ||
        !package->Open(access, access == Zo::IO::kAccessFlagRead ? Zo::IO::kDispositionOpenExisting
                                                                  : Zo::IO::kDispositionOpenAlways)) {
        package->Release();
        return nullptr;
    }
    return package;
}

// Accepts null, and drops the result of Close. Where that result matters, as for the working copy
// of a merge, the caller closes the package itself.
void ClosePackage(DatabasePackedFile* package, bool flush = false)
{
    if (package != nullptr) {
        package->Close(flush);
        package->Release();
    }
}

// The whole content of a record; false when it cannot be opened or read.
bool ReadWholeRecord(IDatabase* source, const Zo::ResourceKey& key, std::vector<uint8_t>& data, bool& opened)
{
    IDatabaseRecord* record = nullptr;
    // The open counts only when it yields both a record and its stream. The opened flag lets the
    // caller tell a record that could not be opened from one that could not be read.
    opened = source->OpenRecord(key, &record, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true, nullptr) &&
             record != nullptr && record->GetStream() != nullptr;
    if (!opened) {
        if (record != nullptr) {
            record->Close();
            record->Release();
        }
        return false;
    }
    Zo::IO::IStream* stream = record->GetStream();
    const uint32_t size = stream->GetSize();
    bool good = size != Zo::IO::kSizeTypeError;
    if (good) {
        data.resize(size);
        uint32_t done = 0;
        // A read may bring less than was asked for, so 1000 bytes can arrive as 600 and then 400.
        // A read of 0 before the full size is a failure; without that test the loop would never
        // end. An empty record skips the loop and succeeds.
        while (good && done < size) {
            const uint32_t got = stream->Read(data.data() + done, size - done);
            good = got != 0 && got != Zo::IO::kSizeTypeError;
            if (good)
                done += got;
        }
    }
    record->Close();
    record->Release();
    return good;
}

// A copy of the file; with a progress callback, the bytes copied are reported as it goes.
bool CopyWithProgress(const std::u16string& source, const std::u16string& destination, PatchProgress progress,
                      float base, float scale)
{
    if (progress == nullptr)
        return Zo::IO::FileCopy(source.c_str(), destination.c_str(), true);
    return CopyFileWithProgress(source.c_str(), destination.c_str(), progress, base, scale);
}

// The purge keys of the patch; false (with the message) when the record is damaged. The
// count is bounded by what the record holds.
bool ReadPurgeKeys(DatabasePackedFile* patch, const std::u16string& patchPath, std::vector<Zo::ResourceKey>& keys)
{
    std::vector<uint8_t> data;
    bool opened = false;
    const Zo::ResourceKey purgeKey = MakeKey(0, kPurgeRecordType, 0);
    const bool read = ReadWholeRecord(patch, purgeKey, data, opened);
    // Builds the value byte by byte, lowest first, so the result does not depend on the byte order
    // of the machine: 2C 01 00 00 gives 300. The caller must make sure that four bytes exist at
    // the offset.
    const auto word = [&](size_t at) {
        return uint32_t(data[at]) | (uint32_t(data[at + 1]) << 8) | (uint32_t(data[at + 2]) << 16) |
               (uint32_t(data[at + 3]) << 24);
    };
    // The length test comes first because word(0) reads four bytes. Dividing the remaining size,
    // instead of multiplying the count, cannot overflow: a record of 28 bytes has room for (28 -
    // 4) / 12 = 2 keys, so a count of 3 is refused.
    if (!read || data.size() < 4 || word(0) > (data.size() - 4) / 12) {
        Fail("Cannot read from purge record package file '%s'.", Narrow(patchPath).c_str());
        return false;
    }
    const uint32_t count = word(0);
    keys.clear();
    for (uint32_t i = 0; i < count; ++i) {
        // Entries follow the count without gaps, so the second one starts at byte 16 and its words
        // lie at 16, 20 and 24.
        const size_t at = 4 + size_t(i) * 12;
        keys.push_back(MakeKey(word(at), word(at + 4), word(at + 8)));
    }
    return true;
}

} // namespace

std::string GetLastPatchError()
{
    std::lock_guard<std::mutex> lock(gErrorMutex);
    return gLastError;
}

bool CopyPatchRecord(const Zo::ResourceKey& key, IDatabase* source, IDatabase* destination)
{
    std::vector<uint8_t> data;
    bool opened = false;
    // The source is read completely before the destination record is opened, so a failed read
    // leaves the destination record untouched.
    if (!ReadWholeRecord(source, key, data, opened)) {
        Fail(opened ? "Cannot read record %s." : "Cannot open record %s for read.", KeyText(key).c_str());
        return false;
    }
    IDatabaseRecord* record = nullptr;
    if (!destination->OpenRecord(key, &record, Zo::IO::kAccessFlagReadWrite, Zo::IO::kDispositionCreateAlways, false,
                                 nullptr) ||
        record == nullptr || record->GetStream() == nullptr) {
        if (record != nullptr) {
            record->Close();
            record->Release();
        }
        Fail("Cannot open record %s for write.", KeyText(key).c_str());
        return false;
    }
    bool written = data.empty() || record->GetStream()->Write(data.data(), uint32_t(data.size()));
    // Close stands first in the expression so that it runs even after a failed write, and its own
    // failure also makes the copy fail.
    written = record->Close() && written;
    record->Release();
    if (!written)
        Fail("Cannot write record %s.", KeyText(key).c_str());
    return written;
}

bool ApplyPackagePatch(const char16_t* patchText, const char16_t* destinationText, PatchProgress progress,
                       float base, float scale)
{
    const std::u16string patchPath = patchText, destinationPath = destinationText;
    // With nothing installed there is nothing to merge or purge, so the patch package is copied as
    // a file, its purge record included.
    if (!Zo::IO::FileExists(destinationText)) {
        if (CopyWithProgress(patchPath, destinationPath, progress, base, scale))
            return true;
        Fail("File copy failed: '%s' -> '%s'.", Narrow(patchPath).c_str(), Narrow(destinationPath).c_str());
        return false;
    }
    // An earlier merge leaves the package read-only, so the attribute is lifted before the test
    // for writing.
    Zo::IO::SetAttributes(destinationText, Zo::IO::kAttributeWritable, true);
    if (!Zo::IO::IsFileWritable(destinationText)) {
        Fail("Destination package file '%s' is not writable.", Narrow(destinationPath).c_str());
        return false;
    }

    DatabasePackedFile* patch = OpenPackage(patchPath, Zo::IO::kAccessFlagRead);
    if (patch == nullptr) {
        Fail("Cannot open package file '%s'.", Narrow(patchPath).c_str());
        return false;
    }
    std::vector<Zo::ResourceKey> patchKeys;
    patch->GetKeys(&patchKeys, nullptr);
    const Zo::ResourceKey purgeKey = MakeKey(0, kPurgeRecordType, 0);
    std::vector<Zo::ResourceKey> purgeKeys;
    const auto purgeAt = std::find(patchKeys.begin(), patchKeys.end(), purgeKey);
    // The purge record is an instruction and not content, so its key leaves the list before the
    // merge and is never written into the installed package. A patch without one purges nothing.
    if (purgeAt != patchKeys.end()) {
        patchKeys.erase(purgeAt);
        if (!ReadPurgeKeys(patch, patchPath, purgeKeys)) {
            ClosePackage(patch);
            return false;
        }
    }

    // The patch replaces the package whole only when it purges every record the package
    // holds, and nothing else.
    if (!purgeKeys.empty()) {
        DatabasePackedFile* installed = OpenPackage(destinationPath, Zo::IO::kAccessFlagRead);
        if (installed == nullptr) {
            ClosePackage(patch);
            Fail("Cannot open package file '%s'.", Narrow(destinationPath).c_str());
            return false;
        }
        std::vector<Zo::ResourceKey> held;
        installed->GetKeys(&held, nullptr);
        // Only the key list is needed, so the installed package is closed before its file may be
        // removed or replaced below.
        ClosePackage(installed);
        const KeySet heldSet(held.begin(), held.end());
        const KeySet purgeSet(purgeKeys.begin(), purgeKeys.end());
        // Comparing sets ignores order and repeats: a package holding A and B is replaced by a
        // patch that purges B, A and A, while one that purges only A is merged.
        if (purgeSet == heldSet) {
            ClosePackage(patch);
            // Everything is purged and the patch brings no records, so the package file itself is
            // removed instead of an empty one being left behind.
            if (patchKeys.empty()) {
                if (Zo::IO::FileRemove(destinationText))
                    return true;
                Fail("Destination package file '%s' is not writable.", Narrow(destinationPath).c_str());
                return false;
            }
            if (CopyWithProgress(patchPath, destinationPath, progress, base, scale))
                return true;
            Fail("File copy failed: '%s' -> '%s'.", Narrow(patchPath).c_str(), Narrow(destinationPath).c_str());
            return false;
        }
    }

    // Merge into a copy beside the package; the copy replaces it only when all went well.
    const std::u16string workPath = destinationPath + u".patching";
    // Starting from a full copy keeps the records that the patch does not mention.
    if (!Zo::IO::FileCopy(destinationText, workPath.c_str(), true)) {
        ClosePackage(patch);
        Fail("Cannot open package file '%s'.", Narrow(destinationPath).c_str());
        return false;
    }
    Zo::IO::SetAttributes(workPath.c_str(), Zo::IO::kAttributeWritable, true);
    DatabasePackedFile* work = OpenPackage(workPath, Zo::IO::kAccessFlagReadWrite);
    bool good = work != nullptr;
    if (!good)
        Fail("Cannot open package file '%s'.", Narrow(destinationPath).c_str());
    // Copies and purges share one scale. Three records and one purge report 0, 0.25, 0.5 and 0.75
    // of the share. With both lists empty neither loop runs, so nothing is divided by zero.
    const float total = float(patchKeys.size() + purgeKeys.size());
    for (size_t i = 0; good && i < patchKeys.size(); ++i) {
        good = CopyPatchRecord(patchKeys[i], patch, work);
        Report(progress, base, scale, float(i) / total);
    }
    // Purging follows copying, so a key in both lists is written and then deleted. A key that
    // cannot be deleted stores a message, but the merge goes on.
    for (size_t i = 0; good && i < purgeKeys.size(); ++i) {
        if (!work->DeleteRecord(purgeKeys[i]))
            Fail("Unable to delete record from destination package '%s'.", Narrow(destinationPath).c_str());
        Report(progress, base, scale, float(patchKeys.size() + i) / total);
    }
    ClosePackage(patch);
    // The result of this close decides whether the copy may replace the package, which is why
    // ClosePackage is not used here.
    if (good && !work->Close(true)) {
        good = false;
        Fail("Destination package file '%s' is not writable.", Narrow(destinationPath).c_str());
    }
    if (work != nullptr)
        work->Release();
    // The copy is closed and released before the move, so nothing is still being written to the
    // file when it takes the installed name.
    if (good && !Zo::IO::FileMove(workPath.c_str(), destinationText, true)) {
        good = false;
        Fail("Destination package file '%s' is not writable.", Narrow(destinationPath).c_str());
    }
    // Whatever step failed, the working copy is removed here, and the installed package keeps its
    // old content.
    if (!good) {
        Zo::IO::FileRemove(workPath.c_str());
        return false;
    }
    Zo::IO::SetAttributes(destinationText, Zo::IO::kAttributeWritable, false);
    return true;
}

bool CopyPatchFile(const char16_t* source, const char16_t* destination, PatchProgress progress, float base,
                   float scale)
{
    if (SameText(Extension(source), ".package"))
        return ApplyPackagePatch(source, destination, progress, base, scale);
    // A file from an earlier copy is read-only, so it is made writable first. The attribute is
    // cleared again below whether or not the copy succeeded, provided the file exists.
    if (Zo::IO::FileExists(destination))
        Zo::IO::SetAttributes(destination, Zo::IO::kAttributeWritable, true);
    const bool copied = CopyWithProgress(source, destination, progress, base, scale);
    if (Zo::IO::FileExists(destination))
        Zo::IO::SetAttributes(destination, Zo::IO::kAttributeWritable, false);
    if (!copied)
        Fail("File copy failed: '%s' -> '%s'.", Narrow(source).c_str(), Narrow(destination).c_str());
    return copied;
}

bool CollectPatchFiles(const char16_t* source, const char16_t* destination, PatchFileList& list)
{
    // The folder is made before its source is listed, so an empty source folder also appears in
    // the destination.
    if (!Zo::IO::EnsureDirectoryExists(destination)) {
        Fail("Failed to create directory '%s'.", Narrow(destination).c_str());
        return false;
    }
    std::error_code error;
    for (const auto& item : SortedEntries(source)) {
        std::u16string name;
        if (!Zo::IO::PathFromNative(item.path().filename().string(), name))
            continue;
        const std::u16string from = Join(source, name), to = Join(destination, name);
        if (item.is_symlink(error))
            continue; // a patch folder never reaches outside itself
        // The link test has to stay ahead of this one, because is_directory follows links and
        // would descend into a linked folder.
        if (item.is_directory(error)) {
            // The recursion adds to the same list, so the total size covers the whole tree. After
            // a failure the list holds what was found up to then.
            if (!CollectPatchFiles(from.c_str(), to.c_str(), list))
                return false;
            continue;
        }
        if (name == u"ready")
            continue;
        // file_size sets or clears the error code itself, so the test below concerns this call and
        // not the earlier ones.
        const uint64_t size = item.file_size(error);
        if (error) {
            Fail("Failed to get file size '%s'.", Narrow(from).c_str());
            return false;
        }
        list.mTotalSize += size;
        list.mEntries.push_back({size, from, to});
    }
    return true;
}

bool DecompressGzipFile(const char16_t* source, const char16_t* destination, PatchProgress progress)
{
    auto* input = new Zo::IO::FileStream(source);
    input->AddRef();
    if (!input->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionOpenExisting)) {
        input->Release();
        Fail("Decompression failed, unable to open '%s' for reading.", Narrow(source).c_str());
        return false;
    }
    const uint32_t sourceSize = input->GetSize();
    auto* inflate = new StreamDecompressionZLib();
    inflate->AddRef();
    inflate->SetFormat(StreamDecompressionZLib::kFormatGzip);
    auto* output = new Zo::IO::FileStream(destination);
    output->AddRef();
    bool good = inflate->Open(input);
    if (!good) {
        Fail("Decompression failed, unable to open compressed archive '%s' for reading.", Narrow(source).c_str());
    } else if (!output->Open(Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionCreateAlways)) {
        good = false;
        Fail("Decompression failed, unable to open '%s' for writing.", Narrow(destination).c_str());
    }
    // Starts at -1 so that 0 percent also counts as a change and is reported.
    int32_t percent = -1;
    uint8_t buffer[1024];
    while (good) {
        const uint32_t got = inflate->Read(buffer, sizeof(buffer));
        if (got == 0) {
            // The member's trailer (CRC and size), then the next member: a gzip file may
            // hold several, one after another. Bytes after a member that are not another
            // member are an error.
            if (!inflate->Close()) {
                good = false;
                Fail("Decompression failed, unable to read file '%s'.", Narrow(source).c_str());
                break;
            }
            // The position decides whether another member follows, which relies on the inflater
            // leaving the input just behind the trailer it has read. At the end of the file the
            // loop stops with success.
            if (uint32_t(input->GetPosition()) >= input->GetSize())
                break;
            if (!inflate->Open(input)) {
                good = false;
                Fail("Decompression failed, unable to read file '%s'.", Narrow(source).c_str());
            }
            // There are no bytes to write after an empty read. If the reopening failed, the loop
            // condition ends the loop.
            continue;
        }
        if (got == Zo::IO::kSizeTypeError) {
            good = false;
            Fail("Decompression failed, unable to read file '%s'.", Narrow(source).c_str());
        } else if (!output->Write(buffer, got)) {
            good = false;
            Fail("Decompression failed, unable to write file '%s'.", Narrow(destination).c_str());
        }
        if (good && progress != nullptr && sourceSize != 0 && sourceSize != Zo::IO::kSizeTypeError) {
            // Progress follows the compressed bytes consumed: 300 of 1200 gives 25, reported as
            // 0.25. The product is taken in 64 bits because position 50,000,000 times 100 no
            // longer fits in 32.
            const int32_t now = int32_t(uint64_t(uint32_t(input->GetPosition())) * 100 / sourceSize);
            if (now != percent) {
                percent = now;
                progress(float(now) * 0.01f);
            }
        }
    }
    // The data reaching the disk.
    if (good && (!output->Flush() || !output->Close())) {
        good = false;
        Fail("Decompression failed, unable to write file '%s'.", Narrow(destination).c_str());
    }
    // The inflater was opened over the input, so it is released before the input is closed.
    inflate->Release();
    output->Close();
    output->Release();
    input->Close();
    input->Release();
    if (!good)
        Zo::IO::FileRemove(destination);
    return good;
}

bool DecompressPatchArchive(const char16_t* archiveText, const char16_t* destinationText, PatchProgress progress)
{
    const std::u16string archive = archiveText, destination = destinationText;
    const std::u16string extension = Extension(archive);
    if (extension.empty()) {
        Fail("Patch archive file name invalid '%s'.", Narrow(archive).c_str());
        return false;
    }
    // The folder is created before the extension is judged, so an archive of an unknown kind still
    // leaves the folder behind.
    if (!Zo::IO::EnsureDirectoryExists(destinationText)) {
        Fail("Unable to create destination directory '%s'.", Narrow(destination).c_str());
        return false;
    }
    bool unpacked;
    if (SameText(extension, ".zip") || SameText(extension, ".7z")) {
        unpacked = SameText(extension, ".zip") ? ExtractArchiveZip(archiveText, destinationText, progress)
                                               : ExtractArchive7z(archiveText, destinationText, progress);
        if (!unpacked)
            Fail("Failed to decompress patch archive '%s'.", Narrow(archive).c_str());
    } else if (SameText(extension, ".gz")) {
        // The one file inside the folder, named as the archive less ".gz".
        const size_t slash = archive.find_last_of(u"/\\");
        // The length is the whole path less the extension and the folder part. For
        // "patches/data.package.gz" that is 23 - 3 - 8 = 12 characters from index 8, giving
        // "data.package".
        const std::u16string name =
            archive.substr(slash == std::u16string::npos ? 0 : slash + 1,
                           archive.size() - extension.size() - (slash == std::u16string::npos ? 0 : slash + 1));
        // An archive called just ".gz" leaves no name for the output file.
        if (name.empty()) {
            Fail("Patch archive file name invalid '%s'.", Narrow(archive).c_str());
            return false;
        }
        unpacked = DecompressGzipFile(archiveText, Join(destination, name).c_str(), progress);
    } else {
        Fail("Patch archive file extension unrecognized '%s'.", Narrow(archive).c_str());
        return false;
    }
    // The marker is attempted only after a successful unpack, and failing to write it fails the
    // whole call.
    return unpacked && CreateReadyFile(destinationText);
}

bool CreateReadyFile(const char16_t* folder)
{
    const std::u16string path = Join(folder, u"ready");
    // A marker that already exists counts as success, so unpacking into the same folder again is
    // allowed.
    if (Zo::IO::FileExists(path.c_str()) || Zo::IO::FileCreate(path.c_str(), false))
        return true;
    Fail("Failed to create 'ready' file '%s'.", Narrow(path).c_str());
    return false;
}

bool CopyFolderFiles(const char16_t* source, const char16_t* destination, const char16_t* pattern)
{
    std::string patternText;
    if (!Zo::IO::PathToNative(pattern, patternText))
        return false;
    std::error_code error;
    for (const auto& item : SortedEntries(source)) {
        const std::string name = item.path().filename().string();
        std::u16string wideName;
        // Only regular files directly in the folder are taken; subfolders, links and names that
        // cannot be converted are passed over. A source without matching files, or one that cannot
        // be listed, gives success with nothing copied.
        if (!item.is_regular_file(error) || item.is_symlink(error) ||
            !Zo::TextUtil::WildcardMatch(name.c_str(), patternText.c_str(), false) ||
            !Zo::IO::PathFromNative(name, wideName))
            continue;
        const std::u16string from = Join(source, wideName), to = Join(destination, wideName);
        if (Zo::IO::FileExists(to.c_str()))
            Zo::IO::SetAttributes(to.c_str(), Zo::IO::kAttributeWritable, true);
        const bool copied = Zo::IO::FileCopy(from.c_str(), to.c_str(), true);
        if (Zo::IO::FileExists(to.c_str()))
            Zo::IO::SetAttributes(to.c_str(), Zo::IO::kAttributeWritable, false);
        // The first failed copy ends the run, and the files copied before it stay in place.
        if (!copied) {
            Fail("Failed to copy '%s' to '%s'.", Narrow(from).c_str(), Narrow(to).c_str());
            return false;
        }
    }
    return true;
}

bool InstallProgramFiles(const char16_t* source, const char16_t* destination)
{
    // The second pattern is tried only when the first went through completely.
    return CopyFolderFiles(source, destination, u"*.exe") && CopyFolderFiles(source, destination, u"*.dll");
}
