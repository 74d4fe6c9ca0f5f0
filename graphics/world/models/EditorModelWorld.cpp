/*
 * Presents the models of a shared model world to an editor as plain instance structs that it may
 * write to directly. CreateInstance pairs such a struct with a model handle in a heap entry, and
 * later calls find that entry by the struct's address before acting on the handle. Edits to an
 * instance wait in the struct until SyncEntry copies them to the model record, which happens in
 * RayQuery, RefreshInstance, SetInstanceAnchor and Sync itself; the bounds, channel and bone calls
 * read the model as it stands. A pointer that matches no entry gives a neutral result such as
 * false, 0 or kNoModel. FreeInstance ends an entry, and the destructor ends those that remain.
 */
#include "graphics/world/models/EditorModelWorld.h"

#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"

#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/core/textures/GraphicsResource.h"
#include "app/kernel/PropertyList.h"

#include "app/kernel/render/MeshData.h"

#include "app/kernel/AppServiceTables.h"
#include "graphics/world/IDisplayModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The instance is embedded, so its address is both what the editor holds and what Find compares.
// Entries are allocated singly and kept by pointer because a vector of values would move the
// instances as it grew and break those addresses.
struct cEditorModelWorld::Entry
{
    EditorInstance mInstance;
    ModelHandle mHandle = kNoModel;
    // Borrowed and read again at each sync, so the transform must outlive the entry or be replaced
    // first through SetInstanceAnchor.
    const Transform* mpAnchor = nullptr;
    // The instance transform's change count when it was last handed to the record; a different
    // count means there is something to hand over.
    uint16_t mSyncedChange = 0;
    bool mbSynced = false;
    bool mbColoured = false; // the record drawn in the instance's colour
};

namespace {

// A triangle of a model, its corners read from the world at each query.
class cEditorTriangleTracker final : public Zo::tCounted<IEditorTriangleTracker, int32_t>
{
public:
    cEditorTriangleTracker(cModelWorld* world, ModelHandle handle, int32_t triangle)
        : mpWorld(world), mHandle(handle), mTriangle(triangle)
    {
        // The tracker may be kept longer than the editor world that made it, so it holds the model
        // world itself. It keeps no hold on the model, which is named by handle alone.
        mpWorld->AddRef();
    }
    // The corners are written as three xyz triples starting at floats 0, 3 and 6. The world's
    // result is passed on, so a caller has to test it at each query and not rely on an earlier
    // success.
    bool GetCorners(float corners[9]) override
    {
        return mpWorld->GetTriangleCorners(mHandle, mTriangle, corners, corners + 3, corners + 6);
    }

private:
    ~cEditorTriangleTracker() override { mpWorld->Release(); }

    cModelWorld* mpWorld;
    ModelHandle mHandle;
    int32_t mTriangle;
};

// One mesh of an instance's model, held while the editor keeps the object.
class cEditorInstanceMesh final : public Zo::tCounted<IEditorInstanceMesh, int32_t>
{
public:
    // Takes over a reference the caller already has, hence no AddRef here; the destructor gives it
    // back. Adding one would leak the mesh.
    explicit cEditorInstanceMesh(cMeshData* mesh) : mpMesh(mesh) {}
    // Borrowed: the pointer is good while this object lives, and a caller that keeps it longer
    // needs its own reference.
    cMeshData* GetMesh() const override { return mpMesh; }

private:
    ~cEditorInstanceMesh() override { mpMesh->Release(); }

    cMeshData* mpMesh; // one reference
};

// A palette entry (three rows of four: the linear part's columns with the translation last)
// as a transform.
Transform TransformFromEntry(const float* entry)
{
    Matrix4 m;
    // Transposes the three rows of four into a 4x4 matrix with the translation in its last row:
    // entry floats 3, 7 and 11 land in m.m[12], m.m[13] and m.m[14]. The missing fourth column is
    // filled with 0, 0, 0, 1.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[4 * r + c] = c < 3 ? entry[4 * c + r] : (r == 3 ? 1.0f : 0.0f);
    Transform out;
    out.SetFromMatrix4(m);
    // Set whatever SetFromMatrix4 decided, so the result is marked as having a rotation and a
    // position even when the entry is the identity.
    out.mFlags |= Transform::kFlagRotation | Transform::kFlagPosition;
    return out;
}

// The first animation state of the model, the one its bones are read from.
const cModelAnimationState* FirstState(const cModelWorld* world, ModelHandle handle)
{
    // Null covers three cases alike: no world, a handle without a record, and a model whose first
    // state slot is empty.
    const ModelRecord* record = world ? world->GetModel(handle) : nullptr;
    return record ? record->animStates[0] : nullptr;
}

} // namespace

