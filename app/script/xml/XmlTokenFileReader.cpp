/*
 * OpenBuffer copies its bytes into a memory stream and goes through OpenStream, which drops the
 * old list before reading the new one; NextToken then only follows links in the context's arena.
 */
#include "app/script/xml/XmlTokenFileReader.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/script/xml/TokenIOContext.h"
#include "app/script/xml/TokenStream.h"

namespace Zo::Xml {

cXmlTokenFileReader::cXmlTokenFileReader() : mpContext(std::make_unique<cTokenIOContext>()) {}

cXmlTokenFileReader::~cXmlTokenFileReader() = default;

bool cXmlTokenFileReader::OpenBuffer(const void* data, uint32_t size)
{
    auto* stream = new IO::MemoryStream(nullptr, 0, false);
    stream->AddRef();
    stream->SetOption(IO::MemoryStream::kOptionResizable, 1.0f);
    const bool copied = size == 0 || (data && stream->Write(data, size));
    // The write left the position behind the data, and OpenStream reads from the current position.
    stream->SetPosition(0);
    const bool opened = copied && OpenStream(stream);
    stream->Release();
    return opened;
}

bool cXmlTokenFileReader::OpenStream(IO::IStream* stream)
{
    // Frees the previous tokens, so pointers from GetToken end here, even when the open fails.
    mpContext->Clear();
    mpList = mpCurrent = nullptr;
    mbStarted = false;
    if (!stream)
        return false;
    cXmlToken* list = nullptr;
    if (!ReadTokenStream(stream, list, 0, *mpContext))
        return false;
    mpList = list;
    return true;
}

bool cXmlTokenFileReader::NextToken()
{
    if (!mbStarted) {
        mbStarted = true;
        mpCurrent = mpList;
    } else if (mpCurrent) {
        // Past the end mpCurrent stays null, so further calls return false and do not start over.
        mpCurrent = mpCurrent->mpNext;
    }
    return mpCurrent != nullptr;
}

} // namespace Zo::Xml
