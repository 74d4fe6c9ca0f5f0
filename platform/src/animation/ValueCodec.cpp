/*
 * Copies keyframe values unchanged to and from their stored form through one raw codec, which
 * FindValueCodec looks up by id in a static table, giving null for an unknown id.
 */
#include "platform/src/animation/ValueCodec.h"

#include <cstring>

namespace tz::anim {

namespace {

int EncodeScalarRaw(void* dst, float v)
{
    std::memcpy(dst, &v, 4);
    return 1;
}
void DecodeScalarRaw(float* dst, const void* src) { std::memcpy(dst, src, 4); }
int EncodeRotationRaw(void* dst, const float* q)
{
    std::memcpy(dst, q, 16);
    return 1;
}
void DecodeRotationRaw(float* dst, const void* src) { std::memcpy(dst, src, 16); }
void NoHook(void*) {}

// Filled by position, so the order must follow the ValueCodec fields. Both rotation decoders are
// the same copy, and neither hook does anything.
const ValueCodec kRaw{0,        4,        16,       4, 16, EncodeScalarRaw, DecodeScalarRaw, EncodeRotationRaw,
                      DecodeRotationRaw, DecodeRotationRaw, NoHook, NoHook};

struct CodecTable
{
    uint32_t count;
    const ValueCodec* codecs[1];
};
const CodecTable kCodecs{1, {&kRaw}};

} // namespace

const ValueCodec* GetRawCodec() { return &kRaw; }

const ValueCodec* FindValueCodec(uint32_t id)
{
    for (uint32_t i = 0; i < kCodecs.count; ++i)
        if (kCodecs.codecs[i]->id == id)
            return kCodecs.codecs[i];
    return nullptr;
}

} // namespace tz::anim
