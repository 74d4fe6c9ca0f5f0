#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"

#include "Core/VardaSDK/include/VardaSDK/RawBuffer.h"
#include "Core/VardaSDK/include/VardaSDK/TdfMember.h"

#include <cstring>

namespace Varda {

size_t Heat2WriteVarint(uint8_t* out, int64_t value)
{
    if (value == 0) {
        out[0] = 0;
        return 1;
    }
    // The magnitude is shifted as a signed number: the most negative value keeps its sign
    // and writes as the sign bit with magnitude 0.
    const bool negative = value < 0;
    int64_t magnitude = negative ? int64_t(0 - uint64_t(value)) : value;
    uint8_t byte = uint8_t((negative ? 0x40 : 0) | (uint64_t(magnitude) & 0x3F));
    magnitude >>= 6;
    size_t n = 0;
    while (magnitude > 0) {
        out[n++] = uint8_t(byte | 0x80);
        byte = uint8_t(magnitude & 0x7F);
        magnitude >>= 7;
    }
    out[n++] = byte;
    return n;
}

size_t Heat2Encoder::getEncodedLength() const { return mBuffer ? mBuffer->datasize() : 0; }

void Heat2Encoder::setBuffer(RawBuffer* buffer)
{
    mBuffer = buffer;
    mErrors = 0;
    mHeaders = true;
}

bool Heat2Encoder::encode(RawBuffer& buffer, Tdf& tdf)
{
    setBuffer(&buffer);
    visitRoot(tdf, tdf);
    return mErrors == 0;
}

bool Heat2Encoder::visitRoot(Tdf& value, const Tdf&)
{
    value.visit(*this, value, value);
    return mErrors == 0;
}

bool Heat2Encoder::visitRoot(TdfUnion& value, const TdfUnion& reference)
{
    return visit(value, value, 0, value, reference);
}

uint8_t* Heat2Encoder::room(size_t n)
{
    if (!mBuffer || !mBuffer->acquire(n)) {
        ++mErrors;
        return nullptr;
    }
    return mBuffer->tail();
}

uint8_t* Heat2Encoder::header(uint8_t* out, uint32_t tag, uint8_t type)
{
    if (!mHeaders)
        return out;
    out[0] = uint8_t(tag >> 24);
    out[1] = uint8_t(tag >> 16);
    out[2] = uint8_t(tag >> 8);
    out[3] = uint8_t(type & 0x1F);
    return out + 4;
}

bool Heat2Encoder::writeInteger(uint32_t tag, int64_t value)
{
    uint8_t* out = room(14);
    if (!out)
        return false;
    uint8_t* p = header(out, tag, HEAT2_TYPE_INTEGER);
    p += Heat2WriteVarint(p, value);
    mBuffer->put(size_t(p - out));
    return true;
}

bool Heat2Encoder::visit(Tdf&, Tdf&, uint32_t tag, TimeValue& value, TimeValue, TimeValue)
{
    return writeInteger(tag, value.mMicroseconds);
}

bool Heat2Encoder::visit(Tdf&, Tdf&, uint32_t tag, int32_t& value, int32_t, const TdfEnumMap&, int32_t)
{
    return writeInteger(tag, value);
}

bool Heat2Encoder::visit(Tdf&, Tdf&, uint32_t tag, TdfBitfield& value, const TdfBitfield&)
{
    return writeInteger(tag, int64_t(value.getBits()));
}

bool Heat2Encoder::visit(Tdf&, Tdf&, uint32_t tag, float& value, float, float)
{
    uint8_t* out = room(8);
    if (!out)
        return false;
    uint8_t* p = header(out, tag, HEAT2_TYPE_FLOAT);
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    p[0] = uint8_t(bits >> 24);
    p[1] = uint8_t(bits >> 16);
    p[2] = uint8_t(bits >> 8);
    p[3] = uint8_t(bits);
    mBuffer->put(size_t(p + 4 - out));
    return true;
}

bool Heat2Encoder::visit(Tdf&, Tdf&, uint32_t tag, TdfString& value, const TdfString&, const char*, uint32_t)
{
    const size_t length = value.length();
    uint8_t* out = room(length + 15);
    if (!out)
        return false;
    uint8_t* p = header(out, tag, HEAT2_TYPE_STRING);
    p += Heat2WriteVarint(p, int64_t(length + 1));
    std::memcpy(p, value.c_str(), length);
    p[length] = 0;
    mBuffer->put(size_t(p + length + 1 - out));
    return true;
}

bool Heat2Encoder::visit(Tdf&, Tdf&, uint32_t tag, TdfBlob& value, const TdfBlob&)
{
    const size_t length = value.length();
    uint8_t* out = room(length + 14);
    if (!out)
        return false;
    uint8_t* p = header(out, tag, HEAT2_TYPE_BLOB);
    p += Heat2WriteVarint(p, int64_t(length));
    if (length)
        std::memcpy(p, value.data(), length);
    mBuffer->put(size_t(p + length - out));
    return true;
}

bool Heat2Encoder::structValue(Tdf& root, uint32_t tag, Tdf& value)
{
    uint8_t* out = room(5);
    if (!out)
        return false;
    mBuffer->put(size_t(header(out, tag, HEAT2_TYPE_STRUCT) - out));
    const bool headers = mHeaders;
    mHeaders = true;
    value.visit(*this, root, value);
    mHeaders = headers;
    out = room(1);
    if (!out)
        return false;
    *out = 0;
    mBuffer->put(1);
    return mErrors == 0;
}

bool Heat2Encoder::visit(Tdf& root, Tdf&, uint32_t tag, Tdf& value, const Tdf&) { return structValue(root, tag, value); }

namespace {

// A collection's head: element type (list) or key and value types (map), then the count.
size_t CollectionHead(uint8_t* p, const TdfVectorBase& list)
{
    p[0] = list.getElementType();
    return 1 + Heat2WriteVarint(p + 1, int64_t(list.size()));
}

size_t CollectionHead(uint8_t* p, const TdfMapBase& map)
{
    p[0] = map.getKeyType();
    p[1] = map.getValueType();
    return 2 + Heat2WriteVarint(p + 2, int64_t(map.size()));
}

} // namespace

template <class Collection>
bool Heat2Encoder::collection(Tdf& root, Tdf& parent, uint32_t tag, Collection& value)
{
    if (value.size() == 0)
        return true;
    uint8_t* out = room(16);
    if (!out)
        return false;
    uint8_t* p = header(out, tag, value.getHeat2Type());
    p += CollectionHead(p, value);
    mBuffer->put(size_t(p - out));
    const bool headers = mHeaders;
    mHeaders = false;
    value.visit(*this, root, parent, tag, value);
    mHeaders = headers;
    return mErrors == 0;
}

bool Heat2Encoder::visit(Tdf& root, Tdf& parent, uint32_t tag, TdfVectorBase& value, const TdfVectorBase&)
{
    return collection(root, parent, tag, value);
}

bool Heat2Encoder::visit(Tdf& root, Tdf& parent, uint32_t tag, TdfMapBase& value, const TdfMapBase&)
{
    return collection(root, parent, tag, value);
}

bool Heat2Encoder::visit(Tdf& root, Tdf&, uint32_t tag, TdfUnion& value, const TdfUnion& reference)
{
    uint8_t* out = room(6);
    if (!out)
        return false;
    uint8_t* p = header(out, tag, HEAT2_TYPE_UNION);
    *p++ = value.getActiveMember() ? value.getActiveMemberIndex() : TdfUnion::kNoMember;
    mBuffer->put(size_t(p - out));
    value.visit(*this, root, reference);
    return mErrors == 0;
}

bool Heat2Encoder::visit(Tdf& root, Tdf&, uint32_t tag, VariableTdfBase& value, const VariableTdfBase&)
{
    uint8_t* out = room(15);
    if (!out)
        return false;
    Tdf* held = value.get();
    uint8_t* p = header(out, tag, HEAT2_TYPE_VARIABLE);
    *p++ = held ? 1 : 0;
    if (!held) {
        mBuffer->put(size_t(p - out));
        return true;
    }
    if (!held->isRegisteredTdf()) {
        ++mErrors;
        return false;
    }
    p += Heat2WriteVarint(p, int64_t(held->getTdfId()));
    mBuffer->put(size_t(p - out));
    if (!structValue(root, tag, *held))
        return false;
    out = room(1);
    if (!out)
        return false;
    *out = 0;
    mBuffer->put(1);
    return true;
}

bool Heat2Encoder::visit(Tdf&, Tdf&, uint32_t tag, VardaObjectType& value, const VardaObjectType&)
{
    uint8_t* out = room(24);
    if (!out)
        return false;
    uint8_t* p = header(out, tag, HEAT2_TYPE_OBJECT_TYPE);
    p += Heat2WriteVarint(p, value.mComponent);
    p += Heat2WriteVarint(p, value.mType);
    mBuffer->put(size_t(p - out));
    return true;
}

bool Heat2Encoder::visit(Tdf&, Tdf&, uint32_t tag, VardaObjectId& value, const VardaObjectId&)
{
    uint8_t* out = room(34);
    if (!out)
        return false;
    uint8_t* p = header(out, tag, HEAT2_TYPE_OBJECT_ID);
    p += Heat2WriteVarint(p, value.mType.mComponent);
    p += Heat2WriteVarint(p, value.mType.mType);
    p += Heat2WriteVarint(p, value.mId);
    mBuffer->put(size_t(p - out));
    return true;
}

} // namespace Varda
