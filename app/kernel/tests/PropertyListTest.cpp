/*
 * Checks the property lists: sorted entries with a parent for inherited look-ups, a change count,
 * a binary form and a life shared with a cache, and the direct lists that keep low ids in plain
 * words. A look-up tries the list itself and then goes up the chain of parents. Reading a stream
 * asks the property manager for the parent it names, and direct lists ask it for the declared
 * types, so tests that need either create a FakePropertyManager first.
 */
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"

#include "FakePropertyManager.h"
#include "StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;
using KernelTest::FakePropertyManager;
using KernelTest::Held;
using List = Held<cPropertyList>;

// Another type gives -999, a number no test here stores, so a wrong type shows up as a wrong
// value.
int32_t Int(const ZoVariant& value)
{
    return value.GetType() == kVariantTypeInt32 ? *const_cast<ZoVariant&>(value).GetInt32Ptr() : -999;
}

Zo::ResourceKey KeyOf(const ZoVariant& value)
{
    Zo::ResourceKey key{};
    // GetDataPtr is untyped, so the type is checked before a whole key is copied out of it.
    if (value.GetType() == kVariantTypeKey)
        std::memcpy(&key, value.GetDataPtr(), sizeof(key));
    return key;
}

TEST(PropertyList, HoldsFindsAndRemoves)
{
    List list;
    EXPECT_TRUE(list->SetProperty(30, ZoVariant(int32_t(3))));
    EXPECT_TRUE(list->SetProperty(10, ZoVariant(int32_t(1))));
    // An id with the top bit set tells unsigned order from signed: as a signed number it is -16
    // and would sort first.
    EXPECT_TRUE(list->SetProperty(0xFFFFFFF0, ZoVariant(int32_t(9))));
    EXPECT_TRUE(list->SetProperty(20, ZoVariant(int32_t(2))));
    EXPECT_TRUE(list->SetProperty(10, ZoVariant(int32_t(11)))); // overwrite
    // Five calls make five changes; overwriting id 10 counts although it adds no entry.
    EXPECT_EQ(list->GetChangeCount(), 5u);

    std::vector<uint32_t> ids;
    list->GetPropertyIds(ids);
    EXPECT_EQ(ids, (std::vector<uint32_t>{10, 20, 30, 0xFFFFFFF0})); // unsigned order
    EXPECT_EQ(Int(list->GetPropertyValue(10)), 11);
    EXPECT_TRUE(list->HasProperty(0xFFFFFFF0));
    EXPECT_FALSE(list->HasProperty(15));
    EXPECT_EQ(list->GetPropertyValue(15).GetType(), kVariantTypeUnknown);

    // An arbitrary address that is compared but not read. A failed GetProperty has to leave the
    // caller's pointer as it was.
    const ZoVariant* untouched = reinterpret_cast<const ZoVariant*>(&ids);
    EXPECT_FALSE(list->GetProperty(15, untouched));
    EXPECT_EQ(untouched, reinterpret_cast<const ZoVariant*>(&ids));

    EXPECT_TRUE(list->RemoveProperty(20));
    EXPECT_FALSE(list->RemoveProperty(20)); // absent: still a change
    // The 5 from above plus two removals, the failed one included. Clear then counts once, though
    // it drops three entries.
    EXPECT_EQ(list->GetChangeCount(), 7u);
    list->Clear();
    EXPECT_EQ(list->GetEntryCount(), 0u);
    EXPECT_EQ(list->GetChangeCount(), 8u);
}

