/*
 * Owns the placed models, finishes their loading and draws those in view, one render pass at a
 * time. A new model gets a slot number that its sphere-tree leaf carries, so a tree query leads
 * back to the model; one whose resource is still loading is completed later by UpdateLoad. Render
 * collects the visible models, lets ModelDrawLists queue and batch their items, and DrawLists then
 * draws batches before single items. The draw lists hold plain model pointers, so ReleaseModel
 * only moves a model to a second list, and FlushReleasedModels deletes it and empties the current
 * lists.
 */
#include "graphics/renderers/models/ModelRenderer.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/ResourceManager.h"
#include "gameplay/rules/SphereTree.h"
#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/renderers/common/RenderHelpers.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/world/Frustum.h"
#include "graphics/world/VertexFormats.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/BuiltinShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/renderers/models/Animation.h"
#include "graphics/renderers/models/OccluderManager.h"
#include "graphics/renderers/resources/GameModelAsset.h"
#include "graphics/renderers/resources/GameModelReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Bounds start with this as minimum and its negative as maximum; minimum above maximum means no
// box yet.
constexpr float kEmptyMin = 3.4028235e38f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr uint32_t kMostCustomFloats = 64;
constexpr uint32_t kInstanceBufferUsage = 9; // dynamic, not shared
// From here to the cull modes the values are Direct3D 9 enumerators passed on to the device layer,
// so they cannot be renumbered.
constexpr uint32_t kIndex16 = 101;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kCullModeState = 22;
constexpr uint32_t kStencilRefState = 57;
constexpr uint32_t kCullClockwise = 2;
constexpr uint32_t kCullCounterClockwise = 3;
constexpr uint32_t kParallelProjection = 2;
constexpr uint32_t kStencilQuadPass = 15;
constexpr uint32_t kShaderDataSkinning = 4;
constexpr uint32_t kShaderDataSkinningMode = 3;
// A clip-space square whose third coordinate is the corner number.
constexpr float kQuadCorners[4][3] = {{-1, -1, 0}, {-1, 1, 1}, {1, -1, 2}, {1, 1, 3}};
constexpr uint16_t kQuadIndices[6] = {0, 2, 3, 0, 3, 1};

// The state a material draws with in a render pass: its pass's state when the pass is on,
// else its base state.
tz::graphics::RenderStateBlock* PassVariant(const Materials::cMaterial* material, uint32_t pass)
{
    if (!material || pass >= Materials::kMaterialStates)
        return nullptr;
    const Materials::cMaterialPass& p = material->mPasses[pass];
    const uint32_t index = p.mEnabled ? p.mStateIndex : 0;
    // The state index comes from the material's data, so it is range-checked too. Callers take
    // null as nothing to draw.
    return index < Materials::kMaterialStates ? material->mStates[index] : nullptr;
}

// The graphics core's bone-palette record of the individual draws: the node count and the
// slot of the animation's palette (three registers a node), held only while a draw uses it.
tz::graphics::BonePalette sSkinning{};
const uint32_t kSkinningMode = 4;
float sModelTime = 0;

// The main view's culling frustum and its bounding sphere, kept while culling is frozen.
cFrustum sMainFrustum;
float sMainSphere[4] = {};

// Gives null for a null object or one of another type. It takes no reference, so the caller must
// release an object that fails the cast.
cGameModelAsset* AsGameModel(IResourceObject* object)
{
    return dynamic_cast<cGameModelAsset*>(object);
}

void ReleaseResource(cGameModelAsset*& resource)
{
    if (resource)
        resource->Release();
    resource = nullptr;
}

} // namespace

// An outside tree is only borrowed; without one the renderer makes its own and destroys it in the
// destructor.
ModelRenderer::ModelRenderer(Gameplay::SphereTree* tree) : mTree(tree)
{
    for (auto& list : mLists) {
        list = std::make_unique<ModelDrawLists::List>();
        list->Clear();
    }
    mVisible = std::make_unique<cModel*[]>(kMostVisible);
    mDepthPairs = std::make_unique<DepthPair[]>(kMostVisible);
    mTreeValues = std::make_unique<uint32_t[]>(kMostVisible);
    mQueueOrder.resize(kMostVisible);
    if (!mTree) {
        mOwnTree = Gameplay::SphereTree::Create(Gameplay::SphereTree::NodesForLeaves(kOwnTreeLeaves));
        mTree = mOwnTree;
    }
    // Without a graphics core the buffers stay null: nothing is batched and nothing drawn.
    mInstanceFormat = ParseVertexFormat("STRT4FT4F");
    // Each draw list has its own instance buffer, so the record numbers in its batches stay right
    // while another list is filled.
    if (mInstanceFormat)
        for (auto& buffer : mInstanceBuffers)
            buffer = CreateVertexBuffer(mInstanceFormat, ModelDrawLists::kMostInstances, kInstanceBufferUsage);
    mQuadFormat = ParseVertexFormat("V3F");
    if (mQuadFormat) {
        mQuadVertices = CreateVertexBuffer(mQuadFormat, 4, 0);
        mQuadIndices = CreateIndexBuffer(&kIndex16, 0, 6, 0, kTriangleList);
    }
    if (mQuadVertices)
        if (void* data = mQuadVertices->Lock(tz::graphics::kLockWrite, 0, 0)) {
            std::memcpy(data, kQuadCorners, sizeof(kQuadCorners));
            mQuadVertices->Unlock();
        }
    if (mQuadIndices) {
        tz::graphics::IndexBufferLock lock{};
        if (mQuadIndices->Lock(tz::graphics::kLockWrite, &lock) && lock.data) {
            std::memcpy(lock.data, kQuadIndices, sizeof(kQuadIndices));
            mQuadIndices->Unlock(&lock);
        }
    }
}

