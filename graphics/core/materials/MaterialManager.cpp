/*
 * Keeps the materials by id and moves a material set between the package's records and memory.
 * Load reads shaders, materials, fragments and pipelines, then makes the state of
 * "InvalidMaterial" the placeholder for materials that are not loaded. Update runs once a frame:
 * it publishes time and screen size, binds textures that have arrived and reloads when the chosen
 * set changes. Materials made from object containers live in the same table, hold a reference on
 * their container and are stored as references to it instead of in the set. One recursive lock
 * guards the material table, because locked methods call one another.
 */
#include "graphics/core/materials/MaterialManager.h"

#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/IMaterialContainer.h"
#include "graphics/core/materials/MaterialStreams.h"
#include "graphics/core/materials/ObjectResourceContainer.h"
#include "graphics/core/materials/PipelineRecord.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/core/materials/ShaderFragments.h"
#include "graphics/core/materials/ShaderGenerator.h"
#include "graphics/core/materials/ShaderLibrary.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/core/system/GraphicsObjects.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/AppAlert.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "gameplay/SimClock.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cstring>

namespace Materials {

namespace {

constexpr int32_t kAccessRead = 1;
constexpr int32_t kAccessWrite = 2;
constexpr int32_t kOpenDisposition = 6;

// An open record of the package, closed when it goes.
class cOpenRecord
{
public:
    // With no package nothing is opened, the record stays null and Stream returns null, so callers
    // test the stream alone. The record closes at the end of the caller's scope.
    cOpenRecord(IDatabase* package, uint32_t instance, uint32_t group, int32_t access)
    {
        if (package)
            package->OpenRecord(Zo::ResourceKey{instance, kMaterialRecordType, group}, &mRecord, access,
                                kOpenDisposition, true, nullptr);
    }
    ~cOpenRecord()
    {
        if (mRecord)
        {
            mRecord->Close();
            mRecord->Release();
        }
    }
    Zo::IO::IStream* Stream() const { return mRecord ? mRecord->GetStream() : nullptr; }

private:
    IDatabaseRecord* mRecord = nullptr;
};

// Stores the pointer, not the data, so what it points to must outlive the draws that read it; the
// callers here pass members. The pending bit marks the id as changed: id 525 sets bit 13 of word
// 16.
void PublishShaderData(uint32_t id, const void* data)
{
    tz::graphics::link::ShaderDataPointers()[id] = data;
    tz::graphics::link::ShaderDataPending()[id >> 5] |= 1u << (id & 31);
}

uint64_t NowMicroseconds()
{
    const uint64_t frequency = Zo::Time::Clock().PerformanceFrequency();
    const uint64_t ticks = Zo::Time::Clock().PerformanceCounter();
    // The product is formed in double because ticks times a million could overflow 64 bits. At
    // 10,000,000 ticks a second, 25,000,000 ticks give 2,500,000 microseconds. A zero frequency
    // gives 0 instead of a division by zero.
    return frequency ? uint64_t(double(ticks) * 1e6 / double(frequency)) : 0;
}

} // namespace

// The override b wins when, read as signed, it is not negative and lies below a. With a = 3, b = 1
// gives 1 and b = 5 gives 3; b = 0xFFFFFFFF reads as -1 and leaves a. With a = 0 no override can
// win.
uint32_t ChooseMaterialSet(uint32_t a, uint32_t b)
{
    return int32_t(b) >= 0 && int32_t(b) < int32_t(a) ? b : a;
}

cMaterialManager::cMaterialManager()
    : mLibrary(std::make_unique<cShaderLibrary>())
    , mFragments(std::make_unique<cShaderFragments>())
    , mGenerator(std::make_unique<cShaderGenerator>())
{
    // A plain pointer: the generator reads the fragment table that this manager owns and
    // LoadShaderFragments refills.
    mGenerator->mFragments = mFragments.get();
    const auto nameHash = [](const char* name) {
        return Zo::StdC::FNV1HashString8(name, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
    };
    // Both names are hashed in lower case, so FindParameterSet needs a hash made the same way.
    mParameterSets[nameHash("Tarn")].SetBool(nameHash("RenderUIOnly"), false);
    // The default factory hands its one reference to the caller. A pipeline whose stored form
    // cannot be read is released here and reported as null.
    mPipelineFactory = [](uint32_t, Zo::IO::IStream* stream) -> IRenderPipeline* {
        auto* pipeline = new cScriptRenderer();
        if (pipeline->Read(stream))
            return pipeline;
        pipeline->Release();
        return nullptr;
    };
}

cMaterialManager::~cMaterialManager()
{
    // The generator is registered globally. It is taken out when it is still this manager's own,
    // so a generator registered by another manager stays in place.
    if (GetShaderGenerator() == mGenerator.get())
        SetShaderGenerator(nullptr);
    for (auto& [id, pipeline] : mPipelines)
        pipeline->Release();
    for (auto& [id, material] : mMaterials)
    {
        // Materials hold counted textures and containers, so both are given back before the
        // records go. The states are plain pointers and need no release.
        for (cMaterialTextureBinding& binding : material->mBindings)
            TexturePtrAssign(binding.mTexture, nullptr);
        if (material->mContainer)
            material->mContainer->Release();
    }
    for (auto& [resource, container] : mResourceContainers)
        container->Release();
    if (mStateArena)
        mStateArena->Release();
}

int32_t cMaterialManager::AddRef()
{
    return ++mRefCount;
}

int32_t cMaterialManager::Release()
{
    // The count is kept in a local because the object is gone after the delete.
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

void cMaterialManager::SetFragmentSelector(IFragmentSelector* selector)
{
    mGenerator->mSelector = selector;
}

// Can be called again after Shutdown: the caches are reset and the generator registered anew,
// while the default texture and the clock start are set up just when they are missing.
bool cMaterialManager::Initialize()
{
    mGenerator->ResetVertexCache(AppPropertyList().GetBool(kPropOutputNormals));
    mGenerator->ResetPixelCache();
    bool runtime = true;
    // A property that is absent leaves the generator's own setting as it was; the same holds for
    // the cache limit below.
    if (cPropertyList::GetBool(&AppPropertyList(), kPropRuntimeShaders, runtime))
        mGenerator->mRuntimeGeneration = runtime;
    int32_t limit = 0;
    if (cPropertyList::GetInt32(&AppPropertyList(), kPropShaderCacheLimit, limit))
        mGenerator->mCacheLimit = uint32_t(limit);
    // The library carries the same limit because LoadShaders passes it from the library back to
    // the generator after reading.
    mLibrary->mCacheLimit = mGenerator->mCacheLimit;

    if (mTextureManager && !mDefaultTexture)
    {
        // The built-in missing-texture image: white with a red cross.
        if (tz::graphics::Raster* raster = CreateMissingTexture())
        {
            TexturePtrAssign(mDefaultTexture, mTextureManager->AddRaster(raster, 0));
        }
    }
    SetShaderGenerator(mGenerator.get());
    // Guarded so that a second Initialize does not reset the elapsed time. The frame counter below
    // does restart at 0.
    if (!mStarted)
    {
        mLastMicroseconds = NowMicroseconds();
        mElapsedMicroseconds = 0;
        mStarted = true;
    }
    mFrameCounter = 0;
    return true;
}

bool cMaterialManager::Shutdown()
{
    // Materials fall back to the placeholder state first; the textures, cached shaders and
    // fragments are dropped after that.
    ResetMaterials();
    TexturePtrAssign(mDefaultTexture, nullptr);
    mGenerator->ReleaseVertexCache();
    mGenerator->ReleasePixelCache();
    for (uint32_t id = 1; id < kFragmentSlots; ++id)
    {
        TexturePtrAssign(mFragments->mPixel[id].mTexture, nullptr);
        mFragments->ClearVertexFragment(id);
        mFragments->ClearPixelFragment(id);
    }
    if (GetShaderGenerator() == mGenerator.get())
        SetShaderGenerator(nullptr);
    return true;
}

uint32_t cMaterialManager::ReadMaterialSet() const
{
    // The defaults apply when the properties are absent: set 0, and an override that reads as -1
    // and so never wins.
    uint32_t a = 0, b = 0xFFFFFFFFu;
    cPropertyList::GetUInt32(&AppPropertyList(), kPropMaterialSet, a);
    cPropertyList::GetUInt32(&AppPropertyList(), kPropMaterialSetOverride, b);
    return ChooseMaterialSet(a, b);
}

// The result is that of Load when the material set changed, and false otherwise, so false on an
// ordinary frame does not mean failure.
bool cMaterialManager::Update()
{
    if (mStarted)
    {
        const uint64_t now = NowMicroseconds();
        // A fixed step replaces the measured time: 33 ms adds 33,000 microseconds however long the
        // frame took. Without one the measured difference is added, and a clock that has not
        // advanced adds nothing.
        const uint32_t fixedMs = Gameplay::GetFixedWallStep();
        if (fixedMs != 0)
            mElapsedMicroseconds += uint64_t(fixedMs) * 1000;
        else if (now > mLastMicroseconds)
            mElapsedMicroseconds += now - mLastMicroseconds;
        // Taken over in fixed-step mode too; otherwise the first frame after leaving it would add
        // the whole fixed-step period at once.
        mLastMicroseconds = now;
    }
    mTime.mSeconds = float(double(mElapsedMicroseconds) / 1e6);
    // The frame number is taken before the increment, so the first update after Initialize
    // publishes frame 0.
    mTime.mFrame = mFrameCounter++;
    PublishShaderData(kShaderDataTime, &mTime);

    uint32_t width = 0, height = 0;
    if (mBackBufferSize)
        mBackBufferSize(width, height);
    else
    {
        width = tz::graphics::Driver().present.BackBufferWidth;
        height = tz::graphics::Driver().present.BackBufferHeight;
    }
    mScreen[0] = float(width);
    mScreen[1] = float(height);
    // Width, height and their reciprocals: 800 by 600 gives 800, 600, 0.00125 and about 0.00167. A
    // size that is zero, or negative when read as signed, gives a reciprocal of 0, which avoids
    // the division.
    mScreen[2] = int32_t(width) > 0 ? 1.0f / float(width) : 0.0f;
    mScreen[3] = int32_t(height) > 0 ? 1.0f / float(height) : 0.0f;
    PublishShaderData(kShaderDataScreen, mScreen);

    // Materials still waiting for a texture are gathered anew each frame and replace the pending
    // list below.
    std::vector<cMaterial*> still;
    for (cMaterial* material : mPending)
    {
        bool waiting = false;
        for (cMaterialTextureBinding& binding : material->mBindings)
        {
            // A binding without a texture has nothing to wait for and does not keep the material
            // pending.
            if (!binding.mTexture)
                continue;
            if (!(binding.mTexture->GetState() & cTexture::kStateLoaded))
            {
                waiting = true;
                continue;
            }
            // The state number comes from stored data, so it is checked against the array and
            // against an empty slot before use.
            if (binding.mStateNumber >= kMaterialStates || !material->mStates[binding.mStateNumber])
                continue;
            // Textures that have arrived are bound at once, even while others of the same material
            // are missing. They are bound again on later frames until the material leaves the
            // list.
            material->mStates[binding.mStateNumber]->SetTexture(binding.mRenderStateIndex,
                                                                 binding.mTexture->GetRaster());
        }
        if (waiting)
            still.push_back(material);
        else if (material->mUseCount > 1)
            --material->mUseCount;
    }
    mPending = std::move(still);

    // Compared every frame, so changing either property switches the material set at the next
    // update.
    if (ReadMaterialSet() != mMaterialSet)
        return Load();
    return false;
}

void cMaterialManager::LoadMaterialScript(const char*)
{
}

void cMaterialManager::SetInvalidState(tz::graphics::RenderStateBlock* state)
{
    // Records the placeholder without visiting the materials that already exist; Load and
    // ResetMaterials pass it on to them.
    mInvalidState = state;
}

// Material records are kept, since callers hold pointers to them; just their contents fall back.
// With a state arena held, state 0 alone is replaced. Without one, a loaded material also loses
// its states, textures and passes and counts as not loaded.
void cMaterialManager::ResetMaterials()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    for (auto& [id, material] : mMaterials)
    {
        // A dynamic material's states belong to its container, not to the material set, so a reset
        // leaves it alone.
        if (material->mContainer)
            continue;
        if (!mStateArena && material->mLoaded)
        {
            std::fill(std::begin(material->mStates), std::end(material->mStates), nullptr);
            for (cMaterialTextureBinding& binding : material->mBindings)
                TexturePtrAssign(binding.mTexture, nullptr);
            material->mBindings.clear();
            std::fill(std::begin(material->mPasses), std::end(material->mPasses), cMaterialPass());
            material->mLoaded = 0;
        }
        material->mStates[0] = mInvalidState;
    }
}

bool cMaterialManager::Load()
{
    // Stored before anything is read, so a load that fails is not tried again by every Update,
    // which compares against this value.
    mMaterialSet = ReadMaterialSet();
    bool any = false;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        any = !mMaterials.empty();
    }
    if (any)
    {
        // On the first load the table is empty and there is nothing to reset. Later loads drop the
        // generator's cached shaders, which came from the earlier set.
        ResetMaterials();
        mGenerator->ReleaseVertexCache();
        mGenerator->ReleasePixelCache();
    }

    // A package set on the manager is preferred. Otherwise the resource manager is asked which
    // package holds this set's material list, so that record must exist for the set to be found.
    IDatabase* package = mPackage;
    if (!package)
        if (ResourceManager* resources = ResourceManager::Get())
            package = resources->FindRecordKey(
                Zo::ResourceKey{mMaterialSet, kMaterialRecordType, kGroupMaterialList}, nullptr, nullptr);
    bool ok = false;
    if (package)
    {
        // The results are kept apart and joined afterwards, so one failed record does not stop the
        // others from being loaded. Materials and fragments load after the shaders have set the
        // cache limit and filled the caches.
        const bool shaders = LoadShaders(package);
        const bool materials = LoadMaterials(package);
        const bool fragments = LoadShaderFragments(package);
        const bool pipelines = LoadPipelines(package);
        ok = shaders && materials && fragments && pipelines;
    }
    if (!ok)
        ShowAlert("Could not find a needed package.\n\nThe data directory is missing or corrupt.",
                  kAlertMissingPackage, 1);

    mLibrary->TakeFallbackShaders();

    // GetMaterial makes a record when the id is unknown, so the pointer is never null, even after
    // a failed load; mLoaded tells whether the package really held the material.
    cMaterial* invalid = GetMaterial(Zo::StdC::FNV1HashString8("InvalidMaterial", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower));
    mInvalidMaterial = invalid;
    if (invalid->mLoaded && invalid->mStates[0] != mInvalidState)
    {
        SetInvalidState(invalid->mStates[0]);
        std::lock_guard<std::recursive_mutex> lock(mLock);
        // Materials asked for before the set was loaded still carry the earlier placeholder, which
        // may be null, so the new one is handed to them here.
        for (auto& [id, material] : mMaterials)
            if (!material->mLoaded)
                material->mStates[0] = mInvalidState;
    }
    return ok;
}

uint32_t cMaterialManager::PrepareGeneratedShaders()
{
    // Adds up what the generator reports for each generated shader; empty library slots are
    // skipped.
    uint32_t compiled = 0;
    for (const auto& shader : mLibrary->mGenerated)
        if (shader)
            compiled += mGenerator->Prepare(*shader);
    return compiled;
}

// For group 0 a known material answers by its loaded flag, so a record made by GetMaterial but
// never loaded gives false without a search. An unknown id goes on to the resource search.
bool cMaterialManager::IsMaterialAvailable(uint32_t id, uint32_t group)
{
    if (group == 0)
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        auto it = mMaterials.find(id);
        if (it != mMaterials.end())
            return it->second->mLoaded != 0;
    }
    // Other groups must have 01 as their top two bits. The low byte is cleared for the search:
    // 0x40000012 looks for a container in group 0x40000000.
    if (group != 0 && (group & 0xC0000000u) != 0x40000000u)
        return false;
    ResourceManager* resources = ResourceManager::Get();
    if (!resources)
        return false;
    const Zo::ResourceKey key{id, kContainerType, group & 0xFFFFFF00u};
    return resources->FindRecordKey(key, nullptr, nullptr) != nullptr;
}

