/*
 * Asks for a file through a separate chooser program. FileChooserCommand turns a request into an
 * argument list in UTF-8, and RunFileChooser starts it with its standard output on a pipe, reads
 * that to the end, waits for the program and turns the printed path back into UTF-16. The calling
 * thread is blocked throughout, and a cancel, a failure and an unusable answer all come back as no
 * value.
 */
#include "compat/win32/DesktopFileChooser.h"

#include "compat/win32/LayerLog.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; it is handed on so that the chooser gets the same
// environment, the display settings included.
extern char** environ;

namespace Win32Layer::Internal {

namespace {

// The longest answer read: far past any path the dialogs' callers can take.
constexpr size_t kMaxAnswerBytes = 64 * 1024;

std::string Utf8(const std::u16string& text)
{
    return ConvertToString8FromString16(text);
}

// "*.replay;*.rpl" as the chooser writes patterns: "*.replay *.rpl".
std::string Patterns(const std::u16string& patterns)
{
    std::string out;
    std::string text = Utf8(patterns);
    size_t start = 0;
    // Empty pieces are skipped, so "*.a;;*.b" gives "*.a *.b". After the last piece start is size
    // + 1, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            if (!out.empty())
                out += ' ';
            out.append(text, start, end - start);
        }
        start = end + 1;
    }
    return out;
}

} // namespace

std::vector<std::string> FileChooserCommand(const std::string& program, const FileChooserRequest& request)
{
    // Each argument is an element of its own, so spaces and quotes in titles or paths need no
    // escaping.
    std::vector<std::string> command{program, "--file-selection"};
    const std::u16string title = !request.title.empty() ? request.title : request.save ? u"Save As" : u"Open";
    command.push_back("--title=" + Utf8(title));
    if (request.save) {
        command.push_back("--save");
        command.push_back("--confirm-overwrite");
    }
    if (!request.initialFile.empty())
        command.push_back("--filename=" + Utf8(request.initialFile));
    // The list is read in pairs; a last description without patterns is dropped, so five texts
    // give at most two filters.
    for (size_t i = 0; i + 1 < request.filter.size(); i += 2) {
        const std::string patterns = Patterns(request.filter[i + 1]);
        if (!patterns.empty())
            command.push_back("--file-filter=" + Utf8(request.filter[i]) + " | " + patterns);
    }
    return command;
}

std::optional<std::u16string> RunFileChooser(const std::vector<std::string>& command)
{
    if (command.empty())
        return std::nullopt;
    int out[2];
    // Close-on-exec keeps the pipe's own descriptors out of the chooser; the copy made on its
    // standard output does not carry the flag and stays open.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        Log("file chooser: no pipe (" + std::string(std::strerror(errno)) + ")");
        return std::nullopt;
    }
    std::vector<char*> argv;
    // The pointers refer to the strings in command, which have to stay unchanged until the spawn
    // returns.
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The toolkit's own warnings are no part of the program's log.
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int error = ::posix_spawnp(&child, command[0].c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The spawn call returns its error number instead of setting errno.
    if (error != 0) {
        ::close(out[0]);
        Log("file chooser: " + command[0] + " could not be started (" + std::strerror(error) + ")");
        return std::nullopt;
    }
    std::string answer;
    char buffer[4096];
    bool tooLong = false;
    // The end of the output is seen only because this process has closed its own writing end
    // above.
    for (;;) {
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Reading goes on after the limit, with the bytes thrown away, so the chooser cannot block
        // on a full pipe and never exit.
        if (answer.size() + size_t(got) > kMaxAnswerBytes)
            tooLong = true;
        else
            answer.append(buffer, size_t(got));
    }
    ::close(out[0]);
    int status = 0;
    // Waits after the pipe is drained, and starts again when a signal interrupts it; this also
    // clears the ended child from the process table.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Status 1 is zenity's cancel and is not logged; other non-zero codes and an end by a signal
    // are.
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
        Log("file chooser: " + command[0] + " failed (status " + std::to_string(status) + ")");
        return std::nullopt;
    }
    if (WEXITSTATUS(status) == 1 || tooLong)
        return std::nullopt; // cancelled (or an answer no caller could take)
    // Only line ends are trimmed, since a file name may end in spaces.
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    // One file is asked for: a second line is no path of it.
    if (answer.empty() || answer.find('\n') != std::string::npos || answer.find('\0') != std::string::npos)
        return std::nullopt;
    return ConvertToString16FromString8(answer);
}

} // namespace Win32Layer::Internal
