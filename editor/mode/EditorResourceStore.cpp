/*
 * Stands between the editor and the resource, property, texture and bake services. Saving turns a
 * model snapshot into separate record objects, writes each under its key and offers it to the
 * caches, so the snapshot itself stays unchanged. Baking works on two slots, pending and live:
 * MakeBakeSet fills a slot, StartBake prepares it and BakeModel starts the job, while calls on an
 * empty slot do nothing or answer false or null. The skinned exports read the live slot, and fall
 * back to separate parts when its skin cannot be used.
 */
#include "editor/mode/EditorResourceStore.h"

#include "editor/mode/ModelDataSnapshot.h"
#include "editor/mode/ExportPartMeshes.h"
#include "bake/IBlockDataManager.h"
#include "bake/export/BakedCreatureExport.h"
#include "bake/export/CreatureSkinExport.h"
#include "bake/export/XmlModelExport.h"
#include "bake/export/collada/ColladaExport.h"
#include "bake/export/collada/ColladaTextures.h"
#include "bake/export/collada/CreatureSkinCollada.h"
#include "editor/parts/ModelCentring.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "graphics/core/system/RasterDump.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "app/kernel/AppLog.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorSkinPart.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelFileResource.h"
#include "editor/model/files/SkinMeshData.h"
#include "editor/model/files/XmlModelFile.h"
#include "editor/parts/BakedTextureSet.h"
#include "editor/parts/SkinRecordBuild.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinnerInterface.h"
#include "sharing/assets/ThumbnailLibrary.h"
#include "sharing/metadata/AssetMetadata.h"

#include "app/resources/AppDatabases.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyListResource.h"
#include "app/kernel/PropertyManager.h"
#include "app/resources/IDatabase.h"
#include "app/resources/IResourceFactory.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/image/cImagePayload.h"
#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/textures/GIFExport.h"
#include "graphics/core/textures/GraphicsFactory.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <memory>

namespace {

// The wildcard of a key filter for instance, type and group alike, which is why NewModelKey must
// not hand it out as an instance.
constexpr uint32_t kAny = 0xFFFFFFFFu;
// A creation's records: every type, the group compared without its variant bit.
constexpr uint32_t kCreationGroupMask = 0xDFFF0000u;
// How many numbers NewModelKey draws before it gives up, so that a crowded group ends in a failure
// and not in an endless loop.
constexpr int kKeyTries = 64;
// The material every skin of a set starts with.
constexpr uint32_t kDefaultSkinMaterial = 0xCA9BB36Fu;

// One filter for two askers: databases ask about keys, caches about loaded objects. Both answers
// come from Matches, so a search and a purge with the same filter pick by the same rule. A null
// object does not match.
class KeyFilter final : public IDatabaseKeyFilter, public IResourceFilter
{
public:
    explicit KeyFilter(const EditorKeyFilter& filter) : mFilter(filter) {}
    bool Accept(const Zo::ResourceKey& key, const RecordInfo&) override
    {
        return cEditorResourceStore::Matches(mFilter, key);
    }
    bool Accept(IResourceObject* object) override
    {
        return object && cEditorResourceStore::Matches(mFilter, object->GetResourceKey());
    }

private:
    // A copy, so the filter object does not depend on how long the caller's filter lives.
    EditorKeyFilter mFilter;
};

// One log line for a record the save could not write: which record, and the step that failed.
void LogRecordFailure(const char* record, const Zo::ResourceKey& key, const char* step)
{
    AppLog("editor saves: the %s record 0x%08x!0x%08x.0x%08x was not written: %s", record, key.mGroup, key.mInstance,
           key.mType, step);
}

// Writes the object under its key and offers it to the caches; a record the caches refuse is
// no part of the save and does not stay behind.
bool SaveAndCache(IResourceObject* object, const Zo::ResourceKey& key, IDatabase* database, const char* record)
{
    ResourceManager* resources = ResourceManager::Get();
    if (!resources)
    {
        LogRecordFailure(record, key, "there is no resource manager");
        return false;
    }
    if (!object || !database)
    {
        LogRecordFailure(record, key, object ? "there is no database to write into" : "there is no record object");
        return false;
    }
    if (!resources->SaveResource(object, nullptr, database, nullptr, &key))
    {
        LogRecordFailure(record, key, "the resource manager could not write it into the database");
        return false;
    }
    if (resources->CacheResource(object, true))
        return true;
    LogRecordFailure(record, key, "the record caches refused it");
    // Takes back the write above, because the caller gets the same false as for a failed write and
    // will treat the record as not saved.
    database->DeleteRecord(key);
    return false;
}

// The model data of a snapshot (the common snapshot a mode's own snapshot wraps), or null.
const cModelDataSnapshot* ModelData(const cEditorModelSnapshot& model)
{
    return dynamic_cast<const cModelDataSnapshot*>(&model.GetModelSnapshot());
}

// A record of its own (one reference) with the snapshot's model data under the key: the
// snapshot stays the undo history's.
cEditorModelData* CopyModelRecord(const cModelDataSnapshot& snapshot, const Zo::ResourceKey& key)
{
    // Header and blocks are assigned into a new object, so setting the key here or releasing the
    // record later does not touch the undo history's data. The caller releases the record.
    auto* record = new cEditorModelData;
    record->AddRef();
    record->mHeader = snapshot.GetData().mHeader;
    record->mBlocks = snapshot.GetData().mBlocks;
    record->SetResourceKey(key);
    return record;
}

// The stored metadata record of the key (one reference), or null.
cAssetMetadata* LoadMetadata(const Zo::ResourceKey& key)
{
    ResourceManager* resources = ResourceManager::Get();
    IResourceObject* object = nullptr;
    if (!resources || !resources->GetResource(key, &object) || !object)
        return nullptr;
    // GetResource has handed over a reference. It passes on to the caller with a metadata record,
    // but an object of another class has to be released here.
    auto* metadata = dynamic_cast<cAssetMetadata*>(object);
    if (!metadata)
        object->Release();
    return metadata;
}

} // namespace

