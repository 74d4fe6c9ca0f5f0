// Catalog entries: names and ids, the type rule, collisions, references bound by Init and
// after it, locks and change counts.

#include "simulator/assets/AssetCatalog.h"

#include "data/descriptors/AssetRef.h"
#include "data/descriptors/TypeRegistry.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/RecordStorage.h"
#include "simulator/assets/tests/TestFields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace OV {
namespace {

using testing::Id;

// Exercises AssetCatalog in memory, with no root folder, on a registry of two made-up types. SetUp
// prepares the types but leaves the catalog down; a test calls Start when it is ready, so
// references can be made before Init as well as after it. Names lead to entries through a hash
// that ignores case, references hold an entry once they are bound, and locks reach the entry's
// data and keep its counts. Shutdown in TearDown ends the catalog before the registry it points to
// is destroyed.
class AssetCatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mNounFields[0] = testing::MakeField("int", "nounType", 0);
        // 42 is a value that zeroed memory could not give, so the lock test can tell a real
        // default record from an empty one.
        mNounFields[0].mDefault.mBits = 42;
        mOrbField = testing::MakeField("asset", "orb", 0, 4, "Noun");
        mOrbField.mDefault.mPointer = "ManaOrb.Noun";
        // The holder names Noun as its target before Noun is registered. That works because Init
        // runs after both are in.
        mTypes.Register(mOrbHolder, "cOrbHolder", Id("cOrbHolder"), &mOrbField, 1, 4, &kSharedTypeHooks);
        mTypes.Register(mNoun, "Noun", Id("Noun"), mNounFields, 1, 4, &kSharedTypeHooks);
        mTypes.Init();
        TakePendingAssetRefs(); // the program's own static references are not this test's
    }
    void TearDown() override { AssetCatalog::Shutdown(); }

    // Must come after SetUp has filled the registry. It is kept apart so that a test can choose
    // what exists before Init, and can start a second catalog after a shutdown.
    void Start()
    {
        AssetCatalog::Options options;
        options.mTypes = &mTypes;
        AssetCatalog::Init(options);
    }

    cTypeRegistry mTypes;
    FieldDescriptor mNounFields[1];
    TypeDescriptor mNoun;
    FieldDescriptor mOrbField;
    TypeDescriptor mOrbHolder;
};

TEST_F(AssetCatalogTest, NamesDifferingInCaseAreOneEntryKeepingTheFirstCase)
{
    Start();
    cAsset* first = AssetCatalog::FindOrCreateAsset("HealthOrb.Noun", kAssetCreatorReference, 1, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mId, 0x0A764DD8u);
    EXPECT_EQ(first->mType, 0x33a346adu);
    // The id is hashed without regard to case, so this finds the first entry. Its name and creator
    // stay as the first call set them, although this call passes another creator.
    EXPECT_EQ(AssetCatalog::FindOrCreateAsset("healthorb.noun", kAssetCreatorDataText, 1, 1), first);
    EXPECT_STREQ(first->mName.c_str(), "HealthOrb.Noun");
    EXPECT_EQ(first->mCreator, kAssetCreatorReference);
    EXPECT_EQ(AssetCatalog::FindAsset(0x0A764DD8u), first);
    EXPECT_EQ(AssetCatalog::FindAssetByName("HEALTHORB.NOUN"), first);
    // The change count starts at 1, and finding the entry again does not raise it.
    EXPECT_EQ(first->mChangeCount, 1);
}

TEST_F(AssetCatalogTest, NamesOfUnknownTypesGetNoEntry)
{
    Start();
    // The part behind the dot must be a registered type. "Thing.Noun.Extra" fails although Noun
    // occurs in it, and a name without a dot or an empty one has no type at all.
    for (const char* name : {"ChainLevels.ChainLevels", "NoDot", "Thing.Noun.Extra", ""})
    {
        EXPECT_EQ(AssetCatalog::CreateAsset(name), nullptr) << name;
        EXPECT_EQ(AssetCatalog::FindOrCreateAsset(name, 3, 1, 1), nullptr) << name;
    }
    EXPECT_EQ(AssetCatalog::FindAssetByName("ChainLevels.ChainLevels"), nullptr);
}

