#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"

#include "Core/VardaSDK/include/VardaSDK/RawBuffer.h"
#include "Core/VardaSDK/include/VardaSDK/TdfMember.h"

#include <cstring>

namespace Varda {

void Heat2Decoder::setBuffer(const uint8_t* data, size_t size)
{
    mPos = data;
    mEnd = data ? data + size : data;
    mErrors = 0;
    mDepth = 0;
    mHeaders = true;
    mStringBytes = mBlobBytes = 0;
}

uint32_t Heat2Decoder::decode(const uint8_t* data, size_t size, Tdf& tdf)
{
    setBuffer(data, size);
    visitRoot(tdf, tdf);
    return mErrors == 0 ? 0 : kErrSystem;
}

uint32_t Heat2Decoder::decode(RawBuffer& buffer, Tdf& tdf) { return decode(buffer.data(), buffer.datasize(), tdf); }

bool Heat2Decoder::visitRoot(Tdf& value, const Tdf&)
{
    value.visit(*this, value, value);
    return mErrors == 0;
}

bool Heat2Decoder::visitRoot(TdfUnion& value, const TdfUnion& reference) { return visit(value, value, 0, value, reference); }

bool Heat2Decoder::fail()
{
    ++mErrors;
    return false;
}

bool Heat2Decoder::readByte(uint8_t& byte)
{
    if (mPos >= mEnd)
        return fail();
    byte = *mPos++;
    return true;
}

int64_t Heat2Decoder::readVarint()
{
    if (mPos >= mEnd) {
        fail();
        return 0;
    }
    uint8_t byte = *mPos++;
    const bool negative = (byte & 0x40) != 0;
    uint64_t magnitude = byte & 0x3F;
    uint32_t shift = 6;
    while (byte & 0x80) {
        if (mPos >= mEnd) {
            fail();
            return 0;
        }
        byte = *mPos++;
        if (shift < 64)
            magnitude |= uint64_t(byte & 0x7F) << shift;
        shift += 7;
    }
    if (!negative)
        return int64_t(magnitude);
    // Sign with magnitude 0 is the most negative value.
    return magnitude == 0 ? INT64_MIN : int64_t(0 - magnitude);
}

bool Heat2Decoder::readCount(int64_t& count)
{
    count = readVarint();
    if (mErrors)
        return false;
    // Every element takes at least one byte: a count beyond the bytes left cannot be real.
    if (count < 0 || uint64_t(count) > uint64_t(mEnd - mPos))
        return fail();
    return true;
}

bool Heat2Decoder::find(uint32_t tag, uint8_t type)
{
    if (!mHeaders)
        return mErrors == 0;
    const uint32_t wanted = tag & 0xFFFFFF00u;
    while (mEnd - mPos >= 4) {
        if (*mPos == 0)
            return false;
        const uint8_t* start = mPos;
        const uint32_t found = (uint32_t(mPos[0]) << 24) | (uint32_t(mPos[1]) << 16) | (uint32_t(mPos[2]) << 8);
        const uint8_t fieldType = mPos[3];
        mPos += 4;
        if (fieldType > HEAT2_TYPE_RESERVED)
            return fail();
        if (found == wanted) {
            if (fieldType == type)
                return true;
            return fail();
        }
        if (found > wanted) {
            mPos = start;
            return false;
        }
        if (!skip(fieldType, mDepth + 1))
            return fail();
    }
    return false;
}

bool Heat2Decoder::skipFields(uint32_t depth)
{
    for (;;) {
        if (mPos >= mEnd)
            return fail();
        if (*mPos == 0) {
            ++mPos;
            return true;
        }
        if (mEnd - mPos < 4)
            return fail();
        const uint8_t fieldType = mPos[3];
        mPos += 4;
        if (fieldType > HEAT2_TYPE_RESERVED || !skip(fieldType, depth + 1))
            return fail();
    }
}

bool Heat2Decoder::skip(uint8_t type, uint32_t depth)
{
    if (depth > kMaxDepth)
        return fail();
    switch (type) {
    case HEAT2_TYPE_INTEGER:
        readVarint();
        return mErrors == 0;
    case HEAT2_TYPE_STRING:
    case HEAT2_TYPE_BLOB: {
        int64_t length;
        if (!readCount(length))
            return false;
        mPos += length;
        return true;
    }
    case HEAT2_TYPE_STRUCT:
        return skipFields(depth);
    case HEAT2_TYPE_LIST: {
        uint8_t elementType;
        int64_t count;
        if (!readByte(elementType) || !readCount(count))
            return false;
        for (int64_t i = 0; i < count; ++i)
            if (!skip(elementType, depth + 1))
                return false;
        return true;
    }
    case HEAT2_TYPE_MAP: {
        uint8_t keyType, valueType;
        int64_t count;
        if (!readByte(keyType) || !readByte(valueType) || !readCount(count))
            return false;
        for (int64_t i = 0; i < count; ++i)
            if (!skip(keyType, depth + 1) || !skip(valueType, depth + 1))
                return false;
        return true;
    }
    case HEAT2_TYPE_UNION: {
        uint8_t index;
        if (!readByte(index))
            return false;
        if (index == 127)
            return true;
        if (mEnd - mPos < 4)
            return fail();
        const uint8_t fieldType = mPos[3];
        mPos += 4;
        return fieldType <= HEAT2_TYPE_RESERVED ? skip(fieldType, depth + 1) : fail();
    }
    case HEAT2_TYPE_VARIABLE: {
        uint8_t present;
        if (!readByte(present))
            return false;
        if (present == 0)
            return true;
        readVarint();
        return mErrors == 0 && skipFields(depth);
    }
    default:
        // Object types, object ids, floats and the reserved type cannot be skipped.
        return fail();
    }
}

bool Heat2Decoder::visit(Tdf&, Tdf&, uint32_t tag, TimeValue& value, TimeValue, TimeValue)
{
    if (find(tag, HEAT2_TYPE_INTEGER))
        value = TimeValue(readVarint());
    return mErrors == 0;
}

bool Heat2Decoder::visit(Tdf&, Tdf&, uint32_t tag, int32_t& value, int32_t, const TdfEnumMap&, int32_t def)
{
    if (find(tag, HEAT2_TYPE_INTEGER))
        value = int32_t(readVarint());
    else
        value = def;
    return mErrors == 0;
}

bool Heat2Decoder::visit(Tdf&, Tdf&, uint32_t tag, TdfBitfield& value, const TdfBitfield&)
{
    value.setBits(find(tag, HEAT2_TYPE_INTEGER) ? uint32_t(readVarint()) : 0u);
    return mErrors == 0;
}

bool Heat2Decoder::visit(Tdf&, Tdf&, uint32_t tag, float& value, float, float def)
{
    if (!find(tag, HEAT2_TYPE_FLOAT)) {
        value = def;
        return mErrors == 0;
    }
    if (mEnd - mPos < 4)
        return fail();
    const uint32_t bits = (uint32_t(mPos[0]) << 24) | (uint32_t(mPos[1]) << 16) | (uint32_t(mPos[2]) << 8) | mPos[3];
    mPos += 4;
    std::memcpy(&value, &bits, 4);
    return mErrors == 0;
}

bool Heat2Decoder::visit(Tdf&, Tdf&, uint32_t tag, TdfString& value, const TdfString&, const char*, uint32_t)
{
    if (!find(tag, HEAT2_TYPE_STRING))
        return mErrors == 0;
    int64_t length;
    if (!readCount(length))
        return false;
    // The length counts the NUL: 0, or a last byte other than 0, is malformed.
    if (length == 0 || mPos[length - 1] != 0)
        return fail();
    const char* text = reinterpret_cast<const char*>(mPos);
    mPos += length;
    mStringBytes += size_t(length);
    if (mReferenceStrings)
        value.setReference(text);
    else if (!value.set(text, uint32_t(strnlen(text, size_t(length)))))
        return fail();
    if (text[0] == 0)
        value.set("", 0);
    return mErrors == 0;
}

bool Heat2Decoder::visit(Tdf&, Tdf&, uint32_t tag, TdfBlob& value, const TdfBlob&)
{
    if (!find(tag, HEAT2_TYPE_BLOB))
        return mErrors == 0;
    int64_t length;
    if (!readCount(length))
        return false;
    const uint8_t* bytes = mPos;
    mPos += length;
    mBlobBytes += size_t(length);
    if (length == 0)
        value.release();
    else if (mReferenceStrings)
        value.setReference(bytes, size_t(length));
    else if (!value.setCopy(bytes, size_t(length)))
        return fail();
    return mErrors == 0;
}

bool Heat2Decoder::structValue(Tdf& root, uint32_t tag, Tdf& value, bool findHeader)
{
    if (findHeader && !find(tag, HEAT2_TYPE_STRUCT))
        return mErrors == 0;
    if (mDepth >= kMaxDepth)
        return fail();
    ++mDepth;
    const bool headers = mHeaders;
    mHeaders = true;
    value.visit(*this, root, value);
    mHeaders = headers;
    // The rest of the struct, up to and including its 0.
    if (mErrors == 0)
        skipFields(mDepth);
    --mDepth;
    return mErrors == 0;
}

bool Heat2Decoder::visit(Tdf& root, Tdf&, uint32_t tag, Tdf& value, const Tdf&) { return structValue(root, tag, value, true); }

namespace {

// The received element types of a collection (one for a list, key and value for a map).
struct ElementTypes
{
    uint8_t mTypes[2];
    uint8_t mCount;
};

bool Matches(const ElementTypes& types, const TdfVectorBase& list) { return types.mTypes[0] == list.getElementType(); }

bool Matches(const ElementTypes& types, const TdfMapBase& map)
{
    return types.mTypes[0] == map.getKeyType() && types.mTypes[1] == map.getValueType();
}

void Sort(TdfVectorBase&) {}
void Sort(TdfMapBase& map) { map.sortKeys(); }

} // namespace

template <class Collection>
bool Heat2Decoder::collection(Tdf& root, Tdf& parent, uint32_t tag, Collection& value, uint8_t typeCount)
{
    if (!find(tag, value.getHeat2Type())) {
        value.clear();
        return mErrors == 0;
    }
    ElementTypes types{{0, 0}, typeCount};
    int64_t count;
    for (uint8_t i = 0; i < typeCount; ++i)
        if (!readByte(types.mTypes[i])) {
            value.clear();
            return false;
        }
    if (!readCount(count)) {
        value.clear();
        return false;
    }
    if (!Matches(types, value)) {
        // Elements of another type are skipped and the collection stays empty.
        value.clear();
        for (int64_t i = 0; i < count; ++i)
            for (uint8_t t = 0; t < typeCount; ++t)
                if (!skip(types.mTypes[t], mDepth + 1))
                    return false;
        return true;
    }
    if (mDepth >= kMaxDepth || !value.initialise(size_t(count))) {
        value.clear();
        return fail();
    }
    ++mDepth;
    const bool headers = mHeaders;
    mHeaders = false;
    value.visit(*this, root, parent, tag, value);
    mHeaders = headers;
    --mDepth;
    Sort(value);
    return mErrors == 0;
}

bool Heat2Decoder::visit(Tdf& root, Tdf& parent, uint32_t tag, TdfVectorBase& value, const TdfVectorBase&)
{
    return collection(root, parent, tag, value, 1);
}

bool Heat2Decoder::visit(Tdf& root, Tdf& parent, uint32_t tag, TdfMapBase& value, const TdfMapBase&)
{
    return collection(root, parent, tag, value, 2);
}

bool Heat2Decoder::visit(Tdf& root, Tdf&, uint32_t tag, TdfUnion& value, const TdfUnion& reference)
{
    if (!find(tag, HEAT2_TYPE_UNION))
        return mErrors == 0;
    uint8_t index;
    if (!readByte(index))
        return false;
    value.switchActiveMember(index);
    if (index == TdfUnion::kNoMember)
        return true;
    if (!value.getActiveMember()) {
        // A member this class does not know: its field is skipped.
        if (!mHeaders || mEnd - mPos < 4)
            return fail();
        const uint8_t fieldType = mPos[3];
        mPos += 4;
        return fieldType <= HEAT2_TYPE_RESERVED ? skip(fieldType, mDepth + 1) : fail();
    }
    if (mDepth >= kMaxDepth)
        return fail();
    ++mDepth;
    value.visit(*this, root, reference);
    --mDepth;
    return mErrors == 0;
}

bool Heat2Decoder::visit(Tdf& root, Tdf&, uint32_t tag, VariableTdfBase& value, const VariableTdfBase&)
{
    if (!find(tag, HEAT2_TYPE_VARIABLE))
        return mErrors == 0;
    uint8_t present;
    if (!readByte(present))
        return false;
    if (present == 0)
        return true;
    const int64_t id = readVarint();
    if (mErrors)
        return false;
    if (id != 0)
        value.create(uint32_t(id));
    if (!value.get()) {
        // An id this program does not know is not malformed: the member stays empty and its
        // value (the struct and the closing 0) is skipped.
        if (mHeaders) {
            if (mEnd - mPos < 4 || mPos[3] != HEAT2_TYPE_STRUCT)
                return fail();
            mPos += 4;
        }
        return skipFields(mDepth + 1) && skipFields(mDepth + 1);
    }
    if (mDepth >= kMaxDepth)
        return fail();
    if (!structValue(root, tag, *value.get(), true))
        return false;
    return skipFields(mDepth + 1);
}

bool Heat2Decoder::visit(Tdf&, Tdf&, uint32_t tag, VardaObjectType& value, const VardaObjectType&)
{
    if (find(tag, HEAT2_TYPE_OBJECT_TYPE)) {
        value.mComponent = uint16_t(readVarint());
        value.mType = uint16_t(readVarint());
    }
    return mErrors == 0;
}

bool Heat2Decoder::visit(Tdf&, Tdf&, uint32_t tag, VardaObjectId& value, const VardaObjectId&)
{
    if (find(tag, HEAT2_TYPE_OBJECT_ID)) {
        value.mType.mComponent = uint16_t(readVarint());
        value.mType.mType = uint16_t(readVarint());
        value.mId = readVarint();
    }
    return mErrors == 0;
}

} // namespace Varda
