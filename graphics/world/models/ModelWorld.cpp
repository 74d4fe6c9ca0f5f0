/*
 * Runs a model world's life from construction to the last release, and holds its pass settings,
 * configuration, grid setup, filter and box tests, and effect calls. Models sit in circular lists
 * whose heads are members of the world, and most work here is a walk of the scene or detached
 * list. Initialize registers a handler with the message server, through which property and
 * lighting changes come back into HandleMessage. Shutdown undoes that and strips the records still
 * linked, while the destructor covers a world that was never shut down. Pass 0's lighting object
 * is shared state: the models' lighting records and the light sample registry depend on it.
 */
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/LightSampleRegistry.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "effects/IEffectsWorld.h"
#include "graphics/lighting/ILightingEnvironment.h"
#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/mesh/loading/ModelInstanceLoading.h"
#include "graphics/world/models/ModelWorldManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The single pair is built on first use with the key loaders as default, and every world reads it
// through this function.
ModelInstanceLoaders& Loaders()
{
    static ModelInstanceLoaders loaders{&LoadModelInstanceByKey, &RequestModelInstance};
    return loaders;
}

} // namespace

ModelInstanceLoaders SetModelInstanceLoaders(const ModelInstanceLoaders& loaders)
{
    // Copied before the overwrite, so a caller can put the old pair back by passing the returned
    // value in again.
    const ModelInstanceLoaders previous = Loaders();
    Loaders() = loaders;
    return previous;
}

const ModelInstanceLoaders& GetModelInstanceLoaders() { return Loaders(); }

// The world's message handler (not reference counted: the world unregisters it at Shutdown).
class cModelWorld::cHandler final : public Zo::Messaging::IHandler
{
public:
    explicit cHandler(cModelWorld* world) : mWorld(world) {}
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override
    {
        return mWorld->HandleMessage(messageId, message);
    }

private:
    // A plain pointer is enough, because the world owns this handler and so outlives it.
    cModelWorld* mWorld;
};

cModelWorld::cModelWorld(cModelWorldManager* manager, bool allowRawMeshes)
    : mManager(manager), mAllowRawMeshes(allowRawMeshes), mHandler(std::make_unique<cHandler>(this))
{
    // An empty list is a head that points to itself. Walks therefore end on reaching the head
    // again and need no null test, and the heads never come from the record pool.
    mScene.next = mScene.prev = &mScene;
    mDetached.next = mDetached.prev = &mDetached;
    mGroups.next = mGroups.prev = &mGroups;
}

cModelWorld::~cModelWorld()
{
    // A world released without Shutdown still stops its loads and leaves the message server.
    ShutdownLoads();
    // Shutdown clears mLive after it has removed the handlers, so this runs only for a world that
    // is still live.
    if (mLive)
        if (Zo::Messaging::MessageServer* server = GetMessageManager()) {
            server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(mHandler.get()), kResourceChangedMessage,
                                  Zo::Messaging::kPriorityAny);
            server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(mHandler.get()), kLightingChangedMessage,
                                  Zo::Messaging::kPriorityAny);
        }
    if (mConfig)
        mConfig->Release();
    if (mOwner)
        mOwner->Release();
    if (mLightSamples)
        mLightSamples->Release();
    for (int32_t set = 0; set < kPreloadSets; ++set) {
        mPreloadPending[size_t(set)].clear();
        mPreloadReady[size_t(set)].clear();
    }
    if (mEffectsWorld)
        mEffectsWorld->Release();
    for (ModelLoadRequest& request : mQueue)
        ClearRequest(request);
    mQueue.clear();
    for (ModelWorldPass& pass : mPasses)
        if (pass.object)
            pass.object->Release();
    DeleteLayer(mLayer);
}

