/*
 * Works out the folders the program uses, starting from its own path and the command line, and
 * registers them through SetAppDirectory; it can also copy the data folder to another place.
 * SetUpAppFolders fills a cAppFolders object once, and Find then reads it by id. Folder strings go
 * through CanonicalFolder or are built from its results, so they end in a separator and subfolder
 * names can simply be appended. File system calls report through error codes rather than
 * exceptions, so each caller decides which failures matter.
 */
#include "app/shell/AppFolders.h"

#include "app/kernel/AppAlert.h"
#include "app/kernel/AppLog.h"
#include "app/shell/Switches.h"

#include "Core/AxlKernel/io/PathUtil.h"
#include "Core/AxlKernel/io/SpecialDirectory.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string ToUtf8(const std::u16string& text)
{
    return ConvertToString8FromString16(text);
}

namespace {

// An empty path, a missing one and one that can't be examined all give false, because the error
// code overload doesn't throw.
bool IsFolder(const std::u16string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(fs::path(ToUtf8(path)), error);
}

// Looks for a folder "Data" in start and then in each of its parents.
bool SearchData(const std::u16string& start, std::u16string& found)
{
    // found is written only on success, so a failed search leaves the caller's string as it was.
    std::u16string path;
    if (!FindFolderInAncestors(start.c_str(), u"Data", path))
        return false;
    found = CanonicalFolder(path);
    return true;
}

std::u16string XdgDataFolder()
{
    char16_t buffer[1024];
    int32_t length = Zo::IO::GetSpecialDirectory(Zo::IO::kSpecialDirectoryAppData, buffer, false, 1024);
    // The result is used as a prefix, so the fallback "./" places the per-user folders under the
    // current folder once CanonicalFolder has run.
    return length > 0 ? std::u16string(buffer, size_t(length)) : std::u16string(u"./");
}

void CreateFolder(const std::u16string& path)
{
    // The error is dropped on purpose of the signature: a folder that can't be created doesn't
    // stop the set-up.
    std::error_code error;
    fs::create_directories(fs::path(ToUtf8(path)), error);
}

} // namespace

// The pointer refers to a member, so it lives only as long as this object; an id without a case
// gives null.
const std::u16string* cAppFolders::Find(uint32_t id) const
{
    switch (id) {
    case kAppDirProgram: return &mProgram;
    case kAppDirData: return &mData;
    case kAppDirLocale: return &mLocale;
    case kAppDirConfig: return &mConfig;
    case kAppDirUserData: return &mUserData;
    case kAppDirUserAppData: return &mAppData;
    case kAppDirTemp: return &mTemp;
    case kAppDirPatches: return &mPatches;
    default: return nullptr;
    }
}

std::u16string CanonicalFolder(const std::u16string& path)
{
    std::u16string result = path;
    for (char16_t& c : result)
        if (c == u'\\')
            c = u'/';
    // A path without a leading slash is taken as relative: with /home/u current, "Data\x" becomes
    // "/home/u/Data/x/". An empty path therefore yields the current folder.
    if (result.empty() || result[0] != u'/') {
        std::error_code error;
        std::u16string current = ConvertToString16FromString8(fs::current_path(error).string());
        PathAppendSeparator(current);
        result = current + result;
    }
    PathCanonicalize(result, true);
    PathAppendSeparator(result);
    return result;
}

