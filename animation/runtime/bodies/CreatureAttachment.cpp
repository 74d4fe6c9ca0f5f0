/*
 * Runs the life of the entries in a creature's attachment table, from acquiring to recycling.
 * AcquireAttachment draws an entry from the pool and inserts it under its key; a Bind function
 * then wipes it and gives it an object, model or value. Removal goes through RemoveNode, which
 * takes the entry out of the table before recycling it. Stopping is separate from releasing: Reset
 * drops references and handles without stopping what they play, so a caller that wants a stop asks
 * for it first. PurgeAttachments updates the entries and drops those that report they are
 * finished.
 */
#include "animation/runtime/bodies/CreatureAttachment.h"

#include "animation/runtime/bodies/CreatureInstance.h"
#include "audio/game/IAttachmentVoices.h"
#include "graphics/world/IAttachmentModels.h"

#include <vector>

namespace {

template <typename T>
void Hold(T*& slot, T* value)
{
    // The new reference is taken before the old one is dropped, so assigning the object a slot
    // already holds cannot bring its count to zero on the way.
    if (value)
        value->AddRef();
    if (slot)
        slot->Release();
    slot = value;
}

struct AttachmentPool
{
    bool open = false;
    std::vector<CreatureAttachment*> entries;
};

AttachmentPool& ThePool()
{
    static AttachmentPool pool;
    return pool;
}

// Entries made while the pool is closed have no pool to return to.
std::vector<CreatureAttachment*>* Pool()
{
    AttachmentPool& pool = ThePool();
    return pool.open ? &pool.entries : nullptr;
}

// Keeps a counted body alive while its table is walked: an entry may hold the last reference
// to its own body. A body nobody holds yet (being made or reset) is walked as it is.
class BodyHold
{
public:
    explicit BodyHold(cCreatureInstance& body) : mBody(body), mHeld(body.RefCount() > 0)
    {
        if (mHeld)
            mBody.AddRef();
    }
    ~BodyHold()
    {
        if (mHeld)
            mBody.Release();
    }
    BodyHold(const BodyHold&) = delete;
    BodyHold& operator=(const BodyHold&) = delete;

private:
    cCreatureInstance& mBody;
    // Remembers whether the constructor took a reference, so the destructor drops exactly that one
    // even if the count has changed in between.
    bool mHeld;
};

void RemoveNode(cCreatureInstance& instance, AttachmentTable::Node* node)
{
    // The entry is read before Erase because the node is gone afterwards. Recycling comes last: it
    // releases what the entry held, and by then the table no longer lists the entry.
    CreatureAttachment* entry = node->value;
    instance.Attachments().Erase(node);
    if (entry)
        RecycleAttachmentEntry(entry);
}

} // namespace

CreatureAttachment::~CreatureAttachment()
{
    Reset();
    key = 0xFFFFFFFFu;
}

// Leaves key as it was, so a recycled entry carries its old key until AcquireAttachment writes a
// new one. The voice and the object are released here without a Stop call.
void CreatureAttachment::Reset()
{
    if (sound)
        if (Audio::IAttachmentVoices* voices = Audio::GetAttachmentVoices())
            voices->Release(sound);
    if (model)
        if (IAttachmentModels* models = GetAttachmentModels())
            models->DestroyModel(model);
    model = 0;
    for (cCreatureInstance*& target : targets)
        Hold(target, static_cast<cCreatureInstance*>(nullptr));
    Hold(lookTarget, static_cast<cCreatureInstance*>(nullptr));
    Hold(object, static_cast<IAttachedObject*>(nullptr));
    Hold(callbackData, static_cast<ICountedObject*>(nullptr));
    pointIndex = 0;
    blockIndex = 0;
    offset[0] = offset[1] = offset[2] = 0;
    rotation[0] = rotation[1] = rotation[2] = 0;
    rotation[3] = 1;
    allowDuplicates = 0;
    fromRigPoint = 0;
    size = 1.0f;
    follow = 0;
    followFlags = 0;
    followMode1 = followMode2 = lookMode = 0;
    followValue = 0;
    for (int32_t& block : targetBlocks)
        block = -1;
    solverState = FollowSolverScratch();
    target2Use = target3Use = 0;
    lookTargetBlock = -1;
    lookState = FollowSolverScratch();
    objectValue = 0;
    sound = 0;
    lastSoundPosition[0] = lastSoundPosition[1] = lastSoundPosition[2] = 0;
    callback = nullptr;
}

