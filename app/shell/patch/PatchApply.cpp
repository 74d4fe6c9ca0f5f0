/*
 * Replaces installed files with staged ones under the protection of a journal, then starts the
 * installed program. ApplyPatches makes one cApplication per list, and its Run resolves the paths,
 * settles an older journal, reads the list and then calls CheckList, PrepareJournal, ApplyFiles
 * and Restart in that order. Checking resolves every destination into mFiles and mNewFolders; the
 * later steps work from those two, so a path that was not checked never reaches the disk. Helpers
 * report failure as false plus an error text, which Run passes to Fail. RecoverPatchApplication
 * needs no list: it finds the Patches folder from the program's own path.
 */
#include "app/shell/patch/PatchApply.h"

#include "app/kernel/AppAlert.h"
#include "app/kernel/AppDirectories.h"
#include "app/resources/patch/PackagePatch.h"
#include "app/resources/patch/cPatchLog.h"
#include "app/shell/AppFolders.h"
#include "app/kernel/AppLog.h"
#include "app/shell/Switches.h"
#include "app/shell/patch/PatchFiles.h"
#include "app/shell/patch/PatchInfoFile.h"
#include "app/shell/patch/PatchJournal.h"
#include "app/shell/patch/PatchRestart.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using PatchFiles::Kind;

constexpr const char* kLogFileName = "PatchLog.txt";
// Lower case because Run compares it with the folded folder name, so "Patches" and "PATCHES" both
// match.
constexpr const char* kPatchesFolderName = "patches";
// Gather leaves out a plain file of this name at any depth, so it is never installed.
constexpr const char* kReadyFile = "ready";

// One copy still to be made. mDestination is the name as resolved on disk, which may differ in
// case from the staged name. Several entries may share a destination when later staging folders
// carry the same file again; they are then applied in list order.
struct cStagedFile
{
    std::string mSource;
    std::string mDestination;
    uint64_t mSize = 0;
};

using PatchFiles::Native;
using PatchFiles::Wide;

// The names of a folder's entries (without "." and ".."), sorted; false when it cannot be read.
bool ListFolder(const std::string& folder, std::vector<std::string>& names)
{
    // Emptied before the open, so a folder that cannot be read does not leave the previous
    // folder's names behind.
    names.clear();
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr)
        return false;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(directory);
    // readdir promises no order; sorting makes the order of copies, journal records and case
    // matches the same on each run.
    std::sort(names.begin(), names.end());
    return true;
}

// Serves a single Run: the lists and mTotal only grow and are never reset, so a second Run would
// mix two patches. It keeps references to the command line and the options, which must outlive it,
// and Restart edits that command line.
class cApplication
{
public:
    cApplication(CommandLine& commandLine, const cPatchApplyOptions& options)
        : mCommandLine(commandLine), mOptions(options)
    {
    }

    ePatchApply Run(const std::u16string& listPath);

private:
    // The format positions count the hidden this argument, so format is number 3 here and number 2
    // in Log and Fail; the 0 says the values come as a va_list and cannot be checked.
    void Write(const char* prefix, const char* format, va_list arguments) __attribute__((format(printf, 3, 0)));
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    ePatchApply Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool CheckList(std::string& error);
    bool CheckStaging(const std::string& line, std::string& folder, std::string& error);
    std::string DataFolderForInstall() const;
    bool Gather(const std::string& staging, const std::string& root, std::string& error);
    bool Destination(const std::string& root, const std::vector<std::string>& parts, std::string& destination,
                     std::string& error);
    bool PrepareJournal(std::string& error);
    bool ApplyFiles(std::string& error);
    bool Restart(std::string& error);