int32_t cModelWorld::Release()
{
    // The count is kept in a local because the members are gone once the object has deleted
    // itself.
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

bool cModelWorld::Initialize()
{
    mLive = true;
    if (Zo::Messaging::MessageServer* server = GetMessageManager()) {
        server->AddHandler(static_cast<Zo::Messaging::IHandler*>(mHandler.get()), kResourceChangedMessage);
        server->AddHandler(static_cast<Zo::Messaging::IHandler*>(mHandler.get()), kLightingChangedMessage);
    }
    for (ModelWorldPass& pass : mPasses) {
        if (pass.object)
            pass.object->Release();
        pass = ModelWorldPass();
    }
    // Only pass 0 starts with a viewer. The others keep -1, which means no viewer, until one of
    // the pass setters changes it.
    mPasses[0].viewerIndex = 0;
    ReadConfiguration();
    return true;
}

void cModelWorld::ReadConfiguration()
{
    // The list found is kept until the destructor releases it, so a second Initialize reads the
    // same one. The application's list used as a fallback below is not stored in mConfig and so is
    // not released.
    if (!mConfig) {
        if (IPropertyManager* properties = GetPropertyManager()) {
            cPropertyList* list = nullptr;
            if (properties->GetPropertyList(kConfigInstance, kConfigGroup, list))
                mConfig = list;
        }
    }
    const cPropertyList* config = mConfig ? mConfig : static_cast<const cPropertyList*>(&AppPropertyList());
    uint32_t count = 0;
    const float* data = nullptr;
    // The curve and the colour table are emptied first, so a missing property leaves them empty,
    // whereas a missing period keeps the value it had (2 at the start).
    mPulseCurve.clear();
    if (cPropertyList::GetArrayFloat(config, 0x04C08536, count, data))
        mPulseCurve.assign(data, data + count);
    float period = 0.0f;
    if (cPropertyList::GetFloat(config, 0x04C08537, period))
        mPulsePeriod = period;
    mKindColours.clear();
    if (cPropertyList::GetArrayColorRGBA(config, 0x04C08538, count, data))
        for (uint32_t i = 0; i < count; ++i)
            mKindColours.push_back({data[4 * i], data[4 * i + 1], data[4 * i + 2], data[4 * i + 3]});
}

bool cModelWorld::Shutdown()
{
    for (int32_t set = 0; set < kPreloadSets; ++set)
        ReleasePreloadSet(set);
    // The handlers leave before the lists are taken apart, so no message can start a rebuild on
    // records that are being stripped.
    if (Zo::Messaging::MessageServer* server = GetMessageManager()) {
        server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(mHandler.get()), kResourceChangedMessage,
                              Zo::Messaging::kPriorityAny);
        server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(mHandler.get()), kLightingChangedMessage,
                              Zo::Messaging::kPriorityAny);
    }
    ShutdownLoads();
    // The loop ends when the head points to itself again, so each group must be unlinked within
    // its turn.
    while (mGroups.next != &mGroups) {
        ModelGroupRecord* group = mGroups.next;
        group->next->prev = group->prev;
        group->prev->next = group->next;
        group->next = group->prev = nullptr;
        std::vector<ModelGroupMember> members;
        // The members are moved to a local list before any is released, so the loop does not
        // depend on the group record while the releases run.
        members.swap(group->members);
        for (const ModelGroupMember& member : members)
            if (member.handle != kNoModel)
                ReleaseHandle(member.handle);
        AddRef();
    }
    for (ModelRecord* head : {&mScene, &mDetached}) {
        while (head->next != head) {
            ModelRecord* record = head->next;
            Unlink(record);
            DetachFromScene(record);
            ReleaseModelResources(record);
            // One reference for each record stripped here, as for each group above: two groups and
            // three models still linked raise the count by five. The records themselves are not
            // given back to the pool here.
            AddRef();
        }
    }
    std::fill(std::begin(mStatistics), std::end(mStatistics), 0);
    if (mGrid.GetLevelCount() > 0)
        mGrid.Clear();
    mLive = false;
    return true;
}

