#pragma once
// cAnimation: one loaded animation, a single version-27 block (AnimFormat.h) used in place and
// shared by reference count (the header's refCount). The block's offsets were checked when it
// was made (AnimLayoutCheck.h); the accessors return base + offset.

#include "animation/runtime/clips/AnimFormat.h"

#include <cstdint>

class cAnimation
{
public:
    // Takes the block (allocated with Zo::TaggedAlloc); it must have passed the layout check.
    explicit cAnimation(uint8_t* block);
    ~cAnimation();
    cAnimation(const cAnimation&) = delete;
    cAnimation& operator=(const cAnimation&) = delete;

    // Returns the new count.
    int32_t AddRef();
    // At 0 (or below 1 already) the count goes back to 1 and the animation is freed.
    int32_t Release();

    AnimHeader& Header() { return *reinterpret_cast<AnimHeader*>(mBlock); }
    const AnimHeader& Header() const { return *reinterpret_cast<const AnimHeader*>(mBlock); }
    uint8_t* Block() { return mBlock; }
    const uint8_t* Block() const { return mBlock; }
    uint32_t BlockSize() const { return uint32_t(Header().blockSize); }
    bool IsLooping() const { return (Header().flags & kAnimFlagLooping) != 0; }

    uint32_t ChannelCount() const { return Header().channelCount; }
    AnimChannel& Channel(uint32_t index) const;
    // The block a channel belongs to (its back pointer).
    const uint8_t* ChannelAnimation(const AnimChannel& channel) const { return mBlock + channel.animation; }
    AnimComponent* Components(const AnimChannel& channel) const;
    uint8_t* Key(const AnimChannel& channel, uint32_t key) const;
    // The channel's INFO component: the first of type 0 with a non-zero id; null when none.
    const AnimComponent* InfoComponent(const AnimChannel& channel) const;
    AnimEvent* Events() const;
    // The text of an event: only string kind 1 has one (kind 2 names memory outside the block,
    // which is never read); null otherwise.
    const char* EventString(const AnimEvent& event) const;

private:
    template <class T> T* At(uint32_t offset) const { return reinterpret_cast<T*>(mBlock + offset); }

    uint8_t* mBlock;
};

// A component's value in a key.
template <class T> T& ComponentValue(uint8_t* key, const AnimComponent& component)
{
    return *reinterpret_cast<T*>(key + component.valueOffset);
}
