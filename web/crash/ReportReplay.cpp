/*
 * Parses a text report and drives a cReportWriter with the matching calls. Its state is the
 * current section name plus one flag each for an open section and an open call-stack entry.
 * endEntry and endSection close what is open, inner before outer, and do nothing otherwise, so
 * begin and end calls stay paired for any input.
 */
#include "web/crash/ReportReplay.h"

#include "web/crash/ReportWriter.h"

#include <vector>

namespace {

bool IsKeySection(const std::string& name)
{
    return name == "System info" || name == "Application info" || name == "Exception info" || name == "Registers";
}

} // namespace

void ReplayReport(const std::string& report, cReportWriter& writer)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < report.size();) {
        size_t end = report.find('\n', at);
        if (end == std::string::npos)
            end = report.size();
        std::string line = report.substr(at, end - at);
        // Splitting at LF and dropping one CR accepts both styles of line end.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The writer takes zero-terminated text: a zero byte would cut a line (or empty a key).
        for (char& c : line)
            if (c == 0)
                c = '?';
        lines.push_back(std::move(line));
        at = end + 1;
    }
    writer.BeginReport("Exception Report");
    std::string section;
    bool inSection = false, inEntry = false;
    auto endEntry = [&] {
        if (inEntry)
            writer.EndSection("Callstack entry");
        inEntry = false;
    };
    auto endSection = [&] {
        endEntry();
        if (inSection)
            writer.EndSection(section.c_str());
        inSection = false;
    };
    for (const std::string& line : lines) {
        // A bracket before the last character disqualifies the line as a header, so "[a]b]" is
        // written as text.
        if (line.size() > 2 && line.front() == '[' && line.back() == ']' && line.find(']') == line.size() - 1) {
            // endSection passes the old name to the writer, so it must run before section is
            // overwritten.
            endSection();
            section = line.substr(1, line.size() - 2);
            writer.BeginSection(section.c_str());
            inSection = true;
            continue;
        }
        if (inSection && section == "Call stack") {
            // A blank line separates entries: the lines A, B, blank, C give two entries, and
            // repeated blanks give no empty ones.
            if (line.empty()) {
                endEntry();
                continue;
            }
            if (!inEntry && line == "Callstack not available") {
                writer.WriteText(line.c_str(), true);
                continue;
            }
            if (!inEntry)
                writer.BeginSection("Callstack entry");
            inEntry = true;
            writer.WriteText(line.c_str(), true);
            continue;
        }
        if (line.empty())
            continue;
        // The first ": " splits the line, so "Path: a: b" has the key "Path" and the value "a: b".
        // Indented lines and lines with an empty key remain text.
        size_t colon = line.find(": ");
        if (inSection && IsKeySection(section) && colon != std::string::npos && colon > 0 && line[0] != ' ') {
            writer.WriteKeyValue(line.substr(0, colon).c_str(), line.substr(colon + 2).c_str());
            continue;
        }
        writer.WriteText(line.c_str(), true);
    }
    endSection();
    writer.EndReport();
}
