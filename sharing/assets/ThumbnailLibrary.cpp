/*
 * Keeps thumbnail pictures that carry a creation, with an index of which file holds which model.
 * Saving embeds header and model record in a picture, writes it to the server database and a
 * folder, and records the path. Importing, from a folder scan or a file drop, reads the creation
 * back and stores it under a new key unless it is already held. The index is two pairs of maps,
 * paths with keys and origins with keys, which RecordPath and RecordOrigin fill in both
 * directions. InitWithFolder loads the index before it scans, so recorded files are not imported
 * again.
 */
#include "sharing/assets/ThumbnailLibrary.h"

#include "sharing/assets/CreationFromThumbnail.h"
#include "sharing/assets/CreationHeader.h"
#include "sharing/assets/CreationPayload.h"
#include "sharing/assets/LocalAssetCatalog.h"
#include "sharing/assets/ThumbnailMessages.h"
#include "sharing/feeds/ContentTagId.h"
#include "sharing/metadata/AssetMetadata.h"
#include "sharing/metadata/MetadataLookups.h"
#include "sharing/ISeedvaultClient.h"

#include "editor/model/LocalCatalogHooks.h"

#include "app/resources/AppDatabases.h"
#include "app/kernel/AppDirectories.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/FileDropTarget.h"
#include "app/resources/ResourceKeyGenerator.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr uint32_t kCellType = 0x3D97A8E4u;
constexpr uint32_t kCreatureType = 0x2B978C46u;
constexpr uint32_t kBuildingType = 0x2399BE55u;
constexpr uint32_t kFloraType = 0x438F6347u;
constexpr uint32_t kVehicleType = 0x24682294u;
constexpr uint32_t kUfoType = 0x476A98C7u;
constexpr uint32_t kAdventureType = 0x04F684A4u;
// Runs parallel to mFolders: the folder at an index belongs to the type at that index, so the two
// orders must agree.
constexpr uint32_t kFolderTypes[7] = {kCellType, kCreatureType, kBuildingType, kFloraType,
                                      kVehicleType, kUfoType, kAdventureType};
constexpr size_t kMaxNamesPerFolder = 1048576;
// A picture file larger than this is no thumbnail.
constexpr uintmax_t kMaxPictureFile = 64u << 20;
constexpr int kMaxNumberedNames = 999;

cImportExport* gLibrary = nullptr;

std::filesystem::path FsPath(const std::u16string& path)
{
    return std::filesystem::path(ConvertToString8FromString16(path));
}

bool Exists(const std::u16string& path)
{
    std::error_code error;
    return std::filesystem::exists(FsPath(path), error);
}

bool ReadFile(const std::u16string& path, std::vector<uint8_t>& bytes)
{
    std::error_code error;
    const std::filesystem::path file = FsPath(path);
    // On failure file_size reports through error rather than throwing. An empty file is read
    // successfully as no bytes, so callers that need content test for that themselves.
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > kMaxPictureFile)
        return false;
    std::ifstream in(file, std::ios::binary);
    bytes.assign(size_t(size), 0);
    return in && (size == 0 || in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)));
}

