/*
 * Tests how packages are found at startup and which database answers a key when several hold it.
 * Each test writes small packages into a scratch data folder, runs one of the opening functions on
 * a resource manager and asks that manager for keys. The fixture replaces process-wide state (the
 * current manager, key text functions, application directories and locale) and puts it back or
 * clears it afterwards. The last test adds a cache and a factory to show that changing the locale
 * refills objects already handed out.
 */
#include "app/resources/PackageDiscovery.h"

#include "app/kernel/AppDirectories.h"
#include "app/kernel/LocaleManager.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/PackageTestSupport.h"
#include "app/resources/tests/ScratchFolder.h"

#include "Core/AxlKernel/text/Locale.h"

#include <gtest/gtest.h>

namespace {

using PackageTest::Key;

// Converts character by character, which is right for the plain ASCII paths used here but not for
// UTF-8.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
std::string Narrow(const char16_t* text)
{
    // A null pointer gives an empty string.
    std::string out;
    for (; text && *text; ++text)
        out += char(*text);
    return out;
}

// Writes a package file holding the records.
void MakePackage(const std::string& path, const std::map<uint32_t, std::string>& records, uint32_t type = 0x1234)
{
    // Locale packages lie several folders deep, and the package is not relied on to create them.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    DatabasePackedFile* package = PackageTest::OpenPackage(Wide(path), 3);
    // A failed assertion leaves just this helper. The calling test goes on and fails later at its
    // own checks.
    ASSERT_NE(package, nullptr);
    for (const auto& [instance, content] : records)
        ASSERT_TRUE(PackageTest::WriteRecord(package, Key(instance, type), content));
    ASSERT_TRUE(package->Close());
    package->Release();
}

class PackageDiscoveryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The old functions are kept and put back in TearDown, since they are shared by the whole
        // process.
        mParser = GetKeyTextParser();
        mPrinter = GetKeyTextPrinter();
        SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText);
        mManager.Initialize();
        mPrevious = ResourceManager::Set(&mManager);
        // Directories set by earlier tests must not lead to packages outside this scratch folder.
        ClearAppDirectories();
        SetAppDirectory(kAppDirData, Wide(mScratch / "Data").c_str());
        SetAppDirectory(kAppDirLocale, Wide(mScratch / "Data/Locale").c_str());
        Zo::StdC::InitDefaultLocale();
        RegisterBuiltInLocaleRecords();
    }
    void TearDown() override
    {
        // The list filled by LoadLocalePackages holds references that belong to the test, so they
        // are given back here.
        for (IDatabase* package : mLocalePackages)
            package->Release();
        mManager.Shutdown();
        ResourceManager::Set(mPrevious);
        SetKeyTextFunctions(mParser, mPrinter);
        ClearAppDirectories();
        Zo::StdC::ResetLocale();
    }
    // The path of the database that answers the key ("" when none).
    std::string Answer(const Zo::ResourceKey& key)
    {
        IDatabase* database = mManager.FindDatabase(key);
        if (!database)
            return "";
        // The Config folder is a database of loose files without a package path of its own to
        // compare, so it is recognised by its type.
        if (database->GetType() == DatabaseDirectoryFiles::kType)
            return "Config";
        std::string path = Narrow(database->GetPath());
        // Cuts the path behind "Data/", so expectations do not depend on where the scratch folder
        // lies.
        return path.substr(path.find("Data/") + 5);
    }

    ScratchFolder mScratch;
    ResourceManager mManager;
    ResourceManager* mPrevious = nullptr;
    KeyTextParser mParser = nullptr;
    KeyTextPrinter mPrinter = nullptr;
    std::vector<IDatabase*> mLocalePackages;
};

