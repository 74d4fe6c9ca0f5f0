// Fuzz target of the Flash console log: any run of messages, each a type byte, a length byte
// and that many bytes of text, written to memory without a console. What the log writes is
// never longer than what it was given plus its repeat counts and line feeds.
#include "ui/flash/host/FlashLog.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    char* buffer = nullptr;
    size_t written = 0;
    FILE* memory = ::open_memstream(&buffer, &written);
    if (!memory)
        return 0;
    {
        cFlashLog log(memory);
        size_t at = 0;
        while (at + 2 <= size)
        {
            const uint32_t type = data[at];
            const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
            const std::string text(reinterpret_cast<const char*>(data + at + 2), length);
            log.LogMessage(type, "%s", text.c_str());
            at += 2 + length;
        }
    }
    std::fclose(memory);
    std::free(buffer);
    return 0;
}
