/*
 * Builds a ZoVariant of a requested type from text tokens. ParseValueTokens splits the work on the
 * array bit: ParseArray makes one element from each token, while single values are handled by
 * type, since flags, texts, transforms and boxes may span several tokens. ParseText,
 * ParseTransform and ParseBox serve both routes, as an array element of those types is first split
 * into tokens of its own. Results are built in locals and stored last, so a false return leaves
 * the target value untouched.
 */
#include "app/kernel/ValueTokens.h"

#include "app/kernel/PropertyValues.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/kernel/ValueText.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "graphics/core/maths/Matrix.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kNoId = 0xFFFFFFFFu;

// The ids come from a resource key in the second token: its group becomes the table id and its
// instance the string id. The first token is not read. With one token, or a second that is no key,
// the call still succeeds and both ids stay at kNoId.
bool ParseText(LineScript::Parser&, int32_t count, const char* const* tokens, uint32_t (&ids)[2])
{
    if (count < 1 || count > 2)
        return false;
    ids[0] = ids[1] = kNoId;
    Zo::ResourceKey key;
    if (count == 2 && ResourceKeyFromNarrowString(key, tokens[1], 0, 0))
    {
        ids[0] = key.mGroup;
        ids[1] = key.mInstance;
    }
    return true;
}

// Takes a position, then optionally a scale, then optionally Euler angles, so a rotation cannot be
// given without a scale. The fields are written directly, which is why flag bits and change count
// are updated by hand; three tokens raise the count by 3. out is written only on success.
bool ParseTransform(LineScript::Parser& parser, int32_t count, const char* const* tokens, Transform& out)
{
    if (count < 1 || count > 3)
        return false;
    Transform t;
    parser.ParseVector3(t.mPosition, tokens[0]);
    t.mFlags |= 0x4;
    ++t.mChangeCount;
    if (count > 1)
    {
        t.mScale = parser.ParseFloat(tokens[1]);
        ++t.mChangeCount;
    }
    if (count > 2)
    {
        float angles[3];
        parser.ParseVector3(angles, tokens[2]);
        Matrix3FromEulerAngles(t.mRotation, angles);
        t.mFlags |= 0x2;
        ++t.mChangeCount;
    }
    out = t;
    return true;
}

// The first corner goes to floats 0 to 2 and the second to floats 3 to 5, the layout AppendBox
// prints.
bool ParseBox(LineScript::Parser& parser, int32_t count, const char* const* tokens, float (&box)[6])
{
    if (count != 2)
        return false;
    float corners[6];
    parser.ParseVector3(corners, tokens[0]);
    parser.ParseVector3(corners + 3, tokens[1]);
    std::memcpy(box, corners, sizeof box);
    return true;
}

// One element of a fixed-size type from one token into data (element bytes).
bool ParseElement(uint16_t type, LineScript::Parser& parser, const char* token, unsigned char* data)
{
    // Values go in by memcpy because array slots are packed, so data need not be aligned for the
    // type.
    switch (type)
    {
    case kVariantTypeBool: {
        const uint8_t b = parser.ParseBool(token) ? 1 : 0;
        std::memcpy(data, &b, 1);
        return true;
    }
    case kVariantTypeInt32: {
        const int32_t v = parser.ParseInt(token);
        std::memcpy(data, &v, 4);
        return true;
    }
    case kVariantTypeUInt32: {
        const uint32_t v = parser.ParseUInt(token);
        std::memcpy(data, &v, 4);
        return true;
    }
    case kVariantTypeFloat: {
        const float v = parser.ParseFloat(token);
        std::memcpy(data, &v, 4);
        return true;
    }
    case kVariantTypeKey: {
        Zo::ResourceKey key{};
        ResourceKeyFromNarrowString(key, token, 0, 0);
        std::memcpy(data, &key, 12);
        return true;
    }
    case kVariantTypeVector2:
    case kVariantTypeVector3:
    case kVariantTypeColorRGB:
    case kVariantTypeVector4:
    case kVariantTypeColorRGBA: {
        float v[4] = {0, 0, 0, 0};
        if (type == kVariantTypeVector2)
            parser.ParseVector2(v, token);
        else if (type == kVariantTypeVector3)
            parser.ParseVector3(v, token);
        else if (type == kVariantTypeColorRGB)
            parser.ParseColorRGB(v, token);
        else if (type == kVariantTypeVector4)
            parser.ParseVector4(v, token);
        else
            parser.ParseColorRGBA(v, token);
        // Must match GetValueElementSize, which spaces the slots: a larger copy would run into the
        // next element.
        const size_t size = type == kVariantTypeVector2 ? 8 : type == kVariantTypeVector4 || type == kVariantTypeColorRGBA ? 16 : 12;
        std::memcpy(data, v, size);
        return true;
    }
    case kVariantTypeText:
    case kVariantTypeTransform:
    case kVariantTypeBBox: {
        // An element of these types is a line of its own tokens.
        LineScript::Line line(token);
        // The token "1,2,3 2" of a transform array yields two parts here, a position and a scale
        // of 2.
        int32_t count = 0;
        const char* const* parts = nullptr;
        line.GetAllArguments(&count, &parts); // "-1,0,0" is a value here, not an option
        if (type == kVariantTypeText)
        {
            uint32_t ids[2];
            if (!ParseText(parser, count, parts, ids))
                return false;
            std::memcpy(data, ids, sizeof ids);
            return true;
        }
        if (type == kVariantTypeTransform)
        {
            Transform t;
            if (!ParseTransform(parser, count, parts, t))
                return false;
            std::memcpy(data, &t, sizeof t);
            return true;
        }
        float box[6];
        if (!ParseBox(parser, count, parts, box))
            return false;
        std::memcpy(data, box, sizeof box);
        return true;
    }
    default: return false;
    }
}

