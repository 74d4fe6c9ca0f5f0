/*
 * Converts keys to and from a four-word binary record and colon-separated hexadecimal text, with
 * type first, then group, then instance in both. The binary pair notes the stream position before
 * the transfer and returns to it on failure. The text parser reads field by field and stores each
 * as it goes, while both text writers share one narrow-character formatter.
 */
#include "Core/AxlKernel/resources/ResourceKeyForms.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/text/HexDigit.h"

#include <cinttypes>
#include <cstdio>

namespace {

// Reads at least one and at most maxDigits significant hexadecimal digits (leading zeros are
// free). False when there is no digit or the value does not fit in maxDigits.
bool ReadHex(const char16_t*& p, int maxDigits, uint64_t& value)
{
    value = 0;
    int significant = 0;
    const char16_t* start = p;
    for (int digit; (digit = Zo::HexDigitValue(*p)) >= 0; ++p)
    {
        // Counting starts at the first non-zero digit: "000000012" has nine digits but two
        // significant ones, so it fits a limit of 8.
        if (value != 0 || digit != 0)
            ++significant;
        // Tested before the shift, so with limits of 8 and 16 no set bit is pushed out of the
        // 64-bit value.
        if (significant > maxDigits)
            return false;
        value = (value << 4) | uint64_t(digit);
    }
    return p != start;
}

bool AtEnd(char16_t c)
{
    return c == 0 || c == u' ';
}

void Format(char* buffer, size_t size, const Zo::ResourceKey& key, bool shortForm, bool quoted)
{
    if (shortForm)
        std::snprintf(buffer, size, "%08" PRIx32 ":%08" PRIx32 ":%08" PRIx32, key.mType, key.mGroup, key.mInstance);
    else
        std::snprintf(buffer, size, "%08" PRIx32 ":%08" PRIx32 ":%08x%s%08" PRIx32, key.mType, key.mGroup, 0u,
                      quoted ? "'" : "", key.mInstance);
}

} // namespace

bool ReadResourceKeyBinary(Zo::IO::IStream* stream, Zo::ResourceKey& key)
{
    if (!stream)
        return false;
    const int32_t start = stream->GetPosition();
    // Reading into a local array keeps the key untouched when the read fails part way.
    uint32_t words[4];
    if (!Zo::IO::ReadUint32Array(stream, words, 4, Zo::IO::kEndianBig))
    {
        stream->SetPosition(start);
        return false;
    }
    key.mType = words[0];
    key.mGroup = words[1];
    key.mInstance = words[2];
    return true;
}

bool WriteResourceKeyBinary(Zo::IO::IStream* stream, const Zo::ResourceKey& key)
{
    if (!stream)
        return false;
    const int32_t start = stream->GetPosition();
    const uint32_t words[4] = {key.mType, key.mGroup, key.mInstance, 0};
    if (!Zo::IO::WriteUint32Array(stream, words, 4, Zo::IO::kEndianBig))
    {
        stream->SetPosition(start);
        return false;
    }
    return true;
}

bool ParseResourceKeyHex(const char16_t* text, Zo::ResourceKey& key)
{
    if (!text)
        return false;
    const char16_t* p = text;
    uint64_t value = 0;
    if (!ReadHex(p, 8, value))
        return false;
    key.mType = uint32_t(value);
    if (*p++ != u':')
        return false;
    if (!ReadHex(p, 8, value))
        return false;
    key.mGroup = uint32_t(value);
    if (*p++ != u':')
        return false;
    // Sixteen digits are allowed here because the plain long form writes the instance as one
    // 64-bit number, whose low half is kept below.
    if (!ReadHex(p, 16, value))
        return false;
    // A quote means the number just read was the upper half; it is dropped and the digits after
    // the quote become the instance.
    if (*p == u'\'' && (value >> 32) == 0)
    {
        ++p;
        uint32_t instance = 0;
        // Exactly eight digits are needed after the quote, unlike in ReadHex; a shorter text stops
        // at its terminator, which is no digit.
        for (int i = 0; i < 8; ++i, ++p)
        {
            const int digit = Zo::HexDigitValue(*p);
            if (digit < 0)
                return false;
            instance = (instance << 4) | uint32_t(digit);
        }
        key.mInstance = instance;
    }
    else
        key.mInstance = uint32_t(value);
    // This also rejects a ninth digit after the quote, and a quote that follows a number above 32
    // bits.
    return AtEnd(*p);
}

bool FormatResourceKeyHex(std::u16string& out, const Zo::ResourceKey& key, bool shortForm, bool quoted)
{
    // The longest form takes 35 characters (8+1+8+1+8+1+8) and a terminator, so 48 bytes suffice.
    char buffer[48];
    Format(buffer, sizeof(buffer), key, shortForm, quoted);
    out.clear();
    for (const char* c = buffer; *c; ++c)
        out.push_back(char16_t(*c));
    return true;
}

bool FormatResourceKeyHex8(std::string& out, const Zo::ResourceKey& key, bool shortForm, bool quoted)
{
    char buffer[48];
    Format(buffer, sizeof(buffer), key, shortForm, quoted);
    out = buffer;
    return true;
}
