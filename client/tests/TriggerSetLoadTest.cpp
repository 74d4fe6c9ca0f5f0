// Trigger sets loaded from "txt" resources: the sample text, broken texts and records that
// cannot be read whole.
#include "client/tests/support/InputFixture.h"

#include "app/kernel/tests/PropertyTestDatabase.h"
#include "app/resources/DatabaseDirectoryFiles.h"

#include "Core/AxlKernel/input/BindingTable.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "testing/paths/TestPaths.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <iterator>

namespace {

// Loads trigger sets by name through a resource manager that SetUp installs as the current one.
// The texts come from a loose folder for the sample and from an in-memory database for the rest,
// and some records there claim a size they do not have. After each load the tests look at the
// bindings of the set, because a load that fails must leave them untouched.
constexpr uint32_t kMoveForward = 0x10000001;
constexpr uint32_t kJump = 0x10000002;
constexpr uint32_t kSelect = 0x10000003;
constexpr uint32_t kMenu = 0x10000004;

// Builds the key under which LoadTriggerSet looks a name up: the hashed name with the manager's
// own type and group. A record stored under another type or group would not be found.
Zo::ResourceKey TriggerKey(const char16_t* name)
{
    return {Zo::HashKeyName(name), cTriggerSetManager::kTriggerSetType, cTriggerSetManager::kTriggerSetGroup};
}

// A stream that reports a size of its own and serves only its bytes.
class LyingStream final : public Zo::IO::IStream
{
public:
    LyingStream(std::string bytes, uint32_t reportedSize) : mBytes(std::move(bytes)), mReported(reportedSize) {}
    // The counts are fixed because the stream is a member of its record and lives exactly as long;
    // a Release must not delete it.
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
    uint32_t GetType() override { return 0x4C59494Eu; }
    int32_t GetAccessFlags() override { return Zo::IO::kAccessFlagRead; }
    int32_t GetState() override { return 0; }
    bool Close() override { return true; }
    uint32_t GetSize() override { return mReported; }
    bool SetSize(uint32_t) override { return false; }
    int32_t GetPosition(int32_t) override { return int32_t(mPosition); }
    bool SetPosition(int32_t, int32_t) override { return false; }
    uint32_t GetAvailable() override { return uint32_t(mBytes.size() - mPosition); }
    uint32_t Read(void* data, uint32_t size) override
    {
        // Clamped to the bytes that are left, so a caller that asks for the reported size gets a
        // short count and then 0.
        const size_t count = std::min<size_t>(size, mBytes.size() - mPosition);
        std::memcpy(data, mBytes.data() + mPosition, count);
        mPosition += count;
        return uint32_t(count);
    }
    bool Flush() override { return true; }
    bool Write(const void*, uint32_t) override { return false; }

private:
    std::string mBytes;
    uint32_t mReported;
    size_t mPosition = 0;
};

// Holds its stream by value, so the pointer from GetStream is valid only while the record is.
class LyingRecord final : public FakeRecord
{
public:
    LyingRecord(FakeDatabase* database, const Zo::ResourceKey& key, std::string bytes, uint32_t reported)
        : FakeRecord(database, key), mStream(std::move(bytes), reported)
    {
    }
    Zo::IO::IStream* GetStream() override { return &mStream; }

private:
    LyingStream mStream;
};

// The in-memory database, plus records whose streams report another size than they hold.
class TriggerDatabase final : public KernelTest::MemoryDatabase
{
public:
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t access, int32_t disposition,
                    bool allowLoad, RecordInfo* info) override
    {
        const auto lying = mLying.find(key);
        if (lying == mLying.end())
            return MemoryDatabase::OpenRecord(key, record, access, disposition, allowLoad, info);
        // A caller may pass no record pointer just to ask whether the key exists; the answer is
        // true either way.
        if (record)
            *record = new LyingRecord(this, key, lying->second.first, lying->second.second);
        return true;
    }
    bool CloseRecord(IDatabaseRecord*) override { return true; }
    // Maps a key to the real bytes and the size that the stream will claim.
    std::map<Zo::ResourceKey, std::pair<std::string, uint32_t>, ResourceKeyLess> mLying;
};

class TriggerSetLoading : public InputFixture
{
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        ASSERT_TRUE(mResources.Initialize());
        ASSERT_TRUE(mResources.RegisterDatabase(true, &mDatabase, 0));
        // The current manager is global. The previous one is kept so that TearDown can put it
        // back.
        mPrevious = ResourceManager::Set(&mResources);
        mSet = mTriggers->CreateTriggerSet();
    }
    void TearDown() override
    {
        // The global is restored first, so that it does not point at a manager that is shutting
        // down. The database is then unregistered before the shutdown.
        ResourceManager::Set(mPrevious);
        mResources.RegisterDatabase(false, &mDatabase, 0);
        mResources.Shutdown();
        InputFixture::TearDown();
    }
    size_t BindingCount() { return mTriggers->FindTriggerSet(mSet)->GetBindings().size(); }

    ResourceManager mResources;
    TriggerDatabase mDatabase;
    ResourceManager* mPrevious = nullptr;
    uint32_t mSet = 0;
};