ModelRenderer::~ModelRenderer()
{
    // Models go first, because DestroyModel still removes leaves from the tree. It also unlinks
    // the model, which moves the list head on and ends the loop.
    while (mModels)
        DestroyModel(mModels);
    while (mReleased)
        DestroyModel(mReleased);
    if (mOwnTree)
        Gameplay::SphereTree::Destroy(mOwnTree);
    mOwnTree = nullptr;
    mTree = nullptr;
    DestroyIndexBuffer(mQuadIndices);
    DestroyVertexBuffer(mQuadVertices);
    if (mQuadFormat)
        DestroyVertexDeclaration(mQuadFormat);
    DestroyVertexBuffer(mInstanceBuffers[1]);
    DestroyVertexBuffer(mInstanceBuffers[0]);
    if (mInstanceFormat)
        DestroyVertexDeclaration(mInstanceFormat);
}

// Null also while the resource is missing or has no level model, so callers use it as the test for
// a usable model.
const LevelModel* ModelRenderer::LevelModelOf(const cModel* model)
{
    return model && model->mResource ? model->mResource->mModel : nullptr;
}

void ModelRenderer::SetFlag(cModel* model, uint32_t flag, bool on)
{
    if (on)
        model->mFlags |= flag;
    else
        model->mFlags &= ~flag;
}

void ModelRenderer::RebuildMatrix(cModel* model)
{
    const Transform& t = model->mTransform;
    // Points are row vectors: the scaled rotation fills the upper rows and the position the last
    // row. Identity rotation, scale 2 and position (5, 0, 0) turn the point (1, 0, 0) into (7, 0,
    // 0).
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            model->mWorld[r * 4 + c] = t.mRotation.Row(r)[c] * t.mScale;
        model->mWorld[r * 4 + 3] = 0.0f;
    }
    for (int c = 0; c < 3; ++c)
        model->mWorld[12 + c] = t.mPosition[c];
    model->mWorld[15] = 1.0f;
    // The class follows from the scale and the transform's flags, not from the matrix values: 2
    // with a scale other than 1, 3 when only turned or moved, 4 when neither.
    if (t.mScale != 1.0f)
        model->mMatrixClass = 2;
    else if (t.mFlags & (Transform::kFlagRotation | Transform::kFlagPosition))
        model->mMatrixClass = 3;
    else
        model->mMatrixClass = 4;
}

