// Fuzz target of the package reader: any bytes opened as a package (read-only, then for
// writing on a copy) and every record read back must neither crash nor read out of bounds;
// a package that opens keeps opening after a save. The big variant's header and index
// readers get the same bytes.
#include "app/resources/package/DatabasePackedFile.h"
#include "app/resources/package/PFIndexModifiable.h"
#include "app/resources/package/PackageHeader.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

Zo::IO::MemoryStream* StreamOver(const uint8_t* data, size_t size)
{
    auto* stream = new Zo::IO::MemoryStream();
    stream->AddRef();
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (size != 0)
        stream->Write(data, uint32_t(size));
    stream->SetPosition(0, Zo::IO::kPositionTypeBegin);
    return stream;
}

DatabasePackedFile* OpenOn(Zo::IO::MemoryStream* stream, int32_t access)
{
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    package->SetStream(stream);
    if (!package->Open(access, Zo::IO::kDispositionOpenExisting, false))
    {
        package->Release();
        return nullptr;
    }
    return package;
}

void ReadEverything(DatabasePackedFile* package)
{
    std::vector<Zo::ResourceKey> keys;
    package->GetKeys(&keys, nullptr);
    for (const Zo::ResourceKey& key : keys)
    {
        IDatabaseRecord* record = nullptr;
        if (!package->OpenRecord(key, &record, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true, nullptr))
            continue;
        Zo::IO::IStream* stream = record->GetStream();
        uint8_t buffer[700];
        for (int i = 0; i < 64; ++i)
        {
            const uint32_t n = stream->Read(buffer, sizeof buffer);
            if (n == 0 || n == Zo::IO::kSizeTypeError)
                break;
        }
        stream->SetPosition(-3, Zo::IO::kPositionTypeEnd);
        stream->Read(buffer, 10);
        record->Close();
        record->Release();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;

    Zo::IO::MemoryStream* stream = StreamOver(data, size);
    if (DatabasePackedFile* package = OpenOn(stream, Zo::IO::kAccessFlagRead))
    {
        ReadEverything(package);
        package->Close();
        package->Release();
    }
    stream->Release();

    // Writing on a copy: a package that opens takes a record and a deletion and still opens.
    stream = StreamOver(data, size);
    if (DatabasePackedFile* package = OpenOn(stream, Zo::IO::kAccessFlagReadWrite))
    {
        std::vector<Zo::ResourceKey> keys;
        package->GetKeys(&keys, nullptr);
        Zo::ResourceKey added;
        added.mInstance = 0xF00D;
        IDatabaseRecord* record = nullptr;
        if (package->OpenRecord(added, &record, Zo::IO::kAccessFlagReadWrite, Zo::IO::kDispositionCreateAlways, false,
                                nullptr))
        {
            record->GetStream()->Write(data, uint32_t(size < 300 ? size : 300));
            record->Close();
            record->Release();
        }
        if (!keys.empty())
            package->DeleteRecord(keys.front());
        // An embedded package whose outer bytes come to look like a header of their own
        // once the file grows is found at 0 instead: only packages at 0 must reopen.
        const bool atStart = package->PackageStart() == 0;
        const bool saved = package->Close();
        package->Release();
        if (saved && atStart)
        {
            DatabasePackedFile* again = OpenOn(stream, Zo::IO::kAccessFlagRead);
            Check(again != nullptr);
            ReadEverything(again);
            again->Release();
        }
    }
    stream->Release();

    // The big variant's header and index readers.
    if (size >= kBigPackageHeaderSize)
    {
        PackageHeader header;
        DecodePackageHeader(data, true, header);
        if (ValidatePackageHeader(header, true, size))
        {
            PFIndexModifiable index;
            index.ReadIndexImage(data + header.mIndexOffset, header.mIndexSize, header.mEntryCount, false, true);
        }
    }
    return 0;
}
