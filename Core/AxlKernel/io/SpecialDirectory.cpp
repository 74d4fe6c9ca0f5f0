/*
 * Maps a folder kind to an absolute path taken from environment variables, the user database and
 * the user-dirs.dirs file. The inner helpers report failure as an empty string; Lookup checks the
 * path, gives it a final '/' and creates the folder on request. The two public overloads then copy
 * the result out as UTF-16 or as native bytes, turning failure into -1.
 */
#include "Core/AxlKernel/io/SpecialDirectory.h"
#include "Core/AxlKernel/system/ExecutablePath.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/io/DirectoryTree.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace Zo::IO {

namespace {

std::string HomeDirectory()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    // The strings of the passwd entry live in this buffer, so the home path is copied into the
    // returned string before the buffer goes away.
    std::vector<char> buffer(16384);
    struct passwd pw;
    struct passwd* result = nullptr;
    // The call also returns 0 when the user has no entry; result is then null.
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir &&
        result->pw_dir[0] == '/')
        return result->pw_dir;
    return {};
}

// An XDG base directory: the variable when it holds an absolute path, else home + fallback.
std::string BaseDirectory(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    // An unset, empty or relative value falls through to the default below home.
    if (value && value[0] == '/')
        return value;
    const std::string home = HomeDirectory();
    return home.empty() ? std::string() : home + "/" + fallback;
}

// A user folder from user-dirs.dirs, else home + fallback.
std::string UserDirectory(const char* key, const char* fallback)
{
    const std::string home = HomeDirectory();
    if (home.empty())
        return {};
    const std::string config = BaseDirectory("XDG_CONFIG_HOME", ".config");
    if (!config.empty())
    {
        std::ifstream file(config + "/user-dirs.dirs");
        if (file)
        {
            std::stringstream content;
            content << file.rdbuf();
            std::string out;
            // A missing file, or one without a valid line for the key, ends in the fallback below.
            if (ParseUserDirs(content.str(), key, home, out))
                return out;
        }
    }
    return home + "/" + fallback;
}

std::string ProgramDirectory()
{
    return Zo::System::ExecutableFolder();
}

// A folder below the data folder; empty when there is no data folder.
std::string DataSubdirectory(const char* name)
{
    const std::string data = BaseDirectory("XDG_DATA_HOME", ".local/share");
    return data.empty() ? std::string() : data + "/" + name;
}

std::string SpecialDirectoryNative(int32_t kind)
{
    switch (kind)
    {
    case kSpecialDirectoryTemp:
    {
        const char* dir = std::getenv("TMPDIR");
        // A relative TMPDIR is passed on here but refused by Lookup, so the result is then failure
        // and not "/tmp".
        return (dir && dir[0] != 0) ? dir : "/tmp";
    }
    case kSpecialDirectoryRecycleBin: return DataSubdirectory("Trash");
    case kSpecialDirectoryFonts: return DataSubdirectory("fonts");
    case kSpecialDirectoryProgram: return ProgramDirectory();
    case kSpecialDirectoryDesktop:
    case kSpecialDirectoryCommonDesktop: return UserDirectory("XDG_DESKTOP_DIR", "Desktop");
    case kSpecialDirectoryAppData:
    case kSpecialDirectoryCommonAppData: return BaseDirectory("XDG_DATA_HOME", ".local/share");
    case kSpecialDirectoryDocuments:
    case kSpecialDirectoryCommonDocuments: return UserDirectory("XDG_DOCUMENTS_DIR", "Documents");
    case kSpecialDirectoryMusic:
    case kSpecialDirectoryCommonMusic: return UserDirectory("XDG_MUSIC_DIR", "Music");
    case kSpecialDirectoryPrograms:
    case kSpecialDirectoryCommonPrograms: return DataSubdirectory("applications");
    case kSpecialDirectoryConfig: return BaseDirectory("XDG_CONFIG_HOME", ".config");
    case kSpecialDirectoryCache: return BaseDirectory("XDG_CACHE_HOME", ".cache");
    default: return {}; // none, the Windows folder, unknown kinds
    }
}

// The folder with a final '/', created when asked; empty on failure.
std::string Lookup(int32_t kind, bool create)
{
    // Without create the folder need not exist: the path is returned unchecked against the file
    // system.
    std::string dir = SpecialDirectoryNative(kind);
    if (dir.empty() || dir[0] != '/')
        return {};
    if (dir.back() != '/')
        dir.push_back('/');
    if (create)
    {
        CreateDirectoryTree(dir.c_str());
        struct stat st;
        // The check on disk decides, not the outcome of the creation call, so a folder that was
        // already there counts as success and a plain file in its place as failure.
        if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return {};
    }
    return dir;
}

} // namespace

int32_t GetSpecialDirectory(int32_t kind, char16_t* destination, bool create, size_t capacity)
{
    // Emptied before anything can fail, so a caller that ignores -1 reads an empty text.
    if (destination && capacity > 0)
        destination[0] = 0;
    std::u16string wide;
    // Runs before the destination is checked, so with create set the folder may be made even
    // though the call returns -1.
    const std::string dir = Lookup(kind, create);
    // The capacity must cover the terminator, which the returned length leaves out: "/tmp/" needs
    // 6 units and returns 5.
    if (dir.empty() || !PathFromNative(dir, wide) || !destination || wide.size() + 1 > capacity)
        return -1;
    std::memcpy(destination, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    return int32_t(wide.size());
}

int32_t GetSpecialDirectory(int32_t kind, char* destination, bool create, size_t capacity)
{
    if (destination && capacity > 0)
        destination[0] = 0;
    const std::string dir = Lookup(kind, create);
    if (dir.empty() || !destination || dir.size() + 1 > capacity)
        return -1;
    std::memcpy(destination, dir.c_str(), dir.size() + 1);
    return int32_t(dir.size());
}

// Reads lines of the form KEY="value" and skips those that don't match. out is written only for a
// valid line, so it keeps its old content when the result is false.
bool ParseUserDirs(std::string_view content, std::string_view key, std::string_view home, std::string& out)
{
    bool found = false;
    size_t pos = 0;
    while (pos < content.size())
    {
        size_t end = content.find('\n', pos);
        // The last line may lack its newline; pos then passes the size and ends the loop.
        if (end == std::string_view::npos)
            end = content.size();
        std::string_view line = content.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const size_t equals = line.find('=');
        // The key must reach right up to the '=', so a space between them makes the line not
        // match.
        if (equals == std::string_view::npos || line.substr(0, equals) != key)
            continue;
        std::string_view value = line.substr(equals + 1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.remove_suffix(1);
        // The size test keeps a single quote character from serving as both the opening and the
        // closing one.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        std::string text;
        for (size_t i = 0; i < value.size(); ++i)
        {
            // A backslash gives way to the character after it; one at the very end has nothing to
            // escape and is kept.
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            text.push_back(value[i]);
        }
        std::string path;
        // "$HOME" must be the whole value or be followed by '/': with home "/home/u",
        // "$HOME/Music" gives "/home/u/Music", while "$HOMEX" is skipped.
        if (text.rfind("$HOME", 0) == 0 && (text.size() == 5 || text[5] == '/'))
            path = std::string(home) + text.substr(5);
        else if (!text.empty() && text[0] == '/')
            path = text;
        else
            continue;
        // A zero byte would cut the path short wherever it is later passed on as a C string.
        if (path.find('\0') != std::string::npos)
            continue;
        out = path; // the last valid line wins, as for the shell that reads it
        found = true;
    }
    return found;
}

} // namespace Zo::IO
