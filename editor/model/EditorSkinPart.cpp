/*
 * Gathers what a creature's skin is built from, holds the built triangles and draws them in the
 * editor. SetDescription turns a model description into property lists and a skin order,
 * BuildFromParts hands the parts to a replaceable build service, and PrepareSkinMesh has the mesh
 * built and adopts it. RegisterSkin publishes the skin as a generated model through a counted
 * factory, whose drawables call back into Dispatch and from there DrawSkin. The adopted mesh is
 * shared by drawing, bounds and rays, so it must be adopted again after a rebuild. Registration
 * must come before CreateSkinInstance, which asks the world for a model by the stored ids.
 */
#include "editor/model/EditorSkinPart.h"

#include "app/kernel/PropertyListLookup.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "bake/ModelDescription.h"
#include "bake/IBlockDataManager.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorSkinBuild.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/model/placement/PlacementGeometry.h"
#include "editor/parts/EditorRigblock.h"
#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/renderer/DrawStatistics.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/mesh/loading/ModelInstanceLoading.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/world/IEditorModelWorld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Six floats of 4 bytes: position in floats 0 to 2, normal in 3 to 5. DrawSkin writes this layout
// and IsSkinLayout compares against it, so the three must change together.
constexpr uint32_t kSkinStride = 24;

// The graphics core's dynamic vertex ring.
class cCoreVertexRing final : public ISkinVertexRing
{
public:
    uint32_t GetCapacity(uint32_t stride) override { return GetDynamicVertexCapacity(stride); }
    float* Begin(uint32_t count) override
    {
        // Starts each batch with a fresh record; Submit ends the same record, so every successful
        // Begin needs its Submit before the next Begin.
        mRecord = DynamicVertices{};
        return static_cast<float*>(BeginDynamicVertices(kSkinStride, count, &mRecord));
    }
    void Submit(cDrawStatistics* statistics) override { EndDynamicVertices(&mRecord, statistics); }

private:
    DynamicVertices mRecord{};
};

} // namespace

// The factory a skin's generated model holds: it outlives the skin when the model is still
// cached, so the skin detaches itself when it goes and the drawables then draw nothing.
class cOVEditorSkinPart::cSkinDrawableFactory final : public Zo::tCounted<IModelDrawableFactory>
{
public:
    // The back pointer takes no reference. The skin holds a counted reference to the factory, and
    // a counted one in return would keep both alive for good.
    explicit cSkinDrawableFactory(cOVEditorSkinPart* skin) : mpSkin(skin) {}
    ICustomDrawable* CreateDrawable() override;
    void ComputeBounds(float* boundsMin, float* boundsMax, float* radius) override
    {
        // A detached factory can still be asked for bounds, so it answers with an empty box at the
        // origin and radius 0.
        if (mpSkin) {
            mpSkin->ComputeSkinBounds(boundsMin, boundsMax, radius);
            return;
        }
        for (int a = 0; a < 3; ++a)
            boundsMin[a] = boundsMax[a] = 0;
        *radius = 0;
    }
    void Detach() { mpSkin = nullptr; }
    cOVEditorSkinPart* GetSkin() const { return mpSkin; }

private:
    ~cSkinDrawableFactory() override = default;
    cOVEditorSkinPart* mpSkin;
};

namespace {

// Holds the factory rather than the skin, so the skin can be destroyed while a drawable still
// exists. The skin is looked up again at each draw.
class cSkinDrawable final : public Zo::tCounted<ICustomDrawable, int32_t>
{
public:
    explicit cSkinDrawable(IModelDrawableFactory* factory) : mpFactory(factory) { mpFactory->AddRef(); }
    void Draw(cModelInstance&, MeshDrawContext&, void*) override;
    void SetMaterials(std::vector<Materials::cMaterial*>*) override {}
    bool CollectMeshes(std::vector<cMeshData*>&) override { return false; }
    bool FillTriangleInfo(int32_t, ITrianglePrimitiveSource*&) override { return false; }

private:
    ~cSkinDrawable() override { mpFactory->Release(); }
    IModelDrawableFactory* mpFactory;
};

// The default mRegister of the registry. A null skin reports false without touching the model
// cache.
bool RegisterSkinModel(cOVEditorSkinPart* skin, uint32_t instance, uint32_t group)
{
    return skin && MakeModelFromDrawable(skin->GetDrawableFactory(), instance, group);
}

} // namespace

