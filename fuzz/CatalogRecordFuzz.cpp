// Fuzz target of the records the shared creations keep in the server content database: the
// local asset catalog's record and the thumbnail library's index. Any bytes must neither crash nor make the reader hold more
// entries than the bytes can carry.
#include "sharing/assets/LocalAssetCatalog.h"
#include "sharing/assets/ThumbnailLibrary.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* stream = new Zo::IO::MemoryStream(const_cast<uint8_t*>(data), uint32_t(size), true, false);
    stream->AddRef();
    cLocalCatalogRecord record;
    ReadLocalCatalogRecord(stream, record);
    if (record.mEntries.size() * 20 + record.mMarks.size() * 12 > size)
        std::abort();
    stream->SetPosition(0);
    cThumbnailIndex index;
    ReadThumbnailIndex(stream, index);
    size_t units = 0;
    for (const auto& file : index.mFiles)
        units += file.first.size();
    if (index.mFiles.size() * 16 + units * 2 + index.mOrigins.size() * 24 > size)
        std::abort();
    stream->Release();
    return 0;
}
