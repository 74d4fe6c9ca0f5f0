/*
 * Runs the patch application against a small installation built in a scratch folder, then compares
 * the files on disk with what they were or should have become. The fixture writes a patch list
 * from mInfo, calls ApplyPatches with a command line like that of the staged program, and records
 * the restart instead of starting a process. Tests stop the work part way, by a refused file or by
 * a real SIGKILL in a forked child, and expect the old installation back, at once or after
 * RecoverPatchApplication. The last tests feed text straight to the parsers of the patch list and
 * the journal. The spawn function, instance lock, alert handler and log capture are shared
 * settings, so whoever sets one has to reset it.
 */
#include "app/shell/patch/PatchApply.h"
#include "app/shell/patch/PatchInfoFile.h"
#include "app/shell/patch/PatchJournal.h"
#include "app/shell/patch/PatchRestart.h"
#include "app/shell/App.h"
#include "app/kernel/AppLog.h"
#include "app/shell/InstanceLock.h"
#include "app/shell/tests/ShellTestSupport.h"

#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/trace/AssertDialog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Makes missing parent folders first, so tests can name deep paths directly. An existing file is
// truncated and rewritten in place, which keeps its inode; a hard link to it would change too.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the content can be
    // read back as soon as the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

// A missing file reads as an empty string, the same as an empty file, so tests that care about the
// difference ask fs::exists as well.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every entry below a folder with its content and mode; the Patches folder and the log
// folder are left out.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), folder).string();
        const std::string name = it->path().filename().string();
        // The match is by name at any depth. A folder must also be kept from being entered, or its
        // children would be listed although the folder itself is skipped.
        if (name == "Patches" || name == "appdata") {
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        // lstat describes a link itself; stat would report the mode of its target.
        struct stat info;
        ::lstat(it->path().c_str(), &info);
        // The permission bits are written in decimal: a file of mode 0644 holding "old a" becomes
        // "420:old a". A changed mode therefore fails a comparison just as changed content does.
        std::string value = std::to_string(info.st_mode & 07777) + ":";
        // Links are tested first because is_regular_file follows them and would record the
        // target's content instead of the link.
        if (it->is_symlink())
            value += "link:" + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            value += ReadText(it->path());
        else
            value += "folder";
        // Folders get an entry too, so an empty folder left behind by an undone patch shows up as
        // a difference.
        entries[relative] = value;
    }
    return entries;
}

// An installation with a program, data, and a Patches folder holding a staged binary patch
// and a data and a media step.
class PatchApplyTest : public ::testing::Test
{
public:
    // Builds the old installation, the staged files and the matching mInfo. Several names and
    // modes are chosen for a test: bin.dat is read-only, Conf.txt differs in case from its staged
    // conf.txt, and a.txt is staged twice.
    void SetUp() override
    {
        AppLogCapture(true);
        mInstall = mScratch.Path() / "game";
        mPatches = mInstall / "Patches";
        mData = mInstall / "Data";
        mLog = mScratch.Path() / "appdata" / "PatchLog.txt";
        fs::create_directories(mLog.parent_path());
        WriteText(mInstall / "quillmoor", "old program");
        WriteText(mInstall / "bin.dat", "old binary data");
        fs::permissions(mInstall / "bin.dat", fs::perms::owner_read | fs::perms::group_read);
        WriteText(mInstall / "sub" / "Conf.txt", "old conf");
        WriteText(mData / "a.txt", "old a");
        WriteText(mData / "keep.txt", "untouched");
        // Lies beside the installation, as something that links and folder paths in the refused
        // lists can point to.
        WriteText(mScratch.Path() / "outside" / "canary.txt", "canary");

        WriteText(mPatches / "bin_5.3.0.0" / "quillmoor", "new program");
        WriteText(mPatches / "bin_5.3.0.0" / "bin.dat", "new binary data, longer");
        WriteText(mPatches / "bin_5.3.0.0" / "sub" / "conf.txt", "new conf");
        // An empty file that belongs to the staging folder only; it must not turn up in the
        // installation.
        WriteText(mPatches / "bin_5.3.0.0" / "ready", "");
        WriteText(mPatches / "data_1" / "a.txt", "step 1 a");
        WriteText(mPatches / "data_1" / "newdir" / "deep" / "b.txt", "new b");
        WriteText(mPatches / "data_2" / "a.txt", "step 2 a");
        WriteText(mPatches / "media_1" / "m.txt", "media");
        mInfo.mLogPath = mLog.string();
        mInfo.mInstallFolder = mInstall.string() + "/";
        mInfo.mBinaryStaging = (mPatches / "bin_5.3.0.0").string();
        mInfo.mDataFolder = mData.string() + "/";
        // The order counts: data_1 and data_2 both carry a.txt, and the one listed later has to
        // win.
        mInfo.mDataStaging = {(mPatches / "data_1").string(), (mPatches / "data_2").string(),
                              (mPatches / "media_1").string()};
        mSpawned.clear();
        // Captures this, and so must not outlive the fixture. mSpawnResult is read when the call
        // comes, not now, so a test may still change it.
        PatchRestart::SetSpawnFunction([this](const std::vector<std::string>& arguments) {
            mSpawned = arguments;
            return mSpawnResult;
        });
    }

