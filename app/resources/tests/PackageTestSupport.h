#pragma once
// Small helpers of the package tests: opening packages on scratch files, writing and
// reading records, and little-endian words of hand-made images.

#include "app/resources/package/DatabasePackedFile.h"
#include "app/resources/package/RecordInfo.h"

#include "Core/AxlKernel/io/FileStream.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace PackageTest {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

inline void Set32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

inline uint32_t Get32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

inline Zo::ResourceKey Key(uint32_t instance, uint32_t type = 0x1234, uint32_t group = 0x55)
{
    Zo::ResourceKey key;
    key.mInstance = instance;
    key.mType = type;
    key.mGroup = group;
    return key;
}

// Bytes that do not compress (a simple generator).
inline std::string Noise(size_t size, uint32_t seed)
{
    std::string text(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (char& c : text)
    {
        state = state * 1103515245u + 12345u;
        c = char(state >> 16);
    }
    return text;
}

// A package made and opened (Init, SetPath, Open); null when the open fails.
inline DatabasePackedFile* OpenPackage(const std::u16string& path, int32_t access, uint32_t options = 0xFFFFFFFFu,
                                       bool big = false);

// Writes content under key through a write record; true when the close succeeded.
inline bool WriteRecord(IDatabase* package, const Zo::ResourceKey& key, const std::string& content)
{
    IDatabaseRecord* record = nullptr;
    if (!package->OpenRecord(key, &record, Zo::IO::kAccessFlagReadWrite, Zo::IO::kDispositionCreateAlways, false,
                             nullptr))
        return false;
    bool ok = record->GetStream()->Write(content.data(), uint32_t(content.size()));
    ok = record->Close() && ok;
    record->Release();
    return ok;
}

// The whole content of a record (allowLoad set); "<missing>" when it cannot be opened.
inline std::string ReadRecord(IDatabase* package, const Zo::ResourceKey& key)
{
    IDatabaseRecord* record = nullptr;
    if (!package->OpenRecord(key, &record, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true, nullptr))
        return "<missing>";
    Zo::IO::IStream* stream = record->GetStream();
    std::string content;
    char buffer[4096];
    for (;;)
    {
        const uint32_t n = stream->Read(buffer, sizeof buffer);
        if (n == 0 || n == Zo::IO::kSizeTypeError)
            break;
        content.append(buffer, n);
    }
    record->Close();
    record->Release();
    return content;
}

// Every record of a package with its content.
inline std::map<uint32_t, std::string> Contents(IDatabase* package)
{
    std::map<uint32_t, std::string> contents;
    std::vector<Zo::ResourceKey> keys;
    package->GetKeys(&keys, nullptr);
    for (const Zo::ResourceKey& key : keys)
        contents[key.mInstance] = ReadRecord(package, key);
    return contents;
}

} // namespace PackageTest

#include "app/resources/package/DatabaseBigPackedFile.h"

inline DatabasePackedFile* PackageTest::OpenPackage(const std::u16string& path, int32_t access, uint32_t options,
                                                    bool big)
{
    DatabasePackedFile* package = big ? new DatabaseBigPackedFile() : new DatabasePackedFile();
    package->AddRef();
    package->Init();
    package->SetPath(path.c_str());
    if (options != 0xFFFFFFFFu)
        package->SetOptions(options);
    if (!package->Open(access, Zo::IO::kDispositionDefault, false))
    {
        package->Release();
        return nullptr;
    }
    return package;
}
