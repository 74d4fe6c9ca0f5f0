#pragma once
// patch.info: the list that the patcher leaves in the patches folder for the next start,
// which applies the patches it names. UTF-8 text, every line ended by CR LF (a bare LF is
// taken too when reading):
//   1   the patch log's path (never empty)
//   2   the install folder: the program's files go there and the program starts from there
//       again; may be empty
//   3   the staging folder of the program's files (empty when line 2 is)
//   4   the data folder; may be empty
//   5…  staging folders of data files, read only when line 4 is set; empty lines skipped
// Reading refuses a text without four lines, an empty first line, a line longer than
// kMaxLine bytes, control characters or bytes that are not UTF-8.

#include <string>
#include <string_view>
#include <vector>

struct cPatchInfo
{
    std::string mLogPath;
    std::string mInstallFolder;
    std::string mBinaryStaging;
    std::string mDataFolder;
    std::vector<std::string> mDataStaging;
};

namespace PatchInfoFile {

inline constexpr const char* kFileName = "patch.info";
inline constexpr size_t kMaxLine = 4096;
// The file is read only up to this size.
inline constexpr size_t kMaxFile = 1024 * 1024;

// true with the lines; false with a one-line reason.
bool Parse(std::string_view text, cPatchInfo& info, std::string& error);
// The text of the file: four lines, then the data staging lines when line 4 is set.
std::string Format(const cPatchInfo& info);
// Writes path + ".tmp", flushes it to the disk and renames it over path; false (the
// temporary file removed, an old file left as it was) on any failure.
bool Write(const std::string& path, const cPatchInfo& info);
// Reads and parses the file; false with a reason.
bool Read(const std::string& path, cPatchInfo& info, std::string& error);

} // namespace PatchInfoFile
