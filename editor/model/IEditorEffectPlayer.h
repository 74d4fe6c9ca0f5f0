#pragma once
// The editor's effect player as its neighbours reach it: plays a visual effect by id.

#include <cstdint>

// A playing effect; the caller holds one reference.
class IEditorEffect
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

protected:
    ~IEditorEffect() = default;
};

class IEditorEffectPlayer
{
public:
    // The effect with one reference for the caller, or null when none could be played.
    virtual IEditorEffect* PlayEffect(uint32_t effectId, int32_t mode) = 0;

protected:
    ~IEditorEffectPlayer() = default;
};
