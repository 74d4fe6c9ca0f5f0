// The codec table: the records this build has, in registration order.
#include "audio/middleware/codecs/BuiltInCodecs.h"

namespace tz::audio::codecs {
namespace {

// RegisterBuiltInDecoders walks this array from front to back, so a record's place here is its
// place in the registration order. The count is taken from the array's size and needs no upkeep.
CodecRecord* const kTable[] = {
    &records::gZL31, &records::gL32P, &records::gL32S, &records::gZL30, &records::gMP30, &records::gP6B0, &records::gP6L0, &records::gP2B0, &records::gP2L0,
    &records::gP8S0, &records::gP8U0, &records::gXas0, &records::gXas1,
};

} // namespace

CodecRecord* const* GetCodecTable(uint32_t* count)
{
    *count = uint32_t(sizeof(kTable) / sizeof(kTable[0]));
    return kTable;
}

// Compares tags in table order: the first match wins, and an unknown tag gives null.
const CodecRecord* FindBuiltInCodec(uint32_t tag)
{
    for (const CodecRecord* record : kTable)
        if (record->mTag == tag)
            return record;
    return nullptr;
}

} // namespace tz::audio::codecs

namespace tz::audio::core {

void RegisterBuiltInDecoders(DecoderRegistry& registry)
{
    uint32_t count = 0;
    codecs::CodecRecord* const* table = codecs::GetCodecTable(&count);
    for (uint32_t i = 0; i < count; ++i)
        registry.Add(table[i]);
}

} // namespace tz::audio::core