bool cEditorResourceStore::Matches(const EditorKeyFilter& filter, const Zo::ResourceKey& key)
{
    if (filter.mInstance != kAny && filter.mInstance != key.mInstance)
        return false;
    if (filter.mType != kAny && filter.mType != key.mType)
        return false;
    // The wildcard is tested before the mask, and the mask is applied to both sides. With
    // 0xDFFF0000, groups 0x40611234 and 0x60610000 both reduce to 0x40610000 and match, while
    // 0x40621234 reduces to 0x40620000 and does not.
    return filter.mGroup == kAny || (filter.mGroup & filter.mMask) == (key.mGroup & filter.mMask);
}

IDatabase* cEditorResourceStore::DatabaseForGroup(uint32_t group)
{
    return GetAppDatabase(group);
}

IDatabase* cEditorResourceStore::FindDatabase(const Zo::ResourceKey& key)
{
    ResourceManager* resources = ResourceManager::Get();
    if (!resources)
        return nullptr;
    // A model kind's record may be stored under its alternate type.
    IDatabase* holder = resources->FindDatabase(key);
    // The exact key wins; the search for a record under another type runs only when no database
    // holds the key as given.
    return holder ? holder : resources->FindRecordKey(key, nullptr, nullptr);
}

bool cEditorResourceStore::IsRegisteredDatabase(IDatabase* database)
{
    ResourceManager* resources = ResourceManager::Get();
    return database && resources && resources->IsDatabaseRegistered(database);
}

std::u16string cEditorResourceStore::GetFolder(IDatabase* database)
{
    const char16_t* path = database ? database->GetPath() : nullptr;
    std::u16string folder = path ? path : u"";
    // Strips trailing separators so that callers can append their own: "saves//" becomes "saves".
    // The length test keeps a lone "/" as it is, and a null database or path gives an empty
    // string.
    while (folder.size() > 1 && (folder.back() == u'/' || folder.back() == u'\\'))
        folder.pop_back();
    return folder;
}

void cEditorResourceStore::PurgeCaches(const EditorKeyFilter& filter)
{
    if (ResourceManager* resources = ResourceManager::Get())
    {
        KeyFilter accept(filter);
        resources->FlushCaches(nullptr, &accept);
    }
}

void cEditorResourceStore::FindKeys(const EditorKeyFilter& filter, std::vector<Zo::ResourceKey>& out)
{
    if (ResourceManager* resources = ResourceManager::Get())
    {
        KeyFilter accept(filter);
        // The keys are gathered apart because out is appended to: whatever the caller already has
        // in it stays, and FindKeys can be called several times to collect the results of several
        // filters.
        std::vector<Zo::ResourceKey> keys;
        resources->GetAllKeys(&keys, &accept, false);
        // A database that lists more than the filter asks for does not widen the result.
        for (const Zo::ResourceKey& key : keys)
            if (Matches(filter, key))
                out.push_back(key);
    }
}

bool cEditorResourceStore::DeleteRecord(IDatabase* database, const Zo::ResourceKey& key)
{
    if (!database)
        return false;
    if (database->DeleteRecord(key))
        return true;
    // A model kind's record stored under its alternate type goes by the key it is stored under.
    ResourceManager* resources = ResourceManager::Get();
    Zo::ResourceKey stored;
    // The record found must lie in the database the caller named, so nothing is deleted from
    // another one. The stored key must also differ from the first, or this would only repeat the
    // deletion that has just failed.
    return resources && resources->FindRecordKey(key, &stored, database) == database && !(stored == key) &&
           database->DeleteRecord(stored);
}

void cEditorResourceStore::DropPropertyList(const Zo::ResourceKey& key)
{
    // RemovePropertyLists is called on the concrete manager class, so with no manager, or one of
    // another class, this does nothing.
    if (auto* properties = dynamic_cast<cPropertyManager*>(GetPropertyManager()))
        properties->RemovePropertyLists(1, &key);
}

void cEditorResourceStore::DropCachedRecord(const Zo::ResourceKey& key)
{
    EditorKeyFilter exact;
    exact.mInstance = key.mInstance;
    exact.mType = key.mType;
    exact.mGroup = key.mGroup;
    PurgeCaches(exact);
}

void cEditorResourceStore::SetFileName(const Zo::ResourceKey& key, const std::u16string& name)
{
    if (ResourceManager* resources = ResourceManager::Get())
        resources->SetKeyName(key, name.c_str());
}

std::u16string cEditorResourceStore::GetTypeName(uint32_t type)
{
    ResourceManager* resources = ResourceManager::Get();
    const char16_t* name = resources ? resources->GetTypeName(type) : nullptr;
    return name ? name : u"";
}

bool cEditorResourceStore::ReadKeyProperty(const Zo::ResourceKey& listKey, uint32_t property, Zo::ResourceKey& out)
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!properties || !properties->GetPropertyList(listKey.mInstance, listKey.mGroup, list) || !list)
        return false;
    // The key is copied into out, so the list's reference can be given back straight after the
    // read whether or not the property was there.
    const bool found = cPropertyList::GetKey(list, property, out);
    list->Release();
    return found;
}

bool cEditorResourceStore::WriteKeyValueList(const Zo::ResourceKey& listKey, uint32_t keysProperty,
                                             const std::vector<Zo::ResourceKey>& keys, uint32_t valuesProperty,
                                             const std::vector<float>& values, IDatabase* database)
{
    ResourceManager* resources = ResourceManager::Get();
    if (!resources || !database)
        return false;
    auto* list = new cPropertyList;
    list->AddRef();
    list->SetResourceKey(listKey);
    // The arrays become two separate properties, each with its own length. Nothing here compares
    // them, so a caller that pairs key i with value i has to pass lists of equal size.
    cPropertyList::SetArrayKey(list, keysProperty, uint32_t(keys.size()), keys.data());
    cPropertyList::SetArrayFloat(list, valuesProperty, uint32_t(values.size()), values.data());
    auto* resource = new cPropertyListResource(list);
    const bool saved = resources->SaveResource(resource, nullptr, database, nullptr, &listKey);
    resource->Release();
    list->Release();
    return saved;
}

