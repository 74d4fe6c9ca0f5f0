/*
 * Stores text in an inline buffer until it outgrows it, then in a heap block that the object owns.
 * mpText points to whichever is in use, and comparing it with mInline decides whether there is a
 * block to delete. The text stays terminated, and mCapacity leaves out the terminator, hence the
 * extra byte in allocations.
 */
#include "Core/AxlKernel/io/FixedString256.h"

#include <cstring>

#include "Core/AxlKernel/script/LineScriptSupport.h"

namespace zostl {

FixedString256::FixedString256(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LineScript::FormatAssign(*this, format, args);
    va_end(args);
}

FixedString256::FixedString256(const FixedString256& other)
{
    assign(other.mpText, other.mLength);
}

FixedString256& FixedString256::operator=(const FixedString256& other)
{
    if (this != &other)
        assign(other.mpText, other.mLength);
    return *this;
}

FixedString256::~FixedString256()
{
    if (mpText != mInline)
        delete[] mpText;
}

void FixedString256::Reserve(size_t length)
{
    if (length <= mCapacity)
        return;
    // Doubling keeps repeated appends cheap: from 256, a request for 300 gives 512, while 600
    // gives 600.
    size_t capacity = mCapacity * 2;
    if (capacity < length)
        capacity = length;
    char* text = new char[capacity + 1];
    std::memcpy(text, mpText, mLength + 1);
    if (mpText != mInline)
        delete[] mpText;
    mpText = text;
    mCapacity = capacity;
}

void FixedString256::assign(const char* text, size_t length)
{
    if (!text)
        length = 0;
    if (text >= mpText && text <= mpText + mLength) // a part of ourselves
    {
        // The source overlaps the target, so memmove is needed; a part of the present text fits
        // without growing.
        std::memmove(mpText, text, length);
    }
    else
    {
        Reserve(length);
        if (length)
            std::memcpy(mpText, text, length);
    }
    mLength = length;
    mpText[mLength] = '\0';
}

void FixedString256::assign(const char* text)
{
    assign(text, text ? std::strlen(text) : 0);
}

void FixedString256::append(const char* text, size_t length)
{
    if (!text || !length)
        return;
    if (text >= mpText && text <= mpText + mLength)
    {
        // Reserve may delete the block that text points into, so the source is read from a copy at
        // the same offset.
        const FixedString256 copy(*this);
        append(copy.mpText + (text - mpText), length);
        return;
    }
    Reserve(mLength + length);
    std::memcpy(mpText + mLength, text, length);
    mLength += length;
    mpText[mLength] = '\0';
}

void FixedString256::append(const char* text)
{
    append(text, text ? std::strlen(text) : 0);
}

void FixedString256::clear()
{
    mLength = 0;
    mpText[0] = '\0';
}

} // namespace zostl