// Written beside the target and renamed over it, so a failed write leaves the old file.
bool WriteFile(const std::u16string& path, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path file = FsPath(path);
    std::filesystem::path temporary = file;
    temporary += ".part";
    {
        // The inner scope closes the file before it is renamed, and the flush brings write errors
        // to light while they can still be reported.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())) ||
            !out.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (error)
        std::filesystem::remove(temporary, error);
    return !error;
}

// The path maps compare text exactly, so a path needs one spelling: a\b.png and a/b.png have to
// end up as the same entry.
std::u16string Slashes(std::u16string path)
{
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return path;
}

bool IsPng(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    // The cast keeps bytes above 0x7F from reaching tolower as negative values, which it does not
    // accept.
    for (char& c : extension)
        c = char(std::tolower(uint8_t(c)));
    return extension == ".png";
}

IDatabase* ServerDatabase()
{
    return GetAppDatabase(kServerContentDatabase);
}

cLocalAssetCatalog* Catalog()
{
    auto* client = static_cast<ISeedvaultClient*>(GetSeedvaultClient());
    return client != nullptr ? dynamic_cast<cLocalAssetCatalog*>(client->GetLocalCatalog()) : nullptr;
}

void PutLE(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

bool Read32(Zo::IO::IStream* stream, uint32_t& value)
{
    uint8_t b[4];
    if (stream->Read(b, 4) != 4)
        return false;
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

} // namespace

// Separators and control characters are replaced one for one and each pair of dots by two
// underscores, so "../x" becomes "___x" and "..." becomes "__.". A single dot stays, and an empty
// name becomes "Creation".
std::u16string SafeThumbnailName(const std::u16string& name)
{
    std::u16string safe;
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F)
            safe += u'_';
        else if (c == u'.' && i + 1 < name.size() && name[i + 1] == u'.') {
            safe += u"__";
            ++i;
        } else
            safe += c;
    }
    return safe.empty() ? std::u16string(u"Creation") : safe;
}

// The first hash goes into the second call, so the id depends on both texts and on their order.
uint32_t ComputeMachineId(const std::string& system, const std::string& processor)
{
    const uint32_t hash = Zo::StdC::FNV1Hash(system.data(), system.size());
    return Zo::StdC::FNV1Hash(processor.data(), processor.size(), hash);
}

cImportExport* GetThumbnailImportExport()
{
    return gLibrary;
}

cImportExport* SetThumbnailImportExport(cImportExport* library)
{
    cImportExport* previous = gLibrary;
    gLibrary = library;
    return previous;
}

cImportExport::~cImportExport()
{
    Shutdown();
}

bool cImportExport::Init(bool flatFolder)
{
    mFlatFolder = flatFolder;
    std::u16string folder;
    // Without a user-data folder there is nowhere to keep pictures.
    if (!FindAppDirectory(kAppDirUserData, folder) || folder.empty())
        return false;
    if (folder.back() != u'/')
        folder += u'/';
    // With flatFolder the picture folder lies directly in the user data folder, otherwise one
    // level down in Thumbnails.
    if (!flatFolder)
        folder += u"Thumbnails/";
    folder += u"Default Folder Thumb/";
    utsname system{};
    std::string os, processor;
    // Should uname fail, both texts stay empty and the id is computed from them all the same.
    if (uname(&system) == 0) {
        os = std::string(system.sysname) + " " + system.release;
        processor = system.machine;
    }
    return InitWithFolder(folder, ComputeMachineId(os, processor));
}

bool cImportExport::InitWithFolder(const std::u16string& creatureFolder, uint32_t machineId)
{
    mMachineId = machineId;
    mFolders = {};
    // Slot 1 is the creature type in kFolderTypes and the only one filled here. The other types
    // have an empty folder, which the scan passes over and for which MakeThumbnailPath returns
    // false.
    mFolders[1] = Slashes(creatureFolder);
    if (!mFolders[1].empty() && mFolders[1].back() != u'/')
        mFolders[1] += u'/';
    std::error_code error;
    std::filesystem::create_directories(FsPath(mFolders[1]), error);
    // The order matters: LoadIndex needs the folder set above to complete the bare file names of
    // older index versions, and the scan needs the loaded paths to tell new files from known ones.
    LoadIndex();
    if (ScanFolders())
        SaveIndex();
    // A second call sets the folders up again without adding the handler twice.
    if (!mRegistered) {
        if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
            mRegistered = server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgFilesDropped);
    }
    return true;
}

// Forgets the index in memory without writing it. It may run more than once, as the destructor
// calls it again.
bool cImportExport::Shutdown()
{
    if (mRegistered) {
        if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
            server->RemoveHandler(this, kMsgFilesDropped, Zo::Messaging::kPriorityAny);
        mRegistered = false;
    }
    mPathToKey.clear();
    mKeyToPaths.clear();
    mOriginToKey.clear();
    mKeyToOrigin.clear();
    return true;
}

