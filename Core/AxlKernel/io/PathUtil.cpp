#include "Core/AxlKernel/io/PathUtil.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <vector>

namespace {

template <typename Char>
bool IsSeparator(Char c)
{
    return c == Char('/') || c == Char('\\');
}

template <typename Char>
size_t Length(const Char* text)
{
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

template <typename String, typename Char>
String& JoinImpl(String& path, const Char* begin, const Char* end)
{
    if (!begin)
        return path;
    if (!end)
        end = begin + Length(begin);
    if (begin == end)
        return path;
    if (IsSeparator(*begin))
    {
        path.assign(begin, end);
        return path;
    }
    if (!path.empty() && !IsSeparator(path.back()))
        path.push_back(Char('/'));
    path.append(begin, end);
    return path;
}

} // namespace

const char16_t* PathNextComponent(const char16_t* begin, const char16_t* end, int n)
{
    const char16_t* p = begin;
    for (int i = 0; i < n && p < end; ++i)
    {
        while (p < end && IsSeparator(*p))
            ++p;
        while (p < end && !IsSeparator(*p))
            ++p;
    }
    return p;
}

std::u16string& PathCanonicalize(std::u16string& path, bool normalizeSeparators)
{
    struct Segment
    {
        std::u16string name;
        char16_t separator; // the separator that follows it (0: none)
    };
    if (path.empty())
        return path;

    std::u16string root;
    size_t i = 0;
    if (IsSeparator(path[0]))
    {
        root.push_back(normalizeSeparators ? u'/' : path[0]);
        while (i < path.size() && IsSeparator(path[i]))
            ++i;
    }
    std::vector<Segment> segments;
    bool trailing = false;
    while (i < path.size())
    {
        const size_t start = i;
        while (i < path.size() && !IsSeparator(path[i]))
            ++i;
        std::u16string name = path.substr(start, i - start);
        const char16_t separator = i < path.size() ? (normalizeSeparators ? u'/' : path[i]) : 0;
        while (i < path.size() && IsSeparator(path[i]))
            ++i;
        trailing = separator != 0;
        if (name == u".")
        {
            trailing = true;
            continue;
        }
        if (name == u"..")
        {
            if (!segments.empty() && segments.back().name != u"..")
            {
                segments.pop_back();
                trailing = true;
                continue;
            }
            if (!root.empty())
            {
                trailing = true;
                continue; // nothing above the root
            }
        }
        segments.push_back({std::move(name), separator ? separator : u'/'});
    }

    std::u16string result = root;
    for (size_t k = 0; k < segments.size(); ++k)
    {
        result += segments[k].name;
        if (k + 1 < segments.size() || trailing)
            result.push_back(segments[k].separator);
    }
    path.swap(result);
    return path;
}

std::u16string& PathJoin(std::u16string& path, const char16_t* begin, const char16_t* end)
{
    return JoinImpl(path, begin, end);
}

std::string& PathJoin(std::string& path, const char* begin, const char* end)
{
    return JoinImpl(path, begin, end);
}

std::u16string& PathJoinCanonical(std::u16string& path, const char16_t* begin, const char16_t* end,
                                  bool normalizeSeparators)
{
    return PathCanonicalize(PathJoin(path, begin, end), normalizeSeparators);
}

std::u16string& PathAppendSeparator(std::u16string& path)
{
    if (!path.empty() && !IsSeparator(path.back()))
        path.push_back(u'/');
    return path;
}

bool EnsureTrailingSeparator(char16_t* buffer, size_t capacity)
{
    if (!buffer)
        return false;
    size_t n = 0;
    while (n < capacity && buffer[n] != 0)
        ++n;
    if (n >= capacity)
        return false; // not terminated within its capacity
    if (n > 0 && IsSeparator(buffer[n - 1]))
        return false;
    if (n + 2 > capacity)
        return false;
    buffer[n] = u'/';
    buffer[n + 1] = 0;
    return true;
}

std::u16string& AssignUtf8ToWide(std::u16string& path, const char* text)
{
    ConvertToString16(path, text, -1);
    return path;
}