// The id alone cannot tell the two names apart, so the catalog must compare the names as well. The
// first name keeps the id, and the second gets null from creating, finding and binding alike.
TEST_F(AssetCatalogTest, ACollidingNameGetsNoEntryAndIsLoggedOnce)
{
    // Both names hash to 0x43b2f38c.
    Start();
    cAsset* first = AssetCatalog::FindOrCreateAsset("a179599.Noun", kAssetCreatorReference, 1, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mId, 0x43b2f38cu);
    EXPECT_EQ(AssetCatalog::FindOrCreateAsset("a362382.Noun", kAssetCreatorReference, 1, 1), nullptr);
    EXPECT_EQ(AssetCatalog::CreateAsset("a362382.Noun"), nullptr);
    EXPECT_EQ(AssetCatalog::FindAssetByName("a362382.Noun"), nullptr);
    EXPECT_EQ(AssetCatalog::BindAssetName("a362382.Noun"), nullptr);
    // The second name was used in four calls above and still counts as one.
    EXPECT_EQ(AssetCatalog::CollisionsLogged(), 1u);
    // The comparison of names ignores case too; otherwise this spelling would be taken for another
    // collision.
    EXPECT_EQ(AssetCatalog::FindAssetByName("A179599.noun"), first);
}

TEST_F(AssetCatalogTest, FindOrCreateMovesStatesByTheirRules)
{
    Start();
    cAsset* asset = AssetCatalog::FindOrCreateAsset("Orb.Noun", kAssetCreatorFolderScan, kAssetSourceFound, kAssetLoadWanted);
    EXPECT_EQ(asset->mCreator, kAssetCreatorFolderScan);
    EXPECT_EQ(asset->mSource, kAssetSourceFound);
    // A found source stays found; a wanted load state takes the given one.
    AssetCatalog::FindOrCreateAsset("Orb.Noun", kAssetCreatorReference, kAssetSourceReferenced, kAssetLoadRequested);
    EXPECT_EQ(asset->mSource, kAssetSourceFound);
    EXPECT_EQ(asset->mLoadState, kAssetLoadRequested);
    EXPECT_EQ(asset->mCreator, kAssetCreatorFolderScan);
    // Set by hand, as if a load had ended in a default record. A mere wish to have the asset
    // leaves that state alone, while an actual request replaces it, so the load can be tried
    // again.
    asset->mLoadState = kAssetLoadDefaulted;
    AssetCatalog::FindOrCreateAsset("Orb.Noun", 3, 1, kAssetLoadWanted);
    EXPECT_EQ(asset->mLoadState, kAssetLoadDefaulted);
    AssetCatalog::FindOrCreateAsset("Orb.Noun", 3, 1, kAssetLoadRequested);
    EXPECT_EQ(asset->mLoadState, kAssetLoadRequested);
}

TEST_F(AssetCatalogTest, ReferencesAreBoundByInitAndAtOnceAfterIt)
{
    // No catalog runs yet, so both references join the pending list and have no entry. Start goes
    // through that list.
    cAssetRef early("HealthOrb.Noun");
    cAssetRef unknown("ChainLevels.ChainLevels");
    EXPECT_EQ(early.Entry(), nullptr);
    Start();
    cAsset* asset = AssetCatalog::AssetOf(early);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->mCreator, kAssetCreatorReference);
    EXPECT_EQ(asset->mSource, kAssetSourceReferenced);
    EXPECT_EQ(asset->mLoadState, kAssetLoadWanted);
    // Init tried this one and found no type for its name. It stays without an entry and is not
    // kept in the pending list.
    EXPECT_EQ(unknown.Entry(), nullptr);
    EXPECT_TRUE(PendingAssetRefs().empty());

    cAssetRef late("healthOrb.noun");
    EXPECT_EQ(late.Entry(), asset);
    EXPECT_TRUE(PendingAssetRefs().empty());
    // A slot is the 32-bit form in which records store an entry. AssetAt accepts the exact value
    // and gives null for one that points 4 bytes further.
    EXPECT_EQ(AssetCatalog::AssetAt(AssetCatalog::SlotOf(asset)), asset);
    EXPECT_EQ(AssetCatalog::AssetAt(AssetCatalog::SlotOf(asset) + 4), nullptr);
}

