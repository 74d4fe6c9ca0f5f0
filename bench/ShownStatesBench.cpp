// The object graphics' shown states: 1,000 objects whose graphics state names a looping clip,
// each showing one loaded renderer model of its own look, every model updated once a frame,
// side by side with a plain loop that gives each model the same world transform and clip time
// from the same start and rate.

#include "graphics/objects/hub/AttachmentObjects.h"
#include "graphics/objects/hub/GameGraphics.h"
#include "graphics/objects/hub/GraphicsStateAnimation.h"
#include "graphics/objects/hub/tests/support/TestScene.h"

#include "bench/PlainOwnerTransform.h"

#include "app/kernel/AppLog.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/InteractableRecords.h"
#include "graphics/core/maths/Transform.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kObjects = 1000;
// Used both by the state entry and by the renderer models below; if the two differed, the models
// would report that they have no such clip.
constexpr uint32_t kSwingClip = 0x5151;
constexpr uint32_t kOpenState = 0xB71D2CB1;

// Renderer models that are loaded, hold the one clip (2 s) and keep the time they are given.
class cClipModels final : public cNullAttachmentObjects
{
public:
    // All models share one handle, the address of a member, which is enough because no method here
    // looks at it beyond its being non-null.
    void* CreateRendererModel(uint32_t, uint32_t) override { return &mToken; }
    bool IsRendererModelLoaded(void*) override { return true; }
    bool GetRendererModelSphere(void*, float sphere[4]) override
    {
        sphere[0] = sphere[1] = sphere[2] = 0.0f;
        sphere[3] = 1.0f;
        return true;
    }
    // The length is written even for an unknown clip, so callers have to go by the return value.
    bool GetRendererModelClip(void*, uint32_t clip, float& length) override
    {
        length = 2.0f;
        return clip == kSwingClip;
    }
    // Summing the times gives the calls a visible result, which the benchmarks pass to
    // DoNotOptimize so that the work cannot be dropped.
    void SetRendererModelClipTime(void*, uint32_t, float seconds) override { mSum += seconds; }
    int mToken = 0;
    double mSum = 0.0;
};

// Takes raw arena memory and zeroes it without running a constructor, so it suits only record
// types for which all-zero bytes are a valid start. Nothing here frees the records.
template <class T>
T* ArenaRecords(size_t count)
{
    OV::cRecordArena& arena = OV::cRecordArena::Global();
    void* memory = arena.Resolve(arena.Allocate(sizeof(T) * count));
    std::memset(memory, 0, sizeof(T) * count);
    return static_cast<T*>(memory);
}

uint64_t gNowMs = 0;
// The lambda captures nothing, so it converts to a plain function pointer; the hub then reads
// whatever gNowMs holds at that moment.
const cGameGraphicsClock kClock = {nullptr, nullptr, [] { return gNowMs; }};

