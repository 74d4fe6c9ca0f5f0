#pragma once
// The look-ups the editor, the bake queue and the creature animation code use: an editor model
// record loaded from a model resource with a check of its kind, and the part data made (and
// cached) for a model key, with the derived variants selected by bits 24-28 of the key's group.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class IResourceObject;
class cPropertyList;

namespace Skinner {

class cSkinPartData;

// Model kinds: FNV-1 hashes of three-letter codes.
inline constexpr uint32_t kModelKindCreature = 0x2B978C46u; // "crt"
inline constexpr uint32_t kModelKindFlora = 0x438F6347u;    // "flr"

// The model types part data can be made for.
bool IsPartDataModelType(uint32_t modelType);

// The editor model record (the editor model's own, reference counted).
class ISkinEditorModel
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // The kind of the record's model type.
    virtual uint32_t GetModelKind() const = 0;

protected:
    ~ISkinEditorModel() = default;
};

// What the look-ups need of the editor model, the creature parts and the bake pipeline.
class ISkinModelServices
{
public:
    // A new editor model record (one reference) loaded from the resource; null on failure.
    virtual ISkinEditorModel* LoadEditorModel(IResourceObject* resource) = 0;
    // The parts' summary record of the model resource, written to summary.
    virtual void SummarizeModelResource(IResourceObject* resource, void* summary) = 0;
    // The property interface of a model resource (no reference handed out); null for none.
    virtual cPropertyList* GetModelProperties(IResourceObject* resource) = 0;
    // The model type the properties name.
    virtual uint32_t GetModelType(const cPropertyList* properties) = 0;
    // Fills part data from the model's properties; false on failure.
    virtual bool FillPartDataFromProperties(cSkinPartData& data, const cPropertyList* properties) = 0;
    // The bake pipeline's transformation of part data into its baked form, in place.
    virtual void BakePartData(cSkinPartData& data) = 0;

protected:
    ~ISkinModelServices() = default;
};

// The services the look-ups use (not owned; null until the editor model provides them).
void SetSkinModelServices(ISkinModelServices* services);
ISkinModelServices* GetSkinModelServices();

// Loads the editor model of the key's resource. Accepted when its kind equals the key's type,
// or is "flr" for a "crt" key; then the model (one reference) goes to outModel and, when asked
// for, the summary is written. False without a resource manager, a resource or the services.
bool LoadEditorModel(const Zo::ResourceKey& key, ISkinEditorModel** outModel, void* outSummary);

// The part data of a model key (type ignored; the result carries the part data type). With
// useCached a held part data resource is returned. One reference goes to out. False when the
// model cannot give part data (unlisted type, failed fill, no resource).
bool CreatePartData(const Zo::ResourceKey& key, cSkinPartData** out, bool useCached);

} // namespace Skinner
