#pragma once
// The XML crash report: the declaration, an optional stylesheet instruction, the root element
// Report_info (type "exception", schemaVersion "1.1"), one element per section and per key
// (names with blanks turned into "_", at most 128 characters; key values at most 768), free text
// as character data. Every write is flushed at once. Not safe inside a signal handler: the
// crash report program writes it.

#include "web/crash/ReportWriter.h"

#include <string>

class cStdioFileStream;
namespace Zo::XML {
class XmlWriter;
}

class cXmlReportWriter : public cReportWriter
{
public:
    cXmlReportWriter();
    ~cXmlReportWriter() override;

    // Written as <?xml-stylesheet type="text/xsl" href="..."?> when not empty.
    void SetStylesheet(const char* path) { mStylesheet = path ? path : ""; }

    const char* GetExtension() const override { return ".xml"; }
    bool Open(const char* path) override;
    void Close() override;
    void BeginReport(const char* title) override;
    void EndReport() override;
    void BeginSection(const char* name) override;
    void EndSection(const char* name) override;
    void WriteText(const char* text, bool newline) override;
    void WriteKeyValue(const char* key, const char* value) override;
    void WriteNewline() override {}
    void WriteRaw(const char* data, size_t length) override;
    int64_t Tell() const override;

private:
    void CharData(const std::string& text);
    void Flush();

    cStdioFileStream* mStream = nullptr;
    Zo::XML::XmlWriter* mXml = nullptr;
    std::string mStylesheet;
};