bool cModelWorld::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId == kLightingChangedMessage) {
        // Lighting records are given back to pass 0's object, the same one SetPassObject uses when
        // it swaps the lighting.
        ILightingEnvironment* lighting = mPasses[0].object;
        for (ModelRecord* r = mScene.next; r != &mScene; r = r->next) {
            if (r->lighting && lighting)
                lighting->ReleaseModelLighting(r->lighting);
            r->lighting = nullptr;
        }
        return true;
    }
    if (messageId != kResourceChangedMessage)
        return false;
    const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message);
    IPropertyManager* properties = GetPropertyManager();
    // A message of another type or with too few parameters still counts as handled; it just
    // changes nothing.
    if (!basic || basic->GetParamCount() < 3 || !properties)
        return true;
    // Slots: type, group, instance.
    cPropertyList* changed = nullptr;
    if (!properties->GetPropertyList(basic->GetUInt32(2), basic->GetUInt32(1), changed) || !changed)
        return true;
    // Compares list addresses along the parent chain, so a change to a grandparent also matches. A
    // model without a description never matches, which is why the loops below can use
    // r->description directly.
    const auto uses = [changed](const cPropertyList* description) {
        for (const cPropertyList* list = description; list; list = list->GetParent())
            if (list == changed)
                return true;
        return false;
    };
    // Matches are collected first and rebuilt afterwards, so the walk does not follow links while
    // a rebuild is changing a record.
    std::vector<ModelRecord*> rebuilt;
    for (ModelRecord* r = mScene.next; r != &mScene; r = r->next)
        if (uses(r->description))
            rebuilt.push_back(r);
    for (ModelRecord* r : rebuilt) {
        DetachFromScene(r);
        const Zo::ResourceKey& key = r->description->GetResourceKey();
        BuildModel(r, r->description, key.mInstance, key.mGroup);
    }
    rebuilt.clear();
    for (ModelRecord* r = mDetached.next; r != &mDetached; r = r->next)
        if (uses(r->description))
            rebuilt.push_back(r);
    for (ModelRecord* r : rebuilt) {
        const Zo::ResourceKey& key = r->description->GetResourceKey();
        BuildModel(r, r->description, key.mInstance, key.mGroup);
    }
    // Released last, since the comparisons above need the list to stay alive at its address.
    changed->Release();
    return true;
}

void cModelWorld::SetupSpatialIndex(const float bounds[6], float minCellSize, float maxCellSize)
{
    const float size = std::max({bounds[3] - bounds[0], bounds[4] - bounds[1], bounds[5] - bounds[2]});
    if (mGrid.GetLevelCount() > 0)
        mGrid.Clear();
    // The cleared grid no longer knows these models, so their old handles are dropped even when no
    // new grid follows.
    for (ModelRecord* r = mScene.next; r != &mScene; r = r->next)
        r->gridHandle = -1;
    // Bounds whose minimum x exceeds the maximum x ask for no grid: the function ends with the old
    // one cleared.
    if (bounds[0] > bounds[3])
        return;
    // Cells across the bounds for a cell size; a size of 0 asks for the finest grid (the count
    // is capped before it is made whole, so that it stays a representable count).
    auto cellsAcross = [size](float cellSize) {
        const float cells = std::ceil(2.0f * size / (cellSize + 1e-8f));
        return cells < 2147483648.0f ? float(uint32_t(cells)) : 2147483648.0f;
    };
    const float coarse = cellsAcross(maxCellSize);
    const float fine = cellsAcross(minCellSize);
    int exponent = 0;
    int32_t shallow = 0;
    if (coarse >= 2.0f) {
        // frexp gives a mantissa in [0.5, 1), so the exponent minus one is the whole part of log2.
        // With a longest side of 100 and a largest cell of 25, cellsAcross gives 8, frexp gives
        // exponent 4, and shallow becomes 3.
        std::frexp(coarse, &exponent);
        shallow = exponent - 1;
    }
    // 128 cells or more stay at depth 7, which is log2 of 128. A smallest cell of 5 over a side of
    // 100 gives 40 cells and depth 5; zero-sized bounds give 0 cells and depth 0.
    int32_t deep = 7;
    if (fine < 128.0f) {
        std::frexp(fine, &exponent);
        deep = fine > 0.0f ? exponent - 1 : 0;
    }
    // Shallow has no cap of 7, so a coarse count of 1024 gives 10 and lifts deep from 7 to 10,
    // keeping the range in order.
    deep = std::max(deep, shallow);
    mGrid.Init(bounds, size, shallow, deep);
}

