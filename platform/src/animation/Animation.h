#pragma once
// The animation record (object type 0x70001) as the interpolator reads it: twelve 32-bit
// words, a stored form whose internal links are offsets from the animation, whose codec
// and keyframe scheme are held by their ids, and whose channel records and keyframes
// follow in the same block of size bytes.
//
// Words: 0 channel-id list {object id, count, ids...}; 1 flags (bit 0: keys of variable
// size with 12-byte headers); 2 duration; 3 codec id; 4 keyframe data; 5 further data;
// 6 channel count; 7 size of the whole block; 8 reserved; 9 channel-record stride;
// 10 keyframe scheme id; 11 channel-record array. A channel record holds the offset of
// the channel's first keyframe values, the key stride (or the offset of the key header
// behind the values plus 12), the layout code, and scheme 1's offset/scale pairs.

#include "Core/AxlKernel/memory/tRelativePointer.h"

#include <cstddef>
#include <cstdint>

namespace tz::core {
struct ArenaContext;
}

namespace tz::anim {

struct KeyframeScheme;
struct ValueCodec;

inline constexpr uint32_t kAnimationTypeId = 0x70001;
inline constexpr uint32_t kAnimationDataTypeId = 0x70002;
inline constexpr uint32_t kAnimationVariableKeys = 1;

struct Animation
{
    Zo::tRelativePointer<uint32_t> channels; // word 0
    uint32_t flags;                          // 1
    float duration;                          // 2
    uint32_t codec;                          // 3
    Zo::tRelativePointer<uint8_t> data;      // 4
    Zo::tRelativePointer<uint8_t> extra;     // 5
    uint32_t channelCount;                   // 6
    uint32_t size;                           // 7
    uint32_t reserved;                       // 8
    uint32_t channelStride;                  // 9
    uint32_t scheme;                         // 10
    Zo::tRelativePointer<uint32_t> records;  // 11

    // The channel-id list (count in *count), or null.
    const uint32_t* ChannelIds(uint32_t* count) const;
    // The record of channel i: the record array plus i times the stride (null when out of range).
    const uint32_t* GetChannelRecord(uint32_t i) const;
    // Where channel i's keys end: the first start of a later channel beyond its own (the
    // channels' keys follow one another in channel order), else the end of the block.
    uint64_t ChannelEnd(uint32_t i) const;
    const ValueCodec* Codec() const;
    KeyframeScheme* Scheme() const;
    // True when bytes at block form a sound animation record: every link inside the block,
    // codec and scheme known, and each channel's keys well-formed: channels in key order,
    // a key stride that holds the key's time (and header), and a whole first key inside
    // the channel.
    static bool Validate(const void* block, size_t bytes);

    // Relocation of types 0x70001 and 0x70002: the links are already offsets and the
    // codec and scheme are ids, so images are written as they stand and checked on load.
    static tz::core::ArenaContext* Unfix(void* object, tz::core::ArenaContext* context);
    static void Refix(void* object, uint32_t baseOffset, tz::core::ArenaContext* context);
    static int Fixup(void* object, tz::core::ArenaContext* context);
    static int FixupData(void* object, tz::core::ArenaContext* context);
};
static_assert(sizeof(Animation) == 48 && offsetof(Animation, scheme) == 40);

// The list-link record that an animation type's Fixup hands over: {list, count, row}.
// Checks that the record's list (count then entries from its third word) lies inside
// bytes of holder and resolves the list's first word, an arena object id, through the
// context's arena into *object. 0 when the list is null or out of bounds.
int FixupLinkedList(const void* holder, size_t bytes, uint32_t listOffset, tz::core::ArenaContext* context,
                    void** object);

} // namespace tz::anim
