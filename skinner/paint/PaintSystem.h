#pragma once
// PaintSystem: the editor-wide painter of creature skins. A PaintRequest names the creature
// skin, up to four paint effects with their seeds, three colours and the texture size; the
// paint system takes a copy of the skin's mesh, tags it with body regions, gathers the rigid
// parts into it on a job thread, plays the effects one after the other in an effects world of
// its own, hands the stamps they leave to the paint scheduler (partial refreshes while it
// paints, one final pass at the end), asks the bake-job manager for the mesh's ambient
// occlusion and sends kMsgPaintRequestDone when the request has ended.
//
// Everything runs on the main thread but the gather and particle jobs; the main thread swaps
// the stamp lists and touches the paint mesh only while those jobs are idle.

#include "Core/AxlKernel/memory/GrowablePool.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "skinner/paint/IPaintContext.h"
#include "skinner/paint/PaintRegions.h"

#include <atomic>
#include <cstdint>
#include <vector>

class cJob;
class cTexture;
class IEffectsWorldFactory;
class IOwnedEffectsWorld;
class IPlayedEffect;
class IThumbnailRenderer;

namespace Skinner {

class cCreatureSkin;
class cPaintScheduler;
class IPartMeshSource;
class MeshAORender;

inline constexpr uint32_t kMsgPaintRequestDone = 0x46D485D;
inline constexpr uint32_t kMsgAmbientOcclusionDone = 0x247CA7B;
inline constexpr uint32_t kMsgRestartPainting = 0x44EDD9C; // the device's after-reset notice
inline constexpr uint32_t kPaintEffectWorldId = 0x037F23D0;
inline constexpr uint32_t kCreatureEffectId = 0xD723B947;

// App properties the paint system reads.
inline constexpr uint32_t kPropAOSizeLimit = 0xC71DDE9B;  // int, 4096 when absent
inline constexpr uint32_t kPropMaskOutput = 0xDDAACB8D;   // bool
inline constexpr uint32_t kPropAOEnabled = 0x2853E342;    // bool
inline constexpr uint32_t kPropPhongFactor = 0x75CD84E9;  // float
inline constexpr uint32_t kPropGlossFactor = 0xEAF2BC95;  // float

inline constexpr uint32_t kAOSettingsFlora = 0xF01F7F52;
inline constexpr uint32_t kAOSettingsCreature = 0xF1CF8A9D;

class PaintRequest : public Zo::AtomicRefCounted
{
public:
    PaintRequest();
    ~PaintRequest() override;
    PaintRequest(const PaintRequest&) = delete;
    PaintRequest& operator=(const PaintRequest&) = delete;

    void SetSkin(cCreatureSkin* skin);
    cCreatureSkin* GetSkin() const { return mSkin.load(); }
    // The request takes a use of the texture (null drops it); output 0 diffuse, 1 specular.
    void SetTexture(int32_t output, cTexture* texture);
    cTexture* GetTexture(int32_t output) const { return output == 0 ? mDiffuse : output == 1 ? mSpecular : nullptr; }

    Zo::ResourceKey mOutputKey{};
    uint32_t mEffectIds[4] = {0, 0, 0, 0};
    uint32_t mEffectSeeds[4] = {1234, 1234, 1234, 1234};
    float mColours[3][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    int32_t mSize = 0;
    int32_t mCaptureCode = -1;
    uint8_t mBaker = 0;
    uint8_t mAOEnabled = 0;
    uint8_t mNotFlora = 0;
    uint8_t mPartialRefresh = 0;
    uint8_t mSaveOutputs = 0;
    uint8_t mKeepMesh = 0;
    uint8_t mAOResultWanted = 0;
    std::atomic<uint8_t> mCancelled{0};
    std::atomic<uint8_t> mDone{0};
    float mSpecularExponentOut = 1.0f;
    float mPhongOut = 0.0f;
    float mGlossOut = 0.0f;

private:
    std::atomic<cCreatureSkin*> mSkin{nullptr};
    cTexture* mDiffuse = nullptr;
    cTexture* mSpecular = nullptr;
};

// What the scheduler's Start takes of a request, beside the flags of its pass.
struct PaintRunArguments
{
    int32_t mOutputInstance = 0;
    int32_t mDiffuseGroup = 0;
    int32_t mSpecularGroup = 0;
    int32_t mMaskGroup = 0;
    int32_t mCaptureCode = -1;
    uint8_t mDropFlag = 0;
};

// The neighbours the paint system plays through (each may be null: that part is skipped).
struct PaintSystemServices
{
    IEffectsWorldFactory* mEffects = nullptr;
    IThumbnailRenderer* mBakeJobs = nullptr;
    IPartMeshSource* mPartMeshes = nullptr;
};

class SkinPaintParticleDescription;

inline constexpr float kParticleStepLength = 0.02f;    // model units per step
inline constexpr float kParticleStepsPerSecond = 50.0f; // for delays and lives
inline constexpr size_t kParticleVertexLimit = 150000;  // building paint vertices that stop the job

// The items of the particle node pool: the paint variables a chained particle inherits, shared
// by the copies of the particle; the last release gives the node back to its pool.
struct PaintInheritNode
{
    float mVariables[19];
    int32_t mRefCount;
    Zo::StdC::GrowablePool* mPool;
};

// One particle of the particle walk: a place on a paint-mesh triangle (barycentric weights u, v
// of corners 1 and 2), a unit direction in the triangle's plane and its stamping and life
// counters. Copies share the description and the inherit node (each holds a reference).
struct PaintParticle
{
    PaintParticle() = default;
    PaintParticle(const PaintParticle& other);
    PaintParticle& operator=(const PaintParticle& other);
    ~PaintParticle();

