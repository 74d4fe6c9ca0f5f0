#pragma once
// A forward-only XML writer over an IStream. Start tags are closed lazily (attributes may
// follow BeginElement), text is escaped, nested elements are indented, and the UTF-16 input
// is converted to the output encoding. Every operation returns false as soon as a write to
// the stream fails.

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
    // count units of text (-1: up to the terminator) in the output encoding.
    virtual bool Write(const char16_t* text, int32_t count);

    // The name written into the declaration and the conversion id of an output encoding.
    static const char16_t* EncodingName(int32_t encoding);
    static int32_t EncodingId(int32_t encoding);

private:
    bool CloseOpenTag();
    bool Indent();
    bool WriteEscaped(const char16_t* text);

    int32_t mEncoding;
    bool mIndent;
    bool mElementJustOpened = false;
    int32_t mState = kStateContent;
    int32_t mDepth = 0;
    int32_t mIndentSpaces = 2;
    int32_t mLineEnd = kLineEndCRLF;
    IO::IStream* mStream = nullptr;
};

} // namespace Zo::XML