ICustomDrawable* cOVEditorSkinPart::cSkinDrawableFactory::CreateDrawable()
{
    return new cSkinDrawable(this);
}

void cSkinDrawable::Draw(cModelInstance&, MeshDrawContext&, void*)
{
    // The downcast holds because CreateDrawable, which passes its own factory, is where these
    // drawables are made. A null skin here means the factory was detached, and nothing is drawn.
    if (cOVEditorSkinPart* skin = static_cast<cOVEditorSkinPart::cSkinDrawableFactory*>(mpFactory)->GetSkin())
        skin->Dispatch(nullptr);
}

cSkinnerRequest::cSkinnerRequest(cModelDescription* description)
{
    SetDescription(description);
}

void cSkinnerRequest::SetDescription(cModelDescription* description)
{
    // The new description is referenced before the old one is released, so passing the description
    // already held cannot destroy it in between.
    if (description)
        description->AddRef();
    for (cPropertyList* list : mPartLists)
        if (list)
            list->Release();
    if (mDescription)
        mDescription->Release();
    mDescription = description;
    mPartLists.clear();
    mPartIndices.clear();
    mPartValues.clear();
    if (!description)
        return;
    const auto& records = description->mPartRecords;
    mPartLists.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        // The list comes back with a reference that this request owns and releases in
        // SetDescription or the destructor. When the default list is missing too, null is stored,
        // which keeps mPartLists aligned with the record numbers.
        cPropertyList* list = FindPropertyList(records[i].GetInstanceId(), records[i].GetGroupId());
        if (!list)
            list = FindPropertyList(kSkinDefaultPartList, kSkinDefaultPartGroup);
        mPartLists.push_back(list);
        mPartIndices.push_back(uint8_t(i));
        // A both-sides record is entered twice in a row: records 0, 1 and 2 with only 1 on both
        // sides give 0, 1, 1, 2. Only mPartIndices grows this way; lists and values stay at one
        // entry per record.
        if (records[i].GetFlags() & ModelDescriptionPartRecord::kFlagBothSides)
            mPartIndices.push_back(uint8_t(i));
    }
    mPartValues.assign(records.size(), {0, 0, 1.0f, 1.0f});
}

cSkinnerRequest::~cSkinnerRequest()
{
    for (cPropertyList* list : mPartLists)
        if (list)
            list->Release();
    if (mDescription)
        mDescription->Release();
}

SkinModelRegistry& SkinModelRegistrySlot()
{
    // Created on the first call and returned by reference, so the functions can be replaced at run
    // time. Code here checks each pointer for null before calling it.
    static SkinModelRegistry sRegistry{RegisterSkinModel, UnregisterModelResource};
    return sRegistry;
}

SkinBuildService& SkinBuildServiceSlot()
{
    static SkinBuildService sService{BuildEditorSkin};
    return sService;
}

cOVEditorSkinPart::cOVEditorSkinPart()
    : mpFactory(new cSkinDrawableFactory(this)), mTimer(Zo::StdC::Stopwatch::kUnitsTicks, false)
{
    // The skin's own reference, given back at the end of the destructor.
    mpFactory->AddRef();
}

