/*
 * Serves the effects with graphics resources: resource handles, map images, materials built from
 * effect parameters, a blend choice and models. Init fetches the managers, and until then the
 * loading calls fail because the pointers are null; Reset clears these pointers and the tables of
 * handles, images, materials and handlers. Handles are plain indices into two separate tables, so
 * one from AcquireResourceHandle means nothing to the map image calls. A material stored by
 * BuildEffectMaterial is what ChooseEffectBlend looks at first.
 */
#include "graphics/world/plexa/PlexaGraphicsHost.h"
#include "graphics/world/plexa/ISingleModelHandler.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/system/services/GraphicsManagers.h"
#include "graphics/core/textures/ImageData.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/objects/IEffectsModel.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"

#include "effects/IMapInfo.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kBlendingState = 0x100000;
constexpr uint32_t kFiveFloatsId = 517;

// Whether every float the parameter's use reads lies in its array.
bool ArrayFits(const Plexa::EffectMaterialBuildParameter& p)
{
    // Mirrors the branches of BuildEffectMaterial, which copy from the array without asking for
    // its length, so a new use there needs its count here. Id 9 reads five floats: a length of 4
    // fails. Uses that read no array pass with a null one.
    uint32_t reads = 0;
    if (p.id >= 0x10000)
        reads = p.type == 0 ? 0 : p.count;
    else if (p.id == 8)
        reads = p.count;
    else if (p.id == 9)
        reads = 5;
    return reads == 0 || (p.value.array && reads <= p.arrayLength);
}

// Filled by the callback in ChooseEffectBlend, which has no captures and gets this through its
// context pointer.
struct ParametersSeen
{
    bool two = false;
    bool five = false;
    bool nineteen = false;
};

// The host as a graphics manager of the graphics system.
class cPlexaHostService final : public Zo::tCounted<IGraphicsManager>
{
public:
    bool Initialize() override { return mHost->Init(); }
    bool Shutdown() override { return mHost->Reset(); }
    // Cast to the interface before it turns into a void pointer. The receiver can only cast back
    // to that same type, and the interface's address may differ from the object's.
    void* GetService() override { return static_cast<Plexa::IGraphicsHost*>(mHost); }

private:
    // The host is counted, so the service gives up its reference and leaves the deletion to
    // Release.
    ~cPlexaHostService() override { mHost->Release(); }
    cPlexaGraphicsHost* mHost = new cPlexaGraphicsHost;
};

IGraphicsManager* CreatePlexaHostService()
{
    auto* service = new cPlexaHostService;
    service->AddRef();
    return service;
}

} // namespace

void RegisterPlexaGraphicsHost()
{
    // Only the creator is registered; the host itself is made when the graphics system calls it.
    RegisterGraphicsManagerCreator(eGraphicsManager::kEffectsGraphics, &CreatePlexaHostService);
}

cPlexaGraphicsHost::cPlexaGraphicsHost()
{
    mEffectMaterials.max_load_factor(1.0f);
    mEffectMaterials.rehash(1);
    mObjects.max_load_factor(1.0f);
    mObjects.rehash(1);
}

cPlexaGraphicsHost::~cPlexaGraphicsHost()
{
    for (auto& entry : mObjects)
        if (entry.second)
            entry.second->Release();
    mObjects.clear();
    for (auto& entry : mEffectMaterials)
        if (entry.second.info)
            entry.second.info->Release();
    mEffectMaterials.clear();
    ReleaseHandlesAndMapImages();
    SetEffectsContext(nullptr);
}

int32_t cPlexaGraphicsHost::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0) {
        // Set back to 1 so that an AddRef and Release pair during destruction can't reach 0 again
        // and delete the object twice.
        mRefCount = 1;
        delete this;
    }
    return left;
}

void cPlexaGraphicsHost::ReleaseHandlesAndMapImages()
{
    for (Plexa::IEffectResource* resource : mHandles)
        if (resource)
            resource->Release();
    mHandles.clear();
    // Cleared along with the table: an index left on the free list would point past the end of the
    // emptied vector. Handles given out earlier are void from here on, since their numbers start
    // again at 0.
    mFreeHandles.clear();
    for (MapImageEntry& entry : mMapImages)
        if (entry.image)
            entry.image->Release();
    mMapImages.clear();
}

