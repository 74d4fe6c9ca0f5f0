/*
 * Encodes bytes as Base64 text and decodes such text back, in caller buffers or into a
 * std::string. Base64EncodedSize works out the exact output size, Base64Encode refuses a smaller
 * buffer, and both Base64EncodeToString overloads size their string with it and end in
 * Base64Encode. In Base64Encode and Base64Decode the last parameter carries the capacity in and
 * the written count out, so it must be set again before each call.
 */
#include "AxlNetwork/AxlInternet/Base64.h"

#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint32_t kLineLength = 76;

// Gives -1 for '=' and blanks as well, so Base64Decode has to deal with those before it asks here.
int DecodeValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

uint32_t Base64EncodedSize(uint32_t length)
{
    // Computed in 64 bits because lengths near the 32-bit limit would overflow. 57 bytes give (57
    // + 2) / 3 * 4 = 76 characters plus one line feed, 77 in all. A total that doesn't fit becomes
    // 0xFFFFFFFF, which the encoders treat as "too long".
    const uint64_t characters = (uint64_t(length) + 2) / 3 * 4;
    const uint64_t total = characters + characters / kLineLength;
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(total);
}

bool Base64Encode(const void* input, uint32_t length, char* output, uint32_t* outLength)
{
    if (!outLength || !output || (!input && length != 0))
        return false;
    const uint32_t needed = Base64EncodedSize(length);
    if (needed == 0xFFFFFFFFu || *outLength < needed)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(input);
    uint32_t written = 0;
    uint32_t lineFill = 0;
    for (uint32_t i = 0; i < length; i += 3) {
        const uint32_t count = length - i < 3 ? length - i : 3;
        // Missing bytes count as zero. The two bytes 0x4D 0x61 form 0x4D6100, whose 6-bit parts
        // 19, 22 and 4 give "TWE", and '=' fills the fourth place.
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (count > 1 ? uint32_t(bytes[i + 1]) << 8 : 0) |
                               (count > 2 ? uint32_t(bytes[i + 2]) : 0);
        output[written++] = kAlphabet[(group >> 18) & 63];
        output[written++] = kAlphabet[(group >> 12) & 63];
        output[written++] = count > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        output[written++] = count > 2 ? kAlphabet[group & 63] : '=';
        lineFill += 4;
        // A full last line gets its line feed too, which is what Base64EncodedSize counts.
        if (lineFill == kLineLength) {
            output[written++] = '\n';
            lineFill = 0;
        }
    }
    *outLength = written;
    return true;
}

bool Base64Decode(const char* input, uint32_t length, void* output, uint32_t* capacity)
{
    if (!capacity || (!input && length != 0))
        return false;
    // Blanks and padding count towards the length here, so the room asked for is an upper bound;
    // *capacity later tells the real number.
    const uint64_t needed = (uint64_t(length) + 3) / 4 * 3;
    if (*capacity < needed || (!output && needed != 0))
        return false;
    auto* bytes = static_cast<uint8_t*>(output);
    bool valid = true;
    uint32_t written = 0;
    uint32_t group = 0;
    uint32_t inGroup = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const char c = input[i];
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ')
            continue;
        if (c == '=')
            break;
        const int value = DecodeValue(c);
        if (value < 0) {
            valid = false;
            continue;
        }
        group = (group << 6) | uint32_t(value);
        if (++inGroup == 4) {
            bytes[written++] = uint8_t(group >> 16);
            bytes[written++] = uint8_t(group >> 8);
            bytes[written++] = uint8_t(group);
            group = 0;
            inGroup = 0;
        }
    }
    // A short last group: three characters carry two bytes, two carry one.
    if (inGroup == 3) {
        // Three characters hold 18 bits, so the two lowest are dropped; two hold 12, of which four
        // are dropped.
        bytes[written++] = uint8_t(group >> 10);
        bytes[written++] = uint8_t(group >> 2);
    } else if (inGroup == 2) {
        bytes[written++] = uint8_t(group >> 4);
    }
    *capacity = written;
    return valid;
}

bool Base64EncodeToString(const void* bytes, uint32_t length, std::string& out)
{
    if (bytes && length == 0) {
        const size_t textLength = std::strlen(static_cast<const char*>(bytes));
        if (textLength > 0xFFFFFFFFu)
            return false;
        length = uint32_t(textLength);
    }
    uint32_t size = Base64EncodedSize(length);
    if (size == 0xFFFFFFFFu)
        return false;
    out.resize(size);
    if (!Base64Encode(bytes, length, out.data(), &size)) {
        out.clear();
        return false;
    }
    out.resize(size);
    return true;
}

bool Base64EncodeToString(const std::vector<uint8_t>& bytes, std::string& out)
{
    // Must end here: a length of 0 passed on with a non-null pointer would make the other overload
    // run strlen over bytes that need not be terminated.
    if (bytes.empty()) {
        out.clear();
        return true;
    }
    if (bytes.size() > 0xFFFFFFFFu)
        return false;
    return Base64EncodeToString(bytes.data(), uint32_t(bytes.size()), out);
}
