/*
 * Holds slot paints in a counted cPaintScheme, takes them from one model and writes them to
 * another. The scheme exists from construction to destruction, so the methods use it without a
 * null check. Taking paint swaps in a newly filled scheme rather than changing the old one, so
 * slot references do not survive it.
 */
#include "editor/mode/PaintTemplate.h"

#include "editor/model/EditorModel.h"
#include "editor/model/files/ModelKinds.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"

cPaintTemplate::cPaintTemplate(uint32_t modelType) : mModelType(modelType), mpScheme(new cPaintScheme)
{
    mpScheme->AddRef();
    mpScheme->SetKind(GetModelKindForModelType(modelType));
}

cPaintTemplate::~cPaintTemplate()
{
    Attach(nullptr);
    mpScheme->Release();
}

uint32_t cPaintTemplate::IdOfName(const char16_t* name)
{
    return Zo::StdC::FNV1HashString16(name ? name : u"");
}

bool cPaintTemplate::TakeFrom(const cEditorModel* source)
{
    if (!source)
        return false;
    // The scheme keeps what it held when the source's slots cannot be taken.
    cPaintScheme* taken = new cPaintScheme;
    taken->AddRef();
    taken->SetKind(mpScheme->GetKind());
    // A capture between region kinds also succeeds but leaves the slots empty, so the captured
    // kind is checked as well.
    if (!taken->CaptureFromModel(source) || !cPaintScheme::IsSlotKind(taken->GetCapturedKind()))
    {
        taken->Release();
        return false;
    }
    mpScheme->Release();
    mpScheme = taken;
    mId = IdOfName(source->GetName());
    return true;
}

bool cPaintTemplate::ApplyToModel(cEditorModel* model, int32_t slot) const
{
    if (!model || slot < kAllSlots || slot >= kSlotCount)
        return false;
    const int32_t first = slot == kAllSlots ? 0 : slot;
    const int32_t end = slot == kAllSlots ? kSlotCount : slot + 1;
    for (int32_t i = first; i < end; ++i)
    {
        const cPaintScheme::ModelSlot& from = mpScheme->GetSlot(i);
        // Each chosen slot is written even with paint id 0 or the default colour, which
        // cPaintScheme::ApplyToModel would hold back.
        model->SetSkinColor(i, from.mColour[0], from.mColour[1], from.mColour[2]);
        model->SetSkinEffect(i, from.mPaintId);
        model->SetSkinEffectSeed(i, from.mWord);
    }
    return true;
}

bool cPaintTemplate::SetColour(int32_t slot, const float colour[3])
{
    if (slot < 0 || slot >= kSlotCount || !colour)
        return false;
    cPaintScheme::ModelSlot& to = mpScheme->GetSlot(slot);
    for (int i = 0; i < 3; ++i)
        to.mColour[i] = colour[i];
    return true;
}

void cPaintTemplate::Attach(cEditorModel* model)
{
    // The new reference is taken first, so attaching the model already held cannot drop its last
    // reference.
    if (model)
        model->AddRef();
    if (mpModel)
        mpModel->Release();
    mpModel = model;
}
