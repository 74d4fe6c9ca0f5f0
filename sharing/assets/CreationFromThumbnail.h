#pragma once
// A creation read out of a picture and a creation stored from one. Reading makes the model
// resource through the factory of the header's type from the model record the picture carries,
// storing nothing; storing writes the model record, a metadata record filled from the header
// and the picture itself (the PNG record) into the server content database. Main thread.

#include "sharing/assets/CreationHeader.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>
#include <vector>

class cImagePayload;
class IDatabase;
class IResourceObject;
namespace Zo::IO {
class IStream;
}

// The model record inside a payload: a bound on what inflating may produce.
inline constexpr size_t kMaxCreationModelRecord = 32u << 20;

// Loads the picture into payload and reads its header and its model record; false when the
// picture holds no creation or the model record is too large. Nothing is made of the record.
bool ReadCreationFromThumbnail(Zo::IO::IStream* image, cCreationHeader& header, cImagePayload& payload,
                               std::vector<uint8_t>& modelRecord);

// Loads the picture into payload, reads its header and its model record (into modelRecord when
// given) and lets the factory of the header's type make the model resource under {instance,
// header type, header group} (one reference in model). False, nothing made, when the picture
// holds no creation, the model record is too large or no factory reads it.
bool LoadCreationFromThumbnail(Zo::IO::IStream* image, uint32_t instance, IResourceObject** model,
                               cCreationHeader& header, cImagePayload& payload,
                               std::vector<uint8_t>* modelRecord = nullptr);

// Replaces the content of key's record in database (made when missing) by
// size bytes of data. True only when every byte was written and the record closed.
bool WriteAssetRecord(IDatabase* database, const Zo::ResourceKey& key, const void* data, size_t size);

// Reads the inflated rest of a creation's payload (the model record), at most the bound.
bool ReadCreationModelRecord(Zo::IO::IStream* stream, std::vector<uint8_t>& model);

// What a stored creation's metadata takes beyond the header.
struct cStoredCreation
{
    uint64_t mAssetId = ~uint64_t(0);  // the header's when all ones
    uint32_t mRecordValue = 0;          // the metadata record's value (a version)
    std::string mFeedId;                // the one feed-id text the metadata carries
};

// Writes the model record under key (its factory must read it back), the metadata record of
// the same instance and group and the picture as the PNG record into the server content
// database. False when a step fails; a model record that cannot be read back is deleted again.
bool StoreCreation(const std::vector<uint8_t>& picture, const cCreationHeader& header,
                   const std::vector<uint8_t>& model, const Zo::ResourceKey& key, const cStoredCreation& stored);
