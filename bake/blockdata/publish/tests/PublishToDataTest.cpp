// Publishing records into the data folder: the kind folders, the name cut of the "bem" copy,
// the copy over a read-only file, and the source-control client's argument vectors (recorded
// through the program seam).
#include "bake/blockdata/publish/PublishToData.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "app/kernel/AppSettings.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/PackageTestSupport.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace BlockData::Publish;
namespace fs = std::filesystem;

std::vector<std::vector<std::string>> gRuns;
bool Record(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> run{program};
    run.insert(run.end(), arguments.begin(), arguments.end());
    gRuns.push_back(run);
    return true;
}

class PublishToDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gRuns.clear();
        SetRunProgram(&Record);
        mScratch.WriteFile("cache/0x40626200!0x00001234.bem", std::string("\x01\x02\x00\x03", 4));
        mScratch.WriteFile("cache/0x40622900!0x00001234.tex", "texture");
    }
    void TearDown() override { SetRunProgram(nullptr); }
    std::vector<sRecordFile> Files() const
    {
        return {{mScratch / "cache/0x40626200!0x00001234.bem", "Beast_0x40626200!0x00001234.bem"},
                {mScratch / "cache/0x40622900!0x00001234.tex", "Beast_0x40622900!0x00001234.tex"}};
    }
    Zo::Test::ScratchDirectory mScratch;
};

TEST_F(PublishToDataTest, ACreaturesRecordsLandInPreBakedCreature)
{
    const std::string data = mScratch / "data/";
    EXPECT_EQ(CopyRecordsToData(Files(), data, "PreBaked", KindFolderName('b'), false), 2);
    EXPECT_EQ(mScratch.ReadFile("data/PreBaked/Creature/Beast_0x40626200!0x00001234.bem"),
              std::string("\x01\x02\x00\x03", 4));
    EXPECT_EQ(mScratch.ReadFile("data/PreBaked/Creature/Beast_0x40622900!0x00001234.tex"), "texture");
    EXPECT_TRUE(gRuns.empty());
}

TEST_F(PublishToDataTest, KindFoldersAndKindGPublishesNothing)
{
    const struct
    {
        uint32_t mLetter;
        const char* mpFolder;
    } kinds[] = {{'a', "Cell"}, {'b', "Creature"}, {'c', "Building"}, {'d', "Vehicle"},
                 {'e', "UFO"},  {'f', "Flora"},    {'k', "Palette"}};
    for (const auto& kind : kinds)
        EXPECT_STREQ(KindFolderName(kind.mLetter), kind.mpFolder);
    EXPECT_EQ(KindFolderName('g'), nullptr);
    const std::string data = mScratch / "data/";
    EXPECT_EQ(CopyRecordsToData(Files(), data, "PreBaked", KindFolderName('g'), true), 0);
    EXPECT_FALSE(fs::exists(mScratch / "data/PreBaked"));
    EXPECT_TRUE(gRuns.empty());
    EXPECT_TRUE(IsModelFileType(0x2B978C46u));
    EXPECT_FALSE(IsModelFileType(0x1A99B06Bu)); // the "bem" copy is published
}

TEST_F(PublishToDataTest, NamesAreCutAtTheLastMarkAndTheCanonicalNameAddsTheKeyText)
{
    const struct
    {
        const char16_t* mpName;
        const char16_t* mpCut;
    } cases[] = {{u"Beast_@a_@b.crt", u"Beast_@a"}, {u"Beast_0x1_0x2.crt", u"Beast_0x1"},
                 {u"Beast.v2.crt", u"Beast.v2"},     {u"Beast", u"Beast"},
                 {u"A_@x_0x9.crt", u"A"}};
    for (const auto& c : cases)
        EXPECT_EQ(CutRecordName(c.mpName), c.mpCut);
    EXPECT_EQ(CanonicalRecordName(u"Beast", {0x1234u, 0x1A99B06Bu, 0x40626200u}, u"bem"),
              u"Beast_0x40626200!0x00001234.bem");
    EXPECT_EQ(CanonicalRecordName(u"Beast", {0xABu, 0x1A99B06Bu, 0x4062620Au}, u""),
              u"Beast_0x4062620a!0x000000ab.0x1a99b06b");
}

