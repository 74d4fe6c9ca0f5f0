#pragma once
// Whole-record reads and writes through a database's record streams, for code that moves a
// record's content as one block (copies between databases, and a save that keeps a record's
// earlier content until its new content is in place).

#include "app/resources/IDatabase.h"

#include <cstdint>
#include <vector>

namespace Resource {

// The whole content of key's record (opened for reading, compressed records decoded) into
// bytes. False, with bytes empty, when the record cannot be opened or read in full.
bool ReadRecordBytes(IDatabase* database, const Zo::ResourceKey& key, std::vector<uint8_t>& bytes);
// Replaces the content of key's record, made when missing, by size bytes of data. True only
// when every byte was written and the record closed.
bool WriteRecordBytes(IDatabase* database, const Zo::ResourceKey& key, const void* data, uint32_t size);

} // namespace Resource
