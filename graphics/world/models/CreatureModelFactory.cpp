/*
 * Wraps models of a model world in reference-counted objects driven through the IFactoryModel
 * interface. Make creates the world model, puts it in the scene and returns a wrapper holding one
 * reference; the last Release destroys both. A wrapper keeps a handle and looks the record up on
 * each use, so once the world has dropped the model, record reads give 0 and record writes do
 * nothing. The factory's queries cast back to the wrapper type and answer 0 or false for a model
 * of another kind.
 */
#include "graphics/world/models/CreatureModelFactory.h"

#include "graphics/world/models/ModelWorld.h"

#include <algorithm>
#include <cstring>

namespace {

// The record bits the factory's models do not hand out to be rewritten.
constexpr uint32_t kWorldOwnedBits = kModelInScene | kModelIsGroup;

// The world is held by reference and must outlive each wrapper, whose last Release calls into it.
// The private destructor leaves Release as the way to delete one.
class cWorldModel final : public IFactoryModel
{
public:
    cWorldModel(cModelWorld& world, ModelHandle handle) : mWorld(world), mHandle(handle) {}

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        const int32_t count = --mRefCount;
        if (count > 0)
            return count;
        // The world may have dropped the model already; then only the wrapper goes.
        if (mWorld.GetModel(mHandle))
            mWorld.DestroyModel(mHandle, false);
        delete this;
        return 0;
    }
    uint32_t GetFlags() const override
    {
        const ModelRecord* record = mWorld.GetModel(mHandle);
        return record ? record->state : 0;
    }
    void SetFlags(uint32_t flags) override
    {
        // The two world-owned bits come from the record and the rest from the caller, so flags of
        // 0 clear everything except scene membership and the group mark. Scene membership changes
        // through SetHidden.
        if (ModelRecord* record = mWorld.GetModel(mHandle))
            record->state = (record->state & kWorldOwnedBits) | (flags & ~kWorldOwnedBits);
    }
    uint64_t GetMask() const override
    {
        const ModelRecord* record = mWorld.GetModel(mHandle);
        return record ? record->tags : 0;
    }
    void SetMask(uint64_t mask) override
    {
        if (ModelRecord* record = mWorld.GetModel(mHandle))
            record->tags = mask;
    }
    void SetOwner(void* owner) override { mOwner = owner; }
    uint16_t GetChangeCount() const override
    {
        const ModelRecord* record = mWorld.GetModel(mHandle);
        return record ? record->transform.mChangeCount : 0;
    }
    void BumpChangeCount() override
    {
        if (ModelRecord* record = mWorld.GetModel(mHandle))
            ++record->transform.mChangeCount;
    }
    void SetRotation(const float rows[9]) override
    {
        if (ModelRecord* record = mWorld.GetModel(mHandle))
        {
            Matrix3 rotation;
            std::memcpy(rotation.m, rows, sizeof(rotation.m));
            record->transform.SetRotation(rotation);
        }
    }
    void SetPosition(const float position[3]) override
    {
        if (ModelRecord* record = mWorld.GetModel(mHandle))
            record->transform.SetPosition(position);
    }
    void SetScale(float scale) override
    {
        if (ModelRecord* record = mWorld.GetModel(mHandle))
            record->transform.SetScale(scale);
    }
    void SetBounds(const float box[6], float radius) override
    {
        ModelRecord* record = mWorld.GetModel(mHandle);
        if (!record)
            return;
        // The box holds the minimum x, y, z and then the maximum x, y, z. The two state bits mark
        // box and radius as explicitly given.
        std::memcpy(record->boundsMin, box, sizeof(record->boundsMin));
        std::memcpy(record->boundsMax, box + 3, sizeof(record->boundsMax));
        record->radius = radius;
        record->state |= kModelExplicitBounds | kModelExplicitRadius;
    }
    void SetTint(float r, float g, float b, float alpha) override
    {
        ModelRecord* record = mWorld.GetModel(mHandle);
        if (!record)
            return;
        record->colour[0] = r;
        record->colour[1] = g;
        record->colour[2] = b;
        record->colour[3] = alpha;
        record->state |= kModelTint;
    }
    void SetHidden(bool hidden) override
    {
        // Goes through the world instead of flipping kModelInScene in the record, which SetFlags
        // also refuses to touch.
        if (mWorld.GetModel(mHandle))
            mWorld.SetModelInScene(mHandle, !hidden);
    }
    void* GetMaterial() const override { return mMaterial; }
    void SetMaterial(void* material) override { mMaterial = material; }
    // The model's channels are one list whatever the sub-mesh: a morph channel reaches each mesh.
    void SetDeform(int32_t, uint32_t id, int32_t mode, float value, float weight) override
    {
        mWorld.SetMorphChannel(mHandle, id, mode, value, weight);
    }
    void SetSubmeshTransform(int32_t submesh, const float rotation[9], const float position[3]) override
    {
        if (!mWorld.GetModel(mHandle))
            return;
        Transform transform;
        Matrix3 m;
        std::memcpy(m.m, rotation, sizeof(m.m));
        transform.SetRotation(m);
        transform.SetPosition(position);
        mWorld.SetPartTransform(mHandle, submesh, transform);
    }
    // Repacks each bone into 12 floats and keeps them in mPalette, so that a later call with null
    // bones can send the same rows again; that call ignores the value of count unless it is
    // negative.
    void SetBonePalette(const ModelBoneTransform* bones, int32_t count) override
    {
        if (!mWorld.GetModel(mHandle) || count < 0)
            return;
        if (!bones)
        {
            // The count alone: the model keeps the palette it has.
            if (!mPalette.empty())
                mWorld.SetExternalPalette(mHandle, int32_t(mPalette.size() / 12), mPalette.data());
            return;
        }
        // Entries of three rows: the rotation row and the position's component.
        mPalette.assign(size_t(count) * 12, 0.0f);
        for (int32_t i = 0; i < count; ++i)
            for (int r = 0; r < 3; ++r)
            {
                // Row r of bone i starts at 12 * i + 4 * r: for bone 2, row 1, floats 28 to 30
                // take rotation[3] to rotation[5] and float 31 takes position[1].
                float* row = &mPalette[size_t(i) * 12 + size_t(r) * 4];
                std::memcpy(row, bones[i].rotation + 3 * r, 3 * sizeof(float));
                row[3] = bones[i].position[r];
            }
        mWorld.SetExternalPalette(mHandle, count, mPalette.data());
    }
    void SetBoneCallback(uint32_t hash, ModelBoneCallback callback, void* context) override
    {
        mCallbackHash = hash;
        mCallback = callback;
        mCallbackContext = context;
    }