// A null world is accepted. CreateInstance then refuses, so no entry can exist, which is why
// methods that have found an entry use mpWorld without testing it.
cEditorModelWorld::cEditorModelWorld(cModelWorld* world) : mpWorld(world)
{
    if (mpWorld)
        mpWorld->AddRef();
}

cEditorModelWorld::~cEditorModelWorld()
{
    // Use counts are ignored here: instances still in use end with this object, and pointers to
    // them become invalid. The models are destroyed before the world's reference is dropped, since
    // that reference may be the last one.
    for (Entry* entry : mEntries)
    {
        if (mpWorld)
            mpWorld->DestroyModel(entry->mHandle, false);
        delete entry;
    }
    if (mpWorld)
        mpWorld->Release();
}

cEditorModelWorld::Entry* cEditorModelWorld::Find(const EditorInstance* instance) const
{
    // A linear search that compares addresses and does not read through the argument, so null or
    // another world's instance simply finds nothing.
    for (Entry* entry : mEntries)
        if (&entry->mInstance == instance)
            return entry;
    return nullptr;
}

ModelHandle cEditorModelWorld::GetModelOf(const EditorInstance* instance) const
{
    const Entry* entry = Find(instance);
    return entry ? entry->mHandle : kNoModel;
}

EditorInstance* cEditorModelWorld::CreateInstance(uint32_t instanceId, uint32_t groupId, int32_t mode)
{
    (void)mode;
    if (!mpWorld)
        return nullptr;
    const ModelHandle handle = mpWorld->CreateModel(instanceId, groupId, kEditorModelFlags);
    // The record lookup doubles as the test that creation worked; nothing has been allocated yet
    // when it fails.
    ModelRecord* record = mpWorld->GetModel(handle);
    if (!record)
        return nullptr;
    auto* entry = new Entry;
    entry->mHandle = handle;
    EditorInstance& instance = entry->mInstance;
    instance.mTransform.Copy(record->transform);
    // The copy starts at count 0 and the same count is noted as synced below, so the first sync
    // does not write the record's own transform back to it. The count has to be reset before it is
    // noted.
    instance.mTransform.mChangeCount = 0;
    instance.mpOwner = this;
    // This first use belongs to the caller and is given back through FreeInstance.
    instance.mUseCount = 1;
    for (int i = 0; i < 3; ++i)
    {
        // Box layout used throughout: minimum corner in floats 0 to 2, maximum corner in 3 to 5.
        instance.mBox[i] = record->boundsMin[i];
        instance.mBox[3 + i] = record->boundsMax[i];
    }
    entry->mSyncedChange = instance.mTransform.mChangeCount;
    entry->mbSynced = true;
    mEntries.push_back(entry);
    return &instance;
}

void cEditorModelWorld::RemoveInstance(EditorInstance* instance, int32_t mode)
{
    (void)mode;
    // Takes the model out of the scene but keeps the entry, the handle and the use count, so the
    // instance pointer stays valid and FreeInstance is still due.
    if (Entry* entry = Find(instance))
        mpWorld->SetModelInScene(entry->mHandle, false);
}

void cEditorModelWorld::FreeInstance(EditorInstance* instance)
{
    Entry* entry = Find(instance);
    // The count drops before it is tested: from 2 it becomes 1 and the instance stays, from 1 it
    // becomes 0 and the model goes.
    if (!entry || --entry->mInstance.mUseCount > 0)
        return;
    mpWorld->DestroyModel(entry->mHandle, false);
    // The entry leaves the list before it is deleted, so no later search can meet a dangling
    // pointer. The caller's instance lies inside the entry and dies with it.
    mEntries.erase(std::find(mEntries.begin(), mEntries.end(), entry));
    delete entry;
}