void cModelWorld::SetEffectsWorld(IEffectsWorld* world)
{
    zostl::IntrusivePtrAssign(mEffectsWorld, world);
}

void cModelWorld::SetPassTagMasks(uint64_t include, uint64_t exclude, int32_t pass)
{
    if (pass < 0 || pass >= kPassCount)
        return;
    mPasses[size_t(pass)].includeTags = include;
    mPasses[size_t(pass)].excludeTags = exclude;
    // Setting masks on a pass that has no viewer also gives it viewer 0; a viewer already chosen
    // is kept.
    if (mPasses[size_t(pass)].viewerIndex < 0)
        mPasses[size_t(pass)].viewerIndex = 0;
}

void cModelWorld::GetPassTagMasks(uint64_t* include, uint64_t* exclude, int32_t pass) const
{
    // For a pass out of range the outputs are left untouched, so the caller must have set them
    // beforehand.
    if (pass < 0 || pass >= kPassCount)
        return;
    if (include)
        *include = mPasses[size_t(pass)].includeTags;
    if (exclude)
        *exclude = mPasses[size_t(pass)].excludeTags;
}

void cModelWorld::SetPassViewer(int32_t pass, int32_t viewerIndex, float depthBias)
{
    if (pass < 0 || pass >= kPassCount)
        return;
    // The index is stored as given, so a negative one takes the viewer away again, which the other
    // setters cannot do.
    mPasses[size_t(pass)].viewerIndex = viewerIndex;
    mPasses[size_t(pass)].depthBias = depthBias;
}

void cModelWorld::GetPassViewer(int32_t pass, int32_t* viewerIndex, float* depthBias) const
{
    if (pass < 0 || pass >= kPassCount)
        return;
    if (viewerIndex)
        *viewerIndex = mPasses[size_t(pass)].viewerIndex;
    if (depthBias)
        *depthBias = mPasses[size_t(pass)].depthBias;
}

void cModelWorld::SetPassObject(ILightingEnvironment* object, int32_t pass, bool bind)
{
    if (pass < 0 || pass >= kPassCount)
        return;
    ModelWorldPass& entry = mPasses[size_t(pass)];
    // Lighting records come from the object being replaced, so they go back to it before its
    // reference is dropped below.
    if (pass == 0)
        for (ModelRecord* r = mScene.next; r != &mScene; r = r->next) {
            if (r->lighting && entry.object)
                entry.object->ReleaseModelLighting(r->lighting);
            r->lighting = nullptr;
        }
    // The new reference is taken before the old one is released, so setting the same object again
    // cannot destroy it in between.
    if (object)
        object->AddRef();
    if (entry.object)
        entry.object->Release();
    entry.object = object;
    entry.bind = bind;
    if (pass == 0 && mLightSamples)
        mLightSamples->SetLighting(object);
    if (entry.viewerIndex < 0)
        entry.viewerIndex = 0;
}

cLightSampleRegistry* cModelWorld::GetLightSampleRegistry()
{
    // Starts from pass 0's present lighting, and SetPassObject passes on later changes. The caller
    // gets the pointer without a reference of its own.
    if (!mLightSamples)
        mLightSamples = new cLightSampleRegistry(GetPassObject(0));
    return mLightSamples;
}

ILightingEnvironment* cModelWorld::GetPassObject(int32_t pass) const
{
    return pass >= 0 && pass < kPassCount ? mPasses[size_t(pass)].object : nullptr;
}

int32_t cModelWorld::CountSceneModels() const
{
    int32_t count = 0;
    for (const ModelRecord* r = mScene.next; r != &mScene; r = r->next)
        ++count;
    return count;
}

int32_t cModelWorld::CountDetachedModels() const
{
    int32_t count = 0;
    for (const ModelRecord* r = mDetached.next; r != &mDetached; r = r->next)
        ++count;
    return count;
}

