#include "web/webkit/WebJSValueNode.h"

#include "compat/webengine/WebEngine.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstring>

using namespace ZoWebKit;

namespace {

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

} // namespace

void EngineValueToNode(const WebJSValue& from, WebJSValueNode& to)
{
    if (from.type == WebJSType::kArray)
    {
        to.value = cVariant();
        to.array = true;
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

void NodeToEngineValue(const WebJSValueNode& from, WebJSValue& to)
{
    if (from.array)
    {
        std::vector<WebJSValue> elements(from.children.size());
        for (size_t i = 0; i < from.children.size(); ++i)
            NodeToEngineValue(from.children[i], elements[i]);
        to.type = WebJSType::kArray;
        to.elements = std::move(elements);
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
    default:
        break; // left unchanged
    }
}
