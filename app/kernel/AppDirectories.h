#pragma once
// The App directory map: folder ids to folder paths. Stored paths are absolute, use '/' as
// separator and always end with '/'. The start-up code fills the map before any database is
// opened; it is read wherever a path is built. Main thread only, not locked.

#include <cstdint>
#include <string>

// Folder ids.
constexpr uint32_t kAppDirProgram = 0x00A0214Au;
constexpr uint32_t kAppDirData = 0x00A02149u;
constexpr uint32_t kAppDirLocale = 0x045962CCu;     // data + "Locale/"
constexpr uint32_t kAppDirConfig = 0x00A0214Fu;     // data + "Config/"
constexpr uint32_t kAppDirLevels = 0x9FA28D2Cu;     // data + "Levels/"
constexpr uint32_t kAppDirUserData = 0x00A0214Bu;   // documents side: pictures, movies
constexpr uint32_t kAppDirUserAppData = 0x00A02151u; // games, preferences, server data, caches
constexpr uint32_t kAppDirTemp = 0x060BA02Fu;       // user application data + "Temp/"
constexpr uint32_t kAppDirPatches = 0x7FB9CEE1u;    // program + "Patches/"
constexpr uint32_t kAppDirAux = 0x00A02150u;        // never set by the start-up code
constexpr uint32_t kAppDirExtraPackages = 0x06CBED39u;
constexpr uint32_t kAppDirExtraLocale = 0x06CBED3Au;

// Stores the path made absolute (relative paths against the current folder; a path that cannot
// be made absolute is stored as given), with '\' turned into '/' and a final '/'. A null or
// empty path removes the entry.
void SetAppDirectory(uint32_t id, const char16_t* path);
// The stored characters, or null when the id is not in the map.
const char16_t* GetAppDirectoryText(uint32_t id);
// False when the id is not in the map; otherwise copies its path.
bool FindAppDirectory(uint32_t id, std::u16string& path);
// The data, program and aux folders; each creates an empty entry when missing.
const std::u16string& GetAppDirectory();
const std::u16string& GetAppProgramDirectory();
const std::u16string& GetAppAuxDirectory();
// Removes every entry (shutdown and tests).
void ClearAppDirectories();

// Looks for start/name, then one level up each time (start's last component dropped), until
// the folder exists; the found path (with '/' separators) goes to path. False when no level
// is left.
bool FindFolderInAncestors(const char16_t* start, const char16_t* name, std::u16string& path);
// At most 10 tries: true when path names a folder; otherwise "../" is put in front, provided
// the "../" chain itself is a folder. path keeps its last tried form.
bool FindFolderUpward(std::u16string& path);

// The start-up folders on this platform. The data folder is the setting "AppDir" (settings
// store), else the "Data" folder found from programFolder upward; the program folder is
// programFolder. The user-data folder is the setting "PlayerDir", else the XDG documents
// folder + "Quillmoor/"; the user application-data folder is the XDG data folder +
// "Quillmoor/", with "Temp/" in it. The user folders are created when missing. False when a
// user folder cannot be found or created.
bool InitAppDirectories(const char16_t* programFolder);