TEST(PropertyList, InheritsFromItsParent)
{
    List parent;
    // The key is given before the link is made, since the child gets it as a property through
    // SetParent.
    parent->SetResourceKey({0x100, kPropertyListTypeId, 0x200});
    parent->SetProperty(5, ZoVariant(int32_t(50)));
    parent->SetProperty(6, ZoVariant(int32_t(60)));
    List child;
    child->SetProperty(6, ZoVariant(int32_t(66)));
    ASSERT_TRUE(child->SetParent(parent.get()));

    EXPECT_TRUE(child->HasProperty(5));
    EXPECT_EQ(Int(child->GetPropertyValue(5)), 50);
    EXPECT_EQ(Int(child->GetPropertyValue(6)), 66); // the nearer list wins
    ZoVariant* found = nullptr;
    ASSERT_TRUE(child->GetProperty(5, found));
    // The parent's own value is returned and not a copy, so the pointer depends on the parent
    // keeping that entry.
    EXPECT_EQ(found, &const_cast<ZoVariant&>(parent->GetPropertyValue(5)));

    // The parent's key travels in kParentListProperty.
    EXPECT_EQ(KeyOf(child->GetPropertyValue(kParentListProperty)), (Zo::ResourceKey{0x100, kPropertyListTypeId, 0x200}));

    // A child's change count takes in its parent's, so whoever watches a list for changes also
    // notices one further up the chain.
    const uint32_t before = child->GetChangeCount();
    parent->SetProperty(7, ZoVariant(int32_t(70)));
    EXPECT_EQ(child->GetChangeCount(), before + 1);

    ASSERT_TRUE(child->SetParent(nullptr));
    EXPECT_FALSE(child->HasProperty(5));
    EXPECT_FALSE(child->HasProperty(kParentListProperty));
}

TEST(PropertyList, RefusesAParentCycle)
{
    List a;
    List b;
    List c;
    ASSERT_TRUE(b->SetParent(a.get()));
    ASSERT_TRUE(c->SetParent(b.get()));
    const uint32_t count = a->GetChangeCount();
    // The chain is c to b to a. With c as the parent of a it would be a ring, and a look-up of an
    // id that none of them holds would go round for ever. A refused link leaves the change count
    // alone.
    EXPECT_FALSE(a->SetParent(c.get()));
    EXPECT_FALSE(a->SetParent(a.get()));
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetChangeCount(), count);
    // Look-ups through the chain still end.
    EXPECT_FALSE(c->HasProperty(1234));
    EXPECT_EQ(c->GetPropertyValue(1234).GetType(), kVariantTypeUnknown);
    c->SetParent(nullptr);
    b->SetParent(nullptr);
}

TEST(PropertyList, CopyMergeAndFlatten)
{
    List other;
    List otherParent;
    otherParent->SetResourceKey({1, kPropertyListTypeId, 1});
    otherParent->SetProperty(1, ZoVariant(int32_t(10)));
    otherParent->SetProperty(2, ZoVariant(int32_t(20)));
    other->SetProperty(2, ZoVariant(int32_t(22)));
    other->SetProperty(3, ZoVariant(int32_t(33)));
    // Id 2 is now in both lists, 22 here and 20 in the parent, while 1 exists only in the parent
    // and 3 only here.
    other->SetParent(otherParent.get()); // other now carries otherParent's key

    List own;
    own->SetResourceKey({9, kPropertyListTypeId, 9});
    List list;
    list->SetProperty(99, ZoVariant(int32_t(99)));
    list->SetParent(own.get());
    // Replaces the entries, so 99 goes, but keeps the list's own parent. The key entry must
    // therefore still name own and not the parent that other carries.
    list->CopyFrom(*other);
    EXPECT_FALSE(list->HasProperty(99));
    EXPECT_EQ(Int(list->GetPropertyValue(3)), 33);
    EXPECT_FALSE(list->HasProperty(1)); // other's parent is not copied
    EXPECT_EQ(KeyOf(list->GetPropertyValue(kParentListProperty)), (Zo::ResourceKey{9, kPropertyListTypeId, 9}));

    List orphan;
    // With no parent of its own, the copy must not take over other's key entry, which would name a
    // parent that is not linked.
    orphan->CopyFrom(*other);
    EXPECT_FALSE(orphan->HasProperty(kParentListProperty));

    List merged;
    merged->SetProperty(3, ZoVariant(int32_t(-3)));
    merged->SetProperty(4, ZoVariant(int32_t(44)));
    const uint32_t before = merged->GetChangeCount();
    // A merge is one change however many entries arrive. An incoming value wins over one already
    // there (3 goes from -3 to 33), and ids that other lacks, such as 4, stay.
    merged->MergeFrom(*other);
    EXPECT_EQ(merged->GetChangeCount(), before + 1);
    EXPECT_EQ(Int(merged->GetPropertyValue(3)), 33);
    EXPECT_EQ(Int(merged->GetPropertyValue(4)), 44);

    List flat;
    flat->SetParent(own.get());
    flat->SetProperty(4, ZoVariant(int32_t(44)));
    // Takes the values of the whole chain with the nearer list winning: 1 comes from the parent as
    // 10, 2 from other as 22. The result stands alone, so flat loses its own parent along with its
    // old entry 4.
    flat->AssignFlattened(*other);
    EXPECT_EQ(flat->GetParent(), nullptr);
    EXPECT_FALSE(flat->HasProperty(4));
    EXPECT_EQ(Int(flat->GetPropertyValue(1)), 10);
    EXPECT_EQ(Int(flat->GetPropertyValue(2)), 22);
    EXPECT_EQ(Int(flat->GetPropertyValue(3)), 33);
    list->SetParent(nullptr);
}

