// Fuzz target: the ELF images the crash report program reads for names and source positions
// (section table, symbol tables, DWARF line tables, the build-id note).
#include "web/crash/ElfImage.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    cElfImage image;
    if (!image.LoadBytes(std::vector<uint8_t>(data, data + size)))
        return 0;
    image.BuildId();
    image.HasLineTable();
    for (uint64_t address : {uint64_t(0), uint64_t(0x10), uint64_t(0x1000), ~uint64_t(0)}) {
        std::string text;
        uint64_t offset = 0;
        uint32_t line = 0;
        image.FindFunction(address, text, offset);
        image.FindLine(address, text, line);
        image.SectionAddress(1, address, offset);
    }
    return 0;
}
