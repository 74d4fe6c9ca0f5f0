/*
 * Keeps loaded property lists, one reference each, under instance and group, beside the tables
 * that tie property names, ids, types and groups together. A look-up tries this cache first and
 * then the resource manager, for which CreateResource and ReadResource build lists; the result is
 * cached and its parent resolved. A null cache entry is a remembered miss. Initialize registers
 * the factory, takes the default types, runs the properties script and listens for changed
 * records. Dispose takes the registrations back and has to run before the last Release.
 */
#include "app/kernel/PropertyManager.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyConsoleHook.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyFileSave.h"
#include "app/kernel/PropertyFunctions.h"
#include "app/kernel/PropertyListResource.h"
#include "app/kernel/PropertyScriptCommands.h"
#include "app/kernel/PropertyText.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/kernel/PropertyValues.h"
#include "app/kernel/ResourceCache.h"
#include "app/kernel/TraceOutputStream.h"
#include "app/kernel/VariantBinaryForm.h"
#include "app/resources/IDatabase.h"
#include "app/kernel/IResourceManager.h"
#include "app/script/linescript/FileSet.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <fstream>

namespace {

// This test decides the form of a record throughout: property text in a directory database, the
// binary form in others. A null database counts as not a directory.
bool IsDirectoryDatabase(IDatabase* database)
{
    return database && database->GetType() == kDirectoryDatabaseType;
}

// The pointer is borrowed from the holder, so a caller that outlives the holder's reference must
// take one on the list. Null for a null object or one of another class.
cPropertyList* ListOf(IResourceObject* object)
{
    auto* holder = dynamic_cast<cPropertyListResource*>(object);
    return holder ? holder->GetList() : nullptr;
}

// Every key of the property list type.
class PropertyListKeys : public IDatabaseKeyFilter
{
public:
    explicit PropertyListKeys(uint32_t group) : mGroup(group) {}
    bool Accept(const Zo::ResourceKey& key, const RecordInfo&) override
    {
        return key.mType == kPropertyListTypeId && key.mGroup == mGroup;
    }

private:
    uint32_t mGroup;
};

// Takes property lists of every group, for the preloading of whole databases.
class AnyPropertyList : public IDatabaseKeyFilter
{
public:
    bool Accept(const Zo::ResourceKey& key, const RecordInfo&) override { return key.mType == kPropertyListTypeId; }
};

// A fresh list read from the record's binary form (one reference), or null.
cPropertyList* ReadRecord(IDatabase* database, const Zo::ResourceKey& key)
{
    IDatabaseRecord* record = nullptr;
    if (!database->OpenRecord(key, &record, 1, 3, true, nullptr) || !record)
        return nullptr;
    auto* list = new cPropertyList;
    list->AddRef();
    list->SetResourceKey(key);
    Zo::IO::IStream* stream = record->GetStream();
    const bool ok = stream && list->Read(stream);
    // The record is closed and released whether or not the reading worked; the list has copied
    // what it needs by then.
    record->Close();
    record->Release();
    if (!ok)
    {
        list->Release();
        return nullptr;
    }
    return list;
}

// The parent key a list names (group 0: the list's own group); false when it names none. A
// value of another type than a key (or void) reads as the default key, all 0xFFFFFFFF.
bool ParentKeyOf(const cPropertyList* list, Zo::ResourceKey& parent)
{
    if (!list->HasProperty(kParentListProperty))
        return false;
    ZoVariant value = list->GetPropertyValue(kParentListProperty);
    const Zo::ResourceKey* named = GetKeyPtr(value);
    const Zo::ResourceKey key = named ? *named : Zo::ResourceKey{};
    // The type the entry names is ignored. A key with instance 0x10 and group 0, in a list of
    // group 0x20, gives instance 0x10, group 0x20 and the property list type.
    parent = {key.mInstance, kPropertyListTypeId, key.mGroup ? key.mGroup : list->GetResourceKey().mGroup};
    return true;
}

} // namespace

cPropertyManager::cPropertyManager(IResourceManager* resourceManager) : mpGivenResourceManager(resourceManager) {}

// Lets go of what is still held but takes back no registration; that is the work of Dispose. The
// trace output is released only here, as Dispose leaves it in place.
cPropertyManager::~cPropertyManager()
{
    ReleaseCache();
    if (mpScriptSet)
        mpScriptSet->Release();
    if (mpParser)
        mpParser->Release();
    if (mpTraceOutput)
        mpTraceOutput->Release();
}

