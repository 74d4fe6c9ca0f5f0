#pragma once
// WebJSValueNode: a value exchanged with page script, as the program holds it: a scalar
// cVariant, or an array of child nodes. Converts from and to the engine's script values.
//
// Engine → node: numbers become doubles (variant type 14), strings wide strings (0x4003, the
// node keeps its own copy), bools bools (1), anything else empty; arrays convert element by
// element.
// Node → engine: bool, the integer types (signed or unsigned as their type says, 64-bit
// unsigned as the nearest double), float and double, 8-bit strings (UTF-8) and wide strings;
// a node of another type leaves the target unchanged.

#include "app/kernel/Variant.h"

#include <vector>

namespace ZoWebKit {
struct WebJSValue;
}

struct WebJSValueNode
{
    std::vector<WebJSValueNode> children;
    cVariant value;
    bool array = false;
};

void EngineValueToNode(const ZoWebKit::WebJSValue& from, WebJSValueNode& to);
void NodeToEngineValue(const WebJSValueNode& from, ZoWebKit::WebJSValue& to);
