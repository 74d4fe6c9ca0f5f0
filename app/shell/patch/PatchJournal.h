#pragma once
// The journal of a patch application: "patch.journal" in the patches folder, written whole
// (temporary file, flushed, renamed) before any installed file changes, so that an
// application that fails or is killed can be undone at once or at the next start.
// UTF-8 text, one record a line ended by LF, fields split by one tab:
//   "QMPATCHJOURNAL 1"   first line
//   "R <folder>"         a folder the application may change; every other path lies below one
//   "D <folder>"         a folder the application creates (listed parents first)
//   "B <mode> <file>"    an installed file that is replaced; its old content is kept as
//                        <file>.patchbackup (a hard link, else a copy); mode is octal
//   "N <file>"           a file the application adds
//   "C"                  appended when every file is in place: only the backups remain to
//                        be removed
// Undoing runs the records backwards: a kept backup is renamed over its file and the mode
// set again, an added file is removed, a created folder is removed when empty; the work
// files of an interrupted copy (".copying", ".patching") go too. Undoing twice is harmless.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct cJournalRecord
{
    char mKind = 0; // 'R', 'D', 'B' or 'N'
    uint32_t mMode = 0;
    std::string mPath;
};

namespace PatchJournal {

inline constexpr const char* kFileName = "patch.journal";
inline constexpr const char* kBackupSuffix = ".patchbackup";

// true with the records and whether the "C" line closes them; false for anything else
// (a path that is relative, holds "..", a control character, or lies outside every "R").
bool Parse(std::string_view text, std::vector<cJournalRecord>& records, bool& committed);
std::string Format(const std::vector<cJournalRecord>& records);

// Writes the journal file of the records (replacing one that exists).
bool Write(const std::string& journalPath, const std::vector<cJournalRecord>& records);
// Appends the "C" line, flushed.
bool Commit(const std::string& journalPath);

// Finishes what a journal in the folder describes: committed, the backups are removed;
// otherwise every change is undone. The journal is removed when all went well. true when
// there was no journal or it was handled; false (journal kept for the next try) with a
// reason.
bool Recover(const std::string& patchesFolder, std::string& error);

} // namespace PatchJournal