int32_t cPropertyManager::AddRef()
{
    return ++mRefCount;
}

int32_t cPropertyManager::Release()
{
    // The count is kept in a local because the member is gone after the delete.
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

bool cPropertyManager::Initialize()
{
    // The flag stays set after a successful run and is cleared by Dispose, so it bars both a
    // second call and one made while the first is still at work. The latter returns true without
    // doing anything.
    if (mbInitializing)
    {
        // Done before: only the console's part is renewed (it may have come since).
        if (mbInitialized && mpConsoleHook)
        {
            PointOutputAtConsole();
            mpConsoleHook->RegisterPropertyCommands(this);
        }
        return true;
    }
    mbInitializing = true;
    mbInitialized = false;
    const CommandLine* commandLine = gAppServiceTable.mCommandLine;
    mbLenientSyntax = commandLine && commandLine->FindSwitch(u"orvel") >= 0;

    mpResourceManager = mpGivenResourceManager ? mpGivenResourceManager : IResourceManager::Get();
    // The factory has to be known before TakeDefaultTypes asks for a list, since building that
    // list may come back to CreateResource.
    if (mpResourceManager)
        mpResourceManager->RegisterFactory(true, this, 0);
    AppPropertyList().SetResourceKey({0, kPropertyListTypeId, 0});
    TakeDefaultTypes(true);

    CreateParser();
    if (mpParser)
    {
        // Commands and functions come before the script, whose lines may use them.
        RegisterPropertyScriptCommands(mpParser, this);
        RegisterPropertyFunctions(mpParser);
        RunPropertiesScript();
    }
    if (mpConsoleHook)
        mpConsoleHook->RegisterPropertyCommands(this);

    mpMessageServer = GetMessageManager();
    if (mpMessageServer)
        mpMessageServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kRecordChangedMessage);
    mbInitialized = true;
    return true;
}

// Makes the parser once, with a file set around it when files are watched. Each is held with a
// reference that Dispose or the destructor gives back.
void cPropertyManager::CreateParser()
{
    if (mpParser)
        return;
    mpParser = LineScript::CreateParser();
    if (!mpParser)
        return;
    mpParser->AddRef();
    if (mbWatchFiles)
    {
        mpScriptSet = LineScript::CreateFileSet();
        if (mpScriptSet)
        {
            mpScriptSet->AddRef();
            mpScriptSet->Initialize();
            mpScriptSet->SetParser(mpParser); // gives the parser its built-in commands
        }
    }
    // Also taken when files are watched but no file set could be made; otherwise the parser would
    // be left without its built-in commands.
    if (!mpScriptSet)
        mpParser->RegisterCommands();
    mpParser->SetCommandContext(this);
    // One bad line must not keep the rest of the script from running.
    mpParser->SetOption(LineScript::Parser::kOptionContinueOnError, true);
    PointOutputAtConsole();
}

// Prefers the console's stream and falls back to a trace stream, made at first need and then kept.
// Initialize calls this again on a repeated call, so a console that arrives later takes over the
// output.
void cPropertyManager::PointOutputAtConsole()
{
    if (!mpParser)
        return;
    Zo::IO::IStream* console = mpConsoleHook ? mpConsoleHook->GetConsoleOutput() : nullptr;
    if (console)
    {
        mpParser->SetOutputStream(console);
        return;
    }
    if (!mpTraceOutput)
    {
        mpTraceOutput = new cTraceOutputStream;
        mpTraceOutput->AddRef();
    }
    mpParser->SetOutputStream(mpTraceOutput);
}

void cPropertyManager::RunPropertiesScript()
{
    if (mpScriptSet)
    {
        // "" gives "Properties.txt"; "cfg" and "cfg/" both give "cfg/Properties.txt". The test for
        // an empty folder must come first, as back() needs at least one character.
        const std::string path = mConfigFolder.empty() || mConfigFolder.back() == '/'
                                     ? mConfigFolder + "Properties.txt"
                                     : mConfigFolder + "/Properties.txt";
        mpScriptSet->AddFile(path.c_str(), LineScript::FileSet::kFileRequired | LineScript::FileSet::kFileReserved);
        mpScriptSet->RunAll();
        return;
    }
    // Errors of single lines were reported on the parser's output; a missing record runs
    // nothing.
    if (IResourceManager* resources = IResourceManager::Get())
        resources->ExecuteScriptRecord(mpParser, {kPropertiesScriptInstance, kScriptRecordType, 0}, nullptr);
}

