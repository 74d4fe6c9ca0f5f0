/*
 * Scans and edits paths purely as text, without touching the file system. The scanning functions
 * take a range [begin, end) and return a pointer into it, so a result is usable only as long as
 * the caller's text. The string-editing functions change their argument in place and return it,
 * which lets joining feed straight into canonicalising. Two ways of stepping coexist:
 * PathNextComponent stops at separators only, while the previous-component, component-end and
 * file-name searches also treat ':' as a boundary.
 */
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
bool IsSeparatorOrColon(Char c)
{
    return IsSeparator(c) || c == Char(':');
}

// The first ':' or separator decides: "c:/x" gives true, "a/b:c" false. A zero unit ends the scan
// even before end.
template <typename Char>
bool HasDrivePrefixImpl(const Char* begin, const Char* end)
{
    for (const Char* p = begin; p < end && *p != 0; ++p)
    {
        if (IsSeparator(*p))
            return false;
        if (*p == Char(':'))
            return true;
    }
    return false;
}

// Two backslashes at the start: a network path whose prefix is no component.
bool HasNetworkPrefix(const char16_t* begin, const char16_t* end)
{
    return end - begin >= 2 && begin[0] == u'\\' && begin[1] == u'\\';
}

// The position after the next separator (or after a ':' and a separator right after it).
const char16_t* StepComponent(const char16_t* begin, const char16_t* end)
{
    const char16_t* p = begin;
    // Stepping over both backslashes makes the host the first component; otherwise the scan would
    // stop at once on the first backslash.
    if (HasNetworkPrefix(p, end))
        p += 2;
    while (p < end && !IsSeparatorOrColon(*p))
        ++p;
    if (p == end)
        return end;
    if (*p == u':')
    {
        ++p;
        if (p < end && IsSeparator(*p))
            ++p;
        return p;
    }
    return p + 1;
}

