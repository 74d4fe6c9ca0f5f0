#pragma once
// Value codecs: how keyframe values are stored. The program has one, the raw codec (id 0):
// floats of 4 bytes and rotations of 16, stored as they are.

#include <cstdint>

namespace tz::anim {

struct ValueCodec
{
    uint32_t id;
    uint32_t scalarSize;
    uint32_t rotationSize;
    uint32_t scalarAlignment;
    uint32_t rotationAlignment;
    int (*EncodeScalar)(void* dst, float value);
    void (*DecodeScalar)(float* dst, const void* src);
    int (*EncodeRotation)(void* dst, const float* rotation);
    void (*DecodeRotation)(float* dst, const void* src);
    void (*DecodeRotation2)(float* dst, const void* src);
    void (*RotationHook)(void* value);
    void (*ScalarHook)(void* value);
};

const ValueCodec* GetRawCodec();
// The codec of the static codec table with this id, or null.
const ValueCodec* FindValueCodec(uint32_t id);

} // namespace tz::anim