// For offset, scale and rotation an argument wins over the property list; for radius, bounds and
// the resource key the property list wins. Returns null when memory runs out or the resource is
// refused. The new model holds references on its property list, request and resource, which
// DestroyModel gives back.
cModel* ModelRenderer::CreateModel(uint32_t instance, uint32_t group, const float* offset, const Matrix3* rotation,
                                   const float* scale, uint32_t flags, float radius, const float* bounds)
{
    auto* model = new (std::nothrow) cModel{};
    if (!model)
        return nullptr;
    model->mRadius = radius;
    for (float& c : model->mColour)
        c = 1.0f;
    model->mOwner = this;
    model->mQuaternion[3] = 1.0f;
    model->mMatrixClass = 4;
    for (int c = 0; c < 3; ++c) {
        model->mBoundsMin[c] = kEmptyMin;
        model->mBoundsMax[c] = -kEmptyMin;
    }
    // Six floats, minimum corner first. The flag stops OnModelLoaded from putting the level's box
    // in their place.
    if (bounds) {
        std::memcpy(model->mBoundsMin, bounds, 12);
        std::memcpy(model->mBoundsMax, bounds + 3, 12);
        model->mFlags |= kFlagBounds;
    }

    Zo::ResourceKey key{instance, kGameModelAssetType, group};
    if (IPropertyManager* properties = GetPropertyManager())
        properties->GetPropertyList(instance, group, model->mProperties);
    const cPropertyList* list = model->mProperties;
    Transform& t = model->mTransform;
    if (list) {
        Zo::ResourceKey named;
        if (cPropertyList::GetKey(list, kPropResourceKey, named)) {
            key = named;
            model->mFlags |= kFlagKeyFromProperties;
        }
        float value = 0.0f;
        if (cPropertyList::GetFloat(list, kPropRadius, value)) {
            model->mRadius = value;
            model->mFlags |= kFlagRadiusFromProperties;
        }
        float box[6];
        if (cPropertyList::GetBBox(list, kPropBounds, box)) {
            std::memcpy(model->mBoundsMin, box, 12);
            std::memcpy(model->mBoundsMax, box + 3, 12);
            model->mFlags |= kFlagBounds;
        }
    }
    float vector[3];
    if (offset || (list && cPropertyList::GetVector3(list, kPropOffset, vector))) {
        std::memcpy(t.mPosition, offset ? offset : vector, 12);
        t.mFlags |= Transform::kFlagPosition;
        ++t.mChangeCount;
    }
    float scaleValue = 1.0f;
    if (scale || (list && cPropertyList::GetFloat(list, kPropScale, scaleValue))) {
        t.mScale = scale ? *scale : scaleValue;
        ++t.mChangeCount;
    }
    Matrix3 turn;
    bool turned = false;
    if (rotation) {
        turn = *rotation;
        turned = true;
    } else if (list && cPropertyList::GetVector3(list, kPropRotation, vector)) {
        // The property is in degrees, so 90 becomes about 1.5708.
        const float angles[3] = {vector[0] * kDegreesToRadians, vector[1] * kDegreesToRadians,
                                 vector[2] * kDegreesToRadians};
        Matrix3FromEulerAngles(turn, angles);
        turned = true;
    }
    if (turned) {
        t.mRotation = turn;
        t.mFlags |= Transform::kFlagRotation;
        ++t.mChangeCount;
        // Instance records take the rotation from this quaternion and single draws from the
        // matrix, so both must come from the same turn.
        Matrix3ToQuaternion(model->mQuaternion, turn, 0.0f);
    }
    RebuildMatrix(model);
    // Only a wish at this point: the animation is built from the resource, which may still be
    // loading.
    if (flags & kCreateAnimated)
        model->mFlags |= kFlagMakeAnimation;
    // Stored after the property list has had its say, because OnModelLoaded reuses the type and
    // group for the named resources.
    model->mKey[0] = key.mInstance;
    model->mKey[1] = key.mType;
    model->mKey[2] = key.mGroup;

    ResourceManager* resources = GetResourceManager();
    IResourceObject* object = nullptr;
    bool got = false;
    if (resources) {
        if (flags & kCreateAsync)
            got = resources->GetResourceAsync(key, &model->mRequest, &object);
        else
            got = resources->GetResource(key, &object);
    }
    if (object) {
        model->mResource = AsGameModel(object);
        if (!model->mResource)
            object->Release();
    }
    // A direct get must have produced the resource; an asynchronous one may have produced just a
    // request. The model is deleted directly, since it is in no list, slot or tree yet and
    // DestroyModel would lower the count.
    if (!got || (!(flags & kCreateAsync) && !model->mResource) ||
        ((flags & kCreateAsync) && !model->mRequest && !model->mResource)) {
        // A refused get keeps nothing.
        if (model->mRequest)
            model->mRequest->Release();
        ReleaseResource(model->mResource);
        if (model->mProperties)
            model->mProperties->Release();
        delete model;
        return nullptr;
    }
    // There is no leaf yet, so the SetModelTransform inside cannot place the sphere; the forced
    // call after Insert does.
    if (model->mResource)
        OnModelLoaded(model);

    if (!(flags & kCreateHidden))
        model->mFlags |= kFlagVisible;
    // The slot must exist before the leaf, which stores its number.
    model->mSlot = AllocateSlot(model);
    if (mTree)
        model->mLeaf = mTree->Insert(model->mTransform.mPosition, 0.5f, model->mSlot, kTreeType);
    // A copy is passed because the model's own transform would skip the quaternion and matrix
    // rebuild; forced, because the values are equal. This replaces the provisional sphere given to
    // Insert.
    const Transform own = model->mTransform;
    SetModelTransform(model, own, true);
    model->mNext = mModels;
    if (mModels)
        mModels->mPrevious = model;
    mModels = model;
    ++mModelCount;
    return model;
}

// Freed numbers are used again first, so the table grows no larger than the most models held at
// once. A model keeps its number until DestroyModel.
uint32_t ModelRenderer::AllocateSlot(cModel* model)
{
    if (!mFreeSlots.empty()) {
        const uint32_t slot = mFreeSlots.back();
        mFreeSlots.pop_back();
        mSlots[slot] = model;
        return slot;
    }
    mSlots.push_back(model);
    return uint32_t(mSlots.size() - 1);
}

cModel* ModelRenderer::ModelOfSlot(uint32_t slot) const
{
    return slot < mSlots.size() ? mSlots[slot] : nullptr;
}

// Runs from CreateModel when the resource is there at once, else from UpdateLoad. After a failed
// load it only drops the request.
void ModelRenderer::OnModelLoaded(cModel* model)
{
    if (model->mRequest) {
        model->mRequest->Release();
        model->mRequest = nullptr;
    }
    if (!model->mResource)
        return;
    model->mTime = 0.0f;
    const LevelModel* level = LevelModelOf(model);
    if (!level)
        return;
    if (ResourceManager* resources = GetResourceManager()) {
        // Starts loading the resources the level names, under the model's own type and group. The
        // results are released at once: nothing here waits for them or keeps them.
        for (uint32_t i = 0; i < level->mNamedValueCount; ++i) {
            const Zo::ResourceKey key{level->mNamedValues[i].mValue, model->mKey[1], model->mKey[2]};
            cAsyncRequest* request = nullptr;
            IResourceObject* object = nullptr;
            resources->GetResourceAsync(key, &request, &object);
            if (request)
                request->Release();
            if (object)
                object->Release();
        }
    }
    // At first the entries point at the level's own infos and hold no reference; SetMaterialParam
    // swaps in private copies, and DestroyModel tells the two apart by address.
    if (!model->mInfos && level->mMaterialCount) {
        model->mInfos = new cMaterialInfo*[level->mMaterialCount];
        model->mInfoCount = level->mMaterialCount;
        for (uint32_t i = 0; i < level->mMaterialCount; ++i)
            model->mInfos[i] = &level->mMaterials[i].mInfo;
    }
    // Must follow the info table, without which SetMaterialParam returns false.
    float colour[4];
    if (model->mProperties && cPropertyList::GetColorRGBA(model->mProperties, kPropColour, colour))
        SetMaterialParam(model, kParamDiffuseTint, colour, 4);
    if (!(model->mFlags & kFlagBounds)) {
        std::memcpy(model->mBoundsMin, level->mBoxMin, 12);
        std::memcpy(model->mBoundsMax, level->mBoxMax, 12);
        model->mFlags |= kFlagBounds;
    }
    // Forced although nothing moved: the box, and with it the radius, may be known only now.
    const Transform own = model->mTransform;
    SetModelTransform(model, own, true);
    if (model->mFlags & kFlagMakeAnimation) {
        // Cleared first, so the animation is tried once even when it has no data.
        model->mFlags &= ~kFlagMakeAnimation;
        auto* animation = new Animation(model->mResource);
        animation->AddRef();
        if (animation->HasData())
            AttachAnimation(model, animation);
        // Drops the reference taken above; AttachAnimation took its own, so only an attached
        // animation lives on.
        animation->Release();
    }
}

