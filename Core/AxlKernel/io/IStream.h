#pragma once
// The one reference-counted stream interface through which the program reads and writes
// files, memory blocks and network buffers. Sizes and positions are 32-bit.
//
// Reference counting: a stream starts with count 0; whoever creates it calls AddRef once.
// Release returns the new count; the Release that would take the count below 1 deletes
// the object through the virtual destructor and returns 0.

#include <cstdint>

namespace Zo::IO {

// Access flags (GetAccessFlags, and the file stream's Open).
constexpr int32_t kAccessFlagNone = 0; // closed
constexpr int32_t kAccessFlagRead = 1;
constexpr int32_t kAccessFlagWrite = 2;
constexpr int32_t kAccessFlagReadWrite = 3;

// Position types (GetPosition, SetPosition).
constexpr int32_t kPositionTypeBegin = 0;   // offset from the start
constexpr int32_t kPositionTypeCurrent = 1; // offset from the current position
constexpr int32_t kPositionTypeEnd = 2;     // offset from the end

// The error value of GetSize and Read (-1 as unsigned 32-bit).
constexpr uint32_t kSizeTypeError = 0xFFFFFFFFu;

class IStream
{
public:
    virtual ~IStream() = default;

    virtual int32_t AddRef() = 0;
    // New count; at 1 or less the object deletes itself and 0 is returned.
    virtual int32_t Release() = 0;

    // 32-bit id of the implementation (each implementation's kType).
    virtual uint32_t GetType() = 0;
    // kAccessFlag* bits; 0 means closed.
    virtual int32_t GetAccessFlags() = 0;
    // 0 when healthy, otherwise an error code of the implementation.
    virtual int32_t GetState() = 0;
    virtual bool Close() = 0;

    // Size in bytes; kSizeTypeError on error.
    virtual uint32_t GetSize() = 0;
    virtual bool SetSize(uint32_t size) = 0;

    // Begin: the position; End: position - size (0 or negative); Current: 0. -1 on error.
    virtual int32_t GetPosition(int32_t positionType = kPositionTypeBegin) = 0;
    virtual bool SetPosition(int32_t offset, int32_t positionType = kPositionTypeBegin) = 0;

    // Bytes between the position and the end (size - position).
    virtual uint32_t GetAvailable() = 0;

    // Bytes read, 0 at the end, kSizeTypeError on error.
    virtual uint32_t Read(void* data, uint32_t size) = 0;
    virtual bool Flush() = 0;
    // True only when every byte was accepted.
    virtual bool Write(const void* data, uint32_t size) = 0;
};

} // namespace Zo::IO