void cEditorModelWorld::SyncEntry(Entry& entry)
{
    ModelRecord* record = mpWorld->GetModel(entry.mHandle);
    if (!record)
        return;
    EditorInstance& instance = entry.mInstance;
    // An anchor replaces whatever the editor wrote to the transform. It is taken in before the
    // change count is compared, so the comparison is made on the anchored transform.
    if (entry.mpAnchor)
        instance.mTransform.Assign(*entry.mpAnchor);
    // This test guards the transform alone; visibility, colour and tags are written at each sync.
    // If an edit takes the count from 0 to 1, the transform is assigned and 1 is noted, and the
    // next sync finds 1 equal to 1 and skips it. Testing for inequality also copes with a count
    // that wraps to a lower value.
    if (!entry.mbSynced || instance.mTransform.mChangeCount != entry.mSyncedChange)
    {
        record->transform.Assign(instance.mTransform);
        entry.mSyncedChange = instance.mTransform.mChangeCount;
        entry.mbSynced = true;
    }
    if (instance.mFlags & EditorInstance::kFlagVisible)
        record->state |= kModelVisible;
    else
        record->state &= ~uint32_t(kModelVisible);
    // The instance's colour is the model's colour and its brightness the model's opacity, the
    // colour's fourth channel that the editor's animator fades. An instance in a colour other
    // than white (a handle's knob in the colour of its display state) is drawn lit in it, as the
    // palettes' paint colours are (colour kind 7); one below full opacity is drawn blended, and
    // at 0 not at all (a body part until the spine's highlight fades it in); a white, opaque one
    // is drawn as its model is.
    bool coloured = false;
    for (int i = 0; i < 3; ++i)
    {
        record->colour[i] = instance.mColor[i];
        coloured = coloured || record->colour[i] != 1.0f;
    }
    record->colour[3] = instance.mBrightness;
    // The comparisons with 1 are exact. Colour 1, 1, 1 at brightness 1 leaves the model as it is,
    // while the same white at brightness 0.5 counts as coloured.
    coloured = coloured || record->colour[3] != 1.0f;
    if (coloured)
    {
        record->state |= kModelColour | kModelColourByKind;
        record->colourKind = IDisplayModel::kColourKindPaint;
    }
    else if (entry.mbColoured)
        record->state &= ~uint32_t(kModelColour | kModelColourByKind);
    // Remembered so that the colour bits are cleared just once, on the change from coloured to
    // plain. A record that this code did not colour keeps any colour bits it has from elsewhere.
    entry.mbColoured = coloured;
    record->tags = instance.mLayerMask;
}

void cEditorModelWorld::Sync()
{
    for (Entry* entry : mEntries)
        SyncEntry(*entry);
}

void cEditorModelWorld::RefreshInstance(EditorInstance* instance)
{
    if (Entry* entry = Find(instance))
        SyncEntry(*entry);
}

void cEditorModelWorld::SetInstanceAnchor(EditorInstance* instance, const Transform* transform, int32_t mode)
{
    (void)mode;
    if (Entry* entry = Find(instance))
    {
        // The pointer is stored, not the transform's value. Null detaches the instance, which then
        // stays where the anchor last put it until the editor moves it.
        entry->mpAnchor = transform;
        SyncEntry(*entry);
    }
}

void cEditorModelWorld::Unregister(uint32_t* registration)
{
    // Clears the caller's word; this class keeps no registration of its own to undo.
    if (registration)
        *registration = 0;
}

void cEditorModelWorld::GetStoredBounds(EditorInstance* instance, float box[6])
{
    const Entry* entry = Find(instance);
    const ModelRecord* record = entry ? mpWorld->GetModel(entry->mHandle) : nullptr;
    if (!record)
    {
        // Falls back to the box last kept in the instance when it has no entry here or its model
        // is gone. The instance is read in this case, so it must not be null.
        std::memcpy(box, instance->mBox, sizeof instance->mBox);
        return;
    }
    for (int i = 0; i < 3; ++i)
    {
        box[i] = record->boundsMin[i];
        box[3 + i] = record->boundsMax[i];
    }
}

