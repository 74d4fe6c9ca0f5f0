// Fuzz target: the crash report text the report program reads back (call-stack address lines and
// code-byte rows) before it adds symbols and the disassembly.
#include "web/crash/ReportEnricher.h"
#include "web/crash/SymbolEngine.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    cSymbolEngine symbols;
    std::string report(reinterpret_cast<const char*>(data), size);
    std::string enriched = EnrichReport(report, symbols);
    if (report.find("[Instruction data]") == std::string::npos && report.find("[Call stack]") == std::string::npos &&
        enriched != report)
        __builtin_trap(); // a report without those sections passes through unchanged
    return 0;
}
