#pragma once
// The global-data packages: every "*.package" of the levels folder, each held entirely in
// memory and added to the resource manager with priority 1000, in a table keyed by the
// lower-cased path. Opening a path again replaces its package and evicts the cached records
// the new package provides, so that later reads see the packages as they now stand.

#include <cstdint>
#include <string>

class DatabasePackedFile;

namespace OV {

inline constexpr int32_t kGlobalDataPackagePriority = 1000;

class GlobalDataPackages
{
public:
    // The packages of the levels folder; with none there and loadServerPackages set,
    // "Levels.package" and "ServerData.package" of the App folder. The number opened.
    static uint32_t OpenPackages(bool loadServerPackages);
    // Opens the file at path (replacing a package open under the path); none when the file
    // cannot be read whole, or when the path is new and openIfNew is false.
    static DatabasePackedFile* OpenPackage(const std::u16string& path, bool openIfNew);
    // The package open under path, or none.
    static DatabasePackedFile* Find(const std::u16string& path);
    // Removes every package from the resource manager and releases it (shutdown and tests).
    static void CloseAll();
};

} // namespace OV