void cEditorModelWorld::ComputeBounds(EditorInstance* instance, float box[6])
{
    const Entry* entry = Find(instance);
    // The stored box stands in when the world cannot compute one from the pose, so box is filled
    // either way.
    if (!entry || !mpWorld->UpdateBoundsFromPose(entry->mHandle, box))
        GetStoredBounds(instance, box);
}

void cEditorModelWorld::UpdateInstanceBounds(EditorInstance* instance)
{
    float box[6];
    // Computed into a local array because the fallback copies out of instance->mBox; passing that
    // array as the target would make memcpy copy it onto itself.
    ComputeBounds(instance, box);
    std::memcpy(instance->mBox, box, sizeof box);
}

bool cEditorModelWorld::RayQuery(const float start[3], const float end[3], const EditorRayQuery& query,
                                 EditorRayHit& hit)
{
    // Brings the records up to date first, so the ray meets the models where the editor has put
    // them, including those whose anchors have moved.
    Sync();
    ModelFilter filter;
    filter.includeTags = query.mHitGroups;
    filter.excludeTags = query.mIgnoreGroups;
    filter.level = query.mDefaultPickLevel;
    // Option bits 0x1 and 0x4 pass through in place and the others are dropped: options 0x7 give
    // filter flags 0x5.
    filter.flags = static_cast<uint8_t>(((query.mOptions & 0x1) ? 0x1 : 0) | ((query.mOptions & 0x4) ? 0x4 : 0));
    float t = 0;
    int32_t primitive = -1, part = -1;
    const ModelHandle found =
        mpWorld->PickRayDetailed(start, end, &t, hit.mPoint, hit.mNormal, filter, &primitive, &part);
    if (found == kNoModel)
        return false;
    // The pick covers the whole model world, which can hold models made outside this object. Such
    // a hit still returns true with a null instance, so callers have to test the pointer.
    hit.mpInstance = nullptr;
    for (Entry* entry : mEntries)
        if (entry->mHandle == found)
            hit.mpInstance = &entry->mInstance;
    const ModelRecord* record = mpWorld->GetModel(found);
    hit.mPickLevel = record ? record->pickLevel : 0;
    hit.mpOwnerObject = record ? record->observer : nullptr;
    float length = 0;
    for (int i = 0; i < 3; ++i)
        length += (end[i] - start[i]) * (end[i] - start[i]);
    // Turns the pick's fraction along the segment into a distance; length holds the squared length
    // until the root is taken. From (0,0,0) to (0,3,4) the sum is 25 and the root 5, so t = 0.5
    // gives 2.5.
    hit.mDistance = t * std::sqrt(length);
    hit.mFirstIndex = primitive;
    hit.mSecondIndex = part;
    return true;
}

bool cEditorModelWorld::CreateTriangleTracker(EditorInstance* instance, int32_t triangle, int32_t flag,
                                              IEditorTriangleTracker*& out)
{
    (void)flag;
    out = nullptr;
    const Entry* entry = Find(instance);
    if (!entry || triangle < 0)
        return false;
    // A trial read whose corners are thrown away: it refuses a triangle the model cannot supply
    // now, before a tracker is made. On failure out stays null.
    float corners[9];
    if (!mpWorld->GetTriangleCorners(entry->mHandle, triangle, corners, corners + 3, corners + 6))
        return false;
    out = new cEditorTriangleTracker(mpWorld, entry->mHandle, triangle);
    // This reference is the caller's, and its release destroys the tracker.
    out->AddRef();
    return true;
}

int32_t cEditorModelWorld::GetTagBit(uint32_t tagId)
{
    auto* manager = static_cast<cModelWorldManager*>(GetModelManager());
    return manager ? manager->GetTagBit(tagId, nullptr) : -1;
}

