/*
 * Builds package files from property texts and raw files, and loads such a package back into the
 * running program. The builders parse texts with ReadPropertyText and store lists with WriteList,
 * each list under its instance and group. LoadAppProperties reverses this: it merges the
 * application list into AppPropertyList and passes lists of non-zero groups to the property
 * manager. Failures come back as false, with the builders also describing them in error.
 */
#include "app/shell/DefaultData.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace LineScript {
Parser* CreateParser();
}

namespace {

// Binary mode keeps the bytes unchanged, as BuildFilePackage packs them raw. An empty file counts
// as read and gives an empty text.
bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
    return true;
}

// Serialises the list into memory first, so no record is created in the package for a list that
// cannot be written out.
bool WriteList(DatabasePackedFile& package, uint32_t instance, const cPropertyList& list, uint32_t group = 0)
{
    Zo::IO::MemoryStream stream;
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (!list.Write(&stream))
        return false;
    std::vector<uint8_t> bytes(stream.GetSize());
    // Writing left the position at the end; without the rewind the read would find nothing.
    stream.SetPosition(0);
    if (!bytes.empty() && stream.Read(bytes.data(), uint32_t(bytes.size())) != bytes.size())
        return false;
    IDatabaseRecord* record = nullptr;
    Zo::ResourceKey key{instance, kPropertyListType, group};
    if (!package.OpenRecord(key, &record, Zo::IO::kAccessFlagReadWrite, Zo::IO::kDispositionCreateAlways, false,
                            nullptr))
        return false;
    bool ok = record->GetStream()->Write(bytes.data(), uint32_t(bytes.size()));
    // Close stands first in the expression so that it runs even after a failed write; the other
    // order would skip it.
    ok = record->Close() && ok;
    record->Release();
    return ok;
}

} // namespace

bool ReadPropertyText(const std::string& path, cPropertyList& list, std::string& error)
{
    std::string text;
    if (!ReadFile(path, text)) {
        error = "cannot read " + path;
        return false;
    }
    LineScript::Parser* parser = LineScript::CreateParser();
    parser->AddRef();
    bool ok = true;
    // A syntax error arrives as an exception and is turned into a message with the file's path, so
    // callers deal only with a bool.
    try {
        cPropertyTextReader reader;
        reader.ReadText(text, *parser, list);
    } catch (const Zo::LineScript::cError& problem) {
        error = path + ": " + problem.GetMessage();
        ok = false;
    }
    parser->Release();
    return ok;
}

// Reads all the texts before touching the package, so an error in a text leaves an earlier package
// file as it was.
bool BuildPropertyListPackage(const std::vector<cPackedPropertyList>& lists, const std::string& packagePath,
                              std::string& error)
{
    std::vector<cPropertyList*> read;
    bool ok = true;
    for (size_t i = 0; ok && i < lists.size(); ++i) {
        // Stored in the vector before it is read, so the loop at the end also releases a list
        // whose text failed.
        read.push_back(new cPropertyList());
        read.back()->AddRef();
        ok = ReadPropertyText(lists[i].mTextPath, *read.back(), error);
    }
    if (ok) {
        // Starts from no file, so that records of an earlier build do not remain. The result is
        // ignored because the file may not exist yet.
        std::remove(packagePath.c_str());
        auto* package = new DatabasePackedFile();
        package->AddRef();
        package->Init();
        package->SetPath(ConvertToString16FromString8(packagePath).c_str());
        ok = package->Open(Zo::IO::kAccessFlagReadWrite, Zo::IO::kDispositionDefault, false);
        for (size_t i = 0; ok && i < read.size(); ++i)
            ok = WriteList(*package, lists[i].mInstance, *read[i], lists[i].mGroup);
        ok = package->Close() && ok;
        package->Release();
        if (!ok)
            error = "cannot write " + packagePath;
    }
    for (cPropertyList* list : read)
        list->Release();
    return ok;
}

// Packs the inputs one at a time, files first and then lists, and stops at the first failure. The
// earlier package is removed before any input is read, so it is gone even when an input turns out
// to be unreadable.
bool BuildFilePackage(const std::vector<cPackedFile>& files, const std::string& packagePath, std::string& error,
                      const std::vector<cPackedPropertyList>& lists, bool compressRecords)
{
    std::remove(packagePath.c_str());
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    package->SetCompressRecords(compressRecords);
    package->SetPath(ConvertToString16FromString8(packagePath).c_str());
    bool ok = package->Open(Zo::IO::kAccessFlagReadWrite, Zo::IO::kDispositionDefault, false);
    for (size_t i = 0; ok && i < files.size(); ++i)
    {
        std::string bytes;
        IDatabaseRecord* record = nullptr;
        const Zo::ResourceKey key{files[i].mInstance, files[i].mType, files[i].mGroup};
        ok = ReadFile(files[i].mPath, bytes) &&
             package->OpenRecord(key, &record, Zo::IO::kAccessFlagReadWrite, Zo::IO::kDispositionCreateAlways, false,
                                 nullptr);
        if (ok)
        {
            // An empty file still gets its record, just without a write.
            ok = bytes.empty() || record->GetStream()->Write(bytes.data(), uint32_t(bytes.size()));
            ok = record->Close() && ok;
            record->Release();
        }
        if (!ok)
            error = "cannot pack " + files[i].mPath;
    }
    for (size_t i = 0; ok && i < lists.size(); ++i)
    {
        auto* list = new cPropertyList();
        list->AddRef();
        ok = ReadPropertyText(lists[i].mTextPath, *list, error) &&
             WriteList(*package, lists[i].mInstance, *list, lists[i].mGroup);
        list->Release();
        // ReadPropertyText has already given the exact reason if the text was at fault; this
        // general message is for a failed WriteList. It relies on error being empty on entry.
        if (!ok && error.empty())
            error = "cannot pack " + lists[i].mTextPath;
    }
    ok = package->Close() && ok;
    package->Release();
    if (!ok && error.empty())
        error = "cannot write " + packagePath;
    return ok;
}