bool cPlexaGraphicsHost::Init()
{
    mResources = GetResourceManager();
    mTextures = static_cast<ITextureManager*>(GetTextureManager());
    mMaterials = static_cast<Materials::cMaterialManager*>(GetMaterialManager());
    const Plexa::CollectionFactoryMaker maker = Plexa::CollectionFactoryMakerSlot();
    // The factory is registered only when none serves this type yet, so a second Init adds no
    // duplicate. A missing resource manager or maker is not a failure: Init still returns true.
    if (mResources && maker && !mResources->FindFactory(Plexa::kCollectionType, Plexa::kCollectionType))
        if (IResourceFactory* factory = maker()) {
            mResources->RegisterFactory(true, factory, 0);
            factory->Release();
        }
    return true;
}

bool cPlexaGraphicsHost::Reset()
{
    ReleaseHandlesAndMapImages();
    for (auto& entry : mEffectMaterials)
        if (entry.second.info)
            entry.second.info->Release();
    mEffectMaterials.clear();
    for (auto& entry : mSingleModelHandlers)
        entry.second->Release();
    mSingleModelHandlers.clear();
    SetEffectsContext(nullptr);
    // These pointers carry no reference, so they are cleared without a release. Later calls then
    // see null and refuse.
    mResources = nullptr;
    mTextures = nullptr;
    mMaterials = nullptr;
    return true;
}

void cPlexaGraphicsHost::SetSingleModelHandler(uint64_t modelKey, ISingleModelHandler* handler)
{
    // Taken before the old entry is released: when the same handler is set again, its count can't
    // drop to 0 in between. A null handler just removes the entry.
    if (handler)
        handler->AddRef();
    auto found = mSingleModelHandlers.find(modelKey);
    if (found != mSingleModelHandlers.end()) {
        found->second->Release();
        mSingleModelHandlers.erase(found);
    }
    if (handler)
        mSingleModelHandlers[modelKey] = handler;
}

ISingleModelHandler* cPlexaGraphicsHost::FindSingleModelHandler(uint64_t modelKey) const
{
    const auto found = mSingleModelHandlers.find(modelKey);
    // The pointer is lent without a reference and holds only while the handler stays registered.
    return found == mSingleModelHandlers.end() ? nullptr : found->second;
}

const cPlexaGraphicsHost::CustomParticleKind* cPlexaGraphicsHost::FindCustomParticleKind(uint32_t) const
{
    return nullptr;
}

uint32_t cPlexaGraphicsHost::GetDefaultParticleKind(uint32_t, uint32_t, uint32_t baseKind) const
{
    return baseKind;
}

void cPlexaGraphicsHost::SetEffectsContext(Zo::COM::IRefCount* context)
{
    zostl::IntrusivePtrAssign(mEffectsContext, context);
}

uint32_t cPlexaGraphicsHost::GetCollectionValue(uint32_t collection, uint32_t)
{
    IResourceObject* object = nullptr;
    if (!mResources ||
        !mResources->GetResource({collection, Plexa::kCollectionType, Plexa::kCollectionGroup}, &object) || !object)
        return 0;
    // The object may turn out to be of another class, which gives 0. Callers can't tell that, or a
    // failed load, from a stored value of 0.
    const auto* resource = dynamic_cast<const Plexa::ICollectionResource*>(object);
    const uint32_t value = resource ? resource->GetCollectionValue() : 0;
    object->Release();
    return value;
}

bool cPlexaGraphicsHost::AcquireResourceHandle(int32_t kind, uint32_t instance, uint32_t group, int32_t& outHandle)
{
    // The AND is all ones only if both halves are 0xFFFFFFFF, so a key with just one of them
    // passes. Kinds 9 to 13 map to entries 0 to 4 of kResourceTypes.
    if ((instance & group) == 0xFFFFFFFFu || kind < 9 || kind > 13 || !mResources)
        return false;
    IResourceObject* object = nullptr;
    if (!mResources->GetResource({instance, kResourceTypes[kind - 9], group}, &object) || !object)
        return false;
    Plexa::IEffectResource* resource = dynamic_cast<Plexa::IEffectResource*>(object);
    // The table's reference is taken through the effect interface before the loader's is given
    // back, so the object can't die between the two.
    if (resource)
        resource->AddRef();
    object->Release();
    if (!resource)
        return false;
    if (mFreeHandles.empty()) {
        mHandles.push_back(resource);
        outHandle = int32_t(mHandles.size() - 1);
    } else {
        // The index freed last is used first: after releasing 0 and then 2, the next acquire gets
        // 2.
        outHandle = mFreeHandles.back();
        mFreeHandles.pop_back();
        mHandles[size_t(outHandle)] = resource;
    }
    return true;
}

