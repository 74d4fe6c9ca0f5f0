/*
 * Carries a model into an in-memory record and back: Write fills a fresh record and wraps it, Read
 * builds a separate model from it on each call.
 */
#include "editor/mode/ModelDataSnapshot.h"

#include "editor/model/EditorModel.h"
#include "editor/model/ModelDataConversion.h"
#include "editor/model/files/EditorModelData.h"

cModelDataSnapshot::cModelDataSnapshot(cEditorModelData* data) : mpData(data)
{
    mpData->AddRef();
}

cModelDataSnapshot::~cModelDataSnapshot()
{
    mpData->Release();
}

cModelDataSnapshot* cModelDataSnapshot::Write(cEditorModel& model, eModelSaveStop* stop)
{
    auto* data = new cEditorModelData;
    data->AddRef();
    cModelDataSnapshot* snapshot = SaveModelToData(&model, data, stop) ? new cModelDataSnapshot(data) : nullptr;
    // On success the snapshot holds its own reference by now, so this gives up just the local one.
    data->Release();
    return snapshot;
}

cEditorModel* cModelDataSnapshot::Read() const
{
    auto* model = new cEditorModel;
    model->AddRef();
    if (!LoadModelFromData(model, mpData))
    {
        model->Release();
        return nullptr;
    }
    model->SetupRigblocks(nullptr, nullptr, true, false);
    return model;
}
