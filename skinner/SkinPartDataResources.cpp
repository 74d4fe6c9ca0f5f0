/*
 * Turns a resource key into an editor model or part data, leaving the reading of models to the
 * services object installed beforehand. Plain part data comes from the cache or is filled from the
 * model's properties and then cached; variants 1 and 2 first obtain the plain data through a
 * recursive call. References taken from the manager sit in a ResourceHold, so early returns give
 * them back.
 */
#include "skinner/SkinPartDataResources.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "skinner/SkinPartData.h"

namespace Skinner {

namespace {

// Null until set; no reference is taken, so the object must outlive its use here.
ISkinModelServices* sServices = nullptr;

constexpr uint32_t kVariantShift = 24, kVariantMask = 0x1Fu << kVariantShift;

// Holds one reference and gives it back on leaving.
struct ResourceHold
{
    IResourceObject* mObject = nullptr;
    ~ResourceHold()
    {
        if (mObject)
            mObject->Release();
    }
};

} // namespace

bool IsPartDataModelType(uint32_t type)
{
    switch (type)
    {
    case 0x9EA3031Au: // "creature"
    case 0xCCC35C46u: // "CivCreature"
    case 0x372E2C04u: // "TribeCreature"
    case 0x4178B8E8u: // "AdventurerCreature"
    case 0x65672ADEu: // "SpaceCreature"
    case 0xDFAD9F51u: // "Cell"
    case 0x06D5C48Cu:
    case 0x37148141u:
    case 0xB8669EC9u:
    case 0xBCD73E89u:
        return true;
    default:
        return false;
    }
}

void SetSkinModelServices(ISkinModelServices* services)
{
    sServices = services;
}

ISkinModelServices* GetSkinModelServices()
{
    return sServices;
}

bool LoadEditorModel(const Zo::ResourceKey& key, ISkinEditorModel** outModel, void* outSummary)
{
    ResourceManager* manager = GetResourceManager();
    if (!manager || !sServices || !outModel)
        return false;
    ResourceHold resource;
    if (!manager->GetResource(key, &resource.mObject) || !resource.mObject)
        return false;
    ISkinEditorModel* model = sServices->LoadEditorModel(resource.mObject);
    if (!model)
        return false;
    const uint32_t kind = model->GetModelKind();
    // A flora model is also accepted under a creature key; any other mismatch releases the model
    // and leaves *outModel untouched.
    if (kind == key.mType || (kind == kModelKindFlora && key.mType == kModelKindCreature))
    {
        *outModel = model;
        if (outSummary)
            sServices->SummarizeModelResource(resource.mObject, outSummary);
        return true;
    }
    model->Release();
    return false;
}

// On success the caller owns one reference to *out; on failure *out is not written.
bool CreatePartData(const Zo::ResourceKey& key, cSkinPartData** out, bool useCached)
{
    if (!out)
        return false;
    // Group 0x02000005 gives variant 2 and a base group of 0x00000005, so the recursion goes one
    // level deep.
    const uint32_t variant = (key.mGroup & kVariantMask) >> kVariantShift;
    const Zo::ResourceKey resultKey{key.mInstance, kSkinPartDataType, key.mGroup};
    cSkinPartData* result = nullptr;
    if (variant == 1 || variant == 2)
    {
        const Zo::ResourceKey baseKey{key.mInstance, key.mType, key.mGroup & ~kVariantMask};
        cSkinPartData* base = nullptr;
        if (!CreatePartData(baseKey, &base, useCached))
            return false;
        if (variant == 2 || !sServices)
            result = base;
        else
        {
            // The baked form is a copy: the base stays as the cache holds it.
            result = new cSkinPartData(*base);
            // The copy starts at count 0, so this is the caller's reference; the one on the base
            // is no longer needed. Baked copies are not cached here, so each call bakes again.
            result->AddRef();
            base->Release();
            sServices->BakePartData(*result);
        }
    }
    else
    {
        ResourceManager* manager = GetResourceManager();
        if (!manager)
            return false;
        // Turning this off skips only the lookup; the new data is still cached below.
        if (useCached)
        {
            ResourceHold cached;
            if (manager->FindCachedResource(resultKey, &cached.mObject) && cached.mObject)
            {
                auto* data = dynamic_cast<cSkinPartData*>(cached.mObject);
                if (!data)
                    return false;
                // The hold drops its own reference on return, so the caller needs another.
                data->AddRef();
                *out = data;
                return true;
            }
        }
        if (!sServices)
            return false;
        ResourceHold model;
        if (!manager->GetResource(key, &model.mObject) || !model.mObject)
            return false;
        const cPropertyList* properties = sServices->GetModelProperties(model.mObject);
        if (!properties || !IsPartDataModelType(sServices->GetModelType(properties)))
            return false;
        auto* data = new cSkinPartData();
        data->AddRef();
        if (!sServices->FillPartDataFromProperties(*data, properties))
        {
            // Drops the only reference, which deletes the partly filled data.
            data->Release();
            return false;
        }
        // Set before caching, so the cached object already carries the key used for the lookup
        // above.
        data->SetResourceKey(resultKey);
        manager->CacheResource(data, true);
        result = data;
    }
    result->SetResourceKey(resultKey);
    *out = result;
    return true;
}

} // namespace Skinner