int32_t cPlexaGraphicsHost::CallResourceHandle(int32_t handle, intptr_t a, intptr_t b, intptr_t c)
{
    if (handle < 0 || size_t(handle) >= mHandles.size() || !mHandles[size_t(handle)])
        return 0;
    // The 1 returned below says only that the handle was live; nothing of the call's own outcome
    // is passed on.
    mHandles[size_t(handle)]->Call(a, b, c);
    return 1;
}

void cPlexaGraphicsHost::ReleaseResourceHandle(int32_t handle)
{
    // A handle outside the table or already released changes nothing: releasing it again
    // would put its index on the free list twice and hand one slot to two later acquires.
    if (handle < 0 || size_t(handle) >= mHandles.size() || !mHandles[size_t(handle)])
        return;
    mFreeHandles.push_back(handle);
    Plexa::IEffectResource* resource = mHandles[size_t(handle)];
    // Emptied before the Release, so if that leads back into this class, the slot already counts
    // as released.
    mHandles[size_t(handle)] = nullptr;
    resource->Release();
}

bool cPlexaGraphicsHost::FindMapImage(int32_t kind, uint64_t id, int32_t& outHandle)
{
    // Set first, so that every failing return leaves -1 with the caller.
    outHandle = -1;
    // The low 32 bits are the instance and the high 32 bits the group.
    const uint32_t instance = uint32_t(id), group = uint32_t(id >> 32);
    if ((instance & group) == 0xFFFFFFFFu || kind < 9 || kind > 13 || !mResources)
        return false;
    IResourceObject* object = nullptr;
    if (!mResources->GetResource({instance, kResourceTypes[kind - 9], group}, &object) || !object)
        return false;
    auto* image = dynamic_cast<cImageData*>(object);
    if (!image) {
        object->Release();
        return false;
    }
    // The reference GetResource gave is the entry's.
    size_t slot = 0;
    // Takes the first empty slot, so a released handle number is soon given out again. There is no
    // free list here, as there is for resource handles.
    while (slot < mMapImages.size() && mMapImages[slot].image)
        ++slot;
    if (slot == mMapImages.size())
        mMapImages.emplace_back();
    mMapImages[slot] = {image, kind};
    outHandle = int32_t(slot);
    return true;
}

bool cPlexaGraphicsHost::GetMapImage(int32_t handle, Plexa::MapImage& out)
{
    if (handle < 0 || size_t(handle) >= mMapImages.size() || !mMapImages[size_t(handle)].image)
        return false;
    const MapImageEntry& entry = mMapImages[size_t(handle)];
    uint32_t width = 0, height = 0;
    const uint8_t* pixels = nullptr;
    entry.image->GetImage(width, height, pixels);
    // Kinds 12 and 13 are cubes whose image gives the height of one face. The height reported
    // covers all six: 64 becomes 384. Above 715827882 the product would not fit in 32 bits, and 0
    // is reported instead.
    const bool cube = entry.kind >= 12;
    out.mWidth = width;
    out.mHeight = cube ? (height > 0xFFFFFFFFu / 6 ? 0 : height * 6) : height;
    // Points into the image and not to a copy, so it is good only until ReleaseMapImage.
    out.mPixels = pixels;
    out.mSize = entry.image->mPixels.size();
    // 1-bit images carry the bytes of a row after their pixels.
    out.mStride = entry.image->mHasExtraWord ? entry.image->mExtraWord : 0;
    // An image without pixels gives false although the other fields have been filled.
    return pixels != nullptr;
}

