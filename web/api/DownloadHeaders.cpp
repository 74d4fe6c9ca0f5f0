#include "web/api/DownloadHeaders.h"

#include <cstddef>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Digits at text[at...] up to the first non-digit; false when there is none or the value
// passes 2^63 - 1.
bool Digits(const std::string& text, size_t& at, int64_t& value)
{
    const size_t start = at;
    uint64_t result = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        result = result * 10 + static_cast<uint64_t>(text[at] - '0');
        if (result > static_cast<uint64_t>(INT64_MAX)) {
            return false;
        }
        ++at;
    }
    value = static_cast<int64_t>(result);
    return at > start;
}

} // namespace

bool ParseDownloadLength(const std::string& text, int64_t& length)
{
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) {
        ++at;
    }
    int64_t value = 0;
    if (!Digits(text, at, value)) {
        return false;
    }
    while (at < text.size() && IsBlank(text[at])) {
        ++at;
    }
    if (at != text.size()) {
        return false;
    }
    length = value;
    return true;
}

bool ParseContentRange(const std::string& text, int64_t& first, int64_t& last, int64_t& total)
{
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) {
        ++at;
    }
    static constexpr char kUnit[] = "bytes ";
    if (text.compare(at, sizeof kUnit - 1, kUnit) != 0) {
        return false;
    }
    at += sizeof kUnit - 1;
    int64_t a = 0;
    int64_t b = 0;
    int64_t c = -1;
    if (!Digits(text, at, a) || at >= text.size() || text[at++] != '-' || !Digits(text, at, b) ||
        at >= text.size() || text[at++] != '/') {
        return false;
    }
    if (at < text.size() && text[at] == '*') {
        ++at;
    } else if (!Digits(text, at, c)) {
        return false;
    }
    while (at < text.size() && IsBlank(text[at])) {
        ++at;
    }
    if (at != text.size() || a > b || (c >= 0 && b >= c)) {
        return false;
    }
    first = a;
    last = b;
    total = c;
    return true;
}