    CommandLine& mCommandLine;
    const cPatchApplyOptions& mOptions;
    // Null until the log path has been accepted and again once Run lets it go; Write then reaches
    // only AppLog.
    std::unique_ptr<cPatchLog> mLog;
    std::string mList;
    std::string mPatches; // the Patches folder, no trailing '/'
    std::string mInstall;
    std::string mData;
    cPatchInfo mInfo;
    // The binary folder comes first, then the data folders in list order. Gather and ApplyFiles
    // keep this order, so a later patch step finds the result of the earlier one.
    std::vector<std::pair<std::string, std::string>> mStaging; // staging folder, root
    std::vector<cStagedFile> mFiles;
    // Parents stand before their children, which lets PrepareJournal make them one mkdir at a
    // time. mNewFolderSet holds the same paths for lookup.
    std::vector<std::string> mNewFolders;
    std::set<std::string> mNewFolderSet;
    uint64_t mTotal = 0;
};

// Formats once and hands the finished text to both logs, since a va_list cannot be read twice.
// Text beyond 2047 bytes is cut off.
void cApplication::Write(const char* prefix, const char* format, va_list arguments)
{
    char text[2048];
    std::vsnprintf(text, sizeof(text), format, arguments);
    AppLog("patch: %s%s", prefix, text);
    if (mLog)
        mLog->Write(prefix + std::string(text) + "\n");
}

void cApplication::Log(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Write("", format, arguments);
    va_end(arguments);
}

// Logs and alerts but undoes nothing, so a caller that has changed files must run the journal
// recovery first. The player sees only the fixed alert text; the detail goes to the logs.
ePatchApply cApplication::Fail(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Write("Error: ", format, arguments);
    va_end(arguments);
    if (mOptions.mAlert)
        ShowAlert(kPatchingAlertText, kAlertPatching, kAlertError);
    return ePatchApply::kFailed;
}

ePatchApply cApplication::Run(const std::u16string& listPath)
{
    std::string list = Native(listPath);
    if (list.empty())
        return Fail("the patch list path cannot be read");
    // A relative path is anchored before it is normalised. Started in /g, "Patches/patch.info"
    // becomes /g/Patches/patch.info, which gives /g/Patches as mPatches and /g as mInstall.
    if (list[0] != '/') {
        std::error_code error;
        list = std::filesystem::current_path(error).string() + "/" + list;
    }
    mList = PatchFiles::Lexical(list);
    mPatches = PatchFiles::Lexical(PatchFiles::FolderOf(mList));
    mInstall = PatchFiles::Lexical(PatchFiles::FolderOf(mPatches));
    const std::string folderName = PatchFiles::FileNameOf(mPatches);
    if (Zo::IO::CaseInsensitivePath::Fold(folderName) != kPatchesFolderName || mPatches == mInstall)
        return Fail("the patch list %s does not lie in a Patches folder", mList.c_str());
    if (PatchFiles::KindOf(mPatches) != Kind::kFolder || PatchFiles::KindOf(mList) != Kind::kFile)
        return Fail("the patch list %s is not a plain file in a plain folder", mList.c_str());

    // An earlier application that did not finish is settled first.
    std::string error;
    // This must come before the checks, which look at the installed files as they stand, and
    // before PrepareJournal, which writes a journal to the same path and would replace the record
    // of the earlier run.
    if (!PatchJournal::Recover(mPatches, error))
        return Fail("%s", error.c_str());
    if (!PatchInfoFile::Read(mList, mInfo, error))
        return Fail("patch list %s: %s", mList.c_str(), error.c_str());
    // The path must equal its own normalised form, so one with ".." steps is refused. An empty
    // path cannot pass either: it would have '\0' where the '/' is wanted.
    const std::string log = PatchFiles::Lexical(mInfo.mLogPath);
    const Kind logKind = PatchFiles::KindOf(log);
    if (log != mInfo.mLogPath || log[0] != '/' || PatchFiles::FileNameOf(log) != kLogFileName ||
        (logKind != Kind::kMissing && logKind != Kind::kFile))
        return Fail("the log path of %s is not a file %s", mList.c_str(), kLogFileName);
    mLog = std::make_unique<cPatchLog>(Wide(log).c_str());
    Log("Applying patch list %s", mList.c_str());

    if (!CheckList(error) || !PrepareJournal(error))
        return Fail("%s", error.c_str());
    if (!ApplyFiles(error)) {
        // The undo has its own error text, so the message passed to Fail is still the one that
        // stopped the copies.
        std::string undo;
        if (!PatchJournal::Recover(mPatches, undo))
            Log("Error: undoing the patch failed (%s); the next start tries again", undo.c_str());
        else
            Log("The patch was undone; every installed file is as it was");
        return Fail("%s", error.c_str());
    }
    // Commit has to come first: on an open journal Recover undoes the files, as in the failure
    // branch above, while on a closed one it only tidies up. All files are in place by now, so
    // trouble here is logged and does not fail the run.
    if (!PatchJournal::Commit(mPatches + "/" + PatchJournal::kFileName))
        Log("the patch journal could not be closed; the next start removes the backups");
    else if (!PatchJournal::Recover(mPatches, error))
        Log("%s", error.c_str());
    Log("Patches applied: %zu files, %llu bytes", mFiles.size(), (unsigned long long)mTotal);
    // The log is released before the folder is deleted and another process starts. A failing
    // Restart is therefore reported through AppLog alone.
    mLog.reset();
    std::error_code removeError;
    // The error_code form does not throw; a folder that cannot be removed does not stop the
    // restart.
    std::filesystem::remove_all(mPatches, removeError);
    if (!Restart(error))
        return Fail("%s", error.c_str());
    return ePatchApply::kRestarted;
}

