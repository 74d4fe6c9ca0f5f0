#pragma once
// The bake tests' world: a graphics system on the headless device with the model world
// manager, a message server, a bake manager made by the test, recording cameras, a counter
// of the messages requesters get, and a frame loop (the renderer's jobs, then the posted
// messages).

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/renderer/targets/RenderTargetManager.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/lighting/bake/BakeCameras.h"
#include "graphics/lighting/bake/BakeManager.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/VertexFormats.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace BakeTest {

// Counts every message of the ids it is registered for, with the payload words it carried.
class cMessageCounter final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        ++mCounts[id];
        std::vector<uint32_t> words;
        if (auto* m = dynamic_cast<OV::MessageBasicRC*>(message))
            for (uint32_t i = 0; i < m->GetParamCount(); ++i)
                words.push_back(m->GetUInt32(i));
        mPayloads[id].push_back(words);
        return false;
    }
    int32_t Count(uint32_t id) const
    {
        const auto found = mCounts.find(id);
        return found == mCounts.end() ? 0 : found->second;
    }
    std::map<uint32_t, int32_t> mCounts;
    std::map<uint32_t, std::vector<std::vector<uint32_t>>> mPayloads;
};

// Cameras by id: each sets a viewer to its transform; id 0 is the current one.
class cFakeCameras final : public Bake::IBakeCameras
{
public:
    uint32_t GetCurrentCamera() override { return mCurrent; }
    bool SelectCamera(uint32_t id) override
    {
        mLog.push_back("select " + std::to_string(id));
        if (!mCameras.count(id))
            return false;
        mCurrent = id;
        return true;
    }
    void SetUpViewer(IViewer* viewer) override
    {
        mLog.push_back("set up " + std::to_string(mCurrent));
        const auto found = mCameras.find(mCurrent);
        if (viewer && found != mCameras.end())
            viewer->SetCameraTransform(found->second);
    }
    void Refresh() override { mLog.push_back("refresh"); }
    std::map<uint32_t, Transform> mCameras;
    uint32_t mCurrent = 0;
    std::vector<std::string> mLog;
};

// A camera at position looking along +y (rows: right x, forward y, up z).
inline Transform LookingAlongY(float x, float y, float z)
{
    Transform t;
    t.mPosition[0] = x, t.mPosition[1] = y, t.mPosition[2] = z;
    t.mFlags = Transform::kFlagRotation | Transform::kFlagPosition;
    return t;
}

class BakeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        if (mDrawsPixels)
            compat::d3d9::SetRenderer(compat::d3d9::eRenderer::kVulkan);
        ASSERT_TRUE(mServer.Init());
        SetMessageManager(&mServer);
        mPreviousModels = RegisterGraphicsManagerCreator(eGraphicsManager::kModelWorld, nullptr);
        RegisterModelWorldManager();
        mPreviousBake = RegisterGraphicsManagerCreator(eGraphicsManager::kBake, nullptr);
        cGraphicsSystem::Settings settings;
        settings.messageServer = &mServer;
        mSystem = new cGraphicsSystem(settings);
        mSystem->AddRef();
        ASSERT_TRUE(mSystem->CreateRenderer(256, 256, false));
        ASSERT_TRUE(mSystem->Initialize());
        SetGraphicsSystem(mSystem);
        ASSERT_TRUE(mFrameViewer.Initialize(false));
        mCameras.mCameras[0] = LookingAlongY(0, -10, 0);
        mManager = new Bake::cBakeManager;
        mManager->AddRef();
        mManager->SetCameras(&mCameras);
        ASSERT_TRUE(mManager->Initialize());
        ASSERT_TRUE(mSystem->GetRenderer()->BeginScene());
    }
    void TearDown() override
    {
        mSystem->GetRenderer()->EndScene();
        for (uint32_t id : mCounted)
            mServer.RemoveHandler(&mCounter, id, Zo::Messaging::kPriorityAny);
        mManager->Shutdown();
        mManager->Release();
        for (auto& [id, material] : mMade)
            if (Materials::cMaterial* m = Materials()->GetMaterial(id))
                m->mStates[0] = material.mSaved, m->mLoaded = 0;
        mMade.clear();
        mFrameViewer.Shutdown();
        SetGraphicsSystem(nullptr);
        ClearVertexDeclarationCache();
        mSystem->Shutdown();
        mSystem->Release();
        RegisterGraphicsManagerCreator(eGraphicsManager::kModelWorld, mPreviousModels);
        RegisterGraphicsManagerCreator(eGraphicsManager::kBake, mPreviousBake);
        SetMessageManager(nullptr);
        mServer.Shutdown();
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
    }

    // The renderer's jobs of one frame, then the posted messages.
    void Frame()
    {
        cRenderer* renderer = mSystem->GetRenderer();
        renderer->EndScene();
        renderer->SetViewer(0, &mFrameViewer);
        renderer->Render(0);
        renderer->SetViewer(0, nullptr);
        mServer.ProcessQueue();
        renderer->BeginScene();
    }
    // Frames until the id has arrived (at most limit); the frames run.
    int32_t FramesUntil(uint32_t id, int32_t limit = 50)
    {
        int32_t n = 0;
        while (n < limit && mCounter.Count(id) == 0) {
            Frame();
            ++n;
        }
        return n;
    }
    void Count(uint32_t id)
    {
        mServer.AddHandler(&mCounter, id);
        mCounted.push_back(id);
    }

    Materials::cMaterialManager* Materials() { return mSystem->GetMaterialManager(); }
    cRenderTargetManager* Targets() { return mSystem->GetRenderTargetManager(); }

    // Material id gets a state of its own with a texture entry per sampler below samplers, and
    // the render states and texture stage 0's states given as (state, value).
    void MakeMaterial(uint32_t id, uint32_t samplers, const std::vector<std::pair<uint32_t, uint32_t>>& states = {},
                      const std::vector<std::pair<uint32_t, uint32_t>>& stageStates = {})
    {
        Made& made = mMade[id];
        const uint32_t items = uint32_t(states.size() + stageStates.size());
        made.mDescription.assign(
            tz::graphics::RenderStateDescription::GetSizeRequirements(items).kinds[0].size / 16 + 1, {});
        auto* d = tz::graphics::RenderStateDescription::Init(made.mDescription.data(), 0, items);
        ASSERT_NE(d, nullptr);
        for (uint32_t s = 0; s < samplers; ++s)
            d->SetTexture(s, nullptr);
        for (const auto& [state, value] : states)
            d->SetRenderState(state, value, true);
        for (const auto& [state, value] : stageStates)
            d->SetTextureStageState(0, state, value);
        made.mStorage.assign(tz::graphics::RenderStateBlock::GetSizeRequirements(d).kinds[0].size / 16 + 1, {});
        tz::graphics::RenderStateBlock* block = tz::graphics::RenderStateBlock::Compile(made.mStorage.data(), d);
        ASSERT_NE(block, nullptr);
        Materials::cMaterial* m = Materials()->GetMaterial(id);
        made.mSaved = m->mStates[0];
        m->mStates[0] = block;
        m->mLoaded = 1;
    }

    struct alignas(16) Chunk
    {
        uint8_t mBytes[16];
    };
    struct Made
    {
        std::vector<Chunk> mDescription, mStorage;
        tz::graphics::RenderStateBlock* mSaved = nullptr;
    };

    // Set before SetUp: the device draws through Vulkan, so targets hold the pixels drawn.
    bool mDrawsPixels = false;
    KernelTest::FakePropertyManager mProperties;
    Zo::Messaging::MessageServer mServer;
    cGraphicsSystem* mSystem = nullptr;
    Bake::cBakeManager* mManager = nullptr;
    cFakeCameras mCameras;
    cMessageCounter mCounter;
    std::vector<uint32_t> mCounted;
    cViewer mFrameViewer;
    std::map<uint32_t, Made> mMade;
    GraphicsManagerCreator mPreviousModels = nullptr, mPreviousBake = nullptr;
};

} // namespace BakeTest
