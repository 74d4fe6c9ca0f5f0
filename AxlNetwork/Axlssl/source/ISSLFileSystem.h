#pragma once
// The file system through which the SSL manager reads certificate and key files (the
// built-in trust store, for one).

#include <cstdint>

namespace Zo::IO {
class IStream;
}

// Access: 1 read, 2 write, 3 both. Disposition: 2 create (truncate), 3 open existing,
// 4 open or create.
class ISSLFileSystem
{
public:
    virtual ~ISSLFileSystem() = default;
    // The open stream with one reference for the caller, or null.
    virtual Zo::IO::IStream* OpenFile(const char* name, int32_t access, int32_t disposition) = 0;
};

// Opens disk files as file streams.
class DiskSSLFileSystem final : public ISSLFileSystem
{
public:
    Zo::IO::IStream* OpenFile(const char* name, int32_t access, int32_t disposition) override;
};