void cImportExport::GetFolderForType(uint32_t modelType, std::u16string& path) const
{
    // An unknown type leaves path untouched, so callers pass an empty string and get it back.
    for (size_t i = 0; i < 7; ++i)
        if (kFolderTypes[i] == modelType)
            path = mFolders[i];
}

bool cImportExport::MakeThumbnailPath(const std::u16string& name, uint32_t modelType, std::u16string& path,
                                      bool overwrite)
{
    std::u16string folder;
    GetFolderForType(modelType, folder);
    if (folder.empty())
        return false;
    std::error_code error;
    std::filesystem::create_directories(FsPath(folder), error);
    const std::u16string safe = SafeThumbnailName(name);
    path = folder + safe + u".png";
    if (overwrite || !Exists(path))
        return true;
    // With Fish.png taken, the names run from Fish (1).png to Fish (999).png, and after that the
    // call fails. The longest ending has 10 characters and fits the 16-byte buffer.
    for (int i = 1; i <= kMaxNumberedNames; ++i) {
        char number[16];
        std::snprintf(number, sizeof(number), " (%d).png", i);
        path = folder + safe + ConvertToString16(number);
        if (!Exists(path))
            return true;
    }
    return false;
}

bool cImportExport::FindPath(const std::u16string& path, Zo::ResourceKey& key) const
{
    const auto found = mPathToKey.find(Slashes(path));
    if (found == mPathToKey.end())
        return false;
    key = found->second;
    return true;
}

void cImportExport::RecordPath(const std::u16string& path, const Zo::ResourceKey& key)
{
    // A path belongs to one key. If it was recorded under another, that reverse entry has to go
    // first, or the old key would still list the file.
    const auto previous = mPathToKey.find(path);
    if (previous != mPathToKey.end()) {
        for (auto [at, end] = mKeyToPaths.equal_range(previous->second); at != end; ++at)
            if (at->second == path) {
                mKeyToPaths.erase(at);
                // The erase invalidates the iterator, so the loop must end here.
                break;
            }
    }
    mPathToKey[path] = key;
    // A file without a creation is kept in mPathToKey only: that stops later scans from trying it
    // again, while no key lists it.
    if (!(key == kNoThumbnailKey))
        mKeyToPaths.emplace(key, path);
}

void cImportExport::RecordOrigin(const cThumbnailOrigin& origin, const Zo::ResourceKey& key)
{
    mOriginToKey[origin] = key;
    mKeyToOrigin[key] = origin;
}

// True only for a file directly in one of the folders; subfolders do not count. Both sides go
// through weakly_canonical, which resolves links and dots, so two spellings of one place compare
// equal.
bool cImportExport::InsideFolders(const std::u16string& path) const
{
    std::error_code error;
    const std::filesystem::path file = std::filesystem::weakly_canonical(FsPath(path), error);
    if (error || !file.has_filename())
        return false;
    for (const std::u16string& folder : mFolders) {
        if (folder.empty())
            continue;
        std::filesystem::path root = std::filesystem::weakly_canonical(FsPath(folder), error);
        if (error)
            continue;
        // A trailing slash leaves an empty last component; parent_path drops it so that the root
        // can equal the file's parent.
        if (!root.has_filename())
            root = root.parent_path();
        if (file.parent_path() == root)
            return true;
    }
    return false;
}

