#pragma once
// cModelHold: holds an editor model by one reference for the length of a call (nothing for a
// null model), so that a tool's step may run while the model could otherwise go.

#include "editor/model/EditorModel.h"

class cModelHold
{
public:
    explicit cModelHold(cEditorModel* model) : mpModel(model)
    {
        if (mpModel)
            mpModel->AddRef();
    }
    ~cModelHold()
    {
        if (mpModel)
            mpModel->Release();
    }
    cModelHold(const cModelHold&) = delete;
    cModelHold& operator=(const cModelHold&) = delete;

private:
    cEditorModel* mpModel;
};
