/*
 * Resolves a key to a stored record, builds a new editor model from it and validates the record
 * itself, not the model made from it. The outputs are reset first, so each failure leaves model
 * null.
 */
#include "editor/model/LoadEditorModel.h"

#include "editor/model/EditorModel.h"
#include "editor/model/ModelDataConversion.h"
#include "editor/model/files/EditorModelData.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"

bool LoadEditorModel(const Zo::ResourceKey& key, cEditorModel*& model, ValidationResult& record)
{
    model = nullptr;
    record = {};
    ResourceManager* manager = GetResourceManager();
    if (!manager)
        return false;
    IResourceObject* object = nullptr;
    if (!manager->GetResource(key, &object) || !object)
        return false;
    bool loaded = false;
    if (const cEditorModelData* data = cEditorModelData::From(object))
    {
        auto* made = new cEditorModel;
        // This reference passes to the caller on success and is released here when the load fails.
        made->AddRef();
        if (LoadModelFromData(made, object))
        {
            InitValidationConfig();
            ComputeModelValidation(record, *data, GetValidationConfig().mAllTests);
            model = made;
            loaded = true;
        }
        else
            made->Release();
    }
    // The resource is needed until validation has read its data, so it is released last, on
    // success and failure alike.
    object->Release();
    return loaded;
}