bool cImportExport::SaveNewThumbnail(const cAssetMetadata& metadata, const std::vector<uint8_t>& modelRecord,
                                     cImagePayload& picture, bool overwrite)
{
    const Zo::ResourceKey& key = metadata.mModelKey;
    const std::string header = FormatCreationHeader(metadata, mMachineId, GetAncestorAssetId(&metadata));
    if (!EmbedCreation(picture, header, modelRecord.data(), uint32_t(modelRecord.size())))
        return false;
    auto* png = new Zo::IO::MemoryStream();
    png->AddRef();
    png->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    const bool encoded = picture.SaveImage(png, 0);
    const auto* data = static_cast<const uint8_t*>(png->GetData());
    const std::vector<uint8_t> bytes(data, data + (encoded ? png->GetSize() : 0));
    png->Release();
    if (!encoded)
        return false;
    // The database copy comes before the file, since RefreshThumbnails later reads the picture
    // from there. It remains even if no file can be written.
    if (IDatabase* server = ServerDatabase())
        WriteAssetRecord(server, {key.mInstance, kPngRecordType, key.mGroup}, bytes.data(), bytes.size());
    std::u16string path;
    if (!MakeThumbnailPath(metadata.mName, key.mType, path, overwrite) || !WriteFile(path, bytes))
        return false;
    RecordPath(path, key);
    // A picture saved here names this machine as its origin, so importing a copy of it finds this
    // key instead of making a second creation.
    RecordOrigin({mMachineId, key.mGroup, key.mInstance}, key);
    SaveIndex();
    return true;
}

// Compares instance and group but not type, which a lookup in the map cannot do, hence the walk
// over the entries. The caller gets back the full key the files are recorded under.
bool cImportExport::FindRecordedKey(const Zo::ResourceKey& key, Zo::ResourceKey& recorded) const
{
    for (const auto& [each, path] : mKeyToPaths) {
        if (each.mInstance == key.mInstance && each.mGroup == key.mGroup) {
            recorded = each;
            return true;
        }
    }
    return false;
}

// Rewrites the pictures of a creation with a header made from its current metadata: it loads the
// stored picture into mPayload, takes out the model record, and embeds the new header with that
// same record.
bool cImportExport::RefreshThumbnails(const Zo::ResourceKey& key)
{
    Zo::ResourceKey recorded;
    IDatabase* server = ServerDatabase();
    if (!FindRecordedKey(key, recorded) || server == nullptr)
        return false;
    cAssetMetadata* metadata = FindAssetMetadata(key);
    if (metadata == nullptr)
        return false;
    // The picture as the save or the last refresh wrote it, and the model record inside it.
    const Zo::ResourceKey pictureKey{recorded.mInstance, kPngRecordType, recorded.mGroup};
    std::vector<uint8_t> file;
    IDatabaseRecord* record = nullptr;
    if (server->OpenRecord(pictureKey, &record, 1, 3, true, nullptr) && record != nullptr) {
        Zo::IO::IStream* stream = record->GetStream();
        const uint32_t size = stream != nullptr ? stream->GetSize() : 0;
        // A picture that is empty, too large or read short leaves file empty, which is the failure
        // tested below.
        if (size != 0 && size <= kMaxPictureFile) {
            file.resize(size);
            if (stream->Read(file.data(), size) != size)
                file.clear();
        }
        record->Close();
        record->Release();
    }
    std::vector<uint8_t> model;
    bool ok = !file.empty();
    if (ok) {
        auto* image = new Zo::IO::MemoryStream(file.data(), uint32_t(file.size()), true, false);
        image->AddRef();
        cCreationReader reader;
        cCreationHeader old;
        // The old header's contents are not used, but it has to be read to bring the stream to the
        // model record behind it.
        ok = reader.Open(mPayload, image) && ReadCreationHeader(old, reader.Stream()) &&
             ReadCreationModelRecord(reader.Stream(), model);
        image->Release();
    }
    // The header names the creation by the key its files are recorded under.
    std::string header;
    if (ok) {
        // The metadata's own key is put back once the header is made, so the object leaves with
        // the key it came with.
        const Zo::ResourceKey described = metadata->mModelKey;
        metadata->mModelKey = recorded;
        header = FormatCreationHeader(*metadata, mMachineId, GetAncestorAssetId(metadata));
        metadata->mModelKey = described;
    }
    metadata->Release();
    std::vector<uint8_t> bytes;
    if (ok) {
        auto* png = new Zo::IO::MemoryStream();
        png->AddRef();
        png->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        // mPayload still holds the picture loaded by reader.Open, so only its payload is replaced.
        ok = EmbedCreation(mPayload, header, model.data(), uint32_t(model.size())) && mPayload.SaveImage(png, 0);
        const auto* data = static_cast<const uint8_t*>(png->GetData());
        if (ok)
            bytes.assign(data, data + png->GetSize());
        png->Release();
    }
    // Up to here nothing has been written, so a failure leaves the files and the record as they
    // were.
    if (!ok) {
        AppLog("thumbnail library: the picture of %08x!%08x could not be refreshed", key.mGroup, key.mInstance);
        return false;
    }
    uint32_t files = 0;
    bool written = true;
    for (auto [at, end] = mKeyToPaths.equal_range(recorded); at != end; ++at) {
        if (WriteFile(at->second, bytes))
            ++files;
        else
            written = false;
    }
    // The call stands first so that the record is written even after a file has failed.
    written = WriteAssetRecord(server, pictureKey, bytes.data(), bytes.size()) && written;
    AppLog("thumbnail library: the picture of %08x!%08x refreshed, %u files", key.mGroup, key.mInstance, files);
    return written;
}

