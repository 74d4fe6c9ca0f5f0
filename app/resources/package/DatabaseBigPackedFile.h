#pragma once
// DatabaseBigPackedFile: the "DBBF" twin of DatabasePackedFile: a 120-byte header at file
// offset 0, 64-bit offsets, the file kept in pieces of 1 GiB (Zo::IO::BigFileStream). It
// has no outside stream, no embedded start and no compaction, and it may be opened on first
// use: Open with deferred set records the access, and GetKeys or OpenRecord then open it
// with the default disposition.

#include "app/resources/package/DatabasePackedFile.h"

class DatabaseBigPackedFile final : public DatabasePackedFile
{
public:
    static constexpr uint32_t kType = 0x06492C68u;
    static constexpr uint32_t kInterfaceId = 0x06492C5Fu;
    static constexpr uint32_t kDefaultOptions = 0x12;

    explicit DatabaseBigPackedFile(Zo::ICoreAllocator* allocator = nullptr) : DatabasePackedFile(allocator, true) {}

    uint32_t GetType() override { return kType; }
};