    void SetDescription(SkinPaintParticleDescription* description);
    // Takes a reference to the node (null drops the one held).
    void SetInherited(PaintInheritNode* node);

    int32_t mTriangle = -1;
    float mU = 0.0f, mV = 0.0f;
    float mDirection[3] = {0, 0, 0};
    float mSpacingLeft = 0.0f;
    int32_t mStampCount = 0;
    int32_t mStepCounter = 0; // negative while the particle waits for its delay
    int32_t mLife = 1;
    uint32_t mSeed = 0;
    SkinPaintParticleDescription* mDescription = nullptr;
    int32_t mState = 0; // non-zero stops it; 2 or more also forbids chaining
    PaintInheritNode* mInherited = nullptr;
    int32_t mChainLinks = 0;      // chain links followed since the spawn
    float mLastVariables[19] = {}; // the paint variables of its last stamp
};

class PaintSystem final : public Zo::Messaging::IHandler, public Zo::RefCounted, public IPaintContext
{
public:
    PaintSystem();
    ~PaintSystem() override;
    PaintSystem(const PaintSystem&) = delete;
    PaintSystem& operator=(const PaintSystem&) = delete;

    int32_t AddRef() override { return Zo::RefCounted::AddRef(); }
    int32_t Release() override { return Zo::RefCounted::Release(); }

    bool Init(const PaintSystemServices& services);
    void Shutdown();

    // False while busy or holding a request (the request stays with the caller).
    bool StartRequest(PaintRequest* request);
    void Update(int32_t milliseconds);
    void CancelRequest(PaintRequest* request);
    void ReleaseAOTexture();
    // Effect running, queue not exhausted, a current effect, stamps pending, the scheduler
    // running, or the gather job not yet ended.
    bool IsBusy() const;
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    // The AO texture's raster while the current request wants it, else the default raster.
    tz::graphics::Raster* GetAOTexture();

    // Takes (or copies) the skin's mesh, builds the region table and words and starts the
    // gather; none releases the mesh.
    void SetModel(cCreatureSkin* skin, bool keepMesh);
    void AssignVertexRegions();
    void Reset();
    // Stores colour i (0 to 2) as red, green, blue and its HSV form.
    void SetPaintColor(int32_t index, const float (&colour)[3]);
    static const float (&GetPaintColorHsv(int32_t index))[3];
    static const float (&GetPaintColorRgb(int32_t index))[3];

    // IPaintContext
    cSkinPainter* GetPainter() override { return mPainter; }
    cSkinMesh* GetSkinMesh() override { return mPaintMesh; }
    const SkinPartRecord* GetPartRecords(int32_t& count) override;
    cPropertyList* GetPartProperties(int32_t part) override;
    bool GetPartRectangle(int32_t part, float (&rectangle)[4]) override;
    bool GetRequestColours(float (&colours)[3][3]) override;
    bool HasRequest() override { return mRequest != nullptr; }
    void SetRequestTexture(int32_t output, cTexture* texture) override;
    tz::graphics::Raster* GetAORaster() override;
    bool IsAOEnabled() override { return mAOEnabled != 0; }
    bool IsAOReady() override { return mAOReady != 0; }
    bool IsFloraModel() override;

    // State for the paint effects and the tests.
    PaintRequest* GetRequest() const { return mRequest; }
    cCreatureSkin* GetSourceSkin() const { return mSourceSkin; }
    cPaintScheduler* GetScheduler() const { return mScheduler; }
    const PaintRunArguments& GetRunArguments() const { return mRun; }
    const std::vector<int32_t>& GetCornerMap() const { return mCornerMap; }
    uint32_t& ParticleGeneratorState() { return mParticleState; }
    std::vector<PaintParticle>& Particles() { return mParticles; }
    // Whether Init got its effects world (without one no paint effect plays).
    bool HasEffectsWorld() const { return mWorld != nullptr; }
    bool IsGatherRunning() const;
    bool IsParticleJobRunning() const;
    bool IsSchedulerRunning() const { return mSchedulerRunning != 0; }
    bool IsAORequested() const { return mAORequested != 0; }
    size_t GetQueueCursor() const { return mQueueCursor; }
    size_t GetQueueSize() const { return mQueue.size(); }
    // A node of the particle node pool with no reference yet, or null.
    PaintInheritNode* AllocateInheritNode();

    // The particle job's step (ParticleStep unless a test sets another; with none, the
    // particles are handed back as walked).
    void SetParticleStep(bool (*step)(cJob* job, void* system)) { mParticleStep = step; }

