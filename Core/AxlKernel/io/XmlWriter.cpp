#include "Core/AxlKernel/io/XmlWriter.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/WriteTextAsEncoding.h"
#include "Core/AxlKernel/text/Sprintf.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdarg>

namespace Zo::XML {

XmlWriter::XmlWriter(bool indent, int32_t encoding) : mEncoding(encoding), mIndent(indent) {}

XmlWriter::~XmlWriter()
{
    if (mStream)
        mStream->Release();
}

void XmlWriter::SetOutputStream(IO::IStream* stream, bool indent)
{
    if (stream)
        stream->AddRef();
    if (mStream)
        mStream->Release();
    mStream = stream;
    mIndent = indent;
}

const char16_t* XmlWriter::EncodingName(int32_t encoding)
{
    switch (encoding) {
    case kEncodingUTF16: return u"UTF-16";
    case kEncodingISO8859_1: return u"ISO-8859-1";
    case kEncodingASCII: return u"US-ASCII";
    default: return u"UTF-8";
    }
}

int32_t XmlWriter::EncodingId(int32_t encoding)
{
    switch (encoding) {
    case kEncodingUTF16: return TextEncoding::kEncodingUTF16;
    case kEncodingISO8859_1: return TextEncoding::kCodePageLatin1;
    case kEncodingASCII: return TextEncoding::kEncodingASCII;
    default: return TextEncoding::kEncodingUTF8;
    }
}

bool XmlWriter::Write(const char16_t* text, int32_t count)
{
    if (!mStream)
        return false;
    return IO::WriteTextAsEncoding(mStream, text, count, EncodingId(mEncoding));
}

bool XmlWriter::WriteText(const char16_t* text)
{
    return Write(text, -1);
}

bool XmlWriter::CloseOpenTag()
{
    bool ok = true;
    switch (mState) {
    case kStateStartTag: ok = Write(u">", 1); break;
    case kStateProcessingInstruction: ok = Write(u"?>", 2); break;
    case kStateCDATA: ok = Write(u"]]>", 3); break;
    default: break;
    }
    mState = kStateContent;
    return ok;
}

bool XmlWriter::Indent()
{
    if (!mIndent)
        return true;
    int64_t n = int64_t(mIndentSpaces) * mDepth;
    if (n <= 0)
        return true;
    if (!Write(u"\r\n", 2))
        return false;
    static const char16_t kSpaces[] = u"                                                                ";
    static_assert(sizeof(kSpaces) / sizeof(char16_t) == 65);
    while (n > 0) {
        const int32_t chunk = n > 64 ? 64 : int32_t(n);
        if (!Write(kSpaces, chunk))
            return false;
        n -= chunk;
    }
    return true;
}

bool XmlWriter::WriteEscaped(const char16_t* text)
{
    if (!text)
        return true;
    const char16_t* run = text;
    for (const char16_t* p = text;; ++p) {
        const char16_t* entity = nullptr;
        switch (*p) {
        case u'&': entity = u"&amp;"; break;
        case u'<': entity = u"&lt;"; break;
        case u'>': entity = u"&gt;"; break;
        case u'"': entity = u"&quot;"; break;
        case u'\'': entity = u"&apos;"; break;
        case 0: return p == run || Write(run, int32_t(p - run));
        default: continue;
        }
        if (p != run && !Write(run, int32_t(p - run)))
            return false;
        if (!Write(entity, -1))
            return false;
        run = p + 1;
    }
}

bool XmlWriter::WriteXmlDeclaration()
{
    return BeginProcessingInstruction(u"xml") && AppendAttribute(u"version", u"1.0") &&
           AppendAttribute(u"encoding", EncodingName(mEncoding)) && EndProcessingInstruction();
}

bool XmlWriter::BeginElement(const char16_t* name)
{
    if (!CloseOpenTag() || !Indent() || !Write(u"<", 1) || !Write(name, -1))
        return false;
    ++mDepth;
    mState = kStateStartTag;
    mElementJustOpened = true;
    return true;
}

bool XmlWriter::EndElement(const char16_t* name)
{
    --mDepth;
    bool ok = true;
    switch (mState) {
    case kStateStartTag:
        ok = Write(u"/>", 2);
        mState = kStateContent;
        break;
    case kStateCDATA:
        ok = Write(u"]]>", 3);
        mState = kStateContent;
        [[fallthrough]];
    case kStateContent:
        ok = ok && (mElementJustOpened || Indent()) && Write(u"</", 2) && Write(name, -1) && Write(u">", 1);
        break;
    default:
        ok = false;
        break;
    }
    mElementJustOpened = false;
    return ok;
}

bool XmlWriter::BeginProcessingInstruction(const char16_t* target)
{
    if (!CloseOpenTag())
        return false;
    mElementJustOpened = false;
    mState = kStateProcessingInstruction;
    return Write(u"<?", 2) && Write(target, -1);
}

bool XmlWriter::EndProcessingInstruction()
{
    switch (mState) {
    case kStateProcessingInstruction:
        mState = kStateContent;
        mElementJustOpened = false;
        return Write(u"?>", 2);
    case kStateContent:
    case kStateStartTag:
        mState = kStateContent;
        return false;
    default:
        return false;
    }
}

bool XmlWriter::AppendAttribute(const char16_t* name, const char16_t* value)
{
    if (mState != kStateStartTag && mState != kStateProcessingInstruction)
        return false;
    return Write(u" ", 1) && Write(name, -1) && Write(u"=\"", 2) && WriteEscaped(value) && Write(u"\"", 1);
}

bool XmlWriter::AppendAttributeF(const char16_t* name, const char16_t* format, ...)
{
    char16_t value[256];
    va_list args;
    va_start(args, format);
    const int n = StdC::Vsnprintf16(value, 256, format, args);
    va_end(args);
    if (n < 0 || n >= 256)
        return false;
    return AppendAttribute(name, value);
}

bool XmlWriter::WriteCharData(const char16_t* text)
{
    return CloseOpenTag() && WriteEscaped(text);
}

bool XmlWriter::WriteCDATA(const char16_t* text)
{
    if (mState != kStateCDATA) {
        if (!CloseOpenTag() || !Write(u"<![CDATA[", 9))
            return false;
        mState = kStateCDATA;
    }
    return !text || Write(text, -1);
}

bool XmlWriter::WriteComment(const char16_t* text, bool indent)
{
    if (!CloseOpenTag() || (indent && !Indent()) || !Write(u"<!-- ", 5))
        return false;
    if (text) {
        const char16_t* run = text;
        for (const char16_t* p = text; *p; ++p) {
            if (*p == u'-' && p[1] == u'-') {
                // Keep this '-' and skip the rest of the run.
                if (!Write(run, int32_t(p - run + 1)))
                    return false;
                while (p[1] == u'-')
                    ++p;
                run = p + 1;
            }
        }
        const char16_t* end = run;
        while (*end)
            ++end;
        if (end != run && !Write(run, int32_t(end - run)))
            return false;
    }
    return Write(u" -->", 4);
}

} // namespace Zo::XML
