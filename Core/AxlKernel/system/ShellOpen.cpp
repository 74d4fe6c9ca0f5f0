#include "Core/AxlKernel/system/ShellOpen.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/system/Process.h"
#include "Core/AxlKernel/system/SearchPath.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <mutex>

namespace Zo::IO {

namespace {

std::mutex gLauncherMutex;
ShellLauncher gLauncher;

bool DefaultLauncher(const std::vector<std::string>& arguments)
{
    char opener[4096];
    if (!FindInPath("xdg-open", opener, nullptr, sizeof(opener)))
        return false;
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    return Spawn(opener, argv.data(), false) > 0;
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i] != 0; ++i)
    {
        if (i >= text.size())
            return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool IsWebAddress(const std::string& text)
{
    size_t schemeLength = 0;
    if (StartsWithNoCase(text, "http://"))
        schemeLength = 7;
    else if (StartsWithNoCase(text, "https://"))
        schemeLength = 8;
    else
        return false;
    if (text.size() <= schemeLength)
        return false;
    for (const char c : text)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

bool Launch(const std::string& argument)
{
    ShellLauncher launcher;
    {
        std::lock_guard<std::mutex> lock(gLauncherMutex);
        launcher = gLauncher;
    }
    const std::vector<std::string> arguments{"xdg-open", argument};
    return launcher ? launcher(arguments) : DefaultLauncher(arguments);
}

} // namespace

ShellLauncher SetShellLauncher(ShellLauncher launcher)
{
    std::lock_guard<std::mutex> lock(gLauncherMutex);
    ShellLauncher previous = std::move(gLauncher);
    gLauncher = std::move(launcher);
    return previous;
}

bool ShellOpenArgument(const std::string& text, std::string& argument)
{
    argument.clear();
    if (text.empty() || text.find('\0') != std::string::npos)
        return false;
    if (IsWebAddress(text))
    {
        argument = text;
        return true;
    }
    // Otherwise only an existing folder, named by its absolute path (so it can never be
    // taken for an option of the opener).
    std::string native;
    if (!CaseInsensitivePath::Resolve(text, native))
        return false;
    struct stat st;
    if (::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    char* real = ::realpath(native.c_str(), nullptr);
    if (!real)
        return false;
    argument = real;
    std::free(real);
    return !argument.empty() && argument[0] == '/';
}

bool ShellOpenUrl(const char16_t* text)
{
    return text && ShellOpenUrl(ConvertToString8(text).c_str());
}

bool ShellOpenUrl(const char* text)
{
    std::string argument;
    return text && ShellOpenArgument(text, argument) && Launch(argument);
}

bool ShellOpen(const char16_t* text)
{
    return ShellOpenUrl(text);
}

bool ShellOpenDataFile(const std::string& path, const std::string& dataFolder)
{
    std::string native;
    if (path.empty() || dataFolder.empty() || path.find('\0') != std::string::npos ||
        !CaseInsensitivePath::Resolve(path, native))
        return false;
    char* realFile = ::realpath(native.c_str(), nullptr);
    char* realFolder = ::realpath(dataFolder.c_str(), nullptr);
    std::string file = realFile ? realFile : "";
    std::string folder = realFolder ? realFolder : "";
    std::free(realFile);
    std::free(realFolder);
    if (file.empty() || folder.empty())
        return false;
    if (folder.back() != '/')
        folder += '/';
    struct stat st;
    if (file.compare(0, folder.size(), folder) != 0 || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return Launch(file);
}

} // namespace Zo::IO
