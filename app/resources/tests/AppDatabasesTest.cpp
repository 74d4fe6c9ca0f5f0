/*
 * Exercises the program's databases against real files in a sandbox: opening and closing them,
 * saving resources by name or into the caches, generating keys, reading settings and localized
 * names, and storing preference lists. The fixture puts its own resource manager, key text
 * functions and folders in place of the process-wide ones and restores or clears them afterwards,
 * so the tests do not depend on each other's order. A small byte resource and its factory stand in
 * for real content, which lets a test compare what reached the disk with a plain string. The key
 * generator's counting is also tested alone, without the fixture.
 */
#include "app/resources/AppDatabases.h"

#include "app/kernel/AppDirectories.h"
#include "app/resources/ResourceKeyGenerator.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/kernel/tests/UserFolderSandbox.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/LRUCache.h"
#include "app/resources/ResourceManager.h"

#include "Core/AxlKernel/io/IStream.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kPng = 0x2F7D0004u;

// Carries plain bytes as its content. It starts with one reference, which belongs to the test that
// made it, and deletes itself on the last Release, so it must come from new.
class BytesResource : public IResourceObject
{
public:
    explicit BytesResource(std::string bytes) : mBytes(std::move(bytes)) {}
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        int32_t count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    std::string mBytes;
    Zo::ResourceKey mKey;
    int32_t mRefCount = 1;
};

// Serves the png type for writing only; the tests read results back from files or records instead.
// It is a member of the fixture, so its reference count is a constant and Release must never
// delete it.
class BytesFactory : public IResourceFactory
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t GetRefCount() override { return 1; }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    bool CreateResource(IDatabaseRecord*, IResourceObject**, void*, uint32_t) override { return false; }
    bool ReadResource(IDatabaseRecord*, IResourceObject*, void*, uint32_t) override { return false; }
    bool WriteResource(IResourceObject* object, IDatabaseRecord* record, void*, uint32_t) override
    {
        // The cast holds because kPng is the one type announced in GetTypeIds and the tests give
        // that type only to BytesResource objects.
        const std::string& bytes = static_cast<BytesResource*>(object)->mBytes;
        const bool written = record->GetStream()->Write(bytes.data(), uint32_t(bytes.size()));
        return written && !mbFail; // a failing write still leaves its bytes behind
    }
    bool mbFail = false;
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override
    {
        // The count is returned even without an array to fill, so a null types is allowed.
        if (types && capacity)
            types[0] = kPng;
        return 1;
    }
};

class AppDatabasesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The key text functions and the current manager belong to the whole process; the old ones
        // are kept so that TearDown can put them back.
        mParser = GetKeyTextParser();
        mPrinter = GetKeyTextPrinter();
        SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText);
        mManager.Initialize();
        mPrevious = ResourceManager::Set(&mManager);
        // This name becomes the file extension: SaveResourceAsNamesTheFile expects "body" to end
        // up as body.png.
        mManager.SetTypeName(kPng, u"png");
        mManager.RegisterFactory(true, &mFactory, 0);
        ClearAppDirectories();
        SetAppDirectory(kAppDirUserData, mSandbox.Wide("home/Documents/Quillmoor").c_str());
        SetAppDirectory(kAppDirUserAppData, mSandbox.Wide("home/.local/share/Quillmoor").c_str());
        // OpenAppDatabases does its work once per process, so each test has to reset that before
        // it can open anything.
        ResetAppDatabasesOnce();
    }
    void TearDown() override
    {
        // Closed while the manager is still running and still the current one; only then is it
        // shut down and the former one restored.
        CloseAppDatabases();
        mManager.Shutdown();
        ResourceManager::Set(mPrevious);
        SetKeyTextFunctions(mParser, mPrinter);
        ClearAppDirectories();
    }

    UserFolderSandbox mSandbox;
    ResourceManager mManager;
    ResourceManager* mPrevious = nullptr;
    BytesFactory mFactory;
    KeyTextParser mParser = nullptr;
    KeyTextPrinter mPrinter = nullptr;
};

