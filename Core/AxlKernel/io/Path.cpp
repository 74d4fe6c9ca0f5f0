/*
 * Works on zero-terminated UTF-16 paths in fixed-size buffers, accepting either kind of separator
 * on input. GetComponents finds the boundaries between directory, file name and extension, and the
 * getters, setters and truncating functions build on it or scan for separators themselves. Most
 * edits pass through ReplaceParts to ReplaceRange, which checks the length before it changes the
 * path. Resolve uses the Resolver helper to fold "." and ".." while it appends text. All of this
 * is text work; the file system is not asked, apart from fetching the current directory in
 * Resolve.
 */
#include "Core/AxlKernel/io/Path.h"

#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/text/CString.h"

#include <cstring>
#include <vector>

namespace Zo::IO {

namespace {

size_t Len(const char16_t* text)
{
    return text ? Zo::StdC::Strlen16(text) : 0;
}

bool IsSep(char16_t c)
{
    return IsPathSeparator(c);
}

bool CaseInsensitiveStyle(int32_t style)
{
    return style == 2 || style == 3 || style == 5 || style == 6;
}

// The boundaries come in text order (start, root end, file name, extension, end), so an earlier
// part never points behind a later one. ReplaceParts relies on this to form its ranges.
const char16_t* PartPointer(const char16_t* path, int32_t part)
{
    const char16_t* rootEnd = nullptr;
    const char16_t* fileName = nullptr;
    const char16_t* extension = nullptr;
    Path::GetComponents(path, &rootEnd, &fileName, &extension);
    switch (part)
    {
    case Path::kPartStart: return path;
    case Path::kPartRootEnd: return rootEnd;
    case Path::kPartFileName: return fileName;
    case Path::kPartExtension: return extension;
    default: return path + Len(path);
    }
}

// Returns the length without the terminator, whether or not it was copied. Five characters need a
// capacity of 6; with less, the destination is left untouched, so the caller must compare the
// result with the capacity before using the buffer.
size_t CopyRange(const char16_t* begin, const char16_t* end, char16_t* destination, size_t capacity)
{
    const size_t n = size_t(end - begin);
    if (destination && n < capacity)
    {
        std::memcpy(destination, begin, n * sizeof(char16_t));
        destination[n] = 0;
    }
    return n;
}

// Unlike CopyRange, a part that is too long leaves an empty string and no length to tell it by.
void CopySplitPart(const char16_t* begin, const char16_t* end, char16_t* destination)
{
    if (!destination)
        return;
    const size_t n = size_t(end - begin);
    if (n >= Path::kSplitCapacity)
    {
        destination[0] = 0;
        return;
    }
    std::memcpy(destination, begin, n * sizeof(char16_t));
    destination[n] = 0;
}

// Appends resolved text to a destination buffer, tracking the floor below which ".." may
// not remove segments.
class Resolver
{
public:
    // The length is measured once, here. Text written to the path by other means afterwards is not
    // noticed, so a new Resolver is needed then.
    explicit Resolver(Path& destination) : mDst(destination), mLength(Len(destination.mText)) {}

    bool Put(char16_t c)
    {
        if (mLength >= Path::kMaxLength)
            return false;
        mDst.mText[mLength++] = c;
        mDst.mText[mLength] = 0;
        return true;
    }