bool cMaterialManager::IsMaterialLoaded(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Looks up without creating, unlike GetMaterial, so asking does not add a record.
    auto it = mMaterials.find(id);
    return it != mMaterials.end() && it->second->mLoaded != 0;
}

// The caller holds mLock. Records are allocated one by one, so a returned pointer stays valid
// while the table grows. A material that is not loaded gets its id and the current placeholder on
// each request.
cMaterial* cMaterialManager::GetMaterialLocked(uint32_t id)
{
    std::unique_ptr<cMaterial>& slot = mMaterials[id];
    if (!slot)
        slot = std::make_unique<cMaterial>();
    cMaterial* material = slot.get();
    if (!material->mLoaded)
    {
        material->mId = id;
        material->mStates[0] = mInvalidState;
    }
    return material;
}

cMaterial* cMaterialManager::GetMaterial(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return GetMaterialLocked(id);
}

void cMaterialManager::GetMaterials(uint32_t count, const uint32_t* ids, cMaterial** out)
{
    for (uint32_t i = 0; i < count; ++i)
        out[i] = ids[i] == kNoMaterial ? nullptr : GetMaterial(ids[i]);
}

cMaterial* cMaterialManager::FindMaterial(uint32_t id, int32_t flag)
{
    return flag ? nullptr : GetMaterial(id);
}