    void TearDown() override
    {
        // These settings would otherwise carry into the next test, holding pointers to this
        // fixture and to a lock that was local to a test body.
        PatchRestart::SetSpawnFunction(nullptr);
        PatchRestart::SetInstanceLock(nullptr);
        AppLogCapture(false);
    }

    // Writes the list anew from mInfo on each call, so a test changes mInfo first and then
    // applies. Alerts are switched off whatever the caller passed in options.
    ePatchApply Apply(cPatchApplyOptions options = cPatchApplyOptions(), std::vector<std::string> extra = {})
    {
        EXPECT_TRUE(PatchInfoFile::Write((mPatches / "patch.info").string(), mInfo));
        options.mAlert = false;
        mCommandLine = MakeCommandLine(CommandLineArguments(extra));
        return ApplyPatches(ConvertToString16FromString8((mPatches / "patch.info").string()), mCommandLine, options);
    }

    // The program path is the one in the staging folder, since the staged program is what applies
    // the patch. -prop:x is an ordinary argument that has to survive the restart, while -upgrading
    // and -patch: must not.
    std::vector<std::string> CommandLineArguments(const std::vector<std::string>& extra) const
    {
        std::vector<std::string> arguments{(mPatches / "bin_5.3.0.0" / "quillmoor").string(), "-prop:x",
                                           "-upgrading", "-patch:" + (mPatches / "patch.info").string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }

    // The next ordinary start of the installed program.
    bool NextStart()
    {
        // Neither -upgrading nor -patch: is given, so recovery has to find the journal from the
        // path of the installed program.
        CommandLine start = MakeCommandLine({(mInstall / "quillmoor").string()});
        return RecoverPatchApplication(start);
    }

    ScratchFolder mScratch{"patch_apply"};
    fs::path mInstall, mPatches, mData, mLog;
    cPatchInfo mInfo;
    CommandLine mCommandLine;
    std::vector<std::string> mSpawned;
    // Counts as a successful start; the test of a failing start returns -1 instead.
    int32_t mSpawnResult = 4242;
};

TEST_F(PatchApplyTest, AppliesEveryStagedFileAndStartsTheInstalledProgram)
{
    EXPECT_EQ(Apply(), ePatchApply::kRestarted);
    EXPECT_EQ(ReadText(mInstall / "quillmoor"), "new program");
    EXPECT_EQ(ReadText(mInstall / "bin.dat"), "new binary data, longer");
    // Read-only before, read-only after.
    EXPECT_EQ(fs::status(mInstall / "bin.dat").permissions() & fs::perms::owner_write, fs::perms::none);
    // The staged name differs in case only: the installed file is the one replaced.
    EXPECT_EQ(ReadText(mInstall / "sub" / "Conf.txt"), "new conf");
    // On a file system that tells case apart, a plain copy would leave conf.txt beside Conf.txt,
    // and the check above alone would not show the extra file.
    EXPECT_FALSE(fs::exists(mInstall / "sub" / "conf.txt"));
    EXPECT_FALSE(fs::exists(mInstall / "ready"));
    // Two data steps of one file: the later one wins.
    EXPECT_EQ(ReadText(mData / "a.txt"), "step 2 a");
    EXPECT_EQ(ReadText(mData / "newdir" / "deep" / "b.txt"), "new b");
    EXPECT_EQ(ReadText(mData / "m.txt"), "media");
    // Success clears the whole Patches folder, with the list, the staging folders and the journal
    // in it.
    EXPECT_FALSE(fs::exists(mPatches));
    EXPECT_FALSE(fs::exists(mData / "a.txt.patchbackup"));
    // Of the four arguments given, the program path is swapped for the installed one, -prop:x is
    // kept and the two patch switches are dropped, so the new process does not patch again.
    EXPECT_EQ(mSpawned, (std::vector<std::string>{(mInstall / "quillmoor").string(), "-prop:x"}));
    EXPECT_NE(ReadText(mLog).find("Patched '"), std::string::npos);
}

float gLastProgress = -1.0f;
void RecordProgress(float fraction)
{
    // Reports may repeat but not fall; the small tolerance absorbs float rounding.
    EXPECT_GE(fraction, gLastProgress - 1e-6f);
    gLastProgress = fraction;
}

TEST_F(PatchApplyTest, ProgressRisesToOne)
{
    // Set before applying because the value is global and may hold the end of an earlier run.
    // Starting from 0 also rejects a negative first report.
    gLastProgress = 0.0f;
    cPatchApplyOptions options;
    options.mProgress = &RecordProgress;
    EXPECT_EQ(Apply(options), ePatchApply::kRestarted);
    EXPECT_FLOAT_EQ(gLastProgress, 1.0f);
}

// The staged files in the order they are applied: bin (bin.dat, quillmoor, sub/conf.txt),
// data_1 (a.txt, newdir/deep/b.txt), data_2 (a.txt), media_1 (m.txt).
constexpr size_t kStagedFiles = 7;

TEST_F(PatchApplyTest, AFailureBeforeAnyFileLeavesEveryInstalledFileAsItWas)
{
    // Taken once before the loop: each failed attempt must return to this same state, which also
    // makes it the start of the next attempt.
    const auto before = Snapshot(mScratch.Path());
    for (size_t failAt = 0; failAt < kStagedFiles; ++failAt) {
        SCOPED_TRACE(failAt);
        cPatchApplyOptions options;
        // Returning false stops the application before that file. With failAt 3, the three bin
        // files are already in place when data_1/a.txt is refused, so they have to be put back;
        // with 0 nothing has been replaced yet.
        options.mBeforeFile = [failAt](size_t index) { return index != failAt; };
        EXPECT_EQ(Apply(options), ePatchApply::kFailed);
        EXPECT_EQ(Snapshot(mScratch.Path()), before);
        // The staged files stay for another try; the journal is gone.
        EXPECT_TRUE(fs::exists(mPatches / "data_1" / "a.txt"));
        // Snapshot leaves out Patches, so what happens inside it needs checks of its own.
        EXPECT_FALSE(fs::exists(mPatches / "patch.journal"));
        EXPECT_TRUE(mSpawned.empty());
    }
    // After all those failures, the list still applies.
    EXPECT_EQ(Apply(), ePatchApply::kRestarted);
    EXPECT_EQ(ReadText(mData / "a.txt"), "step 2 a");
}

int gKillAfterProgress = 0;
// Counts progress reports down and kills the process at the one that reaches zero. SIGKILL cannot
// be caught, so no destructor or error path gets to tidy up and only what is on disk remains.
void KillDuringCopy(float)
{
    if (--gKillAfterProgress == 0)
        ::raise(SIGKILL);
}

// Each round kills a real child process during the patch and lets the parent play the next start.
// Recovery must restore the snapshot, or the following round would begin from a damaged
// installation.
TEST_F(PatchApplyTest, AKillDuringApplicationIsUndoneAtTheNextStart)
{
    const auto before = Snapshot(mScratch.Path());
    // Killed before a file, and killed inside a copy (between its progress reports).
    for (int kill = 0; kill < int(2 * kStagedFiles); ++kill) {
        SCOPED_TRACE(kill);
        ASSERT_TRUE(PatchInfoFile::Write((mPatches / "patch.info").string(), mInfo));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child works on the same folder as the parent. It leaves by signal or by _exit,
        // neither of which runs destructors, so it cannot carry out the fixture's cleanup under
        // the parent.
        if (child == 0) {
            cPatchApplyOptions options;
            options.mAlert = false;
            if (kill % 2 == 0) {
                options.mBeforeFile = [kill](size_t index) {
                    if (index == size_t(kill / 2))
                        ::raise(SIGKILL);
                    return true;
                };
            } else {
                // Set in the child's own copy of memory; the parent's counter stays at 0, so each
                // round starts afresh.
                gKillAfterProgress = kill;
                options.mProgress = &KillDuringCopy;
            }
            CommandLine commandLine = MakeCommandLine(CommandLineArguments({}));
            ApplyPatches(ConvertToString16FromString8((mPatches / "patch.info").string()), commandLine, options);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Proves that the kill took place. Had ApplyPatches returned, the child would have ended
        // normally with code 3 and the round would have tested nothing.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_TRUE(NextStart());
        EXPECT_EQ(Snapshot(mScratch.Path()), before);
        EXPECT_FALSE(fs::exists(mPatches / "patch.journal"));
    }
}

TEST_F(PatchApplyTest, AKillAfterEverythingWasInPlaceKeepsThePatch)
{
    // The journal says all files are in place, but the backups are still there.
    ASSERT_EQ(::link((mData / "a.txt").c_str(), (mData / "a.txt.patchbackup").c_str()), 0);
    // The backup is a hard link, so a.txt and a.txt.patchbackup share one inode. Writing to a.txt
    // directly would change both; renaming a new file over it leaves "old a" in the backup.
    WriteText(mData / "a.txt.new", "patched a");
    fs::rename(mData / "a.txt.new", mData / "a.txt");
    // Describes the state built above: the install folder as root, and one backed-up file with its
    // old mode.
    std::vector<cJournalRecord> records{{'R', 0, mInstall.string()}, {'B', 0644, (mData / "a.txt").string()}};
    ASSERT_TRUE(PatchJournal::Write((mPatches / "patch.journal").string(), records));
    // The commit decides the direction of recovery. With it the new file stays and the backup is
    // deleted; a journal without it leads to the old files being restored, as in the kill test.
    ASSERT_TRUE(PatchJournal::Commit((mPatches / "patch.journal").string()));
    EXPECT_TRUE(NextStart());
    EXPECT_EQ(ReadText(mData / "a.txt"), "patched a");
    EXPECT_FALSE(fs::exists(mData / "a.txt.patchbackup"));
    EXPECT_FALSE(fs::exists(mPatches / "patch.journal"));
}

TEST_F(PatchApplyTest, HostileListsChangeNothing)
{
    struct Case
    {
        const char* mName;
        // Takes the fixture by reference and changes mInfo or the files on disk. This relies on
        // the fixture's members being public, as protected ones could not be reached through a
        // base class reference.
        std::function<void(PatchApplyTest&)> mSpoil;
    };
    const std::vector<Case> cases{
        {"install folder /etc", [](PatchApplyTest& t) { t.mInfo.mInstallFolder = "/etc"; }},
        {"install folder of another place",
         [](PatchApplyTest& t) { t.mInfo.mInstallFolder = (t.mScratch.Path() / "outside").string(); }},
        {"staging ../..", [](PatchApplyTest& t) { t.mInfo.mBinaryStaging = (t.mPatches / ".." / "..").string(); }},
        {"data staging outside",
         [](PatchApplyTest& t) { t.mInfo.mDataStaging.push_back((t.mScratch.Path() / "outside").string()); }},
        {"relative staging", [](PatchApplyTest& t) { t.mInfo.mBinaryStaging = "Patches/bin_5.3.0.0"; }},
        {"link in staging",
         [](PatchApplyTest& t) {
             // Sits among otherwise valid staged files, so one link is enough for the whole list
             // to be refused.
             fs::create_symlink(t.mScratch.Path() / "outside" / "canary.txt", t.mPatches / "data_1" / "zlink.txt");
         }},
        {"staging folder is a link",
         [](PatchApplyTest& t) {
             fs::create_directory_symlink(t.mScratch.Path() / "outside", t.mPatches / "linked");
             t.mInfo.mDataStaging.push_back((t.mPatches / "linked").string());
         }},
        {"link on the way to a destination",
         [](PatchApplyTest& t) {
             fs::create_directory_symlink(t.mScratch.Path() / "outside", t.mData / "newdir");
         }},
        {"data folder elsewhere", [](PatchApplyTest& t) { t.mInfo.mDataFolder = (t.mScratch.Path() / "outside").string(); }},
        {"log path not PatchLog.txt", [](PatchApplyTest& t) { t.mInfo.mLogPath = (t.mData / "keep.txt").string(); }},
        {"binary patch writing into Patches",
         [](PatchApplyTest& t) { WriteText(t.mPatches / "bin_5.3.0.0" / "Patches" / "x.txt", "x"); }},
        {"empty install folder", [](PatchApplyTest& t) { t.mInfo.mInstallFolder.clear(); }},
    };
    const auto before = Snapshot(mScratch.Path());
    for (const Case& test : cases) {
        SCOPED_TRACE(test.mName);
        // Spoilers edit mInfo in place, so it is saved here and put back after the checks;
        // otherwise one case's fault would still be present in the next.
        const cPatchInfo saved = mInfo;
        test.mSpoil(*this);
        EXPECT_EQ(Apply(), ePatchApply::kFailed);
        EXPECT_EQ(Snapshot(mScratch.Path()), before);
        EXPECT_TRUE(fs::exists(mPatches / "data_1" / "a.txt"));
        EXPECT_TRUE(mSpawned.empty());
        mInfo = saved;
        // fs::remove deletes a link and not its target, and does nothing when the path is absent,
        // so the same cleanup serves all the cases.
        fs::remove(mPatches / "data_1" / "zlink.txt");
        fs::remove(mPatches / "linked");
        fs::remove(mData / "newdir");
        fs::remove_all(mPatches / "bin_5.3.0.0" / "Patches");
    }
}

TEST_F(PatchApplyTest, AListOutsideAPatchesFolderOrWithoutTheSwitchesIsRefused)
{
    const auto before = Snapshot(mScratch.Path());
    // Without the upgrading switch nothing is copied.
    ASSERT_TRUE(PatchInfoFile::Write((mPatches / "patch.info").string(), mInfo));
    // The list itself is valid and in its proper folder, which leaves the absent -upgrading switch
    // as the reason for the refusal.
    CommandLine noUpgrading = MakeCommandLine({"quillmoor", "-patch:" + (mPatches / "patch.info").string()});
    cPatchApplyOptions options;
    options.mAlert = false;
    EXPECT_EQ(ApplyPatches(ConvertToString16FromString8((mPatches / "patch.info").string()), noUpgrading, options),
              ePatchApply::kFailed);
    // A list in any other folder.
    const fs::path elsewhere = mScratch.Path() / "outside" / "patch.info";
    ASSERT_TRUE(PatchInfoFile::Write(elsewhere.string(), mInfo));
    CommandLine commandLine = MakeCommandLine({"quillmoor", "-upgrading", "-patch:" + elsewhere.string()});
    EXPECT_EQ(ApplyPatches(ConvertToString16FromString8(elsewhere.string()), commandLine, options),
              ePatchApply::kFailed);
    // Removed before the comparison, since the test put it there after the snapshot was taken.
    fs::remove(elsewhere);
    EXPECT_EQ(Snapshot(mScratch.Path()), before);
}

// The lock has to be free while the new program starts and held again once that start fails,
// because this process then carries on as the running instance.
TEST_F(PatchApplyTest, AStartThatFailsIsAnErrorAndTakesTheLockAgain)
{
    cInstanceLock lock;
    ASSERT_EQ(lock.TryLock(kInstanceName, mScratch.Str()), cInstanceLock::kLocked);
    PatchRestart::SetInstanceLock(&lock);
    // Starts as true so that the check below also fails if the spawn function is not called at
    // all.
    bool lockedAtSpawn = true;
    PatchRestart::SetSpawnFunction([&](const std::vector<std::string>&) {
        lockedAtSpawn = lock.IsLocked();
        return -1;
    });
    // Noted while the lock is held, to show that it is retaken on the same file in the scratch
    // folder.
    const std::string path = lock.GetPath();
    EXPECT_EQ(Apply(), ePatchApply::kFailed);
    EXPECT_FALSE(lockedAtSpawn);
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_EQ(lock.GetPath(), path) << "the lock it gave up, not the default one";
}

// The context is the vector given to SetAlertHandler. Answering kIgnore lets the run go on without
// a dialog.
Zo::Trace::AlertAnswer RecordAlert(const char*, const char* text, void* context)
{
    static_cast<std::vector<std::string>*>(context)->push_back(text);
    return Zo::Trace::AlertAnswer::kIgnore;
}

// Goes through App::Init instead of calling ApplyPatches directly, with alerts left on, to check
// that a refused list stops the start, sets the exit code and raises a single alert.
TEST_F(PatchApplyTest, AFailedApplicationEndsTheRunWithANonZeroCode)
{
    std::vector<std::string> alerts;
    Zo::Trace::SetAlertHandler(&RecordAlert, &alerts);
    mInfo.mInstallFolder = "/etc";
    ASSERT_TRUE(PatchInfoFile::Write((mPatches / "patch.info").string(), mInfo));
    CommandLine commandLine = MakeCommandLine(CommandLineArguments({}));
    App* app = new App();
    app->AddRef();
    EXPECT_FALSE(app->Init(commandLine));
    EXPECT_EQ(app->GetExitCode(), 1);
    app->Release();
    // The handler holds a pointer to the local alerts vector, so it is cleared before that goes
    // out of scope.
    Zo::Trace::SetAlertHandler(nullptr, nullptr);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("[3000]"), std::string::npos);
    EXPECT_EQ(ReadText(mInstall / "quillmoor"), "old program");
}

TEST(PatchInfoFileTest, ReadsTheLinesItWrites)
{
    cPatchInfo info;
    std::string error;
    // The lines are the log, the install folder, the binary staging folder, the data folder and
    // then the data staging folders. The blank line between the last two is skipped, and Format
    // does not write it back.
    ASSERT_TRUE(PatchInfoFile::Parse("/a/PatchLog.txt\r\n/g/\r\n/g/Patches/b\r\n/g/Data/\r\n/g/Patches/d\r\n\r\n/g/Patches/m\r\n",
                                     info, error));
    EXPECT_EQ(info.mLogPath, "/a/PatchLog.txt");
    EXPECT_EQ(info.mInstallFolder, "/g/");
    EXPECT_EQ(info.mBinaryStaging, "/g/Patches/b");
    EXPECT_EQ(info.mDataFolder, "/g/Data/");
    EXPECT_EQ(info.mDataStaging, (std::vector<std::string>{"/g/Patches/d", "/g/Patches/m"}));
    EXPECT_EQ(PatchInfoFile::Format(info),
              "/a/PatchLog.txt\r\n/g/\r\n/g/Patches/b\r\n/g/Data/\r\n/g/Patches/d\r\n/g/Patches/m\r\n");

    // Line 4 empty: what follows is not read.
    ASSERT_TRUE(PatchInfoFile::Parse("/a/PatchLog.txt\r\n/g/\r\n/g/Patches/b\r\n\r\n/g/Patches/d\r\n", info, error));
    // info still held two staging folders from the first parse, so this also shows that Parse
    // replaces old values.
    EXPECT_TRUE(info.mDataStaging.empty());

    // In order: no text, no fourth line, an empty log path, a control character, and a byte that
    // is not valid UTF-8. The fourth line may be empty, as above, but it must exist.
    const char* refused[] = {
        "", "/a/PatchLog.txt\r\n/g/\r\n/g/b\r\n", "\r\n/g/\r\n/g/b\r\n\r\n", "/a/PatchLog.txt\r\n/g/\x01\r\n/b\r\n\r\n",
        "/a/PatchLog.txt\r\n/g/\xff\r\n/b\r\n\r\n",
    };
    for (const char* text : refused)
        EXPECT_FALSE(PatchInfoFile::Parse(text, info, error)) << text;
    EXPECT_FALSE(PatchInfoFile::Parse(std::string(5000, 'a') + "\r\n\r\n\r\n\r\n", info, error));
}

TEST(PatchJournalTest, RefusesPathsOutsideItsFolders)
{
    std::vector<cJournalRecord> records;
    bool committed = false;
    // A complete journal: header, root, a file with its mode, a path without one, and the commit
    // mark. The mark sets committed and adds no record, hence three records from four lines. The
    // mode is read as octal, so 644 gives 0644.
    EXPECT_TRUE(PatchJournal::Parse("QMPATCHJOURNAL 1\nR\t/g\nB\t644\t/g/a\nN\t/g/b/c\nC\n", records, committed));
    EXPECT_TRUE(committed);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].mMode, 0644u);
    // In order: a path before any root, a path climbing out with "..", one outside the root, a
    // relative one, a mode with digits that are not octal, another header version, and a record
    // after the commit mark.
    for (const char* text : {"QMPATCHJOURNAL 1\nB\t644\t/g/a\n", "QMPATCHJOURNAL 1\nR\t/g\nN\t/g/../etc/x\n",
                             "QMPATCHJOURNAL 1\nR\t/g\nN\t/etc/x\n", "QMPATCHJOURNAL 1\nR\t/g\nN\tg/x\n",
                             "QMPATCHJOURNAL 1\nR\t/g\nB\t999\t/g/a\n", "QMPATCHJOURNAL 2\n",
                             "QMPATCHJOURNAL 1\nR\t/g\nC\nN\t/g/x\n"})
        EXPECT_FALSE(PatchJournal::Parse(text, records, committed)) << text;
}

} // namespace
