#pragma once
// Fixed texts of records: a char buffer of n bytes holding a text and its terminator. Buffers
// read from stored images may lack the terminator, so reading stops at the buffer's end;
// writing cuts the text to n - 1 characters and always terminates it.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace OV {

inline std::string_view ReadFixedText(const char* buffer, size_t count)
{
    return buffer ? std::string_view(buffer, strnlen(buffer, count)) : std::string_view();
}

template <size_t N>
std::string_view ReadFixedText(const char (&buffer)[N])
{
    return ReadFixedText(buffer, N);
}

// The text copied into a buffer one byte longer than the field, so that it is always
// terminated; returns that buffer.
template <size_t N>
const char* TerminatedFixedText(const char (&buffer)[N], char (&out)[N + 1])
{
    const std::string_view text = ReadFixedText(buffer);
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = 0;
    return out;
}

// Returns false when the text had to be cut; a buffer of count 0 takes nothing. The rest of the buffer is cleared, so no bytes
// of an earlier text stay behind in a stored image.
inline bool WriteFixedText(char* buffer, size_t count, std::string_view text)
{
    if (!buffer || count == 0)
        return text.empty();
    const size_t length = text.size() < count ? text.size() : count - 1;
    std::memmove(buffer, text.data(), length); // the text may lie in the buffer itself
    std::memset(buffer + length, 0, count - length);
    return length == text.size();
}

template <size_t N>
bool WriteFixedText(char (&buffer)[N], std::string_view text)
{
    return WriteFixedText(buffer, N, text);
}

} // namespace OV