const char* cMaterialManager::GetMaterialName(const cMaterial* material) const
{
    return material ? material->mName.c_str() : "";
}

uint32_t cMaterialManager::GetMaterialId(const cMaterial* material) const
{
    return material ? material->mId : kNoMaterial;
}

void cMaterialManager::GetMaterialIds(uint32_t count, cMaterial* const* materials, uint32_t* out) const
{
    for (uint32_t i = 0; i < count; ++i)
        out[i] = GetMaterialId(materials[i]);
}

void cMaterialManager::CollectMaterialTextures(const cMaterial* material, std::vector<cTexture*>& out,
                                               bool (*filter)(const cTexture*)) const
{
    if (!material)
        return;
    for (const cMaterialTextureBinding& binding : material->mBindings)
        if (binding.mTexture && (!filter || filter(binding.mTexture)))
        {
            // Each texture is handed out with a use added, which the caller must give back. Null
            // textures and those the filter turns down are left out.
            binding.mTexture->AddUse();
            out.push_back(binding.mTexture);
        }
}

// Gives the same id for the same state as long as its container is known: mDynamicIds maps the
// state's address to the id. The new material takes its own reference on the container, so the
// caller keeps the one it had.
uint32_t cMaterialManager::GetDynamicMaterialId(void* state, IMaterialContainer* container)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    auto known = mDynamicIds.find(state);
    if (known != mDynamicIds.end())
        return known->second;
    uint32_t id = mNextDynamicId++;
    // The counter can meet an id already in use by a material of the set or one asked for by id,
    // so taken ids are stepped over.
    while (mMaterials.count(id))
        id = mNextDynamicId++;
    auto material = std::make_unique<cMaterial>();
    material->mId = id;
    material->mContainer = container;
    if (container)
        container->AddRef();
    for (cMaterialPass& pass : material->mPasses)
        pass = {0, 1};
    material->mLoaded = 1;
    material->mStates[0] = static_cast<tz::graphics::RenderStateBlock*>(state);
    mMaterials[id] = std::move(material);
    mDynamicIds[state] = id;
    return id;
}

