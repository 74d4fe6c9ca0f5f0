#pragma once
// The animation runtime's use of the resource manager: listing keys of a type, opening a
// resource for reading (with the list loader's retries), reading a whole stream and the fresh
// time-stamp keys of the caches it writes.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class IDatabase;
class IDatabaseRecord;
namespace Zo::IO {
class IStream;
}

// Every key of the type the resource manager knows (with its database when asked).
void ListResourceKeys(uint32_t type, std::vector<Zo::ResourceKey>& keys, std::vector<IDatabase*>* databases);
// The resource opened for reading, or null (no resource manager, no database, no record).
IDatabaseRecord* OpenResource(const Zo::ResourceKey& key);
// OpenResource, tried again after 200 ms up to five times.
IDatabaseRecord* OpenResourceWithRetries(const Zo::ResourceKey& key);
// Closes the record and drops the opener's reference.
void CloseResource(IDatabaseRecord* record);
// Every byte from the start (empty for a null stream).
std::vector<uint8_t> ReadWholeStream(Zo::IO::IStream* stream);
// A key of the type whose instance and group come from the microseconds since 2005 (the low
// word, and the high word cut to 28 bits).
Zo::ResourceKey FreshResourceKey(uint32_t type);