// Meant to be called repeatedly; it does nothing until the file set reports a pending reload.
void cPropertyManager::Update()
{
    if (!mpScriptSet || !mpScriptSet->IsReloadPending())
        return;
    // The tables are emptied first so that names deleted from the script do not linger. The
    // default types come next and the script last, so its declarations win. The values of the App
    // list are left alone.
    ClearNameTables();
    TakeDefaultTypes(false);
    mpScriptSet->RunAll();
}

// Records the type of each entry of the default list and, with copyValues, copies the entries into
// the App list. A default list found in a directory database is passed over.
void cPropertyManager::TakeDefaultTypes(bool copyValues)
{
    if (!mpResourceManager)
        return;
    const Zo::ResourceKey key{kDefaultAppPropertiesInstance, kPropertyListTypeId, 0};
    IDatabase* database = mpResourceManager->FindDatabase(key);
    if (!database || IsDirectoryDatabase(database))
        return;
    IResourceObject* object = nullptr;
    if (!mpResourceManager->GetResource(key, &object) || !object)
        return;
    if (const cPropertyList* defaults = ListOf(object))
    {
        for (const PropertyEntry& entry : defaults->GetEntries())
        {
            // Bit 31 marks an array, next to the element type in the low bits: an array of type 13
            // is noted as 0x8000000D.
            const uint32_t array = (entry.mValue.GetFlags() & kVariantFlagArray) ? 0x80000000u : 0;
            mPropertyTypes[entry.mId] = uint32_t(entry.mValue.GetType()) | array;
        }
        if (copyValues)
            AppPropertyList().CopyFrom(*defaults);
    }
    object->Release();
}

// Takes back what Initialize set up. Both flags are cleared at the start, so Initialize can run
// again afterwards, and a second Dispose returns false.
bool cPropertyManager::Dispose()
{
    if (!mbInitialized)
        return false;
    mbInitialized = false;
    mbInitializing = false;
    IResourceManager* resources = mpResourceManager;
    // Cleared before the teardown, so a look-up made while it runs can no longer load lists
    // through the resource manager.
    mpResourceManager = nullptr;
    if (mpMessageServer)
        mpMessageServer->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kRecordChangedMessage,
                                       Zo::Messaging::kPriorityAny);
    mpMessageServer = nullptr;
    if (resources)
        resources->RegisterFactory(false, this, 0);
    if (mpConsoleHook)
        mpConsoleHook->RemovePropertyCommands();
    if (mpScriptSet)
    {
        mpScriptSet->Shutdown(); // shuts the parser down too
        mpScriptSet->Release();
        mpScriptSet = nullptr;
    }
    else if (mpParser)
    {
        mpParser->Shutdown();
    }
    // Gives back the manager's own reference from CreateParser, separate from whatever the file
    // set held.
    if (mpParser)
        mpParser->Release();
    mpParser = nullptr;
    ReleaseCache();
    ClearNameTables();
    mbInAppProperties = false;
    mCurrentGroup = 0;
    return true;
}

void cPropertyManager::ReleaseCache()
{
    // The map is moved out first, because releasing a list may destroy it and its parents; nothing
    // that happens meanwhile can disturb the loop. The clear puts the moved-from map into a known
    // state.
    auto cache = std::move(mListCache);
    mListCache.clear();
    for (auto& [key, list] : cache)
        if (list)
            list->Release();
}

void cPropertyManager::ClearNameTables()
{
    mPropertyTypes.clear();
    mPropertyIdsByName.clear();
    mPropertyNames.clear();
    mGroupIdsByName.clear();
    mGroupNames.clear();
    mGroupMembers.clear();
}

// Returns a reference to one shared buffer that the next call overwrites, so the result must be
// used at once and never kept across another look-up. Null counts as an empty name. Only ASCII
// letters are folded.
const std::string& cPropertyManager::Lower(const char* name)
{
    mNameScratch.assign(name ? name : "");
    for (char& c : mNameScratch)
        c = Zo::StdC::ToLowerAscii(c);
    return mNameScratch;
}

// 0 means that no type is known for the id; bit 31 marks an array.
uint32_t cPropertyManager::GetPropertyType(uint32_t id)
{
    auto found = mPropertyTypes.find(id);
    return found == mPropertyTypes.end() ? 0 : found->second;
}

