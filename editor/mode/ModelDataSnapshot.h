#pragma once
// The undo history's snapshot of a model: an in-memory model data record (header and one block
// record per part) that the model was written into and that a new model is read back from.

#include "editor/mode/AppModeEditorBase.h"
#include "editor/model/ModelDataConversion.h"

class cEditorModel;
class cEditorModelData;

class cModelDataSnapshot final : public cEditorModelSnapshot
{
public:
    // The model written into a new record; null when the model cannot be written (its parts are
    // not all set up), with the step that stopped it in stop when given.
    static cModelDataSnapshot* Write(cEditorModel& model, eModelSaveStop* stop = nullptr);
    // A new model (one reference for the caller) read from the record, its parts set up from
    // their block lists without world instances; null when the record does not load.
    cEditorModel* Read() const;
    // The record the model was written into.
    const cEditorModelData& GetData() const { return *mpData; }

    ~cModelDataSnapshot() override;

private:
    explicit cModelDataSnapshot(cEditorModelData* data);
    cEditorModelData* mpData;
};