TEST_F(AssetCatalogTest, ShutdownUnbindsItsReferencesAndTheNextCatalogBindsThemAgain)
{
    cAssetRef early("HealthOrb.Noun");
    Start();
    cAssetRef late("ManaOrb.Noun");
    {
        cAssetRef gone("Orb.Noun"); // leaves the catalog's care when it goes out of scope
        EXPECT_NE(gone.Entry(), nullptr);
    }
    ASSERT_NE(early.Entry(), nullptr);
    ASSERT_NE(late.Entry(), nullptr);
    // The entries go away here, so the references must lose their pointers to them. They return to
    // the pending list in the order they were made, whether Init or their constructor had bound
    // them.
    AssetCatalog::Shutdown();
    EXPECT_EQ(early.Entry(), nullptr);
    EXPECT_EQ(late.Entry(), nullptr);
    const std::vector<const cAssetRef*> waiting = PendingAssetRefs();
    // Two and not three: the destroyed reference has taken itself out, so the shutdown does not
    // touch its dead storage.
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0], &early);
    EXPECT_EQ(waiting[1], &late);

    Start();
    EXPECT_TRUE(PendingAssetRefs().empty());
    cAsset* health = AssetCatalog::FindAssetByName("HealthOrb.Noun");
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(AssetCatalog::AssetOf(early), health);
    EXPECT_EQ(AssetCatalog::AssetOf(late), AssetCatalog::FindAssetByName("ManaOrb.Noun"));
}

TEST_F(AssetCatalogTest, LocksCountReadersAndWriteReleasesRaiseTheChangeCount)
{
    Start();
    cAsset* asset = AssetCatalog::BindAssetName("HealthOrb.Noun");
    cAssetLock a, b;
    // The first lock has to supply data. There is no root folder and so no source, which leaves a
    // default record and the defaulted state.
    void* data = asset->LockForRead(a);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(data), 42) << "a default record of the type";
    EXPECT_EQ(asset->mLoadState, kAssetLoadDefaulted);
    // Read after the first lock, so that whatever loading does to the count stays out of the
    // comparisons below.
    const int32_t changes = asset->mChangeCount;
    EXPECT_EQ(asset->LockForRead(b), data);
    EXPECT_EQ(asset->mReaders, 2);
    EXPECT_EQ(a.Release(), asset);
    EXPECT_EQ(b.Release(), asset);
    EXPECT_EQ(asset->mReaders, 0);
    // Read locks leave the count alone, since a reader cannot have changed the data.
    EXPECT_EQ(asset->mChangeCount, changes);

    int32_t remembered = changes;
    EXPECT_FALSE(asset->HasChanged(remembered));
    cAssetLock write;
    // Puts the lock together by hand, with the writer count raised to match, because Release
    // lowers that count again.
    write.mAsset = asset;
    write.mMode = cAssetLock::kWrite;
    ++asset->mWriters;
    write.Release();
    EXPECT_EQ(asset->mWriters, 0);
    EXPECT_EQ(asset->mChangeCount, changes + 1);
    // HasChanged takes its argument by reference and brings it up to the current count, so a
    // caller hears of a change once.
    EXPECT_TRUE(asset->HasChanged(remembered));
    EXPECT_EQ(remembered, changes + 1);

    cAssetLock empty;
    EXPECT_EQ(empty.Release(), nullptr);
}

TEST_F(AssetCatalogTest, LocksThroughReferencesAndAssetDefaults)
{
    Start();
    cAssetRef bound("HealthOrb.Noun");
    cAssetRef unbound("ChainLevels.ChainLevels");
    cAssetLock lock;
    // A reference without an entry locks nothing, and the lock stays empty. The same lock can
    // therefore be used for the next call.
    EXPECT_EQ(AssetCatalog::LockForRead(unbound, lock), nullptr);
    EXPECT_EQ(lock.mAsset, nullptr);
    ASSERT_NE(AssetCatalog::LockForRead(bound, lock), nullptr);
    EXPECT_EQ(lock.Release(), AssetCatalog::AssetOf(bound));


    // An "asset" field's default names its asset as a reference would.
    void* record = CreateDefaultRecord(Id("cOrbHolder"));
    ASSERT_NE(record, nullptr);
    // The record's first four bytes are the asset slot. Creating the default record turned the
    // name in the field's default into an entry and stored its slot here.
    cAsset* mana = AssetCatalog::AssetAt(*static_cast<uint32_t*>(record));
    ASSERT_NE(mana, nullptr);
    EXPECT_STREQ(mana->mName.c_str(), "ManaOrb.Noun");
    EXPECT_EQ(mana->mCreator, kAssetCreatorReference);
    EXPECT_EQ(mana->mLoadState, kAssetLoadWanted);
    FreeRecord(record);
}

} // namespace
} // namespace OV