TEST_F(PublishToDataTest, TheClientGetsArgumentVectorsWithTheAtEscapedForTheEditOnly)
{
    const std::string data = mScratch / "da@ta/";
    GetAppSettings().SetOverride(kSourceControlSetting, "recorder");
    ASSERT_EQ(CopyRecordsToData({Files()[0]}, data, "PreBaked", "Creature", true), 1);
    GetAppSettings().SetOverride(kSourceControlSetting, kDefaultSourceControlClient);
    const std::string destination = (fs::path(data) / "PreBaked" / "Creature" / "Beast_0x40626200!0x00001234.bem").string();
    std::string escaped = destination;
    escaped.replace(escaped.find('@'), 1, "%40");
    ASSERT_EQ(gRuns.size(), 2u);
    EXPECT_EQ(gRuns[0], (std::vector<std::string>{"recorder", "edit", escaped}));
    EXPECT_EQ(gRuns[1], (std::vector<std::string>{"recorder", "add", "-f", destination}));
    // A name that would leave the kind folder is not copied.
    EXPECT_EQ(CopyRecordsToData({{Files()[0].mSourcePath, "../x.bem"}}, data, "PreBaked", "Creature", false), 0);
}

// The real start of the client: a recording program on the search path, named by the setting,
// writes the arguments it was given (each ended by a NUL, the record by a newline) into a FIFO
// the test reads. The data folder's name holds characters a shell would act on; the client is
// started without one, so each argument arrives whole, and only the edit's "@" is written "%40".
TEST_F(PublishToDataTest, TheClientNamedByTheSettingIsStartedWithItsArgumentVectors)
{
    SetRunProgram(nullptr);
    const std::string bin = mScratch / "bin";
    mScratch.WriteFile("bin/qm-recording-client", "#!/bin/sh\n"
                                                  "dir=$(dirname \"$0\")\n"
                                                  "tmp=$(mktemp \"$dir/part.XXXXXX\") || exit 1\n"
                                                  "printf '%s\\0' \"$@\" > \"$tmp\"\n"
                                                  "printf '\\n' >> \"$tmp\"\n"
                                                  "cat \"$tmp\" > \"$dir/runs.fifo\"\n");
    fs::permissions(fs::path(bin) / "qm-recording-client", fs::perms::owner_all);
    const std::string fifo = bin + "/runs.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader opens first, without blocking; the test's own writer keeps the FIFO from
    // reporting a hang-up between the two clients, so poll() wakes only for their records.
    // Both ends are closed however the test leaves.
    struct Descriptor
    {
        int fd;
        ~Descriptor()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };
    const Descriptor reader{::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    ASSERT_GE(reader.fd, 0);
    const Descriptor keeper{::open(fifo.c_str(), O_WRONLY | O_CLOEXEC)};
    ASSERT_GE(keeper.fd, 0);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    const std::string data = mScratch / "da@ta $HOME;'x/";
    GetAppSettings().SetOverride(kSourceControlSetting, "qm-recording-client");
    const int32_t copied = CopyRecordsToData({Files()[0]}, data, "PreBaked", "Creature", true);
    GetAppSettings().SetOverride(kSourceControlSetting, kDefaultSourceControlClient);
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(copied, 1);

    // The two starts do not wait for their programs: read until both records have arrived,
    // bounded by a poll() timeout.
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::count(bytes.begin(), bytes.end(), '\n') < 2)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{reader.fd, POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&wait, 1, int(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        ASSERT_GT(ready, 0) << "the client's records did not arrive; read so far: " << bytes.size() << " bytes";
        char chunk[512];
        const ssize_t got = ::read(reader.fd, chunk, sizeof chunk);
        if (got > 0)
            bytes.append(chunk, size_t(got));
    }
    std::vector<std::vector<std::string>> runs;
    for (size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
    {
        const std::string record = bytes.substr(start, end - start);
        std::vector<std::string> run;
        for (size_t from = 0, stop; (stop = record.find('\0', from)) != std::string::npos; from = stop + 1)
            run.push_back(record.substr(from, stop - from));
        runs.push_back(run);
    }
    std::sort(runs.begin(), runs.end());
    const std::string destination = mScratch.Path() + "/da@ta $HOME;'x/PreBaked/Creature/Beast_0x40626200!0x00001234.bem";
    const std::string escaped = mScratch.Path() + "/da%40ta $HOME;'x/PreBaked/Creature/Beast_0x40626200!0x00001234.bem";
    EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{{"add", "-f", destination}, {"edit", escaped}}));
    EXPECT_EQ(mScratch.ReadFile("da@ta $HOME;'x/PreBaked/Creature/Beast_0x40626200!0x00001234.bem"),
              std::string("\x01\x02\x00\x03", 4));
}