void cEditorModelWorld::GetPaintRegions(EditorInstance* instance, std::vector<int32_t>& out)
{
    const Entry* entry = Find(instance);
    if (!entry)
        return;
    mpWorld->FinishModelLoad(entry->mHandle);
    std::vector<const void*> items;
    mpWorld->GetModelMaterialKeys(entry->mHandle, items);
    // Duplicates are sought just among the keys this call adds, and earlier contents are left
    // alone. With 5 already in out, the keys 5, 7, 5 make it 5, 5, 7.
    const size_t before = out.size();
    for (const void* item : items)
    {
        int32_t key = 0;
        // Copies the first four bytes of the item, which avoids assuming its type or alignment.
        std::memcpy(&key, item, sizeof key);
        if (std::find(out.begin() + std::ptrdiff_t(before), out.end(), key) == out.end())
            out.push_back(key);
    }
}

void cEditorModelWorld::SetMaterialInfo(EditorInstance* instance, cMaterialInfo* material, int32_t kind)
{
    const Entry* entry = Find(instance);
    if (!entry)
        return;
    mpWorld->FinishModelLoad(entry->mHandle);
    // Compares with -1 exactly, not with negative values in general: a kind of -2 is cast back to
    // the key word 0xFFFFFFFE and goes to the materials of that key.
    if (kind == kWholeModelRegion)
        mpWorld->SetMaterialOverride(entry->mHandle, material, -1);
    else
        mpWorld->SetMeshMaterialInfo(entry->mHandle, material, uint32_t(kind));
}

IEditorModelWorld* MakeEditorModelWorld(uint32_t worldId)
{
    auto* manager = static_cast<cModelWorldManager*>(GetModelManager());
    if (!manager)
        return nullptr;
    // An existing world of this id is shared, so two calls give two editor worlds over the same
    // models' world, each with its own list of instances.
    cModelWorld* world = manager->GetWorld(worldId);
    if (!world)
        world = manager->CreateWorld(worldId, "EditorWorld", false);
    if (!world)
        return nullptr;
    auto* editorWorld = new cEditorModelWorld(world);
    editorWorld->AddRef();
    return editorWorld;
}

bool cEditorModelWorld::GetInstanceObjects(EditorInstance* instance, std::vector<Zo::COM::IRefCount*>& out)
{
    const Entry* entry = Find(instance);
    std::vector<cMeshData*> meshes;
    // Fills meshes with references that pass to the wrappers made below. On false, out has not
    // been touched; on success objects are appended to what it held.
    if (!entry || mpWorld->UpdateModelMeshes(entry->mHandle, meshes) == 0)
        return false;
    for (cMeshData* mesh : meshes)
    {
        auto* object = new cEditorInstanceMesh(mesh);
        // One reference per object for the caller, who must release each of them; that in turn
        // releases the mesh.
        object->AddRef();
        out.push_back(object);
    }
    return true;
}

int32_t cEditorModelWorld::GetInstanceResource(EditorInstance* instance, IResourceObject*& record,
                                               Zo::ResourceKey& key)
{
    const Entry* entry = Find(instance);
    if (!entry)
        return 1;
    mpWorld->FinishModelLoad(entry->mHandle);
    const ModelRecord* model = mpWorld->GetModel(entry->mHandle);
    // Each link may be absent: the record, its first mesh instance, or the resource behind it. The
    // result code is 0 for success, the reverse of the bool methods here.
    cGraphicsResource* resource = model && model->meshes[0] ? model->meshes[0]->GetModel() : nullptr;
    if (!resource)
        return 1;
    key = model->description ? model->description->GetResourceKey() : resource->GetResourceKey();
    resource->AddRef();
    record = resource;
    return 0;
}

int32_t cEditorModelWorld::GetChannelCount(EditorInstance* instance)
{
    // An unknown instance reaches the world as kNoModel, here and in the other channel methods, so
    // the world's own handle check decides the outcome.
    return mpWorld ? mpWorld->GetMorphChannelCount(GetModelOf(instance)) : 0;
}

uint32_t cEditorModelWorld::GetChannelId(EditorInstance* instance, int32_t index)
{
    const ModelMorphChannel* channel = mpWorld ? mpWorld->GetMorphChannel(GetModelOf(instance), index) : nullptr;
    // Zero also stands for an index without a channel.
    return channel ? channel->id : 0;
}

