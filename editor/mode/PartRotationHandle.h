#pragma once
// A part's rotation handle as the rotate tool drags it: an axis handle is a ring (its start
// point, axis and axis id in the part's frame), a direction handle the ball. Its position is
// where its model stands (the part's position while it has none). Counted; it holds one
// reference on the handle.

#include "editor/tools/IRotationHandle.h"

class cEditorPartHandle;

class cPartRotationHandle final : public IRotationHandle
{
public:
    // A new one (one reference for the caller) over an axis or a direction handle; null for
    // any other handle.
    static cPartRotationHandle* Make(cEditorPartHandle* handle);

    int32_t AddRef() override;
    int32_t Release() override;
    cEditorRigblock* GetPart() override;
    bool IsRing() override;
    void GetRingStart(float out[3]) override;
    void GetRingAxis(float out[3]) override;
    uint32_t GetRingId() override;
    void GetPosition(float out[3]) override;
    void SetState(int32_t state) override;

    cEditorPartHandle* GetHandle() const { return mpHandle; }

private:
    explicit cPartRotationHandle(cEditorPartHandle* handle);
    ~cPartRotationHandle();

    int32_t mRefCount = 0;
    cEditorPartHandle* mpHandle = nullptr; // counted
};