bool cPropertyManager::GetPropertyID(const char* name, uint32_t& id)
{
    auto found = mPropertyIdsByName.find(Lower(name));
    if (found == mPropertyIdsByName.end())
        return false;
    id = found->second;
    return true;
}

// A result of 0 can mean an unknown name or one declared with id 0; the two-argument form tells
// them apart.
uint32_t cPropertyManager::GetPropertyID(const char* name)
{
    uint32_t id = 0;
    return GetPropertyID(name, id) ? id : 0;
}

// The pointer stays good until the id is named again or the tables are cleared.
const char* cPropertyManager::GetPropertyName(uint32_t id) const
{
    auto found = mPropertyNames.find(id);
    return found == mPropertyNames.end() ? nullptr : found->second.c_str();
}

void cPropertyManager::DeclareProperty(const char* name, uint32_t id, uint32_t type)
{
    // Look-up ignores case while the name table keeps the spelling given, so "Speed" is found as
    // "SPEED" and still written as "Speed". Declaring the name or the id again overwrites the
    // earlier entry.
    mPropertyIdsByName[Lower(name)] = id;
    mPropertyNames[id] = name ? name : "";
    mPropertyTypes[id] = type;
}

void cPropertyManager::DeclareGroup(const char* name, uint32_t groupId)
{
    RegisterGroupName(name, groupId);
    // Makes an empty group visible in GetPropertyGroupIDs; a group that already has members keeps
    // them.
    mGroupMembers.try_emplace(groupId);
}

void cPropertyManager::RegisterGroupName(const char* name, uint32_t groupId)
{
    mGroupIdsByName[Lower(name)] = groupId;
    mGroupNames[groupId] = name ? name : "";
}

void cPropertyManager::RegisterPropertyName(const char* name, uint32_t id)
{
    mPropertyIdsByName[Lower(name)] = id;
    mPropertyNames[id] = name ? name : "";
    // Group 0 means that no group is open. The id is appended without a check, so registering a
    // name twice in a group lists it twice.
    if (mCurrentGroup != 0)
        mGroupMembers[mCurrentGroup].push_back(id);
}

void cPropertyManager::RegisterPropertyType(uint32_t id, uint32_t type, const ZoVariant& value)
{
    // An empty value (type 0) says nothing about the type, so the declared one is taken. Otherwise
    // the value's own type and array flag win over the argument.
    if (value.GetType() == 0)
    {
        mPropertyTypes[id] = type;
        return;
    }
    const uint32_t array = (value.GetFlags() & kVariantFlagArray) ? 0x80000000u : 0;
    mPropertyTypes[id] = uint32_t(value.GetType()) | array;
}

// Replaces whatever stands under the list's key with this list. The caller needs a reference of
// its own: RemoveKey gives up the cached ones, which may belong to this very list.
void cPropertyManager::InstallInlineList(cPropertyList* list)
{
    if (!list)
        return;
    list->MarkChanged();
    const Zo::ResourceKey key = list->GetResourceKey();
    RemoveKey(key);
    if (GetResourceCache())
    {
        // The next look-up finds the new list through the resource manager.
        RegisterWithCache(list);
        return;
    }
    // Without a resource cache the manager's own cache is the only place for it.
    StoreEntry(key.mInstance, key.mGroup, list);
    ResolveParent(list);
}

void cPropertyManager::AddGroupMember(uint32_t groupId, uint32_t propertyId)
{
    mGroupMembers[groupId].push_back(propertyId);
}

// Appends to out, whereas GetPropertyGroup clears it first.
void cPropertyManager::GetPropertyGroupIDs(std::vector<uint32_t>& out) const
{
    for (const auto& [group, members] : mGroupMembers)
        out.push_back(group);
}

const char* cPropertyManager::GetPropertyGroupName(uint32_t groupId) const
{
    auto found = mGroupNames.find(groupId);
    return found == mGroupNames.end() ? nullptr : found->second.c_str();
}

bool cPropertyManager::GetPropertyGroupID(const char* name, uint32_t& groupId)
{
    auto found = mGroupIdsByName.find(Lower(name));
    if (found == mGroupIdsByName.end())
        return false;
    groupId = found->second;
    return true;
}

void cPropertyManager::GetPropertyGroup(uint32_t groupId, std::vector<uint32_t>& out) const
{
    out.clear();
    auto found = mGroupMembers.find(groupId);
    if (found != mGroupMembers.end())
        out = found->second;
}

