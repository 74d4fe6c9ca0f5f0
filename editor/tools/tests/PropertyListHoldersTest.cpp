/*
 * Checks two holders of property lists: a set that gathers the lists of one group, and a text list
 * that turns an array of keys into localized strings. The scripted resource manager supplies the
 * keys and string tables, and the fake property manager supplies the lists. Each loading test
 * fills these first, then loads the holder and compares pointers, texts or reference counts.
 */
#include "editor/tools/PropertyListHolders.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/StringTable.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Serves string tables by instance id and lists the keys it is given.
class ScriptedResources : public ResourceManager
{
public:
    // Installs itself as the global resource manager, so only one instance should be alive at a
    // time.
    ScriptedResources() { SetResourceManager(this); }
    ~ScriptedResources() override
    {
        // Unhooked before the tables are released, so that no lookup can reach a released table.
        SetResourceManager(nullptr);
        for (cStringTable* table : mTables)
            table->Release();
    }
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void*, IDatabase*, IResourceFactory*,
                     const Zo::ResourceKey*) override
    {
        // Only the instance is compared; the type and group asked for are ignored.
        for (cStringTable* table : mTables)
            if (table->GetResourceKey().mInstance == key.mInstance)
            {
                // The caller receives a reference of its own and has to release it.
                table->AddRef();
                *object = table;
                return true;
            }
        return false;
    }
    // The filter is ignored and every scripted key is returned, so the set itself has to drop keys
    // of another group or type.
    uint32_t GetUniqueKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter*, std::vector<IDatabase*>*) override
    {
        *keys = mKeys;
        return uint32_t(keys->size());
    }
    void AddTable(uint32_t instance, const std::string& text)
    {
        auto* table = new cStringTable;
        table->Parse(text.data(), text.size());
        table->SetResourceKey({instance, cStringTable::kTypeId, cStringTable::kGroupId});
        mTables.push_back(table);
    }

    std::vector<cStringTable*> mTables;
    std::vector<Zo::ResourceKey> mKeys;
};

// The returned list carries one reference, which the caller must release.
cPropertyList* NewList(uint32_t instance, uint32_t group)
{
    auto* list = new cPropertyList;
    list->AddRef();
    list->SetResourceKey({instance, kPropertyListTypeId, group});
    return list;
}

TEST(PropertyListSet, CastAnswersTheInterfaceOrTheObject)
{
    auto* set = new cPropertyListSet;
    set->AddRef();
    EXPECT_EQ(set->Cast(0xEE3F516Eu), static_cast<ICastRefCount*>(set));
    EXPECT_EQ(set->Cast(0x7150F635u), set);
    EXPECT_EQ(set->Cast(0), nullptr);
    EXPECT_EQ(set->Cast(0xEFD66F0Bu), nullptr);
    EXPECT_EQ(set->Release(), 0); // an empty set frees nothing else
}

TEST(PropertyListSet, HoldsTheGroupsListsAndReleasesEachOnce)
{
    ScriptedResources resources;
    KernelTest::FakePropertyManager manager;
    cPropertyList* a = NewList(1, 0x40606300u);
    cPropertyList* b = NewList(2, 0x40606300u);
    cPropertyList* other = NewList(3, 0x40606500u);
    for (cPropertyList* list : {a, b, other})
        manager.Add(list);
    resources.mKeys = {{1, 0x00B1B104u, 0x40606300u},
                       {2, 0x00B1B104u, 0x40606300u},
                       {3, 0x00B1B104u, 0x40606500u},  // another group
                       {4, 0x00B1B104u, 0x40606300u},  // no such list
                       {1, 0x02FAC0B6u, 0x40606300u}}; // another type
    // Taken after Add, so that only references taken later, by the set, show up as a difference.
    const int32_t before = a->GetRefCount();

    auto* set = new cPropertyListSet;
    set->AddRef();
    set->LoadGroup();
    ASSERT_EQ(set->GetLists().size(), 2u);
    EXPECT_EQ(set->GetLists()[0], a);
    EXPECT_EQ(set->GetLists()[1], b);
    EXPECT_EQ(a->GetRefCount(), before + 1);
    EXPECT_EQ(other->GetRefCount(), before);
    set->Release();
    EXPECT_EQ(a->GetRefCount(), before);
    EXPECT_EQ(b->GetRefCount(), before);
    // Gives back the references from NewList while both managers are still alive.
    for (cPropertyList* list : {a, b, other})
        list->Release();
}

