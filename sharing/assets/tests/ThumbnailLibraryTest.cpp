// The thumbnail library over a real server content database and scratch folders: pictures
// written for saved creations, imported once, dropped on the window, scanned with a bound, and
// file names and deletions kept inside the library's folders.

#include "sharing/assets/CatalogAccess.h"
#include "sharing/assets/CreationFromThumbnail.h"
#include "sharing/assets/CreationHeader.h"
#include "sharing/assets/LocalAssetCatalog.h"
#include "sharing/assets/CreationPayload.h"
#include "sharing/assets/ThumbnailLibrary.h"
#include "sharing/assets/ThumbnailMessages.h"
#include "sharing/assets/tests/support/ServerContentStore.h"
#include "sharing/metadata/AssetMetadata.h"
#include "sharing/metadata/AssetMetadataFactory.h"
#include "sharing/metadata/MetadataLookups.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/FileDropTarget.h"
#include "app/resources/AsyncSave.h"
#include "app/resources/ResourceKeyGenerator.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The test factory below claims this type, so records under it are read back as cTestModel
// objects.
constexpr uint32_t kCreature = 0x2B978C46u;
constexpr uint32_t kCreatureGroup = 0x40626200u;

// A model object of the creature type; its factory reads records that start with "model".
class cTestModel final : public IResourceObject
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override
    {
        // The new count is kept in a local because the member cannot be read after the delete. As
        // the decrement is atomic, exactly one caller sees zero.
        const int32_t left = --mCount;
        if (left == 0)
            delete this;
        return left;
    }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::ResourceKey mKey;
    // Starts at 0, so whoever creates a model must call AddRef before passing it on.
    std::atomic<int32_t> mCount{0};
};

class cTestModelFactory final : public IResourceFactory
{
public:
    // The factory is a member of the fixture, so its count is a constant and Release never deletes
    // it.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t GetRefCount() override { return 1; }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void*, uint32_t) override
    {
        // A record shorter than five bytes, or one with another start, is refused before any
        // object is made. "model record of Crab" passes.
        char head[5] = {};
        if (record->GetStream()->Read(head, 5) != 5 || std::string(head, 5) != "model")
            return false;
        auto* model = new cTestModel;
        // This reference belongs to the caller, who gives it back with Release.
        model->AddRef();
        model->SetResourceKey(record->GetKey());
        *object = model;
        ++mMade;
        return true;
    }
    // Reading into an existing object and writing are refused, so model records in these tests
    // come from raw bytes and not from a cTestModel.
    bool ReadResource(IDatabaseRecord*, IResourceObject*, void*, uint32_t) override { return false; }
    bool WriteResource(IResourceObject*, IDatabaseRecord*, void*, uint32_t) override { return false; }
    // Returns 1 even when there is no room for the type, so a caller can ask for the count first
    // and fetch the types afterwards.
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override
    {
        if (types && capacity)
            types[0] = kCreature;
        return 1;
    }

    // The models made so far.
    int32_t mMade = 0;
};

// Keeps what the library announces. Ids pile up in order of arrival, while the keys and flags are
// those of the latest drop message.
class cRecorder final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        mIds.push_back(id);
        // Gives null for a null message or another kind, which then leaves its id and nothing
        // else.
        if (auto* dropped = dynamic_cast<cThumbnailsDroppedMessage*>(message)) {
            mKeys = dropped->mKeys;
            mNew = dropped->mNew;
        }
        return true;
    }
    std::vector<uint32_t> mIds;
    std::vector<Zo::ResourceKey> mKeys;
    std::vector<bool> mNew;
};