    // Appends path, resolving "." and ".." against what is already written.
    bool Append(const char16_t* p)
    {
        // With a root already written, the floor of 1 keeps its "/" from being removed by "..".
        const bool hasRoot = mLength > 0 && IsSep(mDst.mText[0]);
        const size_t floor = hasRoot ? 1 : 0;
        while (*p != 0)
        {
            const bool segmentStart = mLength == 0 || IsSep(mDst.mText[mLength - 1]);
            if (IsSep(*p))
            {
                // Runs of separators collapse into one "/". A separator at the very start of an
                // empty destination is dropped as well, so the caller has to write the root first.
                if (!segmentStart && !Put(u'/'))
                    return false;
                ++p;
                continue;
            }
            if (segmentStart && p[0] == u'.' && (p[1] == 0 || IsSep(p[1])))
            {
                p += p[1] == 0 ? 1 : 2;
                continue;
            }
            if (segmentStart && p[0] == u'.' && p[1] == u'.' && (p[2] == 0 || IsSep(p[2])))
            {
                // "/a/b/" followed by "../c" becomes "/a/c". Without a root, a ".." with nothing
                // to remove is kept, so "../../x" stays as it is.
                if (RemoveLastSegment(floor))
                {
                    p += p[2] == 0 ? 2 : 3;
                    continue;
                }
                if (hasRoot)
                {
                    p += p[2] == 0 ? 2 : 3; // nothing above the root
                    continue;
                }
                // Written unchanged: fall through, character by character.
            }
            if (!Put(*p))
                return false;
            ++p;
        }
        return true;
    }

private:
    // Removes the last written segment (and its separator) when there is one above floor
    // that is not itself "..".
    bool RemoveLastSegment(size_t floor)
    {
        if (mLength <= floor)
            return false;
        size_t end = mLength; // just after the separator that ends the last segment
        // Starts on the closing separator and walks back to the segment's first character. In
        // "/a/b/" start goes from 4 to 3, and the text is cut to "/a/".
        size_t start = end - 1;
        while (start > floor && !IsSep(mDst.mText[start - 1]))
            --start;
        const size_t segmentLength = end - 1 - start;
        // A kept ".." stands for an unknown parent, so it must not cancel against the next one.
        if (segmentLength == 2 && mDst.mText[start] == u'.' && mDst.mText[start + 1] == u'.')
            return false;
        mLength = start;
        mDst.mText[mLength] = 0;
        return true;
    }

