// Trigger command strings of level data: any text parses without reading past its end, and
// every value fits the 256-byte buffer.

#include "client/feedback/TriggerCommands.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int owner = 0; owner < 2; ++owner)
        ParseTriggerCommands(text.c_str(), owner != 0, true, true, [](const cTriggerCommand& command) {
            if (command.mValue.size() > 255)
                std::abort();
        });
    return 0;
}
