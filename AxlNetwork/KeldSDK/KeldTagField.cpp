/*
 * Edits and reads key=value entries directly in the caller's text, with no index or allocation, so
 * each call scans the text again. Both setters go through the same path: the old entry is cut out,
 * the space for the new one is checked, the key is written, and the setter then adds the value and
 * its ending. Readers work in two steps, first finding a value's position and then decoding it as
 * text, number or address. A position points into the text itself and becomes stale as soon as an
 * entry is set or deleted.
 */
#include "AxlNetwork/KeldSDK/KeldTagField.h"
#include "Core/AxlKernel/text/HexDigit.h"

#include <cstring>

namespace {

int Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool IsSeparator(unsigned char c) { return c <= ' '; }

// Escaping '=' keeps FindEntry from taking part of a value for a key: the value "x K=1" is stored
// as "x K%3d1" in quotes, where no "K=" follows the space.
bool NeedsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '%' || c == '=' || c == 0x7F; }

// The start of the key's entry, or null.
char* FindEntry(const char* text, const char* key)
{
    if (!text || !key || !*key || text[0] == '=')
        return nullptr;
    const size_t length = std::strlen(key);
    for (const char* p = text; *p; ++p) {
        if (p != text && !IsSeparator(static_cast<unsigned char>(p[-1])))
            continue;
        size_t i = 0;
        // The test of p[i] stops the comparison at the terminator when the text ends in the middle
        // of the key.
        while (i < length && p[i] && Fold(static_cast<unsigned char>(p[i])) == Fold(static_cast<unsigned char>(key[i])))
            ++i;
        if (i == length && p[i] == '=')
            return const_cast<char*>(p);
    }
    return nullptr;
}

// The end of the value at position: past its closing quote, or at the first separator.
const char* ValueEnd(const char* position)
{
    const char* p = position;
    if (*p == '"') {
        ++p;
        while (*p && *p != '"')
            ++p;
        // A quote that is never closed makes the value run to the end of the text.
        return *p ? p + 1 : p;
    }
    while (*p && !IsSeparator(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// Length of a raw value: up to its first space or control character outside quotes.
int RawLength(const char* value)
{
    // A quote anywhere in the value toggles the state, so spaces between two quotes do not end it.
    bool quoted = false;
    int n = 0;
    for (; value[n]; ++n) {
        if (value[n] == '"')
            quoted = !quoted;
        else if (!quoted && IsSeparator(static_cast<unsigned char>(value[n])))
            break;
    }
    return n;
}

int Finish(char* text, char* at)
{
    *at++ = '\n';
    *at = 0;
    return int(at - text);
}

} // namespace

int KeldTagFieldDelete(char* text, const char* key)
{
    char* entry = FindEntry(text, key);
    if (!entry)
        return -1;
    const char* end = ValueEnd(entry + std::strlen(key) + 1);
    // One separator goes with the entry, so the next entry moves up to where this one began.
    if (*end && IsSeparator(static_cast<unsigned char>(*end)))
        ++end;
    // The ranges overlap, hence memmove; the extra byte carries the terminator along.
    std::memmove(entry, end, std::strlen(end) + 1);
    return 0;
}

char* KeldTagFieldPrepare(char* text, int size, const char* key, int room)
{
    if (!text || size <= 0)
        return nullptr;
    if (!key) {
        text[0] = 0;
        return nullptr;
    }
    // Repeats until no duplicate of the key is left. It runs before the space check, so the room
    // of the old entry counts as free, and a failed call has still removed the key.
    while (KeldTagFieldDelete(text, key) == 0) {
    }
    size_t length = strnlen(text, size_t(size));
    if (length >= size_t(size))
        return nullptr;
    // With "A=1" and a newline in the text, key "B" and room 1, the sum is 4 + 0 + 1 + 1 + 1 + 2 =
    // 9, exactly the new text of 8 characters and its terminator.
    const bool addSeparator = length > 0 && text[length - 1] != '\n';
    const size_t keyLength = std::strlen(key);
    // A negative room must be refused before the cast to size_t, which would turn it into a huge
    // number.
    if (keyLength == 0 || room < 0)
        return nullptr;
    // key, '=', value, separator and terminator.
    if (length + (addSeparator ? 1 : 0) + keyLength + 1 + size_t(room) + 2 > size_t(size))
        return nullptr;
    if (addSeparator)
        text[length++] = '\n';
    std::memcpy(text + length, key, keyLength);
    length += keyLength;
    text[length++] = '=';
    // Keeps the text terminated even if the caller writes no value.
    text[length] = 0;
    return text + length;
}

void KeldTagFieldUndo(char* text, char* entry)
{
    if (text && entry && entry >= text)
        *entry = 0;
}

int KeldTagFieldSetString(char* text, int size, const char* key, const char* value)
{
    if (!text || !key)
        return -1;
    if (!value) {
        KeldTagFieldDelete(text, key);
        return int(std::strlen(text));
    }
    // This pass must count exactly what the writing loop below produces. For the value "a b=" it
    // counts 1 + 1 + 1 + 3, plus 2 for the quotes, and the 8 characters "a b%3d" with quotes are
    // written.
    bool quote = false;
    int room = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p) {
        quote = quote || *p == ' ' || *p == ',';
        room += NeedsEscape(*p) ? 3 : 1;
    }
    if (quote)
        room += 2;
    char* at = KeldTagFieldPrepare(text, size, key, room);
    if (!at)
        return -1;
    static const char kHex[] = "0123456789abcdef";
    if (quote)
        *at++ = '"';
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p) {
        if (NeedsEscape(*p)) {
            *at++ = '%';
            *at++ = kHex[*p >> 4];
            *at++ = kHex[*p & 15];
        } else {
            *at++ = char(*p);
        }
    }
    if (quote)
        *at++ = '"';
    return Finish(text, at);
}

