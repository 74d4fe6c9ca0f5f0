#pragma once
// One property written as a line of property text:
//   ["array "] (name | "0x%08x" of the id) " " value text "\r\n"
// A single value without a name says its type: "prop <type name> 0x%08x <value>".
// The value text is ValueToText's, its line feeds written as "\r\n"; an array therefore
// spans lines, one element per line indented by three blanks, and ends with the line "end".

#include <cstdint>

class ZoVariant;

namespace Zo::IO {
class IStream;
}

// False when a write fails.
bool WritePropertyLine(const ZoVariant& value, uint32_t id, const char* name, Zo::IO::IStream* stream);
