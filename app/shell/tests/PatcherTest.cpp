/*
 * Checks the patcher from the choice of patch files to the restart into the new program. The chain
 * tests call PatchChain directly with small lists; the PatcherTest fixture runs a real Patcher
 * over a scratch installation, with the services, free space, texts and process start replaced.
 * Its tests set up the reply and files, call Make, then either step RunJobs and Update by hand to
 * look at one state or let RunUntilSettled drive them to an answer. The last two tests cover the
 * file stream and the localized formats on their own.
 */
#include "app/shell/patch/PatchApply.h"
#include "app/shell/patch/PatchChain.h"
#include "app/shell/patch/PatchInfoFile.h"
#include "app/shell/patch/PatchRestart.h"
#include "app/shell/patch/Patcher.h"
#include "app/kernel/AppLog.h"
#include "app/shell/InstanceLock.h"
#include "app/shell/tests/PatchTestSupport.h"
#include "app/shell/tests/ShellTestSupport.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

// The default sizes matter to the disk space tests, which count 100 + 200 bytes for each file of
// the chain.
cPatchEntry Entry(const char* target, const char* from, const char* to, const char* locale, const char* url,
                  uint64_t archive = 100, uint64_t unpacked = 200)
{
    return cPatchEntry{target, from, to, locale, url, archive, unpacked};
}

// Keeps the order of the chain, so a comparison with the result checks both the choice of files
// and their sequence.
std::vector<std::string> Urls(const std::vector<PatchRecord>& chain)
{
    std::vector<std::string> urls;
    for (const PatchRecord& record : chain)
        urls.push_back(record.mEntry.mFileUrl);
    return urls;
}

// binary 5.2.0.44 → 5.3.0.0, data and media steps 5.2.0.44 → 5.2.1.0 → 5.3.0.0.
std::vector<cPatchEntry> TwoStepReply()
{
    return {
        Entry("media_data", "5.2.1.0", "5.3.0.0", "all", "http://h/p/media_2.gz"),
        Entry("binary", "5.2.0.44", "5.3.0.0", "all", "http://h/p/quillmoor.gz"),
        Entry("data_delta", "5.2.1.0", "5.3.0.0", "en", "http://h/p/data_2.gz"),
        Entry("media_data", "5.2.0.44", "5.2.1.0", "all", "http://h/p/media_1.gz"),
        Entry("data_delta", "5.2.0.44", "5.2.1.0", "en", "http://h/p/data_1.gz"),
        Entry("data_delta", "5.2.0.44", "5.2.1.0", "fr-fr", "http://h/p/data_fr.gz"),
    };
}

TEST(PatchChainTest, KeepsTheEntriesOfTheLanguage)
{
    // For en-us the entries marked "all" and "en" stay. "EN" is dropped: unlike the target names,
    // locales are compared with regard to case.
    const auto kept = PatchChain::FilterByLocale({Entry("binary", "a", "b", "all", "1"), Entry("binary", "a", "b", "en", "2"),
                                                  Entry("binary", "a", "b", "fr-fr", "3"),
                                                  Entry("binary", "a", "b", "EN", "4")},
                                                 "en-us");
    EXPECT_EQ(Urls(kept), (std::vector<std::string>{"1", "2"}));
}

TEST(PatchChainTest, BuildsTheChainFromTheRunningBuild)
{
    std::vector<PatchRecord> chain;
    std::string line;
    ASSERT_EQ(PatchChain::Build(TwoStepReply(), "en-us", "5.2.0.44", chain, line), 0) << line;
    EXPECT_EQ(Urls(chain), (std::vector<std::string>{"http://h/p/quillmoor.gz", "http://h/p/data_1.gz", "http://h/p/data_2.gz",
                                                     "http://h/p/media_1.gz", "http://h/p/media_2.gz"}));
}