void CreatureAttachment::SetTarget(int32_t i, cCreatureInstance* target, int32_t block)
{
    // An index outside 0 to 2 changes nothing and takes no reference. A null target with a valid
    // index empties the slot but still stores the block.
    if (i < 0 || i > 2)
        return;
    Hold(targets[i], target);
    targetBlocks[i] = block;
}

void CreatureAttachment::SetLookTarget(cCreatureInstance* target, int32_t block)
{
    Hold(lookTarget, target);
    lookTargetBlock = block;
}

void CreatureAttachment::SetCallback(ICountedObject* data, AttachmentCallback hook)
{
    Hold(callbackData, data);
    callback = hook;
}

// The guard bit wins over the keep bit: on a following entry, flags 0x800000 give true and
// 0x800020 give false. An entry that does not follow gives false whatever its flags are.
bool CreatureAttachment::KeepsPlaying() const
{
    return follow && (followFlags & kAttachKeepPlaying) && !(followFlags & kAttachKeepPlayingGuard);
}

void CreatureAttachment::StopObject()
{
    if (!object)
        return;
    // When the entry keeps playing, the object is let go without a stop, so it can run on if
    // someone else still holds it.
    if (!KeepsPlaying())
        object->Stop(StopFlag());
    Hold(object, static_cast<IAttachedObject*>(nullptr));
}

void CreatureAttachment::StopSound()
{
    if (!sound)
        return;
    Audio::IAttachmentVoices* voices = Audio::GetAttachmentVoices();
    if (voices)
    {
        if (!KeepsPlaying())
            voices->Stop(sound, StopFlag());
        voices->Release(sound);
    }
    // Cleared even when there is no voice service, so a second call returns at the top and the
    // handle is not released twice.
    sound = 0;
}

// Leaves both the handle and the object in place, so the entry can still be updated, stopped again
// or released later.
void CreatureAttachment::StopAll()
{
    if (sound)
        if (Audio::IAttachmentVoices* voices = Audio::GetAttachmentVoices())
            voices->Stop(sound, StopFlag());
    if (object)
        object->Stop(StopFlag());
}

bool CreatureAttachment::StopObjectOnly()
{
    return object ? object->Stop(StopFlag()) : false;
}

void OpenAttachmentPool()
{
    ThePool().open = true;
}

void CloseAttachmentPool()
{
    AttachmentPool& pool = ThePool();
    // The pool is closed and its list swapped out before the deletes. An entry recycled while they
    // run is then deleted directly and cannot change the vector being walked.
    pool.open = false;
    std::vector<CreatureAttachment*> entries;
    entries.swap(pool.entries);
    for (CreatureAttachment* entry : entries)
        delete entry;
}

size_t PooledAttachmentCount()
{
    return ThePool().entries.size();
}

CreatureAttachment* NewAttachmentEntry()
{
    if (std::vector<CreatureAttachment*>* pool = Pool(); pool && !pool->empty())
    {
        CreatureAttachment* entry = pool->back();
        pool->pop_back();
        return entry;
    }
    return new CreatureAttachment;
}

void RecycleAttachmentEntry(CreatureAttachment* entry)
{
    std::vector<CreatureAttachment*>* pool = Pool();
    if (!pool)
    {
        delete entry;
        return;
    }
    pool->push_back(entry);
    entry->Reset();
}