void cEditorResourceStore::FlushDatabases()
{
    ResourceManager* resources = ResourceManager::Get();
    if (!resources)
        return;
    std::vector<IDatabase*> databases;
    resources->GetDatabases(databases, nullptr);
    for (IDatabase* database : databases)
        if (database)
            database->Flush();
}

bool cEditorResourceStore::WriteModelRecord(const cEditorModelSnapshot& model, const Zo::ResourceKey& key,
                                            IDatabase* database)
{
    const cModelDataSnapshot* snapshot = ModelData(model);
    if (!snapshot || !database)
    {
        LogRecordFailure("model", key, snapshot ? "there is no database to write into" : "the snapshot holds no model data");
        return false;
    }
    // The record goes out, and into the caches, as an object of its own under its key.
    cEditorModelData* record = CopyModelRecord(*snapshot, key);
    const bool written = SaveAndCache(record, key, database, "model");
    record->Release();
    return written;
}

bool cEditorResourceStore::WriteSkinRecord(const cEditorModelSnapshot& model, const Zo::ResourceKey& key,
                                           IDatabase* database)
{
    const cModelDataSnapshot* snapshot = ModelData(model);
    if (!snapshot || !database)
    {
        LogRecordFailure("skin", key, snapshot ? "there is no database to write into" : "the snapshot holds no model data");
        return false;
    }
    // The build reads a copy of the record.
    cEditorModelData* source = CopyModelRecord(*snapshot, snapshot->GetData().GetResourceKey());
    auto* record = new cSkinMeshData;
    record->AddRef();
    bool written = BuildSkinRecord(source, *record);
    if (written)
    {
        // The new key goes on the skin record alone and only after a successful build; the source
        // copy was made under the snapshot's own key.
        record->SetResourceKey(key);
        written = SaveAndCache(record, key, database, "skin");
        if (written)
            AppLog("editor saves: skin record 0x%08x!0x%08x written, %zu part records", key.mGroup, key.mInstance,
                   record->mPartRecords.size());
    }
    else
    {
        LogRecordFailure("skin", key, "the skin mesh could not be built from the model");
    }
    record->Release();
    source->Release();
    return written;
}

bool cEditorResourceStore::WriteMetadata(const EditorCreationMetadata& metadata, IDatabase* database)
{
    const Zo::ResourceKey& key = metadata.mKey;
    // An update loads the stored record with the key exactly as given, so that key must already
    // lead to the metadata record. A missing record ends in a failure and is not replaced by a new
    // one, and mParentKey is not used on this path.
    cAssetMetadata* record = metadata.mbUpdateStored ? LoadMetadata(key) : nullptr;
    if (record)
    {
        record->SetTexts(metadata.mName, metadata.mDescription, metadata.mTag.c_str(), nullptr, 0, 0);
    }
    else if (metadata.mbUpdateStored)
    {
        LogRecordFailure("metadata", key, "there is no stored metadata record to update");
        return false;
    }
    else
    {
        record = new cAssetMetadata;
        record->AddRef();
        // The creation is described by the key of its model record: same instance and group, but
        // with the binary model type.
        record->InitNewCreation({key.mInstance, kBinaryModelType, key.mGroup}, metadata.mName, metadata.mDescription,
                                metadata.mTag.c_str(), metadata.mParentKey);
    }
    // The type is set here for new and updated records alike, so the record is written as metadata
    // whatever type the caller's key carries.
    record->SetResourceKey({key.mInstance, kAssetMetadataType, key.mGroup});
    const bool written = SaveAndCache(record, record->GetResourceKey(), database, "metadata");
    record->Release();
    return written;
}

bool cEditorResourceStore::ReadMetadata(const Zo::ResourceKey& key, EditorCreationMetadata& out)
{
    cAssetMetadata* record = LoadMetadata(key);
    if (!record)
        return false;
    out.mKey = record->GetResourceKey();
    out.mName = record->mName;
    out.mDescription = record->mDescription;
    // Emptied first so that a reused out cannot show the tags of an earlier record. When no record
    // is found, out is left entirely as it was.
    out.mTag.clear();
    record->GetTagsText(out.mTag);
    out.mParentKey = record->mParentKey;
    record->Release();
    return true;
}

bool cEditorResourceStore::NewModelKey(uint32_t type, uint32_t group, Zo::ResourceKey& out)
{
    if (!ResourceManager::Get())
        return false;
    // The number source has to be seeded before the first draw; later calls go on from where it
    // stands.
    if (!mbKeysSeeded)
        SeedKeys(0);
    for (int attempt = 0; attempt < kKeyTries; ++attempt)
    {
        const uint32_t instance = mKeySource.NextValue();
        // The all-ones value would act as a wildcard in the filter below and match every instance.
        // A skipped number still uses up one of the tries.
        if (instance == 0 || instance == kAny)
            continue;
        // No type is set, because the records of one creation share its instance: a number is
        // taken as soon as a record of some other kind uses it in a matching group. The mask also
        // drops the low 16 bits of the group, so near groups count as well.
        EditorKeyFilter filter;
        filter.mInstance = instance;
        filter.mGroup = group;
        filter.mMask = kCreationGroupMask;
        std::vector<Zo::ResourceKey> used;
        FindKeys(filter, used);
        if (used.empty())
        {
            // The key is free but not reserved. It counts as used only once a record has been
            // stored under it.
            out = {instance, type, group};
            return true;
        }
    }
    return false;
}