bool cEditorModelWorld::GetChannelRange(EditorInstance* instance, int32_t index, float& low, float& high)
{
    // Set before the lookup, so a caller that ignores a false result still has the range 0 to 1.
    low = 0;
    high = 1;
    const ModelMorphChannel* channel = mpWorld ? mpWorld->GetMorphChannel(GetModelOf(instance), index) : nullptr;
    if (!channel)
        return false;
    low = channel->low;
    high = channel->high;
    return true;
}

void cEditorModelWorld::SetChannelValue(EditorInstance* instance, int32_t index, float value, float second)
{
    (void)second;
    if (mpWorld)
        mpWorld->SetMorphChannelValueAt(GetModelOf(instance), index, value);
}

void cEditorModelWorld::ResetChannel(EditorInstance* instance, int32_t index)
{
    if (mpWorld)
        mpWorld->ResetMorphChannelAt(GetModelOf(instance), index);
}

void cEditorModelWorld::SetChannelMode(EditorInstance* instance, int32_t index, int32_t mode, float value)
{
    if (mpWorld)
        mpWorld->SetMorphChannelModeAt(GetModelOf(instance), index, mode, value);
}

void cEditorModelWorld::SetChannelBlend(EditorInstance* instance, int32_t index, float weight)
{
    if (mpWorld)
        mpWorld->SetMorphChannelBlendAt(GetModelOf(instance), index, weight);
}

int32_t cEditorModelWorld::GetDeformChannels(EditorInstance* instance, EditorDeformChannel* out, int32_t capacity)
{
    const std::vector<ModelMorphChannel>* channels = mpWorld ? mpWorld->GetMorphChannels(GetModelOf(instance)) : nullptr;
    if (!channels || !out || capacity <= 0)
        return 0;
    // The return value is the number written, not the number there are: 12 channels with a
    // capacity of 8 give 8. A caller that gets its full capacity back can ask GetChannelCount for
    // the total.
    const int32_t count = std::min(int32_t(channels->size()), capacity);
    for (int32_t i = 0; i < count; ++i) {
        const ModelMorphChannel& channel = (*channels)[size_t(i)];
        EditorDeformChannel& record = out[i];
        // Resets the caller's record first, so fields not filled below hold their defaults and not
        // leftovers.
        record = EditorDeformChannel{};
        record.mChannelId = channel.id;
        std::copy(channel.start, channel.start + 3, record.mStart);
        std::copy(channel.end, channel.end + 3, record.mEnd);
    }
    return count;
}

bool cEditorModelWorld::SetDeformChannel(EditorInstance* instance, uint32_t channelId, float value)
{
    // Addresses the channel by id, whereas SetChannelValue takes its index.
    return mpWorld && mpWorld->SetMorphChannelValue(GetModelOf(instance), channelId, value);
}

int32_t cEditorModelWorld::GetBoneNameIds(EditorInstance* instance, uint32_t* out, int32_t capacity)
{
    const Entry* entry = Find(instance);
    if (!entry)
        return 0;
    // A piece counts its bones in a byte.
    uint32_t ids[256];
    const int32_t count = mpWorld->GetPieceBoneIds(entry->mHandle, ids);
    // The ids are cut to the capacity but the full count is returned: 40 bones with a capacity of
    // 16 copy 16 and return 40. A null out asks for the count alone, and a negative capacity
    // copies nothing.
    if (out)
        std::copy(ids, ids + std::clamp(std::min(count, capacity), 0, 256), out);
    return count;
}

const cModelAnimationState* cEditorModelWorld::BoneState(EditorInstance* instance, int32_t bone, ModelHandle& handle) const
{
    const Entry* entry = Find(instance);
    const cModelAnimationState* state = entry ? FirstState(mpWorld, entry->mHandle) : nullptr;
    // The bone readers rely on this range check, as ReadBonePose adds bone to a palette start
    // without testing for a negative index. The handle is written on success alone.
    if (!state || bone < 0 || bone >= state->GetPieceBoneCount())
        return nullptr;
    handle = entry->mHandle;
    return state;
}

