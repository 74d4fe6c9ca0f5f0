/*
 * Runs a cPropertyManager against databases held in memory or in a scratch folder and checks which
 * lists it caches, how it links parents, and what it saves and announces. Most tests follow one
 * path: put stored bytes into mDatabase, call Init, fetch lists through mManager, then compare
 * values, reference counts and mLookups, where MemoryDatabase counts the times a key is opened. An
 * unchanged count means the manager answered from memory, and a higher one means it went back to
 * the database. A list handed out by GetPropertyList carries a reference that the test must
 * release. Changing a record with Put tells the manager nothing; it learns of the change only
 * through a record-changed call or message.
 */
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/PropertyListResource.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceKeyOrder.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/RecordInfo.h"

#include "app/kernel/ResourceKeyText.h"

#include "PropertyTestDatabase.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace KernelTest;

// The stored form of a list of one int32 and a parent entry holding parentValue.
Bytes WithParentValue(uint32_t id, int32_t value, const ZoVariant& parentValue)
{
    // A new list starts with no references, so the AddRef is what lets the Release below destroy
    // it.
    cPropertyList* list = new cPropertyList;
    list->AddRef();
    list->SetProperty(id, ZoVariant(value));
    list->SetProperty(kParentListProperty, parentValue);
    Zo::IO::MemoryStream stream;
    // The stream starts empty and has to grow as the list is written.
    stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    EXPECT_TRUE(list->Write(&stream));
    list->Release();
    const auto* data = static_cast<const uint8_t*>(stream.GetData());
    // The bytes are copied out here because the stream's buffer goes away with the stream on
    // return.
    return Bytes(data, data + stream.GetSize());
}