TEST_F(PackageDiscoveryTest, DataFolderPriorities)
{
    // Record 1 is in Assets, in the preload package and in Config; the others are in one place
    // each. Key 1 thus shows who wins, the others show who is registered at all.
    MakePackage(mScratch / "Data/Assets.package", {{1, "assets"}, {2, "assets only"}});
    MakePackage(mScratch / "Data/PRELOAD.package", {{1, "preload"}, {3, "preload only"}});
    MakePackage(mScratch / "Data/localeExtras.package", {{4, "locale extras"}});
    MakePackage(mScratch / "Data/NotAPackage.pkg", {{5, "other extension"}});
    std::filesystem::create_directories(mScratch / "Data/Config");
    // The name spells out group, instance and type, the same key that Key(1) makes.
    WriteWholeFile(mScratch / "Data/Config/0x00000055!0x00000001.1234", "config");
    SetAppDirectory(kAppDirConfig, Wide(mScratch / "Data/Config").c_str());

    ASSERT_TRUE(RegisterStartupDatabases(&mManager));
    EXPECT_EQ(Answer(Key(1)), "Config");
    EXPECT_EQ(Answer(Key(2)), "Assets.package");
    EXPECT_EQ(Answer(Key(3)), "PRELOAD.package"); // in memory, priority 1
    EXPECT_EQ(Answer(Key(4)), "");               // "Locale*" files are left out
    EXPECT_EQ(Answer(Key(5)), "");
    std::vector<IDatabase*> databases;
    EXPECT_EQ(mManager.GetDatabases(databases, nullptr), 3u); // Config, preload once, Assets
    EXPECT_EQ(std::u16string(mManager.GetTypeName(0x2F7D0004u)), u"png");
    // The web views' page type: FNV-1 of "html" (offset basis 2166136261, prime 16777619).
    EXPECT_EQ(std::u16string(mManager.GetTypeName(0xDD6233D6u)), u"html");
    // Lookup by name ignores case: the type was registered as "html".
    EXPECT_EQ(mManager.FindTypeIdByName(u"HTML"), 0xDD6233D6u);
    // Without Config the preload package answers the shared key.
    mManager.Shutdown();
    // Starting the manager again drops the earlier registrations, and clearing the directories
    // removes Config from the search.
    mManager.Initialize();
    ClearAppDirectories();
    ASSERT_TRUE(OpenDataPackages(&mManager, Wide(mScratch / "Data")));
    // Next in line after Config is the preload package, ahead of Assets.
    EXPECT_EQ(Answer(Key(1)), "PRELOAD.package");
}

TEST_F(PackageDiscoveryTest, ConfigThatCannotOpenFails)
{
    SetAppDirectory(kAppDirConfig, Wide(mScratch / "Data/Config").c_str());
    EXPECT_TRUE(OpenDataPackages(&mManager, Wide(mScratch / "Data"))); // missing: fine
    std::filesystem::create_directories(mScratch / "Data");
    WriteWholeFile(mScratch / "Data/ConfigFile", "a file, not a folder");
    // A missing folder is accepted, but a path that exists and is a plain file makes the whole
    // call fail.
    SetAppDirectory(kAppDirConfig, Wide(mScratch / "Data/ConfigFile").c_str());
    mManager.Shutdown();
    mManager.Initialize();
    EXPECT_FALSE(OpenDataPackages(&mManager, Wide(mScratch / "Data")));
}

TEST_F(PackageDiscoveryTest, BadPreloadIsRegisteredButEmpty)
{
    std::filesystem::create_directories(mScratch / "Data");
    WriteWholeFile(mScratch / "Data/Preload.package", "this is not a package");
    // An unreadable package still counts as opened and merely answers nothing. A file that does
    // not exist is reported as a failure.
    ASSERT_TRUE(OpenPackageInMemory(&mManager, Wide(mScratch / "Data/Preload.package"), 1));
    EXPECT_EQ(Answer(Key(1)), "");
    EXPECT_FALSE(OpenPackageInMemory(&mManager, Wide(mScratch / "Data/Missing.package"), 1));
}

