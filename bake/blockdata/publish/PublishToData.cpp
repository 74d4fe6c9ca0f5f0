/*
 * Turns a list of record keys into files in one kind folder under the data folder and returns how
 * many were written. PublishRecords finds the source of each key and splits the work: records of
 * folder databases go to CopyRecordsToData as plain file copies, then records of packages are
 * written through cKindFolder, a database opened on the same destination. Both paths start the
 * source-control client through the shared pointer gRun, with "edit" before a write and "add"
 * after it. The client's result is ignored, so the count reflects only the files. File system
 * errors go into error codes and show up as a lower count.
 */
#include "bake/blockdata/publish/PublishToData.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppSettings.h"
#include "app/kernel/RunProgram.h"
#include "app/resources/AppDatabases.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/RecordBytes.h"
#include "app/resources/ResourceManager.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace BlockData::Publish {
namespace {

namespace fs = std::filesystem;

// The list must hold one to three arguments; an empty or longer one starts nothing and returns
// false. The nullptr after the last string ends RunProgram's variable argument list, so a longer
// command needs its own case here.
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

// Shared by the whole process and changed without a lock, so set it before publishing starts.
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
    // Group comes before instance, each padded to eight digits: group 0x40626200 and instance
    // 0x1234 give "_0x40626200!0x00001234.". The closing dot is already there for the type that
    // follows.
    std::snprintf(text, sizeof(text), "_0x%08x!0x%08x.", key.mGroup, key.mInstance);
    std::u16string out = cutName + ConvertToString16(text);
    if (!typeName.empty())
        return out + typeName;
    std::snprintf(text, sizeof(text), "0x%08x", key.mType);
    return out + ConvertToString16(text);
}

// To p4 an "@" in a file argument begins a revision specifier, so "da@ta/x.bem" has to be passed
// as "da%40ta/x.bem".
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
    // Null restores the default, so gRun can be called without a check.
    gRun = run ? run : &RunOnPath;
}

int32_t CopyRecordsToData(const std::vector<sRecordFile>& files, const std::string& dataFolder,
                          const std::string& subFolder, const char* kindFolder, bool useSourceControl)
{
    if (!kindFolder)
        return 0;
    // The path operator adds a separator only where one is missing, so dataFolder may end in a
    // slash or not.
    const fs::path folder = fs::path(dataFolder) / subFolder / kindFolder;
    std::error_code error;
    fs::create_directories(folder, error);
    const std::string client = useSourceControl ? SourceControlClient() : std::string();
    int32_t copied = 0;
    // A rejected name is skipped before the client starts or the disk is touched. "../x.bem" has
    // the file name "x.bem", which differs from the whole string, so it is rejected.
    for (const sRecordFile& file : files)
    {
        // A file name is a plain name: nothing lands outside the kind folder.
        if (file.mFileName.empty() || fs::path(file.mFileName).filename().string() != file.mFileName ||
            file.mFileName == "." || file.mFileName == "..")
            continue;
        const fs::path destination = folder / file.mFileName;
        if (useSourceControl)
            gRun(client, {"edit", EscapeForCheckout(destination.string())});
        // The client is not waited for, so its "edit" may not have made the file writable yet.
        // Adding the owner's write permission here lets the overwrite succeed either way.
        if (fs::exists(destination, error))
            fs::permissions(destination, fs::perms::owner_write, fs::perm_options::add, error);
        if (fs::copy_file(file.mSourcePath, destination, fs::copy_options::overwrite_existing, error))
            ++copied;
        if (useSourceControl)
            gRun(client, {"add", "-f", destination.string()});
    }
    return copied;
}

namespace {

// The kind folder as a folder database, named through the resource manager while it is open.
class cKindFolder
{
public:
    explicit cKindFolder(const std::string& folder)
        : mpDatabase(new DatabaseDirectoryFiles(ConvertToString16FromString8(folder).c_str())),
          mpResources(ResourceManager::Get())
    {
        // Failure is kept in mbOpen instead of being thrown; check IsOpen() before using the
        // database.
        mbOpen = mpDatabase->Init() && mpDatabase->Open(3, 4, false);
        if (mbOpen && mpResources)
            mpDatabase->SetObserver(true, mpResources, true);
    }
    // Undoes the constructor in reverse: the observer is removed while the database is still open,
    // then it is closed. Shutdown and Release also run when opening failed.
    ~cKindFolder()
    {
        if (mbOpen)
        {
            if (mpResources)
                mpDatabase->SetObserver(false, mpResources, true);
            mpDatabase->Close();
        }
        mpDatabase->Shutdown();
        mpDatabase->Release();
    }
    // A copy would close and release the same database a second time.
    cKindFolder(const cKindFolder&) = delete;
    cKindFolder& operator=(const cKindFolder&) = delete;