// Seven ids are looked up but six databases are opened, because the cache and the server id share
// one. The second call returns 0 since the opening has already been done.
TEST_F(AppDatabasesTest, FirstRunCreatesEveryUserDatabase)
{
    EXPECT_EQ(OpenAppDatabases(), 6);
    EXPECT_EQ(OpenAppDatabases(), 0); // once per process
    for (const char* folder : {"home/Documents/Quillmoor/Pictures", "home/Documents/Quillmoor/Movies",
                               "home/.local/share/Quillmoor/Games", "home/.local/share/Quillmoor/Preferences"})
        EXPECT_TRUE(std::filesystem::is_directory(mSandbox / folder)) << folder;
    for (uint32_t id : {kAppDatabasePictures, kAppDatabaseMovies, kAppDatabaseGames, kAppDatabasePreferences,
                        kAppDatabaseCache, kAppDatabaseServer, kAppDatabaseGraphicsCache})
    {
        ASSERT_NE(GetAppDatabase(id), nullptr) << std::hex << id;
        EXPECT_TRUE(mManager.IsDatabaseRegistered(GetAppDatabase(id))) << std::hex << id;
    }
    EXPECT_EQ(GetAppDatabase(kAppDatabaseCache), GetAppDatabase(kAppDatabaseServer));
    EXPECT_NE(GetAppDatabaseCache(kAppDatabaseGraphicsCache), nullptr);
    EXPECT_EQ(GetAppDatabaseCache(kAppDatabaseServer), nullptr);
    EXPECT_NE(AsPackedFile(GetAppDatabase(kAppDatabaseGraphicsCache)), nullptr); // through the wrapper
    EXPECT_NE(AsPackedFile(GetAppDatabase(kAppDatabaseServer)), nullptr);
    EXPECT_NE(AsDirectoryDatabase(GetAppDatabase(kAppDatabaseGames)), nullptr);
    EXPECT_EQ(AsPackedFile(GetAppDatabase(kAppDatabaseGames)), nullptr);
    FlushAppDatabases();
    // Closing also empties the table of ids, which is why the last lookup in this test gives null,
    // while the package files stay on disk.
    CloseAppDatabases();
    EXPECT_TRUE(std::filesystem::exists(mSandbox / "home/.local/share/Quillmoor/Server.package"));
    EXPECT_TRUE(std::filesystem::exists(mSandbox / "home/.local/share/Quillmoor/GraphicsCache.package"));
    EXPECT_EQ(GetAppDatabase(kAppDatabaseGames), nullptr);
}

// A folder database takes a single name, so even the harmless looking a/b is refused. A package
// database accepts nested folders such as Sub/Deeper and creates them, but neither its folder nor
// its file name may climb out with "..". A refusal leaves the output pointer as it was.
TEST_F(AppDatabasesTest, OpenersRefuseNamesLeavingTheFolder)
{
    IDatabase* database = nullptr;
    EXPECT_FALSE(OpenFolderDatabase(kAppDirUserAppData, u"../Escape", database, 0));
    EXPECT_FALSE(OpenFolderDatabase(kAppDirUserAppData, u"a/b", database, 0));
    EXPECT_FALSE(OpenPackageDatabase(kAppDirUserAppData, u"../..", u"x.package", database));
    EXPECT_FALSE(OpenPackageDatabase(kAppDirUserAppData, u"", u"../x.package", database));
    // SetUp gives a path to two folder ids only, and this is not one of them.
    EXPECT_FALSE(OpenFolderDatabase(kAppDirLevels, u"Unset", database, 0)); // folder id not set
    EXPECT_EQ(database, nullptr);
    EXPECT_FALSE(std::filesystem::exists(mSandbox / "home/.local/share/Escape"));
    EXPECT_TRUE(OpenPackageDatabase(kAppDirUserAppData, u"Sub/Deeper", u"Ok.package", database));
    ASSERT_NE(database, nullptr);
    RegisterAppDatabase(0x1234, database, nullptr);
    database->Release();
    EXPECT_TRUE(std::filesystem::is_directory(mSandbox / "home/.local/share/Quillmoor/Sub/Deeper"));
}

