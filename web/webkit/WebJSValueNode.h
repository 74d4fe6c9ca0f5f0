#pragma once
// WebJSValueNode: a value exchanged with page script, as the program holds it: a scalar
// cVariant, or an array of child nodes. Converts from and to the engine's script values.
//
// Engine → node: numbers become doubles (variant type 14), strings wide strings (0x4003, the
// node keeps its own copy), bools bools (1), anything else empty; arrays convert element by
// element.
// Node → engine: bool, the integer types (signed or unsigned as their type says, 64-bit
// unsigned as the nearest double), float and double, 8-bit strings (UTF-8) and wide strings;
// a node of another type leaves the target unchanged. The values of arrays come from a pool
// (WebJSValuePool) and the engine builds the arrays.

#include "app/kernel/Variant.h"

#include <cstddef>
#include <vector>

namespace ZoWebKit {
class IWebEngine;
struct WebJSValue;
} // namespace ZoWebKit

struct WebJSValueNode
{
    std::vector<WebJSValueNode> children;
    cVariant value;
    bool array = false;
};

void EngineValueToNode(const ZoWebKit::WebJSValue& from, WebJSValueNode& to);

// Engine values a conversion to the engine builds its arrays in: count values the owner took
// once from the engine. Each conversion uses them from the first again: an array of n
// children takes the next n while they last, else n values from the engine that are freed as
// soon as the array is made. A value is emptied before it is filled, so nothing of an earlier
// conversion shows through. Without an engine an array cannot be made and arrives undefined,
// as it does when the engine has no values to give.
struct WebJSValuePool
{
    ZoWebKit::IWebEngine* engine = nullptr;
    ZoWebKit::WebJSValue* values = nullptr;
    size_t count = 0;
};

void NodeToEngineValue(const WebJSValueNode& from, ZoWebKit::WebJSValue& to, const WebJSValuePool& pool);