// Gives an empty string when no folder is found, which CheckList refuses. Otherwise the result is
// normalised, so it can be compared as text with the list's line.
std::string cApplication::DataFolderForInstall() const
{
    std::u16string folder;
    if (Switches::Value(mCommandLine, Switches::kDataDir, folder))
        return PatchFiles::Lexical(Native(CanonicalFolder(folder)));
    std::u16string found;
    if (!FindFolderInAncestors(Wide(mInstall + "/").c_str(), u"Data", found))
        return {};
    return PatchFiles::Lexical(Native(CanonicalFolder(found)));
}

bool cApplication::CheckStaging(const std::string& line, std::string& folder, std::string& error)
{
    folder = PatchFiles::Lexical(line);
    // The leading '/' is tested on the line as given, the position on the normalised folder: with
    // mPatches /g/Patches, "/g/Patches/../other" becomes /g/other and is refused.
    if (line.empty() || line[0] != '/' || !PatchFiles::IsBelow(folder, mPatches)) {
        error = "staging folder '" + line + "' does not lie inside " + mPatches;
        return false;
    }
    // Every step from the Patches folder down is a plain folder.
    std::string path = mPatches;
    size_t start = mPatches.size() + 1;
    // The text test above cannot see a link halfway down, so each prefix is looked up on disk. For
    // /g/Patches/bin/1 the loop starts at index 11 and tests /g/Patches/bin, then
    // /g/Patches/bin/1.
    while (start <= folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos)
            end = folder.size();
        path = folder.substr(0, end);
        if (PatchFiles::KindOf(path) != Kind::kFolder) {
            error = "staging folder '" + line + "' is not a plain folder";
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool cApplication::CheckList(std::string& error)
{
    if (!Switches::Has(mCommandLine, Switches::kUpgrading) || !Switches::Has(mCommandLine, Switches::kPatch)) {
        error = "the upgrading and patch switches must both be given";
        return false;
    }
    // mInstall was derived from where the list lies; the list's own line can only confirm it, not
    // choose another folder.
    if (mInfo.mInstallFolder.empty() || PatchFiles::Lexical(mInfo.mInstallFolder) != mInstall ||
        mInfo.mInstallFolder[0] != '/') {
        error = "install folder '" + mInfo.mInstallFolder + "' is not the folder that holds " + mPatches;
        return false;
    }
    std::string folder;
    if (!CheckStaging(mInfo.mBinaryStaging, folder, error))
        return false;
    mStaging.emplace_back(folder, mInstall);
    // Without a data folder line mData stays empty and the data staging lines are not looked at.
    if (!mInfo.mDataFolder.empty()) {
        mData = DataFolderForInstall();
        if (mData.empty() || mInfo.mDataFolder[0] != '/' || PatchFiles::Lexical(mInfo.mDataFolder) != mData) {
            error = "data folder '" + mInfo.mDataFolder + "' is not the data folder of " + mInstall;
            return false;
        }
        if (PatchFiles::KindOf(mData) != Kind::kFolder) {
            error = "data folder '" + mData + "' is not a plain folder";
            return false;
        }
        for (const std::string& line : mInfo.mDataStaging) {
            if (!CheckStaging(line, folder, error))
                return false;
            mStaging.emplace_back(folder, mData);
        }
    }
    // Gathering waits until every staging folder has been accepted, because Gather itself trusts
    // the folder it is given.
    for (const auto& [staging, root] : mStaging)
        if (!Gather(staging, root, error))
            return false;
    return true;
}

// Walks from root one name at a time and settles each on its installed spelling. If the disk holds
// "Data" and the parts are "data" and "a.package", the result lies in root/Data. Folders that do
// not exist yet are noted in mNewFolders, not made.
bool cApplication::Destination(const std::string& root, const std::vector<std::string>& parts,
                               std::string& destination, std::string& error)
{
    std::string path = root;
    bool fresh = false; // below a folder still to be made
    std::vector<std::string> names;
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        std::string next = path + "/" + parts[i];
        // Nothing can exist below a folder that is still to be made, so the disk is not asked
        // there.
        Kind kind = fresh ? Kind::kMissing : PatchFiles::KindOf(next);
        if (kind == Kind::kMissing && !fresh && mNewFolderSet.count(next) == 0 && ListFolder(path, names)) {
            // The installed name may differ in case.
            const std::string folded = Zo::IO::CaseInsensitivePath::Fold(parts[i]);
            // Reached only when the exact spelling is missing, so an exact match wins; among names
            // that differ only in case, the first in sorted order is taken.
            for (const std::string& name : names)
                if (Zo::IO::CaseInsensitivePath::Fold(name) == folded) {
                    next = path + "/" + name;
                    kind = PatchFiles::KindOf(next);
                    break;
                }
        }
        // A folder planned for an earlier file counts as a folder although the disk does not have
        // it yet; without this it would be listed twice.
        if (mNewFolderSet.count(next) != 0)
            kind = Kind::kFolder, fresh = true;
        const bool fits = last ? (kind == Kind::kMissing || kind == Kind::kFile)
                               : (kind == Kind::kMissing || kind == Kind::kFolder);
        if (!fits) {
            error = "destination '" + next + "' is a link or not a " + (last ? "file" : "folder");
            return false;
        }
        if (!last && kind == Kind::kMissing) {
            fresh = true;
            mNewFolderSet.insert(next);
            mNewFolders.push_back(next);
        }
        path = next;
    }
    // Tested on the resolved path, because a staged "patches" may have turned into the real
    // Patches folder through the case match.
    if (path == mPatches || PatchFiles::IsBelow(path, mPatches)) {
        error = "destination '" + path + "' lies inside the Patches folder";
        return false;
    }
    // PrepareJournal unlinks and creates the backup name beside a file, so a staged file of such a
    // name could be destroyed or mistaken for a backup.
    for (const char* suffix : {PatchJournal::kBackupSuffix, ".copying", ".patching", ".tmp"})
        if (path.ends_with(suffix)) {
            error = "destination '" + path + "' has a name the patch step keeps for itself";
            return false;
        }
    destination = path;
    return true;
}

bool cApplication::Gather(const std::string& staging, const std::string& root, std::string& error)
{
    // Depth first in name order; parts holds the path below the staging folder.
    struct Level
    {
        std::string mFolder;
        std::vector<std::string> mNames;
        size_t mNext = 0;
    };
    // While a level is open, parts holds one name fewer than the stack has levels, as the staging
    // folder itself adds none. Both are pushed and popped together; when the last level goes,
    // parts is already empty.
    std::vector<Level> stack(1);
    stack[0].mFolder = staging;
    std::vector<std::string> parts;
    if (!ListFolder(staging, stack[0].mNames)) {
        error = "staging folder '" + staging + "' cannot be read";
        return false;
    }
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.mNext == level.mNames.size()) {
            stack.pop_back();
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        // Copied, and the index moved on, before descending: the push_back below may move the
        // stack's storage and leave level dangling.
        const std::string name = level.mNames[level.mNext++];
        const std::string path = level.mFolder + "/" + name;
        const Kind kind = PatchFiles::KindOf(path);
        if (kind == Kind::kFolder) {
            Level inner;
            inner.mFolder = path;
            if (!ListFolder(path, inner.mNames)) {
                error = "staging folder '" + path + "' cannot be read";
                return false;
            }
            parts.push_back(name);
            stack.push_back(std::move(inner));
            continue;
        }
        if (kind != Kind::kFile) {
            error = "staged entry '" + path + "' is a link or not a plain file";
            return false;
        }
        // Comes after the kind test, so a link named like this still refuses the list.
        if (name == kReadyFile)
            continue;
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0) {
            error = "Failed to get file size '" + path + "'.";
            return false;
        }
        std::vector<std::string> destinationParts = parts;
        destinationParts.push_back(name);
        cStagedFile file;
        file.mSource = path;
        file.mSize = uint64_t(info.st_size);
        if (!Destination(root, destinationParts, file.mDestination, error))
            return false;
        mTotal += file.mSize;
        mFiles.push_back(std::move(file));
    }
    return true;
}

