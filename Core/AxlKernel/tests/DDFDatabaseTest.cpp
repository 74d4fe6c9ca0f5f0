/*
 * Checks how text becomes a resource key, how a database derives keys for files and hands out its
 * interfaces, and how records share ownership of one another through their streams. Names are
 * hashed in lower case with the helper below, so expected keys can be written as readable text. A
 * key literal lists instance, type and group in that order, while the text form reads
 * group!instance.type.
 */
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/resources/DDFDatabase.h"
#include "Core/AxlKernel/resources/DDFRecord.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <gtest/gtest.h>

namespace {

// Hashes with lower-casing, which is why the text "Sword" is expected to give the same id as
// "sword".
uint32_t NameId(const char16_t* name)
{
    return Zo::StdC::FNV1HashString16(name, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

// The trailing arguments 5 and 7 are the type and group used when the text names none. A part
// starting with 0x is taken as a number, other text is hashed. The text splits at its first dot,
// so "a.b.0x1" has the instance "a" and the hashed type "b.0x1". An empty instance, as in
// "grp!.0x00000001", becomes 0xFFFFFFFF.
TEST(ResourceKeyFromString, Forms)
{
    struct Case
    {
        const char16_t* mText;
        Zo::ResourceKey mKey;
    } cases[] = {
        {u"0x00000010!0x00000020.0x00000030", {0x20, 0x30, 0x10}},
        {u"Sword.0x00000030", {NameId(u"sword"), 0x30, 7}},
        {u"0x00000020", {0x20, 5, 7}},
        {u"ui!Panel", {NameId(u"panel"), 5, NameId(u"ui")}},
        {u"a.b.0x1", {NameId(u"a"), NameId(u"b.0x1"), 7}},
        {u"grp!.0x00000001", {0xFFFFFFFF, 1, NameId(u"grp")}},
    };
    for (const Case& c : cases)
    {
        Zo::ResourceKey key;
        ASSERT_TRUE(ResourceKeyFromString(key, c.mText, 5, 7));
        EXPECT_EQ(key, c.mKey);
    }
    Zo::ResourceKey key;
    EXPECT_FALSE(ResourceKeyFromString(key, u"", 5, 7));
    EXPECT_FALSE(ResourceKeyFromString(key, nullptr, 5, 7));
}

class CountingDatabase : public DDFDatabase
{
public:
    using DDFDatabase::DDFDatabase;
    int mCloses = 0;

protected:
    void OnClose() override { ++mCloses; }
};

TEST(DDFDatabase, CloseRunsOnce)
{
    CountingDatabase database;
    database.Open();
    EXPECT_TRUE(database.Close());
    // Closing a closed database still reports success but must not reach OnClose again.
    EXPECT_TRUE(database.Close());
    EXPECT_EQ(database.mCloses, 1);
    EXPECT_EQ(database.GetType(), 0x34728492u);
}

TEST(DDFDatabase, Interfaces)
{
    DDFDatabase database;
    DDFDatabase::Interface& face = database.GetInterface();
    EXPECT_EQ(face.AsInterface(DDFDatabase::kInterfaceId), &database);
    EXPECT_EQ(face.AsInterface(DDFDatabase::kBaseInterfaceId), &face);
    EXPECT_EQ(face.AsInterface(0x1234), nullptr);
    DDFDatabase::Interface orphan(nullptr);
    // With no database behind it, an interface answers null even for the base id that otherwise
    // returns the interface itself.
    EXPECT_EQ(orphan.AsInterface(DDFDatabase::kBaseInterfaceId), nullptr);
    database.Lock(true);
    database.Lock(false);
}

TEST(DDFDatabase, KeyForFile)
{
    DDFDatabase database(9);
    // Registered in upper case and looked up below as "png": extensions match without regard to
    // case.
    database.SetTypeForExtension(u"PNG", 0x2F7D0004);
    Zo::ResourceKey key;
    ASSERT_TRUE(database.GetKeyForFile(u"logo", u"png", u"logo", key));
    EXPECT_EQ(key, (Zo::ResourceKey{NameId(u"logo"), 0x2F7D0004, 9}));
    // An unknown extension keeps the type the name gave.
    ASSERT_TRUE(database.GetKeyForFile(u"logo", u"xyz", u"logo.0x00000055", key));
    EXPECT_EQ(key.mType, 0x55u);
    EXPECT_FALSE(database.GetKeyForFile(u"", u"png", u"", key));

    // The callback sees a key whose group is already the database's own, here 3. Its return value
    // decides whether the lookup succeeds, and the instance it stores is the one the caller gets.
    DDFDatabase resolved(3, [](const char16_t*, const char16_t*, const char16_t*, Zo::ResourceKey& k) {
        k.mInstance = 77;
        return k.mGroup == 3;
    });
    ASSERT_TRUE(resolved.GetKeyForFile(u"n", u"e", u"p", key));
    EXPECT_EQ(key.mInstance, 77u);
}

TEST(DDFRecord, AccessorsAndStreamClose)
{
    DDFDatabase database;
    auto* record = new DDFRecord(&database, Zo::ResourceKey{1, 2, 3});
    record->AddRef();
    EXPECT_EQ(record->GetDatabase(), &database);
    EXPECT_EQ(record->GetKey()->mType, 2u);
    record->SetKey(Zo::ResourceKey{4, 5, 6});
    EXPECT_EQ(record->GetKey()->mGroup, 6u);
    EXPECT_EQ(DDFRecord::GetStreamInterface(nullptr), nullptr);

    DDFRecord* other = new DDFRecord(&database, {});
    other->AddRef();
    other->AttachFile(DDFRecord::GetStreamInterface(record)); // a record's stream holds the record
    // Three is the test's first reference, the one held through the attached stream, and the one
    // this call adds; the next line gives the last back.
    EXPECT_EQ(record->AddRef(), 3);
    record->Release();
    EXPECT_TRUE(DDFRecord::GetStreamInterface(other)->Close()); // closes the record itself
    EXPECT_TRUE(other->IsClosed());
    EXPECT_EQ(DDFRecord::GetStreamInterface(other)->GetSize(), Zo::IO::kSizeTypeError);
    other->Release();
    record->Release();
}

} // namespace
