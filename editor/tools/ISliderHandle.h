#pragma once
// A part's slider handle as the slider tool drags it: its segment (start, end and direction in
// the world), the value between 0 and 1 it stands for, the value applied to its part, and its
// display state. The part handles stand behind it. Counted.

#include <cstdint>

class cEditorRigblock;

class ISliderHandle
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual cEditorRigblock* GetPart() = 0;
    virtual float GetValue() = 0;
    virtual void GetStart(float out[3]) = 0;
    virtual void GetEnd(float out[3]) = 0;
    virtual void GetDirection(float out[3]) = 0;
    // Applies the value to the part (its final form on release).
    virtual void ApplyValue(float value, bool final) = 0;
    // Keeps the value and sets the part's handle-derived value from it.
    virtual void Commit() = 0;
    // The name the manipulation sound is told (empty: no sound).
    virtual const char* GetName() = 0;
    // The handle on the part's twin, or null.
    virtual ISliderHandle* GetTwinHandle() = 0;
    virtual void SetState(int32_t state) = 0;

protected:
    ~ISliderHandle() = default;
};