TEST_F(TriggerSetLoading, SampleSetBindsKeysButtonsAndControllerOfTheWindowsSection)
{
    // The sample as the data folder holds it: a loose file whose name gives group and instance,
    // its extension the "txt" type.
    const std::string folder = QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Config";
    auto* loose = new DatabaseDirectoryFiles(std::u16string(folder.begin(), folder.end()).c_str());
    ASSERT_TRUE(loose->Init());
    ASSERT_TRUE(loose->Open(1, 6, false));
    ASSERT_TRUE(mResources.RegisterDatabase(true, loose, 1));
    // The result is only stored here and asserted after the folder is unregistered and released. A
    // failed ASSERT returns from the test at once and would skip that cleanup.
    const bool loaded = mTriggers->LoadTriggerSet(mSet, "GameTriggers");
    mResources.RegisterDatabase(false, loose, 1);
    loose->Close();
    loose->Release();
    ASSERT_TRUE(loaded);
    Zo::Input::BindingTable& set = *mTriggers->FindTriggerSet(mSet);
    // A set of pairs makes the comparison independent of the order of the bindings. Modifiers are
    // not part of a pair, so the key presses at the end check them instead.
    std::set<std::pair<uint32_t, uint32_t>> bindings;
    for (const Zo::Input::Binding& binding : set.GetBindings())
        bindings.insert({binding.mInputId, uint32_t(binding.mCommand)});
    const std::set<std::pair<uint32_t, uint32_t>> expected = {
        {'W', kMoveForward}, {38, kMoveForward}, {32, kJump}, {1000, kSelect}, {2017, kMenu}, {27, kMenu},
        {112, 0x10000022},
    };
    EXPECT_EQ(bindings, expected) << "the Xenon section is not read";

    // Either key holds the trigger; the control-F1 binding wants control.
    SetKey('W', true);
    mTriggers->OnKeyDown('W', 0);
    SetKey(38, true);
    mTriggers->OnKeyDown(38, 0);
    // W goes up while key 38 is still down, so the trigger they share has to stay held.
    SetKey('W', false);
    mTriggers->OnKeyUp('W', 0);
    EXPECT_TRUE(mTriggers->IsTriggerDown(kMoveForward));
    mTriggers->OnKeyDown(112, 0);
    EXPECT_FALSE(mTriggers->IsTriggerPressed(0x10000022));
    // The same key with modifier 0x02 matches, where modifier 0 just above did not.
    mTriggers->OnKeyDown(112, 0x02);
    EXPECT_TRUE(mTriggers->IsTriggerPressed(0x10000022));
}

TEST_F(TriggerSetLoading, RefusedLoadsLeaveTheSetAsItWas)
{
    // One binding made beforehand, so that an untouched set counts exactly 1, neither 0 nor 2.
    mTriggers->AddBinding(mSet, kJump, 'J');
    mDatabase.Put(TriggerKey(u"broken"), KernelTest::TextBytes("[Windows]\nw = kUndefined\n"));
    // The first line is valid and the second is not. The count staying at 1 shows that a load is
    // all or nothing.
    mDatabase.Put(TriggerKey(u"halfbroken"), KernelTest::TextBytes("[Windows]\nw = 5\nnosuchkey = 6\n"));
    // The text is 16 bytes long but claims 400, so the read comes up short. The next record claims
    // the largest 32-bit size, and "missing" has no record at all.
    mDatabase.mLying[TriggerKey(u"short")] = {"[Windows]\nw = 5\n", 400};
    mDatabase.mLying[TriggerKey(u"endless")] = {"[Windows]\nw = 5\n", 0xFFFFFFFFu};
    for (const char* name : {"broken", "halfbroken", "short", "endless", "missing"})
    {
        EXPECT_FALSE(mTriggers->LoadTriggerSet(mSet, name)) << name;
        EXPECT_EQ(BindingCount(), 1u) << name;
    }
    // Handle mSet + 1 was not given out by this manager.
    EXPECT_FALSE(mTriggers->LoadTriggerSet(mSet + 1, "broken")) << "no such set";
    EXPECT_FALSE(mTriggers->LoadTriggerSet(mSet, nullptr));
}

TEST_F(TriggerSetLoading, EmptyTextLoadsNothingAndSucceeds)
{
    // The record exists but holds no bytes. Unlike a missing record, this counts as success.
    mDatabase.Put(TriggerKey(u"empty"), {});
    EXPECT_TRUE(mTriggers->LoadTriggerSet(mSet, "empty"));
    EXPECT_EQ(BindingCount(), 0u);
}

} // namespace