void cPlexaGraphicsHost::ReleaseMapImage(int32_t handle)
{
    if (handle < 0 || size_t(handle) >= mMapImages.size() || !mMapImages[size_t(handle)].image)
        return;
    cImageData* image = mMapImages[size_t(handle)].image;
    mMapImages[size_t(handle)] = {};
    image->Release();
}

size_t cPlexaGraphicsHost::GetMapImageCount() const
{
    // Released slots stay in the vector, so its size would count too many.
    return size_t(std::count_if(mMapImages.begin(), mMapImages.end(),
                                [](const MapImageEntry& entry) { return entry.image != nullptr; }));
}

Materials::cMaterial* cPlexaGraphicsHost::CompiledMaterial(uint32_t materialId) const
{
    return mMaterials ? mMaterials->FindMaterial(materialId, 0) : nullptr;
}

bool cPlexaGraphicsHost::BuildEffectMaterial(uint32_t materialId, uint32_t, const Plexa::EffectMaterialBuild& description)
{
    if (description.instance == 0xFFFFFFFFu && description.group == 0xFFFFFFFFu)
        return false;
    // All parameters are checked before anything is allocated or stored, so a refused build leaves
    // an earlier material of this id as it was.
    if (!std::all_of(description.parameters.begin(), description.parameters.end(), ArrayFits))
        return false;
    // May be null. The entry is stored all the same, and ChooseEffectBlend then falls back to the
    // compiled material of the effect's own id.
    Materials::cMaterial* material = CompiledMaterial(description.instance);
    auto* info = new cMaterialInfo;
    info->AddRef();
    cMITextureSetData* textures = nullptr;
    const bool wantsTextures =
        std::any_of(description.parameters.begin(), description.parameters.end(),
                    [](const Plexa::EffectMaterialBuildParameter& p) { return p.type == Plexa::EffectMaterialBuildParameter::kTypeTexture; });
    if (wantsTextures) {
        textures = new cMITextureSetData;
        info->AddData(textures);
    }
    cMIDataBlock* constants = nullptr;
    const auto constantBlock = [&constants]() {
        // Made when the first constant is written, and filled with zeros so that constants no
        // parameter sets have a defined value.
        if (!constants) {
            const float zeros[kConstantCount] = {};
            constants = new cMIDataBlock(uint16_t(kConstantsId), uint16_t(sizeof zeros), zeros);
        }
        return reinterpret_cast<float*>(constants->Bytes());
    };
    // Writes count floats from values to the constants from first on, never past the last.
    const auto writeConstants = [&](uint32_t first, const float* values, uint32_t count) {
        float* block = constantBlock();
        // Stops at the end of the block: starting two before the end with a count of 4 writes two
        // floats. With null values the block is created but stays zero.
        for (uint32_t i = 0; values && i < count && first + i < kConstantCount; ++i)
            std::memcpy(&block[first + i], &values[i], sizeof(float));
    };

    for (const Plexa::EffectMaterialBuildParameter& p : description.parameters) {
        const uint32_t low = uint32_t(p.id);
        if (p.id >= 0x10000) {
            // Ids step by 16 per constant: 0x10020 gives (0x20 >> 4) = 2, and 0x1002F still gives
            // 2.
            const uint32_t index = (low - 0x10000u) >> 4;
            if (p.type == 0) {
                float* block = constantBlock();
                if (index < kConstantCount)
                    block[index] = p.value.number;
            } else {
                writeConstants(index, p.value.array, p.count);
            }
        } else if (p.id <= 7) {
            if (!textures || !mTextures)
                continue;
            // Ids 0 and 1 go to samplers 0 and 1, and ids 2 to 7 go to samplers 0 to 5. Ids 0 and
            // 2 therefore aim at the same sampler.
            const uint32_t sampler = p.id <= 1 ? low : low - 2;
            // Every texture the App's texture manager hands out is one of its own; the set
            // takes a use of its own and the manager's goes back.
            if (ITexture* texture = mTextures->GetTexture({uint32_t(p.value.key), 0, uint32_t(p.value.key >> 32)}, 0)) {
                textures->mSet.SetTexture(sampler, static_cast<cTexture*>(texture));
                texture->ReleaseUse();
            }
        } else if (p.id == 8) {
            writeConstants(0, p.value.array, p.count);
        } else if (p.id == 9) {
            float five[5];
            // Reading five floats is covered by ArrayFits, which refused shorter or null arrays
            // before the loop.
            std::memcpy(five, p.value.array, sizeof five);
            info->AddData(new cMIDataBlock(uint16_t(kFiveFloatsId), uint16_t(sizeof five), five));
        }
    }
    // Added once after the loop, when every parameter has written to it.
    if (constants)
        info->AddData(constants);

    // Finds the entry or makes an empty one. A rebuild releases the info it replaces, while the
    // material pointer is held without a reference and simply overwritten.
    EffectMaterial& entry = mEffectMaterials[materialId];
    if (entry.info)
        entry.info->Release();
    entry.material = material;
    entry.info = info;
    return true;
}

