// Loading asset data: from XML with the type's hooks, from compiled images, freshness by file
// times and layout checksums, the catalog file, folder scans, change notifications, packages,
// unsafe names and the data-compile run.

#include "simulator/assets/Asset.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/PackageTestSupport.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/tables/CatalogRecords.h"
#include "data/descriptors/tables/MagicNumbers.h"
#include "simulator/assets/AssetBinary.h"
#include "simulator/assets/RecordStorage.h"
#include "simulator/assets/tests/TestFields.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetDataFile.h"
#include "simulator/assets/AssetFiles.h"
#include "simulator/assets/DataCompile.h"
#include "simulator/assets/tests/AssetTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace OV {
namespace {

using testing::Hex;
using testing::ScratchRoot;

// Exercises the way of an asset from its XML source through the type's hooks to a compiled image,
// and back from that image on the next start, on real files in a scratch folder. A test writes
// sources, starts the catalog, and locks an asset to make it load; Restart then shows what
// survives in the images and the catalog file. File times and layout hashes decide whether an
// image is used or its source is compiled again, so many tests set times by hand. Without a
// catalog file a start deletes the images it finds, so the order of writing and starting matters.
constexpr const char* kTestAssetXml = "<TestAsset>\n  <foo>3</foo>\n</TestAsset>\n";
// The _version value keeps the upgrade hook from working out bar, so bar stays 7 and does not
// become 3 * 2 = 6.
constexpr const char* kVersionedXml = "<TestAsset>\n  <_version>1</_version>\n  <foo>3</foo>\n  <bar>7</bar>\n</TestAsset>\n";
// The text differs from the "loaded" that the type's hook puts in its place, so a record whose
// hook did not run would show.
constexpr const char* kProcessedXml = "<TestProcessedAsset>\n  <foo>written</foo>\n</TestProcessedAsset>\n";

class AssetLoadingTest : public ::testing::Test
{
protected:
    // The catalog goes first, while the managers it uses are still set. A test that sets up a
    // MessageServer of its own must shut the catalog down itself, because that local server is
    // gone by the time this runs.
    void TearDown() override
    {
        AssetCatalog::Shutdown();
        SetResourceManager(nullptr);
        SetMessageManager(nullptr);
    }

    // Locks the asset, copies its record's two ints, releases.
    std::pair<int32_t, int32_t> TestAssetValues(const char* name)
    {
        // Binding makes the entry when the catalog has none yet, so this also works for names that
        // have no file anywhere.
        cAsset* asset = AssetCatalog::BindAssetName(name);
        EXPECT_NE(asset, nullptr) << name;
        if (!asset)
            return {0, 0};
        cAssetLock lock;
        const auto* record = static_cast<const TestAsset*>(asset->LockForRead(lock));
        // The values are copied while the lock is held; after Release nothing keeps the record in
        // place.
        const std::pair<int32_t, int32_t> values{record->mFoo, record->mBar};
        lock.Release();
        return values;
    }

    std::string ProcessedText(const char* name)
    {
        cAsset* asset = AssetCatalog::BindAssetName(name);
        cAssetLock lock;
        const auto* record = static_cast<const TestProcessedAsset*>(asset->LockForRead(lock));
        std::string text = record->mFoo.Get() ? record->mFoo.Get() : "<null>";
        lock.Release();
        return text;
    }

    // Acts as a new run of the program over the same files. Entries come back through the catalog
    // file that the shutdown writes, and their data is not loaded until it is asked for.
    void Restart(bool scan = false, bool processAll = false)
    {
        AssetCatalog::Shutdown();
        testing::StartCatalog(mRoot, scan, processAll);
    }

