#pragma once
// Replacing a file's contents so that no moment of the write, a kill or a crash included,
// leaves a mix: the new contents go into a temporary file beside the old one, are flushed to
// the disk, and the temporary file is renamed over the old one (a rename within a folder is
// atomic), so a reader, or the next run, finds the old file or the new one whole.
//
// Temporary files are hidden, named ".qmpart-<file name>-<process>-<count>": folder scans leave
// them alone (IsReplacementName), and one a killed writer left behind is only ever junk.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Zo::IO {

// A temporary file name beside path (same folder), unique in this process.
std::string ReplacementPath(const std::string& path);
// How the names of the temporary files of a file named fileName (the last part of its path)
// begin, whichever process made them: ".qmpart-<file name>-".
std::string ReplacementNamePrefix(std::string_view fileName);
// True for the last part of a path made by ReplacementPath.
bool IsReplacementName(std::string_view name);
bool IsReplacementName(std::u16string_view name);
// True for a temporary file name whose writing process has ended (a writer killed before its
// rename): such a file is junk and may be removed.
bool IsStaleReplacementName(std::u16string_view name);

// Flushes the temporary file (written and closed by the caller) to the disk and renames it over
// path, then flushes the folder so the rename itself survives a crash. False, with the
// temporary file removed and path untouched, on any failure.
bool CommitReplacement(const std::string& temporary, const std::string& path);

// Writes data as path's new contents through a temporary file (permission bits mode); false,
// with path untouched and no temporary file left, on any failure.
bool ReplaceFileContents(const std::string& path, const void* data, size_t size, uint32_t mode = 0644);

} // namespace Zo::IO