// Each test gets its own scratch folder and content database. The key generator and message
// manager are process-wide, so they are swapped in SetUp and put back in TearDown.
class ThumbnailLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory is a member and not a heap object, so the fixture holds a reference of its
        // own while the resource manager uses it.
        mMetadataFactory.AddRef();
        ASSERT_TRUE(mStore.Resources().RegisterFactory(true, &mMetadataFactory, 0));
        ASSERT_TRUE(mStore.Resources().RegisterFactory(true, &mModelFactory, 0));
        mpPreviousGenerator = GetResourceKeyGenerator();
        SetResourceKeyGenerator(&mGenerator);
        // The window's drop target sends through the App's message manager.
        mpPreviousMessages = GetMessageManager();
        SetMessageManager(&mStore.Server());
        for (uint32_t id : {kMsgThumbnailImported, kMsgThumbnailsDropped, kMsgNoThumbnailDropped})
            mStore.Server().AddHandler(&mRecorder, id);
    }
    // Must run before the members are destroyed: the globals still point at the generator and the
    // server, and the manager still knows both factories.
    void TearDown() override
    {
        SetResourceKeyGenerator(mpPreviousGenerator);
        SetMessageManager(mpPreviousMessages);
        mStore.Resources().RegisterFactory(false, &mModelFactory, 0);
        mStore.Resources().RegisterFactory(false, &mMetadataFactory, 0);
    }

    // The result ends in a slash because the tests append file names directly, as in
    // Folder("mine") + u"Crab.png".
    std::u16string Folder(const std::string& name)
    {
        return ConvertToString16((mScratch.Path() + "/" + name + "/").c_str());
    }
    static std::string Narrow(const std::u16string& text) { return ConvertToString8FromString16(text); }

    static cImagePayload Picture()
    {
        cImagePayload picture;
        // The fill below gives every call the same pattern: byte i holds i * 3 / 2 cut to eight
        // bits, so bytes 0, 1 and 2 hold 0, 1 and 3, and byte 171 wraps from 256 to 0.
        uint8_t* pixels = picture.CreateImage(128, 128, 32, true);
        for (size_t i = 0; i < picture.Pixels().size(); ++i)
            pixels[i] = uint8_t(i * 3 / 2);
        return picture;
    }

    // Saves a creature named name (instance) through library; false when the save fails.
    static bool SaveCreature(cImportExport& library, const std::u16string& name, uint32_t instance)
    {
        // Starts without a reference of its own, so one is taken here and dropped after the save,
        // whether or not the save worked.
        auto* m = new cAssetMetadata;
        m->AddRef();
        // The model and its metadata share instance and group and differ in type. Other tests
        // build the metadata key from the model key by the same rule.
        m->mModelKey = {instance, kCreature, kCreatureGroup};
        m->SetResourceKey({instance, kAssetMetadataType, kCreatureGroup});
        m->mName = name;
        m->mAuthorName = u"Alder";
        m->mAuthorId = 0x99;
        m->mCreated.SetSeconds(0x5F000000);
        // Mixed case and a space after the comma are deliberate input: the import test expects the
        // tags back as "red" and "big".
        m->SetTags(u"Red, Big");
        cImagePayload picture = Picture();
        // Must start with "model", or cTestModelFactory refuses the record when it is read back.
        const std::string record = "model record of " + Narrow(name);
        const bool saved =
            library.SaveNewThumbnail(*m, std::vector<uint8_t>(record.begin(), record.end()), picture, false);
        m->Release();
        return saved;
    }

    // Writes an ordinary picture with no creation in it, the input for the cases where an import
    // has to fail. A failed assertion here ends this helper but not the test that called it.
    static void PlainPng(const std::string& path)
    {
        cImagePayload picture = Picture();
        auto* png = new Zo::IO::MemoryStream();
        png->AddRef();
        // The stream starts without a buffer, so it has to be able to grow while the picture is
        // encoded.
        png->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        ASSERT_TRUE(picture.SaveImage(png, 0));
        std::ofstream out(path, std::ios::binary);
        out.write(static_cast<const char*>(png->GetData()), png->GetSize());
        png->Release();
    }

    Zo::Test::ScratchDirectory mScratch;
    // Declared before the factories, so it is destroyed after them. That is why TearDown has to
    // unregister them while both sides still exist.
    cServerContentStore mStore;
    cAssetMetadataFactory mMetadataFactory;
    cTestModelFactory mModelFactory;
    ResourceKeyGenerator mGenerator{1000};
    void* mpPreviousGenerator = nullptr;
    Zo::Messaging::MessageServer* mpPreviousMessages = nullptr;
    cRecorder mRecorder;
};

} // namespace