Bytes WithParent(uint32_t id, int32_t value, Zo::ResourceKey parent)
{
    ZoVariant key;
    // The variant's key takes instance, type and group in that order, the same order as
    // Zo::ResourceKey.
    key.SetKey(ZoVariant::Key{{parent.mInstance, parent.mType, parent.mGroup}});
    return WithParentValue(id, value, key);
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

int32_t IntOf(const cPropertyList* list, uint32_t id)
{
    // Stays -999 if GetInt32 writes nothing, so a missing property fails a comparison instead of
    // passing as 0.
    int32_t value = -999;
    cPropertyList::GetInt32(list, id, value);
    return value;
}

// Adds nothing to the fixture. Init is left to each test because some records, such as the default
// list, must be in the database before Initialize runs.
class PropertyManagerTest : public ManagerFixture
{
};

TEST_F(PropertyManagerTest, LoadsAListOnceAndHandsOutTheSameObject)
{
    mDatabase.Put(Key(0x10, 0x20), Int32List({{5, 55}}));
    ASSERT_TRUE(Init());
    cPropertyList* first = nullptr;
    cPropertyList* second = nullptr;
    ASSERT_TRUE(mManager->GetPropertyList(0x10, 0x20, first));
    // Taken after the first load as a baseline. Later checks compare with it rather than with 1,
    // because a single fetch may open a key more than once and probes are counted too.
    const int asked = mDatabase.mLookups[Key(0x10, 0x20)];
    ASSERT_TRUE(mManager->GetPropertyList(0x10, 0x20, second));
    EXPECT_EQ(mDatabase.mLookups[Key(0x10, 0x20)], asked) << "answered from the cache";
    EXPECT_EQ(first, second);
    EXPECT_EQ(IntOf(first, 5), 55);
    EXPECT_EQ(first->GetResourceKey(), Key(0x10, 0x20));
    // the cache and the two callers
    EXPECT_EQ(first->GetRefCount(), 3);
    // The cache's own reference keeps the object alive after these two releases, so first can
    // still be passed to RemovePropertyList below. After that call neither pointer may be used.
    first->Release();
    second->Release();

    cPropertyList* again = nullptr;
    mManager->RemovePropertyList(first); // the cache lets go; nobody else holds it
    ASSERT_TRUE(mManager->GetPropertyList(0x10, 0x20, again));
    // A higher count proves that the list was read from its record again.
    EXPECT_GT(mDatabase.mLookups[Key(0x10, 0x20)], asked);
    again->Release();
}

TEST_F(PropertyManagerTest, AMissIsRememberedUntilTheRecordChanges)
{
    ASSERT_TRUE(Init());
    cPropertyList* list = nullptr;
    EXPECT_FALSE(mManager->GetPropertyList(7, 0, list));
    const int asked = mDatabase.mLookups[Key(7, 0)];
    EXPECT_GT(asked, 0);
    // The second miss is answered from memory, and HasPropertyList uses the same remembered miss,
    // so the count below does not move.
    EXPECT_FALSE(mManager->GetPropertyList(7, 0, list));
    EXPECT_FALSE(mManager->HasPropertyList(7, 0));
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(mDatabase.mLookups[Key(7, 0)], asked);

    mDatabase.Put(Key(7, 0), Int32List({{1, 2}}));
    // The arguments are message id, type, group and instance. The call returns true for a type
    // that is not a property list, but the miss for (7, 0) stays, as the failed fetch on the next
    // line shows.
    EXPECT_TRUE(mManager->HandleRecordChanged(0x00F62ADE, 0x12345678, 0, 7)) << "another type";
    EXPECT_FALSE(mManager->GetPropertyList(7, 0, list));
    // A message id the manager does not handle returns false and also leaves the miss in place.
    EXPECT_FALSE(mManager->HandleRecordChanged(0x11111111, kType, 0, 7));
    // Only the right id together with the property list type, group 0 and instance 7 clears the
    // miss, so the next fetch opens the record.
    EXPECT_TRUE(mManager->HandleRecordChanged(0x00F62ADE, kType, 0, 7));
    ASSERT_TRUE(mManager->GetPropertyList(7, 0, list));
    EXPECT_EQ(IntOf(list, 1), 2);
    EXPECT_GT(mDatabase.mLookups[Key(7, 0)], asked);
    list->Release();
}

TEST_F(PropertyManagerTest, ABrokenRecordIsAMiss)
{
    // The first four bytes are the header with a count of 2; the fifth is only the start of the
    // first id, so reading fails.
    mDatabase.Put(Key(3, 0), Bytes{0x00, 0x00, 0x00, 0x02, 0x00}); // two entries promised, none there
    ASSERT_TRUE(Init());
    cPropertyList* list = nullptr;
    EXPECT_FALSE(mManager->GetPropertyList(3, 0, list));
    const int asked = mDatabase.mLookups[Key(3, 0)];
    // The record exists and opens, but a failed read is remembered like a missing record, so it is
    // not opened a second time.
    EXPECT_FALSE(mManager->GetPropertyList(3, 0, list));
    EXPECT_EQ(mDatabase.mLookups[Key(3, 0)], asked);
}

TEST_F(PropertyManagerTest, ParentsComeFromTheParentKeyAndGroupZeroMeansTheOwnGroup)
{
    mDatabase.Put(Key(1, 0x40), WithParent(8, 1, Key(2, 0)));    // parent (2, own group 0x40)
    mDatabase.Put(Key(2, 0x40), Int32List({{8, 20}, {9, 29}}));
    mDatabase.Put(Key(2, 0), Int32List({{9, 1000}}));             // must not be chosen
    mDatabase.Put(Key(4, 0x40), WithParent(8, 4, Key(2, 0x50)));  // parent missing
    ASSERT_TRUE(Init());

    cPropertyList* child = nullptr;
    ASSERT_TRUE(mManager->GetPropertyList(1, 0x40, child));
    ASSERT_NE(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetParent()->GetResourceKey(), Key(2, 0x40));
    // The child's own value 1 hides the parent's 20 for property 8, while property 9 exists only
    // in the parent and comes through as 29.
    EXPECT_EQ(IntOf(child, 8), 1);
    EXPECT_EQ(IntOf(child, 9), 29);
    cPropertyList* parent = nullptr;
    ASSERT_TRUE(mManager->GetPropertyList(2, 0x40, parent));
    EXPECT_EQ(parent, child->GetParent()) << "the parent is the cached list";
    // Uses count rather than operator[], which would insert an entry for the key. Zero means that
    // the list in group 0 was not even probed.
    EXPECT_EQ(mDatabase.mLookups.count(Key(2, 0)), 0u);
    parent->Release();
    child->Release();

    cPropertyList* orphan = nullptr;
    ASSERT_TRUE(mManager->GetPropertyList(4, 0x40, orphan));
    // A parent that cannot be found does not make the load fail; the list is handed out without
    // one.
    EXPECT_EQ(orphan->GetParent(), nullptr);
    orphan->Release();
}

TEST_F(PropertyManagerTest, ListsNamingEachOtherAsParentLoadOnce)
{
    mDatabase.Put(Key(1, 0), WithParent(8, 1, Key(2, 0)));
    mDatabase.Put(Key(2, 0), WithParent(8, 2, Key(1, 0)));
    ASSERT_TRUE(Init());
    cPropertyList* one = nullptr;
    cPropertyList* two = nullptr;
    // Loading list 1 asks for its parent 2, which in turn names 1. For this to end, list 1 must
    // already be findable while its parent is being loaded.
    ASSERT_TRUE(mManager->GetPropertyList(1, 0, one));
    const int asked = mDatabase.mLookups[Key(1, 0)];
    // EXPECT rather than ASSERT lets the test go on to release the first list if this fails, which
    // is why two is checked for null below.
    EXPECT_TRUE(mManager->GetPropertyList(2, 0, two));
    // the second list took the first as its parent; the first refused the loop back
    EXPECT_EQ(two ? two->GetParent() : nullptr, one);
    EXPECT_EQ(one->GetParent(), nullptr);
    // Had list 1 been loaded again on behalf of list 2, this count would have risen.
    EXPECT_EQ(mDatabase.mLookups[Key(1, 0)], asked);
    one->Release();
    if (two)
        two->Release();
}

TEST_F(PropertyManagerTest, PreloadedListsAnswerWithoutTheDatabase)
{
    mDatabase.Put(Key(1, 0x40), WithParent(8, 1, Key(2, 0)));
    mDatabase.Put(Key(2, 0x40), Int32List({{9, 29}}));
    mDatabase.Put(Key(3, 0), Bytes{0x00, 0x00, 0x00, 0x01}); // broken: left out
    mDatabase.Put({5, 0x12345678, 0}, Bytes{});               // another type: not read
    ASSERT_TRUE(Init());
    mManager->PreloadPropertyLists();
    // A copy of the whole count map, taken after the preload. Comparing complete maps later
    // catches an open of any key, so nothing in between may use operator[] on mLookups with a new
    // key.
    const auto asked = mDatabase.mLookups;
    EXPECT_EQ(asked.count({5, 0x12345678, 0}), 0u);

    cPropertyList* child = nullptr;
    ASSERT_TRUE(mManager->GetPropertyList(1, 0x40, child));
    EXPECT_EQ(mDatabase.mLookups, asked) << "no database was asked";
    // The parent entry names (2, 0), which becomes (2, 0x40) in the child's group, so preloading
    // follows the same group rule as a single load.
    EXPECT_EQ(IntOf(child, 9), 29) << "the parent was set";
    EXPECT_EQ(child->GetResourceKey(), Key(1, 0x40));
    child->Release();

    mManager->PreloadPropertyLists(); // once only
    EXPECT_EQ(mDatabase.mLookups, asked);
}

TEST_F(PropertyManagerTest, ChangedWhenTheRecordGainsLosesOrChangesAValue)
{
    // Each case loads this form first, swaps the record for its own bytes, and asks whether the
    // loaded list still matches the record.
    const Bytes stored = Int32List({{1, 10}, {2, 20}});
    struct Case
    {
        Bytes now;
        bool changed;
    } cases[] = {
        {stored, false},
        {Int32List({{1, 10}, {2, 21}}), true},
        {Int32List({{1, 10}}), true},
        {Int32List({{1, 10}, {2, 20}, {3, 30}}), true},
        {Bytes{0x00}, false}, // unreadable: not reported as a change
    };
    ASSERT_TRUE(Init());
    // A fresh instance for each case keeps the list cached by one case from answering for the
    // next.
    uint32_t instance = 100;
    for (const Case& c : cases)
    {
        mDatabase.Put(Key(instance, 0), stored);
        cPropertyList* list = nullptr;
        ASSERT_TRUE(mManager->GetPropertyList(instance, 0, list));
        // Only the caller's reference goes. The manager still holds the list with the old values,
        // which is what the new record is compared with.
        list->Release();
        mDatabase.Put(Key(instance, 0), c.now);
        // For instance 101 the cached list has 20 for property 2 and the record now has 21, so the
        // answer is true. For instance 104 the record is one byte, too short for the four-byte
        // header, so the answer is false.
        EXPECT_EQ(mManager->HasPropertyListChanged(instance, 0), c.changed) << instance;
        ++instance;
    }
    EXPECT_FALSE(mManager->HasPropertyListChanged(999, 0)) << "no such list";
}

TEST_F(PropertyManagerTest, LooseFilesAreReadAsPropertyText)
{
    // FNV-1 of "speed" (worked out with a script).
    constexpr uint32_t kSpeedHash = 0x26341EDEu;
    // The database type decides how records are read: with the loose folder's type the manager
    // parses them as text instead of binary.
    MemoryDatabase loose(DatabaseDirectoryFiles::kType);
    const std::string text = "# a comment\r\nprop int32 speed 7\r\n";
    loose.Put(Key(0x30, 0), Bytes(text.begin(), text.end()));
    mDatabase.Put(Key(0x30, 0), Int32List({{kSpeedHash, 1}}));
    // Registered with 10 against the fixture's 0 for mDatabase, so this database answers first for
    // a key that both hold.
    ASSERT_TRUE(mResources.RegisterDatabase(true, &loose, 10));
    ASSERT_TRUE(Init());
    cPropertyList* list = nullptr;
    ASSERT_TRUE(mManager->GetPropertyList(0x30, 0, list));
    EXPECT_EQ(IntOf(list, kSpeedHash), 7) << "the loose file wins and is read as text";
    EXPECT_STREQ(mManager->GetFileName(kSpeedHash), "speed") << "the file's names are kept for listings";
    list->Release();
    // Drops the final line break. The parsed value is still 7, so comparing values rather than
    // bytes finds no change.
    loose.Put(Key(0x30, 0), Bytes(text.begin(), text.end() - 2)); // only the layout differs
    EXPECT_FALSE(mManager->HasPropertyListChanged(0x30, 0));
    const std::string changed = "prop int32 speed 9\r\n";
    loose.Put(Key(0x30, 0), Bytes(changed.begin(), changed.end()));
    EXPECT_TRUE(mManager->HasPropertyListChanged(0x30, 0));
    mManager->PreloadPropertyLists(); // loose files are not preloaded
    // The packed record under the same key was opened neither by the fetches nor by the preload,
    // because the loose one stands in front of it.
    EXPECT_EQ(mDatabase.mLookups.count(Key(0x30, 0)), 0u);
    // The loose database is a local that dies before TearDown runs, so the manager is disposed and
    // the database unregistered here. TearDown then calls Dispose a second time.
    mManager->Dispose();
    mResources.RegisterDatabase(false, &loose, 0);
}

TEST_F(PropertyManagerTest, SavingRewritesTheLooseFileOnly)
{
    constexpr uint32_t kSpeedHash = 0x26341EDEu; // FNV-1 of "speed"
    // The key text functions are shared by the whole process, so the current pair is kept and put
    // back at the end.
    const KeyTextParser oldParser = GetKeyTextParser();
    const KeyTextPrinter oldPrinter = GetKeyTextPrinter();
    SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText);
    Zo::Test::ScratchDirectory scratch;
    // The name gives group 0, instance 0x50 and the type, in the form the default parser reads, so
    // the file is found below as Key(0x50, 0).
    const std::string file = "props/0x00000000!0x00000050.0x00B1B104";
    scratch.WriteFile(file, "# tuning\r\nprop int32 speed 7 # fast\r\n");
    {
        // The inner scope ends the database's life before the key text functions are restored and
        // the scratch folder goes.
        DatabaseDirectoryFiles loose;
        ASSERT_TRUE(loose.SetPath(scratch.Wide("props").c_str()));
        ASSERT_TRUE(loose.Init());
        ASSERT_TRUE(loose.Open(1, 6, false));
        ASSERT_TRUE(mResources.RegisterDatabase(true, &loose, 10));
        mDatabase.Put(Key(0x60, 0), Int32List({{1, 1}}));
        ASSERT_TRUE(Init());

        cPropertyList* list = nullptr;
        ASSERT_TRUE(mManager->GetPropertyList(0x50, 0, list));
        EXPECT_EQ(IntOf(list, kSpeedHash), 7);
        list->SetProperty(kSpeedHash, ZoVariant(int32_t(8)));
        // 13 is the type of a float value. Declaring the name lets the saved line read "Rate 0.5"
        // rather than carry a prop keyword and a bare id.
        mManager->DeclareProperty("Rate", 0x77, 13);
        list->SetProperty(0x77, ZoVariant(0.5f)); // new to the file: appended under its declared name
        // The edited list is kept by the cache, and saving takes the values from there; the edits
        // above did not touch the file.
        list->Release();
        EXPECT_TRUE(mManager->SavePropertyList(0x50, 0));
        // Only the value on the existing line changes, from 7 to 8, so both comments survive. The
        // new property follows after an empty line.
        EXPECT_EQ(ReadWhole(scratch.Path() + "/" + file),
                  "# tuning\r\nprop int32 speed 8 # fast\r\n\r\nRate 0.5\r\n");

        EXPECT_FALSE(mManager->SavePropertyList(0x60, 0)) << "a packed list is not saved";
        EXPECT_FALSE(mManager->SavePropertyList(0x70, 0)) << "no such list";
        mManager->Dispose();
        mResources.RegisterDatabase(false, &loose, 0);
        loose.Close();
    }
    SetKeyTextFunctions(oldParser, oldPrinter);
}

