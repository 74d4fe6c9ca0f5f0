/*
 * Feeds console lines from a text or a file to the cheat manager, one after another. The file is
 * read whole and checked for size before its first line runs. A refused or failing line is counted
 * and the run goes on, so success of the file call says nothing about the single lines.
 */
#include "app/script/console/CheatFile.h"

#include "app/script/console/CheatManager.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"

#include <cstdio>
#include <fstream>
#include <string>

CheatFileResult RunCheatText(CheatManager& manager, std::string_view text)
{
    CheatFileResult result;
    size_t pos = 0;
    std::string line;
    while (pos < text.size())
    {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        // Steps past the line feed; after a last line without one, pos lies beyond the text and
        // the loop ends.
        pos = end + 1;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        size_t first = 0;
        while (first < raw.size() && (raw[first] == ' ' || raw[first] == '\t'))
            ++first;
        // Tested before the length, so an overlong comment is skipped without counting as a
        // failure.
        if (first == raw.size() || raw[first] == '#')
            continue;
        if (raw.size() > kMaxCheatLineLength)
        {
            manager.Print("Cheat line too long; skipped.\n");
            ++result.mLinesFailed;
            continue;
        }
        // A zero byte would cut the line short unseen: such a line is refused as well.
        if (raw.find('\0') != std::string_view::npos)
        {
            manager.Print("Cheat line holds a zero byte; skipped.\n");
            ++result.mLinesFailed;
            continue;
        }
        // ExecuteLine needs a zero-terminated string, which a view into the text is not.
        line.assign(raw);
        ++result.mLinesRun;
        if (!manager.ExecuteLine(line.c_str()))
            ++result.mLinesFailed;
    }
    return result;
}

bool RunCheatFile(CheatManager& manager, const char* path, CheatFileResult* result)
{
    if (!path)
        return false;
    std::string native;
    Zo::IO::CaseInsensitivePath::Resolve(path, native);
    std::ifstream file(native, std::ios::binary);
    if (!file)
        return false;
    std::string text;
    char buffer[4096];
    // The last, partly filled block makes read fail, yet its bytes still count; gcount tells it
    // from the true end.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
    {
        text.append(buffer, size_t(file.gcount()));
        if (text.size() > kMaxCheatFileSize)
        {
            manager.Print("Cheat file too large; nothing run.\n");
            return false;
        }
    }
    const CheatFileResult counts = RunCheatText(manager, text);
    if (result)
        *result = counts;
    return true;
}
