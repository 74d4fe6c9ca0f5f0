#pragma once
// A forward-only XML writer over an IStream. Start tags are closed lazily (attributes may
// follow BeginElement), text is escaped, nested elements are indented, and the UTF-16 input
// is converted to the output encoding. Every operation returns false as soon as a write to
// the stream fails.
//
// The writer keeps its output well-formed:
// - text that holds a character XML does not allow (control characters other than tab, line
//   feed and carriage return; U+FFFE and U+FFFF; a surrogate unit without its partner) is
//   refused: the operation returns false and writes nothing;
// - with US-ASCII or ISO-8859-1 output, a character the encoding lacks is written as a
//   character reference (&#xE9;) in text, attribute values and raw text, and as a reference
//   between two CDATA sections inside CDATA; names, processing-instruction targets and
//   comments, where references mean nothing, are refused instead;
// - "]]>" inside CDATA text (also across calls) splits the section, so the text survives;
// - an end element without an open element, and empty names, are refused.

#include <cstdint>

namespace Zo::IO {
class IStream;
}

namespace Zo::XML {

class XmlWriter
{
public:
    enum Encoding : int32_t { kEncodingUTF8 = 0, kEncodingUTF16 = 1, kEncodingISO8859_1 = 2, kEncodingASCII = 3 };
    enum State : int32_t { kStateContent = 0, kStateStartTag = 1, kStateProcessingInstruction = 2, kStateCDATA = 3 };
    static constexpr int32_t kLineEndCRLF = 1;

    explicit XmlWriter(bool indent = true, int32_t encoding = kEncodingUTF8);
    virtual ~XmlWriter();
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    // Holds one reference on the stream; releases the previous one.
    void SetOutputStream(IO::IStream* stream, bool indent);
    IO::IStream* GetOutputStream() const { return mStream; }
    void SetIndentSpaces(int32_t spaces) { mIndentSpaces = spaces; }
    int32_t GetIndentSpaces() const { return mIndentSpaces; }
    int32_t GetState() const { return mState; }
    int32_t GetDepth() const { return mDepth; }

    // <?xml version="1.0" encoding="..."?>
    virtual bool WriteXmlDeclaration();
    virtual bool BeginElement(const char16_t* name);
    virtual bool EndElement(const char16_t* name);
    virtual bool BeginProcessingInstruction(const char16_t* target);
    virtual bool EndProcessingInstruction();
    // Only inside a start tag or a processing instruction; the value is escaped.
    virtual bool AppendAttribute(const char16_t* name, const char16_t* value);
    // The value formatted into at most 255 characters; false when it needs more.
    virtual bool AppendAttributeF(const char16_t* name, const char16_t* format, ...);
    // Escaped text content.
    virtual bool WriteCharData(const char16_t* text);
    // Unescaped text inside a CDATA section, which stays open until something else is written.
    virtual bool WriteCDATA(const char16_t* text);
    // <!-- text -->, with every run of '-' in the text reduced to one.
    virtual bool WriteComment(const char16_t* text, bool indent);
    // Unescaped text.
    virtual bool WriteText(const char16_t* text);
    // count units of text (-1: up to the terminator) in the output encoding, unescaped.
    virtual bool Write(const char16_t* text, int32_t count);

    // The name written into the declaration and the conversion id of an output encoding.
    static const char16_t* EncodingName(int32_t encoding);
    static int32_t EncodingId(int32_t encoding);
    // The first character code an output encoding lacks (0x110000 when it lacks none).
    static char32_t EncodingLimit(int32_t encoding);

private:
    // How characters the output encoding lacks are written.
    enum class Lacking { kReference, kCdataReference, kRefuse };

    bool CloseOpenTag();
    bool Indent();
    bool WriteEscaped(const char16_t* text);
    // Markup of the writer's own (ASCII), straight to the stream.
    bool Put(const char16_t* text, int32_t count);
    // Checked text: false when it holds a character XML forbids, or (with kRefuse) one the
    // encoding lacks. Nothing is written.
    bool IsWritable(const char16_t* text, int32_t count, Lacking lacking) const;
    bool IsName(const char16_t* name) const;
    // Text already checked, in the output encoding; kCdataReference also splits "]]>".
    bool PutText(const char16_t* text, int32_t count, Lacking lacking);

    int32_t mEncoding;
    bool mIndent;
    bool mElementJustOpened = false;
    int32_t mState = kStateContent;
    int32_t mDepth = 0;
    int32_t mIndentSpaces = 2;
    [[maybe_unused]] int32_t mLineEnd = kLineEndCRLF;
    int32_t mCdataBrackets = 0; // ']' just written in the open CDATA section (at most 2 counted)
    IO::IStream* mStream = nullptr;
};

} // namespace Zo::XML
