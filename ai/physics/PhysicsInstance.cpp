/*
 * Moves a mesh key and its transform between memory and a stream or database record. The database
 * functions choose a database, open the record and hand its stream to the stream functions, then
 * close and release it whether or not that worked. Reading accepts both stored forms, while
 * writing produces only the big-endian one.
 */
#include "ai/physics/PhysicsInstance.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "Core/AxlKernel/io/ByteOrder.h"

#include <cmath>
#include <cstring>

namespace OV {
namespace {

using namespace Zo::IO;

// The bytes are assembled as an integer first, so the result does not depend on the machine's byte
// order or on p being aligned; memcpy then keeps the bits unchanged.
float LoadLEFloat(const uint8_t* p)
{
    const uint32_t bits = Zo::IO::LoadLittle32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

bool Finite(const Transform& t)
{
    if (!std::isfinite(t.mScale))
        return false;
    for (float v : t.mPosition)
        if (!std::isfinite(v))
            return false;
    for (float v : t.mRotation.m)
        if (!std::isfinite(v))
            return false;
    return true;
}

// A database passed in wins over the manager's. The result can still be null, which both callers
// check.
IDatabase* DatabaseFor(IDatabase* database, const Zo::ResourceKey& key)
{
    if (database == nullptr && ResourceManager::Get() != nullptr)
        database = ResourceManager::Get()->FindDatabase(key);
    return database;
}

} // namespace

bool ReadPhysicsInstanceRecord(IStream* stream, cPhysicsInstanceRecord& out)
{
    if (stream == nullptr || !stream->SetPosition(0))
        return false;
    cPhysicsInstanceRecord read;
    // Size alone picks the form, so a stream of exactly this length is never tried as the
    // versioned one.
    if (stream->GetSize() == kPhysicsInstanceImageSize)
    {
        uint8_t image[kPhysicsInstanceImageSize];
        if (stream->Read(image, sizeof image) != sizeof image)
            return false;
        read.mMeshKey = Zo::ResourceKey{Zo::IO::LoadLittle32(image), Zo::IO::LoadLittle32(image + 4), Zo::IO::LoadLittle32(image + 8)};
        // Low byte first: 0x34 followed by 0x12 gives 0x1234.
        read.mTransform.mFlags = uint16_t(image[12] | image[13] << 8);
        read.mTransform.mChangeCount = uint16_t(image[14] | image[15] << 8);
        for (int i = 0; i < 3; ++i)
            read.mTransform.mPosition[i] = LoadLEFloat(image + 16 + 4 * i);
        read.mTransform.mScale = LoadLEFloat(image + 28);
        // Nine floats from offset 32 end at 32 + 36 = 68, the full image.
        for (int i = 0; i < 9; ++i)
            read.mTransform.mRotation.m[i] = LoadLEFloat(image + 32 + 4 * i);
    }
    else
    {
        uint32_t version = 0;
        if (!ReadUint32(stream, version, kEndianBig) || version < 1 ||
            !ReadUint32(stream, read.mMeshKey.mInstance, kEndianBig) ||
            !ReadUint32(stream, read.mMeshKey.mType, kEndianBig) ||
            !ReadUint32(stream, read.mMeshKey.mGroup, kEndianBig) || !read.mTransform.Read(stream) ||
            stream->GetState() != 0)
            return false;
    }
    if (!Finite(read.mTransform))
        return false;
    // Copied only once everything has been read and checked, so a failure part way never reaches
    // the caller's record.
    out = read;
    return true;
}

bool WritePhysicsInstanceRecord(IStream* stream, const cPhysicsInstanceRecord& record)
{
    return stream != nullptr && WriteUint32(stream, 1, kEndianBig) &&
           WriteUint32(stream, record.mMeshKey.mInstance, kEndianBig) &&
           WriteUint32(stream, record.mMeshKey.mType, kEndianBig) &&
           WriteUint32(stream, record.mMeshKey.mGroup, kEndianBig) && record.mTransform.Write(stream) &&
           stream->GetState() == 0;
}

bool ReadPhysicsInstance(IDatabase* database, const Zo::ResourceKey& key, cPhysicsInstanceRecord& out)
{
    database = DatabaseFor(database, key);
    IDatabaseRecord* record = nullptr;
    if (database == nullptr || !database->OpenRecord(key, &record, 1, 6, true, nullptr) || record == nullptr)
        return false;
    const bool read = ReadPhysicsInstanceRecord(record->GetStream(), out);
    // Both calls run even after a failed read; returning early would leave the record open.
    record->Close();
    record->Release();
    return read;
}

bool WritePhysicsInstance(IDatabase* database, const Zo::ResourceKey& key, const cPhysicsInstanceRecord& record)
{
    database = DatabaseFor(database, key);
    IDatabaseRecord* opened = nullptr;
    if (database == nullptr || !database->OpenRecord(key, &opened, 3, 2, true, nullptr) || opened == nullptr)
        return false;
    const bool written = WritePhysicsInstanceRecord(opened->GetStream(), record);
    opened->Close();
    opened->Release();
    // The deletion waits until the record has been closed and released.
    if (!written)
        database->DeleteRecord(key);
    return written;
}

} // namespace OV