// Puts a list, or null for a remembered miss, into the own cache. The new reference is taken
// before the old one is dropped, so storing the same list again cannot destroy it.
void cPropertyManager::StoreEntry(uint32_t instance, uint32_t group, cPropertyList* list)
{
    if (list)
        list->AddRef();
    cPropertyList*& slot = mListCache[CacheKey(instance, group)];
    cPropertyList* old = slot;
    // The slot is set before the old list is released, so the cache never shows a list that is
    // being destroyed.
    slot = list;
    if (old)
        old->Release();
}

// Answers from the own cache when it can, a remembered miss included. Otherwise it asks the
// resource manager, but stores neither the list nor the miss.
bool cPropertyManager::HasPropertyList(uint32_t instance, uint32_t group)
{
    auto found = mListCache.find(CacheKey(instance, group));
    if (found != mListCache.end())
        return found->second != nullptr;
    if (!mpResourceManager)
        return false;
    IResourceObject* object = nullptr;
    if (!mpResourceManager->GetResource({instance, kPropertyListTypeId, group}, &object))
        return false;
    if (object)
        object->Release();
    return true;
}

bool cPropertyManager::GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list)
{
    auto found = mListCache.find(CacheKey(instance, group));
    if (found != mListCache.end())
    {
        // A remembered miss saves another search of the databases. It lasts until a list is stored
        // under the key, the key is removed, the record is reported changed or the cache is
        // released.
        if (!found->second)
            return false;
        found->second->AddRef();
        list = found->second;
        return true;
    }
    IResourceObject* object = nullptr;
    cPropertyList* loaded = nullptr;
    if (mpResourceManager && mpResourceManager->GetResource({instance, kPropertyListTypeId, group}, &object))
        loaded = ListOf(object);
    if (!loaded)
    {
        // An object that is not a property list is given back and counts as a miss.
        if (object)
            object->Release();
        StoreEntry(instance, group, nullptr);
        return false;
    }
    // The cache holds the list before the parent is looked for, so that a parent chain that
    // comes back here finds it instead of loading it again.
    StoreEntry(instance, group, loaded);
    // Gives back the reference from GetResource. The cache took its own just before, so the list
    // outlives its holder.
    object->Release();
    ResolveParent(loaded);
    // This reference is the caller's, on top of the one in the cache.
    loaded->AddRef();
    list = loaded;
    return true;
}

// Appends to instances and returns true when anything was added. What the vector held before is
// neither touched nor compared.
bool cPropertyManager::GetPropertyListIDs(uint32_t group, std::vector<uint32_t>& instances)
{
    const size_t before = instances.size();
    std::vector<Zo::ResourceKey> keys;
    if (mpResourceManager)
    {
        PropertyListKeys filter(group);
        mpResourceManager->GetUniqueKeys(&keys, &filter, nullptr);
    }
    for (const Zo::ResourceKey& key : keys)
        instances.push_back(key.mInstance);
    // Lists set on the manager itself, in instance order, after those of the databases.
    std::vector<uint32_t> own;
    // The cache key has the instance in its upper 32 bits and the group in its lower ones:
    // instance 0x12 in group 0x34 is 0x0000001200000034. Null entries are misses and are left out.
    for (const auto& [cacheKey, list] : mListCache)
        if (list && uint32_t(cacheKey) == group)
            own.push_back(uint32_t(cacheKey >> 32));
    // Sorted here because the order of the cache is not by instance within a group.
    std::sort(own.begin(), own.end());
    for (uint32_t instance : own)
        if (std::find(instances.begin() + std::ptrdiff_t(before), instances.end(), instance) == instances.end())
            instances.push_back(instance);
    return instances.size() > before;
}

void cPropertyManager::RegisterWithCache(cPropertyList* list)
{
    if (!list || !GetResourceCache())
        return;
    auto* holder = new cPropertyListResource(list);
    // The list must carry its final key by now, as it is registered under the key it reports.
    RegisterWithKey(list->GetResourceKey(), holder);
    // Drops the creator's reference; from here on the holder lives by the references others have
    // taken.
    holder->Release();
}

// Stores the list under the key given and overwrites the key it had. A null list stores a miss,
// which hides a list of that key in the databases; to have it looked up again, remove the key
// instead.
void cPropertyManager::SetPropertyList(cPropertyList* list, uint32_t instance, uint32_t group)
{
    if (list)
    {
        list->SetResourceKey({instance, kPropertyListTypeId, group});
        RegisterWithCache(list);
    }
    StoreEntry(instance, group, list);
}