TEST_F(AppDatabasesTest, SaveResourceAsNamesTheFile)
{
    IDatabase* games = nullptr;
    ASSERT_TRUE(OpenFolderDatabase(kAppDirUserAppData, u"Games", games, 0));
    RegisterAppDatabase(kAppDatabaseGames, games, nullptr);
    // The test gives up its own reference but goes on using games, which the registration keeps
    // alive until CloseAppDatabases in TearDown.
    games->Release();
    auto* picture = new BytesResource("picture bytes");
    picture->SetResourceKey(Zo::ResourceKey{1, kPng, 0});
    EXPECT_TRUE(SaveResourceAs(picture, u"body", games));
    EXPECT_EQ(mSandbox.Scratch().ReadFile("home/.local/share/Quillmoor/Games/body.png"), "picture bytes");
    // The instance 1 set above is replaced by the hash of the name without its extension, so the
    // resource can afterwards be found under its new key.
    EXPECT_EQ(picture->GetResourceKey().mInstance, Zo::HashKeyName(u"body"));
    EXPECT_EQ(FindAppDatabaseHolding(picture->GetResourceKey()), games);
    // The same key under a name that differs only in case goes ahead.
    picture->mBytes = "second";
    // BODY.png gives the same key as body, so the save goes to the file that is already there:
    // body.png is expected to hold "second" further down.
    EXPECT_TRUE(SaveResourceAs(picture, u"BODY.png", games));
    // A write that fails leaves the file as it was.
    mFactory.mbFail = true;
    picture->mBytes = "third, not written";
    // The factory writes its bytes before it reports failure, so this shows that a half-done save
    // does not reach the existing file.
    EXPECT_FALSE(SaveResourceAs(picture, u"body", games));
    EXPECT_EQ(mSandbox.Scratch().ReadFile("home/.local/share/Quillmoor/Games/body.png"), "second");
    mFactory.mbFail = false;
    // Path parts are refused whether they lead out of the folder or below it, and so is a null
    // resource.
    EXPECT_FALSE(SaveResourceAs(picture, u"../body.png", games));
    EXPECT_FALSE(SaveResourceAs(picture, u"sub/body.png", games));
    EXPECT_FALSE(SaveResourceAs(nullptr, u"body", games));
    picture->Release();
}

// Checks that the generator asks the registered databases before it hands out a key. The base 5000
// is 0x1388, and the files take 0x1388, 0x1389 and 0x138A, so the first free instance is 5003.
TEST_F(AppDatabasesTest, KeyGeneratorSkipsHeldKeys)
{
    IDatabase* games = nullptr;
    ASSERT_TRUE(OpenFolderDatabase(kAppDirUserAppData, u"Games", games, 0));
    RegisterAppDatabase(kAppDatabaseGames, games, nullptr);
    games->Release();
    const uint32_t base = 5000;
    // Files named by key text: group 0x40010000, instances 0x1388 to 0x138A.
    for (const char* name : {"0x40010000!0x00001388.png", "0x40010000!0x00001389.png", "0x40010000!0x0000138a.png"})
        mSandbox.Scratch().WriteFile(std::string("home/.local/share/Quillmoor/Games/") + name, "x");
    // The files were written behind the database's back, so it has to scan its folder before it
    // knows their keys.
    static_cast<DatabaseDirectoryFiles*>(games)->Scan(nullptr);
    ResourceKeyGenerator generator(base);
    Zo::ResourceKey key;
    generator.GetNextKey(key, kPng, 0x40010000u);
    EXPECT_EQ(key.mInstance, base + 3);
    // No file holds 5003, yet the second call moves on to 5004: the counter advances with each key
    // given out, not only past keys in use.
    generator.GetNextKey(key, kPng, 0x40010000u);
    EXPECT_EQ(key.mInstance, base + 4);
}

