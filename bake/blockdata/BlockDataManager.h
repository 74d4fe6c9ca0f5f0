#pragma once
// cBlockDataManager: the editor-wide owner of the parts' block data and of the bake queue.
// Requests (`QueueBake`) go into one of eight levels (0 served first), each a double-ended
// queue that keeps insertion order; a key appears at most once per level. Every request that
// ends, whether refused, cancelled, already baked or baked, is announced by the posted finished
// message (bake/BakeRequest.h), except entries removed by `CancelBakesForKey` and entries put
// back by a displacing request. The editor reaches it through IBlockDataManager.
//
// `Initialize` loads the block data records, hull lists and GeomInfo maps (BlockDataStore),
// sorts the part capability table, clears the status block and listens for the bake stage
// messages; `Shutdown` lets go of all of it. Main thread only.

#include "bake/BakeRequest.h"
#include "bake/IBlockDataManager.h"
#include "bake/blockdata/BakeLoader.h"
#include "bake/blockdata/BlockDataStore.h"
#include "bake/IBakeStages.h"
#include "bake/blockdata/IPaintBakes.h"
#include "bake/blockdata/ModelWorldParts.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/Stopwatch.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class cJob;
class cPropertyList;
class IResourceObject;
namespace Skinner {
class cSkinBuilder;
}