uint32_t cMaterialManager::GetArenaMaterialId(uint32_t word, cObjectArenaResource* resource)
{
    void* state = tz::graphics::SlotPointer(word);
    // Checked before anything is created, so a word that is no compiled state of this arena leaves
    // no container or material behind.
    if (!cObjectResourceContainer::HoldsCompiledState(resource, state))
        return kNoMaterial;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    IMaterialContainer*& container = mResourceContainers[resource];
    // One wrapper for each arena, shared by all its materials. The map keeps this first reference,
    // which ReleaseContainer or the destructor gives back.
    if (!container)
        container = new cObjectResourceContainer(resource);
    return GetDynamicMaterialId(state, container);
}

IMaterialContainer* cMaterialManager::GetMaterialContainer(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    auto found = mMaterials.find(id);
    if (found == mMaterials.end() || !found->second->mContainer)
        return nullptr;
    // Adds a reference for the caller, who must release it. Materials of the set have no container
    // and give null.
    found->second->mContainer->AddRef();
    return found->second->mContainer;
}

// Returns how many of the ids belong to container materials, counting repeats, while out gets one
// entry for each material. Ids {A, A, B} with A and B dynamic return 3 and add two references. Ids
// of materials without a container are passed over.
int32_t cMaterialManager::EmitReferences(uint32_t count, uint32_t* ids, std::vector<cMaterialReference>& out,
                                         const Zo::ResourceKey* defaultKey)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    int32_t named = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        auto it = mMaterials.find(ids[i]);
        if (it == mMaterials.end() || !it->second->mContainer)
            continue;
        ++named;
        const cMaterial& material = *it->second;
        if (std::any_of(out.begin(), out.end(), [&](const cMaterialReference& r) { return r.mMaterialId == ids[i]; }))
            continue;
        IMaterialContainer* container = material.mContainer;
        const uint32_t elements = container->GetElementCount();
        uint32_t found = elements;
        // The reference stores the element index in 16 bits, so elements past 0xFFFF are not
        // searched.
        for (uint32_t e = 0; e < elements && e <= 0xFFFFu; ++e)
        {
            uint32_t type = 0;
            void* object = nullptr;
            if (container->GetElement(e, type, object) && type == kCompiledStateType && object == material.mStates[0])
            {
                found = e;
                break;
            }
        }
        // The material's state is not in its container's table, so it cannot be stored. The
        // caller's id is overwritten with kNoMaterial, though it was already counted in named.
        if (found == elements)
        {
            ids[i] = kNoMaterial;
            continue;
        }
        const Zo::ResourceKey key = container->GetKey();
        cMaterialReference reference;
        reference.mMaterialId = material.mId;
        reference.mElementIndex = uint16_t(found);
        reference.mContainerGroup = key.mGroup;
        reference.mContainerInstance = key.mInstance;
        // A key matching the default is stored as kDefaultKeyWord, so the reader can put its own
        // default key in. The instance is replaced just when the group matches too; an equal
        // instance in another group is written out in full.
        if (defaultKey && key.mGroup == defaultKey->mGroup)
        {
            reference.mContainerGroup = kDefaultKeyWord;
            if (key.mInstance == defaultKey->mInstance)
                reference.mContainerInstance = kDefaultKeyWord;
        }
        out.push_back(reference);
    }
    return named;
}