// Returns 0 while the request is running, 1 once a level model is there and -1 when there is none.
// A failed load leaves no request, so later calls return -1 straight away.
int32_t ModelRenderer::UpdateLoad(cModel* model)
{
    if (model->mRequest) {
        if (!model->mRequest->IsDone())
            return 0;
        IResourceObject* object = nullptr;
        model->mRequest->GetResult(&object);
        ReleaseResource(model->mResource);
        model->mResource = AsGameModel(object);
        if (object && !model->mResource)
            object->Release();
        OnModelLoaded(model);
        if (model->mRequest) {
            model->mRequest->Release();
            model->mRequest = nullptr;
        }
    }
    return LevelModelOf(model) ? 1 : -1;
}

// Keeps matrix, quaternion, world sphere and tree leaf in step with the transform. Passing the
// model's own transform needs forced, because it equals itself, and even then the matrix and
// quaternion are not rebuilt.
void ModelRenderer::SetModelTransform(cModel* model, const Transform& transform, bool forced)
{
    Transform& t = model->mTransform;
    if (!forced && transform.mScale == t.mScale && transform.mPosition[0] == t.mPosition[0] &&
        transform.mPosition[1] == t.mPosition[1] && transform.mPosition[2] == t.mPosition[2] &&
        !Matrix3::NotEqual(transform.mRotation, t.mRotation))
        return;
    if (&transform != &t) {
        t.Copy(transform);
        Matrix3ToQuaternion(model->mQuaternion, t.mRotation, 0.0f);
        RebuildMatrix(model);
    }
    if (!model->mLeaf || !mTree)
        return;
    const LevelModel* level = LevelModelOf(model);
    // A radius of 0 means not known; it is derived once from the level's box and kept. A box of 2
    // by 4 by 4 gives 36 and a radius of 3.
    if (model->mRadius == 0.0f && level) {
        float d2 = 0.0f;
        for (int c = 0; c < 3; ++c) {
            const float e = level->mBoxMax[c] - level->mBoxMin[c];
            d2 += e * e;
        }
        model->mRadius = 0.5f * std::sqrt(d2);
    }
    // The fallback of 0.5 is not stored, so the real radius can still be derived after loading.
    const float r = model->mRadius != 0.0f ? model->mRadius : 0.5f;
    float centre[3] = {0, 0, 0};
    if (!(model->mBoundsMin[0] > model->mBoundsMax[0]))
        for (int c = 0; c < 3; ++c)
            centre[c] = 0.5f * (model->mBoundsMin[c] + model->mBoundsMax[c]);
    if (t.mFlags & Transform::kFlagRotation) {
        float turned[3];
        for (int c = 0; c < 3; ++c)
            turned[c] = centre[0] * t.mRotation.Row(0)[c] + centre[1] * t.mRotation.Row(1)[c] +
                        centre[2] * t.mRotation.Row(2)[c];
        std::memcpy(centre, turned, sizeof centre);
    }
    // A centre of (1, 0, 0) with scale 2 and position (10, 0, 0) lands at (12, 0, 0); the radius
    // doubles too.
    for (int c = 0; c < 3; ++c)
        model->mWorldSphere[c] = centre[c] * t.mScale + t.mPosition[c];
    model->mWorldSphere[3] = r * t.mScale;
    mTree->Move(model->mLeaf, model->mWorldSphere, model->mWorldSphere[3]);
}

// True when some material lists the parameter, even if no float could be written. Each match makes
// the material's info private to this model before writing.
bool ModelRenderer::SetMaterialParam(cModel* model, uint32_t parameter, const float* values, uint32_t count)
{
    // The call may itself finish a pending load; while loading is still running it fails and the
    // value is not remembered.
    if (!model->mResource && UpdateLoad(model) != 1)
        return false;
    const LevelModel* level = LevelModelOf(model);
    if (!level || !model->mInfos)
        return false;
    bool matched = false;
    for (uint32_t j = 0; j < level->mMaterialCount && j < model->mInfoCount; ++j) {
        const LevelModelMaterial& material = level->mMaterials[j];
        for (uint32_t p = 0; p < material.mParameterCount; ++p) {
            const cModelMaterialParam& param = material.mParameters[p];
            // mValues holds the parameter id, its first float in the custom block and its number
            // of floats.
            if (param.mValues[0] != parameter)
                continue;
            // The same address means still shared. Writing there would change the value for the
            // other models of this resource, so a copy takes its place first.
            if (model->mInfos[j] == &material.mInfo) {
                auto* copy = new cMaterialInfo;
                copy->AddRef();
                copy->CopyMissingData(material.mInfo.GetEntries());
                model->mInfos[j] = copy;
            }
            const int32_t index = model->mInfos[j]->FindData(GameModelReader::kShaderDataCustomParams);
            if (index >= 0) {
                auto* block = dynamic_cast<cMIDataBlock*>(model->mInfos[j]->GetEntries()[size_t(index)]);
                if (block && block->Bytes()) {
                    // Never past the values given, the 64th float or the block's own floats.
                    uint32_t room = block->mPayloadSize / 4;
                    if (room > kMostCustomFloats)
                        room = kMostCustomFloats;
                    const uint32_t first = param.mValues[1];
                    uint32_t n = param.mValues[2] < count ? param.mValues[2] : count;
                    if (first < room) {
                        // With room for 64 floats, a first float of 62 and 4 values wanted, 2 are
                        // written. The subtraction cannot wrap, since first is below room.
                        if (n > room - first)
                            n = room - first;
                        if (values && n)
                            std::memcpy(block->Bytes() + 4 * first, values, 4 * size_t(n));
                    }
                }
            }
            // Takes the model out of batching, where one info serves all instances.
            model->mFlags |= kFlagPrivateMaterials;
            matched = true;
        }
    }
    return matched;
}