namespace BlockData {

class cBakerCommand;
struct sGeometryModel;

// Reads the model data record of a model key into the geometry info's description; false
// when the key has no model data.
using tGeometryModelSource = bool (*)(const Zo::ResourceKey& key, sGeometryModel& out);

// Baked-state properties of a model's list.
inline constexpr uint32_t kBaked = 0x03704E55u;       // bool
inline constexpr uint32_t kBakedHighRes = 0x03704E56u; // bool
inline constexpr uint32_t kGeometryWorldId = 0x0227D899u; // the model world geometry bakes build into
inline constexpr uint32_t kPartWorldId = 0x0227D89Au;     // the part world
inline constexpr uint32_t kBakeSprites = 0x03F32AD2u;  // bool: the model's sprites are baked
inline constexpr uint32_t kFloraOrdinal = 0x04239B99u; // int32: the ordinal of a flora model's type
// The groups of the user-data folders registered at start-up.
inline constexpr uint32_t kCreaturesGroup = 0x011AC199u;
inline constexpr uint32_t kRigblockInfoGroup = 0x049A3D83u;
// App bools.
inline constexpr uint32_t kAppSkipBaked = 0x026CD3A5u;   // answer already baked keys at once
inline constexpr uint32_t kAppCheckLevelTwo = 0x0A89E644u; // creatures: the level-2 list counts too

// The 13 message ids the manager listens for, in the order they are registered.
using Bake::kMsgBakeComplete;
using Bake::kMsgBakeRenderedNothing;
inline constexpr uint32_t kMsgBakeTimings = 0x4D18324u;           // posted: instance, group, type, total s, first s
inline constexpr uint32_t kMsgModelPropertiesChanged = 0x0F62DEFu; // sent: 0x00B1B104, group, instance
inline constexpr uint32_t kHandledMessages[13] = {0x29D57F4u, 0x2458018u, 0x67B65F1u, 0x67B65F2u, 0x245801Eu,
                                                  0x29D252Fu, 0x29D3C4Cu, 0x3F32D78u, 0x522264Du, 0x52DEB99u,
                                                  0x5302B02u, 0x530781Eu, 0x52DEB9Eu};

// The status block (14 words).
struct BakeStatus
{
    int32_t mPending = 0; // queued entries, plus 1 while one is prepared or baked
    uint8_t mBusy = 0;
    uint32_t mKey[3] = {};  // instance, type, group of the current entry
    uint32_t mCompletions = 0; // every finished bake
    // Bakes finished without a render (painted): their count, the last one's and the total
    // seconds of their loading phase.
    uint32_t mPaintCompletions = 0;
    float mPaintLastSeconds = 0.0f;
    float mPaintTotalSeconds = 0.0f;
    uint32_t mKept[2] = {};
    uint32_t mSecondCompletions = 0;
    float mTotalSeconds = 0.0f;
    float mLastSeconds = 0.0f;
};
static_assert(sizeof(BakeStatus) == 14 * 4, "the status block is 14 words");

// What is shared by every copy of one queued entry.
struct sBakeItemInfo
{
    Zo::ResourceKey mKey;
    uint8_t mStarted = 0;
};

// The deleter of an entry's counted refs: releases the object (nothing for null).
struct sCountedRelease
{
    template <class T> void operator()(T* object) const
    {
        if (object)
            object->Release();
    }
};
using tListRef = std::shared_ptr<cPropertyList>;
// A paint request held by an entry (counted).
using tRequestRef = std::shared_ptr<cPaintBakeJob>;
// A job held by an entry (counted): submitted when the entry's bake starts, cancelled when the
// entry ends before it.
using tJobRef = std::shared_ptr<cJob>;

// A loaded resource held by an entry (counted).
using tResourceRef = std::shared_ptr<IResourceObject>;

struct BakeQueueEntry
{
    Zo::ResourceKey mKey;
    Bake::BakeParams mParams;
    std::shared_ptr<sBakeItemInfo> mpInfo;
    tRequestRef mpModel; // the paint request whose textures this bake paints
    tJobRef mpJob;       // the job that bakes the entry (a creature's), or none
    tListRef mBakedList;  // variant 'b'
    tListRef mSourceList; // variant '~'
    tListRef mLevelList;  // creatures: the second-level list
    // A model bake's render models that were loaded when it was queued, held until it ends.
    std::vector<tResourceRef> mRenderModels;
};

struct sQueuedBake
{
    Zo::ResourceKey mKey;
    Bake::BakeParams mParams;
};

class cBlockDataManager final : public IBlockDataManager
{
public:
    cBlockDataManager();
    ~cBlockDataManager();
    cBlockDataManager(const cBlockDataManager&) = delete;
    cBlockDataManager& operator=(const cBlockDataManager&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    // Deletes the manager at 0.
    int32_t Release();

    // Start-up tables, message handlers, the two model worlds (the geometry bake's and the part
    // world's, under kGeometryWorldId and kPartWorldId of the program's model world manager,
    // when there is one); always true.
    bool Initialize();
    // Cancels the current entry (and its job) and empties every level (no messages).
    void ClearQueue();
    // Removes the message handlers and frees the block data, maps and caches.
    void Shutdown();
    // The per-frame step: refreshes the status block, ends a bake whose start failed, and
    // starts the front entry of the lowest non-empty level while processing is enabled (an
    // entry found baked there is dropped without a message).
    void Update();
    // The end of a rendered bake (the completion message, only while baking): the timings
    // are kept, the model list marked baked and the finished message posted with status 0.
    void OnBakeComplete();
    // Marks the model's list baked, posts the timings and the finished message (status 0),
    // and keeps the finish of the entry from posting a second result.
    void NotifyBakeDone(const Zo::ResourceKey& key, float totalSeconds, float firstSeconds);
    bool IsPreparing() const { return mbPreparing; }
    bool IsBaking() const { return mbBaking; }

    bool IsBakedOrQueued(const Zo::ResourceKey& key);
    bool IsBaked(const Zo::ResourceKey& key, bool highRes);
    // true lowers the pause counter (not below 0), false raises it; true while processing.
    bool SetQueueProcessing(bool enable);
    bool IsProcessing() const { return mPauseCount == 0; }
    int32_t CountQueuedWithParams(uint32_t paramsId) const;
    int32_t GetQueueLength() const;
    bool GetCurrentBake(Zo::ResourceKey& out) const;
    // The current entry first, then levels 0 to 7.
    void ListQueue(std::vector<sQueuedBake>& out) const;
    bool IsQueuedWithParams(uint32_t paramsId) const;
    bool IsQueued(const Zo::ResourceKey& key, uint32_t paramsId) const;
    bool IsQueued(const Zo::ResourceKey& key) const;
    bool CancelBakesWithParams(uint32_t paramsId);
    bool CancelBake(const Zo::ResourceKey& key, uint32_t paramsId);
    bool CancelBakesForKey(const Zo::ResourceKey& key);
    bool QueueBake(const Zo::ResourceKey& key, const Bake::BakeParams& params);
    // An entry baked by its own job (a creature's): inserted at its level, at the front when
    // urgent. The job is submitted when the entry's records are in; the entry ends when the
    // job has ended, with no result of its own when the job handed its work to a new entry.
    // False without a job.
    bool QueueJobEntry(const Zo::ResourceKey& key, const Bake::BakeParams& params, cJob* job);
    // A rebuilt model whose textures the request paints: its entry goes to the front of level
    // 0, and the entry in progress reports no result of its own. Until its bake ends the entry
    // holds the model list (the key's baked group at the params' level), the model's level-1
    // list and those render models the two lists name that are loaded (nothing is loaded for
    // it). False without a request.
    bool EnqueueModelBake(const Zo::ResourceKey& key, const Bake::BakeParams& params, cPaintBakeJob* request);
    // The edited model's live paint request (counted while held). An ended held request is
    // dropped first; false while another is held (logged with the key of the one held). A bake
    // in progress that can be cancelled makes way for it and is queued again at the front of
    // its level, the bake's own paint at the front of its line; the request is painted from the
    // next Update on, and ends without a finished message.
    bool SetEditedModelRequest(cPaintBakeJob* request);
    // A paint of the bake's own (a built creature's skin), counted while it waits or paints.
    // The paints wait in a line of their own, first come first served, and each is painted
    // once no edited-model request is held and no bake runs, the way that request is; one
    // that makes way for the edited model goes back to the front of the line. One cancelled
    // while it waits leaves the line unpainted; each ends without a finished message. False
    // without a request.
    bool QueueOwnPaint(cPaintBakeJob* request);
    // The paints waiting in that line (the one being painted not counted).
    size_t GetWaitingPaintCount() const { return mOwnPaints.size(); }

    // The box of a part from its block data (see cBlockDataStore::GetBlockBounds).
    bool GetBlockBounds(uint32_t instance, uint32_t group, const float* values, int32_t count, float* min,
                        float* max) const;
    // The list (instance, group) from the cache, asked of the property manager on a miss and
    // kept when found; no reference for the caller.
    cPropertyList* GetModelPropertyList(uint32_t instance, uint32_t group);
    // The second form ('a', low byte 0) of the main render-model key that the model list of
    // (instance, group) names; false when there is none or no database holds it.
    bool GetBakedKey(uint32_t instance, uint32_t group, Zo::ResourceKey& out);
    // Copies the published baked state of one model to another key of the same type and
    // group that has no list yet (a creature's level-1 lists too); whether it copied.
    bool CopyBakeState(const Zo::ResourceKey& from, const Zo::ResourceKey& to);
    // The GeomInfo value of a part key's instance in the map of its kind letter.
    bool GetGeomValue(const Zo::ResourceKey& key, float& out) const;
    const BakeStatus* GetStatus() const { return &mStatus; }
    const cBlockDataStore& GetStore() const { return mStore; }
    cBlockDataStore& GetStore() { return mStore; }

    // Whether the graphics device the bakes draw on is there, asked at each request: without
    // it a request is refused (logged, and answered without a result). Unset: there is one.
    // The headless client draws on its software device and so bakes like a windowed one.
    void SetBakeDevice(std::function<bool()> hasDevice) { mHasBakeDevice = std::move(hasDevice); }
    // Where a queued model's geometry info reads the model (none: no geometry info).
    static void SetGeometryModelSource(tGeometryModelSource source);
    // How a baked list is saved into the graphics cache (SaveResourceToGraphicsCache by
    // default; null restores it); returns the one before.
    using tSaveToGraphicsCache = bool (*)(IResourceObject* resource, bool asynchronous);
    static tSaveToGraphicsCache SetGraphicsCacheSave(tSaveToGraphicsCache save);
    // How a painted bake's model data (the model of (instance, group) with its description and
    // textures) is saved into the graphics cache (SaveModelByKey by default, asynchronously;
    // null restores it); returns the one before.
    using tSaveBakedModel = bool (*)(uint32_t instance, uint32_t group);
    static tSaveBakedModel SetBakedModelSave(tSaveBakedModel save);
    // The model data of a key through that source; false without one.
    static bool ReadGeometryModel(const Zo::ResourceKey& key, sGeometryModel& out);
    // The current entry when it has key, else the first queued entry with key (levels 0 to 7);
    // null when there is none.
    const BakeQueueEntry* FindEntry(const Zo::ResourceKey& key) const;
    // The loader of the current entry's records.
    const cBakeLoader& GetLoader() const { return mLoader; }
    // The loader of the next entry's records, run while the current one bakes.
    const cBakeLoader& GetPrefetchLoader() const { return mPrefetch; }
    // The bake stages (none: a model bake cannot start).
    void SetStages(IBakeStages* stages) { mpStages = stages; }
    // The part world parts are instanced into (null before Initialize or without a model world
    // manager).
    cModelWorldParts* GetPartWorld() const { return mpPartWorld.get(); }
    // The painter of paint requests (none: a paint request ends cancelled, a painted entry
    // without a result).
    void SetPaintBakes(IPaintBakes* paint) { mpPaint = paint; }

    // IBlockDataManager: what the editor and the front end ask.
    bool HasQueuedWork() override { return GetQueueLength() > 0; }
    void CancelRequestGroup(uint32_t group) override { CancelBakesWithParams(group); }
    uint32_t GetLastBakeId() override { return 0; }
    bool GetPartBounds(uint32_t instanceId, uint32_t groupId, const float* weights, int32_t weightCount,
                       float box[6]) override;
    cPropertyList* FindPartList(uint32_t instanceId, uint32_t groupId) override;
    bool QueueBake(uint32_t instanceId, uint32_t groupId) override;
    // The editor's live paint request: SetEditedModelRequest.
    bool QueueBakeJob(struct cPaintBakeJob* job) override { return SetEditedModelRequest(job); }
    bool QueuePaintRequest(struct cPaintBakeJob* request) override { return QueueOwnPaint(request); }
    bool QueueBakeRequest(const Zo::ResourceKey& key, const Bake::BakeParams& params) override
    {
        return QueueBake(key, params);
    }
    // The skin part's mesh polygonised from its creature's part records at the cell size.
    bool BuildSkinPart(cOVEditorSkinPart* skin, float cellSize) override;
    // The swatches' view of a model key, read as: mode 1 asks whether the key's baked key
    // exists (GetBakedKey); every other mode answers false.
    bool HasKey(const Zo::ResourceKey& key, int32_t mode) override;
    // The baked key when there is one, otherwise the key itself (its unbaked model, so that a
    // swatch shows something); always true. A key whose model list is there and which has no
    // baked key yet is queued for its bake when its kind is baked: the request type is the
    // parameter id, the first flags the request flags, the second its priority.
    bool ResolveKey(const Zo::ResourceKey& key, uint32_t requestType, uint32_t flagsA, uint32_t flagsB,
                    Zo::ResourceKey& out) override;

private:
    class cHandler final : public Zo::Messaging::IHandler
    {
    public:
        explicit cHandler(cBlockDataManager& owner) : mOwner(owner) {}
        bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
        int32_t AddRef() override { return mOwner.AddRef(); }
        int32_t Release() override { return mOwner.Release(); }

    private:
        cBlockDataManager& mOwner;
    };

    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message);
    void Enqueue(const Zo::ResourceKey& key, const Bake::BakeParams& params);
    // An entry into its level: at the front when urgent, else at the back.
    void PushEntry(BakeQueueEntry entry);
    // Stops the current painted entry's painting (marked cancelled when nothing paints).
    void CancelPaintedEntry();
    // Writes the geometry info of a model that is not a creature, cell or flora and saves it
    // under the model's key.
    void WriteGeometryInfo(const Zo::ResourceKey& key);
    // Posts the end of the current entry (status 2 when cancelled, else 1) unless it was
    // already announced, and makes the manager idle.
    void FinishCurrentBake(bool cancelled);
    // Cancels the current entry's job unless it has ended.
    void CancelCurrentJob();
    // The end of a painted bake: the loading phase's timings, then NotifyBakeDone.
    void FinishBakeWithoutRender();
    // Publishes the model of key into "<data folder><subFolder>/<kind folder>/": its lists are
    // marked published and saved, its model record is copied as its "bem" record (under the
    // canonical name of its record's name) into the cache, and every record of the model in the
    // graphics cache or the cache but the model files goes into the kind folder, with the
    // source-control client when asked.
    // The lists are saved at once; the records are copied once the package saves started so far
    // have ended (at once without a save in flight), the main thread not waiting for them.
    void PublishToData(const Zo::ResourceKey& key, bool useSourceControl, const char* subFolder);
    // The marking half of PublishToData: the lists marked and saved at once; false for a kind
    // without a folder (nothing is published).
    bool MarkPublished(const Zo::ResourceKey& key);
    // The rest of PublishToData: the copy once the saves started so far have ended.
    void PublishAfterSaves(const Zo::ResourceKey& key, bool useSourceControl, const char* subFolder);
    // The copying half of PublishToData, into the kind folder.
    void PublishRecordsOf(const Zo::ResourceKey& key, bool useSourceControl, const char* subFolder,
                          const char* kind);
    // The baked model of (instance, group) into the graphics cache and, for a creature, the
    // level-1 render models its level-1 list names, loaded and saved there too.
    void SaveBakedModel(uint32_t instance, uint32_t group);
    // The held request's step: dropped once ended, else made the current bake when none runs.
    void UpdateHeldRequest();
    // The current painted entry's step: finished once its request is done or cancelled.
    void UpdatePaintedEntry();
    // The current job entry's step: finished once its job has ended.
    void UpdateJobEntry();
    // Lets go of the held request; as the current bake it ends without a message.
    void DropHeldRequest();
    // The entry being prepared makes way for the edited model: back to the front of level 0,
    // ended without a message.
    void RequeuePreparedEntry();
    bool IsHeldCurrent() const { return mpHeldJob && mCurrent.mpModel.get() == mpHeldJob; }
    // The step of the bake's own paints: ended waiting ones leave the line, the one painted is
    // brought up to date and let go once ended, and the front one starts while the slot is free.
    void UpdateOwnPaints();
    // Starts the front paint of the line as the current bake, or leaves it waiting for a busy
    // painter; one that nothing paints ends cancelled.
    void StartOwnPaint();
    // The own paint being painted stops (not cancelled) and goes back to the front of the line.
    void RequeueOwnPaint();
    // Ends every own paint, the one painted and those waiting, cancelled.
    void CancelOwnPaints();
    bool IsOwnPaintCurrent() const { return mbOwnPaintCurrent && mCurrent.mpModel != nullptr; }
    bool IsIdle() const { return !mbPreparing && !mbBaking; }
    tListRef LookUpList(uint32_t instance, uint32_t group) const;
    static void Post(const Zo::ResourceKey& key, uint32_t paramsId, Bake::eBakeStatus status, float seconds = 0.0f);
    static float Seconds(const Zo::StdC::Stopwatch& watch);