int KeldTagFieldSetRaw(char* text, int size, const char* key, const char* value)
{
    if (!text || !key)
        return -1;
    if (!value) {
        KeldTagFieldDelete(text, key);
        return int(std::strlen(text));
    }
    const int length = RawLength(value);
    // Prepare shifts the text before the value is copied, so value must not point into text.
    char* at = KeldTagFieldPrepare(text, size, key, length);
    if (!at)
        return -1;
    std::memcpy(at, value, size_t(length));
    return Finish(text, at + length);
}

const char* KeldTagFieldFind(const char* text, const char* key)
{
    const char* entry = FindEntry(text, key);
    return entry ? entry + std::strlen(key) + 1 : nullptr;
}

int KeldTagFieldGetString(const char* position, char* output, int size, const char* fallback)
{
    if (!position) {
        if (!fallback)
            return -1;
        const int length = int(std::strlen(fallback));
        if (!output)
            return length;
        if (size <= 0)
            return 0;
        const int n = length < size - 1 ? length : size - 1;
        std::memcpy(output, fallback, size_t(n));
        output[n] = 0;
        return n;
    }
    const char* p = position;
    const bool quoted = *p == '"';
    if (quoted)
        ++p;
    int written = 0;
    int decoded = 0;
    while (*p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (quoted ? c == '"' : IsSeparator(c))
            break;
        char byte = char(c);
        // The checks run left to right, so p[2] is looked at only after p[1] proved to be a
        // hexadecimal digit. A '%' that starts neither form is copied as it is.
        if (c == '%' && p[1] == '%') {
            p += 2;
        } else if (c == '%' && Zo::HexDigitValue(p[1]) >= 0 && Zo::HexDigitValue(p[2]) >= 0) {
            byte = char(Zo::HexDigitValue(p[1]) << 4 | Zo::HexDigitValue(p[2]));
            p += 3;
        } else {
            ++p;
        }
        // Counting goes on when the output is full, but a call with an output returns only what
        // was stored; the full length needs a null output.
        ++decoded;
        if (output && written < size - 1)
            output[written++] = byte;
    }
    if (!output)
        return decoded;
    if (size > 0)
        output[written] = 0;
    return written;
}

int KeldTagFieldToInt(const char* position, int fallback)
{
    if (!position)
        return fallback;
    const char* p = position;
    // Unsigned arithmetic makes too many digits wrap instead of overflowing a signed int. "$1f"
    // gives 1 * 16 + 15 = 31; a value in quotes gives 0, since the quote is not a digit.
    uint32_t value = 0;
    if (*p == '$') {
        for (++p; Zo::HexDigitValue(*p) >= 0; ++p)
            value = value * 16 + uint32_t(Zo::HexDigitValue(*p));
        return int(value);
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + uint32_t(*p - '0');
    return negative ? int(0u - value) : int(value);
}

uint32_t KeldTagFieldToAddr(const char* position, uint32_t fallback)
{
    if (!position)
        return fallback;
    uint32_t address = 0, field = 0;
    for (const char* p = position;; ++p) {
        if (*p >= '0' && *p <= '9') {
            field = field * 10 + uint32_t(*p - '0');
        } else if (*p == '.') {
            address = (address | field) << 8;
            field = 0;
        } else {
            break;
        }
    }
    return address | field;
}

void KeldTagFieldFlatten(char* text, char replacement)
{
    if (!text)
        return;
    // Writing in place works because a run shrinks to at most one character, so out never gets
    // ahead of p.
    char* out = text;
    for (const char* p = text; *p;) {
        if (static_cast<unsigned char>(*p) < 0x20) {
            while (*p && static_cast<unsigned char>(*p) < 0x20)
                ++p;
            if (*p || replacement == '\n')
                *out++ = replacement;
        } else {
            *out++ = *p++;
        }
    }
    *out = 0;
}