TEST(PropertyList, WritesItsBinaryForm)
{
    List list;
    list->SetProperty(5, ZoVariant(int32_t(7)));
    list->SetProperty(2, ZoVariant(true));
    Zo::IO::MemoryStream stream;
    KernelTest::Fill(stream, {});
    ASSERT_TRUE(list->Write(&stream));
    // An entry is the id in four bytes, type and flags in two each, then the value: one byte for a
    // bool (type 1), four for an int32 (type 9). Entries are written in id order, so 2 comes
    // before 5 although 5 was set first.
    EXPECT_EQ(KernelTest::Bytes(stream), (Bytes{0, 0, 0, 2,                       // two entries, no parent
                                                0, 0, 0, 2, 0, 1, 0, 0, 1,        // id 2: bool true
                                                0, 0, 0, 5, 0, 9, 0, 0, 0, 0, 0, 7})); // id 5: int32 7
}

bool ReadInto(cPropertyList& list, const Bytes& bytes)
{
    Zo::IO::MemoryStream stream;
    KernelTest::Fill(stream, bytes);
    return list.Read(&stream);
}

TEST(PropertyList, ReadsWithItsParentFromTheManager)
{
    // Has to exist before the read, which turns the key in the stream into a list through it.
    FakePropertyManager manager;
    List parent;
    parent->SetResourceKey({0x11, kPropertyListTypeId, 0x22});
    parent->SetProperty(8, ZoVariant(int32_t(80)));
    manager.Add(parent.get());

    List list;
    // The top bit of the first word says that a parent key follows and the other bits are the
    // count, so 0x80000001 means one entry with a parent. The key is stored as instance, type and
    // group.
    ASSERT_TRUE(ReadInto(*list, {0x80, 0, 0, 1,                 // a parent key follows, one entry
                                 0, 0, 0, 0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x22, // type ignored
                                 0, 0, 0, 3, 0, 9, 0, 0, 0, 0, 0, 30}));
    EXPECT_EQ(list->GetParent(), parent.get());
    EXPECT_EQ(Int(list->GetPropertyValue(8)), 80);
    EXPECT_EQ(Int(list->GetPropertyValue(3)), 30);
    EXPECT_FALSE(list->HasProperty(kParentListProperty)); // only when the stream holds it
    // The list's count includes its parent's, so equal numbers mean that its own share is still
    // zero.
    EXPECT_EQ(list->GetChangeCount(), parent->GetChangeCount()); // reading changes no count

    // Written back: the entry only, no parent key.
    Zo::IO::MemoryStream out;
    KernelTest::Fill(out, {});
    ASSERT_TRUE(list->Write(&out));
    EXPECT_EQ(KernelTest::Bytes(out), (Bytes{0, 0, 0, 1, 0, 0, 0, 3, 0, 9, 0, 0, 0, 0, 0, 30}));
}

TEST(PropertyList, ReadRefusesBadInputAndKeepsItsData)
{
    // Ids must rise strictly, so an equal id is refused as well as a smaller one. 0x7FFFFFFF is
    // the largest count there can be beside the parent bit, here with a single entry behind it.
    const struct
    {
        const char* mWhat;
        Bytes mBytes;
    } cases[] = {
        {"ids out of order", {0, 0, 0, 2, 0, 0, 0, 5, 0, 1, 0, 0, 1, 0, 0, 0, 4, 0, 1, 0, 0, 1}},
        {"repeated id", {0, 0, 0, 2, 0, 0, 0, 5, 0, 1, 0, 0, 1, 0, 0, 0, 5, 0, 1, 0, 0, 1}},
        {"count beyond the stream", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 5, 0, 1, 0, 0, 1}},
        {"short entry", {0, 0, 0, 1, 0, 0, 0, 5, 0, 9, 0, 0, 0, 0}},
        {"short parent key", {0x80, 0, 0, 0, 0, 0, 0, 1}},
        {"short header", {0, 0}},
    };
    for (const auto& c : cases) {
        List list;
        // A failed read must leave exactly this entry, even where a good entry came before the
        // fault, as id 5 does in the first case.
        list->SetProperty(1, ZoVariant(int32_t(100)));
        EXPECT_FALSE(ReadInto(*list, c.mBytes)) << c.mWhat;
        std::vector<uint32_t> ids;
        list->GetPropertyIds(ids);
        EXPECT_EQ(ids, std::vector<uint32_t>{1}) << c.mWhat;
        EXPECT_EQ(Int(list->GetPropertyValue(1)), 100) << c.mWhat;
    }
}