TEST_F(PropertyManagerTest, InUseMeansThreeReferences)
{
    mDatabase.Put(Key(6, 0), Int32List({}));
    ASSERT_TRUE(Init());
    // Key(99, 0) has no list. It must neither count as in use nor stop the search, so the answer
    // depends on the second key alone.
    const Zo::ResourceKey keys[] = {Key(99, 0), Key(6, 0)};
    cPropertyList* a = nullptr;
    cPropertyList* b = nullptr;
    // Nothing has been fetched yet, and a list that is not loaded is not in use.
    EXPECT_FALSE(mManager->ArePropertyListsInUse(2, keys));
    ASSERT_TRUE(mManager->GetPropertyList(6, 0, a)); // cache + a: two references
    EXPECT_FALSE(mManager->ArePropertyListsInUse(2, keys));
    ASSERT_TRUE(mManager->GetPropertyList(6, 0, b)); // three
    EXPECT_TRUE(mManager->ArePropertyListsInUse(2, keys));
    a->Release();
    b->Release();
}

TEST_F(PropertyManagerTest, SetListReplacesTheCachedOne)
{
    ASSERT_TRUE(Init());
    cPropertyList* made = new cPropertyList;
    made->AddRef();
    mManager->SetPropertyList(made, 0x77, 3);
    EXPECT_EQ(made->GetResourceKey(), Key(0x77, 3));
    // One reference is the test's and one the manager's.
    EXPECT_EQ(made->GetRefCount(), 2);
    cPropertyList* got = nullptr;
    ASSERT_TRUE(mManager->GetPropertyList(0x77, 3, got));
    EXPECT_EQ(got, made);
    // A list set by hand is found before the database is consulted, so its key was never opened.
    EXPECT_EQ(mDatabase.mLookups.count(Key(0x77, 3)), 0u);
    got->Release();
    const uint32_t instances[] = {0x77};
    // The instance matches but the list is in group 3, so the manager keeps its reference.
    mManager->RemovePropertyListsOfGroupZero(1, instances); // another group: stays
    EXPECT_EQ(made->GetRefCount(), 2);
    const Zo::ResourceKey key = Key(0x77, 3);
    mManager->RemovePropertyLists(1, &key);
    EXPECT_EQ(made->GetRefCount(), 1);
    made->Release();
}

