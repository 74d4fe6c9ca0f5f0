#pragma once
// Small helpers over growable path strings: component stepping, canonical form, joining
// and trailing separators. Paths from data may use '\' or '/'; the separator these
// helpers write is '/'.

#include <cstddef>
#include <string>

// Steps over n components from begin (the start of a path or a separator): leading
// separators (the root) are skipped together with the component that follows them.
// Returns the separator that ends the n-th component, or end.
const char16_t* PathNextComponent(const char16_t* begin, const char16_t* end, int n = 1);

// Removes "." segments, lets ".." remove the segment before it (never past the root, and
// not when that segment is itself "..", nor a drive or a network path's host), collapses
// runs of separators into one (a network path's leading backslashes stay as written); with
// normalizeSeparators every '\' becomes '/'. Returns path.
std::u16string& PathCanonicalize(std::u16string& path, bool normalizeSeparators);

// Appends the component [begin, end) (end null: up to the terminator). An empty component
// changes nothing; one that begins with a separator or has a drive prefix ("c:") replaces
// the whole string; otherwise
// a '/' is put between them when the string is not empty and does not end with one.
std::u16string& PathJoin(std::u16string& path, const char16_t* begin, const char16_t* end = nullptr);
std::string& PathJoin(std::string& path, const char* begin, const char* end = nullptr);

// PathJoin followed by PathCanonicalize.
std::u16string& PathJoinCanonical(std::u16string& path, const char16_t* begin, const char16_t* end,
                                  bool normalizeSeparators);

// Appends '/' when the string is not empty and does not end with '/' or '\'.
std::u16string& PathAppendSeparator(std::u16string& path);

// Appends '/' to a zero-terminated buffer of capacity units; false (nothing appended) when
// it already ends with '/' or '\' or when the separator and the terminator do not fit.
bool EnsureTrailingSeparator(char16_t* buffer, size_t capacity);

// The string now holds the UTF-8 text converted to UTF-16 (invalid sequences end the
// conversion). A null text gives the empty string.
std::u16string& AssignUtf8ToWide(std::u16string& path, const char* text);

// True for '/' and '\\'.
bool PathIsSeparator(char16_t c);

// True when ':' (a drive or scheme prefix) comes before any separator. A null end means
// up to the terminator.
bool PathHasDrivePrefix(const char16_t* begin, const char16_t* end = nullptr);
bool PathHasDrivePrefix8(const char* begin, const char* end = nullptr);

// The start of the last component before end: one trailing separator and then a trailing
// ':' are dropped, then the position moves back to just after the nearest separator or ':'.
// The two backslashes of a network path are no component (the result is then begin).
const char16_t* PathPreviousComponent(const char16_t* begin, const char16_t* end);

// The end of the component with that index (0 first, -1 last), without the separator after it.
const char16_t* PathComponentEnd(const char16_t* begin, const char16_t* end, int index);

// The start of the file name, or end when the path ends in a separator or is a network
// host ("\\host").
const char16_t* PathFileNameStart(const char16_t* begin, const char16_t* end);
const char16_t* PathFileNameStart(const std::u16string& path);

// The position of the '.' of the extension of the last component, or end.
const char16_t* PathExtensionStart(const char16_t* begin, const char16_t* end);

// Every '/' and '\\' becomes separator. Returns path.
std::u16string& PathReplaceSeparators(std::u16string& path, char16_t separator);