// Collects all records first, then removes stale backups, writes the journal, makes the folders
// and lastly the backups. The journal has to be on disk before the first mkdir or link, or an
// interruption would leave changes that no record names.
bool cApplication::PrepareJournal(std::string& error)
{
    std::vector<cJournalRecord> records;
    records.push_back({'R', 0, mInstall});
    // A data folder inside the installation is covered by the first root: /g with /g/Data gives
    // one 'R' record, /g with /d/Data gives two.
    if (!mData.empty() && !PatchFiles::IsBelow(mData, mInstall) && mData != mInstall)
        records.push_back({'R', 0, mData});
    for (const std::string& folder : mNewFolders)
        records.push_back({'D', 0, folder});
    std::set<std::string> seen;
    std::vector<std::string> backups;
    for (const cStagedFile& file : mFiles) {
        if (!seen.insert(file.mDestination).second)
            continue; // a later step of the same file: the first record keeps the original
        // The journal tells files that exist ('B', with their mode and a backup) from those the
        // patch adds ('N'), which have no original to keep.
        if (PatchFiles::KindOf(file.mDestination) == Kind::kFile) {
            records.push_back({'B', PatchFiles::ModeOf(file.mDestination), file.mDestination});
            backups.push_back(file.mDestination);
        } else {
            records.push_back({'N', 0, file.mDestination});
        }
    }
    // A backup left from an unknown earlier run must never be taken for ours.
    for (const std::string& file : backups)
        ::unlink((file + PatchJournal::kBackupSuffix).c_str());
    const std::string journal = mPatches + "/" + PatchJournal::kFileName;
    if (!PatchJournal::Write(journal, records)) {
        error = "cannot write the patch journal " + journal;
        return false;
    }
    for (const std::string& folder : mNewFolders)
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
            error = "Failed to create directory '" + folder + "'.";
            return false;
        }
    for (const std::string& file : backups) {
        const std::string backup = file + PatchJournal::kBackupSuffix;
        // A hard link keeps the old content without copying it, but only because the file is later
        // replaced by a rename; writing into it in place would change the backup too. Where
        // linking fails, a real copy is made.
        if (::link(file.c_str(), backup.c_str()) != 0 &&
            !Zo::IO::FileCopy(Wide(file).c_str(), Wide(backup).c_str(), true)) {
            error = "cannot keep a backup of '" + file + "'";
            return false;
        }
    }
    return true;
}

