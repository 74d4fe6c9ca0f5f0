#pragma once
// A part's rotation handle as the rotate tool drags it: a ring (its start point, axis and ring id
// in the part's frame) or the ball, its owning part, its position and its display state. The
// part handles stand behind it. Counted.

#include <cstdint>

class cEditorRigblock;

class IRotationHandle
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual cEditorRigblock* GetPart() = 0;
    // True for a ring, false for the ball.
    virtual bool IsRing() = 0;
    virtual void GetRingStart(float out[3]) = 0;
    virtual void GetRingAxis(float out[3]) = 0;
    virtual uint32_t GetRingId() = 0;
    virtual void GetPosition(float out[3]) = 0;
    virtual void SetState(int32_t state) = 0;

protected:
    ~IRotationHandle() = default;
};