    ModelHandle Handle() const { return mHandle; }

private:
    ~cWorldModel() override = default;

    cModelWorld& mWorld;
    ModelHandle mHandle;
    int32_t mRefCount = 0;
    void* mOwner = nullptr;
    void* mMaterial = nullptr;
    std::vector<float> mPalette;
    uint32_t mCallbackHash = 0;
    ModelBoneCallback mCallback = nullptr;
    void* mCallbackContext = nullptr;
};

// Gives null for a null model and for another implementation of the interface, so callers need one
// test for both.
cWorldModel* AsWorldModel(IFactoryModel* model)
{
    return dynamic_cast<cWorldModel*>(model);
}

} // namespace

// The factory deletes itself, so it must live on the heap. Wrappers hold no pointer to it.
int32_t cCreatureModelFactory::Release()
{
    const int32_t count = --mRefCount;
    if (count > 0)
        return count;
    delete this;
    return 0;
}

// Null when the world refuses the model. The wrapper's count starts at 0, so the AddRef here is
// the caller's reference, to be given back with Release.
IFactoryModel* cCreatureModelFactory::Make(uint32_t instance, uint32_t group, uint32_t creationFlags)
{
    const ModelHandle handle = mWorld.CreateModel(instance, group, creationFlags);
    if (handle == kNoModel)
        return nullptr;
    mWorld.SetModelInScene(handle, true);
    auto* model = new cWorldModel(mWorld, handle);
    model->AddRef();
    return model;
}

IFactoryModel* cCreatureModelFactory::CreateModel(uint32_t instanceId, uint32_t groupId, int32_t mode)
{
    (void)mode;
    return Make(instanceId, groupId, 0);
}

IFactoryModel* cCreatureModelFactory::CreateModelByKey(uint32_t instance, uint32_t type, uint32_t group, uint32_t flags)
{
    (void)type;
    // Only the bit of value 32 is looked at: flags of 33 select the alternative mesh, flags of 31
    // do not.
    return Make(instance, group, (flags & 32) ? uint32_t(kCreateAlternativeMesh) : 0u);
}

void cCreatureModelFactory::AttachMaterial(IFactoryModel* model, void* material, int32_t part)
{
    (void)part;
    if (model)
        model->SetMaterial(material);
}

// A piece count of 0 is reported as 1 and a count of 3 as 3; the result 0 is kept for a foreign
// model or one the world no longer has.
int32_t cCreatureModelFactory::GetSubmeshCount(IFactoryModel* model)
{
    cWorldModel* own = AsWorldModel(model);
    if (!own || !mWorld.GetModel(own->Handle()))
        return 0;
    // A model without animation pieces is one sub-mesh, the whole of it.
    return std::max(mWorld.GetPieceCount(own->Handle()), 1);
}

// The list is emptied before any test, so a return of 0 leaves no old ids in it. A caller that
// walks all sub-meshes gets the channel list once.
int32_t cCreatureModelFactory::GetDeformIds(IFactoryModel* model, int32_t submesh, std::vector<uint32_t>& out)
{
    out.clear();
    cWorldModel* own = AsWorldModel(model);
    // The description's channels are listed once, under the first sub-mesh.
    if (!own || submesh != 0)
        return 0;
    const std::vector<ModelMorphChannel>* channels = mWorld.GetMorphChannels(own->Handle());
    if (!channels)
        return 0;
    for (const ModelMorphChannel& channel : *channels)
        out.push_back(channel.id);
    return int32_t(out.size());
}

// A null or foreign model gives false with the range untouched.
bool cCreatureModelFactory::GetDeformRange(IFactoryModel* model, uint32_t id, float range[2])
{
    cWorldModel* own = AsWorldModel(model);
    return own && mWorld.GetMorphChannelRange(own->Handle(), id, range[0], range[1]);
}