// Bits 16 to 23 of the group choose the counter, and each counter starts at the base. A group with
// the top bits 01 goes into the key unchanged; 00 and 11 are replaced by 0x40010000, though the
// counter still comes from the group asked for.
TEST(ResourceKeyGenerator, CountersByGroupByte)
{
    ResourceKeyGenerator generator(0x80000010u); // kept to 31 bits
    EXPECT_EQ(generator.GetBase(), 0x10u);
    const struct
    {
        uint32_t mGroup;
        uint32_t mInstance;
        uint32_t mKeyGroup;
    } steps[] = {
        {0x40010000, 0x10, 0x40010000}, // first of counter 0x01: the base
        {0x40010000, 0x11, 0x40010000},
        {0x12345678, 0x10, 0x40010000}, // top bits 00: default group, counter 0x34
        {0x40345678, 0x11, 0x40345678}, // shares counter 0x34
        {0x7F01FFFF, 0x12, 0x7F01FFFF}, // differs outside bits 16-23: counter 0x01
        {0xC0010000, 0x13, 0x40010000},
    };
    for (const auto& step : steps)
    {
        Zo::ResourceKey key;
        generator.GetNextKey(key, 7, step.mGroup);
        EXPECT_EQ(key.mType, 7u);
        EXPECT_EQ(key.mInstance, step.mInstance) << std::hex << step.mGroup;
        EXPECT_EQ(key.mGroup, step.mKeyGroup) << std::hex << step.mGroup;
    }
    Zo::ResourceKey made;
    // 0xFF cut to 5 bits is 0x1F, and with the top bits 01 it becomes 0x5F. The bytes 0x22, 0x33
    // and 0x44 follow, which makes 0x5F223344. Counter 0x22 has not been used before, so the
    // instance is the base.
    generator.MakeKeyInGroup(made, 9, 0x22, 0xFF, 0x33, 0x44); // a keeps 5 bits
    EXPECT_EQ(made.mGroup, 0x5F223344u);
    EXPECT_EQ(made.mInstance, 0x10u);
}

} // namespace

#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/AppServiceTables.h"

#include "Core/AxlKernel/text/ZoVariant.h"

namespace {

// A settings list with the type-name pairs and, when given, a default-group key.
cPropertyList* SettingsList(const std::vector<std::u16string>& pairs, uint32_t defaultGroup)
{
    auto* list = new cPropertyList;
    list->AddRef();
    ZoVariant names;
    EXPECT_TRUE(names.Assign(kVariantTypeString16, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy,
                             pairs.data(), sizeof(std::u16string), uint32_t(pairs.size())));
    list->SetProperty(kDatabaseTypeNamesProperty, names);
    if (defaultGroup)
    {
        ZoVariant key;
        key.SetKey(ZoVariant::Key{{0, 0, defaultGroup}});
        list->SetProperty(kDatabaseDefaultGroupProperty, key);
    }
    return list;
}

// Names come from two lists, one shared by the databases and one stored under the database's own
// id, and both take effect together: 100 comes from the first and 200 from the second.
TEST_F(AppDatabasesTest, DirectoryDatabasesReadTheirSettings)
{
    auto* properties = new cPropertyManager(&mManager); // starts with one reference
    SetPropertyManager(properties);
    // Bad pairs are skipped without harming the good one: "not a number" is no number, and
    // 4294967296 is 2^32, one more than 32 bits can hold.
    cPropertyList* shared = SettingsList({u"100", u"shared", u"not a number", u"nope", u"4294967296", u"huge"}, 0);
    cPropertyList* own = SettingsList({u"200", u"own", u"300"}, 0x1234); // odd count: the last is ignored
    properties->SetPropertyList(shared, kDatabaseSettingsInstance, kDatabaseSettingsInstance);
    properties->SetPropertyList(own, kDatabaseSettingsInstance, kAppDatabaseGames);
    IDatabase* games = nullptr;
    // The lists must be in place by now, since the settings are looked up with the id passed here.
    ASSERT_TRUE(OpenFolderDatabase(kAppDirUserAppData, u"Games", games, kAppDatabaseGames));
    auto* directory = AsDirectoryDatabase(games);
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(std::u16string(directory->GetTypeName(100)), u"shared");
    EXPECT_EQ(std::u16string(directory->GetTypeName(200)), u"own");
    EXPECT_EQ(directory->GetTypeName(300), nullptr);
    // 0xFFFFFFFF is the answer for an extension that belongs to no type.
    EXPECT_EQ(directory->FindTypeIdByExtension(u"nope"), 0xFFFFFFFFu);
    EXPECT_EQ(directory->FindTypeIdByExtension(u"huge"), 0xFFFFFFFFu);
    EXPECT_EQ(directory->GetDefaultGroup(), 0x1234u); // the database's own list wins over its id
    RegisterAppDatabase(kAppDatabaseGames, games, nullptr);
    games->Release();
    shared->Release();
    own->Release();
    // Detached before the test drops its last reference, so that the closing in TearDown does not
    // find this manager as the current one.
    SetPropertyManager(nullptr);
    properties->Release();
}

} // namespace