CreatureAttachment* AcquireAttachment(cCreatureInstance& instance, uint32_t key, bool allowDuplicates,
                                      AttachmentTable::Node** outPosition)
{
    AttachmentTable& table = instance.Attachments();
    if (!allowDuplicates)
        if (AttachmentTable::Node* existing = table.Find(key))
        {
            if (outPosition)
                *outPosition = existing;
            return nullptr;
        }
    CreatureAttachment* entry = NewAttachmentEntry();
    AttachmentTable::Node* node = table.Insert(key, entry);
    if (outPosition)
        *outPosition = node;
    entry->allowDuplicates = allowDuplicates ? 1 : 0;
    // Must match the key the node was inserted under, since ReleaseAttachment starts its search
    // from entry->key.
    entry->key = key;
    return entry;
}

namespace {

// Every field back to its start but the key and the duplicates rule, which name the entry in
// its table; then the block and point it is to stand at.
void ResetForBinding(CreatureAttachment& entry, int32_t blockIndex, int32_t pointIndex)
{
    const uint32_t key = entry.key;
    const uint8_t duplicates = entry.allowDuplicates;
    entry.Reset();
    entry.key = key;
    entry.allowDuplicates = duplicates;
    entry.pointIndex = pointIndex;
    entry.blockIndex = blockIndex;
}

} // namespace

void BindAttachmentObject(CreatureAttachment& entry, IAttachedObject* object, int32_t blockIndex, int32_t pointIndex)
{
    if (object)
        object->AddRef(); // the reset may release the last other reference
    ResetForBinding(entry, blockIndex, pointIndex);
    // Stored directly and not through Hold: the reference taken above becomes the entry's own, and
    // a second AddRef would leave one that nobody drops.
    entry.object = object;
}

bool BindAttachmentModel(CreatureAttachment& entry, uint32_t instance, uint32_t group, int32_t blockIndex,
                         int32_t pointIndex)
{
    // The reset runs before the model is made, so a failure leaves the entry with its new indexes
    // and model 0. It also stays in its table; removing it is up to the caller.
    ResetForBinding(entry, blockIndex, pointIndex);
    IAttachmentModels* models = GetAttachmentModels();
    entry.model = models ? models->CreateModel(instance, group) : 0;
    return entry.model != 0;
}

void BindAttachmentValue(CreatureAttachment& entry, int32_t value, int32_t blockIndex, int32_t pointIndex)
{
    ResetForBinding(entry, blockIndex, pointIndex);
    entry.objectValue = value;
}

void ReleaseAttachment(cCreatureInstance& instance, CreatureAttachment* entry)
{
    if (!entry)
        return;
    BodyHold hold(instance);
    AttachmentTable& table = instance.Attachments();
    // Duplicates of a key sit next to each other, so the walk ends at the first node with another
    // key. Entries are compared by address to remove this one and not a sibling; the break is
    // needed because the node is erased.
    for (AttachmentTable::Node* node = table.Find(entry->key); node && node->key == entry->key; node = node->next)
        if (node->value == entry)
        {
            RemoveNode(instance, node);
            break;
        }
}

void ClearAttachments(cCreatureInstance& instance)
{
    BodyHold hold(instance);
    AttachmentTable& table = instance.Attachments();
    // Asks for the first node afresh on each pass and keeps no pointer across a removal, because
    // releasing an entry can run code that changes the table.
    while (AttachmentTable::Node* node = table.First())
        RemoveNode(instance, node);
}

void PurgeAttachments(cCreatureInstance& instance, int32_t argument)
{
    BodyHold hold(instance);
    AttachmentTable& table = instance.Attachments();
    AttachmentTable::Node* node = table.First();
    while (node)
    {
        // Fetched before the update because RemoveNode erases the current node. A node without an
        // entry is removed without being updated.
        AttachmentTable::Node* next = table.Next(node);
        if (!node->value || !instance.UpdateAttachment(*node->value, argument))
            RemoveNode(instance, node);
        node = next;
    }
}