bool cEditorResourceStore::WriteThumbnail(uint32_t texture, const Zo::ResourceKey& key, IDatabase* database)
{
    auto* image = new cImageExport;
    image->AddRef();
    bool written = false;
    // Four bytes a pixel are expected, so a 128 by 128 texture must give 65536 bytes. The width is
    // widened to size_t before multiplying, which keeps the product from wrapping at 32 bits.
    if (database && ReadTexturePixels(texture, image->mWidth, image->mHeight, image->mPixels) &&
        image->mPixels.size() == size_t(image->mWidth) * image->mHeight * 4)
    {
        // Done before the encoder is called, so writing a thumbnail does not rely on other code
        // having registered the codecs.
        Pixor::RegisterBuiltInCodecs();
        auto* stream = new Zo::IO::MemoryStream;
        stream->AddRef();
        // The stream starts without a buffer and the size of the encoded picture is not known
        // beforehand, so it must be able to grow.
        stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        const bool encoded = cGraphicsFactory::EncodePngExport(*image, stream, kPngImageExportNoAlphaType);
        // The bytes belong to the stream, so they are written out before its release. After a
        // failed encoding nothing is written.
        written = encoded && WriteRecordData(database, key, stream->GetData(), uint32_t(stream->GetSize()));
        stream->Release();
    }
    image->Release();
    return written;
}

bool cEditorResourceStore::HasThumbnailService() { return GetThumbnailImportExport() != nullptr; }

std::u16string cEditorResourceStore::GetUserFolderForType(uint32_t type)
{
    std::u16string folder;
    if (const cImportExport* library = GetThumbnailImportExport())
        library->GetFolderForType(type, folder);
    return folder;
}

void cEditorResourceStore::ExportCreationCard(const cEditorModelSnapshot& model, const Zo::ResourceKey& key,
                                              uint32_t texture, IDatabase* database)
{
    (void)database;
    // Pixels, model text and metadata are all gathered before the library is called, so a failure
    // in one of them leaves no picture behind. The metadata is loaded from the stored record, so
    // WriteMetadata has to have run for this creation first.
    cImportExport* library = GetThumbnailImportExport();
    const cModelDataSnapshot* snapshot = ModelData(model);
    if (!library || !snapshot)
        return;
    // Returns nothing, so "return fail(...)" logs the step and leaves the function in one
    // statement.
    const auto fail = [&key](const char* step) {
        AppLog("editor saves: the picture of 0x%08x!0x%08x was not written: %s", key.mGroup, key.mInstance, step);
    };
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!ReadTexturePixels(texture, width, height, pixels) || pixels.size() != size_t(width) * height * 4)
        return fail("the thumbnail has no pixels");
    // The model as the factory of the creation's kind reads it back on import.
    cEditorModelData* record = CopyModelRecord(*snapshot, key);
    auto* stream = new Zo::IO::MemoryStream;
    stream->AddRef();
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    const bool written = WriteXmlModel(stream, record, key.mType);
    const auto* bytes = static_cast<const uint8_t*>(stream->GetData());
    // Copies the text out before the stream goes away. A failed write copies zero bytes, which the
    // empty test below then reports.
    const std::vector<uint8_t> modelRecord(bytes, bytes + (written ? stream->GetSize() : 0));
    stream->Release();
    record->Release();
    if (modelRecord.empty())
        return fail("the model could not be written in its file form");
    cAssetMetadata* metadata = LoadMetadata({key.mInstance, kAssetMetadataType, key.mGroup});
    if (!metadata)
        return fail("there is no metadata record");
    cImagePayload picture;
    uint8_t* out = picture.CreateImage(int32_t(width), int32_t(height), 32, true);
    if (!out) {
        metadata->Release();
        return fail("the picture could not be made");
    }
    // Blue, green, red and alpha into the picture's red, green, blue and alpha.
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        // Swaps the first and third byte and keeps the other two: a pixel stored as 10 20 30 FF
        // becomes 30 20 10 FF.
        out[i * 4 + 0] = pixels[i * 4 + 2];
        out[i * 4 + 1] = pixels[i * 4 + 1];
        out[i * 4 + 2] = pixels[i * 4 + 0];
        out[i * 4 + 3] = pixels[i * 4 + 3];
    }
    // The picture names the creation by its own key, whose type picks the kind's folder; the
    // stored record keeps the key of the model record it describes.
    const Zo::ResourceKey described = metadata->mModelKey;
    metadata->mModelKey = key;
    const bool saved = library->SaveNewThumbnail(*metadata, modelRecord, picture, false);
    // Put back whether or not the save worked, and before the release: the loaded record may be
    // shared with the caches, where a changed model key would be seen by later readers.
    metadata->mModelKey = described;
    // Taken while the record is still held, for the log line after its release.
    const std::string name = ConvertToString8FromString16(metadata->mName);
    metadata->Release();
    if (!saved)
        return fail("the thumbnail library could not save it");
    AppLog("editor saves: the picture of %s written into %s", name.c_str(),
           ConvertToString8FromString16(GetUserFolderForType(key.mType)).c_str());
}

bool cEditorResourceStore::WriteGif(int32_t tileSize, const std::string& name, const std::vector<int32_t>& order,
                                    int32_t frameCount, float frameDelay)
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!ReadAtlasPixels(width, height, pixels) || pixels.size() != size_t(width) * height * 4)
        return false;
    // Only the order's pointer and the frame count are passed on, not the order's length, so an
    // order that is not empty has to cover the frames asked for. An empty one goes as null.
    return OV::Graphics::WriteAnimatedGIFSheet(pixels.data(), width, height, tileSize,
                                               OV::Graphics::AnimatedGIFPath(name.c_str()),
                                               order.empty() ? nullptr : order.data(), frameCount, frameDelay, true);
}