#include "app/resources/AsyncSave.h"

namespace {

// Reads a whole record back as text. A null database and a key that cannot be opened both give
// "<missing>", so a test can compare against one string whether the record is there or not.
std::string RecordText(IDatabase* database, const Zo::ResourceKey& key)
{
    IDatabaseRecord* record = nullptr;
    if (!database || !database->OpenRecord(key, &record, 1, 3, true, nullptr))
        return "<missing>";
    // The string gets its full size first because Read fills it in place.
    std::string text(record->GetStream()->GetSize(), '\0');
    record->GetStream()->Read(text.data(), uint32_t(text.size()));
    record->Close();
    record->Release();
    return text;
}

// Follows one resource through both cache databases. The same key is saved to each with different
// bytes, so reading both back proves that each save went to its own database.
TEST_F(AppDatabasesTest, SavesIntoTheCacheDatabases)
{
    auto* resource = new BytesResource("cached picture");
    resource->SetResourceKey(Zo::ResourceKey{0x77, kPng, 0x40010000});
    EXPECT_FALSE(SaveResourceToCache(resource, false)); // not open yet
    ASSERT_EQ(OpenAppDatabases(), 6);
    // Started before the first save that has to succeed, and shut down before the resource is
    // released.
    Resource::InitSaveChain();
    EXPECT_TRUE(SaveResourceToCache(resource, false));
    EXPECT_EQ(RecordText(GetAppDatabase(kAppDatabaseServer), resource->GetResourceKey()), "cached picture");
    resource->mBytes = "graphics";
    EXPECT_TRUE(SaveResourceToGraphicsCache(resource, true));
    // Waiting comes before the read, which might otherwise look for a record that is still being
    // written.
    EXPECT_TRUE(Resource::WaitForSaves());
    EXPECT_EQ(RecordText(GetAppDatabase(kAppDatabaseGraphicsCache), resource->GetResourceKey()), "graphics");
    UpdateAppDatabaseCaches();
    // "graphics" is 8 bytes long, and it is the only record saved there.
    EXPECT_EQ(GetAppDatabaseCache(kAppDatabaseGraphicsCache)->GetTotal(), 8u);
    ClearAppDatabase(kAppDatabaseGraphicsCache);
    EXPECT_EQ(RecordText(GetAppDatabase(kAppDatabaseGraphicsCache), resource->GetResourceKey()), "<missing>");
    Resource::ShutdownSaveChain();
    resource->Release();
}

} // namespace

#include "app/kernel/StringManager.h"
#include "app/kernel/StringTable.h"
#include "app/resources/package/DatabasePackedFile.h"

