// The global-data packages of the levels folder: opening, priority, reopening with eviction
// of cached records, and a client without packages.

#include "gameplay/GameplayTuning.h"
#include "simulator/globaldata/GlobalDataPackages.h"

#include "simulator/globaldata/ScriptValue.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "simulator/globaldata/tests/DefinitionScriptDouble.h"

#include "app/kernel/AppDirectories.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "app/resources/tests/PackageTestSupport.h"
#include "app/resources/tests/ResourceTestSupport.h"
#include "app/resources/tests/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace OV {
namespace {

using PackageTest::Key;

// Writes real package files into a scratch folder and checks which database a real ResourceManager
// finds for a key once GlobalDataPackages has opened, reopened or refused them. The fixture points
// the data and levels directories into that folder and makes its own manager the current one; the
// tests write files with MakePackage and look at the outcome through Answer and DatabaseCount. The
// last test drives TarnGlobalData::Init and records the order of its stages. Wide turns each char
// into one UTF-16 unit, which is correct for ASCII paths only.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Creates the parent folders too, so a test can name a new folder such as Other. An ASSERT in here
// returns from this helper only; the calling test runs on.
void MakePackage(const std::string& path, const std::map<uint32_t, std::string>& records)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    DatabasePackedFile* package = PackageTest::OpenPackage(Wide(path), 3);
    ASSERT_NE(package, nullptr);
    for (const auto& [instance, content] : records)
        ASSERT_TRUE(PackageTest::WriteRecord(package, Key(instance), content));
    ASSERT_TRUE(package->Close());
    package->Release();
}

// A record cache that drops what it is told to drop.
class DroppingCache : public KeepingCache
{
public:
    // Removal succeeds only if the very same object is stored under the key: another object with
    // an equal key stays in the cache and the answer is false.
    bool AddResource(IResourceObject* object, bool add) override
    {
        if (add)
            return KeepingCache::AddResource(object, true);
        std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mObjects.find(object->GetResourceKey());
        if (found == mObjects.end() || found->second != object)
            return false;
        // Gives up the reference the cache held; without it a dropped object would stay alive.
        found->second->Release();
        mObjects.erase(found);
        return true;
    }
};

class GlobalDataPackagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is initialized before it becomes the current one, and the former one is kept
        // for TearDown to put back.
        mManager.Initialize();
        mPrevious = ResourceManager::Set(&mManager);
        // Drops directories that an earlier test may have left, so only the two set below are
        // known.
        ClearAppDirectories();
        SetAppDirectory(kAppDirData, Wide(mScratch / "Data").c_str());
        SetAppDirectory(kAppDirLevels, Wide(mScratch / "Data/Levels").c_str());
        std::filesystem::create_directories(mScratch / "Data/Levels");
    }
    void TearDown() override
    {
        // Closing the packages comes first, while the fixture's manager is still running and
        // current.
        GlobalDataPackages::CloseAll();
        for (IDatabase* other : mOthers)
        {
            // A database registered by the test itself is taken out of the manager before the
            // test's reference to it is released.
            mManager.RegisterDatabase(false, other, 0);
            other->Release();
        }
        mManager.Shutdown();
        ResourceManager::Set(mPrevious);
        ClearAppDirectories();
    }
    // Names the file that answers for a key: a database at ".../Levels/a.package" gives
    // "a.package". No database, or one without a path, gives the empty string.
    std::string Answer(uint32_t instance)
    {
        IDatabase* database = mManager.FindDatabase(Key(instance));
        if (!database || !database->GetPath())
            return "";
        std::u16string path = database->GetPath();
        return std::string(path.begin() + path.rfind(u'/') + 1, path.end());
    }
    size_t DatabaseCount()
    {
        std::vector<IDatabase*> databases;
        mManager.GetDatabases(databases, nullptr);
        return databases.size();
    }

    // Declared first and so destroyed last: the folder outlives the manager that works on its
    // files.
    ScratchFolder mScratch;
    ResourceManager mManager;
    ResourceManager* mPrevious = nullptr;
    std::vector<IDatabase*> mOthers;
};