// An animation made for another resource is refused, as its nodes need not match the model's
// bones. Null is refused too, so this cannot detach one.
bool ModelRenderer::AttachAnimation(cModel* model, Animation* animation)
{
    if (!animation || animation->GetResource() != model->mResource)
        return false;
    if (animation == model->mAnimation)
        return true;
    animation->AddRef();
    Animation* old = model->mAnimation;
    model->mAnimation = animation;
    if (old)
        old->Release();
    return true;
}

void ModelRenderer::SetModelVisible(cModel* model, bool visible)
{
    if (visible == ((model->mFlags & kFlagVisible) != 0))
        return;
    SetFlag(model, kFlagVisible, visible);
    model->mTime = 0.0f;
}

void ModelRenderer::SetModelMaterialInfo(cModel* model, cMaterialInfo* info)
{
    // Taking the new reference first keeps the info alive when the same one is set again.
    if (info)
        info->AddRef();
    cMaterialInfo* old = model->mModelInfo;
    model->mModelInfo = info;
    if (old)
        old->Release();
}

// The model only changes lists. It keeps its slot, leaf and resource and still counts in
// mModelCount until it is destroyed, but searches over mModels no longer find it.
void ModelRenderer::ReleaseModel(cModel* model)
{
    if (!model || model->mOwner != this)
        return;
    if (model->mPrevious)
        model->mPrevious->mNext = model->mNext;
    else if (mModels == model)
        mModels = model->mNext;
    if (model->mNext)
        model->mNext->mPrevious = model->mPrevious;
    model->mNext = mReleased;
    model->mPrevious = nullptr;
    if (mReleased)
        mReleased->mPrevious = model;
    mReleased = model;
}

void ModelRenderer::DestroyModel(cModel* model)
{
    if (!model)
        return;
    // Unlink from whichever list holds it.
    if (model->mPrevious)
        model->mPrevious->mNext = model->mNext;
    else if (mModels == model)
        mModels = model->mNext;
    else if (mReleased == model)
        mReleased = model->mNext;
    if (model->mNext)
        model->mNext->mPrevious = model->mPrevious;
    // Read while the resource is still held: the level's addresses tell shared infos from private
    // copies, and only the copies carry a reference to release.
    const LevelModel* level = LevelModelOf(model);
    if (model->mInfos) {
        for (uint32_t i = 0; i < model->mInfoCount; ++i) {
            cMaterialInfo* info = model->mInfos[i];
            if (info && !(level && i < level->mMaterialCount && info == &level->mMaterials[i].mInfo))
                info->Release();
        }
        delete[] model->mInfos;
        model->mInfos = nullptr;
    }
    // The leaf goes before the slot is freed, so the tree cannot return a number that has passed
    // to another model.
    if (model->mLeaf && mTree)
        mTree->Remove(model->mLeaf);
    model->mLeaf = nullptr;
    if (model->mSlot < mSlots.size() && mSlots[model->mSlot] == model) {
        mSlots[model->mSlot] = nullptr;
        mFreeSlots.push_back(model->mSlot);
    }
    if (model->mProperties)
        model->mProperties->Release();
    model->mOwner = nullptr;
    --mModelCount;
    if (model->mAnimation)
        model->mAnimation->Release();
    if (model->mModelInfo)
        model->mModelInfo->Release();
    if (model->mRequest)
        model->mRequest->Release();
    ReleaseResource(model->mResource);
    delete model;
}

void ModelRenderer::FlushReleasedModels()
{
    while (mReleased)
        DestroyModel(mReleased);
    CurrentLists().Clear();
}