class LocalizedTextListTest : public ::testing::Test
{
protected:
    // Stores the entries under the list and array ids that Load looks for. The local reference is
    // dropped after Add, so the manager keeps the list alive.
    void SetEntries(std::vector<Zo::ResourceKey> entries)
    {
        cPropertyList* list = NewList(0x80A8E567u, 0x0463D0B7u);
        cPropertyList::SetArrayKey(list, 0x0463D294u, uint32_t(entries.size()), entries.data());
        mManager.Add(list);
        list->Release();
    }

    ScriptedResources mResources;
    KernelTest::FakePropertyManager mManager;
};

TEST_F(LocalizedTextListTest, MarkerEntriesReadOneSpace)
{
    mResources.AddTable(0xABE0CC37u, "0x5 Graphics\n");
    mResources.AddTable(0x77u, "0x2 Volume\n");
    // In each entry the first number is the string id and the last the table id. A string id of 0,
    // or a table id of 0 or 1, marks a space, so {0, 0, 0xABE0CC37} is a space although that table
    // exists. {3, 0, 0x77} names a real table without string 3 and gives "***".
    SetEntries({{9, 0, 1}, {0, 0, 0xABE0CC37u}, {5, 0, 0xABE0CC37u}, {2, 0, 0x77u}, {3, 0, 0x77u}, {4, 0, 0}});
    cLocalizedTextList texts;
    ASSERT_TRUE(texts.Load());
    EXPECT_EQ(texts.GetCount(), 6u);
    EXPECT_EQ(texts.GetTableId(0), 1u);
    EXPECT_EQ(texts.GetTableId(2), 0xABE0CC37u);
    EXPECT_EQ(std::u16string(texts.GetText(0)), u" ");
    EXPECT_EQ(std::u16string(texts.GetText(1)), u" ");
    EXPECT_EQ(std::u16string(texts.GetText(2)), u"Graphics");
    EXPECT_EQ(std::u16string(texts.GetText(3)), u"Volume");
    EXPECT_EQ(std::u16string(texts.GetText(4)), u"***"); // no such string
    EXPECT_EQ(std::u16string(texts.GetText(5)), u" ");
    // The result depends on the call before: index 5 gave a space, so index 6 repeats it.
    EXPECT_EQ(std::u16string(texts.GetText(6)), u" "); // past the count: the last text
    EXPECT_EQ(texts.GetTableId(6), 0u);
}

TEST_F(LocalizedTextListTest, WithoutEntriesTheLastTextStays)
{
    cLocalizedTextList texts;
    EXPECT_EQ(std::u16string(texts.GetText(0)), u"");
    EXPECT_EQ(texts.GetTableId(0), 0u);
    EXPECT_FALSE(texts.Load()); // no list at all
    EXPECT_EQ(std::u16string(texts.GetText(3)), u"");

    SetEntries({{0, 0, 1}, {1, 0, 1}});
    ASSERT_TRUE(texts.Load());
    EXPECT_EQ(std::u16string(texts.GetText(1)), u" ");

    // A reload that fails keeps the count, drops the entries and keeps the text.
    KernelTest::FakePropertyManager empty;
    EXPECT_FALSE(texts.Load());
    // The count stays at 2 with no entries behind it, so it does not prove that entries are
    // loaded.
    EXPECT_EQ(texts.GetCount(), 2u);
    EXPECT_FALSE(texts.HasEntries());
    EXPECT_EQ(texts.GetTableId(0), 0u);
    EXPECT_EQ(std::u16string(texts.GetText(0)), u" ");
}

// The array has the right id but holds floats, so Load fails on its type and not on a missing
// list.
TEST_F(LocalizedTextListTest, EntriesThatAreNotAKeyArrayAreRefused)
{
    cPropertyList* list = NewList(0x80A8E567u, 0x0463D0B7u);
    const float values[2] = {1, 2};
    cPropertyList::SetArrayFloat(list, 0x0463D294u, 2, values);
    mManager.Add(list);
    const int32_t held = list->GetRefCount();
    {
        // The inner scope destroys texts before the last count is compared, which shows that its
        // destructor releases the list.
        cLocalizedTextList texts;
        EXPECT_FALSE(texts.Load());
        EXPECT_FALSE(texts.HasEntries());
        EXPECT_EQ(list->GetRefCount(), held + 1); // the list is held all the same
    }
    EXPECT_EQ(list->GetRefCount(), held);
    list->Release();
}

} // namespace
