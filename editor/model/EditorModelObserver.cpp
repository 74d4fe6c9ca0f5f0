/*
 * Holds a counted reference on each listed model and banks frame time between ticks. Models leave
 * the list before their references are dropped, since a release may delete the model.
 */
#include "editor/model/EditorModelObserver.h"

#include "editor/model/EditorModel.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <algorithm>

cEditorModelObserver::~cEditorModelObserver()
{
    tEditorVector<cEditorModel*> models;
    // The list is emptied first, so code run by a model's release finds no entries here.
    models.swap(mModels);
    for (cEditorModel* model : models)
        model->Release();
}

int32_t cEditorModelObserver::Release()
{
    // The count left is kept in a local because the member is gone after the delete.
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    return left;
}

void cEditorModelObserver::AddModel(cEditorModel* model)
{
    if (!model || std::find(mModels.begin(), mModels.end(), model) != mModels.end())
        return;
    model->AddRef();
    mModels.push_back(model);
}

void cEditorModelObserver::RemoveModel(cEditorModel* model)
{
    tEditorVector<cEditorModel*> removed;
    auto kept = std::stable_partition(mModels.begin(), mModels.end(), [model](cEditorModel* m) { return m != model; });
    removed.assign(kept, mModels.end());
    mModels.erase(kept, mModels.end());
    for (cEditorModel* entry : removed)
        entry->Release();
}

void cEditorModelObserver::Reset()
{
    mTickCount = 0;
    mTimeBank = 0;
}

void cEditorModelObserver::Tick(uint32_t milliseconds)
{
    float elapsed = static_cast<float>(milliseconds) * 0.001f;
    // A 500 ms tick banks 0.2 s; from an empty bank, twelve fixed steps take 0.192 and about 0.008
    // carries over.
    if (elapsed > kMaximumTick)
        elapsed = kMaximumTick;
    mTimeBank += elapsed;
    if (mbFixedStep)
        while (mTimeBank >= kStep)
            mTimeBank -= kStep;
    (void)mSpareWord;
    (void)mSpareTime;
}