bool cPropertyManager::AddPropertyList(cPropertyList* list, uint32_t instance, uint32_t group)
{
    if (!list)
        return false;
    SetPropertyList(list, instance, group);
    return true;
}

// Forgets the key altogether, unlike storing null: the next look-up asks the resource manager
// again.
void cPropertyManager::EraseEntry(uint32_t instance, uint32_t group)
{
    auto found = mListCache.find(CacheKey(instance, group));
    if (found == mListCache.end())
        return;
    cPropertyList* held = found->second;
    // Erased before the release, so the map no longer points to the list when it may be destroyed.
    mListCache.erase(found);
    if (held)
        held->Release();
}

// Goes by the key the list carries, so the list stored under that key is removed even if it is
// another object.
void cPropertyManager::RemovePropertyList(cPropertyList* list)
{
    if (list)
        RemoveKey(list->GetResourceKey());
}

// Takes the key out of both places, the resource cache and the own one. If only one were cleared,
// the next look-up could still find the old list in the other.
void cPropertyManager::RemoveKey(const Zo::ResourceKey& key)
{
    IResourceObject* object = nullptr;
    if (mpResourceManager && mpResourceManager->FindCachedResource(key, &object) && object)
    {
        if (cResourceCache* cache = GetResourceCache())
            cache->Unregister(key, object);
        object->Release();
    }
    EraseEntry(key.mInstance, key.mGroup);
}

void cPropertyManager::RemovePropertyLists(uint32_t count, const Zo::ResourceKey* keys)
{
    // The type in the caller's keys is replaced by that of property lists. A null array removes
    // nothing, whatever the count.
    for (uint32_t i = 0; keys && i < count; ++i)
        RemoveKey({keys[i].mInstance, kPropertyListTypeId, keys[i].mGroup});
}

void cPropertyManager::RemovePropertyListsOfGroupZero(uint32_t count, const uint32_t* instances)
{
    for (uint32_t i = 0; instances && i < count; ++i)
        RemoveKey({instances[i], kPropertyListTypeId, 0});
}

bool cPropertyManager::ArePropertyListsInUse(uint32_t count, const Zo::ResourceKey* keys) const
{
    for (uint32_t i = 0; keys && i < count; ++i)
    {
        auto found = mListCache.find(CacheKey(keys[i].mInstance, keys[i].mGroup));
        // True from a count word of 6 upwards, at the first such list. Keys that are absent from
        // the own cache or stored as misses do not count as in use.
        if (found != mListCache.end() && found->second && found->second->GetCountWord() > 5)
            return true;
    }
    return false;
}

// Brings the parent pointer in line with the parent key the list names. When the named parent
// cannot be found, or SetParent refuses it because of a loop, the list keeps the parent it has.
void cPropertyManager::ResolveParent(cPropertyList* list)
{
    if (!list)
        return;
    Zo::ResourceKey wanted{};
    if (!ParentKeyOf(list, wanted))
    {
        // Asked first because SetParent(nullptr) advances the change count even when there is no
        // parent to drop.
        if (list->GetParent())
            list->SetParent(nullptr);
        return;
    }
    // The right parent is already in place; setting it again would only report a change that did
    // not happen.
    if (const cPropertyList* current = list->GetParent(); current && current->GetResourceKey() == wanted)
        return;
    cPropertyList* parent = nullptr;
    if (GetPropertyList(wanted.mInstance, wanted.mGroup, parent))
    {
        list->SetParent(parent);
        // Gives back the reference from GetPropertyList; SetParent took one of its own if it
        // accepted the parent.
        parent->Release();
    }
}

