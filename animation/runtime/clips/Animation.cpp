/*
 * Turns the offsets stored in the block into pointers by adding them to its base, and ties the
 * block's lifetime to the reference count kept in its own header. No accessor tests its index, so
 * callers stay within the header's and channel's counts.
 */
#include "animation/runtime/clips/Animation.h"

#include "Core/AxlKernel/memory/GlobalNew.h"

#include <cstring>

cAnimation::cAnimation(uint8_t* block) : mBlock(block) {}

cAnimation::~cAnimation()
{
    Zo::TaggedFree(mBlock);
}

int32_t cAnimation::AddRef()
{
    return ++Header().refCount;
}

int32_t cAnimation::Release()
{
    const int32_t count = --Header().refCount;
    if (count < 1)
    {
        Header().refCount = 1;
        delete this;
        // The count lived inside the freed block, so nothing may read Header() from here on.
        return 0;
    }
    return count;
}

AnimChannel& cAnimation::Channel(uint32_t index) const
{
    uint32_t offset;
    std::memcpy(&offset, mBlock + Header().channelTable + 4 * index, sizeof(offset));
    return *At<AnimChannel>(offset);
}

AnimComponent* cAnimation::Components(const AnimChannel& channel) const
{
    return At<AnimComponent>(channel.components);
}

uint8_t* cAnimation::Key(const AnimChannel& channel, uint32_t key) const
{
    // The first component's stride is the step for the whole channel: with stride 100, key 2 lies
    // at keys + 200.
    const uint32_t stride = channel.componentCount ? Components(channel)[0].stride : 0;
    return mBlock + channel.keys + uint64_t(stride) * key;
}

const AnimComponent* cAnimation::InfoComponent(const AnimChannel& channel) const
{
    const AnimComponent* components = Components(channel);
    for (uint32_t i = 0; i < channel.componentCount; ++i)
        if (components[i].Type() == kComponentInfo && components[i].id != 0)
            return &components[i];
    return nullptr;
}

AnimEvent* cAnimation::Events() const
{
    return At<AnimEvent>(Header().events);
}

const char* cAnimation::EventString(const AnimEvent& event) const
{
    if (event.StringKind() != kEventStringInBlock)
        return nullptr;
    return At<const char>(event.string);
}
