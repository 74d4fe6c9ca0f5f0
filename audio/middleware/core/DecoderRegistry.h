#pragma once
// The registry of sample codecs: codec records linked newest first, found by their
// four-character tag. A tag registered twice keeps its first record.

#include <cstdint>

namespace tz::audio::core {

// The part of a codec record the registry reads; codec types extend it.
struct CodecRecord
{
    CodecRecord* mpNext;
    uint32_t mTag;
};

class DecoderRegistry
{
public:
    CodecRecord* Add(CodecRecord* record);
    CodecRecord* Find(uint32_t tag) const;
    uint32_t GetCount() const { return mCount; }

private:
    CodecRecord* mpHead = nullptr;
    uint32_t mCount = 0;
};

// The codecs this build has, in registration order (audio/middleware/codecs/CodecTable.cpp).
void RegisterBuiltInDecoders(DecoderRegistry& registry);

} // namespace tz::audio::core
