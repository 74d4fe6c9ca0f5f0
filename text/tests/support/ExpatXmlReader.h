#pragma once
// The XML reader over Expat, for tests and fuzz targets. Start reads the whole stream and parses
// it; the element starts and ends found before an error are reported, then Error. Names and
// values reach the caller as 16-bit text (Expat's UTF-8 build, converted: the wide build cannot
// share a process with the UTF-8 one that the script configuration links).

#include "text/XmlReader.h"

namespace ZoText::Testing {

// A new reader; the caller releases it.
IXmlReader* CreateExpatXmlReader();

// Installs the Expat reader as the program's XML reader for its lifetime.
class cExpatReaderInstaller
{
public:
    cExpatReaderInstaller() : mPrevious(SetXmlReaderFactory(&CreateExpatXmlReader)) {}
    ~cExpatReaderInstaller() { SetXmlReaderFactory(mPrevious); }
    cExpatReaderInstaller(const cExpatReaderInstaller&) = delete;
    cExpatReaderInstaller& operator=(const cExpatReaderInstaller&) = delete;

private:
    XmlReaderFactory mPrevious;
};

} // namespace ZoText::Testing
