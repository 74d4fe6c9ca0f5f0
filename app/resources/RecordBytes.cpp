/*
 * Moves a record's whole content between a database stream and memory; both functions close and
 * release the record they opened, on success and on failure.
 */
#include "app/resources/RecordBytes.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/IStream.h"

namespace Resource {

bool ReadRecordBytes(IDatabase* database, const Zo::ResourceKey& key, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    IDatabaseRecord* record = nullptr;
    if (!database ||
        !database->OpenRecord(key, &record, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true, nullptr) ||
        !record)
        return false;
    Zo::IO::IStream* stream = record->GetStream();
    const uint32_t size = stream ? stream->GetSize() : Zo::IO::kSizeTypeError;
    bool ok = size != Zo::IO::kSizeTypeError && stream->SetPosition(0, Zo::IO::kPositionTypeBegin);
    if (ok)
        bytes.resize(size);
    uint32_t got = 0;
    // A stream may deliver less than was asked: for 100 bytes it can give 60, then 40. A read of 0
    // bytes ends the loop as a failure, since it would otherwise never finish.
    while (ok && got < size)
    {
        const uint32_t n = stream->Read(bytes.data() + got, size - got);
        if (n == 0 || n == Zo::IO::kSizeTypeError)
            ok = false;
        else
            got += n;
    }
    record->Close();
    record->Release();
    if (!ok)
        bytes.clear();
    return ok;
}

bool WriteRecordBytes(IDatabase* database, const Zo::ResourceKey& key, const void* data, uint32_t size)
{
    IDatabaseRecord* record = nullptr;
    if (!database ||
        !database->OpenRecord(key, &record, Zo::IO::kAccessFlagReadWrite, Zo::IO::kDispositionCreateAlways, false,
                              nullptr) ||
        !record)
        return false;
    Zo::IO::IStream* stream = record->GetStream();
    bool ok = stream && (size == 0 || stream->Write(data, size));
    // Close stands first so that it runs even after a failed write, and its own failure counts
    // too.
    ok = record->Close() && ok;
    record->Release();
    return ok;
}

} // namespace Resource
