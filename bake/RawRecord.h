// Raw records: a resource that holds one database record's whole data as a buffer of bytes,
// with the record's key; the game sound's raw sound data records are the same resource, loaded
// with an optional 4-byte big-endian header before the data and saved back. Readers that hand the bytes to another owner (an engine that keeps
// lookups into them) take the buffer out with TakeBuffer before it is replaced or freed.
#pragma once

#include "app/resources/IResourceFactory.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

class IDatabaseRecord;

class RawRecordResource : public Zo::tCounted<IResourceObject>
{
public:
    RawRecordResource() = default;
    RawRecordResource(const RawRecordResource&) = delete;
    RawRecordResource& operator=(const RawRecordResource&) = delete;

    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }

    const uint8_t* GetBuffer() const { return mBuffer; }
    uint32_t GetSize() const { return mSize; }
    // Replaces the buffer (freeing the old one); the resource owns the new one, which comes
    // from AllocateBuffer.
    void SetBuffer(uint8_t* buffer, uint32_t size);
    // Hands the buffer to the caller, who frees it with FreeBuffer; the resource is left empty.
    uint8_t* TakeBuffer();

    static uint8_t* AllocateBuffer(uint32_t size);
    static void FreeBuffer(uint8_t* buffer);

protected:
    // Frees the buffer.
    ~RawRecordResource() override;

private:
    Zo::ResourceKey mKey{};
    uint8_t* mBuffer = nullptr;
    uint32_t mSize = 0;
};

// Copies the record's key into the resource and reads the record's whole data, from its start,
// into a new buffer of the resource, freeing the old one. False, with the resource as it was,
// without a record, a resource or a stream, or when fewer bytes than the record's size arrive.
// The two values are what a factory's read passes through; they are not used.
bool ReadRawRecord(IDatabaseRecord* record, RawRecordResource* resource, void* parameters, uint32_t requestedType);

// The raw sound data load: copies the record's key, frees the old buffer, then reads the
// stream from its start. With a header flag text whose first character is not 0 the stream
// begins with a 4-byte big-endian header (its value goes to *header when asked for) and the
// data is the rest. False without record, resource or stream, for a stream shorter than its
// header, a failed header read or a short data read; the resource then holds no buffer
// (size 0). A stream of just the header gives an empty buffer.
bool LoadRawSoundData(IDatabaseRecord* record, RawRecordResource* resource, const char* headerFlag,
                      uint32_t* header = nullptr);
// Writes the buffer into the record's stream from its start (the header is not written); false
// without a buffer or a stream, or when the write fails.
bool SaveRawSoundData(const RawRecordResource* resource, IDatabaseRecord* record);