cOVEditorSkinPart::~cOVEditorSkinPart()
{
    // Comes first because removing the model needs the stored ids, and the world instance should
    // go while the skin is still whole.
    UnregisterSkin();
    SetSkinTextures(nullptr, nullptr, nullptr);
    ClearPartObjects();
    ClearBakeMaterials();
    mOrderedParts.clear();
    // An empty list makes SetParts release the references to the parts held so far.
    SetParts({});
    zostl::IntrusivePtrAssign(mpDrawnMesh, static_cast<Skinner::cSkinMesh*>(nullptr));
    if (mpCreatureSkin)
        mpCreatureSkin->Release();
    // Must precede the Release: drawables may keep the factory alive, and they would otherwise
    // reach a destroyed skin through it.
    mpFactory->Detach();
    mpFactory->Release();
}

Skinner::cOVEditorSkinPart& cOVEditorSkinPart::CreatureSkin()
{
    // Created on demand, so code that only wants to look tests mpCreatureSkin or HasSkinRecords
    // instead of calling this.
    if (!mpCreatureSkin) {
        mpCreatureSkin = new Skinner::cOVEditorSkinPart;
        mpCreatureSkin->AddRef();
    }
    return *mpCreatureSkin;
}

bool cOVEditorSkinPart::HasSkinRecords() const
{
    return mpCreatureSkin && mpCreatureSkin->mPartData && !mpCreatureSkin->mPartData->mRecords.empty();
}

void cOVEditorSkinPart::AdoptSkinMesh()
{
    // The skin is emptied before any check, so each early return below leaves no triangles and no
    // pointers into an old mesh.
    mSkin = SkinTriangleArrays{};
    mbHasSkin = false;
    zostl::IntrusivePtrAssign(mpDrawnMesh, static_cast<Skinner::cSkinMesh*>(nullptr));
    Skinner::cSkinMesh* mesh = mpCreatureSkin ? mpCreatureSkin->mSkinMesh : nullptr;
    // A skin without triangles (a build that found no surface) draws nothing.
    if (!mesh || mesh->mPositions.empty() || mesh->mNormals.empty() || mesh->mCornerPosition.empty() ||
        mesh->mCornerNormal.size() != mesh->mCornerPosition.size() || mesh->mCornerPosition.size() % 3 != 0)
        return;
    // DrawSkin indexes positions and normals without bounds checks, so a single corner out of
    // range rejects the whole mesh here.
    for (size_t k = 0; k < mesh->mCornerPosition.size(); ++k)
        if (mesh->mCornerPosition[k] >= mesh->mPositions.size() || mesh->mCornerNormal[k] >= mesh->mNormals.size())
            return;
    // With no padding in SkinVector3, the vector can be read as a flat float array: position 2
    // starts at float 6.
    static_assert(sizeof(Skinner::SkinVector3) == 3 * sizeof(float));
    mSkin.mPositions = &mesh->mPositions.data()->x;
    mSkin.mPositionCount = uint32_t(mesh->mPositions.size());
    mSkin.mNormals = &mesh->mNormals.data()->x;
    mSkin.mNormalCount = uint32_t(mesh->mNormals.size());
    mSkin.mPositionIndices = mesh->mCornerPosition.data();
    mSkin.mNormalIndices = mesh->mCornerNormal.data();
    mSkin.mIndexCount = uint32_t(mesh->mCornerPosition.size());
    mbHasSkin = true;
    // This reference keeps the arrays behind mSkin alive even if the skinner lets go of its mesh.
    // It does not guard against the mesh's vectors being resized in place; after that the pointers
    // must be taken again, as PrepareSkinMesh does.
    zostl::IntrusivePtrAssign(mpDrawnMesh, mesh);
}

// Each view must really be a cSkinRigblockView, as the cast is unchecked. The parts are stored
// without a reference and rely on the ones mParts holds, which is why SetParts empties this list.
void cOVEditorSkinPart::SetOrderedParts(const std::vector<Skinner::ISkinRigblock*>& views)
{
    mOrderedParts.clear();
    for (Skinner::ISkinRigblock* view : views)
        if (view)
            mOrderedParts.push_back(static_cast<cSkinRigblockView*>(view)->GetPart());
}

