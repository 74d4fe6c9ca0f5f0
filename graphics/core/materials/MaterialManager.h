#pragma once
// The material manager: turns material ids into materials and owns what they stand on. It
// reads the material set (shaders, materials with their state container, shader fragments,
// render pipelines) from the package that holds the material records of the current
// material-set number, numbers dynamic materials from 512 upward for compiled states found
// in containers, renumbers the material references that model files embed, applies texture
// bindings once their textures have loaded, and publishes the time and screen-size shader
// data every frame. The material and id maps are guarded by a recursive lock, since model
// loading on job threads asks for materials.

#include "graphics/core/materials/RenderTime.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/materials/IRenderPipeline.h"
#include "graphics/core/materials/ParameterSet.h"
#include "graphics/core/textures/GameModel.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class IDatabase;
class cObjectArenaResource;
class cTexture;
class cTextureManager;

namespace Zo::IO {
class IStream;
}

namespace Materials {

class cShaderFragments;
class cShaderGenerator;
class cShaderLibrary;
class IContainerSource;
class IFragmentSelector;

inline constexpr uint32_t kMaterialRecordType = 0x0469A3F7u;
inline constexpr uint32_t kGroupMaterialList = 0x40212000u;
inline constexpr uint32_t kGroupStateArena = 0x40212001u;
inline constexpr uint32_t kGroupFragments = 0x40212002u;
inline constexpr uint32_t kGroupShaders = 0x40212004u;
inline constexpr uint32_t kGroupPipelines = 0x40212005u;
inline constexpr uint32_t kFirstDynamicMaterial = 512;
inline constexpr uint32_t kShaderDataScreen = 516;
// App properties.
inline constexpr uint32_t kPropRuntimeShaders = 0x05FB85A3u;
inline constexpr uint32_t kPropShaderCacheLimit = 0x05FB85A4u;
inline constexpr uint32_t kPropOutputNormals = 0x083CE106u;
inline constexpr uint32_t kPropMaterialSet = 0x1A34E253u;
inline constexpr uint32_t kPropMaterialSetOverride = 0xE1408308u;
inline constexpr int32_t kAlertMissingPackage = 1004;

// The material-set number: b when 0 <= b < a (as signed numbers), else a.
uint32_t ChooseMaterialSet(uint32_t a, uint32_t b);

class cMaterialManager : public IGameModelMaterials
{
public:
    static constexpr uint32_t kInterfaceId = 0x08E06E77u;

    cMaterialManager();
    int32_t AddRef();
    int32_t Release();

    // Neighbours (not owned): where containers come from, how a pass's rules become fragment
    // lists, how stored pipelines are made. Each may stay null.
    IContainerSource* mContainers = nullptr;
    tPipelineFactory mPipelineFactory;
    cTextureManager* mTextureManager = nullptr;
    // The package of the material records; null: asked of the resource manager at each load.
    IDatabase* mPackage = nullptr;
    // The renderer's back-buffer size; without it the device's present size.
    std::function<void(uint32_t& width, uint32_t& height)> mBackBufferSize;
    void SetFragmentSelector(IFragmentSelector* selector);

    bool Initialize();
    bool Shutdown();
    // Per frame: time and screen data, pending bindings, a changed material set reloads.
    bool Update();
    // There is no text form of materials: does nothing.
    void LoadMaterialScript(const char* path);
    // (Re)loads the material set from the package holding its records; false (after alert
    // 1004) when there is none or a record fails.
    bool Load();
    // After a load, before the first draw: the generator makes the shaders the rules of each
    // generated shader's passes pick in the current state. Returns the shaders compiled.
    uint32_t PrepareGeneratedShaders();

    bool IsMaterialAvailable(uint32_t id, uint32_t group);
    bool IsMaterialLoaded(uint32_t id);
    bool HasMaterial(uint32_t id) override { return IsMaterialLoaded(id); }
    // Never null: the record of id, made on first use (not loaded: state 0 is the invalid
    // state).
    cMaterial* GetMaterial(uint32_t id);
    // 0xFFFFFFFF gives null.
    void GetMaterials(uint32_t count, const uint32_t* ids, cMaterial** out) override;
    cMaterial* FindMaterial(uint32_t id, int32_t flag);
    const char* GetMaterialName(const cMaterial* material) const;
    uint32_t GetMaterialId(const cMaterial* material) const;
    void GetMaterialIds(uint32_t count, cMaterial* const* materials, uint32_t* out) const override;
    // Appends each bound texture the filter accepts, adding a use to it.
    void CollectMaterialTextures(const cMaterial* material, std::vector<cTexture*>& out,
                                 bool (*filter)(const cTexture*) = nullptr) const;
    // The id of a compiled state found in a container (numbered from 512 on first sight).
    uint32_t GetDynamicMaterialId(void* state, IMaterialContainer* container);
    // The id of an arena material word of an object resource: the word is the slot of a
    // compiled state that the resource's own arena lists, numbered as a dynamic material
    // whose container is the resource (one container per resource, kept until
    // ReleaseContainer). kNoMaterial for a word that names no compiled state of the resource.
    uint32_t GetArenaMaterialId(uint32_t word, cObjectArenaResource* resource);
    // The container of the material id with one reference for the caller; null when the id
    // has no record or its record no container. Makes no record.
    IMaterialContainer* GetMaterialContainer(uint32_t id);

