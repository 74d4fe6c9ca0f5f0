#pragma once
// Clears a model's mirror-edits flag for a scope and puts it back as it was (nothing without a
// model).

#include "editor/model/EditorModel.h"

#include <cstdint>

class cMirrorEditsOff
{
public:
    explicit cMirrorEditsOff(cEditorModel* model) : mpModel(model), mSaved(model ? model->GetMirrorEdits() : 0)
    {
        if (mpModel)
            mpModel->SetMirrorEdits(0);
    }
    ~cMirrorEditsOff()
    {
        if (mpModel)
            mpModel->SetMirrorEdits(mSaved);
    }
    cMirrorEditsOff(const cMirrorEditsOff&) = delete;
    cMirrorEditsOff& operator=(const cMirrorEditsOff&) = delete;

private:
    cEditorModel* mpModel;
    uint8_t mSaved;
};
