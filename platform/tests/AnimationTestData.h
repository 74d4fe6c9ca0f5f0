/*
 * Builds generic-scheme animations by hand in one zeroed block: header, channel list, one record
 * per channel, then the keys. TestArena hands out the block and owns its memory, so an animation
 * lives only as long as its arena. RegisterBuiltInSchemes puts the two built-in keyframe schemes
 * in place of those registered before.
 */
#pragma once
// Builds small animations for the animation tests inside one 16-aligned arena-like
// buffer, so that records linked by 32-bit offsets sit close together.

#include "platform/src/animation/Animation.h"
#include "platform/src/animation/KeyframeScheme.h"
#include "platform/src/animation/PoseBlend.h"

#include <cstring>
#include <vector>

struct TestKey
{
    float time;
    float q[4];
    float t[3];
};

class TestArena
{
public:
    explicit TestArena(size_t bytes = 1 << 16) : mBytes(bytes + 16, 0)
    {
        // Rounds up to a multiple of 16; this skips at most 15 bytes, which the 16 spare ones in
        // mBytes cover.
        mBase = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(mBytes.data()) + 15) & ~uintptr_t(15));
    }
    // 16-aligned room for bytes.
    void* Take(size_t bytes)
    {
        void* p = mBase + mUsed;
        // Keeps mUsed a multiple of 16: after 20 bytes taken at 0 it becomes 32.
        mUsed = (mUsed + bytes + 15) & ~size_t(15);
        return p;
    }

    // A generic-scheme animation (layout: one rotation and three scalars, fixed keys of
    // 32 bytes with the time last) with one key list per channel.
    tz::anim::Animation* MakeAnimation(const std::vector<uint32_t>& ids, const std::vector<std::vector<TestKey>>& keys,
                                       float duration)
    {
        using namespace tz::anim;
        const uint32_t layout = MakeLayout(1, 3);
        const uint32_t count = uint32_t(ids.size()), stride = 12, keySize = 32;
        // The channel list is two leading words and one per id: 20 bytes for three channels.
        size_t total = sizeof(Animation) + 8 + 4 * count;
        total = (total + 15) & ~size_t(15);
        const size_t recordsAt = total;
        total += stride * count;
        total = (total + 15) & ~size_t(15);
        size_t keysAt = total;
        for (const auto& k : keys)
            total += keySize * k.size();
        auto* base = static_cast<uint8_t*>(Take(total));
        std::memset(base, 0, total);
        auto* a = reinterpret_cast<Animation*>(base);
        a->channels.SetOffset(sizeof(Animation));
        uint32_t* list = reinterpret_cast<uint32_t*>(base + sizeof(Animation));
        list[0] = 0;
        list[1] = count;
        for (uint32_t i = 0; i < count; ++i)
            list[2 + i] = ids[i];
        a->flags = 0;
        a->duration = duration;
        a->codec = 0;
        a->channelCount = count;
        a->size = uint32_t(total);
        a->channelStride = stride;
        a->scheme = kGenericScheme;
        a->records.SetOffset(uint32_t(recordsAt));
        // Must be set before the loop below, which moves keysAt past each key it writes.
        a->data.SetOffset(uint32_t(keysAt));
        for (uint32_t c = 0; c < count; ++c) {
            uint32_t* r = reinterpret_cast<uint32_t*>(base + recordsAt + stride * c);
            // Keys are packed channel after channel, so with two keys in channel 0, channel 1
            // starts 64 bytes further on.
            r[0] = uint32_t(keysAt);
            r[1] = keySize;
            r[2] = layout;
            for (const TestKey& k : keys[c]) {
                uint8_t* v = base + keysAt;
                // TestKey holds the time first but the stored key holds it last, so the fields are
                // copied one by one.
                std::memcpy(v, k.q, 16);
                std::memcpy(v + 16, k.t, 12);
                std::memcpy(v + 28, &k.time, 4);
                keysAt += keySize;
            }
        }
        return a;
    }

private:
    std::vector<uint8_t> mBytes;
    uint8_t* mBase;
    size_t mUsed = 0;
};

inline void RegisterBuiltInSchemes()
{
    tz::anim::ClearKeyframeSchemes();
    tz::anim::RegisterKeyframeScheme(tz::anim::GetRotationTranslationScheme());
    tz::anim::RegisterKeyframeScheme(tz::anim::GetGenericScheme());
}
