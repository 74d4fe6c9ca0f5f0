/*
 * Keeps the undo list of a patch application as text and carries it out. Parse refuses the whole
 * text for one bad line, because Recover renames, removes and changes modes at the paths it
 * yields. Recover walks the records from last to first, and the committed flag decides whether it
 * only drops the backups or puts the old state back. The journal itself goes last and only after
 * full success, so a pass that failed or was cut off can start again from the same list.
 */
#include "app/shell/patch/PatchJournal.h"

#include "app/shell/patch/PatchFiles.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace PatchJournal {

namespace {

constexpr std::string_view kHeader = "QMPATCHJOURNAL 1";
constexpr size_t kMaxJournal = 64 * 1024 * 1024;

bool IsSafePath(std::string_view path)
{
    // A relative path would mean another place whenever the working folder changes.
    if (path.empty() || path[0] != '/')
        return false;
    // Lexical takes '\' for a separator, so a name holding one is refused here.
    for (char c : path)
        if (uint8_t(c) < 0x20 || c == 0x7F || c == '\\')
            return false;
    // Only a path already in normal form passes: "/a/../b" becomes "/b" and is refused, as are a
    // doubled or a final '/'. IsBelow relies on this form.
    return PatchFiles::Lexical(std::string(path)) == path;
}

bool ParseMode(std::string_view text, uint32_t& mode)
{
    // Four octal digits reach at most 7777, the same bits that PatchFiles::ModeOf keeps, so the
    // sum cannot overflow.
    if (text.empty() || text.size() > 4)
        return false;
    mode = 0;
    for (char c : text) {
        if (c < '0' || c > '7')
            return false;
        // "644" runs through 6, 52 and 420.
        mode = mode * 8 + uint32_t(c - '0');
    }
    return true;
}

std::string Octal(uint32_t mode)
{
    std::string text;
    // The body runs at least once, so mode 0 becomes "0"; ParseMode refuses an empty text. 420
    // yields 4, 4 and 6 from the low end, giving "644".
    do {
        text.insert(text.begin(), char('0' + (mode & 7)));
        mode >>= 3;
    } while (mode != 0);
    return text;
}

// An entry that is missing counts as removed.
bool RemoveFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    struct stat first, second;
    // Inode numbers are unique only within one device, so both must match. Two hard links to one
    // file do match.
    return ::lstat(a.c_str(), &first) == 0 && ::lstat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace

bool Parse(std::string_view text, std::vector<cJournalRecord>& records, bool& committed)
{
    records.clear();
    committed = false;
    std::vector<std::string> roots;
    size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (first) {
            if (line != kHeader)
                return false;
            first = false;
            continue;
        }
        if (committed)
            return false; // nothing follows the commit
        if (line == "C") {
            committed = true;
            continue;
        }
        // The shortest record is a kind, a tab and one character of path.
        if (line.size() < 3 || line[1] != '\t')
            return false;
        cJournalRecord record;
        record.mKind = line[0];
        std::string_view rest = line.substr(2);
        if (record.mKind == 'B') {
            const size_t tab = rest.find('\t');
            if (tab == std::string_view::npos || !ParseMode(rest.substr(0, tab), record.mMode))
                return false;
            rest = rest.substr(tab + 1);
        } else if (record.mKind != 'R' && record.mKind != 'D' && record.mKind != 'N') {
            return false;
        }
        if (!IsSafePath(rest))
            return false;
        record.mPath = rest;
        // Only "R" lines already read count as roots, so a root must stand before the paths that
        // lie below it.
        if (record.mKind == 'R') {
            roots.push_back(record.mPath);
        } else {
            bool inside = false;
            for (const std::string& root : roots)
                inside = inside || PatchFiles::IsBelow(record.mPath, root);
            if (!inside)
                return false;
        }
        records.push_back(std::move(record));
    }
    // A text without the header line, such as an empty one, is refused; the header alone is a
    // valid journal without records.
    return !first;
}

