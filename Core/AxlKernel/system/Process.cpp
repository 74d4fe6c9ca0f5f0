#include "Core/AxlKernel/system/Process.h"
#include "Core/AxlKernel/system/ExecutablePath.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Zo::IO {

namespace {

int32_t WaitFor(pid_t pid)
{
    int status = 0;
    pid_t result;
    do
        result = ::waitpid(pid, &status, 0);
    while (result < 0 && errno == EINTR);
    if (result != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int32_t SpawnNative(const std::string& program, std::vector<std::string> arguments, bool wait)
{
    if (program.empty())
        return -1;
    if (arguments.empty())
        arguments.push_back(program);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return -1;
    if (wait)
        return WaitFor(pid);
    // Reaped in the background, so no child is left behind as a zombie.
    std::thread([pid] { WaitFor(pid); }).detach();
    return int32_t(pid);
}

} // namespace

void GetModuleFilePath(char16_t* destination, size_t capacity)
{
    if (!destination || capacity == 0)
        return;
    destination[0] = 0;
    const std::string native = Zo::System::ExecutablePath();
    std::u16string path;
    if (native.empty() || !PathFromNative(native, path) || path.size() + 1 > capacity)
        return;
    std::memcpy(destination, path.c_str(), (path.size() + 1) * sizeof(char16_t));
}

int32_t Spawn(const char16_t* program, const char16_t* const* arguments, bool wait)
{
    std::string native;
    if (!program || !PathToNative(program, native))
        return -1;
    std::vector<std::string> list;
    for (const char16_t* const* p = arguments; p && *p; ++p)
        list.push_back(ConvertToString8(*p));
    return SpawnNative(native, std::move(list), wait);
}

int32_t Spawn(const char* program, const char* const* arguments, bool wait)
{
    if (!program)
        return -1;
    std::vector<std::string> list;
    for (const char* const* p = arguments; p && *p; ++p)
        list.emplace_back(*p);
    return SpawnNative(CaseInsensitivePath::Normalize(program), std::move(list), wait);
}

} // namespace Zo::IO
