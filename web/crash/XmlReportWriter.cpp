/*
 * Turns the calls of a report writer into elements and character data of an XML file. Open creates
 * the file and puts a stream and an XML writer on top of it, the report calls hand converted text
 * to that writer and flush, and Close takes the chain apart again. Names pass through ElementName
 * and text through Wide, so a begin and an end call given the same name agree on the element. The
 * writing calls do nothing while no file is open. BeginReport has to come before the sections and
 * EndReport after them, since the root element encloses them.
 */
#include "web/crash/XmlReportWriter.h"

#include "web/crash/StdioFileStream.h"

#include "Core/AxlKernel/io/PathUtil.h"
#include "Core/AxlKernel/io/XmlWriter.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxNameLength = 128;
// Counted in bytes of the incoming UTF-8 text, as WriteKeyValue cuts before it converts: 768 bytes
// of two-byte characters leave 384 characters.
constexpr size_t kMaxValueLength = 768;

std::u16string Wide(const std::string& text)
{
    std::u16string wide;
    AssignUtf8ToWide(wide, text.c_str());
    // Characters XML cannot hold (control characters from memory or a listener) become "?", so
    // that the text still lands in the report.
    for (char16_t& c : wide)
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF)
            c = u'?';
    return wide;
}

// A section or key name as an element name: white space becomes "_", characters a name may
// not hold become "_" too, and a name that cannot start with its first character gets a "_".
std::u16string ElementName(const char* name)
{
    std::u16string wide = Wide(name ? name : "");
    std::u16string out;
    for (char16_t c : wide) {
        // "System info" becomes "System_info" and "3 rows" becomes "_3_rows": a digit may stand
        // inside a name but not begin it.
        bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0xC0;
        bool other = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
        if (out.empty() && !letter)
            out += u'_';
        out += letter || other ? c : u'_';
        if (out.size() >= kMaxNameLength)
            break;
    }
    return out.substr(0, kMaxNameLength);
}

} // namespace

cXmlReportWriter::cXmlReportWriter() = default;

cXmlReportWriter::~cXmlReportWriter()
{
    // Does nothing when the caller has already closed the report.
    Close();
}

bool cXmlReportWriter::Open(const char* path)
{
    // A second Open without a Close is refused, so the file in use is not lost.
    if (mStream || !path)
        return false;
    // Owner-only, as the text report: both hold memory of the crashed program.
    int descriptor = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    FILE* file = ::fdopen(descriptor, "wb");
    if (!file) {
        ::close(descriptor);
        // A failed fdopen leaves the descriptor with the caller; after success the FILE owns it.
        return false;
    }
    mStream = new cStdioFileStream();
    // This object's own reference, given back by the Release in Close.
    mStream->AddRef();
    mStream->Attach(file, Zo::IO::kAccessFlagWrite, path);
    mXml = new Zo::XML::XmlWriter(true, Zo::XML::XmlWriter::kEncodingUTF8);
    mXml->SetOutputStream(mStream, true);
    return true;
}

void cXmlReportWriter::Close()
{
    if (!mStream)
        return;
    // The XML writer goes first, while the stream it refers to is still open.
    delete mXml; // releases its reference on the stream
    mXml = nullptr;
    mStream->Close();
    mStream->Release();
    mStream = nullptr;
}

void cXmlReportWriter::Flush()
{
    if (mStream)
        mStream->Flush();
}

void cXmlReportWriter::BeginReport(const char*)
{
    if (!mXml)
        return;
    mXml->WriteXmlDeclaration();
    // XML allows this instruction only after the declaration and before the root element.
    if (!mStylesheet.empty()) {
        mXml->BeginProcessingInstruction(u"xml-stylesheet");
        mXml->AppendAttribute(u"type", u"text/xsl");
        mXml->AppendAttribute(u"href", Wide(mStylesheet).c_str());
        mXml->EndProcessingInstruction();
    }
    mXml->BeginElement(u"Report_info");
    mXml->AppendAttribute(u"type", u"exception");
    mXml->AppendAttribute(u"schemaVersion", u"1.1");
    Flush();
}

void cXmlReportWriter::EndReport()
{
    if (!mXml)
        return;
    // Ends the root element only; the file stays open until Close.
    mXml->EndElement(u"Report_info");
    Flush();
}

void cXmlReportWriter::BeginSection(const char* name)
{
    if (!mXml)
        return;
    mXml->BeginElement(ElementName(name).c_str());
    Flush();
}

void cXmlReportWriter::EndSection(const char* name)
{
    if (!mXml)
        return;
    mXml->EndElement(ElementName(name).c_str());
    Flush();
}

void cXmlReportWriter::CharData(const std::string& text)
{
    if (!mXml || text.empty())
        return;
    mXml->WriteCharData(Wide(text).c_str());
    Flush();
}

void cXmlReportWriter::WriteText(const char* text, bool newline)
{
    CharData(std::string(text ? text : "") + (newline ? "\r\n" : ""));
}

void cXmlReportWriter::WriteKeyValue(const char* key, const char* value)
{
    if (!mXml)
        return;
    // Converted once and used for both tags, so that they match.
    std::u16string name = ElementName(key);
    mXml->BeginElement(name.c_str());
    std::string text = value ? value : "";
    if (text.size() > kMaxValueLength)
        text.resize(kMaxValueLength);
    std::u16string wide = Wide(text);
    if (!wide.empty())
        mXml->WriteCharData(wide.c_str());
    mXml->EndElement(name.c_str());
    Flush();
}

void cXmlReportWriter::WriteRaw(const char* data, size_t length)
{
    if (!data)
        return;
    // A length above 1,000,000 means: up to the terminating zero.
    CharData(length > 1000000 ? std::string(data) : std::string(data, length));
}

int64_t cXmlReportWriter::Tell() const
{
    if (!mStream)
        return 0;
    // A negative position is reported as 0, the same as no open file.
    int32_t position = mStream->GetPosition();
    return position < 0 ? 0 : position;
}
