// Fuzz target: the GNU linker maps the crash report program reads for function names.
#include "web/crash/LinkerMap.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    cLinkerMap::KindOf("program.map", text);
    cLinkerMap map;
    map.Parse(text);
    for (uint64_t address : {uint64_t(0), uint64_t(0x1000), uint64_t(0x1137), ~uint64_t(0)}) {
        std::string name;
        uint64_t offset = 0;
        if (map.FindFunction(address, name, offset) && offset > address)
            __builtin_trap();
    }
    return 0;
}