void cOVEditorSkinPart::SetModelHeader(const ModelHeader& header)
{
    static_assert(sizeof(ModelHeader) <= sizeof(cModelDescription::mHeader));
    if (mDescription) {
        // The stored header may be larger than ModelHeader; zeroing it first keeps bytes of an
        // earlier header from surviving behind the copy.
        mDescription->mHeader.fill(0);
        std::memcpy(mDescription->mHeader.data(), &header, sizeof header);
    }
    if (mpCreatureSkin && mpCreatureSkin->mPartData) {
        uint32_t* words = mpCreatureSkin->mPartData->mHeader;
        static_assert(sizeof(ModelHeader) <= sizeof(Skinner::cSkinPartData::mHeader));
        std::memset(words, 0, sizeof(Skinner::cSkinPartData::mHeader));
        std::memcpy(words, &header, sizeof header);
    }
}

float cOVEditorSkinPart::DefaultBuildParameter(uint32_t kind)
{
    const uint32_t list = kind == ModelKind::kFlora      ? kSkinFloraList
                          : kind == ModelKind::kCell     ? kSkinCellList
                          : kind == ModelKind::kCreature ? kSkinCreatureList
                                                         : 0;
    // Preset so that a kind without a list of its own, or one whose list is not found, returns the
    // default.
    float x = kDefaultBuildParameter;
    if (cPropertyList* properties = list ? FindPropertyList(list, kSkinDefaultPartGroup) : nullptr) {
        cPropertyList::GetFloat(properties, kSkinBuildParameterProperty, x);
        properties->Release();
    }
    return x;
}

bool cOVEditorSkinPart::PrepareSkinMesh(float x, uint32_t kind)
{
    Skinner::cOVEditorSkinPart& creature = CreatureSkin();
    if (!creature.mSkinMesh)
        creature.SetSkinMesh(new Skinner::cSkinMesh());
    // -1 is an exact marker, not a range: any other value, including other negatives, goes to the
    // build unchanged.
    if (x == -1.0f)
        x = DefaultBuildParameter(kind);
    IBlockDataManager* blocks = GetBlockDataManager();
    const bool built = blocks && blocks->BuildSkinPart(this, x);
    // Runs even when the build reports false, because the mesh may have changed and the pointers
    // in mSkin must match its present contents.
    AdoptSkinMesh();
    return built;
}

bool cOVEditorSkinPart::RunSkinnerStepA()
{
    // HasSkinRecords also proves mpCreatureSkin non-null, so the short circuit protects the call.
    // Steps B and C rely on the same test.
    return HasSkinRecords() && mpCreatureSkin->BuildJointGraph();
}

bool cOVEditorSkinPart::RunSkinnerStepB()
{
    return HasSkinRecords() && mpCreatureSkin->BuildSkinWeights();
}

bool cOVEditorSkinPart::RunSkinnerStepC()
{
    return HasSkinRecords() && mpCreatureSkin->BuildTextureCharts();
}

IModelDrawableFactory* cOVEditorSkinPart::GetDrawableFactory() const
{
    return mpFactory;
}

void cOVEditorSkinPart::ComputeSkinBounds(float boundsMin[3], float boundsMax[3], float* radius) const
{
    for (int a = 0; a < 3; ++a)
        boundsMin[a] = boundsMax[a] = 0;
    if (mbHasSkin && mSkin.mPositions && mSkin.mPositionCount > 0) {
        // Starting from the first position rather than zero keeps the origin out of the box when
        // the skin lies away from it.
        for (int a = 0; a < 3; ++a)
            boundsMin[a] = boundsMax[a] = mSkin.mPositions[a];
        for (uint32_t i = 1; i < mSkin.mPositionCount; ++i)
            for (int a = 0; a < 3; ++a) {
                const float v = mSkin.mPositions[3 * size_t(i) + a];
                boundsMin[a] = std::min(boundsMin[a], v);
                boundsMax[a] = std::max(boundsMax[a], v);
            }
    }
    // Half the box diagonal: a box of 2 by 3 by 6 gives sqrt(4 + 9 + 36) = 7 and a radius of 3.5.
    // It is the radius about the box's centre, not about the model's origin.
    const float dx = boundsMax[0] - boundsMin[0], dy = boundsMax[1] - boundsMin[1], dz = boundsMax[2] - boundsMin[2];
    *radius = 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
}

