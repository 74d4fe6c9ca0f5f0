#include "editor/mode/EditorResourceStore.h"

#include "app/kernel/AppDatabases.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyManager.h"
#include "app/resources/IDatabase.h"
#include "app/resources/IResourceFactory.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/pixor/CodecRegistry.h"
#include "graphics/core/textures/GIFExport.h"
#include "graphics/core/textures/GraphicsFactory.h"

#include "Core/AxlKernel/io/MemoryStream.h"

namespace {

constexpr uint32_t kAny = 0xFFFFFFFFu;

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
    EditorKeyFilter mFilter;
};

} // namespace

bool cEditorResourceStore::Matches(const EditorKeyFilter& filter, const Zo::ResourceKey& key)
{
    if (filter.mInstance != kAny && filter.mInstance != key.mInstance)
        return false;
    if (filter.mType != kAny && filter.mType != key.mType)
        return false;
    return filter.mGroup == kAny || (filter.mGroup & filter.mMask) == (key.mGroup & filter.mMask);
}

IDatabase* cEditorResourceStore::DatabaseForGroup(uint32_t group)
{
    return GetAppDatabase(group);
}

IDatabase* cEditorResourceStore::FindDatabase(const Zo::ResourceKey& key)
{
    ResourceManager* resources = ResourceManager::Get();
    return resources ? resources->FindDatabase(key) : nullptr;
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
    return database && database->DeleteRecord(key);
}

void cEditorResourceStore::DropPropertyList(const Zo::ResourceKey& key)
{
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

bool cEditorResourceStore::WriteThumbnail(uint32_t texture, const Zo::ResourceKey& key, IDatabase* database)
{
    auto* image = new cImageExport;
    image->AddRef();
    bool written = false;
    if (database && ReadTexturePixels(texture, image->mWidth, image->mHeight, image->mPixels) &&
        image->mPixels.size() == size_t(image->mWidth) * image->mHeight * 4)
    {
        Pixor::RegisterBuiltInCodecs();
        auto* stream = new Zo::IO::MemoryStream;
        stream->AddRef();
        stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        const bool encoded = cGraphicsFactory::EncodePngExport(*image, stream, kPngImageExportNoAlphaType);
        written = encoded && WriteRecordData(database, key, stream->GetData(), uint32_t(stream->GetSize()));
        stream->Release();
    }
    image->Release();
    return written;
}

bool cEditorResourceStore::WriteGif(int32_t tileSize, const std::string& name, const std::vector<int32_t>& order,
                                    int32_t frameCount, float frameDelay)
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!ReadAtlasPixels(width, height, pixels) || pixels.size() != size_t(width) * height * 4)
        return false;
    return OV::Graphics::WriteAnimatedGIFSheet(pixels.data(), width, height, tileSize,
                                               OV::Graphics::AnimatedGIFPath(name.c_str()),
                                               order.empty() ? nullptr : order.data(), frameCount, frameDelay, true);
}
