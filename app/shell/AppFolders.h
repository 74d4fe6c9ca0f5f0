#pragma once
// The folders the program reads and writes, decided once at start-up from the switches and
// the place of the program: every path canonical, with '/' separators and a trailing '/'.
//
// Data folder: the dataDir value; else the first folder "Data" found beside the program and
// then in each parent folder; else the same search from the current folder. When no data
// folder exists the data-missing alert (1004) is shown and set-up fails: the program never
// falls back to scanning the current folder. User data: the userDataDir value; with the
// developer layout (devDirs without shipDirs) data + "../UserData/"; else the XDG data folder
// + the player folder name. Application data: the user data with the developer layout, else
// the XDG data folder + the application-data folder name; its "Temp/" and the program's
// "Patches/" are created when missing.

#include "app/kernel/AppDirectories.h"

#include <cstdint>
#include <string>

class CommandLine;

inline constexpr int32_t kAlertDataMissing = 1004;
inline constexpr const char* kDataMissingText =
    "The game cannot find data files necessary to run.\nReinstallation may be neccessary.";

// The marker file that a data folder carries (written by the build and by installDataTo).
inline constexpr const char* kDataFolderMarker = "QuillmoorData.marker";

struct cAppFolders
{
    bool mDefined = false;
    bool mDeveloperLayout = false;
    bool mMediaCentre = false;
    std::u16string mProgram;
    std::u16string mData;
    std::u16string mLocale;
    std::u16string mConfig;
    std::u16string mUserData;
    std::u16string mAppData;
    std::u16string mTemp;
    std::u16string mPatches;

    // The folder of an App directory id, or null when the id is not one of these.
    const std::u16string* Find(uint32_t id) const;
};

// Decides the folders (nothing when already defined) and defines them in the App directory
// map; false after the data-missing alert.
// playerFolder and appDataFolder are the folder names ("Quillmoor", "QuillmoorData").
bool SetUpAppFolders(const CommandLine& commandLine, const std::u16string& playerFolder,
                     const std::u16string& appDataFolder, cAppFolders& folders);

// The canonical form of a folder: '/' separators, "." and ".." resolved, relative paths made
// absolute from the current folder, a trailing '/'.
std::u16string CanonicalFolder(const std::u16string& path);

// installDataTo: replaces target with a copy of the data folder. A target that exists must be
// empty or carry the data folder's marker; anything else is refused (false, nothing deleted).
bool InstallDataTo(const std::u16string& dataFolder, const std::u16string& target);

std::string ToUtf8(const std::u16string& text);