void cOVEditorSkinPart::ClearPartObjects()
{
    for (Zo::COM::IRefCount* object : mPartObjects)
        if (object)
            object->Release();
    mPartObjects.clear();
}

void cOVEditorSkinPart::CollectPartObjects(IEditorModelWorld* world)
{
    ClearPartObjects();
    const size_t records = HasSkinRecords() ? mpCreatureSkin->mPartData->mRecords.size() : 0;
    // Every record gets a slot up front, so skipped records stay null and the index still matches
    // the record number.
    mPartObjects.assign(records, nullptr);
    for (size_t i = 0; i < records && i < mOrderedParts.size(); ++i) {
        EditorInstance* instance = mOrderedParts[i] ? mOrderedParts[i]->mpModelInstance : nullptr;
        if (!world || !instance || (mpCreatureSkin->mPartData->mRecords[i].mFlags & Skinner::kPartHidden))
            continue;
        std::vector<Zo::COM::IRefCount*> objects;
        if (!world->GetInstanceObjects(instance, objects))
            continue;
        // GetInstanceObjects hands over a reference with each object. Those after the first are
        // released at once, and ClearPartObjects later releases the one kept.
        for (size_t k = 0; k < objects.size(); ++k) {
            if (k == 0)
                mPartObjects[i] = objects[k]; // the first is kept with its reference
            else if (objects[k])
                objects[k]->Release();
        }
    }
}

void cOVEditorSkinPart::AddBakeMaterial(cMaterialInfo* material)
{
    // Nulls are kept out here, which is what lets ClearBakeMaterials release its entries without a
    // check.
    if (!material)
        return;
    material->AddRef();
    mBakeMaterials.push_back(material);
}

void cOVEditorSkinPart::ClearBakeMaterials()
{
    for (cMaterialInfo* material : mBakeMaterials)
        material->Release();
    mBakeMaterials.clear();
}

void cOVEditorSkinPart::SetSkinTextures(cTexture* diffuse, cTexture* normal, cTexture* specular)
{
    cTexture* const textures[3] = {diffuse, normal, specular};
    for (int i = 0; i < 3; ++i)
        TexturePtrAssign(mpTextures[i], textures[i]);
}

void cOVEditorSkinPart::SetParts(const tEditorVector<cEditorRigblock*>& parts)
{
    // New parts are referenced before old ones are released, so a part in both lists never drops
    // to zero references. A part listed twice is referenced twice and later released twice.
    for (cEditorRigblock* part : parts)
        if (part)
            part->AddRef();
    for (cEditorRigblock* part : mParts)
        if (part)
            part->Release();
    mParts = parts;
    mOrderedParts.clear();
}

void cOVEditorSkinPart::RegisterSkin(uint32_t instance, uint32_t group, bool built)
{
    mInstanceId = instance;
    mGroupId = group;
    mbBuilt = built;
    // A fresh registration reopens the overdue check: with built set, the skin becomes overdue
    // once kOverdueSeconds have passed on the restarted timer.
    mbFinished = false;
    mTimer.Restart();
    const SkinModelRegistry& registry = SkinModelRegistrySlot();
    if (instance != 0 && registry.mRegister)
        mbRegistered = registry.mRegister(this, instance, group);
}