bool cApplication::ApplyFiles(std::string& error)
{
    uint64_t done = 0;
    for (size_t i = 0; i < mFiles.size(); ++i) {
        const cStagedFile& file = mFiles[i];
        if (mOptions.mBeforeFile && !mOptions.mBeforeFile(i)) {
            error = "File copy failed: '" + file.mSource + "' -> '" + file.mDestination + "'.";
            return false;
        }
        // Progress is weighted by size: with files of 100 and 300 bytes the second starts at 0.25
        // and has a share of 0.75. If all files are empty, the file count is used instead, which
        // avoids dividing by zero.
        const float start = mTotal == 0 ? float(i) / float(mFiles.size()) : float(double(done) / double(mTotal));
        const float share = mTotal == 0 ? 1.0f / float(mFiles.size()) : float(double(file.mSize) / double(mTotal));
        if (!CopyPatchFile(Wide(file.mSource).c_str(), Wide(file.mDestination).c_str(), mOptions.mProgress, start,
                           share)) {
            error = GetLastPatchError();
            return false;
        }
        done += file.mSize;
        if (mOptions.mProgress)
            mOptions.mProgress(mTotal == 0 ? float(i + 1) / float(mFiles.size()) : float(double(done) / double(mTotal)));
        Log("Patched '%s' -> '%s'", file.mSource.c_str(), file.mDestination.c_str());
    }
    return true;
}

