#pragma once
// The SDK's text helpers. SdkFormat always terminates the buffer, and a text that does not
// fit leaves it empty, so a cut text is never produced. SdkCopy copies at most size - 1
// characters and always terminates; a missing source gives an empty text.

#include <cstddef>
#include <cstdint>

namespace Varda {

// The length written, or 0 when the text did not fit.
size_t SdkFormat(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void SdkCopy(char* buffer, size_t size, const char* source);
// "sdev", "stest", "scert", "prod" for 0 to 3; "" otherwise.
const char* GetEnvironmentName(uint32_t environment);

} // namespace Varda
