#include "editor/mode/DeformSliderHandle.h"

#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/parts/EditorRigblock.h"

cDeformSliderHandle* cDeformSliderHandle::Make(cEditorDeformHandle* knob)
{
    if (!knob)
        return nullptr;
    auto* slider = new cDeformSliderHandle(knob);
    slider->AddRef();
    return slider;
}

cDeformSliderHandle::cDeformSliderHandle(cEditorDeformHandle* knob) : mpKnob(knob)
{
    mpKnob->AddRef();
}

cDeformSliderHandle::~cDeformSliderHandle()
{
    if (mpTwin)
        mpTwin->Release();
    mpKnob->Release();
}

int32_t cDeformSliderHandle::AddRef()
{
    return ++mRefCount;
}

int32_t cDeformSliderHandle::Release()
{
    const int32_t left = --mRefCount;
    if (left <= 0)
    {
        delete this;
        return 0;
    }
    return left;
}

cEditorRigblock* cDeformSliderHandle::GetPart()
{
    return mpKnob->GetPart();
}

float cDeformSliderHandle::GetValue()
{
    return mpKnob->mWeight;
}

void cDeformSliderHandle::GetStart(float out[3])
{
    mpKnob->GetStart(true, out);
}

void cDeformSliderHandle::GetEnd(float out[3])
{
    mpKnob->GetEnd(true, out);
}

void cDeformSliderHandle::GetDirection(float out[3])
{
    mpKnob->GetDirection(true, out);
}

void cDeformSliderHandle::ApplyValue(float value, bool final)
{
    // The final value also brings the parts hanging on the part up to date.
    if (cEditorRigblock* part = mpKnob->GetPart())
        part->SetWeightByHandle(mpKnob, value, nullptr, final);
}

const char* cDeformSliderHandle::GetName()
{
    return mpKnob->mName.c_str();
}

ISliderHandle* cDeformSliderHandle::GetTwinHandle()
{
    if (!mpTwin && mpKnob->mpPairedHandle && mpKnob->mpPairedHandle != mpKnob)
        mpTwin = Make(mpKnob->mpPairedHandle);
    return mpTwin;
}

void cDeformSliderHandle::SetState(int32_t state)
{
    mpKnob->SetState(state, true);
}