    Path& mDst;
    size_t mLength;
};

} // namespace

Path::Path(const char16_t* text)
{
    Assign(text);
}

size_t Path::Length() const
{
    return Zo::StdC::Strlen16(mText);
}

bool Path::Assign(const char16_t* text)
{
    const size_t n = Len(text);
    if (n > kMaxLength)
        return false;
    // memmove, because text may point into this path's own buffer, for example at its file name.
    if (n)
        std::memmove(mText, text, n * sizeof(char16_t));
    mText[n] = 0;
    return true;
}

// Gives pointers into path itself, or into a static empty string when path is null. No root is
// recognised apart from the directory, so rootEnd equals the start: "/usr/a.txt" splits into no
// root, "/usr/", "a" and ".txt".
void Path::GetComponents(const char16_t* path, const char16_t** rootEnd, const char16_t** fileName,
                         const char16_t** extension)
{
    static const char16_t kEmpty[1] = {0};
    if (!path)
        path = kEmpty;
    const char16_t* end = path + Len(path);
    const char16_t* file = path;
    for (const char16_t* p = path; p < end; ++p)
        if (IsSep(*p))
            file = p + 1;
    const char16_t* ext = end;
    // Searches back from the end and stops at the file name, so the last dot counts and dots in
    // directories do not. "a.tar.gz" gives ".gz", ".rc" is all extension, and a name without a dot
    // gives an empty one.
    for (const char16_t* p = end; p > file; --p)
        if (p[-1] == u'.')
        {
            ext = p - 1;
            break;
        }
    if (rootEnd)
        *rootEnd = path;
    if (fileName)
        *fileName = file;
    if (extension)
        *extension = ext;
}

const char16_t* Path::GetFileNamePtr(const char16_t* path)
{
    const char16_t* file = nullptr;
    GetComponents(path, nullptr, &file, nullptr);
    return file;
}

const char16_t* Path::GetExtensionPtr(const char16_t* path)
{
    const char16_t* ext = nullptr;
    GetComponents(path, nullptr, nullptr, &ext);
    return ext;
}

size_t Path::GetRoot(const char16_t* path, char16_t* destination, size_t capacity)
{
    const char16_t* rootEnd = nullptr;
    GetComponents(path, &rootEnd, nullptr, nullptr);
    return CopyRange(rootEnd, rootEnd, destination, capacity);
}

size_t Path::GetDirectory(const char16_t* path, char16_t* destination, size_t capacity)
{
    if (!path)
        return CopyRange(u"", u"", destination, capacity);
    // The closing separator is part of the directory: "/a/b.txt" gives "/a/".
    return CopyRange(path, GetFileNamePtr(path), destination, capacity);
}

size_t Path::GetFileBaseName(const char16_t* path, char16_t* destination, size_t capacity)
{
    const char16_t* file = nullptr;
    const char16_t* ext = nullptr;
    GetComponents(path, nullptr, &file, &ext);
    return CopyRange(file, ext, destination, capacity);
}

size_t Path::GetExtension(const char16_t* path, char16_t* destination, size_t capacity)
{
    const char16_t* ext = GetExtensionPtr(path);
    return CopyRange(ext, ext + Len(ext), destination, capacity);
}

void Path::SplitPath(const char16_t* path, char16_t* drive, char16_t* directory, char16_t* fileName,
                     char16_t* extension)
{
    const char16_t* rootEnd = nullptr;
    const char16_t* file = nullptr;
    const char16_t* ext = nullptr;
    GetComponents(path, &rootEnd, &file, &ext);
    // A null path has no start of its own; using rootEnd makes the first range empty instead of
    // measuring from null.
    const char16_t* start = path ? path : rootEnd;
    CopySplitPart(start, rootEnd, drive);
    CopySplitPart(rootEnd, file, directory);
    CopySplitPart(file, ext, fileName);
    CopySplitPart(ext, ext + Len(ext), extension);
}

bool Path::IsAbsolute(const char16_t* path, int32_t /*style*/)
{
    return path && IsSep(path[0]);
}

bool Path::IsCleanAbsolute(const char16_t* path, int32_t style)
{
    if (!IsAbsolute(path, style))
        return false;
    // A plain text test that also turns away names beginning with a dot, such as "/home/.cache".
    return !Zo::StdC::Strstr16(path, u"/.") && !Zo::StdC::Strstr16(path, u"\\.");
}

// Compares text only, without resolving "." or "..". An empty or null directory contains
// everything, and either kind of separator matches the other. Case folding covers ASCII letters.
bool Path::IsWithin(const char16_t* directory, const char16_t* path, int32_t style)
{
    if (!directory || directory[0] == 0)
        return true;
    if (!path)
        return false;
    const bool fold = CaseInsensitiveStyle(style);
    const char16_t* d = directory;
    const char16_t* p = path;
    while (*d != 0)
    {
        if (*p == 0)
            return false;
        if (IsSep(*d))
        {
            if (!IsSep(*p))
                return false;
        }
        else if (fold ? Zo::StdC::ToLowerAscii(*d) != Zo::StdC::ToLowerAscii(*p) : *d != *p)
            return false;
        ++d;
        ++p;
    }
    // The match must end on a component boundary: "/a/b" contains "/a/b" and "/a/b/c" but not
    // "/a/bc". d[-1] exists because an empty directory returned earlier.
    return IsSep(d[-1]) || *p == 0 || IsSep(*p);
}

// Replaces [rangeStart, rangeEnd), which must lie in the path's own text; a null rangeEnd means up
// to the end, and a null insertEnd means the insertion is zero-terminated. leading and trailing
// are added unless the insertion already has them. On false the path is unchanged.
bool Path::ReplaceRange(Path& path, const char16_t* rangeStart, const char16_t* rangeEnd,
                        const char16_t* insertBegin, const char16_t* insertEnd, char16_t leading,
                        char16_t trailing)
{
    const size_t length = path.Length();
    const char16_t* textEnd = path.mText + length;
    if (!rangeEnd)
        rangeEnd = textEnd;
    if (rangeStart < path.mText || rangeStart > textEnd || rangeEnd < rangeStart || rangeEnd > textEnd)
        return false;
    if (!insertBegin)
        insertBegin = insertEnd = u"";
    if (!insertEnd)
        insertEnd = insertBegin + Len(insertBegin);
    const size_t insertLength = size_t(insertEnd - insertBegin);
    // An empty insertion just deletes the range, with no stray dot or separator. It also makes the
    // reads of the first and last inserted characters below valid.
    if (insertLength == 0)
        leading = trailing = 0;
    if (leading && insertBegin[0] == leading)
        leading = 0;
    if (trailing && insertEnd[-1] == trailing)
        trailing = 0;

    const size_t head = size_t(rangeStart - path.mText);
    const size_t tail = size_t(textEnd - rangeEnd);
    // Putting "md" with leading '.' over the extension of "a/b.txt" gives 3 + 1 + 2 + 0 + 0 = 6,
    // "a/b.md".
    const size_t total = head + (leading ? 1 : 0) + insertLength + (trailing ? 1 : 0) + tail;
    if (total > kMaxLength)
        return false;

    // Built in a scratch buffer: the insertion may point into the path itself.
    char16_t scratch[kCapacity];
    size_t n = 0;
    std::memcpy(scratch, path.mText, head * sizeof(char16_t));
    n += head;
    if (leading)
        scratch[n++] = leading;
    std::memcpy(scratch + n, insertBegin, insertLength * sizeof(char16_t));
    n += insertLength;
    if (trailing)
        scratch[n++] = trailing;
    std::memcpy(scratch + n, rangeEnd, tail * sizeof(char16_t));
    n += tail;
    scratch[n] = 0;
    std::memcpy(path.mText, scratch, (n + 1) * sizeof(char16_t));
    return true;
}

// Replaces everything from boundary firstPart to boundary lastPart. With takePartOfText only the
// same stretch of text is used, otherwise all of it.
bool Path::ReplaceParts(Path& path, int32_t firstPart, int32_t lastPart, const char16_t* text,
                        bool takePartOfText)
{
    if (firstPart < kPartStart || lastPart > kPartEnd || firstPart > lastPart)
        return false;
    if (!text)
        text = u"";
    const char16_t* begin = text;
    const char16_t* end = text + Len(text);
    if (takePartOfText)
    {
        begin = PartPointer(text, firstPart);
        end = PartPointer(text, lastPart);
    }
    const char16_t leading = firstPart == kPartExtension ? u'.' : 0;
    const char16_t trailing = lastPart == kPartFileName ? u'/' : 0;
    // The trailing separator counts as present when the insertion ends with either kind.
    char16_t trail = trailing;
    if (trail && begin != end && IsSep(end[-1]))
        trail = 0;
    return ReplaceRange(path, PartPointer(path.mText, firstPart), PartPointer(path.mText, lastPart), begin, end,
                        leading, trail);
}

bool Path::SetFileBaseName(Path& path, const char16_t* text, bool takePartOfText)
{
    return ReplaceParts(path, kPartFileName, kPartExtension, text, takePartOfText);
}

bool Path::SetDirectory(Path& path, const char16_t* text, bool takePartOfText)
{
    // With "/a/b.txt" and the text "/c", the result is "/c/b.txt". With takePartOfText only the
    // "/" of "/c" is its directory, so the result is "/b.txt".
    return ReplaceParts(path, kPartStart, kPartFileName, text, takePartOfText);
}

bool Path::Join(Path& path, const char16_t* text, bool takePartOfText)
{
    // Replaces whatever follows the last separator: joining "c" to "/a/" gives "/a/c", and so does
    // joining it to "/a/b".
    return ReplaceParts(path, kPartFileName, kPartEnd, text, takePartOfText);
}

bool Path::InsertDirectory(Path& path, const char16_t* name)
{
    if (!name || name[0] == 0)
        return false;
    const char16_t* file = GetFileNamePtr(path.mText);
    char16_t trail = IsSep(name[Len(name) - 1]) ? 0 : u'/';
    // An empty range at the file name makes this a pure insertion: "x" turns "/a/b.txt" into
    // "/a/x/b.txt".
    return ReplaceRange(path, file, file, name, nullptr, 0, trail);
}

bool Path::RemoveLastDirectory(Path& path)
{
    const char16_t* file = GetFileNamePtr(path.mText);
    if (file == path.mText || !IsSep(file[-1]))
        return false;
    // The separator before the last directory component.
    const char16_t* p = file - 1;
    // Stops at the first character of the last directory: for "/a/b/c.txt" the range removed is
    // "b/", leaving "/a/c.txt".
    while (p > path.mText && !IsSep(p[-1]))
        --p;
    if (p == path.mText)
        return false; // fewer than two separators
    return ReplaceRange(path, p, file, nullptr, nullptr, 0, 0);
}

bool Path::TruncateToDirectory(Path& path)
{
    // GetFileNamePtr returns a pointer to const, so its offset is applied to the writable buffer.
    // The final separator stays, and a path without one becomes empty.
    char16_t* file = path.mText + (GetFileNamePtr(path.mText) - path.mText);
    *file = 0;
    return true;
}

// Returns the length that remains after the cut; an unknown kind changes nothing and returns the
// full length.
size_t Path::Truncate(Path& path, int32_t kind)
{
    size_t length = path.Length();
    switch (kind)
    {
    // Measures only: the path is not cut, and the result is 0 when it begins with a separator.
    case kTruncateFirstComponent:
    {
        size_t n = 0;
        while (n < length && !IsSep(path.mText[n]))
            ++n;
        return n;
    }
    case kTruncateParent:
    case kTruncateParentDirectory:
    {
        // One closing separator is skipped first, so "/a/b/" and "/a/b" both become "/a/". The
        // directory case below lacks this step and leaves "/a/b/" as it is.
        size_t end = length;
        if (end > 0 && IsSep(path.mText[end - 1]))
            --end;
        while (end > 0 && !IsSep(path.mText[end - 1]))
            --end;
        path.mText[end] = 0;
        return end;
    }
    case kTruncateDirectory:
    case kTruncateFileName:
    {
        size_t end = length;
        while (end > 0 && !IsSep(path.mText[end - 1]))
            --end;
        path.mText[end] = 0;
        return end;
    }
    case kTruncateExtension:
    {
        char16_t* ext = path.mText + (GetExtensionPtr(path.mText) - path.mText);
        *ext = 0;
        return size_t(ext - path.mText);
    }
    default:
        return length;
    }
}

bool Path::AppendSeparator(Path& path, int32_t length)
{
    // A negative length means measure it. A given length is used only if there is a terminator at
    // that index; otherwise the text is measured after all.
    size_t n = length < 0 ? path.Length() : size_t(length);
    if (n > kMaxLength || path.mText[n] != 0)
        n = path.Length();
    // False means that nothing was appended, which covers a separator already present as well as a
    // full buffer. An empty path becomes "/".
    if (n > 0 && IsSep(path.mText[n - 1]))
        return false;
    if (n + 1 > kMaxLength)
        return false;
    path.mText[n] = u'/';
    path.mText[n + 1] = 0;
    return true;
}

bool Path::NormalizeSeparators(const char16_t* source, Path& destination, char16_t separator)
{
    const size_t n = Len(source);
    // The result ends with a separator even for an empty source, and that character counts towards
    // the limit. "a\b" with '/' becomes "a/b/".
    const bool addSeparator = n == 0 || !IsSep(source[n - 1]);
    if (n + (addSeparator ? 1 : 0) > kMaxLength)
    {
        destination.mText[0] = 0;
        return false;
    }
    char16_t scratch[kCapacity];
    for (size_t i = 0; i < n; ++i)
        scratch[i] = IsSep(source[i]) ? separator : source[i];
    size_t length = n;
    if (addSeparator)
        scratch[length++] = separator;
    scratch[length] = 0;
    std::memcpy(destination.mText, scratch, (length + 1) * sizeof(char16_t));
    return true;
}

// Returns the new length, or -1 with an emptied destination when the result is too long. An empty
// directory adds no separator, so name stays relative. The scratch buffer lets either input point
// into the destination.
int32_t Path::Combine(Path& destination, const char16_t* directory, const char16_t* name)
{
    const size_t dirLength = Len(directory);
    const size_t nameLength = Len(name);
    const bool addSeparator = dirLength > 0 && !IsSep(directory[dirLength - 1]);
    const size_t total = dirLength + (addSeparator ? 1 : 0) + nameLength;
    if (total > kMaxLength)
    {
        destination.mText[0] = 0;
        return -1;
    }
    char16_t scratch[kCapacity];
    if (dirLength)
        std::memcpy(scratch, directory, dirLength * sizeof(char16_t));
    size_t n = dirLength;
    if (addSeparator)
        scratch[n++] = u'/';
    if (nameLength)
        std::memcpy(scratch + n, name, nameLength * sizeof(char16_t));
    n += nameLength;
    scratch[n] = 0;
    std::memcpy(destination.mText, scratch, (n + 1) * sizeof(char16_t));
    return int32_t(n);
}

// Lists components last first, each ending with a separator: "/a/b/c" gives "c/", "b/", "a/" and
// "/". Null entries just counts; otherwise the array needs room for that many, at most limit.
// Returns 0 for an empty path or a component that is not accepted.
int32_t Path::SplitDirectories(const char16_t* path, Path* entries, int32_t limit)
{
    const size_t length = Len(path);
    if (length == 0 || limit <= 0)
        return 0;
    // Component texts [begin, end), collected from the end.
    struct Range
    {
        size_t begin, end;
    };
    std::vector<Range> ranges;
    size_t end = length;
    if (IsSep(path[end - 1]))
        --end;
    size_t componentEnd = length; // end of the previous component, its separator included
    size_t i = end;
    // Stops one short of limit, since the rest of the path becomes the last entry: limit 2 on
    // "/a/b/c" gives "c/" and "/a/b/".
    while (i > 0 && int32_t(ranges.size()) < limit - 1)
    {
        if (IsSep(path[i - 1]))
        {
            ranges.push_back({i, componentEnd});
            componentEnd = i;
            // The separator belongs to the component in front; step over it.
            --i;
            continue;
        }
        --i;
    }
    ranges.push_back({0, componentEnd});
    const int32_t count = int32_t(ranges.size());
    for (int32_t k = 0; k < count; ++k)
    {
        const size_t n = ranges[k].end - ranges[k].begin;
        const size_t nameLength = n - (n > 0 && IsSep(path[ranges[k].end - 1]) ? 1 : 0);
        // The front entry may be the root alone.
        const bool root = k == count - 1 && n == 1 && IsSep(path[0]);
        // An empty name, as between the separators of "a//b", or an entry above 255 characters
        // rejects the whole path before anything is written to entries.
        if ((nameLength == 0 && !root) || n > 255)
            return 0;
    }
    if (entries)
    {
        for (int32_t k = 0; k < count; ++k)
        {
            const size_t n = ranges[k].end - ranges[k].begin;
            std::memcpy(entries[k].mText, path + ranges[k].begin, n * sizeof(char16_t));
            size_t m = n;
            if (!IsSep(entries[k].mText[m - 1]))
                entries[k].mText[m++] = u'/';
            entries[k].mText[m] = 0;
        }
    }
    return count;
}

// Returns the destination's text, or null on failure, when the destination may hold part of the
// result. A null base means the current directory for relative paths, an empty one leaves them
// relative. Neither path nor base may point into destination, which is emptied before they are
// read.
const char16_t* Path::Resolve(Path& destination, const char16_t* path, const char16_t* base, int32_t /*style*/)
{
    if (!path)
        return nullptr;
    destination.mText[0] = 0;
    Resolver resolver(destination);
    if (!base)
    {
        if (IsSep(path[0]))
        {
            // Append would drop this leading separator, and it needs the root in place to stop
            // ".." there: "/../a" becomes "/a".
            resolver.Put(u'/');
            ++path;
        }
        else
        {
            char16_t current[kCapacity];
            if (GetCurrentDirectory(current, kCapacity) <= 0)
                return nullptr;
            if (!destination.Assign(current))
                return nullptr;
            // A fresh Resolver, because the one above still counts a length of 0.
            Resolver fromCurrent(destination);
            return fromCurrent.Append(path) ? destination.mText : nullptr;
        }
        return resolver.Append(path) ? destination.mText : nullptr;
    }
    if (base[0] != 0)
    {
        // The base, its separators written as '/', ending with one.
        size_t n = 0;
        // The base is copied, not resolved, so "." and ".." in it stay until a ".." in path
        // removes a segment. A leading separator in path does not restart at the root: "/x" on
        // base "/a" gives "/a/x".
        for (; base[n] != 0; ++n)
        {
            if (n >= kMaxLength)
            {
                destination.mText[kMaxLength] = 0;
                return nullptr;
            }
            destination.mText[n] = IsSep(base[n]) ? u'/' : base[n];
        }
        destination.mText[n] = 0;
        if (!IsSep(destination.mText[n - 1]))
        {
            if (n >= kMaxLength)
                return nullptr;
            destination.mText[n++] = u'/';
            destination.mText[n] = 0;
        }
        Resolver withBase(destination);
        return withBase.Append(path) ? destination.mText : nullptr;
    }
    // Empty base: the path's root is the base.
    if (IsSep(path[0]))
    {
        resolver.Put(u'/');
        ++path;
    }
    return resolver.Append(path) ? destination.mText : nullptr;
}

const char16_t* Path::MakeAbsolute(Path& destination, const char16_t* path, const char16_t* base, int32_t style)
{
    if (!path)
        return nullptr;
    // An absolute path is copied as it stands, with its "." and ".." segments; only a relative one
    // goes through Resolve.
    if (IsAbsolute(path, kStyleDefault))
    {
        // One less than Assign accepts, so a separator can still be appended to the result.
        if (Len(path) > kMaxLength - 1)
            return nullptr;
        destination.Assign(path);
        return destination.mText;
    }
    return Resolve(destination, path, base, style);
}

bool Path::Copy(Path& destination, const char16_t* path)
{
    destination.mText[0] = 0;
    // The empty base keeps a relative path relative: "a/../b" becomes "b". A null path returns
    // false and leaves the destination empty.
    return MakeAbsolute(destination, path, u"", kStyleDefault) != nullptr;
}

bool Path::MakeAbsoluteFrom(Path& destination, const char16_t* path)
{
    // No current directory is added here either, so a relative path gives a relative result.
    return Copy(destination, path);
}

} // namespace Zo::IO
