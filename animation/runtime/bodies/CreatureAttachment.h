#pragma once
// CreatureAttachment: one entry fixing something to a block of a living creature (an attached
// object, a model, a sound voice or a caller's callback), kept in the creature's attachment
// table under a 32-bit key. Entries come from, and go back to, the recycling pool of the
// animation globals (last in, first out).

#include "animation/runtime/attachments/AttachedObject.h"
#include "animation/runtime/attachments/AttachmentTable.h"

#include <cstddef>
#include <cstdint>

class cCreatureInstance;
struct Matrix3;

// followFlags bits.
constexpr uint32_t kAttachStopFlag = 0x10;
constexpr uint32_t kAttachKeepPlayingGuard = 0x20;
constexpr uint32_t kAttachMouthModeMask = 0x300;
constexpr uint32_t kAttachMouthWeightFromValue = 0x200;
constexpr uint32_t kAttachMouthFromVoice = 0x400;
constexpr uint32_t kAttachFollowPosition = 0x800;
constexpr uint32_t kAttachScaleParameter = 0x1000;
constexpr uint32_t kAttachLookAt = 0x2000;
constexpr uint32_t kAttachFollowRotation = 0x4000;
constexpr uint32_t kAttachNoTarget1Rotation = 0x8000;
constexpr uint32_t kAttachScaleTransform = 0x100000;
constexpr uint32_t kAttachKeepPlaying = 0x800000;

// The mouth contact a voice drives, and the contact it is merged into.
constexpr uint32_t kMouthContactId = 0x4D5BF589u;
constexpr uint32_t kMouthMergedContactId = 0x89E06A31u;
// The attachment key of rig attachment points.
constexpr uint32_t kRigPointAttachmentKey = 0x0782EFD3u;

// A caller's hook: placed at (position, rotation matrix); true keeps the entry alive.
using AttachmentCallback = bool (*)(ICountedObject* data, const float position[3], const Matrix3& rotation);

// Scratch the follow solver keeps between frames.
struct FollowSolverScratch
{
    float values[8] = {};
};

struct CreatureAttachment
{
    CreatureAttachment() { Reset(); }
    ~CreatureAttachment();
    CreatureAttachment(const CreatureAttachment&) = delete;
    CreatureAttachment& operator=(const CreatureAttachment&) = delete;

    // Every field back to its initial value; what the entry held is released (the voice too).
    void Reset();

    // The object's stop with the stop flag, unless the entry keeps playing; then releases it.
    void StopObject();
    // The voice's stop with the same rule, then releases it.
    void StopSound();
    // Stops voice and object with the stop flag (no keep-playing exception, nothing released).
    void StopAll();
    // The object's stop with the stop flag, no exception; what the stop answers (false
    // without an object).
    bool StopObjectOnly();

    // True when the entry follows and its flags ask to keep voice and object playing.
    bool KeepsPlaying() const;
    bool StopFlag() const { return follow && (followFlags & kAttachStopFlag); }

    uint32_t key = 0xFFFFFFFFu;
    int32_t pointIndex = 0;
    int32_t blockIndex = 0;
    float offset[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    uint8_t allowDuplicates = 0;
    uint8_t fromRigPoint = 0;
    float size = 1.0f;
    uint8_t follow = 0;
    uint32_t followFlags = 0;
    int32_t followMode1 = 0;
    int32_t followMode2 = 0;
    int32_t lookMode = 0;
    float followValue = 0;
    cCreatureInstance* targets[3] = {nullptr, nullptr, nullptr}; // held
    int32_t targetBlocks[3] = {-1, -1, -1};
    FollowSolverScratch solverState;
    int32_t target2Use = 0;
    int32_t target3Use = 0;
    cCreatureInstance* lookTarget = nullptr; // held
    int32_t lookTargetBlock = -1;
    FollowSolverScratch lookState;
    IAttachedObject* object = nullptr; // held
    ICountedObject* callbackData = nullptr; // held
    int32_t objectValue = 0;
    // A model of the creatures' model world (IAttachmentModels), held: destroyed with the entry.
    uint64_t model = 0;
    uint32_t sound = 0; // voice handle, 0 none
    float lastSoundPosition[3] = {0, 0, 0};
    AttachmentCallback callback = nullptr;

    // Holds a new reference to target (releasing the old one).
    void SetTarget(int32_t i, cCreatureInstance* target, int32_t block);
    void SetLookTarget(cCreatureInstance* target, int32_t block);
    void SetCallback(ICountedObject* data, AttachmentCallback hook);
};

// The pool of free entries (reset), handed out from its end. It is open while the runtime's
// globals are up; closing deletes the entries it holds.
void OpenAttachmentPool();
void CloseAttachmentPool();
size_t PooledAttachmentCount();
// A free entry: from the pool's end, else a new one.
CreatureAttachment* NewAttachmentEntry();
// Resets the entry and pushes it onto the pool (deleted while the pool is closed).
void RecycleAttachmentEntry(CreatureAttachment* entry);

// Null when the key is present and duplicates are not allowed (outPosition then names the
// existing node); else a fresh entry inserted after the last node of its key (outPosition the
// new node).
CreatureAttachment* AcquireAttachment(cCreatureInstance& instance, uint32_t key, bool allowDuplicates,
                                      AttachmentTable::Node** outPosition);
// Resets the entry fully, stores the indexes and creates the model of the key (instance id,
// group id) in the creatures' model world; false, with no model, when none could be made.
bool BindAttachmentModel(CreatureAttachment& entry, uint32_t instance, uint32_t group, int32_t blockIndex,
                         int32_t pointIndex);
// Resets the entry fully, stores the indexes and holds object.
void BindAttachmentObject(CreatureAttachment& entry, IAttachedObject* object, int32_t blockIndex, int32_t pointIndex);
void BindAttachmentValue(CreatureAttachment& entry, int32_t value, int32_t blockIndex, int32_t pointIndex);
// Removes the entry from the table (null or absent: nothing).
void ReleaseAttachment(cCreatureInstance& instance, CreatureAttachment* entry);
void ClearAttachments(cCreatureInstance& instance);
// Updates every entry and removes those that are no longer alive.
void PurgeAttachments(cCreatureInstance& instance, int32_t argument);
