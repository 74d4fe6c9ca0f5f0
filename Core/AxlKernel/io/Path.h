#pragma once
// Path texts: taking UTF-16 paths apart and putting them together, in place on a fixed
// path buffer. Paths from data may use '\' or '/'; the separator written is '/', and a
// path is absolute when it begins with a separator. Nothing here is ever cut to fit: an
// edit whose result would not fit leaves the path as it was and reports failure.

#include <cstddef>
#include <cstdint>

namespace Zo::IO {

class Path
{
public:
    // Units of the buffer, the terminator included.
    static constexpr size_t kCapacity = 260;
    static constexpr size_t kMaxLength = kCapacity - 1;

    // Path styles: 2, 3, 5 and 6 compare letters without regard to case. Every caller
    // passes kStyleDefault.
    static constexpr int32_t kStyleDefault = 5;

    // Part indexes of ReplaceParts.
    static constexpr int32_t kPartStart = 0;
    static constexpr int32_t kPartRootEnd = 1;
    static constexpr int32_t kPartFileName = 2;
    static constexpr int32_t kPartExtension = 3;
    static constexpr int32_t kPartEnd = 4;

    // Truncate kinds.
    static constexpr int32_t kTruncateFirstComponent = 1;
    static constexpr int32_t kTruncateParent = 2;
    static constexpr int32_t kTruncateParentDirectory = 4;
    static constexpr int32_t kTruncateDirectory = 8;
    static constexpr int32_t kTruncateFileName = 16;
    static constexpr int32_t kTruncateExtension = 32;

    char16_t mText[kCapacity] = {};

    Path() = default;
    // An empty path when text is null or does not fit.
    explicit Path(const char16_t* text);

    const char16_t* c_str() const { return mText; }
    size_t Length() const;
    // Replaces the text; false (unchanged) when it does not fit.
    bool Assign(const char16_t* text);

    // Split positions: the root end (always the start: paths have no drive or server
    // part), the file-name start (after the last separator) and the extension start (the
    // last '.' after it, else the end).
    static void GetComponents(const char16_t* path, const char16_t** rootEnd, const char16_t** fileName,
                              const char16_t** extension);
    static const char16_t* GetFileNamePtr(const char16_t* path);
    static const char16_t* GetExtensionPtr(const char16_t* path);

    // Copy [start, root end), [start, file name), [file name, extension), [extension, end)
    // into the destination when the length is below the capacity (else nothing is copied);
    // each returns the length.
    static size_t GetRoot(const char16_t* path, char16_t* destination, size_t capacity);
    static size_t GetDirectory(const char16_t* path, char16_t* destination, size_t capacity);
    static size_t GetFileBaseName(const char16_t* path, char16_t* destination, size_t capacity);
    static size_t GetExtension(const char16_t* path, char16_t* destination, size_t capacity);

    // Each given destination (256 units) receives its part; a part of more than 255
    // characters gives the empty text instead of a cut one.
    static constexpr size_t kSplitCapacity = 256;
    static void SplitPath(const char16_t* path, char16_t* drive, char16_t* directory, char16_t* fileName,
                          char16_t* extension);

    static bool IsAbsolute(const char16_t* path, int32_t style = kStyleDefault);
    // Absolute, with no "/." or "\." in it.
    static bool IsCleanAbsolute(const char16_t* path, int32_t style = kStyleDefault);
    // True when path lies in directory or is the directory; an empty directory holds
    // everything.
    static bool IsWithin(const char16_t* directory, const char16_t* path, int32_t style = kStyleDefault);

    // Replaces [rangeStart, rangeEnd) (rangeEnd null: the end of the text; both point into
    // path.mText) by leading, [insertBegin, insertEnd) and trailing. leading is dropped when
    // the insertion begins with it, trailing when it ends with it, both when the insertion
    // is empty; 0 means none.
    static bool ReplaceRange(Path& path, const char16_t* rangeStart, const char16_t* rangeEnd,
                             const char16_t* insertBegin, const char16_t* insertEnd, char16_t leading,
                             char16_t trailing);
    // Replaces [part first, part last) of the path by text, or with takePartOfText by the
    // same range of text's own split.
    static bool ReplaceParts(Path& path, int32_t firstPart, int32_t lastPart, const char16_t* text,
                             bool takePartOfText);
    static bool SetFileBaseName(Path& path, const char16_t* text, bool takePartOfText = false);
    static bool SetDirectory(Path& path, const char16_t* text, bool takePartOfText = false);
    // Replaces the file name by text: on a path ending with a separator it appends.
    static bool Join(Path& path, const char16_t* text, bool takePartOfText = false);

    static bool InsertDirectory(Path& path, const char16_t* name);
    static bool RemoveLastDirectory(Path& path);
    static bool TruncateToDirectory(Path& path);
    // Returns the new length.
    static size_t Truncate(Path& path, int32_t kind);
    // False when the text (length or -1) ends with a separator or the separator does not fit.
    static bool AppendSeparator(Path& path, int32_t length = -1);
    // Copies source with every separator replaced by separator, adding one at the end
    // unless present; false (destination emptied) when it does not fit.
    static bool NormalizeSeparators(const char16_t* source, Path& destination, char16_t separator = u'/');
    // directory, '/' when needed, name. Returns the length, or -1 (destination emptied) when
    // it does not fit.
    static int32_t Combine(Path& destination, const char16_t* directory, const char16_t* name);
    // Splits path into components from its end: entry 0 is the last component; each entry
    // ends with '/'. At most limit entries, the last one holding what is left in front.
    // entries may be null (count only). 0 for an empty path or a component of 0 or more than
    // 255 characters.
    static int32_t SplitDirectories(const char16_t* path, Path* entries, int32_t limit);

    // Resolves path against base (null: the current directory) into destination, removing
    // "." and ".." segments and doubled separators. Null when it does not fit.
    static const char16_t* Resolve(Path& destination, const char16_t* path, const char16_t* base,
                                   int32_t style = kStyleDefault);
    // An absolute path is copied unchanged; any other is resolved against base.
    static const char16_t* MakeAbsolute(Path& destination, const char16_t* path, const char16_t* base,
                                        int32_t style = kStyleDefault);
    // MakeAbsolute with an empty base: a relative path is normalised but stays relative.
    static bool Copy(Path& destination, const char16_t* path);
    static bool MakeAbsoluteFrom(Path& destination, const char16_t* path);
};

} // namespace Zo::IO
