#pragma once
// cModelWorldManager: the single owner of the model worlds. It creates and destroys worlds
// under caller-chosen ids, finds them by id, remembers one active world, hands out up to 64
// model tag bits, keeps the model listeners that worlds notify, updates every world each
// frame and offers a debug pick that toggles the nearest picked model's selection flag.
// Made by the graphics system through the creator RegisterModelWorldManager installs and
// published in the App service table's model-manager entry. Main thread only.

#include "graphics/core/system/services/GraphicsManagers.h"
#include "graphics/world/models/ModelRecord.h"

#include <cstdint>
#include <map>
#include <vector>

class cModelWorld;
class cTextureManager;
class cViewer;

// Told when models come, go, move or change visibility. The manager does not own listeners.
class IModelListener
{
public:
    virtual void ModelAdded(ModelHandle handle) = 0;
    virtual void ModelRemoved(ModelHandle handle) = 0;
    virtual void ModelMoved(ModelHandle handle) = 0;
    virtual void ModelVisibilityChanged(ModelHandle handle, bool visible) = 0;

protected:
    ~IModelListener() = default;
};

class cModelWorldManager final : public IGraphicsManager
{
public:
    static constexpr uint32_t kGameWorld = 0x06B8D4B1;
    static constexpr uint32_t kUILayerWorld = 0x032FAB08;

    cModelWorldManager() = default;
    cModelWorldManager(const cModelWorldManager&) = delete;
    cModelWorldManager& operator=(const cModelWorldManager&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    // Takes the graphics system's texture manager unless one was given.
    bool Initialize() override;
    // The texture manager through which the worlds load their models' textures (null: none).
    void SetTextureManager(cTextureManager* textures) { mTextures = textures; }
    cTextureManager* GetTextureManager() const { return mTextures; }
    // Releases the active world, shuts every world down in id order and empties the map;
    // tag bits and listeners stay.
    bool Shutdown() override;
    // The graphics system's frame: the game step advances animations, the real step colours.
    void Update(float gameSeconds, float realSeconds, uint32_t realMilliseconds) override;

    // A new, initialised world stored under id (replacing, and releasing, a world stored
    // there before). The caller receives no reference of its own. The name is not kept.
    cModelWorld* CreateWorld(uint32_t id, const char* name, bool allowRawMeshes);
    void DestroyWorld(uint32_t id);
    cModelWorld* GetWorld(uint32_t id) const;
    // The world at that address when it is one of this manager's, else null.
    cModelWorld* FindWorldAt(const void* address) const;
    cModelWorld* GetActiveWorld() const { return mActiveWorld; }
    void SetActiveWorld(cModelWorld* world);

    // The bit of the tag (a new one, in call order, while fewer than 64 are given); -1 past 64.
    int32_t GetTagBit(uint32_t tagId, const char* name);
    int32_t FindTagBit(uint32_t tagId) const;

    bool AddListener(IModelListener* listener);
    bool RemoveListener(IModelListener* listener);
    const std::vector<IModelListener*>& GetListeners() const { return mListeners; }

    // Picks under the screen point through every pickable world and toggles the debug
    // selection flag of the nearest model hit; true when any world was asked.
    bool DebugPick(float x, float y, const cViewer& viewer);
    // The same from a segment already in world space.
    bool DebugPickSegment(const float start[3], const float end[3]);

    // Calls Update of every world in id order.
    void UpdateWorlds(float animationStep, float colourStep);

private:
    ~cModelWorldManager() override;

    int32_t mRefCount = 0;
    std::map<uint32_t, cModelWorld*> mWorlds; // one reference each
    std::map<uint32_t, int32_t> mTagBits;
    int32_t mTagCount = 0;
    cModelWorld* mActiveWorld = nullptr;
    std::vector<IModelListener*> mListeners;
    cTextureManager* mTextures = nullptr; // not owned: the graphics system's
};

// Registers the manager's creator with the graphics system.
void RegisterModelWorldManager();
