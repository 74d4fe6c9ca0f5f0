#pragma once
// cEditorModelData: the model data record of a saved model, its 128-byte header and one
// 480-byte block record per part. The resource of the six model kind types (stored as XML)
// and of the binary model type. Casts to itself by ModelResourceId::kModelData.

#include "editor/model/files/ModelDataRecords.h"
#include "editor/model/files/ModelFileResource.h"

class cEditorModelData : public cModelFileResource
{
public:
    void* Cast(uint32_t id) override;
    // The resource's model data record; null when it has none.
    static cEditorModelData* From(IResourceObject* resource);

    ModelHeaderRecord mHeader;
    tEditorVector<ModelBlockRecord> mBlocks;

protected:
    ~cEditorModelData() override = default;
};
