#pragma once
// A text file of the exchange formats: created or truncated at a UTF-8 path, written with
// printf-style formats, every line feed stored as CR LF (the files are byte for byte what the
// tools that read them expect). A file that cannot be created takes every write and drops it.

#include <cstdio>
#include <string>

namespace BakeExport {

class cExportTextFile
{
public:
    cExportTextFile() = default;
    ~cExportTextFile() { Close(); }
    cExportTextFile(const cExportTextFile&) = delete;
    cExportTextFile& operator=(const cExportTextFile&) = delete;

    // Closes any open file first; false when the file cannot be created.
    bool Open(const std::string& path);
    bool IsOpen() const { return mpFile != nullptr; }
    void Close();

    // Formats and writes; nothing happens while closed.
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::FILE* mpFile = nullptr;
};

// The UTF-8 form of a wide path with the suffix appended ("<path>.xsf").
std::string ExportFileName(const std::u16string& basePath, const char* suffix);

} // namespace BakeExport