TEST_F(PropertyManagerTest, SetListsAreFoundInTheResourceCacheUntilRemoved)
{
    ASSERT_NE(CreateResourceCache(&mResources), nullptr);
    ASSERT_TRUE(Init());
    cPropertyList* made = new cPropertyList;
    made->AddRef();
    mManager->SetPropertyList(made, 0x88, 0);
    IResourceObject* object = nullptr;
    // The list also becomes reachable through the resource manager, wrapped in a
    // cPropertyListResource. The object comes with a reference, released below.
    ASSERT_TRUE(mResources.GetResource(Key(0x88, 0), &object));
    auto* holder = dynamic_cast<cPropertyListResource*>(object);
    EXPECT_EQ(holder ? holder->GetList() : nullptr, made);
    object->Release();
    mManager->RemovePropertyList(made);
    EXPECT_FALSE(mResources.FindCachedResource(Key(0x88, 0), nullptr));
    // Back to the test's own reference, so removal dropped the manager's hold and also the one of
    // the resource cache's holder.
    EXPECT_EQ(made->GetRefCount(), 1);

    // Removal by key and by instance of group 0 does the same.
    mManager->SetPropertyList(made, 0x89, 0);
    const Zo::ResourceKey key = Key(0x89, 0);
    mManager->RemovePropertyLists(1, &key);
    EXPECT_FALSE(mResources.FindCachedResource(key, nullptr));
    // The same list object is set again under a new key; SetPropertyList gives it that key, and
    // the removal before it left no entry behind.
    mManager->SetPropertyList(made, 0x8A, 0);
    const uint32_t instance = 0x8A;
    mManager->RemovePropertyListsOfGroupZero(1, &instance);
    EXPECT_FALSE(mResources.FindCachedResource(Key(0x8A, 0), nullptr));
    EXPECT_EQ(made->GetRefCount(), 1);
    made->Release();
    // The manager is disposed first, then the cache is shut down, and both happen before TearDown
    // shuts the resource manager down.
    mManager->Dispose();
    ShutdownResourceCache(&mResources);
}

