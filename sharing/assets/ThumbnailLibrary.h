#pragma once
// cImportExport: the player's creations as PNG pictures in a folder of the user's data, each
// carrying its creation (the creation header and model record in the picture's samples). It
// writes a picture when a creation is saved, imports pictures found in its folders or dropped
// on the window, and remembers which file belongs to which model and where each import came
// from.
//
// The index is one record of the server content database (key 0x0473C3E6 three times),
// little-endian: version (3 written; above 3 refused), the file count, files of (u32 n, n
// UTF-16 units of the path, model type, group, instance), from version 2 the origin count and
// origins of (model type, group, instance, origin machine id, group, instance). Below version 3
// the path is a file name in its kind's folder.
//
// Paths are kept as given with "/" separators (this platform's names are case-sensitive). A
// creation's name becomes a file name only in its safe form, and only files inside the
// library's folders are ever deleted. Main thread.

#include "app/resources/image/cImagePayload.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class cAssetMetadata;
namespace Zo::IO {
class IStream;
}

inline constexpr Zo::ResourceKey kThumbnailIndexKey{0x0473C3E6u, 0x0473C3E6u, 0x0473C3E6u};
inline constexpr uint32_t kThumbnailIndexVersion = 3;
inline constexpr uint32_t kPngRecordType = 0x2F7D0004u;
inline constexpr uint32_t kScanImportLimit = 500;
inline constexpr Zo::ResourceKey kNoThumbnailKey{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

// Where an imported creation came from: the writing installation and the creation's key there.
struct cThumbnailOrigin
{
    uint32_t mMachineId = 0;
    uint32_t mGroup = 0;
    uint32_t mInstance = 0;
    bool operator<(const cThumbnailOrigin& o) const
    {
        return mMachineId != o.mMachineId ? mMachineId < o.mMachineId
               : mGroup != o.mGroup      ? mGroup < o.mGroup
                                         : mInstance < o.mInstance;
    }
    bool operator==(const cThumbnailOrigin&) const = default;
};

struct cKeyLess
{
    bool operator()(const Zo::ResourceKey& a, const Zo::ResourceKey& b) const
    {
        return a.mInstance != b.mInstance ? a.mInstance < b.mInstance
               : a.mType != b.mType       ? a.mType < b.mType
                                          : a.mGroup < b.mGroup;
    }
};

// The contents of an index record as read.
struct cThumbnailIndex
{
    uint32_t mVersion = 0;
    std::vector<std::pair<std::u16string, Zo::ResourceKey>> mFiles;
    std::vector<std::pair<Zo::ResourceKey, cThumbnailOrigin>> mOrigins;
};

// Reads an index of version 0 to 3; false for a later version, a path longer than the record
// or a short record, with what was read before it in out.
bool ReadThumbnailIndex(Zo::IO::IStream* stream, cThumbnailIndex& out);

// A creation's name as a file name: separators, ".." and control characters become "_"; an
// empty name becomes "Creation".
std::u16string SafeThumbnailName(const std::u16string& name);

// The FNV-1 hash of the system's description texts (operating system, then processor).
uint32_t ComputeMachineId(const std::string& system, const std::string& processor);

class cImportExport final : public Zo::Messaging::IHandler
{
public:
    cImportExport() = default;
    ~cImportExport();
    cImportExport(const cImportExport&) = delete;
    cImportExport& operator=(const cImportExport&) = delete;

    // The program's start: the creature folder is the user-data folder, "Thumbnails/" (unless
    // flat) and "Default Folder Thumb/"; the machine id from this system. False (nothing done)
    // when there is no user-data folder.
    bool Init(bool flatFolder);
    // The same with a given creature folder (ending in "/") and machine id: creates the folder,
    // loads the index, scans, saves the index when the scan changed it, registers for dropped
    // files. Always true.
    bool InitWithFolder(const std::u16string& creatureFolder, uint32_t machineId);
    bool Shutdown();

    // The folder of a model type; other types leave path unchanged.
    void GetFolderForType(uint32_t modelType, std::u16string& path) const;
    // folder + name + ".png", or when that exists and overwriting is not allowed the first free
    // "name (i).png", i up to 999. False when none is free or the type has no folder.
    bool MakeThumbnailPath(const std::u16string& name, uint32_t modelType, std::u16string& path, bool overwrite);
    // Writes the creation (header and model record) into the picture, the picture as the PNG
    // record of the creation into the server content database and as a file named after the
    // creation in its kind's folder, and records the file and the origin.
    bool SaveNewThumbnail(const cAssetMetadata& metadata, const std::vector<uint8_t>& modelRecord,
                          cImagePayload& picture, bool overwrite);
    // Rewrites the creation header of the key's picture (the PNG record of the server content
    // database) from the creation's metadata record as it now stands, keeping the model record
    // the picture carries, and writes the picture to every file recorded for the key and back
    // into the record. The key is matched by instance and group (the metadata names its model
    // record, the files the creation). False without metadata, picture or recorded file, or
    // when a write fails.
    bool RefreshThumbnails(const Zo::ResourceKey& key);
    // Deletes the files recorded for the key that lie inside the library's folders and forgets
    // the key's files and origin. Always true.
    bool ForgetThumbnails(const Zo::ResourceKey& key);
    // Imports the pictures of the folders not recorded yet, at most 500 a scan; a failed one is
    // recorded with the all-ones key and not tried again. True when anything was recorded.
    bool ScanFolders();
    bool LoadIndex();
    bool SaveIndex();
    // True only for a new import (key the new local key). A creation imported before, or one
    // the catalog holds, gives its key and false; a failure gives all ones and false.
    bool ImportThumbnail(const std::u16string& path, Zo::ResourceKey& key);

    // Dropped files (0x024CE123). Always true.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    uint32_t GetFileCount() const { return uint32_t(mPathToKey.size()); }
    const std::u16string& GetCreatureFolder() const { return mFolders[1]; }
    uint32_t GetMachineId() const { return mMachineId; }
    // The recorded key of a path (all ones: failed), or false when the path is not recorded.
    bool FindPath(const std::u16string& path, Zo::ResourceKey& key) const;

private:
    void RecordPath(const std::u16string& path, const Zo::ResourceKey& key);
    void RecordOrigin(const cThumbnailOrigin& origin, const Zo::ResourceKey& key);
    bool InsideFolders(const std::u16string& path) const;
    // The recorded key of the same instance and group as key; false when none is recorded.
    bool FindRecordedKey(const Zo::ResourceKey& key, Zo::ResourceKey& recorded) const;

    std::map<std::u16string, Zo::ResourceKey> mPathToKey;
    std::multimap<Zo::ResourceKey, std::u16string, cKeyLess> mKeyToPaths;
    uint32_t mMachineId = 0;
    std::map<cThumbnailOrigin, Zo::ResourceKey> mOriginToKey;
    std::map<Zo::ResourceKey, cThumbnailOrigin, cKeyLess> mKeyToOrigin;
    cImagePayload mPayload;
    // Seven folders: cell, creature, building, flora, vehicle, ufo, adventure; only the
    // creature folder is configured.
    std::array<std::u16string, 7> mFolders;
    bool mFlatFolder = false;
    bool mRegistered = false;
};

// The program's library (null while the editor has not started it).
cImportExport* GetThumbnailImportExport();
// Returns the previous one.
cImportExport* SetThumbnailImportExport(cImportExport* library);