TEST(PatchChainTest, ChecksAndFailures)
{
    struct Case
    {
        const char* mName;
        std::vector<cPatchEntry> mEntries;
        int32_t mCode;
        const char* mLine;
    };
    // Entries are counted after the locale filter: the first list has three, but its "de" entry
    // drops out and 2 are left. In the lines of codes 11 to 14 the quoted address is the first
    // kept entry when the binary is lacking, the second for a second binary or lacking data, and
    // the last for lacking media.
    const std::vector<Case> cases{
        {"two kept", {Entry("binary", "5.2.0.44", "5.3", "all", "b"), Entry("data_delta", "5.2.0.44", "5.3", "en", "d"),
                      Entry("media_data", "5.2.0.44", "5.3", "de", "m")},
         10, "Error: patch is incomplete, there should be at least three patch files and there is only 2."},
        {"no binary", {Entry("data_delta", "5.2.0.44", "5.3", "all", "d"), Entry("data_delta", "5.3", "5.4", "all", "d2"),
                       Entry("media_data", "5.2.0.44", "5.3", "all", "m")},
         11, "Error: binary patch file missing, \"d\"."},
        {"two binaries", {Entry("binary", "5.2.0.44", "5.3", "all", "b"), Entry("BINARY", "5.2.0.44", "5.3", "all", "b2"),
                          Entry("media_data", "5.2.0.44", "5.3", "all", "m")},
         12, "Error: more then one binary patch file found, \"b2\"."},
        {"no data", {Entry("binary", "5.2.0.44", "5.3", "all", "b"), Entry("media_data", "5.2.0.44", "5.3", "all", "m"),
                     Entry("media_data", "5.3", "5.4", "all", "m2")},
         13, "Error: data delta patch missing, \"m\"."},
        {"no media", {Entry("binary", "5.2.0.44", "5.3", "all", "b"), Entry("data_delta", "5.2.0.44", "5.3", "all", "d"),
                      Entry("data_delta", "5.3", "5.4", "all", "d2")},
         14, "Error: media delta patch missing, \"d2\"."},
        {"no step", {Entry("binary", "5.2.0.44", "5.3", "all", "b"), Entry("data_delta", "5.1", "5.3", "all", "d"),
                     Entry("media_data", "5.1", "5.3", "all", "m")},
         15, "Error: could not find a patch from version 5.2.0.44."},
        {"loop", {Entry("binary", "5.2.0.44", "6.0", "all", "b"), Entry("data_delta", "5.2.0.44", "5.2.1", "all", "d"),
                  Entry("data_delta", "5.2.1", "5.2.0.44", "all", "d2"), Entry("media_data", "5.2.0.44", "5.2.1", "all", "m")},
         16, "Error: patch chain loops at version 5.2.0.44."},
        {"media missing for one step",
         {Entry("binary", "5.2.0.44", "5.3.0.0", "all", "b"), Entry("data_delta", "5.2.0.44", "5.2.1.0", "all", "d1"),
          Entry("data_delta", "5.2.1.0", "5.3.0.0", "all", "d2"), Entry("media_data", "5.2.0.44", "5.2.1.0", "all", "m1")},
         17, "Error: data patches are not in sync with media patches."},
    };
    for (const Case& test : cases) {
        std::vector<PatchRecord> chain;
        std::string line;
        EXPECT_EQ(PatchChain::Build(test.mEntries, "en-us", "5.2.0.44", chain, line), test.mCode) << test.mName;
        EXPECT_EQ(line, test.mLine) << test.mName;
        // A failed Build must leave nothing in the chain, so that a caller cannot start on part of
        // a list.
        EXPECT_TRUE(chain.empty()) << test.mName;
    }
}

TEST(PatchChainTest, TakesTheGreatestStepAndIgnoresCase)
{
    std::vector<PatchRecord> chain;
    std::string line;
    ASSERT_EQ(PatchChain::Build({Entry("BINARY", "5.2.0.44", "5.3.0.2", "all", "b"),
                                 Entry("DATA_DELTA", "5.2.0.44", "5.3.0.1", "all", "d1"),
                                 Entry("data_delta", "5.2.0.44", "5.3.0.2", "all", "d2"),
                                 Entry("Media_Data", "5.2.0.44", "5.3.0.2", "all", "m2"),
                                 Entry("media_data", "5.2.0.44", "5.3.0.1", "all", "m1")},
                                "en-us", "5.2.0.44", chain, line),
              0)
        << line;
    EXPECT_EQ(Urls(chain), (std::vector<std::string>{"b", "d2", "m2"}));
}

// Writes text as a gzip file.
void WriteGzip(const fs::path& path, const std::string& text)
{
    gzFile file = gzopen(path.c_str(), "wb");
    // ASSERT macros need a void function and return from this one only: the calling test is marked
    // as failed but goes on.
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(gzwrite(file, text.data(), unsigned(text.size())), int(text.size()));
    gzclose(file);
}

