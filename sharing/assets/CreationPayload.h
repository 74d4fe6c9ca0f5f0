#pragma once
// A creation inside a thumbnail: the creation header and the model record, one zlib stream
// (RFC 1950, filtered strategy, default level), hidden with padding in the picture's samples.
// A picture's payload is taken only up to 640,000 bytes.

#include <cstdint>
#include <string>

class cImagePayload;
class StreamDecompressionZLib;
namespace Zo::IO {
class IStream;
class MemoryStream;
} // namespace Zo::IO

inline constexpr uint32_t kMaxCreationPayload = 640000;

// Compresses header and model record and writes them into the loaded picture; false when
// compression fails or the picture cannot hold them.
bool EmbedCreation(cImagePayload& picture, const std::string& header, const void* model, uint32_t modelSize);

// The inflated contents of a picture's payload, read on demand: first the header, then the
// model record.
class cCreationReader
{
public:
    cCreationReader() = default;
    ~cCreationReader();
    cCreationReader(const cCreationReader&) = delete;
    cCreationReader& operator=(const cCreationReader&) = delete;

    // Loads the picture into picture, takes its payload (marker, length at most 640,000, CRC)
    // and opens the inflating stream; false when any step fails.
    bool Open(cImagePayload& picture, Zo::IO::IStream* image);
    // The inflating stream after a successful Open, else null.
    Zo::IO::IStream* Stream();

private:
    void Close();

    Zo::IO::MemoryStream* mpPayload = nullptr;
    StreamDecompressionZLib* mpInflater = nullptr;
};