// Returns -1 when the stream cannot be written. The ids array may have changed by then, since
// EmitReferences replaces ids it cannot store.
int32_t cMaterialManager::WriteMaterialReferences(uint32_t count, uint32_t* ids, Zo::IO::IStream* stream,
                                                  const Zo::ResourceKey* defaultKey)
{
    std::vector<cMaterialReference> references;
    const int32_t named = EmitReferences(count, ids, references, defaultKey);
    if (!Materials::WriteMaterialReferences(stream, references))
        return -1;
    return named;
}

int32_t cMaterialManager::CollectMaterialDependencies(uint32_t count, uint32_t* ids,
                                                      std::vector<Zo::ResourceKey>& out,
                                                      const Zo::ResourceKey* defaultKey)
{
    std::vector<cMaterialReference> references;
    const int32_t named = EmitReferences(count, ids, references, defaultKey);
    // One key for each referenced material, so a container used by two materials is listed twice.
    // With a default key given, the keys can hold kDefaultKeyWord in place of real values.
    for (const cMaterialReference& r : references)
        out.push_back(Zo::ResourceKey{r.mContainerInstance, kContainerType, r.mContainerGroup});
    return named;
}

int32_t cMaterialManager::ReadMaterialReferences(Zo::IO::IStream* stream, uint32_t count, uint32_t* ids,
                                                 std::vector<IMaterialContainer*>* containers,
                                                 const Zo::ResourceKey* defaultKey)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    std::vector<cMaterialReference> references;
    if (!Materials::ReadMaterialReferences(stream, references))
        return -1;
    // Counts replaced array entries, not references: one reference whose id stands twice in ids
    // adds 2.
    int32_t replaced = 0;
    for (const cMaterialReference& r : references)
    {
        Zo::ResourceKey key{r.mContainerInstance, kContainerType, r.mContainerGroup};
        // Undoes the shortening in EmitReferences. The instance is looked at only when the group
        // was the default word, because the writer never shortens it alone.
        if (defaultKey && key.mGroup == kDefaultKeyWord)
        {
            key.mGroup = defaultKey->mGroup;
            if (key.mInstance == kDefaultKeyWord)
                key.mInstance = defaultKey->mInstance;
        }
        // Stays kNoMaterial when the container or the element cannot be had, so matching ids
        // become kNoMaterial instead of keeping an id from the stored data.
        uint32_t newId = kNoMaterial;
        if (IMaterialContainer* container = mContainers ? mContainers->LoadContainer(key) : nullptr)
        {
            uint32_t type = 0;
            void* object = nullptr;
            // An element index past the container's table finds nothing.
            if (container->GetElement(r.mElementIndex, type, object) && type == kCompiledStateType && object)
            {
                newId = GetDynamicMaterialId(object, container);
                if (containers)
                {
                    // A further reference for the caller's list, which keeps the container alive
                    // after the local one is released below. The material holds its own from
                    // GetDynamicMaterialId.
                    container->AddRef();
                    containers->push_back(container);
                }
            }
            container->Release();
        }
        for (uint32_t i = 0; i < count; ++i)
            if (ids[i] == r.mMaterialId)
            {
                ids[i] = newId;
                ++replaced;
            }
    }
    return replaced;
}

