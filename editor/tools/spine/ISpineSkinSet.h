#pragma once
// The creature's live baked skin as the spine tools reach it: its pending state, a ray cast
// against it (the hit and the part at the hit), the part whose skin holds a point, and the
// skin-part effects that highlight a part on the skin. The vertex bake's texture set stands
// behind it.

#include <cstdint>

class cEditorRigblock;

class ISpineSkinEffect
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void SetProperty(uint32_t propertyId) = 0;
    virtual void Mark() = 0;
    virtual void SetOn(bool on) = 0;
    virtual void End() = 0;

protected:
    ~ISpineSkinEffect() = default;
};

class ISpineSkinSet
{
public:
    virtual void ResetPending() = 0;
    // The first hit from the origin along the (unit) direction and the part there.
    virtual bool RayCast(const float origin[3], const float direction[3], float hit[3], cEditorRigblock*& part) = 0;
    // A new effect for the part (one reference for the caller), or null.
    virtual ISpineSkinEffect* CreateSkinPartEffect(cEditorRigblock* part, uint32_t number) = 0;

protected:
    ~ISpineSkinSet() = default;
};