TEST_F(GlobalDataPackagesTest, EveryPackageOfTheLevelsFolderAtPriority1000)
{
    MakePackage(mScratch / "Data/Levels/a.package", {{1, "a"}});
    MakePackage(mScratch / "Data/Levels/b.package", {{2, "b"}});
    // This is a well-formed package as well, so only its extension can keep it out of the count of
    // 2.
    MakePackage(mScratch / "Data/Levels/c.pkg", {{3, "not a package name"}});
    EXPECT_EQ(GlobalDataPackages::OpenPackages(false), 2u);
    EXPECT_EQ(DatabaseCount(), 2u);
    EXPECT_EQ(Answer(1), "a.package");
    EXPECT_EQ(Answer(2), "b.package");
    EXPECT_EQ(Answer(3), "");
    // The packages are in memory: the file may go.
    std::filesystem::remove(mScratch / "Data/Levels/a.package");
    EXPECT_EQ(PackageTest::ReadRecord(mManager.FindDatabase(Key(1)), Key(1)), "a");

    // Below 1000 loses, above wins.
    MakePackage(mScratch / "Other/low.package", {{1, "low"}});
    MakePackage(mScratch / "Other/high.package", {{2, "high"}});
    DatabasePackedFile* low = PackageTest::OpenPackage(Wide(mScratch / "Other/low.package"), 1);
    DatabasePackedFile* high = PackageTest::OpenPackage(Wide(mScratch / "Other/high.package"), 1);
    ASSERT_TRUE(low && high);
    // From here TearDown unregisters and releases both, even if a later expectation fails.
    mOthers = {low, high};
    // The priorities 999 and 1001 bracket the 1000 of the opened packages. Record 1 is in
    // low.package and a.package, record 2 in high.package and b.package, so each lookup has two
    // candidates.
    mManager.RegisterDatabase(true, low, 999);
    mManager.RegisterDatabase(true, high, 1001);
    EXPECT_EQ(Answer(1), "a.package");
    EXPECT_EQ(Answer(2), "high.package");
}

TEST_F(GlobalDataPackagesTest, AClientWithoutPackagesOpensNothing)
{
    // Both files lie in Data itself, beside the Levels folder, which exists but is empty. Without
    // the flag they must not be picked up.
    MakePackage(mScratch / "Data/Levels.package", {{1, "fallback"}});
    MakePackage(mScratch / "Data/ServerData.package", {{2, "server"}});
    EXPECT_EQ(GlobalDataPackages::OpenPackages(false), 0u);
    EXPECT_EQ(DatabaseCount(), 0u);
    // With the flag the App folder's two files are the fallback.
    EXPECT_EQ(GlobalDataPackages::OpenPackages(true), 2u);
    EXPECT_EQ(Answer(1), "Levels.package");
    EXPECT_EQ(Answer(2), "ServerData.package");
}

TEST_F(GlobalDataPackagesTest, AMissingLevelsFolderOpensNothing)
{
    std::filesystem::remove_all(mScratch / "Data/Levels");
    EXPECT_EQ(GlobalDataPackages::OpenPackages(false), 0u);
    // With no directories set there is no place to look, not even for the fallback files.
    ClearAppDirectories();
    EXPECT_EQ(GlobalDataPackages::OpenPackages(true), 0u);
    EXPECT_EQ(DatabaseCount(), 0u);
}

TEST_F(GlobalDataPackagesTest, OpeningAPathAgainReplacesItsPackageAndEvictsItsRecords)
{
    const std::string path = mScratch / "Data/Levels/a.package";
    MakePackage(path, {{1, "first"}});
    // True allows a path that is not yet known to be opened. The reopening below passes false and
    // still works, because the path is known by then.
    DatabasePackedFile* first = GlobalDataPackages::OpenPackage(Wide(path), true);
    ASSERT_NE(first, nullptr);
    // The cache gets one object under key 1, which the package provides, and one under key 9,
    // which it does not. Reopening must evict the first and leave the second.
    DroppingCache cache;
    mManager.RegisterCache(true, &cache, 0);
    auto* provided = new FakeResource(1);
    provided->SetResourceKey(Key(1));
    auto* other = new FakeResource(2);
    other->SetResourceKey(Key(9));
    cache.AddResource(provided, true);
    cache.AddResource(other, true);
    // The test gives up its own references, leaving the objects to the cache.
    provided->Release();
    other->Release();

    MakePackage(path, {{1, "second"}});
    // The path is looked up without regard to case.
    std::string upper = path;
    // "a.package" has 9 characters, so size() - 9 is the position of its first letter and the name
    // becomes "A.package".
    upper.replace(upper.size() - 9, 1, "A");
    DatabasePackedFile* second = GlobalDataPackages::OpenPackage(Wide(path), false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GlobalDataPackages::Find(Wide(upper)), second);
    EXPECT_EQ(DatabaseCount(), 1u);
    EXPECT_EQ(PackageTest::ReadRecord(mManager.FindDatabase(Key(1)), Key(1)), "second");
    EXPECT_FALSE(cache.FindResource(Key(1), nullptr));
    EXPECT_TRUE(cache.FindResource(Key(9), nullptr));
    // The cache is a local that goes before the manager does, so it has to be unregistered here.
    mManager.RegisterCache(false, &cache, 0);
}

