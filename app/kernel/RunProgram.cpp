/*
 * Looks a bare program name up in the PATH folders and starts the first executable regular file it
 * finds. RunProgram copies its arguments into strings, builds the argv array over them, spawns the
 * child with this process's environment and leaves the waiting to a detached thread.
 */
#include "app/kernel/RunProgram.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

std::string FindProgramOnPath(const char* program)
{
    if (!program || !*program || std::strchr(program, '/'))
        return {};
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    std::string folders = path;
    size_t start = 0;
    // The <= lets an empty last folder count: for "/bin:" start reaches 5, the size, and the
    // current folder is tried.
    while (start <= folders.size())
    {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (folder.empty())
            folder = ".";
        const std::string candidate = folder + "/" + program;
        struct stat info{};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

bool RunProgram(const char* program, ...)
{
    const std::string file = FindProgramOnPath(program);
    if (file.empty())
        return false;
    std::vector<std::string> arguments{program};
    va_list list;
    va_start(list, program);
    // The caller must end the list with a null pointer, which is what stops this loop.
    while (const char* argument = va_arg(list, const char*))
        arguments.emplace_back(argument);
    va_end(list);
    std::vector<char*> argv;
    // argv points into these strings, so arguments must not change from here until the spawn.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    if (::posix_spawn(&child, file.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // The program runs on by itself; a waiting thread collects its exit so it leaves no zombie.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
    return true;
}
