#pragma once
// The file dialogs of a windowed run: the desktop's own file chooser, a separate program
// (zenity by default) started with an argument vector, never through a shell, whose standard
// output names the chosen file. The caller waits until the person has chosen or cancelled, as
// with a modal system dialog.

#include <optional>
#include <string>
#include <vector>

namespace Win32Layer::Internal {

struct FileChooserRequest
{
    bool save = false;
    std::u16string title;                // empty: "Open" or "Save As"
    std::vector<std::u16string> filter;  // description, patterns ("*.a;*.b"), description, ...
    std::u16string initialFile;          // empty: none
};

// The chooser's command line, the program first: a file selection with the title, the
// initial file, one filter a description (patterns separated by spaces) and, to save, the
// save mode that asks before it overwrites.
std::vector<std::string> FileChooserCommand(const std::string& program, const FileChooserRequest& request);

// Runs the command (the program found through PATH) to its end: the path it printed, without
// its line end, when it ended with 0 and printed one; nothing when the person cancelled, the
// program could not start or failed (each failure logged once a call).
std::optional<std::u16string> RunFileChooser(const std::vector<std::string>& command);

} // namespace Win32Layer::Internal
