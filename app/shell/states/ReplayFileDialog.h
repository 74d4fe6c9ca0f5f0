#pragma once
// The open (or save) file dialog of the replay controls, over the system's common dialog. The
// dialog starts at the path in the buffer (made a full path first) and, when it opens, grows
// to 800 x 600 in place and shows its file list as details. path is in and out: UTF-8, at most
// kReplayPathBytes - 1 bytes.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

inline constexpr size_t kReplayPathBytes = 260;

struct cFileDialogFilter
{
    std::string mDescription;
    std::string mPattern;
};

// True with the chosen path in path; false when cancelled or when the chosen path does not fit
// (path then stays as it was).
bool RunFileDialog(bool save, std::string& path, const std::vector<cFileDialogFilter>& filters,
                   const char* defaultExtension);

// The program-wide path the replay controls open from, kept between uses.
std::string& ReplayDialogPath();
