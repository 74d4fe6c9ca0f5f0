#pragma once
// The one text buffer the shader generators write HLSL into (8,192 bytes, shared by the
// vertex and the pixel half) and the appenders every template is written with. Writing
// past the buffer is refused: the appender stops, the buffer's overflow flag is set and
// the generator that started the text refuses the shader.

#include <cstddef>
#include <cstdint>

namespace tz::graphics {

inline constexpr size_t kShaderTextSize = 8192;

// Starts a text: clears the overflow flag and returns the start of the buffer.
char* BeginShaderText();
// The start of the buffer.
const char* GetShaderText();
// True when an append since BeginShaderText did not fit (the terminator included).
bool ShaderTextOverflowed();

// Copies text without its terminator to end and returns the new end. An end outside the
// buffer, or text that would leave no room for the terminator, is refused: end is
// returned unchanged and the overflow flag set.
char* AppendText(char* end, const char* text);
// The same for printf-style formatted text (the templates with %d).
char* AppendFormat(char* end, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes the terminating 0 byte at end (refused like AppendText); returns end.
char* TerminateShaderText(char* end);
// Terminates the text at end; its length without the terminator, or -1 when an append
// since BeginShaderText did not fit.
int32_t FinishShaderText(char* end);

} // namespace tz::graphics
