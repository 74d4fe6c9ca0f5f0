#pragma once
// LayoutGraph: owns the top-level objects a layout document made, knows the resource key it
// came from and, with flag 0x1, reloads itself when the reload watcher reports that resource
// changed. A reload replaces the objects only once the new document was read: a failed one
// keeps the earlier objects and the watch, and releases what the failed read made.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "ui/controls/framework/LayoutGraphInterfaces.h"
#include "ui/controls/framework/ResourceReloadWatcher.h"

namespace Zo::AxlWin {

class SerializationService;

// Graph flag: watch the resource and reload on change.
inline constexpr uint32_t kGraphWatch = 0x1;

class LayoutGraph : public IResourceListener, public ILayoutGraph
{
public:
    LayoutGraph();
    ~LayoutGraph() override;
    LayoutGraph(const LayoutGraph&) = delete;
    LayoutGraph& operator=(const LayoutGraph&) = delete;

    // Load.
    void OnResourceChanged() override;
    // Unload, then empty the external and published objects.
    virtual void Reset();
    virtual void OnLoaded() {}
    virtual void OnUnloaded() {}
    // Reads the key's record through the service; false (reported through the service) when
    // it cannot be had or read.
    virtual bool Load();

    void SetService(SerializationService* service, uint32_t flags);
    bool SetKeyAndLoad(const ResourceKey& key);
    bool TestFlags(uint32_t mask) const { return (mFlags & mask) != 0; }
    // Stops watching, OnUnloaded, releases the top-level objects.
    void Unload();

    // ILayoutGraph
    void Clear() override;
    void Add(IClassObject* object) override;
    uint32_t GetFlags() override { return mFlags; }
    void Publish(uint32_t id, IClassObject* object) override;
    IClassObject* Lookup(uint32_t id) override;

    // An object the documents may refer to by id without defining it (not counted).
    void SetExternal(uint32_t id, IClassObject* object);
    IClassObject* GetPublished(uint32_t id) const;
    const std::vector<IClassObject*>& GetObjects() const { return mObjects; }
    std::u16string_view GetName() const { return mName; }
    const ResourceKey& GetKey() const { return mKey; }
    bool IsWatching() const { return mpWatcher != nullptr; }

private:
    void ReleaseObjects(std::vector<IClassObject*>& objects);
    bool Fail(std::vector<IClassObject*>& earlier, uint32_t code);

    SerializationService* mpService = nullptr;
    IResourceReloadWatcher* mpWatcher = nullptr;
    ResourceKey mKey;
    uint32_t mFlags = 0;
    std::unordered_map<uint32_t, IClassObject*> mExternal;
    std::unordered_map<uint32_t, IClassObject*> mPublished;
    std::vector<IClassObject*> mObjects;
    std::u16string mName = u"***";
};

} // namespace Zo::AxlWin
