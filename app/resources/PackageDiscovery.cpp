/*
 * Finds "*.package" files on disk or inside database records, opens each as a packed-file database
 * and registers it with the resource manager. Files are listed by ListPackages and opened in
 * place, while the preload package and embedded ones are read whole and go through
 * RegisterMemoryPackage. The manager takes its own reference when a database is registered, so
 * each path then either drops the reference it created or hands it to the caller. Databases of
 * equal priority are searched in the order they were registered, so the order of calls here
 * decides which copy of a resource is found.
 */
#include "app/resources/PackageDiscovery.h"

#include "app/kernel/AppDirectories.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabasePackedFile.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/text/Locale.h"
#include "Core/AxlKernel/text/LocaleId.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using Zo::ResourceKey;

namespace {

// Lowers A to Z only, so the comparisons below do not depend on the locale; an accented capital
// and its small letter stay different.
char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool EndsWithNoCase(const std::u16string& text, const std::u16string& suffix)
{
    if (text.size() < suffix.size())
        return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (Fold(text[text.size() - suffix.size() + i]) != Fold(suffix[i]))
            return false;
    return true;
}

// Compares from position at, with both kinds of slash taken as equal. The caller must keep at
// within text.size(): the subtraction is unsigned and would wrap to a huge length otherwise.
bool StartsWithNoCase(const std::u16string& text, size_t at, const std::u16string& prefix)
{
    if (text.size() - at < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        char16_t a = text[at + i] == u'\\' ? u'/' : Fold(text[at + i]);
        char16_t b = prefix[i] == u'\\' ? u'/' : Fold(prefix[i]);
        if (a != b)
            return false;
    }
    return true;
}

// "Data\Locale" becomes "Data/Locale/". An empty folder stays empty, because a lone "/" would name
// the root.
std::u16string WithSlash(std::u16string folder)
{
    for (char16_t& c : folder)
        if (c == u'\\')
            c = u'/';
    if (!folder.empty() && folder.back() != u'/')
        folder += u'/';
    return folder;
}

// The "*.package" files directly in folder (found without regard to case), sorted by name;
// resolved receives the folder as it is on disk, with a final '/'.
std::vector<std::u16string> ListPackages(const std::u16string& folder, std::u16string* resolved = nullptr)
{
    std::vector<std::u16string> names;
    std::string native;
    Zo::IO::CaseInsensitivePath::Resolve(folder.c_str(), native);
    if (resolved)
        *resolved = WithSlash(ConvertToString16FromString8(native));
    std::error_code error;
    std::filesystem::directory_iterator it(native, error);
    // A folder that is missing or cannot be listed gives an empty list, not an exception. The
    // resolved path has already been handed out by then.
    if (error)
        return names;
    for (const auto& entry : it)
    {
        std::error_code entryError;
        if (!entry.is_regular_file(entryError))
            continue;
        std::u16string name = ConvertToString16FromString8(entry.path().filename().string());
        if (EndsWithNoCase(name, u".package"))
            names.push_back(name);
    }
    // Directory order is unspecified, so sorting makes the registration order, and with it the
    // winner among equal priorities, the same on each run. Capitals sort before small letters:
    // "B.package" comes before "a.package".
    std::sort(names.begin(), names.end());
    return names;
}

DatabasePackedFile* OpenPackageFile(const std::u16string& path)
{
    // The reference taken here passes to the caller on success and is dropped after Shutdown when
    // any of the opening steps fails.
    auto* package = new DatabasePackedFile();
    package->AddRef();
    if (package->Init() && package->SetPath(path.c_str()) && package->Open(1, 6, false))
        return package;
    package->Shutdown();
    package->Release();
    return nullptr;
}

bool ReadWholeFile(const std::u16string& path, std::vector<char>& data)
{
    std::string native;
    Zo::IO::CaseInsensitivePath::Resolve(path.c_str(), native);
    std::ifstream file(native, std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    std::streamoff size = file.tellg();
    // A failed tellg gives -1 and is caught here. The upper bound keeps the later narrowing of the
    // size to 32 bits exact.
    if (size < 0 || uint64_t(size) > 0xFFFFFFFFull)
        return false;
    file.seekg(0, std::ios::beg);
    data.resize(size_t(size));
    // An empty file counts as read; nothing is asked of the stream for it.
    return size == 0 || bool(file.read(data.data(), size));
}

struct ExclusionData
{
    std::u16string mDataFolder;
};

// A PackagePathFilter: true means the package is kept. With the folder "Data/",
// "Data/LocaleA.package" and "Data/preload.package" are turned down, "Data/A.package" is kept, and
// so is a path outside the folder.
bool ExcludeLocaleAndPreload(const std::u16string& path, void* data)
{
    const std::u16string& folder = static_cast<ExclusionData*>(data)->mDataFolder;
    if (!StartsWithNoCase(path, 0, folder))
        return true;
    size_t rest = folder.size();
    return !StartsWithNoCase(path, rest, u"Locale") && !StartsWithNoCase(path, rest, u"Preload.package");
}

uint32_t Fnv1Lower(const char16_t* text) { return HashNameLower(text, std::char_traits<char16_t>::length(text)); }

} // namespace

bool KeyPatternFilter::Accept(const ResourceKey& key, const RecordInfo&)
{
    if (mInstance != 0xFFFFFFFFu && key.mInstance != mInstance)
        return false;
    if (mType != 0xFFFFFFFFu && key.mType != mType)
        return false;
    // Only the bits set in the mask count. With group 0x40010000 and mask 0xFFFF0000, a key in
    // group 0x40010005 matches and one in 0x40020000 does not.
    if (mGroup != 0xFFFFFFFFu && (key.mGroup & mGroupMask) != (mGroup & mGroupMask))
        return false;
    return true;
}

uint32_t OpenPackagesInFolder(ResourceManager* manager, const std::u16string& folder, PackagePathFilter filter,
                              void* filterData, int32_t priority, std::vector<IDatabase*>* opened)
{
    if (!manager || folder.empty())
        return 0;
    std::u16string base;
    uint32_t count = 0;
    for (const std::u16string& name : ListPackages(WithSlash(folder), &base))
    {
        std::u16string path = base + name;
        if (filter && !filter(path, filterData))
            continue;
        DatabasePackedFile* package = OpenPackageFile(path);
        if (!package)
            continue;
        // The manager adds a reference of its own, so the one from OpenPackageFile is free to go
        // to the opened list or to be released.
        manager->RegisterDatabase(true, package, priority);
        ++count;
        if (opened)
            opened->push_back(package);
        else
            package->Release();
    }
    return count;
}

DatabasePackedFile* RegisterMemoryPackage(ResourceManager* manager, std::vector<char>& data,
                                          const std::u16string& path, int32_t priority, const char* streamName)
{
    // Both callers pass a local vector that ends soon after this call while the package lives on,
    // which is why the package needs a copy of the bytes.
    auto* stream = new Zo::IO::MemoryStream(data.data(), uint32_t(data.size()), false, true, nullptr, streamName);
    stream->AddRef();
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    package->SetPath(path.c_str());
    package->SetStream(stream);
    stream->Release();
    package->Open(1, 3, false);
    manager->RegisterDatabase(true, package, priority);
    return package;
}

std::vector<std::u16string> ListPackageFiles(const std::u16string& folder)
{
    std::u16string base;
    std::vector<std::u16string> paths = ListPackages(WithSlash(folder), &base);
    // The same prefix on each name leaves the sorted order as it was.
    for (std::u16string& name : paths)
        name = base + name;
    return paths;
}

bool ReadWholePackageFile(const std::u16string& path, std::vector<char>& data) { return ReadWholeFile(path, data); }

bool OpenPackageInMemory(ResourceManager* manager, const std::u16string& path, int32_t priority)
{
    std::vector<char> data;
    if (!manager || !ReadWholeFile(path, data))
        return false;
    // Drops the caller's reference; the manager's own keeps the package alive.
    RegisterMemoryPackage(manager, data, path, priority)->Release();
    return true;
}

// Reads the record into memory and registers a package over those bytes. The record is closed and
// released before the result of the read is looked at, so a failed read leaves nothing open.
IDatabase* OpenEmbeddedPackage(ResourceManager* manager, const ResourceKey& key, IDatabase* database,
                               int32_t priority)
{
    if (!manager || !database)
        return nullptr;
    IDatabaseRecord* record = nullptr;
    if (!database->OpenRecord(key, &record, 1, 6, true, nullptr) || !record)
        return nullptr;
    std::vector<char> data;
    Zo::IO::IStream* stream = record->GetStream();
    bool read = stream != nullptr;
    if (read)
    {
        data.resize(stream->GetSize());
        read = stream->SetPosition(0) && (data.empty() || stream->Read(data.data(), uint32_t(data.size())) == data.size());
    }
    record->Close();
    record->Release();
    if (!read)
        return nullptr;
    std::u16string text;
    manager->GetKeyName(key, text);
    // A label built from the outer database's path and the key's text, not a file on disk, for
    // example "Data/A.package/" followed by the key's name.
    std::u16string path = std::u16string(database->GetPath() ? database->GetPath() : u"") + u"/" + text;
    DatabasePackedFile* package = RegisterMemoryPackage(manager, data, path, priority);
    // RegisterMemoryPackage registers even a package that did not open, so access flags of 0 mean
    // the registration has to be undone here before null is returned.
    if (package->GetAccessFlags() == 0)
    {
        manager->RegisterDatabase(false, package, priority);
        package->Release();
        return nullptr;
    }
    return package;
}

bool OpenDataPackages(ResourceManager* manager, const std::u16string& dataFolder)
{
    if (!manager)
        return false;
    // The filter tests paths against this same string, so it must be the folder with its final
    // slash; "Locale" is then compared right after it.
    ExclusionData exclusion{WithSlash(dataFolder)};
    OpenPackagesInFolder(manager, exclusion.mDataFolder, &ExcludeLocaleAndPreload, &exclusion, 0);
    // The preload package may be spelled in any case.
    std::u16string preload = exclusion.mDataFolder + u"Preload.package";
    // 15 is the length of "Preload.package", so the prefix test and the length together make a
    // whole-name match without case. If several spellings exist side by side, the last in sorted
    // order is taken.
    for (const std::u16string& name : ListPackages(exclusion.mDataFolder))
        if (StartsWithNoCase(name, 0, u"Preload.package") && name.size() == 15)
            preload = exclusion.mDataFolder + name;
    // The result is left unused on purpose: a data folder without a preload package is still
    // valid.
    OpenPackageInMemory(manager, preload, 1);
    std::u16string config;
    if (FindAppDirectory(kAppDirConfig, config))
    {
        auto* directory = new DatabaseDirectoryFiles(config.c_str()); // starts with one reference
        if (!directory->Init() || !directory->Open(1, 6, false))
        {
            directory->Shutdown();
            directory->Release();
            // A missing Config folder is fine; anything else at that path is an error.
            std::u16string bare = config;
            // The test below is about whatever bears the folder's name, even a plain file, and a
            // path with a final slash would not find a file. The size check keeps a lone "/"
            // whole.
            while (bare.size() > 1 && bare.back() == u'/')
                bare.pop_back();
            std::error_code error;
            return !std::filesystem::exists(ConvertToString8FromString16(bare), error);
        }
        // RegisterStartupDatabases gives the same name earlier; SetTypeName accepts a repeated
        // pair, and a direct caller of OpenDataPackages gets the name too.
        manager->SetTypeName(0x00B1B104u, u"prop");
        manager->RegisterDatabase(true, directory, 2);
        directory->Release();
    }
    return true;
}

bool RegisterStartupDatabases(ResourceManager* manager)
{
    if (!manager)
        return false;
    manager->SetTypeName(0x00B1B104u, u"prop");
    manager->SetTypeName(0x024A0E52u, u"txt");
    manager->SetTypeName(0x2F7D0004u, u"png");
    // The pages the embedded web views load from the packages ("game:///.../page.html").
    manager->SetTypeName(kHtmlType, u"html");
    // These packages are registered first but still searched last: their priority of -1000 lets
    // later databases of priority 0 and above be inserted in front of them.
    std::u16string extra;
    if (FindAppDirectory(kAppDirExtraPackages, extra))
        OpenPackagesInFolder(manager, extra, nullptr, nullptr, kExtraPackagePriority);
    return OpenDataPackages(manager, GetAppDirectory());
}

bool LoadLocalePackages(ResourceManager* manager, std::vector<IDatabase*>& packages, const char16_t* code)
{
    if (!manager || !code)
        return false;
    bool result = false;
    // The folder of a locale the core library knows is its normalised name ("fr-fr").
    std::u16string folderName;
    // A code the core library does not know leaves folderName empty. The locale part is then
    // skipped and the result is false, but the English step at the end is still considered.
    if (Zo::StdC::IsLocaleSupported(code))
        folderName = Zo::StdC::NormalizeLocaleName(code);
    if (folderName.size() > 128)
        folderName.resize(128);
    if (!folderName.empty() && DatabaseDirectoryFiles::IsPlainFileName(folderName))
    {
        // Holds the code as it was given; the lower-casing happens inside the hash, so "fr-FR" and
        // "fr-fr" select the same records.
        std::u16string lower = code;
        KeyPatternFilter filter(Fnv1Lower(lower.c_str()), 0xFFFFFFFFu, kLocalePackageType, 0xFFFFFFFFu);
        std::vector<IDatabase*> databases;
        // A snapshot taken before the loop: packages registered while it runs are not themselves
        // searched for embedded packages of this locale.
        manager->GetDatabases(databases, nullptr);
        for (IDatabase* database : databases)
        {
            std::vector<ResourceKey> keys;
            database->GetKeys(&keys, &filter);
            for (const ResourceKey& key : keys)
                if (IDatabase* package = OpenEmbeddedPackage(manager, key, database, 0))
                    packages.push_back(package);
        }
        std::u16string localeRoot;
        if (FindAppDirectory(kAppDirLocale, localeRoot))
            OpenPackagesInFolder(manager, WithSlash(localeRoot) + folderName + u"/", nullptr, nullptr, 0, &packages);
        std::u16string extraRoot;
        if (FindAppDirectory(kAppDirExtraLocale, extraRoot))
            OpenPackagesInFolder(manager, WithSlash(extraRoot) + folderName + u"/", nullptr, nullptr,
                                 kExtraPackagePriority, &packages);
        result = true;
    }
    // Ends after one level, since "en-us" has the language "en". For "fr-fr" the English packages
    // are registered after the French ones, so at equal priority a French resource is found first
    // and English fills the gaps. Their outcome does not change the result.
    if (Zo::StdC::GetLanguageCode(Zo::StdC::NormalizeLocaleName(code)) != u"en")
        LoadLocalePackages(manager, packages, u"en-us");
    return result;
}
