#pragma once
// A part's deform knob as the slider tool drags it: the knob's segment in the world, its weight
// as the slider value, the weight applied to the part (and its twin while the model mirrors
// edits), its name and display state, and the knob of the twin part as a slider of its own.
// Counted; it holds one reference on the knob.

#include "editor/tools/ISliderHandle.h"

class cEditorDeformHandle;

class cDeformSliderHandle final : public ISliderHandle
{
public:
    // A new slider (one reference for the caller) over the knob; null for a null knob.
    static cDeformSliderHandle* Make(cEditorDeformHandle* knob);

    int32_t AddRef() override;
    int32_t Release() override;
    cEditorRigblock* GetPart() override;
    float GetValue() override;
    void GetStart(float out[3]) override;
    void GetEnd(float out[3]) override;
    void GetDirection(float out[3]) override;
    void ApplyValue(float value, bool final) override;
    // The weight the drag let go at becomes the part's base weight of the knob, which the part
    // goes back to when the pointer leaves the knob.
    void Commit() override;
    const char* GetName() override;
    ISliderHandle* GetTwinHandle() override;
    void SetState(int32_t state) override;

    cEditorDeformHandle* GetKnob() const { return mpKnob; }

private:
    explicit cDeformSliderHandle(cEditorDeformHandle* knob);
    ~cDeformSliderHandle();

    int32_t mRefCount = 0;
    cEditorDeformHandle* mpKnob = nullptr;    // counted
    cDeformSliderHandle* mpTwin = nullptr;    // counted, made when first asked
};
