#pragma once
// What the Flash fuzz targets read from their input: bytes, numbers and texts, and movie
// arguments of any kind.

#include "compat/flashkit/KitLog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Reads the fuzz input front to back; past its end every read gives zeros.
class cFuzzBytes
{
public:
    cFuzzBytes(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool Empty() const { return mOffset >= mSize; }
    uint8_t Byte() { return mOffset < mSize ? mData[mOffset++] : 0; }
    double Double()
    {
        uint8_t bytes[8] = {};
        for (uint8_t& b : bytes)
            b = Byte();
        double value = 0;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    std::string Text(size_t limit)
    {
        const size_t length = std::min<size_t>(Byte(), limit);
        std::string text;
        for (size_t i = 0; i < length && !Empty(); ++i)
            text += char(Byte());
        return text;
    }
    std::vector<uint8_t> Block(size_t length)
    {
        std::vector<uint8_t> block;
        while (block.size() < length && !Empty())
            block.push_back(Byte());
        return block;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mOffset = 0;
};

inline const char* const kFuzzMembers[] = {"ShowFriendsChat", "ShowPartyChat", "ShowLobbyChat", "text"};

// A movie argument of any kind: numbers of any value, texts of any bytes (8-bit ones up to
// textLimit long), arrays and objects (of the four members given, by default those the screens
// read) down to depth.
inline FlashKit::cLoggedValue FuzzValue(cFuzzBytes& bytes, int32_t depth,
                                        const char* const (&memberNames)[4] = kFuzzMembers, size_t textLimit = 1100)
{
    using FlashKit::cLoggedValue;
    switch (bytes.Byte() % 8)
    {
    case 1:
        return cLoggedValue::Null();
    case 2:
        return cLoggedValue::Boolean((bytes.Byte() & 1) != 0);
    case 3:
        return cLoggedValue::Number(bytes.Double());
    case 4:
        return cLoggedValue::String(bytes.Text(textLimit));
    case 5:
        return cLoggedValue::StringW(bytes.Text(64));
    case 6:
    {
        std::vector<cLoggedValue> elements;
        for (uint8_t n = bytes.Byte() % 4; depth > 0 && n > 0; --n)
            elements.push_back(FuzzValue(bytes, depth - 1, memberNames, textLimit));
        return cLoggedValue::Array(elements);
    }
    case 7:
    {
        std::vector<std::pair<std::string, cLoggedValue>> members;
        for (uint8_t n = bytes.Byte() % 4; depth > 0 && n > 0; --n)
            members.emplace_back(memberNames[bytes.Byte() % 4], FuzzValue(bytes, depth - 1, memberNames, textLimit));
        return cLoggedValue::Object(members);
    }
    default:
        return cLoggedValue::Undefined();
    }
}
