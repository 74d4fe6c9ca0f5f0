/*
 * Gives each test an initialised paint system wired to the recording neighbours, plus a skin, a
 * request builder and a way to run frames. SetUp connects the services before Init, and TearDown
 * shuts the system down before it drops the requests and the skin. Tests call Update and Frame in
 * turn, or let RunToEnd do both, and then read the neighbours' lists and the message counts.
 */
#pragma once
// A paint system with recording neighbours on the headless graphics device, a creature skin
// of one torso over a 2 x 2 grid, and a frame loop.

#include "skinner/paint/PaintSystem.h"
#include "skinner/paint/tests/PaintMeshes.h"
#include "skinner/paint/tests/PaintSystemFakes.h"
#include "skinner/paint/tests/PaintTestSupport.h"

#include "graphics/core/renderer/tests/support/TestViewer.h"

namespace Skinner::Testing {

class cMessageCounter final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC*) override
    {
        ++mCounts[id];
        // Returning false leaves the message unconsumed, so counting does not hide it from other
        // handlers.
        return false;
    }
    std::map<uint32_t, int32_t> mCounts;
};

class PaintSystemTest : public PaintGraphicsTest
{
protected:
    void SetUp() override
    {
        PaintGraphicsTest::SetUp();
        // The services point at members of this fixture, which outlive the system's Shutdown in
        // TearDown.
        mServices.mEffects = &mEffects;
        mServices.mBakeJobs = &mBakeJobs;
        mServices.mPartMeshes = &mPartMeshes;
        mSystem_ = new PaintSystem();
        mSystem_->AddRef();
        ASSERT_TRUE(mSystem_->Init(mServices));
        mServer.AddHandler(&mCounter, kMsgPaintRequestDone);
        mServer.AddHandler(&mCounter, kMsgRestartPainting);
        mMesh = new cSkinMesh();
        MakeGrid(*mMesh, 2, 2);
        mSkin = MakeSkin({Record(kPartKindTorso, -1)}, mMesh);
    }
    void TearDown() override
    {
        // The application's property list outlasts a single test, so values set by one would
        // otherwise reach the next. A test that sets a property not named here has to remove it
        // itself.
        for (uint32_t id : {kPropAOSizeLimit, kPropMaskOutput, kPropAOEnabled})
            AppPropertyList().RemoveProperty(id);
        mServer.RemoveHandler(&mCounter, kMsgPaintRequestDone, 0);
        mServer.RemoveHandler(&mCounter, kMsgRestartPainting, 0);
        // Some tests have already called Shutdown by now, so it must bear a second call.
        mSystem_->Shutdown();
        mSystem_->Release();
        for (PaintRequest* r : mRequests)
            r->Release();
        mSkin->Release();
        PaintGraphicsTest::TearDown();
    }
    PaintRequest* MakeRequest(std::initializer_list<std::pair<uint32_t, uint32_t>> effects = {})
    {
        auto* r = new PaintRequest();
        // This reference is held through mRequests until TearDown, so a test can still read the
        // request after the system has let go of it.
        r->AddRef();
        r->SetSkin(mSkin);
        r->mSize = 16;
        r->mOutputKey = {0x5000, 0, 0x40001234};
        int slot = 0;
        // Effects fill the slots from 0 in list order, each id beside its seed at the same index.
        // The list must fit the request's slots.
        for (auto [id, seed] : effects) {
            r->mEffectIds[slot] = id;
            r->mEffectSeeds[slot] = seed;
            ++slot;
        }
        mRequests.push_back(r);
        return r;
    }
    void Frame()
    {
        cRenderer* renderer = mSystem->GetRenderer();
        // A scene is open on entry and is opened again before returning, so the test body and its
        // updates run between BeginScene and EndScene.
        renderer->EndScene();
        renderer->SetViewer(0, &mViewer);
        renderer->Render(0);
        renderer->SetViewer(0, nullptr);
        // Messages that were queued rather than sent directly are delivered here, once per frame.
        mServer.ProcessQueue();
        renderer->BeginScene();
    }
    // Updates and frames until the request has ended; the number of updates.
    int32_t RunToEnd(PaintRequest* r, int32_t limit = 300)
    {
        int32_t n = 0;
        // A return value equal to the limit can mean the request never ended, so callers also
        // check mDone.
        for (; n < limit && !r->mDone; ++n) {
            mSystem_->Update(16);
            Frame();
        }
        return n;
    }

    PaintSystemServices mServices;
    cFakeEffectsFactory mEffects;
    cFakeBakeJobs mBakeJobs;
    cFakePartMeshes mPartMeshes;
    cMessageCounter mCounter;
    // Not to be confused with mSystem, the graphics system that comes from the base class.
    PaintSystem* mSystem_ = nullptr;
    // The fixture takes no reference on the mesh. It is gone once the skin that holds it is, so it
    // must not be used after mSkin has been replaced.
    cSkinMesh* mMesh = nullptr;
    cCreatureSkin* mSkin = nullptr;
    std::vector<PaintRequest*> mRequests;
    cTestViewer mViewer;
};


} // namespace Skinner::Testing
