/*
 * Answers a named setting from the switch layer, then the process environment, then the file
 * layer, and writes only the file layer back to disk. Load reads a file piece by piece and passes
 * the text to LoadText, which splits it into checked assignments; command-line text goes through
 * the same split. The checks stand in front of both maps, so whatever these hold fits on one line
 * of the file format. No lock guards the maps, so callers on several threads must arrange their
 * own.
 */
#include "app/kernel/AppSettings.h"

#include "Core/AxlKernel/io/SpecialDirectory.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// The result is a view into text, so it lasts only as long as the caller's characters. Dropping
// '\r' lets files with CRLF line ends parse.
std::string_view Trim(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '\r'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return text.substr(begin, end - begin);
}

// "Name=Value" split at the first '='; false when there is none or either side is bad.
bool SplitAssignment(std::string_view text, std::string_view& name, std::string_view& value)
{
    // Only the first '=' splits: "Path = a=b" gives the name "Path" and the value "a=b". An empty
    // value passes.
    size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return false;
    name = Trim(text.substr(0, equals));
    value = Trim(text.substr(equals + 1));
    return cAppSettings::IsValidName(name) && cAppSettings::IsValidValue(value);
}

} // namespace

// Checks nothing itself: LoadText, Set and SetOverride validate first.
void cAppSettings::Assign(Layer& layer, std::string_view name, std::string_view value)
{
    // A name keeps the spelling it was first given.
    auto found = layer.find(name);
    if (found != layer.end())
        found->second = std::string(value);
    else
        layer.emplace(std::string(name), std::string(value));
}

