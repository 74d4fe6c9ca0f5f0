// Saving over records of every database kind: a save whose write fails leaves the record as
// it was, and one that succeeds replaces it.

#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/LRUCache.h"
#include "app/resources/LRUCacheDatabase.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/PackageTestSupport.h"
#include "app/resources/tests/ResourceTestSupport.h"

#include "app/kernel/ResourceKeyText.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint32_t kType = 0x00B1B104u;
const Zo::ResourceKey kKey{0x20, kType, 0x10};
// Long and repetitive, so that a package stores it compressed.
const std::string kEarlier = "earlier content " + std::string(300, 'e') + " end";

// Writes its bytes into the record, then answers as told.
class WritingFactory : public FakeFactory
{
public:
    WritingFactory(std::string bytes, bool succeeds)
        : FakeFactory({kType}), mBytes(std::move(bytes)), mSucceeds(succeeds)
    {
    }
    bool WriteResource(IResourceObject*, IDatabaseRecord* record, void*, uint32_t) override
    {
        record->GetStream()->Write(mBytes.data(), uint32_t(mBytes.size()));
        return mSucceeds;
    }
    std::string mBytes;
    bool mSucceeds;
};

struct Kind
{
    const char* mName;
    IDatabase* (*mOpen)(const Zo::Test::ScratchDirectory& scratch);
};

IDatabase* OpenPackageFile(const Zo::Test::ScratchDirectory& scratch)
{
    return PackageTest::OpenPackage(scratch.Wide("Save.package"), 3);
}

IDatabase* OpenBigPackageFile(const Zo::Test::ScratchDirectory& scratch)
{
    return PackageTest::OpenPackage(scratch.Wide("Save.bigpackage"), 3, 0xFFFFFFFFu, true);
}

IDatabase* OpenMemoryPackage(const Zo::Test::ScratchDirectory&)
{
    auto* stream = new Zo::IO::MemoryStream();
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    stream->AddRef();
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    package->SetPath(u"Memory.package");
    package->SetStream(stream);
    stream->Release();
    if (!package->Open(3, 6, false))
    {
        package->Release();
        return nullptr;
    }
    return package;
}

IDatabase* OpenFolder(const Zo::Test::ScratchDirectory& scratch)
{
    auto* folder = new DatabaseDirectoryFiles();
    folder->SetPath(scratch.Wide().c_str());
    folder->Init();
    if (!folder->Open(3, 6, false))
    {
        folder->Release();
        return nullptr;
    }
    return folder;
}

IDatabase* OpenCachedPackage(const Zo::Test::ScratchDirectory& scratch)
{
    DatabasePackedFile* package = PackageTest::OpenPackage(scratch.Wide("Cache.package"), 3);
    if (!package)
        return nullptr;
    auto* cache = new LRUCache(package, 0x12345u);
    cache->AddRef();
    auto* wrapper = new LRUCacheDatabase(package, cache);
    wrapper->AddRef();
    cache->Release();
    package->Release();
    if (!wrapper->Close() || !wrapper->Open(3, 6, false))
    {
        wrapper->Release();
        return nullptr;
    }
    return wrapper;
}

const Kind kKinds[] = {
    {"PackageFile", &OpenPackageFile}, {"BigPackageFile", &OpenBigPackageFile}, {"MemoryPackage", &OpenMemoryPackage},
    {"Folder", &OpenFolder},           {"CachedPackage", &OpenCachedPackage},
};

class ResourceManagerSaveTest : public ::testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        mParser = GetKeyTextParser();
        mPrinter = GetKeyTextPrinter();
        SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText);
        ASSERT_TRUE(mManager.Initialize());
        mDatabase = GetParam().mOpen(mScratch);
        ASSERT_NE(mDatabase, nullptr);
        mObject->SetResourceKey(kKey);
    }
    void TearDown() override
    {
        mObject->Release();
        if (mDatabase)
        {
            mDatabase->Close();
            mDatabase->Release();
        }
        mManager.Shutdown();
        SetKeyTextFunctions(mParser, mPrinter);
    }
    bool Save(const std::string& bytes, bool succeeds)
    {
        WritingFactory factory(bytes, succeeds);
        return mManager.SaveResource(mObject, nullptr, mDatabase, &factory);
    }
    // Closes the database (writing it out) and opens it again from what it stored.
    void Reopen()
    {
        ASSERT_TRUE(mDatabase->Close());
        ASSERT_TRUE(mDatabase->Open(3, 6, false));
    }
    bool Exists() { return mDatabase->OpenRecord(kKey, nullptr, 1, 6, false, nullptr); }

    Zo::Test::ScratchDirectory mScratch;
    ResourceManager mManager;
    IDatabase* mDatabase = nullptr;
    FakeResource* mObject = new FakeResource(0);
    KeyTextParser mParser = nullptr;
    KeyTextPrinter mPrinter = nullptr;
};

TEST_P(ResourceManagerSaveTest, FailedOverwriteKeepsTheEarlierContent)
{
    ASSERT_TRUE(PackageTest::WriteRecord(mDatabase, kKey, kEarlier));
    Reopen();
    EXPECT_FALSE(Save("half of a new", false));
    EXPECT_EQ(PackageTest::ReadRecord(mDatabase, kKey), kEarlier);
    Reopen();
    EXPECT_EQ(PackageTest::ReadRecord(mDatabase, kKey), kEarlier);
}

TEST_P(ResourceManagerSaveTest, FailedSaveOfANewKeyLeavesNoRecord)
{
    EXPECT_FALSE(Save("half of a new", false));
    EXPECT_FALSE(Exists());
    Reopen();
    EXPECT_FALSE(Exists());
}

TEST_P(ResourceManagerSaveTest, SuccessfulSaveReplacesTheRecord)
{
    ASSERT_TRUE(PackageTest::WriteRecord(mDatabase, kKey, kEarlier));
    EXPECT_TRUE(Save("the new content", true));
    EXPECT_EQ(PackageTest::ReadRecord(mDatabase, kKey), "the new content");
    Reopen();
    EXPECT_EQ(PackageTest::ReadRecord(mDatabase, kKey), "the new content");
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ResourceManagerSaveTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.mName); });

} // namespace
