/*
 * Translates values between the engine's script type and the program's node tree, recursing
 * through arrays in both directions. EngineValueToNode builds nodes that own their data.
 * NodeToEngineValue starts a fresh Conversion, whose cursor hands out pool values to ConvertArray,
 * while Convert picks the engine type from the variant's type code. Convert and ConvertArray call
 * each other, so nested arrays share one cursor.
 */
#include "web/webkit/WebJSValueNode.h"

#include "compat/webengine/WebEngine.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstring>

using namespace ZoWebKit;

namespace {

// Copies with memcpy, so the data needs no alignment for T. A value without data, or with a size
// below that of T, reads as zero.
template <typename T>
T Read(const cVariant& value)
{
    T out{};
    if (value.GetData() && value.GetSize() >= sizeof(T))
        std::memcpy(&out, value.GetData(), sizeof(T));
    return out;
}

void SetNumber(WebJSValue& to, double number)
{
    to.type = WebJSType::kNumber;
    to.number = number;
    to.elements.clear();
}

// One node-to-engine conversion: its pool and the first pool value not yet taken.
struct Conversion
{
    WebJSValuePool pool;
    // Never exceeds pool.count, so the unsigned subtraction in ConvertArray cannot wrap.
    size_t next = 0;
};

void Convert(const WebJSValueNode& from, WebJSValue& to, Conversion& conversion);

void ConvertArray(const WebJSValueNode& from, WebJSValue& to, Conversion& conversion)
{
    IWebEngine* engine = conversion.pool.engine;
    const size_t count = from.children.size();
    WebJSValue* values = nullptr;
    // With a pool of 8, an outer array of 3 takes values 0 to 2 and an inner array of 2 takes 3
    // and 4. An inner array of 6 would find only 5 left at that first point and get its values
    // from the engine.
    const bool fromPool = count <= conversion.pool.count - conversion.next;
    if (fromPool)
    {
        values = conversion.pool.values + conversion.next;
        // Advanced before the children are converted; otherwise a nested array would take the
        // values its parent is still filling.
        conversion.next += count;
    }
    else if (engine != nullptr)
        values = engine->AllocateValues(count);
    // An empty array needs no values, so a null pointer is accepted when count is 0.
    if (engine == nullptr || (values == nullptr && count != 0))
    {
        to = WebJSValue{};
        return;
    }
    for (size_t i = 0; i < count; ++i)
    {
        // Convert leaves its target untouched for a type it does not know; emptied first, such an
        // element arrives undefined.
        values[i] = WebJSValue{};
        Convert(from.children[i], values[i], conversion);
    }
    engine->MakeArray(to, values, count);
    // Only values taken from the engine go back; those of the pool stay with its owner.
    if (!fromPool)
        engine->FreeValues(values, count);
}

} // namespace

void EngineValueToNode(const WebJSValue& from, WebJSValueNode& to)
{
    if (from.type == WebJSType::kArray)
    {
        to.value = cVariant();
        to.array = true;
        // Existing children are reused, and each recursive call overwrites both the value and the
        // children of its node.
        to.children.resize(from.elements.size());
        for (size_t i = 0; i < from.elements.size(); ++i)
            EngineValueToNode(from.elements[i], to.children[i]);
        return;
    }
    to.children.clear();
    to.array = false;
    switch (from.type)
    {
    case WebJSType::kNumber:
        to.value = cVariant(14, sizeof(double), &from.number);
        break;
    case WebJSType::kString:
        to.value = cVariant(cVariant::kTypeString | 3, 2, from.string.text.c_str());
        break;
    case WebJSType::kBool:
    {
        const uint8_t b = from.boolean ? 1 : 0;
        to.value = cVariant(1, 1, &b);
        break;
    }
    default:
        to.value = cVariant();
        break;
    }
    // The node outlives the engine value: it keeps its own copy.
    to.value.MakeOwned();
}

