#pragma once
// The index value of one record of a package: where its stored bytes lie (offset from the
// package start), how many there are, how big the record is once decoded, how it is coded
// (0 raw; any other value Tampak, written as 0xFFFF), and whether the entry is part of the
// index last written to the file.

#include <cstdint>

struct RecordInfo
{
    uint64_t mOffset = 0;
    uint32_t mStoredSize = 0;
    uint32_t mMemorySize = 0;
    uint16_t mCompression = 0;
    bool mCommitted = false;

    bool operator==(const RecordInfo&) const = default;
};

// The compression code writers store for Tampak records.
constexpr uint16_t kRecordCompressionTampak = 0xFFFF;