bool cOVEditorSkinPart::ReclaimSkinModel()
{
    const SkinModelRegistry& registry = SkinModelRegistrySlot();
    if (mInstanceId == 0 || !registry.mRegister)
        return false;
    // Timer, built and finished flags are left alone, so reclaiming the ids does not delay or
    // repeat an overdue build.
    mbRegistered = registry.mRegister(this, mInstanceId, mGroupId);
    return mbRegistered;
}

void cOVEditorSkinPart::UnregisterSkin()
{
    // The instance is taken out of the world and freed before the model it was created from is
    // unregistered.
    if (mpInstance && mpWorld) {
        mpWorld->RemoveInstance(mpInstance, 0);
        mpWorld->FreeInstance(mpInstance);
    }
    mpInstance = nullptr;
    mpWorld = nullptr;
    const SkinModelRegistry& registry = SkinModelRegistrySlot();
    if (mbRegistered && registry.mUnregister)
        registry.mUnregister(mInstanceId, mGroupId);
    mbRegistered = false;
    // Cleared only after mUnregister has used it. With the pointers null and mbRegistered false, a
    // second call does nothing more, and an id of 0 stops CreateSkinInstance and ReclaimSkinModel.
    mInstanceId = 0;
}

bool cOVEditorSkinPart::BuildFromParts(const tEditorVector<cEditorRigblock*>& parts, bool force)
{
    SetParts(parts);
    // Counts attempts, including those where the service is absent or returns false.
    ++mBuildCount;
    // The build that came due finishes the skin: the owner asks again only once the skin is
    // registered anew or its parts change, not every frame from then on.
    const bool overdue = IsSkinOverdue();
    const SkinBuildService& service = SkinBuildServiceSlot();
    const bool built = service.mBuildFromParts && service.mBuildFromParts(this, parts, force);
    // The overdue state was read before the build, so changes the build makes to the timer or
    // flags do not affect it. A built skin at 0.25 s is marked finished here even if the build
    // failed; one at 0.1 s is not, and can still come due.
    if (overdue)
        mbFinished = true;
    return built;
}

void cOVEditorSkinPart::CreateSkinInstance(IEditorModelWorld* world)
{
    if (mpInstance || mInstanceId == 0 || !world)
        return;
    mpInstance = world->CreateInstance(mInstanceId, mGroupId, 0);
    // World and instance are set together or not at all, which UnregisterSkin relies on when it
    // removes the instance.
    mpWorld = mpInstance ? world : nullptr;
    if (!mpInstance)
        return;
    mpInstance->mFlags |= 0x400;
    for (uint32_t tag : {mGroupId, kSkinLayerTag}) {
        const int32_t bit = world->GetTagBit(tag);
        // The mask has 64 bits, and shifting by a negative count or by 64 and more is undefined.
        // Bit 3, for example, adds 8 to the mask; a tag without a usable bit adds no layer.
        if (bit >= 0 && bit < 64)
            mpInstance->mLayerMask |= uint64_t(1) << bit;
    }
}

EditorInstance* cOVEditorSkinPart::SetSkinVisible(bool visible)
{
    if (!mpInstance)
        return nullptr;
    if (visible)
        mpInstance->mFlags |= EditorInstance::kFlagVisible;
    else
        mpInstance->mFlags &= ~EditorInstance::kFlagVisible;
    return mpInstance;
}

void cOVEditorSkinPart::SetSkinMaterial(uint32_t material)
{
    mMaterialId = material;
    mbHasMaterial = true;
}

void cOVEditorSkinPart::SetSkinFloats(float a, float b)
{
    // Zero or a negative value means "keep": from the initial values, (0, 0.5) leaves the first
    // float at 0.05 and sets the other two to 0.5.
    if (a > 0)
        mFloats[0] = a;
    if (b > 0) {
        mFloats[1] = b;
        mFloats[2] = b;
    }
}

bool cOVEditorSkinPart::IsSkinOverdue() const
{
    return mbBuilt && !mbFinished && GetSkinSeconds() >= kOverdueSeconds;
}

void cOVEditorSkinPart::RestartSkinTimer()
{
    mTimer.Restart();
}

