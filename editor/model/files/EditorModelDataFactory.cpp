/*
 * Makes, reads and writes the editor's model resources, choosing the record class and the file
 * codec by resource type. Initialize prepares the XML field table and registers the type lists.
 * CreateResource builds an empty object, has ReadResource fill it from the record's stream and
 * hands it out with one reference. The checks for a kind rest on IsModelKind, except in
 * IsSupported, which walks the start of the local type table.
 */
#include "editor/model/files/EditorModelDataFactory.h"

#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/model/files/SkinMeshData.h"
#include "editor/model/files/SkinMeshFile.h"
#include "editor/model/files/XmlModelFile.h"

#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"

namespace {

// The six kinds stay in front because IsSupported looks at just the first six entries.
const uint32_t kTypes[cEditorModelDataFactory::kTypeCount] = {
    ModelKind::kCreature, ModelKind::kBuilding, ModelKind::kVehicle, ModelKind::kUfo,
    ModelKind::kFlora,    ModelKind::kCell,     kSkinMeshType,       kBinaryModelType,
};

// The order the type lists are registered in.
const uint32_t kKindsToRegister[] = {ModelKind::kBuilding, ModelKind::kCreature, ModelKind::kCell,
                                     ModelKind::kFlora,    ModelKind::kVehicle,  ModelKind::kUfo};

} // namespace

int32_t cEditorModelDataFactory::Release()
{
    // The count starts at 0, so the first AddRef must come before any Release.
    if (--mRefCount > 0)
        return mRefCount;
    delete this;
    return 0;
}

bool cEditorModelDataFactory::Initialize()
{
    PrepareXmlModelFieldTable();
    // Without a manager from the constructor or the process, the lists are skipped and Initialize
    // still succeeds.
    if (ResourceManager* manager = mManager ? mManager : ResourceManager::Get())
        for (uint32_t kind : kKindsToRegister)
        {
            const uint32_t list[2] = {kBinaryModelType, kind};
            manager->SetTypeAliases(kind, list, 2);
        }
    // The records are plain counted objects: there are no resource pools to size.
    return true;
}

uint32_t cEditorModelDataFactory::GetTypes(uint32_t* types, uint32_t capacity)
{
    if (!types)
        return kTypeCount;
    if (capacity < kTypeCount)
        return 0;
    for (uint32_t i = 0; i < kTypeCount; ++i)
        types[i] = kTypes[i];
    return kTypeCount;
}

bool cEditorModelDataFactory::IsSupported(uint32_t type, uint32_t kind)
{
    if (type != kBinaryModelType)
        return false;
    for (uint32_t i = 0; i < 6; ++i)
        if (kTypes[i] == kind)
            return true;
    return false;
}

bool cEditorModelDataFactory::IsAlternateType(uint32_t a, uint32_t b)
{
    return a == kBinaryModelType && IsModelKind(b);
}

bool cEditorModelDataFactory::CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                                             uint32_t requestedType)
{
    if (!object)
        return false;
    *object = nullptr;
    cModelFileResource* made = nullptr;
    if (IsModelKind(requestedType))
        made = new cEditorModelData();
    else if (requestedType == kSkinMeshType)
        made = new cSkinMeshData();
    else
        return false;
    // Taken before reading, so that the Release on failure brings the count from 1 to 0 and
    // deletes the object.
    made->AddRef();
    if (!ReadResource(record, made, parameters, requestedType))
    {
        made->Release();
        return false;
    }
    if (record)
    {
        // The key carries the requested type, not the stored one: a creature found as 0x1A99B06B
        // is keyed as a creature, with the record's instance and group.
        const Zo::ResourceKey& key = record->GetKey();
        made->SetResourceKey({key.mInstance, requestedType, key.mGroup});
    }
    *object = made;
    return true;
}

bool cEditorModelDataFactory::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*,
                                           uint32_t requestedType)
{
    if (!record || !object)
        return false;
    if (requestedType == kSkinMeshType)
        return ReadSkinMesh(record->GetStream(), object);
    // The record's own type goes along, since the data may be stored in the binary form although a
    // kind was asked for.
    if (IsModelKind(requestedType))
        return ReadXmlModel(record->GetStream(), object, record->GetKey().mType);
    return false;
}

bool cEditorModelDataFactory::WriteResource(IResourceObject* object, IDatabaseRecord* record, void*, uint32_t type)
{
    if (!record || !object)
        return false;
    if (type == kSkinMeshType)
        return WriteSkinMesh(record->GetStream(), object);
    if (IsModelKind(type) || type == kBinaryModelType)
        return WriteXmlModel(record->GetStream(), object, type);
    return false;
}
