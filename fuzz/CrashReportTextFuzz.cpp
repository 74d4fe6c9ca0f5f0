// Fuzz target: the crash report text the report program reads back (call-stack address lines and
// code-byte rows) before it adds symbols and the disassembly, and writes again as XML (sections
// and keys from its lines).
#include "web/crash/ReportEnricher.h"
#include "web/crash/ReportReplay.h"
#include "web/crash/ReportWriter.h"
#include "web/crash/SymbolEngine.h"

#include <cstdint>
#include <string>

namespace {

// Checks that every section it is given is ended, in order, and the report once.
class cBalanceWriter : public cReportWriter
{
public:
    const char* GetExtension() const override { return ".xml"; }
    bool Open(const char*) override { return true; }
    void Close() override {}
    void BeginReport(const char*) override { ++mReports; }
    void EndReport() override
    {
        if (mDepth != 0)
            __builtin_trap();
        --mReports;
    }
    void BeginSection(const char* name) override { mOpen[mDepth++ & 7] = name; }
    void EndSection(const char* name) override
    {
        if (mDepth == 0 || mOpen[--mDepth & 7] != name)
            __builtin_trap();
    }
    void WriteText(const char*, bool) override {}
    void WriteKeyValue(const char* key, const char*) override
    {
        if (!key[0])
            __builtin_trap();
    }
    void WriteNewline() override {}
    void WriteRaw(const char*, size_t) override {}
    int64_t Tell() const override { return 0; }
    int mDepth = 0;
    int mReports = 0;
    std::string mOpen[8];
};

} // namespace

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
    cBalanceWriter writer;
    ReplayReport(enriched, writer);
    if (writer.mDepth != 0 || writer.mReports != 0)
        __builtin_trap();
    return 0;
}