    bool IsOpen() const { return mbOpen; }
    DatabaseDirectoryFiles& Database() { return *mpDatabase; }
    // The path of the file that holds the key's record, when it has one.
    bool PathOf(const Zo::ResourceKey& key, std::string& path)
    {
        std::u16string name;
        // On false, path is left unchanged.
        if (!mpDatabase->GetRecordName(key, name))
            return false;
        path = (fs::path(ConvertToString8FromString16(mpDatabase->GetPath())) / ConvertToString8FromString16(name))
                   .string();
        return true;
    }

private:
    DatabaseDirectoryFiles* mpDatabase;
    ResourceManager* mpResources;
    bool mbOpen = false;
};

} // namespace

bool HoldsRecord(IDatabase* database, const Zo::ResourceKey& key)
{
    // A null database holds nothing, so a list of sources may contain null entries.
    return database && database->OpenRecord(key, nullptr, Zo::IO::kAccessFlagRead, 0, false, nullptr);
}

int32_t PublishRecords(const std::vector<Zo::ResourceKey>& keys, const std::vector<IDatabase*>& sources,
                       const std::string& dataFolder, const std::string& subFolder, const char* kindFolder,
                       bool useSourceControl)
{
    if (!kindFolder)
        return 0;
    std::vector<sRecordFile> files;
    // The source pointers are borrowed and must stay valid until the function returns.
    std::vector<std::pair<IDatabase*, Zo::ResourceKey>> packed;
    for (const Zo::ResourceKey& key : keys)
    {
        if (IsModelFileType(key.mType))
            continue;
        for (IDatabase* source : sources)
        {
            if (!HoldsRecord(source, key))
                continue;
            std::u16string name;
            if (DatabaseDirectoryFiles* folder = AsDirectoryDatabase(source))
            {
                if (folder->GetRecordName(key, name))
                    files.push_back({(fs::path(ConvertToString8FromString16(folder->GetPath())) /
                                      ConvertToString8FromString16(name))
                                         .string(),
                                     ConvertToString8FromString16(name)});
            }
            else
                packed.emplace_back(source, key);
            // The first source holding the key ends the search, so the order of sources decides
            // which version is published. A key listed twice is handled and counted twice.
            break;
        }
    }
    int32_t published = CopyRecordsToData(files, dataFolder, subFolder, kindFolder, useSourceControl);
    if (packed.empty())
        return published;
    const fs::path path = fs::path(dataFolder) / subFolder / kindFolder;
    std::error_code error;
    fs::create_directories(path, error);
    cKindFolder folder(path.string() + "/");
    if (!folder.IsOpen())
        return published;
    const std::string client = useSourceControl ? SourceControlClient() : std::string();
    std::vector<uint8_t> bytes;
    for (const auto& [source, key] : packed)
    {
        if (!Resource::ReadRecordBytes(source, key, bytes))
            continue;
        std::string destination;
        // A record not yet in the kind folder has no path, so a first publish sends only "add";
        // publishing it again sends "edit" and then "add".
        if (useSourceControl && folder.PathOf(key, destination))
            gRun(client, {"edit", EscapeForCheckout(destination)});
        // The folder database writes beside the file and puts the new one in its place, so a
        // read-only file from an earlier check-in is replaced too.
        if (!Resource::WriteRecordBytes(&folder.Database(), key, bytes.data(), uint32_t(bytes.size())))
            continue;
        ++published;
        // The path is looked up again because a new record gets its file name only through the
        // write.
        if (useSourceControl && folder.PathOf(key, destination))
            gRun(client, {"add", "-f", destination});
    }
    return published;
}

} // namespace BlockData::Publish