cEditorResourceStore::~cEditorResourceStore()
{
    // The pending set goes first, while the live one still exists to take the shared mesh keys
    // back. The live set then removes its own skins as the last step.
    ReleaseBakeSet(EditorBakeSet::kPending);
    ReleaseBakeSet(EditorBakeSet::kLive);
}

void cEditorResourceStore::MakeBakeSet(EditorBakeSet which)
{
    // The slot's old set is taken down before the new one is made, so the two do not hold the same
    // mesh keys at once. Remaking the pending set therefore also returns the skins to the live one
    // for a moment.
    ReleaseBakeSet(which);
    auto* set = new cBakedTextureSet;
    set->AddRef();
    mpBakeSets[Index(which)] = set;
}

void cEditorResourceStore::ReleaseBakeSet(EditorBakeSet which)
{
    cBakedTextureSet* set = mpBakeSets[Index(which)];
    if (!set)
        return;
    // The slot is emptied before the teardown, so a lookup made during Reset finds no set instead
    // of one half taken down. Reset is called explicitly because Release alone would not clear the
    // set if someone else still holds a reference.
    mpBakeSets[Index(which)] = nullptr;
    set->Reset();
    set->Release();
    // Both sets register their skins under the same fixed mesh keys, so the save's set took
    // them over from the live one and has just removed them: the live skins take them back.
    if (which == EditorBakeSet::kPending)
        if (cBakedTextureSet* live = GetBakeSet(EditorBakeSet::kLive))
            live->ReclaimSkinModels();
}

void cEditorResourceStore::ResetBakeSet(EditorBakeSet which)
{
    // Clears the set but leaves it in its slot, so it can be set up again without MakeBakeSet.
    if (cBakedTextureSet* set = GetBakeSet(which))
        set->Reset();
}

void cEditorResourceStore::StartBake(EditorBakeSet which, cEditorModel* model, IEditorModelWorld* world)
{
    if (cBakedTextureSet* set = GetBakeSet(which))
    {
        // Ties the set to its model and world and gives it a first material. No paint job is
        // started here; that is left to BakeModel.
        set->SetUp(nullptr, model, world);
        set->SetMaterial(kDefaultSkinMaterial);
    }
}

void cEditorResourceStore::SetBakeParameters(EditorBakeSet which, float first, float second)
{
    if (cBakedTextureSet* set = GetBakeSet(which))
        set->SetEdgeWidths(first, second);
}

IPartSkins* cEditorResourceStore::GetPartSkins(EditorBakeSet which)
{
    return GetBakeSet(which);
}

bool cEditorResourceStore::IsComplete(EditorBakeSet which)
{
    const cBakedTextureSet* set = GetBakeSet(which);
    // This is the set's active flag, which SetComplete writes. It says nothing about the paint
    // job, for which IsBaking and HasLastBakeFinished are there.
    return set && set->IsActive();
}

void cEditorResourceStore::SetComplete(EditorBakeSet which, bool complete)
{
    if (cBakedTextureSet* set = GetBakeSet(which))
        set->SetActive(complete);
}

bool cEditorResourceStore::IsBaking(EditorBakeSet which)
{
    const cBakedTextureSet* set = GetBakeSet(which);
    return set && set->IsBakeRunning();
}

bool cEditorResourceStore::HasLastBakeFinished(EditorBakeSet which)
{
    const cBakedTextureSet* set = GetBakeSet(which);
    // False covers two cases, no job yet and a job that has not finished, so a caller that must
    // tell them apart also asks IsBaking.
    return set && set->GetBakeJob() && set->GetBakeJob()->mbFinished;
}

bool cEditorResourceStore::BakeModel(EditorBakeSet which, cEditorModel* model)
{
    cBakedTextureSet* set = GetBakeSet(which);
    return set && set->StartBake(model);
}

void cEditorResourceStore::ApplyBakeResult(EditorBakeSet which)
{
    if (cBakedTextureSet* set = GetBakeSet(which))
        set->UpdateBakeParams();
}

void cEditorResourceStore::InvalidateBakeSet(EditorBakeSet which)
{
    if (cBakedTextureSet* set = GetBakeSet(which))
        set->RefreshPlaceholders();
}

void cEditorResourceStore::CancelBake(EditorBakeSet which)
{
    const cBakedTextureSet* set = GetBakeSet(which);
    cPaintBakeJob* job = set ? set->GetBakeJob() : nullptr;
    // A job that is not running is left alone, so cancelling late does not disturb the result of a
    // finished bake.
    if (!job || !job->IsRunning())
        return;
    // The paint system is told when there is one, since it runs the job. Without it, the flag is
    // set on the job directly.
    if (IPaintSystem* paint = PaintSystemSlot())
        paint->CancelJob(job);
    else
        job->mbCancelled = true;
}

bool cEditorResourceStore::HasSkinResult(EditorBakeSet which)
{
    const cBakedTextureSet* set = GetBakeSet(which);
    // Skin 1 is the creature skin used throughout the store: the rebuild, the result getter and
    // both skinned exports take the same index.
    const cOVEditorSkinPart* skin = set ? set->GetSkin(1) : nullptr;
    return skin && skin->HasSkinRecords();
}

bool cEditorResourceStore::IsSkinResultConsistent(EditorBakeSet which)
{
    if (!HasSkinResult(which))
        return false;
    Skinner::cOVEditorSkinPart& creature = GetBakeSet(which)->GetSkin(1)->CreatureSkin();
    // Each vertex needs its own weight entry: a mesh of 5000 positions must come with 5000
    // weights. Both skinned exports ask this before they read the skin, because they walk
    // positions and weights together. HasSkinResult has already ruled out a null set or skin.
    return creature.mSkinMesh && creature.mVertexWeights.size() == creature.mSkinMesh->mPositions.size();
}