TEST(PropertyList, ReadRefusesAParentCycle)
{
    FakePropertyManager manager;
    List list;
    list->SetResourceKey({0x11, kPropertyListTypeId, 0x22});
    manager.Add(list.get());
    // The stream names the list itself as its parent.
    EXPECT_FALSE(ReadInto(*list, {0x80, 0, 0, 0, 0, 0, 0, 0x11, 0, 0xB1, 0xB1, 0x04, 0, 0, 0, 0x22}));
    EXPECT_EQ(list->GetParent(), nullptr);
}

// Stands in for the cache: it notes which objects it was told about and does nothing to them.
class Owner : public IResourceObjectOwner
{
public:
    void OnOnlyCacheReference(cResourceObject* object) override { mTold.push_back(object); }
    std::vector<cResourceObject*> mTold;
};

// Reports its destruction through a flag that belongs to the test, since the object itself can no
// longer be asked.
class Watched : public cPropertyList
{
public:
    explicit Watched(bool* destroyed) : mDestroyed(destroyed) {}

protected:
    ~Watched() override { *mDestroyed = true; }

private:
    bool* mDestroyed;
};

TEST(PropertyList, ReferenceCountingAndTheCacheOwner)
{
    bool destroyed = false;
    auto* list = new Watched(&destroyed);
    EXPECT_EQ(list->Cast(0x0355D6F5), list);
    EXPECT_EQ(list->Cast(0x02269ED1), list);
    EXPECT_EQ(list->Cast(0xEE3F516E), list);
    EXPECT_EQ(list->Cast(0x12345678), nullptr);

    Owner owner;
    list->SetCacheOwner(&owner);
    EXPECT_EQ(list->AddRef(), 1);
    list->SetCacheMark(true); // the cache's reference
    EXPECT_EQ(list->AddRef(), 2);
    // The count word keeps the cache mark in the lowest bit and the references above it: two
    // references and the mark make 2 * 2 + 1 = 5.
    EXPECT_EQ(list->GetCountWord(), 5);
    // Release returns the count word here, not the number of references: one reference and the
    // mark make 1 * 2 + 1 = 3. Reaching that state is what makes the list tell its owner.
    EXPECT_EQ(list->Release(), 3); // only the cache's reference remains
    EXPECT_EQ(owner.mTold, std::vector<cResourceObject*>{list});
    // Takes off only the mark. The reference behind it remains, so it needs one more Release, and
    // that one destroys the list.
    list->SetCacheMark(false);
    EXPECT_EQ(list->GetRefCount(), 1);
    EXPECT_FALSE(destroyed);
    list->Release();
    EXPECT_TRUE(destroyed);
}

// ---- direct lists -----------------------------------------------------------------------------