bool cApplication::Restart(std::string& error)
{
    // The folder comes from mInstall and only the file name from argument 0, since this run was
    // itself started from a staged program.
    const std::string program = mInstall + "/" + PatchFiles::FileNameOf(Native(mCommandLine.GetArgument(0)));
    int32_t index;
    // Removing an argument shifts the rest, so the search starts over until no copy is left;
    // starting at 1 spares the program name. A switch left behind would send the new program into
    // patching again.
    while ((index = mCommandLine.FindSwitch(Switches::kPatch, false, nullptr, 1)) > 0)
        mCommandLine.RemoveArgument(index, true);
    while ((index = mCommandLine.FindSwitch(Switches::kUpgrading, false, nullptr, 1)) > 0)
        mCommandLine.RemoveArgument(index, true);
    std::vector<std::string> arguments{program};
    for (uint32_t i = 1; i < mCommandLine.GetArgumentCount(); ++i)
        arguments.push_back(ConvertToString8FromString16(mCommandLine.GetArgument(int32_t(i))));
    AppLog("patch: starting the patched program %s", program.c_str());
    if (!PatchRestart::StartProgram(arguments)) {
        error = "the patched program " + program + " could not be started";
        return false;
    }
    return true;
}

} // namespace

ePatchApply ApplyPatches(const std::u16string& listPath, CommandLine& commandLine, const cPatchApplyOptions& options)
{
    cApplication application(commandLine, options);
    return application.Run(listPath);
}

bool RecoverPatchApplication(const CommandLine& commandLine)
{
    std::string program = Native(commandLine.GetArgument(0));
    // Without a program path there is no folder to look in, which counts as nothing to recover.
    if (program.empty())
        return true;
    if (program[0] != '/') {
        std::error_code error;
        program = std::filesystem::current_path(error).string() + "/" + program;
    }
    // For a program /g/bin/game this gives /g/bin/Patches.
    const std::string folder = PatchFiles::Lexical(PatchFiles::FolderOf(PatchFiles::Lexical(program))) + "/Patches";
    std::string error;
    if (PatchJournal::Recover(folder, error))
        return true;
    AppLog("patch: %s", error.c_str());
    return false;
}