bool cImportExport::ForgetThumbnails(const Zo::ResourceKey& key)
{
    for (auto [at, end] = mKeyToPaths.equal_range(key); at != end; ++at) {
        // A file outside the thumbnail folders is left on disk and only forgotten.
        if (InsideFolders(at->second)) {
            std::error_code error;
            std::filesystem::remove(FsPath(at->second), error);
        }
        mPathToKey.erase(at->second);
    }
    // Only now, because the loop reads its paths out of these entries.
    mKeyToPaths.erase(key);
    const auto origin = mKeyToOrigin.find(key);
    if (origin != mKeyToOrigin.end()) {
        mOriginToKey.erase(origin->second);
        mKeyToOrigin.erase(origin);
    }
    SaveIndex();
    return true;
}

bool cImportExport::ScanFolders()
{
    bool changed = false;
    uint32_t imported = 0;
    for (const std::u16string& folder : mFolders) {
        if (folder.empty())
            continue;
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (std::filesystem::directory_iterator it(FsPath(folder), error), end; !error && it != end;
             it.increment(error)) {
            if (files.size() >= kMaxNamesPerFolder)
                break;
            if (it->is_regular_file(error) && IsPng(it->path()))
                files.push_back(it->path().filename());
        }
        // Directory order is unspecified; sorting makes the import order, and with the limit below
        // the choice of files, repeatable.
        std::sort(files.begin(), files.end());
        for (const std::filesystem::path& name : files) {
            const std::u16string path = folder + ConvertToString16(name.string().c_str());
            if (mPathToKey.count(path) != 0)
                continue;
            // Known files do not count towards the limit, failed ones do. Files beyond it stay
            // unrecorded, so a later scan takes them up.
            if (imported >= kScanImportLimit)
                break;
            ++imported;
            Zo::ResourceKey key;
            const bool fresh = ImportThumbnail(path, key);
            if (key == kNoThumbnailKey)
                AppLog("thumbnail import and export: %s holds no creation, not tried again",
                       ConvertToString8FromString16(path).c_str());
            else
                AppLog("thumbnail import and export: %s %s %08x!%08x", ConvertToString8FromString16(path).c_str(),
                       fresh ? "imported as" : "already held as", key.mGroup, key.mInstance);
            RecordPath(path, key);
            changed = true;
        }
    }
    return changed;
}

// Writes the version, the number of paths, each path as a length in UTF-16 units with its units
// and its key, then the origins, all little-endian. A path of 10 units takes 4 + 20 + 12 = 36
// bytes.
bool cImportExport::SaveIndex()
{
    std::vector<uint8_t> bytes;
    PutLE(bytes, kThumbnailIndexVersion);
    PutLE(bytes, uint32_t(mPathToKey.size()));
    for (const auto& [path, key] : mPathToKey) {
        PutLE(bytes, uint32_t(path.size()));
        for (const char16_t c : path) {
            bytes.push_back(uint8_t(c));
            bytes.push_back(uint8_t(c >> 8));
        }
        PutLE(bytes, key.mType);
        PutLE(bytes, key.mGroup);
        PutLE(bytes, key.mInstance);
    }
    PutLE(bytes, uint32_t(mKeyToOrigin.size()));
    for (const auto& [key, origin] : mKeyToOrigin) {
        for (const uint32_t word : {key.mType, key.mGroup, key.mInstance, origin.mMachineId, origin.mGroup,
                                    origin.mInstance})
            PutLE(bytes, word);
    }
    return WriteAssetRecord(ServerDatabase(), kThumbnailIndexKey, bytes.data(), bytes.size());
}