// Loads the lists of all databases but directories in one go. Parents are attached in a second
// pass, when a parent stored in a later database is already in the cache and need not be loaded
// separately.
void cPropertyManager::PreloadPropertyLists()
{
    if (mbPreloaded || !mpResourceManager)
        return;
    mbPreloaded = true;
    std::vector<IDatabase*> databases;
    mpResourceManager->GetDatabases(databases, nullptr);
    std::vector<cPropertyList*> withParents;
    for (IDatabase* database : databases)
    {
        if (!database || IsDirectoryDatabase(database))
            continue;
        std::vector<Zo::ResourceKey> keys;
        AnyPropertyList filter;
        database->GetKeys(&keys, &filter);
        for (const Zo::ResourceKey& key : keys)
        {
            // A key met before is skipped, so the first database in the manager's order supplies
            // the list, and lists already loaded are not replaced.
            if (mListCache.count(CacheKey(key.mInstance, key.mGroup)) ||
                mpResourceManager->FindCachedResource(key, nullptr))
                continue;
            cPropertyList* list = ReadRecord(database, key);
            if (!list)
                continue;
            RegisterWithCache(list);
            StoreEntry(key.mInstance, key.mGroup, list);
            // The pointer kept here is borrowed; after the release below, the reference in the
            // cache keeps the list alive.
            if (list->HasProperty(kParentListProperty))
                withParents.push_back(list);
            list->Release();
        }
    }
    for (cPropertyList* list : withParents)
    {
        Zo::ResourceKey parentKey{};
        if (!ParentKeyOf(list, parentKey))
            continue;
        auto found = mListCache.find(CacheKey(parentKey.mInstance, parentKey.mGroup));
        if (found != mListCache.end())
        {
            // A null entry is a remembered miss, and the list goes without that parent.
            if (found->second)
                list->SetParent(found->second);
            continue;
        }
        cPropertyList* parent = nullptr;
        // Reached for parents the first pass did not load, such as those in a directory database.
        if (GetPropertyList(parentKey.mInstance, parentKey.mGroup, parent))
        {
            list->SetParent(parent);
            parent->Release();
        }
    }
}

// Compares the list in memory with a fresh copy read from its record. False also when there is no
// list, the record is open elsewhere or it cannot be read, so false does not prove that the two
// agree.
bool cPropertyManager::HasPropertyListChanged(uint32_t instance, uint32_t group)
{
    cPropertyList* list = nullptr;
    if (!GetPropertyList(instance, group, list))
        return false;
    const Zo::ResourceKey key{instance, kPropertyListTypeId, group};
    IDatabase* database = mpResourceManager ? mpResourceManager->FindDatabase(key) : nullptr;
    cPropertyList* stored = nullptr;
    IDatabaseRecord* record = nullptr;
    if (database && database->CountOpenRecords(key) == 0 && database->OpenRecord(key, &record, 1, 3, true, nullptr) &&
        record)
    {
        IResourceObject* object = nullptr;
        if (CreateResource(record, &object, nullptr, kPropertyListTypeId) && object)
        {
            stored = ListOf(object);
            // The list must be held before the object is released, since the object has its only
            // reference.
            stored->AddRef();
            object->Release();
            // Attaching a parent rewrites the parent entry with the parent's full key. The cached
            // list went through this when it was loaded; without it here, a parent named with
            // group 0 would look like a change.
            ResolveParent(stored);
        }
        record->Close();
        record->Release();
    }
    bool changed = false;
    if (stored)
    {
        std::vector<uint32_t> ids, storedIds;
        list->GetPropertyIds(ids);
        stored->GetPropertyIds(storedIds);
        changed = ids != storedIds;
        // Equal id vectors mean equally many entries in the same order, so one index serves both
        // lists.
        for (size_t i = 0; !changed && i < ids.size(); ++i)
            changed = !VariantsEqual(list->GetEntries()[i].mValue, stored->GetEntries()[i].mValue);
        stored->Release();
    }
    list->Release();
    return changed;
}

// Writes the list back only if it comes from a directory database, its record is not open, a
// parser exists and the file is there. Each other case returns false and writes nothing.
bool cPropertyManager::SavePropertyList(uint32_t instance, uint32_t group)
{
    cPropertyList* list = nullptr;
    if (!GetPropertyList(instance, group, list))
        return false;
    const Zo::ResourceKey key{instance, kPropertyListTypeId, group};
    IDatabase* database = mpResourceManager ? mpResourceManager->FindDatabase(key) : nullptr;
    std::u16string name;
    bool saved = false;
    // IsDirectoryDatabase comes first because it also rules out a null database, and with it a
    // null resource manager, for the calls that follow.
    if (IsDirectoryDatabase(database) && database->CountOpenRecords(key) == 0 && mpParser &&
        mpResourceManager->GetRecordFilePath(key, name, database))
    {
        std::string path = ConvertToString8(database->GetPath());
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += ConvertToString8FromString16(name);
        // Only an existing file is rewritten.
        if (std::ifstream(path, std::ios::binary))
            saved = SavePropertyFile(path, *mpParser, *list, this);
    }
    list->Release();
    return saved;
}