TEST_F(PropertyManagerTest, ListIdsOfAGroup)
{
    mDatabase.Put(Key(1, 5), Int32List({}));
    mDatabase.Put(Key(2, 5), Int32List({}));
    mDatabase.Put(Key(3, 6), Int32List({}));
    ASSERT_TRUE(Init());
    std::vector<uint32_t> ids;
    ASSERT_TRUE(mManager->GetPropertyListIDs(5, ids));
    // Sorted so that the check does not depend on the order in which the databases report their
    // keys.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2}));
    ids.clear();
    EXPECT_FALSE(mManager->GetPropertyListIDs(9, ids));
}

TEST(PropertyManagerOwnLists, ListIdsOfAGroupIncludeListsSetOnTheManager)
{
    // No resource manager: only the lists set on the manager, in instance order.
    cPropertyManager manager;
    // Set as 7 and then 3 but expected as 3 and 7, so the order comes from the instance and not
    // from the order of the calls.
    for (uint32_t instance : {7u, 3u})
    {
        auto* list = new cPropertyList;
        list->AddRef();
        manager.SetPropertyList(list, instance, 0x40410100);
        // The manager's reference keeps the list alive from here on.
        list->Release();
    }
    auto* other = new cPropertyList;
    other->AddRef();
    manager.SetPropertyList(other, 5, 0x1234);
    other->Release();
    std::vector<uint32_t> ids;
    ASSERT_TRUE(manager.GetPropertyListIDs(0x40410100, ids));
    EXPECT_EQ(ids, (std::vector<uint32_t>{3, 7}));
    ids.clear();
    EXPECT_FALSE(manager.GetPropertyListIDs(0x999, ids));
    EXPECT_TRUE(ids.empty());
}

