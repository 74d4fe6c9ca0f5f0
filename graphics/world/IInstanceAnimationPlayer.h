#pragma once
// A model instance's animation player as the editor UI animator drives it: shows one animation
// at a time (seconds). Reference counted; main thread only.

#include <cstdint>

struct EditorInstance;

class IInstanceAnimationPlayer
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void ShowAtTime(EditorInstance* instance, uint32_t animationId, float time, int32_t option) = 0;

protected:
    ~IInstanceAnimationPlayer() = default;
};