    // Particle spawns from the effects (main thread). While the particle job runs they wait and
    // join the particles when it is idle.
    void SpawnParticleAt(SkinPaintParticleDescription* description, int32_t triangle, float u, float v, uint32_t seed);
    // At the paint mesh's closest point; nothing without one. False when nothing was spawned.
    bool SpawnParticleNear(const float (&point)[3], SkinPaintParticleDescription* description, uint32_t seed);
    // Particles remain or wait, or the building stamp mesh has queued stamps.
    bool HasParticleWork() const;
    void InitParticle(PaintParticle& particle, SkinPaintParticleDescription* description, int32_t triangle, float u,
                      float v, uint32_t seed);
    // One stamp of the particle; its paint variables are left in variables.
    void StampParticle(PaintParticle& particle, float (&variables)[19]);
    // The unit direction of a direction mode at the particle's place.
    void ResolveParticleDirection(uint8_t mode, const float (&vector)[3], int32_t triangle, float u, float v,
                                  const SkinPaintParticleDescription& description, float (&out)[3]) const;
    // The particle job's step: queued stamps are built, then the particles walk, in a 1 ms
    // slice; true when done.
    static bool ParticleStep(cJob* job, void* system);
    // One slice until the deadline (microseconds from now); true when done.
    bool RunParticleSlice(uint32_t microseconds);
    int32_t GetParticleCursor() const { return mParticleCursor; }
    size_t GetPendingSpawnCount() const { return mPendingSpawns.size(); }
    // Blocks until the gather and particle jobs have ended.
    void WaitForJobs();

    // The gather job's step (run on a job thread; see PaintGather.cpp).
    static bool GatherStep(cJob* job, void* system);
    bool GatherOne();
    void FinishGather();

private:
    struct PendingSpawn
    {
        SkinPaintParticleDescription* mDescription; // holds a reference
        int32_t mTriangle;
        float mU, mV;
        uint32_t mSeed;
    };
    // Moves the waiting spawns into the particles (only while the particle job is idle).
    void JoinPendingSpawns();
    void DropPendingSpawns();
    // Walks one particle; true when it reached its end step.
    bool WalkParticle(PaintParticle& particle);
    // The end step's chaining; false when the particle is to be removed.
    bool ChainParticle(PaintParticle& particle);
    void PartFrame(uint32_t word, bool torso, float (&rotation)[9], float (&centre)[3]) const;

    struct QueueEntry
    {
        uint32_t mEffectId;
        uint32_t mSeed;
    };

    void UpdateStep(int32_t milliseconds);
    void StartScheduler(bool doPartLayers, bool drawTintMask, const PaintRunArguments& run, bool saveOutputs);
    void StartGather();
    void StartParticleJob();
    void StopJob(cJob*& job);
    void DropCurrentEffect();
    void ResetNodePool();
    void ArmFinalPassWhenQueueEmpty();
    void BuildRegionTable();

    PaintSystemServices mServices;
    bool mInitialised = false;
    cSkinPainter* mPainter = nullptr;
    cSkinMesh* mPaintMesh = nullptr;
    MeshAORender* mAOHook = nullptr;
    cPaintScheduler* mScheduler = nullptr;
    PaintRequest* mRequest = nullptr;
    cCreatureSkin* mSourceSkin = nullptr;
    float mBoxMin[3] = {3.402823e38f, 3.402823e38f, 3.402823e38f};
    float mBoxMax[3] = {-3.402823e38f, -3.402823e38f, -3.402823e38f};
    std::vector<PaintParticle> mParticles;
    std::vector<PendingSpawn> mPendingSpawns;
    int32_t mParticleCursor = 0;
    uint32_t mParticleState = 1234;
    uint32_t mSavedSeed = 1234;
    int32_t mParticleCounter = 0;
    uint8_t mSchedulerRunning = 0;
    uint8_t mStampsPending = 0;
    uint8_t mEffectRunning = 0;
    uint8_t mNotFlora = 1;
    int32_t mElapsed = 0;
    PaintRunArguments mRun;
    uint8_t mPartialRefresh = 0;
    uint8_t mAOReady = 0;
    uint8_t mAORequested = 0;
    uint8_t mAOEnabled = 0;
    std::vector<int32_t> mCornerMap;
    std::vector<QueueEntry> mQueue;
    size_t mQueueCursor = 0;
    IPlayedEffect* mCurrentEffect = nullptr;
    IOwnedEffectsWorld* mWorld = nullptr;
    cJob* mParticleJob = nullptr;
    cJob* mGatherJob = nullptr;
    int32_t mGatherNext = 0; // the gather job's next record
    int32_t mGatheredParts = 0; // rigid parts the gather appended
    int32_t mGatherTried = 0;   // and those it asked the part-mesh source for
    bool (*mParticleStep)(cJob* job, void* system) = nullptr;
    std::atomic<cTexture*> mAOTexture{nullptr};
    cSkinMesh* mWorkMesh = nullptr;
    Zo::StdC::GrowablePool mNodePool;
};

// The published paint system, or null.
PaintSystem* GetPaintSystem();
void SetPaintSystem(PaintSystem* system);

} // namespace Skinner