TEST_F(PackageDiscoveryTest, LocalePackagesFallBackToEnglish)
{
    MakePackage(mScratch / "Data/Locale/FR-FR/Texts.package", {{10, "bonjour"}}); // folder names ignore case
    MakePackage(mScratch / "Data/Locale/en-us/Texts.package", {{10, "hello"}, {11, "english only"}});
    ASSERT_TRUE(LoadLocalePackages(&mManager, mLocalePackages, u"fr-fr"));
    // One French and one English package: the English one is always loaded as well, to answer keys
    // the chosen language lacks, such as 11.
    EXPECT_EQ(mLocalePackages.size(), 2u);
    EXPECT_EQ(Answer(Key(10)), "Locale/FR-FR/Texts.package");
    EXPECT_EQ(Answer(Key(11)), "Locale/en-us/Texts.package");
    // An unknown locale loads only the English ones.
    for (IDatabase* package : mLocalePackages)
    {
        // Passing false takes the package out of the manager. This comes before the release, so
        // the manager is not left with a package the test has given up.
        mManager.RegisterDatabase(false, package, 0);
        package->Release();
    }
    mLocalePackages.clear();
    // The result is false because nothing was found for the locale itself, yet the English package
    // is loaded.
    EXPECT_FALSE(LoadLocalePackages(&mManager, mLocalePackages, u"xx-yy"));
    EXPECT_EQ(mLocalePackages.size(), 1u);
}

TEST_F(PackageDiscoveryTest, EmbeddedLocalePackageIsFound)
{
    // Built outside Data, so the search cannot find it as a file and must find the copy stored
    // inside Assets.
    MakePackage(mScratch / "Build/Fr.package", {{20, "embedded bonjour"}});
    std::string image = ReadWholeFile(mScratch / "Build/Fr.package");
    // The embedded package is looked up by the hash of its locale name; 5 is the length of
    // "fr-fr".
    const uint32_t french = HashNameLower(u"fr-fr", 5);
    MakePackage(mScratch / "Data/Assets.package", {{french, image}}, kLocalePackageType);
    // Must come first, because the locale package is found in a record of Assets.
    ASSERT_TRUE(OpenDataPackages(&mManager, Wide(mScratch / "Data")));
    ASSERT_TRUE(LoadLocalePackages(&mManager, mLocalePackages, u"fr-fr"));
    // There is no English package in this test, so the embedded French one is alone.
    ASSERT_EQ(mLocalePackages.size(), 1u);
    IDatabase* answer = mManager.FindDatabase(Key(20));
    EXPECT_EQ(answer, mLocalePackages[0]);
    EXPECT_EQ(PackageTest::ReadRecord(answer, Key(20)), "embedded bonjour");
}

TEST_F(PackageDiscoveryTest, KeyPatternFilterTable)
{
    const RecordInfo info{};
    const struct
    {
        KeyPatternFilter mFilter;
        Zo::ResourceKey mKey;
        bool mAccepted;
    } cases[] = {
        {KeyPatternFilter(5, 0xFFFFFFFF, 7, 0xFFFFFFFF), Key(5, 7, 123), true},
        {KeyPatternFilter(5, 0xFFFFFFFF, 7, 0xFFFFFFFF), Key(6, 7, 123), false},
        {KeyPatternFilter(5, 0xFFFFFFFF, 7, 0xFFFFFFFF), Key(5, 8, 123), false},
        {KeyPatternFilter(0xFFFFFFFF, 0x40120000, 0xFFFFFFFF, 0xFFFF0000), Key(1, 2, 0x4012ABCD), true},
        {KeyPatternFilter(0xFFFFFFFF, 0x40120000, 0xFFFFFFFF, 0xFFFF0000), Key(1, 2, 0x4013ABCD), false},
    };
    // The filter arguments are instance, group, type and group mask, and 0xFFFFFFFF matches
    // anything. In the fourth row 0x4012ABCD masked with 0xFFFF0000 gives 0x40120000 and is
    // accepted; in the fifth 0x4013ABCD gives 0x40130000 and is not.
    for (const auto& c : cases)
    {
        KeyPatternFilter filter = c.mFilter;
        EXPECT_EQ(filter.Accept(c.mKey, info), c.mAccepted);
    }
}

} // namespace