namespace {

// A refused name does not stop the database from opening: it falls back to its built-in name, so
// Games appears and Escape does not. A good name from the same table is still used.
TEST_F(AppDatabasesTest, LocalizedNamesMustStayInsideTheFolder)
{
    // The name table of the current locale renames two databases; one name would leave the folder.
    auto* texts = new DatabasePackedFile();
    texts->AddRef();
    ASSERT_TRUE(texts->Init());
    ASSERT_TRUE(texts->SetPath(mSandbox.Wide("Names.package").c_str()));
    ASSERT_TRUE(texts->Open(3, 6, false));
    IDatabaseRecord* record = nullptr;
    ASSERT_TRUE(texts->OpenRecord({kAppDatabaseNameTable, cStringTable::kTypeId, cStringTable::kGroupId}, &record,
                                  3, 2, false, nullptr));
    // One line for each database, its id and then the name in UTF-8. The escape \xa9 ends by
    // itself because the g after it is no hexadecimal digit; a letter from a to f there would be
    // read as part of it.
    const std::string table = "0x04729A47 ../Escape\n0x011AC192 R\xc3\xa9glages\n";
    ASSERT_TRUE(record->GetStream()->Write(table.data(), uint32_t(table.size())));
    ASSERT_TRUE(record->Close());
    record->Release();
    // Registered before the databases are opened, because their names are looked up through the
    // manager at that moment.
    mManager.RegisterDatabase(true, texts, 0);
    cStringManager strings; // registers the string-table factory

    EXPECT_EQ(OpenAppDatabases(), 6);
    EXPECT_TRUE(std::filesystem::is_directory(mSandbox / "home/.local/share/Quillmoor/Games"));
    EXPECT_FALSE(std::filesystem::exists(mSandbox / "home/.local/share/Escape"));
    EXPECT_TRUE(std::filesystem::is_directory(mSandbox / "home/.local/share/Quillmoor/R\xc3\xa9glages"));
    CloseAppDatabases();
    // Taken out of the manager before it is closed and released, so that the manager is not left
    // with a closed database.
    mManager.RegisterDatabase(false, texts, 0);
    texts->Close();
    texts->Release();
}

} // namespace

#include "app/resources/PropertyGroupStore.h"

#include <algorithm>

namespace {

// Goes through the full key list, so it tells whether the database knows the key without opening a
// record.
bool HoldsKey(IDatabase* database, const Zo::ResourceKey& key)
{
    std::vector<Zo::ResourceKey> keys;
    database->GetKeys(&keys, nullptr);
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Follows a property list into the preferences database and out again. The name is hashed without
// regard to case, so a list written as "Login" is removed as "login".
TEST_F(AppDatabasesTest, PreferenceListsAreStoredInThePreferencesDatabase)
{
    auto* properties = new cPropertyManager(&mManager); // starts with one reference
    SetPropertyManager(properties);
    // The property manager is itself the factory for property lists, so without this the resource
    // manager could not write one. It is unregistered again before its last release.
    mManager.RegisterFactory(true, properties, 0);
    EXPECT_EQ(FindPropertyGroupStore(kAppDatabasePreferences), nullptr); // not open yet
    ASSERT_EQ(OpenAppDatabases(), 6);
    IPropertyGroupStore* store = FindPropertyGroupStore(kAppDatabasePreferences);
    ASSERT_NE(store, nullptr);
    auto* list = new cPropertyList;
    list->AddRef();
    const std::string name = "wren";
    ZoVariant value;
    value.SetString8(&name);
    list->SetProperty(0x040512EF, value);

    ASSERT_TRUE(store->WriteList(*list, u"Login"));
    const Zo::ResourceKey key{0x045A1EDC, kPropertyListTypeId, kAppDatabasePreferences}; // FNV-1 of "login"
    // The list had no key of its own; WriteList gave it the one built from the name, the list type
    // and the database id.
    EXPECT_EQ(list->GetResourceKey(), key);
    IDatabase* preferences = GetAppDatabase(kAppDatabasePreferences);
    EXPECT_TRUE(HoldsKey(preferences, key));
    EXPECT_TRUE(store->RemoveList(u"login"));
    EXPECT_FALSE(HoldsKey(preferences, key));
    // The list is already gone, so a second removal reports false.
    EXPECT_FALSE(store->RemoveList(u"login"));

    list->Release();
    mManager.RegisterFactory(false, properties, 0);
    SetPropertyManager(nullptr);
    properties->Release();
}

} // namespace
