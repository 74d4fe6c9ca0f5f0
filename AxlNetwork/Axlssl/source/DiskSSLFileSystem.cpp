/*
 * Opens a named disk file and hands the caller one reference to the open stream.
 */
#include "AxlNetwork/Axlssl/source/ISSLFileSystem.h"

#include "Core/AxlKernel/io/FileStream.h"

Zo::IO::IStream* DiskSSLFileSystem::OpenFile(const char* name, int32_t access, int32_t disposition)
{
    // OpenSSLFileBIO passes access 0 for a mode it does not know, so such a request opens nothing.
    if (!name || access == 0)
        return nullptr;
    auto* stream = new Zo::IO::FileStream(name);
    stream->AddRef();
    if (!stream->Open(access, disposition))
    {
        stream->Release();
        return nullptr;
    }
    return stream;
}