// Two creations may share a name but not a file: the second gets " (1)" before the extension, and
// neither picture replaces the other.
TEST_F(ThumbnailLibrary, TwoCrabsGiveCrabAndCrabOneAndPngcheckAcceptsThem)
{
    cImportExport library;
    ASSERT_TRUE(library.InitWithFolder(Folder("mine"), 1));
    ASSERT_TRUE(SaveCreature(library, u"Crab", 0x11));
    ASSERT_TRUE(SaveCreature(library, u"Crab", 0x12));
    const std::string crab = Narrow(Folder("mine")) + "Crab.png";
    const std::string second = Narrow(Folder("mine")) + "Crab (1).png";
    EXPECT_TRUE(std::filesystem::exists(crab));
    EXPECT_TRUE(std::filesystem::exists(second));
    EXPECT_EQ(library.GetFileCount(), 2u);
    // The outside check runs only where the tool is installed; elsewhere the test passes without
    // it.
    if (std::system("command -v pngcheck > /dev/null") == 0) {
        EXPECT_EQ(std::system(("pngcheck -q '" + crab + "' > /dev/null").c_str()), 0);
    }
    std::vector<uint8_t> index;
    ASSERT_TRUE(mStore.Read(kThumbnailIndexKey, index));
    // Guards the byte reads below. Both numbers are stored low byte first, so bytes 0 and 4 are
    // enough to tell the version and the file count.
    ASSERT_GE(index.size(), 8u);
    EXPECT_EQ(index[0], 3u); // version 3
    EXPECT_EQ(index[4], 2u); // two files
    // The picture is also kept in the database, under the creation's instance and group with the
    // PNG type.
    EXPECT_TRUE(mStore.Exists({0x11, kPngRecordType, kCreatureGroup}));
}

// Both libraries share one database here, so the test separates the players by hand: it shuts the
// first library down and deletes its index before the second starts.
TEST_F(ThumbnailLibrary, AnotherPlayersPictureIsImportedOnceWithItsNameAndAuthor)
{
    cImportExport theirs;
    ASSERT_TRUE(theirs.InitWithFolder(Folder("theirs"), 0xAAAA));
    ASSERT_TRUE(SaveCreature(theirs, u"Crab", 0x11));
    theirs.Shutdown();
    ASSERT_TRUE(mStore.Delete(kThumbnailIndexKey)); // that player's index stays on their machine

    cImportExport mine;
    ASSERT_TRUE(mine.InitWithFolder(Folder("mine"), 0xBBBB));
    const std::u16string picture = Folder("theirs") + u"Crab.png";
    Zo::ResourceKey first, second;
    ASSERT_TRUE(mine.ImportThumbnail(picture, first));
    EXPECT_EQ(first.mType, kCreature);
    EXPECT_EQ(first.mGroup, kCreatureGroup);
    // The creation gets a new instance on import. The one in the picture, 0x11, belongs to the
    // player who made it and is still in use in this shared database.
    EXPECT_NE(first.mInstance, 0x11u);
    // False means that nothing new was imported, not that there is no key: the key of the first
    // import is still filled in. The message count below confirms that the repeat is silent.
    EXPECT_FALSE(mine.ImportThumbnail(picture, second));
    EXPECT_EQ(second, first);
    EXPECT_EQ(std::count(mRecorder.mIds.begin(), mRecorder.mIds.end(), kMsgThumbnailImported), 1);

    IResourceObject* object = nullptr;
    ASSERT_TRUE(mStore.Resources().GetResource({first.mInstance, kAssetMetadataType, first.mGroup}, &object));
    // The cast takes no reference, so the single Release on object below covers both pointers.
    auto* metadata = dynamic_cast<cAssetMetadata*>(object);
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(metadata->mName, u"Crab");
    EXPECT_EQ(metadata->mAuthorName, u"Alder");
    EXPECT_EQ(metadata->mAuthorId, 0x99u);
    EXPECT_EQ(metadata->mCreated.GetSeconds(), 0x5F000000);
    EXPECT_FALSE(metadata->mbIsOwnCreation);
    EXPECT_EQ(metadata->mTags, (std::vector<std::u16string>{u"red", u"big"}));
    object->Release();
    std::vector<uint8_t> model;
    ASSERT_TRUE(mStore.Read(first, model));
    // The model record travels inside the picture and arrives byte for byte.
    EXPECT_EQ(std::string(model.begin(), model.end()), "model record of Crab");
}

