#pragma once
// A stream together with a resource key, handed to code that expects a record of the
// resource database. An open count decides when the stream is finished: when it falls to
// 0 the stream is closed (close-at-end) and given up (delete-at-end). Both counts are
// interlocked, so records may pass between threads; the stream itself is not locked.
//
// With both flags the record holds one reference on the stream from construction and gives
// it up when the stream is finished ("deleting" it), so a stream that others still hold
// survives.

#include <atomic>
#include <cstdint>

namespace Zo {
class ICoreAllocator;
}
namespace Zo::IO {
class IStream;
}

class KeyedStreamRecord
{
public:
    // The resource key: three 32-bit ids.
    struct Key
    {
        uint32_t instance = 0;
        uint32_t type = 0;
        uint32_t group = 0;
    };

    // A record made with NewWithCoreAllocator under name from allocator (null: the default);
    // null when allocation fails. Reference count 0, open count 1.
    static KeyedStreamRecord* Create(Zo::ICoreAllocator* allocator, const char* name, void* owner,
                                     Zo::IO::IStream* stream, const Key& key, bool closeAtEnd, bool deleteAtEnd);

    virtual int32_t AddRef();
    // The Release that brings the count to 0 deletes the record.
    virtual int32_t Release();
    virtual int32_t GetRefCount() const;
    virtual const Key* GetKey() const;
    virtual void SetKey(const Key& key);
    virtual Zo::IO::IStream* GetStream() const;
    virtual void* GetOwner() const;
    // One more open count; false when the stream is already finished (count 0).
    virtual bool AddOpen();
    // One open count less, finishing the stream at 0; false when it was already 0.
    virtual bool ReleaseOpen();

    KeyedStreamRecord(const KeyedStreamRecord&) = delete;
    KeyedStreamRecord& operator=(const KeyedStreamRecord&) = delete;

protected:
    KeyedStreamRecord(void* owner, Zo::IO::IStream* stream, const Key& key, bool closeAtEnd, bool deleteAtEnd);
    // Finishes the stream by the flags' rules when it is still open.
    virtual ~KeyedStreamRecord();

private:
    std::atomic<int32_t> mRefCount{0};
    void* mOwner;
    Zo::IO::IStream* mStream;
    Key mKey;
    bool mCloseAtEnd;
    bool mDeleteAtEnd;
    std::atomic<int32_t> mOpenCount{1};
};