IRenderPipeline* cMaterialManager::GetPipeline(uint32_t id) const
{
    auto it = mPipelines.find(id);
    return it == mPipelines.end() ? nullptr : it->second;
}

// Stores what Merge picks when the id is taken, which may be the old pipeline, the new one or
// another. Null removes the entry. The table adds its own reference, so the caller still has to
// release the one it came with.
void cMaterialManager::SetPipeline(uint32_t id, IRenderPipeline* pipeline)
{
    auto it = mPipelines.find(id);
    IRenderPipeline* keep = pipeline;
    if (it != mPipelines.end() && pipeline)
        keep = it->second->Merge(pipeline);
    // Added before the old entry is released; if Merge returned the old pipeline, the release
    // could otherwise destroy it.
    if (keep)
        keep->AddRef();
    if (it != mPipelines.end())
    {
        it->second->Release();
        mPipelines.erase(it);
    }
    if (keep)
        mPipelines[id] = keep;
}

// Turns the container's materials back into unloaded ones. Their records and ids remain, since
// callers may still hold them. A reference besides those of the materials must exist on entry,
// because the element table is read after theirs are dropped.
void cMaterialManager::ReleaseContainer(IMaterialContainer* container)
{
    if (!container)
        return;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    for (auto& [id, material] : mMaterials)
        if (material->mContainer == container)
        {
            material->mLoaded = 0;
            std::fill(std::begin(material->mStates), std::end(material->mStates), nullptr);
            material->mStates[0] = mInvalidState;
            material->mContainer = nullptr;
            container->Release();
        }
    const uint32_t elements = container->GetElementCount();
    for (uint32_t e = 0; e < elements; ++e)
    {
        uint32_t type = 0;
        void* object = nullptr;
        // The state addresses are forgotten, as a later container could place a state at the same
        // address and would then be given the old material's id.
        if (container->GetElement(e, type, object) && type == kCompiledStateType)
            mDynamicIds.erase(object);
    }
    for (auto it = mResourceContainers.begin(); it != mResourceContainers.end(); ++it)
        if (it->second == container)
        {
            // The map's reference goes last, after the element table has been read.
            mResourceContainers.erase(it);
            container->Release();
            break;
        }
}

void cMaterialManager::ReleaseArenaContainer(const cObjectArenaResource* arena)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // An arena that never gave a material has no wrapper, and nothing happens. The lock is taken
    // again inside ReleaseContainer, which the recursive mutex allows.
    auto found = mResourceContainers.find(arena);
    if (found != mResourceContainers.end())
        ReleaseContainer(found->second);
}

bool cMaterialManager::LoadShaders(IDatabase* package)
{
    cOpenRecord record(package, mMaterialSet, kGroupShaders, kAccessRead);
    if (!record.Stream())
        return false;
    // The limit goes to the library before the read and comes back after it, so a value taken from
    // the record also reaches the generator.
    mLibrary->mCacheLimit = mGenerator->mCacheLimit;
    const bool ok = mLibrary->Read(record.Stream());
    mGenerator->mCacheLimit = mLibrary->mCacheLimit;
    // The generator's caches are filled from what the library now holds, even when the read
    // reported failure.
    mGenerator->LoadVertexCache(mLibrary->mVertexCache);
    mGenerator->LoadPixelCache(mLibrary->mPixelCache);
    return ok;
}

bool cMaterialManager::SaveShaders(IDatabase* package)
{
    cOpenRecord record(package, mMaterialSet, kGroupShaders, kAccessWrite);
    if (!record.Stream())
        return false;
    // The generator's caches are copied into the library first, so shaders built while running are
    // written with the rest.
    mGenerator->StoreVertexCache(mLibrary->mVertexCache);
    mGenerator->StorePixelCache(mLibrary->mPixelCache);
    return mLibrary->Write(record.Stream());
}