bool ParseArray(uint16_t type, LineScript::Parser& parser, int32_t count, const char* const* tokens, ZoVariant& value)
{
    constexpr uint16_t kForm = kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy;
    if (type == kVariantTypeString8 || type == kVariantTypeString16)
    {
        ZoVariant made;
        const uint32_t size = type == kVariantTypeString8 ? sizeof(std::string) : sizeof(std::u16string);
        // No data is passed: the loop assigns to the strings in place, so it relies on Assign
        // having constructed count of them.
        if (!made.Assign(type, kForm, nullptr, size, uint32_t(count)))
            return false;
        auto* data = static_cast<unsigned char*>(made.GetDataPtr());
        for (int32_t i = 0; i < count; ++i)
        {
            if (type == kVariantTypeString8)
                *reinterpret_cast<std::string*>(data + size_t(i) * size) = tokens[i];
            else
                *reinterpret_cast<std::u16string*>(data + size_t(i) * size) = ConvertToString16(tokens[i]);
        }
        value = made;
        return true;
    }
    const uint32_t size = GetValueElementSize(type);
    if (!size || type == kVariantTypeFlags) // flags have no array form
        return false;
    // One packed block: for three vector3 tokens it has 36 bytes and the third element starts at
    // byte 24. A single token that ParseElement refuses drops the whole array.
    std::vector<unsigned char> bytes(size_t(size) * size_t(count));
    for (int32_t i = 0; i < count; ++i)
        if (!ParseElement(type, parser, tokens[i], bytes.data() + size_t(i) * size))
            return false;
    ZoVariant made;
    if (!made.Assign(type, kForm, bytes.data(), size, uint32_t(count)))
        return false;
    value = made;
    return true;
}

} // namespace

bool ParseValueTokens(uint32_t type, LineScript::Parser& parser, int32_t count, const char* const* tokens,
                      ZoVariant& value)
{
    // The code is tested before it is cut to 16 bits, so 0x10009 is not taken for 9. A null token
    // list is accepted when count is 0, as for an empty array.
    if (count < 0 || (count > 0 && !tokens) || (type & ~kArrayTypeBit) > 0xFFFF)
        return false;
    const auto element = uint16_t(type & ~kArrayTypeBit);
    if (type & kArrayTypeBit)
        return ParseArray(element, parser, count, tokens, value);

    switch (element)
    {
    case kVariantTypeFlags: {
        uint32_t flags[3] = {0, 0, 0};
        // Each token is a bit number: 33 sets bit 1 of the second word. Numbers outside 0 to 95
        // are skipped, and no tokens at all give an empty set.
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t n = parser.ParseInt(tokens[i]);
            if (n >= 0 && n < 96)
                flags[n / 32] |= 1u << (n % 32);
        }
        SetFlagsValue(value, flags);
        return true;
    }
    case kVariantTypeText: {
        uint32_t ids[2];
        if (!ParseText(parser, count, tokens, ids))
            return false;
        SetTextValue(value, ids[0], ids[1]);
        return true;
    }
    case kVariantTypeTransform: {
        Transform t;
        if (!ParseTransform(parser, count, tokens, t))
            return false;
        ZoVariant made;
        made.Assign(kVariantTypeTransform, kVariantFlagHeap | kVariantFlagCopy, &t, sizeof t, 1);
        value = made;
        return true;
    }
    case kVariantTypeBBox: {
        float box[6];
        if (!ParseBox(parser, count, tokens, box))
            return false;
        ZoVariant made;
        made.Assign(kVariantTypeBBox, kVariantFlagHeap | kVariantFlagCopy, box, sizeof box, 1);
        value = made;
        return true;
    }
    default: break;
    }
    // Every type left takes exactly one token; the cases above come first because they accept
    // other counts.
    if (count != 1)
        return false;
    switch (element)
    {
    case kVariantTypeString8: {
        const std::string text = tokens[0];
        value.SetString8(&text);
        return true;
    }
    case kVariantTypeString16: {
        const std::u16string text = ConvertToString16(tokens[0]);
        value.SetString16(&text);
        return true;
    }
    case kVariantTypeBool: value.SetBool(parser.ParseBool(tokens[0])); return true;
    case kVariantTypeInt32: value.SetInt32(parser.ParseInt(tokens[0])); return true;
    case kVariantTypeUInt32: value.SetUInt32(parser.ParseUInt(tokens[0])); return true;
    case kVariantTypeFloat: value.SetFloat(parser.ParseFloat(tokens[0])); return true;
    default: break;
    }
    const uint32_t size = GetValueElementSize(element);
    if (!size)
        return false;
    // What gets this far is a key, a vector or a colour, at most 16 bytes, so the buffer is large
    // enough; the bigger types returned above. All 16 bytes are stored, so a vector2 carries 8
    // zero bytes after its own.
    unsigned char bytes[16] = {};
    if (!ParseElement(element, parser, tokens[0], bytes))
        return false;
    ZoVariant made;
    made.Assign(element, 0, bytes, sizeof bytes, 1);
    value = made;
    return true;
}
