// The object pass of the game graphics over 4,096 objects, half of them in view, two model
// attachments each (the 8,192 attachments of the hub's pool), side by side with a plain loop
// over the same handles that computes the same world transforms (attachment local, then the
// owner's transform).
//
// Creature detail: 1,000 sorted requests through AssignAnimationDetail, side by side with a
// plain loop that only decrements the budgets.

#include "graphics/objects/hub/AttachmentCulling.h"
#include "graphics/objects/hub/AttachmentObjects.h"
#include "graphics/objects/hub/GameGraphics.h"
#include "graphics/objects/hub/tests/support/TestScene.h"

#include "bench/PlainOwnerTransform.h"

#include "app/kernel/AppLog.h"
#include "client/creatures/CreatureController.h"
#include "client/tests/support/FakeCreatureRuntime.h"
#include "graphics/core/maths/Vector.h"

#include <benchmark/benchmark.h>

#include <list>
#include <vector>

namespace {

constexpr uint32_t kObjects = 4096; // two attachments each fill the pool of 8,192

// Models are plain tokens; everything else is made of nothing.
class cTokenObjects final : public cNullAttachmentObjects
{
public:
    void* LoadModel(uint32_t, uint32_t) override { return &mToken; }
    int mToken = 0;
};

struct cPassWorld
{
    cPassWorld() : mScene(kObjects)
    {
        AppLogCapture(true);
        mHub = cGameGraphics::Create();
        mHub->SetScene(&mScene);
        mHub->SetAttachmentObjects(&mObjects);
        // The view: x in [-10, 500]; half the objects lie far beyond it.
        float planes[6][4] = {};
        const float limits[6] = {-10, 500, -10, 500, -10, 500};
        for (int i = 0; i < 6; ++i)
        {
            planes[i][i / 2] = (i & 1) ? 1.0f : -1.0f;
            planes[i][3] = (i & 1) ? -limits[i] : limits[i];
        }
        mHub->SetViewFrusta(planes, planes);
        for (uint32_t i = 0; i < kObjects; ++i)
        {
            const float x = float(i % 64) * 4.0f + (i % 2 ? 5000.0f : 0.0f);
            cGameObject& object = mScene.Add(x, float(i / 64) * 2.0f, 0.0f);
            cGameObjectGraphics* record = mHub->CreateObjectGraphics(object); // the cylinder
            cGraphicsAttachments* second = record ? mHub->NewAttachment(record->mHandle) : nullptr;
            if (!second)
                break;
            mHub->AttachFromKey(*second, 7, 0, 0);
            const float up[3] = {0, 0, 1};
            second->mLocal.SetPosition(up);
        }
        Frame(); // the new records join once
    }
    ~cPassWorld()
    {
        cGameGraphics::Destroy(mHub);
        AppLogCapture(false);
    }
    void Frame()
    {
        mHub->SetFrameNumber(mHub->GetFrameNumber() + 1);
        mHub->ObjectPass(0.0f);
    }

    HubTest::cTestScene mScene;
    cTokenObjects mObjects;
    cGameGraphics* mHub = nullptr;
};

void BM_ObjectPass(benchmark::State& state)
{
    cPassWorld world;
    for (auto _ : state)
    {
        world.Frame();
        benchmark::DoNotOptimize(world.mHub->GetDrawnCount());
    }
    state.counters["drawn"] = double(world.mHub->GetDrawnCount());
}
BENCHMARK(BM_ObjectPass)->Unit(benchmark::kMicrosecond);

// The reference: the same handles, the same two world transforms each, no pass around them.
void BM_PlainTransformLoop(benchmark::State& state)
{
    cPassWorld world;
    std::vector<uint32_t> handles;
    for (uint32_t i = 0; i < world.mHub->GetDrawnCount(); ++i)
        handles.push_back(world.mHub->GetDrawnHandle(i));
    std::vector<Transform> out(2);
    for (auto _ : state)
    {
        for (uint32_t handle : handles)
        {
            cGameObject* object = world.mScene.FindObject(handle);
            cGameObjectGraphics* record = world.mHub->GraphicsOf(*object);
            const Transform owner = Bench::PlainOwnerTransform(*record);
            for (uint32_t k = 0; k < record->mAttachments.Size(); ++k)
            {
                const cGraphicsAttachments* a = world.mHub->GetAttachment(record->mAttachments[k]);
                Transform::Compose(out[k & 1], a->mLocal, owner);
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_PlainTransformLoop)->Unit(benchmark::kMicrosecond);

struct cDetailWorld
{
    cDetailWorld() : mScene(1024)
    {
        AppLogCapture(true);
        mHub = cGameGraphics::Create();
        mHub->SetScene(&mScene);
        mHub->SetAttachmentObjects(&mObjects);
        for (uint32_t i = 0; i < 1000; ++i)
        {
            cGameObject& object = mScene.Add(float(i), 0, 0);
            cGameObjectGraphics* record = mHub->CreateObjectGraphics(object);
            while (!record->mAttachments.Empty())
                mHub->DestroyAttachment(record->mAttachments.Back(), true, false);
            cGraphicsAttachments* a = mHub->NewAttachment(record->mHandle);
            cFakeCreature& creature = mCreatures.emplace_back(mAnimations);
            creature.AddRef();
            creature.mDetailWord = int32_t(i % 7);
            auto* controller = new cCreatureController();
            controller->mCreature = &creature;
            a->mKind = ObjectGraphics::kKindCreature;
            a->mObject = controller;
            record->mLastCollectedFrame = mHub->GetFrameNumber();
            mRequests.push_back({int32_t(i % 7), float(i % 60), &object});
        }
        SortDetailRequests(mRequests);
    }
    ~cDetailWorld()
    {
        cGameGraphics::Destroy(mHub);
        AppLogCapture(false);
    }

    HubTest::cTestScene mScene;
    cNullAttachmentObjects mObjects;
    cFakeAnimManager mAnimations;
    std::list<cFakeCreature> mCreatures;
    std::vector<cDetailRequest> mRequests;
    cGameGraphics* mHub = nullptr;
};

void BM_AssignAnimationDetail(benchmark::State& state)
{
    cDetailWorld world;
    cAnimationDetail detail;
    for (auto _ : state)
    {
        detail.StartFrame();
        for (const cDetailRequest& request : world.mRequests)
            benchmark::DoNotOptimize(AssignAnimationDetail(*world.mHub, detail, request));
    }
}
BENCHMARK(BM_AssignAnimationDetail)->Unit(benchmark::kMicrosecond);

// The reference: the same requests, only the budgets counted down.
void BM_PlainBudgetLoop(benchmark::State& state)
{
    cDetailWorld world;
    int32_t budgets[3];
    for (auto _ : state)
    {
        budgets[0] = 9999999;
        budgets[1] = 1000;
        budgets[2] = 32;
        for (const cDetailRequest& request : world.mRequests)
        {
            int32_t& budget = budgets[request.mWord == 5 ? 2 : 1];
            if (budget > 0)
                --budget;
            else
                --budgets[0];
        }
        benchmark::DoNotOptimize(budgets);
    }
}
BENCHMARK(BM_PlainBudgetLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
