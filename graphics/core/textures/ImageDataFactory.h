#pragma once
// The image-data factory (factory type 0x05F10581): seven kinds of cImageData, each with a
// preset pixel format code, read and written through the mesh layer's image-data reader and
// writers. Types, in order, with their format code, source record types and writer:
//   0x03E421EC  1  0x05E90984, 0x05E90989  writer 3
//   0x03E421ED  2  0x05E90986, 0x05E90987  writer 5
//   0x03E421E9  0  0x05E90982              writer 1 (the record ends with the pitch)
//   0x03E421EA -1  0x05E90983              writer 2 (the record ends with the pitch)
//   0x03E421EB -1  0x05E90985, 0x05E9098A  writer 6
//   0x03E421F0  7  0x05E9098B              writer 4
//   0x03E421EF  3  0x05E90988              writer 6
// It has no asynchronous path.

#include "app/resources/IResourceFactory.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

class IImageDataCodec;

inline constexpr uint32_t kImageDataFactoryType = 0x05F10581;

class cImageDataFactory final : public Zo::tCounted<IResourceFactory>
{
public:
    static constexpr uint32_t kTypeCount = 7;

    explicit cImageDataFactory(IImageDataCodec* codec = nullptr) : mCodec(codec) {}

    int32_t GetRefCount() override { return RefCount(); }
    bool Initialize() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetFactoryType() const { return kImageDataFactoryType; }
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    // Stores the record's key in the object and reads the record; false without a codec,
    // for other types or a bad record.
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    // False without a stream or codec, or when the object's type is not type.
    bool WriteResource(IResourceObject* object, IDatabaseRecord* record, void* parameters, uint32_t type) override;
    // 7 without an array; the seven types with room for them; 0 with less room.
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override;
    // True only for a type and one of its source record types.
    bool CanConvert(uint32_t storedType, uint32_t requestedType) override;

    void SetCodec(IImageDataCodec* codec) { mCodec = codec; }

private:
    ~cImageDataFactory() override = default;
    IImageDataCodec* mCodec;
};
