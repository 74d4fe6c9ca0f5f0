/*
 * Moves the bytes of a database record into a heap buffer owned by a resource, and back out. Both
 * readers fill a fresh buffer and hand it over with SetBuffer only after a complete read, so a
 * short read never leaves partial data in the resource. The resource releases its buffer with
 * free, so whatever SetBuffer is given must come from AllocateBuffer.
 */
#include "bake/RawRecord.h"

#include "app/resources/IDatabase.h"
#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"

#include <cstdlib>

RawRecordResource::~RawRecordResource() { FreeBuffer(mBuffer); }

void RawRecordResource::SetBuffer(uint8_t* buffer, uint32_t size)
{
    // Setting the buffer already held only updates the size; freeing it here would leave mBuffer
    // dangling.
    if (buffer != mBuffer)
        FreeBuffer(mBuffer);
    mBuffer = buffer;
    mSize = buffer != nullptr ? size : 0;
}

// Ownership passes to the caller, who releases the result with FreeBuffer; the destructor then has
// nothing to free.
uint8_t* RawRecordResource::TakeBuffer()
{
    uint8_t* buffer = mBuffer;
    mBuffer = nullptr;
    mSize = 0;
    return buffer;
}

uint8_t* RawRecordResource::AllocateBuffer(uint32_t size)
{
    // malloc(0) may return null, which the readers would take for a failed allocation, so an empty
    // record gets one byte.
    return static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
}

void RawRecordResource::FreeBuffer(uint8_t* buffer) { std::free(buffer); }

bool ReadRawRecord(IDatabaseRecord* record, RawRecordResource* resource, void*, uint32_t)
{
    if (record == nullptr || resource == nullptr)
        return false;
    Zo::IO::IStream* stream = record->GetStream();
    if (stream == nullptr || !stream->SetPosition(0))
        return false;
    const uint32_t size = stream->GetSize();
    uint8_t* buffer = RawRecordResource::AllocateBuffer(size);
    if (buffer == nullptr)
        return false;
    if (size != 0 && stream->Read(buffer, size) != size)
    {
        RawRecordResource::FreeBuffer(buffer);
        return false;
    }
    resource->SetResourceKey(record->GetKey());
    resource->SetBuffer(buffer, size);
    return true;
}

bool LoadRawSoundData(IDatabaseRecord* record, RawRecordResource* resource, const char* headerFlag, uint32_t* header)
{
    if (record == nullptr || resource == nullptr)
        return false;
    Zo::IO::IStream* stream = record->GetStream();
    if (stream == nullptr)
        return false;
    resource->SetResourceKey(record->GetKey());
    // Emptied before the remaining checks, so a load that fails below leaves the new key and no
    // buffer, whereas a failed ReadRawRecord leaves the resource unchanged.
    resource->SetBuffer(nullptr, 0);
    const bool withHeader = headerFlag != nullptr && headerFlag[0] != 0;
    uint32_t size = stream->GetSize();
    if (!stream->SetPosition(0) || (withHeader && size < 4))
        return false;
    // The header is returned separately and not stored: a 10-byte record gives a 6-byte buffer.
    if (withHeader)
        size -= 4;
    uint8_t* buffer = RawRecordResource::AllocateBuffer(size);
    if (buffer == nullptr)
        return false;
    // The read's own answer tells a failure apart from a header of 0xFFFFFFFF.
    uint32_t value = 0;
    if ((withHeader && !Zo::IO::ReadUint32(stream, value, Zo::IO::kEndianBig)) ||
        (size != 0 && stream->Read(buffer, size) != size))
    {
        RawRecordResource::FreeBuffer(buffer);
        return false;
    }
    if (withHeader && header != nullptr)
        *header = value;
    resource->SetBuffer(buffer, size);
    return true;
}

bool SaveRawSoundData(const RawRecordResource* resource, IDatabaseRecord* record)
{
    if (resource == nullptr || record == nullptr || resource->GetBuffer() == nullptr)
        return false;
    Zo::IO::IStream* stream = record->GetStream();
    if (stream == nullptr || !stream->SetPosition(0))
        return false;
    // An empty buffer counts as saved without any write.
    return resource->GetSize() == 0 || stream->Write(resource->GetBuffer(), resource->GetSize());
}