struct cShownStateWorld
{
    cShownStateWorld() : mScene(kObjects)
    {
        AppLogCapture(true);
        OV::InitTypeDescriptors();
        // The catalog keeps its file in a folder of its own, removed at the end.
        std::filesystem::create_directories(mRoot);
        const std::string root = mRoot.string() + "/"; // its AssetData folder goes inside
        OV::AssetCatalog::Options options;
        options.mRoot.assign(root.begin(), root.end());
        OV::AssetCatalog::Init(options);
        // A table with a single state: its name key matches the state the objects are put in, and
        // its animation key names the clip the models hold.
        auto* entry = ArenaRecords<OV::cGameObjectGfxStateData>(1);
        entry->mNameKey.mInstance = kOpenState;
        entry->mAnimationKey.mInstance = kSwingClip;
        entry->mAnimationLoops = true;
        auto* states = ArenaRecords<OV::cGameObjectGfxStates>(1);
        states->mState.Set(entry);
        states->mStateCount = 1;
        // Zeroed as raw bytes before any field is set, so what is not assigned below stays zero.
        std::memset(static_cast<void*>(&mNoun), 0, sizeof mNoun);
        mNoun.mModelKeyKey = {0xB0, 0x72047DE2, 0x99}; // a renderer model
        mNoun.mGfxStates.Set(states);
        mAsset = OV::AssetCatalog::CreateAsset("Gate.Noun");
        mAsset->mData = &mNoun;
        // The asset points at a member of this struct, not at memory of its own, so it is marked
        // as owning nothing and must not free it.
        mAsset->mDataOwner = OV::kAssetDataNone;
        // The clock is set before the hub exists, and the destructor clears it only after the hub
        // is gone.
        cGameGraphics::SetClock(&kClock);
        mHub = cGameGraphics::Create();
        mHub->SetScene(&mScene);
        mHub->SetAttachmentObjects(&mModels);
        for (uint32_t i = 0; i < kObjects; ++i)
        {
            cGameObject& object = mScene.Add(float(i), 0, 0);
            object.mNoun = mAsset;
            object.mGraphicsState = kOpenState;
            // Start times are 1 ms apart, so the models are not all at the same point of the clip:
            // at clock time 1,600 object 100 has been in its state for 1,500 ms and object 600 for
            // 1,000 ms.
            object.mGraphicsStateStartTimeMs = i;
            cGameObjectGraphics* record = mHub->CreateObjectGraphics(object);
            // Stops at the first object that does not end up with exactly one attachment. The
            // records kept can therefore be indexed at attachment 0 without a check, and a
            // "models" counter below 1,000 shows that the set-up fell short.
            if (!record || record->mAttachments.Size() != 1)
                break;
            mRecords.push_back(record);
        }
    }
    ~cShownStateWorld()
    {
        // The hub goes first, while the scene and models it was given still exist. The asset's
        // pointer to mNoun is then cleared before the catalog shuts down, so the catalog cannot
        // reach the member through it.
        cGameGraphics::Destroy(mHub);
        cGameGraphics::SetClock(nullptr);
        mAsset->mData = nullptr;
        OV::AssetCatalog::Shutdown();
        std::error_code ignored;
        // The overload with an error code does not throw on a file system failure, which in a
        // destructor would end the program.
        std::filesystem::remove_all(mRoot, ignored);
        AppLogCapture(false);
    }
    // One frame of 16 ms, given to the hub both as clock time and as a 0.016 s step. The frame
    // number has to rise before the records are stamped with it, or they would carry the previous
    // frame's.
    void Frame()
    {
        gNowMs += 16;
        mHub->SetFrameNumber(mHub->GetFrameNumber() + 1);
        for (cGameObjectGraphics* record : mRecords)
        {
            record->mLastCollectedFrame = mHub->GetFrameNumber(); // collected: it updates
            mHub->UpdateAttachment(*mHub->GetAttachment(record->mAttachments[0]), 0.016f);
        }
    }

    std::filesystem::path mRoot = Zo::Test::ProcessScratchDirectory() / "qm_bench_shown_states";
    HubTest::cTestScene mScene;
    cClipModels mModels;
    OV::Noun mNoun;
    OV::cAsset* mAsset = nullptr;
    cGameGraphics* mHub = nullptr;
    std::vector<cGameObjectGraphics*> mRecords;
};

void BM_ShownStateModels(benchmark::State& state)
{
    cShownStateWorld world;
    for (auto _ : state)
        world.Frame();
    state.counters["models"] = double(world.mRecords.size());
    benchmark::DoNotOptimize(world.mModels.mSum);
}
BENCHMARK(BM_ShownStateModels)->Unit(benchmark::kMicrosecond);

// The reference: each model's world transform (its local one, then its owner's) and the same
// clip time, the start and rate at hand.
void BM_PlainClipTimeLoop(benchmark::State& state)
{
    // The full world is built here too, so that both benchmarks work on the same attachments and
    // owners; Frame is not called, and the hub only looks attachments up.
    cShownStateWorld world;
    ObjectGraphics::cShownGfxAnimation animation;
    animation.mClip = kSwingClip;
    animation.mLoops = true;
    std::vector<uint64_t> starts;
    // The start times are copied out beforehand, so the timed loop reads them from a flat array.
    for (cGameObjectGraphics* record : world.mRecords)
        starts.push_back(record->mOwner->mGraphicsStateStartTimeMs);
    IAttachmentObjects& models = world.mModels;
    void* model = &world.mModels.mToken;
    Transform out;
    for (auto _ : state)
    {
        gNowMs += 16;
        for (size_t i = 0; i < starts.size(); ++i)
        {
            const cGameObjectGraphics* record = world.mRecords[i];
            Transform::Compose(out, world.mHub->GetAttachment(record->mAttachments[0])->mLocal,
                               Bench::PlainOwnerTransform(*record));
            models.SetRendererModelTransform(model, out);
            float length = 0.0f, seconds = 0.0f;
            // The order matters: the clip query fills in the length that the time calculation
            // needs, and the time is passed on only if both succeed.
            if (models.GetRendererModelClip(model, animation.mClip, length) &&
                ObjectGraphics::ShownGfxStateAnimationTime(animation, length, gNowMs, starts[i], seconds))
                models.SetRendererModelClipTime(model, animation.mClip, seconds);
        }
    }
    benchmark::DoNotOptimize(world.mModels.mSum);
}
BENCHMARK(BM_PlainClipTimeLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
