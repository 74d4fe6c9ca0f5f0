#pragma once
// Heat2Encoder: writes a Tdf in the heat2 form. Each member is a 4-byte field header (the
// top 24 bits of its tag big-endian, then the type) and its value; inside lists and maps
// values stand without headers. Integers are varints: the first byte holds continuation,
// sign and 6 bits of the magnitude, every later byte continuation and 7 bits. Strings carry
// their NUL, floats are big-endian, a struct ends with 0, the root has no header and no 0.
// Empty lists and maps are not written.

#include "Core/VardaSDK/include/VardaSDK/TdfVisitor.h"

#include <cstddef>

namespace Varda {

class RawBuffer;

// Appends the varint of value at out (room for 10 bytes); returns the bytes written.
size_t Heat2WriteVarint(uint8_t* out, int64_t value);

class Heat2Encoder final : public TdfVisitor
{
public:
    const char* getName() const { return "heat2"; }
    uint32_t getType() const { return 3; }
    size_t getEncodedLength() const;
    // Also clears the error count and turns headers on.
    void setBuffer(RawBuffer* buffer);
    // The Tdf's members as a root; true when nothing failed (the buffer had room).
    bool encode(RawBuffer& buffer, Tdf& tdf);
    uint32_t getErrorCount() const { return mErrors; }

    VARDA_VISITOR_MEMBER_SLOTS
    VARDA_VISITOR_INTEGER_SLOTS

private:
    template <class T>
    bool integer(Tdf&, Tdf&, uint32_t tag, T& value, T, T)
    {
        return writeInteger(tag, static_cast<int64_t>(value));
    }
    bool writeInteger(uint32_t tag, int64_t value);
    // Room for n bytes, else one more error.
    uint8_t* room(size_t n);
    uint8_t* header(uint8_t* out, uint32_t tag, uint8_t type);
    bool structValue(Tdf& root, uint32_t tag, Tdf& value);
    template <class Collection>
    bool collection(Tdf& root, Tdf& parent, uint32_t tag, Collection& value);

    RawBuffer* mBuffer = nullptr;
    uint32_t mErrors = 0;
    bool mHeaders = true;
};

} // namespace Varda