TEST_F(PropertyManagerTest, DefaultListDeclaresTypes)
{
    // Initialize reads this record into the application's list, and the type of each value becomes
    // the declared type of its property. The int32 stored under 0x1234 therefore gives type 9, and
    // an id that is not in the list gives 0.
    mDatabase.Put(Key(cPropertyManager::kDefaultAppPropertiesInstance, 0), Int32List({{0x1234, 7}}));
    ASSERT_TRUE(Init());
    EXPECT_EQ(mManager->GetPropertyType(0x1234), 9u);
    EXPECT_EQ(mManager->GetPropertyType(0x4321), 0u);
    EXPECT_EQ(IntOf(&AppPropertyList(), 0x1234), 7);
    // The application's list has the key (0, 0), not the key of the record it was filled from.
    EXPECT_EQ(AppPropertyList().GetResourceKey(), Key(0, 0));
    EXPECT_TRUE(Init()) << "a second call is harmless";
    // This list is not owned by the fixture's manager and outlives the test, so the value is taken
    // out again.
    AppPropertyList().RemoveProperty(0x1234);
}

TEST(PropertyManagerNames, NamesMatchInAnyCaseAndKeepTheirSpelling)
{
    cPropertyManager manager;
    manager.DeclareProperty("modelScale", 0xAB, 13);
    manager.DeclareProperty("Array", 0xCD, 0x80000009);
    uint32_t id = 0;
    EXPECT_TRUE(manager.GetPropertyID("MODELSCALE", id));
    EXPECT_EQ(id, 0xABu);
    // This overload returns the id itself, so 0 stands for an unknown name, where the other one
    // returns false.
    EXPECT_EQ(manager.GetPropertyID("array"), 0xCDu);
    EXPECT_FALSE(manager.GetPropertyID("nothing", id));
    EXPECT_EQ(manager.GetPropertyID("nothing"), 0u);
    EXPECT_STREQ(manager.GetPropertyName(0xAB), "modelScale");
    EXPECT_EQ(manager.GetPropertyName(0x99), nullptr);
    // The type is kept whole, including the top bit.
    EXPECT_EQ(manager.GetPropertyType(0xCD), 0x80000009u);

    manager.DeclareGroup("Creature", 0x500);
    manager.AddGroupMember(0x500, 0xCD);
    manager.AddGroupMember(0x500, 0xAB);
    uint32_t group = 0;
    EXPECT_TRUE(manager.GetPropertyGroupID("creature", group));
    EXPECT_EQ(group, 0x500u);
    EXPECT_STREQ(manager.GetPropertyGroupName(0x500), "Creature");
    // Filled beforehand to show that GetPropertyGroup replaces the contents instead of adding to
    // them. Members come back in the order they were added, 0xCD before 0xAB.
    std::vector<uint32_t> members{1, 2, 3};
    manager.GetPropertyGroup(0x500, members);
    EXPECT_EQ(members, (std::vector<uint32_t>{0xCD, 0xAB}));
    manager.GetPropertyGroup(0x501, members);
    EXPECT_TRUE(members.empty());
    std::vector<uint32_t> groups;
    manager.GetPropertyGroupIDs(groups);
    EXPECT_EQ(groups, std::vector<uint32_t>{0x500});

    // Declared types go together with the names.
    manager.ClearNameTables();
    EXPECT_FALSE(manager.GetPropertyID("modelScale", id));
    EXPECT_EQ(manager.GetPropertyType(0xCD), 0u);
}

} // namespace

