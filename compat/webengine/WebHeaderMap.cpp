/*
 * Stores headers as a list of name and value pairs, searched linearly and matched without regard
 * to ASCII case. Set and Parse look for a matching name before they append, so a name occurs once,
 * which lets Get and Remove stop at the first match. Parse collects a whole block in a local list
 * and merges it into the map only after the last line is accepted. Write turns the list back into
 * text in the same order.
 */
#include "compat/webengine/WebEngine.h"

#include <cstring>

namespace ZoWebKit {
namespace {

// Folds only A-Z by adding 32 ('A' 65 becomes 'a' 97), so the result does not depend on the locale
// and bytes above 127 must match exactly.
bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// Header names are tokens: letters, digits and !#$%&'*+-.^_`|~.
bool IsTokenCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    for (const char* p = "!#$%&'*+-.^_`|~"; *p; ++p)
        if (c == *p)
            return true;
    return false;
}

std::string Trim(const char* begin, const char* end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    return std::string(begin, end);
}

} // namespace

void WebHeaderMap::Set(const std::string& name, const std::string& value)
{
    for (auto& entry : mEntries)
        if (SameName(entry.first, name))
        {
            // Only the value changes; the entry keeps its place and the spelling of the name it
            // was first added with.
            entry.second = value;
            return;
        }
    mEntries.emplace_back(name, value);
}

const std::string* WebHeaderMap::Get(const std::string& name) const
{
    for (const auto& entry : mEntries)
        if (SameName(entry.first, name))
            return &entry.second;
    return nullptr;
}

bool WebHeaderMap::Remove(const std::string& name)
{
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it)
        if (SameName(it->first, name))
        {
            mEntries.erase(it);
            return true;
        }
    return false;
}

int32_t WebHeaderMap::Write(char* buffer, size_t capacity) const
{
    std::string text;
    for (const auto& [name, value] : mEntries)
        text += name + ": " + value + "\r\n";
    if (buffer == nullptr || capacity == 0)
        return -1;
    // The extra 1 is for the closing NUL: "A: b" with CR LF is 6 characters and needs a capacity
    // of 7. The INT32_MAX test keeps the returned length from overflowing.
    if (text.size() + 1 > capacity || text.size() > INT32_MAX)
    {
        buffer[0] = '\0';
        return -1;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<int32_t>(text.size());
}

// Merges into existing entries rather than replacing them, so call Clear first to read a fresh
// block.
bool WebHeaderMap::Parse(const char* text, size_t length)
{
    if (text == nullptr && length != 0)
        return false;
    std::vector<std::pair<std::string, std::string>> parsed;
    const char* end = text + length;
    const char* line = text;
    bool first = true;
    while (line < end)
    {
        // The search is bounded by length, so text needs no closing NUL, and a last line without
        // LF still counts.
        const char* stop = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        const char* next = stop ? stop + 1 : end;
        const char* lineEnd = stop ? stop : end;
        if (lineEnd > line && lineEnd[-1] == '\r')
            --lineEnd;
        if (lineEnd == line)
        {
            // A blank line ends the header block.
            break;
        }
        if (first && lineEnd - line >= 5 && std::memcmp(line, "HTTP/", 5) == 0)
        {
            first = false;
            line = next;
            continue;
        }
        first = false;
        if (*line == ' ' || *line == '\t')
        {
            // A continuation needs a header before it.
            if (parsed.empty())
                return false;
            std::string more = Trim(line, lineEnd);
            if (!more.empty())
                parsed.back().second += (parsed.back().second.empty() ? "" : " ") + more;
            line = next;
            continue;
        }
        // The first colon splits the line, so "Host: a:80" gives the value "a:80".
        const char* colon = static_cast<const char*>(std::memchr(line, ':', static_cast<size_t>(lineEnd - line)));
        if (colon == nullptr)
            return false;
        std::string name = Trim(line, colon);
        if (name.empty())
            return false;
        for (char c : name)
            if (!IsTokenCharacter(c))
                return false;
        parsed.emplace_back(std::move(name), Trim(colon + 1, lineEnd));
        line = next;
    }
    // A name given twice is one header whose values are joined by ", "; an empty repeat adds
    // nothing (a trailing separator would not read back as the same value).
    for (auto& [name, value] : parsed)
    {
        bool merged = false;
        // Merging also catches repeats within the block: "A: 1" then "a: 2" leaves one entry, A
        // with "1, 2".
        for (auto& entry : mEntries)
            if (SameName(entry.first, name))
            {
                if (entry.second.empty())
                    entry.second = value;
                else if (!value.empty())
                    entry.second += ", " + value;
                merged = true;
                break;
            }
        if (!merged)
            mEntries.emplace_back(name, value);
    }
    return true;
}

} // namespace ZoWebKit
