// The web engine's header parser on arbitrary text: what it accepts must write back as text
// that parses again to the same headers.

#include "compat/webengine/WebEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZoWebKit::WebHeaderMap map;
    if (!map.Parse(reinterpret_cast<const char*>(data), size))
        return 0;
    std::vector<char> buffer(size * 2 + 64);
    const int32_t written = map.Write(buffer.data(), buffer.size());
    if (written < 0)
        return 0;
    ZoWebKit::WebHeaderMap again;
    if (!again.Parse(buffer.data(), static_cast<size_t>(written)) || again.Entries() != map.Entries())
        std::abort();
    return 0;
}
