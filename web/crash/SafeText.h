#pragma once
// Text built in a fixed buffer without the allocator or stdio, for use inside a signal handler.

#include <cstddef>
#include <cstdint>

// Copies text (null: nothing) into out, at most capacity - 1 characters and a terminator; the
// rest of out is left as it was. Safe inside a signal handler.
void CopyText(char* out, size_t capacity, const char* text);

class cSafeText
{
public:
    static constexpr size_t kCapacity = 1024;

    cSafeText& Add(const char* text);
    cSafeText& Add(const char* text, size_t length);
    cSafeText& AddChar(char c);
    // Hexadecimal, lower case, left-padded with zeros to width digits.
    cSafeText& AddHex(uint64_t value, int width);
    // Decimal, left-padded with padChar to width characters.
    cSafeText& AddUnsigned(uint64_t value, int width = 0, char padChar = '0');
    cSafeText& AddSigned(int64_t value);
    // Pads with blanks until the text has length characters.
    cSafeText& PadTo(size_t length);

    const char* Text() const { return mText; }
    size_t Length() const { return mLength; }
    void Clear();

private:
    char mText[kCapacity + 1] = {};
    size_t mLength = 0;
};
