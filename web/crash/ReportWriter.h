#pragma once
// The writer a crash report goes through. Every operation is safe inside a signal handler:
// the text writer writes straight to a file descriptor.

#include "web/ICrashReporter.h"

#include <cstddef>
#include <cstdint>

class cReportWriter : public ICrashSectionWriter
{
public:
    virtual ~cReportWriter() = default;
    virtual const char* GetExtension() const = 0;
    // Opens the file for writing, creating or truncating it; false when already open or on failure.
    virtual bool Open(const char* path) = 0;
    virtual void Close() = 0;
    virtual void BeginReport(const char* title) = 0;
    virtual void EndReport() = 0;
    virtual void BeginSection(const char* name) = 0;
    virtual void EndSection(const char* name) = 0;
    virtual void WriteText(const char* text, bool newline) = 0;
    virtual void WriteKeyValue(const char* key, const char* value) = 0;
    virtual void WriteNewline() = 0;
    void WriteRaw(const char* data, size_t length) override = 0;
    virtual int64_t Tell() const = 0;
};

// The plain text report: "[Section]" headers, "key: value" lines, CR LF line ends.
class cTextReportWriter : public cReportWriter
{
public:
    ~cTextReportWriter() override;
    const char* GetExtension() const override { return ".txt"; }
    bool Open(const char* path) override;
    void Close() override;
    void BeginReport(const char*) override {}
    void EndReport() override {}
    void BeginSection(const char* name) override;
    void EndSection(const char* name) override;
    void WriteText(const char* text, bool newline) override;
    void WriteKeyValue(const char* key, const char* value) override;
    void WriteNewline() override;
    void WriteRaw(const char* data, size_t length) override;
    int64_t Tell() const override;

private:
    int mFile = -1;
    int mDepth = 0;
};