std::string ReadText(const fs::path& path)
{
    // Binary mode keeps archives and CR LF line ends byte for byte. A file that cannot be opened
    // reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::u16string TestText(uint32_t id)
{
    switch (id) {
    case PatcherTexts::kDownloading: return u"DL %llu/%llu KiB %d/%d";
    case PatcherTexts::kDecompressing: return u"UNPACK %ls %d/%d";
    case PatcherTexts::kDecompressionFailed: return u"UNPACK FAILED %ls";
    case PatcherTexts::kErrorCodeSuffix: return u" [E%d]";
    default: break;
    }
    // An id without a format above becomes its own number, 0x1F for instance T0000001F, so a
    // comparison tells two ids apart. The formats above have to fit the arguments of their ids, or
    // PatcherTexts would use its built-in text instead.
    char text[16];
    std::snprintf(text, sizeof(text), "T%08X", id);
    return ConvertToString16(text);
}

std::u16string T(uint32_t id)
{
    return TestText(id);
}

// A patcher over a scratch installation, the scripted services and a message server.
class PatcherTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        AppLogCapture(true);
        mServer.Init();
        mInstall = mScratch.Path() / "game";
        fs::create_directories(mInstall / "Patches");
        fs::create_directories(mInstall / "Data");
        fs::create_directories(mScratch.Path() / "appdata");
        std::ofstream(mInstall / "quillmoor") << "old program";
        std::ofstream(mInstall / "Data" / "d.txt") << "old data";
        mFake.mReply.mValid = true;
        mFake.mReply.mPatches = TwoStepReply();
        // No process is started: the arguments are recorded and the answer is the test's own, 4242
        // for success or -1 for failure. The lambda holds this fixture, so TearDown has to remove
        // it.
        PatchRestart::SetSpawnFunction([this](const std::vector<std::string>& arguments) {
            mSpawned = arguments;
            return mSpawnResult;
        });
    }

    void TearDown() override
    {
        // The patcher goes first, while the hooks, services and server it was given are still in
        // place. The two PatchRestart settings are static and would otherwise outlive this fixture
        // and the lock of a test body.
        mPatcher.reset();
        PatchRestart::SetSpawnFunction(nullptr);
        PatchRestart::SetInstanceLock(nullptr);
        AppLogCapture(false);
    }

    // The archives of TwoStepReply: a binary patch with the new program, data and media steps.
    void StageArchives()
    {
        const fs::path fixtures = mScratch.Path() / "fixtures";
        fs::create_directories(fixtures);
        const std::pair<const char*, std::string> files[] = {
            {"quillmoor", "new program"}, {"data_1", "data one"}, {"data_2", "data two"},
            {"media_1", "media one"}, {"media_2", "media two"}};
        for (const auto& [name, text] : files) {
            WriteGzip(fixtures / (std::string(name) + ".gz"), text);
            mFake.mFiles[std::string("http://h/p/") + name + ".gz"] = ReadText(fixtures / (std::string(name) + ".gz"));
        }
        // The declared sizes have to be those of the served bytes, since progress is measured
        // against them. The French entry has no fixture and gets 0, which does no harm because the
        // locale filter drops it.
        for (cPatchEntry& entry : mFake.mReply.mPatches)
            entry.mArchiveSize = mFake.mFiles[entry.mFileUrl].size();
    }

    Patcher& Make()
    {
        Patcher::Setup setup;
        setup.mClient = &mFake;
        setup.mWeb = &mFake;
        setup.mServer = &mServer;
        setup.mPatchesFolder = ConvertToString16FromString8((mInstall / "Patches").string() + "/");
        setup.mAppDataFolder = ConvertToString16FromString8((mScratch.Path() / "appdata").string() + "/");
        setup.mDataFolder = ConvertToString16FromString8((mInstall / "Data").string() + "/");
        setup.mLocale = "en-us";
        setup.mArguments = {"-prop:x"};
        setup.mExecutable = (mInstall / "quillmoor").string();
        // Read when the patcher asks, not copied here, so a test may still change mFree after
        // Make.
        setup.mFreeSpace = [this](const std::string&) { return mFree; };
        setup.mTexts = &TestText;
        setup.mLogToFile = false;
        // A second call in one test replaces the patcher but keeps the files in the scratch
        // installation and the jobs still queued. Init queues the bootstrap request, which then
        // waits for RunJobs.
        mPatcher = std::make_unique<Patcher>(setup);
        EXPECT_TRUE(mPatcher->Init());
        return *mPatcher;
    }

    // Runs jobs, messages and updates until the patcher answers other than "working".
    int32_t RunUntilSettled(int passes = 2000)
    {
        int32_t answer = Patcher::kAnswerWorking;
        for (int i = 0; i < passes; ++i) {
            // Jobs first, then messages, then Update, so the result of a job counts in the same
            // pass. The pause below gives the worker threads time; if the passes run out, the
            // answer is still "working" and the caller's comparison fails.
            mFake.RunJobs();
            mServer.ProcessQueue();
            answer = mPatcher->Update();
            // "Waiting" is passed over in the first pass only. From the second pass on it is
            // returned like a final answer, so a patcher that gets no reply does not use up the
            // whole loop.
            if (answer != Patcher::kAnswerWorking && !(answer == Patcher::kAnswerWaiting && i == 0))
                return answer;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return answer;
    }

    ScratchFolder mScratch{"patcher"};
    fs::path mInstall;
    // Declared before the fake, which takes its address, and before the patcher: members are
    // destroyed in reverse order, so the server goes after both.
    Zo::Messaging::MessageServer mServer;
    FakePatchServices mFake{&mServer};
    std::unique_ptr<Patcher> mPatcher;
    // Lets the disk space check pass unless a test lowers it.
    uint64_t mFree = UINT64_MAX;
    std::vector<std::string> mSpawned;
    int32_t mSpawnResult = 4242;
};

