/*
 * Implements a reference-counted record that lends out a stream whose calls are forwarded to an
 * attached file stream. Record and stream share one count, so holding either keeps both alive, and
 * the last Release deletes the record. The count starts at 0, so a creator has to AddRef before
 * any Release.
 */
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/resources/DDFRecord.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

DDFRecord::DDFRecord(DDFDatabase* database, const Zo::ResourceKey& key) : mKey(key), mDatabase(database)
{
}

DDFRecord::~DDFRecord()
{
    if (mFile)
        mFile->Release();
}

int32_t DDFRecord::AddRef()
{
    return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t DDFRecord::Release()
{
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    return left;
}

Zo::IO::IStream* DDFRecord::GetStreamInterface(DDFRecord* record)
{
    return record ? &record->mStream : nullptr;
}

void DDFRecord::AttachFile(Zo::IO::IStream* file)
{
    // The reference taken here is the one that Close or the destructor gives back.
    zostl::IntrusivePtrAssign(mFile, file);
}

bool DDFRecord::Close()
{
    if (mFile)
    {
        // Close comes before Release because giving up the reference may destroy the file.
        // Clearing the pointer makes a second Close harmless and switches the stream to its values
        // for a missing file.
        mFile->Close();
        mFile->Release();
        mFile = nullptr;
    }
    return true;
}

// Without a file, GetSize and Read answer kSizeTypeError but GetAvailable answers 0, so callers
// cannot use one test for all three.
uint32_t DDFRecord::Stream::GetType() { return mRecord.mFile ? mRecord.mFile->GetType() : 0; }
int32_t DDFRecord::Stream::GetAccessFlags() { return mRecord.mFile ? mRecord.mFile->GetAccessFlags() : Zo::IO::kAccessFlagNone; }
int32_t DDFRecord::Stream::GetState() { return mRecord.mFile ? mRecord.mFile->GetState() : -1; }
uint32_t DDFRecord::Stream::GetSize() { return mRecord.mFile ? mRecord.mFile->GetSize() : Zo::IO::kSizeTypeError; }
bool DDFRecord::Stream::SetSize(uint32_t size) { return mRecord.mFile && mRecord.mFile->SetSize(size); }
int32_t DDFRecord::Stream::GetPosition(int32_t type) { return mRecord.mFile ? mRecord.mFile->GetPosition(type) : -1; }
bool DDFRecord::Stream::SetPosition(int32_t offset, int32_t type) { return mRecord.mFile && mRecord.mFile->SetPosition(offset, type); }
uint32_t DDFRecord::Stream::GetAvailable() { return mRecord.mFile ? mRecord.mFile->GetAvailable() : 0; }
uint32_t DDFRecord::Stream::Read(void* data, uint32_t size) { return mRecord.mFile ? mRecord.mFile->Read(data, size) : Zo::IO::kSizeTypeError; }
bool DDFRecord::Stream::Flush() { return mRecord.mFile && mRecord.mFile->Flush(); }
bool DDFRecord::Stream::Write(const void* data, uint32_t size) { return mRecord.mFile && mRecord.mFile->Write(data, size); }
