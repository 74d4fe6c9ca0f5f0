#pragma once
// Finding package files on disk and registering them with the resource manager by priority, so
// that lookups see, from highest to lowest: the loose files of the data folder's "Config/"
// folder (2), "Preload.package" held in memory (1), the data folder's other packages and the
// locale packages (0), and last the extra package folders (-1000).
//
// Locale packages are records of type 0x06EFC6AA whose instance is the FNV-1 hash of the
// lower-cased locale code, embedded in registered databases, and the packages of the locale's
// folder under the data folder's "Locale/" (and under App directory 0x06CBED3A when set).
// Folder names that come from locale codes must be plain names: nothing is read outside the
// locale folder.

#include "app/resources/IDatabase.h"

#include <cstdint>
#include <string>
#include <vector>

class ResourceManager;

constexpr uint32_t kLocalePackageType = 0x06EFC6AAu;
constexpr int32_t kExtraPackagePriority = -1000;
// The type of HTML pages: the lower-case FNV-1 id of their extension "html", so that a key
// text parses to the same type with or without the registered name.
constexpr uint32_t kHtmlType = 0xDD6233D6u;

// Matches keys field by field (0xFFFFFFFF: anything); the group through the mask.
class KeyPatternFilter final : public IDatabaseKeyFilter
{
public:
    KeyPatternFilter(uint32_t instance, uint32_t group, uint32_t type, uint32_t groupMask)
        : mInstance(instance), mGroup(group), mType(type), mGroupMask(groupMask)
    {
    }
    bool Accept(const Zo::ResourceKey& key, const RecordInfo& info) override;

private:
    uint32_t mInstance;
    uint32_t mGroup;
    uint32_t mType;
    uint32_t mGroupMask;
};

using PackagePathFilter = bool (*)(const std::u16string& path, void* data);

// Registers every "*.package" directly in folder (case ignored) that the filter accepts and
// that opens for reading. Returns how many were registered; each registered package is also
// appended (with a reference) to opened when given.
uint32_t OpenPackagesInFolder(ResourceManager* manager, const std::u16string& folder, PackagePathFilter filter,
                              void* filterData, int32_t priority, std::vector<IDatabase*>* opened = nullptr);
// The paths of the "*.package" files directly in folder (case ignored), sorted by name.
std::vector<std::u16string> ListPackageFiles(const std::u16string& folder);
// The whole file (at most 4 GiB - 1); false when it cannot be read whole.
bool ReadWholePackageFile(const std::u16string& path, std::vector<char>& data);
// A package over a copy of the bytes, registered at priority whether or not it opened; the
// caller receives one reference.
class DatabasePackedFile;
DatabasePackedFile* RegisterMemoryPackage(ResourceManager* manager, std::vector<char>& data, const std::u16string& path,
                                          int32_t priority, const char* streamName = "OV_App/DPFMemory/MemoryStream");
// Reads the whole file and registers a package over the bytes (even one whose header is bad,
// which then answers no key). False when the file cannot be read whole.
bool OpenPackageInMemory(ResourceManager* manager, const std::u16string& path, int32_t priority);
// A package embedded in a record of database; registered at priority. Null on failure; the
// caller receives one reference.
IDatabase* OpenEmbeddedPackage(ResourceManager* manager, const Zo::ResourceKey& key, IDatabase* database,
                               int32_t priority);
// The data folder's packages (no "Locale*" nor "Preload.package"), "Preload.package" in memory and
// the "Config/" folder. False only when the Config folder exists but does not open.
bool OpenDataPackages(ResourceManager* manager, const std::u16string& dataFolder);
// The start-up registration: type names, the extra package folder, then OpenDataPackages.
bool RegisterStartupDatabases(ResourceManager* manager);
// Registers the locale's packages (appended to packages) and, for a language other than
// English, the "en-us" ones after them. True when the locale's folder name was valid.
bool LoadLocalePackages(ResourceManager* manager, std::vector<IDatabase*>& packages, const char16_t* code);