TEST_F(PatcherTest, WaitsForTheBootstrapReply)
{
    Make();
    EXPECT_EQ(mFake.mProductName, "Quillmoor");
    // No job has run yet, so the request from Init is still in the queue.
    EXPECT_EQ(mPatcher->Update(), Patcher::kAnswerWaiting);
    EXPECT_EQ(mPatcher->GetStatusText(), T(PatcherTexts::kWaitingForBootstrap));
}

TEST_F(PatcherTest, WithoutTheServicesInitAnswersFalse)
{
    Patcher patcher(Patcher::Setup{});
    EXPECT_FALSE(patcher.Init());
}

TEST_F(PatcherTest, AnEmptyReplyMeansNothingToDo)
{
    // The reply stays valid and successful; an empty list is an answer of its own with error code
    // 0, not a failure.
    mFake.mReply.mPatches.clear();
    Make();
    mFake.RunJobs();
    EXPECT_EQ(mPatcher->Update(), Patcher::kAnswerNothingToDo);
    EXPECT_EQ(mPatcher->GetStatusText(), T(PatcherTexts::kNoPatches));
    EXPECT_EQ(mPatcher->GetErrorCode(), 0);
}

TEST_F(PatcherTest, AFailedReplyFailsForEver)
{
    mFake.mReplySuccess = false;
    Make();
    mFake.RunJobs();
    EXPECT_EQ(mPatcher->Update(), Patcher::kAnswerFailed);
    // The failure is final for this patcher: a further Update gives the same answer and keeps the
    // code.
    EXPECT_EQ(mPatcher->Update(), Patcher::kAnswerFailed);
    EXPECT_EQ(mPatcher->GetErrorCode(), 102);
    EXPECT_EQ(mPatcher->GetErrorText(), T(PatcherTexts::kErrorBootstrap));
}

TEST_F(PatcherTest, SetErrorLeavesTheSuffixAlone)
{
    Make();
    mPatcher->SetError(13, PatcherTexts::kErrorPatch);
    // The message goes to the error text, while the code suffix is added to the status text, which
    // has nothing before it here.
    EXPECT_EQ(mPatcher->GetStatusText(), u" [E13]");
    EXPECT_EQ(mPatcher->GetErrorText(), T(PatcherTexts::kErrorPatch));
    EXPECT_EQ(mPatcher->Update(), Patcher::kAnswerFailed);
    // Every id passes on to other handlers.
    for (uint32_t id : {kMsgLauncherInfo, kMessagePatchDownloadResult, kMessageDownloadProgress,
                        kMessageDecompressionProgress, 0x1234u})
        EXPECT_FALSE(mPatcher->HandleMessage(id, nullptr));
}