namespace {

// Keeps every message it receives (with a reference) and the id it came under.
class KeepingHandler : public Zo::Messaging::IHandler
{
public:
    ~KeepingHandler() override
    {
        for (auto& [id, message] : mReceived)
            if (message)
                message->Release();
    }
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        if (message)
            message->AddRef();
        mReceived.emplace_back(id, message);
        return true;
    }
    std::vector<std::pair<uint32_t, Zo::Messaging::IMessageRC*>> mReceived;
};

// Fields 0, 1 and 2 hold type, group and instance, the order in which the manager reads them. The
// caller owns the one reference and must release it.
OV::MessageBasicRC* RecordChanged(uint32_t type, uint32_t group, uint32_t instance)
{
    auto* message = new OV::MessageBasicRC(cPropertyManager::kPropertyListChangedMessage);
    message->AddRef();
    message->SetUInt32(0, type);
    message->SetUInt32(1, group);
    message->SetUInt32(2, instance);
    return message;
}

TEST_F(PropertyManagerTest, ARecordChangedMessageForgetsAMissAndIsPassedOn)
{
    ASSERT_TRUE(Init());
    KeepingHandler now, later;
    mServer.AddHandler(&now, cPropertyManager::kPropertyListChangedMessage);
    mServer.AddHandler(&later, cPropertyManager::kPropertyListChangedPostedMessage);

    cPropertyList* list = nullptr;
    // Leaves a remembered miss for (7, 3), which the message below has to clear.
    EXPECT_FALSE(mManager->GetPropertyList(7, 3, list));
    const int asked = mDatabase.mLookups[Key(7, 3)];
    mDatabase.Put(Key(7, 3), Int32List({{1, 2}}));

    OV::MessageBasicRC* message = RecordChanged(kType, 3, 7);
    // Send delivers before it returns, so the manager's immediate forward can be checked on the
    // next line without running the queue.
    mServer.Send(cPropertyManager::kRecordChangedMessage, message);
    ASSERT_EQ(now.mReceived.size(), 1u) << "sent on at once";
    EXPECT_EQ(now.mReceived[0].first, cPropertyManager::kPropertyListChangedMessage);
    EXPECT_EQ(now.mReceived[0].second, message) << "the same message";
    EXPECT_TRUE(later.mReceived.empty()) << "the posted one waits for the dispatch";
    mServer.ProcessQueue();
    ASSERT_EQ(later.mReceived.size(), 1u);
    EXPECT_EQ(later.mReceived[0].second, message);

    ASSERT_TRUE(mManager->GetPropertyList(7, 3, list)) << "the miss was forgotten";
    EXPECT_GT(mDatabase.mLookups[Key(7, 3)], asked);
    EXPECT_EQ(IntOf(list, 1), 2);
    list->Release();

    // Another type changes nothing here but is passed on all the same.
    OV::MessageBasicRC* other = RecordChanged(0x2F4E681C, 0, 8);
    // The miss is remembered before the message goes out, so the fetch after Put shows whether the
    // message cleared it.
    EXPECT_FALSE(mManager->GetPropertyList(8, 0, list));
    mServer.Send(cPropertyManager::kRecordChangedMessage, other);
    mDatabase.Put(Key(8, 0), Int32List({}));
    EXPECT_FALSE(mManager->GetPropertyList(8, 0, list)) << "still the remembered miss";
    EXPECT_EQ(now.mReceived.size(), 2u);
    EXPECT_TRUE(mManager->HandleMessage(cPropertyManager::kRecordChangedMessage, nullptr)) << "no message: passed on";
    EXPECT_EQ(now.mReceived.size(), 3u);
    // The manager goes by the id passed in, not by the message, so under an unknown id it returns
    // false and forwards nothing.
    EXPECT_FALSE(mManager->HandleMessage(0x12345678, message));
    EXPECT_EQ(now.mReceived.size(), 3u);
    // Delivers the posted copies of the last two forwards while both handlers are still
    // registered.
    mServer.ProcessQueue();

    // The handlers are locals and the server outlives them, so they must be removed before the
    // test returns.
    mServer.RemoveHandler(&now, cPropertyManager::kPropertyListChangedMessage, Zo::Messaging::kPriorityAny);
    mServer.RemoveHandler(&later, cPropertyManager::kPropertyListChangedPostedMessage, Zo::Messaging::kPriorityAny);
    other->Release();
    message->Release();
}

