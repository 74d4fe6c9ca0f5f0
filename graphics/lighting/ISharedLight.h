#pragma once
// The App's shared light as the editor's swatches reach it: prepared for a swatch's own world,
// it follows the swatch camera each frame. Counted. Header-only; the lighting code implements
// it and the App hands it out (GetSharedLight).

#include <cstdint>

class ISharedLight
{
public:
    // The kind the swatches give it.
    static constexpr uint32_t kSwatchKind = 0x5E5252Au;

    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // The two preparation operations, the mode, the set-up with a model manager entry, the model
    // manager it lights, its kind and whether it is on.
    virtual void PrepareA() = 0;
    virtual void PrepareB() = 0;
    virtual void SetMode(uint32_t mode) = 0;
    virtual void Setup(void* entry) = 0;
    virtual void SetModelManager(void* modelManager, int32_t flag) = 0;
    virtual void SetKind(uint32_t kind) = 0;
    virtual uint32_t GetKind() = 0;
    virtual void Enable(bool on) = 0;
    // The point lit with its up vector, the light's position, the up vector, then the update.
    virtual void SetTarget(const float target[3], const float up[3]) = 0;
    virtual void SetPosition(const float position[3]) = 0;
    virtual void SetUp(const float up[3]) = 0;
    virtual void Update() = 0;
    virtual void Shutdown() = 0;

protected:
    ~ISharedLight() = default;
};
