#pragma once
// A bounded reader of DER elements (tag byte, then a short-form length or a long form of
// at most 4 length bytes; the indefinite form is refused). Every element must lie inside
// the element or buffer that holds it.

#include <cstdint>

struct KeldDerElement
{
    uint8_t mTag;
    const uint8_t* mStart;   // the tag byte
    const uint8_t* mContent; // first content byte
    uint32_t mLength;        // content length
    const uint8_t* End() const { return mContent + mLength; }
};

class cKeldDerReader
{
public:
    cKeldDerReader(const uint8_t* begin, const uint8_t* end) : mAt(begin), mEnd(end) {}
    explicit cKeldDerReader(const KeldDerElement& parent) : mAt(parent.mContent), mEnd(parent.End()) {}

    bool AtEnd() const { return mAt >= mEnd; }
    // The tag of the next element, or -1 at the end.
    int PeekTag() const { return AtEnd() ? -1 : *mAt; }
    // Reads the next element and moves past it; false (and no move) when it is cut or
    // malformed.
    bool Next(KeldDerElement& element);
    // Reads the next element only when it has the tag.
    bool Expect(uint8_t tag, KeldDerElement& element);

private:
    const uint8_t* mAt;
    const uint8_t* mEnd;
};
