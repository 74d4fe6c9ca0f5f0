/*
 * Keeps two separate counts for a stream record: references decide when the record is freed, opens
 * decide when its stream is finished. The constructor takes a stream reference when both end flags
 * are set, and ReleaseOpen gives it back when the open count reaches 0. The destructor goes
 * through ReleaseOpen too, so a stream still open is finished by the same rules.
 */
#include "Core/AxlKernel/io/KeyedStreamRecord.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/CoreAllocatorNew.h"

KeyedStreamRecord* KeyedStreamRecord::Create(Zo::ICoreAllocator* allocator, const char* name, void* owner,
                                             Zo::IO::IStream* stream, const Key& key, bool closeAtEnd,
                                             bool deleteAtEnd)
{
    void* block = Zo::NewWithCoreAllocator(sizeof(KeyedStreamRecord), allocator, name);
    return block ? ::new (block) KeyedStreamRecord(owner, stream, key, closeAtEnd, deleteAtEnd) : nullptr;
}

KeyedStreamRecord::KeyedStreamRecord(void* owner, Zo::IO::IStream* stream, const Key& key, bool closeAtEnd,
                                     bool deleteAtEnd)
    : mOwner(owner), mStream(stream), mKey(key), mCloseAtEnd(closeAtEnd), mDeleteAtEnd(deleteAtEnd)
{
    // The record gives the stream up only when it closes it at the end.
    if (mStream && mCloseAtEnd && mDeleteAtEnd)
        mStream->AddRef();
}

KeyedStreamRecord::~KeyedStreamRecord()
{
    if (mOpenCount.load() != 0) {
        // Outstanding opens are collapsed to one so that a single ReleaseOpen reaches 0: with 3
        // left, 3 becomes 1, then 0.
        mOpenCount.store(1);
        ReleaseOpen();
    }
}

int32_t KeyedStreamRecord::AddRef()
{
    return mRefCount.fetch_add(1) + 1;
}

int32_t KeyedStreamRecord::Release()
{
    // The count starts at 0, so a Release with no AddRef before it gives -1 and deletes the record
    // as well.
    const int32_t count = mRefCount.fetch_sub(1) - 1;
    if (count > 0)
        return count;
    // References taken and dropped while the record is destroyed cannot delete it again.
    mRefCount.store(1);
    this->~KeyedStreamRecord();
    Zo::DeleteWithCoreAllocator(this);
    return 0;
}

int32_t KeyedStreamRecord::GetRefCount() const
{
    return mRefCount.load();
}

const KeyedStreamRecord::Key* KeyedStreamRecord::GetKey() const
{
    return &mKey;
}

void KeyedStreamRecord::SetKey(const Key& key)
{
    mKey = key;
}

Zo::IO::IStream* KeyedStreamRecord::GetStream() const
{
    return mStream;
}

void* KeyedStreamRecord::GetOwner() const
{
    return mOwner;
}

bool KeyedStreamRecord::AddOpen()
{
    int32_t count = mOpenCount.load();
    // A failed exchange reloads count, so 0 is tested again and a finished stream is not reopened.
    while (count != 0) {
        if (mOpenCount.compare_exchange_weak(count, count + 1))
            return true;
    }
    return false;
}

bool KeyedStreamRecord::ReleaseOpen()
{
    int32_t count = mOpenCount.load();
    do {
        if (count == 0)
            return false;
    } while (!mOpenCount.compare_exchange_weak(count, count - 1));
    // count is the value before the decrement, so 1 means this call took the last open.
    // Delete-at-end has no effect without close-at-end.
    if (count == 1 && mCloseAtEnd && mStream) {
        mStream->Close();
        if (mDeleteAtEnd) {
            mStream->Release();
            mStream = nullptr;
        }
    }
    return true;
}