TEST_F(ThumbnailLibrary, NamesBecomeFilesInsideTheFolderOnly)
{
    // Separators and control characters become one underscore each. In "../../evil" all six
    // leading characters are replaced, which gives six underscores. In "..." the first two dots
    // are replaced and the single one left stays. An empty name falls back to "Creation".
    const struct
    {
        std::u16string name, safe;
    } cases[] = {
        {u"Crab", u"Crab"},     {u"../../evil", u"______evil"}, {u"a/b\\c", u"a_b_c"},
        {u"x\ny\x7F", u"x_y_"}, {u"", u"Creation"},            {u"...", u"__."},
    };
    for (const auto& item : cases)
        EXPECT_EQ(SafeThumbnailName(item.name), item.safe) << Narrow(item.name);
    cImportExport library;
    ASSERT_TRUE(library.InitWithFolder(Folder("mine"), 1));
    ASSERT_TRUE(SaveCreature(library, u"../../evil", 0x11));
    EXPECT_TRUE(std::filesystem::exists(Narrow(Folder("mine")) + "______evil.png"));
    // Where the raw name would have led: from the "mine" folder, two levels up is the parent of
    // the scratch folder.
    EXPECT_FALSE(std::filesystem::exists(mScratch.Path() + "/../evil.png"));
}

// The index is stored data and can name any path, so a deletion has to check that the file lies in
// the library's folders. Both entries share one key, so a single call meets the allowed and the
// refused case.
TEST_F(ThumbnailLibrary, ForgettingDeletesOnlyFilesInsideTheFolders)
{
    // An index naming a file outside the folders under the key of a creature.
    const std::string outside = mScratch.Path() + "/precious.png";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // library looks at it.
    std::ofstream(outside) << "keep";
    std::filesystem::create_directories(Narrow(Folder("mine")));
    const std::string inside = Narrow(Folder("mine")) + "Crab.png";
    std::ofstream(inside) << "old";
    cLittleBytes index;
    // Laid out as version 3 and two files, then for each file the path length, the path, and the
    // key as type, group, instance.
    index.U32(3).U32(2);
    for (const std::string& path : {outside, inside}) {
        // The length counts characters, not bytes: the loop below writes two bytes for each, the
        // second always zero. This holds for plain ASCII paths.
        index.U32(uint32_t(path.size()));
        for (char c : path)
            index.mData.push_back(uint8_t(c)), index.mData.push_back(0);
        index.U32(kCreature).U32(kCreatureGroup).U32(0x11);
    }
    index.U32(0);
    ASSERT_TRUE(mStore.Write(kThumbnailIndexKey, index.mData));
    cImportExport library;
    ASSERT_TRUE(library.InitWithFolder(Folder("mine"), 1));
    EXPECT_EQ(library.GetFileCount(), 2u);
    // Both entries leave the index, as the count of 0 shows, but only the file inside the folder
    // is deleted.
    EXPECT_TRUE(library.ForgetThumbnails({0x11, kCreature, kCreatureGroup}));
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists(inside));
    EXPECT_EQ(library.GetFileCount(), 0u);
}