// Fills outOrder, which needs room for kMostVisible models, and returns how many it wrote. Loaded,
// visible models that suit the pass and are not occluded remain; the return is 0 without a tree,
// frustum or output.
uint32_t ModelRenderer::CollectVisible(const VisibilityQuery& query, cModel** outOrder)
{
    if (!mTree || !query.frustum || !outOrder)
        return 0;
    Gameplay::SphereTreePlane planes[6];
    for (uint32_t i = 0; i < 6; ++i) {
        const cFrustum::PlaneRecord& p = query.frustum->GetPlane(i);
        planes[i] = {{p.a, p.b, p.c}, p.d};
    }
    uint32_t* ids = mTreeValues.get();
    const uint32_t found = mTree->QueryVolume(planes, ids, kMostVisible, kTreeType);
    uint32_t n = 0;
    for (uint32_t i = 0; i < found; ++i)
        if (cModel* m = ModelOfSlot(ids[i]))
            mVisible[n++] = m;

    uint32_t items = 0;
    // Going backwards lets a dropped entry be overwritten by the last one, which has already been
    // tested. With four entries, dropping index 1 moves index 3 there and leaves three.
    for (uint32_t i = n; i-- > 0;) {
        cModel* m = mVisible[i];
        // Pending loads are polled here, so a model can complete in the frame its sphere comes
        // into view. The hidden flag does not count in pass 8, which has a flag of its own.
        bool drop = (!m->mResource && UpdateLoad(m) != 1) || !LevelModelOf(m) || !(m->mFlags & kFlagVisible) ||
                    (query.pass == 8 && !(m->mFlags & kFlagPass8)) ||
                    (!mShowHidden && query.pass != 8 && (m->mFlags & kFlagHidden));
        if (!drop && query.occluderCount) {
            float lo[3], hi[3];
            std::memcpy(lo, m->mBoundsMin, 12);
            std::memcpy(hi, m->mBoundsMax, 12);
            Transform::TransformBox(m->mTransform, lo, hi);
            for (uint32_t o = 0; o < query.occluderCount && !drop; ++o)
                drop = query.occluders[o].ClassifyBox(lo, hi, 0) == cFrustum::kInside;
        }
        if (drop) {
            mVisible[i] = mVisible[--n];
            continue;
        }
        items += LevelModelOf(m)->mTotalItemCount;
    }

    // Only a heavy view is sorted; a lighter one takes the reverse of the visible array.
    if (items >= kDepthSortItems) {
        for (uint32_t i = 0; i < n; ++i) {
            const float* s = mVisible[i]->mWorldSphere;
            // Depth of the sphere's near side: a centre at 30 with radius 5 counts as 25.
            const float depth = s[0] * query.depth[0] + s[1] * query.depth[1] + s[2] * query.depth[2] +
                                query.depth[3] - s[3];
            mDepthPairs[i] = {depth, int32_t(i)};
        }
        std::sort(mDepthPairs.get(), mDepthPairs.get() + n,
                  [](const DepthPair& a, const DepthPair& b) { return a.depth > b.depth; });
        // The pairs are sorted far to near and read from the end, so the nearest model comes
        // first. When QueueItems reaches its item limit, it is the farther models that are left
        // out.
        for (uint32_t i = 0; i < n; ++i)
            outOrder[i] = mVisible[size_t(mDepthPairs[n - 1 - i].index)];
    } else {
        for (uint32_t i = 0; i < n; ++i)
            outOrder[i] = mVisible[n - 1 - i];
    }
    return n;
}

// Starts a walk over the drawn list; the same index then goes to GetNextDrawnModel. A model can
// turn up once for each draw group that queued.
cModel* ModelRenderer::GetFirstDrawnModel(int32_t& index) const
{
    index = 0;
    const ModelDrawLists::List& list = *mLists[mCurrentList];
    return list.drawnCount < 1 ? nullptr : list.drawn[0];
}

// The index moves on even when null is returned, and it means nothing after the lists are
// refilled.
cModel* ModelRenderer::GetNextDrawnModel(int32_t& index) const
{
    const ModelDrawLists::List& list = *mLists[mCurrentList];
    ++index;
    return index >= 0 && index < list.drawnCount ? list.drawn[index] : nullptr;
}

// Compares the case-blind hash of the name with the id stored in the level model. The index is
// left alone when nothing matches.
cModel* ModelRenderer::FindDrawnModelByName(const char* name, int32_t& index) const
{
    if (!name)
        return nullptr;
    const uint32_t id = Zo::StdC::FNV1HashString8NoCase(name);
    const ModelDrawLists::List& list = *mLists[mCurrentList];
    for (int32_t i = 0; i < list.drawnCount; ++i) {
        uint32_t own;
        if (NameIdOf(list.drawn[i], own) && own == id) {
            index = i;
            return list.drawn[i];
        }
    }
    return nullptr;
}

cModel* ModelRenderer::FindNextDrawnModelByName(int32_t& index) const
{
    const ModelDrawLists::List& list = *mLists[mCurrentList];
    uint32_t id;
    // The name searched for is that of the entry at index, so no string is needed. The last entry
    // has no successor, and a list of 0 or 1 entries ends here too.
    if (index < 0 || index >= list.drawnCount - 1 || !NameIdOf(list.drawn[index], id))
        return nullptr;
    for (int32_t i = index + 1; i < list.drawnCount; ++i) {
        uint32_t own;
        if (NameIdOf(list.drawn[i], own) && own == id) {
            index = i;
            return list.drawn[i];
        }
    }
    return nullptr;
}

bool ModelRenderer::NameIdOf(const cModel* model, uint32_t& out)
{
    const LevelModel* level = LevelModelOf(model);
    if (!level)
        return false;
    out = level->mValue;
    return true;
}

// New models are put at the head, so the newest match comes first; released ones are not in this
// list.
cModel* ModelRenderer::FindModelByName(const char* name) const
{
    if (!name)
        return nullptr;
    const uint32_t id = Zo::StdC::FNV1HashString8NoCase(name);
    for (cModel* m = mModels; m; m = m->mNext) {
        uint32_t own;
        if (NameIdOf(m, own) && own == id)
            return m;
    }
    return nullptr;
}

// Follows the model's own link, so the model must still be in the live list.
cModel* ModelRenderer::FindNextModelByName(const cModel* model) const
{
    uint32_t id;
    if (!model || !NameIdOf(model, id))
        return nullptr;
    for (cModel* m = model->mNext; m; m = m->mNext) {
        uint32_t own;
        if (NameIdOf(m, own) && own == id)
            return m;
    }
    return nullptr;
}