// Returns true for every record message, even when there was nothing to do. It does not read the
// record again.
bool cPropertyManager::HandleRecordChanged(uint32_t messageId, uint32_t type, uint32_t group, uint32_t instance)
{
    if (messageId != kRecordChangedMessage)
        return false;
    if (type != kPropertyListTypeId)
        return true;
    auto found = mListCache.find(CacheKey(instance, group));
    if (found == mListCache.end())
        return true;
    // A loaded list only has its parent checked; a remembered miss is dropped, because the record
    // may exist now.
    if (found->second)
        ResolveParent(found->second);
    else
        mListCache.erase(found);
    return true;
}

bool cPropertyManager::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId != kRecordChangedMessage)
        return false;
    // The fields are type, group and instance, in that order. A message of another class changes
    // nothing here but is still passed on below.
    if (const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message))
        HandleRecordChanged(messageId, basic->GetUInt32(0), basic->GetUInt32(1), basic->GetUInt32(2));
    if (Zo::Messaging::MessageServer* server = mpMessageServer ? mpMessageServer : GetMessageManager())
    {
        // Sent after the own cache is up to date, so a handler that looks up a list sees the new
        // state.
        server->Send(kPropertyListChangedMessage, message);
        server->Post(kPropertyListChangedPostedMessage, message, 0);
    }
    return true;
}

// Without a record the result is a new, empty list. On failure the holder is released, which also
// frees the list, and object is left unset.
bool cPropertyManager::CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                                      uint32_t requestedType)
{
    if (!object)
        return false;
    auto* list = new cPropertyList;
    auto* holder = new cPropertyListResource(list); // the holder keeps the list's one reference
    if (record)
    {
        holder->SetResourceKey(record->GetKey());
        if (!ReadResource(record, holder, parameters, requestedType))
        {
            holder->Release();
            return false;
        }
    }
    *object = holder;
    return true;
}

// Fills the list from its record: binary through Read, or property text from a directory database.
// Text needs the parser, so it fails before Initialize and after Dispose.
bool cPropertyManager::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*, uint32_t)
{
    cPropertyList* list = ListOf(object);
    if (!list || !record)
        return false;
    Zo::IO::IStream* stream = record->GetStream();
    if (!stream)
        return false;
    if (!IsDirectoryDatabase(record->GetDatabase()))
        return list->Read(stream);
    // A loose file holds property text. Each file is read by a reader of its own: a value
    // expression may load another list while this one is being read.
    if (!mpParser)
        return false;
    std::string text;
    char chunk[8192];
    for (;;)
    {
        const uint32_t got = stream->Read(chunk, sizeof(chunk));
        if (got == Zo::IO::kSizeTypeError || got == 0)
            break;
        text.append(chunk, got);
    }
    // Entries of an earlier reading must go first, as the text reader adds to the list. The binary
    // path replaces them in Read.
    list->Clear();
    cPropertyTextReader reader(mbLenientSyntax, this);
    try
    {
        reader.ReadText(text, *mpParser, *list);
    }
    catch (const Zo::LineScript::cError&)
    {
        // A malformed line ends the reading; what was read before it stays.
    }
    for (const auto& [id, name] : reader.GetFileNames())
        RecordFileName(id, name);
    list->MarkChanged();
    return true;
}

const char* cPropertyManager::GetFileName(uint32_t id) const
{
    auto it = mFileNames.find(id);
    return it == mFileNames.end() ? nullptr : it->second.c_str();
}

bool cPropertyManager::WriteResource(IResourceObject* object, IDatabaseRecord* record, void*, uint32_t)
{
    const cPropertyList* list = ListOf(object);
    if (!list || !record)
        return false;
    Zo::IO::IStream* stream = record->GetStream();
    if (!stream)
        return false;
    // The same test as in ReadResource, so that a record is written in the form in which it will
    // be read.
    if (!IsDirectoryDatabase(record->GetDatabase()))
        return list->Write(stream);
    // A loose file gets property text: one line per property, named when the name is declared.
    for (const PropertyEntry& entry : list->GetEntries())
        if (!WritePropertyLine(entry.mValue, entry.mId, GetPropertyName(entry.mId), stream))
            return false;
    return true;
}

// Returns 1 even when types is null or has no room, so a caller can ask for the count first.
uint32_t cPropertyManager::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    if (types && capacity > 0)
        types[0] = kPropertyListTypeId;
    return 1;
}
