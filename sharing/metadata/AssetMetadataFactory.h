#pragma once
// cAssetMetadataFactory: the resource factory of the asset metadata record (type 0x030BDEE3).
// The record, all integers big-endian: version (13 written, any read; above 13 read as 13),
// asset id (u64), model key and parent key (type, group, instance each), parent asset id (u64,
// from 10), a value (from 12), created and modified times (signed 64-bit, modified from 9),
// the text marker (0 inline: author id, author name, name, description as counted wide texts;
// else a string table id and the author, name and description string ids), the feed ids
// (version 1: one counted 8-bit text; from 2: a count of them), the tags (a count of counted
// wide texts), and from version 8 the own-creation flag (versions 8 to 12 then carry a list of
// skipped words). A counted wide text is a u32 unit count and the little-endian units.

#include "app/resources/IResourceFactory.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

namespace Zo::IO {
class IStream;
}
class cAssetMetadata;

inline constexpr uint32_t kAssetMetadataVersion = 13;

// The string ids of a record whose texts come from a string table.
struct AssetMetadataTextReference
{
    uint32_t mTable = 0;
    uint32_t mName = 0;
    uint32_t mDescription = 0xFFFFFFFFu;
    uint32_t mAuthor = 0;
};

// Writes version 13; false when the name or the description is too long or a write fails.
bool WriteAssetMetadata(Zo::IO::IStream* stream, const cAssetMetadata& metadata,
                        const AssetMetadataTextReference* reference = nullptr);
// False on a short read, a text at or over its bound, a count the data left cannot hold, or a
// localized text that cannot be looked up; the fields read so far stay.
bool ReadAssetMetadata(Zo::IO::IStream* stream, cAssetMetadata& metadata);

class cAssetMetadataFactory final : public Zo::tCounted<IResourceFactory>
{
public:
    static constexpr uint32_t kFactoryId = 0x030C3C81u;

    int32_t GetRefCount() override { return RefCount(); }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetFactoryId() const { return kFactoryId; }
    // One reference for the caller; the record's key becomes the metadata's.
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    // parameters: an AssetMetadataTextReference, or null for inline texts.
    bool WriteResource(IResourceObject* object, IDatabaseRecord* record, void* parameters, uint32_t type) override;
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;
};
