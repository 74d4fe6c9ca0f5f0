/*
 * Builds and tears down the counted record through which the fonts of one face share an engine
 * context and an input stream. Create reads through a file stream when it gets one, else from
 * bytes in memory, and returns a record whose single reference belongs to the caller. Release
 * picks its teardown by the context's state: stream first and then context while it is sound,
 * another path after a failure.
 */
#include "text/fonts/FaceData.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "text/TextEngine.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontStream.h"

#include <new>

namespace ZoText {

namespace {

// Reads count bytes at position: 0 when all arrived, -1 otherwise.
int32_t ReadFaceFile(void* client, void* destination, uint32_t position, int32_t count)
{
    auto* file = static_cast<Zo::IO::IStream*>(client);
    // The stream takes a signed position, so offsets above INT32_MAX are refused before the cast
    // could turn them negative.
    if (count < 0 || position > uint32_t(INT32_MAX) || !file->SetPosition(int32_t(position)))
        return -1;
    return file->Read(destination, uint32_t(count)) == uint32_t(count) ? 0 : -1;
}

} // namespace

FaceData* FaceData::Create(Zo::ICoreAllocator* allocator, Zo::IO::IStream* stream, const uint8_t* data, uint32_t size,
                           int32_t /*faceIndex*/)
{
    if (!allocator)
        allocator = ZoText::GetAllocator();
    void* block = allocator->Alloc(sizeof(FaceData), "ZoText/FaceData", 0);
    if (!block)
        return nullptr;
    auto* face = ::new (block) FaceData();
    face->mAllocator = allocator;
    int error = 0;
    face->mMemory = FontMemory_Create(&error, 16);
    if (face->mMemory) {
        if (stream) {
            const uint32_t length = stream->GetSize();
            if (length != Zo::IO::kSizeTypeError) {
                // This reference backs mFile. Release gives it back, also when the stream
                // constructor below fails, because Create then calls Release on the half-built
                // record.
                stream->AddRef();
                face->mFile = stream;
                face->mStream = FontStream_NewCallback(face->mMemory, stream, &ReadFaceFile, length, &error);
            }
        } else if (data) {
            face->mStream = FontStream_NewMemory(face->mMemory, data, size, &error);
        }
        if (!face->mStream && error)
            face->mMemory = nullptr; // the failed constructor destroyed the context
    }
    if (!face->mStream) {
        face->Release();
        return nullptr;
    }
    return face;
}

bool FaceData::IsUsable() const { return mMemory && mStream && mMemory->state == kFontMemorySound; }

void FaceData::Lost()
{
    mMemory = nullptr;
    mStream = nullptr;
}

void FaceData::Release()
{
    if (mRefCount.fetch_sub(1) != 1)
        return;
    if (mMemory && mMemory->state == kFontMemorySound) {
        int error = 0;
        FontStream_Release(mStream, &error);
        if (!error)
            FontMemory_Destroy(mMemory);
    } else if (mMemory) {
        // A failure left the context: its blocks go without checks.
        FontMemory_DestroyAfterError(mMemory);
    }
    if (mFile)
        mFile->Release();
    // The allocator is read out first, because the destructor ends the life of the member that
    // names it.
    Zo::ICoreAllocator* allocator = mAllocator;
    this->~FaceData();
    allocator->Free(this, 0);
}

} // namespace ZoText
