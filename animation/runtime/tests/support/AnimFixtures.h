/*
 * Builds paths under the QM_ANIM_FIXTURES directory, reads the files there as raw bytes or as
 * animations held by owning pointers, and gathers trace messages through the trace hook.
 */
#pragma once
// The animation test files (written at build time from tests/data/AnimFixtures.json) and a
// capture of the animation trace.

#include "animation/runtime/clips/AnimReader.h"
#include "animation/runtime/clips/AnimTrace.h"
#include "animation/runtime/clips/Animation.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

inline std::string AnimFixturePath(const std::string& name)
{
    return std::string(QM_ANIM_FIXTURES) + "/" + name;
}

inline std::vector<uint8_t> AnimFixtureBytes(const std::string& name)
{
    // Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty vector,
    // not an error.
    std::ifstream file(AnimFixturePath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Releases its animation's reference.
struct AnimationDeleter
{
    void operator()(cAnimation* animation) const { animation->Release(); }
};
using AnimationPtr = std::unique_ptr<cAnimation, AnimationDeleter>;

inline AnimationPtr LoadFixture(const std::string& name, uint32_t instanceId = 0x1234)
{
    cAnimation* animation = LoadAnimationFile(AnimFixturePath(name).c_str(), instanceId);
    // The reference taken here is the one AnimationDeleter gives back. A failed load stays null,
    // and unique_ptr never runs its deleter on null.
    if (animation)
        animation->AddRef();
    return AnimationPtr(animation);
}

// Collects the trace's messages while it lives.
class AnimTraceCapture
{
public:
    AnimTraceCapture() { SetAnimTraceHook(&Collect, this); }
    // Clears the hook instead of restoring an earlier one, so captures must not overlap: the end
    // of an inner one would also silence the outer.
    ~AnimTraceCapture() { SetAnimTraceHook(nullptr, nullptr); }
    std::vector<std::string> messages;

private:
    static void Collect(const std::string& message, void* context)
    {
        static_cast<AnimTraceCapture*>(context)->messages.push_back(message);
    }
};