TEST_F(PatcherTest, TheDiskSpaceCheckKeepsAGibibyteSpare)
{
    // The five files of the chain: archive 100 and unpacked 200 bytes each.
    const uint64_t sizes = 5 * 300;
    // 5 × 300 = 1500 bytes on top of the 1073741824 kept spare make a need of 1073743324. The free
    // space must be greater than that: the same number fails with code 19, one byte more passes.
    for (uint64_t free : {sizes + Patcher::kSpareBytes, sizes + Patcher::kSpareBytes + 1}) {
        mFree = free;
        Make();
        mFake.RunJobs();
        const bool passes = free > sizes + Patcher::kSpareBytes;
        EXPECT_EQ(mPatcher->Update(), passes ? Patcher::kAnswerWorking : Patcher::kAnswerFailed) << free;
        EXPECT_EQ(mPatcher->GetErrorCode(), passes ? 0 : 19);
        if (!passes) {
            EXPECT_EQ(mPatcher->GetErrorLine(), "Error: not enough disk space 1073743324 bytes free 1073743324 bytes needed.");
        }
    }
}

TEST_F(PatcherTest, FilesLargerThanTheChainNeedNoLessThanTheSpareGibibyte)
{
    // A stale file bigger than all the chain's sizes together: the need stays 1 GiB, never
    // a wrapped-around number.
    std::ofstream(mInstall / "Patches" / "quillmoor.gz", std::ios::binary) << std::string(4000, 'x');
    // The chain needs 1500 bytes and 4000 are already on disk, so the unsigned difference has to
    // stop at 0 before the spare is added.
    mFree = Patcher::kSpareBytes;
    Make();
    mFake.RunJobs();
    EXPECT_EQ(mPatcher->Update(), Patcher::kAnswerFailed);
    EXPECT_EQ(mPatcher->GetErrorLine(), "Error: not enough disk space 1073741824 bytes free 1073741824 bytes needed.");
    // One byte above the spare is enough only while the stale file is still there to be counted;
    // without it the need would be 1500 bytes higher.
    mFree = Patcher::kSpareBytes + 1;
    Make();
    mFake.RunJobs();
    EXPECT_EQ(mPatcher->Update(), Patcher::kAnswerWorking);
}

TEST_F(PatcherTest, FilesAlreadyDownloadedCountAsSpaceAndResumeAtTheirSize)
{
    StageArchives();
    // The binary patch is all there, the first data step half.
    const std::string binary = mFake.mFiles["http://h/p/quillmoor.gz"];
    std::ofstream(mInstall / "Patches" / "quillmoor.gz", std::ios::binary) << binary;
    const std::string data = mFake.mFiles["http://h/p/data_1.gz"];
    std::ofstream(mInstall / "Patches" / "data_1.gz", std::ios::binary) << data.substr(0, data.size() / 2);
    Make();
    mFake.RunJobs();
    ASSERT_EQ(mPatcher->Update(), Patcher::kAnswerWorking);
    EXPECT_FLOAT_EQ(mPatcher->GetProgress(), 1.0f); // resumes at the end of the complete file
    // The stream already holds the whole archive, so this download writes nothing and just reports
    // success.
    mFake.RunJobs();
    mServer.ProcessQueue();
    EXPECT_EQ(ReadText(mInstall / "Patches" / "quillmoor.gz"), binary);
    // The next file starts once the flush thread has closed the finished one; the limit only
    // keeps a fault from hanging the run.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // RunJobs is left out of this loop: it would complete data_1.gz, and the progress checked
    // below has to be the half found on disk.
    while (mPatcher->GetCurrentIndex() == 0 && std::chrono::steady_clock::now() < limit) {
        mPatcher->Update();
        std::this_thread::yield();
    }
    ASSERT_EQ(mPatcher->GetCurrentIndex(), 1);
    ASSERT_EQ(mPatcher->GetState(), Patcher::kStateDownloading);
    EXPECT_FLOAT_EQ(mPatcher->GetProgress(), float(data.size() / 2) / float(data.size()));
    // Received bytes beyond the size never lift the progress above 1.
    auto* progress = new OV::MessageBasicRC(kMessageDownloadProgress);
    progress->AddRef();
    progress->SetUInt64(0, 1u << 30);
    mPatcher->HandleMessage(kMessageDownloadProgress, progress);
    progress->Release();
    EXPECT_FLOAT_EQ(mPatcher->GetProgress(), 1.0f);
}

