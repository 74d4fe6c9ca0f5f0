// Fuzz target: bytes read as a binary model file and loaded into an editor model. A record that
// loads gives one part per block, and the model saves back to a record of as many blocks.
#include "ModelFilesFuzzSupport.h"

#include "editor/model/EditorModel.h"
#include "editor/model/ModelDataConversion.h"
#include "editor/model/files/BinaryModelFile.h"
#include "editor/model/files/EditorModelData.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    FuzzStream in(data, size);
    FuzzHeld<cEditorModelData> record;
    if (!ReadBinaryModel(in.mStream, record.mObject))
        return 0;
    auto* model = new cEditorModel;
    model->AddRef();
    if (LoadModelFromData(model, record.mObject))
    {
        if (model->GetRigblockCount() != static_cast<int32_t>(record->mBlocks.size()))
            std::abort();
        model->mbRigblocksReady = 1;
        FuzzHeld<cEditorModelData> saved;
        if (!SaveModelToData(model, saved.mObject) || saved->mBlocks.size() != record->mBlocks.size())
            std::abort();
    }
    model->Release();
    return 0;
}
