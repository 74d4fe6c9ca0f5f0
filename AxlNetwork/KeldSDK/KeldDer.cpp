/*
 * Steps through DER elements with a local cursor, committing the reader's position only after tag,
 * length and content all fit.
 */
#include "AxlNetwork/KeldSDK/KeldDer.h"

bool cKeldDerReader::Next(KeldDerElement& element)
{
    if (mEnd - mAt < 2)
        return false;
    const uint8_t* p = mAt;
    element.mTag = *p++;
    uint32_t length = *p++;
    if (length & 0x80) {
        const uint32_t count = length & 0x7F;
        if (count == 0 || count > 4 || uint32_t(mEnd - p) < count)
            return false;
        // Length bytes are big-endian: 82 01 0A means two bytes follow, giving 0x010A = 266.
        length = 0;
        for (uint32_t i = 0; i < count; ++i)
            length = length << 8 | *p++;
    }
    if (uint64_t(mEnd - p) < length)
        return false;
    element.mStart = mAt;
    element.mContent = p;
    element.mLength = length;
    mAt = p + length;
    return true;
}

bool cKeldDerReader::Expect(uint8_t tag, KeldDerElement& element)
{
    if (PeekTag() != tag)
        return false;
    return Next(element);
}