float cOVEditorSkinPart::GetSkinSeconds() const
{
    const uint64_t frequency = Zo::Time::Clock().PerformanceFrequency();
    // Ticks over ticks per second: 500 ticks at 1000 per second are 0.5 s. A frequency of 0 yields
    // 0 seconds, so the skin then never counts as overdue.
    return frequency ? float(double(mTimer.GetElapsedTicks()) / double(frequency)) : 0.0f;
}

cEditorRigblock* cOVEditorSkinPart::FindPartAtSkinPoint(const float point[3]) const
{
    if (mPointQuery && !mPartIndices.empty() && !mParts.empty()) {
        std::vector<SkinPointWeight> owners;
        if (mPointQuery->QueryPoint(point, owners) && !owners.empty()) {
            // The comparison is strict, so among equal weights the first owner listed wins.
            const SkinPointWeight* best = &owners[0];
            for (const SkinPointWeight& owner : owners)
                if (owner.mWeight > best->mWeight)
                    best = &owner;
            // Without the mapped bit, the id is a direct index into mParts. With it, the remaining
            // bits are a place in the skin order: place 2 in the order 0, 1, 1, 2 names part 1.
            size_t index = best->mId & ~kSkinPointIdMapped;
            bool known = true;
            if (best->mId & kSkinPointIdMapped) {
                known = index < mPartIndices.size();
                if (known)
                    index = mPartIndices[index];
            }
            // An id that names no part does not end the search; control falls through to the
            // nearest-segment test below.
            if (known && index < mParts.size() && mParts[index])
                return mParts[index];
        }
    }
    cEditorRigblock* nearest = nullptr;
    float nearestScore = FLT_MAX;
    for (cEditorRigblock* part : mParts) {
        if (!part || !part->HasFlag(cEditorRigblock::kFlagOwnSkin) || !part->HasFlag(cEditorRigblock::kFlagBody))
            continue;
        float centre[3];
        Placement::GetSegmentCentre(centre, part);
        const float dx = point[0] - centre[0], dy = point[1] - centre[1], dz = point[2] - centre[2];
        // Distance to the segment's surface, negative inside it, so thick parts are not penalised
        // for a distant centre: distance 5 with radius 3 scores 2 and beats distance 3 with radius
        // 0.5, which scores 2.5.
        const float score = std::sqrt(dx * dx + dy * dy + dz * dz) - Placement::GetSegmentRadiusB(part);
        if (!nearest || score < nearestScore) {
            nearest = part;
            nearestScore = score;
        }
    }
    return nearest;
}

bool cOVEditorSkinPart::RaySkin(SkinRay& ray) const
{
    float* d = ray.mDirection;
    // The small term keeps the length above zero, so a zero direction stays zero instead of
    // dividing by zero. The caller's ray is normalised in place even when the function goes on to
    // return false.
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + 1e-8f);
    for (int a = 0; a < 3; ++a)
        d[a] /= length;
    if (!mbHasSkin || mSkin.mIndexCount == 0)
        return false;
    // An installed query replaces the mesh test entirely: its result is returned as it is, with no
    // fallback on a miss.
    if (mRayQuery)
        return mRayQuery->RaySkinMesh(ray);
    const Skinner::cSkinMesh* mesh = mpDrawnMesh;
    float t = 0;
    int32_t triangle = -1;
    float uv[2];
    if (!mesh || !mesh->RayHit(ray.mStart, ray.mDirection, false, &triangle, &t, uv, ray.mHit, ray.mNormal))
        return false;
    ray.mDistance = t;
    return true;
}

