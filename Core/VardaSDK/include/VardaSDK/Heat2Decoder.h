#pragma once
// Heat2Decoder: reads a Tdf from the heat2 form (see Heat2Encoder.h). Members are found by
// tag: lower unknown tags are skipped, a higher tag stays for a later member, a missing
// member keeps its value (bool, TimeValue, strings, blobs, structs, unions, variable TDFs,
// object types and ids) or takes the visit's default (integers, enums, bitfields, floats);
// lists and maps are emptied. Input is untrusted: counts are bounded by the bytes left,
// strings must have a length of at least 1 that ends in their NUL, nesting stops at depth 64.

#include "Core/VardaSDK/include/VardaSDK/TdfVisitor.h"

#include <cstddef>
#include <type_traits>

namespace Varda {

class RawBuffer;

class Heat2Decoder final : public TdfVisitor
{
public:
    static constexpr uint32_t kMaxDepth = 64;
    static constexpr uint32_t kErrSystem = 0x40010000u;

    explicit Heat2Decoder(bool referenceStrings = false) : mReferenceStrings(referenceStrings) {}
    const char* getName() const { return "heat2"; }
    uint32_t getType() const { return 3; }
    bool getReferenceStrings() const { return mReferenceStrings; }
    size_t getReferencedBytes() const { return mStringBytes + mBlobBytes; }
    void setBuffer(const uint8_t* data, size_t size);
    // 0 on success, else ERR_SYSTEM (0x40010000). With reference strings set, the Tdf's
    // strings and blobs may point into data afterwards (see RelocateStrings).
    uint32_t decode(const uint8_t* data, size_t size, Tdf& tdf);
    uint32_t decode(RawBuffer& buffer, Tdf& tdf);
    uint32_t getErrorCount() const { return mErrors; }
    size_t getRemaining() const { return size_t(mEnd - mPos); }

    VARDA_VISITOR_MEMBER_SLOTS
    VARDA_VISITOR_INTEGER_SLOTS

private:
    template <class T>
    bool integer(Tdf&, Tdf&, uint32_t tag, T& value, T, T def)
    {
        if (!find(tag, 0)) {
            if constexpr (!std::is_same_v<T, bool>)
                value = def;
            return mErrors == 0;
        }
        const int64_t number = readVarint();
        if constexpr (std::is_same_v<T, bool>)
            value = number != 0;
        else
            value = static_cast<T>(number);
        return mErrors == 0;
    }
    bool fail();
    // With headers on: looks for the field of tag; false when absent (or on an error).
    bool find(uint32_t tag, uint8_t type);
    int64_t readVarint();
    bool readByte(uint8_t& byte);
    bool skip(uint8_t type, uint32_t depth);
    bool skipFields(uint32_t depth);
    bool readCount(int64_t& count);
    bool structValue(Tdf& root, uint32_t tag, Tdf& value, bool findHeader);
    template <class Collection>
    bool collection(Tdf& root, Tdf& parent, uint32_t tag, Collection& value, uint8_t typeCount);

    const uint8_t* mPos = nullptr;
    const uint8_t* mEnd = nullptr;
    uint32_t mErrors = 0;
    uint32_t mDepth = 0;
    bool mHeaders = true;
    bool mReferenceStrings;
    size_t mStringBytes = 0;
    size_t mBlobBytes = 0;
};

} // namespace Varda
