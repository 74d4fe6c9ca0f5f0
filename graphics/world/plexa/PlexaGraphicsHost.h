#pragma once
// cPlexaGraphicsHost: the renderer's graphics host for the effects system. It loads the
// resources effects use and hands out integer handles to them, turns effect material
// descriptions into compiled materials with material infos, decides the blend mode of
// effect materials and loads the models of effect models.
//
// Lifecycle: constructed (count 1 for its maker) -> Init (the resource, texture and material
// managers of the App service table) -> published as App service slot 26 -> Reset at the
// renderer's shutdown -> destroyed by its last Release. Main thread only.
//
// Handles are indices into a table of resources; a released index is reused by the next
// acquire. A handle outside the table, or one already released, does nothing.

#include "effects/IGraphicsHost.h"

#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>

class ResourceManager;
class ITextureManager;
class cImageData;
class cMaterialInfo;
class IEffectsModel;
class ISingleModelHandler;
namespace Materials {
struct cMaterial;
class cMaterialManager;
}

class cPlexaGraphicsHost final : public Plexa::IGraphicsHost
{
public:
    // Resource kinds of AcquireResourceHandle: 9 to 13.
    static constexpr uint32_t kResourceTypes[5] = {0x03E421E9, 0x03E421EC, 0x03E421ED, 0x03E421EA, 0x03E421EB};
    static constexpr uint32_t kArenaModelType = 0x2F4E681B;
    static constexpr uint32_t kCompiledModelType = 0x00E6BCE5;
    static constexpr uint32_t kConstantsId = 518;
    static constexpr uint32_t kConstantCount = 64;

    // What the host keeps for an effect material: the compiled material and its info.
    struct EffectMaterial
    {
        Materials::cMaterial* material = nullptr;
        cMaterialInfo* info = nullptr; // one reference
    };

    cPlexaGraphicsHost();

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;

    // Takes the managers from the App service table and registers the collection factory
    // unless one is there. True.
    bool Init();
    // Releases every handle, the effect materials, the effects context and the managers. True.
    bool Reset();

    Zo::COM::IRefCount* GetEffectsContext() override { return mEffectsContext; }
    // Holds context (one reference), releasing the one before.
    void SetEffectsContext(Zo::COM::IRefCount* context);
    uint32_t GetCollectionValue(uint32_t collection, uint32_t ignored) override;
    bool AcquireResourceHandle(int32_t kind, uint32_t instance, uint32_t group, int32_t& outHandle) override;
    // 1 after calling the handle's resource; 0 for a handle outside the table or released.
    int32_t CallResourceHandle(int32_t handle, intptr_t a, intptr_t b, intptr_t c) override;
    void ReleaseResourceHandle(int32_t handle) override;
    // Map images are the image data of the kind's resource type; a cube's six faces are
    // reported one below the other (six times the face's height).
    bool FindMapImage(int32_t kind, uint64_t id, int32_t& outHandle) override;
    bool GetMapImage(int32_t handle, Plexa::MapImage& out) override;
    void ReleaseMapImage(int32_t handle) override;
    // False, and nothing stored, for a description without material or with a parameter
    // that reads more floats than its array holds.
    bool BuildEffectMaterial(uint32_t materialId, uint32_t ignored, const Plexa::EffectMaterialBuild& description) override;
    // Modes 0 and 32 become 2, 3 or 4 by the shader data the material's current pass state
    // uses (ids 2, 5 and 19) when that state blends (flag 0x100000); any other mode stays.
    int32_t ChooseEffectBlend(uint32_t materialId, uint32_t group, int32_t mode) override;

    // An effects model (one reference in out) for the model (instance, group): an arena, else
    // a compiled model, loaded now or later. False when neither can be asked for.
    bool LoadEffectModel(uint32_t instance, uint32_t group, IEffectsModel*& out);
    const EffectMaterial* FindEffectMaterial(uint32_t materialId) const;
    bool HasEffectMaterial(uint32_t materialId) const;

    // The handlers of single models by model key (one reference each); null removes one.
    void SetSingleModelHandler(uint64_t modelKey, ISingleModelHandler* handler);
    ISingleModelHandler* FindSingleModelHandler(uint64_t modelKey) const;
    // A registered custom particle vertex kind (16 to 31): its mode, format slot and element
    // offsets. None is registered: every kind answers null.
    struct CustomParticleKind
    {
        uint32_t mMode = 0;
        uint32_t mFormatSlot = 0;
        int32_t mOffsets[8] = {};
    };
    const CustomParticleKind* FindCustomParticleKind(uint32_t kind) const;
    // The particle kind a material's particles use: the base kind while no custom kind is
    // registered for it.
    uint32_t GetDefaultParticleKind(uint32_t materialId, uint32_t group, uint32_t baseKind) const;

    size_t GetHandleTableSize() const { return mHandles.size(); }
    size_t GetMapImageCount() const;
    size_t GetFreeHandleCount() const { return mFreeHandles.size(); }

private:
    // Lets go of every effect resource handle (the free list too) and every map image.
    void ReleaseHandlesAndMapImages();
    ~cPlexaGraphicsHost() override;
    Materials::cMaterial* CompiledMaterial(uint32_t materialId) const;

    std::atomic<int32_t> mRefCount{1};
    ResourceManager* mResources = nullptr;
    ITextureManager* mTextures = nullptr; // the App entry: the texture manager's kernel view
    Materials::cMaterialManager* mMaterials = nullptr;
    Zo::COM::IRefCount* mEffectsContext = nullptr;
    std::vector<Plexa::IEffectResource*> mHandles;
    std::vector<int32_t> mFreeHandles;
    struct MapImageEntry
    {
        cImageData* image = nullptr; // one reference; null: a free entry
        int32_t kind = 0;
    };
    std::vector<MapImageEntry> mMapImages;
    std::unordered_map<uint32_t, EffectMaterial> mEffectMaterials;
    std::unordered_map<uint32_t, Zo::COM::IRefCount*> mObjects;
    std::unordered_map<uint64_t, ISingleModelHandler*> mSingleModelHandlers;
};

// Registers the host as the graphics system's effects graphics service: made and initialised
// at the renderer's start-up, published in App service slot 26 (GetPlexaGraphicsHost), reset
// and released at its shutdown.
void RegisterPlexaGraphicsHost();