bool cModelWorld::PassesFilter(const ModelRecord& record, ModelHandle handle, const ModelFilter& filter)
{
    // Include tags need one bit in common, not all: tags 0x4 pass a mask of 0x6. Any common bit
    // with the exclude mask rejects. The callback comes last and is asked only about models that
    // passed the other tests.
    if ((record.state & kModelVisible) == 0 && (filter.flags & 0x4) == 0)
        return false;
    if (filter.includeTags != 0 && (record.tags & filter.includeTags) == 0)
        return false;
    if ((record.tags & filter.excludeTags) != 0)
        return false;
    return !filter.callback || filter.callback(handle);
}

bool cModelWorld::SegmentHitsBox(const float start[3], const float end[3], const float min[3], const float max[3],
                                 float& t)
{
    // Narrows the range of t axis by axis. From x = 0 to x = 10 against a box from 2 to 4, the x
    // axis leaves [0.2, 0.4]. Since enter begins at 0, a start inside the box gives 0.
    float enter = 0.0f;
    float leave = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = end[i] - start[i];
        // A segment that hardly moves along this axis would divide by almost zero; it misses if it
        // starts outside the slab, and otherwise the axis sets no limit.
        if (std::fabs(d) < 1e-12f) {
            if (start[i] < min[i] || start[i] > max[i])
                return false;
            continue;
        }
        float a = (min[i] - start[i]) / d;
        float b = (max[i] - start[i]) / d;
        if (a > b)
            std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
        if (enter > leave)
            return false;
    }
    // Written only on a hit, so a miss leaves the caller's value as it was.
    t = enter;
    return true;
}

float cModelWorld::PointBoxDistanceSquared(const float point[3], const float min[3], const float max[3])
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // An axis adds only the amount by which the point lies outside: (5, 0, 0) against a box
        // from -1 to 1 on each axis gives 4 * 4 = 16.
        const float d = point[i] < min[i] ? min[i] - point[i] : point[i] > max[i] ? point[i] - max[i] : 0.0f;
        sum += d * d;
    }
    return sum;
}

void cModelWorld::SetEffectsEnabled(ModelHandle handle, bool enable, bool immediate, uint32_t id)
{
    ModelRecord* record = GetModel(handle);
    if (!record || !record->effects)
        return;
    for (ModelEffect& effect : *record->effects) {
        if (!effect.effect || (id != 0 && effect.id != id))
            continue;
        // The wish is recorded even when the model's effects are out of range; only the start or
        // stop itself is skipped then.
        effect.enabled = enable;
        if ((record->state & kModelEffectsInRange) == 0)
            continue;
        if (enable)
            effect.effect->StartEffect(immediate ? 0 : 1);
        else
            effect.effect->StopEffect(immediate ? 0 : 1);
    }
}

bool cModelWorld::ForwardEffectCall(ModelHandle handle, int32_t which, intptr_t a, intptr_t b, uint32_t id)
{
    ModelRecord* record = GetModel(handle);
    if (!record || !record->effects)
        return false;
    bool answered = false;
    for (ModelEffect& effect : *record->effects)
        if (effect.effect && (id == 0 || effect.id == id))
            answered = effect.effect->ForwardedCall(which, a, b) || answered;
    return answered;
}

void cModelWorld::SetEffectTransform(ModelHandle handle, const Transform* transform, uint32_t id)
{
    ModelRecord* record = GetModel(handle);
    if (!record || !record->effects)
        return;
    uint32_t count = 0;
    const void* relatives = nullptr;
    if (!transform)
        cPropertyList::GetArrayTransform(record->description, 0x02A907B6, count, relatives);
    uint32_t index = 0;
    for (ModelEffect& effect : *record->effects) {
        // Counts skipped effects too, so that i stays the effect's position in the description's
        // array whichever id is selected.
        const uint32_t i = index++;
        if (!effect.effect || (id != 0 && effect.id != id))
            continue;
        if (transform)
            effect.relative.Copy(*transform);
        else if (i < count)
            effect.relative.Copy(static_cast<const Transform*>(relatives)[i]);
        else
            effect.relative.Copy(Transform());
        Transform placed;
        placed.Copy(record->transform);
        // Past the end of the array the relative transform is identity, so the model's own
        // transform is used as it is. With two entries and three effects, this applies to the
        // third.
        if (transform || i < count)
            placed.ConcatChild(effect.relative);
        effect.effect->SetTransform(placed);
    }
}
