#pragma once
// Animation-list scripts and resident animations for the manager's and the worlds' tests: list
// entries written as script text and the bytes of built one-second animations.

#include "animation/runtime/tests/support/AnimBuilder.h"
#include "animation/runtime/tests/support/AnimTestDatabase.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <string>

namespace AnimTest {

constexpr uint32_t kAnimType = 0xEE17C6ADu;

inline Zo::ResourceKey AnimKey(uint32_t id)
{
    return {id, kAnimType, 0};
}

// The bytes of a built animation: eleven frames of 0.1 s, so a second long.
inline Bytes AnimationBytes(int channels = 1)
{
    TestAnimation description;
    for (int i = 0; i < channels; ++i)
    {
        TestChannel channel;
        channel.primary = {1, 0, 0, 0};
        channel.components = {RotComponent()};
        description.channels.push_back(channel);
    }
    AnimationPtr animation = BuildTestAnimation(description);
    return Bytes(animation->Block(), animation->Block() + animation->BlockSize());
}

inline std::string ListEntry(uint32_t id, int endMode, const std::string& choices)
{
    return "anim2 " + std::to_string(id) + " e\n  endMode " + std::to_string(endMode) + "\n" + choices + "end\n";
}

inline std::string Choice(const std::string& animations)
{
    return "  choice\n" + animations + "  end\n";
}

inline std::string Animation(uint32_t id, const std::string& options = "")
{
    return "    animation a -instanceId " + std::to_string(id) + " " + options + "\n";
}

} // namespace AnimTest
