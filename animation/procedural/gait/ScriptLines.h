#pragma once
// Script text handed to a LineScript parser line by line: lines end at LF (a CR before it is
// dropped, so CR LF text reads the same), the last line may lack its end, and a line holding a
// zero byte is refused.

#include <cstddef>

namespace LineScript {
class Parser;
}

namespace ProceduralAnim {

// Parses every line until one is refused; false when one was.
bool ParseScriptLines(LineScript::Parser& parser, const char* text, size_t length);

} // namespace ProceduralAnim
