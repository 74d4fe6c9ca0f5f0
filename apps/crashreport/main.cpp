// The crash report program: the crash handler runs it on the report it has just written
// (crashreport <report file>). It adds source positions, function names, source lines and the
// disassembly around the crash, and writes the report back in place.

#include "web/crash/ReportEnricher.h"
#include "web/crash/SymbolEngine.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: crashreport <report file>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "crashreport: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    cSymbolEngine symbols;
    std::string report = EnrichReport(text.str(), symbols);
    // Written beside and renamed, so that a failure leaves the handler's report as it was.
    std::string temporary = std::string(argv[1]) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << report;
        if (!out.flush()) {
            std::filesystem::remove(temporary);
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, argv[1], error);
    return error ? 1 : 0;
}