// The drops go in through SendFilesDroppedMessage, and the recorder catches the library's answer
// on the same message server. This covers the whole path from the window to the library.
TEST_F(ThumbnailLibrary, DroppedPicturesAreImportedOrAnsweredAsHoldingNone)
{
    cImportExport theirs;
    ASSERT_TRUE(theirs.InitWithFolder(Folder("theirs"), 0xAAAA));
    ASSERT_TRUE(SaveCreature(theirs, u"Crab", 0x11));
    theirs.Shutdown();
    ASSERT_TRUE(mStore.Delete(kThumbnailIndexKey)); // that player's index stays on their machine
    const std::string plain = mScratch.Path() + "/plain.png";
    PlainPng(plain);

    cImportExport mine;
    ASSERT_TRUE(mine.InitWithFolder(Folder("mine"), 0xBBBB));
    // The drop counts as handled although it holds no creation; the answer is the separate message
    // checked below.
    ASSERT_TRUE(SendFilesDroppedMessage({ConvertToString16(plain.c_str())}));
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(mRecorder.mIds.empty());
    EXPECT_EQ(mRecorder.mIds.back(), kMsgNoThumbnailDropped);

    // One good file is enough for the dropped message. The plain picture is left out, so one key
    // arrives for two files.
    ASSERT_TRUE(SendFilesDroppedMessage({Folder("theirs") + u"Crab.png", ConvertToString16(plain.c_str())}));
    EXPECT_EQ(mRecorder.mIds.back(), kMsgThumbnailsDropped);
    ASSERT_EQ(mRecorder.mKeys.size(), 1u);
    EXPECT_EQ(mRecorder.mNew, std::vector<bool>{true});
    // The picture joined the creature folder under the creation's name.
    Zo::ResourceKey key;
    ASSERT_TRUE(mine.FindPath(Folder("mine") + u"Crab.png", key));
    EXPECT_EQ(key, mRecorder.mKeys[0]);
}

// The folder holds 501 files, one more than a single scan takes, and none of them holds a
// creation.
TEST_F(ThumbnailLibrary, AScanImportsAtMost500AndNeverRetriesAFailedFile)
{
    std::filesystem::create_directories(Narrow(Folder("mine")));
    // Encoded once and copied 500 times, which is cheaper than encoding every picture. The copies
    // run from plain001 to plain500 and so never meet plain000.
    const std::string first = Narrow(Folder("mine")) + "plain000.png";
    PlainPng(first);
    for (int i = 1; i <= 500; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "plain%03d.png", i);
        std::filesystem::copy_file(first, Narrow(Folder("mine")) + name);
    }
    cImportExport library;
    ASSERT_TRUE(library.InitWithFolder(Folder("mine"), 1));
    // Init has already scanned once. Files that hold no creation count against the bound and are
    // recorded too.
    EXPECT_EQ(library.GetFileCount(), 500u);
    Zo::ResourceKey key;
    ASSERT_TRUE(library.FindPath(Folder("mine") + u"plain000.png", key));
    // A failed file is kept under this marker key, which is how a later scan knows to pass over
    // it.
    EXPECT_EQ(key, kNoThumbnailKey);
    // True because there was still a new file to look at, even though its import fails as well.
    // The next scan finds nothing new and returns false.
    EXPECT_TRUE(library.ScanFolders()); // the 501st
    EXPECT_EQ(library.GetFileCount(), 501u);
    EXPECT_FALSE(library.ScanFolders()); // failed files are not tried again
}