TEST_F(GlobalDataPackagesTest, UnknownOrUnreadablePaths)
{
    const std::string path = mScratch / "Data/Levels/a.package";
    MakePackage(path, {{1, "a"}});
    EXPECT_EQ(GlobalDataPackages::OpenPackage(Wide(path), false), nullptr); // new and not wanted
    // Asking for a new path does not help when there is no file: the result is null.
    EXPECT_EQ(GlobalDataPackages::OpenPackage(Wide(mScratch / "Data/Levels/none.package"), true), nullptr);
    ASSERT_NE(GlobalDataPackages::OpenPackage(Wide(path), true), nullptr);
    // The file goes: reopening drops the old package and gives none; the entry stays empty.
    std::filesystem::remove(path);
    EXPECT_EQ(GlobalDataPackages::OpenPackage(Wide(path), false), nullptr);
    EXPECT_EQ(GlobalDataPackages::Find(Wide(path)), nullptr);
    EXPECT_EQ(DatabaseCount(), 0u);
}

// The callback handed to SetBehaviorTreeNumbering captures nothing, so it reaches the locals of
// the test through this global.
std::function<void()> gTreeNumbering;

TEST_F(GlobalDataPackagesTest, InitNumbersTheTreesOpensThePackagesThenRunsTheScripts)
{
    // The definition tables are global and could still hold what another test registered.
    TarnGlobalData::Clear();
    MakePackage(mScratch / "Data/Levels/a.package", {{1, "a"}});
    int numberings = 0;
    // Starts at a count the test cannot produce, so a callback that did not run is not mistaken
    // for one that saw 0 databases.
    size_t databasesWhenNumbered = 99;
    gTreeNumbering = [&] {
        ++numberings;
        databasesWhenNumbered = DatabaseCount();
    };
    TarnGlobalData::SetBehaviorTreeNumbering([] { gTreeNumbering(); });
    std::vector<std::string> log;
    size_t databasesWhileScriptsRan = 0;
    TarnGlobalData::Init(false, [&] {
        auto system = std::make_unique<cDefinitionScriptDouble>();
        // The system is owned and destroyed inside Init. Its destructor copies the log out, which
        // is how the calls can be checked afterwards.
        system->mLogOut = &log;
        system->mTables["nFireball"].mKeys = {4};
        system->mScripts.push_back([&](cDefinitionScriptDouble& s) {
            // Runs inside RegisterSimulatorBindings, so the count shows whether a.package was open
            // by the time the scripts registered their definitions.
            databasesWhileScriptsRan = DatabaseCount();
            RegisterAbility(s, "Fireball", cScriptValue::Table().Set("namespace", cScriptValue::Text("nFireball")));
        });
        return std::unique_ptr<IDefinitionScriptSystem>(std::move(system));
    });
    // Removed at once, because the callback refers to locals of this test.
    TarnGlobalData::SetBehaviorTreeNumbering(nullptr);
    EXPECT_EQ(numberings, 1);
    EXPECT_EQ(databasesWhenNumbered, 0u) << "the trees are numbered before the packages open";
    EXPECT_EQ(databasesWhileScriptsRan, 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"Init 0 60 0", "RegisterSimulatorBindings", "Shutdown"}));
    const ability* fireball = TarnGlobalData::FindAbility(0xe4f4133au);
    ASSERT_NE(fireball, nullptr);
    // Numeric keys count from 1 and the flags from 0, so key 4 sets element 3.
    EXPECT_EQ(fireball->mHookFlags[3], 1); // key 4
    EXPECT_EQ(fireball->mHookFlags[0], 0);
    // The gameplay tuning is read too: without a tuning list the values so marked read 0.
    EXPECT_EQ(Gameplay::GetTuningFloat(12), 0.0f);
    EXPECT_EQ(Gameplay::GetTuningFloat(29), 256.0f);
    // Tuning and definitions are both global state and are reset for the tests that follow.
    Gameplay::ResetGameplayTuning();
    TarnGlobalData::Clear();
}

} // namespace
} // namespace OV