bool BuildPropertyListPackage(const std::string& text, uint32_t instance, uint32_t group,
                              const std::string& packagePath, std::string& error)
{
    // The argument called text is the path of a text file, as it is read through mTextPath.
    return BuildPropertyListPackage({cPackedPropertyList{text, instance, group}}, packagePath, error);
}

bool BuildAppPropertiesPackage(const std::string& appPropertiesText, const std::string& preferencesText,
                               const std::string& packagePath, std::string& error,
                               const std::vector<cPackedPropertyList>& furtherLists)
{
    // These two strings are file paths as well. Both lists go into group 0, which LoadGroupLists
    // passes over.
    std::vector<cPackedPropertyList> lists = {{appPropertiesText, kAppPropertiesInstance, 0},
                                              {preferencesText, kDefaultPreferencesInstance, 0}};
    lists.insert(lists.end(), furtherLists.begin(), furtherLists.end());
    return BuildPropertyListPackage(lists, packagePath, error);
}

namespace {

// Hands the package's lists of non-zero groups (camera settings, camera lists) to the property
// manager; a list that cannot be read is left out.
void LoadGroupLists(DatabasePackedFile& package)
{
    // Null when there is no manager or it is of another class; the group lists are then not
    // loaded.
    auto* manager = dynamic_cast<cPropertyManager*>(GetPropertyManager());
    if (!manager)
        return;
    std::vector<Zo::ResourceKey> keys;
    package.GetKeys(&keys, nullptr);
    for (const Zo::ResourceKey& key : keys)
    {
        // Group 0 holds the application properties, which LoadAppProperties merges itself, and the
        // default preferences.
        if (key.mType != kPropertyListType || key.mGroup == 0)
            continue;
        IDatabaseRecord* record = nullptr;
        if (!package.OpenRecord(key, &record, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true, nullptr))
            continue;
        auto* list = new cPropertyList();
        list->AddRef();
        if (list->Read(record->GetStream()))
            manager->SetPropertyList(list, key.mInstance, key.mGroup);
        record->Close();
        record->Release();
        list->Release();
    }
}

} // namespace

// The result tells only whether the application list was read; a group list that fails does not
// change it.
bool LoadAppProperties(const std::string& packagePath)
{
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    package->SetPath(ConvertToString16FromString8(packagePath).c_str());
    bool ok = false;
    if (package->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false)) {
        IDatabaseRecord* record = nullptr;
        Zo::ResourceKey key{kAppPropertiesInstance, kPropertyListType, 0};
        if (package->OpenRecord(key, &record, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true, nullptr)) {
            auto* list = new cPropertyList();
            list->AddRef();
            ok = list->Read(record->GetStream());
            record->Close();
            record->Release();
            if (ok) {
                cDirectPropertyList& target = AppPropertyList();
                for (const PropertyEntry& entry : list->GetEntries()) {
                    const ZoVariant& value = entry.mValue;
                    // Ids below the direct count name slots of the target; a value there that fits
                    // none of the four types tried is left out.
                    if (entry.mId < target.GetDirectCount()) {
                        // Direct slots hold the raw word of a bool, an integer or a float.
                        int32_t number = 0;
                        // The first getter that accepts the value decides. An unsigned value keeps
                        // its bits in the signed slot: 4000000000 is stored as -294967296, and
                        // reading it as unsigned gives 4000000000 again.
                        float real = 0.0f;
                        bool flag = false;
                        if (cPropertyList::GetInt32(list, entry.mId, number))
                            target.SetInt32(entry.mId, number);
                        else if (cPropertyList::GetUInt32(list, entry.mId, reinterpret_cast<uint32_t&>(number)))
                            target.SetInt32(entry.mId, number);
                        else if (cPropertyList::GetFloat(list, entry.mId, real))
                            target.SetFloat(entry.mId, real);
                        else if (cPropertyList::GetBool(list, entry.mId, flag))
                            target.SetBool(entry.mId, flag);
                    } else {
                        // Outside the direct slots the whole variant is passed on, so other types
                        // get through too.
                        target.SetProperty(entry.mId, value);
                    }
                }
            }
            list->Release();
        }
        // Has to happen while the package is still open, since the group lists are read from its
        // records.
        if (ok)
            LoadGroupLists(*package);
        package->Close();
    }
    package->Release();
    return ok;
}
