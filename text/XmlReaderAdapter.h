#pragma once
// The program's XML reader (text/XmlReader.h) over the core library's ExpatTokenReader:
// Start reads the attached stream and opens the reader on a copy of its bytes (so no
// reference to the stream is kept), NextNode walks the element starts and ends.

#include "text/XmlReader.h"

namespace ZoText {

// A new reader; the caller releases it.
IXmlReader* CreateTokenXmlReader();

// Installs CreateTokenXmlReader as the program's XML reader factory for its lifetime.
class cXmlReaderInstaller
{
public:
    cXmlReaderInstaller() : mPrevious(SetXmlReaderFactory(&CreateTokenXmlReader)) {}
    ~cXmlReaderInstaller() { SetXmlReaderFactory(mPrevious); }
    cXmlReaderInstaller(const cXmlReaderInstaller&) = delete;
    cXmlReaderInstaller& operator=(const cXmlReaderInstaller&) = delete;

private:
    XmlReaderFactory mPrevious;
};

} // namespace ZoText