TEST_F(PatcherTest, FileNamesFromAddressesMustBePlain)
{
    // The last part of the address becomes a file name in Patches. Refused are an empty name, the
    // parent folder, a backslash, a query, a control character, a name with nothing before .gz,
    // and patch.info, the name of the list that the patcher writes there itself. The \x01 escape
    // ends at the dot; a hex digit in its place would be read as part of it.
    const char* refused[] = {"http://h/p/", "http://h/p/..", "http://h/p/a\\..\\b.gz", "http://h/p/a.gz?x=1",
                             "http://h/p/a\x01.gz", "http://h/p/.gz", "http://h/p/patch.info"};
    for (const char* url : refused) {
        Make();
        mPatcher->SetPatchList({PatchRecord{Entry("binary", "5.2.0.44", "5.3", "all", url), {}}});
        EXPECT_EQ(mPatcher->Update(), Patcher::kAnswerFailed) << url;
        EXPECT_EQ(mPatcher->GetErrorCode(), 2) << url;
        EXPECT_EQ(mPatcher->GetErrorLine(), std::string("Unable to parse URL, \"") + url + "\".");
    }
    // Without any '/', the address is the name; two files of one name are refused.
    Make();
    // SetPatchList takes the place of the reply: no job has run, and Update starts on the list at
    // once. The file exists before a byte has arrived, because the patcher opens the stream and a
    // download only writes to it.
    mPatcher->SetPatchList({PatchRecord{Entry("binary", "5.2.0.44", "5.3", "all", "whole.gz"), {}}});
    EXPECT_EQ(mPatcher->Update(), Patcher::kAnswerWorking);
    EXPECT_TRUE(fs::exists(mInstall / "Patches" / "whole.gz"));
    Make();
    // Both addresses end in x.gz and would share one local file, so the first Update already
    // refuses the list.
    mPatcher->SetPatchList({PatchRecord{Entry("binary", "5.2.0.44", "5.3", "all", "http://a/x.gz"), {}},
                            PatchRecord{Entry("data_delta", "5.2.0.44", "5.3", "all", "http://b/x.gz"), {}}});
    EXPECT_EQ(mPatcher->Update(), Patcher::kAnswerFailed);
    EXPECT_EQ(mPatcher->GetErrorCode(), 2);
}

TEST_F(PatcherTest, ASecondBinaryPatchFails)
{
    StageArchives();
    Make();
    mPatcher->SetPatchList({PatchRecord{Entry("binary", "5.2.0.44", "5.3", "all", "http://h/p/quillmoor.gz"), {}},
                            PatchRecord{Entry("Binary", "5.2.0.44", "5.3", "all", "http://h/p/data_1.gz"), {}}});
    // The bootstrap request from Init also runs in here. Its reply must not replace the list set
    // by hand, in which data_1.gz is a binary patch and not a data step.
    EXPECT_EQ(RunUntilSettled(), Patcher::kAnswerFailed);
    EXPECT_EQ(mPatcher->GetErrorCode(), 1);
    EXPECT_EQ(mPatcher->GetErrorLine(), "Error: found a second binary patch file, \"http://h/p/data_1.gz\".");
    EXPECT_FALSE(fs::exists(mInstall / "Patches" / "data_1.gz"));
}

TEST_F(PatcherTest, RetriesUntilTheFailureScoreReachesThree)
{
    StageArchives();
    for (uint32_t kind : {2u, 7u, 6u, 1u}) {
        // The counts live in the fake, not in the patcher, and would add up from round to round.
        mFake.mAttempts.clear();
        mFake.mFailureKind = [kind](const std::string&, int) { return kind; };
        Make();
        EXPECT_EQ(RunUntilSettled(), Patcher::kAnswerFailed);
        EXPECT_EQ(mPatcher->GetErrorCode(), 18);
        // The limit of 3 is reached after 12 × 0.25 for kinds 2 and 7, 6 × 0.5 for kind 6 and 3 ×
        // 1 for kind 1. These steps are exact in binary floating point, so the sum meets 3 without
        // rounding.
        const int expected = kind == 2 || kind == 7 ? 12 : kind == 6 ? 6 : 3;
        EXPECT_EQ(mFake.mAttempts["http://h/p/quillmoor.gz"], expected) << kind;
    }
}