bool cAppSettings::NameLess::operator()(std::string_view a, std::string_view b) const
{
    // "App" sorts before "AppDir", while "APPDIR" and "appdir" compare equal and share one entry.
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
    {
        char x = Zo::StdC::ToLowerAscii(a[i]);
        char y = Zo::StdC::ToLowerAscii(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool cAppSettings::IsValidName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    for (char c : name)
    {
        // Leaving out '=', '#', ';' and blanks keeps a written name from being read back as a
        // comment or split in the wrong place.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '.' || c == '-' || c == '/';
        if (!ok)
            return false;
    }
    return true;
}

bool cAppSettings::IsValidValue(std::string_view value)
{
    if (value.size() > kMaxValueLength)
        return false;
    for (char c : value)
        if (c == '\n' || c == '\r' || c == '\0')
            return false;
    return true;
}

std::string cAppSettings::EnvironmentName(std::string_view name)
{
    std::string out = "QUILLMOOR_";
    for (char c : name)
    {
        // Different names can meet in one variable: "ui.size" and "ui-size" both give
        // QUILLMOOR_UI_SIZE.
        if (c >= 'a' && c <= 'z')
            out += char(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out += c;
        else
            out += '_';
    }
    return out;
}

std::string cAppSettings::GetDefaultPath()
{
    char folder[4096];
    if (Zo::IO::GetSpecialDirectory(Zo::IO::kSpecialDirectoryConfig, folder, false, sizeof(folder)) <= 0)
        return std::string();
    return std::string(folder) + "Quillmoor/Settings.txt";
}

size_t cAppSettings::LoadText(std::string_view text)
{
    mFile.clear();
    size_t skipped = 0;
    size_t position = 0;
    while (position < text.size())
    {
        size_t end = text.find('\n', position);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = Trim(text.substr(position, end - position));
        position = end + 1;
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        std::string_view name;
        std::string_view value;
        if (!SplitAssignment(line, name, value))
        {
            ++skipped;
            continue;
        }
        Assign(mFile, name, value);
    }
    return skipped;
}

bool cAppSettings::Load(const std::string& path)
{
    // Stored before the file is looked for, so a later Save without a path can create a missing
    // file.
    mPath = path;
    mFile.clear();
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return !error;
    // Folders and pipes are refused before the open, which could block on a pipe.
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string text;
    char buffer[4096];
    // The last read usually comes up short and fails, yet gcount still counts its bytes: 5000
    // bytes arrive as 4096 and then 904.
    while (file.read(buffer, sizeof(buffer)) || file.gcount() > 0)
    {
        text.append(buffer, size_t(file.gcount()));
        if (text.size() > kMaxFileSize)
            return false;
    }
    if (file.bad())
        return false;
    LoadText(text);
    return true;
}

size_t cAppSettings::ApplyCommandLine(const CommandLine& commandLine)
{
    size_t taken = 0;
    std::u16string value;
    for (int32_t index = commandLine.FindSwitch(u"setting", false, &value); index >= 0;
         index = commandLine.FindSwitch(u"setting", false, &value, index + 1))
    {
        std::string text = ::ConvertToString8FromString16(value);
        std::string_view name;
        std::string_view assigned;
        if (SplitAssignment(text, name, assigned) && SetOverride(name, assigned))
            ++taken;
    }
    return taken;
}

bool cAppSettings::SetOverride(std::string_view name, std::string_view value)
{
    if (!IsValidName(name) || !IsValidValue(value))
        return false;
    Assign(mSwitches, name, value);
    return true;
}

bool cAppSettings::Get(std::string_view name, std::string& value) const
{
    if (!IsValidName(name))
        return false;
    auto fromSwitch = mSwitches.find(name);
    if (fromSwitch != mSwitches.end())
    {
        value = fromSwitch->second;
        return true;
    }
    if (const char* environment = std::getenv(EnvironmentName(name).c_str()))
    {
        // A variable that is set but empty is valid and hides the file's value; one with a line
        // break is passed over.
        if (IsValidValue(environment))
        {
            value = environment;
            return true;
        }
    }
    auto fromFile = mFile.find(name);
    if (fromFile == mFile.end())
        return false;
    value = fromFile->second;
    return true;
}

std::string cAppSettings::GetOr(std::string_view name, std::string_view fallback) const
{
    std::string value;
    if (!Get(name, value))
        value = fallback;
    return value;
}

bool cAppSettings::Set(std::string_view name, std::string_view value)
{
    if (!IsValidName(name) || !IsValidValue(value))
        return false;
    // Trimmed as a load would trim it, but after the length check, so outer blanks count towards
    // the limit.
    value = Trim(value);
    if (value.empty())
    {
        auto found = mFile.find(name);
        if (found != mFile.end())
            mFile.erase(found);
        return true;
    }
    Assign(mFile, name, value);
    return true;
}

std::string cAppSettings::ToText() const
{
    std::string text = "# Quillmoor settings: Name = Value\n";
    for (const auto& [name, value] : mFile)
        text += name + " = " + value + "\n";
    return text;
}

bool cAppSettings::Save(const std::string& path)
{
    const std::string& target = path.empty() ? mPath : path;
    if (target.empty())
        return false;
    std::filesystem::path file(target);
    std::error_code error;
    if (file.has_parent_path())
    {
        std::filesystem::create_directories(file.parent_path(), error);
        if (error)
            return false;
    }
    // The process id keeps two processes that save at once from sharing a temporary file; staying
    // in the target's folder keeps the rename within one file system.
    std::string temporary = target + ".tmp" + std::to_string(::getpid());
    std::string text = ToText();
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out)
        return false;
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // Each call stands before "&& written" so that it runs, and the file is closed, even after an
    // earlier failure. The fsync comes before the rename so that the new file does not take the
    // old one's place with its data still unwritten.
    written = (std::fflush(out) == 0) && written;
    written = (::fsync(::fileno(out)) == 0) && written;
    written = (std::fclose(out) == 0) && written;
    if (!written || std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

cAppSettings& GetAppSettings()
{
    // Built once, even when several threads arrive first together, and never deleted, so it is
    // still there during static destruction. A failed load is not reported and leaves the file
    // layer empty. Switches are not applied here; that takes a call of ApplyCommandLine.
    static cAppSettings* settings = [] {
        auto* made = new cAppSettings();
        made->Load(cAppSettings::GetDefaultPath());
        return made;
    }();
    return *settings;
}
