#pragma once
// Saving built models: a compiled model goes out with its KD-tree resource and the textures
// of its geometries (each once, through the texture manager), the model last. The target is
// the database to write to (null: the resource manager's choice for each key).

#include <cstdint>

class cGameModel;
class cJob;
class IDatabase;
class IResourceObject;
class cPropertyList;
namespace Zo {
struct ResourceKey;
}

// A job (one reference in out, submitted) that saves the model's KD-tree resource, then
// each texture, then the model, asynchronously, one step per run, stopping at the first
// failure; its attachment answers the type ids 0xAE9CB0FA and 0xEE3F516E with itself.
// False without a model, a job manager or a job.
bool RequestModelSave(cGameModel* model, IDatabase* target, cJob*& out);
// The KD-tree resource, the textures and the model, asynchronously or at once; true when
// every save succeeded.
bool SaveModelResources(cGameModel* model, IDatabase* target, bool asynchronous);
// SaveModelResources for a compiled model, else the resource alone.
bool SaveResource(IResourceObject* resource, IDatabase* target, bool asynchronous);
// A property list (a model description) under key, as a property-list resource.
bool SavePropertyList(cPropertyList* list, const Zo::ResourceKey& key, IDatabase* target, bool asynchronous);
// With a description under (instance, group): the models of its level keys and the
// description; otherwise the compiled model (instance, 0x00E6BCE5, group).
bool SaveModelByKey(uint32_t instance, uint32_t group, IDatabase* target, bool asynchronous);

// The object a model save job carries: it answers the two save-job type ids with itself.
void* ModelSaveJobCast(void* attachment, uint32_t typeId);