    ScratchRoot mRoot;
};

TEST_F(AssetLoadingTest, RecordsFromXmlRunTheirHooksAndAreCompiled)
{
    mRoot.WriteXml("TestAsset.TestAsset.xml", kTestAssetXml);
    mRoot.WriteXml("Versioned.TestAsset.xml", kVersionedXml);
    mRoot.WriteXml("TestProcessedAsset.TestProcessedAsset.xml", kProcessedXml);
    testing::StartCatalog(mRoot);
    EXPECT_EQ(TestAssetValues("TestAsset.TestAsset"), std::make_pair(3, 6)) << "no _version: upgraded, bar = foo * 2";
    EXPECT_EQ(TestAssetValues("Versioned.TestAsset"), std::make_pair(3, 7));
    EXPECT_EQ(ProcessedText("TestProcessedAsset.TestProcessedAsset"), "loaded");
    cAsset* asset = AssetCatalog::FindAssetByName("TestAsset.TestAsset");
    EXPECT_EQ(asset->mLoadState, kAssetLoadLoaded);
    EXPECT_EQ(asset->mSource, kAssetSourceFound);
    EXPECT_EQ(asset->mDataOwner, kAssetDataRecord);
    // The entry remembers the time of the written file itself and not a clock reading, so later
    // comparisons deal with file times alone.
    EXPECT_EQ(asset->mCompileTime, ScratchRoot::Time(mRoot.Bin("TestAsset.TestAsset.bin")));
    EXPECT_TRUE(AssetCatalog::NeedsSave());
    // The image holds bar as 6, the value after the upgrade, although the source has no bar at
    // all.
    EXPECT_EQ(Hex(ScratchRoot::Read(mRoot.Bin("TestAsset.TestAsset.bin"))), "03 00 00 00 06 00 00 00");
    EXPECT_EQ(Hex(ScratchRoot::Read(mRoot.Bin("Versioned.TestAsset.bin"))), "03 00 00 00 07 00 00 00");

    // The next start reads the images.
    Restart();
    EXPECT_EQ(TestAssetValues("TestAsset.TestAsset"), std::make_pair(3, 6));
    EXPECT_EQ(ProcessedText("TestProcessedAsset.TestProcessedAsset"), "loaded");
    for (const char* name : {"TestAsset.TestAsset", "TestProcessedAsset.TestProcessedAsset"})
    {
        // The owner tells where the data came from: a record built from XML before the restart, a
        // loaded image now. It also shows that the XML was not read again.
        EXPECT_EQ(AssetCatalog::FindAssetByName(name)->mDataOwner, kAssetDataBinaryImage) << name;
        EXPECT_EQ(AssetCatalog::FindAssetByName(name)->mCreator, kAssetCreatorCatalogFile) << name;
    }
    // Loading from fresh images changes nothing that the catalog file records.
    EXPECT_FALSE(AssetCatalog::NeedsSave());
}

TEST_F(AssetLoadingTest, EqualTimesAreFreshAndANewerSourceIsReadAgain)
{
    mRoot.WriteXml("TestAsset.TestAsset.xml", kTestAssetXml);
    testing::StartCatalog(mRoot);
    // Called for its effect: the lock loads the XML and writes the image whose time is read next.
    TestAssetValues("TestAsset.TestAsset");
    const int64_t compiled = AssetCatalog::FindAssetByName("TestAsset.TestAsset")->mCompileTime;
    // Times are single counts of nanoseconds, while SetTime takes seconds and the remaining
    // nanoseconds, hence the division and the remainder.
    ScratchRoot::SetTime(mRoot.Xml("TestAsset.TestAsset.xml"), compiled / 1000000000, compiled % 1000000000);
    Restart();
    EXPECT_EQ(AssetCatalog::FindAssetByName("TestAsset.TestAsset")->CheckFreshness(), cAsset::kImageFresh);

    // One nanosecond newer, and with other values: read again.
    mRoot.WriteXml("TestAsset.TestAsset.xml", "<TestAsset><foo>4</foo><bar>1</bar><_version>1</_version></TestAsset>");
    ScratchRoot::SetTime(mRoot.Xml("TestAsset.TestAsset.xml"), compiled / 1000000000, compiled % 1000000000 + 1);
    // The new start makes the catalog look at the file times afresh.
    Restart();
    EXPECT_EQ(AssetCatalog::FindAssetByName("TestAsset.TestAsset")->CheckFreshness(), cAsset::kSourceNewer);
    // The new source has a _version, so bar stays 1 and does not become 8. That _version stands
    // last in the block, so its place among the fields does not matter.
    EXPECT_EQ(TestAssetValues("TestAsset.TestAsset"), std::make_pair(4, 1));
}

TEST_F(AssetLoadingTest, AChangedLayoutChecksumRecompilesTheWholeFile)
{
    // The text behind an open tag names the asset, so one file can hold several assets of one
    // type.
    mRoot.WriteXml("Pair.xml", "<TestAsset>A<foo>1</foo></TestAsset><TestAsset>B<foo>2</foo></TestAsset>");
    testing::StartCatalog(mRoot);
    cAssetDataFile* pair = GetAssetDataFile("Pair");
    AssetCatalog::ReloadFile(pair); // compiles A and B and links them to the file
    ASSERT_EQ(pair->mAssets.size(), 2u);
    // Brings both entries back from the catalog file, with their link to Pair, and with no data
    // loaded.
    Restart();
    // The source is set to 1000 s and both images to 2000 s. By time everything is fresh, which
    // leaves the layout checksum as the one reason to compile.
    ScratchRoot::SetTime(mRoot.Xml("Pair.xml"), 1000);
    ScratchRoot::SetTime(mRoot.Bin("A.TestAsset.bin"), 2000);
    ScratchRoot::SetTime(mRoot.Bin("B.TestAsset.bin"), 2000);
    cAsset* a = AssetCatalog::FindAssetByName("A.TestAsset");
    ASSERT_NE(a, nullptr);
    ASSERT_STREQ(a->mFile->mName.c_str(), "Pair");
    a->mTypeCrc ^= 1; // as if A was compiled under another layout
    // B is asked for although A is the one that differs. The file is compiled as a whole, so A's
    // doubtful checksum is enough to rebuild both; B gets 2 and 2 * 2 = 4.
    EXPECT_EQ(TestAssetValues("B.TestAsset"), std::make_pair(2, 4));
    EXPECT_GT(ScratchRoot::Time(mRoot.Bin("A.TestAsset.bin")), int64_t(2000) * 1000000000);
    EXPECT_GT(ScratchRoot::Time(mRoot.Bin("B.TestAsset.bin")), int64_t(2000) * 1000000000);
    // Compiling stores the current layout hash again, so the next check does not compile the file
    // once more.
    EXPECT_EQ(a->mTypeCrc, FindTypeDescriptor(testing::Id("TestAsset"))->mLayoutHash);
}

TEST_F(AssetLoadingTest, AnImageThatLooksFreshButCannotBeReadSendsTheAssetBackToItsSource)
{
    mRoot.WriteXml("MagicNumbers.MagicNumbers.xml",
                   "<MagicNumbers><CriticalRatingDecreaseMultiplier>10</CriticalRatingDecreaseMultiplier>"
                   "<CriticalDamageBonus>1.5</CriticalDamageBonus></MagicNumbers>");
    testing::StartCatalog(mRoot);
    cAsset* numbers = AssetCatalog::BindAssetName("MagicNumbers.MagicNumbers");
    cAssetLock lock;
    // Loads from XML and writes the image that is spoiled further down.
    numbers->LockForRead(lock);
    lock.Release();
    Restart();
    ScratchRoot::Write(mRoot.Bin("MagicNumbers.MagicNumbers.bin"), "short"); // cut, time kept fresh
    // An old source makes the cut image look newer, and therefore fresh.
    ScratchRoot::SetTime(mRoot.Xml("MagicNumbers.MagicNumbers.xml"), 1000);
    numbers = AssetCatalog::BindAssetName("MagicNumbers.MagicNumbers");
    // Freshness goes by time and layout and does not look at the contents. If this failed, the
    // test would take the ordinary path for a stale asset and prove nothing.
    ASSERT_EQ(numbers->CheckFreshness(), cAsset::kImageFresh);
    const auto* record = static_cast<const MagicNumbers*>(numbers->LockForRead(lock));
    EXPECT_EQ(record->mCriticalDamageBonus, 1.5f) << "not a zero default";
    EXPECT_EQ(record->mCriticalRatingDecreaseMultiplier, 10.0f);
    EXPECT_EQ(numbers->mLoadState, kAssetLoadLoaded);
    lock.Release();
    // The five bytes of "short" were replaced by a full image, so the next start does not meet the
    // same trouble.
    EXPECT_EQ(ScratchRoot::Read(mRoot.Bin("MagicNumbers.MagicNumbers.bin")).size(), 52u) << "compiled again";

    // With no source at all, the default record.
    std::filesystem::remove(mRoot.Xml("MagicNumbers.MagicNumbers.xml"));
    // An image of one byte, with no XML beside it, cannot give a TestAsset.
    ScratchRoot::Write(mRoot.Bin("Nowhere.TestAsset.bin"), "x");
    // 10 and 10 are the defaults of the type. The upgrade hook has not run on them, or bar would
    // be 20.
    EXPECT_EQ(TestAssetValues("Nowhere.TestAsset"), std::make_pair(10, 10));
    EXPECT_EQ(AssetCatalog::FindAssetByName("Nowhere.TestAsset")->mLoadState, kAssetLoadDefaulted);
}

// The file bears the asset's name, but the one block in it is called Other. Reading it therefore
// succeeds without supplying Lost, which is a different case from having no file.
TEST_F(AssetLoadingTest, AnAssetItsFileLacksGetsADefaultRecordAndAnImageOfIt)
{
    mRoot.WriteXml("Lost.TestAsset.xml", "<TestAsset>Other<foo>1</foo></TestAsset>");
    testing::StartCatalog(mRoot);
    EXPECT_EQ(TestAssetValues("Lost.TestAsset"), std::make_pair(10, 10));
    cAsset* lost = AssetCatalog::FindAssetByName("Lost.TestAsset");
    EXPECT_EQ(lost->mSource, kAssetSourceMissing);
    EXPECT_EQ(lost->mLoadState, kAssetLoadDefaulted);
    // The default is compiled as well, 0A for both values, so Lost has an image like an asset that
    // was found.
    EXPECT_EQ(Hex(ScratchRoot::Read(mRoot.Bin("Lost.TestAsset.bin"))), "0A 00 00 00 0A 00 00 00");
    EXPECT_NE(AssetCatalog::FindAssetByName("Other.TestAsset"), nullptr) << "the file's own asset was found";
}

// Without the catalog file nothing tells which source and layout an image belongs to, so the start
// clears them out and lets them be compiled anew.
TEST_F(AssetLoadingTest, ADeletedCatalogDeletesEveryImageBelowTheBinaryFolder)
{
    for (const char* name : {"a.bin", "sub/b.bin", "sub/deeper/c.bin"})
        ScratchRoot::Write(mRoot.Bin(name), "x");
    // These must stay: another extension, an extension that merely begins with .bin, and a folder
    // whose name starts with a dot.
    for (const char* name : {"keep.txt", "sub/keep.bin2", ".hidden/d.bin"})
        ScratchRoot::Write(mRoot.Bin(name), "x");
    std::filesystem::create_directories(mRoot.Path() + "outside");
    ScratchRoot::Write(mRoot.Path() + "outside/e.bin", "x");
    // The link lies inside the binary folder and leads out of it. A walk that followed it would
    // delete e.bin, which is not the catalog's file.
    std::filesystem::create_directory_symlink(mRoot.Path() + "outside", mRoot.Bin("link"));
    testing::StartCatalog(mRoot);
    for (const char* name : {"a.bin", "sub/b.bin", "sub/deeper/c.bin"})
        EXPECT_FALSE(ScratchRoot::Exists(mRoot.Bin(name))) << name;
    for (const char* name : {"keep.txt", "sub/keep.bin2", ".hidden/d.bin"})
        EXPECT_TRUE(ScratchRoot::Exists(mRoot.Bin(name))) << name;
    EXPECT_TRUE(ScratchRoot::Exists(mRoot.Path() + "outside/e.bin")) << "links are not followed";
}

TEST_F(AssetLoadingTest, TheScanCompilesStaleAssetsAndSkipsCapitalisedExtensions)
{
    mRoot.WriteXml("TestAsset.TestAsset.xml", kTestAssetXml);
    mRoot.WriteXml("Upper.TestAsset.XML", kTestAssetXml);
    mRoot.WriteXml("_Generated/Gen.TestAsset.xml", "<TestAsset><foo>5</foo></TestAsset>");
    mRoot.WriteXml("Loot.Library.xml", "<Library><TestAsset>InLib<foo>8</foo></TestAsset></Library>");
    // The two flags ask for a scan of the XML folder and for compiling whatever is stale there.
    testing::StartCatalog(mRoot, true, true);
    EXPECT_EQ(AssetCatalog::FindAssetByName("Upper.TestAsset"), nullptr);
    // A library is a container and not an asset, so the scan makes no entry under its name.
    EXPECT_EQ(AssetCatalog::FindAssetByName("Loot.Library"), nullptr);
    cAsset* generated = AssetCatalog::FindAssetByName("_generated/gen.testasset");
    ASSERT_NE(generated, nullptr);
    EXPECT_EQ(generated->mCreator, kAssetCreatorFolderScan);
    EXPECT_EQ(generated->mData, nullptr) << "compiled data is not kept";
    // The scan compiles to get the image on disk and then drops the record. The stale state makes
    // the next lock load it again.
    EXPECT_EQ(generated->mLoadState, kAssetLoadStale);
    EXPECT_EQ(Hex(ScratchRoot::Read(mRoot.Bin("_Generated/Gen.TestAsset.bin"))), "05 00 00 00 0A 00 00 00");
    EXPECT_TRUE(ScratchRoot::Exists(mRoot.Bin("TestAsset.TestAsset.bin")));
    EXPECT_FALSE(ScratchRoot::Exists(mRoot.Bin("Upper.TestAsset.bin")));
    // A lower-case reference meets the capitalised folder.
    EXPECT_EQ(TestAssetValues("_generated/gen.TestAsset"), std::make_pair(5, 10));
}

TEST_F(AssetLoadingTest, LibraryAssetsAreKnownThroughCatalogRowsAndRebuiltWithTheirLibrary)
{
    mRoot.WriteXml("Loot.Library.xml", "<Library><TestAsset>InLib<foo>8</foo></TestAsset></Library>");
    testing::StartCatalog(mRoot);
    // Reading the library once makes the entry for InLib. The shutdown in Restart then saves it as
    // a row that names Loot.Library as its source.
    AssetCatalog::ReloadFile(GetAssetDataFile("Loot.Library"));
    Restart(true, false); // the library scan makes no entries of its own
    cAsset* inLib = AssetCatalog::FindAssetByName("InLib.TestAsset");
    ASSERT_NE(inLib, nullptr);
    EXPECT_EQ(inLib->mCreator, kAssetCreatorCatalogFile);
    EXPECT_STREQ(inLib->mFile->mName.c_str(), "Loot.Library");
    mRoot.WriteXml("Loot.Library.xml", "<Library><TestAsset>InLib<foo>9</foo></TestAsset></Library>");
    // A time far in the future, newer than the image whatever the clock says.
    ScratchRoot::SetTime(mRoot.Xml("Loot.Library.xml"), 4000000000);
    // The file object caches the time of its XML. Without this reset the new time would go unseen
    // and the old image would still pass as fresh.
    GetAssetDataFile("Loot.Library")->mXmlTime = cAssetDataFile::kTimeUnknown;
    // 9 and 2 * 9 = 18, the values of the rewritten library. InLib has no file of its own, so they
    // can come from nowhere else.
    EXPECT_EQ(TestAssetValues("InLib.TestAsset"), std::make_pair(9, 18));
}

TEST_F(AssetLoadingTest, AChangeNotificationSparesReadLockedAssets)
{
    Zo::Messaging::MessageServer server;
    server.Init();
    SetMessageManager(&server);
    mRoot.WriteXml("Pair.xml", "<TestAsset>A<foo>1</foo></TestAsset><TestAsset>B<foo>2</foo></TestAsset>");
    testing::StartCatalog(mRoot, true, false, true); // watching registers the message's handler
    // Reads the file and keeps both records in memory, so there is data for the notification to
    // drop.
    AssetCatalog::ReloadFile(GetAssetDataFile("Pair"));
    cAsset* a = AssetCatalog::FindAssetByName("A.TestAsset");
    cAsset* b = AssetCatalog::FindAssetByName("B.TestAsset");
    cAssetLock lock;
    // A stays locked through the first notification; the reader holds this pointer, so the data
    // behind it must not be freed.
    void* held = a->LockForRead(lock);
    ASSERT_NE(b->mData, nullptr);
    const int32_t changes = b->mChangeCount;
    // The first two names are ignored, because the extension must be .xml in lower case. The third
    // posts a message, and nothing happens to the assets until the queue is processed.
    AssetCatalog::OnFileChanged("Pair.txt");
    AssetCatalog::OnFileChanged("Pair.XML");
    AssetCatalog::OnFileChanged("Pair.xml");
    server.ProcessQueue();
    EXPECT_EQ(a->mData, held);
    EXPECT_EQ(b->mData, nullptr);
    EXPECT_EQ(b->mLoadState, kAssetLoadStale);
    EXPECT_EQ(b->mChangeCount, changes + 1) << "one message of the three names";
    lock.Release();
    // A count to ignore swallows the next change.
    AssetCatalog::IgnoreNextChanges("Pair", 1);
    AssetCatalog::OnAssetFileChanged("Pair");
    // The notification was swallowed, so A keeps its data although it is no longer locked. The
    // next one drops it.
    EXPECT_NE(a->mData, nullptr);
    AssetCatalog::OnAssetFileChanged("Pair");
    EXPECT_EQ(a->mData, nullptr);
    AssetCatalog::Shutdown(); // while the message server lives
}

TEST_F(AssetLoadingTest, TheWatcherReportsAChangedSourceInASubFolder)
{
    Zo::Messaging::MessageServer server;
    server.Init();
    SetMessageManager(&server);
    mRoot.WriteXml("_Generated/Gen.TestAsset.xml", "<TestAsset><foo>5</foo></TestAsset>");
    testing::StartCatalog(mRoot, true, true, true);
    // Without a running watcher the loop below would wait for its full minute.
    ASSERT_TRUE(AssetCatalog::IsWatching());
    cAsset* generated = AssetCatalog::FindAssetByName("_Generated/Gen.TestAsset");
    ASSERT_NE(generated, nullptr);
    // Loads the data, since the test can recognise a notice only by the data going away.
    TestAssetValues("_Generated/Gen.TestAsset");
    ASSERT_NE(generated->mData, nullptr);
    mRoot.WriteXml("_Generated/Gen.TestAsset.xml", "<TestAsset><foo>6</foo></TestAsset>");
    // The watcher's notice drops the data; the limit only keeps a fault from hanging the run.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (generated->mData && std::chrono::steady_clock::now() < limit)
    {
        // The watcher works on its own, but its message takes effect in ProcessQueue on this
        // thread, so the loop both waits and pumps the queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        server.ProcessQueue();
    }
    // The loop ends on success or at the limit, and this tells the two apart.
    EXPECT_EQ(generated->mData, nullptr);
    // File times may be coarser than the two writes were apart: make the edit plainly newer.
    const int64_t later = generated->mCompileTime + 1000000000;
    ScratchRoot::SetTime(mRoot.Xml("_Generated/Gen.TestAsset.xml"), later / 1000000000, later % 1000000000);
    EXPECT_EQ(TestAssetValues("_Generated/Gen.TestAsset"), std::make_pair(6, 12));
    AssetCatalog::Shutdown();
    // The shutdown must take the handler out, because the server outlives the catalog and would
    // otherwise keep calling into it.
    EXPECT_EQ(server.GetHandlerCount(AssetCatalog::kMsgAssetFileChanged), 0u);
}

TEST_F(AssetLoadingTest, NamesThatWouldLeaveTheDataFolderTouchNothing)
{
    // Rejected are paths that climb out through "..", absolute paths, backslashes, line breaks and
    // the empty name. Two dots inside a longer name, as in "a..b", are no path step and pass.
    for (const char* name : {"../x.TestAsset", "a/../../x.TestAsset", "/etc/x.TestAsset", "a\\b.TestAsset",
                             "a\nb.TestAsset", "", ".."})
        EXPECT_FALSE(IsSafeAssetPathName(name)) << name;
    for (const char* name : {"x.TestAsset", "_generated/x.TestAsset", "a..b.TestAsset", "./x.TestAsset"})
        EXPECT_TRUE(IsSafeAssetPathName(name)) << name;

    // A source file named outside the XML folder is neither read nor compiled; nor is an
    // asset whose name begins with "/".
    ScratchRoot::Write(mRoot.Path() + "AssetData/x.TestAsset.xml", kTestAssetXml);
    testing::StartCatalog(mRoot);
    cAsset* asset = AssetCatalog::BindAssetName("Escape.TestAsset");
    // Links the asset to that source by hand, so the refusal has to come from the step that opens
    // files and not from the lookup of names.
    AddAssetToDataFile(GetAssetDataFile("../x.TestAsset"), asset);
    EXPECT_EQ(TestAssetValues("Escape.TestAsset"), std::make_pair(10, 10));
    EXPECT_EQ(asset->mLoadState, kAssetLoadDefaulted);
    EXPECT_EQ(TestAssetValues("/x.TestAsset"), std::make_pair(10, 10));
    // The places where images would land if either name were joined to the binary folder as it
    // stands.
    EXPECT_FALSE(ScratchRoot::Exists(mRoot.Path() + "AssetData/x.TestAsset.bin"));
    EXPECT_FALSE(ScratchRoot::Exists(mRoot.Path() + "x.TestAsset.bin"));
    std::string path;
    EXPECT_FALSE(MakeXmlAssetPath("../x.TestAsset", path));
    // A refused name leaves the output empty, so a caller that overlooks the result has no path to
    // open.
    EXPECT_TRUE(path.empty());
}

TEST_F(AssetLoadingTest, CatalogRowsNamingPathsOutsideTheDataFolderAreRefused)
{
    testing::StartCatalog(mRoot);
    const FieldDescriptor* entries = FindTypeDescriptor(testing::Id("Catalog"))->FindField(testing::Id("entries"));
    const TypeDescriptor* rowType = FindTypeDescriptor(testing::Id("CatalogEntry"));
    // The catalog file is itself an ordinary asset image, so a test can build one with whatever
    // rows it likes.
    auto* catalog = static_cast<Catalog*>(CreateDefaultRecord(testing::Id("Catalog")));
    auto* rows = static_cast<CatalogEntry*>(AllocateArrayStorage(&catalog->mEntries, *entries, 3));
    // Pairs of asset name and source file name. The second row is bad in the first column, the
    // third in the second, so both columns must be checked.
    const char* names[3][2] = {{"Good.TestAsset", "Good.TestAsset"},
                               {"../Evil.TestAsset", "Evil.TestAsset"},
                               {"Fine.TestAsset", "../../outside"}};
    for (int i = 0; i < 3; ++i)
    {
        SetTextField(&rows[i].mAssetNameWType, names[i][0], *rowType->FindField(testing::Id("assetNameWType")));
        SetTextField(&rows[i].mSourceFileNameWType, names[i][1],
                     *rowType->FindField(testing::Id("sourceFileNameWType")));
    }
    std::vector<uint8_t> image;
    ASSERT_TRUE(BuildAssetImage(catalog, testing::Id("Catalog"), image));
    void* record = catalog;
    FreeRecord(record);
    // Comes before the write, so that the running catalog cannot put its own file over the
    // prepared one.
    AssetCatalog::Shutdown();
    ScratchRoot::Write(mRoot.Bin("catalog_131.bin"), std::string(image.begin(), image.end()));
    testing::StartCatalog(mRoot);
    // A bad row costs its own entry and not the whole file.
    EXPECT_NE(AssetCatalog::FindAssetByName("Good.TestAsset"), nullptr);
    EXPECT_EQ(AssetCatalog::FindAssetByName("../Evil.TestAsset"), nullptr);
    EXPECT_EQ(AssetCatalog::FindAssetByName("Fine.TestAsset"), nullptr);
}

TEST_F(AssetLoadingTest, ACatalogWithoutARootTouchesNoFile)
{
    // The current folder belongs to the whole process, so it is kept here and set back at the end
    // for the tests that follow.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(mRoot.Path());
    ScratchRoot::Write("AssetData/Binary/keep.bin", "x");
    // Both files lie where relative paths would lead if an empty root were taken for the current
    // folder.
    ScratchRoot::Write("AssetData/Xml/Here.TestAsset.xml", kTestAssetXml);
    AssetCatalog::Options options;
    // The flags ask for as much file work as possible, so that doing none is down to the missing
    // root.
    options.mScanXml = true;
    options.mProcessAll = true;
    AssetCatalog::Init(options);
    // The defaults and not the 3 from the XML, so the source was not read.
    EXPECT_EQ(TestAssetValues("Here.TestAsset"), std::make_pair(10, 10));
    EXPECT_FALSE(AssetCatalog::Shutdown());
    // With a root, a start without a catalog file deletes such images; here the folder is left
    // alone.
    EXPECT_TRUE(ScratchRoot::Exists("AssetData/Binary/keep.bin"));
    EXPECT_FALSE(ScratchRoot::Exists("AssetData/Binary/Here.TestAsset.bin"));
    EXPECT_FALSE(ScratchRoot::Exists("AssetData/Binary/catalog_131.bin"));
    std::filesystem::current_path(previous);
}

TEST_F(AssetLoadingTest, SavesReplaceTheOldFileWholeOrNotAtAll)
{
    mRoot.WriteXml("TestAsset.TestAsset.xml", kTestAssetXml);
    testing::StartCatalog(mRoot);
    TestAssetValues("TestAsset.TestAsset");
    ASSERT_TRUE(AssetCatalog::SaveCatalogFile());
    const std::string before = ScratchRoot::Read(mRoot.Bin("catalog_131.bin"));
    // One row, as in the golden image of the same name: 8 + 40 bytes, then the name twice at 20
    // bytes, which is 88.
    ASSERT_EQ(before.size(), 88u);
    // The temporary name is taken by a folder: the write fails, the old file stays whole.
    std::filesystem::create_directory(mRoot.Bin("catalog_131.bin.tmp"));
    AssetCatalog::BindAssetName("Second.TestAsset")->mFile = nullptr;
    cAsset* second = AssetCatalog::FindAssetByName("Second.TestAsset");
    mRoot.WriteXml("Second.TestAsset.xml", kTestAssetXml);
    // Gives the catalog a second row to write, so that a save that went through would differ from
    // the old file.
    AddAssetToDataFile(GetAssetDataFile("Second.TestAsset"), second);
    EXPECT_FALSE(AssetCatalog::SaveCatalogFile());
    // The new contents go to the .tmp name first and take the real name when they are complete, so
    // a failed write cannot harm the old file.
    EXPECT_EQ(ScratchRoot::Read(mRoot.Bin("catalog_131.bin")), before);
    std::filesystem::remove(mRoot.Bin("catalog_131.bin.tmp"));
    EXPECT_TRUE(AssetCatalog::SaveCatalogFile());
    // A second row adds 40 bytes, and its name of 16 letters and a zero twice more, so the file
    // must grow.
    EXPECT_GT(ScratchRoot::Read(mRoot.Bin("catalog_131.bin")).size(), 88u);
}

TEST_F(AssetLoadingTest, WithAnAssetDataPackageNothingIsComparedOrWritten)
{
    ResourceManager manager;
    manager.Initialize();
    ResourceManager* previous = ResourceManager::Set(&manager);
    const std::string packagePath = mRoot.Path() + "assetdata.package";
    DatabasePackedFile* package = PackageTest::OpenPackage(std::u16string(packagePath.begin(), packagePath.end()),
                                                           Zo::IO::kAccessFlagReadWrite);
    ASSERT_NE(package, nullptr);
    // The image of Packed.TestAsset lies in the package under the key of its path.
    AssetCatalog::Options probe;
    probe.mRoot = mRoot.Wide();
    std::string binPath = mRoot.Bin("Packed.TestAsset.bin");
    Zo::ResourceKey key{};
    // The package finds records by key, so the key must be parsed from the very path that the
    // catalog will later ask for.
    ASSERT_TRUE(manager.ParseKey(key, std::u16string(binPath.begin(), binPath.end()).c_str(), 0, 0));
    // Two little-endian ints, 2 and 5. The upgrade would have made bar 4, so the 5 read back below
    // shows that the image is used as it is.
    ASSERT_TRUE(PackageTest::WriteRecord(package, key, std::string("\x02\0\0\0\x05\0\0\0", 8)));
    ASSERT_TRUE(manager.RegisterDatabase(true, package, 10));
    // A source the catalog must pass over: with a package present, XML is not looked at, even with
    // scan and compile asked for.
    mRoot.WriteXml("TestAsset.TestAsset.xml", kTestAssetXml);

    testing::StartCatalog(mRoot, true, true);
    EXPECT_TRUE(AssetCatalog::DataInPackage());
    EXPECT_EQ(TestAssetValues("Packed.TestAsset"), std::make_pair(2, 5));
    EXPECT_EQ(TestAssetValues("TestAsset.TestAsset"), std::make_pair(10, 10)) << "no image: a default at once";
    // Nothing is written in this mode, so a save reports false.
    EXPECT_FALSE(AssetCatalog::SaveCatalogFile());
    AssetCatalog::Shutdown();
    EXPECT_TRUE(std::filesystem::is_empty(mRoot.Path() + "AssetData/Binary"));
    // The catalog is down by now, so nothing reads from the package any more. The test opened it,
    // so it takes it out of the manager and then closes and releases it itself.
    manager.RegisterDatabase(false, package, 10);
    package->Close(false);
    package->Release();
    // The manager is a local object, so the global pointer must leave it before it goes out of
    // scope.
    ResourceManager::Set(previous);
}

TEST_F(AssetLoadingTest, TheDataCompileRunCompilesEverythingOnceAndWritesTheCatalog)
{
    mRoot.WriteXml("TestAsset.TestAsset.xml", kTestAssetXml);
    mRoot.WriteXml("Versioned.TestAsset.xml", kVersionedXml);
    mRoot.WriteXml("_Generated/Gen.TestAsset.xml", "<TestAsset><foo>5</foo></TestAsset>");
    EXPECT_EQ(RunDataCompile(mRoot.Wide()), 0);
    EXPECT_EQ(Hex(ScratchRoot::Read(mRoot.Bin("Versioned.TestAsset.bin"))), "03 00 00 00 07 00 00 00");
    EXPECT_TRUE(ScratchRoot::Exists(mRoot.Bin("_Generated/Gen.TestAsset.bin")));
    ASSERT_TRUE(ScratchRoot::Exists(mRoot.Bin("catalog_131.bin")));
    // Kept to show that the later start does not write the image again; its contents would be the
    // same either way.
    const int64_t compiled = ScratchRoot::Time(mRoot.Bin("Versioned.TestAsset.bin"));

    // A later start finds everything fresh: nothing is compiled again.
    testing::StartCatalog(mRoot, true, true);
    // Scan and compile were asked for, yet no row changed, which means that the run left times and
    // layout hashes that agree with the files.
    EXPECT_FALSE(AssetCatalog::NeedsSave());
    EXPECT_EQ(ScratchRoot::Time(mRoot.Bin("Versioned.TestAsset.bin")), compiled);
    EXPECT_EQ(TestAssetValues("Versioned.TestAsset"), std::make_pair(3, 7));
    EXPECT_EQ(AssetCatalog::FindAssetByName("Versioned.TestAsset")->mDataOwner, kAssetDataBinaryImage);
    // Done before the current folder changes below.
    AssetCatalog::Shutdown();

    // The root is "Data/" when it exists in the current folder, else "./".
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(mRoot.Path());
    // The scratch folder has no Data folder yet. The answer follows the current folder at the time
    // of the call, so it changes once the folder is made.
    EXPECT_EQ(DefaultDataCompileRoot(), u"./");
    std::filesystem::create_directory("Data");
    EXPECT_EQ(DefaultDataCompileRoot(), u"Data/");
    std::filesystem::current_path(previous);
}

} // namespace
} // namespace OV