bool ReadThumbnailIndex(Zo::IO::IStream* stream, cThumbnailIndex& out)
{
    out = cThumbnailIndex();
    if (stream == nullptr)
        return false;
    // Bounds the path lengths before memory is taken for them: in a record of 100 bytes a length
    // of 51 units is refused.
    const uint32_t available = stream->GetSize();
    uint32_t files = 0;
    if (!Read32(stream, out.mVersion) || out.mVersion > kThumbnailIndexVersion || !Read32(stream, files))
        return false;
    for (uint32_t i = 0; i < files; ++i) {
        uint32_t length = 0, type = 0, group = 0, instance = 0;
        // A path cannot be longer than the record holds.
        if (!Read32(stream, length) || length > available / 2)
            return false;
        std::vector<uint8_t> units(size_t(length) * 2);
        if ((length != 0 && stream->Read(units.data(), uint32_t(units.size())) != units.size()) ||
            !Read32(stream, type) || !Read32(stream, group) || !Read32(stream, instance))
            return false;
        std::u16string path(length, u'\0');
        for (uint32_t u = 0; u < length; ++u)
            path[u] = char16_t(units[2 * u] | units[2 * u + 1] << 8);
        out.mFiles.push_back({std::move(path), {instance, type, group}});
    }
    if (out.mVersion < 2)
        return true;
    uint32_t origins = 0;
    if (!Read32(stream, origins))
        return false;
    for (uint32_t i = 0; i < origins; ++i) {
        uint32_t w[6];
        for (uint32_t& word : w)
            if (!Read32(stream, word))
                return false;
        // Words 0 to 2 are type, group and instance, and the key takes the instance first; words 3
        // to 5 are the origin's machine id, group and instance in that order.
        out.mOrigins.push_back({{w[2], w[0], w[1]}, {w[3], w[4], w[5]}});
    }
    return true;
}

bool cImportExport::LoadIndex()
{
    IDatabase* server = ServerDatabase();
    IDatabaseRecord* record = nullptr;
    if (server == nullptr || !server->OpenRecord(kThumbnailIndexKey, &record, 1, 3, true, nullptr) ||
        record == nullptr)
        return false;
    cThumbnailIndex index;
    const bool ok = ReadThumbnailIndex(record->GetStream(), index);
    record->Close();
    record->Release();
    // What was read before a failure is kept.
    for (const auto& [path, key] : index.mFiles) {
        std::u16string full = path;
        // Before version 3 an entry holds a file name alone, and its folder follows from the model
        // type: Fish.png of a creature becomes the creature folder followed by Fish.png.
        if (index.mVersion < 3) {
            std::u16string folder;
            GetFolderForType(key.mType, folder);
            full = folder + path;
        }
        RecordPath(Slashes(full), key);
    }
    for (const auto& [key, origin] : index.mOrigins)
        RecordOrigin(origin, key);
    return ok;
}