// Only the first viewer is used. With the reuse flag, from the caller or the application's
// property, the current lists are drawn as an earlier call left them.
void ModelRenderer::Render(uint32_t flags, int32_t, cViewer** viewers, cDrawStatistics* statistics)
{
    if (!mModels || !viewers || !viewers[0])
        return;
    cViewer& viewer = *viewers[0];
    const cDirectPropertyList* app = &AppPropertyList();
    if (app && app->GetBool(kAppPropReuseLists))
        flags |= kRenderReuseLists;
    const uint32_t pass = uint32_t(viewer.GetPassNumber());
    ModelDrawLists::List& lists = CurrentLists();

    if (!(flags & kRenderReuseLists)) {
        const Matrix4& vp = viewer.GetViewProjection();
        float depth[4];
        // A parallel projection has a constant w, so depth comes from z, which runs from 0 to 1
        // over the clip range: z 0.25 with near 1 and far 101 gives 25. Otherwise w itself is the
        // depth.
        if (viewer.GetProjectionType() == kParallelProjection) {
            const float range = viewer.GetFarClip() - viewer.GetNearClip();
            for (uint32_t r = 0; r < 4; ++r)
                depth[r] = vp.m[r * 4 + 2] * range;
        } else {
            for (uint32_t r = 0; r < 4; ++r)
                depth[r] = vp.m[r * 4 + 3];
        }
        cFrustum frustum;
        float sphere[4];
        // List 0 is the main view, whose frustum can be frozen by a property; the other lists
        // compute theirs afresh.
        if (mCurrentList != 0) {
            frustum.SetFromMatrix(vp);
            Gameplay::SphereTree::PrepareFrustumQuery(viewer.GetInverseViewProjection().m, sphere);
        } else {
            if (!(app && app->GetBool(kAppPropFreezeCulling))) {
                sMainFrustum.SetFromMatrix(vp);
                Gameplay::SphereTree::PrepareFrustumQuery(viewer.GetInverseViewProjection().m, sMainSphere);
            }
            frustum = sMainFrustum;
            std::memcpy(sphere, sMainSphere, sizeof(sphere));
        }

        cFrustum occluders[kMostOcclusionFrusta];
        uint32_t occluderCount = 0;
        if (mOccluders) {
            float eye[3], forward[3], up[3], right[3];
            viewer.GetAxes(eye, forward, up, right);
            occluderCount = mOccluders->BuildOcclusionFrusta(frustum, viewer.GetView(), viewer.GetCameraMatrix(), eye,
                                                             up, viewer.GetNearClip(), viewer.GetFarClip(), occluders,
                                                             kMostOcclusionFrusta, true);
        }

        const VisibilityQuery query{&frustum, {depth[0], depth[1], depth[2], depth[3]}, occluders, occluderCount,
                                    pass};
        // Must come before QueueItems, which adds to the counts it finds.
        lists.Clear();
        // The visible array is compacted in place; the queueing order goes to its own array.
        std::vector<cModel*>& queue = mQueueOrder;
        const uint32_t n = CollectVisible(query, queue.data());
        ModelDrawLists::View view{pass, &frustum, {sphere[0], sphere[1], sphere[2], sphere[3]}, occluders,
                                  occluderCount};
        ModelDrawLists::QueueItems(lists, queue.data(), n, view);

        // A failed lock makes no batch: every item is then drawn alone.
        GameRender::cVertexLockRecord lock;
        // Discard drops the old records, which works because all batches are rebuilt in this lock.
        auto* records = GameRender::LockVertexRange(mInstanceBuffers[mCurrentList],
                                                    tz::graphics::kBufferWrite | tz::graphics::kBufferDiscard, lock,
                                                    0, 0)
                            ? static_cast<ModelDrawLists::InstanceRecord*>(lock.mData)
                            : nullptr;
        // Runs without records too, since sorting and the bucket starts are needed for single
        // draws.
        ModelDrawLists::SortAndBatch(lists, pass, records, records ? ModelDrawLists::kMostInstances : 0);
        GameRender::UnlockVertexRecord(lock);
    }

    if (!viewer.BeginUpdate())
        return;
    DrawLists(flags, pass, statistics);
    viewer.EndUpdate();
}

// True means the material is dealt with and the caller must not draw the mesh, even when no state
// was found for the quad. A stencil value of 0 means QueueItems had none left, and the mesh is
// drawn as usual.
bool ModelRenderer::DrawStencilQuad(const LevelModelMaterial& material, const cMaterialInfo* info, uint32_t pass,
                                    cDrawStatistics* statistics)
{
    if (!mStencilQuadMode || pass != 0 || !(material.mFlags & ModelDrawLists::kStencilQuadMaterial) ||
        material.mStencil == 0)
        return false;
    tz::graphics::SetRenderState(kStencilRefState, material.mStencil);
    if (tz::graphics::RenderStateBlock* variant = PassVariant(material.mMaterial, kStencilQuadPass))
        OV::Draw5(variant, info, mQuadVertices, mQuadIndices, 0, 6, statistics);
    return true;
}

