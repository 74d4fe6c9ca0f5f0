#pragma once
// A token source over a whole token list read at open time (a binary token stream or XML
// text, no flags) into the object's own context. NextToken advances through the list (the
// first call selects the first token); HasToken is true while a current token exists.

#include <cstdint>
#include <memory>

namespace Zo::IO {
class IStream;
}

namespace Zo::Xml {

class cTokenIOContext;
struct cXmlToken;

class cXmlTokenFileReader
{
public:
    cXmlTokenFileReader();
    virtual ~cXmlTokenFileReader();
    cXmlTokenFileReader(const cXmlTokenFileReader&) = delete;
    cXmlTokenFileReader& operator=(const cXmlTokenFileReader&) = delete;

    // Reads the list from a copy of size bytes at data; false when it does not read.
    virtual bool OpenBuffer(const void* data, uint32_t size);
    // Reads the list from the stream's position on; false when it does not read.
    virtual bool OpenStream(IO::IStream* stream);
    // Selects the next token (the first after opening); false past the end.
    virtual bool NextToken();
    virtual int32_t Reserved1() { return 0; }
    virtual int32_t Reserved2() { return 0; }
    virtual bool HasToken() const { return mpCurrent != nullptr; }

    // The current token, or null.
    const cXmlToken* GetToken() const { return mpCurrent; }

private:
    std::unique_ptr<cTokenIOContext> mpContext;
    cXmlToken* mpList = nullptr;
    cXmlToken* mpCurrent = nullptr;
    bool mbStarted = false;
};

} // namespace Zo::Xml
