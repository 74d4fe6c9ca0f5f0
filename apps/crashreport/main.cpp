// The crash report program: the crash handler runs it on the report it has just written
// (crashreport [--xml] <report file>). It adds source positions, function names, source lines
// and the disassembly around the crash, and writes the report back in place; with --xml it
// also writes the report as XML beside it (the same name ending in ".xml").

#include "web/crash/ReportEnricher.h"
#include "web/crash/ReportReplay.h"
#include "web/crash/SymbolEngine.h"
#include "web/crash/XmlReportWriter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    bool xml = argc == 3 && std::strcmp(argv[1], "--xml") == 0;
    if (argc != 2 && !xml) {
        std::fprintf(stderr, "usage: crashreport [--xml] <report file>\n");
        return 2;
    }
    const std::string path = argv[argc - 1];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "crashreport: cannot read %s\n", path.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    cSymbolEngine symbols;
    std::string report = EnrichReport(text.str(), symbols);
    // Written beside and renamed, so that a failure leaves the handler's report as it was.
    std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << report;
        if (!out.flush()) {
            std::filesystem::remove(temporary);
            return 1;
        }
    }
    // The report holds memory of the crashed program: it keeps the handler's owner-only access.
    std::error_code error;
    std::filesystem::permissions(temporary, std::filesystem::status(path, error).permissions(), error);
    std::filesystem::rename(temporary, path, error);
    if (error)
        return 1;
    if (xml) {
        std::string xmlPath = path;
        if (xmlPath.size() >= 4 && xmlPath.compare(xmlPath.size() - 4, 4, ".txt") == 0)
            xmlPath.resize(xmlPath.size() - 4);
        xmlPath += ".xml";
        cXmlReportWriter writer;
        if (!writer.Open(xmlPath.c_str())) {
            std::fprintf(stderr, "crashreport: cannot write %s\n", xmlPath.c_str());
            return 1;
        }
        ReplayReport(report, writer);
        writer.Close();
    }
    return 0;
}