template <typename Char>
size_t Length(const Char* text)
{
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

// The range must not point into path itself: push_back may reallocate the string before append
// reads the range.
template <typename String, typename Char>
String& JoinImpl(String& path, const Char* begin, const Char* end)
{
    if (!begin)
        return path;
    if (!end)
        end = begin + Length(begin);
    if (begin == end)
        return path;
    // A rooted or drive-prefixed component stands on its own, so "a" joined with "/b" gives "/b",
    // while "a" with "b" gives "a/b".
    if (IsSeparator(*begin) || HasDrivePrefixImpl(begin, end))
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

// With n of 0 or less the result is begin. On "/a/b", n = 1 gives the separator before 'b' and n =
// 2 gives end.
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

// Splits the text behind the root into segments, using the list as a stack that ".." pops, then
// writes root and segments back. "a/./b/../c" becomes "a/c"; "a/.." becomes the empty string.
std::u16string& PathCanonicalize(std::u16string& path, bool normalizeSeparators)
{
    struct Segment
    {
        // Each name keeps the first separator of the run that followed it, so without
        // normalisation a mixed path keeps its own style even after a later segment is popped.
        std::u16string name;
        char16_t separator; // the separator that follows it (0: none)
    };
    if (path.empty())
        return path;

    std::u16string root;
    size_t i = 0;
    // A network root ("\\host") keeps its backslashes as written; its host and a drive
    // ("c:") are never removed by "..".
    const bool network = path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\';
    const bool drive = !network && HasDrivePrefixImpl(path.data(), path.data() + path.size());
    if (network)
    {
        while (i < path.size() && path[i] == u'\\')
            root.push_back(path[i++]);
        while (i < path.size() && IsSeparator(path[i]))
            ++i;
    }
    else if (IsSeparator(path[0]))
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
            // What is left in front of a removed "." or ".." is a directory, so it ends with a
            // separator: "a/b/.." gives "a/".
            trailing = true;
            continue;
        }
        if (name == u"..")
        {
            // The host or drive is always segment 0, so it is protected only while it stands
            // alone: "c:/a/.." gives "c:/", but "c:/.." keeps its "..".
            const bool protectedFirst = (network || drive) && segments.size() == 1;
            // A ".." already kept can't be cancelled by another one, so "../.." stays whole.
            if (!segments.empty() && segments.back().name != u".." && !protectedFirst)
            {
                segments.pop_back();
                trailing = true;
                continue;
            }
            if (!root.empty() && !network)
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

// The text already in path is canonicalised too, even when the appended component is empty.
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
    // The scan is bounded by capacity, so an unterminated buffer is never read past its end.
    while (n < capacity && buffer[n] != 0)
        ++n;
    if (n >= capacity)
        return false; // not terminated within its capacity
    // Unlike PathAppendSeparator, an empty text does get a separator here and becomes "/".
    if (n > 0 && IsSeparator(buffer[n - 1]))
        return false;
    // Room is needed for the separator and the terminator: with capacity 4, "ab" fits and "abc"
    // does not.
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

bool PathIsSeparator(char16_t c)
{
    return IsSeparator(c);
}

bool PathHasDrivePrefix(const char16_t* begin, const char16_t* end)
{
    return begin && HasDrivePrefixImpl(begin, end ? end : begin + Length(begin));
}

bool PathHasDrivePrefix8(const char* begin, const char* end)
{
    return begin && HasDrivePrefixImpl(begin, end ? end : begin + Length(begin));
}

const char16_t* PathPreviousComponent(const char16_t* begin, const char16_t* end)
{
    const char16_t* p = end;
    if (p > begin && IsSeparator(p[-1]))
        --p;
    if (p > begin && p[-1] == u':')
        --p;
    while (p > begin && !IsSeparatorOrColon(p[-1]))
        --p;
    // Without this, the host of "\\host" would be returned as a component at offset 2. Forward
    // slashes count here as well.
    if (p == begin + 2 && end - begin >= 2 && IsSeparator(begin[0]) && IsSeparator(begin[1]))
        return begin;
    return p;
}

const char16_t* PathComponentEnd(const char16_t* begin, const char16_t* end, int index)
{
    const char16_t* p;
    if (index >= 0)
    {
        p = begin;
        int steps = 0;
        for (; steps <= index && p < end; ++steps)
            p = StepComponent(p, end);
        // Only a component that was really reached loses its separator. On "a/b/", index 1 gives
        // the end of "a/b", while index 5 runs out of text and gives end, trailing separator
        // included.
        if (steps == index + 1 && p != begin && IsSeparator(p[-1]))
            --p;
        return p;
    }
    p = end;
    // Index -1 takes no step back and -2 takes one: on "a/b/c", -2 moves to 'c', and dropping the
    // separator before it leaves "a/b".
    for (int i = 0; i < -1 - index && p > begin; ++i)
        p = PathPreviousComponent(begin, p);
    if (p > begin && IsSeparator(p[-1]))
        --p;
    return p;
}

const char16_t* PathFileNameStart(const char16_t* begin, const char16_t* end)
{
    if (end > begin && IsSeparator(end[-1]))
        return end;
    const char16_t* p = end;
    while (p > begin && !IsSeparatorOrColon(p[-1]))
        --p;
    // A start at offset 2 means that nothing follows the host, so there is no file name.
    if (p == begin + 2 && HasNetworkPrefix(begin, end))
        return end;
    return p;
}

const char16_t* PathFileNameStart(const std::u16string& path)
{
    return PathFileNameStart(path.data(), path.data() + path.size());
}

const char16_t* PathExtensionStart(const char16_t* begin, const char16_t* end)
{
    if (end > begin && IsSeparator(end[-1]))
        return end;
    const char16_t* start = begin;
    // Dots in a host name are no extension: the search in "\\host.net" starts at its end and finds
    // nothing.
    if (HasNetworkPrefix(begin, end))
    {
        start += 2;
        while (start < end && !IsSeparator(*start))
            ++start;
    }
    for (const char16_t* p = end; p > start; --p)
    {
        // The last dot wins, so "a.tar.gz" gives ".gz", and a name such as ".profile" is all
        // extension.
        if (p[-1] == u'.')
            return p - 1;
        if (IsSeparatorOrColon(p[-1]))
            return end;
    }
    return end;
}

std::u16string& PathReplaceSeparators(std::u16string& path, char16_t separator)
{
    for (char16_t& c : path)
        if (IsSeparator(c))
            c = separator;
    return path;
}