bool cEditorModelWorld::ReadBoneOffset(const cModelAnimationState& state, int32_t bone, bool raw, Transform& out)
{
    float entry[cModelAnimationState::kEntryFloats];
    if (!state.GetInverseBindMatrix(bone, entry, raw))
        return false;
    out = TransformFromEntry(entry);
    return true;
}

bool cEditorModelWorld::ReadBonePose(ModelHandle handle, const cModelAnimationState& state, int32_t bone, Transform& out)
{
    const int32_t size = mpWorld->GetPaletteSize(handle);
    // The palette holds the bones of all pieces, so the bone is offset by where the first piece
    // starts. A start of 20 and bone 3 give entry 23, which a palette of 23 entries (0 to 22) does
    // not have.
    const int32_t index = int32_t(state.pieces.front().paletteStart) + bone;
    if (index >= size)
        return false;
    // The bone's rest frame (the inverse of its offset) carried by its skinning matrix.
    Transform frame;
    if (!ReadBoneOffset(state, bone, false, frame))
        return false;
    // The whole palette is copied to read one entry, so reading the poses of many bones this way
    // costs a full copy for each.
    std::vector<float> palette(size_t(size) * cModelAnimationState::kEntryFloats);
    if (mpWorld->GetPalette(handle, palette.data()) <= index)
        return false;
    // The order matters: the rest frame is the child and the skinning matrix its parent. Working
    // in a local frame leaves out unchanged on the failures above.
    frame.ConcatParent(TransformFromEntry(palette.data() + size_t(index) * cModelAnimationState::kEntryFloats));
    out = frame;
    return true;
}

bool cEditorModelWorld::GetBindPose(EditorInstance* instance, int32_t bone, Transform& out)
{
    ModelHandle handle = kNoModel;
    const cModelAnimationState* state = BoneState(instance, bone, handle);
    return state && ReadBoneOffset(*state, bone, true, out);
}

bool cEditorModelWorld::GetPose(EditorInstance* instance, int32_t bone, Transform& out)
{
    ModelHandle handle = kNoModel;
    const cModelAnimationState* state = BoneState(instance, bone, handle);
    return state && ReadBonePose(handle, *state, bone, out);
}

int32_t cEditorModelWorld::FindBone(EditorInstance* instance, uint32_t boneId, Transform* offset, Transform* current)
{
    uint32_t ids[256];
    // GetBoneNameIds returns the full count, not the number copied, so it is limited to the array
    // before being used as an end position.
    const int32_t count = std::clamp(GetBoneNameIds(instance, ids, 256), 0, 256);
    const auto found = std::find(ids, ids + count, boneId);
    if (found == ids + count)
        return -1;
    const int32_t bone = int32_t(found - ids);
    ModelHandle handle = kNoModel;
    const cModelAnimationState* state = BoneState(instance, bone, handle);
    // Both transforms are optional, and a failed read does not change the index returned. The
    // transform then keeps the caller's value, so callers that need to know should use GetBindPose
    // or GetPose.
    if (state && offset)
        ReadBoneOffset(*state, bone, true, *offset);
    if (state && current)
        ReadBonePose(handle, *state, bone, *current);
    return bone;
}

bool cEditorModelWorld::SetPose(EditorInstance* instance, uint32_t animationId, float time)
{
    const Entry* entry = Find(instance);
    // Animation id 0 is refused before the world is asked.
    if (!entry || animationId == 0)
        return false;
    // Played from the time on every state; the world's update advances it from there.
    if (!mpWorld->PlayAnimation(entry->mHandle, animationId, 0, true, time, false))
        return false;
    // The animation is addressed by its id, so this follows a successful PlayAnimation; when the
    // play fails no time is changed.
    mpWorld->SetAnimationTime(entry->mHandle, animationId, time, 0);
    return true;
}

void cEditorModelWorld::UpdateAttachmentBounds(EditorInstance* instance)
{
    float box[6];
    // The box is not returned to the caller; the call is made for the update it performs in the
    // world.
    if (const Entry* entry = Find(instance))
        mpWorld->UpdateSecondaryPosedBounds(entry->mHandle, box);
}