TEST_F(PatcherTest, DownloadsUnpacksWritesThePatchListAndRestarts)
{
    StageArchives();
    cInstanceLock lock;
    ASSERT_EQ(lock.TryLock(kInstanceName, mScratch.Str()), cInstanceLock::kLocked);
    PatchRestart::SetInstanceLock(&lock);
    Make();
    // A transfer that fails once is retried.
    mFake.mFailureKind = [](const std::string& url, int attempt) {
        return url == "http://h/p/data_2.gz" && attempt == 0 ? 2u : 0u;
    };
    EXPECT_EQ(RunUntilSettled(), Patcher::kAnswerRestarted);
    // The patcher has to give up the lock for the restart, or the new program could not take it.
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_FALSE(mFake.mPatching);
    const std::string patches = (mInstall / "Patches").string();
    // The program is started from its unpacked folder, with the arguments given in Setup first and
    // then the two that make it apply the list.
    EXPECT_EQ(mSpawned, (std::vector<std::string>{patches + "/quillmoor/quillmoor", "-prop:x", "-upgrading",
                                                  "-patch:" + patches + "/patch.info"}));
    // The order of the lines is the contract with ApplyPatches: log file, install folder, folder
    // of the unpacked program, data folder, then data and media steps in chain order. Lines end in
    // CR LF; the install and data folders keep their closing slash, the paths in Patches have
    // none.
    EXPECT_EQ(ReadText(mInstall / "Patches" / "patch.info"),
              (mScratch.Path() / "appdata" / "PatchLog.txt").string() + "\r\n" + mInstall.string() + "/\r\n" +
                  patches + "/quillmoor\r\n" + (mInstall / "Data").string() + "/\r\n" + patches + "/data_1\r\n" +
                  patches + "/data_2\r\n" + patches + "/media_1\r\n" + patches + "/media_2\r\n");
    // Calling again starts nothing more.
    mSpawned.clear();
    EXPECT_EQ(mPatcher->Update(), Patcher::kAnswerRestarted);
    EXPECT_TRUE(mSpawned.empty());

    // The restarted program applies the list.
    mSpawned.clear();
    CommandLine commandLine = MakeCommandLine({patches + "/quillmoor/quillmoor", "-prop:x", "-upgrading",
                                               "-patch:" + patches + "/patch.info"});
    cPatchApplyOptions options;
    options.mAlert = false;
    // Runs in this process on the files that the first half of the test left in Patches, so both
    // sides of the handover are checked against each other.
    EXPECT_EQ(ApplyPatches(ConvertToString16FromString8(patches + "/patch.info"), commandLine, options),
              ePatchApply::kRestarted);
    EXPECT_EQ(ReadText(mInstall / "quillmoor"), "new program");
    EXPECT_EQ(ReadText(mInstall / "Data" / "data_2"), "data two");
    EXPECT_EQ(ReadText(mInstall / "Data" / "media_1"), "media one");
    EXPECT_FALSE(fs::exists(mInstall / "Patches"));
    // The second start goes to the installed program and drops -upgrading and -patch, so the list
    // is not applied again.
    EXPECT_EQ(mSpawned, (std::vector<std::string>{(mInstall / "quillmoor").string(), "-prop:x"}));
}

TEST_F(PatcherTest, TheBinaryPatchAloneWritesFourLines)
{
    StageArchives();
    // The running build is already the target of the data steps.
    for (cPatchEntry& entry : mFake.mReply.mPatches)
        if (entry.mTarget == "binary")
            entry.mToVersion = "5.2.0.44";
    Make();
    EXPECT_EQ(RunUntilSettled(), Patcher::kAnswerRestarted);
    // The chain ends at the binary's target version, here the running one. No data or media step
    // is taken, although the reply still has the entries that the completeness checks ask for.
    ASSERT_EQ(mPatcher->GetPatchList().size(), 1u);
    const std::string patches = (mInstall / "Patches").string();
    // Without steps the fourth line, otherwise the data folder, is written but empty.
    EXPECT_EQ(ReadText(mInstall / "Patches" / "patch.info"),
              (mScratch.Path() / "appdata" / "PatchLog.txt").string() + "\r\n" + mInstall.string() + "/\r\n" + patches +
                  "/quillmoor\r\n\r\n");
}

TEST_F(PatcherTest, AFailedUnpackDeletesTheArchive)
{
    StageArchives();
    mFake.mFiles["http://h/p/data_1.gz"] = "this is no gzip data";
    // Sizes are set again because the replaced content is 20 bytes long and no longer matches the
    // staged archive.
    for (cPatchEntry& entry : mFake.mReply.mPatches)
        entry.mArchiveSize = mFake.mFiles[entry.mFileUrl].size();
    Make();
    EXPECT_EQ(RunUntilSettled(), Patcher::kAnswerFailed);
    EXPECT_EQ(mPatcher->GetErrorCode(), 6);
    EXPECT_EQ(mPatcher->GetStatusText(), u"UNPACK FAILED data_1.gz [E6]");
    // A bad archive must not stay: at full size it would be taken as complete on resume, and the
    // next run would fail on it again. data_2.gz comes later in the chain but has been fetched by
    // now, and is kept.
    EXPECT_FALSE(fs::exists(mInstall / "Patches" / "data_1.gz"));
    EXPECT_TRUE(fs::exists(mInstall / "Patches" / "data_2.gz"));
    EXPECT_TRUE(mSpawned.empty());
}