std::string Format(const std::vector<cJournalRecord>& records)
{
    std::string text(kHeader);
    text += '\n';
    // Nothing is checked here: paths must already have the form that Parse accepts, and a root
    // must come before its contents, or Recover will refuse the journal.
    for (const cJournalRecord& record : records) {
        text += record.mKind;
        text += '\t';
        if (record.mKind == 'B')
            text += Octal(record.mMode) + '\t';
        text += record.mPath + '\n';
    }
    return text;
}

bool Write(const std::string& journalPath, const std::vector<cJournalRecord>& records)
{
    return PatchFiles::WriteFileReplacing(journalPath, Format(records));
}

bool Commit(const std::string& journalPath)
{
    // A single short append decides between undoing and keeping: without the "C" Recover undoes
    // the changes, and a "C" whose LF was lost still parses as committed.
    return PatchFiles::AppendAndSync(journalPath, "C\n");
}

bool Recover(const std::string& patchesFolder, std::string& error)
{
    std::string folder = patchesFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    const std::string journalPath = folder + kFileName;
    // Asking for the kind first separates no journal, which is success, from one that exists but
    // cannot be read.
    const PatchFiles::Kind kind = PatchFiles::KindOf(journalPath);
    if (kind == PatchFiles::Kind::kMissing)
        return true;
    std::string text;
    std::vector<cJournalRecord> records;
    bool committed = false;
    if (kind != PatchFiles::Kind::kFile || !PatchFiles::ReadSmallFile(journalPath, kMaxJournal, text) ||
        !Parse(text, records, committed)) {
        error = "the patch journal " + journalPath + " cannot be read";
        return false;
    }
    bool good = true;
    // Going backwards removes the added files before the folders that hold them, and inner folders
    // before their parents, so rmdir can find them empty.
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        const std::string& path = record->mPath;
        switch (record->mKind) {
        case 'B':
            {
                const std::string backup = path + kBackupSuffix;
                if (committed) {
                    // RemoveFile stands before "&& good" so that it still runs after an earlier
                    // failure.
                    good = RemoveFile(backup) && good;
                    break;
                }
                RemoveFile(path + ".copying");
                RemoveFile(path + ".patching");
                // A backup already renamed back by an earlier try is missing: only the mode
                // is left to set.
                const PatchFiles::Kind backupKind = PatchFiles::KindOf(backup);
                if (backupKind == PatchFiles::Kind::kFile && IsSameFile(backup, path)) {
                    // Never replaced: rename would leave both names in place.
                    good = RemoveFile(backup) && good;
                } else if (backupKind == PatchFiles::Kind::kFile) {
                    if (::rename(backup.c_str(), path.c_str()) != 0) {
                        good = false;
                        error = "cannot restore " + path;
                        // This leaves only the switch: the remaining records are still undone, and
                        // error keeps the latest reason.
                        break;
                    }
                } else if (backupKind != PatchFiles::Kind::kMissing) {
                    good = false;
                    error = "the backup of " + path + " is not a file";
                    break;
                }
                // chmod follows links, so the mode is set only where the path itself is a plain
                // file.
                if (PatchFiles::KindOf(path) == PatchFiles::Kind::kFile)
                    ::chmod(path.c_str(), mode_t(record->mMode));
                break;
            }
        case 'N':
            if (!committed) {
                RemoveFile(path + ".copying");
                RemoveFile(path + ".patching");
                // A missing file needs no work, and an entry that is not a plain file is left
                // alone.
                if (PatchFiles::KindOf(path) == PatchFiles::Kind::kFile && !RemoveFile(path)) {
                    good = false;
                    error = "cannot remove " + path;
                }
            }
            break;
        case 'D':
            if (!committed)
                ::rmdir(path.c_str()); // only when empty; a folder left behind changes no file
            break;
        // An "R" record changes nothing here; it only bounds the other paths in Parse.
        default:
            break;
        }
    }
    if (!good)
        return false;
    // If the process ends just before this, the next call repeats the pass: backups already
    // renamed or removed are found missing and accepted.
    if (!RemoveFile(journalPath)) {
        error = "cannot remove the patch journal " + journalPath;
        return false;
    }
    return true;
}

} // namespace PatchJournal