TEST_F(PropertyManagerTest, AParentOfAnotherTypeReadsAsTheDefaultKey)
{
    // The default key: instance, type and group all 0xFFFFFFFF; its group is not 0, so it
    // stays, and the type becomes that of property lists.
    mDatabase.Put(Key(0xFFFFFFFF, 0xFFFFFFFF), Int32List({{9, 99}}));
    // The parent entry is an int32 here and a float in the next record. Neither is a key, so the 5
    // is not taken as an instance number.
    mDatabase.Put(Key(1, 0x40), WithParentValue(8, 1, ZoVariant(int32_t(5))));
    mDatabase.Put(Key(2, 0x40), WithParentValue(8, 1, ZoVariant(1.5f)));
    ASSERT_TRUE(Init());
    for (uint32_t instance : {1u, 2u})
    {
        cPropertyList* list = nullptr;
        ASSERT_TRUE(mManager->GetPropertyList(instance, 0x40, list));
        ASSERT_NE(list->GetParent(), nullptr) << instance;
        EXPECT_EQ(list->GetParent()->GetResourceKey(), Key(0xFFFFFFFF, 0xFFFFFFFF));
        EXPECT_EQ(IntOf(list, 9), 99);
        list->Release();
    }
}

TEST_F(PropertyManagerTest, AParentThatCannotBeFoundLeavesTheOldOne)
{
    mDatabase.Put(Key(1, 0), WithParent(8, 1, Key(2, 0)));
    mDatabase.Put(Key(2, 0), Int32List({{9, 29}}));
    ASSERT_TRUE(Init());
    cPropertyList* list = nullptr;
    ASSERT_TRUE(mManager->GetPropertyList(1, 0, list));
    cPropertyList* parent = list->GetParent();
    ASSERT_NE(parent, nullptr);
    // Changes the cached list only; the stored record still names (2, 0).
    list->SetProperty(kParentListProperty, ZoVariant(int32_t(3))); // names the default key now
    // The manager resolves the parent again from the list in memory. Had it read the record anew,
    // it would have asked for (2, 0) and not for the default key.
    EXPECT_TRUE(mManager->HandleRecordChanged(cPropertyManager::kRecordChangedMessage, kType, 0, 1));
    EXPECT_GT(mDatabase.mLookups[Key(0xFFFFFFFF, 0xFFFFFFFF)], 0) << "the default key was asked for";
    EXPECT_EQ(list->GetParent(), parent);
    list->RemoveProperty(kParentListProperty); // no parent named: the parent goes
    // Having no parent entry differs from naming one that cannot be found: here the old parent is
    // cleared, above it was kept.
    mManager->ResolveParent(list);
    EXPECT_EQ(list->GetParent(), nullptr);
    list->Release();
}

TEST_F(PropertyManagerTest, LooseRecordsAreWrittenAsPropertyText)
{
    constexpr uint32_t kSpeedHash = 0x26341EDEu; // FNV-1 of "speed"
    mManager->DeclareProperty("speed", kSpeedHash, 13);
    // No AddRef here, so the holder's reference is the only one and releasing the holder also
    // frees the list.
    cPropertyList* list = new cPropertyList;
    list->SetProperty(kSpeedHash, ZoVariant(0.5f));
    list->SetProperty(0x1234, ZoVariant(int32_t(7)));
    auto* holder = new cPropertyListResource(list); // holds the list's one reference
    struct Case
    {
        uint32_t databaseType;
        std::string expected;
    } cases[] = {
        {DatabaseDirectoryFiles::kType, "prop int32 0x00001234 7\r\nspeed 0.5\r\n"},
        // binary: two entries, each id and value big-endian
        {0x0BADF00Du, std::string("\0\0\0\x02\0\0\x12\x34\0\x09\0\0\0\0\0\x07\x26\x34\x1e\xde\0\x0d\0\0\x3f\0\0\0", 28)},
    };
    // The same list is written once for each database type, and that type alone selects text or
    // binary. In both forms 0x1234 comes before the larger speed id, although it was set second.
    for (const Case& c : cases)
    {
        MemoryDatabase database(c.databaseType);
        // The record starts with no bytes, so whatever its stream holds afterwards came from
        // WriteResource.
        auto* record = new MemoryRecord(&database, Key(1, 0), {});
        EXPECT_TRUE(mManager->WriteResource(holder, record, nullptr, kType));
        auto* stream = static_cast<Zo::IO::MemoryStream*>(record->GetStream());
        const auto* data = static_cast<const char*>(stream->GetData());
        // The length is passed explicitly because the binary form contains zero bytes. It is 28: a
        // 4-byte header and two entries of 12 bytes, each with a 4-byte id, 4 bytes of type and
        // flags, and a 4-byte value.
        EXPECT_EQ(std::string(data, stream->GetSize()), c.expected) << std::hex << c.databaseType;
        record->Release();
    }
    holder->Release();
}

} // namespace