void NodeToEngineValue(const WebJSValueNode& from, WebJSValue& to, const WebJSValuePool& pool)
{
    Conversion conversion{pool};
    // A pool without values counts as empty, so arrays with elements ask the engine instead of
    // offsetting a null pointer.
    if (pool.values == nullptr)
        conversion.pool.count = 0;
    Convert(from, to, conversion);
}

namespace {

// The characters of a value that points at 8-bit (UTF-8) or wide text; false when its elements
// are not characters of that width.
bool PointedText(const cVariant& v, bool wide, std::u16string& out)
{
    const uint32_t width = wide ? 2 : 1;
    // A source stride of 0 means tightly packed characters. With a stride of 8, 8-bit characters
    // are read at byte offsets 0, 8, 16 and so on.
    const uint32_t stride = v.GetSourceStride() ? v.GetSourceStride() : width;
    const auto* bytes = static_cast<const uint8_t*>(v.GetData());
    if (v.GetElementSize() != width || stride < width)
        return false;
    std::string narrow;
    for (uint32_t i = 0; bytes && i < v.GetSize(); ++i)
    {
        const uint8_t* at = bytes + size_t(i) * stride;
        char16_t c = 0;
        if (wide)
            std::memcpy(&c, at, 2);
        else
            c = *at;
        if (c == 0)
            break;
        if (wide)
            out += c;
        else
            narrow += char(c);
    }
    // The bytes are collected first and converted together, because one UTF-8 character may span
    // several elements.
    if (!wide)
        out = ConvertToString16FromString8(narrow);
    return true;
}

void Convert(const WebJSValueNode& from, WebJSValue& to, Conversion& conversion)
{
    if (from.array)
    {
        ConvertArray(from, to, conversion);
        return;
    }
    const cVariant& v = from.value;
    switch (v.GetType())
    {
    case 0:
        to = WebJSValue{};
        break;
    case 1:
        to = WebJSValue{};
        to.type = WebJSType::kBool;
        to.boolean = Read<uint8_t>(v) != 0;
        break;
    case 2:
    case 5:
        SetNumber(to, Read<int8_t>(v));
        break;
    // Both codes are read as unsigned 16-bit: the bits 0xFFFF give 65535 here and -1 under type 7.
    case 3:
    case 8:
        SetNumber(to, Read<uint16_t>(v));
        break;
    case 6:
        SetNumber(to, Read<uint8_t>(v));
        break;
    case 7:
        SetNumber(to, Read<int16_t>(v));
        break;
    case 9:
        SetNumber(to, Read<int32_t>(v));
        break;
    case 10:
        SetNumber(to, Read<uint32_t>(v));
        break;
    case 11:
        SetNumber(to, double(Read<int64_t>(v)));
        break;
    // A double holds integers exactly only up to 2^53, so 9007199254740993 arrives as
    // 9007199254740992.
    case 12:
        SetNumber(to, double(Read<uint64_t>(v)));
        break;
    case 13:
        SetNumber(to, Read<float>(v));
        break;
    case 14:
        SetNumber(to, Read<double>(v));
        break;
    case cVariant::kTypeString | 2:
    {
        const char* text = static_cast<const char*>(v.GetData());
        to = WebJSValue{};
        to.type = WebJSType::kString;
        to.string.text = ConvertToString16(text ? text : "");
        break;
    }
    case cVariant::kTypeString | 3:
    {
        const char16_t* text = static_cast<const char16_t*>(v.GetData());
        to = WebJSValue{};
        to.type = WebJSType::kString;
        to.string.text = text ? text : u"";
        break;
    }
    case cVariant::kTypeArray | 2:
    case cVariant::kTypeArray | 3:
    {
        // Text by pointer: the characters the value points at, up to its count or a terminator.
        const bool wide = (v.GetType() & 0xFF) == 3;
        std::u16string text;
        // When the element width does not match, the target keeps what it held, as with an unknown
        // type.
        if (PointedText(v, wide, text))
        {
            to = WebJSValue{};
            to.type = WebJSType::kString;
            to.string.text = std::move(text);
        }
        break;
    }
    default:
        break; // left unchanged
    }
}

} // namespace