#include "app/kernel/AppRegistry.h"
#include "app/kernel/AppSettings.h"
#include "app/resources/tests/ResourceTestSupport.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/system/CommandLine.h"

namespace {

class TextObject : public FakeResource
{
public:
    TextObject() : FakeResource(0) {}
    std::string mText;
};

// Builds text objects from records and refills them in place.
class TextObjectFactory : public FakeFactory
{
public:
    // Handles type 0x1234, the type MakePackage gives its records by default.
    TextObjectFactory() : FakeFactory({0x1234}) {}
    static std::string Content(IDatabaseRecord* record)
    {
        Zo::IO::IStream* stream = record->GetStream();
        std::string text(stream->GetSize(), '\0');
        // Reads from the start, wherever the stream stood before.
        stream->SetPosition(0);
        stream->Read(text.data(), uint32_t(text.size()));
        return text;
    }
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void*, uint32_t) override
    {
        auto* made = new TextObject;
        made->mText = Content(record);
        made->SetResourceKey(record->GetKey());
        *object = made;
        return true;
    }
    // Replaces the text inside the existing object, so pointers to it that others hold stay valid.
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void*, uint32_t) override
    {
        static_cast<TextObject*>(object)->mText = Content(record);
        return true;
    }
};

TEST_F(PackageDiscoveryTest, LocaleSwitchReloadsCachedObjectsInPlace)
{
    MakePackage(mScratch / "Data/Locale/fr-fr/Texts.package", {{10, "bonjour"}});
    MakePackage(mScratch / "Data/Locale/de-de/Texts.package", {{10, "hallo"}});
    MakePackage(mScratch / "Data/Locale/en-us/Texts.package", {{10, "hello"}, {11, "english only"}});
    KeepingCache cache;
    TextObjectFactory factory;
    mManager.RegisterCache(true, &cache, 0);
    mManager.RegisterFactory(true, &factory, 0);
    cAppSettings settings;
    // The settings are a local object, so the registration is taken back below before they go out
    // of scope.
    SetRegistrySettings(&settings);
    {
        cLocaleManager locale;
        // The locale is chosen by this argument, so key 10 must answer in French first.
        CommandLine line("game -locale:fr-fr");
        ASSERT_TRUE(locale.Initialize(&line));
        IResourceObject* object = nullptr;
        ASSERT_TRUE(mManager.GetResource(Key(10), &object));
        auto* text = static_cast<TextObject*>(object);
        EXPECT_EQ(text->mText, "bonjour");
        EXPECT_TRUE(locale.SetLocale(u"fr-fr")); // same language: nothing changes
        // The French and the English package, still loaded once each.
        EXPECT_EQ(locale.GetLocalePackages().size(), 2u);
        ASSERT_TRUE(locale.SetLocale(u"de-de"));
        // Read through the pointer obtained before the switch, without asking the manager again.
        EXPECT_EQ(text->mText, "hallo"); // the same object, refilled
        IResourceObject* again = nullptr;
        ASSERT_TRUE(mManager.GetResource(Key(10), &again));
        // The cache still holds the same object, so a new request gets it and not a second copy.
        EXPECT_EQ(again, object);
        // Each successful GetResource gave a reference of its own, so there are two to release.
        again->Release();
        object->Release();
        for (IDatabase* package : locale.GetLocalePackages())
            EXPECT_EQ(Narrow(package->GetPath()).find("fr-fr"), std::string::npos);
        EXPECT_EQ(Answer(Key(11)), "Locale/en-us/Texts.package");
        // Shut down while the settings, cache and factory it may rely on are still registered.
        locale.Shutdown();
    }
    SetRegistrySettings(nullptr);
    // The factory and the cache live on this function's stack while the manager lasts until
    // TearDown. They must be taken out before they are destroyed.
    mManager.RegisterFactory(false, &factory, 0);
    mManager.RegisterCache(false, &cache, 0);
}

} // namespace
