/*
 * Turns a sequence of calls into XML markup on a stream, keeping only the current state and the
 * depth, not the names of open elements. mState records which markup is still unfinished;
 * operations that start new markup first let CloseOpenTag finish it. Caller text is checked whole
 * by IsWritable before the first Put, so refused text leaves the output untouched. PutText then
 * adds references and CDATA splits, and Put converts to the output encoding. A stream must be set
 * first, attributes must directly follow BeginElement or BeginProcessingInstruction, and elements
 * are ended innermost first.
 */
#include "Core/AxlKernel/io/XmlWriter.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/WriteTextAsEncoding.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/text/Sprintf.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdarg>

namespace Zo::XML {

namespace {

int32_t Length(const char16_t* text, int32_t count)
{
    // Null counts as empty even with a positive count, so the loops over the result never touch
    // the pointer.
    if (!text)
        return 0;
    if (count >= 0)
        return count;
    int32_t n = 0;
    while (text[n])
        ++n;
    return n;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The character at text[i] (a surrogate pair read whole) and its width in units; a lone
// surrogate is returned as itself with width 1.
char32_t CharAt(const char16_t* text, int32_t count, int32_t i, int32_t& width)
{
    const char16_t c = text[i];
    width = 1;
    if (IsHighSurrogate(c) && i + 1 < count && IsLowSurrogate(text[i + 1])) {
        width = 2;
        // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
    }
    return c;
}

// The characters of XML 1.0 (its Char production).
bool IsXmlChar(char32_t c)
{
    if (c < 0x20)
        return c == 0x9 || c == 0xA || c == 0xD;
    // The gap from 0xD800 to 0xDFFF is what rejects a lone surrogate, since CharAt returns it
    // unchanged.
    return (c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

XmlWriter::XmlWriter(bool indent, int32_t encoding) : mEncoding(encoding), mIndent(indent) {}

XmlWriter::~XmlWriter()
{
    if (mStream)
        mStream->Release();
}

void XmlWriter::SetOutputStream(IO::IStream* stream, bool indent)
{
    // Only the stream and the indent flag change here; mState and mDepth carry over to the new
    // stream.
    zostl::IntrusivePtrAssign(mStream, stream);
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

char32_t XmlWriter::EncodingLimit(int32_t encoding)
{
    switch (encoding) {
    case kEncodingISO8859_1: return 0x100;
    case kEncodingASCII: return 0x80;
    default: return 0x110000;
    }
}

bool XmlWriter::Put(const char16_t* text, int32_t count)
{
    if (!mStream)
        return false;
    return IO::WriteTextAsEncoding(mStream, text, count, EncodingId(mEncoding));
}

bool XmlWriter::IsWritable(const char16_t* text, int32_t count, Lacking lacking) const
{
    const char32_t limit = EncodingLimit(mEncoding);
    for (int32_t i = 0, width = 1; i < count; i += width) {
        const char32_t c = CharAt(text, count, i, width);
        if (!IsXmlChar(c) || (lacking == Lacking::kRefuse && c >= limit))
            return false;
    }
    return true;
}

bool XmlWriter::IsName(const char16_t* name) const
{
    const int32_t length = Length(name, -1);
    return length > 0 && IsWritable(name, length, Lacking::kRefuse);
}

// Characters that need no change are gathered as a run from run to i and written with one Put. The
// run is flushed before anything is inserted, which keeps the output in order. Surrogate pairs
// advance i by 2, so a run is never cut inside one.
bool XmlWriter::PutText(const char16_t* text, int32_t count, Lacking lacking)
{
    const char32_t limit = EncodingLimit(mEncoding);
    const bool cdata = lacking == Lacking::kCdataReference;
    int32_t run = 0;
    for (int32_t i = 0, width = 1; i < count; i += width) {
        const char32_t c = CharAt(text, count, i, width);
        // For "a]]>b" the brackets stand at 2 when '>' arrives: "a]]" is flushed, the section is
        // closed and reopened, and the new run starts at '>'. The output is a]]]]><![CDATA[>b,
        // which reads back as the same text.
        if (cdata && c == u'>' && mCdataBrackets >= 2) {
            // "]]>" would end the section: end it after the brackets and go on in a new one.
            if ((i > run && !Put(text + run, i - run)) || !Put(u"]]><![CDATA[", 12))
                return false;
            run = i;
        }
        // With US-ASCII the limit is 0x80, so 0xE9 becomes &#xE9;. Inside CDATA a reference would
        // be plain text, so the section is closed before it and reopened after it. The longest
        // reference, &#x10FFFF;, is 10 units and fits the buffer.
        if (c >= limit) {
            char16_t reference[16];
            const int n = StdC::Snprintf16(reference, 16, u"&#x%X;", unsigned(c));
            if (i > run && !Put(text + run, i - run))
                return false;
            if ((cdata && !Put(u"]]>", 3)) || !Put(reference, n) || (cdata && !Put(u"<![CDATA[", 9)))
                return false;
            run = i + width;
        }
        // Counting stops at 2 because "]]]>" must split just like "]]>". The count is a member so
        // that "]]" at the end of one WriteCDATA call and '>' at the start of the next are still
        // seen together.
        if (cdata)
            mCdataBrackets = c == u']' ? (mCdataBrackets < 2 ? mCdataBrackets + 1 : 2) : 0;
    }
    return run >= count || Put(text + run, count - run);
}

bool XmlWriter::Write(const char16_t* text, int32_t count)
{
    if (!mStream)
        return false;
    count = Length(text, count);
    // Checking and writing are two passes, so a forbidden character at the end also stops the text
    // before it. mState is left as it is, with no pending tag closed.
    return IsWritable(text, count, Lacking::kReference) && PutText(text, count, Lacking::kReference);
}

bool XmlWriter::WriteText(const char16_t* text)
{
    return Write(text, -1);
}

bool XmlWriter::CloseOpenTag()
{
    bool ok = true;
    switch (mState) {
    case kStateStartTag: ok = Put(u">", 1); break;
    case kStateProcessingInstruction: ok = Put(u"?>", 2); break;
    case kStateCDATA: ok = Put(u"]]>", 3); break;
    default: break;
    }
    // The state returns to content even when the write failed, so the same closing markup is not
    // tried twice.
    mState = kStateContent;
    return ok;
}

bool XmlWriter::Indent()
{
    if (!mIndent)
        return true;
    // The product is taken in 64 bits so that large settings do not overflow. At depth 0, or with
    // no indent spaces, the line break is left out as well, so a root element starts without one.
    int64_t n = int64_t(mIndentSpaces) * mDepth;
    if (n <= 0)
        return true;
    if (!Put(u"\r\n", 2))
        return false;
    static const char16_t kSpaces[] = u"                                                                ";
    static_assert(sizeof(kSpaces) / sizeof(char16_t) == 65);
    // Wide indents go out in slices of the constant: 80 spaces are written as 64 and then 16.
    while (n > 0) {
        const int32_t chunk = n > 64 ? 64 : int32_t(n);
        if (!Put(kSpaces, chunk))
            return false;
        n -= chunk;
    }
    return true;
}

// Text already checked by the caller.
bool XmlWriter::WriteEscaped(const char16_t* text)
{
    if (!text)
        return true;
    const char16_t* run = text;
    // For "a<b" the loop writes "a", then &lt;, and the terminator case writes the remaining "b".
    // Ordinary characters take the continue, which skips the flush below and only lengthens the
    // run.
    for (const char16_t* p = text;; ++p) {
        const char16_t* entity = nullptr;
        switch (*p) {
        case u'&': entity = u"&amp;"; break;
        case u'<': entity = u"&lt;"; break;
        case u'>': entity = u"&gt;"; break;
        case u'"': entity = u"&quot;"; break;
        case u'\'': entity = u"&apos;"; break;
        case 0: return p == run || PutText(run, int32_t(p - run), Lacking::kReference);
        default: continue;
        }
        if (p != run && !PutText(run, int32_t(p - run), Lacking::kReference))
            return false;
        if (!Put(entity, -1))
            return false;
        run = p + 1;
    }
}

bool XmlWriter::WriteXmlDeclaration()
{
    // The declaration is written as an instruction with the target xml, and the && chain stops at
    // the first part that fails.
    return BeginProcessingInstruction(u"xml") && AppendAttribute(u"version", u"1.0") &&
           AppendAttribute(u"encoding", EncodingName(mEncoding)) && EndProcessingInstruction();
}

bool XmlWriter::BeginElement(const char16_t* name)
{
    if (!mStream || !IsName(name))
        return false;
    // The parent's start tag must be closed before the line break, or the break would land inside
    // it. Indent runs before mDepth is raised, so a child of the root is indented by one level,
    // not two.
    if (!CloseOpenTag() || !Indent() || !Put(u"<", 1) || !Put(name, -1))
        return false;
    ++mDepth;
    mState = kStateStartTag;
    // While this stays set, EndElement puts the end tag on the same line, so that no white space
    // is added to an element holding only text. Ending a child clears it, and the parent's end tag
    // then gets its own line.
    mElementJustOpened = true;
    return true;
}

// No stack of names is kept, so the caller must pass the name of the innermost open element. The
// name is checked in every case but written only when the start tag has already been closed.
bool XmlWriter::EndElement(const char16_t* name)
{
    // Nothing to end, an instruction still open, or a name that cannot be written: refused
    // before anything is written.
    if (!mStream || mDepth <= 0 || mState == kStateProcessingInstruction || !IsName(name))
        return false;
    // Lowered before Indent runs, so that the end tag lines up with its start tag.
    --mDepth;
    bool ok = true;
    switch (mState) {
    // The start tag is still open, so the element is empty and is finished in the short form.
    case kStateStartTag:
        ok = Put(u"/>", 2);
        mState = kStateContent;
        break;
    case kStateCDATA:
        ok = Put(u"]]>", 3);
        mState = kStateContent;
        // Once the section is closed, a normal end tag follows; ok carries a failed close into the
        // condition below.
        [[fallthrough]];
    default:
        ok = ok && (mElementJustOpened || Indent()) && Put(u"</", 2) && Put(name, -1) && Put(u">", 1);
        break;
    }
    mElementJustOpened = false;
    return ok;
}

bool XmlWriter::BeginProcessingInstruction(const char16_t* target)
{
    if (!mStream || !IsName(target))
        return false;
    if (!CloseOpenTag())
        return false;
    mElementJustOpened = false;
    // Set before the writes, so a failed write still leaves the instruction open as far as the
    // state goes.
    mState = kStateProcessingInstruction;
    return Put(u"<?", 2) && Put(target, -1);
}

bool XmlWriter::EndProcessingInstruction()
{
    switch (mState) {
    case kStateProcessingInstruction:
        mState = kStateContent;
        mElementJustOpened = false;
        return Put(u"?>", 2);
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
    // Both parts are checked before the leading space is written, so a refused attribute leaves
    // the tag intact. A null value has length 0 and passes, giving name="".
    if (!IsName(name) || !IsWritable(value, Length(value, -1), Lacking::kReference))
        return false;
    return Put(u" ", 1) && Put(name, -1) && Put(u"=\"", 2) && WriteEscaped(value) && Put(u"\"", 1);
}

bool XmlWriter::AppendAttributeF(const char16_t* name, const char16_t* format, ...)
{
    char16_t value[256];
    va_list args;
    va_start(args, format);
    const int n = StdC::Vsnprintf16(value, 256, format, args);
    va_end(args);
    // The result is the full length the text needs; 256 or more means it was cut, and a cut value
    // is refused rather than written.
    if (n < 0 || n >= 256)
        return false;
    return AppendAttribute(name, value);
}

bool XmlWriter::WriteCharData(const char16_t* text)
{
    if (!mStream || !IsWritable(text, Length(text, -1), Lacking::kReference))
        return false;
    return CloseOpenTag() && WriteEscaped(text);
}

bool XmlWriter::WriteCDATA(const char16_t* text)
{
    const int32_t length = Length(text, -1);
    if (!mStream || !IsWritable(text, length, Lacking::kCdataReference))
        return false;
    // A call that finds the section open continues it, and the bracket count continues too. Only a
    // newly opened section starts again at 0.
    if (mState != kStateCDATA) {
        if (!CloseOpenTag() || !Put(u"<![CDATA[", 9))
            return false;
        mState = kStateCDATA;
        mCdataBrackets = 0;
    }
    return PutText(text, length, Lacking::kCdataReference);
}

bool XmlWriter::WriteComment(const char16_t* text, bool indent)
{
    if (!mStream || !IsWritable(text, Length(text, -1), Lacking::kRefuse))
        return false;
    if (!CloseOpenTag() || (indent && !Indent()) || !Put(u"<!-- ", 5))
        return false;
    if (text) {
        const char16_t* run = text;
        for (const char16_t* p = text; *p; ++p) {
            // XML forbids "--" in a comment. For "a--b" this writes "a-", moves p to the last '-'
            // and restarts the run at "b", giving a-b.
            if (*p == u'-' && p[1] == u'-') {
                // Keep this '-' and skip the rest of the run.
                if (!Put(run, int32_t(p - run + 1)))
                    return false;
                while (p[1] == u'-')
                    ++p;
                run = p + 1;
            }
        }
        const char16_t* end = run;
        while (*end)
            ++end;
        if (end != run && !Put(run, int32_t(end - run)))
            return false;
    }
    // The leading space also keeps a final '-' of the text from joining the end mark.
    return Put(u" -->", 4);
}

} // namespace Zo::XML
