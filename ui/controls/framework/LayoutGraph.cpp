#include "ui/controls/framework/LayoutGraph.h"

#include "app/resources/ResourceManager.h"
#include "ui/controls/framework/SerializationService.h"

namespace Zo::AxlWin {

LayoutGraph::LayoutGraph() = default;

LayoutGraph::~LayoutGraph()
{
    Unload();
    for (auto& [id, object] : mPublished)
        object->Release();
}

void LayoutGraph::OnResourceChanged()
{
    Load();
}

void LayoutGraph::Reset()
{
    Unload();
    mExternal.clear();
    std::unordered_map<uint32_t, IClassObject*> published;
    published.swap(mPublished);
    for (auto& [id, object] : published)
        object->Release();
}

void LayoutGraph::SetService(SerializationService* service, uint32_t flags)
{
    mpService = service;
    mFlags = flags;
}

bool LayoutGraph::SetKeyAndLoad(const ResourceKey& key)
{
    mKey = key;
    return Load();
}

void LayoutGraph::ReleaseObjects(std::vector<IClassObject*>& objects)
{
    std::vector<IClassObject*> released;
    released.swap(objects);
    for (IClassObject* object : released)
        if (object)
            object->Release();
}

bool LayoutGraph::Fail(std::vector<IClassObject*>& earlier, uint32_t code)
{
    if (code != 0)
        mpService->ReportError(code);
    // What a failed read made goes; the earlier objects stay.
    ReleaseObjects(mObjects);
    mObjects.swap(earlier);
    return false;
}

bool LayoutGraph::Load()
{
    if (!mpService)
        return false;
    std::vector<IClassObject*> earlier;
    earlier.swap(mObjects);
    ResourceManager* resources = ResourceManager::Get();
    if (!resources)
        return Fail(earlier, kGraphNoResourceManager);
    IDatabase* database = resources->FindDatabase(mKey);
    if (!database)
        return Fail(earlier, kGraphNoDatabase);
    IDatabaseRecord* record = nullptr;
    if (!database->OpenRecord(mKey, &record, 1, 3, true, nullptr) || !record)
        return Fail(earlier, kGraphCannotOpen);
    // Closing gives the record back to its database; the reference goes with it.
    const auto close = [record] {
        record->Close();
        record->Release();
    };
    IO::IStream* stream = record->GetStream();
    if (!stream)
    {
        close();
        return Fail(earlier, kGraphNoStream);
    }
    // The manager prints the key of a resource without a name: that one keeps the graph's.
    if (resources->HasKeyName(mKey))
    {
        std::u16string name;
        resources->GetKeyName(mKey, name);
        if (!name.empty())
            mName = name;
    }
    const uint32_t result = mpService->ReadLayout(stream, mName.c_str(), this);
    close();
    if (result != 0)
        return Fail(earlier, 0);
    std::vector<IClassObject*> loaded;
    loaded.swap(mObjects);
    mObjects.swap(earlier);
    Unload();
    mObjects.swap(loaded);
    OnLoaded();
    if (mFlags & kGraphWatch)
    {
        mpWatcher = static_cast<IResourceReloadWatcher*>(mpService->FindPlugin(kIID_IResourceReloadWatcher));
        if (mpWatcher)
            mpWatcher->Watch(&mKey, this);
    }
    return true;
}

void LayoutGraph::Unload()
{
    if (mpWatcher)
    {
        mpWatcher->Unwatch(&mKey, this);
        mpWatcher = nullptr;
    }
    OnUnloaded();
    ReleaseObjects(mObjects);
}

void LayoutGraph::Clear()
{
    ReleaseObjects(mObjects);
}

void LayoutGraph::Add(IClassObject* object)
{
    if (!object)
        return;
    object->AddRef();
    mObjects.push_back(object);
}

void LayoutGraph::Publish(uint32_t id, IClassObject* object)
{
    if (object)
        object->AddRef();
    IClassObject*& slot = mPublished[id];
    IClassObject* old = slot;
    slot = object;
    if (!object)
        mPublished.erase(id);
    if (old)
        old->Release();
}

IClassObject* LayoutGraph::Lookup(uint32_t id)
{
    const auto it = mExternal.find(id);
    return it == mExternal.end() ? nullptr : it->second;
}

void LayoutGraph::SetExternal(uint32_t id, IClassObject* object)
{
    if (object)
        mExternal[id] = object;
    else
        mExternal.erase(id);
}

IClassObject* LayoutGraph::GetPublished(uint32_t id) const
{
    const auto it = mPublished.find(id);
    return it == mPublished.end() ? nullptr : it->second;
}

} // namespace Zo::AxlWin