Skinner::cCreatureSkin* cEditorResourceStore::GetSkinResult(EditorBakeSet which)
{
    // Points into the set's own skin and is not counted, so it must not be kept past a release or
    // reset of the set.
    return HasSkinResult(which) ? &GetBakeSet(which)->GetSkin(1)->CreatureSkin() : nullptr;
}

bool cEditorResourceStore::WriteTextures(EditorBakeSet which, const std::u16string& folder, const std::u16string& name)
{
    cBakedTextureSet* set = GetBakeSet(which);
    return set && set->DumpTextures(folder, name, true);
}

void cEditorResourceStore::RebuildSkin(EditorBakeSet which)
{
    cBakedTextureSet* set = GetBakeSet(which);
    if (!set)
        return;
    // The first argument separates this from UpdateBakeSet, which passes false. After the update
    // the skin goes through steps A, B and C in that order before the call returns.
    set->Update(true, 0, 0);
    cOVEditorSkinPart* skin = set->GetSkin(1);
    skin->RunSkinnerStepA();
    skin->RunSkinnerStepB();
    skin->RunSkinnerStepC();
}

void cEditorResourceStore::UpdateBakeSet(EditorBakeSet which, uint8_t highlightB, uint8_t highlightA)
{
    if (cBakedTextureSet* set = GetBakeSet(which))
        set->Update(false, highlightB, highlightA);
}

bool cEditorResourceStore::QueueBake(const Zo::ResourceKey& key, const EditorBakeRequest& request)
{
    IBlockDataManager* blocks = GetBlockDataManager();
    if (!blocks)
        return false;
    // The request's plain field names get their meaning here, as flags, priority and level. True
    // means that the request was queued, not that its bake is done.
    Bake::BakeParams params;
    params.mId = request.mRequestId;
    params.mFlags = request.mFieldA;
    params.mPriority = request.mFieldB;
    params.mLevel = request.mWord;
    return blocks->QueueBakeRequest(key, params);
}

std::vector<const cMeshData*> cEditorResourceStore::RecordMeshes(cExportPartMeshes& meshes)
{
    // The live set's skin keeps its parts in record order.
    std::vector<const cMeshData*> out;
    // One entry is pushed for each ordered part even when the part has no mesh, so that entry i
    // keeps belonging to part record i. Without a live skin the result is empty.
    const cBakedTextureSet* set = GetBakeSet(EditorBakeSet::kLive);
    const cOVEditorSkinPart* skin = set ? set->GetSkin(1) : nullptr;
    if (skin)
        for (const cEditorRigblock* part : skin->GetOrderedParts())
            out.push_back(meshes.FirstMeshOf(part));
    return out;
}

bool cEditorResourceStore::ExportXsf(cEditorModel* model, bool withSkin, const std::u16string& folder,
                                     const std::u16string& file)
{
    if (!model || file.empty())
        return false;
    // With a skin: the live set's creature skin (its records, mesh and joint graph), each part
    // named by the resource manager's text of its key.
    const auto partName = [](uint32_t instance, uint32_t group) {
        std::u16string name;
        if (ResourceManager* resources = ResourceManager::Get())
            resources->GetKeyName({instance, 0, group}, name);
        return name;
    };
    // Each part's meshes as the editor's model world lists them for its instance.
    cExportPartMeshes meshes;
    BakeExport::XmlSkinResult skinResult;
    // withSkin is a wish, not a demand: when the live skin is missing or inconsistent, or cannot
    // be converted, the export goes on with separate parts. The order of the tests matters, as the
    // conversion reads a skin the check before it has approved.
    const bool skinned = withSkin && IsSkinResultConsistent(EditorBakeSet::kLive) &&
                         BakeExport::SkinResultFromCreatureSkin(GetBakeSet(EditorBakeSet::kLive)->GetSkin(1)->CreatureSkin(),
                                                                skinResult, partName, RecordMeshes(meshes));
    // The left-handed variant a part's own property list names (0x0F48EB09).
    const auto leftHanded = [](uint32_t instance, uint32_t group, uint32_t& leftInstance) {
        IPropertyManager* properties = GetPropertyManager();
        cPropertyList* list = nullptr;
        if (!properties || !properties->GetPropertyList(instance, group, list) || !list)
            return false;
        Zo::ResourceKey key;
        const bool named = cPropertyList::GetKey(list, 0x0F48EB09u, key);
        list->Release();
        // Written even when the property is missing, so the caller has to go by the returned bool.
        // Only the variant's instance is handed on, not its group.
        leftInstance = key.mInstance;
        return named;
    };
    // Each part as its meshes (or its box) in part space, turned and moved to where it stands.
    std::vector<BakeExport::XmlExportPart> parts;
    for (cEditorRigblock* rigblock : model->GetRigblocks())
    {
        if (!rigblock)
            continue;
        BakeExport::XmlExportPart part;
        const PartBox box = rigblock->GetBoundingBox(2, false, false);
        for (int k = 0; k < 3; ++k)
        {
            // A box with its minimum above its maximum holds nothing. Each axis is tested alone,
            // so a minimum of 1 with a maximum of -1 becomes 0 to 0 on that axis while the others
            // keep their values.
            const bool empty = box.mMin[k] > box.mMax[k];
            part.mGeometry.mBoxMin[k] = empty ? 0.0f : box.mMin[k];
            part.mGeometry.mBoxMax[k] = empty ? 0.0f : box.mMax[k];
            part.mGeometry.mPosition[k] = rigblock->mPosition[k];
        }
        part.mGeometry.mOrientation = rigblock->mOrientation;
        // With a skin the meshes have already gone in through RecordMeshes, so the parts carry
        // just their boxes and places.
        if (!skinned)
            part.mGeometry.mMeshes = meshes.MeshesOf(rigblock);
        parts.push_back(std::move(part));
    }
    BakeExport::ExportXmlModel(file, parts, skinned ? &skinResult : nullptr, folder, leftHanded);
    AppLog("editor: exported %s.xsf", ConvertToString8FromString16(file).c_str());
    AppLog("editor: %zu of %zu parts gave the XML export their meshes (the others are boxes)", meshes.GetListedCount(),
           meshes.GetAskedCount());
    return true;
}