TEST_F(ThumbnailLibrary, AnIndexAboveVersion3IsRefused)
{
    cLittleBytes index;
    // Apart from the version the index is empty and well formed, so the version alone can be the
    // reason for the refusal.
    index.U32(4).U32(0).U32(0);
    ASSERT_TRUE(mStore.Write(kThumbnailIndexKey, index.mData));
    cImportExport library;
    // The result is left unchecked on purpose: the test is about LoadIndex, called directly below.
    library.InitWithFolder(Folder("mine"), 1);
    EXPECT_FALSE(library.LoadIndex());
}

TEST_F(ThumbnailLibrary, ARefreshWritesTheCreationsNewIdIntoItsFileAndRecordKeepingItsModel)
{
    cImportExport library;
    ASSERT_TRUE(library.InitWithFolder(Folder("mine"), 1));
    // The saved creation's metadata record, as the editor's save leaves it: it names the
    // creation's model record (another type than the creature the picture names).
    auto* m = new cAssetMetadata;
    m->AddRef();
    // The picture is saved while the metadata still names the creature type. Changing the key
    // afterwards makes the picture and the metadata record disagree about the type.
    m->mModelKey = {0x11, kCreature, kCreatureGroup};
    m->SetResourceKey({0x11, kAssetMetadataType, kCreatureGroup});
    m->mName = u"Crab";
    cImagePayload picture = Picture();
    const std::string record = "model record of Crab";
    ASSERT_TRUE(library.SaveNewThumbnail(*m, std::vector<uint8_t>(record.begin(), record.end()), picture, false));
    m->mModelKey = {0x11, 0x1A99B06Bu, kCreatureGroup};
    m->mAssetId = 4242;
    const Zo::ResourceKey metadataKey = m->GetResourceKey();
    // Stores the changed metadata straight through the resource manager, so the picture file does
    // not know the new asset id until the refresh.
    ASSERT_TRUE(mStore.Resources().SaveResource(m, nullptr, GetAppDatabase(kServerContentDatabase), nullptr, &metadataKey));
    m->Release();

    EXPECT_FALSE(library.RefreshThumbnails({0x12, kCreature, kCreatureGroup})); // nothing recorded
    // The key has the other type, yet the picture saved under the creature type is found, so
    // instance and group must be enough for the match.
    ASSERT_TRUE(library.RefreshThumbnails({0x11, 0x1A99B06Bu, kCreatureGroup}));

    std::ifstream in(Narrow(Folder("mine")) + "Crab.png", std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> stored;
    ASSERT_TRUE(mStore.Read({0x11, kPngRecordType, kCreatureGroup}, stored));
    // The refresh has to update the file and the database copy together; they must stay identical.
    EXPECT_EQ(stored, file);
    auto* image = new Zo::IO::MemoryStream(file.data(), uint32_t(file.size()), true, false);
    image->AddRef();
    cImagePayload payload;
    cCreationReader reader;
    cCreationHeader header;
    ASSERT_TRUE(reader.Open(payload, image));
    // The header has to be read first, because that leaves the stream at the start of the model
    // record, which the read below then takes.
    ASSERT_TRUE(ReadCreationHeader(header, reader.Stream()));
    EXPECT_EQ(header.mAssetId, 4242u);
    EXPECT_EQ(header.mModelType, kCreature); // still the creature the picture names
    EXPECT_EQ(header.mModelInstance, 0x11u);
    char rest[64] = {};
    // The buffer is larger than the 20 characters of the record, so stray bytes after it would
    // show up in the comparison.
    const uint32_t got = reader.Stream()->Read(rest, sizeof(rest));
    EXPECT_EQ(std::string(rest, got), record);
    image->Release();
}

namespace {

// The bytes of a file.
std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// Loading builds the model in memory under an instance the caller picks. Type and group come from
// the picture, and the database stays untouched.
TEST_F(ThumbnailLibrary, APictureGivesItsModelWithoutStoringAnything)
{
    cImportExport library;
    ASSERT_TRUE(library.InitWithFolder(Folder("mine"), 1));
    ASSERT_TRUE(SaveCreature(library, u"Crab", 0x11));
    std::vector<uint8_t> file = FileBytes(Narrow(Folder("mine")) + "Crab.png");
    auto* image = new Zo::IO::MemoryStream(file.data(), uint32_t(file.size()), true, false);
    image->AddRef();
    cImagePayload payload;
    cCreationHeader header;
    IResourceObject* model = nullptr;
    std::vector<uint8_t> record;
    // 0x77 replaces the instance 0x11 held in the picture, as the model's key shows below.
    ASSERT_TRUE(LoadCreationFromThumbnail(image, 0x77, &model, header, payload, &record));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetResourceKey(), (Zo::ResourceKey{0x77, kCreature, kCreatureGroup}));
    EXPECT_EQ(std::string(record.begin(), record.end()), "model record of Crab");
    EXPECT_EQ(header.mName, u"Crab");
    model->Release();
    image->Release();
    EXPECT_FALSE(mStore.Exists({0x77, kCreature, kCreatureGroup}));

    cImagePayload plain = Picture();
    auto* png = new Zo::IO::MemoryStream();
    png->AddRef();
    png->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    ASSERT_TRUE(plain.SaveImage(png, 0));
    // Encoding leaves the position behind the written data, so the stream is rewound for the
    // loader to start at the beginning.
    png->SetPosition(0);
    EXPECT_FALSE(LoadCreationFromThumbnail(png, 0x78, &model, header, payload));
    // The variable still held the model released above. A failed load must clear it, or the caller
    // would be left with a stale pointer.
    EXPECT_EQ(model, nullptr);
    png->Release();
}

// The card is stored whole as the PNG record and its model record is stored on its own, both under
// the key the caller asked for and not the one in the picture.
TEST_F(ThumbnailLibrary, ACreatureCardIsStoredUnderTheCallersKeyWithItsIdAndVersion)
{
    cImportExport library;
    ASSERT_TRUE(library.InitWithFolder(Folder("mine"), 1));
    ASSERT_TRUE(SaveCreature(library, u"Crab", 0x11));
    cLocalAssetCatalog catalog;
    ASSERT_TRUE(catalog.Init());
    std::vector<uint64_t> refreshed;
    cCatalogAccess access(catalog, [&](uint64_t id) { refreshed.push_back(id); });

    const cSeedvaultKey key = access.NewCreatureKey();
    EXPECT_EQ(key.mType, kCreature);
    // Differs from kCreatureGroup, the group in the picture, so the checks below can tell which of
    // the two keys was used.
    EXPECT_EQ(key.mGroup, ResourceKeyGenerator::kDefaultGroup);
    std::vector<uint8_t> file = FileBytes(Narrow(Folder("mine")) + "Crab.png");
    auto* card = new Zo::IO::MemoryStream(file.data(), uint32_t(file.size()), true, false);
    card->AddRef();
    // Saving the creature may already have made models, so the count starts again just before the
    // call under test.
    mModelFactory.mMade = 0;
    ASSERT_TRUE(access.StoreCreatureCard(key, 8800, 3, *card));
    card->Release();
    EXPECT_EQ(mModelFactory.mMade, 1) << "the model is made once, when its stored record is read back";
    const Zo::ResourceKey stored{key.mInstance, key.mType, key.mGroup};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(mStore.Read(stored, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "model record of Crab");
    ASSERT_TRUE(mStore.Read({key.mInstance, kPngRecordType, key.mGroup}, bytes));
    EXPECT_EQ(bytes, file);
    int32_t version = 0;
    ASSERT_TRUE(access.GetStoredVersion(key, version));
    EXPECT_EQ(version, 3);
    ISeedvaultAssetMetadata* metadata = access.OpenAssetMetadata(key);
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(metadata->GetAssetId(), 8800u);
    metadata->SetVersion(4);
    metadata->Save();
    metadata->Release();
    // The save may still be running in the background. Waiting first and then emptying the caches
    // forces the next read to come from the stored record instead of the object in memory.
    ASSERT_TRUE(Resource::WaitForSaves());
    mStore.Resources().FlushCaches(nullptr, nullptr);
    ASSERT_TRUE(access.GetStoredVersion(key, version));
    EXPECT_EQ(version, 4); // read back from the record

    // A picture without a creation, or with another kind, stores nothing.
    const cSeedvaultKey other = access.NewCreatureKey();
    cImagePayload plain = Picture();
    auto* png = new Zo::IO::MemoryStream();
    png->AddRef();
    png->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    ASSERT_TRUE(plain.SaveImage(png, 0));
    png->SetPosition(0);
    EXPECT_FALSE(access.StoreCreatureCard(other, 8801, 1, *png));
    png->Release();
    // A new stream over the same bytes, since the first one was released after use.
    card = new Zo::IO::MemoryStream(file.data(), uint32_t(file.size()), true, false);
    card->AddRef();
    // The card is good, but the key asks for another type than the creature it holds, so it must
    // be refused.
    EXPECT_FALSE(access.StoreCreatureCard({other.mInstance, 0x3D97A8E4u, other.mGroup}, 8802, 1, *card));
    card->Release();
    EXPECT_FALSE(mStore.Exists({other.mInstance, kCreature, other.mGroup}));
    EXPECT_FALSE(access.GetStoredVersion(other, version));
}

TEST_F(ThumbnailLibrary, TheCatalogAnswersTheWebApiAndTheGameClient)
{
    cLocalAssetCatalog catalog;
    ASSERT_TRUE(catalog.Init());
    std::vector<uint64_t> refreshed;
    cCatalogAccess access(catalog, [&](uint64_t id) { refreshed.push_back(id); });
    // Two keys of the same type and group that differ by instance, so a mix-up shows in the
    // instance alone.
    const Zo::ResourceKey first{0x21, kCreature, kCreatureGroup};
    const Zo::ResourceKey second{0x22, kCreature, kCreatureGroup};
    access.AddMapping(500, {first.mInstance, first.mType, first.mGroup});
    access.Store(500, second); // the id moves to another key; the first key is forgotten
    Zo::ResourceKey found;
    ASSERT_TRUE(access.Lookup(500, &found));
    EXPECT_EQ(found, second);
    EXPECT_FALSE(catalog.FindAssetId(first, nullptr));
    // The type works as a filter on the mapping: the creature type matches, 0 accepts whatever
    // type is stored, and another type hides the entry.
    EXPECT_TRUE(access.LookupByKey(500, kCreature, nullptr));
    EXPECT_TRUE(access.LookupByKey(500, 0, nullptr));
    EXPECT_FALSE(access.LookupByKey(500, 0x3D97A8E4u, nullptr));
    cSeedvaultKey key;
    ASSERT_TRUE(access.FindKey(500, key));
    EXPECT_EQ(key.mInstance, 0x22u);
    // Removing by key takes the id's mapping with it, so the lookup by id fails as well.
    access.RemoveKey(key);
    EXPECT_FALSE(access.Lookup(500, nullptr));

    // Pending while a call runs, or while the catalog marks the asset's downloads.
    EXPECT_FALSE(access.IsPending(600));
    access.SetPending(600, true);
    EXPECT_TRUE(access.IsPending(600));
    access.SetPending(600, false);
    EXPECT_FALSE(access.IsPending(600));
    // 601 was never set pending through access; the mark in the catalog is enough by itself.
    catalog.SetMark(601, true);
    EXPECT_TRUE(access.IsPending(601));

    // Both calls end in the callback given to the constructor, each passing its id once and in
    // call order.
    access.Refresh(700);
    access.RefreshAsset(701);
    EXPECT_EQ(refreshed, (std::vector<uint64_t>{700, 701}));
}