// The result and key together give three outcomes: true with a new key for a creation stored now,
// false with a key for one already held, and false with kNoThumbnailKey when nothing was imported.
bool cImportExport::ImportThumbnail(const std::u16string& path, Zo::ResourceKey& key)
{
    key = kNoThumbnailKey;
    std::vector<uint8_t> file;
    if (!ReadFile(path, file) || file.empty())
        return false;
    auto* image = new Zo::IO::MemoryStream(file.data(), uint32_t(file.size()), true, false);
    image->AddRef();
    cCreationReader reader;
    cCreationHeader header;
    std::vector<uint8_t> model;
    const bool ok = reader.Open(mPayload, image) && ReadCreationHeader(header, reader.Stream()) &&
                    ReadCreationModelRecord(reader.Stream(), model);
    // The header and the model are copied out by now, so the stream can go; the bytes it was
    // opened on stay in file for StoreCreation.
    image->Release();
    if (!ok)
        return false;
    const cThumbnailOrigin origin{header.mMachineId, header.mModelGroup, header.mModelInstance};
    // There are two tests for a creation already held, first by origin, then by asset id. The
    // second counts only if a database still holds the model, so a creation whose record is gone
    // is imported again.
    const auto known = mOriginToKey.find(origin);
    if (known != mOriginToKey.end()) {
        key = known->second;
        return false;
    }
    cLocalAssetCatalog* catalog = Catalog();
    Zo::ResourceKey held;
    if (catalog != nullptr && header.mAssetId != kNoAssetId && catalog->FindModelKey(header.mAssetId, &held) &&
        ResourceManager::Get() != nullptr && ResourceManager::Get()->FindDatabase(held) != nullptr) {
        key = held;
        return false;
    }
    auto* generator = static_cast<ResourceKeyGenerator*>(GetResourceKeyGenerator());
    if (generator == nullptr)
        return false;
    Zo::ResourceKey fresh;
    generator->GetNextKey(fresh, header.mModelType, header.mModelGroup);
    cStoredCreation stored;
    stored.mFeedId = MakeContentTagId("ImportedContent");
    if (!StoreCreation(file, header, model, fresh, stored))
        return false;
    key = fresh;
    if (catalog != nullptr && header.mAssetId != kNoAssetId) {
        // Add refuses an id that is present, so an entry for a model no longer there must go
        // first. RemoveId acts on the old key, not on the fresh one.
        catalog->RemoveId(header.mAssetId, true);
        catalog->Add(header.mAssetId, fresh);
    }
    // Recorded only after StoreCreation has succeeded; otherwise another try would be taken for a
    // creation already held.
    RecordOrigin(origin, fresh);
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer()) {
        auto* message = new cThumbnailKeyMessage(fresh);
        message->AddRef();
        server->Send(kMsgThumbnailImported, message);
        message->Release();
    }
    return true;
}

bool cImportExport::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    const auto* dropped = dynamic_cast<const FilesDroppedMessage*>(message);
    if (messageId != kMsgFilesDropped || dropped == nullptr)
        return true;
    auto* result = new cThumbnailsDroppedMessage();
    result->AddRef();
    bool indexChanged = false;
    for (const std::u16string& given : dropped->GetPaths()) {
        const std::u16string path = Slashes(given);
        Zo::ResourceKey key;
        // A recorded path is answered from the index without reading the file; one known to hold
        // no creation adds nothing to the result.
        if (FindPath(path, key)) {
            if (!(key == kNoThumbnailKey)) {
                result->mKeys.push_back(key);
                result->mNew.push_back(false);
            }
            continue;
        }
        if (ImportThumbnail(path, key)) {
            // The picture joins its kind's folder under the creation's (safe) name.
            std::vector<uint8_t> file;
            std::u16string copy;
            const std::u16string name = GetMetadataName(key).value_or(u"");
            // The index gets the copy in the folder, not the dropped file. If no copy can be made
            // the import still stands, and the key is reported as new either way.
            if (ReadFile(path, file) && MakeThumbnailPath(name, key.mType, copy, false) && WriteFile(copy, file)) {
                RecordPath(copy, key);
                indexChanged = true;
            }
            result->mKeys.push_back(key);
            result->mNew.push_back(true);
        } else if (!(key == kNoThumbnailKey)) {
            result->mKeys.push_back(key);
            result->mNew.push_back(false);
        }
    }
    if (indexChanged)
        SaveIndex();
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer()) {
        if (result->mKeys.empty())
            server->Send(kMsgNoThumbnailDropped, nullptr);
        else
            server->Send(kMsgThumbnailsDropped, result);
    }
    result->Release();
    return true;
}