namespace {

// A paint's settings from its property list; its textures and the render materials' through
// the graphics system's texture manager (32-bit A8R8G8B8 rasters are read, others are not).
class cStorePaintSource final : public BakeExport::IColladaPaintSource
{
public:
    static constexpr uint32_t kPaintGroup = 0x406A0200;
    static constexpr uint32_t kDiffuseKey = 0xB0E066A4;
    static constexpr uint32_t kNormalKey = 0xB0E066A5;
    // The Direct3D 9 value of this format. Its bytes lie in memory as blue, green, red, alpha,
    // which is why the alpha is read from byte 3 of a pixel.
    static constexpr uint32_t kFormatA8R8G8B8 = 21;

    bool GetPaintSettings(uint32_t paint, BakeExport::ColladaPaintSettings& out) override
    {
        cPropertyList* list = PaintList(paint);
        if (!list)
            return false;
        Zo::ResourceKey key;
        // These two say that the paint names a texture, not that it can be read; GetPaintPixels
        // may still answer false for it.
        out.mHasDiffuse = cPropertyList::GetKey(list, kDiffuseKey, key);
        out.mHasNormal = cPropertyList::GetKey(list, kNormalKey, key);
        const std::pair<uint32_t, std::optional<float>*> floats[] = {
            {0x025E49BB, &out.mBase},     {0x0265FB07, &out.mAccent},      {0x0562A3B7, &out.mSpecular},
            {0x0226C551, &out.mShininess}, {0x0562A106, &out.mBumpInverse}, {0x02327A87, &out.mBumpScale}};
        for (auto [id, value] : floats)
        {
            float read = 0;
            // A setting the list does not have leaves its optional as it was, so the exporter can
            // tell a missing value from a stored zero.
            if (cPropertyList::GetFloat(list, id, read))
                *value = read;
        }
        list->Release();
        return true;
    }

    bool GetPaintPixels(uint32_t paint, bool normal, BakeExport::ColladaPixels& out) override
    {
        cPropertyList* list = PaintList(paint);
        if (!list)
            return false;
        Zo::ResourceKey key;
        const bool named = cPropertyList::GetKey(list, normal ? kNormalKey : kDiffuseKey, key);
        list->Release();
        cTextureManager* textures = Textures();
        // Loaded at once, because the pixels are read in the next statement and cannot wait for a
        // load in the background.
        cTexture* texture = named && textures ? textures->GetTexture(key, cTextureManager::kLoadNow) : nullptr;
        return texture && ReadPixels(texture, out);
    }

    bool SaveMaterialTexture(const Materials::cMaterial* material, int32_t slot, const std::string& path) override
    {
        cTextureManager* textures = Textures();
        return textures && textures->WriteTextureTga(SlotTexture(material, slot), path.c_str());
    }

    bool SaveMaterialAlpha(const Materials::cMaterial* material, int32_t slot, const std::string& path) override
    {
        cTexture* texture = SlotTexture(material, slot);
        BakeExport::ColladaPixels pixels;
        if (!texture || !ReadPixels(texture, pixels))
            return false;
        // Keeps one byte in four as an 8-bit picture: alpha[5] comes from byte 23 of the pixels.
        std::vector<uint8_t> alpha(size_t(pixels.mWidth) * pixels.mHeight);
        for (size_t i = 0; i < alpha.size(); ++i)
            alpha[i] = pixels.mBytes[4 * i + 3];
        return GraphicsCore::DumpPixels8(path.c_str(), pixels.mWidth, pixels.mHeight, alpha.data());
    }

private:
    // The list carries the reference GetPropertyList gave it, and both callers release it.
    static cPropertyList* PaintList(uint32_t paint)
    {
        IPropertyManager* properties = GetPropertyManager();
        cPropertyList* list = nullptr;
        if (!properties || !properties->GetPropertyList(paint, kPaintGroup, list))
            return nullptr;
        return list;
    }

    static cTextureManager* Textures()
    {
        cGraphicsSystem* graphics = GetGraphicsSystem();
        return graphics ? graphics->GetTextureManager() : nullptr;
    }

    static cTexture* SlotTexture(const Materials::cMaterial* material, int32_t slot)
    {
        if (!material)
            return nullptr;
        // Takes the first binding of the slot that has a texture; a binding of the same slot
        // without one is passed over. The texture is not counted for the caller.
        for (const Materials::cMaterialTextureBinding& binding : material->mBindings)
            if (binding.mRenderStateIndex == slot && binding.mTexture)
                return binding.mTexture;
        return nullptr;
    }

    static bool ReadPixels(cTexture* texture, BakeExport::ColladaPixels& out)
    {
        // The raster is asked for only after this, since a texture that is not loaded yet may have
        // none.
        if (cTextureManager* textures = Textures())
            textures->LoadTexture(texture);
        tz::graphics::Raster* raster = texture->GetRaster();
        if (!raster || raster->format != kFormatA8R8G8B8 || raster->width == 0 || raster->height == 0)
            return false;
        out.mWidth = raster->width;
        out.mHeight = raster->height;
        out.mBytes.assign(size_t(4) * out.mWidth * out.mHeight, 0);
        // The size is compared before the copy so that level 0 fills the buffer exactly: 64 by 32
        // pixels must be 8192 bytes. A zero from GetPixels means success. On false, out may
        // already hold a size and zeroed bytes, so it counts only on true.
        return raster->GetLevelSize(0) == out.mBytes.size() && raster->GetPixels(out.mBytes.data(), 0) == 0;
    }
};

} // namespace