int32_t cPlexaGraphicsHost::ChooseEffectBlend(uint32_t materialId, uint32_t, int32_t mode)
{
    // Only modes 0 and 32 leave the choice open; others pass through unchanged.
    if (mode != 0 && mode != 32)
        return mode;
    const auto stored = mEffectMaterials.find(materialId);
    Materials::cMaterial* material =
        stored != mEffectMaterials.end() && stored->second.material ? stored->second.material
                                                                     : CompiledMaterial(materialId);
    tz::graphics::RenderStateBlock* state = MaterialStateForPass(material, CurrentRenderPass());
    if (!state || (state->stateFlags & kBlendingState) == 0)
        return mode;
    ParametersSeen seen;
    state->VisitShaderDataIds(
        [](void* context, uint32_t id) {
            auto* s = static_cast<ParametersSeen*>(context);
            s->two |= id == 2;
            s->five |= id == 5;
            s->nineteen |= id == 19;
        },
        &seen);
    // Id 2 is needed for a choice at all. With 2 alone the result is 2, with 2 and 5 it is 3, and
    // with 2, 5 and 19 it is 4. Id 19 without 5 changes nothing and still gives 2.
    if (!seen.two)
        return mode;
    if (!seen.five)
        return 2;
    return seen.nineteen ? 4 : 3;
}

bool cPlexaGraphicsHost::LoadEffectModel(uint32_t instance, uint32_t group, IEffectsModel*& out)
{
    out = nullptr;
    const EffectsModelMaker maker = EffectsModelMakerSlot();
    if (!mResources || !maker)
        return false;
    cAsyncRequest* request = nullptr;
    IResourceObject* object = nullptr;
    bool arena = true;
    // The arena type is tried first and the compiled model only when that fails. The flag records
    // which one answered, because the model is initialised differently for each.
    if (!mResources->GetResourceAsync({instance, kArenaModelType, group}, &request, &object)) {
        arena = false;
        if (!mResources->GetResourceAsync({instance, kCompiledModelType, group}, &request, &object)) {
            if (request)
                request->Release();
            if (object)
                object->Release();
            return false;
        }
    }
    IEffectsModel* model = maker();
    if (model) {
        // An object that is there at once is used at once. Otherwise the load is still running,
        // and the model is given the request to follow it.
        if (object) {
            if (arena)
                model->InitFromArena(object);
            else
                model->InitFromCompiledModel(object);
        } else if (request) {
            model->KeepRequest(request);
        }
    }
    // The references held here go back whether or not a model was made, so a maker that returns
    // null leaks nothing.
    if (request)
        request->Release();
    if (object)
        object->Release();
    out = model;
    return model != nullptr;
}

const cPlexaGraphicsHost::EffectMaterial* cPlexaGraphicsHost::FindEffectMaterial(uint32_t materialId) const
{
    const auto found = mEffectMaterials.find(materialId);
    // Points into the map, so a later BuildEffectMaterial for this id changes what it shows, and
    // Reset ends it.
    return found == mEffectMaterials.end() ? nullptr : &found->second;
}

bool cPlexaGraphicsHost::HasEffectMaterial(uint32_t materialId) const
{
    // True for a compiled material too, so FindEffectMaterial can still return null for the same
    // id.
    return mEffectMaterials.count(materialId) != 0 || (mMaterials && mMaterials->IsMaterialLoaded(materialId));
}