TEST_F(PatcherTest, ARestartThatCannotStartFailsAndKeepsTheLock)
{
    StageArchives();
    cInstanceLock lock;
    ASSERT_EQ(lock.TryLock(kInstanceName, mScratch.Str()), cInstanceLock::kLocked);
    PatchRestart::SetInstanceLock(&lock);
    mSpawnResult = -1;
    Make();
    EXPECT_EQ(RunUntilSettled(), Patcher::kAnswerFailed);
    EXPECT_EQ(mPatcher->GetState(), Patcher::kStateFailed);
    EXPECT_EQ(mPatcher->GetErrorCode(), 20);
    // The lock is given up for the restart, so after a failed start it has to be held again, and
    // in the folder it came from, while this program goes on running.
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_EQ(lock.GetPath(), mScratch.Str() + "/" + cInstanceLock::FileName(kInstanceName))
        << "the lock it gave up, not the default one";
}

TEST(LargeFileStreamTest, PositionsAre64BitAndErrorsAreNoPositions)
{
    ScratchFolder scratch("large_file");
    auto* stream = new LargeFileStream(ConvertToString16FromString8(scratch.Str() + "/f.bin").c_str());
    stream->AddRef();
    // Starts at a value other than 0, so the check for 0 below shows that the call really wrote
    // it.
    int64_t position = 7;
    EXPECT_FALSE(stream->GetPosition64(0, position)); // not open
    ASSERT_TRUE(stream->Open());
    ASSERT_TRUE(stream->Write("0123456789", 10));
    ASSERT_TRUE(stream->SetPosition64(0, 2));
    // Origin 2 counts from the end: after the move to the end of the 10 bytes, the distance is 0.
    ASSERT_TRUE(stream->GetPosition64(2, position));
    EXPECT_EQ(position, 0);
    // Beyond 4 GiB (a sparse file).
    ASSERT_TRUE(stream->SetPosition64(int64_t(5) << 30, 0));
    ASSERT_TRUE(stream->Write("x", 1));
    ASSERT_TRUE(stream->GetPosition64(0, position));
    EXPECT_EQ(position, (int64_t(5) << 30) + 1);
    // GetSize answers its error constant for a file this large; GetSize64, which the scripted
    // download uses, is the call for such sizes. Origin 1 and a negative absolute position are
    // refused with false.
    EXPECT_EQ(stream->GetSize(), Zo::IO::kSizeTypeError);
    EXPECT_FALSE(stream->GetPosition64(1, position));
    EXPECT_FALSE(stream->SetPosition64(-100, 0));
    stream->Release();
}

TEST(PatcherTextsTest, ALocalizedFormatIsUsedOnlyWhenItFitsTheArguments)
{
    const auto lookup = [](const char16_t* text) {
        return PatcherTexts::Lookup([text](uint32_t) { return std::u16string(text); });
    };
    // A text may use fewer arguments than are passed, as long as they come in order: here the
    // first two of four. In the next line %% takes no argument and stays as it is written.
    EXPECT_EQ(PatcherTexts::Text(lookup(u"%llu of %llu KiB"), PatcherTexts::kDownloading), u"%llu of %llu KiB");
    EXPECT_EQ(PatcherTexts::Text(lookup(u"100%% %ls"), PatcherTexts::kDecompressionFailed), u"100%% %ls");
    // An empty text counts as no translation and yields the built-in one, which the loop below
    // compares with.
    const std::u16string builtIn = PatcherTexts::Text(lookup(u""), PatcherTexts::kDownloading);
    EXPECT_FALSE(builtIn.empty());
    // The arguments of kDownloading are two %llu and two %d. A wrong type or width, or a fifth
    // argument, would make the formatter read something that was not passed, and %n would write to
    // memory; a * width and numbered arguments are refused too.
    for (const char16_t* broken : {u"%s", u"%d %d", u"%n", u"%*d", u"%1$llu", u"%llu %llu %d %d %d", u"%ld"})
        EXPECT_EQ(PatcherTexts::Text(lookup(broken), PatcherTexts::kDownloading), builtIn) << ConvertToString8(broken);
}

} // namespace