    // The reference list of dynamic materials among ids; ids whose state cannot be found in
    // their container become 0xFFFFFFFF. Returns the ids that named such materials.
    int32_t WriteMaterialReferences(uint32_t count, uint32_t* ids, Zo::IO::IStream* stream,
                                    const Zo::ResourceKey* defaultKey = nullptr) override;
    // Reads a reference list and renumbers ids (in place); the number of ids replaced, or
    // -1 for a bad list. Containers loaded are appended to containers when given (one
    // reference each).
    int32_t ReadMaterialReferences(Zo::IO::IStream* stream, uint32_t count, uint32_t* ids,
                                   std::vector<IMaterialContainer*>* containers = nullptr,
                                   const Zo::ResourceKey* defaultKey = nullptr) override;
    int32_t CollectMaterialDependencies(uint32_t count, uint32_t* ids, std::vector<Zo::ResourceKey>& out,
                                        const Zo::ResourceKey* defaultKey = nullptr) override;

    // The parameter set whose name has this lower-case FNV-1 hash, or null. The manager holds
    // the set "Tarn" with its switch "RenderUIOnly" (off).
    cParameterSet* FindParameterSet(uint32_t nameHash);

    IRenderPipeline* GetPipeline(uint32_t id) const;
    void SetPipeline(uint32_t id, IRenderPipeline* pipeline);

    // Unloads the dynamic materials of the container and forgets the ids of its states.
    void ReleaseContainer(IMaterialContainer* container);
    // ReleaseContainer of the arena resource's container, when it has one.
    void ReleaseArenaContainer(const cObjectArenaResource* arena) override;

    bool SaveMaterials(IDatabase* package);
    bool SaveShaderFragments(IDatabase* package);
    bool SaveShaders(IDatabase* package);
    bool SavePipelines(IDatabase* package);
    bool LoadMaterials(IDatabase* package);
    bool LoadShaderFragments(IDatabase* package);
    bool LoadShaders(IDatabase* package);
    bool LoadPipelines(IDatabase* package);

    void OnDeviceLost();
    void OnDeviceRestored();

    uint32_t GetMaterialSet() const { return mMaterialSet; }
    // The materials the loaded material list named.
    uint32_t GetListedMaterialCount() const { return uint32_t(mListOrder.size()); }
    tz::graphics::RenderStateBlock* GetInvalidState() const { return mInvalidState; }
    const std::vector<cMaterial*>& GetPendingBindings() const { return mPending; }
    cShaderLibrary& GetShaderLibrary() { return *mLibrary; }
    cShaderFragments& GetFragments() { return *mFragments; }
    cShaderGenerator& GetGenerator() { return *mGenerator; }
    const float* GetScreenData() const { return mScreen; }

private:
    virtual ~cMaterialManager();
    cMaterial* GetMaterialLocked(uint32_t id);
    void ResetMaterials();
    void SetInvalidState(tz::graphics::RenderStateBlock* state);
    uint32_t ReadMaterialSet() const;
    // The emitted references of WriteMaterialReferences and CollectMaterialDependencies.
    int32_t EmitReferences(uint32_t count, uint32_t* ids, std::vector<cMaterialReference>& out,
                           const Zo::ResourceKey* defaultKey);

    std::atomic<int32_t> mRefCount{1};
    std::unique_ptr<cShaderLibrary> mLibrary;
    std::unique_ptr<cShaderFragments> mFragments;
    std::unique_ptr<cShaderGenerator> mGenerator;
    cTexture* mDefaultTexture = nullptr;
    std::unordered_map<uint32_t, std::unique_ptr<cMaterial>> mMaterials;
    std::unordered_map<void*, uint32_t> mDynamicIds;
    // The container of each object resource whose arena materials were numbered (one
    // reference each).
    std::unordered_map<const cObjectArenaResource*, IMaterialContainer*> mResourceContainers;
    tz::graphics::RenderStateBlock* mInvalidState = nullptr;
    cMaterial* mInvalidMaterial = nullptr;
    uint32_t mMaterialSet = 0;
    IMaterialContainer* mStateArena = nullptr;
    std::vector<uint32_t> mListOrder; // material ids in the order the list gave them
    // The time's last counter reading and its microseconds since the start: the counter's change
    // each frame, or under a fixed frame step the step, so the time runs on from where it was
    // when the step is set or taken off.
    uint64_t mLastMicroseconds = 0;
    uint64_t mElapsedMicroseconds = 0;
    bool mStarted = false;
    struct
    {
        float mSeconds = 0;
        uint32_t mFrame = 0;
    } mTime;
    uint32_t mFrameCounter = 0;
    float mScreen[4] = {};
    uint32_t mNextDynamicId = kFirstDynamicMaterial;
    std::map<uint32_t, IRenderPipeline*> mPipelines;
    std::unordered_map<uint32_t, cParameterSet> mParameterSets;
    std::vector<cMaterial*> mPending;
    mutable std::recursive_mutex mLock;
};

} // namespace Materials