bool cEditorResourceStore::ExportCollada(cEditorModel* model, bool withSkin, const std::u16string& folder,
                                         const std::u16string& file)
{
    // Unlike ExportXsf, this export also insists on a folder.
    if (!model || file.empty() || folder.empty())
        return false;
    cExportPartMeshes meshes;
    BakeExport::ColladaSkinInput skin;
    const bool skinned = withSkin && IsSkinResultConsistent(EditorBakeSet::kLive) &&
                         BakeExport::ColladaSkinFromCreatureSkin(GetBakeSet(EditorBakeSet::kLive)->GetSkin(1)->CreatureSkin(),
                                                                 skin, RecordMeshes(meshes));
    // Without a skin every part is a joint where it stands, in the editor's part hierarchy,
    // with its first mesh painted as the part is.
    std::vector<BakeExport::ColladaExportPart> parts;
    // Owns the meshes that the parts point to with plain pointers, so it has to live until the
    // export has run. Growing the vector moves the owners and not the meshes, which keeps those
    // pointers valid.
    std::vector<std::unique_ptr<BakeExport::ColladaPartMesh>> partMeshes;
    for (cEditorRigblock* rigblock : model->GetRigblocks())
    {
        if (!rigblock)
            continue;
        BakeExport::ColladaExportPart part;
        for (int k = 0; k < 3; ++k)
            part.mPosition[k] = rigblock->mPosition[k];
        part.mOrientation = rigblock->mOrientation;
        part.mScale = rigblock->mScale;
        part.mParent = GetParentPartIndex(model, rigblock);
        const cMeshData* mesh = skinned ? nullptr : meshes.FirstMeshOf(rigblock);
        auto read = std::make_unique<BakeExport::ColladaPartMesh>();
        cPartBatchMaterials materials(rigblock);
        // A mesh that cannot be converted is dropped here and its part stays in the export as a
        // joint without a mesh.
        if (mesh && BakeExport::ColladaPartMeshFromMeshData(*mesh, *read, &materials))
        {
            part.mMesh = read.get();
            partMeshes.push_back(std::move(read));
        }
        parts.push_back(part);
    }
    cStorePaintSource paints;
    const std::string name = ConvertToString8FromString16(file);
    if (!BakeExport::ExportCollada(file, parts, skinned ? &skin : nullptr, folder, &paints))
    {
        AppLog("editor: the COLLADA export of %s could not be written", name.c_str());
        return false;
    }
    AppLog("editor: exported %s.dae", name.c_str());
    AppLog("editor: %zu of %zu parts gave the COLLADA export their meshes (the others are joints only)",
           meshes.GetListedCount(), meshes.GetAskedCount());
    return true;
}

namespace {

// The baked model and maps as the App's services hold them.
class cStoreBakedSource final : public BakeExport::IBakedCreatureSource
{
public:
    bool CopyBakedMeshes(const Zo::ResourceKey& modelKey, std::vector<cMeshData*>& out) override
    {
        IPropertyManager* properties = GetPropertyManager();
        cPropertyList* list = nullptr;
        if (!properties || !properties->GetPropertyList(modelKey.mInstance, modelKey.mGroup, list) || !list)
            return false;
        // The lookup goes from the model's property list to the key of its baked model, and from
        // there to the resource. If the list names none, the key is set back to all ones in case
        // the getter touched it.
        Zo::ResourceKey baked{kAny, kAny, kAny};
        if (!cPropertyList::GetKey(list, BakeExport::kPropertyBakedModel, baked))
            baked = {kAny, kAny, kAny};
        list->Release();
        ResourceManager* resources = ResourceManager::Get();
        IResourceObject* object = nullptr;
        if (!resources || !resources->GetResource(baked, &object) || !object)
            return false;
        // True means that the baked record was found. out still gains no meshes when the object is
        // not an object arena or the instance cannot be made from it, so the caller has to look at
        // the list as well.
        if (auto* arena = dynamic_cast<cObjectArenaResource*>(object))
        {
            auto* instance = new cModelInstance();
            instance->AddRef();
            if (instance->InitFromObjectResource(arena))
                instance->GetPosedMeshes(Transform(), out);
            instance->Release();
        }
        object->Release();
        return true;
    }

    bool WriteTargetTga(const char* targetName, const std::string& path) override
    {
        cGraphicsSystem* graphics = GetGraphicsSystem();
        if (!graphics)
            return false;
        const std::string name = targetName;
        // The names are matched exactly, and whatever is neither of the first two goes to the
        // third target.
        const cGraphicsSystem::eTarget target = name == "FinalBakedRTT" ? cGraphicsSystem::kFinalBakedRTT
                                                : name == "BakeInfoRTT"  ? cGraphicsSystem::kBakeInfoRTT
                                                                         : cGraphicsSystem::kNMapSpecRTT;
        cTextureManager* textures = graphics->GetTextureManager();
        return textures && textures->WriteTextureTga(graphics->GetTargetTexture(target), path.c_str());
    }
};

} // namespace

bool cEditorResourceStore::ExportBakedTextures(cEditorModel* model, const std::u16string& folder,
                                               const std::u16string& file, const Zo::ResourceKey& key)
{
    if (!model || file.empty())
        return false;
    // The baked data is found through the key alone; the model is only required to be there.
    // kWritten is the one result that counts as success, and the others are logged with their
    // text.
    cStoreBakedSource source;
    const BakeExport::eBakedExportResult result = BakeExport::ExportBakedCreature(file, folder, key, source);
    const std::string name = ConvertToString8FromString16(file);
    if (result != BakeExport::eBakedExportResult::kWritten)
    {
        AppLog("editor: baked export of %s failed: %s", name.c_str(), BakeExport::BakedExportResultText(result));
        return false;
    }
    AppLog("editor: exported %s.xsf", name.c_str());
    return true;
}