TEST_F(PublishToDataTest, AReadOnlyDestinationIsReplaced)
{
    const std::string data = mScratch / "data/";
    mScratch.WriteFile("data/PreBaked/Creature/Beast_0x40626200!0x00001234.bem", "old");
    const fs::path old = mScratch / "data/PreBaked/Creature/Beast_0x40626200!0x00001234.bem";
    fs::permissions(old, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(CopyRecordsToData({Files()[0]}, data, "PreBaked", "Creature", false), 1);
    EXPECT_EQ(mScratch.ReadFile("data/PreBaked/Creature/Beast_0x40626200!0x00001234.bem"),
              std::string("\x01\x02\x00\x03", 4));
}

// A package's record has no file of its own: it is written into the kind folder under the
// resource manager's name of its key; a folder database's record is its file, copied under its
// name; model files stay behind. The client sees each destination, the edit's "@" escaped.
TEST_F(PublishToDataTest, PackageRecordsAreWrittenUnderTheirKeyNamesAndFolderRecordsCopiedAsFiles)
{
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    ResourceManager* previous = ResourceManager::Set(&resources);
    const Zo::Test::tOnScopeEnd restoreResources{[&] { ResourceManager::Set(previous); }};
    const Zo::ResourceKey bem{0x1234u, 0x1A99B06Bu, 0x40626200u};
    const Zo::ResourceKey model{0x1234u, 0x2B978C46u, 0x40626200u};
    const Zo::ResourceKey texture{0x1234u, 0x2F4E681Cu, 0x40622900u};
    resources.SetKeyName(bem, u"Beast_0x40626200!0x00001234.bem");
    DatabasePackedFile* package = PackageTest::OpenPackage(ConvertToString16FromString8(mScratch / "cache.package"), 3);
    ASSERT_NE(package, nullptr);
    ASSERT_TRUE(PackageTest::WriteRecord(package, bem, std::string("\x05\x06\x00\x07", 4)));
    ASSERT_TRUE(PackageTest::WriteRecord(package, model, "model"));
    mScratch.WriteFile("folder/0x40622900!0x00001234.tex", "texture");
    auto* folder = new DatabaseDirectoryFiles(ConvertToString16FromString8(mScratch / "folder/").c_str());
    ASSERT_TRUE(folder->SetTypeName(u"tex", texture.mType));
    ASSERT_TRUE(folder->Init() && folder->Open(1, 3, false));

    const std::string data = mScratch / "da@ta/";
    GetAppSettings().SetOverride(kSourceControlSetting, "recorder");
    // Twice: the second time over the first one's files, made read-only as a check-in leaves them.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        gRuns.clear();
        EXPECT_EQ(PublishRecords({bem, model, texture}, {package, folder}, data, "PreBaked", "Creature", true), 2);
        const std::string copies = (fs::path(data) / "PreBaked" / "Creature").string() + "/";
        EXPECT_EQ(mScratch.ReadFile("da@ta/PreBaked/Creature/Beast_0x40626200!0x00001234.bem"),
                  std::string("\x05\x06\x00\x07", 4));
        EXPECT_EQ(mScratch.ReadFile("da@ta/PreBaked/Creature/0x40622900!0x00001234.tex"), "texture");
        EXPECT_FALSE(fs::exists(copies + "0x40626200!0x00001234.crt"));
        const std::string texturePath = copies + "0x40622900!0x00001234.tex";
        const std::string bemPath = copies + "Beast_0x40626200!0x00001234.bem";
        std::vector<std::vector<std::string>> runs = {{"recorder", "edit", EscapeForCheckout(texturePath)},
                                                      {"recorder", "add", "-f", texturePath}};
        if (pass == 1)
            runs.push_back({"recorder", "edit", EscapeForCheckout(bemPath)});
        runs.push_back({"recorder", "add", "-f", bemPath});
        EXPECT_EQ(gRuns, runs);
        for (const char* name : {"Beast_0x40626200!0x00001234.bem", "0x40622900!0x00001234.tex"})
            fs::permissions(copies + name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    GetAppSettings().SetOverride(kSourceControlSetting, kDefaultSourceControlClient);
    folder->Close();
    folder->Release();
    package->Close();
    package->Release();
}

} // namespace