    int32_t mRefCount = 0;
    cHandler mHandler{*this};
    cBlockDataStore mStore;
    std::unordered_map<uint64_t, cPropertyList*> mListCache;
    int32_t mPauseCount = 0;
    std::deque<BakeQueueEntry> mLevels[Bake::kLevelCount];
    BakeQueueEntry mCurrent;
    bool mbCancelling = false;
    bool mbBaking = false;
    bool mbPreparing = false;
    std::function<bool()> mHasBakeDevice;
    std::vector<uint32_t> mCreationFolderGroups; // the App databases Initialize registered
    BakeStatus mStatus;
    Zo::Messaging::MessageServer* mpServer = nullptr;
    IBakeStages* mpStages = nullptr;
    std::unique_ptr<cModelWorldParts> mpPartWorld;
    IPaintBakes* mpPaint = nullptr;
    cPaintBakeJob* mpHeldJob = nullptr;
    std::deque<tRequestRef> mOwnPaints; // the bake's own paints, in the order they came
    bool mbOwnPaintCurrent = false;     // the current entry is the front of that line
    bool mbUnpaintedLogged = false;
    bool mbOwnUnpaintedLogged = false;
    cBakeLoader mLoader{*this};
    cBakeLoader mPrefetch{*this};
    bool mbPrefetchStarted = false;
    cBakerCommand* mpCommand = nullptr;
    // A: loading, B: baking.
    Zo::StdC::Stopwatch mTimerA{Zo::StdC::Stopwatch::kUnitsMicroseconds};
    Zo::StdC::Stopwatch mTimerB{Zo::StdC::Stopwatch::kUnitsMicroseconds};
    Zo::ResourceKey mNotedKey;
    std::unique_ptr<Skinner::cSkinBuilder> mpSkinBuilder; // made on the first skin build
};

} // namespace BlockData
