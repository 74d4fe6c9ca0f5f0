#include "app/kernel/AppDirectories.h"

#include "app/kernel/AppRegistry.h"

#include "Core/AxlKernel/io/SpecialDirectory.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <filesystem>
#include <map>

namespace {

std::map<uint32_t, std::u16string>& Directories()
{
    static std::map<uint32_t, std::u16string> directories;
    return directories;
}

bool IsFolder(const std::u16string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(::ConvertToString8FromString16(path), error);
}

void ToForwardSlashes(std::u16string& path)
{
    for (char16_t& c : path)
        if (c == u'\\')
            c = u'/';
}

const std::u16string& GetOrCreate(uint32_t id) { return Directories()[id]; }

} // namespace

void SetAppDirectory(uint32_t id, const char16_t* path)
{
    // No path unsets the folder: stored as "/" it would send the folder's files to the root.
    if (!path || !*path)
    {
        Directories().erase(id);
        return;
    }
    std::u16string text = path;
    ToForwardSlashes(text);
    std::u16string stored = text;
    if (!text.empty() && text[0] != u'/')
    {
        std::error_code error;
        std::filesystem::path absolute =
            std::filesystem::absolute(::ConvertToString8FromString16(text), error);
        if (!error)
            stored = ::ConvertToString16FromString8(absolute.string());
    }
    if (stored.empty() || stored.back() != u'/')
        stored += u'/';
    Directories()[id] = stored;
}

const char16_t* GetAppDirectoryText(uint32_t id)
{
    auto found = Directories().find(id);
    return found == Directories().end() ? nullptr : found->second.c_str();
}

bool FindAppDirectory(uint32_t id, std::u16string& path)
{
    auto found = Directories().find(id);
    if (found == Directories().end())
        return false;
    path = found->second;
    return true;
}

const std::u16string& GetAppDirectory() { return GetOrCreate(kAppDirData); }
const std::u16string& GetAppProgramDirectory() { return GetOrCreate(kAppDirProgram); }
const std::u16string& GetAppAuxDirectory() { return GetOrCreate(kAppDirAux); }

void ClearAppDirectories() { Directories().clear(); }

bool FindFolderInAncestors(const char16_t* start, const char16_t* name, std::u16string& path)
{
    if (!start || !name)
        return false;
    std::u16string folder = start;
    ToForwardSlashes(folder);
    while (!folder.empty() && folder.back() == u'/' && folder.size() > 1)
        folder.pop_back();
    for (;;)
    {
        std::u16string candidate = folder;
        if (candidate.empty() || candidate.back() != u'/')
            candidate += u'/';
        candidate += name;
        if (IsFolder(candidate))
        {
            path = candidate;
            return true;
        }
        size_t slash = folder.find_last_of(u'/');
        if (folder.empty() || slash == std::u16string::npos || folder == u"/")
            return false;
        folder = slash == 0 ? std::u16string(u"/") : folder.substr(0, slash);
    }
}

bool FindFolderUpward(std::u16string& path)
{
    std::u16string prefix;
    std::u16string original = path;
    for (int tries = 0; tries < 10; ++tries)
    {
        if (IsFolder(path))
            return true;
        prefix += u"../";
        if (!IsFolder(prefix))
            return false;
        path = prefix + original;
    }
    return false;
}

bool InitAppDirectories(const char16_t* programFolder)
{
    std::u16string program = programFolder ? programFolder : u"";
    if (!program.empty())
    {
        SetAppDirectory(kAppDirProgram, program.c_str());
        SetAppDirectory(kAppDirPatches, (GetAppProgramDirectory() + u"Patches/").c_str());
    }
    std::u16string value;
    std::u16string data;
    if (ReadRegistryText(RegistryRoot::kLocalMachine, kAppRegistryKey, u"AppDir", value) && !value.empty())
        data = value;
    else if (!program.empty())
        FindFolderInAncestors(program.c_str(), u"Data", data);
    if (!data.empty())
    {
        SetAppDirectory(kAppDirData, data.c_str());
        const std::u16string& root = GetAppDirectory();
        SetAppDirectory(kAppDirLocale, (root + u"Locale/").c_str());
        SetAppDirectory(kAppDirConfig, (root + u"Config/").c_str());
        SetAppDirectory(kAppDirLevels, (root + u"Levels/").c_str());
    }

    char16_t folder[4096];
    std::u16string player;
    if (ReadRegistryText(RegistryRoot::kLocalMachine, kAppRegistryKey, u"PlayerDir", value) && !value.empty())
        player = value;
    else if (Zo::IO::GetSpecialDirectory(Zo::IO::kSpecialDirectoryDocuments, folder, false, 4096) > 0)
        player = std::u16string(folder) + u"Quillmoor/";
    if (Zo::IO::GetSpecialDirectory(Zo::IO::kSpecialDirectoryAppData, folder, false, 4096) <= 0 || player.empty())
        return false;
    SetAppDirectory(kAppDirUserData, player.c_str());
    SetAppDirectory(kAppDirUserAppData, (std::u16string(folder) + u"Quillmoor/").c_str());
    SetAppDirectory(kAppDirTemp, (Directories()[kAppDirUserAppData] + u"Temp/").c_str());
    bool ok = true;
    for (uint32_t id : {kAppDirUserData, kAppDirUserAppData, kAppDirTemp})
    {
        std::error_code error;
        std::filesystem::create_directories(ConvertToString8FromString16(Directories()[id]), error);
        ok = ok && IsFolder(Directories()[id]);
    }
    return ok;
}
