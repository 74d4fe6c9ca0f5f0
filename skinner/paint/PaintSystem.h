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

// One particle of the particle walk; its fields come with the walk.
struct PaintParticle
{
    int32_t mTriangle = -1;
};

// The items of the particle node pool: the variables a chained particle inherits.
struct PaintInheritNode
{
    float mVariables[19];
    uint32_t mMask;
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
    bool IsGatherRunning() const;
    bool IsParticleJobRunning() const;
    bool IsSchedulerRunning() const { return mSchedulerRunning != 0; }
    bool IsAORequested() const { return mAORequested != 0; }
    size_t GetQueueCursor() const { return mQueueCursor; }
    size_t GetQueueSize() const { return mQueue.size(); }
    const PaintInheritNode* AllocateInheritNodeForTest() { return static_cast<PaintInheritNode*>(mNodePool.Allocate()); }

    // The particle walk's step, run by the particle job with the paint system as its data
    // (until one is set, the particles are handed back as walked).
    void SetParticleStep(bool (*step)(cJob* job, void* system)) { mParticleStep = step; }
    // Blocks until the gather and particle jobs have ended.
    void WaitForJobs();

    // The gather job's step (run on a job thread; see PaintGather.cpp).
    static bool GatherStep(cJob* job, void* system);
    bool GatherOne();
    void FinishGather();

private:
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
    bool (*mParticleStep)(cJob* job, void* system) = nullptr;
    std::atomic<cTexture*> mAOTexture{nullptr};
    cSkinMesh* mWorkMesh = nullptr;
    Zo::StdC::GrowablePool mNodePool;
};

// The published paint system, or null.
PaintSystem* GetPaintSystem();
void SetPaintSystem(PaintSystem* system);

} // namespace Skinner
