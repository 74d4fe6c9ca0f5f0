/*
 * Presents one deform knob as a slider without keeping a copy of its value: reads go straight to
 * the knob, and new weights go through the knob's part. During a drag ApplyValue runs for each
 * step and once more with the final flag. Commit then stores whatever weight the knob holds, so it
 * belongs after the last ApplyValue.
 */
#include "editor/mode/DeformSliderHandle.h"

#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/parts/EditorRigblock.h"

#include "app/kernel/AppLog.h"

cDeformSliderHandle* cDeformSliderHandle::Make(cEditorDeformHandle* knob)
{
    if (!knob)
        return nullptr;
    auto* slider = new cDeformSliderHandle(knob);
    // The count starts at zero, so this makes the one reference that is handed to the caller.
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
    cEditorRigblock* part = mpKnob->GetPart();
    if (!part)
        return;
    // Read before the part changes the knob, so that only the step that arrives at an end is
    // logged: 0.9 to 1.0 logs, a further step from 1.0 to 1.0 does not.
    const float before = mpKnob->mWeight;
    part->SetWeightByHandle(mpKnob, value, nullptr, final);
    // A drag that pins the knob at an end of its range says so once.
    if (!final && before != mpKnob->mWeight && (mpKnob->mWeight == 0.0f || mpKnob->mWeight == 1.0f))
        AppLog("editor: handle %d (channel %08x) of part %08x dragged to the end of its range, weight %.3f",
               part->IndexOfDeformHandle(mpKnob), mpKnob->mSpec.mChannelId, part->mBlockInstanceId, mpKnob->mWeight);
    if (final)
        AppLog("editor: handle %d (channel %08x) of part %08x let go at weight %.3f", part->IndexOfDeformHandle(mpKnob),
               mpKnob->mSpec.mChannelId, part->mBlockInstanceId, mpKnob->mWeight);
}

void cDeformSliderHandle::Commit()
{
    if (cEditorRigblock* part = mpKnob->GetPart())
        part->mWobbleBase = mpKnob->mWeight;
}

const char* cDeformSliderHandle::GetName()
{
    return mpKnob->mName.c_str();
}

ISliderHandle* cDeformSliderHandle::GetTwinHandle()
{
    // A knob paired with itself has no twin. The result is borrowed: this slider keeps the only
    // reference made here, so a caller that outlives it must take its own.
    if (!mpTwin && mpKnob->mpPairedHandle && mpKnob->mpPairedHandle != mpKnob)
        mpTwin = Make(mpKnob->mpPairedHandle);
    return mpTwin;
}

void cDeformSliderHandle::SetState(int32_t state)
{
    mpKnob->SetState(state, true);
}