void ModelRenderer::DrawLists(uint32_t flags, uint32_t pass, cDrawStatistics* statistics)
{
    const ModelDrawLists::List& lists = CurrentLists();
    int32_t firstBatch = 0, batchCount = lists.batchCount, firstItem = 0, itemCount = lists.itemCount;
    // The low byte of flags names the bucket; bucket 2 takes itemsInBucket[2] items from
    // itemStart[2] on. A number past the last bucket draws nothing.
    if (flags & kRenderOneBucket) {
        const uint32_t b = flags & 0xFF;
        if (b >= ModelDrawLists::kBuckets)
            return;
        firstBatch = lists.batchStart[b];
        batchCount = lists.batchesInBucket[b];
        firstItem = lists.itemStart[b];
        itemCount = lists.itemsInBucket[b];
    }
    static const uint32_t kOne = 1;
    const auto cullFor = [pass](const cModel* model) {
        if (pass == 8)
            tz::graphics::SetRenderState(kCullModeState, (model->mFlags & kFlagInvertedWinding)
                                                             ? kCullCounterClockwise
                                                             : kCullClockwise);
    };
    // The material's place in the level's array is its index in the model's infos, which finds the
    // private copy if there is one. Without an entry the level's own info is used.
    const auto infoOf = [](const cModel* model, const LevelModelMaterial* material) -> const cMaterialInfo* {
        const LevelModel* level = LevelModelOf(model);
        const ptrdiff_t index = material - level->mMaterials;
        if (index >= 0 && uint32_t(index) < model->mInfoCount && model->mInfos && model->mInfos[index])
            return model->mInfos[index];
        return &material->mInfo;
    };

    for (int32_t i = firstBatch; i < firstBatch + batchCount; ++i) {
        const ModelDrawLists::InstanceBatch& batch = lists.batches[i];
        const LevelModelMaterial* m = batch.item->mMaterial;
        // Tested before the scope is pushed, so each push meets its pop.
        if (!m || !m->mMaterial || (pass != 8 && !ModelDrawLists::DrawsInPass(*m, pass)))
            continue;
        PushShaderDataScope("ModelRenderer::Render");
        SetShaderData(kShaderDataInstanced, &kOne);
        cullFor(batch.model);
        if (batch.model->mModelInfo)
            batch.model->mModelInfo->ApplyShaderData();
        const cMaterialInfo* mi = infoOf(batch.model, m);
        if (!DrawStencilQuad(*m, mi, pass, statistics)) {
            const LevelModel* level = LevelModelOf(batch.model);
            const LevelModelMesh& mesh = level->mMeshes[batch.group->mMeshIndex];
            // No world matrix is set: position, scale and rotation come from the instance records
            // from batch.first on.
            if (tz::graphics::RenderStateBlock* variant = PassVariant(m->mMaterial, pass))
                OV::Draw3(variant, mi, mesh.mInstancedDeclaration, mesh.mVertexBuffer, mesh.mIndexBuffer,
                          batch.item->mFirstIndex, batch.item->mIndexCount, mInstanceBuffers[mCurrentList],
                          uint32_t(batch.first), uint32_t(batch.count), statistics);
        }
        PopShaderDataScope("ModelRenderer::Render");
    }

    // Batches set no world matrix, so the first single item must set its own; later ones set it
    // only when the model changes.
    const cModel* previous = nullptr;
    for (int32_t i = firstItem; i < firstItem + itemCount; ++i) {
        const ModelDrawLists::QueuedItem& queued = lists.items[i];
        if (!queued.item)
            continue;
        const LevelModelMaterial* m = queued.item->mMaterial;
        if (!m || !m->mMaterial || (pass != 8 && !ModelDrawLists::DrawsInPass(*m, pass)))
            continue;
        cModel* model = queued.model;
        PushShaderDataScope("ModelRenderer::Render");
        if (m->mFlags & ModelDrawLists::kTimeMaterial) {
            sModelTime = model->mTime;
            SetShaderData(kShaderDataModelTime, &sModelTime, true);
        }
        cullFor(model);
        if (model->mModelInfo)
            model->mModelInfo->ApplyShaderData();
        // An animation without data has no palette, and the model is drawn unskinned.
        const bool skinned = model->mAnimation && model->mAnimation->GetPalette();
        if (skinned) {
            sSkinning.firstBone = 0;
            sSkinning.boneCount = uint32_t(model->mAnimation->GetNodeCount());
            sSkinning.runListLength = 0;
            tz::graphics::AssignSlot(sSkinning.runList, nullptr);
            tz::graphics::AssignSlot(sSkinning.matrices, model->mAnimation->GetPalette());
            SetShaderData(kShaderDataSkinning, &sSkinning, true);
            SetShaderData(kShaderDataSkinningMode, &kSkinningMode);
        }
        if (model != previous) {
            D3DMATRIX world;
            std::memcpy(&world, model->mWorld, sizeof(world));
            tz::graphics::SetWorldMatrix(world, uint32_t(model->mMatrixClass));
            previous = model;
        }
        const cMaterialInfo* mi = infoOf(model, m);
        if (!DrawStencilQuad(*m, mi, pass, statistics)) {
            const LevelModel* level = LevelModelOf(model);
            const LevelModelMesh& mesh = level->mMeshes[queued.group->mMeshIndex];
            if (tz::graphics::RenderStateBlock* variant = PassVariant(m->mMaterial, pass))
                OV::Draw5(variant, mi, mesh.mVertexBuffer, mesh.mIndexBuffer, queued.item->mFirstIndex,
                          queued.item->mIndexCount, statistics);
        }
        PopShaderDataScope("ModelRenderer::Render");
        if (skinned)
            tz::graphics::AssignSlot(sSkinning.matrices, nullptr);
    }
    // Restores the usual mode for whatever draws next.
    if (pass == 8)
        tz::graphics::SetRenderState(kCullModeState, kCullClockwise);
}