TEST(DirectPropertyList, DirectIdsLiveInWords)
{
    FakePropertyManager manager;
    // A word holds bare bits. The manager's declaration supplies the type that SetProperty checks
    // against and that GetPropertyValue gives back.
    manager.Declare(1, kVariantTypeBool);
    manager.Declare(2, kVariantTypeInt32);
    manager.Declare(3, kVariantTypeFloat);
    manager.Declare(4, kVariantTypeUInt32);
    // With 8 words the direct ids are 1 to 7; id 0 does not count as a property, and 8 is the
    // first id kept as an entry.
    Held<cDirectPropertyList> list(8u);

    EXPECT_FALSE(list->HasProperty(0));
    EXPECT_TRUE(list->HasProperty(1));
    EXPECT_TRUE(list->HasProperty(7)); // never declared, still present
    EXPECT_FALSE(list->HasProperty(8));

    EXPECT_TRUE(list->SetProperty(2, ZoVariant(int32_t(-4))));
    // The word has the bits of -4, which is 2^32 - 4 when read as unsigned.
    EXPECT_EQ(list->GetUInt32(2), 0xFFFFFFFCu);
    EXPECT_EQ(list->GetEntryCount(), 0u); // no entry for a direct id
    EXPECT_EQ(Int(list->GetPropertyValue(2)), -4);

    // A value of another type than declared changes nothing, not even the count.
    const uint32_t count = list->GetChangeCount();
    EXPECT_FALSE(list->SetProperty(3, ZoVariant(int32_t(7))));
    EXPECT_EQ(list->GetUInt32(3), 0u);
    EXPECT_EQ(list->GetChangeCount(), count);
    // The direct setter stores the bits regardless.
    list->SetFloat(3, 1.5f);
    // The bits of the float are kept, not its value rounded to 1: exponent 127 and a fraction of
    // one half give 0x3FC00000.
    EXPECT_EQ(list->GetUInt32(3), 0x3FC00000u);
    EXPECT_EQ(list->GetFloat(3), 1.5f);
    EXPECT_EQ(list->GetChangeCount(), count + 1);
    list->SetBool(1, true);
    EXPECT_TRUE(list->GetBool(1));
    // The value read back has the declared type, uint32, and not the type of the setter used.
    list->SetInt32(4, 2048);
    EXPECT_EQ(list->GetPropertyValue(4).GetType(), kVariantTypeUInt32);

    // Ids from N up are entries.
    list->SetInt32(20, 5);
    list->SetBool(21, true);
    list->SetFloat(22, 2.0f);
    EXPECT_EQ(list->GetUInt32(20), 5u);
    EXPECT_TRUE(list->GetBool(21));
    EXPECT_EQ(list->GetFloat(22), 2.0f);
    EXPECT_EQ(list->GetUInt32(23), 0u);

    std::vector<uint32_t> ids;
    list->GetPropertyIds(ids);
    // Ids 5 to 7 have words but no declared type, so they are left out here although HasProperty
    // accepts 7. Asking for 23 did not create an entry either.
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 4, 20, 21, 22})); // never id 0

    // Clear zeroes the words and leaves the change count alone.
    const uint32_t beforeClear = list->GetChangeCount();
    list->Clear();
    EXPECT_EQ(list->GetUInt32(2), 0u);
    EXPECT_EQ(list->GetEntryCount(), 0u);
    EXPECT_EQ(list->GetChangeCount(), beforeClear);
}

TEST(DirectPropertyList, DirectReadsDoNotLookAtTheParent)
{
    Held<cDirectPropertyList> list(4u);
    List parent;
    parent->SetProperty(10, ZoVariant(true));
    ASSERT_TRUE(list->SetParent(parent.get()));
    // The typed getters look at this list alone and give false or 0 for a missing entry, while
    // GetProperty goes on to the parent.
    EXPECT_FALSE(list->GetBool(10));
    const ZoVariant* found = nullptr;
    EXPECT_TRUE(list->GetProperty(10, found));
    list->SetParent(nullptr);
}

TEST(DirectPropertyList, CopiedEntriesLandInTheWords)
{
    FakePropertyManager manager;
    manager.Declare(2, kVariantTypeInt32);
    List other;
    other->SetProperty(2, ZoVariant(int32_t(12)));
    other->SetProperty(40, ZoVariant(int32_t(40)));
    Held<cDirectPropertyList> list(8u);
    // Id 2 is below 8 and goes to its word; 40 is beyond the words and becomes the only entry.
    list->CopyFrom(*other);
    EXPECT_EQ(list->GetUInt32(2), 12u);
    EXPECT_EQ(list->GetEntryCount(), 1u);
    EXPECT_EQ(list->GetUInt32(40), 40u);
}

TEST(DirectPropertyList, TheAppList)
{
    cDirectPropertyList& app = AppPropertyList();
    EXPECT_EQ(&app, &AppPropertyList());
    EXPECT_EQ(app.GetDirectCount(), 98u);
    app.SetInt32(28, 2048);
    EXPECT_EQ(app.GetUInt32(28), 2048u);
    // Puts the word back to zero, since this list is shared with the other tests.
    app.SetInt32(28, 0);
}

} // namespace