bool SetUpAppFolders(const CommandLine& commandLine, const std::u16string& playerFolder,
                     const std::u16string& appDataFolder, cAppFolders& folders)
{
    // These two flags are read again on every call, even when the folders are already defined.
    // kShipDirs wins over kDevDirs when both are given.
    folders.mDeveloperLayout = Switches::Has(commandLine, Switches::kDevDirs) &&
                               !Switches::Has(commandLine, Switches::kShipDirs);
    folders.mMediaCentre = Switches::Has(commandLine, Switches::kMce);
    if (folders.mDefined)
        return true;

    std::u16string program = commandLine.GetArgument(0);
    size_t slash = program.find_last_of(u"/\\");
    // Keeps the slash: "bin/game" gives "bin/", and a bare "game" gives "./".
    program = slash == std::u16string::npos ? std::u16string(u"./") : program.substr(0, slash + 1);
    if (program.size() > 260)
        program.resize(260);
    folders.mProgram = CanonicalFolder(program);

    std::u16string data;
    // A data folder named by switch is final: if it doesn't exist, set-up fails below instead of
    // falling back to the search. Without the switch, the program's folder and its parents are
    // tried first, then the current folder and its parents.
    if (Switches::Value(commandLine, Switches::kDataDir, data)) {
        data = CanonicalFolder(data);
    } else if (!SearchData(folders.mProgram, data)) {
        std::error_code error;
        std::u16string current = ConvertToString16FromString8(fs::current_path(error).string());
        if (!SearchData(current, data))
            data.clear();
    }
    if (!IsFolder(data)) {
        AppLog("data folder not found: %s", data.empty() ? "(none)" : ToUtf8(data).c_str());
        ShowAlert(kDataMissingText, kAlertDataMissing, kAlertError);
        // mDefined is still false here, so a later call goes through the whole set-up again.
        return false;
    }
    folders.mData = data;
    folders.mLocale = data + u"Locale/";
    folders.mConfig = data + u"Config/";

    std::u16string userData;
    const bool userDataNamed = Switches::Value(commandLine, Switches::kUserDataDir, userData);
    if (userDataNamed)
        folders.mUserData = CanonicalFolder(userData);
    else if (folders.mDeveloperLayout)
        folders.mUserData = CanonicalFolder(data + u"../UserData/");
    else
        folders.mUserData = CanonicalFolder(XdgDataFolder() + playerFolder);

    // A named user data folder holds every per-user file, the application's own (Games,
    // Preferences, Temp) among them, as the developer layout does: nothing goes to the home.
    folders.mAppData = folders.mDeveloperLayout || userDataNamed ? folders.mUserData
                                                                 : CanonicalFolder(XdgDataFolder() + appDataFolder);
    folders.mTemp = folders.mAppData + u"Temp/";
    CreateFolder(folders.mTemp);
    folders.mPatches = folders.mProgram + u"Patches/";
    CreateFolder(folders.mPatches);
    // Set only after the data folder was found; from now on further calls return early and the
    // paths stay fixed.
    folders.mDefined = true;
    SetAppDirectory(kAppDirProgram, folders.mProgram.c_str());
    SetAppDirectory(kAppDirData, folders.mData.c_str());
    SetAppDirectory(kAppDirLocale, folders.mLocale.c_str());
    SetAppDirectory(kAppDirConfig, folders.mConfig.c_str());
    SetAppDirectory(kAppDirLevels, (folders.mData + u"Levels/").c_str());
    SetAppDirectory(kAppDirUserData, folders.mUserData.c_str());
    SetAppDirectory(kAppDirUserAppData, folders.mAppData.c_str());
    SetAppDirectory(kAppDirTemp, folders.mTemp.c_str());
    SetAppDirectory(kAppDirPatches, folders.mPatches.c_str());
    return true;
}

// Replaces target with a copy of dataFolder. An existing target is deleted first, but only if it
// is an empty folder or contains the marker file; anything else is refused untouched.
bool InstallDataTo(const std::u16string& dataFolder, const std::u16string& target)
{
    fs::path to(ToUtf8(CanonicalFolder(target)));
    fs::path from(ToUtf8(dataFolder));
    std::error_code error;
    if (fs::exists(to, error)) {
        if (!fs::is_directory(to, error)) {
            AppLog("installDataTo: %s is not a folder; nothing copied", to.c_str());
            return false;
        }
        bool empty = fs::is_empty(to, error);
        // This check must stay ahead of remove_all, since it is what keeps a mistyped target from
        // losing unrelated files.
        if (!empty && !fs::exists(to / kDataFolderMarker, error)) {
            AppLog("installDataTo: %s is not empty and holds no data folder; nothing deleted", to.c_str());
            return false;
        }
        fs::remove_all(to, error);
        if (error) {
            AppLog("installDataTo: %s could not be cleared", to.c_str());
            return false;
        }
    }
    fs::create_directories(to, error);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error) {
        AppLog("installDataTo: copying into %s failed", to.c_str());
        return false;
    }
    // The copy brings the marker along if the source has one; otherwise an empty file is created,
    // so that a later install recognises this folder and may replace it.
    if (!fs::exists(to / kDataFolderMarker, error)) {
        std::FILE* marker = std::fopen((to / kDataFolderMarker).c_str(), "w");
        if (marker)
            std::fclose(marker);
    }
    return true;
}
