#include "bake/blockdata/publish/PublishToData.h"

#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppSettings.h"
#include "app/kernel/RunProgram.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace BlockData::Publish {
namespace {

namespace fs = std::filesystem;

bool RunOnPath(const std::string& program, const std::vector<std::string>& arguments)
{
    // RunProgram takes a fixed list; the commands here have at most three arguments.
    switch (arguments.size())
    {
    case 1: return RunProgram(program.c_str(), arguments[0].c_str(), nullptr);
    case 2: return RunProgram(program.c_str(), arguments[0].c_str(), arguments[1].c_str(), nullptr);
    case 3:
        return RunProgram(program.c_str(), arguments[0].c_str(), arguments[1].c_str(), arguments[2].c_str(), nullptr);
    default: return false;
    }
}

tRunProgram gRun = &RunOnPath;

std::string SourceControlClient()
{
    return GetAppSettings().GetOr(kSourceControlSetting, kDefaultSourceControlClient);
}

} // namespace

const char* KindFolderName(uint32_t kindLetter)
{
    switch (kindLetter)
    {
    case 'a': return "Cell";
    case 'b': return "Creature";
    case 'c': return "Building";
    case 'd': return "Vehicle";
    case 'e': return "UFO";
    case 'f': return "Flora";
    case 'k': return "Palette";
    default: return nullptr;
    }
}

bool IsModelFileType(uint32_t type)
{
    return type == 0x2B978C46u || type == 0x24682294u || type == 0x2399BE55u || type == 0x3D97A8E4u ||
           type == 0x476A98C7u || type == 0x438F6347u;
}

std::u16string CutRecordName(const std::u16string& name)
{
    for (const char16_t* mark : {u"_@", u"_0x", u"."})
    {
        const size_t at = name.rfind(mark);
        if (at != std::u16string::npos)
            return name.substr(0, at);
    }
    return name;
}

std::u16string CanonicalRecordName(const std::u16string& cutName, const Zo::ResourceKey& key,
                                   const std::u16string& typeName)
{
    char text[64];
    std::snprintf(text, sizeof(text), "_0x%08x!0x%08x.", key.mGroup, key.mInstance);
    std::u16string out = cutName + ConvertToString16(text);
    if (!typeName.empty())
        return out + typeName;
    std::snprintf(text, sizeof(text), "0x%08x", key.mType);
    return out + ConvertToString16(text);
}

std::string EscapeForCheckout(const std::string& path)
{
    std::string out;
    for (char c : path)
    {
        if (c == '@')
            out += "%40";
        else
            out += c;
    }
    return out;
}

void SetRunProgram(tRunProgram run)
{
    gRun = run ? run : &RunOnPath;
}

int32_t CopyRecordsToData(const std::vector<sRecordFile>& files, const std::string& dataFolder,
                          const std::string& subFolder, const char* kindFolder, bool useSourceControl)
{
    if (!kindFolder)
        return 0;
    const fs::path folder = fs::path(dataFolder) / subFolder / kindFolder;
    std::error_code error;
    fs::create_directories(folder, error);
    const std::string client = useSourceControl ? SourceControlClient() : std::string();
    int32_t copied = 0;
    for (const sRecordFile& file : files)
    {
        // A file name is a plain name: nothing lands outside the kind folder.
        if (file.mFileName.empty() || fs::path(file.mFileName).filename().string() != file.mFileName ||
            file.mFileName == "." || file.mFileName == "..")
            continue;
        const fs::path destination = folder / file.mFileName;
        if (useSourceControl)
            gRun(client, {"edit", EscapeForCheckout(destination.string())});
        if (fs::exists(destination, error))
            fs::permissions(destination, fs::perms::owner_write, fs::perm_options::add, error);
        if (fs::copy_file(file.mSourcePath, destination, fs::copy_options::overwrite_existing, error))
            ++copied;
        if (useSourceControl)
            gRun(client, {"add", "-f", destination.string()});
    }
    return copied;
}

} // namespace BlockData::Publish