bool cMaterialManager::LoadShaderFragments(IDatabase* package)
{
    cOpenRecord record(package, mMaterialSet, kGroupFragments, kAccessRead);
    if (!record.Stream())
        return true; // the fragment record is optional
    // The textures of the earlier table are let go before the read fills it anew. If the read
    // fails, the slots stay without textures.
    for (uint32_t id = 0; id < kFragmentSlots; ++id)
        TexturePtrAssign(mFragments->mPixel[id].mTexture, nullptr);
    if (!mFragments->Read(record.Stream()))
        return false;
    if (mTextureManager)
        for (cPixelFragment& f : mFragments->mPixel)
            if (f.mTextureInstance != kNoTexture)
                TexturePtrAssign(f.mTexture, mTextureManager->GetTexture(f.mTextureInstance, f.mTextureGroup, 0));
    return true;
}

bool cMaterialManager::SaveShaderFragments(IDatabase* package)
{
    cOpenRecord record(package, mMaterialSet, kGroupFragments, kAccessWrite);
    return record.Stream() && mFragments->Write(record.Stream());
}

bool cMaterialManager::LoadPipelines(IDatabase* package)
{
    cOpenRecord record(package, mMaterialSet, kGroupPipelines, kAccessRead);
    if (!record.Stream())
        return false;
    return ReadPipelineRecord(record.Stream(), [this](uint32_t id, Zo::IO::IStream* stream) {
        IRenderPipeline* pipeline = mPipelineFactory ? mPipelineFactory(id, stream) : nullptr;
        if (!pipeline)
            return false;
        SetPipeline(id, pipeline);
        // Drops the factory's reference; SetPipeline has already added one for the pipeline it
        // keeps, which after a merge may be a different object.
        pipeline->Release();
        return true;
    });
}

bool cMaterialManager::SavePipelines(IDatabase* package)
{
    cOpenRecord record(package, mMaterialSet, kGroupPipelines, kAccessWrite);
    if (!record.Stream())
        return false;
    std::vector<uint32_t> ids;
    // Pipelines made by scripts have no stored form and are left out, so they do not come back
    // with the next load.
    for (const auto& [id, pipeline] : mPipelines)
        if (pipeline->HasStoredForm())
            ids.push_back(id);
    return WritePipelineRecord(record.Stream(), ids, [this](uint32_t id, Zo::IO::IStream* stream) {
        return mPipelines.at(id)->Write(stream);
    });
}

// Joins two stored parts: the arena holds the compiled states, the list record says which material
// and state number each belongs to. Without the arena it fails before any material is touched.
bool cMaterialManager::LoadMaterials(IDatabase* package)
{
    if (mStateArena)
    {
        mStateArena->Release();
        mStateArena = nullptr;
    }
    const Zo::ResourceKey arenaKey{mMaterialSet, kContainerType, kGroupStateArena};
    mStateArena = mContainers ? mContainers->LoadContainer(arenaKey) : nullptr;
    if (!mStateArena)
        return false;
    cOpenRecord record(package, mMaterialSet, kGroupMaterialList, kAccessRead);
    std::vector<cMaterialBlock> blocks;
    if (!record.Stream() || !ReadMaterialList(record.Stream(), blocks))
        return false;

    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Runs on through all blocks, since the arena stores the states one after another in list
    // order. If block A flags states 0 and 2 and block B flags state 0, they take elements 0, 1
    // and 2.
    uint32_t element = 0;
    mListOrder.clear();
    for (const cMaterialBlock& block : blocks)
    {
        mListOrder.push_back(block.mId);
        cMaterial* material = GetMaterialLocked(block.mId);
        material->mId = block.mId;
        material->mLoaded = 1;
        // The record may already hold textures from an earlier load; they are given back before
        // the stored bindings replace them.
        for (cMaterialTextureBinding& binding : material->mBindings)
            TexturePtrAssign(binding.mTexture, nullptr);
        material->mBindings.clear();
        for (const cStoredTextureBinding& stored : block.mBindings)
        {
            cMaterialTextureBinding binding;
            binding.mStateNumber = stored.mStateNumber;
            binding.mRenderStateIndex = stored.mRenderStateIndex;
            // Instance and group both kNoTexture mean that no texture is named. The binding is
            // still kept, so SaveMaterials can write it out again.
            if (mTextureManager && !(stored.mTextureInstance == kNoTexture && stored.mTextureGroup == kNoTexture))
                TexturePtrAssign(binding.mTexture,
                                 mTextureManager->GetTexture(stored.mTextureInstance, stored.mTextureGroup, 0));
            material->mBindings.push_back(binding);
        }
        std::copy(std::begin(block.mPasses), std::end(block.mPasses), std::begin(material->mPasses));
        for (uint32_t k = 0; k < kMaterialStates; ++k)
        {
            if (!block.mStateFlags[k])
                continue;
            uint32_t type = 0;
            void* object = nullptr;
            // The index moves on even when the element has another type, which keeps the following
            // states in step with their materials.
            if (mStateArena->GetElement(element++, type, object) && type == kCompiledStateType)
                material->mStates[k] = static_cast<tz::graphics::RenderStateBlock*>(object);
        }
        // Update binds the textures once they have loaded. A material already queued is not added
        // again, so its use count rises just once for each wait.
        if (!material->mBindings.empty() && std::find(mPending.begin(), mPending.end(), material) == mPending.end())
        {
            ++material->mUseCount;
            mPending.push_back(material);
        }
    }
    return true;
}