uint32_t cOVEditorSkinPart::DrawSkin(ISkinVertexRing& ring, cDrawStatistics* statistics) const
{
    if (!mbHasSkin || !mSkin.mPositionIndices || !mSkin.mNormalIndices)
        return 0;
    const uint32_t n = mSkin.mIndexCount;
    const uint32_t capacity = ring.GetCapacity(kSkinStride);
    // Rounded down so that no triangle is split between batches: room for 100 vertices gives
    // batches of 99.
    const uint32_t batch = capacity - capacity % 3;
    if (n == 0 || batch == 0)
        return 0; // a ring too small for one triangle draws nothing
    const float d = mbInflate ? kInflateDistance : 0.0f;
    uint32_t draws = 0;
    // For 240 corners and batches of 99, the draws hold 99, 99 and 42 vertices. AdoptSkinMesh
    // accepts only corner counts divisible by 3, so the last batch also ends on a whole triangle.
    for (uint32_t first = 0; first < n; first += batch) {
        const uint32_t count = std::min(batch, n - first);
        float* out = ring.Begin(count);
        // Skips this batch without calling Submit; later batches are still tried, and the skipped
        // one is not counted.
        if (!out)
            continue;
        for (uint32_t k = 0; k < count; ++k) {
            // Positions and normals have separate index lists, so each corner is written out as a
            // full vertex and shared corners are repeated.
            const float* p = mSkin.mPositions + 3 * size_t(mSkin.mPositionIndices[first + k]);
            const float* q = mSkin.mNormals + 3 * size_t(mSkin.mNormalIndices[first + k]);
            float* v = out + 6 * size_t(k);
            for (int a = 0; a < 3; ++a) {
                // Inflation moves the vertex along its normal by d; the normal itself is written
                // unchanged, and d is 0 when mbInflate is off.
                v[a] = p[a] + q[a] * d;
                v[3 + a] = q[a];
            }
        }
        ring.Submit(statistics);
        ++draws;
    }
    return draws;
}

Materials::cMaterial* cOVEditorSkinPart::FindSkinMaterial() const
{
    // Without a material set, the graphics system is not asked at all, and each missing link in
    // the chain yields null.
    cGraphicsSystem* system = mbHasMaterial ? GetGraphicsSystem() : nullptr;
    Materials::cMaterialManager* materials = system ? system->GetMaterialManager() : nullptr;
    return materials ? materials->GetMaterial(mMaterialId) : nullptr;
}

bool cOVEditorSkinPart::IsSkinLayout(const tz::graphics::RenderStateBlock* states)
{
    const tz::graphics::VertexDeclaration* layout = states ? states->GetDeclaration() : nullptr;
    // Only the stride is compared, not the individual vertex elements.
    return layout && layout->stride == kSkinStride;
}

bool cOVEditorSkinPart::IsMaterialOnForMode(const Materials::cMaterial* material)
{
    return material && material->mPasses[Materials::CurrentPass()].mEnabled;
}

void cOVEditorSkinPart::Dispatch(cDrawStatistics* statistics)
{
    if (!mbHasMaterial || !mbHasSkin)
        return;
    Materials::cMaterial* material = FindSkinMaterial();
    // Also rejects a null material, so the dereference below is valid.
    if (!IsMaterialOnForMode(material))
        return;
    const Materials::cMaterialPass& pass = material->mPasses[Materials::CurrentPass()];
    // A state index outside the material's array becomes null, which IsSkinLayout turns down; past
    // that check states is non-null.
    tz::graphics::RenderStateBlock* states =
        pass.mStateIndex < Materials::kMaterialStates ? material->mStates[pass.mStateIndex] : nullptr;
    if (!IsSkinLayout(states))
        return;
    static const char kScope[] = "cOVEditorSkinPart::Dispatch";
    // The scope opens only after the last early return, so each push is matched by the pop at the
    // end. The shader data is saved inside it, and the states are applied and flushed before
    // DrawSkin submits its first batch.
    PushShaderDataScope(kScope);
    SaveMaterialShaderData(states);
    states->Apply();
    tz::graphics::FlushRenderStates();
    cCoreVertexRing ring;
    DrawSkin(ring, statistics);
    PopShaderDataScope(kScope);
}
