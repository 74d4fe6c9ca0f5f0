#pragma once
// What the game's document readers use of the text engine's XML reader: a pull reader over a
// stream. Attach the stream, Start, then NextNode gives the element starts and ends in document
// order (text, comments and processing instructions are not reported) until the end of the
// document or an error. While an element start is current, its name and attributes are
// readable as 16-bit text. The text engine installs a factory with SetXmlReaderFactory; until
// then CreateXmlReader gives null and callers load nothing.

#include <cstdint>

namespace Zo::IO {
class IStream;
}

namespace ZoText {

enum class XmlNode : uint8_t
{
    ElementStart,
    ElementEnd,
    EndOfDocument,
    Error, // malformed input or a failed read: nothing further is reported
};

class IXmlReader
{
public:
    // Reads the document from the stream (from its current position); the reader keeps no
    // reference to it after Start.
    virtual void Attach(Zo::IO::IStream* stream) = 0;
    // False when no stream is attached or it cannot be read.
    virtual bool Start() = 0;
    virtual XmlNode NextNode() = 0;
    // The current element's name (start or end); empty text when there is none.
    virtual const char16_t* ElementName() const = 0;
    // Attributes of the current element start, in document order.
    virtual uint32_t AttributeCount() const = 0;
    // Name and value of attribute i; null for i at or past the count.
    virtual const char16_t* AttributeName(uint32_t i) const = 0;
    virtual const char16_t* AttributeValue(uint32_t i) const = 0;
    // The value of the attribute of that name (compared exactly), or null.
    virtual const char16_t* FindAttribute(const char16_t* name) const = 0;
    virtual void Release() = 0;

protected:
    ~IXmlReader() = default;
};

using XmlReaderFactory = IXmlReader* (*)();

inline XmlReaderFactory& XmlReaderFactorySlot()
{
    static XmlReaderFactory factory = nullptr;
    return factory;
}
// Installs the factory (null removes it); returns the previous one.
inline XmlReaderFactory SetXmlReaderFactory(XmlReaderFactory factory)
{
    XmlReaderFactory previous = XmlReaderFactorySlot();
    XmlReaderFactorySlot() = factory;
    return previous;
}
// A new reader the caller releases, or null without a text engine.
inline IXmlReader* CreateXmlReader()
{
    XmlReaderFactory factory = XmlReaderFactorySlot();
    return factory ? factory() : nullptr;
}

} // namespace ZoText
