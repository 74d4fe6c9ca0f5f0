// Fuzz target: the -targetFrameMs value as typed on a command line (UTF-16 from the input's
// byte pairs). A value is read whole or refused with a reason; a read value lies from 0 to
// the limit, is all digits, and leaves the number untouched when refused.
#include "app/shell/Switches.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::u16string value;
    for (size_t i = 0; i + 1 < size; i += 2)
        value += char16_t(data[i] | (data[i + 1] << 8));
    int32_t ms = -1;
    std::string error;
    const bool read = Switches::ParseTargetFrameMs(value, ms, error);
    if (read != error.empty())
        std::abort();
    if (!read) {
        if (ms != -1)
            std::abort();
        return 0;
    }
    if (ms < 0 || ms > Switches::kMaxTargetFrameMs || value.empty())
        std::abort();
    for (char16_t c : value)
        if (c < u'0' || c > u'9')
            std::abort();
    return 0;
}
