// Fuzz target: the settings file. Whatever is read must write, and what is written must read
// back to the same text with nothing skipped.
#include "app/kernel/AppSettings.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > cAppSettings::kMaxFileSize)
        return 0;
    cAppSettings settings;
    settings.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string first = settings.ToText();
    cAppSettings again;
    if (again.LoadText(first) != 0 || again.ToText() != first)
        std::abort();
    return 0;
}
