/*
 * Builds text in fixed buffers with plain loops. The number and padding methods put out their
 * characters through AddChar, which uses the bounded Add; text beyond the capacity is dropped
 * silently, and the terminator is kept at mLength.
 */
#include "web/crash/SafeText.h"

void CopyText(char* out, size_t capacity, const char* text)
{
    if (!out || capacity == 0)
        return;
    size_t length = 0;
    // One place is kept for the terminator: capacity 4 turns "hello" into "hel".
    while (text && text[length] && length + 1 < capacity) {
        out[length] = text[length];
        ++length;
    }
    out[length] = 0;
}

cSafeText& cSafeText::Add(const char* text)
{
    if (!text)
        return *this;
    while (*text && mLength < kCapacity)
        mText[mLength++] = *text++;
    mText[mLength] = 0;
    return *this;
}

cSafeText& cSafeText::Add(const char* text, size_t length)
{
    for (size_t i = 0; i < length && mLength < kCapacity; ++i)
        mText[mLength++] = text[i];
    mText[mLength] = 0;
    return *this;
}

cSafeText& cSafeText::AddChar(char c)
{
    return Add(&c, 1);
}

cSafeText& cSafeText::AddHex(uint64_t value, int width)
{
    char digits[16];
    int count = 0;
    // Digits come out lowest first and are read back in reverse; the do loop gives zero its one
    // digit. 0x1f with width 4 becomes "001f".
    do {
        digits[count++] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value != 0 && count < 16);
    for (int i = count; i < width; ++i)
        AddChar('0');
    while (count > 0)
        AddChar(digits[--count]);
    return *this;
}

cSafeText& cSafeText::AddUnsigned(uint64_t value, int width, char padChar)
{
    // The largest 64-bit value has 20 decimal digits.
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = count; i < width; ++i)
        AddChar(padChar);
    while (count > 0)
        AddChar(digits[--count]);
    return *this;
}

cSafeText& cSafeText::AddSigned(int64_t value)
{
    if (value < 0) {
        AddChar('-');
        // Negating as unsigned also covers the smallest int64_t, whose magnitude has no signed
        // counterpart.
        return AddUnsigned(0 - static_cast<uint64_t>(value));
    }
    return AddUnsigned(static_cast<uint64_t>(value));
}

cSafeText& cSafeText::PadTo(size_t length)
{
    // Without the capacity test a full buffer would loop forever, as AddChar no longer raises
    // mLength.
    while (mLength < length && mLength < kCapacity)
        AddChar(' ');
    return *this;
}

void cSafeText::Clear()
{
    mLength = 0;
    mText[0] = 0;
}