// Writes the states and the list as LoadMaterials expects them. The lock is held throughout,
// because the states lose their textures for a while.
bool cMaterialManager::SaveMaterials(IDatabase* package)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    std::vector<cMaterialBlock> blocks;
    std::vector<void*> states;
    std::vector<std::pair<tz::graphics::RenderStateBlock*, uint16_t>> unbound;
    // The list's own order first, then materials loaded since, by id.
    std::vector<uint32_t> order = mListOrder;
    // Sorted by id, so the output does not depend on the order in which the table is walked.
    std::vector<uint32_t> later;
    for (const auto& [id, material] : mMaterials)
        if (std::find(order.begin(), order.end(), id) == order.end())
            later.push_back(id);
    std::sort(later.begin(), later.end());
    order.insert(order.end(), later.begin(), later.end());
    for (uint32_t id : order)
    {
        auto found = mMaterials.find(id);
        if (found == mMaterials.end())
            continue;
        const cMaterial* material = found->second.get();
        // Leaves out placeholders, dynamic materials, which are stored as references to their
        // containers, and the id that equals the list's end mark.
        if (!material->mLoaded || material->mContainer || id == kMaterialListEnd)
            continue;
        cMaterialBlock block;
        block.mId = id;
        std::copy(std::begin(material->mPasses), std::end(material->mPasses), std::begin(block.mPasses));
        for (const cMaterialTextureBinding& binding : material->mBindings)
        {
            cStoredTextureBinding stored;
            stored.mStateNumber = binding.mStateNumber;
            stored.mRenderStateIndex = binding.mRenderStateIndex;
            if (binding.mTexture && mTextureManager)
            {
                Zo::ResourceKey key;
                mTextureManager->GetTextureKey(key, binding.mTexture);
                stored.mTextureInstance = key.mInstance;
                stored.mTextureGroup = key.mGroup;
            }
            block.mBindings.push_back(stored);
        }
        for (uint32_t k = 0; k < kMaterialStates; ++k)
            if (material->mStates[k] && !(k == 0 && material->mStates[0] == mInvalidState && material != mInvalidMaterial))
                block.mStateFlags[k] = 1;
        blocks.push_back(std::move(block));
    }
    // The order of the states follows the sorted list.
    states.clear();
    // Must walk blocks and flags in the same order as LoadMaterials, which matches states to
    // materials by counting alone.
    for (const cMaterialBlock& block : blocks)
        for (uint32_t k = 0; k < kMaterialStates; ++k)
            if (block.mStateFlags[k])
                states.push_back(mMaterials.at(block.mId)->mStates[k]);
    // States are stored without their textures, which are put back afterwards.
    for (const cMaterialBlock& block : blocks)
    {
        const cMaterial& material = *mMaterials.at(block.mId);
        for (const cMaterialTextureBinding& binding : material.mBindings)
            if (binding.mStateNumber < kMaterialStates && material.mStates[binding.mStateNumber])
            {
                unbound.emplace_back(material.mStates[binding.mStateNumber], binding.mRenderStateIndex);
                material.mStates[binding.mStateNumber]->SetTexture(binding.mRenderStateIndex, nullptr);
            }
    }
    const Zo::ResourceKey arenaKey{mMaterialSet, kContainerType, kGroupStateArena};
    // A failure is remembered but does not return, since the textures taken off above still have
    // to be put back.
    bool ok = mContainers && mContainers->SaveStates(arenaKey, package, states.data(), uint32_t(states.size()));
    for (const cMaterialBlock& block : blocks)
    {
        const cMaterial& material = *mMaterials.at(block.mId);
        for (const cMaterialTextureBinding& binding : material.mBindings)
            if (binding.mStateNumber < kMaterialStates && material.mStates[binding.mStateNumber])
                material.mStates[binding.mStateNumber]->SetTexture(
                    binding.mRenderStateIndex, binding.mTexture ? binding.mTexture->GetRaster() : nullptr);
    }
    cOpenRecord record(package, mMaterialSet, kGroupMaterialList, kAccessWrite);
    // The list is written before ok is tested, so it is stored even when the states were not; the
    // result is true only if both succeeded.
    ok = record.Stream() && WriteMaterialList(record.Stream(), blocks) && ok;
    return ok;
}

void cMaterialManager::OnDeviceLost()
{
    mGenerator->ReleaseVertexCache();
    mGenerator->ReleasePixelCache();
    mLibrary->ReleaseDeviceShaders();
}

void cMaterialManager::OnDeviceRestored()
{
    // The library restores its shaders first, because the fallback shaders are then taken from it.
    mLibrary->RestoreDeviceShaders();
    mLibrary->TakeFallbackShaders();
}

cParameterSet* cMaterialManager::FindParameterSet(uint32_t nameHash)
{
    // The lock covers the lookup, not later use of the returned set. An unknown hash gives null
    // and adds nothing.
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const auto found = mParameterSets.find(nameHash);
    return found == mParameterSets.end() ? nullptr : &found->second;
}

} // namespace Materials
